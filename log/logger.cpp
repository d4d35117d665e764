#include "log/logger.h"

#include "log/logappender.h"
#include "log/logfile.h"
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
    appender = std::make_unique<LogAppender>(mutexName);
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

QString Logger::fileLockPath() const
{
    return LogFile::decodeName(appender->lockFilePath(config.nativeLogFilePath));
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

// Runs one write: lock, open (making the directory when it is missing),
// rotation, banner, body, close, unlock.
template<typename Body> void Logger::writeEntry(bool withTime, Body body)
{
    const QByteArray &path = config.nativeLogFilePath;
    const bool banner = bannerPending;
    if (path.isEmpty()) {
        bannerPending = false;
        return;
    }

    // A failed wait does not stop the write as long as the other lock holds.
    const bool mutexHeld = mutexHandle && mutexHandle->lock();
    const LogAppender::Lock lock = appender->begin(path, mutexHeld);
    // A line that cannot be written is lost with its banner; one that is
    // dropped only for want of a lock leaves the banner to the next line.
    if (lock != LogAppender::Lock::Missing)
        bannerPending = false;

    if (lock == LogAppender::Lock::Held && rotateBeforeEntry()) {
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
        appender->append(QTextCodec::codecForLocale()->fromUnicode(out));
    }

    appender->end();
    if (mutexHandle)
        mutexHandle->unlock();
}

// The rotation test, made on the file the entry has open (it is the common
// case that there is nothing to rotate). A full file that the path no longer
// names was rotated by another writer meanwhile: the entry takes up the file
// at the path instead. The file that a rotation leaves at the path is tested
// again, since other writers may have begun it meanwhile. A failed rename
// leaves the file to grow.
bool Logger::rotateBeforeEntry()
{
    const int maxRounds = 8;
    for (int round = 0; round < maxRounds; ++round) {
        if (!isFull(appender->size()))
            return true;
        if (appender->isAtPath()) {
            appender->release();
            if (!rotateIfFull())
                return true;
        }
        if (!appender->follow())
            return false;
    }
    return true;
}

// A file with nothing in it is never full, whatever maxFileSize says: with
// MaxFileSize=0 each file is rotated once it holds an entry, and no empty file
// is numbered.
bool Logger::isFull(qint64 size) const
{
    return size > 0 && size >= qint64(config.maxFileSize);
}

// Only a regular file is rotated, and only onto a name at which nothing
// exists, a link included: a link planted at the log path or a numbered name
// is never followed, renamed or replaced.
bool Logger::rotateIfFull()
{
    const QByteArray &path = config.nativeLogFilePath;
    const qint64 size = LogFile::regularFileSize(path); // one look-up serves both tests
    if (size < 0 || !isFull(size))
        return false;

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
    return LogFile::rename(path, target); // on failure the file keeps growing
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
