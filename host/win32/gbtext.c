#include "host/win32/gbtext.h"

#include <windows.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum { CodePageGb18030 = 54936, CodePageGbk = 936 };

#define REPLACEMENT 0xFFFDu
/* Bytes that form no character: only the first of them is replaced. */
#define NOT_A_CHARACTER 0xFFFFFFFFu

size_t gbCharLength(const unsigned char *s, size_t n)
{
    if (s[0] < 0x80)
        return 1;
    if (s[0] == 0x80 || s[0] == 0xFF || n < 2)
        return 0;
    if ((s[1] >= 0x40 && s[1] <= 0x7E) || (s[1] >= 0x80 && s[1] <= 0xFE))
        return 2;
    if (n >= 4 && s[1] >= 0x30 && s[1] <= 0x39 && s[2] >= 0x81 && s[2] <= 0xFE && s[3] >= 0x30
        && s[3] <= 0x39)
        return 4;
    return 0;
}

/* The code point of the first UTF-16 character in units[0..n), or
 * NOT_A_CHARACTER. */
static uint32_t firstCodePoint(const WCHAR *units, int n)
{
    if (n == 1 && (units[0] < 0xD800 || units[0] > 0xDFFF))
        return units[0];
    if (n == 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00
        && units[1] <= 0xDFFF)
        return 0x10000u + (((uint32_t)units[0] - 0xD800u) << 10) + ((uint32_t)units[1] - 0xDC00u);
    return NOT_A_CHARACTER;
}

static uint32_t decodeWithCodePage(UINT codePage, const unsigned char *s, size_t n)
{
    WCHAR units[4];
    const int count =
            MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, (const char *)s, (int)n, units, 4);
    return count > 0 ? firstCodePoint(units, count) : NOT_A_CHARACTER;
}

/* The code point of the multi-byte character s[0..n) (n is 2 or 4);
 * REPLACEMENT for a character this system cannot name, NOT_A_CHARACTER for
 * a sequence that is none. */
static uint32_t decodeChar(const unsigned char *s, size_t n)
{
    static int haveGb18030 = -1;
    if (haveGb18030 < 0)
        haveGb18030 = IsValidCodePage(CodePageGb18030) ? 1 : 0;
    if (haveGb18030)
        return decodeWithCodePage(CodePageGb18030, s, n);
    if (n == 2) {
        /* The euro sign is a character of GB18030 here; code page 936 has
         * it as a single byte 0x80 instead. */
        if (s[0] == 0xA2 && s[1] == 0xE3)
            return 0x20AC;
        return decodeWithCodePage(CodePageGbk, s, n);
    }
    const uint32_t linear =
            (((uint32_t)(s[0] - 0x81) * 10 + (s[1] - 0x30)) * 126 + (s[2] - 0x81)) * 10
            + (s[3] - 0x30);
    const uint32_t plane0End = 39420; /* after 0x84 0x31 0xA4 0x39 */
    const uint32_t firstAbovePlane0 = 189000; /* 0x90 0x30 0x81 0x30 */
    if (linear < plane0End)
        return REPLACEMENT;
    if (linear >= firstAbovePlane0) {
        const uint32_t codePoint = 0x10000u + (linear - firstAbovePlane0);
        return codePoint <= 0x10FFFFu ? codePoint : NOT_A_CHARACTER;
    }
    return NOT_A_CHARACTER;
}

static size_t putUtf8(char *out, uint32_t c)
{
    if (c < 0x80) {
        out[0] = (char)c;
        return 1;
    }
    if (c < 0x800) {
        out[0] = (char)(0xC0 | (c >> 6));
        out[1] = (char)(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = (char)(0xE0 | (c >> 12));
        out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
        out[2] = (char)(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (c >> 18));
    out[1] = (char)(0x80 | ((c >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((c >> 6) & 0x3F));
    out[3] = (char)(0x80 | (c & 0x3F));
    return 4;
}

char *gbToUtf8(const char *gb, size_t length)
{
    /* Every input byte gives at most three bytes of UTF-8 (a replacement
     * character), a four-byte character at most four. */
    char *out = malloc(length * 3 + 1);
    if (!out)
        return NULL;
    const unsigned char *s = (const unsigned char *)gb;
    size_t i = 0, o = 0;
    while (i < length) {
        const size_t n = gbCharLength(s + i, length - i);
        if (n == 0) {
            o += putUtf8(out + o, REPLACEMENT);
            ++i;
        } else if (n == 1) {
            out[o++] = (char)s[i++];
        } else {
            const uint32_t c = decodeChar(s + i, n);
            if (c == NOT_A_CHARACTER) {
                o += putUtf8(out + o, REPLACEMENT);
                ++i;
            } else {
                o += putUtf8(out + o, c);
                i += n;
            }
        }
    }
    out[o] = '\0';
    return out;
}

size_t gbFitLength(const char *gb, size_t length, size_t fieldSize)
{
    const unsigned char *s = (const unsigned char *)gb;
    size_t i = 0;
    if (fieldSize == 0)
        return 0;
    while (i < length) {
        size_t n = gbCharLength(s + i, length - i);
        if (n == 0)
            n = 1;
        if (i + n > fieldSize - 1)
            break;
        i += n;
    }
    return i;
}

char *wideToUtf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    if (size <= 0)
        return NULL;
    char *out = malloc((size_t)size);
    if (out && WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL) <= 0) {
        free(out);
        return NULL;
    }
    return out;
}
