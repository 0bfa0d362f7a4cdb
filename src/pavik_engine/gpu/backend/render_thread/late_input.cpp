/*
 * Turns measured waits into a delay and feeds that delay back into the next measurement. NoteFrame
 * stores a frame's slack and smooths its period, Delay derives the wait from both, and Summary
 * drains the totals.
 */
#include "src/pavik_engine/gpu/backend/render_thread/late_input.h"

#include <algorithm>

#include <fmt/format.h>

namespace pavik::gpu::render_thread {

namespace {

constexpr uint64_t kLongestPeriodUs = 1'000'000;
constexpr uint64_t kSlackMarginUs = 2000;
constexpr uint64_t kLongestDelayUs = 60'000;

}  // namespace

void LateInput::NoteFrame(int64_t blocked_ns, uint64_t now_us) {
  std::lock_guard lock(mutex_);
  // Zero marks that no earlier hand-over is known, so the first call yields no period.
  if (previous_us_ != 0 && now_us > previous_us_) {
    const int64_t period = static_cast<int64_t>(std::min(now_us - previous_us_, kLongestPeriodUs));
    period_average_us_ =
        period_average_us_ == 0 ? period : period_average_us_ + (period - period_average_us_) / 16;
  }
  previous_us_ = now_us;
  // The delay given to this frame's read shortened the game's wait.
  const uint64_t slack = static_cast<uint64_t>(std::max<int64_t>(blocked_ns, 0)) / 1000 +
                         pending_delay_.exchange(0);
  // Blocked 2 ms after a 7 ms delay gives 9000 again; without the added delay the figure would
  // drop and the delay would swing.
  slack_[position_] = slack;
  position_ = (position_ + 1) % kFrames;
  fill_ = std::min(fill_ + 1, kFrames);
}

uint32_t LateInput::Delay(bool enabled) {
  uint64_t delay = 0;
  {
    std::lock_guard lock(mutex_);
    if (!enabled || fill_ < kFrames) {
      // Keeps the next NoteFrame from adding a delay that was not given.
      pending_delay_.store(0);
      return 0;
    }
    const uint64_t least = *std::min_element(slack_.begin(), slack_.end());
    if (least > kSlackMarginUs) {
      const uint64_t average = static_cast<uint64_t>(period_average_us_);
      // The check above keeps the unsigned subtraction from wrapping. Average 16000 and least 9000
      // give min(12800, 7000, 60000) = 7000.
      delay = std::min({average * 4 / 5, least - kSlackMarginUs, kLongestDelayUs});
    }
  }
  pending_delay_.store(static_cast<uint32_t>(delay));
  delay_total_.fetch_add(delay);
  // Zero delays count too and lower Summary's average.
  delay_count_.fetch_add(1);
  return static_cast<uint32_t>(delay);
}

std::string LateInput::Summary() {
  const uint64_t count = delay_count_.exchange(0);
  const uint64_t total = delay_total_.exchange(0);
  if (count == 0) return "late input: no delay";
  return fmt::format("late input: the first controller read of a frame delayed {:.1f} ms on "
                     "average ({} frames)",
                     static_cast<double>(total) / 1000.0 / static_cast<double>(count), count);
}

}  // namespace pavik::gpu::render_thread
