#ifndef PAHOST_WIN32_JSONWRITER_H
#define PAHOST_WIN32_JSONWRITER_H

#include <stddef.h>
#include <stdint.h>

/*
 * A small writer of one-line JSON: objects, arrays, strings, integers,
 * booleans and null, written into a growing buffer. Strings are written as
 * UTF-8: '"', '\\' and the control characters are escaped (\b \f \n \r \t,
 * else \u00xx), and every byte that does not belong to a well-formed UTF-8
 * sequence becomes U+FFFD, one for each broken sequence, so the output is
 * always valid UTF-8.
 *
 * Members are given with a key inside an object and with a null key inside
 * an array. A writer that ran out of memory stays empty and prints nothing.
 */
typedef struct JsonWriter
{
    char *data;
    size_t length;
    size_t capacity;
    int depth;
    unsigned char hasMember[16]; /* per open container: a member was written */
    int failed;
} JsonWriter;

void jsonInit(JsonWriter *writer);
void jsonFree(JsonWriter *writer);

void jsonBeginObject(JsonWriter *writer, const char *key);
void jsonEndObject(JsonWriter *writer);
void jsonBeginArray(JsonWriter *writer, const char *key);
void jsonEndArray(JsonWriter *writer);

void jsonString(JsonWriter *writer, const char *key, const char *text);
/* The bytes text[0..length), which may hold anything. */
void jsonStringBytes(JsonWriter *writer, const char *key, const char *text, size_t length);
void jsonInt(JsonWriter *writer, const char *key, int64_t value);
void jsonBool(JsonWriter *writer, const char *key, int value);
void jsonNull(JsonWriter *writer, const char *key);

/* The bytes as lowercase hexadecimal digits, two for each byte. */
void jsonHex(JsonWriter *writer, const char *key, const unsigned char *bytes, size_t size);

/* Writes the buffer and a newline to standard output, flushes it, and
 * empties the writer for the next line. */
void jsonPrintLine(JsonWriter *writer);

#endif /* PAHOST_WIN32_JSONWRITER_H */
