#ifndef PAHOST_WIN32_RECORDFORMAT_H
#define PAHOST_WIN32_RECORDFORMAT_H

#include <papanel/hostinterface.h>

#include "host/win32/jsonwriter.h"

/*
 * The records the panel hands the host, as the members of one JSON object
 * (the same members, in the same order, as pa-host prints). Fields are read
 * at their interface offsets; texts are decoded from GB18030.
 */

/* "preRecord", "microphone", "monitor", "backgroundMusic", "volume",
 * "fireAlarm", "text", or "unknown". */
const char *recordTypeName(int32_t type);

/* Writes a whole object: the command record and its selection mask, either
 * of which may be null. */
void recordCommand(JsonWriter *writer, const char *callback, const unsigned char *mask,
                   const PaCommand *command, int32_t hostContext);

/* Writes a whole object: one text message record. */
void recordMessage(JsonWriter *writer, const char *callback, const PAInfo *message,
                   int32_t hostContext);

/* The text of a character field: its bytes up to the first NUL or its end. */
size_t recordTextLength(const char *field, size_t fieldSize);

#endif /* PAHOST_WIN32_RECORDFORMAT_H */
