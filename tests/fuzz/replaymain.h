#ifndef PAPANEL_TESTS_FUZZ_REPLAYMAIN_H
#define PAPANEL_TESTS_FUZZ_REPLAYMAIN_H

#include <QString>

#include <cstddef>
#include <cstdint>

// The main of a program that plays fuzz inputs without libFuzzer, in any
// build: the files and directories named on the command line, then --random N
// inputs of random bytes from --seed S. --generate DIR N writes N inputs made
// from seeds S, S+1, ... into DIR (seed inputs for the fuzzer's corpus).
//
//   PROGRAM [--seed S] [--random N] [--generate DIR N] [FILE|DIR]...
struct FuzzPlayer
{
    void (*run)(const uint8_t *data, size_t size);
    bool (*generate)(uint64_t seed, const QString &path);
};

int replayMain(int argc, char **argv, const FuzzPlayer &player);

#endif // PAPANEL_TESTS_FUZZ_REPLAYMAIN_H
