#include "log/logappender.h"

#include "platform/namedmutex.h"

LogAppender::LogAppender(const QString &lockName)
    : m_lockName(lockName)
{ }

LogAppender::~LogAppender() = default;

LogAppender::Lock LogAppender::begin(const QByteArray &path, bool mutexHeld)
{
    m_path = path;
    m_mutexHeld = mutexHeld;
    const std::string lockPath = lockFilePath(path).toStdString();
    m_fileLockHeld = m_fileLock.lock(lockPath);
    // The lock file lies in the log directory, which may not exist yet, or
    // may have been made by another writer since the attempt above.
    bool haveDirectory = true;
    if (!m_fileLockHeld) {
        haveDirectory = LogFile::makeDirectories(LogFile::directoryOf(path));
        if (haveDirectory)
            m_fileLockHeld = m_fileLock.lock(lockPath);
    }
    if (m_mutexHeld || m_fileLockHeld)
        return Lock::Held;
    return haveDirectory ? Lock::Missing : Lock::Unwritable;
}

// The test is made on the open file, which the entry then writes to (it is
// the common case that there is nothing to rotate).
qint64 LogAppender::size()
{
    if (!m_file.isOpen() && !m_file.openExisting(m_path))
        return -1;
    return m_file.size();
}

// No other writer renames the file while this one holds a lock with it.
bool LogAppender::isAtPath()
{
    return true;
}

// The log file is not shared for deletion while it is open: it cannot be
// renamed.
void LogAppender::release()
{
    m_file.close();
}

// The locks do not depend on the file; the next append opens it.
bool LogAppender::follow()
{
    return true;
}

// Only a missing directory is worth a second attempt.
bool LogAppender::append(const QByteArray &data)
{
    if (!m_file.isOpen() && !m_file.open(m_path)
        && LogFile::makeDirectories(LogFile::directoryOf(m_path)))
        m_file.open(m_path);
    return m_file.isOpen() && m_file.write(data);
}

void LogAppender::end()
{
    m_file.close();
    if (m_fileLockHeld)
        m_fileLock.unlock();
    m_fileLockHeld = false;
}

// In the log file's directory, under the name the system-wide lock gives its
// file: one per tag and file name, beside every log file of theirs.
QByteArray LogAppender::lockFilePath(const QByteArray &path) const
{
    if (path.isEmpty())
        return QByteArray();
    return LogFile::directoryOf(path) + '/'
            + QByteArray::fromStdString(
                    NamedMutex::lockFileName(m_lockName.toUtf8().toStdString()));
}
