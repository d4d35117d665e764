// pa-host-win32: the Win32 host application of papanel.dll, written as an MFC
// host's core would be. Everything it sees is printed as one JSON line on
// standard output, in pa-host's formats.
#include "host/hostoptions.h"
#include "host/hostsession.h"
#include "host/hostsystem.h"
#include "host/stationconfig.h"
#include "host/win32/win32host.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <vector>

int wmain(int argc, wchar_t **argv)
{
    // Lines end in "\n" alone, also on a pipe.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(HostSystem::fromWide(argv[i]));
    std::vector<const char *> utf8;
    for (const std::string &argument : arguments)
        utf8.push_back(argument.c_str());

    HostOptions options;
    std::string error;
    if (!options.parse(argc, utf8.data(), HostOptions::Win32, error)) {
        std::fprintf(stderr, "pa-host-win32: %s\n", error.c_str());
        return 2;
    }
    if (options.help || options.printSample) {
        const std::string text = options.help ? HostOptions::usage(HostOptions::Win32)
                                              : std::string(StationConfig::sampleText());
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return 0;
    }
    int code;
    {
        HostSession session(options, "pa-host-win32");
        Win32Host host(session);
        code = host.run();
        session.print(nlohmann::ordered_json{{"event", "exit"}, {"code", code}});
    }
    return code;
}
