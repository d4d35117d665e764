/*
 * The checks of the hosts written in C: a condition that does not hold is
 * reported with its place and counted in failures; the host goes on.
 */
#ifndef PAPANEL_TESTS_PLUGIN_CHECK_H
#define PAPANEL_TESTS_PLUGIN_CHECK_H

#include <stdio.h>

static int failures = 0;

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "FAIL %s:%d: %s\n", __FILE__, __LINE__, #cond);                        \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

#endif /* PAPANEL_TESTS_PLUGIN_CHECK_H */
