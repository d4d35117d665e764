// The dialog bookkeeping of the panel and the counting of its busy frames,
// tested with a bare owner widget. The "modal loops" are plain functions: what
// counts is what is on the stack while they run.

#include "panel/dialogkeeper.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {

// Gives up its dialogs on destruction as the panel does.
class Owner : public QWidget
{
public:
    ~Owner() override { keeper.release(first.data()); }

    DialogKeeper keeper{this};
    QPointer<QDialog> first; // the one the owner releases before the others
};

void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestDialogKeeper : public QObject
{
    Q_OBJECT

private slots:
    void deletionWaitsForTheOutermostFrame();
    void deletionOfAnIdleOwnerIsPosted();
    void ownerDeletedInsideAFrame();
    void modalLoopIsAFrame();
    void replacedIdleDialogGoesAtOnce();
    void replacedRunningDialogGoesWhenItsLoopEnds();
    void keepingTheSameDialogKeepsIt();
    void modalLoopReportsADeletedOwner();
    void rejectRunningLeavesOtherDialogs();
    void releaseSparesDialogsOnTheStack();
    void releaseDeletesTheFirstAtOnce();
};

void TestDialogKeeper::deletionWaitsForTheOutermostFrame()
{
    QPointer<Owner> owner(new Owner);
    QVERIFY(!owner->keeper.isBusy());
    {
        const DialogKeeper::Frame outer(owner->keeper);
        {
            const DialogKeeper::Frame inner(owner->keeper);
            QVERIFY(owner->keeper.isBusy());
            owner->keeper.deleteOwnerWhenIdle();
        }
        runDeferredDeletes();
        QVERIFY(owner);
        QVERIFY(owner->keeper.isBusy());
    }
    QVERIFY(owner); // posted, not deleted at once
    runDeferredDeletes();
    QVERIFY(owner.isNull());
}

void TestDialogKeeper::deletionOfAnIdleOwnerIsPosted()
{
    QPointer<Owner> owner(new Owner);
    owner->keeper.deleteOwnerWhenIdle();
    QVERIFY(owner);
    runDeferredDeletes();
    QVERIFY(owner.isNull());
}

void TestDialogKeeper::ownerDeletedInsideAFrame()
{
    // The frame's end must not touch the keeper that went with its owner (the
    // address sanitizer sees it).
    auto *owner = new Owner;
    {
        const DialogKeeper::Frame frame(owner->keeper);
        delete owner;
    }
    runDeferredDeletes();
}

void TestDialogKeeper::modalLoopIsAFrame()
{
    QPointer<Owner> owner(new Owner);
    auto *dialog = new QDialog(owner);
    bool busyInside = false;
    const bool alive = owner->keeper.runModal(dialog, [&] {
        busyInside = owner->keeper.isBusy();
        owner->keeper.deleteOwnerWhenIdle();
        runDeferredDeletes();
        QVERIFY(owner);
    });
    QVERIFY(busyInside);
    QVERIFY(alive);
    QVERIFY(owner);
    runDeferredDeletes();
    QVERIFY(owner.isNull());
}

void TestDialogKeeper::replacedIdleDialogGoesAtOnce()
{
    Owner owner;
    QPointer<QDialog> slot;
    QPointer<QDialog> earlier(new QDialog(&owner));
    owner.keeper.keep(slot, earlier.data());
    auto *later = new QDialog(&owner);
    owner.keeper.keep(slot, later);
    QVERIFY(earlier.isNull());
    QCOMPARE(slot.data(), later);
    QCOMPARE(owner.findChildren<QDialog *>().size(), 1);
}

void TestDialogKeeper::replacedRunningDialogGoesWhenItsLoopEnds()
{
    Owner owner;
    QPointer<QDialog> slot;
    QPointer<QDialog> outer(new QDialog(&owner));
    QPointer<QDialog> inner(new QDialog(&owner));
    owner.keeper.keep(slot, outer.data());
    QPointer<QDialog> later;
    const bool alive = owner.keeper.runModal(outer, [&] {
        // A dialog of the same kind inside the first one's loop, itself
        // replaced while its own loop runs.
        owner.keeper.keep(slot, inner.data());
        QVERIFY(outer);
        owner.keeper.runModal(inner, [&] {
            later = new QDialog(&owner);
            owner.keeper.keep(slot, later.data());
            QVERIFY(inner);
        });
        QVERIFY(inner.isNull());
        QVERIFY(outer);
    });
    QVERIFY(alive);
    QVERIFY(outer.isNull());
    QVERIFY(later);
    QCOMPARE(slot.data(), later.data());
}

void TestDialogKeeper::keepingTheSameDialogKeepsIt()
{
    Owner owner;
    QPointer<QDialog> slot;
    QPointer<QDialog> dialog(new QDialog(&owner));
    owner.keeper.keep(slot, dialog.data());
    owner.keeper.keep(slot, dialog.data());
    QVERIFY(dialog);
    QCOMPARE(slot.data(), dialog.data());
}

void TestDialogKeeper::modalLoopReportsADeletedOwner()
{
    auto *owner = new Owner;
    QPointer<QDialog> dialog(new QDialog(owner));
    const bool alive = owner->keeper.runModal(dialog, [&] { delete owner; });
    QVERIFY(!alive);
    // It was on the stack: it outlived its owner, for the event loop to delete.
    QVERIFY(dialog);
    QVERIFY(!dialog->parent());
    runDeferredDeletes();
    QVERIFY(dialog.isNull());
}

void TestDialogKeeper::rejectRunningLeavesOtherDialogs()
{
    Owner owner;
    owner.show();
    auto *running = new QDialog(&owner);
    auto *idle = new QDialog(&owner);
    idle->show();
    owner.keeper.runModal(running, [&] {
        running->show();
        owner.keeper.rejectRunning();
        QVERIFY(!running->isVisible());
        QCOMPARE(running->result(), int(QDialog::Rejected));
    });
    QVERIFY(idle->isVisible());
}

void TestDialogKeeper::releaseSparesDialogsOnTheStack()
{
    auto *owner = new Owner;
    owner->show();
    QPointer<QDialog> running(new QDialog(owner));
    QPointer<QDialog> idle(new QDialog(owner));
    // Asked to go first, but its loop is on the stack.
    owner->first = running;
    const bool alive = owner->keeper.runModal(running, [&] {
        running->show();
        delete owner;
        QVERIFY(idle.isNull());
        QVERIFY(running);
        QVERIFY(!running->parent());
        QVERIFY(!running->isVisible());
        QCOMPARE(running->result(), int(QDialog::Rejected));
    });
    QVERIFY(!alive);
    QVERIFY(running);
    runDeferredDeletes();
    QVERIFY(running.isNull());
}

void TestDialogKeeper::releaseDeletesTheFirstAtOnce()
{
    QPointer<Owner> owner(new Owner);
    QPointer<QDialog> first(new QDialog(owner));
    QPointer<QDialog> running(new QDialog(owner));
    owner->keeper.runModal(running, [&] {
        owner->keeper.release(first.data());
        QVERIFY(first.isNull());
        QVERIFY(running);
        QVERIFY(!running->parent());
    });
    QVERIFY(owner);
    delete owner.data();
    QVERIFY(running);
    runDeferredDeletes();
    QVERIFY(running.isNull());
}

QTEST_MAIN(TestDialogKeeper)
#include "tst_dialogkeeper.moc"
