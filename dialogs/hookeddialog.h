#ifndef PAPANEL_HOOKEDDIALOG_H
#define PAPANEL_HOOKEDDIALOG_H

#include "dialogs/dialogpixmaps.h"
#include "dialogs/dialogplacement.h"
#include "platform/mousehook.h"
#include "util/messagefilter.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>

#include <QtDebug>

// What the panel's dialogs have in common: while a dialog is open it holds a
// low-level mouse hook that closes the top band of the screen to clicks and
// wheel turns, except left clicks while the pointer is over one of the
// dialog's watched buttons; Escape does not close it; closing it from its
// title bar rejects it; it opens on the screen that holds the cursor.
//
// Derived is the dialog class. The hook handle and the pointer-over-button
// flag belong to the class: every dialog class has its own pair and its own
// hook procedure, shared by all its objects.
//
// A dialog empties the toolkit's pixmap cache when it is destroyed, so that
// the pixmaps drawn for it do not outlive it.
//
// Derived provides watchedButtons(), may override windowClosing() (run first
// when the window is closed), and says with logsHookInstall whether
// installHook() writes "installHook" to the debug output.
template<typename Derived> class HookedDialog : public QDialog
{
public:
    explicit HookedDialog(QWidget *parent)
        : QDialog(parent)
    { }

    // The pixmaps the toolkit cached while painting this dialog go with it
    // (DialogPixmaps explains why they would stay otherwise).
    ~HookedDialog() override
    {
        releaseHook();
        DialogPixmaps::release();
    }

    // The class's installed hook, or null.
    static MouseHook::Handle &hookHandle()
    {
        static MouseHook::Handle handle = nullptr;
        return handle;
    }

    // The pointer was last seen over one of the class's watched buttons.
    static bool &overButton()
    {
        static bool over = false;
        return over;
    }

    // Removes the class's hook, if one is installed. Safe to call any number
    // of times.
    static void removeHook()
    {
        MouseHook::Handle &handle = hookHandle();
        if (handle) {
            MouseHook::remove(handle);
            handle = nullptr;
        }
        hookOwner() = nullptr;
    }

    // The class's hook procedure.
    static MouseHook::LResult PAPANEL_HOOK_CALL mouseHookProc(int code, MouseHook::WParam message,
                                                              MouseHook::LParam data)
    {
        return MouseHook::process(hookHandle(), overButton(), code, message, data);
    }

    // point within rect, borders included: one pixel more than the rectangle's
    // extent on the right and at the bottom.
    static bool isOverRect(const QPoint &point, const QRect &rect)
    {
        return point.x() >= rect.left() && point.x() <= rect.left() + rect.width()
                && point.y() >= rect.top() && point.y() <= rect.top() + rect.height();
    }

    // point, in this dialog's coordinates, is over widget (isOverRect).
    bool isOverWidget(const QPoint &point, const QWidget *widget) const
    {
        if (!widget)
            return false;
        const QPoint origin = widget->isWindow() ? QPoint() : widget->mapTo(this, QPoint(0, 0));
        return isOverRect(point, QRect(origin, widget->size()));
    }

    // Creates the window before it is first shown (see createWindow()).
    void setVisible(bool visible) override
    {
        if (visible && !testAttribute(Qt::WA_WState_Created))
            createWindow();
        QDialog::setVisible(visible);
    }

protected:
    // The buttons over which a left click in the band passes, in hit-test order.
    virtual QList<QWidget *> watchedButtons() const = 0;

    // Runs first when the window is closed from its title bar or by close().
    virtual void windowClosing() { }

    // Installs the class's hook with this dialog as its holder. A hook the
    // class still held is removed first, so that none is left behind.
    void installHook()
    {
        if (Derived::logsHookInstall)
            qDebug("installHook");
        removeHook();
        hookHandle() = MouseHook::install(&HookedDialog::mouseHookProc);
        hookOwner() = this;
    }

    // Clears the flag and removes the hook, if this dialog installed the
    // class's current hook. A dialog that closed long ago leaves the hook of a
    // newer dialog of its class alone.
    void releaseHook()
    {
        if (hookOwner() != this)
            return;
        overButton() = false;
        removeHook();
    }

    // Turns on mouse tracking for a watched button and for every widget
    // between it and the dialog, so that moves over the button without a held
    // mouse button reach mouseMoveEvent() even when the button sits in a
    // holder widget (the toolkit stops passing such moves on at the first
    // widget without tracking).
    void trackButton(QWidget *button)
    {
        for (QWidget *w = button; w && w != this; w = w->parentWidget())
            w->setMouseTracking(true);
    }

    // Places the dialog on the cursor's screen when a cursor position is given.
    void placeAt(const QPoint *cursorPos)
    {
        if (cursorPos)
            DialogPlacement::place(this, *cursorPos);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (qobject_cast<QDialog *>(watched) && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return true;
        return QDialog::eventFilter(watched, event);
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        overButton() = false;
        e->accept();
        const QList<QWidget *> buttons = watchedButtons();
        for (const QWidget *button : buttons) {
            if (isOverWidget(e->pos(), button))
                overButton() = true;
        }
    }

    void closeEvent(QCloseEvent *e) override
    {
        QPointer<QDialog> self(this);
        windowClosing();
        if (!self)
            return;
        releaseHook();
        reject();
        e->accept();
    }

private:
    // The toolkit makes a dialog's window transient for the window that holds
    // its parent. In a panel embedded in a host window that is the panel's
    // container, a native child window, which it refuses with a warning,
    // leaving the dialog with no transient parent at all. The dialog is made
    // transient for the top-level window the container sits in instead (the
    // host's window), which the window manager keeps it above.
    void createWindow()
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

    // The dialog that installed the class's current hook; compared, never used.
    static const void *&hookOwner()
    {
        static const void *owner = nullptr;
        return owner;
    }
};

#endif // PAPANEL_HOOKEDDIALOG_H
