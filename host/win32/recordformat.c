/*
 * Turns one record from the panel into one JSON object by reading its fields at their byte offsets
 * and passing them to a JsonWriter. Integers go through int32At, GB18030 texts through gbMember,
 * and raw byte ranges are written as hex. The record functions return nothing: a failed text
 * conversion shows only in the writer's failed flag.
 */
#include "host/win32/recordformat.h"

#include "host/win32/gbtext.h"

#include <stdlib.h>
#include <string.h>

/* Copying the bytes puts no alignment demand on record; the value is read in the machine's own
   byte order. */
static int32_t int32At(const void *record, size_t offset)
{
    int32_t value;
    memcpy(&value, (const unsigned char *)record + offset, sizeof value);
    return value;
}

size_t recordTextLength(const char *field, size_t fieldSize)
{
    /* The search stops at the field's end, so a 128-byte field without a NUL gives 128 and one
       that starts with a NUL gives 0. */
    const char *end = memchr(field, '\0', fieldSize);
    return end ? (size_t)(end - field) : fieldSize;
}

/* A GB18030 character field as a UTF-8 string member. */
static void gbMember(JsonWriter *w, const char *key, const void *record, size_t offset,
                     size_t fieldSize)
{
    const char *field = (const char *)record + offset;
    char *utf8 = gbToUtf8(field, recordTextLength(field, fieldSize));
    /* Without a converted text the member is left out and the writer marked as failed; the free
       below accepts null. */
    if (utf8)
        jsonString(w, key, utf8);
    else
        w->failed = 1;
    free(utf8);
}

const char *recordTypeName(int32_t type)
{
    switch (type) {
    case PA_CMD_PRE_RECORD:
        return "preRecord";
    case PA_CMD_MICROPHONE:
        return "microphone";
    case PA_CMD_MONITOR:
        return "monitor";
    case PA_CMD_BG_MUSIC:
        return "backgroundMusic";
    case PA_CMD_VOLUME:
        return "volume";
    case PA_CMD_FIRE_ALARM:
        return "fireAlarm";
    case PA_CMD_TEXT:
        return "text";
    default:
        return "unknown";
    }
}

void recordCommand(JsonWriter *w, const char *callback, const unsigned char *mask,
                   const PaCommand *command, int32_t hostContext)
{
    jsonBeginObject(w, NULL);
    jsonString(w, "callback", callback);
    jsonInt(w, "hostContext", hostContext);
    if (!command) {
        jsonNull(w, "command");
    } else {
        const int32_t type = int32At(command, offsetof(PaCommand, type));
        jsonInt(w, "type", type);
        jsonString(w, "typeName", recordTypeName(type));
        jsonInt(w, "value", int32At(command, offsetof(PaCommand, value)));
        jsonInt(w, "playCount", int32At(command, offsetof(PaCommand, playCount)));
        jsonInt(w, "zoneBits", int32At(command, offsetof(PaCommand, zoneBits)));
    }
    /* Written whether or not there is a command. The zone byte appears twice: as a number, and
       again within the hex of the whole mask. */
    if (mask) {
        jsonInt(w, "mask", mask[PA_SELECTION_MASK_ZONE_BYTE]);
        jsonHex(w, "maskBytes", mask, PA_SELECTION_MASK_SIZE);
    } else {
        jsonNull(w, "mask");
    }
    /* Without a command these three members are left out, not written as null. stationHex is
       passed on as bytes, without the GB18030 conversion that text gets. */
    if (command) {
        const char *hex = (const char *)command + offsetof(PaCommand, stationHex);
        jsonStringBytes(w, "stationHex", hex,
                        recordTextLength(hex, sizeof(((const PaCommand *)0)->stationHex)));
        gbMember(w, "text", command, offsetof(PaCommand, text),
                 sizeof(((const PaCommand *)0)->text));
        jsonInt(w, "marker", int32At(command, offsetof(PaCommand, marker)));
    }
    jsonEndObject(w);
}

void recordMessage(JsonWriter *w, const char *callback, const PAInfo *message, int32_t hostContext)
{
    jsonBeginObject(w, NULL);
    jsonString(w, "callback", callback);
    jsonInt(w, "hostContext", hostContext);
    jsonInt(w, "id", int32At(message, offsetof(PAInfo, id)));
    gbMember(w, "title", message, offsetof(PAInfo, title), sizeof message->title);
    gbMember(w, "content", message, offsetof(PAInfo, content), sizeof message->content);
    jsonHex(w, "reserved", (const unsigned char *)message + offsetof(PAInfo, reserved),
            sizeof message->reserved);
    jsonEndObject(w);
}
