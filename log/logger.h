#ifndef PAPANEL_LOGGER_H
#define PAPANEL_LOGGER_H

#include "log/logconfig.h"

#include <QObject>
#include <QString>

#include <cstdarg>
#include <memory>

class LogAppender;
class NamedMutex;

// printf format checking for the formatted writes (argument positions count
// the implicit this).
#if defined(__MINGW32__) && defined(__MINGW_PRINTF_FORMAT)
#define PAPANEL_PRINTF_FORMAT(formatIndex, firstArgument)                                          \
    __attribute__((format(__MINGW_PRINTF_FORMAT, formatIndex, firstArgument)))
#elif defined(__GNUC__) || defined(__clang__)
#define PAPANEL_PRINTF_FORMAT(formatIndex, firstArgument)                                          \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define PAPANEL_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

// Appends lines to the log file <root>/log/<tag>/<fileName>, rotating it into
// numbered copies when it is full. Writers of the same tag and file name, in
// any thread or process, take turns through a named system mutex; writers of
// the same file also through a lock that every writer of it can take whatever
// its environment (see LogAppender). A line is written and the file rotated
// only under at least one of the two. The log file is opened for every line
// and closed after it. Failures are silent: a line that cannot be written is
// dropped.
//
// Each object is used from one thread.
class Logger : public QObject
{
    Q_OBJECT

public:
    // Room for the formatted text of one formatted write, terminating zero
    // included; longer text is cut.
    static const int formatBufferSize = 204800;

    // tag and fileName may be null (empty). useKyRoot non-zero selects the
    // root variable KYROOT, zero FEPROOT.
    Logger(const char *tag, const char *fileName, int useKyRoot);
    ~Logger() override;

    // Configuration (see LogConfig). loadConfig() reloads; the result of the
    // load made at construction is isEnabled().
    bool loadConfig();
    QString findRoot() const;
    bool readConfigFile(const QString &path);
    bool setupLogPath();
    const LogConfig &configuration() const { return config; }
    bool isEnabled() const { return enabled; }
    QString lockName() const { return mutexName; }
    // The file that carries the lock of the log file beside the mutex (see
    // LogAppender); empty while there is no log path.
    QString fileLockPath() const;

    // Queries.
    bool isDataLogEnabled() const;
    bool isLevelEnabled(int level);

    // General writes. With reload set they reload the configuration first and
    // write nothing when that fails; with reload clear no switch is consulted.
    // Narrow text is read as Latin-1 and may be null.
    void write(const QString &text, int level, bool withTime, bool reload);
    void writeSection(const char *text, int level, bool newSection, bool withTime, bool reload);
    void writeAt(const char *text, int level, const wchar_t *sourceFile, int line, bool withTime,
                 bool reload);

    // Formatted writes, printf style. The host's text goes in as an argument,
    // never as the format. logN: level N while isEnabled(); logReloadN: level
    // N after a successful reload; logTime...: with a time stamp.
    void log0(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void log1(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void log2(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void log3(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logReload0(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logReload1(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logReload2(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logReload3(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logTime0(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logTime1(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logTime2(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logTime3(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    // Does nothing when the format itself is longer than formatBufferSize - 1.
    void logTimeReload0(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logTimeReload1(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logTimeReload2(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);
    void logTimeReload3(const char *format, ...) PAPANEL_PRINTF_FORMAT(2, 3);

    // Renames a file that has reached maxFileSize to the lowest free number
    // <file>.000 to <file>.<maxFiles - 1>; when all are taken, deletes them and
    // takes 000. Called with the locks held; true when the file was renamed.
    bool rotateIfFull();

private:
    bool isFull(qint64 size) const;
    enum class Gate { Enabled, Reload };

    bool levelPasses(int level) const;
    void formatted(int level, Gate gate, bool withTime, const char *format, va_list arguments);
    template<typename Body> void writeEntry(bool withTime, Body body);
    // The rotation test of an entry, repeated on the file that a rotation
    // leaves at the path; false when the entry has no file to write to.
    bool rotateBeforeEntry();

    std::unique_ptr<NamedMutex> mutexHandle;
    QString mutexName;
    std::unique_ptr<LogAppender> appender;
    LogConfig config; // tag, fileName, useKyRoot, logDir, logFilePath and the settings
    bool bannerPending = true;
    bool enabled = false;

    // The formatted writes' text buffer, all zero between uses.
    std::unique_ptr<char[]> formatBuffer;
};

#endif // PAPANEL_LOGGER_H
