#include "panel/paneldialogs.h"

#include "dialogs/cmymessagedlg.h"

#include <QCursor>

#include <utility>

PanelDialogs::PanelDialogs(QWidget *panel, std::function<bool()> calling)
    : panel(panel)
    , dialogKeeper(panel, std::move(calling))
{ }

CMyMessageDlg *PanelDialogs::newMessageDialog(const QString &text)
{
    const QPoint pos = QCursor::pos();
    auto *dialog = new CMyMessageDlg(&pos, panel, QStringLiteral("PA"), text);
    dialogKeeper.keep(message, dialog);
    return dialog;
}

PanelDialogs::Answer PanelDialogs::showNotice(const QString &text)
{
    CMyMessageDlg *dialog = newMessageDialog(text);
    int result = QDialog::Rejected;
    if (!dialogKeeper.runModal(dialog, [&] { result = dialog->showInformation(); }))
        return Answer::Gone;
    return result == QDialog::Accepted ? Answer::Yes : Answer::No;
}

PanelDialogs::Answer PanelDialogs::ask(const QString &text)
{
    CMyMessageDlg *dialog = newMessageDialog(text);
    int result = QDialog::Rejected;
    if (!dialogKeeper.runModal(dialog, [&] { result = dialog->showQuestion(); }))
        return Answer::Gone;
    return result == QDialog::Accepted ? Answer::Yes : Answer::No;
}

PanelDialogs::Answer PanelDialogs::chooseStations(const QVector<PanelConfig::Station> &stations,
                                                  StationSel::Selection *chosen)
{
    const QPoint pos = QCursor::pos();
    auto *dialog = new StationSel(stations, &pos, panel);
    dialogKeeper.keep(station, dialog);
    const QPointer<StationSel> guard(dialog);
    bool confirmed = false;
    if (!dialogKeeper.runModal(dialog, [&] {
            confirmed = dialog->exec() == QDialog::Accepted && guard;
            if (confirmed)
                *chosen = guard->selection();
        }))
        return Answer::Gone;
    return confirmed ? Answer::Yes : Answer::No;
}

PanelDialogs::Answer PanelDialogs::editMessage(const QString &title, const QString &content,
                                               int modifyMode, CAddInfoDlg::Texts *texts)
{
    const QPoint pos = QCursor::pos();
    auto *dialog = new CAddInfoDlg(title, content, &pos, modifyMode, panel);
    dialogKeeper.keep(editor, dialog);
    const QPointer<CAddInfoDlg> guard(dialog);
    if (!dialogKeeper.runModal(dialog, [&] {
            dialog->exec();
            if (guard)
                *texts = guard->texts();
        }))
        return Answer::Gone;
    return texts->confirmed ? Answer::Yes : Answer::No;
}

void PanelDialogs::release()
{
    dialogKeeper.release(station.data());
    station = nullptr;
}
