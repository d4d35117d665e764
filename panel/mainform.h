#ifndef PAPANEL_MAINFORM_H
#define PAPANEL_MAINFORM_H

#include "plugin/hostinterface.h"

#include <QByteArray>
#include <QList>
#include <QWidget>

namespace Ui {
class MainForm;
}

class MainForm : public QWidget
{
    Q_OBJECT

public:
    MainForm(const StationConfigBlock *stations, const ZoneConfigBlock *zones,
             const AudioConfigBlock *audio, QWidget *parent, int hostContext);
    ~MainForm() override;

    void setStatus(const StatusRecord *record);

    // Read-only views of the panel's state, for the host's diagnostics and tests.
    Q_INVOKABLE int stationCount() const { return stationCfg.stationCount; }
    Q_INVOKABLE int textMessageCount() const { return textMessages.size(); }
    Q_INVOKABLE int context() const { return hostContext; }
    Q_INVOKABLE QByteArray statusBytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(&status), int(sizeof status));
    }
    const StationConfigBlock &stationConfig() const { return stationCfg; }
    const ZoneConfigBlock &zoneConfig() const { return zoneCfg; }
    const AudioConfigBlock &audioConfig() const { return audioCfg; }
    const StatusRecord &statusRecord() const { return status; }
    const QList<PAInfo> &messages() const { return textMessages; }

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::MainForm *ui = nullptr;
    StationConfigBlock stationCfg;
    ZoneConfigBlock zoneCfg;
    StatusRecord status;
    SelectionMask selectionMask;
    int hostContext;
    AudioConfigBlock audioCfg;
    PaCommand command;
    QList<PAInfo> textMessages;
};

#endif // PAPANEL_MAINFORM_H
