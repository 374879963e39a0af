// A property that must hold for every input: a failure is a crash the fuzzer keeps.
#pragma once

#include <cstdio>
#include <cstdlib>

#define CHECK(cond)                                                                          \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)
