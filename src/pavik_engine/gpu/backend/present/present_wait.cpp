/*
 * Numbers the presents and lets another thread wait for one of them through Vulkan's present wait.
 * AddPresentRecord stores each present's id and swap-chain generation in a ring, and
 * WaitForPresent looks a serial up there before it waits. Waiters hold the state's lock shared; a
 * rebuild or a shutdown takes it exclusively, so the swap chain cannot be replaced during a wait.
 */
#include "src/pavik_engine/gpu/backend/present/present_wait.h"

#include <atomic>
#include <shared_mutex>

#include "rhi/rhi_vulkan.h"
#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/backend/present/present_settings.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "src/pavik_engine/orvane_pavik_vblank/vblank_settings.h"

namespace pavik::gpu {
namespace {

struct PresentWaitState {
  PresentRecords records;
  std::shared_mutex lock;  // shared while waiting, exclusive while the swap chain changes
  bool active = false;
  // Raised only under the exclusive lock, so it stays fixed while a waiter holds the lock shared.
  std::atomic<uint64_t> generation{0};
};

PresentWaitState& WaitState() {
  static PresentWaitState state;
  return state;
}

}  // namespace

uint64_t PresentRecords::Add(uint64_t latestPresentId, uint64_t generation, int64_t timeNs) {
  std::lock_guard lock(mutex_);
  const uint64_t serial = count_ + 1;
  // Serials start at 1 and reuse slots modulo 8: serial 9 lands in slot 1 and replaces serial 1.
  PresentRecord& record = ring_[serial % kRingSize];
  record.serial = serial;
  record.presentId = 0;
  // An id equal to the last one means that no new present reached the swap chain; it is stored as
  // 0 so that two serials never claim the same present.
  if (latestPresentId != 0 && latestPresentId != lastPresentId_) {
    record.presentId = latestPresentId;
    lastPresentId_ = latestPresentId;
  }
  record.generation = generation;
  record.timeNs = timeNs;
  count_ = serial;
  return serial;
}

std::optional<PresentRecord> PresentRecords::Find(uint64_t serial) const {
  std::lock_guard lock(mutex_);
  if (serial == 0 || serial > count_) return std::nullopt;
  const PresentRecord& record = ring_[serial % kRingSize];
  // The slot may already hold a later serial: after nine presents, Find(1) reads serial 9 in slot
  // 1 and returns nothing.
  if (record.serial != serial || record.presentId == 0) return std::nullopt;
  return record;
}

uint64_t PresentRecords::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

bool detail::PresentWaitWanted(rhi::RenderDevice* device) {
  PresentWaitState& state = WaitState();
  const bool vulkan = device != nullptr && ActiveBackend() == Backend::Vulkan;
  // The test on vulkan comes first because it also rules out a null device.
  const bool offered = vulkan && device->getCapabilities().presentWait;
  const bool active = offered && orvane::pavik_vblank::DisplaySyncFlag();
  {
    std::unique_lock lock(state.lock);
    state.active = active;
  }
  PAVIK_LOG_INFO("Present wait (display-locked guest vblank): {}",
                 active ? "on" : (vulkan && !offered ? "off, the Vulkan driver has no VK_KHR_present_wait" : "off"));
  return active;
}

bool PresentWaitActive() {
  PresentWaitState& state = WaitState();
  std::shared_lock lock(state.lock);
  return state.active;
}

void DisablePresentWait() {
  PresentWaitState& state = WaitState();
  // The exclusive lock is granted only once the running waits have ended, so no wait is in
  // progress when this returns.
  std::unique_lock lock(state.lock);
  state.active = false;
}

uint64_t PresentCount() { return WaitState().records.Count(); }

int WaitForPresent(uint64_t serial, uint64_t timeoutNs, int64_t* time) {
  PresentWaitState& state = WaitState();
  // The result is a copy, so the ring may move on during the wait without changing it.
  const std::optional<PresentRecord> record = state.records.Find(serial);
  if (!record) return -1;
  std::shared_lock lock(state.lock);
  // Tested under the shared lock, which is then held through the wait; a present id means nothing
  // on a swap chain built after it.
  if (!state.active || record->generation != state.generation.load()) return -1;
  Video* video = VideoIfBuilt();
  auto* device = video != nullptr ? dynamic_cast<rhi::VulkanDevice*>(video->Device()) : nullptr;
  auto* swapChain = video != nullptr ? dynamic_cast<rhi::VulkanSwapChain*>(video->swapChain.get()) : nullptr;
  if (device == nullptr || swapChain == nullptr || swapChain->vk == VK_NULL_HANDLE) return -1;
  // A driver may offer the extension's features and still leave the entry
  // point unloaded; there is nothing to wait with then.
  if (vkWaitForPresentKHR == nullptr) return -1;
  const VkResult result = vkWaitForPresentKHR(device->vk, swapChain->vk, record->presentId, timeoutNs);
  // A suboptimal swap chain has still shown the present, so it counts as success.
  if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR) {
    if (time != nullptr) *time = record->timeNs;
    return 1;
  }
  return result == VK_TIMEOUT ? 0 : -1;
}

void AddPresentRecord(Video& video) {
  PresentWaitState& state = WaitState();
  uint64_t latest = 0;
  {
    std::shared_lock lock(state.lock);
    if (state.active) {
      // Without a Vulkan swap chain, or with present wait off, the id stays 0: the present is
      // still counted but cannot be waited for.
      if (auto* swapChain = dynamic_cast<rhi::VulkanSwapChain*>(video.swapChain.get())) {
        latest = swapChain->currentPresentId;
      }
    }
  }
  state.records.Add(latest, state.generation.load(),
                    static_cast<int64_t>(orvane::pavik_vblank::MonotonicNanoseconds()));
}

void RebuildUnderPresentWaitLock(const std::function<void()>& rebuild) {
  PresentWaitState& state = WaitState();
  std::unique_lock lock(state.lock);
  // Raised before the rebuild and under the same lock, so no waiter can pair an old record with
  // the new swap chain. The callback must not call anything that takes this lock, such as
  // PresentWaitActive, or it would deadlock.
  state.generation.fetch_add(1);
  rebuild();
}

}  // namespace pavik::gpu
