#ifndef PAHOST_WIN32_HOSTBLOCKS_H
#define PAHOST_WIN32_HOSTBLOCKS_H

#include <papanel/hostinterface.h>

#include "host/win32/sampledata.h"

/* The host functions the blocks name. */
typedef struct HostFunctions
{
    CommandCallback startCommand;
    CommandCallback stopCommand;
    TextMessageCallback textMessageAdded;
    TextMessageCallback textMessageModified;
    TextMessageCallback textMessageDeleted;
} HostFunctions;

/*
 * The three host blocks and the two audio catalogues, filled from a sample
 * configuration. The pointer slots hold the real addresses of the functions
 * and the catalogue arrays (this host is a 32-bit program). Counts above the
 * capacity of a block are cut to it; texts are cut to their fields on a
 * character boundary.
 */
typedef struct HostBlocks
{
    StationConfigBlock stations;
    ZoneConfigBlock zones;
    AudioConfigBlock audio;
    AudioItem *preRecordItems;
    AudioItem *bgMusicItems;
} HostBlocks;

/* Returns 0 when out of memory (the blocks are then empty). */
int hostBlocksBuild(HostBlocks *blocks, const SampleConfig *config, const HostFunctions *functions);
void hostBlocksFree(HostBlocks *blocks);

WindowPlacement hostPlacement(int32_t key, int32_t x, int32_t y, int32_t width, int32_t height);

#endif /* PAHOST_WIN32_HOSTBLOCKS_H */
