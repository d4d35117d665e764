#ifndef PAPANEL_PANELCONFIG_H
#define PAPANEL_PANELCONFIG_H

#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// A panel's configuration: what the host's three blocks say, read once when
// the panel is made and never again. Every count lies between 0 and what the
// block can hold, every text is read within its field; later changes to the
// host's blocks do not reach it. The catalogues are copied from the host's
// arrays here as well.
class PanelConfig
{
public:
    struct Station
    {
        QByteArray groupNo; // the bytes up to the field's first NUL
        QString name;
        int number = 0; // station n is bit n-1 of a selection
    };
    struct Zone
    {
        QString name;
        int number = 0; // the record's zoneNo
    };
    struct CatalogueItem
    {
        int32_t id = 0;
        QString name;
    };
    enum Catalogue { PreRecord, BgMusic };

    // An empty configuration: no station, zone, message or host function.
    PanelConfig() = default;
    PanelConfig(const StationConfigBlock &stations, const ZoneConfigBlock &zones,
                const AudioConfigBlock &audio);

    // The first stationCount stations, at most 64, in the block's order.
    const QVector<Station> &stations() const { return m_stations; }
    static QVector<Station> readStations(const StationConfigBlock &block);
    // The configured zones, at most eight: zone k has box k+1.
    const QVector<Zone> &zones() const { return m_zones; }
    // zoneNo of each of the eight zone records, configured or not: a box that
    // no configured zone shows still has its record's number.
    int zoneRecordNumber(int index) const;

    int buttonCloseSeconds() const { return m_buttonCloseSeconds; }
    // The host's refresh interval as it gave it; refreshIntervalMs() as the
    // panel's timer takes it: never below minimumRefreshMs, so that an
    // interval of 0 or less does not keep an idle panel busy.
    static constexpr int minimumRefreshMs = 100;
    int uiRefreshMs() const { return m_uiRefreshMs; }
    int refreshIntervalMs() const;
    int broadcastSeconds() const { return m_broadcastSeconds; }

    // stationLock 1: the panel is fixed to the station of its group.
    bool stationLocked() const { return m_stationLock == 1; }
    const QByteArray &groupNo() const { return m_groupNo; }

    // The host's text messages, at most 140.
    const QList<PAInfo> &textMessages() const { return m_textMessages; }

    const QVector<CatalogueItem> &catalogue(Catalogue which) const
    {
        return which == PreRecord ? m_preRecord : m_bgMusic;
    }

    // The host's five function slots, resolved at every call.
    const PaHostSlot &startCommand() const { return m_functions[0]; }
    const PaHostSlot &stopCommand() const { return m_functions[1]; }
    const PaHostSlot &textMessageAdded() const { return m_functions[2]; }
    const PaHostSlot &textMessageModified() const { return m_functions[3]; }
    const PaHostSlot &textMessageDeleted() const { return m_functions[4]; }

private:
    QVector<Station> m_stations;
    QVector<Zone> m_zones;
    int m_zoneRecordNumbers[PA_MAX_ZONES] = {};
    int m_buttonCloseSeconds = 0;
    int m_uiRefreshMs = 0;
    int m_broadcastSeconds = 0;
    int m_stationLock = 0;
    QByteArray m_groupNo;
    QList<PAInfo> m_textMessages;
    QVector<CatalogueItem> m_preRecord;
    QVector<CatalogueItem> m_bgMusic;
    PaHostSlot m_functions[5] = {};
};

#endif // PAPANEL_PANELCONFIG_H
