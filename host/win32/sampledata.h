#ifndef PAHOST_WIN32_SAMPLEDATA_H
#define PAHOST_WIN32_SAMPLEDATA_H

#include <stdint.h>

/*
 * The sample station the host describes to the panel: examples/station.json,
 * turned into C when the build is configured (sampledata.cmake). Every text
 * is there as UTF-8, as the file has it, and as GB18030, the encoding of the
 * fields it goes into; each GB18030 form fits its field with the NUL.
 */
typedef struct SampleText
{
    const char *utf8;
    const char *gb18030;
} SampleText;

typedef struct SampleStation
{
    int32_t number;
    SampleText name;
    SampleText groupNo;
} SampleStation;

typedef struct SampleZone
{
    int32_t number;
    SampleText name;
} SampleZone;

typedef struct SampleAudioItem
{
    int32_t id;
    SampleText name;
} SampleAudioItem;

typedef struct SampleMessage
{
    int32_t id;
    SampleText title;
    SampleText content;
} SampleMessage;

typedef struct SampleConfig
{
    SampleText groupNo;
    int32_t stationLock;
    int32_t buttonCloseSeconds;
    int32_t uiRefreshMs;
    int32_t broadcastSeconds;
    const SampleStation *stations;
    int stationCount;
    const SampleZone *zones;
    int zoneCount;
    const SampleAudioItem *preRecorded;
    int preRecordedCount;
    const SampleAudioItem *backgroundMusic;
    int backgroundMusicCount;
    const SampleMessage *textMessages;
    int textMessageCount;
} SampleConfig;

extern const SampleConfig sampleConfig;

#endif /* PAHOST_WIN32_SAMPLEDATA_H */
