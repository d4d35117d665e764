#ifndef PAHOST_HOSTSYSTEM_H
#define PAHOST_HOSTSYSTEM_H

#include <string>

// What the hosts need of the system, where POSIX and Windows differ
// (hostsystem_posix.cpp, hostsystem_win.cpp). Paths and texts are UTF-8.
class HostSystem
{
public:
    // Reads a whole file; on failure returns false with error naming the file
    // and the reason.
    static bool readFile(const std::string &path, std::string &text, std::string &error);

    // Writes a file beside the target and moves it over the target, so that a
    // failed write never leaves a half-written file in place of the old one.
    static bool replaceFile(const std::string &path, const std::string &text, std::string &error);

    // Sets an environment variable for this process and for the libraries it
    // loads afterwards.
    static void setEnvironment(const std::string &name, const std::string &value);

    // The folder of the running program, empty when it cannot be told.
    static std::string executableDirectory();

#ifdef _WIN32
    static std::wstring toWide(const std::string &utf8);
    static std::string fromWide(const std::wstring &wide);
    // The system's text for an error code, without its line end.
    static std::string errorText(unsigned long code);
    // errorText() of the calling thread's last error, with its number.
    static std::string lastErrorText();
#endif
};

#endif // PAHOST_HOSTSYSTEM_H
