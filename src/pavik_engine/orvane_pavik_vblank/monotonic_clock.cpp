/*
 * Reads the host's monotonic clock in nanoseconds, from the performance counter scaled by
 * CounterToNanoseconds on Windows and from CLOCK_MONOTONIC elsewhere.
 */
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace orvane::pavik_vblank {

uint64_t CounterToNanoseconds(uint64_t count, uint64_t frequency) {
  constexpr uint64_t kNanosecondsPerSecond = 1'000'000'000;
  if (frequency == 10'000'000) {
    return count * 100;
  }
  if (frequency == 24'000'000) {
    return (count / 24'000'000) * kNanosecondsPerSecond + ((count % 24'000'000) * kNanosecondsPerSecond) / 24'000'000;
  }
  if (frequency == 0) {
    return 0;
  }
  // Only the remainder is multiplied before the division, which keeps the product below frequency
  // times 1e9. The fraction is rounded down: at 3 Hz one tick gives 333,333,333 ns.
  return (count / frequency) * kNanosecondsPerSecond + ((count % frequency) * kNanosecondsPerSecond) / frequency;
}

uint64_t MonotonicNanoseconds() {
#if defined(_WIN32)
  // Queried once, on the first call, since the frequency stays fixed while the system runs.
  static const uint64_t frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return uint64_t(value.QuadPart);
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return CounterToNanoseconds(uint64_t(count.QuadPart), frequency);
#else
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1'000'000'000ull + uint64_t(now.tv_nsec);
#endif
}

}  // namespace orvane::pavik_vblank
