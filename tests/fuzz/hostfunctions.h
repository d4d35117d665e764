#ifndef PAPANEL_TESTS_FUZZ_HOSTFUNCTIONS_H
#define PAPANEL_TESTS_FUZZ_HOSTFUNCTIONS_H

#include <cstdint>
#include <functional>

// The random host's five functions, with the interface header's types, in the
// order of the host's function block. Each hands what the panel sent, as raw
// bytes, to the driver connected now; with none connected a call does nothing.
class HostFunctions
{
public:
    using Command = std::function<void(bool start, const unsigned char *mask, const void *record,
                                       int32_t context)>;
    using Message = std::function<void(int report, const void *record, int32_t context)>;

    // The five function pointers: startCommand, stopCommand and the added,
    // modified and deleted reports.
    static const void *const *table();
    static void connect(Command command, Message message);
    static void disconnect();
};

#endif // PAPANEL_TESTS_FUZZ_HOSTFUNCTIONS_H
