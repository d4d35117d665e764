#include "dialogcycles.h"
#include "panelfixture.h"

#include <QByteArray>
#include <QPixmapCache>
#include <QTest>

// Opening and closing the dialogs from a panel, and whole panels through the
// registry, leaves nothing behind: the heap in use does not grow with the
// number of openings, and a pixmap the host keeps in the toolkit's
// process-wide pixmap cache stays there.
//
// Every opening is painted before it is answered: most of what a dialog could
// leave behind is what painting it caches. The cache is not emptied between
// the kinds: it is the host's, and what it holds is part of what is measured.
class TestDialogMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void memoryStaysFlat_data();
    void memoryStaysFlat();

private:
    PanelBlocks blocks;
};

namespace {

QtMessageHandler forward = nullptr;

// The dialogs write a debug line per opening and the station grid a style
// sheet warning per station; thousands of those would only exhaust the test
// log's message budget and hide the figures.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("installHook")
        || message.startsWith(QLatin1String("QCssParser::parseColorValue"))
        || message.startsWith(QLatin1String("QMetaObject::connectSlotsByName")))
        return;
    if (forward)
        forward(type, context, message);
}

} // namespace

void TestDialogMemory::initTestCase()
{
    Q_INIT_RESOURCE(papanel);
    forward = qInstallMessageHandler(quietHandler);
    DialogCycles::fillBlocks(blocks);
}

void TestDialogMemory::cleanupTestCase()
{
    qInstallMessageHandler(forward);
}

void TestDialogMemory::memoryStaysFlat_data()
{
    QTest::addColumn<int>("kind");
    for (DialogCycles::Kind kind :
         {DialogCycles::StationDialog, DialogCycles::NoticeDialog, DialogCycles::QuestionDialog,
          DialogCycles::EditorDialog, DialogCycles::ShowCloseDialog})
        QTest::newRow(qPrintable(DialogCycles::name(kind))) << int(kind);
}

void TestDialogMemory::memoryStaysFlat()
{
    QFETCH(int, kind);
    // Growth is measured from the 10th cycle, once the first openings have
    // filled what the toolkit keeps for good, to the last one.
    const int first = 10;
    const int last = DialogCycles::defaultCycles();
    const qint64 heapBound = 1024 * 1024;
    // The resident size only where the heap figure is glibc's: under the
    // sanitizer it is mostly shadow memory and quarantine.
    const qint64 residentBound = 4 * 1024 * 1024;

    // A host that uses the toolkit itself: a pixmap of its own in the cache,
    // which it looks up as it paints, here after every opening.
    const QString hostKey = QStringLiteral("host-logo");
    QPixmap hostPixmap(48, 48);
    hostPixmap.fill(Qt::darkCyan);
    QVERIFY(QPixmapCache::insert(hostKey, hostPixmap));
    int lost = 0;
    const auto lookUp = [&] {
        QPixmap found;
        if (!QPixmapCache::find(hostKey, &found) || found.cacheKey() != hostPixmap.cacheKey())
            ++lost;
    };

    PanelHost host(blocks);
    const DialogCycles::Growth growth =
            DialogCycles::measure(DialogCycles::Kind(kind), host, blocks, first, last, lookUp);
    QPixmapCache::remove(hostKey);
    QVERIFY2(growth.ok, "a dialog did not come up, was not painted or was not answered");
    QVERIFY2(lost == 0,
             qPrintable(QStringLiteral("the host's pixmap was gone from the cache after %1 of %2 "
                                       "openings")
                                .arg(lost)
                                .arg(last)));

    const QByteArray report =
            QStringLiteral("%1, cycle %2 to %3: heap in use %4 -> %5 bytes (%6 per cycle, %7), "
                           "resident %8 -> %9 bytes (%10 per cycle)")
                    .arg(DialogCycles::name(DialogCycles::Kind(kind)))
                    .arg(first)
                    .arg(last)
                    .arg(growth.heapAtFirst)
                    .arg(growth.heapAtLast)
                    .arg(growth.heapPerCycle(), 0, 'f', 1)
                    .arg(QLatin1String(DialogCycles::heapSource()))
                    .arg(growth.residentAtFirst)
                    .arg(growth.residentAtLast)
                    .arg(growth.residentPerCycle(), 0, 'f', 1)
                    .toLocal8Bit();
    qInfo("%s", report.constData());
    QVERIFY2(growth.heapGrowth() <= heapBound, report.constData());
    if (!DialogCycles::underSanitizer())
        QVERIFY2(growth.residentGrowth() <= residentBound, report.constData());
}

QTEST_MAIN(TestDialogMemory)
#include "tst_dialogmemory.moc"
