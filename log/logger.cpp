#include "log/logger.h"

#include "log/logfile.h"
#include "platform/filelock.h"
#include "platform/namedmutex.h"
#include "util/utility.h"

#include <QDateTime>
#include <QTextCodec>

#include <cstdio>
#include <cstring>

namespace {

const char startBanner[] = "\n\n\n------- New log system start -------\n";
const char sectionMarker[] = "    <<<< New Section >>>>\n";

QString fromNarrow(const char *text)
{
    return text ? QString::fromLocal8Bit(text) : QString();
}

// The directory part of a native path joined with '/'.
QByteArray directoryOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray();
}

// time stamp, " : ", text, "\n"  or  text, "\n"
void appendLine(QString &out, const QString &stamp, const QString &text)
{
    if (!stamp.isEmpty()) {
        out += stamp;
        out += QLatin1String(" : ");
    }
    out += text;
    out += QLatin1Char('\n');
}

} // namespace

Logger::Logger(const char *tag, const char *fileName, int useKyRoot)
    : QObject(nullptr)
    , config(fromNarrow(tag), fromNarrow(fileName), useKyRoot)
{
    mutexName = config.tag + QLatin1Char('_') + config.fileName;
    mutexHandle = std::make_unique<NamedMutex>(mutexName.toUtf8().toStdString());
    if (!mutexHandle->isValid())
        mutexHandle.reset();
    fileLock = std::make_unique<FileLock>();
    enabled = loadConfig();
}

Logger::~Logger() = default;

bool Logger::loadConfig()
{
    return config.loadConfig();
}

QString Logger::findRoot() const
{
    return config.findRoot();
}

bool Logger::readConfigFile(const QString &path)
{
    return config.readConfigFile(path);
}

bool Logger::setupLogPath()
{
    return config.setupLogPath();
}

// In the log file's directory, under the name the system-wide lock gives its
// file: one per tag and file name, beside every log file of theirs.
QByteArray Logger::nativeFileLockPath() const
{
    const QByteArray &path = config.nativeLogFilePath;
    if (path.isEmpty())
        return QByteArray();
    return directoryOf(path) + '/'
            + QByteArray::fromStdString(NamedMutex::lockFileName(mutexName.toUtf8().toStdString()));
}

QString Logger::fileLockPath() const
{
    return LogFile::decodeName(nativeFileLockPath());
}

bool Logger::isDataLogEnabled() const
{
    return enabled && config.dataLog;
}

bool Logger::isLevelEnabled(int level)
{
    return loadConfig() && levelPasses(level);
}

// Debug level 6 writes level 2 only; every other value is a threshold.
bool Logger::levelPasses(int level) const
{
    if (config.debugLevel == 6)
        return level == 2;
    return level <= config.debugLevel;
}

void Logger::write(const QString &text, int level, bool withTime, bool reload)
{
    if (reload && !loadConfig())
        return;
    if (!levelPasses(level))
        return;
    writeEntry(withTime, [&](QString &out, const QString &stamp) {
        if (!text.isEmpty())
            appendLine(out, stamp, text);
    });
}

void Logger::writeSection(const char *text, int level, bool newSection, bool withTime, bool reload)
{
    if (reload && !loadConfig())
        return;
    if (!levelPasses(level))
        return;
    writeEntry(withTime, [&](QString &out, const QString &stamp) {
        if (newSection) {
            if (!stamp.isEmpty()) {
                out += stamp;
                out += QLatin1String(" : ");
            }
            out += QLatin1String(sectionMarker);
        }
        if (text)
            appendLine(out, stamp, QString::fromLatin1(text));
    });
}

void Logger::writeAt(const char *text, int level, const wchar_t *sourceFile, int line,
                     bool withTime, bool reload)
{
    if (reload && !loadConfig())
        return;
    if (!levelPasses(level))
        return;
    writeEntry(withTime, [&](QString &out, const QString &stamp) {
        if (!text)
            return;
        out += stamp; // no space between the stamp and the file name
        if (sourceFile)
            out += QString::fromWCharArray(sourceFile);
        out += QLatin1Char('(');
        out += QString::number(line);
        out += QLatin1String(") : ");
        out += QLatin1String(text);
        out += QLatin1Char('\n');
    });
}

void Logger::formatted(int level, Gate gate, bool withTime, const char *format, va_list arguments)
{
    if (gate == Gate::Reload ? !loadConfig() : !enabled)
        return;
    // The level-0 writes pass whatever the threshold, except in level-2 mode.
    if (level == 0 ? config.debugLevel == 6 : !levelPasses(level))
        return;

    if (!formatBuffer)
        formatBuffer.reset(new char[formatBufferSize]());
    char *buffer = formatBuffer.get();
    // Bounded: longer text is cut to formatBufferSize - 1 bytes.
    const int result = std::vsnprintf(buffer, formatBufferSize, format ? format : "", arguments);
    const int written = result < 0 ? 0 : qMin(result, formatBufferSize - 1);
    buffer[written] = '\0';
    // The text is the C string: it ends at the first NUL a %c may have put in.
    const char *end = static_cast<const char *>(std::memchr(buffer, '\0', size_t(written)));
    const int length = end ? int(end - buffer) : written;
    const QString text = QString::fromLatin1(buffer, length);
    // Keep the buffer all zero for the next use (vsnprintf may have written
    // past the text on failure, hence the whole buffer in that case).
    std::memset(buffer, 0, result < 0 ? size_t(formatBufferSize) : size_t(written));

    writeEntry(withTime, [&](QString &out, const QString &stamp) { appendLine(out, stamp, text); });
}

// Runs one write: lock, rotation, open (making the directory when it is
// missing), banner, body, close, unlock.
template<typename Body> void Logger::writeEntry(bool withTime, Body body)
{
    const QByteArray path = config.nativeLogFilePath;
    const bool banner = bannerPending;
    if (path.isEmpty()) {
        bannerPending = false;
        return;
    }

    // A failed wait does not stop the write as long as the other lock holds.
    const bool mutexHeld = mutexHandle && mutexHandle->lock();
    const std::string lockPath = nativeFileLockPath().toStdString();
    bool fileLockHeld = fileLock->lock(lockPath);
    // The lock file lies in the log directory, which may not exist yet, or
    // may have been made by another writer since the attempt above.
    bool haveDirectory = true;
    if (!fileLockHeld) {
        haveDirectory = LogFile::makeDirectories(directoryOf(path));
        if (haveDirectory)
            fileLockHeld = fileLock->lock(lockPath);
    }
    // A line that cannot be written is lost with its banner; one that is
    // dropped only for want of a lock leaves the banner to the next line.
    if (mutexHeld || fileLockHeld || !haveDirectory)
        bannerPending = false;

    if (mutexHeld || fileLockHeld) {
        // The rotation test, made on the open file (it is the common case
        // that there is nothing to rotate).
        LogFile file;
        if (file.openExisting(path) && file.size() >= qint64(config.maxFileSize)) {
            file.close();
            rotateIfFull();
        }
        if (!file.isOpen() && !file.open(path) && LogFile::makeDirectories(directoryOf(path)))
            file.open(path);
        if (file.isOpen()) {
            QString out;
            QDateTime now;
            if (withTime)
                now = QDateTime::currentDateTimeUtc(); // made local by the formatting
            if (banner) {
                out += QLatin1String(startBanner);
                if (withTime) {
                    out += QLatin1String("Date: ");
                    out += Utility::dateString(now);
                    out += QLatin1Char('\n');
                }
            }
            QString stamp;
            if (withTime) {
                stamp += QLatin1Char('[');
                stamp += Utility::timeString(now);
                stamp += QLatin1Char(']');
            }
            body(out, stamp);
            if (!out.isEmpty())
                file.write(QTextCodec::codecForLocale()->fromUnicode(out));
            file.close();
        }
    }

    if (fileLockHeld)
        fileLock->unlock();
    if (mutexHandle)
        mutexHandle->unlock();
}

// Only a regular file is rotated, and only onto a name at which nothing
// exists, a link included: a link planted at the log path or a numbered name
// is never followed, renamed or replaced.
void Logger::rotateIfFull()
{
    const QByteArray &path = config.nativeLogFilePath;
    const qint64 size = LogFile::regularFileSize(path); // one look-up serves both tests
    if (size < 0)
        return;
    if (size < qint64(config.maxFileSize))
        return;

    auto numbered = [&path](int n) {
        return path + '.' + QByteArray::number(n).rightJustified(3, '0');
    };

    QByteArray target;
    for (int n = 0; n < config.maxFiles; ++n) {
        const QByteArray candidate = numbered(n);
        if (!LogFile::exists(candidate)) {
            target = candidate;
            break;
        }
    }
    if (target.isEmpty()) {
        for (int n = 0; n < config.maxFiles; ++n)
            LogFile::remove(numbered(n));
        target = numbered(0);
    }
    LogFile::rename(path, target); // on failure the file keeps growing
}

#define PAPANEL_LOGGER_FORMATTED(name, level, gate, withTime)                                      \
    void Logger::name(const char *format, ...)                                                     \
    {                                                                                              \
        va_list arguments;                                                                         \
        va_start(arguments, format);                                                               \
        formatted(level, gate, withTime, format, arguments);                                       \
        va_end(arguments);                                                                         \
    }

PAPANEL_LOGGER_FORMATTED(log0, 0, Gate::Enabled, false)
PAPANEL_LOGGER_FORMATTED(log1, 1, Gate::Enabled, false)
PAPANEL_LOGGER_FORMATTED(log2, 2, Gate::Enabled, false)
PAPANEL_LOGGER_FORMATTED(log3, 3, Gate::Enabled, false)
PAPANEL_LOGGER_FORMATTED(logReload0, 0, Gate::Reload, false)
PAPANEL_LOGGER_FORMATTED(logReload1, 1, Gate::Reload, false)
PAPANEL_LOGGER_FORMATTED(logReload2, 2, Gate::Reload, false)
PAPANEL_LOGGER_FORMATTED(logReload3, 3, Gate::Reload, false)
PAPANEL_LOGGER_FORMATTED(logTime0, 0, Gate::Enabled, true)
PAPANEL_LOGGER_FORMATTED(logTime1, 1, Gate::Enabled, true)
PAPANEL_LOGGER_FORMATTED(logTime2, 2, Gate::Enabled, true)
PAPANEL_LOGGER_FORMATTED(logTime3, 3, Gate::Enabled, true)
PAPANEL_LOGGER_FORMATTED(logTimeReload1, 1, Gate::Reload, true)
PAPANEL_LOGGER_FORMATTED(logTimeReload2, 2, Gate::Reload, true)
PAPANEL_LOGGER_FORMATTED(logTimeReload3, 3, Gate::Reload, true)

#undef PAPANEL_LOGGER_FORMATTED

void Logger::logTimeReload0(const char *format, ...)
{
    if (format && std::strlen(format) > size_t(formatBufferSize - 1))
        return;
    va_list arguments;
    va_start(arguments, format);
    formatted(0, Gate::Reload, true, format, arguments);
    va_end(arguments);
}
