// The text message list of the panel's core: identifiers and deletion.
#include "core/textmessages.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

PAInfo message(int32_t id, const char *title)
{
    PAInfo record;
    std::memset(&record, 0, sizeof record);
    record.id = id;
    std::strncpy(record.title, title, sizeof record.title - 1);
    return record;
}

// The identifier a new message gets, by walking the sorted identifiers in use
// for each candidate in turn.
int walkedId(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    for (int candidate = 1; candidate <= TextMessages::highestId; ++candidate) {
        if (TextMessages::isIdFree(candidate, ids))
            return candidate;
    }
    return 0;
}

} // namespace

class TestTextMessages : public QObject
{
    Q_OBJECT

private slots:
    void isIdFree_data();
    void isIdFree();
    void nextIdIsTheWalksFirstFreeId();
    void markedMessageCountsAsGone();
    void markTakesTheFirstOfTheIdentifier();
};

void TestTextMessages::isIdFree_data()
{
    QTest::addColumn<int>("candidate");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("free");
    QTest::newRow("empty") << 1 << QList<int>{} << true;
    QTest::newRow("taken") << 2 << QList<int>{1, 2, 4} << false;
    QTest::newRow("gap") << 3 << QList<int>{1, 2, 4} << true;
    QTest::newRow("below the first") << 1 << QList<int>{2, 3} << true;
    QTest::newRow("above all") << 4 << QList<int>{1, 2, 3} << true;
    QTest::newRow("duplicate skips 2") << 2 << QList<int>{1, 1, 5} << false;
    QTest::newRow("zero counts a position") << 2 << QList<int>{0, 1} << false;
}

void TestTextMessages::isIdFree()
{
    QFETCH(int, candidate);
    QFETCH(QList<int>, ids);
    QFETCH(bool, free);
    QCOMPARE(TextMessages::isIdFree(candidate, ids), free);
}

void TestTextMessages::nextIdIsTheWalksFirstFreeId()
{
    // Lists with gaps, duplicates and identifiers of 0 and below, as a host
    // may give them, and the full range.
    std::mt19937 random(7);
    QList<QList<int>> lists = {{}, {1, 2, 4}, {1, 1, 5}, {0, 1}, {-3, -1, 2, 2, 3}};
    QList<int> full;
    for (int id = 1; id <= TextMessages::highestId; ++id)
        full.append(id);
    lists.append(full);
    for (int n = 0; n < 2000; ++n) {
        QList<int> ids;
        const int size = int(random() % 40);
        for (int i = 0; i < size; ++i)
            ids.append(int(random() % 34) - 3);
        lists.append(ids);
    }
    for (const QList<int> &ids : qAsConst(lists)) {
        QList<PAInfo> records;
        for (int id : ids)
            records.append(message(id, "t"));
        const TextMessages messages(records);
        QCOMPARE(messages.nextId(), walkedId(ids));
    }
}

void TestTextMessages::markedMessageCountsAsGone()
{
    TextMessages messages({message(1, "one"), message(2, "two"), message(3, "three")});
    QVERIFY(messages.markForDeletion(2));
    QVERIFY(messages.isMarked(1));
    QVERIFY(!messages.markForDeletion(3)); // one at a time
    // While the host hears of the deletion, its identifier is free again and
    // the message cannot be changed.
    QCOMPARE(messages.nextId(), 2);
    QCOMPARE(messages.modify(2, QStringLiteral("x"), QStringLiteral("y")), -1);
    PAInfo added = message(0, "new");
    QCOMPARE(messages.add(added), 3);
    QCOMPARE(added.id, 2);
    messages.removeMarked();
    QCOMPARE(messages.size(), 3);
    QCOMPARE(QByteArray(messages.at(0).title), QByteArray("one"));
    QCOMPARE(QByteArray(messages.at(1).title), QByteArray("three"));
    QCOMPARE(QByteArray(messages.at(2).title), QByteArray("new"));
    QVERIFY(!messages.isMarked(1));
}

void TestTextMessages::markTakesTheFirstOfTheIdentifier()
{
    TextMessages messages({message(7, "a"), message(7, "b")});
    QVERIFY(messages.markForDeletion(7));
    QVERIFY(messages.isMarked(0));
    // The other message of that identifier is still there to change.
    QCOMPARE(messages.modify(7, QStringLiteral("B"), QStringLiteral("c")), 1);
    messages.removeMarked();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(QByteArray(messages.at(0).title), QByteArray("B"));
}

QTEST_GUILESS_MAIN(TestTextMessages)
#include "tst_textmessages.moc"
