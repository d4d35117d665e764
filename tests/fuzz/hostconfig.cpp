/*
 * Builds one random host by writing raw bytes at the interface offsets of a station, a zone and an
 * audio block, with its choices drawn from an Entropy source. The constructor takes three zeroed
 * blocks from a pool, fills them, and puts the handles of registered catalogue arrays and
 * functions into their slots. It then reads the finished bytes back to work out the masks, station
 * numbers and messages a panel should arrive at; catalogue ids and set functions are noted during
 * writing. The destructor unregisters the handles and offers the blocks to the pool.
 */
#include "hostconfig.h"

#include "entropy.h"
#include "gbcheck.h"
#include "tests/hostoffsets.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace HostOffsets;

namespace {

// Runs of neighbours such as 63, 64, 65 put a value on each side of a step, so that a comparison
// off by one shows; the signed extremes exercise overflow.
const int32_t edgeValues[] = {INT_MIN, INT_MIN + 1, -1000, -2,          -1,     0,   1,   2,   7,
                              8,       9,           63,    64,          65,     100, 127, 128, 139,
                              140,     141,         255,   256,         257,    507, 508, 509, 999,
                              1000,    65535,       65536, INT_MAX - 1, INT_MAX};

int32_t edge(Entropy &e)
{
    return edgeValues[e.below(sizeof edgeValues / sizeof edgeValues[0])];
}

// Mostly lo..hi; wild inputs also reach the edges and the whole range.
int32_t number(Entropy &e, bool wild, int32_t lo, int32_t hi)
{
    // Of the four wild kinds, 1 gives an edge value, 2 any 32 bits, and 0 and 3 the range.
    // Otherwise kind 1 of sixteen still gives an edge, so a result may lie outside lo..hi in both
    // modes.
    const uint32_t kind = e.below(wild ? 4 : 16);
    if (kind == 1)
        return edge(e);
    if (kind == 2 && wild)
        return int32_t(e.bits32());
    return e.between(lo, hi);
}

void putInt(std::vector<unsigned char> &block, int offset, int32_t value)
{
    // Copied as bytes because the offset need not be aligned for an int; offset + 4 must not pass
    // the end of the block.
    std::memcpy(block.data() + offset, &value, 4);
}

int32_t intAt(const std::vector<unsigned char> &block, int offset)
{
    int32_t value;
    std::memcpy(&value, block.data() + offset, 4);
    return value;
}

// Fills a text from a few choices: its kind, its length and a seed for its
// bytes, so that a long text costs a fuzz input three or four bytes.
class TextBytes
{
public:
    // A state of 0 would make below yield nothing but zeros; the added constant moves seed 0 away
    // from it. The odd multiplier keeps different seeds different.
    explicit TextBytes(uint32_t seed)
        : state(seed * 2654435761u + 0x9e3779b9u)
    { }
    uint32_t below(uint32_t n)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return n ? state % n : state;
    }

private:
    uint32_t state;
};

// Writes a text into the character field of size bytes at field, the rest
// of the field zero: never a NUL inside the text; it may fill the whole field,
// and wild texts need not be GB18030. long texts (more than a few characters)
// are kept 1 in longOneIn.
void writeText(Entropy &e, bool wild, int longOneIn, char *field, int size)
{
    std::memset(field, 0, size_t(size));
    if (size < 2)
        return;
    uint32_t kind = e.below(wild ? 9 : 4);
    // Kinds 5 to 8, reached only by wild texts, become short Chinese text except 1 time in
    // longOneIn. The other kinds draw nothing here.
    if (kind >= 5 && longOneIn > 1 && !e.oneIn(uint32_t(longOneIn)))
        kind = 1;
    // The kinds bounded by room leave at least one zero byte as terminator; those that run to size
    // or length may leave none.
    const int room = size - 1;
    const int length = int(e.below(uint32_t(size))) + 1;
    // The size is part of the seed, so the same choice gives different bytes in fields of
    // different sizes.
    TextBytes r(e.below(256) + uint32_t(size) * 256);
    char *p = field;
    int n = 0;
    const auto chinese = [&] {
        // Lead b0..f7 and second byte a1..fe, both within the two-byte ranges that GbCheck::valid
        // accepts.
        p[n++] = char(0xb0 + r.below(0x48));
        p[n++] = char(0xa1 + r.below(0x5e));
    };
    switch (kind) {
    case 0: // ASCII
        while (n < std::min(room, 1 + length % 12))
            p[n++] = char('A' + r.below(26));
        break;
    case 1: // Chinese, two bytes a character
    case 2:
        for (int c = 1 + length % 8; c > 0 && n + 2 <= room; --c)
            chinese();
        break;
    case 3: // empty
        break;
    case 4: // four-byte characters
        for (int c = 1 + length % 6; c > 0 && n + 4 <= room; --c) {
            p[n++] = char(0x81 + r.below(4));
            p[n++] = char(0x30 + r.below(10));
            p[n++] = char(0x81 + r.below(0x7e));
            p[n++] = char(0x30 + r.below(10));
        }
        break;
    case 5: // the whole field, no terminator
        // With an odd size a lone lead byte takes the last place: size 5 holds two characters and
        // half of a third.
        while (n + 2 <= size)
            chinese();
        if (n < size)
            p[n++] = char(0xb0 + r.below(0x48));
        break;
    case 6: // bytes that are not GB18030
        while (n < std::min(room, 1 + length % 16))
            p[n++] = char(0x80 + r.below(0x80));
        break;
    case 7: // any bytes but NUL, up to the whole field
        while (n < length)
            p[n++] = char(1 + r.below(255));
        break;
    default: // a lead byte cut off at the end of the field
        while (n < size - 1)
            p[n++] = char('a' + r.below(26));
        // No NUL follows this byte, so a reader that takes two bytes for every lead byte would
        // step past the field.
        p[n++] = char(0x81 + r.below(0x7e));
        break;
    }
}

void putText(std::vector<unsigned char> &block, int offset, int size, const char *text)
{
    std::memset(block.data() + offset, 0, size_t(size));
    // A text as long as the field, or longer, is cut to fit and has no terminator.
    std::memcpy(block.data() + offset, text, std::min(size_t(size), std::strlen(text)));
}

QByteArray fieldAt(const std::vector<unsigned char> &block, int offset, int size)
{
    return GbCheck::field(reinterpret_cast<const char *>(block.data()) + offset, size, nullptr);
}

// Blocks of configurations gone, kept for the next: a fuzzer makes thousands
// a second, and fresh memory for each costs more than clearing it.
std::vector<std::vector<unsigned char>> &spareBlocks()
{
    static std::vector<std::vector<unsigned char>> spare;
    return spare;
}

void takeBlock(std::vector<unsigned char> &block, int size)
{
    std::vector<std::vector<unsigned char>> &spare = spareBlocks();
    for (size_t i = 0; i < spare.size(); ++i) {
        // Only an exact size will do, because the writers address the whole block. After the swap
        // the spare entry holds the caller's former vector, which erase drops.
        if (spare[i].size() == size_t(size)) {
            block.swap(spare[i]);
            spare.erase(spare.begin() + long(i));
            std::memset(block.data(), 0, block.size());
            return;
        }
    }
    block.assign(size_t(size), 0);
}

void giveBack(std::vector<unsigned char> &block)
{
    // With 32 spares already kept, the vector is not moved and frees its memory with its owner.
    if (spareBlocks().size() < 32)
        spareBlocks().push_back(std::move(block));
}

} // namespace

HostConfig::HostConfig(Entropy &entropy, const HostPointerCalls &exports, bool wild,
                       const void *const functions[5], int fullListsOneIn)
    : exports(exports)
    , fullListsOneIn(std::max(1, fullListsOneIn))
{
    // The blocks must exist before the writers run, and deriveFacts comes last because it reads
    // what they left. The writers draw in this order, so swapping them or adding a draw changes
    // the host that a saved input replays.
    takeBlock(stationBlock, StationBlockSize);
    takeBlock(zoneBlock, ZoneBlockSize);
    takeBlock(audioBlock, AudioBlockSize);
    writeStations(entropy, wild);
    writeZones(entropy, wild);
    writeAudio(entropy, wild);
    writeFunctions(entropy, wild, functions);
    deriveFacts();
}

HostConfig::~HostConfig()
{
    // Handles go first: some refer to the catalogue arrays, which are freed only after this body
    // has ended.
    for (int32_t handle : qAsConst(handles))
        exports.unregisterPointer(handle);
    giveBack(stationBlock);
    giveBack(zoneBlock);
    giveBack(audioBlock);
}

int32_t HostConfig::slotFor(const void *pointer)
{
    const int32_t handle = exports.registerPointer(pointer);
    // Only a handle that was issued is remembered; with 0 there is nothing to unregister.
    if (handle)
        handles.append(handle);
    return handle;
}

int HostConfig::broadcastSeconds() const
{
    return intAt(stationBlock, BroadcastSecondsAt);
}

int HostConfig::stationCountField() const
{
    return intAt(stationBlock, StationCountAt);
}

void HostConfig::text(Entropy &e, bool wild, std::vector<unsigned char> &block, int offset,
                      int size)
{
    writeText(e, wild, fullListsOneIn, reinterpret_cast<char *>(block.data()) + offset, size);
}

int32_t HostConfig::listCount(Entropy &e, bool wild, int32_t usual)
{
    // With usual 12, a drawn 508 becomes 508 % 13 = 1 unless the 1 in fullListsOneIn chance keeps
    // it. Negative counts stay as they are, since they add no records of their own.
    const int32_t count = number(e, wild, 0, usual);
    // Long lists cost a fuzz input much of its time: only some keep them.
    if (fullListsOneIn > 1 && (count < 0 || count > usual) && !e.oneIn(uint32_t(fullListsOneIn)))
        return count < 0 ? count : count % (usual + 1);
    return count;
}

void HostConfig::writeStations(Entropy &e, bool wild)
{
    const int32_t count = listCount(e, wild, 12);
    putInt(stationBlock, StationCountAt, count);
    putInt(stationBlock, ButtonCloseSecondsAt, number(e, wild, 0, 5));
    static const int32_t refresh[] = {0, 1, 10, 100, 1000};
    putInt(stationBlock, UiRefreshMsAt, e.oneIn(wild ? 4 : 16) ? edge(e) : refresh[e.below(5)]);
    putInt(stationBlock, BroadcastSecondsAt, number(e, wild, -1, 4));

    // The records behind the count are written too: a panel must not read them.
    const int written =
            e.oneIn(4 * fullListsOneIn) ? StationCapacity : std::clamp(count, 0, StationCapacity);
    // When this is false, which takes a wild host, each station number is drawn, so duplicates, 0
    // and negatives can occur. Otherwise records count up from 1, with 1 in 16 drawn instead.
    const bool numbered = !wild || e.oneIn(2);
    for (int i = 0; i < written; ++i) {
        const int at = StationsAt + i * StationRecordSize;
        static const char *const groups[] = {"G1", "G2", "G1"};
        if (e.oneIn(wild ? 4 : 32))
            text(e, wild, stationBlock, at + StationGroupNoAt, GroupNoSize);
        else
            putText(stationBlock, at + StationGroupNoAt, GroupNoSize, groups[e.below(3)]);
        text(e, wild, stationBlock, at + StationNameAt, StationNameSize);
        putInt(stationBlock, at + StationNoAt,
               numbered && !e.oneIn(16) ? i + 1 : number(e, wild, -1, 70));
    }
}

void HostConfig::writeZones(Entropy &e, bool wild)
{
    putInt(zoneBlock, ZoneCountAt, number(e, wild, 0, 8));
    // Zones are numbered from 0 in one host out of three, else from 1. Every record is filled
    // whatever the count, because deriveFacts takes the byte mask from all of them.
    const int base = e.oneIn(3) ? 0 : 1;
    for (int k = 0; k < ZoneCapacity; ++k) {
        const int at = ZonesAt + k * ZoneRecordSize;
        if (wild && e.oneIn(4)) {
            TextBytes r(e.below(256));
            for (int i = 0; i < ZoneReservedSize; ++i)
                zoneBlock[size_t(at + ZoneReservedAt + i)] =
                        static_cast<unsigned char>(r.below(256));
        }
        text(e, wild, zoneBlock, at + ZoneNameAt, ZoneNameSize);
        putInt(zoneBlock, at + ZoneNoAt,
               e.oneIn(wild ? 3 : 12) ? number(e, true, -1, 10) : k + base);
    }
}

void HostConfig::writeAudio(Entropy &e, bool wild)
{
    putInt(audioBlock, StationLockAt, e.oneIn(wild ? 8 : 64) ? edge(e) : int32_t(e.below(2)));
    // G3 is none of the fixed station groups, so a locked panel can be left without a station of
    // its own group.
    static const char *const groups[] = {"G1", "G2", "G1", "G3"};
    if (e.oneIn(wild ? 4 : 32))
        text(e, wild, audioBlock, AudioGroupNoAt, GroupNoSize);
    else
        putText(audioBlock, AudioGroupNoAt, GroupNoSize, groups[e.below(4)]);

    const int32_t count = listCount(e, wild, 6);
    putInt(audioBlock, TextMessageCountAt, count);
    // Now and then every record is filled, so that a panel reading beyond the count meets text
    // instead of zeros.
    const int written = e.oneIn(8 * fullListsOneIn) ? TextMessageCapacity
                                                    : std::clamp(count, 0, TextMessageCapacity);
    for (int i = 0; i < written; ++i) {
        const int at = TextMessagesAt + i * PAInfoSize;
        putInt(audioBlock, at + PAInfoIdAt, e.oneIn(wild ? 3 : 16) ? number(e, true, 0, 8) : i + 1);
        if (e.oneIn(4)) {
            TextBytes r(e.below(256) + uint32_t(i) * 256);
            for (int b = 0; b < PAInfoReservedSize; ++b)
                audioBlock[size_t(at + PAInfoReservedAt + b)] =
                        static_cast<unsigned char>(r.below(256));
        }
        text(e, wild, audioBlock, at + PAInfoTitleAt, PAInfoTitleSize);
        text(e, wild, audioBlock, at + PAInfoContentAt, PAInfoContentSize);
    }
    writeCatalogue(e, wild, PreRecordCountAt, PreRecordItemsAt, preItems, preIds);
    writeCatalogue(e, wild, BgMusicCountAt, BgMusicItemsAt, bgItems, bgIds);
}

void HostConfig::writeCatalogue(Entropy &e, bool wild, int countAt, int slotAt,
                                std::vector<unsigned char> &items, QList<int> &ids)
{
    const int32_t count = listCount(e, wild, 5);
    // Written even when no array follows, so a positive count can stand beside a null slot.
    putInt(audioBlock, countAt, count);
    // A host has an array of as many items as it says, or none.
    const bool hasArray = count > 0 && count <= 300 && !e.oneIn(wild ? 8 : 32);
    if (!hasArray) {
        putInt(audioBlock, slotAt, 0);
        return;
    }
    // Sized once, before slotFor registers the address: growing items later could move the array
    // and leave the handle pointing at freed memory.
    items.assign(size_t(count) * AudioItemSize, 0);
    for (int i = 0; i < count; ++i) {
        const int at = i * AudioItemSize;
        // The usual ids 100, 101 and so on are distinct; drawn ones may repeat or be negative.
        const int32_t id = e.oneIn(wild ? 2 : 8) ? number(e, true, 0, 50) : 100 + i;
        putInt(items, at, id);
        text(e, wild, items, at + AudioItemNameAt, AudioItemNameSize);
        ids.append(id);
    }
    putInt(audioBlock, slotAt, slotFor(items.data()));
}

void HostConfig::writeFunctions(Entropy &e, bool wild, const void *const functions[5])
{
    static const int slots[5] = {StartCommandAt, StopCommandAt, TextAddedAt, TextModifiedAt,
                                 TextDeletedAt};
    for (int i = 0; i < 5; ++i) {
        const uint32_t kind = e.below(wild ? 10 : 40);
        int32_t handle = 0;
        if (kind == 1 && sizeof(void *) == 8)
            handle = 0x7ffffff0; // a handle nobody issued reads as null
        else if (kind != 0)
            handle = slotFor(functions[i]);
        // Kind 0 leaves the slot null and, with 8-byte pointers, kind 1 stores the unissued
        // handle; both count as not set. With other pointer sizes kind 1 registers the function
        // like the higher kinds.
        functionSet[i] = kind > 1 || (kind == 1 && sizeof(void *) != 8);
        putInt(stationBlock, slots[i], handle);
    }
}

void HostConfig::deriveFacts()
{
    const int zoneCount = intAt(zoneBlock, ZoneCountAt);
    const int shown = std::clamp(zoneCount, 0, ZoneCapacity);
    // One bit for each visible zone: a count of 3 gives binary 111, and a count of 0 or less gives
    // 0.
    zoneBoxMask = (1 << shown) - 1;
    const bool fromZero = zoneCount > 0 && intAt(zoneBlock, ZonesAt + ZoneNoAt) == 0;
    for (int k = 0; k < ZoneCapacity; ++k) {
        const int64_t zoneNo = intAt(zoneBlock, ZonesAt + k * ZoneRecordSize + ZoneNoAt);
        // A first record numbered 0 makes the numbering zero-based: zone 3 is then bit 3,
        // otherwise bit 2. The 64-bit type keeps INT_MIN - 1 from overflowing.
        const int64_t bit = fromZero ? zoneNo : zoneNo - 1;
        if (bit >= 0 && bit <= 7)
            zoneByteBits |= 1 << bit;
    }

    const int stationCount = std::clamp(intAt(stationBlock, StationCountAt), 0, StationCapacity);
    for (int i = 0; i < stationCount; ++i) {
        const int no = intAt(stationBlock, StationsAt + i * StationRecordSize + StationNoAt);
        if (no >= 1 && no <= MaxNamedStation)
            stationNumbers.insert(no);
    }

    stationLocked = intAt(audioBlock, StationLockAt) == 1;
    if (stationLocked) {
        const QByteArray group = fieldAt(audioBlock, AudioGroupNoAt, GroupNoSize);
        bool hit = false;
        // Searched from the end, so the last record of the group wins: with groups G1, G2, G1 and
        // own group G1, the third record gives the number.
        for (int i = stationCount - 1; i >= 0; --i) {
            const int at = StationsAt + i * StationRecordSize;
            if (fieldAt(stationBlock, at + StationGroupNoAt, GroupNoSize) == group) {
                hit = true;
                ownNumber = intAt(stationBlock, at + StationNoAt);
                break;
            }
        }
        // The name counts as found even if its number is below 1 and the first record's number
        // replaces it. With no stations the number stays 0.
        ownNamed = hit;
        if ((!hit || ownNumber < 1) && stationCount > 0)
            ownNumber = intAt(stationBlock, StationsAt + StationNoAt);
    }

    const int messageCount =
            std::clamp(intAt(audioBlock, TextMessageCountAt), 0, TextMessageCapacity);
    // Each entry copies its whole record, unlike the views from fieldAt, so it does not depend on
    // the block.
    for (int i = 0; i < messageCount; ++i)
        messages.append(QByteArray(reinterpret_cast<const char *>(audioBlock.data())
                                           + TextMessagesAt + i * PAInfoSize,
                                   PAInfoSize));
}
