// The libFuzzer entry points of the panel's core.
#include "corefuzzsession.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    CoreFuzzSession::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CoreFuzzSession::run(data, size);
    return 0;
}
