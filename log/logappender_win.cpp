#include "log/logappender.h"

#include "platform/namedmutex.h"

LogAppender::LogAppender(const QString &lockName)
    : m_lockName(lockName)
    , m_mutex(std::make_unique<NamedMutex>(lockName.toUtf8().toStdString()))
{
    if (!m_mutex->isValid())
        m_mutex.reset();
}

LogAppender::~LogAppender() = default;

LogAppender::Lock LogAppender::lock(const QByteArray &path)
{
    if (path != m_path) {
        m_path = path;
        m_lockPath = lockFilePath(path).toStdString();
    }
    // A failed wait does not stop the entry as long as the other lock holds.
    const bool mutexHeld = m_mutex && m_mutex->lock();
    m_fileLockHeld = m_fileLock.lock(m_lockPath);
    // The lock file lies in the log directory, which may not exist yet, or
    // may have been made by another writer since the attempt above.
    bool haveDirectory = true;
    if (!m_fileLockHeld) {
        haveDirectory = LogFile::makeDirectories(LogFile::directoryOf(path));
        if (haveDirectory)
            m_fileLockHeld = m_fileLock.lock(m_lockPath);
    }
    if (mutexHeld || m_fileLockHeld)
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

// The log file is not shared for deletion while it is open: it cannot be
// renamed.
void LogAppender::release()
{
    m_file.close();
}

// The locks do not depend on the file.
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

void LogAppender::unlock()
{
    m_file.close();
    if (m_fileLockHeld)
        m_fileLock.unlock();
    m_fileLockHeld = false;
    // Fails harmlessly when the wait in lock() failed.
    if (m_mutex)
        m_mutex->unlock();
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
