/*
 * Turns a station configuration into the three memory blocks and two audio catalogues that the
 * plug-in reads. build clears the blocks and writes each value through HostLayout at its byte
 * offset. It passes the callback and catalogue addresses through handleFor, so that the 32-bit
 * slots can refer to them. The handles collect in m_handles until releaseHandles gives them back,
 * at the start of the next build and on destruction. The blocks are rewritten in place and keep
 * their addresses for the object's life, while the catalogue storage can move with each build.
 */
#include "host/hostblocks.h"

#include "host/hostlayout.h"
#include "host/stationconfig.h"

#include <cstring>

namespace {

// Lets handleFor take both callback types as one plain address. A null callback stays null, so its
// slot gets 0.
template<typename Function> const void *functionAddress(Function function)
{
    return reinterpret_cast<const void *>(function);
}

// Replaces the catalogue with one item for each entry. This can move the vector's storage, so a
// handle to the old items must be released before the call.
void fillCatalogue(const std::vector<StationConfig::AudioEntry> &entries,
                   std::vector<AudioItem> &items)
{
    items.assign(entries.size(), AudioItem());
    for (size_t i = 0; i < entries.size(); ++i) {
        void *item = &items[i];
        // With the item cleared first, a name of 56 bytes or more, which putText turns down,
        // leaves an empty name field.
        std::memset(item, 0, HostLayout::AudioItemSize);
        HostLayout::putInt32(item, HostLayout::AudioItemId, entries[i].id);
        HostLayout::putText(item, HostLayout::AudioItemName, HostLayout::AudioItemNameSize,
                            entries[i].nameGb);
    }
}

} // namespace

// Nothing is registered here: handles arise only in build.
HostBlocks::HostBlocks(RegisterPointer registerPointer, UnregisterPointer unregisterPointer)
    : m_register(registerPointer)
    , m_unregister(unregisterPointer)
    , m_stations(new StationConfigBlock())
    , m_zones(new ZoneConfigBlock())
    , m_audio(new AudioConfigBlock())
{ }

// The handles go back before the members are destroyed, while the catalogues they refer to still
// exist.
HostBlocks::~HostBlocks()
{
    releaseHandles();
}

// Gives the value for one 32-bit pointer slot. 0 stands for a null pointer and also for a
// registration that returned 0; build writes either into the slot as it is.
int32_t HostBlocks::handleFor(const void *pointer)
{
    if (!pointer)
        return 0;
#if PAPANEL_POINTERS_IN_SLOTS
    // The bare address is not added to m_handles, because nothing was registered that would have
    // to be released.
    if (!m_register)
        return int32_t(reinterpret_cast<uintptr_t>(pointer));
#else
    if (!m_register)
        return 0;
#endif
    const int32_t handle = m_register(pointer);
    // Only non-zero handles are remembered, so releaseHandles never passes 0 to m_unregister.
    if (handle != 0)
        m_handles.push_back(handle);
    return handle;
}

// Gives back each remembered handle once: the list is emptied afterwards, so a second call does
// nothing. Without an m_unregister the handles are only forgotten.
void HostBlocks::releaseHandles()
{
    if (m_unregister) {
        for (int32_t handle : m_handles)
            m_unregister(handle);
    }
    m_handles.clear();
}

void HostBlocks::build(const StationConfig &config, const Functions &functions)
{
    // This has to come first: the old handles refer to catalogue storage that fillCatalogue
    // replaces further down.
    releaseHandles();
    void *stations = m_stations.get();
    void *zones = m_zones.get();
    void *audio = m_audio.get();
    // Zeroing the whole blocks also clears the bytes between the named fields and the records left
    // over from a longer, earlier configuration. putText relies on it too: a text that does not
    // fit is not written, and its field then reads as empty.
    std::memset(stations, 0, HostLayout::StationBlockSize);
    std::memset(zones, 0, HostLayout::ZoneBlockSize);
    std::memset(audio, 0, HostLayout::AudioBlockSize);

    // StationConfigBlock. The configuration holds at most 64 stations.
    HostLayout::putInt32(stations, HostLayout::StationCount, int32_t(config.stations.size()));
    HostLayout::putInt32(stations, HostLayout::ButtonCloseSeconds, config.buttonCloseSeconds);
    HostLayout::putInt32(stations, HostLayout::UiRefreshMs, config.uiRefreshMs);
    HostLayout::putInt32(stations, HostLayout::BroadcastSeconds, config.broadcastSeconds);
    // The second condition keeps the writes within 64 records. The station at index 2 starts at 40
    // + 2 * 124 = 288, so its name goes to 328 and its number to 408.
    for (size_t i = 0; i < config.stations.size() && i < size_t(HostLayout::MaxStations); ++i) {
        const StationConfig::Station &s = config.stations[i];
        const size_t record = HostLayout::Stations + i * HostLayout::StationRecordSize;
        HostLayout::putText(stations, record + HostLayout::StationGroupNo,
                            HostLayout::StationGroupNoSize, s.groupNoGb);
        HostLayout::putText(stations, record + HostLayout::StationName, HostLayout::StationNameSize,
                            s.nameGb);
        HostLayout::putInt32(stations, record + HostLayout::StationNo, s.number);
    }
    HostLayout::putInt32(stations, HostLayout::StartCommand,
                         handleFor(functionAddress(functions.startCommand)));
    HostLayout::putInt32(stations, HostLayout::StopCommand,
                         handleFor(functionAddress(functions.stopCommand)));
    HostLayout::putInt32(stations, HostLayout::TextMessageAdded,
                         handleFor(functionAddress(functions.textMessageAdded)));
    HostLayout::putInt32(stations, HostLayout::TextMessageModified,
                         handleFor(functionAddress(functions.textMessageModified)));
    HostLayout::putInt32(stations, HostLayout::TextMessageDeleted,
                         handleFor(functionAddress(functions.textMessageDeleted)));

    // ZoneConfigBlock. At most 8 zones.
    HostLayout::putInt32(zones, HostLayout::ZoneCount, int32_t(config.zones.size()));
    // The zone at index 1 starts at 4 + 84 = 88, so its name goes to 128 and its number to 168.
    // The first 40 bytes of a record stay zero.
    for (size_t i = 0; i < config.zones.size() && i < size_t(HostLayout::MaxZones); ++i) {
        const size_t record = HostLayout::Zones + i * HostLayout::ZoneRecordSize;
        HostLayout::putText(zones, record + HostLayout::ZoneName, HostLayout::ZoneNameSize,
                            config.zones[i].nameGb);
        HostLayout::putInt32(zones, record + HostLayout::ZoneNo, config.zones[i].number);
    }

    // AudioConfigBlock. At most 140 messages.
    HostLayout::putInt32(audio, HostLayout::TextMessageCount, int32_t(config.textMessages.size()));
    HostLayout::putInt32(audio, HostLayout::StationLock, config.stationLock);
    HostLayout::putText(audio, HostLayout::AudioGroupNo, HostLayout::AudioGroupNoSize,
                        config.groupNoGb);
    // The message at index 1 starts at 48 + 1552 = 1600, with its title at 1628 and its content at
    // 1878.
    for (size_t i = 0; i < config.textMessages.size() && i < size_t(HostLayout::MaxTextMessages);
         ++i) {
        const StationConfig::TextMessage &m = config.textMessages[i];
        const size_t record = HostLayout::TextMessages + i * HostLayout::InfoSize;
        HostLayout::putInt32(audio, record + HostLayout::InfoId, m.id);
        HostLayout::putText(audio, record + HostLayout::InfoTitle, HostLayout::InfoTitleSize,
                            m.titleGb);
        HostLayout::putText(audio, record + HostLayout::InfoContent, HostLayout::InfoContentSize,
                            m.contentGb);
    }

    // Both catalogues are completed before their addresses are registered below, since filling a
    // vector can move its items.
    fillCatalogue(config.preRecorded, m_preRecord);
    fillCatalogue(config.backgroundMusic, m_bgMusic);
    HostLayout::putInt32(audio, HostLayout::PreRecordCount, int32_t(m_preRecord.size()));
    // data() of an empty vector need not be null, so the empty case is passed as null. The slot is
    // then 0, next to a count of 0.
    HostLayout::putInt32(audio, HostLayout::PreRecordItems,
                         handleFor(m_preRecord.empty() ? nullptr : m_preRecord.data()));
    HostLayout::putInt32(audio, HostLayout::BgMusicCount, int32_t(m_bgMusic.size()));
    HostLayout::putInt32(audio, HostLayout::BgMusicItems,
                         handleFor(m_bgMusic.empty() ? nullptr : m_bgMusic.data()));
}

// Needs no instance and registers no handle; the record is returned by value. The five integers
// fill its 20 bytes completely.
WindowPlacement HostBlocks::placement(int32_t key, int32_t x, int32_t y, int32_t width,
                                      int32_t height)
{
    WindowPlacement placement;
    void *record = &placement;
    std::memset(record, 0, HostLayout::PlacementSize);
    HostLayout::putInt32(record, HostLayout::PlacementKey, key);
    HostLayout::putInt32(record, HostLayout::PlacementX, x);
    HostLayout::putInt32(record, HostLayout::PlacementY, y);
    HostLayout::putInt32(record, HostLayout::PlacementWidth, width);
    HostLayout::putInt32(record, HostLayout::PlacementHeight, height);
    return placement;
}
