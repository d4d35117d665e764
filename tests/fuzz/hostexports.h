#ifndef PAPANEL_TESTS_FUZZ_HOSTEXPORTS_H
#define PAPANEL_TESTS_FUZZ_HOSTEXPORTS_H

#include <QString>

#include <cstdint>

// The plug-in as a host sees it: the shared library loaded with dlopen and
// its six exports looked up by name.
class HostExports
{
public:
    using ShowDialogFn = bool (*)(const void *, const void *, const void *, const void *, int32_t);
    using CloseDialogFn = void (*)(int32_t);
    using MoveDialogFn = void (*)(const void *);
    using SetStatusFn = void (*)(int32_t, const void *);
    using RegisterFn = int32_t (*)(const void *);
    using UnregisterFn = void (*)(int32_t);

    // Loads the library at path, or the one named by $PAPANEL_PLUGIN when path
    // is empty. Check ok() and error().
    explicit HostExports(const QString &path = QString());
    ~HostExports();
    HostExports(const HostExports &) = delete;
    HostExports &operator=(const HostExports &) = delete;

    bool ok() const { return showDialog != nullptr; }
    const QString &error() const { return failure; }

    ShowDialogFn showDialog = nullptr;
    CloseDialogFn closeDialog = nullptr;
    MoveDialogFn moveDialog = nullptr;
    SetStatusFn setStatus = nullptr;
    RegisterFn registerPointer = nullptr;
    UnregisterFn unregisterPointer = nullptr;

private:
    void *library = nullptr;
    QString failure;
};

#endif // PAPANEL_TESTS_FUZZ_HOSTEXPORTS_H
