#ifndef PAPANEL_COMMANDFIELDS_H
#define PAPANEL_COMMANDFIELDS_H

#include <papanel/hostinterface.h>

#include <QByteArray>

// The arithmetic behind the fields the panel writes into host records: the
// station digits and zone bits of a command.
class CommandFields
{
public:
    // The stations of a '0'/'1' text (first character for the highest number) as
    // lowercase hexadecimal, one digit per four stations from station 1 upward.
    // Stations above the last digit the field can hold are left out, so the
    // digits that are written keep their meaning.
    static QByteArray stationHexText(const QByteArray &bits, int maxDigits);

    // Writes the stations of bits into the command's stationHex: as many digits
    // as the field holds before its NUL, the rest of it zero.
    static void setStationHex(PaCommand &command, const QByteArray &bits);

    // The '0'/'1' text of one station: a '1' for it, then a '0' for each number
    // below it. Empty for a number no command can carry (below 1 or above
    // PA_MAX_STATION_NO).
    static QByteArray ownStationBits(int stationNo);

    // The bit of the zone byte of the selection mask that stands for a zone
    // number (zones numbered from 0 or from 1), or -1 for a number outside the
    // eight bits.
    static int zoneBit(int zoneNo, bool numberedFromZero);

    // zones with that bit set or cleared; a bit of -1 leaves them as they are.
    static unsigned char withZoneBit(unsigned char zones, int bit, bool on);
};

#endif // PAPANEL_COMMANDFIELDS_H
