#include "panel/mainform.h"
#include "ui_mainform.h"

#include <QEvent>

#include <cstring>

MainForm::MainForm(const StationConfigBlock *stations, const ZoneConfigBlock *zones,
                   const AudioConfigBlock *audio, QWidget *parent, int hostContext)
    : QWidget(parent), ui(new Ui::MainForm()), hostContext(hostContext)
{
    // The host's blocks are copied whole; the panel never reads them again.
    std::memset(&stationCfg, 0, sizeof stationCfg);
    std::memcpy(&stationCfg, stations, sizeof stationCfg);
    if (stationCfg.stationCount > PA_MAX_STATIONS)
        stationCfg.stationCount = PA_MAX_STATIONS;
    std::memset(&zoneCfg, 0, sizeof zoneCfg);
    std::memcpy(&zoneCfg, zones, sizeof zoneCfg);
    std::memset(&status, 0, sizeof status);
    std::memset(&selectionMask, 0, sizeof selectionMask);
    std::memset(&audioCfg, 0, sizeof audioCfg);
    std::memcpy(&audioCfg, audio, sizeof audioCfg);
    std::memset(&command, 0, sizeof command);

    // Only the 140 entries of the block exist, whatever the count says.
    const int messageCount = qBound(0, audioCfg.textMessageCount, PA_MAX_TEXT_MESSAGES);
    textMessages.clear();
    for (int i = 0; i < messageCount; ++i)
        textMessages.append(audioCfg.textMessages[i]);

    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

MainForm::~MainForm()
{
    delete ui;
}

void MainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && ui->grpbStaSel)
        ui->retranslateUi(this);
}

void MainForm::setStatus(const StatusRecord *record)
{
    if (record)
        std::memcpy(&status, record, sizeof status);
}
