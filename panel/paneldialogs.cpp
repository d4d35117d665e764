/*
 * Opens each dialog at the cursor as a child of the panel, registers it with the keeper and runs
 * it there; the keeper's result tells the caller whether the panel still exists. Button answers go
 * to the callbacks while the dialog is still running, whereas chosen stations and edited texts are
 * copied to the caller's variables once its loop has ended.
 */
#include "panel/paneldialogs.h"

#include "dialogs/cmymessagedlg.h"

#include <QCursor>

#include <utility>

PanelDialogs::PanelDialogs(QWidget *panel, std::function<void(int)> answered,
                           std::function<void(int)> stationAnswered)
    : panel(panel)
    , answered(std::move(answered))
    , stationAnswered(std::move(stationAnswered))
    , dialogKeeper(panel)
{ }

CMyMessageDlg *PanelDialogs::newMessageDialog(const QString &text)
{
    const QPoint pos = QCursor::pos();
    auto *dialog = new CMyMessageDlg(&pos, panel, QStringLiteral("PA"), text);
    dialogKeeper.keep(message, dialog);
    // Notices and questions both come through here, so both are connected to answered. The direct
    // connection runs it inside the click, before the modal call returns.
    QObject::connect(
            dialog, &CMyMessageDlg::btnClickedSignal, panel,
            answered, Qt::DirectConnection);
    return dialog;
}

bool PanelDialogs::showNotice(const QString &text)
{
    CMyMessageDlg *dialog = newMessageDialog(text);
    return dialogKeeper.runModal(dialog, [dialog] { dialog->showInformation(); });
}

bool PanelDialogs::ask(const QString &text)
{
    CMyMessageDlg *dialog = newMessageDialog(text);
    return dialogKeeper.runModal(dialog, [dialog] { dialog->showQuestion(); });
}

bool PanelDialogs::chooseStations(const QVector<PanelConfig::Station> &stations,
                                  StationSel::Selection *chosen, bool *confirmed)
{
    const QPoint pos = QCursor::pos();
    auto *dialog = new StationSel(stations, &pos, panel);
    dialogKeeper.keep(station, dialog);
    QObject::connect(
            dialog, &StationSel::btnClickedSignal, panel,
            stationAnswered, Qt::DirectConnection);
    *confirmed = false;
    // The dialog can be deleted while exec() runs, for instance with its parent panel. The guard
    // is therefore tested after exec() has returned, and chosen keeps its old value unless the
    // operator confirmed.
    const QPointer<StationSel> guard(dialog);
    return dialogKeeper.runModal(dialog, [&] {
        *confirmed = dialog->exec() == QDialog::Accepted && guard;
        if (*confirmed)
            *chosen = guard->selection();
    });
}

bool PanelDialogs::editMessage(const QString &title, const QString &content, int modifyMode,
                               CAddInfoDlg::Texts *texts)
{
    const QPoint pos = QCursor::pos();
    auto *dialog = new CAddInfoDlg(title, content, &pos, modifyMode, panel);
    dialogKeeper.keep(editor, dialog);
    const QPointer<CAddInfoDlg> guard(dialog);
    return dialogKeeper.runModal(dialog, [&] {
        dialog->exec();
        // The result of exec() is not looked at: the texts are copied after a cancel too, but not
        // from a deleted dialog.
        if (guard)
            *texts = guard->texts();
    });
}

void PanelDialogs::release()
{
    dialogKeeper.release(station.data());
    station = nullptr;
}
