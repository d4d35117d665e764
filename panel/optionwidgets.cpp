#include "panel/optionwidgets.h"
#include "ui_mainform.h"

#include "core/broadcastsession.h"

#include <QSignalBlocker>

OptionWidgets::OptionWidgets(Ui::MainForm *ui, BroadcastSession &session, QObject *context)
    : ui(ui)
    , session(session)
{
    forwarding[0] = QObject::connect(ui->cbxBroadcastNum, &QComboBox::currentTextChanged, context,
                                     [&session](const QString &text) {
                                         bool ok = false;
                                         // "3" gives 3; the empty text of a cleared box is no
                                         // number and gives 0.
                                         const int count = text.toInt(&ok, 10);
                                         session.setPlayCount(ok ? count : 0);
                                     });
    forwarding[1] = QObject::connect(
            ui->cbxPreRecord, qOverload<int>(&QComboBox::currentIndexChanged), context,
            [&session](int index) { session.setCatalogueIndex(PanelConfig::PreRecord, index); });
    forwarding[2] = QObject::connect(
            ui->cbxBGMusic, qOverload<int>(&QComboBox::currentIndexChanged), context,
            [&session](int index) { session.setCatalogueIndex(PanelConfig::BgMusic, index); });
    // The record carries the editor's text as the editor shows it.
    forwarding[3] = QObject::connect(
            ui->teInformationEdit, &QTextEdit::textChanged, context,
            [ui, &session] { session.setShownText(ui->teInformationEdit->toPlainText()); });
}

OptionWidgets::~OptionWidgets()
{
    // The lambdas hold the session by reference and would otherwise run on every change for as
    // long as the widgets and the context exist.
    for (const QMetaObject::Connection &connection : forwarding)
        QObject::disconnect(connection);
}

void OptionWidgets::fill(const SessionState &state)
{
    {
        // The session made these choices; they need not come back to it.
        const QSignalBlocker playCounts(ui->cbxBroadcastNum);
        ui->cbxBroadcastNum->clear();
        for (int i = 0; i < 20; ++i)
            ui->cbxBroadcastNum->insertItem(i, QString::number(i + 1));
        ui->cbxBroadcastNum->setCurrentIndex(state.playCount - 1);
    }
    const auto fillCatalogue = [this](QComboBox *box, PanelConfig::Catalogue which, int index) {
        const QSignalBlocker blocker(box);
        box->clear();
        const QVector<PanelConfig::CatalogueItem> &items = session.config().catalogue(which);
        for (int i = 0; i < items.size(); ++i)
            box->insertItem(i, items.at(i).name);
        box->setCurrentIndex(index);
    };
    fillCatalogue(ui->cbxPreRecord, PanelConfig::PreRecord, state.preRecordIndex);
    fillCatalogue(ui->cbxBGMusic, PanelConfig::BgMusic, state.bgMusicIndex);
    setUpVolumeSlider();
    showMessages(state);
    ui->teInformationEdit->setTextColor(Qt::black);
}

void OptionWidgets::setUpVolumeSlider()
{
    ui->horizSliderVolume->setOrientation(Qt::Horizontal);
    // The range comes before the value, because a slider clamps its value to the range it has.
    ui->horizSliderVolume->setMinimum(0);
    ui->horizSliderVolume->setMaximum(100);
    ui->horizSliderVolume->setValue(60);
    ui->horizSliderVolume->setSingleStep(1);
    ui->horizSliderVolume->setFixedHeight(22);
}

void OptionWidgets::showMessages(const SessionState &state)
{
    {
        const QSignalBlocker blocker(ui->lwBroadcastText);
        ui->lwBroadcastText->clear();
        QStringList titles;
        for (int i = 0; i < state.messages.size(); ++i)
            titles.append(state.messages.title(i));
        ui->lwBroadcastText->addItems(titles);
        ui->lwBroadcastText->setCurrentRow(state.selectedMessage);
    }
    showEditor(state);
}

void OptionWidgets::showEditor(const SessionState &state)
{
    if (state.editorChanges == shownEditorChanges)
        return;
    shownEditorChanges = state.editorChanges;
    // The editor's ordinary detection of rich text applies: a content that
    // looks like markup is shown formatted.
    ui->teInformationEdit->clear();
    if (!state.editorContent.isEmpty())
        ui->teInformationEdit->setText(state.editorContent);
}
