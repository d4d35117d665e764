/*
 * papanel host interface, <papanel/hostinterface.h>.
 *
 * The blocks, records and functions that cross between a host application and
 * the papanel plug-in. Every record has a fixed little-endian layout with 4-byte
 * integers and 4-byte pointer slots; the sizes and offsets below are binding and
 * are checked at compile time. This header is plain C99 (or any later C) and
 * C++11 or later; Microsoft's C compiler takes it in its default mode.
 *
 * Versions
 * --------
 * PAPANEL_INTERFACE_VERSION_MAJOR changes when a size, an offset, a function
 * type or the meaning of a field changes (the library's SONAME major follows
 * it); PAPANEL_INTERFACE_VERSION_MINOR when something is added that leaves
 * every existing host working as it was.
 *
 * Pointer slots
 * -------------
 * Seven fields hold host addresses: startCommand, stopCommand, textMessageAdded,
 * textMessageModified, textMessageDeleted (functions) and preRecordItems,
 * bgMusicItems (arrays). Each is a 4-byte PaHostSlot.
 *
 *  - 32-bit builds: the slot holds the pointer itself. A host may write the
 *    typed member (slot.command = myStart; slot.items = myArray).
 *  - 64-bit builds: a pointer does not fit in 4 bytes, so the slot holds a
 *    32-bit handle. The host obtains a handle with RegisterHostPointer() and
 *    releases it with UnregisterHostPointer() once no panel uses it any more.
 *    0 means null; a handle the library does not know reads as null.
 *
 * A host that always writes slot.handle = RegisterHostPointer(p) is correct on
 * both: on 32-bit builds RegisterHostPointer returns the pointer's own value.
 *
 * Threads
 * -------
 * "UI thread" below is the thread that runs the host's user-interface loop,
 * the loop that also drives the toolkit (a GLib main loop on Linux, the
 * thread's message loop on Windows). The panel calls the host's functions on
 * that thread only, from inside that loop or from inside an export. A host may
 * call any export from inside one of its functions, and may run a nested loop
 * there (a message box, a progress loop); what the panel sends meanwhile goes
 * out, in order, once that function has returned.
 *
 * Close every panel (CloseDialog) before unloading the library; panels still
 * open when it is unloaded are closed as CloseDialog closes them. Never unload
 * it from inside one of its calls of the host's functions, nor while one of
 * its dialogs is open: those calls would return into code that is gone.
 *
 * A host that loads the library with dlopen or LoadLibrary and looks the
 * exports up by name keeps them in pointers of the Pa...Fn types below.
 */
#ifndef PAPANEL_HOSTINTERFACE_H
#define PAPANEL_HOSTINTERFACE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  define PA_CDECL __cdecl
#  if defined(PAPANEL_BUILDING)
#    define PA_EXPORT __declspec(dllexport)
#  else
#    define PA_EXPORT __declspec(dllimport)
#  endif
#else
#  define PA_CDECL
#  define PA_EXPORT __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
#  define PA_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
typedef bool PaBool;
extern "C" {
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define PA_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
typedef _Bool PaBool;
#else
/* C99 has no _Static_assert (glibc's headers define one, other C libraries
 * do not): a failed check declares an array of negative size. One check a
 * line. */
#  define PA_STATIC_ASSERT_NAME_(line) pa_static_assert_line_##line
#  define PA_STATIC_ASSERT_NAME(line) PA_STATIC_ASSERT_NAME_(line)
#  define PA_STATIC_ASSERT(cond, msg) \
      typedef char PA_STATIC_ASSERT_NAME(__LINE__)[(cond) ? 1 : -1]
typedef _Bool PaBool;
#endif

#define PAPANEL_INTERFACE_VERSION_MAJOR 1
#define PAPANEL_INTERFACE_VERSION_MINOR 0

#if UINTPTR_MAX == 0xFFFFFFFFu
#  define PAPANEL_POINTERS_IN_SLOTS 1
#else
#  define PAPANEL_POINTERS_IN_SLOTS 0
#endif

/* Command type codes of PaCommand.type. */
enum PaCommandType {
    PA_CMD_PRE_RECORD = 1, /* pre-recorded message; value = AudioItem id */
    PA_CMD_MICROPHONE = 2, /* live microphone; value 1 */
    PA_CMD_MONITOR = 3, /* monitoring of the selected zones; value 1 */
    PA_CMD_BG_MUSIC = 4, /* background music; value = AudioItem id */
    PA_CMD_VOLUME = 5, /* volume in percent 0..100; start only */
    PA_CMD_FIRE_ALARM = 6, /* fire-alarm broadcast; value 65119 */
    PA_CMD_TEXT = 7 /* text broadcast; value 1 */
};

#define PA_FIRE_ALARM_VALUE 65119
#define PA_MAX_STATIONS 64
#define PA_MAX_ZONES 8
#define PA_MAX_TEXT_MESSAGES 140
#define PA_SELECTION_MASK_SIZE 10
#define PA_SELECTION_MASK_ZONE_BYTE 8
#define PA_STATUS_RECORD_SIZE 256

/* 548 bytes: one command to the host. */
typedef struct PaCommand {
    int32_t reserved0; /* 0 */
    int32_t marker; /* 1 */
    int32_t type; /* PaCommandType */
    int32_t reserved12;
    int32_t playCount; /* 1..20 */
    int32_t reserved20;
    int32_t value; /* start value; 0 in every stop */
    int32_t zoneBits; /* bit k-1: zone entry k-1 configured and selected */
    unsigned char reserved32[132];
    char stationHex[128]; /* lowercase hexadecimal station bits, NUL-terminated */
    char text[256]; /* GB18030, NUL-terminated */
} PaCommand;

/*
 * The highest station number a selection can carry: stationHex holds one
 * hexadecimal digit for every four stations, and its last byte is the NUL.
 */
#define PA_MAX_STATION_NO ((int)(sizeof(((const PaCommand *)0)->stationHex) - 1) * 4)

/* 1,552 bytes: one text broadcast message. Passed by value to the host. */
typedef struct PAInfo {
    int32_t id;
    unsigned char reserved[24];
    char title[250];
    char content[1274];
} PAInfo;

/* 60 bytes: one entry of a pre-recorded or background music catalogue. */
typedef struct AudioItem {
    int32_t id;
    char name[56];
} AudioItem;

/*
 * The host's functions, called by the panel on the UI thread.
 *
 * CommandCallback (startCommand, stopCommand): selectionMask is 10 bytes, byte
 * 8 the selected zones by zone number; command is the record. Both belong to
 * the panel and are valid, and unchanged, only during the call.
 * TextMessageCallback (textMessageAdded, textMessageModified,
 * textMessageDeleted): the whole message by value.
 * hostContext is the value the host gave ShowDialog.
 */
typedef void(PA_CDECL *CommandCallback)(const unsigned char *selectionMask, PaCommand *command,
                                       int32_t hostContext);
typedef void(PA_CDECL *TextMessageCallback)(PAInfo message, int32_t hostContext);

/* A 4-byte host pointer slot; see the header comment. */
typedef union PaHostSlot {
    int32_t handle;
#if PAPANEL_POINTERS_IN_SLOTS
    CommandCallback command;
    TextMessageCallback textMessage;
    const AudioItem *items;
#endif
} PaHostSlot;

/* 124 bytes. */
typedef struct StationRecord {
    char groupNo[40];
    char name[80]; /* GB18030 */
    int32_t stationNo; /* 1-based; station n is bit n-1 of a selection */
} StationRecord;

/* 89,028 bytes. */
typedef struct StationConfigBlock {
    int32_t stationCount;
    unsigned char reserved4[24];
    int32_t buttonCloseSeconds;
    int32_t uiRefreshMs;
    int32_t broadcastSeconds;
    StationRecord stations[PA_MAX_STATIONS];
    unsigned char reserved7976[81020];
    PaHostSlot startCommand; /* CommandCallback */
    PaHostSlot stopCommand; /* CommandCallback */
    unsigned char reserved89004[8];
    PaHostSlot textMessageAdded; /* TextMessageCallback */
    PaHostSlot textMessageModified; /* TextMessageCallback */
    PaHostSlot textMessageDeleted; /* TextMessageCallback */
    unsigned char reserved89024[4];
} StationConfigBlock;

/* 84 bytes. */
typedef struct ZoneRecord {
    unsigned char reserved[40];
    char name[40]; /* GB18030 */
    int32_t zoneNo;
} ZoneRecord;

/* 676 bytes. */
typedef struct ZoneConfigBlock {
    int32_t zoneCount;
    ZoneRecord zones[PA_MAX_ZONES];
} ZoneConfigBlock;

/* 218,172 bytes. */
typedef struct AudioConfigBlock {
    int32_t textMessageCount;
    int32_t stationLock; /* 1: the panel is fixed to its own station */
    char groupNo[40];
    PAInfo textMessages[PA_MAX_TEXT_MESSAGES];
    unsigned char reserved217328[828];
    int32_t preRecordCount;
    PaHostSlot preRecordItems; /* const AudioItem[preRecordCount] */
    int32_t bgMusicCount;
    PaHostSlot bgMusicItems; /* const AudioItem[bgMusicCount] */
} AudioConfigBlock;

/* 20 bytes. */
typedef struct WindowPlacement {
    int32_t key; /* native window that holds the panel; also its registry key */
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} WindowPlacement;

/* 256 bytes, stored by the panel and not interpreted. */
typedef struct StatusRecord {
    unsigned char bytes[PA_STATUS_RECORD_SIZE];
} StatusRecord;

/* 10 bytes. */
typedef struct SelectionMask {
    unsigned char bytes[PA_SELECTION_MASK_SIZE];
} SelectionMask;

/*
 * Exports, undecorated, with the C calling convention.
 */

/*
 * Creates a panel in the native window placement->key (an X11 window id or an
 * HWND) at the placement's position and size, from copies of the three blocks,
 * and registers it under that key; keys need not be unique. hostContext comes
 * back as the last argument of every host function the panel calls. Returns
 * false, and creates nothing, when an argument is null or the user interface
 * cannot run in this process. UI thread.
 */
PA_EXPORT PaBool PA_CDECL ShowDialog(const WindowPlacement *placement,
                                     const StationConfigBlock *stations,
                                     const ZoneConfigBlock *zones, const AudioConfigBlock *audio,
                                     int32_t hostContext);
/*
 * Closes the oldest panel registered under key: its stops (monitoring first,
 * then a running source) reach the host before the call returns, its dialogs
 * close. A key without a panel does nothing. UI thread.
 */
PA_EXPORT void PA_CDECL CloseDialog(int32_t key);
/*
 * Moves and resizes every panel registered under placement->key. UI thread.
 */
PA_EXPORT void PA_CDECL MoveDialog(const WindowPlacement *placement);
/*
 * Hands a copy of the 256-byte status record to every panel registered under
 * key; the panel stores it and shows nothing of it. UI thread.
 */
PA_EXPORT void PA_CDECL SetStatus(int32_t key, const StatusRecord *status);
/*
 * Gives a 4-byte handle for a host pointer, for a pointer slot; 0 for null. On
 * 32-bit builds the pointer's own value. Any thread.
 */
PA_EXPORT int32_t PA_CDECL RegisterHostPointer(const void *pointer);
/*
 * Releases a handle of RegisterHostPointer; 0 and unknown handles do nothing.
 * Any thread.
 */
PA_EXPORT void PA_CDECL UnregisterHostPointer(int32_t handle);

/* The exports' types, for hosts that look them up by name. */
typedef PaBool(PA_CDECL *PaShowDialogFn)(const WindowPlacement *placement,
                                         const StationConfigBlock *stations,
                                         const ZoneConfigBlock *zones,
                                         const AudioConfigBlock *audio, int32_t hostContext);
typedef void(PA_CDECL *PaCloseDialogFn)(int32_t key);
typedef void(PA_CDECL *PaMoveDialogFn)(const WindowPlacement *placement);
typedef void(PA_CDECL *PaSetStatusFn)(int32_t key, const StatusRecord *status);
typedef int32_t(PA_CDECL *PaRegisterHostPointerFn)(const void *pointer);
typedef void(PA_CDECL *PaUnregisterHostPointerFn)(int32_t handle);

/* Layout checks: the host's 32-bit interface, on every build. */
#define PA_CHECK_SIZE(T, n) PA_STATIC_ASSERT(sizeof(T) == (n), "size of " #T)
#define PA_CHECK_OFFSET(T, f, n) PA_STATIC_ASSERT(offsetof(T, f) == (n), "offset of " #T "." #f)

PA_CHECK_SIZE(PaHostSlot, 4);

PA_CHECK_SIZE(StationRecord, 124);
PA_CHECK_OFFSET(StationRecord, groupNo, 0);
PA_CHECK_OFFSET(StationRecord, name, 40);
PA_CHECK_OFFSET(StationRecord, stationNo, 120);

PA_CHECK_SIZE(StationConfigBlock, 89028);
PA_CHECK_OFFSET(StationConfigBlock, stationCount, 0);
PA_CHECK_OFFSET(StationConfigBlock, reserved4, 4);
PA_CHECK_OFFSET(StationConfigBlock, buttonCloseSeconds, 28);
PA_CHECK_OFFSET(StationConfigBlock, uiRefreshMs, 32);
PA_CHECK_OFFSET(StationConfigBlock, broadcastSeconds, 36);
PA_CHECK_OFFSET(StationConfigBlock, stations, 40);
PA_CHECK_OFFSET(StationConfigBlock, reserved7976, 7976);
PA_CHECK_OFFSET(StationConfigBlock, startCommand, 88996);
PA_CHECK_OFFSET(StationConfigBlock, stopCommand, 89000);
PA_CHECK_OFFSET(StationConfigBlock, reserved89004, 89004);
PA_CHECK_OFFSET(StationConfigBlock, textMessageAdded, 89012);
PA_CHECK_OFFSET(StationConfigBlock, textMessageModified, 89016);
PA_CHECK_OFFSET(StationConfigBlock, textMessageDeleted, 89020);
PA_CHECK_OFFSET(StationConfigBlock, reserved89024, 89024);

PA_CHECK_SIZE(ZoneRecord, 84);
PA_CHECK_OFFSET(ZoneRecord, reserved, 0);
PA_CHECK_OFFSET(ZoneRecord, name, 40);
PA_CHECK_OFFSET(ZoneRecord, zoneNo, 80);

PA_CHECK_SIZE(ZoneConfigBlock, 676);
PA_CHECK_OFFSET(ZoneConfigBlock, zoneCount, 0);
PA_CHECK_OFFSET(ZoneConfigBlock, zones, 4);

PA_CHECK_SIZE(AudioItem, 60);
PA_CHECK_OFFSET(AudioItem, id, 0);
PA_CHECK_OFFSET(AudioItem, name, 4);

PA_CHECK_SIZE(PAInfo, 1552);
PA_CHECK_OFFSET(PAInfo, id, 0);
PA_CHECK_OFFSET(PAInfo, reserved, 4);
PA_CHECK_OFFSET(PAInfo, title, 28);
PA_CHECK_OFFSET(PAInfo, content, 278);

PA_CHECK_SIZE(AudioConfigBlock, 218172);
PA_CHECK_OFFSET(AudioConfigBlock, textMessageCount, 0);
PA_CHECK_OFFSET(AudioConfigBlock, stationLock, 4);
PA_CHECK_OFFSET(AudioConfigBlock, groupNo, 8);
PA_CHECK_OFFSET(AudioConfigBlock, textMessages, 48);
PA_CHECK_OFFSET(AudioConfigBlock, reserved217328, 217328);
PA_CHECK_OFFSET(AudioConfigBlock, preRecordCount, 218156);
PA_CHECK_OFFSET(AudioConfigBlock, preRecordItems, 218160);
PA_CHECK_OFFSET(AudioConfigBlock, bgMusicCount, 218164);
PA_CHECK_OFFSET(AudioConfigBlock, bgMusicItems, 218168);

PA_CHECK_SIZE(PaCommand, 548);
PA_CHECK_OFFSET(PaCommand, reserved0, 0);
PA_CHECK_OFFSET(PaCommand, marker, 4);
PA_CHECK_OFFSET(PaCommand, type, 8);
PA_CHECK_OFFSET(PaCommand, reserved12, 12);
PA_CHECK_OFFSET(PaCommand, playCount, 16);
PA_CHECK_OFFSET(PaCommand, reserved20, 20);
PA_CHECK_OFFSET(PaCommand, value, 24);
PA_CHECK_OFFSET(PaCommand, zoneBits, 28);
PA_CHECK_OFFSET(PaCommand, reserved32, 32);
PA_CHECK_OFFSET(PaCommand, stationHex, 164);
PA_CHECK_OFFSET(PaCommand, text, 292);
PA_STATIC_ASSERT(PA_MAX_STATION_NO == 508, "highest station number of a selection");

PA_CHECK_SIZE(WindowPlacement, 20);
PA_CHECK_OFFSET(WindowPlacement, key, 0);
PA_CHECK_OFFSET(WindowPlacement, x, 4);
PA_CHECK_OFFSET(WindowPlacement, y, 8);
PA_CHECK_OFFSET(WindowPlacement, width, 12);
PA_CHECK_OFFSET(WindowPlacement, height, 16);

PA_CHECK_SIZE(StatusRecord, 256);
PA_CHECK_SIZE(SelectionMask, 10);

#undef PA_CHECK_SIZE
#undef PA_CHECK_OFFSET

#if defined(__cplusplus)
}
#endif

#endif /* PAPANEL_HOSTINTERFACE_H */
