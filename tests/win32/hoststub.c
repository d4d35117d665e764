/*
 * A stand-in for papanel.dll with the same six exports, for testing the
 * Win32 host without the toolkit. It prints every call it gets as a JSON line
 * {"stub":NAME,...} on the host's standard output (the same C library, so the
 * lines keep their order with the host's), with what it finds in the blocks,
 * and calls the host functions with records it fills at their raw offsets:
 *
 *   ShowDialog   startCommand and stopCommand with record A, and one
 *                startCommand with a hostContext the host did not give;
 *                with PAPANEL_STUB_REFUSE set, nothing but false
 *   MoveDialog   startCommand with record B (odd type, escapes, broken
 *                bytes), then stopCommand with no mask and no record
 *   SetStatus    the first time: textMessageAdded (id 9), textMessageModified
 *                (id 2), textMessageDeleted (id 3); with PAPANEL_STUB_MODAL
 *                set, then a modal loop of its own that runs until it takes
 *                a WM_QUIT, as a toolkit's may
 *   CloseDialog  a final stopCommand with record C, as the panel sends
 *
 * Built without SetStatus when HOSTSTUB_WITHOUT_SETSTATUS is defined.
 */
#define PAPANEL_BUILDING
#include <papanel/hostinterface.h>

#include "host/win32/jsonwriter.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>

/* Offsets of the command record, written as numbers on purpose. */
enum {
    MarkerAt = 4,
    TypeAt = 8,
    PlayCountAt = 16,
    ValueAt = 24,
    ZoneBitsAt = 28,
    StationHexAt = 164,
    TextAt = 292,
};
PA_STATIC_ASSERT(MarkerAt == offsetof(PaCommand, marker), "marker");
PA_STATIC_ASSERT(TypeAt == offsetof(PaCommand, type), "type");
PA_STATIC_ASSERT(PlayCountAt == offsetof(PaCommand, playCount), "playCount");
PA_STATIC_ASSERT(ValueAt == offsetof(PaCommand, value), "value");
PA_STATIC_ASSERT(ZoneBitsAt == offsetof(PaCommand, zoneBits), "zoneBits");
PA_STATIC_ASSERT(StationHexAt == offsetof(PaCommand, stationHex), "stationHex");
PA_STATIC_ASSERT(TextAt == offsetof(PaCommand, text), "text");

static struct
{
    int panels;
    int32_t keys[64];
    int32_t hostContext;
    CommandCallback startCommand;
    CommandCallback stopCommand;
    TextMessageCallback textMessageAdded;
    TextMessageCallback textMessageModified;
    TextMessageCallback textMessageDeleted;
    int statusCount;
} stub;

static void putInt(void *record, size_t offset, int32_t value)
{
    memcpy((unsigned char *)record + offset, &value, sizeof value);
}

static void putBytes(void *record, size_t offset, const char *bytes)
{
    memcpy((unsigned char *)record + offset, bytes, strlen(bytes));
}

static void fillCommand(PaCommand *c, int32_t type, int32_t value, int32_t playCount,
                        int32_t zoneBits, const char *stationHex, const char *text)
{
    memset(c, 0, sizeof *c);
    putInt(c, MarkerAt, 1);
    putInt(c, TypeAt, type);
    putInt(c, ValueAt, value);
    putInt(c, PlayCountAt, playCount);
    putInt(c, ZoneBitsAt, zoneBits);
    putBytes(c, StationHexAt, stationHex);
    putBytes(c, TextAt, text);
}

/* A character field, up to its NUL, as hexadecimal digits. */
static void fieldHex(JsonWriter *w, const char *key, const char *field, size_t size)
{
    const char *end = memchr(field, '\0', size);
    jsonHex(w, key, (const unsigned char *)field, end ? (size_t)(end - field) : size);
}

static int terminated(const char *field, size_t size)
{
    return memchr(field, '\0', size) != NULL;
}

static void printPlacement(JsonWriter *w, const WindowPlacement *p)
{
    jsonInt(w, "key", p->key);
    jsonInt(w, "x", p->x);
    jsonInt(w, "y", p->y);
    jsonInt(w, "width", p->width);
    jsonInt(w, "height", p->height);
}

static int findKey(int32_t key)
{
    for (int i = 0; i < stub.panels; ++i) {
        if (stub.keys[i] == key)
            return i;
    }
    return -1;
}

static void printBlocks(JsonWriter *w, const StationConfigBlock *s, const ZoneConfigBlock *z,
                        const AudioConfigBlock *a)
{
    int allTerminated = 1;
    jsonInt(w, "stationCount", s->stationCount);
    jsonInt(w, "buttonCloseSeconds", s->buttonCloseSeconds);
    jsonInt(w, "uiRefreshMs", s->uiRefreshMs);
    jsonInt(w, "broadcastSeconds", s->broadcastSeconds);
    jsonBeginArray(w, "stations");
    for (int i = 0; i < s->stationCount && i < PA_MAX_STATIONS; ++i) {
        const StationRecord *r = &s->stations[i];
        jsonBeginObject(w, NULL);
        jsonInt(w, "number", r->stationNo);
        fieldHex(w, "name", r->name, sizeof r->name);
        fieldHex(w, "groupNo", r->groupNo, sizeof r->groupNo);
        jsonEndObject(w);
        allTerminated &=
                terminated(r->name, sizeof r->name) & terminated(r->groupNo, sizeof r->groupNo);
    }
    jsonEndArray(w);
    jsonBeginObject(w, "slots");
    jsonBool(w, "startCommand", s->startCommand.command != NULL);
    jsonBool(w, "stopCommand", s->stopCommand.command != NULL);
    jsonBool(w, "textMessageAdded", s->textMessageAdded.textMessage != NULL);
    jsonBool(w, "textMessageModified", s->textMessageModified.textMessage != NULL);
    jsonBool(w, "textMessageDeleted", s->textMessageDeleted.textMessage != NULL);
    jsonEndObject(w);

    jsonInt(w, "zoneCount", z->zoneCount);
    jsonBeginArray(w, "zones");
    for (int i = 0; i < z->zoneCount && i < PA_MAX_ZONES; ++i) {
        jsonBeginObject(w, NULL);
        jsonInt(w, "number", z->zones[i].zoneNo);
        fieldHex(w, "name", z->zones[i].name, sizeof z->zones[i].name);
        jsonEndObject(w);
        allTerminated &= terminated(z->zones[i].name, sizeof z->zones[i].name);
    }
    jsonEndArray(w);

    jsonInt(w, "stationLock", a->stationLock);
    fieldHex(w, "groupNo", a->groupNo, sizeof a->groupNo);
    jsonInt(w, "textMessageCount", a->textMessageCount);
    jsonBeginArray(w, "textMessages");
    for (int i = 0; i < a->textMessageCount && i < PA_MAX_TEXT_MESSAGES; ++i) {
        const PAInfo *m = &a->textMessages[i];
        jsonBeginObject(w, NULL);
        jsonInt(w, "id", m->id);
        fieldHex(w, "title", m->title, sizeof m->title);
        fieldHex(w, "content", m->content, sizeof m->content);
        jsonEndObject(w);
        allTerminated &=
                terminated(m->title, sizeof m->title) & terminated(m->content, sizeof m->content);
    }
    jsonEndArray(w);
    const struct
    {
        const char *key;
        int32_t count;
        const AudioItem *items;
    } catalogues[] = {{"preRecord", a->preRecordCount, a->preRecordItems.items},
                      {"bgMusic", a->bgMusicCount, a->bgMusicItems.items}};
    for (int c = 0; c < 2; ++c) {
        jsonBeginArray(w, catalogues[c].key);
        for (int i = 0; catalogues[c].items && i < catalogues[c].count; ++i) {
            const AudioItem *item = &catalogues[c].items[i];
            jsonBeginObject(w, NULL);
            jsonInt(w, "id", item->id);
            fieldHex(w, "name", item->name, sizeof item->name);
            jsonEndObject(w);
            allTerminated &= terminated(item->name, sizeof item->name);
        }
        jsonEndArray(w);
    }
    jsonBool(w, "terminated", allTerminated);
}

PA_EXPORT PaBool PA_CDECL ShowDialog(const WindowPlacement *placement,
                                     const StationConfigBlock *stations,
                                     const ZoneConfigBlock *zones, const AudioConfigBlock *audio,
                                     int32_t hostContext)
{
    const int refuse = GetEnvironmentVariableW(L"PAPANEL_STUB_REFUSE", NULL, 0) > 0;
    if (!refuse && stub.panels < (int)(sizeof stub.keys / sizeof stub.keys[0]))
        stub.keys[stub.panels++] = placement->key;
    stub.hostContext = hostContext;
    stub.startCommand = stations->startCommand.command;
    stub.stopCommand = stations->stopCommand.command;
    stub.textMessageAdded = stations->textMessageAdded.textMessage;
    stub.textMessageModified = stations->textMessageModified.textMessage;
    stub.textMessageDeleted = stations->textMessageDeleted.textMessage;

    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "stub", "ShowDialog");
    printPlacement(&w, placement);
    jsonInt(&w, "hostContext", hostContext);
    jsonInt(&w, "panels", stub.panels);
    printBlocks(&w, stations, zones, audio);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
    if (refuse)
        return 0;

    /* Record A: pre-recorded message 17, three plays, zones 1 and 3, the
     * text "请照顾好老人和儿童" in GB18030. */
    static const unsigned char mask[PA_SELECTION_MASK_SIZE] = {1, 2, 3, 4, 5, 6, 7, 8, 0x05, 0x0a};
    PaCommand command;
    fillCommand(&command, PA_CMD_PRE_RECORD, 17, 3, 0x05, "0a3",
                "\xc7\xeb\xd5\xd5\xb9\xcb\xba\xc3\xc0\xcf\xc8\xcb\xba\xcd\xb6\xf9\xcd\xaf");
    if (stub.startCommand) {
        stub.startCommand(mask, &command, hostContext);
        /* A context the host never gave: it must not report this one. */
        stub.startCommand(mask, &command, hostContext + 1000);
    }
    putInt(&command, ValueAt, 0);
    if (stub.stopCommand)
        stub.stopCommand(mask, &command, hostContext);
    return 1;
}

PA_EXPORT void PA_CDECL CloseDialog(int32_t key)
{
    const int index = findKey(key);
    if (index >= 0) {
        memmove(&stub.keys[index], &stub.keys[index + 1],
                (size_t)(stub.panels - index - 1) * sizeof stub.keys[0]);
        --stub.panels;
    }
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "stub", "CloseDialog");
    jsonInt(&w, "key", key);
    jsonBool(&w, "matched", index >= 0);
    jsonInt(&w, "panels", stub.panels);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);

    /* Record C: the final stop of a running microphone, "最后停止". */
    if (index >= 0 && stub.stopCommand) {
        static const unsigned char mask[PA_SELECTION_MASK_SIZE] = {0};
        PaCommand command;
        fillCommand(&command, PA_CMD_MICROPHONE, 0, 1, 0, "1", "\xd7\xee\xba\xf3\xcd\xa3\xd6\xb9");
        stub.stopCommand(mask, &command, stub.hostContext);
    }
}

PA_EXPORT void PA_CDECL MoveDialog(const WindowPlacement *placement)
{
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "stub", "MoveDialog");
    printPlacement(&w, placement);
    jsonBool(&w, "matched", findKey(placement->key) >= 0);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);

    /* Record B: an unknown type, the size as value and play count, a
     * station text with a byte that is no UTF-8 and a cut sequence before an
     * "A", and a text with a quote, a
     * backslash, a tab, a control character, a byte that starts no GB18030
     * character, then "中", "€" and U+20000. */
    static const unsigned char mask[PA_SELECTION_MASK_SIZE] = {0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0};
    PaCommand command;
    fillCommand(&command, 99, placement->width, placement->height, 0xff,
                "ff\xff\xe4\xb8"
                "A",
                "a\"b\\\t\x01\x80\xd6\xd0\xa2\xe3\x95\x32\x82\x36");
    if (stub.startCommand)
        stub.startCommand(mask, &command, stub.hostContext);
    if (stub.stopCommand)
        stub.stopCommand(NULL, NULL, stub.hostContext);
}

#ifndef HOSTSTUB_WITHOUT_SETSTATUS
static PAInfo message(int32_t id, const char *title, const char *content)
{
    PAInfo info;
    memset(&info, 0, sizeof info);
    info.id = id;
    for (size_t i = 0; i < sizeof info.reserved; ++i)
        info.reserved[i] = (unsigned char)(i + 1);
    memcpy(info.title, title, strlen(title));
    memcpy(info.content, content, strlen(content));
    return info;
}

/* A modal loop as a toolkit's: it runs until it takes a WM_QUIT, which it
 * does not post again. */
static void runModalLoop(void)
{
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "stub", "modal");
    jsonString(&w, "state", "enter");
    jsonEndObject(&w);
    jsonPrintLine(&w);
    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, NULL, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    jsonBeginObject(&w, NULL);
    jsonString(&w, "stub", "modal");
    jsonString(&w, "state", "leave");
    jsonBool(&w, "quitTaken", got == 0);
    jsonInt(&w, "panels", stub.panels);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

PA_EXPORT void PA_CDECL SetStatus(int32_t key, const StatusRecord *status)
{
    int32_t sequence, seconds;
    memcpy(&sequence, status->bytes, sizeof sequence);
    memcpy(&seconds, status->bytes + 4, sizeof seconds);
    ++stub.statusCount;
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "stub", "SetStatus");
    jsonInt(&w, "key", key);
    jsonBool(&w, "matched", findKey(key) >= 0);
    jsonInt(&w, "sequence", sequence);
    jsonInt(&w, "time", seconds);
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
    if (stub.statusCount != 1)
        return;

    /* "新消息"; "安全提示（新）", "内容已改". */
    if (stub.textMessageAdded)
        stub.textMessageAdded(message(9, "\xd0\xc2\xcf\xfb\xcf\xa2", "x\ny"), stub.hostContext);
    if (stub.textMessageModified)
        stub.textMessageModified(message(2,
                                         "\xb0\xb2\xc8\xab\xcc\xe1\xca\xbe\xa3\xa8\xd0\xc2\xa3\xa9",
                                         "\xc4\xda\xc8\xdd\xd2\xd1\xb8\xc4"),
                                 stub.hostContext);
    if (stub.textMessageDeleted)
        stub.textMessageDeleted(message(3, "", ""), stub.hostContext);

    if (GetEnvironmentVariableW(L"PAPANEL_STUB_MODAL", NULL, 0) > 0)
        runModalLoop();
}
#endif

PA_EXPORT int32_t PA_CDECL RegisterHostPointer(const void *pointer)
{
    return (int32_t)(intptr_t)pointer;
}

PA_EXPORT void PA_CDECL UnregisterHostPointer(int32_t handle)
{
    (void)handle;
}

/* PAPANEL_LANG as the process environment has it, and as the C library's
 * copy of it has it. */
static void printAttach(void)
{
    wchar_t value[64];
    const DWORD n = GetEnvironmentVariableW(L"PAPANEL_LANG", value, 64);
    const char *crt = getenv("PAPANEL_LANG");
    JsonWriter w;
    jsonInit(&w);
    jsonBeginObject(&w, NULL);
    jsonString(&w, "stub", "attach");
    if (n > 0 && n < 64) {
        char narrow[64];
        WideCharToMultiByte(CP_UTF8, 0, value, -1, narrow, sizeof narrow, NULL, NULL);
        jsonString(&w, "langEnv", narrow);
    } else {
        jsonNull(&w, "langEnv");
    }
    if (crt)
        jsonString(&w, "langCrt", crt);
    else
        jsonNull(&w, "langCrt");
    jsonEndObject(&w);
    jsonPrintLine(&w);
    jsonFree(&w);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    if (reason == DLL_PROCESS_ATTACH) {
        printAttach();
    } else if (reason == DLL_PROCESS_DETACH) {
        JsonWriter w;
        jsonInit(&w);
        jsonBeginObject(&w, NULL);
        jsonString(&w, "stub", "detach");
        /* Unloaded by FreeLibrary, not by the end of the process. */
        jsonBool(&w, "freeLibrary", reserved == NULL);
        jsonInt(&w, "panels", stub.panels);
        jsonEndObject(&w);
        jsonPrintLine(&w);
        jsonFree(&w);
    }
    return TRUE;
}
