#ifndef PAPANEL_TESTS_FUZZ_HOSTEXPORTS_H
#define PAPANEL_TESTS_FUZZ_HOSTEXPORTS_H

#include "plugin/hostinterface.h"

#include <QString>

#include <cstdint>

// The plug-in as a host sees it: the shared library loaded with dlopen and
// its six exports looked up by name, called through the types of the
// interface header.
class HostExports
{
public:
    using ShowDialogFn = decltype(&ShowDialog);
    using CloseDialogFn = decltype(&CloseDialog);
    using MoveDialogFn = decltype(&MoveDialog);
    using SetStatusFn = decltype(&SetStatus);
    using RegisterFn = decltype(&RegisterHostPointer);
    using UnregisterFn = decltype(&UnregisterHostPointer);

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
