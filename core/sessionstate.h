#ifndef PAPANEL_SESSIONSTATE_H
#define PAPANEL_SESSIONSTATE_H

#include "core/textmessages.h"

#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// What a broadcast session has at one moment, as its view shows it: a copy,
// so reading it changes nothing and it stays as it was when the session goes
// on.
struct SessionState
{
    // The panel is closed: nothing reaches the host any more but its final
    // stops.
    bool closed = false;
    // The panel is on the screen: hidden zone boxes give no zone bits.
    bool shown = false;

    // ---- Stations and zones
    // '0'/'1' for each station number, the highest first.
    QByteArray stationBits;
    // The names of the chosen stations as the station dialog gives them, and
    // the label text of them (lowest number first).
    QStringList selectedStationNames;
    QString stationLabel;
    // Whether the configured zones count from 0.
    bool zonesNumberedFromZero = false;
    // Zone box k (1 to 8) at index k - 1.
    std::array<bool, PA_MAX_ZONES> zoneChecked = {};
    SelectionMask selectionMask = {};

    // ---- Sources, monitoring and the countdown
    // The type of the source that is on, 0 for none.
    int runningSource = 0;
    bool broadcasting = false;
    bool listening = false;
    // The type of the last record of the sources and the volume.
    int commandType = 0;
    int remainingSeconds = 0;
    // Milliseconds until the countdown's next step is due; -1 while none runs.
    qint64 nextStepInMs = -1;
    bool buttonCloseRunning = false;

    // ---- What the records carry
    int playCount = 0;
    // The chosen item of the pre-recorded messages and of the background
    // music, -1 for none.
    int preRecordIndex = -1;
    int bgMusicIndex = -1;
    // The text every record carries.
    QString shownText;
    TextMessages messages;
    // The row of the list that is selected.
    int selectedMessage = 0;
    // What the message editor is to show, and how many times the session put
    // something there: the view writes the editor when that count changes.
    QString editorContent;
    int editorChanges = 0;
};

#endif // PAPANEL_SESSIONSTATE_H
