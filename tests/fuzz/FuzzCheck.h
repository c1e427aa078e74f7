#pragma once

#include <cstdio>
#include <cstdlib>

// Ends the run with a message when a property that must hold for every input does not: libFuzzer
// then keeps the input that broke it.
#define NIMBRA_FUZZ_CHECK(condition)                                                         \
    do                                                                                       \
    {                                                                                        \
        if (! (condition))                                                                   \
        {                                                                                    \
            std::fprintf (stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)
