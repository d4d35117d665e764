/*
 * Judges the calls a panel makes to its host against a model of that panel, and hands a message to
 * the failure handler when a rule is broken. panelOpened creates the model, command and message
 * check a call by it and then update it, and commandReturned and messageReturned record that the
 * call has gone back to the panel. closing is meant to come before the panel's close and closed
 * after it; forgetClosed then drops the finished models. Rules that depend on earlier calls apply
 * only when the configuration has the host functions needed to see them. With a clock set,
 * countdowns are checked too: a stop that is too early when it arrives, a missing one in
 * checkCountdowns.
 */
#include "invariantchecker.h"

#include "gbcheck.h"
#include "hostconfig.h"
#include "tests/hostoffsets.h"

#include <QTextCodec>

#include <algorithm>
#include <cstring>

using namespace HostOffsets;

namespace {

// Copies the four bytes, so the offset need not be aligned. Nothing checks the range here: the
// caller must know that the array reaches offset + 4.
int32_t intAt(const QByteArray &bytes, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.constData() + offset, 4);
    return value;
}

// The types that share the one source slot of a panel, so that at most one of them is on. Type 3,
// monitoring, has its own state beside it, and type 5, the volume, leaves no state. 0 is not a
// source, which lets PanelModel::source use it for "none".
bool isSource(int type)
{
    return type == 1 || type == 2 || type == 4 || type == 6 || type == 7;
}

QTextCodec *gb18030()
{
    static QTextCodec *codec = QTextCodec::codecForName("GB18030");
    return codec;
}

// A range that does not fit in the array counts as not zero, so a short record ends in a failure
// message and not in a read past its end.
bool allZero(const QByteArray &bytes, int at, int size)
{
    return at >= 0 && size >= 0 && at + size <= bytes.size()
            && GbCheck::allZero(bytes.constData() + at, size);
}

// The walk over the sorted identifiers that decides whether c is free.
bool idIsFree(int c, const QList<int> &sorted)
{
    // Only the first c entries matter. With 1, 2, 4 the number 3 passes 1 and 2 and is free at 4;
    // the number 2 meets itself as second entry and is taken.
    for (int i = 0; i < sorted.size(); ++i) {
        if (c < sorted.at(i))
            return true;
        // The test goes by position, not by equality, so duplicates and ids below 1 use up numbers
        // as well: after 1, 1, 2 the first free number is 4, not 3.
        if (i + 1 >= c)
            return false;
    }
    return true;
}

} // namespace

// What a failure message says the call was; put together only for a failure.
struct InvariantChecker::What
{
    const char *call;
    int first; // a command's type, a message's id
    int second; // a command's value
    int context;
    bool command;
    const char *part = nullptr;

    // A message title gives, for example, "textMessageAdded id 5 of panel 2 title", to which the
    // caller adds ": blank".
    QString text() const
    {
        QString t = command ? QStringLiteral("%1 type %2 value %3 of panel %4")
                                      .arg(QLatin1String(call))
                                      .arg(first)
                                      .arg(second)
                                      .arg(context)
                            : QStringLiteral("%1 id %2 of panel %3")
                                      .arg(QLatin1String(call))
                                      .arg(first)
                                      .arg(context);
        if (part)
            t += QLatin1String(part);
        return t;
    }
    // Returns a copy, so one description of a call can serve several fields. The pointer is kept
    // as it is and must outlive the copy; string literals do.
    What with(const char *p) const
    {
        What w = *this;
        w.part = p;
        return w;
    }
    friend QString operator+(const What &what, const QString &rest) { return what.text() + rest; }
};

InvariantChecker::InvariantChecker(FailHandler onFailure)
    : onFailure(std::move(onFailure))
{ }

// The checks return after a failure where going on would use bad data, so they also work with a
// handler that comes back.
void InvariantChecker::fail(const QString &message)
{
    onFailure(message);
}

// The id a new message must get: the lowest number from 1 to 999 that idIsFree accepts, or 0 when
// none is left. An empty list gives 1.
int InvariantChecker::expectedNewId(const QList<QByteArray> &records)
{
    QList<int> ids;
    for (const QByteArray &record : records)
        ids.append(intAt(record, 0));
    std::sort(ids.begin(), ids.end());
    for (int c = 1; c <= 999; ++c) {
        if (idIsFree(c, ids))
            return c;
    }
    return 0;
}

// Keeps the pointer to the configuration, which must therefore live as long as the model is in
// panels. A model already stored for this context is replaced.
void InvariantChecker::panelOpened(int context, const HostConfig *config,
                                   CatalogueIndex catalogueIndex)
{
    PanelModel m;
    m.config = config;
    m.catalogueIndex = std::move(catalogueIndex);
    m.messages = config->initialMessages();
    panels.insert(context, m);
}

// Starts the record of the close's order: waiting message reports first, then the stop of
// monitoring, then that of the source. Both flags are cleared because command sets them as the
// stops come in.
void InvariantChecker::closing(int context)
{
    if (PanelModel *m = model(context, "CloseDialog")) {
        m->phase = PanelModel::Closing;
        m->closeStoppedSource = false;
        m->closeStopped = false;
    }
}

void InvariantChecker::closed(int context)
{
    PanelModel *m = model(context, "CloseDialog");
    if (!m)
        return;
    // The model stays in the container as Closed, so that a late call is reported as coming after
    // the close and not as coming from an unknown panel.
    m->phase = PanelModel::Closed;
    // With a command function missing, the host may not have seen a stop, so a source or
    // monitoring still marked as on proves nothing.
    if (m->config->commandsSeen()) {
        if (m->monitoring)
            fail(QStringLiteral("panel %1 closed with monitoring on and no stop for it")
                         .arg(context));
        if (m->source)
            fail(QStringLiteral("panel %1 closed with source type %2 on and no stop for it")
                         .arg(context)
                         .arg(m->source));
    }
}

// A panel in the middle of its close still counts as open.
bool InvariantChecker::isOpen(int context) const
{
    auto it = panels.constFind(context);
    return it != panels.constEnd() && it->phase != PanelModel::Closed;
}

void InvariantChecker::forgetClosed()
{
    // erase returns the next element, so the iterator moves on by itself only when nothing was
    // removed.
    for (auto it = panels.begin(); it != panels.end();) {
        if (it->phase == PanelModel::Closed)
            it = panels.erase(it);
        else
            ++it;
    }
}

// Finds the model for a call that needs a live panel; an unknown or closed one is a failure and
// gives null. The pointer leads into the container itself, so changes through it are kept.
InvariantChecker::PanelModel *InvariantChecker::model(int context, const char *what)
{
    auto it = panels.find(context);
    if (it == panels.end()) {
        fail(QStringLiteral("%1 for hostContext %2, which no panel has")
                     .arg(QLatin1String(what))
                     .arg(context));
        return nullptr;
    }
    if (it->phase == PanelModel::Closed) {
        fail(QStringLiteral("%1 from panel %2 after its CloseDialog returned")
                     .arg(QLatin1String(what))
                     .arg(context));
        return nullptr;
    }
    return &it.value();
}

// Checks what holds for starts and stops alike, from the record and the configuration alone. The
// record must already have its full size, since the fields are read without a range check.
void InvariantChecker::checkRecordFields(const PanelModel &m, const QByteArray &mask,
                                         const QByteArray &record, const What &what)
{
    const HostConfig &config = *m.config;
    if (intAt(record, 0) != 0 || intAt(record, CommandReserved12At) != 0
        || intAt(record, CommandReserved20At) != 0
        || !allZero(record, CommandReserved32At, CommandReserved32Size))
        fail(what + QStringLiteral(": a reserved field is not 0"));
    if (intAt(record, CommandMarkerAt) != 1)
        fail(what + QStringLiteral(": marker %1, not 1").arg(intAt(record, CommandMarkerAt)));
    const int playCount = intAt(record, CommandPlayCountAt);
    if (playCount < 1 || playCount > 20)
        fail(what + QStringLiteral(": play count %1 outside 1..20").arg(playCount));
    const int zoneBits = intAt(record, CommandZoneBitsAt);
    // Any bit outside the mask is an error: with mask 5, zoneBits 6 leaves bit 2, a zone that is
    // not shown.
    if (zoneBits & ~config.visibleZoneMask())
        fail(what
             + QStringLiteral(": zoneBits %1 name zones that are not shown (mask %2)")
                       .arg(zoneBits, 0, 16)
                       .arg(config.visibleZoneMask(), 0, 16));

    bool terminated = false;
    const QByteArray hex = GbCheck::field(record.constData() + CommandStationHexAt,
                                          CommandStationHexSize, &terminated);
    if (!terminated)
        fail(what + QStringLiteral(": stationHex has no NUL inside its field"));
    for (int i = 0; i < hex.size(); ++i) {
        const char c = hex.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            fail(what
                 + QStringLiteral(": stationHex \"%1\" is not lowercase hexadecimal")
                           .arg(QString::fromLatin1(hex.toHex())));
            break;
        }
        // The last digit holds stations 1 to 4, the one before it 5 to 8, and so on, lowest bit
        // first. "12" names station 5 (digit 1, bit 0, one place from the right) and station 2
        // (digit 2, bit 1).
        const int nibble = c <= '9' ? c - '0' : c - 'a' + 10;
        const int digitFromRight = hex.size() - 1 - i;
        for (int b = 0; b < 4; ++b) {
            if (!(nibble & (1 << b)))
                continue;
            const int station = digitFromRight * 4 + b + 1;
            // A locked panel may name its own station only, and only up to MaxNamedStation; above
            // that no bit is allowed at all.
            const bool allowed = config.locked()
                    ? station == config.ownStation() && station <= MaxNamedStation
                    : config.selectableStations().contains(station);
            if (!allowed)
                fail(what
                     + QStringLiteral(": stationHex %1 names station %2, which %3")
                               .arg(QString::fromLatin1(hex))
                               .arg(station)
                               .arg(config.locked()
                                            ? QStringLiteral("is not the panel's own station %1")
                                                      .arg(config.ownStation())
                                            : QStringLiteral("no configured station has")));
        }
    }

    const QByteArray text =
            GbCheck::field(record.constData() + CommandTextAt, CommandTextSize, &terminated);
    if (!terminated)
        fail(what + QStringLiteral(": text has no NUL inside its field"));
    else if (!GbCheck::valid(text))
        fail(what
             + QStringLiteral(": text is not GB18030: %1").arg(QString::fromLatin1(text.toHex())));

    // The loop below reads MaskSize bytes, so a mask of another size must not get there.
    if (mask.size() != MaskSize) {
        fail(what + QStringLiteral(": selection mask of %1 bytes").arg(mask.size()));
        return;
    }
    for (int i = 0; i < MaskSize; ++i) {
        if (i != MaskZoneByte && mask.at(i) != 0)
            fail(what + QStringLiteral(": selection mask byte %1 is not 0").arg(i));
    }
    // The cast keeps the top bit from spreading: as a signed char 0x80 would become -128 and seem
    // to have bits outside any zone mask.
    const int zoneByte = static_cast<unsigned char>(mask.at(MaskZoneByte));
    if (zoneByte & ~config.zoneByteMask())
        fail(what
             + QStringLiteral(": mask byte 8 %1 has bits of no zone (zones give %2)")
                       .arg(zoneByte, 0, 16)
                       .arg(config.zoneByteMask(), 0, 16));
}

// Types 2 and 7 start with 1, type 6 with its fixed number, and types 1 and 4 with the id of a
// catalogue item. Type 5 has no single right value, only a range.
void InvariantChecker::checkStartValue(const PanelModel &m, int type, int value, const What &what)
{
    int expected = 1;
    if (type == 6) {
        expected = 65119;
    } else if (type == 1 || type == 4) {
        const QList<int> &ids = type == 1 ? m.config->preRecordIds() : m.config->bgMusicIds();
        // Without a callback the index is -1, which fails below just as an empty catalogue does.
        // With ids 7 and 9 and index 1, the start must carry 9.
        const int index = m.catalogueIndex ? m.catalogueIndex(type) : -1;
        if (index < 0 || index >= ids.size()) {
            fail(what
                 + QStringLiteral(": started with catalogue item %1 of %2")
                           .arg(index)
                           .arg(ids.size()));
            return;
        }
        expected = ids.at(index);
    } else if (type == 5) {
        if (value < 0 || value > 100)
            fail(what + QStringLiteral(": volume %1 outside 0..100").arg(value));
        return;
    }
    if (value != expected)
        fail(what + QStringLiteral(": value %1, expected %2").arg(value).arg(expected));
}

// A stop goes to the stations and zones of its start, whatever the selection
// is now: the same mask, the same record but for the value.
void InvariantChecker::checkStopMatchesStart(const QByteArray (&started)[2], const QByteArray &mask,
                                             const QByteArray &record, const What &what)
{
    if (mask != started[0]) {
        fail(what + QStringLiteral(": the mask is not that of its start"));
        return;
    }
    // Compares field by field in steps of four bytes, so that the value, which is 0 in a stop, can
    // be left out and a difference reported with its offset.
    for (int i = 0; i < CommandSize; i += 4) {
        if (i == CommandValueAt)
            continue;
        if (std::memcmp(record.constData() + i, started[1].constData() + i, 4) != 0) {
            fail(what + QStringLiteral(": byte %1 of the record is not that of its start").arg(i));
            return;
        }
    }
}

// Compares the panel's own memory with copies taken earlier, so it must run before the call
// returns, while both pointers are still valid.
void InvariantChecker::handedRecordKept(bool start, const unsigned char *mask, const void *record,
                                        const QByteArray &maskBefore,
                                        const QByteArray &recordBefore, int context)
{
    if (std::memcmp(record, recordBefore.constData(), size_t(CommandSize)) != 0
        || std::memcmp(mask, maskBefore.constData(), size_t(MaskSize)) != 0)
        fail(QStringLiteral("the record of a %1 of panel %2 changed while its call was on the "
                            "stack")
                     .arg(start ? QStringLiteral("start") : QStringLiteral("stop"))
                     .arg(context));
}

void InvariantChecker::callEntered(PanelModel &m)
{
    // Calls can nest. Only the outermost one sets the time: with calls entered at 1000 and 1500,
    // callsSince stays 1000.
    if (m.callsOnStack++ == 0)
        m.callsSince = clock ? clock() : 0;
}

void InvariantChecker::callReturned(int context)
{
    // Looks the panel up directly and not through model, because a panel that was closed or
    // forgotten during its own call is no failure here.
    auto it = panels.find(context);
    // The count is 0 when command turned the record down for its size before callEntered.
    if (it == panels.end() || it->callsOnStack == 0)
        return;
    PanelModel &m = *it;
    if (--m.callsOnStack > 0 || !clock)
        return;
    // A countdown that ended while the panel's call was with the host stops
    // its source once the call has returned.
    const qint64 now = clock();
    // For a call from 1000 to 5000, a countdown due at 3000 is now due at 5000, so checkCountdowns
    // does not blame the panel for time spent in the host. One due later than now keeps its time.
    if (m.source && m.sourceOnAt >= 0 && m.sourceDue >= m.callsSince && m.sourceDue < now)
        m.sourceDue = now;
}

void InvariantChecker::commandReturned(bool start, const QByteArray &record, int context)
{
    auto it = panels.find(context);
    if (it != panels.end() && start && record.size() == CommandSize) {
        PanelModel &m = *it;
        // The start of the source that is on, unless it was stopped meanwhile.
        const int type = intAt(record, CommandTypeAt);
        // sourceOnAt is below 0 only until the start has returned. A stop during the call sets
        // source to 0, and then no countdown begins.
        if (isSource(type) && m.source == type && m.sourceOnAt < 0) {
            // The count runs from the return of the start, not from its arrival: returned at 5000
            // with 30 seconds, it is due at 35000. The product is taken in 64 bits because a large
            // count times 1000 does not fit in an int.
            m.sourceOnAt = clock ? clock() : 0;
            // A count of 0 or below stops the source with the first step.
            m.sourceDue = m.sourceOnAt + qint64(std::max(1, m.config->broadcastSeconds())) * 1000;
        }
    }
    callReturned(context);
}

void InvariantChecker::messageReturned(int context)
{
    callReturned(context);
}

// Announces a source stop that has a cause other than the countdown. It has to come before that
// stop, which uses up one count in checkCountdownStop; a count left over stays for the next stop.
void InvariantChecker::stopAsked(int context)
{
    auto it = panels.find(context);
    if (it != panels.end())
        ++it->stopsAsked;
}

// Moves the due times that fall in the blocked span to its end: blocked from 2000 to 9000, a
// countdown due at 4000 is due at 9000, one due at 9500 is not touched.
void InvariantChecker::hostBlocked(qint64 fromMs, qint64 toMs)
{
    for (PanelModel &m : panels) {
        if (m.source && m.sourceOnAt >= 0 && m.sourceDue >= fromMs && m.sourceDue < toMs)
            m.sourceDue = toMs;
    }
}

// A source's stop that nobody asked for is its countdown's: it comes at the end
// of the count from its start's return, not before.
void InvariantChecker::checkCountdownStop(PanelModel &m, const What &what)
{
    // Comes before the other conditions so that an announced stop is counted off even while the
    // panel closes or without a clock.
    if (m.stopsAsked > 0) {
        --m.stopsAsked;
        return;
    }
    // The stops of a close come at any point of the count, and without both command functions or a
    // clock the time of the start is not known.
    if (m.phase != PanelModel::Open || !clock || !m.config->commandsSeen())
        return;
    if (m.sourceOnAt < 0) {
        fail(what
             + QStringLiteral(": the countdown stopped the source while its start was still "
                              "with the host"));
        return;
    }
    const qint64 seconds = std::max(1, m.config->broadcastSeconds());
    // Measured from the start's return and not against sourceDue, because delays in the host may
    // make a stop late but never early. With 10 seconds and a slack of 200, a stop after 9799 ms
    // fails and one after 9800 passes.
    const qint64 on = clock() - m.sourceOnAt;
    if (on < seconds * 1000 - slack)
        fail(what
             + QStringLiteral(": the countdown of %1 s stopped the source %2 ms after the host "
                              "had its start")
                       .arg(seconds)
                       .arg(on));
}

// Checks the record by itself first, then against what is on, and only then updates the model,
// since the checks need the state before this call.
void InvariantChecker::command(bool start, const QByteArray &mask, const QByteArray &record,
                               int context)
{
    ++commands;
    PanelModel *m = model(context, start ? "startCommand" : "stopCommand");
    if (!m)
        return;
    if (record.size() != CommandSize) {
        fail(QStringLiteral("command record of %1 bytes").arg(record.size()));
        return;
    }
    const int type = intAt(record, CommandTypeAt);
    const int value = intAt(record, CommandValueAt);
    // Stands after the size check, so a record of the wrong size is not counted as a call on the
    // stack.
    callEntered(*m);
    const What what = {start ? "start" : "stop", type, value, context, true};
    checkRecordFields(*m, mask, record, what);
    if (m->config->locked() && !m->config->ownStationNamed())
        fail(what
             + QStringLiteral(": a locked panel whose own station was not found sent a command"));
    // Guards the checks that compare with earlier commands. The state is updated even when it is
    // false.
    const bool seen = m->config->commandsSeen();

    if (start) {
        // Every start goes to a station and a zone the panel showed chosen.
        if (intAt(record, CommandZoneBitsAt) == 0)
            fail(what + QStringLiteral(": a start without a zone"));
        const QByteArray hex = GbCheck::field(record.constData() + CommandStationHexAt,
                                              CommandStationHexSize, nullptr);
        // True for "00" and also for an empty string, where both numbers are 0; "04" names a
        // station and passes.
        if (hex.count('0') == hex.size())
            fail(what + QStringLiteral(": a start without a station"));
        if (m->phase == PanelModel::Closing)
            fail(what + QStringLiteral(": a start while the panel is being closed"));
        // The volume can be sent only while no source is on, and it changes nothing in the model.
        if (type == 5) {
            if (seen && m->source)
                fail(what
                     + QStringLiteral(": a volume command while source %1 is on").arg(m->source));
            checkStartValue(*m, type, value, what);
        } else if (type == 3) {
            if (value != 1)
                fail(what + QStringLiteral(": monitoring starts with value 1"));
            if (seen && m->monitoring)
                fail(what + QStringLiteral(": monitoring started while it is on"));
            // The start is kept for checkStopMatchesStart. detach gives the model its own bytes,
            // needed when the arrays handed in only wrap memory of the caller.
            m->monitoring = true;
            m->monitoringStart[0] = mask;
            m->monitoringStart[1] = record;
            m->monitoringStart[0].detach();
            m->monitoringStart[1].detach();
        } else if (isSource(type)) {
            if (seen && m->source)
                fail(what + QStringLiteral(": started while source %1 is on").arg(m->source));
            checkStartValue(*m, type, value, what);
            m->source = type;
            // Marks the start as still with the host; commandReturned puts in the time. Until then
            // the countdown checks leave sourceDue alone, which may still be that of an earlier
            // source.
            m->sourceOnAt = -1;
            m->sourceStart[0] = mask;
            m->sourceStart[1] = record;
            m->sourceStart[0].detach();
            m->sourceStart[1].detach();
        } else {
            fail(what + QStringLiteral(": no such command type"));
        }
        return;
    }

    if (value != 0)
        fail(what + QStringLiteral(": a stop carries value 0"));
    // From here on a message report of this panel is out of order, which message checks.
    if (m->phase == PanelModel::Closing)
        m->closeStopped = true;
    if (type == 3) {
        if (seen && !m->monitoring)
            fail(what + QStringLiteral(": monitoring stopped while it is off"));
        // A source stop seen earlier in this close means that the order was reversed.
        if (m->phase == PanelModel::Closing && m->closeStoppedSource)
            fail(what + QStringLiteral(": at close the monitoring stop comes first"));
        if (seen && m->monitoring)
            checkStopMatchesStart(m->monitoringStart, mask, record, what);
        m->monitoring = false;
    } else if (isSource(type)) {
        if (seen && m->source != type)
            fail(what
                 + QStringLiteral(": stopped while %1")
                           .arg(m->source ? QStringLiteral("source %1 is on").arg(m->source)
                                          : QStringLiteral("no source is on")));
        // Both checks need the stored start and its time, so they run before source is cleared
        // below, and only if the stop is for the source that is on.
        if (seen && m->source == type) {
            checkStopMatchesStart(m->sourceStart, mask, record, what);
            checkCountdownStop(*m, what);
        }
        if (m->phase == PanelModel::Closing)
            m->closeStoppedSource = true;
        m->source = 0;
    } else {
        // Also reached by type 5: a volume command has no stop.
        fail(what + QStringLiteral(": no stop exists for this type"));
    }
}

// Checks one text field: ended by a NUL, well-formed and not blank, which rules out an empty text
// too. With zeroTail the rest must be 0 as well: in a field of 16 bytes with a text of 5, the last
// 11.
void InvariantChecker::checkMessageText(const QByteArray &record, int at, int size,
                                        const What &what, bool zeroTail)
{
    bool terminated = false;
    const QByteArray text = GbCheck::field(record.constData() + at, size, &terminated);
    if (!terminated) {
        fail(what + QStringLiteral(": no NUL inside the field"));
        return;
    }
    if (!GbCheck::valid(text))
        fail(what + QStringLiteral(": not GB18030: %1").arg(QString::fromLatin1(text.toHex())));
    else if (gb18030()->toUnicode(text).trimmed().isEmpty())
        fail(what + QStringLiteral(": blank"));
    if (zeroTail && !allZero(record, at + text.size(), size - text.size()))
        fail(what + QStringLiteral(": bytes after the text are not 0"));
}

void InvariantChecker::message(MessageReport report, const QByteArray &record, int context)
{
    ++messages;
    // Indexed by the report, so the names must stay in the order of the MessageReport values.
    static const char *const names[] = {"textMessageAdded", "textMessageModified",
                                        "textMessageDeleted"};
    PanelModel *m = model(context, names[report]);
    if (!m)
        return;
    callEntered(*m);
    const What what = {names[report], intAt(record, 0), 0, context, false};
    if (record.size() != PAInfoSize) {
        fail(what + QStringLiteral(": a record of %1 bytes").arg(record.size()));
        return;
    }
    // Reports that waited for a call to return go out when the panel closes,
    // before its stops.
    if (m->phase == PanelModel::Closing && m->closeStopped)
        fail(what + QStringLiteral(": a message report after a stop of the panel's close"));
    // The list in the model is right only if additions, changes and deletions all reach the host.
    // Otherwise just the record itself is checked.
    const bool follow = m->config->messagesSeen();
    const int id = intAt(record, 0);

    if (report == Added) {
        if (!allZero(record, PAInfoReservedAt, PAInfoReservedSize))
            fail(what + QStringLiteral(": reserved bytes of a new message are not 0"));
        checkMessageText(record, PAInfoTitleAt, PAInfoTitleSize, what.with(" title"), true);
        checkMessageText(record, PAInfoContentAt, PAInfoContentSize, what.with(" content"), true);
        if (follow) {
            // Worked out before the record joins the list, as its own id would otherwise count as
            // taken.
            const int expected = expectedNewId(m->messages);
            if (id != expected)
                fail(what + QStringLiteral(": expected id %1").arg(expected));
            m->messages.append(record);
        }
        return;
    }

    int index = -1;
    // Finds the first message with this id; -1 means that there is none.
    for (int i = 0; i < m->messages.size(); ++i) {
        if (intAt(m->messages.at(i), 0) == id) {
            index = i;
            break;
        }
    }
    if (report == Modified) {
        checkMessageText(record, PAInfoTitleAt, PAInfoTitleSize, what.with(" title"), false);
        checkMessageText(record, PAInfoContentAt, PAInfoContentSize, what.with(" content"), false);
        if (!follow)
            return;
        if (index < 0) {
            fail(what + QStringLiteral(": no message of the list has this id"));
            return;
        }
        // Title and content may change, but the reserved bytes must come back as the list has
        // them.
        if (std::memcmp(record.constData() + PAInfoReservedAt,
                        m->messages.at(index).constData() + PAInfoReservedAt, PAInfoReservedSize))
            fail(what + QStringLiteral(": the reserved bytes changed"));
        // Replaced in place, so that a later change or deletion is compared with the newest bytes.
        m->messages[index] = record;
        return;
    }

    if (!follow)
        return;
    // A deletion must carry the message byte for byte as last known, not just its id. A match also
    // means that the id was found above, so index is valid for removeAt.
    if (!m->messages.contains(record)) {
        fail(what + QStringLiteral(": the record is not one of the list's"));
        return;
    }
    m->messages.removeAt(index);
}

// Finds sources that should have been stopped by now. It sees only the moment it is called, so it
// has to be called repeatedly while the session runs.
void InvariantChecker::checkCountdowns()
{
    if (!clock)
        return;
    const qint64 now = clock();
    for (auto it = panels.constBegin(); it != panels.constEnd(); ++it) {
        const PanelModel &m = *it;
        // A closing panel sends its own stops, and a source whose start has not returned has no
        // countdown yet.
        if (m.phase != PanelModel::Open || !m.source || m.sourceOnAt < 0
            || !m.config->commandsSeen())
            continue;
        const qint64 seconds = std::max(1, m.config->broadcastSeconds());
        // Counts above 86400 seconds are not checked for a late stop; checkCountdownStop still
        // checks them for an early one.
        if (seconds > 24 * 3600)
            continue;
        // Uses sourceDue, which callReturned and hostBlocked may have moved, and not the start
        // plus the count, so delays caused by the host are allowed for.
        if (now > m.sourceDue + slack)
            fail(QStringLiteral("panel %1: source %2 is still on %3 ms after the host had its "
                                "start, its countdown of %4 s has run out")
                         .arg(it.key())
                         .arg(m.source)
                         .arg(now - m.sourceOnAt)
                         .arg(seconds));
    }
}
