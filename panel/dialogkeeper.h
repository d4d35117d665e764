#ifndef PAPANEL_DIALOGKEEPER_H
#define PAPANEL_DIALOGKEEPER_H

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QObject;

// Keeps the modal dialogs of one owner widget and follows the owner's frames
// that run code which may close it (its modal loops, which it counts, and its
// host calls, which the owner's channel counts), so that the owner is deleted
// only once none of them is on the stack any more.
//
// The last dialog of each kind is kept; one that a later dialog of its kind
// replaces goes at once, or, while its modal loop is still running, as soon as
// that loop has ended.
class DialogKeeper
{
public:
    // calling: whether one of the owner's host calls is on the stack.
    explicit DialogKeeper(QObject *owner, std::function<bool()> calling = {})
        : owner(owner)
        , calling(std::move(calling))
    { }
    DialogKeeper(const DialogKeeper &) = delete;
    DialogKeeper &operator=(const DialogKeeper &) = delete;

    // One modal frame of the owner. When the outermost frame ends on an owner whose
    // deletion was asked for meanwhile, the deletion is posted to the event
    // loop. An owner deleted at once, inside the frame, takes its keeper with
    // it; the frame then ends without touching either.
    class Frame
    {
    public:
        explicit Frame(DialogKeeper &keeper);
        ~Frame();
        Frame(const Frame &) = delete;
        Frame &operator=(const Frame &) = delete;

    private:
        DialogKeeper *keeper;
        QPointer<QObject> owner;
    };

    // Run after each host call of the owner, unless the owner was deleted
    // meanwhile.
    void callEnded() { frameEnded(); }

    // Whether a frame of the owner is on the stack.
    bool isBusy() const { return depth > 0 || (calling && calling()); }
    // Has the event loop delete the owner once the outermost frame has ended.
    void deleteOwnerWhenIdle();

    // Makes dialog the one kept in slot.
    template<class Dialog> void keep(QPointer<Dialog> &slot, Dialog *dialog)
    {
        QDialog *earlier = slot.data();
        slot = dialog;
        if (earlier && earlier != dialog)
            retire(earlier);
    }

    // Runs the modal loop of dialog (run shows it and returns once it has
    // closed) in a frame of the owner. False when the owner was deleted
    // meanwhile: then nothing of it may be touched any more.
    bool runModal(QDialog *dialog, const std::function<void()> &run);

    // Rejects every visible dialog whose modal loop is on the stack.
    void rejectRunning();

    // The owner is going. A dialog whose modal loop is still on the stack must
    // outlive it until that loop has returned: it is rejected, leaves the owner
    // and goes once control is back in the event loop. first, unless it is one
    // of those, is deleted now; the owner takes every other one with it.
    void release(QDialog *first);

private:
    void retire(QDialog *earlier);
    void frameEnded();

    QObject *owner;
    std::function<bool()> calling;
    int depth = 0; // modal frames of the owner on the stack
    bool deletePending = false; // deleteOwnerWhenIdle() waits for depth 0
    QList<QDialog *> running; // modal loops on the stack, innermost last
    QList<QDialog *> retired; // replaced while running; deleted when their loop ends
};

#endif // PAPANEL_DIALOGKEEPER_H
