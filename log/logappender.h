#ifndef PAPANEL_LOGAPPENDER_H
#define PAPANEL_LOGAPPENDER_H

#include "log/logfile.h"

#include <QByteArray>
#include <QString>

#ifdef Q_OS_WIN
#include "platform/filelock.h"

#include <string>
#endif

// One writer's entries in its log file, the platform's part of them. The
// writer holds its named mutex (when it has one) around every entry; this adds
// the lock that every writer of the file takes, whatever runtime directory,
// user or session it has, so that writers that do not share the mutex take
// turns as well. The log file is opened for each entry and closed after it.
// Paths are native (see LogFile).
//
// Elsewhere than on Windows that lock is on the log file itself: the open
// file locked on the entry's own descriptor (see LogFile), let go when the
// entry closes it. Windows: LockFileEx() on the lock file beside the log file
// (FileLock), named as the mutex's lock file (NamedMutex::lockFileName()).
//
// An entry goes on under either lock, the mutex or this one.
//
// An object is used from one thread.
class LogAppender
{
public:
    // lockName: the writers' common name, tag "_" file name.
    explicit LogAppender(const QString &lockName);
    ~LogAppender();

    LogAppender(const LogAppender &) = delete;
    LogAppender &operator=(const LogAppender &) = delete;

    enum class Lock {
        Held, // the entry goes on
        Missing, // no lock to be had: the entry is dropped, the file is not the cause
        Unwritable, // the file cannot be reached (its directory not made, the file not opened)
    };

    // Begins one entry in the log file at path, making the log directory when
    // it is missing; mutexHeld tells whether the writer holds its mutex. Every
    // begin() is followed by one end().
    Lock begin(const QByteArray &path, bool mutexHeld);
    // In an entry: the size of the log file; -1 when there is none.
    qint64 size();
    // In an entry: whether the size is that of the file the path names (the
    // file opened may have been rotated by a writer that does not share the
    // mutex, while this one waited for its lock).
    bool isAtPath();
    // In an entry: lets go of the open file, so that it can be renamed.
    void release();
    // In an entry, after a rotation (this writer's or another's): takes up the
    // file that the path names now. False when that file is not to be had;
    // nothing may be written then.
    bool follow();
    // In an entry: appends all of data or nothing to the log file.
    bool append(const QByteArray &data);
    // Ends the entry: closes the file and drops the lock.
    void end();

    // The file that carries the lock of the log file at path (empty for an
    // empty path).
    QByteArray lockFilePath(const QByteArray &path) const;

private:
    QByteArray m_path;
    bool m_mutexHeld = false;
    LogFile m_file;
#ifdef Q_OS_WIN
    QString m_lockName;
    FileLock m_fileLock;
    bool m_fileLockHeld = false;
#else
    Lock openFile();
#endif
};

#endif // PAPANEL_LOGAPPENDER_H
