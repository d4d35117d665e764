/*
 * Copies the host's three blocks in the constructor, which bounds the station, zone and message
 * counts before looping over them. Names are decoded into strings, while group numbers stay raw
 * bytes. Function slots are copied as handles and not resolved here, whereas the catalogue slots
 * are resolved at once and their items copied out.
 */
#include "core/panelconfig.h"

#include "core/hostpointers.h"
#include "core/hosttext.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// N is deduced from the array itself, so the size passed on is that of the field; a plain pointer
// does not compile here.
template<int N> QString decoded(const char (&field)[N])
{
    return HostText::decode(field, N);
}

QVector<PanelConfig::CatalogueItem> copyCatalogue(const PaHostSlot &slot, int count)
{
    QVector<PanelConfig::CatalogueItem> catalogue;
    const AudioItem *items = HostPointers::items(slot);
    // An unresolved slot or a count below 1 gives an empty catalogue. No upper bound applies to
    // count, so the host's array must hold that many items.
    if (!items || count <= 0)
        return catalogue;
    catalogue.reserve(count);
    for (int i = 0; i < count; ++i)
        catalogue.append({items[i].id, decoded(items[i].name)});
    return catalogue;
}

} // namespace

QVector<PanelConfig::Station> PanelConfig::readStations(const StationConfigBlock &block)
{
    QVector<Station> stations;
    const int count = qBound(0, block.stationCount, int(PA_MAX_STATIONS));
    stations.reserve(count);
    for (int i = 0; i < count; ++i) {
        const StationRecord &record = block.stations[i];
        stations.append({HostText::bytes(record.groupNo, sizeof record.groupNo),
                         decoded(record.name), record.stationNo});
    }
    return stations;
}

PanelConfig::PanelConfig(const StationConfigBlock &stations, const ZoneConfigBlock &zones,
                         const AudioConfigBlock &audio)
    : m_stations(readStations(stations))
{
    m_buttonCloseSeconds = stations.buttonCloseSeconds;
    m_uiRefreshMs = stations.uiRefreshMs;
    m_broadcastSeconds = stations.broadcastSeconds;
    m_functions[0] = stations.startCommand;
    m_functions[1] = stations.stopCommand;
    m_functions[2] = stations.textMessageAdded;
    m_functions[3] = stations.textMessageModified;
    m_functions[4] = stations.textMessageDeleted;

    const int zoneCount = qBound(0, zones.zoneCount, int(PA_MAX_ZONES));
    // Runs over every record rather than zoneCount, because zoneRecordNumber() also answers for
    // zones that are not configured.
    for (int k = 0; k < PA_MAX_ZONES; ++k)
        m_zoneRecordNumbers[k] = zones.zones[k].zoneNo;
    m_zones.reserve(zoneCount);
    for (int k = 0; k < zoneCount; ++k)
        m_zones.append({decoded(zones.zones[k].name), zones.zones[k].zoneNo});

    m_stationLock = audio.stationLock;
    m_groupNo = HostText::bytes(audio.groupNo, sizeof audio.groupNo);
    const int messageCount = qBound(0, audio.textMessageCount, int(PA_MAX_TEXT_MESSAGES));
    m_textMessages.reserve(messageCount);
    for (int i = 0; i < messageCount; ++i)
        m_textMessages.append(audio.textMessages[i]);
    m_preRecord = copyCatalogue(audio.preRecordItems, audio.preRecordCount);
    m_bgMusic = copyCatalogue(audio.bgMusicItems, audio.bgMusicCount);
}

int PanelConfig::zoneRecordNumber(int index) const
{
    return index >= 0 && index < PA_MAX_ZONES ? m_zoneRecordNumbers[index] : 0;
}

int PanelConfig::refreshIntervalMs() const
{
    // An interval of 40 becomes 100, one of 500 stays.
    return std::max(minimumRefreshMs, m_uiRefreshMs);
}
