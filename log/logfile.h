#ifndef PAPANEL_LOGFILE_H
#define PAPANEL_LOGFILE_H

#include <QByteArray>
#include <QString>

#ifdef Q_OS_WIN
#include <QFile>
#endif

// One append of the log writer: the file opened for appending in the
// platform's text mode (created when missing), written, closed. No more
// system calls than that.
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
    // Appends all of data; "\n" becomes the platform's line end.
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
