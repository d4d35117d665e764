/*
 * Closes the log file on destruction and splits directories off paths.
 */
#include "log/logfile.h"

LogFile::~LogFile()
{
    close();
}

QByteArray LogFile::directoryOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray();
}
