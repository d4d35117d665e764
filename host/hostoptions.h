#ifndef PAHOST_HOSTOPTIONS_H
#define PAHOST_HOSTOPTIONS_H

#include <cstdint>
#include <string>

// Command-line options of the hosts. Both front-ends take the same options
// where they apply; the X11 host has a few of its own (its display and its
// screenshot).
class HostOptions
{
public:
    enum Frontend { X11, Win32 };

    std::string configFile; // empty: the embedded sample
    std::string pluginPath; // empty: PluginLoader::defaultPath()
    std::string saveFile;
    std::string displayName; // X11: empty for $DISPLAY
    std::string screenshotFile; // X11
    std::string language; // "en" or "zh"; empty: PAPANEL_LANG as the environment has it
    std::string scale; // --scale as given; empty: PAPANEL_SCALE as the environment has it
    int screenshotAfterMs = 1500; // X11
    int statusEveryMs = 0; // 0: no status records
    int exitAfterMs = 0; // 0: run until closed
    int32_t hostContext = 1;
    int x = 0;
    int y = 0;
    int width = 960;
    int height = 711;
    bool help = false;
    bool printSample = false;

    // Parses the arguments (UTF-8) for a front-end; on a bad option returns
    // false with error set. An option of the other front-end is unknown.
    bool parse(int argc, const char *const *argv, Frontend frontend, std::string &error);

    // Sets PAPANEL_LANG and PAPANEL_SCALE, which the plug-in reads when it is
    // loaded, to the language given with --lang and the scale given with
    // --scale; leaves the environment alone for an option not given.
    void exportLanguage() const;

    static std::string usage(Frontend frontend);

    // A decimal integer that is the whole of text and lies in min..max.
    static bool parseInt(const std::string &text, long min, long max, int &out);
};

#endif // PAHOST_HOSTOPTIONS_H
