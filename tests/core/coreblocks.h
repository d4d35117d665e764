/*
 * Stands in for the host in the core's tests: it builds the configuration a host hands over and
 * records each call the core makes back into it. config() registers the five callbacks as handles
 * in the station block. Each callback copies what it receives into a Call, appends it to one
 * static list and then runs the hook, in which a test can act while the host call is still in
 * progress. List and hook are shared by all sessions of the process, so a test has to reset both
 * before it starts.
 */
#ifndef PAPANEL_TESTS_CORE_COREBLOCKS_H
#define PAPANEL_TESTS_CORE_COREBLOCKS_H

#include "core/hostpointers.h"
#include "core/panelconfig.h"

#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QList>

#include <cstring>
#include <functional>
#include <memory>

// A host for the panel's core: the three blocks of a small station, its five
// functions recording every call, and what the host does inside a call.
struct CoreHost
{
    // Both sorts of callback use this record. A command leaves messageId at 0; a message report
    // fills only kind and messageId.
    struct Call
    {
        enum Kind { Start, Stop, Added, Modified, Deleted } kind = Start;
        int type = 0;
        int value = 0;
        int zoneBits = 0;
        int playCount = 0;
        QByteArray text;
        QByteArray stationHex;
        QByteArray mask;
        int32_t messageId = 0;
        // The record as the call ended, for what may change meanwhile.
        bool unchangedWhileCalled = true;
    };

    static QList<Call> &calls()
    {
        // Created on first use and kept for the whole run; callers get a reference so that they
        // can clear it as well as read it.
        static QList<Call> recorded;
        return recorded;
    }
    // Run inside every call once it is recorded.
    static std::function<void(const Call &)> &inside()
    {
        static std::function<void(const Call &)> hook;
        return hook;
    }

    static void command(Call::Kind kind, const unsigned char *mask, PaCommand *record)
    {
        Call call;
        call.kind = kind;
        call.type = record->type;
        call.value = record->value;
        call.zoneBits = record->zoneBits;
        call.playCount = record->playCount;
        call.text = QByteArray(record->text);
        call.stationHex = QByteArray(record->stationHex);
        call.mask = QByteArray(reinterpret_cast<const char *>(mask), PA_SELECTION_MASK_SIZE);
        // Taken before the hook runs, so that the comparison below shows whether an action inside
        // the call reached the record the host still holds.
        const PaCommand before = *record;
        calls().append(call);
        // An index, not a reference: a call made from within the hook appends to the same list and
        // may move its elements.
        const int at = calls().size() - 1;
        // A copy: the hook may replace itself.
        if (const std::function<void(const Call &)> hook = inside())
            hook(call);
        // Record and mask are read again after the hook, so both must stay valid until the
        // callback returns, even when the hook destroys the session.
        calls()[at].unchangedWhileCalled = std::memcmp(&before, record, sizeof before) == 0
                && call.mask
                        == QByteArray(reinterpret_cast<const char *>(mask), PA_SELECTION_MASK_SIZE);
    }
    // The callbacks receive PAInfo by value, so there is nothing the core could change meanwhile
    // and unchangedWhileCalled keeps its default.
    static void message(Call::Kind kind, const PAInfo &record)
    {
        Call call;
        call.kind = kind;
        call.messageId = record.id;
        calls().append(call);
        if (const std::function<void(const Call &)> hook = inside())
            hook(call);
    }
    static void PA_CDECL start(const unsigned char *mask, PaCommand *record, int32_t)
    {
        command(Call::Start, mask, record);
    }
    static void PA_CDECL stop(const unsigned char *mask, PaCommand *record, int32_t)
    {
        command(Call::Stop, mask, record);
    }
    static void PA_CDECL added(PAInfo record, int32_t) { message(Call::Added, record); }
    static void PA_CDECL modified(PAInfo record, int32_t) { message(Call::Modified, record); }
    static void PA_CDECL deleted(PAInfo record, int32_t) { message(Call::Deleted, record); }

    // The blocks carry 32-bit handles instead of addresses; this turns a function or an array into
    // one.
    static int32_t slot(const void *function) { return HostPointers::registerPointer(function); }

    using Adjust = std::function<void(StationConfigBlock &, ZoneConfigBlock &, AudioConfigBlock &)>;

    // Two stations of group G1, four zones numbered from 1, two pre-recorded
    // messages (ids 11 and 12) and one piece of background music (id 21), a
    // countdown of seconds; adjust changes the blocks before they are read.
    static PanelConfig config(int seconds = 180, const Adjust &adjust = {})
    {
        // Static because the blocks hold only handles to these arrays, which must still exist when
        // the handles are resolved.
        static const AudioItem preRecord[2] = {{11, "P1"}, {12, "P2"}};
        static const AudioItem bgMusic[1] = {{21, "B1"}};
        auto stations = std::make_unique<StationConfigBlock>();
        auto zones = std::make_unique<ZoneConfigBlock>();
        auto audio = std::make_unique<AudioConfigBlock>();
        // Whatever is not set below stays 0, the station lock included, so the panel is not fixed
        // to one station unless adjust makes it so.
        std::memset(stations.get(), 0, sizeof *stations);
        std::memset(zones.get(), 0, sizeof *zones);
        std::memset(audio.get(), 0, sizeof *audio);
        stations->stationCount = 2;
        stations->broadcastSeconds = seconds;
        stations->buttonCloseSeconds = 2;
        for (int i = 0; i < 2; ++i) {
            std::strcpy(stations->stations[i].name, i ? "S2" : "S1");
            std::strcpy(stations->stations[i].groupNo, "G1");
            stations->stations[i].stationNo = i + 1;
        }
        zones->zoneCount = 4;
        for (int k = 0; k < 4; ++k) {
            // The names are the single letters A to D; the zeroed byte behind each one ends the
            // string.
            zones->zones[k].name[0] = char('A' + k);
            zones->zones[k].zoneNo = k + 1;
        }
        stations->startCommand.handle = slot(reinterpret_cast<const void *>(&start));
        stations->stopCommand.handle = slot(reinterpret_cast<const void *>(&stop));
        stations->textMessageAdded.handle = slot(reinterpret_cast<const void *>(&added));
        stations->textMessageModified.handle = slot(reinterpret_cast<const void *>(&modified));
        stations->textMessageDeleted.handle = slot(reinterpret_cast<const void *>(&deleted));
        audio->preRecordCount = 2;
        audio->preRecordItems.handle = slot(preRecord);
        audio->bgMusicCount = 1;
        audio->bgMusicItems.handle = slot(bgMusic);
        // Comes after all the defaults, so that it can override counts, numbers and handles alike.
        if (adjust)
            adjust(*stations, *zones, *audio);
        return PanelConfig(*stations, *zones, *audio);
    }
};

#endif // PAPANEL_TESTS_CORE_COREBLOCKS_H
