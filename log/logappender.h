#ifndef PAPANEL_LOGAPPENDER_H
#define PAPANEL_LOGAPPENDER_H

#include "log/logfile.h"
#include "platform/filelock.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

class NamedMutex;

// One writer's entries in its log file, each under a lock that every writer of
// the file shares, in this and in every other thread and process. Paths are
// native (see LogFile).
//
// Elsewhere than on Windows the lock is flock() on the log file itself
// (FileLock), taken on a descriptor of this object's own, so that it keeps
// apart processes and the threads of one process alike. After it is taken the
// path is checked to still name the locked file: another writer may have
// rotated it meanwhile, or someone removed or replaced it; the file the path
// names then is opened and locked instead. The check also gives the file's
// size. The file and its lock stay open between entries, so that an entry
// costs the lock, the check, the write and the unlock.
//
// Windows: the named mutex of the writers' lock name and LockFileEx() on the
// lock file beside the log file (FileLock), named as the mutex's lock file
// (NamedMutex::lockFileName()); an entry takes both and goes on under either.
// The log file is opened for each entry and closed after it, so that another
// writer can rename it.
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

    // Takes the lock for one entry in the log file at path, making the log
    // directory when it is missing. Every lock() is followed by one unlock().
    Lock lock(const QByteArray &path);
    // Under the lock: the size of the log file; -1 when there is none.
    qint64 size();
    // Under the lock: lets go of the open file, so that it can be renamed.
    void release();
    // Under the lock, after a rotation: takes up the file that the path names
    // now. False when that file is not to be had; the lock is then gone and
    // nothing may be written.
    bool follow();
    // Under the lock: appends all of data or nothing to the file at the path.
    bool append(const QByteArray &data);
    void unlock();

    // The file that carries the lock of the log file at path (empty for an
    // empty path).
    QByteArray lockFilePath(const QByteArray &path) const;

private:
    QByteArray m_path;
    std::string m_lockPath; // lockFilePath(m_path)
    LogFile m_file;
    FileLock m_fileLock;
    bool m_fileLockHeld = false;
#ifdef Q_OS_WIN
    QString m_lockName;
    std::unique_ptr<NamedMutex> m_mutex;
#else
    bool openFile();
#endif
};

#endif // PAPANEL_LOGAPPENDER_H
