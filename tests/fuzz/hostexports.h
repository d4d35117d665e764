#ifndef PAPANEL_TESTS_FUZZ_HOSTEXPORTS_H
#define PAPANEL_TESTS_FUZZ_HOSTEXPORTS_H

#include "tests/hostlibrary.h"

#include <QString>

// The plug-in as a host sees it: the shared library loaded with dlopen
// (hostexports_posix.cpp) or LoadLibrary (hostexports_win.cpp) and its six
// exports looked up by name, called through the types of the interface
// header.
class HostExports : public HostLibrary
{
public:
    // Loads the library at path, or the one named by $PAPANEL_PLUGIN when path
    // is empty. Check ok() and error().
    explicit HostExports(const QString &path = QString());
    ~HostExports();
    HostExports(const HostExports &) = delete;
    HostExports &operator=(const HostExports &) = delete;

    bool ok() const { return failure.isEmpty(); }
    const QString &error() const { return failure; }

private:
    QString failure;
};

#endif // PAPANEL_TESTS_FUZZ_HOSTEXPORTS_H
