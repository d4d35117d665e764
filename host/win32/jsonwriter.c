/*
 * Builds one line of JSON in a growing buffer and prints it whole. The value functions first call
 * member for the comma and key, then append their text; begin and end track nesting with one flag
 * per open level. A failure is remembered in the writer and turns later appends into no-ops, so
 * callers need not check each step. Start with jsonInit, finish each line with jsonPrintLine,
 * which readies the writer for the next, and release the buffer with jsonFree.
 */
#include "host/win32/jsonwriter.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void append(JsonWriter *w, const char *bytes, size_t n)
{
    if (w->failed)
        return;
    /* The extra byte is for the NUL. With 250 bytes used of 256, adding 10 needs 261, so the
       capacity doubles to 512. */
    if (w->length + n + 1 > w->capacity) {
        size_t capacity = w->capacity ? w->capacity : 256;
        while (w->length + n + 1 > capacity)
            capacity *= 2;
        /* The old pointer stays in the writer until realloc succeeds; otherwise it would be lost
           and jsonFree could not release it. */
        char *data = realloc(w->data, capacity);
        if (!data) {
            w->failed = 1;
            return;
        }
        w->data = data;
        w->capacity = capacity;
    }
    memcpy(w->data + w->length, bytes, n);
    w->length += n;
    w->data[w->length] = '\0';
}

static void appendChar(JsonWriter *w, char c)
{
    append(w, &c, 1);
}

static void appendQuoted(JsonWriter *w, const char *text, size_t length);

/* The comma before a member and its key. */
static void member(JsonWriter *w, const char *key)
{
    if (w->depth > 0) {
        /* The flag says whether the innermost open level already has an element. The first one
           gets no comma, later ones do. */
        if (w->hasMember[w->depth - 1])
            appendChar(w, ',');
        w->hasMember[w->depth - 1] = 1;
    }
    /* Array elements and the outermost value pass a NULL key. */
    if (key) {
        appendQuoted(w, key, strlen(key));
        appendChar(w, ':');
    }
}

/* The length of the well-formed UTF-8 sequence at s (at most n bytes), or
 * the negative count of bytes that make up a broken start of one: -1 when
 * the first byte cannot start a sequence, -k when byte k does not continue
 * it or the text ends after k bytes. */
static int utf8Sequence(const unsigned char *s, size_t n)
{
    const unsigned char c = s[0];
    int length;
    /* The narrower bounds shut out overlong forms (after E0 and F0), surrogates (after ED) and
       values above U+10FFFF (after F4). */
    unsigned char low = 0x80, high = 0xBF; /* bounds of the second byte */
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        /* The length is tested before the byte is read, so a cut sequence never reads past the
           text. */
        if ((size_t)k >= n)
            return -k;
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (s[k] < lo || s[k] > hi)
            return -k;
    }
    return length;
}

static void appendQuoted(JsonWriter *w, const char *text, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    const unsigned char *s = (const unsigned char *)text;
    size_t i = 0;
    appendChar(w, '"');
    while (i < length) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            switch (c) {
            case '"':
                append(w, "\\\"", 2);
                break;
            case '\\':
                append(w, "\\\\", 2);
                break;
            case '\b':
                append(w, "\\b", 2);
                break;
            case '\f':
                append(w, "\\f", 2);
                break;
            case '\n':
                append(w, "\\n", 2);
                break;
            case '\r':
                append(w, "\\r", 2);
                break;
            case '\t':
                append(w, "\\t", 2);
                break;
            default:
                if (c < 0x20) {
                    const char escape[6] = {'\\', 'u', '0', '0', digits[c >> 4], digits[c & 15]};
                    append(w, escape, sizeof escape);
                } else {
                    appendChar(w, (char)c);
                }
            }
            ++i;
            continue;
        }
        const int n = utf8Sequence(s + i, length - i);
        if (n > 0) {
            append(w, text + i, (size_t)n);
            i += (size_t)n;
        } else {
            /* A broken sequence becomes one U+FFFD. For E4 B8 41 the result is -2: two bytes are
               replaced and the 41 is read again as "A". */
            append(w, "\xEF\xBF\xBD", 3);
            i += (size_t)-n;
        }
    }
    appendChar(w, '"');
}

void jsonInit(JsonWriter *w)
{
    memset(w, 0, sizeof *w);
}

void jsonFree(JsonWriter *w)
{
    free(w->data);
    /* Resetting after the free leaves an empty writer that can be used again. */
    jsonInit(w);
}

static void begin(JsonWriter *w, const char *key, char bracket)
{
    /* The comma and key belong to the enclosing level, so they are written before the depth grows. */
    member(w, key);
    appendChar(w, bracket);
    if (w->depth < (int)sizeof w->hasMember) {
        w->hasMember[w->depth] = 0;
        ++w->depth;
    } else {
        w->failed = 1; /* deeper than any line of this host */
    }
}

static void end(JsonWriter *w, char bracket)
{
    /* The enclosing level was marked by begin, so whatever follows the bracket gets its comma. */
    if (w->depth > 0)
        --w->depth;
    appendChar(w, bracket);
}

void jsonBeginObject(JsonWriter *w, const char *key)
{
    begin(w, key, '{');
}
void jsonEndObject(JsonWriter *w)
{
    end(w, '}');
}
void jsonBeginArray(JsonWriter *w, const char *key)
{
    begin(w, key, '[');
}
void jsonEndArray(JsonWriter *w)
{
    end(w, ']');
}

void jsonString(JsonWriter *w, const char *key, const char *text)
{
    jsonStringBytes(w, key, text, strlen(text));
}

void jsonStringBytes(JsonWriter *w, const char *key, const char *text, size_t length)
{
    member(w, key);
    appendQuoted(w, text, length);
}

void jsonInt(JsonWriter *w, const char *key, int64_t value)
{
    /* The longest value, the lowest 64-bit integer, takes 20 characters and a NUL. */
    char digits[24];
    member(w, key);
    const int n = snprintf(digits, sizeof digits, "%lld", (long long)value);
    append(w, digits, (size_t)n);
}

void jsonBool(JsonWriter *w, const char *key, int value)
{
    member(w, key);
    if (value)
        append(w, "true", 4);
    else
        append(w, "false", 5);
}

void jsonNull(JsonWriter *w, const char *key)
{
    member(w, key);
    append(w, "null", 4);
}

void jsonHex(JsonWriter *w, const char *key, const unsigned char *bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    member(w, key);
    appendChar(w, '"');
    for (size_t i = 0; i < size; ++i) {
        /* High half first, so 0x4F gives "4f"; the bytes keep their order in memory. */
        const char pair[2] = {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
        append(w, pair, 2);
    }
    appendChar(w, '"');
}

void jsonPrintLine(JsonWriter *w)
{
    if (!w->failed && w->data) {
        appendChar(w, '\n');
        /* Adding the line feed can itself fail to grow the buffer, so the flag is tested again; a
           failed line is dropped whole, not printed in part. */
        if (!w->failed) {
            fwrite(w->data, 1, w->length, stdout);
            /* Flushed at once, so that a program reading through a pipe gets each line without
               delay. */
            fflush(stdout);
        }
    }
    /* The buffer and its capacity are kept for the next line, which also starts without the
       failure of this one. */
    w->length = 0;
    w->depth = 0;
    w->failed = 0;
    if (w->data)
        w->data[0] = '\0';
}
