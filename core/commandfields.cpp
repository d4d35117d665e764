/*
 * Converts station texts and zone numbers into the bytes of host records, keeping no state between
 * calls. A text from ownStationBits has the form setStationHex takes, which stationHexText packs
 * into digits; zoneBit's result, -1 included, can go straight into withZoneBit.
 */
#include "core/commandfields.h"

#include <algorithm>
#include <cstring>

QByteArray CommandFields::stationHexText(const QByteArray &bits, int maxDigits)
{
    QByteArray padded = bits;
    // The zeros go in front so that station 1 stays the last character: "10011" becomes "00010011"
    // and gives "13".
    if (padded.size() % 4)
        padded.prepend(QByteArray(4 - padded.size() % 4, '0'));
    const int groups = std::min(int(padded.size() / 4), maxDigits);
    QByteArray hex(groups, '0');
    static const char digits[] = "0123456789abcdef";
    for (int g = 0; g < groups; ++g) {
        // Group g counted from the right end of the text.
        const int start = padded.size() - 4 * (g + 1);
        int nibble = 0;
        for (int i = 0; i < 4; ++i)
            nibble = (nibble << 1) | (padded.at(start + i) == '1' ? 1 : 0);
        hex[groups - 1 - g] = digits[nibble];
    }
    return hex;
}

void CommandFields::setStationHex(PaCommand &command, const QByteArray &bits)
{
    const QByteArray hex = stationHexText(bits, int(sizeof command.stationHex) - 1);
    // Clearing first supplies the NUL, since hex is at least one byte shorter than the field;
    // empty bits leave it all zero.
    std::memset(command.stationHex, 0, sizeof command.stationHex);
    std::memcpy(command.stationHex, hex.constData(), size_t(hex.size()));
}

QByteArray CommandFields::ownStationBits(int stationNo)
{
    if (stationNo < 1 || stationNo > PA_MAX_STATION_NO)
        return QByteArray();
    QByteArray bits(stationNo, '0');
    bits[0] = '1';
    return bits;
}

int CommandFields::zoneBit(int zoneNo, bool numberedFromZero)
{
    // Wide arithmetic: a zone number far out of range must not wrap onto a bit.
    const qint64 bit = numberedFromZero ? qint64(zoneNo) : qint64(zoneNo) - 1;
    // Zone 8 gives bit 7 when numbered from 1, but -1 when numbered from 0.
    return bit < 0 || bit > 7 ? -1 : int(bit);
}

unsigned char CommandFields::withZoneBit(unsigned char zones, int bit, bool on)
{
    if (bit < 0 || bit > 7)
        return zones;
    if (on)
        return static_cast<unsigned char>(zones | (1u << bit));
    return static_cast<unsigned char>(zones & ~(1u << bit));
}
