#include "panel/optionwidgets.h"
#include "ui_mainform.h"

#include "core/broadcastsession.h"

OptionWidgets::OptionWidgets(Ui::MainForm *ui, BroadcastSession &session, QObject *context)
    : ui(ui)
    , session(session)
{
    forwarding[0] = QObject::connect(ui->cbxBroadcastNum, &QComboBox::currentTextChanged, context,
                                     [&session](const QString &text) {
                                         bool ok = false;
                                         const int count = text.toInt(&ok, 10);
                                         session.setPlayCount(ok ? count : 0);
                                     });
    forwarding[1] = QObject::connect(
            ui->cbxPreRecord, qOverload<int>(&QComboBox::currentIndexChanged), context,
            [&session](int index) { session.setCatalogueIndex(PanelConfig::PreRecord, index); });
    forwarding[2] = QObject::connect(
            ui->cbxBGMusic, qOverload<int>(&QComboBox::currentIndexChanged), context,
            [&session](int index) { session.setCatalogueIndex(PanelConfig::BgMusic, index); });
    forwarding[3] = QObject::connect(
            ui->teInformationEdit, &QTextEdit::textChanged, context,
            [ui, &session] { session.setShownText(ui->teInformationEdit->toPlainText()); });
}

OptionWidgets::~OptionWidgets()
{
    for (const QMetaObject::Connection &connection : forwarding)
        QObject::disconnect(connection);
}

void OptionWidgets::fill()
{
    fillPlayCounts();
    fillCatalogues();
    setUpVolumeSlider();
    fillTextMessageList();
}

void OptionWidgets::fillPlayCounts()
{
    ui->cbxBroadcastNum->clear();
    for (int i = 0; i < 20; ++i)
        ui->cbxBroadcastNum->insertItem(i, QString::number(i + 1));
    ui->cbxBroadcastNum->setCurrentIndex(0);
}

void OptionWidgets::fillCatalogues()
{
    const auto fill = [this](QComboBox *box, PanelConfig::Catalogue which) {
        box->clear();
        const QVector<PanelConfig::CatalogueItem> &items = session.config().catalogue(which);
        for (int i = 0; i < items.size(); ++i)
            box->insertItem(i, items.at(i).name);
        box->setCurrentIndex(0);
    };
    fill(ui->cbxPreRecord, PanelConfig::PreRecord);
    fill(ui->cbxBGMusic, PanelConfig::BgMusic);
}

void OptionWidgets::setUpVolumeSlider()
{
    ui->horizSliderVolume->setOrientation(Qt::Horizontal);
    ui->horizSliderVolume->setMinimum(0);
    ui->horizSliderVolume->setMaximum(100);
    ui->horizSliderVolume->setValue(60);
    ui->horizSliderVolume->setSingleStep(1);
    ui->horizSliderVolume->setFixedHeight(22);
}

void OptionWidgets::fillTextMessageList()
{
    const TextMessages messages = session.state().messages;
    ui->lwBroadcastText->clear();
    for (int i = 0; i < messages.size(); ++i)
        ui->lwBroadcastText->addItem(messages.title(i));
    if (!messages.isEmpty())
        ui->teInformationEdit->setText(messages.content(0));
    ui->lwBroadcastText->setCurrentRow(0);
    ui->teInformationEdit->setTextColor(Qt::black);
}

void OptionWidgets::refreshTextMessageList()
{
    const TextMessages messages = session.state().messages;
    ui->lwBroadcastText->clear();
    QStringList titles;
    for (int i = 0; i < messages.size(); ++i) {
        titles.append(messages.title(i));
        if (i == 0)
            ui->teInformationEdit->setText(messages.content(0));
    }
    ui->lwBroadcastText->addItems(titles);
    ui->lwBroadcastText->setCurrentRow(0);
}

void OptionWidgets::showMessageOf(int row)
{
    if (row < 0)
        row = 0;
    ui->teInformationEdit->clear();
    const TextMessages messages = session.state().messages;
    if (messages.contains(row))
        ui->teInformationEdit->setText(messages.content(row));
}
