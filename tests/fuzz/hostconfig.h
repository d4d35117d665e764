#ifndef PAPANEL_TESTS_FUZZ_HOSTCONFIG_H
#define PAPANEL_TESTS_FUZZ_HOSTCONFIG_H

#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QList>
#include <QSet>

#include <cstdint>
#include <vector>

class Entropy;

// The two handle calls of the library a host fills its pointer slots with.
struct HostPointerCalls
{
    PaRegisterHostPointerFn registerPointer = nullptr;
    PaUnregisterHostPointerFn unregisterPointer = nullptr;
};

// The three configuration blocks of one random host, written as raw bytes at
// the interface offsets, with the catalogue arrays and function handles they
// refer to, and what the host knows from having written them.
class HostConfig
{
public:
    // wild: every count, number and text drawn from the whole range (what a
    // fuzz input does); otherwise mostly the values a real station would have.
    // functions: the five host functions in the order of their slots.
    // fullListsOneIn: stations and messages beyond the usual few, and records
    // written beyond the counts, 1 in n of the configurations that draw them
    // (a fuzzer of thousands of inputs a second keeps them rarer).
    HostConfig(Entropy &entropy, const HostPointerCalls &exports, bool wild,
               const void *const functions[5], int fullListsOneIn = 1);
    ~HostConfig();
    HostConfig(const HostConfig &) = delete;
    HostConfig &operator=(const HostConfig &) = delete;

    const unsigned char *stations() const { return stationBlock.data(); }
    const unsigned char *zones() const { return zoneBlock.data(); }
    const unsigned char *audio() const { return audioBlock.data(); }

    // Both command functions are set: the host sees every start and stop.
    bool commandsSeen() const { return functionSet[0] && functionSet[1]; }
    bool functionIsSet(int slot) const { return functionSet[slot]; }
    // All three text message functions are set: the host can follow the list.
    bool messagesSeen() const { return functionSet[2] && functionSet[3] && functionSet[4]; }

    // The panel's view of the blocks, as the host derives it from its own bytes.
    int visibleZoneMask() const { return zoneBoxMask; } // zoneBits of a command
    int zoneByteMask() const { return zoneByteBits; } // byte 8 of the mask
    const QSet<int> &selectableStations() const { return stationNumbers; }
    bool locked() const { return stationLocked; }
    // Own station of a locked panel: its name was found (or not), its number.
    bool ownStationNamed() const { return ownNamed; }
    int ownStation() const { return ownNumber; }
    int broadcastSeconds() const;
    const QList<int> &preRecordIds() const { return preIds; }
    const QList<int> &bgMusicIds() const { return bgIds; }
    // The text messages the panel starts with, 1,552 bytes each.
    const QList<QByteArray> &initialMessages() const { return messages; }
    int stationCountField() const;

private:
    void writeStations(Entropy &e, bool wild);
    void writeZones(Entropy &e, bool wild);
    void writeAudio(Entropy &e, bool wild);
    void writeCatalogue(Entropy &e, bool wild, int countAt, int slotAt,
                        std::vector<unsigned char> &items, QList<int> &ids);
    void writeFunctions(Entropy &e, bool wild, const void *const functions[5]);
    void deriveFacts();
    int32_t listCount(Entropy &e, bool wild, int32_t usual);
    void text(Entropy &e, bool wild, std::vector<unsigned char> &block, int offset, int size);
    int32_t slotFor(const void *pointer);

    HostPointerCalls exports;
    int fullListsOneIn = 1;
    std::vector<unsigned char> stationBlock;
    std::vector<unsigned char> zoneBlock;
    std::vector<unsigned char> audioBlock;
    std::vector<unsigned char> preItems;
    std::vector<unsigned char> bgItems;
    QList<int32_t> handles;
    bool functionSet[5] = {false, false, false, false, false};

    int zoneBoxMask = 0;
    int zoneByteBits = 0;
    QSet<int> stationNumbers;
    bool stationLocked = false;
    bool ownNamed = false;
    int ownNumber = 0;
    QList<int> preIds;
    QList<int> bgIds;
    QList<QByteArray> messages;
};

#endif // PAPANEL_TESTS_FUZZ_HOSTCONFIG_H
