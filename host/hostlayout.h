/*
 * Fixes the binary layout that the host and the plug-in share, as numbers independent of the
 * compiler's view of the structs. HostBlocks adds these offsets to the start of a block and passes
 * the sum to the accessors, which work on raw bytes. The static assertions at the end compare the
 * numbers with the structs of the interface header, so a difference in packing, field size or
 * order stops the build. A change to the interface therefore has to be made in both places.
 */
#ifndef PAHOST_HOSTLAYOUT_H
#define PAHOST_HOSTLAYOUT_H

#include <papanel/hostinterface.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Byte offsets of the host interface records, and little-endian accessors that
// read and write them on raw memory. The host writes its blocks field by field
// at these offsets; the offsets are checked against the shared header below.
class HostLayout
{
public:
    // StationConfigBlock
    static constexpr size_t StationBlockSize = 89028;
    // The bytes from 4 to 27 have no constant here, and HostBlocks leaves them zero.
    static constexpr size_t StationCount = 0;
    static constexpr size_t ButtonCloseSeconds = 28;
    static constexpr size_t UiRefreshMs = 32;
    static constexpr size_t BroadcastSeconds = 36;
    // Record i starts at 40 + i * 124. The 64 records that HostBlocks can fill end at 7976, far
    // before the first callback slot.
    static constexpr size_t Stations = 40;
    // The callback slots are 4 bytes wide on a 64-bit machine too, as StopCommand follows
    // directly. That is why they hold handles there and not addresses.
    static constexpr size_t StartCommand = 88996;
    static constexpr size_t StopCommand = 89000;
    // StopCommand ends at 89004, so 8 unnamed bytes lie between it and this slot.
    static constexpr size_t TextMessageAdded = 89012;
    static constexpr size_t TextMessageModified = 89016;
    // This slot ends at 89024, 4 bytes before the end of the block.
    static constexpr size_t TextMessageDeleted = 89020;

    // StationRecord
    static constexpr size_t StationRecordSize = 124;
    // Offsets inside a record count from the start of that record, so a caller adds them to
    // Stations + i * StationRecordSize.
    static constexpr size_t StationGroupNo = 0;
    static constexpr size_t StationGroupNoSize = 40;
    static constexpr size_t StationName = 40;
    static constexpr size_t StationNameSize = 80;
    // The fields follow each other without gaps: 40 + 80 = 120, and the 4-byte number completes
    // the 124.
    static constexpr size_t StationNo = 120;

    // ZoneConfigBlock and ZoneRecord
    static constexpr size_t ZoneBlockSize = 676;
    static constexpr size_t ZoneCount = 0;
    // The zones fill the rest of the block exactly: 4 + 8 * 84 = 676.
    static constexpr size_t Zones = 4;
    static constexpr size_t ZoneRecordSize = 84;
    // The 40 bytes before the name have no constant here.
    static constexpr size_t ZoneName = 40;
    static constexpr size_t ZoneNameSize = 40;
    static constexpr size_t ZoneNo = 80;

    // AudioConfigBlock
    static constexpr size_t AudioBlockSize = 218172;
    static constexpr size_t TextMessageCount = 0;
    static constexpr size_t StationLock = 4;
    static constexpr size_t AudioGroupNo = 8;
    static constexpr size_t AudioGroupNoSize = 40;
    // 140 messages of 1552 bytes end at 48 + 217280 = 217328. The 828 bytes from there to
    // PreRecordCount have no name here and stay zero.
    static constexpr size_t TextMessages = 48;
    static constexpr size_t PreRecordCount = 218156;
    // Holds a handle to an array of AudioItem that lives outside the block. The count in front of
    // it is the only statement of the array's length.
    static constexpr size_t PreRecordItems = 218160;
    static constexpr size_t BgMusicCount = 218164;
    static constexpr size_t BgMusicItems = 218168;

    // AudioItem
    static constexpr size_t AudioItemSize = 60;
    static constexpr size_t AudioItemId = 0;
    // The name takes all that follows the id: 4 + 56 = 60.
    static constexpr size_t AudioItemName = 4;
    static constexpr size_t AudioItemNameSize = 56;

    // PAInfo
    static constexpr size_t InfoSize = 1552;
    static constexpr size_t InfoId = 0;
    // HostBlocks does not write this field, so its 24 bytes stay zero from the clearing of the
    // block.
    static constexpr size_t InfoReserved = 4;
    static constexpr size_t InfoReservedSize = 24;
    static constexpr size_t InfoTitle = 28;
    static constexpr size_t InfoTitleSize = 250;
    // 278 is no multiple of 4, which a byte text does not need. The content ends at 278 + 1274 =
    // 1552, a multiple of 4 again, so the id of the next message in the array is aligned.
    static constexpr size_t InfoContent = 278;
    static constexpr size_t InfoContentSize = 1274;

    // PaCommand
    static constexpr size_t CommandSize = 548;
    // The bytes in front of the marker have no constant here.
    static constexpr size_t CommandMarker = 4;
    static constexpr size_t CommandType = 8;
    static constexpr size_t CommandPlayCount = 16;
    static constexpr size_t CommandValue = 24;
    // Only the start of this field is fixed here. There is no size constant for it, unlike for the
    // two texts that follow.
    static constexpr size_t CommandZoneBits = 28;
    // The two texts close the record without gaps: 164 + 128 = 292 and 292 + 256 = 548.
    static constexpr size_t CommandStationHex = 164;
    static constexpr size_t CommandStationHexSize = 128;
    static constexpr size_t CommandText = 292;
    static constexpr size_t CommandTextSize = 256;

    // WindowPlacement
    static constexpr size_t PlacementSize = 20;
    // Five 4-byte integers in a row make up the 20 bytes.
    static constexpr size_t PlacementKey = 0;
    static constexpr size_t PlacementX = 4;
    static constexpr size_t PlacementY = 8;
    static constexpr size_t PlacementWidth = 12;
    static constexpr size_t PlacementHeight = 16;

    // SelectionMask, StatusRecord
    static constexpr size_t MaskSize = 10;
    // An index counted from 0, so it means the ninth of the mask's 10 bytes.
    static constexpr size_t MaskZoneByte = 8;
    static constexpr size_t StatusSize = 256;

    // These limits bound the loops in HostBlocks::build that write records. They are int, so the
    // loops convert them to size_t before comparing.
    static constexpr int MaxStations = 64;
    static constexpr int MaxZones = 8;
    static constexpr int MaxTextMessages = 140;

    // Both integer accessors touch the 4 bytes from base + offset on, and all of them must lie
    // inside the record.
    static void putInt32(void *base, size_t offset, int32_t value);
    static int32_t getInt32(const void *base, size_t offset);
    // Copies bytes into a field of fieldSize bytes and zero-fills the rest.
    // Returns false (writing nothing) unless bytes.size() < fieldSize, so that
    // the text always ends with a NUL inside its field.
    static bool putText(void *base, size_t offset, size_t fieldSize, const std::string &bytes);
    // The bytes of a field up to its first NUL or its end.
    static std::string getText(const void *base, size_t offset, size_t fieldSize);
};

// The size of a record is checked besides its offsets, because offsets alone would not notice
// bytes added after the last field.
static_assert(sizeof(StationConfigBlock) == HostLayout::StationBlockSize, "StationConfigBlock");
static_assert(offsetof(StationConfigBlock, stationCount) == HostLayout::StationCount, "layout");
static_assert(offsetof(StationConfigBlock, buttonCloseSeconds) == HostLayout::ButtonCloseSeconds,
              "layout");
static_assert(offsetof(StationConfigBlock, uiRefreshMs) == HostLayout::UiRefreshMs, "layout");
static_assert(offsetof(StationConfigBlock, broadcastSeconds) == HostLayout::BroadcastSeconds,
              "layout");
// A shift of the array's start would move each station, so it is checked apart from the record's
// own fields.
static_assert(offsetof(StationConfigBlock, stations) == HostLayout::Stations, "layout");
static_assert(offsetof(StationConfigBlock, startCommand) == HostLayout::StartCommand, "layout");
static_assert(offsetof(StationConfigBlock, stopCommand) == HostLayout::StopCommand, "layout");
static_assert(offsetof(StationConfigBlock, textMessageAdded) == HostLayout::TextMessageAdded,
              "layout");
static_assert(offsetof(StationConfigBlock, textMessageModified) == HostLayout::TextMessageModified,
              "layout");
static_assert(offsetof(StationConfigBlock, textMessageDeleted) == HostLayout::TextMessageDeleted,
              "layout");
// The record size is also the step from one station to the next. A difference of 4 bytes would put
// the station at index 10 off by 40.
static_assert(sizeof(StationRecord) == HostLayout::StationRecordSize, "StationRecord");
static_assert(offsetof(StationRecord, groupNo) == HostLayout::StationGroupNo, "layout");
// Text sizes are compared as well, since putText zero-fills the whole field: too large a constant
// would wipe the start of the next field.
static_assert(sizeof(StationRecord::groupNo) == HostLayout::StationGroupNoSize, "layout");
static_assert(sizeof(StationRecord::name) == HostLayout::StationNameSize, "layout");
static_assert(offsetof(StationRecord, name) == HostLayout::StationName, "layout");
static_assert(offsetof(StationRecord, stationNo) == HostLayout::StationNo, "layout");
// HostBlocks clears a block by its size constant, so this equality also keeps that memset inside
// the allocated object.
static_assert(sizeof(ZoneConfigBlock) == HostLayout::ZoneBlockSize, "ZoneConfigBlock");
static_assert(offsetof(ZoneConfigBlock, zoneCount) == HostLayout::ZoneCount, "layout");
static_assert(offsetof(ZoneConfigBlock, zones) == HostLayout::Zones, "layout");
static_assert(sizeof(ZoneRecord) == HostLayout::ZoneRecordSize, "ZoneRecord");
static_assert(offsetof(ZoneRecord, name) == HostLayout::ZoneName, "layout");
static_assert(sizeof(ZoneRecord::name) == HostLayout::ZoneNameSize, "layout");
static_assert(offsetof(ZoneRecord, zoneNo) == HostLayout::ZoneNo, "layout");
static_assert(sizeof(AudioConfigBlock) == HostLayout::AudioBlockSize, "AudioConfigBlock");
static_assert(offsetof(AudioConfigBlock, textMessageCount) == HostLayout::TextMessageCount,
              "layout");
static_assert(offsetof(AudioConfigBlock, stationLock) == HostLayout::StationLock, "layout");
static_assert(offsetof(AudioConfigBlock, groupNo) == HostLayout::AudioGroupNo, "layout");
static_assert(sizeof(AudioConfigBlock::groupNo) == HostLayout::AudioGroupNoSize, "layout");
// Together with the check of InfoSize below, this fixes the place of each message in the block.
static_assert(offsetof(AudioConfigBlock, textMessages) == HostLayout::TextMessages, "layout");
static_assert(offsetof(AudioConfigBlock, preRecordCount) == HostLayout::PreRecordCount, "layout");
static_assert(offsetof(AudioConfigBlock, preRecordItems) == HostLayout::PreRecordItems, "layout");
static_assert(offsetof(AudioConfigBlock, bgMusicCount) == HostLayout::BgMusicCount, "layout");
static_assert(offsetof(AudioConfigBlock, bgMusicItems) == HostLayout::BgMusicItems, "layout");
// fillCatalogue clears this many bytes at each element of a vector of AudioItem, so the two sizes
// must agree exactly.
static_assert(sizeof(AudioItem) == HostLayout::AudioItemSize, "AudioItem");
static_assert(offsetof(AudioItem, id) == HostLayout::AudioItemId, "layout");
static_assert(offsetof(AudioItem, name) == HostLayout::AudioItemName, "layout");
static_assert(sizeof(AudioItem::name) == HostLayout::AudioItemNameSize, "layout");
static_assert(sizeof(PAInfo) == HostLayout::InfoSize, "PAInfo");
static_assert(offsetof(PAInfo, id) == HostLayout::InfoId, "layout");
static_assert(offsetof(PAInfo, reserved) == HostLayout::InfoReserved, "layout");
static_assert(sizeof(PAInfo::reserved) == HostLayout::InfoReservedSize, "layout");
// The title starts after the reserved bytes, at 4 + 24 = 28, so a change to their size would show
// up here too.
static_assert(offsetof(PAInfo, title) == HostLayout::InfoTitle, "layout");
static_assert(sizeof(PAInfo::title) == HostLayout::InfoTitleSize, "layout");
static_assert(offsetof(PAInfo, content) == HostLayout::InfoContent, "layout");
static_assert(sizeof(PAInfo::content) == HostLayout::InfoContentSize, "layout");
// The integer fields are compared by offset only, the two texts by offset and size.
static_assert(sizeof(PaCommand) == HostLayout::CommandSize, "PaCommand");
static_assert(offsetof(PaCommand, marker) == HostLayout::CommandMarker, "layout");
static_assert(offsetof(PaCommand, type) == HostLayout::CommandType, "layout");
static_assert(offsetof(PaCommand, playCount) == HostLayout::CommandPlayCount, "layout");
static_assert(offsetof(PaCommand, value) == HostLayout::CommandValue, "layout");
static_assert(offsetof(PaCommand, zoneBits) == HostLayout::CommandZoneBits, "layout");
static_assert(offsetof(PaCommand, stationHex) == HostLayout::CommandStationHex, "layout");
static_assert(sizeof(PaCommand::stationHex) == HostLayout::CommandStationHexSize, "layout");
static_assert(offsetof(PaCommand, text) == HostLayout::CommandText, "layout");
static_assert(sizeof(PaCommand::text) == HostLayout::CommandTextSize, "layout");
// HostBlocks::placement clears and fills a local WindowPlacement by these numbers, so a larger
// constant would write past it.
static_assert(sizeof(WindowPlacement) == HostLayout::PlacementSize, "WindowPlacement");
static_assert(offsetof(WindowPlacement, key) == HostLayout::PlacementKey, "layout");
static_assert(offsetof(WindowPlacement, x) == HostLayout::PlacementX, "layout");
static_assert(offsetof(WindowPlacement, y) == HostLayout::PlacementY, "layout");
static_assert(offsetof(WindowPlacement, width) == HostLayout::PlacementWidth, "layout");
static_assert(offsetof(WindowPlacement, height) == HostLayout::PlacementHeight, "layout");
// For these two types just the total size is compared, not the place of their fields.
static_assert(sizeof(StatusRecord) == HostLayout::StatusSize, "StatusRecord");
static_assert(sizeof(SelectionMask) == HostLayout::MaskSize, "SelectionMask");
static_assert(HostLayout::MaskZoneByte == PA_SELECTION_MASK_ZONE_BYTE, "layout");
// The loop limits must equal the limits of the interface header, or the host could write more or
// fewer records than the header allows for.
static_assert(HostLayout::MaxStations == PA_MAX_STATIONS, "layout");
static_assert(HostLayout::MaxZones == PA_MAX_ZONES, "layout");
static_assert(HostLayout::MaxTextMessages == PA_MAX_TEXT_MESSAGES, "layout");

#endif // PAHOST_HOSTLAYOUT_H
