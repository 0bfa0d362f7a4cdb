#include "xrt/kernel/clock.h"

namespace xrt::kernel {
namespace {

using std::chrono::steady_clock;

// 100-ns units from 1601-01-01 to the Unix epoch.
constexpr uint64_t kUnixEpochSystemTime = 116'444'736'000'000'000ull;

// Longest interval a wait keeps as a deadline (about 30 years); longer ones
// would overflow the host clock and mean "for ever" anyway.
constexpr int64_t kLongestInterval = 10'000'000ll * 60 * 60 * 24 * 365 * 30;

const steady_clock::time_point g_process_start = steady_clock::now();

steady_clock::duration SinceStart() { return steady_clock::now() - g_process_start; }

}  // namespace

uint64_t QuerySystemTime() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto units =
      std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(
          since_epoch);
  return kUnixEpochSystemTime + static_cast<uint64_t>(units.count());
}

uint64_t QueryPerformanceCounter() {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(SinceStart()).count();
  return static_cast<uint64_t>(ns) / (1'000'000'000ull / kPerformanceFrequency);
}

uint32_t TickCountMilliseconds() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SinceStart()).count());
}

std::optional<steady_clock::time_point> DeadlineOf(const int64_t* timeout) {
  if (!timeout) return std::nullopt;
  const steady_clock::time_point now = steady_clock::now();
  int64_t interval = 0;
  if (*timeout < 0) {
    // -INT64_MIN doesn't exist; it is as good as for ever.
    if (*timeout == INT64_MIN) return std::nullopt;
    interval = -*timeout;
  } else if (*timeout > 0) {
    const uint64_t system_now = QuerySystemTime();
    const uint64_t at = static_cast<uint64_t>(*timeout);
    interval = at > system_now ? static_cast<int64_t>(at - system_now) : 0;
  }
  if (interval > kLongestInterval) return std::nullopt;
  return now + std::chrono::duration_cast<steady_clock::duration>(
                   std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>(interval));
}

}  // namespace xrt::kernel
