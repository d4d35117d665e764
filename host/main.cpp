// pa-host: a host application for the papanel plug-in, without the toolkit.
#include "host/glibhost.h"
#include "host/hostoptions.h"
#include "host/hostsession.h"
#include "host/stationconfig.h"

#include <cstdio>

// Wrong options end the program with status 2, and help or the sample text with 0, before a
// session is made. session is declared ahead of host, which is built on it, and so is destroyed
// after it.
int main(int argc, char **argv)
{
    HostOptions options;
    std::string error;
    if (!options.parse(argc, argv, HostOptions::X11, error)) {
        std::fprintf(stderr, "pa-host: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(HostOptions::usage(HostOptions::X11).c_str(), stdout);
        return 0;
    }
    if (options.printSample) {
        std::fputs(StationConfig::sampleText(), stdout);
        return 0;
    }
    HostSession session(options, "pa-host");
    GlibHost host(session);
    return host.run();
}
