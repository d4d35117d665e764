/*
 * Pins the byte layout shared by host and library as plain int constants, so that a header change
 * which moves or resizes a listed field stops the build of the including tests instead of letting
 * them read or write wrong bytes. HostBytes builds its blocks from these numbers: a block size
 * gives the length of a zero-filled vector, and a field inside an array is found at array start +
 * index * record size + field offset. The checking macros are dropped again at the end, so
 * includers keep just the constants in HostOffsets.
 */
#ifndef PAPANEL_TESTS_HOSTOFFSETS_H
#define PAPANEL_TESTS_HOSTOFFSETS_H

// Sizes and offsets of the host's interface, written out as numbers for the
// tests that play the host with raw bytes. Each entry is checked at compile
// time against the interface header's structures: the size of a type or of a
// field, the offset of a field, the length of an array field, or a value.

#include <papanel/hostinterface.h>

#include <cstddef>

// The constant is an int because callers add it to int offsets; the cast to size_t keeps the
// comparison with sizeof free of mixed signedness. The last statement has no semicolon, so each
// use supplies it.
#define HOST_SIZE(name, number, type)                                                              \
    constexpr int name = number;                                                                   \
    static_assert(size_t(name) == sizeof(type), #name)
#define HOST_AT(name, number, type, field)                                                         \
    constexpr int name = number;                                                                   \
    static_assert(size_t(name) == offsetof(type, field), #name)
// sizeof does not evaluate type::field, so no object of the type is needed.
#define HOST_FIELD_SIZE(name, number, type, field)                                                 \
    constexpr int name = number;                                                                   \
    static_assert(size_t(name) == sizeof(type::field), #name)
// Counts elements, not bytes: the array's size divided by that of its first element.
#define HOST_COUNT(name, number, type, field)                                                      \
    constexpr int name = number;                                                                   \
    static_assert(size_t(name) == sizeof(type::field) / sizeof(type::field[0]), #name)
// Compares without a cast, as value is a constant from the header rather than a size_t.
#define HOST_VALUE(name, number, value)                                                            \
    constexpr int name = number;                                                                   \
    static_assert(name == (value), #name)

namespace HostOffsets {

HOST_SIZE(StationBlockSize, 89028, StationConfigBlock);
HOST_AT(StationCountAt, 0, StationConfigBlock, stationCount);
HOST_AT(ButtonCloseSecondsAt, 28, StationConfigBlock, buttonCloseSeconds);
HOST_AT(UiRefreshMsAt, 32, StationConfigBlock, uiRefreshMs);
HOST_AT(BroadcastSecondsAt, 36, StationConfigBlock, broadcastSeconds);
// The number of the station at index 1 is at 40 + 1 * 124 + 120 = 284.
HOST_AT(StationsAt, 40, StationConfigBlock, stations);
HOST_SIZE(StationRecordSize, 124, StationRecord);
HOST_AT(StationGroupNoAt, 0, StationRecord, groupNo);
HOST_FIELD_SIZE(GroupNoSize, 40, StationRecord, groupNo);
// One constant serves both groupNo fields, so the audio block's must stay as wide as the station
// record's.
static_assert(size_t(GroupNoSize) == sizeof(AudioConfigBlock::groupNo), "GroupNoSize");
HOST_AT(StationNameAt, 40, StationRecord, name);
// putText() bounds a copy by the end of the block, not of the field, so callers keep to this
// length: an 81st byte would land in stationNo at 40 + 80 = 120.
HOST_FIELD_SIZE(StationNameSize, 80, StationRecord, name);
HOST_AT(StationNoAt, 120, StationRecord, stationNo);
// The array ends at 40 + 64 * 124 = 7976, well before the next field listed here.
HOST_COUNT(StationCapacity, 64, StationConfigBlock, stations);
// The command fields lie four bytes apart, which is why HostBytes writes each function pointer as
// an int32.
HOST_AT(StartCommandAt, 88996, StationConfigBlock, startCommand);
HOST_AT(StopCommandAt, 89000, StationConfigBlock, stopCommand);
HOST_AT(TextAddedAt, 89012, StationConfigBlock, textMessageAdded);
HOST_AT(TextModifiedAt, 89016, StationConfigBlock, textMessageModified);
HOST_AT(TextDeletedAt, 89020, StationConfigBlock, textMessageDeleted);

// The count and the eight records fill the block exactly: 4 + 8 * 84 = 676.
HOST_SIZE(ZoneBlockSize, 676, ZoneConfigBlock);
HOST_AT(ZoneCountAt, 0, ZoneConfigBlock, zoneCount);
HOST_AT(ZonesAt, 4, ZoneConfigBlock, zones);
HOST_SIZE(ZoneRecordSize, 84, ZoneRecord);
HOST_AT(ZoneReservedAt, 0, ZoneRecord, reserved);
HOST_FIELD_SIZE(ZoneReservedSize, 40, ZoneRecord, reserved);
HOST_AT(ZoneNameAt, 40, ZoneRecord, name);
HOST_FIELD_SIZE(ZoneNameSize, 40, ZoneRecord, name);
HOST_AT(ZoneNoAt, 80, ZoneRecord, zoneNo);
HOST_COUNT(ZoneCapacity, 8, ZoneConfigBlock, zones);

HOST_SIZE(AudioBlockSize, 218172, AudioConfigBlock);
HOST_AT(TextMessageCountAt, 0, AudioConfigBlock, textMessageCount);
HOST_AT(StationLockAt, 4, AudioConfigBlock, stationLock);
HOST_AT(AudioGroupNoAt, 8, AudioConfigBlock, groupNo);
HOST_AT(TextMessagesAt, 48, AudioConfigBlock, textMessages);
// The fields follow each other without padding: 4 + 24 = 28, 28 + 250 = 278 and 278 + 1274 = 1552.
HOST_SIZE(PAInfoSize, 1552, PAInfo);
HOST_AT(PAInfoIdAt, 0, PAInfo, id);
HOST_AT(PAInfoReservedAt, 4, PAInfo, reserved);
HOST_FIELD_SIZE(PAInfoReservedSize, 24, PAInfo, reserved);
HOST_AT(PAInfoTitleAt, 28, PAInfo, title);
HOST_FIELD_SIZE(PAInfoTitleSize, 250, PAInfo, title);
HOST_AT(PAInfoContentAt, 278, PAInfo, content);
HOST_FIELD_SIZE(PAInfoContentSize, 1274, PAInfo, content);
// The messages end at 48 + 140 * 1552 = 217328, short of preRecordCount at 218156.
HOST_COUNT(TextMessageCapacity, 140, AudioConfigBlock, textMessages);
HOST_AT(PreRecordCountAt, 218156, AudioConfigBlock, preRecordCount);
HOST_AT(PreRecordItemsAt, 218160, AudioConfigBlock, preRecordItems);
HOST_AT(BgMusicCountAt, 218164, AudioConfigBlock, bgMusicCount);
HOST_AT(BgMusicItemsAt, 218168, AudioConfigBlock, bgMusicItems);

// Also the stride of a catalogue: the name of item 2 is at 2 * 60 + 4 = 124.
HOST_SIZE(AudioItemSize, 60, AudioItem);
HOST_AT(AudioItemIdAt, 0, AudioItem, id);
HOST_AT(AudioItemNameAt, 4, AudioItem, name);
HOST_FIELD_SIZE(AudioItemNameSize, 56, AudioItem, name);

// The tail is packed: 32 + 132 = 164, 164 + 128 = 292 and 292 + 256 = 548, the whole command.
HOST_SIZE(CommandSize, 548, PaCommand);
HOST_AT(CommandReserved0At, 0, PaCommand, reserved0);
HOST_AT(CommandMarkerAt, 4, PaCommand, marker);
HOST_AT(CommandTypeAt, 8, PaCommand, type);
HOST_AT(CommandReserved12At, 12, PaCommand, reserved12);
HOST_AT(CommandPlayCountAt, 16, PaCommand, playCount);
HOST_AT(CommandReserved20At, 20, PaCommand, reserved20);
HOST_AT(CommandValueAt, 24, PaCommand, value);
HOST_AT(CommandZoneBitsAt, 28, PaCommand, zoneBits);
HOST_AT(CommandReserved32At, 32, PaCommand, reserved32);
HOST_FIELD_SIZE(CommandReserved32Size, 132, PaCommand, reserved32);
HOST_AT(CommandStationHexAt, 164, PaCommand, stationHex);
HOST_FIELD_SIZE(CommandStationHexSize, 128, PaCommand, stationHex);
HOST_AT(CommandTextAt, 292, PaCommand, text);
HOST_FIELD_SIZE(CommandTextSize, 256, PaCommand, text);
// The highest station number the station text of a command can name.
HOST_VALUE(MaxNamedStation, 508, PA_MAX_STATION_NO);
HOST_SIZE(MaskSize, 10, SelectionMask);
// An index into the mask's ten bytes, not a size.
HOST_VALUE(MaskZoneByte, 8, PA_SELECTION_MASK_ZONE_BYTE);

// Five int32 fields make up the 20 bytes, and HostBytes::placement() writes all of them.
HOST_SIZE(PlacementSize, 20, WindowPlacement);
HOST_AT(PlacementKeyAt, 0, WindowPlacement, key);
HOST_AT(PlacementXAt, 4, WindowPlacement, x);
HOST_AT(PlacementYAt, 8, WindowPlacement, y);
HOST_AT(PlacementWidthAt, 12, WindowPlacement, width);
HOST_AT(PlacementHeightAt, 16, WindowPlacement, height);

HOST_SIZE(StatusSize, 256, StatusRecord);

} // namespace HostOffsets

#undef HOST_SIZE
#undef HOST_AT
#undef HOST_FIELD_SIZE
#undef HOST_COUNT
#undef HOST_VALUE

#endif // PAPANEL_TESTS_HOSTOFFSETS_H
