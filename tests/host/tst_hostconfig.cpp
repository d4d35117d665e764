// pa-host's side of the interface: reading station configurations, building
// the blocks at their offsets, decoding records and keeping the message list.
#include "host/gbtext.h"
#include "host/hostblocks.h"
#include "host/hostlayout.h"
#include "host/hostoptions.h"
#include "host/messagestore.h"
#include "host/recordformat.h"
#include "host/stationconfig.h"
#include "tests/hostoffsets.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using Json = nlohmann::ordered_json;
using namespace HostOffsets;

namespace {

// A stand-in for the library's handle table: hands out small handles and
// remembers what they stand for.
std::map<int32_t, const void *> &handles()
{
    // The table is one static map for the whole process, so handles left by one test are still
    // there for the next. Tests that count or look up handles clear it first.
    static std::map<int32_t, const void *> table;
    return table;
}

// The handle is the table's size before the insertion plus 100: from an empty table the first
// pointer gets 100 and the second 101. No handle is 0, so a 0 in a block can be told apart from a
// registered pointer.
int32_t PA_CDECL fakeRegister(const void *pointer)
{
    const int32_t handle = int32_t(handles().size()) + 100;
    handles()[handle] = pointer;
    return handle;
}

void PA_CDECL fakeUnregister(int32_t handle)
{
    handles().erase(handle);
}

// Start and stop get two different functions, so that a block with the two handles swapped fails
// the comparison. The bodies are empty because the tests compare only the addresses.
void PA_CDECL someCommand(const unsigned char *, PaCommand *, int) { }
void PA_CDECL otherCommand(const unsigned char *, PaCommand *, int) { }
void PA_CDECL someMessage(PAInfo, int) { }

// Expected bytes come from GbText itself. Comparisons with them therefore check which text ends up
// where, while the encoding is checked separately in gbTextRoundTripAndBadBytes().
std::string gb(const char *utf8)
{
    std::string out;
    GbText::fromUtf8(utf8, out);
    return out;
}

// n counts units, not bytes: repeat("站", 40) is 120 bytes of UTF-8 and 80 bytes once in GB18030.
// The limits under test count the encoded bytes.
std::string repeat(const char *unit, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += unit;
    return out;
}

// A document that parses as it stands, which handlesReleasedWithBlocks() relies on; the three
// catalogues are left out because they are optional. Each call returns a fresh value, so a row can
// break one thing in it without affecting the next row.
Json minimalConfig()
{
    return Json::parse(R"({
        "groupNo": "G1", "stationLock": 0,
        "timing": { "buttonCloseSeconds": 1, "uiRefreshMs": 100, "broadcastSeconds": 60 },
        "stations": [ { "number": 1, "name": "A", "groupNo": "G1" } ],
        "zones": [ { "number": 1, "name": "Z" } ] })");
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot whose name ends in
// _data supplies the rows for the slot named without it. Tests share no members; what they do
// share is the handle table and the process environment, which each test that needs them sets
// itself.
class TestHostConfig : public QObject
{
    Q_OBJECT

private slots:
    void sampleIsValid();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void acceptsFullFields();
    void blocksAtInterfaceOffsets();
    void handlesReleasedWithBlocks();
    void gbTextRoundTripAndBadBytes();
    void decodesCommandRecord();
    void messageStoreFollowsReportsAndSaves();
    void languageOption_data();
    void languageOption();
    void scaleOption_data();
    void scaleOption();
    void frontendOptions_data();
    void frontendOptions();
};

// Other tests build on the contents of this sample: blocksAtInterfaceOffsets() expects its ten
// stations and eight zones, and messageStoreFollowsReportsAndSaves() its three messages. A change
// to the sample has to be followed in all of them.
void TestHostConfig::sampleIsValid()
{
    StationConfig config;
    std::string error;
    QVERIFY2(StationConfig::parse(StationConfig::sampleText(), config, error), error.c_str());
    QCOMPARE(config.stations.size(), size_t(10));
    QCOMPARE(config.zones.size(), size_t(8));
    QCOMPARE(config.preRecorded.size(), size_t(4));
    QCOMPARE(config.backgroundMusic.size(), size_t(3));
    QCOMPARE(config.textMessages.size(), size_t(3));
    QCOMPARE(config.stations[0].nameGb, gb("中心站"));
    QCOMPARE(config.broadcastSeconds, 180);
}

// Each row is a document with one fault and the beginning of the error it must give. The error
// starts with the path of the faulty field, with array indexes counted from 0, so a row also
// proves that the right entry is blamed.
void TestHostConfig::refusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");

    // The document is dumped to text, so the parser sees it as it would see a file's contents.
    auto add = [](const char *name, const Json &doc, const char *expected) {
        QTest::newRow(name) << QByteArray::fromStdString(doc.dump()) << QString(expected);
    };

    Json d = minimalConfig();
    d.erase("stations");
    add("missing stations", d, "stations: missing field");

    d = minimalConfig();
    d["stations"][0].erase("groupNo");
    add("missing station group", d, "stations[0].groupNo: missing field");

    d = minimalConfig();
    d["stations"][0]["number"] = "1";
    add("number as text", d, "stations[0].number: wrong type (string, expected an integer)");

    d = minimalConfig();
    d["zones"][0]["number"] = 1.5;
    add("fractional number", d, "zones[0].number: wrong type");

    d = minimalConfig();
    // 4294967296 is 2^32, which narrowing to 32 bits would turn into 0. The range has to be
    // checked on the wide value, before any conversion.
    d["timing"]["broadcastSeconds"] = 4294967296LL;
    add("out of range", d, "timing.broadcastSeconds: out of range");

    d = minimalConfig();
    d["stations"] = Json::object();
    add("stations not an array", d, "stations: wrong type (object, expected an array)");

    // 40 CJK characters are 80 bytes in GB18030: no room for the NUL.
    d = minimalConfig();
    d["stations"][0]["name"] = repeat("站", 40);
    add("station name too long", d, "stations[0].name: too long for its field (80 bytes");

    d = minimalConfig();
    // ASCII stays one byte per character in GB18030, so 40 letters are 40 bytes. The size in the
    // message counts the text without its NUL.
    d["zones"][0]["name"] = repeat("x", 40);
    add("zone name too long", d, "zones[0].name: too long for its field (40 bytes");

    d = minimalConfig();
    d["preRecorded"] = Json::array({Json{{"id", 1}, {"name", repeat("y", 56)}}});
    add("catalogue name too long", d, "preRecorded[0].name: too long");

    d = minimalConfig();
    d["stations"] = Json::array();
    // One station more than the 64 that acceptsFullFields() gets accepted. The two tests together
    // pin the limit from both sides, as they do for the 140 text messages.
    for (int i = 0; i < 65; ++i)
        d["stations"].push_back(Json{{"number", i + 1}, {"name", "S"}, {"groupNo", "G"}});
    add("65 stations", d, "stations: more than 64 entries (65)");

    d = minimalConfig();
    d["zones"] = Json::array();
    for (int i = 0; i < 9; ++i)
        d["zones"].push_back(Json{{"number", i + 1}, {"name", "Z"}});
    add("9 zones", d, "zones: more than 8 entries (9)");

    d = minimalConfig();
    d["textMessages"] = Json::array();
    for (int i = 0; i < 141; ++i)
        d["textMessages"].push_back(Json{{"id", i + 1}, {"title", "t"}, {"content", "c"}});
    add("141 messages", d, "textMessages: more than 140 entries (141)");

    d = minimalConfig();
    // The later of two entries with the same id is the one reported, hence index 1. Reports of
    // changes and deletions find a message by its id, so two with the same one could not be told
    // apart.
    d["textMessages"] = Json::array({Json{{"id", 4}, {"title", "a"}, {"content", ""}},
                                     Json{{"id", 4}, {"title", "b"}, {"content", ""}}});
    add("duplicate message id", d, "textMessages[1].id: duplicate message id 4");

    d = minimalConfig();
    // A lock may be given as a number, as in minimalConfig(), or as true, as in
    // acceptsFullFields(), but not as text.
    d["stationLock"] = "yes";
    add("lock as text", d, "stationLock: wrong type");

    // This text is cut off in the middle of an array, which no Json value can be dumped to, so the
    // row is added without the helper.
    QTest::newRow("not JSON") << QByteArray("{ \"stations\": [") << QString("not valid JSON");
    QTest::newRow("top level array")
            << QByteArray("[]") << QString("top level: wrong type (array, expected an object)");
}

void TestHostConfig::refusesBadFiles()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);
    StationConfig config;
    std::string error;
    QVERIFY(!StationConfig::parse(document.toStdString(), config, error));
    // Only the beginning is compared, so a row may leave out the end of the message, such as the
    // type that was found.
    QVERIFY2(QString::fromStdString(error).startsWith(expected), error.c_str());
    // In a row like "9 zones" the stations are good, so an empty list shows that a failed parse
    // hands over nothing half read.
    QVERIFY(config.stations.empty());
}

// The accepted side of the limits that refusesBadFiles() tests from the other side.
void TestHostConfig::acceptsFullFields()
{
    // 39 CJK characters (78 bytes) and 64 stations and 140 messages still fit.
    Json d = minimalConfig();
    d["stations"] = Json::array();
    for (int i = 0; i < 64; ++i)
        d["stations"].push_back(
                Json{{"number", i + 1}, {"name", repeat("站", 39)}, {"groupNo", "G"}});
    d["textMessages"] = Json::array();
    // The ids run from 1 to 140 because a repeated id would be refused before the sizes matter.
    for (int i = 0; i < 140; ++i)
        d["textMessages"].push_back(
                Json{{"id", i + 1}, {"title", repeat("t", 249)}, {"content", repeat("c", 1273)}});
    d["stationLock"] = true;
    StationConfig config;
    std::string error;
    QVERIFY2(StationConfig::parse(d.dump(), config, error), error.c_str());
    QCOMPARE(config.stations.size(), size_t(64));
    // 39 characters of two bytes each make 78. The last station is looked at to show that the end
    // of the list is read in full too.
    QCOMPARE(config.stations[63].nameGb.size(), size_t(78));
    QCOMPARE(config.stationLock, 1);
}

// The blocks are read as raw bytes at the offsets of tests/hostoffsets.h and not through the
// structures' members. A member that moved would otherwise move in the writer and in the check
// alike, and the test would not notice.
void TestHostConfig::blocksAtInterfaceOffsets()
{
    StationConfig config;
    std::string error;
    QVERIFY(StationConfig::parse(StationConfig::sampleText(), config, error));
    HostBlocks::Functions functions;
    functions.startCommand = someCommand;
    functions.stopCommand = otherCommand;
    // The functions for added and modified messages are left unset on purpose; the block must hold
    // 0 for them.
    functions.textMessageDeleted = someMessage;
    handles().clear();
    HostBlocks blocks(fakeRegister, fakeUnregister);
    blocks.build(config, functions);

    const auto *s = reinterpret_cast<const unsigned char *>(blocks.stationBlock());
    const auto *z = reinterpret_cast<const unsigned char *>(blocks.zoneBlock());
    const auto *a = reinterpret_cast<const unsigned char *>(blocks.audioBlock());
    // Puts the integer together from single bytes, lowest first, so 0A 00 00 00 reads as 10. This
    // works at any alignment and fixes the byte order of the block, whatever that of the machine.
    auto i32 = [](const unsigned char *p, size_t off) {
        return int32_t(uint32_t(p[off]) | uint32_t(p[off + 1]) << 8 | uint32_t(p[off + 2]) << 16
                       | uint32_t(p[off + 3]) << 24);
    };
    // Reads up to the first NUL, so it is fit only for fields that have one.
    auto text = [](const unsigned char *p, size_t off) {
        return std::string(reinterpret_cast<const char *>(p + off));
    };

    QCOMPARE(i32(s, StationCountAt), 10);
    QCOMPARE(i32(s, ButtonCloseSecondsAt), 5);
    QCOMPARE(i32(s, UiRefreshMsAt), 1000);
    QCOMPARE(i32(s, BroadcastSecondsAt), 180);
    // Station 2 (index 1).
    const size_t second = StationsAt + StationRecordSize;
    QCOMPARE(text(s, second + StationGroupNoAt), std::string("G02"));
    QCOMPARE(text(s, second + StationNameAt), gb("人民广场"));
    QCOMPARE(i32(s, second + StationNoAt), 2);
    // The tenth station has index 9, so this record shows that the distance between records holds
    // up to the end of the list.
    QCOMPARE(i32(s, StationsAt + 9 * StationRecordSize + StationNoAt), 10);
    QCOMPARE(i32(s, StationsAt + 10 * StationRecordSize + StationNoAt), 0); // past the count: zero
    // The block holds a handle and not the address itself. at() throws on a handle that was not
    // registered, where [] would quietly add an empty entry.
    QCOMPARE(handles().at(i32(s, StartCommandAt)), reinterpret_cast<const void *>(someCommand));
    QCOMPARE(handles().at(i32(s, StopCommandAt)), reinterpret_cast<const void *>(otherCommand));
    QCOMPARE(i32(s, TextAddedAt), 0); // not given: null
    QCOMPARE(i32(s, TextModifiedAt), 0);
    QCOMPARE(handles().at(i32(s, TextDeletedAt)), reinterpret_cast<const void *>(someMessage));
    // Reserved bytes of the block.
    for (size_t off : {size_t(4), size_t(7976), size_t(88000), size_t(89004), size_t(89024)})
        QCOMPARE(i32(s, off), 0);

    QCOMPARE(i32(z, ZoneCountAt), 8);
    // Index 2 is the third zone, two whole records past the start of the list.
    const size_t third = ZonesAt + 2 * ZoneRecordSize;
    QCOMPARE(text(z, third + ZoneNameAt), gb("站厅"));
    QCOMPARE(i32(z, third + ZoneNoAt), 3);
    QCOMPARE(i32(z, third + ZoneReservedAt), 0);

    QCOMPARE(i32(a, TextMessageCountAt), 3);
    QCOMPARE(i32(a, StationLockAt), 0);
    QCOMPARE(text(a, AudioGroupNoAt), std::string("G01"));
    // One record past the start of the list is the second message, the one with id 2.
    const size_t message = TextMessagesAt + PAInfoSize;
    QCOMPARE(i32(a, message + PAInfoIdAt), 2);
    QCOMPARE(text(a, message + PAInfoTitleAt), gb("安全提示"));
    // The first four bytes are two characters, as each of these takes two bytes in GB18030.
    QCOMPARE(text(a, message + PAInfoContentAt).substr(0, 4), gb("请站"));
    QCOMPARE(i32(a, PreRecordCountAt), 4);
    QCOMPARE(i32(a, BgMusicCountAt), 3);
    // The two audio catalogues lie outside the block, which holds only a count and a handle for
    // each; the items are reached through the table.
    const auto *pre = static_cast<const unsigned char *>(handles().at(i32(a, PreRecordItemsAt)));
    const auto *bg = static_cast<const unsigned char *>(handles().at(i32(a, BgMusicItemsAt)));
    QCOMPARE(i32(pre, 2 * AudioItemSize + AudioItemIdAt), 17);
    QCOMPARE(text(pre, 2 * AudioItemSize + AudioItemNameAt), gb("请照顾好老人和儿童"));
    QCOMPARE(i32(bg, AudioItemIdAt), 101);
}

// Follows the number of registered handles through a build, a rebuild and the end of the blocks'
// life. With one function given and no catalogues, exactly one handle is in use at a time.
void TestHostConfig::handlesReleasedWithBlocks()
{
    StationConfig config;
    std::string error;
    QVERIFY(StationConfig::parse(minimalConfig().dump(), config, error));
    handles().clear();
    {
        HostBlocks::Functions functions;
        functions.startCommand = someCommand;
        HostBlocks blocks(fakeRegister, fakeUnregister);
        blocks.build(config, functions);
        QCOMPARE(handles().size(), size_t(1)); // empty catalogues register nothing
        blocks.build(config, functions);
        QCOMPARE(handles().size(), size_t(1)); // a rebuild releases the old handles
        const auto *a = reinterpret_cast<const unsigned char *>(blocks.audioBlock());
        // An empty catalogue leaves 0 in place of a handle.
        QCOMPARE(HostLayout::getInt32(a, HostLayout::PreRecordItems), 0);
    }
    // The blocks went out of scope just above, so an empty table shows that their destructor gave
    // back the last handle.
    QVERIFY(handles().empty());
}

// Bad input is treated differently in each direction: toUtf8() replaces what it cannot read and
// goes on, fromUtf8() refuses the whole text. The literals with bad bytes are split because a hex
// escape takes in every hex digit that follows, so "\xFF" and "B" written together would be a
// single escape.
void TestHostConfig::gbTextRoundTripAndBadBytes()
{
    const std::string utf8 = "广播 PA 1";
    std::string encoded;
    QVERIFY(GbText::fromUtf8(utf8, encoded));
    // Two Chinese characters of two bytes each and the five ASCII characters " PA 1" make 9.
    QCOMPARE(encoded.size(), size_t(9));
    QCOMPARE(GbText::toUtf8(encoded), utf8);
    // A lone lead byte at the end and an invalid byte become U+FFFD each.
    QCOMPARE(GbText::toUtf8(std::string("A\xFF"
                                        "B\xB9",
                                        4)),
             std::string("A\xEF\xBF\xBD"
                         "B\xEF\xBF\xBD"));
    // C3 begins a two-byte sequence in UTF-8 and its second byte is absent.
    QVERIFY(!GbText::fromUtf8(std::string("\xC3", 1), encoded));
}

// The record is filled in at the interface offsets and then copied over the structure, so the test
// also fails if the structure's members do not lie at those offsets.
void TestHostConfig::decodesCommandRecord()
{
    PaCommand command;
    std::memset(&command, 0, sizeof command);
    unsigned char raw[CommandSize] = {};
    HostLayout::putInt32(raw, CommandMarkerAt, 1);
    HostLayout::putInt32(raw, CommandTypeAt, 6);
    HostLayout::putInt32(raw, CommandPlayCountAt, 3);
    HostLayout::putInt32(raw, CommandValueAt, 65119);
    HostLayout::putInt32(raw, CommandZoneBitsAt, 5);
    std::memcpy(raw + CommandStationHexAt, "201", 3);
    const std::string text = gb("列车进站");
    std::memcpy(raw + CommandTextAt, text.data(), text.size());
    // A text without its NUL is read to the end of its field only.
    std::memset(raw + CommandStationHexAt + 3, 'f', CommandStationHexSize - 3);
    std::memcpy(&command, raw, sizeof raw);
    unsigned char mask[MaskSize] = {};
    // 0x21 has bits 0 and 5 set. It differs from the 5 in the record's zone bits, so that the two
    // cannot be mistaken for each other in the output.
    mask[MaskZoneByte] = 0x21;

    const Json line = RecordFormat::command("startCommand", mask, &command, 7);
    QCOMPARE(line["callback"].get<std::string>(), std::string("startCommand"));
    QCOMPARE(line["hostContext"].get<int>(), 7);
    QCOMPARE(line["type"].get<int>(), 6);
    QCOMPARE(line["typeName"].get<std::string>(), std::string("fireAlarm"));
    QCOMPARE(line["value"].get<int>(), 65119);
    QCOMPARE(line["playCount"].get<int>(), 3);
    QCOMPARE(line["zoneBits"].get<int>(), 5);
    QCOMPARE(line["mask"].get<int>(), 0x21);
    // All ten bytes of the mask, two hex digits each: eight zero bytes, 21, and a zero byte.
    QCOMPARE(line["maskBytes"].get<std::string>(), std::string("00000000000000002100"));
    // The three digits and the f's fill the field with no NUL. A length of 128 shows that reading
    // stopped at the field's end and did not run on into what follows.
    QCOMPARE(line["stationHex"].get<std::string>().size(), size_t(128));
    QCOMPARE(line["text"].get<std::string>(), std::string("列车进站"));
    // The output is one record per line, so a line break inside a record would split it in two.
    QVERIFY(RecordFormat::line(line).find('\n') == std::string::npos);

    PAInfo info;
    std::memset(&info, 0, sizeof info);
    info.id = 12;
    // A nonzero reserved byte shows that these bytes are reported too: AB comes out as "ab", the
    // zero byte after it as "00".
    info.reserved[0] = 0xAB;
    const std::string title = gb("标题");
    std::memcpy(info.title, title.data(), title.size());
    const Json message = RecordFormat::message("textMessageAdded", info, 7);
    QCOMPARE(message["id"].get<int>(), 12);
    QCOMPARE(message["title"].get<std::string>(), std::string("标题"));
    QCOMPARE(message["content"].get<std::string>(), std::string());
    QCOMPARE(message["reserved"].get<std::string>().substr(0, 4), std::string("ab00"));
}

// Changes the message list as a panel's reports would, saves it and parses the saved file again,
// so that what is written is proved to be a valid configuration.
void TestHostConfig::messageStoreFollowsReportsAndSaves()
{
    StationConfig config;
    std::string error;
    QVERIFY(StationConfig::parse(StationConfig::sampleText(), config, error));
    MessageStore store;
    store.reset(config);
    store.added({4, "新标题", "新内容"});
    store.modified({2, "改过", "改过的内容"});
    store.deleted(1);
    store.deleted(99); // unknown: nothing happens
    // Three messages from the sample, one added and one deleted, leave three.
    QCOMPARE(store.messages().size(), size_t(3));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("saved.json").toStdString();
    // The parsed document is passed along with the path, and the ten stations found again below
    // show that the rest of the configuration goes into the saved file beside the store's
    // messages.
    QVERIFY2(store.save(path, config.document, error), error.c_str());

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    StationConfig again;
    QVERIFY2(StationConfig::parse(text.str(), again, error), error.c_str());
    QCOMPARE(again.stations.size(), size_t(10));
    QCOMPARE(again.textMessages.size(), size_t(3));
    // With message 1 gone, 2 comes first. It kept its place when it was modified, and the added
    // message stands at the end.
    QCOMPARE(again.textMessages[0].id, 2);
    QCOMPARE(again.textMessages[0].title, std::string("改过"));
    QCOMPARE(again.textMessages[1].id, 3);
    QCOMPARE(again.textMessages[2].content, std::string("新内容"));

    // Saving does not create directories that are absent; it fails and gives a reason.
    QVERIFY(!store.save(dir.filePath("missing/dir/x.json").toStdString(), config.document, error));
    QVERIFY(!error.empty());
}

// "as before" is what languageOption() puts into the variable beforehand. A row that expects it
// back says that the option was absent or refused and the variable was left alone.
void TestHostConfig::languageOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("environment"); // PAPANEL_LANG afterwards
    QTest::newRow("none") << QStringList() << true << QByteArray("as before");
    QTest::newRow("en") << QStringList({"--lang", "en"}) << true << QByteArray("en");
    QTest::newRow("zh") << QStringList({"--lang", "zh"}) << true << QByteArray("zh");
    QTest::newRow("with =") << QStringList({"--lang=en"}) << true << QByteArray("en");
    QTest::newRow("unknown") << QStringList({"--lang", "fr"}) << false << QByteArray("as before");
    QTest::newRow("empty") << QStringList({"--lang="}) << false << QByteArray("as before");
    QTest::newRow("no value") << QStringList({"--lang"}) << false << QByteArray("as before");
}

void TestHostConfig::languageOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QFETCH(QByteArray, environment);

    std::vector<QByteArray> storage{QByteArray("pa-host")};
    for (const QString &argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char *> argv;
    // The loop takes references because argv must point into the strings of storage; pointers into
    // copies would dangle after each turn.
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    // The closing null is there as in a real argv, but it is not counted: parse() is given the
    // size of storage.
    argv.push_back(nullptr);

    qputenv("PAPANEL_LANG", "as before");
    HostOptions options;
    std::string error;
    QCOMPARE(options.parse(int(storage.size()), argv.data(), HostOptions::X11, error), valid);
    if (!valid) {
        QVERIFY2(error.find("--lang") != std::string::npos, error.c_str());
    } else {
        // Set before the plug-in is loaded, which reads it then.
        options.exportLanguage();
    }
    QCOMPARE(qgetenv("PAPANEL_LANG"), environment);
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // follow.
    qunsetenv("PAPANEL_LANG");
}

void TestHostConfig::scaleOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("environment"); // PAPANEL_SCALE afterwards
    QTest::addColumn<QSize>("size"); // of the host window
    const QByteArray before("as before");
    QTest::newRow("none") << QStringList() << true << before << QSize(960, 711);
    QTest::newRow("1.5") << QStringList({"--scale", "1.5"}) << true << QByteArray("1.5")
                         << QSize(1440, 1067);
    QTest::newRow("1.25") << QStringList({"--scale=1.25"}) << true << QByteArray("1.25")
                          << QSize(1200, 889);
    QTest::newRow("2") << QStringList({"--scale", "2"}) << true << QByteArray("2")
                       << QSize(1920, 1422);
    // A size given with --geometry is taken as it is and not scaled, whichever of the two options
    // comes first.
    QTest::newRow("geometry gives the size")
            << QStringList({"--geometry", "800x600", "--scale", "2"}) << true << QByteArray("2")
            << QSize(800, 600);
    QTest::newRow("geometry after") << QStringList({"--scale", "2", "--geometry", "800x600+5+5"})
                                    << true << QByteArray("2") << QSize(800, 600);
    // The smallest scale that is accepted; 0.4 below is already refused.
    QTest::newRow("0.5") << QStringList({"--scale", "0.5"}) << true << QByteArray("0.5")
                         << QSize(480, 356);
    QTest::newRow("below 0.5") << QStringList({"--scale", "0.4"}) << false << before << QSize();
    QTest::newRow("above 4") << QStringList({"--scale", "4.5"}) << false << before << QSize();
    // The whole value has to be a number, so digits followed by something else are refused.
    QTest::newRow("percent") << QStringList({"--scale", "150%"}) << false << before << QSize();
    QTest::newRow("negative") << QStringList({"--scale", "-1"}) << false << before << QSize();
    QTest::newRow("auto") << QStringList({"--scale", "auto"}) << false << before << QSize();
    QTest::newRow("empty") << QStringList({"--scale="}) << false << before << QSize();
    QTest::newRow("no value") << QStringList({"--scale"}) << false << before << QSize();
}

void TestHostConfig::scaleOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    QFETCH(QByteArray, environment);
    QFETCH(QSize, size);

    std::vector<QByteArray> storage{QByteArray("pa-host")};
    for (const QString &argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    for (const HostOptions::Frontend frontend : {HostOptions::X11, HostOptions::Win32}) {
        // Set anew in each turn, since the turn before may have exported a scale.
        qputenv("PAPANEL_SCALE", "as before");
        HostOptions options;
        std::string error;
        QCOMPARE(options.parse(int(storage.size()), argv.data(), frontend, error), valid);
        if (!valid) {
            QVERIFY2(error.find("--scale") != std::string::npos, error.c_str());
        } else {
            QCOMPARE(QSize(options.width, options.height), size);
            // Despite its name this exports the scale as well, which the comparison below depends
            // on.
            options.exportLanguage();
        }
        QCOMPARE(qgetenv("PAPANEL_SCALE"), environment);
    }
    qunsetenv("PAPANEL_SCALE");
}

void TestHostConfig::frontendOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("frontend");
    QTest::addColumn<QString>("error"); // empty: accepted
    const int x11 = HostOptions::X11, win32 = HostOptions::Win32;
    // Mixes the two ways of giving a value, after a space and after "=". The -3 shows that a value
    // may begin with a dash without being taken for an option.
    const QStringList shared{
            "--config", "a.json",        "--save=b.json", "--plugin",       "p", "--context",
            "-3",       "--geometry",    "640x480+1+2",   "--status-every", "5", "--exit-after",
            "9",        "--print-sample"};
    QTest::newRow("shared, X11") << shared << x11 << QString();
    QTest::newRow("shared, Win32") << shared << win32 << QString();
    QTest::newRow("display, X11") << QStringList({"--display", ":3"}) << x11 << QString();
    QTest::newRow("display, Win32")
            << QStringList({"--display", ":3"}) << win32 << "unknown option --display (see --help)";
    // The message names the option without the value that was attached to it.
    QTest::newRow("screenshot, Win32") << QStringList({"--screenshot=a.png"}) << win32
                                       << "unknown option --screenshot (see --help)";
    QTest::newRow("after, Win32") << QStringList({"--after", "5"}) << win32
                                  << "unknown option --after (see --help)";
    QTest::newRow("config without its value")
            << QStringList({"--config"}) << win32 << "option --config needs a value";
    // 2147483648 is 2^31, one more than a 32-bit int can hold.
    QTest::newRow("context out of range")
            << QStringList({"--context", "2147483648"}) << x11
            << "option --context: not a number in -2147483648..2147483647: 2147483648";
    QTest::newRow("status every 0") << QStringList({"--status-every", "0"}) << win32
                                    << "option --status-every: not a number in 1..2147483647: 0";
}

void TestHostConfig::frontendOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, frontend);
    QFETCH(QString, error);

    std::vector<std::string> storage{"pa-host"};
    for (const QString &argument : arguments)
        storage.push_back(argument.toStdString());
    // The pointers are taken only once storage is complete. Growing the vector moves its strings,
    // and a short string may keep its characters inside the object, so earlier pointers could be
    // left dangling.
    std::vector<const char *> argv;
    for (const std::string &argument : storage)
        argv.push_back(argument.c_str());

    HostOptions options;
    std::string why;
    const bool ok =
            options.parse(int(argv.size()), argv.data(), HostOptions::Frontend(frontend), why);
    // The whole message is compared here, not just its beginning, and it must be empty when the
    // options are accepted.
    QCOMPARE(QString::fromStdString(why), error);
    QCOMPARE(ok, error.isEmpty());
    // More than two arguments means one of the rows with the shared list; the accepted --display
    // row has only two and sets none of these values.
    if (ok && arguments.size() > 2) {
        QCOMPARE(options.configFile, std::string("a.json"));
        QCOMPARE(options.saveFile, std::string("b.json"));
        QCOMPARE(options.hostContext, -3);
        QCOMPARE(options.width, 640);
        // In 640x480+1+2 the last number is y.
        QCOMPARE(options.y, 2);
        QCOMPARE(options.exitAfterMs, 9);
        QVERIFY(options.printSample);
    }
    // Each front-end's usage names its own options only.
    const std::string usage = HostOptions::usage(HostOptions::Frontend(frontend));
    // Checks both directions at once: the X11 usage must name --display and the Win32 usage must
    // not.
    QCOMPARE(usage.find("--display") != std::string::npos, frontend == HostOptions::X11);
    QVERIFY(usage.find("--config FILE") != std::string::npos);
}

// Runs the tests without creating an application object, so nothing added here may depend on one.
QTEST_APPLESS_MAIN(TestHostConfig)
#include "tst_hostconfig.moc"
