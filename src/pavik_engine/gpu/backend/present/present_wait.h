#pragma once
// Present records and present wait: every present is numbered and kept in a
// ring of 8 records, and on Vulkan with VK_KHR_present_wait the vertical-
// blank thread can wait until a given present is on screen.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/backend/backend.h"

namespace pavik::gpu {

class Video;

struct PresentRecord {
  uint64_t serial = 0;
  uint64_t presentId = 0;  // the swap chain's id of this present, 0 when none was new
  uint64_t generation = 0;  // the swap-chain generation at the present
  int64_t timeNs = 0;       // monotonic clock
};

// The ring of the last 8 presents.
class PresentRecords {
 public:
  static constexpr uint64_t kRingSize = 8;

  // Numbers the next present; `latestPresentId` is the swap chain's latest
  // present id (0 without present wait), recorded only when it is new.
  uint64_t Add(uint64_t latestPresentId, uint64_t generation, int64_t timeNs);
  // The record of `serial`; none for 0, a serial not presented yet, one that
  // 8 or more presents have overwritten, or one without a present id.
  std::optional<PresentRecord> Find(uint64_t serial) const;
  uint64_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::array<PresentRecord, kRingSize> ring_{};
  uint64_t count_ = 0;
  uint64_t lastPresentId_ = 0;
};

namespace detail {
// Decides (and logs) whether present wait is used with the device: the
// active back end is Vulkan, the device offers VK_KHR_present_wait, and
// orvane_vblank_display_sync.
bool PresentWaitWanted(rhi::RenderDevice* device);
}  // namespace detail

bool PresentWaitActive();
// Turns present wait off for good (shutdown), waiting out any wait.
void DisablePresentWait();
uint64_t PresentCount();

// 1 when the present of `serial` is on screen (`time`, when given, gets the
// present's record time), 0 on time-out, -1 when it cannot be waited for
// (no such record, present wait off, the swap chain rebuilt since, or a
// driver without vkWaitForPresentKHR).
int WaitForPresent(uint64_t serial, uint64_t timeoutNs, int64_t* time);

// Step 4 of a present: the record of the present just made.
void AddPresentRecord(Video& video);

// Runs `rebuild` with present wait held off, and raises the swap-chain
// generation so that records of the old swap chain are no longer waited on.
void RebuildUnderPresentWaitLock(const std::function<void()>& rebuild);

}  // namespace pavik::gpu
