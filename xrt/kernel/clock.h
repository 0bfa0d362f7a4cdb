#pragma once
// The console's clocks as guest code reads them.

#include <chrono>
#include <cstdint>
#include <optional>

namespace xrt::kernel {

// Counts of the performance counter per second: the console's time base rate.
inline constexpr uint64_t kPerformanceFrequency = 50'000'000;

// System time: 100-ns units since 1 January 1601 (UTC).
uint64_t QuerySystemTime();

// The performance counter, kPerformanceFrequency counts a second since the
// process started. It is also the guest time base that guest code reads.
uint64_t QueryPerformanceCounter();
inline uint64_t QueryPerformanceFrequency() { return kPerformanceFrequency; }

// Milliseconds since the process started, wrapping at 2^32.
uint32_t TickCountMilliseconds();

// The host deadline of a console time-out in 100-ns units: null = none (wait
// for ever), negative = relative to now, 0 = now, positive = an absolute
// system time (a time already past gives now). Intervals too long for the
// host clock count as none.
std::optional<std::chrono::steady_clock::time_point> DeadlineOf(const int64_t* timeout);

}  // namespace xrt::kernel
