#include "util/messagefilter.h"

#include <QDebug>
#include <QWindow>

#include <mutex>

namespace {

// Messages may come from any thread; the chain of filters and the handler
// they replaced are read and changed only under this lock.
std::mutex &chainLock()
{
    static std::mutex lock;
    return lock;
}

MessageFilter *&innermost()
{
    static MessageFilter *filter = nullptr;
    return filter;
}

// The handler installed before the outermost filter; kept after the last
// filter goes, for a handler installed meanwhile that still passes messages
// on to ours.
QtMessageHandler &replaced()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

} // namespace

MessageFilter::MessageFilter(const QStringList &knownLines)
    : m_lines(knownLines)
{
    const std::lock_guard<std::mutex> guard(chainLock());
    if (!innermost())
        replaced() = qInstallMessageHandler(&MessageFilter::handle);
    m_outer = innermost();
    innermost() = this;
}

MessageFilter::~MessageFilter()
{
    const std::lock_guard<std::mutex> guard(chainLock());
    // Unlink this filter (the innermost one, unless objects end out of order).
    for (MessageFilter **link = &innermost(); *link; link = &(*link)->m_outer) {
        if (*link == this) {
            *link = m_outer;
            break;
        }
    }
    if (!innermost()) {
        const QtMessageHandler current = qInstallMessageHandler(replaced());
        // A handler installed after ours stays: it was not ours to remove.
        if (current != &MessageFilter::handle)
            qInstallMessageHandler(current);
    }
}

QString MessageFilter::unmatchedSlot(const char *slot)
{
    return QStringLiteral("QMetaObject::connectSlotsByName: No matching signal for ")
            + QLatin1String(slot);
}

QString MessageFilter::refusedTransientParent(const QWindow *window)
{
    QString text;
    QDebug(&text) << window << "must be a top level window.";
    // A debug stream on a string keeps the space it puts after each item.
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

bool MessageFilter::drops(QtMsgType type, const QString &text) const
{
    return type == QtWarningMsg && m_lines.contains(text);
}

void MessageFilter::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler next = nullptr;
    {
        const std::lock_guard<std::mutex> guard(chainLock());
        for (const MessageFilter *f = innermost(); f; f = f->m_outer) {
            if (f->drops(type, text))
                return;
        }
        next = replaced();
    }
    if (next && next != &MessageFilter::handle)
        next(type, context, text);
}
