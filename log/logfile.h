#ifndef PAPANEL_LOGFILE_H
#define PAPANEL_LOGFILE_H

#include <QByteArray>
#include <QString>

#ifdef Q_OS_WIN
#include <QFile>
#endif

// The log writer's access to the file system. Paths are native: the bytes the
// file system uses (UTF-8 on Windows).
//
// One append: the file opened for appending in the platform's text mode
// (created when missing), written, closed. A write reaches the file whole or
// not at all: a short write (a full disk) is undone by cutting the file back
// to its size before the write, and a write that would take the file past the
// process's file-size limit is not made, so that the system never raises the
// signal for it.
//
// Elsewhere than on Windows the open file is also locked, with flock() on the
// descriptor the open made, before its size is taken: every writer of the
// file takes this lock, whatever else it shares with the others, and lets it
// go when it closes the file. A writer that waited for it may find that the
// file it locked is no longer the one at the path (another writer rotated it).
//
// Nothing here follows a symbolic link in the last component of a path: the
// log file and its numbered copies are only ever regular files in the log
// directory, never what a link planted in their place names.
class LogFile
{
public:
    LogFile() = default;
    ~LogFile();

    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    // Opens path for appending, creating the file when it is missing. Fails
    // when anything but a regular file is there (a symbolic link, a pipe).
    bool open(const QByteArray &path);
    // The same for a file that exists already; nothing is created.
    bool openExisting(const QByteArray &path);
    bool isOpen() const;
    // The size of the open file.
    qint64 size() const;
#ifndef Q_OS_WIN
    // Whether the open file holds its lock (a failed flock leaves the file
    // open and unlocked).
    bool isLocked() const;
    // Whether path names the open file now.
    bool isAt(const QByteArray &path) const;
#endif
    // Appends all of data or nothing; "\n" becomes the platform's line end.
    bool write(const QByteArray &data);
    void close();

    // Whether there is an entry of any kind at path, a dangling link included.
    static bool exists(const QByteArray &path);
    // The size of the regular file at path; -1 when there is none (nothing
    // there, or a link, a directory, a pipe).
    static qint64 regularFileSize(const QByteArray &path);
    // Removes the entry at path (a link itself, not what it names).
    static bool remove(const QByteArray &path);
    // Renames the regular file from to the free name to. Fails, changing
    // nothing, when from is not a regular file or anything exists at to.
    static bool rename(const QByteArray &from, const QByteArray &to);

    // Following links, as for the configuration and the log root: whether
    // there is a regular file (a directory) at path.
    static bool isFile(const QByteArray &path);
    static bool isDirectory(const QByteArray &path);
    // Creates the directory and every missing parent when no directory exists
    // at path. True when there is a directory at path at the end, whoever made
    // it (another writer may be making it at the same moment); false when it
    // cannot be made, and for an empty path.
    static bool makeDirectories(const QByteArray &path);
    // The directory part of a path joined with '/'; empty when there is none.
    static QByteArray directoryOf(const QByteArray &path);

    // Native path from text and back. Where the local encoding cannot hold a
    // path's bytes the text is only a rendering of it: system calls take the
    // native path.
    static QByteArray encodeName(const QString &path);
    static QString decodeName(const QByteArray &path);

private:
#ifdef Q_OS_WIN
    QFile file;
#else
    bool openFile(const QByteArray &path, int create);

    int fd = -1;
    bool locked = false;
    qint64 length = 0; // where the next write goes, as found under the lock
    quint64 fileDevice = 0; // identity of the open file
    quint64 fileInode = 0;
#endif
};

#endif // PAPANEL_LOGFILE_H
