#ifndef PAHOST_HOSTOPTIONS_H
#define PAHOST_HOSTOPTIONS_H

#include <string>

// Command-line options of pa-host.
class HostOptions
{
public:
    std::string configFile; // empty: the embedded sample
    std::string pluginPath; // empty: PluginLoader::defaultPath()
    std::string saveFile;
    std::string displayName; // empty: $DISPLAY
    std::string screenshotFile;
    std::string language; // "en" or "zh"; empty: PAPANEL_LANG as the environment has it
    int screenshotAfterMs = 1500;
    int statusEveryMs = 0; // 0: no status records
    int exitAfterMs = 0; // 0: run until closed
    int32_t hostContext = 1;
    int x = 0;
    int y = 0;
    int width = 960;
    int height = 711;
    bool help = false;
    bool printSample = false;

    // Parses argv; on a bad option returns false with error set.
    bool parse(int argc, char **argv, std::string &error);

    // Sets PAPANEL_LANG, which the plug-in reads when it is loaded, to the
    // language given with --lang; without it, leaves the environment alone.
    void exportLanguage() const;

    static const char *usage();
};

#endif // PAHOST_HOSTOPTIONS_H
