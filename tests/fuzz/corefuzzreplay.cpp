// Plays fuzz inputs of the panel's core without libFuzzer (replaymain.h says
// how), in the release and the sanitizer builds.
#include "corefuzzsession.h"
#include "replaymain.h"

int main(int argc, char **argv)
{
    CoreFuzzSession::initialise();
    return replayMain(argc, argv, {&CoreFuzzSession::run, &CoreFuzzSession::generate});
}
