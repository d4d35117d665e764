#ifndef PAPANEL_TESTS_FUZZ_CRASHREPORT_H
#define PAPANEL_TESTS_FUZZ_CRASHREPORT_H

// When the process crashes (a signal, or a sanitizer's report), prints what
// the registered function describes: the last actions and how to replay them.
class CrashReport
{
public:
    using Describe = void (*)();
    static void install(Describe describe);
};

#endif // PAPANEL_TESTS_FUZZ_CRASHREPORT_H
