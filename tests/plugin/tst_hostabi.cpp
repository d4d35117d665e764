// The plug-in as a host sees it: the built library loaded with dlopen, the
// blocks written as raw bytes at their documented offsets, and the exports
// called through dlsym. Nothing here uses the library's own structures.

#include <QApplication>
#include <QLayout>
#include <QProcess>
#include <QtTest>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace {

// Sizes and offsets of the host's interface, written out independently.
constexpr int StationBlockSize = 89028;
constexpr int StationCountAt = 0;
constexpr int ButtonCloseSecondsAt = 28;
constexpr int UiRefreshMsAt = 32;
constexpr int BroadcastSecondsAt = 36;
constexpr int StationsAt = 40;
constexpr int StationRecordSize = 124;
constexpr int StationNameAt = 40;
constexpr int StationNoAt = 120;
constexpr int StartCommandAt = 88996;
constexpr int StopCommandAt = 89000;
constexpr int TextAddedAt = 89012;
constexpr int TextModifiedAt = 89016;
constexpr int TextDeletedAt = 89020;

constexpr int ZoneBlockSize = 676;
constexpr int ZonesAt = 4;
constexpr int ZoneRecordSize = 84;
constexpr int ZoneNameAt = 40;
constexpr int ZoneNoAt = 80;

constexpr int AudioBlockSize = 218172;
constexpr int TextMessageCountAt = 0;
constexpr int TextMessagesAt = 48;
constexpr int PAInfoSize = 1552;
constexpr int PAInfoTitleAt = 28;
constexpr int PreRecordCountAt = 218156;
constexpr int PreRecordItemsAt = 218160;
constexpr int BgMusicCountAt = 218164;
constexpr int BgMusicItemsAt = 218168;

constexpr int PlacementSize = 20;
constexpr int StatusSize = 256;

using ShowDialogFn = bool (*)(const void *, const void *, const void *, const void *, int32_t);
using CloseDialogFn = void (*)(int32_t);
using MoveDialogFn = void (*)(const void *);
using SetStatusFn = void (*)(int32_t, const void *);
using RegisterFn = int32_t (*)(const void *);
using UnregisterFn = void (*)(int32_t);

void putInt(std::vector<unsigned char> &block, int offset, int32_t value)
{
    QVERIFY(offset >= 0 && size_t(offset) + 4 <= block.size());
    std::memcpy(block.data() + offset, &value, 4);
}

void putText(std::vector<unsigned char> &block, int offset, const QByteArray &text)
{
    std::memcpy(block.data() + offset, text.constData(), size_t(text.size()));
}

struct Blocks
{
    // Exactly the documented sizes, so a read past a block is caught by the
    // address sanitizer.
    std::vector<unsigned char> stations = std::vector<unsigned char>(StationBlockSize);
    std::vector<unsigned char> zones = std::vector<unsigned char>(ZoneBlockSize);
    std::vector<unsigned char> audio = std::vector<unsigned char>(AudioBlockSize);

    Blocks()
    {
        putInt(stations, StationCountAt, 3);
        putInt(stations, ButtonCloseSecondsAt, 2);
        putInt(stations, UiRefreshMsAt, 200);
        putInt(stations, BroadcastSecondsAt, 30);
        for (int i = 0; i < 3; ++i) {
            const int at = StationsAt + i * StationRecordSize;
            putText(stations, at, "G1");
            putText(stations, at + StationNameAt, QByteArray("Station ") + QByteArray::number(i + 1));
            putInt(stations, at + StationNoAt, i + 1);
        }
        putInt(zones, 0, 2);
        for (int i = 0; i < 2; ++i) {
            const int at = ZonesAt + i * ZoneRecordSize;
            putText(zones, at + ZoneNameAt, QByteArray("Zone ") + QByteArray::number(i + 1));
            putInt(zones, at + ZoneNoAt, i + 1);
        }
        putInt(audio, TextMessageCountAt, 2);
        for (int i = 0; i < 2; ++i) {
            const int at = TextMessagesAt + i * PAInfoSize;
            putInt(audio, at, i + 1);
            putText(audio, at + PAInfoTitleAt, QByteArray("Title ") + QByteArray::number(i + 1));
        }
    }
};

std::vector<unsigned char> placement(int32_t key, int32_t x, int32_t y, int32_t w, int32_t h)
{
    std::vector<unsigned char> bytes(PlacementSize);
    const int32_t values[] = {key, x, y, w, h};
    std::memcpy(bytes.data(), values, sizeof values);
    return bytes;
}

QList<QWidget *> containers()
{
    QList<QWidget *> result;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("widgetMain"))
            result.append(w);
    }
    return result;
}

QWidget *panelOf(QWidget *container)
{
    for (QWidget *child : container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->inherits("MainForm"))
            return child;
    }
    return nullptr;
}

int invokeInt(QObject *object, const char *method)
{
    int value = -12345;
    const bool ok = QMetaObject::invokeMethod(object, method, Qt::DirectConnection,
                                              Q_RETURN_ARG(int, value));
    return ok ? value : -12345;
}

QByteArray statusOf(QWidget *panel)
{
    QByteArray bytes;
    QMetaObject::invokeMethod(panel, "statusBytes", Qt::DirectConnection,
                              Q_RETURN_ARG(QByteArray, bytes));
    return bytes;
}

} // namespace

class TestHostAbi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void exportsOnlyTheInterface();
    void sameKeyClosesOldestFirst();
    void moveReachesEveryPanelOfKey();
    void containerLooksAndLayout();
    void stationCountIsClamped();
    void panelsHoldIndependentCopies();
    void setStatusUnknownKeyChangesNothing();
    void badArgumentsCreateNothing_data();
    void badArgumentsCreateNothing();
    void textMessageCountBounds_data();
    void textMessageCountBounds();
    void handlesResolveOnlyWhileRegistered();

private:
    QString m_path;
    void *m_library = nullptr;
    ShowDialogFn showDialog = nullptr;
    CloseDialogFn closeDialog = nullptr;
    MoveDialogFn moveDialog = nullptr;
    SetStatusFn setStatus = nullptr;
    RegisterFn registerPointer = nullptr;
    UnregisterFn unregisterPointer = nullptr;
    QList<int32_t> m_openKeys;

    bool show(int32_t key, const Blocks &blocks, int32_t context, int32_t x = 0, int32_t y = 0,
              int32_t w = 900, int32_t h = 700)
    {
        const auto place = placement(key, x, y, w, h);
        const bool ok = showDialog(place.data(), blocks.stations.data(), blocks.zones.data(),
                                   blocks.audio.data(), context);
        if (ok)
            m_openKeys.append(key);
        return ok;
    }
};

void TestHostAbi::initTestCase()
{
    m_path = QString::fromLocal8Bit(qgetenv("PAPANEL_PLUGIN"));
    QVERIFY2(!m_path.isEmpty(), "PAPANEL_PLUGIN must name the built libpapanel.so");
    m_library = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_library, dlerror());
    showDialog = reinterpret_cast<ShowDialogFn>(dlsym(m_library, "ShowDialog"));
    closeDialog = reinterpret_cast<CloseDialogFn>(dlsym(m_library, "CloseDialog"));
    moveDialog = reinterpret_cast<MoveDialogFn>(dlsym(m_library, "MoveDialog"));
    setStatus = reinterpret_cast<SetStatusFn>(dlsym(m_library, "SetStatus"));
    registerPointer = reinterpret_cast<RegisterFn>(dlsym(m_library, "RegisterHostPointer"));
    unregisterPointer = reinterpret_cast<UnregisterFn>(dlsym(m_library, "UnregisterHostPointer"));
    QVERIFY(showDialog && closeDialog && moveDialog && setStatus && registerPointer
            && unregisterPointer);
}

void TestHostAbi::cleanup()
{
    // Every panel a test opened is closed again, as a host must before unloading.
    while (!m_openKeys.isEmpty())
        closeDialog(m_openKeys.takeLast());
    QCOMPARE(containers().size(), 0);
}

void TestHostAbi::cleanupTestCase()
{
    if (m_library)
        QCOMPARE(dlclose(m_library), 0);
}

void TestHostAbi::exportsOnlyTheInterface()
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral("--format=posix"),
              m_path});
    QVERIFY(nm.waitForFinished(30000));
    QCOMPARE(nm.exitCode(), 0);
    QStringList names;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && !fields.at(0).isEmpty())
            names.append(QString::fromLatin1(fields.at(0)));
    }
    names.sort();
    const QStringList expected = {"CloseDialog",         "MoveDialog",  "RegisterHostPointer",
                                  "SetStatus",           "ShowDialog",  "UnregisterHostPointer"};
    QCOMPARE(names, expected);
}

void TestHostAbi::sameKeyClosesOldestFirst()
{
    Blocks blocks;
    QVERIFY(show(7, blocks, 111));
    QPointer<QWidget> older = containers().value(0);
    QVERIFY(older);
    QVERIFY(show(7, blocks, 222));
    QCOMPARE(containers().size(), 2);
    QPointer<QWidget> newer;
    for (QWidget *c : containers()) {
        if (c != older)
            newer = c;
    }
    QCOMPARE(invokeInt(panelOf(older), "context"), 111);
    QCOMPARE(invokeInt(panelOf(newer), "context"), 222);

    closeDialog(7);
    QVERIFY(older.isNull());
    QVERIFY(!newer.isNull());
    closeDialog(7);
    QVERIFY(newer.isNull());
    // A key without an entry does nothing.
    closeDialog(7);
    m_openKeys.clear();
}

void TestHostAbi::moveReachesEveryPanelOfKey()
{
    Blocks blocks;
    QVERIFY(show(9, blocks, 1));
    QVERIFY(show(9, blocks, 2));
    QVERIFY(show(10, blocks, 3, 5, 6, 800, 600));
    const auto place = placement(9, 40, 30, 950, 720);
    moveDialog(place.data());
    int moved = 0;
    for (QWidget *c : containers()) {
        if (invokeInt(panelOf(c), "context") == 3) {
            QCOMPARE(c->pos(), QPoint(5, 6));
            QCOMPARE(c->size(), QSize(800, 600));
        } else {
            QCOMPARE(c->pos(), QPoint(40, 30));
            QCOMPARE(c->size(), QSize(950, 720));
            ++moved;
        }
    }
    QCOMPARE(moved, 2);
}

void TestHostAbi::containerLooksAndLayout()
{
    Blocks blocks;
    QVERIFY(show(11, blocks, 5, 12, 34, 1000, 650));
    QCOMPARE(containers().size(), 1);
    QWidget *c = containers().first();
    QCOMPARE(c->styleSheet(), QStringLiteral("QWidget#widgetMain{background-color: rgb(7, 54, 80);}"));
    QCOMPARE(c->pos(), QPoint(12, 34));
    QCOMPARE(c->size(), QSize(1000, 650));
    QVERIFY(c->isVisible());
    QVERIFY(c->layout());
    QCOMPARE(c->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QWidget *panel = panelOf(c);
    QVERIFY(panel);
    QCOMPARE(c->layout()->indexOf(panel), 0);

    // The container's own background is the dark blue.
    const QImage image = c->grab(QRect(0, 0, 4, 4)).toImage();
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(7, 54, 80));
}

void TestHostAbi::stationCountIsClamped()
{
    Blocks blocks;
    putInt(blocks.stations, StationCountAt, 100);
    QVERIFY(show(12, blocks, 0));
    QCOMPARE(invokeInt(panelOf(containers().first()), "stationCount"), 64);
}

void TestHostAbi::panelsHoldIndependentCopies()
{
    Blocks blocks;
    QVERIFY(show(13, blocks, 1));
    QVERIFY(show(14, blocks, 2));
    // Later changes to the host's blocks do not reach the panels.
    putInt(blocks.stations, StationCountAt, 0);
    putInt(blocks.audio, TextMessageCountAt, 0);
    std::vector<unsigned char> status(StatusSize);
    for (int i = 0; i < StatusSize; ++i)
        status[size_t(i)] = static_cast<unsigned char>(i);
    setStatus(13, status.data());
    status.assign(StatusSize, 0xee); // the host's record is not referenced afterwards

    for (QWidget *c : containers()) {
        QWidget *panel = panelOf(c);
        QCOMPARE(invokeInt(panel, "stationCount"), 3);
        QCOMPARE(invokeInt(panel, "textMessageCount"), 2);
        const QByteArray bytes = statusOf(panel);
        QCOMPARE(bytes.size(), StatusSize);
        if (invokeInt(panel, "context") == 1) {
            for (int i = 0; i < StatusSize; ++i)
                QCOMPARE(static_cast<unsigned char>(bytes.at(i)), static_cast<unsigned char>(i));
        } else {
            QCOMPARE(bytes, QByteArray(StatusSize, '\0'));
        }
    }
}

void TestHostAbi::setStatusUnknownKeyChangesNothing()
{
    Blocks blocks;
    QVERIFY(show(15, blocks, 1));
    QVERIFY(show(15, blocks, 2));
    std::vector<unsigned char> status(StatusSize, 0x5a);
    setStatus(16, status.data());
    for (QWidget *c : containers())
        QCOMPARE(statusOf(panelOf(c)), QByteArray(StatusSize, '\0'));
    // Both panels of a key get the record.
    setStatus(15, status.data());
    for (QWidget *c : containers())
        QCOMPARE(statusOf(panelOf(c)), QByteArray(StatusSize, '\x5a'));
    setStatus(15, nullptr);
}

void TestHostAbi::badArgumentsCreateNothing_data()
{
    QTest::addColumn<int>("missing");
    QTest::newRow("no placement") << 0;
    QTest::newRow("no station block") << 1;
    QTest::newRow("no zone block") << 2;
    QTest::newRow("no audio block") << 3;
}

void TestHostAbi::badArgumentsCreateNothing()
{
    QFETCH(int, missing);
    Blocks blocks;
    const auto place = placement(17, 0, 0, 900, 700);
    const bool ok = showDialog(missing == 0 ? nullptr : place.data(),
                               missing == 1 ? nullptr : blocks.stations.data(),
                               missing == 2 ? nullptr : blocks.zones.data(),
                               missing == 3 ? nullptr : blocks.audio.data(), 0);
    QVERIFY(!ok);
    QCOMPARE(containers().size(), 0);
    moveDialog(nullptr);
    closeDialog(17);
}

void TestHostAbi::textMessageCountBounds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("above capacity") << 500 << 140;
    QTest::newRow("capacity") << 140 << 140;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("most negative") << int(INT32_MIN) << 0;
}

void TestHostAbi::textMessageCountBounds()
{
    QFETCH(int, count);
    QFETCH(int, expected);
    Blocks blocks;
    putInt(blocks.audio, TextMessageCountAt, count);
    QVERIFY(show(18, blocks, 0));
    QCOMPARE(invokeInt(panelOf(containers().first()), "textMessageCount"), expected);
}

void TestHostAbi::handlesResolveOnlyWhileRegistered()
{
    QCOMPARE(registerPointer(nullptr), 0);
    static const int object = 0;
    const int32_t handle = registerPointer(&object);
    QVERIFY(handle != 0);
    if (sizeof(void *) == 4)
        QCOMPARE(uint32_t(handle), uint32_t(reinterpret_cast<uintptr_t>(&object)));
    const int32_t second = registerPointer(&object);
    QVERIFY(second != 0);
    if (sizeof(void *) == 8)
        QVERIFY(second != handle); // each registration is its own handle
    unregisterPointer(second);
    unregisterPointer(handle);
    unregisterPointer(0);
    unregisterPointer(handle);
}

QTEST_MAIN(TestHostAbi)
#include "tst_hostabi.moc"
