// The Windows test programs' check: a failed CHECK prints where it stands
// and is counted, and the program goes on to its other checks.
#pragma once

#include <cstdio>

inline int g_failures = 0;

#define CHECK(condition)                                                                           \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            printf("FAILED %s:%d: %s\n", __FILE__, __LINE__, #condition);                          \
            ++g_failures;                                                                          \
        }                                                                                          \
    } while (0)
