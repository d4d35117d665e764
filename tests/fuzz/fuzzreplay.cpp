// Plays fuzz inputs of the random host against the library without libFuzzer
// (replaymain.h says how); the release build runs the fuzzer's corpus with it.
#include "fuzzsession.h"
#include "replaymain.h"

int main(int argc, char **argv)
{
    FuzzSession::initialise(argv[0]);
    return replayMain(argc, argv, {&FuzzSession::run, &FuzzSession::generate});
}
