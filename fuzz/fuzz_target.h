#pragma once
// What every fuzz target defines: one input through a reader's real entry.
// A target returns 0; it aborts (FUZZ_CHECK) where the reader broke a
// promise, so libFuzzer and the replay both stop there.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "%s:%d: the reader broke its promise: %s\n", __FILE__, __LINE__, \
                   #condition);                                                           \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)
