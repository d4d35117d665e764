/*
 * Counts an owner's modal loops and holds back deletions until they unwind. runModal() lists the
 * dialog in running and holds a Frame around its loop; retire() and release() consult that list. A
 * requested deletion is tested again as each frame ends.
 */
#include "panel/dialogkeeper.h"

DialogKeeper::Frame::Frame(DialogKeeper &keeper)
    : keeper(&keeper)
    , owner(keeper.owner)
{
    ++keeper.depth;
}

DialogKeeper::Frame::~Frame()
{
    if (owner) {
        --keeper->depth;
        keeper->frameEnded();
    }
}

void DialogKeeper::frameEnded()
{
    if (deletePending && !isBusy())
        owner->deleteLater();
}

void DialogKeeper::deleteOwnerWhenIdle()
{
    deletePending = true;
    frameEnded();
}

void DialogKeeper::retire(QDialog *earlier)
{
    if (running.contains(earlier))
        retired.append(earlier);
    else
        delete earlier;
}

bool DialogKeeper::runModal(QDialog *dialog, const std::function<void()> &run)
{
    // Kept on the stack because run() may destroy the owner and this object with it, leaving no
    // member readable.
    const QPointer<QObject> alive(owner);
    const QPointer<QDialog> guard(dialog);
    running.append(dialog);
    {
        const Frame frame(*this);
        run();
    }
    if (!alive)
        return false;
    // A dialog destroyed during its loop still leaves both lists; guard only prevents a second
    // delete.
    running.removeOne(dialog);
    // A dialog that a later one of its kind replaced while it ran goes now.
    if (retired.removeOne(dialog) && guard)
        delete guard.data();
    return true;
}

void DialogKeeper::rejectRunning()
{
    for (QDialog *dialog : qAsConst(running)) {
        if (dialog->isVisible())
            dialog->reject();
    }
}

void DialogKeeper::release(QDialog *first)
{
    if (first && !running.contains(first))
        delete first;
    for (QDialog *dialog : qAsConst(running)) {
        if (dialog->isVisible())
            dialog->reject();
        // Without this the owner's destructor would delete its child dialog under the running
        // loop.
        dialog->setParent(nullptr);
        dialog->deleteLater();
    }
    running.clear();
    // retire() adds only dialogs found in running, so the loop above covered these.
    retired.clear();
}
