#include "log/logappender.h"

LogAppender::LogAppender(const QString &) { }

LogAppender::~LogAppender() = default;

// Only a missing directory is worth a second attempt. A file opened but not
// locked, while the mutex is not held either, is not written.
LogAppender::Lock LogAppender::openFile()
{
    if (!m_file.open(m_path)
        && !(LogFile::makeDirectories(LogFile::directoryOf(m_path)) && m_file.open(m_path)))
        return Lock::Unwritable;
    if (!m_mutexHeld && !m_file.isLocked()) {
        m_file.close();
        return Lock::Missing;
    }
    return Lock::Held;
}

LogAppender::Lock LogAppender::begin(const QByteArray &path, bool mutexHeld)
{
    m_path = path;
    m_mutexHeld = mutexHeld;
    return openFile();
}

qint64 LogAppender::size()
{
    return m_file.isOpen() ? m_file.size() : -1;
}

bool LogAppender::isAtPath()
{
    return m_file.isAt(m_path);
}

// The file can be renamed while it is open; its lock goes with it.
void LogAppender::release() { }

bool LogAppender::follow()
{
    m_file.close();
    return openFile() == Lock::Held;
}

bool LogAppender::append(const QByteArray &data)
{
    return m_file.write(data);
}

void LogAppender::end()
{
    m_file.close();
}

QByteArray LogAppender::lockFilePath(const QByteArray &path) const
{
    return path;
}
