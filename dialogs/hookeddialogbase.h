#ifndef PAPANEL_HOOKEDDIALOGBASE_H
#define PAPANEL_HOOKEDDIALOGBASE_H

#include "platform/mousehook.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <initializer_list>

class QCloseEvent;
class QEvent;
class QMouseEvent;
class QPoint;
class QRect;

// The behaviour the panel's dialogs share, for every dialog class alike:
// while a dialog is open it holds its class's low-level mouse hook, which
// closes the top band of the screen to clicks and wheel turns except left
// clicks while the pointer is over one of the dialog's watched buttons; Escape
// does not close it; closing it from its title bar rejects it; it opens on the
// screen that holds the cursor.
//
// The hook itself belongs to the dialog class, not to this base: every class
// has its own ClassHook and its own hook procedure (HookedDialog). The base
// has no meta-object of its own, so that a dialog's meta-object still names
// QDialog as its base.
class HookedDialogBase : public QDialog
{
public:
    // One dialog class's hook: the installed hook or null, the flag that the
    // pointer was last seen over one of the class's watched buttons, the
    // dialog that installed the hook (compared, never used) and the class's
    // hook procedure.
    struct ClassHook
    {
        MouseHook::Handle handle;
        bool overButton;
        const void *owner;
        MouseHook::Procedure procedure;
        bool logsInstall; // installHook() writes "installHook" to the debug output
        long bandRows; // the band's device rows for the dialog that installed the hook

        // Removes the installed hook, if any. Safe to call any number of times.
        void remove();
    };

    ~HookedDialogBase() override;

    // point within rect, borders included: one pixel more than the rectangle's
    // extent on the right and at the bottom.
    static bool isOverRect(const QPoint &point, const QRect &rect);

    // point, in this dialog's coordinates, is over widget (isOverRect).
    bool isOverWidget(const QPoint &point, const QWidget *widget) const;

    // Creates the window before it is first shown (see createWindow()).
    void setVisible(bool visible) override;
    // However the dialog ends (its buttons, its title bar, or reject() from
    // whoever runs it), it releases its class's hook if it holds it.
    void done(int result) override;

protected:
    // How a dialog ends once it has given its answer.
    enum class Ending {
        Accept, // accepted
        Reject, // rejected
        Close, // closed through close(); closeEvent() rejects it
    };
    // Whose pointer-over-button flag the end clears: the class's flag only
    // when this dialog holds the class's hook, or the class's flag in any case.
    enum class FlagClearing { Holder, Always };
    using Answer = std::function<void()>;

    // A dialog window with the usual title bar buttons, but no context-help
    // button.
    HookedDialogBase(QWidget *parent, ClassHook &hook);

    // The buttons over which a left click in the band passes, in hit-test order.
    virtual QList<QWidget *> watchedButtons() const = 0;

    // Runs first when the window is closed from its title bar or by close().
    virtual void windowClosing() { }

    // The set-up every dialog makes once its form is filled (the dialog has
    // no context-help button from its construction): the class's flag
    // cleared, Escape filtered, mouse tracking for the dialog and
    // trackedButtons, the dialog placed at cursorPos when it is given, the
    // class's hook installed.
    void setUp(const QPoint *cursorPos, const QList<QWidget *> &trackedButtons);

    // Gives the answers one after another for as long as the dialog outlives
    // them (a receiver may destroy it), then ends it (end()). Returns false
    // when the dialog is gone.
    bool answerAndEnd(std::initializer_list<Answer> answers, Ending ending,
                      FlagClearing clearing = FlagClearing::Holder);
    // Clears the flag as clearing says, releases the hook and ends the dialog.
    void end(Ending ending, FlagClearing clearing = FlagClearing::Holder);

    // Installs the class's hook with this dialog as its holder. A hook the
    // class still held is removed first, so that none is left behind.
    void installHook();

    // Clears the flag and removes the hook, if this dialog installed the
    // class's current hook. A dialog that closed long ago leaves the hook of a
    // newer dialog of its class alone.
    void releaseHook();

    // Turns on mouse tracking for a watched button and for every widget
    // between it and the dialog, so that moves over the button without a held
    // mouse button reach mouseMoveEvent() even when the button sits in a
    // holder widget (the toolkit stops passing such moves on at the first
    // widget without tracking).
    void trackButton(QWidget *button);

    // Places the dialog on the cursor's screen when a cursor position is given.
    void placeAt(const QPoint *cursorPos);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void createWindow();

    ClassHook &m_hook;
};

#endif // PAPANEL_HOOKEDDIALOGBASE_H
