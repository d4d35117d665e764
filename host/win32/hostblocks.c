/*
 * Turns a sample configuration into the blocks and audio catalogues that the host hands over.
 * hostBlocksBuild cuts counts to the block capacities, writes texts through putText and allocates
 * the two catalogues with buildCatalogue. The HostBlocks owns those arrays while its audio block
 * only points at them, so hostBlocksFree may run only once nobody reads the blocks any more.
 */
#include "host/win32/hostblocks.h"

#include "host/win32/gbtext.h"

#include <stdlib.h>
#include <string.h>

PA_STATIC_ASSERT(PAPANEL_POINTERS_IN_SLOTS, "the Win32 host is a 32-bit program");

/* Copies a GB18030 text into a field, zero-filled, cut on a character
 * boundary so that its NUL stays inside. */
static void putText(char *field, size_t fieldSize, const char *gb)
{
    /* One byte stays reserved for the NUL: two two-byte characters in a field of 4 leave room for
       3 bytes, so only the first character (2 bytes) is kept. */
    const size_t length = gbFitLength(gb, strlen(gb), fieldSize);
    memset(field, 0, fieldSize);
    memcpy(field, gb, length);
}

static int clampCount(int count, int capacity)
{
    return count < 0 ? 0 : (count > capacity ? capacity : count);
}

static AudioItem *buildCatalogue(const SampleAudioItem *entries, int count)
{
    /* NULL stands for an empty catalogue as well as for a failed allocation; the caller tells them
       apart by the count. */
    if (count <= 0)
        return NULL;
    AudioItem *items = calloc((size_t)count, sizeof *items);
    if (!items)
        return NULL;
    for (int i = 0; i < count; ++i) {
        items[i].id = entries[i].id;
        putText(items[i].name, sizeof items[i].name, entries[i].name.gb18030);
    }
    return items;
}

int hostBlocksBuild(HostBlocks *b, const SampleConfig *c, const HostFunctions *f)
{
    /* Nothing is freed here, so a structure built earlier must go through hostBlocksFree first or
       its catalogues leak. */
    memset(b, 0, sizeof *b);

    /* The loop runs to the clamped count, as the array in the block has a fixed size; a negative
       count gives 0. */
    const int stationCount = clampCount(c->stationCount, PA_MAX_STATIONS);
    b->stations.stationCount = stationCount;
    b->stations.buttonCloseSeconds = c->buttonCloseSeconds;
    b->stations.uiRefreshMs = c->uiRefreshMs;
    b->stations.broadcastSeconds = c->broadcastSeconds;
    for (int i = 0; i < stationCount; ++i) {
        StationRecord *r = &b->stations.stations[i];
        putText(r->groupNo, sizeof r->groupNo, c->stations[i].groupNo.gb18030);
        putText(r->name, sizeof r->name, c->stations[i].name.gb18030);
        r->stationNo = c->stations[i].number;
    }
    b->stations.startCommand.command = f->startCommand;
    b->stations.stopCommand.command = f->stopCommand;
    b->stations.textMessageAdded.textMessage = f->textMessageAdded;
    b->stations.textMessageModified.textMessage = f->textMessageModified;
    b->stations.textMessageDeleted.textMessage = f->textMessageDeleted;

    const int zoneCount = clampCount(c->zoneCount, PA_MAX_ZONES);
    b->zones.zoneCount = zoneCount;
    for (int i = 0; i < zoneCount; ++i) {
        ZoneRecord *r = &b->zones.zones[i];
        putText(r->name, sizeof r->name, c->zones[i].name.gb18030);
        r->zoneNo = c->zones[i].number;
    }

    const int messageCount = clampCount(c->textMessageCount, PA_MAX_TEXT_MESSAGES);
    b->audio.textMessageCount = messageCount;
    b->audio.stationLock = c->stationLock;
    putText(b->audio.groupNo, sizeof b->audio.groupNo, c->groupNo.gb18030);
    for (int i = 0; i < messageCount; ++i) {
        PAInfo *m = &b->audio.textMessages[i];
        m->id = c->textMessages[i].id;
        putText(m->title, sizeof m->title, c->textMessages[i].title.gb18030);
        putText(m->content, sizeof m->content, c->textMessages[i].content.gb18030);
    }

    b->preRecordItems = buildCatalogue(c->preRecorded, c->preRecordedCount);
    b->bgMusicItems = buildCatalogue(c->backgroundMusic, c->backgroundMusicCount);
    /* A missing array is an error only where entries were asked for. One catalogue may already
       exist, so both are released together. */
    if ((c->preRecordedCount > 0 && !b->preRecordItems)
        || (c->backgroundMusicCount > 0 && !b->bgMusicItems)) {
        hostBlocksFree(b);
        return 0;
    }
    /* Count and pointer are set from the same test, so a negative count is stored as 0 beside a
       NULL array. */
    b->audio.preRecordCount = b->preRecordItems ? c->preRecordedCount : 0;
    b->audio.preRecordItems.items = b->preRecordItems;
    b->audio.bgMusicCount = b->bgMusicItems ? c->backgroundMusicCount : 0;
    b->audio.bgMusicItems.items = b->bgMusicItems;
    return 1;
}

void hostBlocksFree(HostBlocks *b)
{
    free(b->preRecordItems);
    free(b->bgMusicItems);
    /* Clearing also drops the audio block's copies of the freed pointers and makes a second call
       harmless. */
    memset(b, 0, sizeof *b);
}

WindowPlacement hostPlacement(int32_t key, int32_t x, int32_t y, int32_t width, int32_t height)
{
    WindowPlacement placement;
    memset(&placement, 0, sizeof placement);
    placement.key = key;
    placement.x = x;
    placement.y = y;
    placement.width = width;
    placement.height = height;
    return placement;
}
