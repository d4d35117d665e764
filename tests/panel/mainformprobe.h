#ifndef PAPANEL_TESTS_MAINFORMPROBE_H
#define PAPANEL_TESTS_MAINFORMPROBE_H

#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "dialogs/stationsel.h"
#include "panel/mainform.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// What the panel tests read of a panel's state, and the clock they drive its
// timers with; none of it is part of the panel's interface.
class MainFormProbe
{
public:
    explicit MainFormProbe(const MainForm *form)
        : form(form)
    { }

    const QList<PAInfo> &messages() const { return form->textMessages; }
    const QByteArray &selectedStationBits() const { return form->stationBits; }
    const QStringList &selectedStations() const { return form->selectedStationNames; }
    const SelectionMask &zoneSelection() const { return form->selectionMask; }
    const PaCommand &sourceCommand() const { return form->command; }
    bool isBroadcasting() const { return form->broadcasting; }
    bool isListening() const { return form->listening; }
    bool zonesNumberedFromZero() const { return form->zoneNumbersFromZero; }
    int countdownSeconds() const { return form->remainingSeconds; }
    const char *normalButtonStyle() const { return form->buttonStyle; }
    const char *activeButtonStyleSheet() const { return form->activeButtonStyle; }
    CMyMessageDlg *currentMessageDialog() const { return form->messageDialog.data(); }
    StationSel *currentStationDialog() const { return form->stationDialog.data(); }
    CAddInfoDlg *currentEditorDialog() const { return form->editorDialog.data(); }

    // Milliseconds for the countdown and the button-close timer of every panel;
    // nullptr goes back to the steady clock.
    static void setClock(qint64 (*clock)()) { MainForm::setClock(clock); }

private:
    const MainForm *form;
};

inline MainFormProbe probe(const MainForm *form)
{
    return MainFormProbe(form);
}

#endif // PAPANEL_TESTS_MAINFORMPROBE_H
