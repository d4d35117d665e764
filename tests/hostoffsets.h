#ifndef PAPANEL_TESTS_HOSTOFFSETS_H
#define PAPANEL_TESTS_HOSTOFFSETS_H

// Sizes and offsets of the host's interface, written out independently of the
// library's own structures, for the tests that play the host with raw bytes.
namespace HostOffsets {

constexpr int StationBlockSize = 89028;
constexpr int StationCountAt = 0;
constexpr int ButtonCloseSecondsAt = 28;
constexpr int UiRefreshMsAt = 32;
constexpr int BroadcastSecondsAt = 36;
constexpr int StationsAt = 40;
constexpr int StationRecordSize = 124;
constexpr int StationGroupNoAt = 0;
constexpr int GroupNoSize = 40;
constexpr int StationNameAt = 40;
constexpr int StationNameSize = 80;
constexpr int StationNoAt = 120;
constexpr int StartCommandAt = 88996;
constexpr int StopCommandAt = 89000;
constexpr int TextAddedAt = 89012;
constexpr int TextModifiedAt = 89016;
constexpr int TextDeletedAt = 89020;

constexpr int ZoneBlockSize = 676;
constexpr int ZoneCountAt = 0;
constexpr int ZonesAt = 4;
constexpr int ZoneRecordSize = 84;
constexpr int ZoneNameAt = 40;
constexpr int ZoneNameSize = 40;
constexpr int ZoneNoAt = 80;

constexpr int AudioBlockSize = 218172;
constexpr int TextMessageCountAt = 0;
constexpr int StationLockAt = 4;
constexpr int AudioGroupNoAt = 8;
constexpr int TextMessagesAt = 48;
constexpr int PAInfoSize = 1552;
constexpr int PAInfoReservedAt = 4;
constexpr int PAInfoReservedSize = 24;
constexpr int PAInfoTitleAt = 28;
constexpr int PAInfoTitleSize = 250;
constexpr int PAInfoContentAt = 278;
constexpr int PAInfoContentSize = 1274;
constexpr int TextMessageCapacity = 140;
constexpr int PreRecordCountAt = 218156;
constexpr int PreRecordItemsAt = 218160;
constexpr int BgMusicCountAt = 218164;
constexpr int BgMusicItemsAt = 218168;

constexpr int AudioItemSize = 60;
constexpr int AudioItemNameAt = 4;
constexpr int AudioItemNameSize = 56;

constexpr int CommandSize = 548;
constexpr int CommandMarkerAt = 4;
constexpr int CommandTypeAt = 8;
constexpr int CommandPlayCountAt = 16;
constexpr int CommandValueAt = 24;
constexpr int CommandZoneBitsAt = 28;
constexpr int CommandStationHexAt = 164;
constexpr int CommandStationHexSize = 128;
constexpr int CommandTextAt = 292;
constexpr int CommandTextSize = 256;
constexpr int CommandReserved12At = 12;
constexpr int CommandReserved20At = 20;
constexpr int CommandReserved32At = 32;
constexpr int CommandReserved32Size = 132;
constexpr int MaskSize = 10;
constexpr int MaskZoneByte = 8;

constexpr int PlacementSize = 20;
constexpr int StatusSize = 256;

} // namespace HostOffsets

#endif // PAPANEL_TESTS_HOSTOFFSETS_H
