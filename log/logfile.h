#ifndef PAPANEL_LOGFILE_H
#define PAPANEL_LOGFILE_H

#include <QByteArray>
#include <QString>

#ifdef Q_OS_WIN
#include <QFile>
#endif

// One append of the log writer: the file opened for appending in the
// platform's text mode (created when missing), written, closed.
//
// A write reaches the file whole or not at all: a short write (a full disk) is
// undone by cutting the file back to its size before the write, and a write
// that would take the file past the process's file-size limit is not made, so
// that the system never raises the signal for it.
class LogFile
{
public:
    LogFile() = default;
    ~LogFile();

    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens path for appending, creating the file when it is missing.
    bool open(const QString &path);
    bool isOpen() const;
    // Appends all of data or nothing; "\n" becomes the platform's line end.
    bool write(const QByteArray &data);
    void close();

private:
#ifdef Q_OS_WIN
    QFile file;
#else
    int fd = -1;
#endif
};

#endif // PAPANEL_LOGFILE_H
