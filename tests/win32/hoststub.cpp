// A stand-in for papanel.dll with the same six exports, for testing the
// Win32 host without the toolkit. It prints every call it gets as a JSON line
// {"stub":NAME,...} on the host's standard output (the same C library, so the
// lines keep their order with the host's), with what it finds in the blocks,
// and calls the host functions with records it fills at their raw offsets:
//
//   ShowDialog   startCommand and stopCommand with record A, and one
//                startCommand with a hostContext the host did not give;
//                with PAPANEL_STUB_REFUSE set, nothing but false
//   MoveDialog   startCommand with record B (odd type, escapes, broken
//                bytes), then stopCommand with no mask and no record
//   SetStatus    the first time: textMessageAdded (id 9), textMessageModified
//                (id 2), textMessageDeleted (id 3); with PAPANEL_STUB_MODAL
//                set, then a modal loop of its own that runs until it takes
//                a WM_QUIT, as a toolkit's may
//   CloseDialog  a final stopCommand with record C, as the panel sends
//
// Built without SetStatus when HOSTSTUB_WITHOUT_SETSTATUS is defined.
#define PAPANEL_BUILDING
#include <papanel/hostinterface.h>

#include <nlohmann/json.hpp>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

// Offsets of the command record, written as numbers on purpose.
enum {
    MarkerAt = 4,
    TypeAt = 8,
    PlayCountAt = 16,
    ValueAt = 24,
    ZoneBitsAt = 28,
    StationHexAt = 164,
    TextAt = 292,
};
static_assert(MarkerAt == offsetof(PaCommand, marker), "marker");
static_assert(TypeAt == offsetof(PaCommand, type), "type");
static_assert(PlayCountAt == offsetof(PaCommand, playCount), "playCount");
static_assert(ValueAt == offsetof(PaCommand, value), "value");
static_assert(ZoneBitsAt == offsetof(PaCommand, zoneBits), "zoneBits");
static_assert(StationHexAt == offsetof(PaCommand, stationHex), "stationHex");
static_assert(TextAt == offsetof(PaCommand, text), "text");

struct Stub
{
    std::vector<int32_t> keys; // of the open panels, the oldest first
    int32_t hostContext = 0;
    CommandCallback startCommand = nullptr;
    CommandCallback stopCommand = nullptr;
    TextMessageCallback textMessageAdded = nullptr;
    TextMessageCallback textMessageModified = nullptr;
    TextMessageCallback textMessageDeleted = nullptr;
    int statusCount = 0;
    std::vector<const void *> registered; // RegisterHostPointer's, handle i + 1
} stub;

// What a slot holds: on a 32-bit host the pointer itself (put there by the
// host, or the value RegisterHostPointer returned for it), on a 64-bit host a
// handle from RegisterHostPointer.
template<typename T>
T slotPointer(const PaHostSlot &slot)
{
#if PAPANEL_POINTERS_IN_SLOTS
    const void *pointer = reinterpret_cast<const void *>(intptr_t(slot.handle));
#else
    const void *pointer = slot.handle > 0 && size_t(slot.handle) <= stub.registered.size()
            ? stub.registered[size_t(slot.handle) - 1]
            : nullptr;
#endif
    return reinterpret_cast<T>(const_cast<void *>(pointer));
}

void print(const Json &line)
{
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void putInt(void *record, size_t offset, int32_t value)
{
    std::memcpy(static_cast<unsigned char *>(record) + offset, &value, sizeof value);
}

void putBytes(void *record, size_t offset, const char *bytes)
{
    std::memcpy(static_cast<unsigned char *>(record) + offset, bytes, std::strlen(bytes));
}

void fillCommand(PaCommand *c, int32_t type, int32_t value, int32_t playCount, int32_t zoneBits,
                 const char *stationHex, const char *text)
{
    std::memset(c, 0, sizeof *c);
    putInt(c, MarkerAt, 1);
    putInt(c, TypeAt, type);
    putInt(c, ValueAt, value);
    putInt(c, PlayCountAt, playCount);
    putInt(c, ZoneBitsAt, zoneBits);
    putBytes(c, StationHexAt, stationHex);
    putBytes(c, TextAt, text);
}

// A character field, up to its NUL, as hexadecimal digits.
std::string fieldHex(const char *field, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size && field[i]; ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

bool terminated(const char *field, size_t size)
{
    return std::memchr(field, '\0', size) != nullptr;
}

void placement(Json &line, const WindowPlacement *p)
{
    line["key"] = p->key;
    line["x"] = p->x;
    line["y"] = p->y;
    line["width"] = p->width;
    line["height"] = p->height;
}

int findKey(int32_t key)
{
    for (size_t i = 0; i < stub.keys.size(); ++i) {
        if (stub.keys[i] == key)
            return int(i);
    }
    return -1;
}

void blocks(Json &line, const StationConfigBlock *s, const ZoneConfigBlock *z,
            const AudioConfigBlock *a)
{
    bool allTerminated = true;
    // A text field in hexadecimal, noting whether it holds its terminator.
    auto text = [&allTerminated](const char *field, size_t size) {
        allTerminated = allTerminated && terminated(field, size);
        return fieldHex(field, size);
    };
    line["stationCount"] = s->stationCount;
    line["buttonCloseSeconds"] = s->buttonCloseSeconds;
    line["uiRefreshMs"] = s->uiRefreshMs;
    line["broadcastSeconds"] = s->broadcastSeconds;
    Json stations = Json::array();
    for (int i = 0; i < s->stationCount && i < PA_MAX_STATIONS; ++i) {
        const StationRecord &r = s->stations[i];
        stations.push_back(Json{{"number", r.stationNo},
                                {"name", text(r.name, sizeof r.name)},
                                {"groupNo", text(r.groupNo, sizeof r.groupNo)}});
    }
    line["stations"] = stations;
    line["slots"] = Json{{"startCommand", slotPointer<CommandCallback>(s->startCommand) != nullptr},
                         {"stopCommand", slotPointer<CommandCallback>(s->stopCommand) != nullptr},
                         {"textMessageAdded", slotPointer<TextMessageCallback>(s->textMessageAdded) != nullptr},
                         {"textMessageModified", slotPointer<TextMessageCallback>(s->textMessageModified) != nullptr},
                         {"textMessageDeleted", slotPointer<TextMessageCallback>(s->textMessageDeleted) != nullptr}};

    line["zoneCount"] = z->zoneCount;
    Json zones = Json::array();
    for (int i = 0; i < z->zoneCount && i < PA_MAX_ZONES; ++i) {
        const ZoneRecord &r = z->zones[i];
        zones.push_back(Json{{"number", r.zoneNo}, {"name", text(r.name, sizeof r.name)}});
    }
    line["zones"] = zones;

    line["stationLock"] = a->stationLock;
    line["groupNo"] = fieldHex(a->groupNo, sizeof a->groupNo);
    line["textMessageCount"] = a->textMessageCount;
    Json messages = Json::array();
    for (int i = 0; i < a->textMessageCount && i < PA_MAX_TEXT_MESSAGES; ++i) {
        const PAInfo &m = a->textMessages[i];
        messages.push_back(Json{{"id", m.id},
                                {"title", text(m.title, sizeof m.title)},
                                {"content", text(m.content, sizeof m.content)}});
    }
    line["textMessages"] = messages;
    const struct
    {
        const char *key;
        int32_t count;
        const AudioItem *items;
    } catalogues[] = {{"preRecord", a->preRecordCount, slotPointer<const AudioItem *>(a->preRecordItems)},
                      {"bgMusic", a->bgMusicCount, slotPointer<const AudioItem *>(a->bgMusicItems)}};
    for (const auto &catalogue : catalogues) {
        Json items = Json::array();
        for (int i = 0; catalogue.items && i < catalogue.count; ++i) {
            const AudioItem &item = catalogue.items[i];
            items.push_back(Json{{"id", item.id}, {"name", text(item.name, sizeof item.name)}});
        }
        line[catalogue.key] = items;
    }
    line["terminated"] = allTerminated;
}

bool environmentSet(const wchar_t *name)
{
    return GetEnvironmentVariableW(name, nullptr, 0) > 0;
}

} // namespace

PA_EXPORT PaBool PA_CDECL ShowDialog(const WindowPlacement *where,
                                     const StationConfigBlock *stations,
                                     const ZoneConfigBlock *zones, const AudioConfigBlock *audio,
                                     int32_t hostContext)
{
    const bool refuse = environmentSet(L"PAPANEL_STUB_REFUSE");
    if (!refuse)
        stub.keys.push_back(where->key);
    stub.hostContext = hostContext;
    stub.startCommand = slotPointer<CommandCallback>(stations->startCommand);
    stub.stopCommand = slotPointer<CommandCallback>(stations->stopCommand);
    stub.textMessageAdded = slotPointer<TextMessageCallback>(stations->textMessageAdded);
    stub.textMessageModified = slotPointer<TextMessageCallback>(stations->textMessageModified);
    stub.textMessageDeleted = slotPointer<TextMessageCallback>(stations->textMessageDeleted);

    Json line{{"stub", "ShowDialog"}};
    placement(line, where);
    line["hostContext"] = hostContext;
    line["panels"] = stub.keys.size();
    blocks(line, stations, zones, audio);
    print(line);
    if (refuse)
        return false;

    // Record A: pre-recorded message 17, three plays, zones 1 and 3, the
    // text "请照顾好老人和儿童" in GB18030.
    static const unsigned char mask[PA_SELECTION_MASK_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8, 0x05, 0x0a};
    PaCommand command;
    fillCommand(&command, PA_CMD_PRE_RECORD, 17, 3, 0x05, "0a3",
                "\xc7\xeb\xd5\xd5\xb9\xcb\xba\xc3\xc0\xcf\xc8\xcb\xba\xcd\xb6\xf9\xcd\xaf");
    if (stub.startCommand) {
        stub.startCommand(mask, &command, hostContext);
        // A context the host never gave: it must not report this one.
        stub.startCommand(mask, &command, hostContext + 1000);
    }
    putInt(&command, ValueAt, 0);
    if (stub.stopCommand)
        stub.stopCommand(mask, &command, hostContext);
    return true;
}

PA_EXPORT void PA_CDECL CloseDialog(int32_t key)
{
    const int index = findKey(key);
    if (index >= 0)
        stub.keys.erase(stub.keys.begin() + index);
    print(Json{{"stub", "CloseDialog"},
               {"key", key},
               {"matched", index >= 0},
               {"panels", stub.keys.size()}});

    // Record C: the final stop of a running microphone, "最后停止".
    if (index >= 0 && stub.stopCommand) {
        static const unsigned char mask[PA_SELECTION_MASK_SIZE] = {0};
        PaCommand command;
        fillCommand(&command, PA_CMD_MICROPHONE, 0, 1, 0, "1", "\xd7\xee\xba\xf3\xcd\xa3\xd6\xb9");
        stub.stopCommand(mask, &command, stub.hostContext);
    }
}

PA_EXPORT void PA_CDECL MoveDialog(const WindowPlacement *where)
{
    Json line{{"stub", "MoveDialog"}};
    placement(line, where);
    line["matched"] = findKey(where->key) >= 0;
    print(line);

    // Record B: an unknown type, the size as value and play count, a station
    // text with a byte that is no UTF-8 and a cut sequence before an "A", and
    // a text with a quote, a backslash, a tab, a control character, a byte
    // that starts no GB18030 character, then "中", "€" and U+20000.
    static const unsigned char mask[PA_SELECTION_MASK_SIZE] = {0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0};
    PaCommand command;
    fillCommand(&command, 99, where->width, where->height, 0xff,
                "ff\xff\xe4\xb8"
                "A",
                "a\"b\\\t\x01\x80\xd6\xd0\xa2\xe3\x95\x32\x82\x36");
    if (stub.startCommand)
        stub.startCommand(mask, &command, stub.hostContext);
    if (stub.stopCommand)
        stub.stopCommand(nullptr, nullptr, stub.hostContext);
}

#ifndef HOSTSTUB_WITHOUT_SETSTATUS
namespace {

PAInfo message(int32_t id, const char *title, const char *content)
{
    PAInfo info;
    std::memset(&info, 0, sizeof info);
    info.id = id;
    for (size_t i = 0; i < sizeof info.reserved; ++i)
        info.reserved[i] = static_cast<unsigned char>(i + 1);
    std::memcpy(info.title, title, std::strlen(title));
    std::memcpy(info.content, content, std::strlen(content));
    return info;
}

// A modal loop as a toolkit's: it runs until it takes a WM_QUIT, which it
// does not post again.
void runModalLoop()
{
    print(Json{{"stub", "modal"}, {"state", "enter"}});
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    print(Json{{"stub", "modal"},
               {"state", "leave"},
               {"quitTaken", got == 0},
               {"panels", stub.keys.size()}});
}

} // namespace

PA_EXPORT void PA_CDECL SetStatus(int32_t key, const StatusRecord *status)
{
    int32_t sequence, seconds;
    std::memcpy(&sequence, status->bytes, sizeof sequence);
    std::memcpy(&seconds, status->bytes + 4, sizeof seconds);
    ++stub.statusCount;
    print(Json{{"stub", "SetStatus"},
               {"key", key},
               {"matched", findKey(key) >= 0},
               {"sequence", sequence},
               {"time", seconds}});
    if (stub.statusCount != 1)
        return;

    // "新消息"; "安全提示（新）", "内容已改".
    if (stub.textMessageAdded)
        stub.textMessageAdded(message(9, "\xd0\xc2\xcf\xfb\xcf\xa2", "x\ny"), stub.hostContext);
    if (stub.textMessageModified)
        stub.textMessageModified(message(2,
                                         "\xb0\xb2\xc8\xab\xcc\xe1\xca\xbe\xa3\xa8\xd0\xc2\xa3\xa9",
                                         "\xc4\xda\xc8\xdd\xd2\xd1\xb8\xc4"),
                                 stub.hostContext);
    if (stub.textMessageDeleted)
        stub.textMessageDeleted(message(3, "", ""), stub.hostContext);

    if (environmentSet(L"PAPANEL_STUB_MODAL"))
        runModalLoop();
}
#endif

PA_EXPORT int32_t PA_CDECL RegisterHostPointer(const void *pointer)
{
#if PAPANEL_POINTERS_IN_SLOTS
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(pointer));
#else
    if (!pointer)
        return 0;
    stub.registered.push_back(pointer);
    return int32_t(stub.registered.size());
#endif
}

PA_EXPORT void PA_CDECL UnregisterHostPointer(int32_t handle)
{
#if PAPANEL_POINTERS_IN_SLOTS
    (void)handle;
#else
    if (handle > 0 && size_t(handle) <= stub.registered.size())
        stub.registered[size_t(handle) - 1] = nullptr;
#endif
}

namespace {

// PAPANEL_LANG as the process environment has it, and as the C library's
// copy of it has it.
void printAttach()
{
    wchar_t value[64];
    const DWORD n = GetEnvironmentVariableW(L"PAPANEL_LANG", value, 64);
    const char *crt = std::getenv("PAPANEL_LANG");
    Json line{{"stub", "attach"}};
    if (n > 0 && n < 64) {
        char narrow[64];
        WideCharToMultiByte(CP_UTF8, 0, value, -1, narrow, sizeof narrow, nullptr, nullptr);
        line["langEnv"] = narrow;
    } else {
        line["langEnv"] = nullptr;
    }
    line["langCrt"] = crt ? Json(crt) : Json(nullptr);
    print(line);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        printAttach();
    } else if (reason == DLL_PROCESS_DETACH) {
        // Unloaded by FreeLibrary, not by the end of the process.
        print(Json{{"stub", "detach"},
                   {"freeLibrary", reserved == nullptr},
                   {"panels", stub.keys.size()}});
    }
    return TRUE;
}
