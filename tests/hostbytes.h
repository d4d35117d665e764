#ifndef PAPANEL_TESTS_HOSTBYTES_H
#define PAPANEL_TESTS_HOSTBYTES_H

// Reading and writing the host's raw blocks and records, for the tests that
// play the host without the library's structures.

#include "tests/hostoffsets.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QtTest>

#include <cstdint>
#include <cstring>
#include <vector>

namespace HostBytes {

inline void putInt(std::vector<unsigned char> &block, int offset, int32_t value)
{
    QVERIFY(offset >= 0 && size_t(offset) + 4 <= block.size());
    std::memcpy(block.data() + offset, &value, 4);
}

inline void putText(std::vector<unsigned char> &block, int offset, const QByteArray &text)
{
    QVERIFY(offset >= 0 && size_t(offset) + size_t(text.size()) <= block.size());
    std::memcpy(block.data() + offset, text.constData(), size_t(text.size()));
}

// The little-endian int32 at offset, or 0 outside the bytes.
inline int32_t intAt(const QByteArray &bytes, int offset)
{
    int32_t value = 0;
    if (offset >= 0 && offset + 4 <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

// The bytes as the record an export's parameter declares: the host hands its
// raw bytes over as they are.
template<typename Record> const Record *asRecord(const std::vector<unsigned char> &bytes)
{
    return reinterpret_cast<const Record *>(bytes.data());
}

// A WindowPlacement record.
inline std::vector<unsigned char> placement(int32_t key, int32_t x, int32_t y, int32_t width,
                                            int32_t height)
{
    using namespace HostOffsets;
    std::vector<unsigned char> bytes(PlacementSize);
    putInt(bytes, PlacementKeyAt, key);
    putInt(bytes, PlacementXAt, x);
    putInt(bytes, PlacementYAt, y);
    putInt(bytes, PlacementWidthAt, width);
    putInt(bytes, PlacementHeightAt, height);
    return bytes;
}

// Station record index of a StationConfigBlock.
inline void putStation(std::vector<unsigned char> &stations, int index, const QByteArray &groupNo,
                       const QByteArray &name, int32_t number)
{
    using namespace HostOffsets;
    const int at = StationsAt + index * StationRecordSize;
    putText(stations, at + StationGroupNoAt, groupNo);
    putText(stations, at + StationNameAt, name);
    putInt(stations, at + StationNoAt, number);
}

// Zone record index of a ZoneConfigBlock.
inline void putZone(std::vector<unsigned char> &zones, int index, const QByteArray &name,
                    int32_t number)
{
    using namespace HostOffsets;
    const int at = ZonesAt + index * ZoneRecordSize;
    putText(zones, at + ZoneNameAt, name);
    putInt(zones, at + ZoneNoAt, number);
}

// A catalogue in host memory: AudioItem records of an id and a name each.
inline std::vector<unsigned char> catalogue(const QList<QPair<int, QByteArray>> &items)
{
    using namespace HostOffsets;
    std::vector<unsigned char> bytes(size_t(items.size()) * AudioItemSize);
    for (int i = 0; i < items.size(); ++i) {
        putInt(bytes, i * AudioItemSize + AudioItemIdAt, items.at(i).first);
        putText(bytes, i * AudioItemSize + AudioItemNameAt, items.at(i).second);
    }
    return bytes;
}

// The three blocks of a panel fixed to its own station "Station 1" (number
// 1, group "G1") with zoneCount zones "Zone 1", "Zone 2", ...; startCommand
// and stopCommand are the host's registered function pointers.
struct OwnStationBlocks
{
    std::vector<unsigned char> stations = std::vector<unsigned char>(HostOffsets::StationBlockSize);
    std::vector<unsigned char> zones = std::vector<unsigned char>(HostOffsets::ZoneBlockSize);
    std::vector<unsigned char> audio = std::vector<unsigned char>(HostOffsets::AudioBlockSize);

    OwnStationBlocks(int32_t startCommand, int32_t stopCommand, int zoneCount = 2,
                     int broadcastSeconds = 30, int uiRefreshMs = 200)
    {
        using namespace HostOffsets;
        putInt(stations, StationCountAt, 1);
        putInt(stations, UiRefreshMsAt, uiRefreshMs);
        putInt(stations, BroadcastSecondsAt, broadcastSeconds);
        putStation(stations, 0, "G1", "Station 1", 1);
        putInt(stations, StartCommandAt, startCommand);
        putInt(stations, StopCommandAt, stopCommand);
        putInt(zones, ZoneCountAt, zoneCount);
        for (int i = 0; i < zoneCount; ++i)
            putZone(zones, i, QByteArray("Zone ") + QByteArray::number(i + 1), i + 1);
        putInt(audio, StationLockAt, 1);
        putText(audio, AudioGroupNoAt, "G1");
    }
};

} // namespace HostBytes

#endif // PAPANEL_TESTS_HOSTBYTES_H
