#ifndef PAPANEL_PANELDIALOGS_H
#define PAPANEL_PANELDIALOGS_H

#include "core/panelconfig.h"
#include "dialogs/caddinfodlg.h"
#include "dialogs/cmymessagedlg.h"
#include "dialogs/stationsel.h"
#include "panel/dialogkeeper.h"

#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

class QWidget;

// The modal dialogs of one panel: each is made on the heap with the panel as
// its parent and the cursor's position, run modally through the panel's
// DialogKeeper, and answers with its result once exec() has returned. The
// last dialog of each kind is kept. Every call answers Gone when the panel was
// deleted while the dialog ran: then nothing of the panel may be touched any
// more.
class PanelDialogs
{
public:
    enum class Answer {
        Yes, // confirmed
        No, // cancelled, or closed from the title bar or by the panel
        Gone, // the panel was deleted while the dialog ran
    };

    // calling: whether one of the panel's host calls is on the stack.
    PanelDialogs(QWidget *panel, std::function<bool()> calling);

    DialogKeeper &keeper() { return dialogKeeper; }
    const DialogKeeper &keeper() const { return dialogKeeper; }

    // A notice with one button.
    Answer showNotice(const QString &text);
    // A question with both buttons.
    Answer ask(const QString &text);
    // The station dialog; chosen is set when the operator confirmed (Yes).
    Answer chooseStations(const QVector<PanelConfig::Station> &stations,
                          StationSel::Selection *chosen);
    // The message editor in add (modifyMode 0) or modify mode; texts is set
    // when the operator confirmed (Yes).
    Answer editMessage(const QString &title, const QString &content, int modifyMode,
                       CAddInfoDlg::Texts *texts);

    StationSel *stationDialog() const { return station.data(); }
    CMyMessageDlg *messageDialog() const { return message.data(); }
    CAddInfoDlg *editorDialog() const { return editor.data(); }

    // The panel goes: the station dialog first, and the dialogs whose modal
    // loops are still on the stack once they have returned.
    void release();

private:
    CMyMessageDlg *newMessageDialog(const QString &text);

    QWidget *panel;
    DialogKeeper dialogKeeper;
    QPointer<StationSel> station;
    QPointer<CMyMessageDlg> message;
    QPointer<CAddInfoDlg> editor;
};

#endif // PAPANEL_PANELDIALOGS_H
