#include "host/hostoptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

bool parseInt(const std::string &text, long min, long max, int &out)
{
    if (text.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max)
        return false;
    out = int(v);
    return true;
}

// WIDTHxHEIGHT, optionally followed by +X+Y.
bool parseGeometry(const std::string &text, HostOptions &options)
{
    const size_t xPos = text.find('x');
    if (xPos == std::string::npos)
        return false;
    const size_t plus = text.find('+', xPos);
    int w = 0, h = 0, x = options.x, y = options.y;
    if (!parseInt(text.substr(0, xPos), 1, 16384, w))
        return false;
    const std::string heightText =
            text.substr(xPos + 1, plus == std::string::npos ? std::string::npos : plus - xPos - 1);
    if (!parseInt(heightText, 1, 16384, h))
        return false;
    if (plus != std::string::npos) {
        const size_t plus2 = text.find('+', plus + 1);
        if (plus2 == std::string::npos)
            return false;
        if (!parseInt(text.substr(plus + 1, plus2 - plus - 1), -16384, 16384, x)
            || !parseInt(text.substr(plus2 + 1), -16384, 16384, y))
            return false;
    }
    options.width = w;
    options.height = h;
    options.x = x;
    options.y = y;
    return true;
}

} // namespace

bool HostOptions::parse(int argc, char **argv, std::string &error)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        const size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto takeValue = [&](std::string &out) {
            if (!hasValue) {
                if (i + 1 >= argc) {
                    error = "option " + arg + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            out = value;
            return true;
        };
        auto takeInt = [&](int &out, long min, long max) {
            std::string text;
            if (!takeValue(text))
                return false;
            if (!parseInt(text, min, max, out)) {
                error = "option " + arg + ": not a number in " + std::to_string(min) + ".."
                        + std::to_string(max) + ": " + text;
                return false;
            }
            return true;
        };

        bool ok = true;
        if (arg == "-h" || arg == "--help") {
            help = true;
        } else if (arg == "--print-sample") {
            printSample = true;
        } else if (arg == "--config") {
            ok = takeValue(configFile);
        } else if (arg == "--plugin") {
            ok = takeValue(pluginPath);
        } else if (arg == "--save") {
            ok = takeValue(saveFile);
        } else if (arg == "--display") {
            ok = takeValue(displayName);
        } else if (arg == "--screenshot") {
            ok = takeValue(screenshotFile);
        } else if (arg == "--lang") {
            ok = takeValue(language);
            if (ok && language != "en" && language != "zh") {
                error = "option --lang: expected en or zh: " + language;
                ok = false;
            }
        } else if (arg == "--after") {
            ok = takeInt(screenshotAfterMs, 0, INT_MAX);
        } else if (arg == "--status-every") {
            ok = takeInt(statusEveryMs, 1, INT_MAX);
        } else if (arg == "--exit-after") {
            ok = takeInt(exitAfterMs, 1, INT_MAX);
        } else if (arg == "--context") {
            ok = takeInt(hostContext, INT_MIN, INT_MAX);
        } else if (arg == "--geometry") {
            std::string text;
            ok = takeValue(text);
            if (ok && !parseGeometry(text, *this)) {
                error = "option --geometry: expected WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y: " + text;
                ok = false;
            }
        } else {
            error = "unknown option " + arg + " (see --help)";
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

void HostOptions::exportLanguage() const
{
    if (!language.empty())
        setenv("PAPANEL_LANG", language.c_str(), 1);
}

const char *HostOptions::usage()
{
    return "Usage: pa-host [OPTIONS]\n"
           "\n"
           "Plays the host application of the papanel plug-in: opens an X11 window, loads\n"
           "libpapanel.so, hands it the station, zone and audio blocks built from a station\n"
           "configuration and shows the broadcast control panel in the window. Every call\n"
           "the panel makes to the host is printed as one JSON line on standard output.\n"
           "\n"
           "Options:\n"
           "  --config FILE        station configuration (JSON); default: the embedded\n"
           "                       sample (the same as examples/station.json)\n"
           "  --plugin PATH        the plug-in library; default: $PAPANEL_PLUGIN, else\n"
           "                       libpapanel.so next to pa-host or one folder up, else the\n"
           "                       installed library (../lib/... from pa-host's folder),\n"
           "                       else the library of the build tree pa-host was built in\n"
           "  --save FILE          on exit, write the configuration with the text messages\n"
           "                       as edited in the panel (readable again with --config)\n"
           "  --context N          hostContext passed to ShowDialog (default 1)\n"
           "  --geometry WxH[+X+Y] size and position of the host window (default 960x711+0+0)\n"
           "  --display NAME       X display (default $DISPLAY)\n"
           "  --lang en|zh         language of the panel: sets PAPANEL_LANG for the\n"
           "                       plug-in (default: PAPANEL_LANG as it is; Chinese\n"
           "                       when it is not set)\n"
           "  --status-every MS    push a StatusRecord with SetStatus every MS milliseconds\n"
           "  --screenshot FILE    write a screenshot of the screen (import -window root)\n"
           "  --after MS           ... MS milliseconds after the panel was shown (default 1500)\n"
           "  --exit-after MS      close the panel and quit after MS milliseconds\n"
           "  --print-sample       print the embedded sample configuration and exit\n"
           "  -h, --help           show this text\n"
           "\n"
           "Closing the window, SIGINT or SIGTERM calls CloseDialog (the panel reports its\n"
           "final stop commands), then unloads the library and exits with status 0.\n"
           "\n"
           "Output lines: {\"callback\":NAME,...} for each call of a host function\n"
           "(startCommand, stopCommand, textMessageAdded, textMessageModified,\n"
           "textMessageDeleted) and {\"call\":NAME,...} for each export the host calls.\n"
           "\n"
           "Exit status: 0 on a clean shutdown, 1 when the display or the plug-in cannot\n"
           "be used, 2 for bad options or a bad configuration file.\n";
}
