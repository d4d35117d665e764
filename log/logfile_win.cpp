#include "log/logfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

// Unbuffered, so that a failed write is known before the file is closed and
// nothing is left in a buffer to be written after the undo.
bool LogFile::open(const QByteArray &path)
{
    file.setFileName(QString::fromUtf8(path));
    const QFileInfo info(file.fileName());
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return false;
    return file.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
}

bool LogFile::openExisting(const QByteArray &path)
{
    if (!QFileInfo::exists(QString::fromUtf8(path)))
        return false;
    return open(path);
}

bool LogFile::isOpen() const
{
    return file.isOpen();
}

qint64 LogFile::size() const
{
    return file.size();
}

bool LogFile::write(const QByteArray &data)
{
    if (!file.isOpen())
        return false;
    const qint64 before = file.size();
    if (file.write(data) == data.size())
        return true;
    file.resize(before);
    return false;
}

void LogFile::close()
{
    file.close();
}

bool LogFile::exists(const QByteArray &path)
{
    const QFileInfo info(QString::fromUtf8(path));
    return info.exists() || info.isSymLink();
}

qint64 LogFile::regularFileSize(const QByteArray &path)
{
    const QFileInfo info(QString::fromUtf8(path));
    return info.isFile() && !info.isSymLink() ? info.size() : -1;
}

bool LogFile::remove(const QByteArray &path)
{
    return QFile::remove(QString::fromUtf8(path));
}

namespace {

// The path as the wide system functions take it at any length, as the
// toolkit's files have it: absolute, in the "\\?\" form.
std::wstring systemPath(const QByteArray &path)
{
    const std::wstring native = QDir::toNativeSeparators(QString::fromUtf8(path)).toStdWString();
    if (native.compare(0, 4, L"\\\\?\\") == 0 || native.compare(0, 4, L"\\\\.\\") == 0)
        return native;
    DWORD size = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return native;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(native.c_str(), size, &full[0], nullptr);
    if (size == 0 || size >= full.size())
        return native;
    full.resize(size);
    if (full.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

} // namespace

// A rename by the system alone: it refuses to replace a file that appeared at
// to meanwhile, and fails while another program holds the log open without
// sharing its deletion (a viewer), which leaves the log in place. The
// toolkit's rename would then copy the whole log to the new name and remove
// the copy again, on every line for as long as the viewer stays.
bool LogFile::rename(const QByteArray &from, const QByteArray &to)
{
    if (regularFileSize(from) < 0 || to.isEmpty() || exists(to))
        return false;
    return MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), 0) != 0;
}

bool LogFile::isFile(const QByteArray &path)
{
    return !path.isEmpty() && QFileInfo(QString::fromUtf8(path)).isFile();
}

bool LogFile::isDirectory(const QByteArray &path)
{
    return !path.isEmpty() && QFileInfo(QString::fromUtf8(path)).isDir();
}

bool LogFile::makeDirectories(const QByteArray &path)
{
    if (path.isEmpty())
        return false;
    if (isDirectory(path))
        return true;
    return QDir().mkpath(QString::fromUtf8(path)) || isDirectory(path);
}

QByteArray LogFile::encodeName(const QString &path)
{
    return path.toUtf8();
}

QString LogFile::decodeName(const QByteArray &path)
{
    return QString::fromUtf8(path);
}
