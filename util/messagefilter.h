#ifndef PAPANEL_MESSAGEFILTER_H
#define PAPANEL_MESSAGEFILTER_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QWindow;

// Keeps known, harmless warnings of the toolkit out of the host's log.
//
// While an object exists, a warning whose text is exactly one of its lines is
// dropped; every other message goes on to the handler that was installed
// before the first object was made, and that handler is put back when the
// last object goes. Objects nest. Meant for short stretches of the library's
// own code (setting up a form, creating a window) that run no host code.
class MessageFilter
{
public:
    explicit MessageFilter(const QStringList &knownLines);
    ~MessageFilter();
    MessageFilter(const MessageFilter &) = delete;
    MessageFilter &operator=(const MessageFilter &) = delete;

    // The warning that binding slots by name writes for a slot whose name
    // looks like on_<object>_<signal> but that no child's signal matches;
    // slot is its signature, for example "on_timeout_clearSelect()".
    static QString unmatchedSlot(const char *slot);

    // The warning the toolkit writes when it refuses window as a transient
    // parent because it is not a top-level window.
    static QString refusedTransientParent(const QWindow *window);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
    bool drops(QtMsgType type, const QString &text) const;

    const QStringList m_lines;
    MessageFilter *m_outer = nullptr;
};

#endif // PAPANEL_MESSAGEFILTER_H
