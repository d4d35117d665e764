/*
 * Works in two passes: the first maps each usable station number to its lowest list index, the
 * second walks the numbers downwards, so that bits and names come out in the same order.
 */
#include "core/stationselection.h"

#include <papanel/hostinterface.h>

StationSelection StationSelection::of(const QVector<PanelConfig::Station> &stations,
                                      const std::function<bool(int)> &checked)
{
    // The lowest station index for each number that a selection can carry.
    int firstIndex[PA_MAX_STATION_NO + 1];
    for (int &index : firstIndex)
        index = -1;
    int largest = 0;
    for (int i = 0; i < stations.size(); ++i) {
        const int no = stations.at(i).number;
        if (no < 1 || no > PA_MAX_STATION_NO)
            continue;
        if (firstIndex[no] < 0)
            firstIndex[no] = i;
        if (no > largest)
            largest = no;
    }

    StationSelection selection;
    selection.stationBits.reserve(largest);
    // Stations 1 and 3 with only 3 ticked give "100": number 2 has no station but still takes a
    // '0'.
    for (int no = largest; no >= 1; --no) {
        const int j = firstIndex[no];
        if (j >= 0 && checked(j)) {
            selection.stationBits.append('1');
            selection.names.append(stations.at(j).name);
        } else {
            selection.stationBits.append('0');
        }
    }
    return selection;
}
