// The libFuzzer entry points.
#include "fuzzsession.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Without an argument count, or with a count of zero, initialise gets null as the name.
    FuzzSession::initialise(argc && *argc > 0 ? (*argv)[0] : nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSession::run(data, size);
    return 0;
}
