#pragma once
// Late input: the game's first controller read of a frame is delayed by
// the least time the game thread spent blocked at the frame hand-over over
// the last 16 frames, less 2 ms, at most four fifths of a frame and 60 ms,
// so that the frame starts later with newer input and still reaches the
// render thread in time.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace pavik::gpu::render_thread {

class LateInput {
 public:
  static constexpr uint32_t kFrames = 16;

  // The frame hand-over's part: the time the game was blocked (ns) and the
  // time the hand-over ended (µs of a monotonic clock).
  void NoteFrame(int64_t blocked_ns, uint64_t now_us);
  // The delay in µs for the first controller read of a frame; 0 while the
  // feature is off (`enabled`) or fewer than 16 frames were measured.
  uint32_t Delay(bool enabled);
  // The delays given since the previous call, as one text.
  std::string Summary();

 private:
  // The frame figures are written at the hand-over and read by the thread
  // that reads the controllers.
  std::mutex mutex_;
  std::array<uint64_t, kFrames> slack_{};
  uint32_t position_ = 0;
  uint32_t fill_ = 0;
  uint64_t previous_us_ = 0;
  int64_t period_average_us_ = 0;

  std::atomic<uint32_t> pending_delay_{0};
  std::atomic<uint64_t> delay_total_{0};
  std::atomic<uint64_t> delay_count_{0};
};

}  // namespace pavik::gpu::render_thread
