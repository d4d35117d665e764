#include "dialogs/hookeddialogbase.h"

#include "dialogs/dialogplacement.h"
#include "util/formfont.h"
#include "util/messagefilter.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <QtDebug>

void HookedDialogBase::ClassHook::remove()
{
    if (handle) {
        MouseHook::remove(handle);
        handle = nullptr;
    }
    owner = nullptr;
}

// The flags a dialog window gets by default, without the context-help button:
// given at construction, as changing them later re-parents the dialog and
// polishes its form once more.
HookedDialogBase::HookedDialogBase(QWidget *parent, ClassHook &hook)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowCloseButtonHint)
    , m_hook(hook)
{ }

HookedDialogBase::~HookedDialogBase()
{
    releaseHook();
}

bool HookedDialogBase::isOverRect(const QPoint &point, const QRect &rect)
{
    return point.x() >= rect.left() && point.x() <= rect.left() + rect.width()
            && point.y() >= rect.top() && point.y() <= rect.top() + rect.height();
}

bool HookedDialogBase::isOverWidget(const QPoint &point, const QWidget *widget) const
{
    if (!widget)
        return false;
    const QPoint origin = widget->isWindow() ? QPoint() : widget->mapTo(this, QPoint(0, 0));
    return isOverRect(point, QRect(origin, widget->size()));
}

void HookedDialogBase::setVisible(bool visible)
{
    if (visible && !testAttribute(Qt::WA_WState_Created))
        createWindow();
    QDialog::setVisible(visible);
}

void HookedDialogBase::done(int result)
{
    releaseHook();
    QDialog::done(result);
}

void HookedDialogBase::setUp(const QPoint *cursorPos, const QList<QWidget *> &trackedButtons)
{
    FormFont::apply(this);
    m_hook.overButton = false;
    installEventFilter(this);
    setMouseTracking(true);
    for (QWidget *button : trackedButtons)
        trackButton(button);
    placeAt(cursorPos);
    installHook();
}

bool HookedDialogBase::answerAndEnd(std::initializer_list<Answer> answers, Ending ending,
                                    FlagClearing clearing)
{
    const QPointer<QDialog> self(this);
    for (const Answer &answer : answers) {
        answer();
        if (!self)
            return false;
    }
    end(ending, clearing);
    return true;
}

void HookedDialogBase::end(Ending ending, FlagClearing clearing)
{
    if (clearing == FlagClearing::Always)
        m_hook.overButton = false;
    releaseHook();
    switch (ending) {
    case Ending::Accept:
        accept();
        break;
    case Ending::Reject:
        reject();
        break;
    case Ending::Close:
        close();
        break;
    }
}

void HookedDialogBase::installHook()
{
    if (m_hook.logsInstall)
        qDebug("installHook");
    m_hook.remove();
    // The hook sees device pixels; the band is 120 rows of the dialog's.
    m_hook.bandRows = MouseHook::bandRows(devicePixelRatioF());
    m_hook.handle = MouseHook::install(m_hook.procedure);
    m_hook.owner = this;
}

void HookedDialogBase::releaseHook()
{
    if (m_hook.owner != this)
        return;
    m_hook.overButton = false;
    m_hook.remove();
}

void HookedDialogBase::trackButton(QWidget *button)
{
    for (QWidget *w = button; w && w != this; w = w->parentWidget())
        w->setMouseTracking(true);
}

void HookedDialogBase::placeAt(const QPoint *cursorPos)
{
    if (cursorPos)
        DialogPlacement::place(this, *cursorPos);
}

bool HookedDialogBase::eventFilter(QObject *watched, QEvent *event)
{
    if (qobject_cast<QDialog *>(watched) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QDialog::eventFilter(watched, event);
}

void HookedDialogBase::mouseMoveEvent(QMouseEvent *e)
{
    m_hook.overButton = false;
    e->accept();
    const QList<QWidget *> buttons = watchedButtons();
    for (const QWidget *button : buttons) {
        if (isOverWidget(e->pos(), button))
            m_hook.overButton = true;
    }
}

void HookedDialogBase::closeEvent(QCloseEvent *e)
{
    if (answerAndEnd({[this] { windowClosing(); }}, Ending::Reject))
        e->accept();
}

// The toolkit makes a dialog's window transient for the window that holds
// its parent. In a panel embedded in a host window that is the panel's
// container, a native child window, which it refuses with a warning,
// leaving the dialog with no transient parent at all. The dialog is made
// transient for the top-level window the container sits in instead (the
// host's window), which the window manager keeps it above.
void HookedDialogBase::createWindow()
{
    QWidget *nativeParent = nativeParentWidget();
    QWindow *holder = nativeParent ? nativeParent->window()->windowHandle() : nullptr;
    if (!holder || holder->isTopLevel())
        return; // the toolkit's own choice is accepted
    {
        const MessageFilter quiet({MessageFilter::refusedTransientParent(holder)});
        create();
    }
    QWindow *topLevel = holder;
    while (topLevel->parent())
        topLevel = topLevel->parent();
    if (QWindow *own = windowHandle())
        own->setTransientParent(topLevel);
}
