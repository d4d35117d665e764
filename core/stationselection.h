#ifndef PAPANEL_STATIONSELECTION_H
#define PAPANEL_STATIONSELECTION_H

#include "core/panelconfig.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>

#include <functional>

// The stations an operator chose, in the two forms a panel keeps them: a text
// of '0'/'1' characters, one for each station number from the largest down to
// station 1, and the names of the chosen stations from the largest number
// down. A station numbered below 1 or above the highest number a command can
// carry is never part of a selection; of two stations with one number, the
// first in the list stands for it.
struct StationSelection
{
    QByteArray stationBits;
    QStringList names;

    // checked(i): whether station i of stations is ticked.
    static StationSelection of(const QVector<PanelConfig::Station> &stations,
                               const std::function<bool(int)> &checked);
};

#endif // PAPANEL_STATIONSELECTION_H
