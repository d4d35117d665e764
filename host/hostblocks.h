#ifndef PAHOST_HOSTBLOCKS_H
#define PAHOST_HOSTBLOCKS_H

#include <papanel/hostinterface.h>

#include <cstdint>
#include <memory>
#include <vector>

class StationConfig;

// The three host blocks and the two audio catalogues, built from a station
// configuration. Every field is written at its interface offset; the pointer
// slots hold handles from the library's RegisterHostPointer, released again
// when the blocks go. Without a RegisterHostPointer (null), a 32-bit host puts
// the pointers themselves into the slots, as the original hosts do; a 64-bit
// one cannot, and leaves the slots null.
class HostBlocks
{
public:
    struct Functions
    {
        CommandCallback startCommand = nullptr;
        CommandCallback stopCommand = nullptr;
        TextMessageCallback textMessageAdded = nullptr;
        TextMessageCallback textMessageModified = nullptr;
        TextMessageCallback textMessageDeleted = nullptr;
    };
    using RegisterPointer = PaRegisterHostPointerFn;
    using UnregisterPointer = PaUnregisterHostPointerFn;

    HostBlocks(RegisterPointer registerPointer, UnregisterPointer unregisterPointer);
    ~HostBlocks();
    HostBlocks(const HostBlocks &) = delete;
    HostBlocks &operator=(const HostBlocks &) = delete;

    // Fills the blocks anew; handles of an earlier build are released.
    void build(const StationConfig &config, const Functions &functions);

    // The placement of the panel in the host window key.
    static WindowPlacement placement(int32_t key, int32_t x, int32_t y, int32_t width,
                                     int32_t height);

    const StationConfigBlock *stationBlock() const { return m_stations.get(); }
    const ZoneConfigBlock *zoneBlock() const { return m_zones.get(); }
    const AudioConfigBlock *audioBlock() const { return m_audio.get(); }
    const std::vector<AudioItem> &preRecordItems() const { return m_preRecord; }
    const std::vector<AudioItem> &bgMusicItems() const { return m_bgMusic; }

private:
    int32_t handleFor(const void *pointer);
    void releaseHandles();

    RegisterPointer m_register;
    UnregisterPointer m_unregister;
    std::unique_ptr<StationConfigBlock> m_stations;
    std::unique_ptr<ZoneConfigBlock> m_zones;
    std::unique_ptr<AudioConfigBlock> m_audio;
    std::vector<AudioItem> m_preRecord;
    std::vector<AudioItem> m_bgMusic;
    std::vector<int32_t> m_handles;
};

#endif // PAHOST_HOSTBLOCKS_H
