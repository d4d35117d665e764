#include "log/logappender.h"

LogAppender::LogAppender(const QString &) { }

LogAppender::~LogAppender() = default;

// Only a missing directory is worth a second attempt.
bool LogAppender::openFile()
{
    return m_file.open(m_path)
            || (LogFile::makeDirectories(LogFile::directoryOf(m_path)) && m_file.open(m_path));
}

LogAppender::Lock LogAppender::lock(const QByteArray &path)
{
    if (path != m_path) {
        m_file.close();
        m_path = path;
        m_lockPath = lockFilePath(path).toStdString();
    }
    if (!m_file.isOpen() && !openFile())
        return Lock::Unwritable;
    if (!m_fileLock.lock(m_lockPath)) {
        // Whether the file itself can be had tells what is lost.
        m_file.close();
        return openFile() ? Lock::Missing : Lock::Unwritable;
    }
    m_fileLockHeld = true;
    if (m_file.device() != m_fileLock.device() || m_file.inode() != m_fileLock.inode()) {
        // Rotated, removed or replaced since it was opened: the file locked is
        // the one the path names now.
        if (!m_file.openExisting(m_path) || m_file.device() != m_fileLock.device()
            || m_file.inode() != m_fileLock.inode()) {
            m_file.close();
            unlock();
            return Lock::Missing;
        }
    }
    m_file.setSize(m_fileLock.size());
    return Lock::Held;
}

qint64 LogAppender::size()
{
    return m_file.isOpen() ? m_file.size() : -1;
}

// The rename leaves the open file as it is; the lock goes with the file.
void LogAppender::release() { }

bool LogAppender::follow()
{
    unlock();
    return lock(m_path) == Lock::Held;
}

bool LogAppender::append(const QByteArray &data)
{
    return m_fileLockHeld && m_file.write(data);
}

void LogAppender::unlock()
{
    if (m_fileLockHeld)
        m_fileLock.unlock();
    m_fileLockHeld = false;
}

QByteArray LogAppender::lockFilePath(const QByteArray &path) const
{
    return path;
}
