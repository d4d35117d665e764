#ifndef PAHOST_WIN32_GBTEXT_H
#define PAHOST_WIN32_GBTEXT_H

#include <stddef.h>
#include <wchar.h>

/*
 * Text conversions of the host: the character fields of the records are
 * GB18030, the printed lines UTF-8.
 *
 * GB18030 is decoded with the system's code page 54936. Where the system has
 * no such code page (Wine 8 has none), the one- and two-byte characters are
 * decoded with code page 936, the two-byte part GB18030 shares with it, and
 * the four-byte characters of the planes above the first one by their
 * arithmetic mapping; a four-byte character of the first plane then becomes
 * U+FFFD, as it needs the standard's range table.
 */

/* The length of the GB18030 character at s (n >= 1 bytes left): 1, 2 or 4,
 * or 0 when the bytes at s do not form one. */
size_t gbCharLength(const unsigned char *s, size_t n);

/* GB18030 bytes to UTF-8, in a NUL-terminated buffer the caller frees (NULL
 * when out of memory). Every byte that does not start a character becomes
 * U+FFFD, so the result is always valid UTF-8. */
char *gbToUtf8(const char *gb, size_t length);

/* The number of leading bytes of gb (length bytes) that fit into a field of
 * fieldSize bytes with a terminating NUL, without cutting a character. */
size_t gbFitLength(const char *gb, size_t length, size_t fieldSize);

/* UTF-16 to UTF-8, in a buffer the caller frees (NULL when out of memory). */
char *wideToUtf8(const wchar_t *text);

#endif /* PAHOST_WIN32_GBTEXT_H */
