#include "host/hostoptions.h"

#include "host/hostsystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// WIDTHxHEIGHT, optionally followed by +X+Y.
bool parseGeometry(const std::string &text, HostOptions &options)
{
    // For 960x711+0+0 the x is at 3 and the first plus at 7, so the width is 960 and the height is
    // the 3 characters from 4 on, 711.
    const size_t xPos = text.find('x');
    if (xPos == std::string::npos)
        return false;
    const size_t plus = text.find('+', xPos);
    // The position starts from the present one, so a size alone leaves it as it was. Working on
    // locals means that a text refused half-way changes no option.
    int w = 0, h = 0, x = options.x, y = options.y;
    if (!HostOptions::parseInt(text.substr(0, xPos), 1, 16384, w))
        return false;
    const std::string heightText =
            text.substr(xPos + 1, plus == std::string::npos ? std::string::npos : plus - xPos - 1);
    // An empty height, as in 960x or 960x+0+0, fails here because parseInt takes no empty text.
    if (!HostOptions::parseInt(heightText, 1, 16384, h))
        return false;
    if (plus != std::string::npos) {
        // A position needs both parts, so 800x600+10 is refused.
        const size_t plus2 = text.find('+', plus + 1);
        if (plus2 == std::string::npos)
            return false;
        // Negative positions are written after the plus: 800x600+-20+5 gives x = -20 and y = 5.
        if (!HostOptions::parseInt(text.substr(plus + 1, plus2 - plus - 1), -16384, 16384, x)
            || !HostOptions::parseInt(text.substr(plus2 + 1), -16384, 16384, y))
            return false;
    }
    options.width = w;
    options.height = h;
    options.x = x;
    options.y = y;
    return true;
}

// Tells which front-end knows an option. There is no value for options of the other front-end
// alone.
enum Applies { Both, X11Only };

enum Kind { Flag, Text, Number, Geometry, Language, Scale };

// The options, in the order of the usage text.
struct Option
{
    // The name includes its dashes and is compared whole; abbreviations are not accepted.
    const char *name;
    const char *alias; // or null
    Applies applies;
    Kind kind;
    // Both bounds are allowed values. They are read for Number alone, and the other kinds carry 0,
    // 0.
    long min, max; // Number
    // May be null only for an option whose text usage writes itself, since the others are appended
    // unchecked.
    const char *help; // the usage lines after the option's name
    // Where the option's value goes.
    std::string HostOptions::*text = nullptr; // Text
    // An entry fills the one pointer that fits its kind. They are set by position, so a Number
    // entry needs one nullptr before its pointer and a Flag entry two. Geometry and Language leave
    // all three null.
    int HostOptions::*number = nullptr; // Number
    bool HostOptions::*flag = nullptr; // Flag
};

const Option options[] = {
        {"--config", nullptr, Both, Text, 0, 0,
         "  --config FILE        station configuration (JSON); default: the embedded\n"
         "                       sample (the same as examples/station.json)\n",
         &HostOptions::configFile},
        // The front-end's own help.
        {"--plugin", nullptr, Both, Text, 0, 0, nullptr, &HostOptions::pluginPath},
        {"--save", nullptr, Both, Text, 0, 0,
         "  --save FILE          on exit, write the configuration with the text messages\n"
         "                       as edited in the panel (readable again with --config)\n",
         &HostOptions::saveFile},
        {"--context", nullptr, Both, Number, INT_MIN, INT_MAX,
         "  --context N          hostContext passed to ShowDialog (default 1)\n", nullptr,
         &HostOptions::hostContext},
        {"--geometry", nullptr, Both, Geometry, 0, 0, nullptr},
        {"--display", nullptr, X11Only, Text, 0, 0,
         "  --display NAME       X display (default $DISPLAY)\n", &HostOptions::displayName},
        {"--lang", nullptr, Both, Language, 0, 0,
         "  --lang en|zh         language of the panel: sets PAPANEL_LANG for the\n"
         "                       plug-in (default: PAPANEL_LANG as it is; Chinese\n"
         "                       when it is not set)\n"},
        {"--scale", nullptr, Both, Scale, 0, 0,
         "  --scale S            display scale of the panel, 0.5 to 4 (1.5 for 150%):\n"
         "                       sets PAPANEL_SCALE for the plug-in and makes the\n"
         "                       window round(960 S) x round(711 S) unless --geometry\n"
         "                       gives its size\n"},
        {"--status-every", nullptr, Both, Number, 1, INT_MAX,
         "  --status-every MS    push a StatusRecord with SetStatus every MS milliseconds\n",
         nullptr, &HostOptions::statusEveryMs},
        {"--screenshot", nullptr, X11Only, Text, 0, 0,
         "  --screenshot FILE    write a screenshot of the screen (import -window root)\n",
         &HostOptions::screenshotFile},
        {"--after", nullptr, X11Only, Number, 0, INT_MAX,
         "  --after MS           ... MS milliseconds after the panel was shown (default 1500)\n",
         nullptr, &HostOptions::screenshotAfterMs},
        {"--exit-after", nullptr, Both, Number, 1, INT_MAX,
         "  --exit-after MS      close the panel and quit after MS milliseconds\n", nullptr,
         &HostOptions::exitAfterMs},
        {"--print-sample", nullptr, Both, Flag, 0, 0,
         "  --print-sample       print the embedded sample configuration and exit\n", nullptr,
         nullptr, &HostOptions::printSample},
        {"--help", "-h", Both, Flag, 0, 0, "  -h, --help           show this text\n", nullptr,
         nullptr, &HostOptions::help},
};

// The X11 front-end knows all options, the other one just those marked Both.
bool applies(const Option &option, HostOptions::Frontend frontend)
{
    return option.applies == Both || frontend == HostOptions::X11;
}

// Gives null for an unknown name and also for an option of the other front-end, so --display with
// pa-host-win32 is reported as unknown. The result points into the static table and stays valid.
const Option *find(const std::string &name, HostOptions::Frontend frontend)
{
    for (const Option &option : options) {
        if ((name == option.name || (option.alias && name == option.alias))
            && applies(option, frontend))
            return &option;
    }
    return nullptr;
}

// A decimal number from 0.5 to 4 that is the whole of text.
bool parseScale(const std::string &text, double &out)
{
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char *end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !(value >= 0.5 && value <= 4))
        return false;
    out = value;
    return true;
}

} // namespace

bool HostOptions::parse(int argc, const char *const *argv, Frontend frontend, std::string &error)
{
    bool sized = false;
    double factor = 1;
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
        const Option *option = find(arg, frontend);
        if (!option) {
            error = "unknown option " + arg + " (see --help)";
            return false;
        }
        const std::string name = option->name;
        if (option->kind == Flag) {
            this->*option->flag = true;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        switch (option->kind) {
        case Text:
            this->*option->text = value;
            break;
        case Number:
            if (!parseInt(value, option->min, option->max, this->*option->number)) {
                error = "option " + name + ": not a number in " + std::to_string(option->min) + ".."
                        + std::to_string(option->max) + ": " + value;
                return false;
            }
            break;
        case Geometry:
            if (!parseGeometry(value, *this)) {
                error = "option --geometry: expected WIDTHxHEIGHT or WIDTHxHEIGHT+X+Y: " + value;
                return false;
            }
            sized = true;
            break;
        case Scale:
            if (!parseScale(value, factor)) {
                error = "option --scale: expected a number from 0.5 to 4: " + value;
                return false;
            }
            scale = value;
            break;
        case Language:
            if (value != "en" && value != "zh") {
                error = "option --lang: expected en or zh: " + value;
                return false;
            }
            language = value;
            break;
        case Flag:
            break;
        }
    }
    // The whole panel at the scale, unless the size was given.
    if (!scale.empty() && !sized) {
        width = int(960 * factor + 0.5);
        height = int(711 * factor + 0.5);
    }
    return true;
}

void HostOptions::exportLanguage() const
{
    if (!language.empty())
        HostSystem::setEnvironment("PAPANEL_LANG", language);
    if (!scale.empty())
        HostSystem::setEnvironment("PAPANEL_SCALE", scale);
}

// Puts the text together from an introduction, the table's help lines and a closing part. The
// first and last differ by front-end, the middle is filtered by applies.
std::string HostOptions::usage(Frontend frontend)
{
    const bool x11 = frontend == X11;
    std::string text = x11
            ? "Usage: pa-host [OPTIONS]\n"
              "\n"
              "Plays the host application of the papanel plug-in: opens an X11 window, loads\n"
              "libpapanel.so, hands it the station, zone and audio blocks built from a station\n"
              "configuration and shows the broadcast control panel in the window. Every call\n"
              "the panel makes to the host is printed as one JSON line on standard output.\n"
            : "Usage: pa-host-win32 [OPTIONS]\n"
              "\n"
              "Plays the Win32 host application of the papanel plug-in: opens a window, loads\n"
              "papanel.dll, hands it the station, zone and audio blocks built from a station\n"
              "configuration and shows the broadcast control panel in the window's client\n"
              "area. Its own message loop drives the plug-in's toolkit. Every call the panel\n"
              "makes to the host is printed as one JSON line on standard output.\n";
    text += "\nOptions:\n";
    // The same filter as in find, so the list shows exactly the options that parse accepts for
    // this front-end.
    for (const Option &option : options) {
        if (!applies(option, frontend))
            continue;
        const std::string name = option.name;
        // These two options exist in both front-ends but read differently, so their lines are
        // chosen here and their help in the table is null.
        if (name == "--plugin") {
            text += x11
                    ? "  --plugin PATH        the plug-in library; default: $PAPANEL_PLUGIN, else\n"
                      "                       libpapanel.so next to pa-host or one folder up, else "
                      "the\n"
                      "                       installed library (../lib/... from pa-host's "
                      "folder),\n"
                      "                       else the library of the build tree pa-host was built "
                      "in\n"
                    : "  --plugin PATH        the plug-in library (default: papanel.dll in the\n"
                      "                       program's folder); the libraries it needs are "
                      "looked\n"
                      "                       for in its own folder first\n";
        } else if (name == "--geometry") {
            text += x11 ? "  --geometry WxH[+X+Y] size and position of the host window (default "
                          "960x711+0+0)\n"
                        : "  --geometry WxH[+X+Y] size of the window's client area and position of "
                          "the\n"
                          "                       window (default 960x711+0+0)\n";
        } else {
            // help must not be null here, because a string cannot be extended from a null pointer.
            text += option.help;
        }
    }
    if (x11) {
        text += "\n"
                "Closing the window, SIGINT or SIGTERM calls CloseDialog (the panel reports its\n"
                "final stop commands), then unloads the library and exits with status 0.\n"
                "\n"
                "Output lines: {\"callback\":NAME,...} for each call of a host function\n"
                "(startCommand, stopCommand, textMessageAdded, textMessageModified,\n"
                "textMessageDeleted) and {\"call\":NAME,...} for each export the host calls.\n"
                "\n"
                "Exit status: 0 on a clean shutdown, 1 when the display or the plug-in cannot\n"
                "be used, 2 for bad options or a bad configuration file.\n";
    } else {
        text += "\n"
                "Commands on standard input, one a line (each answered with\n"
                "{\"event\":\"command\",\"name\":NAME,\"done\":true|false}):\n"
                "  close                close the window, as its close button does\n"
                "  move X Y W H         move the window to X,Y with a client area of WxH\n"
                "  status               push one StatusRecord with SetStatus\n"
                "  click X Y BUTTON     move the mouse to the screen point X,Y, then press and\n"
                "                       release BUTTON (left, right or middle)\n"
                "  press X Y BUTTON     ... only press it\n"
                "  release X Y BUTTON   ... only release it\n"
                "  show                 call ShowDialog once more with the same window\n"
                "  messages             print the text messages as the host keeps them\n"
                "  quit                 leave the message loop; the panels are closed after it\n"
                "\n"
                "Closing the window, the close command, Ctrl+C and --exit-after call CloseDialog\n"
                "(the panel reports its final stop commands), destroy the window, then unload\n"
                "the library and exit with status 0. When ShowDialog refuses, the host goes on\n"
                "with an empty window.\n"
                "\n"
                "Output lines: {\"callback\":NAME,...} for each call of a host function,\n"
                "{\"call\":NAME,...} for each export the host calls, and {\"event\":NAME,...}:\n"
                "shown (after each ShowDialog, with the screen position of the client area),\n"
                "command, mouse (a button pressed in the host's own client area), messages and\n"
                "exit.\n"
                "\n"
                "Exit status: 0 on a clean shutdown, 1 when the window or the plug-in cannot\n"
                "be used, 2 for bad options or a bad configuration file.\n";
    }
    return text;
}

// Accepts a whole decimal number from min to max, both included, and leaves out alone on failure.
// Blanks and a sign in front are accepted, as strtol skips them, but nothing may follow the
// digits.
bool HostOptions::parseInt(const std::string &text, long min, long max, int &out)
{
    if (text.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // 12ms fails because end stops at the m. A lone minus sign fails too: with no digits, end
    // stays at the start of the text.
    if (errno != 0 || *end != '\0' || v < min || v > max)
        return false;
    // The conversion loses nothing as long as min and max fit an int, which holds for the bounds
    // in the table and in parseGeometry.
    out = int(v);
    return true;
}
