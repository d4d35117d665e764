/*
 * Checks that a MessageFilter swallows warnings whose text equals one of its lines, and hands the
 * rest on to the handler installed before it. Each test runs between init(), which installs a
 * recording handler, and cleanup(), which reinstates the one saved there. The filters stack on top
 * of that recorder, so a dropped message is one missing from its list. The last two tests provoke
 * real Qt warnings, so they fail if the texts MessageFilter builds drift from Qt's.
 */
#include "util/messagefilter.h"

#include <QObject>
#include <QStringList>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// What reached the handler a host had installed.
QStringList &received()
{
    // A message handler is a plain function without user data, so its records live in statics.
    // They outlast a test, hence the clearing in init().
    static QStringList lines;
    return lines;
}

QList<QtMsgType> &receivedTypes()
{
    static QList<QtMsgType> types;
    return types;
}

void hostHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Both lists grow together: the same index in each describes the same message.
    received().append(text);
    receivedTypes().append(type);
}

QStringList &laterReceived()
{
    static QStringList lines;
    return lines;
}

void laterHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    // Does not call the handler it replaced, so what arrives here stays out of received().
    laterReceived().append(text);
}

void emitMessage(QtMsgType type, const QString &text)
{
    switch (type) {
    case QtDebugMsg:
        // The fixed "%s" keeps a percent sign in the text from being read as a format.
        qDebug("%s", qPrintable(text));
        break;
    case QtInfoMsg:
        qInfo("%s", qPrintable(text));
        break;
    default:
        qWarning("%s", qPrintable(text));
        break;
    }
}

const char knownLine[] = "QCssParser::parseColorValue: a known line";

} // namespace

// Has a slot named like on_<object>_<signal> with no such object: binding by
// name warns about it.
class UnboundSlots : public QObject
{
    Q_OBJECT

public slots:
    void on_nothing_here(int) { }
};

class TestMessageFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dropsExactlyTheKnownLines_data();
    void dropsExactlyTheKnownLines();
    void restoresTheHostHandler();
    void nestedFilters();
    void filtersEndingOutOfOrder();
    void keepsAHandlerInstalledMeanwhile();
    void unmatchedSlotIsTheToolkitsText();
    void refusedTransientParentIsTheToolkitsText();

private:
    QtMessageHandler before = nullptr;
};

void TestMessageFilter::init()
{
    received().clear();
    receivedTypes().clear();
    laterReceived().clear();
    // QtTest runs this before each test function and each data row, so rows never see each other's
    // messages.
    before = qInstallMessageHandler(&hostHandler);
}

void TestMessageFilter::cleanup()
{
    // Replaces whatever is installed by now, so a test that stopped at a failed check does not
    // leave its handler to the next.
    qInstallMessageHandler(before);
}

void TestMessageFilter::dropsExactlyTheKnownLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dropped");
    const QString known = QString::fromLatin1(knownLine);
    QTest::newRow("the known warning") << int(QtWarningMsg) << known << true;
    QTest::newRow("the other known warning")
            << int(QtWarningMsg) << QStringLiteral("second line") << true;
    // The near misses start here: one character more or less, or another case. They would expose a
    // filter that matched by prefix, trimmed the text or ignored case.
    QTest::newRow("longer") << int(QtWarningMsg) << known + QLatin1Char('!') << false;
    QTest::newRow("shorter") << int(QtWarningMsg) << known.left(known.size() - 1) << false;
    QTest::newRow("trailing space") << int(QtWarningMsg) << known + QLatin1Char(' ') << false;
    QTest::newRow("other case") << int(QtWarningMsg) << known.toUpper() << false;
    // The recorder receives an empty string; QString compares it equal to the null one given here.
    QTest::newRow("empty") << int(QtWarningMsg) << QString() << false;
    // The text matches but the severity does not: only warnings may be dropped.
    QTest::newRow("as debug output") << int(QtDebugMsg) << known << false;
    QTest::newRow("as information") << int(QtInfoMsg) << known << false;
    QTest::newRow("installHook") << int(QtDebugMsg) << QStringLiteral("installHook") << false;
}

void TestMessageFilter::dropsExactlyTheKnownLines()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(bool, dropped);
    {
        const MessageFilter filter({QString::fromLatin1(knownLine), QStringLiteral("second line")});
        emitMessage(QtMsgType(type), text);
    }
    if (dropped) {
        QVERIFY(received().isEmpty());
    } else {
        // Comparing the whole list also catches a message delivered twice.
        QCOMPARE(received(), QStringList{text});
        QCOMPARE(receivedTypes(), QList<QtMsgType>{QtMsgType(type)});
    }
}

void TestMessageFilter::restoresTheHostHandler()
{
    {
        const MessageFilter filter({QString::fromLatin1(knownLine)});
        qWarning("%s", knownLine);
    }
    QVERIFY(received().isEmpty());
    // The host's handler is the one installed again...
    QVERIFY(qInstallMessageHandler(&hostHandler) == &hostHandler);
    // ...and the line is no longer dropped.
    qWarning("%s", knownLine);
    QCOMPARE(received(), QStringList{QString::fromLatin1(knownLine)});
}

void TestMessageFilter::nestedFilters()
{
    {
        const MessageFilter outer({QStringLiteral("outer")});
        {
            // While both filters live, "outer" and "inner" are dropped and "neither" passes
            // through both.
            const MessageFilter inner({QStringLiteral("inner")});
            qWarning("outer");
            qWarning("inner");
            qWarning("neither");
        }
        qWarning("outer");
        qWarning("inner");
    }
    qWarning("outer");
    // Three of the six warnings arrive: "neither", then "inner" once its filter has ended, then
    // "outer" after both have.
    QCOMPARE(received(), (QStringList{"neither", "inner", "outer"}));
    QVERIFY(qInstallMessageHandler(&hostHandler) == &hostHandler);
}

void TestMessageFilter::filtersEndingOutOfOrder()
{
    // Held by pointer because scopes would destroy them in reverse order, which nestedFilters()
    // covers.
    auto outer = std::make_unique<MessageFilter>(QStringList{"outer"});
    auto inner = std::make_unique<MessageFilter>(QStringList{"inner"});
    // The older filter ends while the newer one is still installed above it: "outer" must now
    // pass, "inner" must not.
    outer.reset();
    qWarning("outer");
    qWarning("inner");
    inner.reset();
    qWarning("inner");
    QCOMPARE(received(), (QStringList{"outer", "inner"}));
    QVERIFY(qInstallMessageHandler(&hostHandler) == &hostHandler);
}

void TestMessageFilter::keepsAHandlerInstalledMeanwhile()
{
    QtMessageHandler ours = nullptr;
    {
        const MessageFilter filter({QString::fromLatin1(knownLine)});
        // The call returns the handler it replaces, here the filter's, as a chaining handler would
        // keep it.
        ours = qInstallMessageHandler(&laterHandler);
    }
    // The later handler stays; passing messages on to the filter's handler
    // still reaches the host's.
    QVERIFY(qInstallMessageHandler(&hostHandler) == &laterHandler);
    QMessageLogContext context;
    // The filter object is already destroyed here, so its handler function must still work without
    // it.
    ours(QtWarningMsg, context, QStringLiteral("passed on"));
    QCOMPARE(received(), QStringList{"passed on"});
}

void TestMessageFilter::unmatchedSlotIsTheToolkitsText()
{
    UnboundSlots object;
    QMetaObject::connectSlotsByName(&object);
    // The expected text takes the full signature with its parameter types, not just the slot's
    // name.
    QCOMPARE(received(), QStringList{MessageFilter::unmatchedSlot("on_nothing_here(int)")});
    received().clear();
    {
        const MessageFilter filter({MessageFilter::unmatchedSlot("on_nothing_here(int)")});
        QMetaObject::connectSlotsByName(&object);
    }
    QVERIFY(received().isEmpty());
}

void TestMessageFilter::refusedTransientParentIsTheToolkitsText()
{
    QWindow top;
    QWindow child(&top);
    child.setObjectName(QStringLiteral("childWindow"));
    QWindow dialog;
    // Qt refuses a transient parent that is not a top-level window; child has a parent window, so
    // this warns and changes nothing.
    dialog.setTransientParent(&child);
    QVERIFY(!dialog.transientParent());
    QCOMPARE(received(), QStringList{MessageFilter::refusedTransientParent(&child)});
    QVERIFY(received().first().contains(QLatin1String("childWindow")));
    received().clear();
    QString otherLine;
    {
        const MessageFilter filter({MessageFilter::refusedTransientParent(&child)});
        dialog.setTransientParent(&child);
        // Another window's refusal is not this one's line.
        QWindow otherChild(&top);
        // Built while otherChild still exists; the string is declared outside because the
        // comparison comes after the block.
        otherLine = MessageFilter::refusedTransientParent(&otherChild);
        dialog.setTransientParent(&otherChild);
    }
    QCOMPARE(received(), QStringList{otherLine});
}

QTEST_MAIN(TestMessageFilter)
#include "tst_messagefilter.moc"
