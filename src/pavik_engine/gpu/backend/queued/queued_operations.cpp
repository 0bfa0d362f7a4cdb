/*
 * Captures device state on the game's side and hands it to the render thread, where RunCapture
 * replays it. The four Queue functions first send the device's waiting Begin*Vertices draw, then
 * run the ready callbacks, then capture; QueueDraw parks its record in the pending map and the
 * others queue theirs. Deltas only make sense in capture order, so the chain lock is held from a
 * chain capture until it is queued or parked. The locks nest one way, the chain lock first and
 * then the pending map's mutex; taking them the other way round could deadlock.
 */
#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "src/pavik_engine/gpu/backend/queued/capture_records.h"
#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/backend/queued/device_rebuild.h"
#include "src/pavik_engine/gpu/guest/callbacks.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "xrt/base/setting.h"

namespace pavik::gpu {

XRT_DEFINE_SETTING(bool, orvane_pavik_deferred_chain, true, "Orvane/Pavik",
                   "Pavik's renderer, with snapshot deltas: Begin*Vertices draws, whose vertices "
                   "the game writes after the call, are deltas of the draw chain too (until a "
                   "second Direct3D device draws). Off: they carry whole copies of the device",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(bool, drune_pavik_capture_batches, true, "Drune/Enhancements",
                   "Pavik's renderer: accepted for compatibility; every draw, clear and resolve "
                   "gets a capture record of its own",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))

namespace {

// vertex_data is only borrowed: it must stay readable until PrepareGuestDeviceCapture copies
// byte_count bytes from it.
struct Pending {
  std::unique_ptr<DrawCapture> capture;
  const uint8_t* vertex_data = nullptr;
  uint32_t byte_count = 0;
};

// newest_chain is a bare pointer to a record that by_device owns, so it has to be cleared before
// that entry leaves the map.
struct PendingCaptures {
  std::mutex mutex;
  std::unordered_map<uint32_t, Pending> by_device;
  // The pending chain capture that the chain's last capture was, if any.
  DrawCapture* newest_chain = nullptr;
  // Published for the lock-free test; written under the mutex.
  std::atomic<uint32_t> count{0};
};

PendingCaptures& PendingMap() {
  static PendingCaptures pending;
  return pending;
}

bool DeferredChainEnabled() {
  // Decided at first use and then kept, so the locking and the kind of pending captures cannot
  // change in the middle of a run.
  static const bool on = SnapshotDeltasEnabled() && orvane_pavik_deferred_chain();
  return on;
}

void StorePending(uint32_t device, Pending pending) {
  PendingCaptures& map = PendingMap();
  std::lock_guard lock(map.mutex);
  if (pending.capture->kind != CaptureKind::kWhole) map.newest_chain = pending.capture.get();
  // Assigning over an entry would destroy a draw that was never queued, which is why callers send
  // the device's earlier one first.
  map.by_device[device] = std::move(pending);
  map.count.store(static_cast<uint32_t>(map.by_device.size()), std::memory_order_relaxed);
}

std::unique_ptr<DrawCapture> WholeImage(uint32_t device) {
  const uint8_t* host = GuestToHost(device);
  auto capture = NewCapture();
  // Neither the chain nor the dirty masks are touched, so the next delta still carries everything
  // the game has marked.
  capture->image.assign(host, host + kDeviceImageSize);
  return capture;
}

// A chain capture with the capture lock held. When the chain's last capture
// is still pending, this one moves that draw's base: the pending draw keeps
// its own state, the whole image it stood for (the chain's shadow now), and
// this capture starts a chain of its own, since the render side never
// applies the pending delta. It keeps the state it was captured with rather
// than a whole copy of the live record taken when it is queued: that copy
// would draw it wrongly, with what the game has set up since for its next
// draw (its scissor, textures, constants).
std::unique_ptr<DrawCapture> CaptureChained(CaptureChain& chain, uint32_t device,
                                            const DrawCall& call) {
  PendingCaptures& map = PendingMap();
  {
    std::lock_guard lock(map.mutex);
    DrawCapture* pending = std::exchange(map.newest_chain, nullptr);
    if (pending != nullptr && pending->serial == chain.serial()) {
      // The shadow has to be read before CaptureDelta below moves it on. With the pending draw at
      // serial 5 and the chain still at 5, it is exactly that draw's image; with the chain at 6 it
      // would be a later one's.
      pending->image.assign(chain.shadow(), chain.shadow() + kDeviceImageSize);
      pending->kind = CaptureKind::kWhole;
      pending->verify.clear();
      chain.CountMovedBase();
      chain.CountBeginVerticesWhole();
      chain.Restart();
    }
  }
  return chain.CaptureDelta(device, call);
}

}  // namespace

void RunCapture(std::unique_ptr<DrawCapture> capture) {
  const DrawCapture& c = *capture;
  switch (c.operation) {
    case CaptureOperation::kDraw:
      // Ownership goes to the draw, which releases the record itself, so `c` must not be used
      // afterwards and the release at the end is skipped.
      DeviceForDraw(std::move(capture));
      return;
    case CaptureOperation::kClear:
      ClearStateLocked(c.image.data(), c.flags, c.has_rect ? &c.rect : nullptr, c.colour, c.depth,
                       c.stencil);
      break;
    case CaptureOperation::kResolve:
      ResolveStateLocked(c.image.data(), c.flags, c.has_rect ? &c.rect : nullptr, c.dest_texture,
                         c.has_fetch_constant ? c.fetch_constant : nullptr, c.x, c.y, c.level,
                         c.slice, c.has_colour ? c.colour : nullptr, c.depth, c.stencil);
      break;
  }
  // The clear and resolve arguments point into the record, so it can only be given back after
  // those calls have returned.
  ReleaseCapture(std::move(capture));
}

uint32_t PendingCaptureCount() { return PendingMap().count.load(std::memory_order_relaxed); }

void PrepareGuestDeviceCapture(uint32_t device) {
  PendingCaptures& map = PendingMap();
  // A relaxed read is enough for a thread to notice its own capture: it cannot read a count older
  // than the one it stored, and that one includes its entry.
  if (CallbacksFastEnabled() && map.count.load(std::memory_order_relaxed) == 0) return;
  CaptureChain& chain = DeviceCaptureChain();
  std::unique_lock<std::mutex> chain_lock;
  // Held to the end, so that a pending delta enters the queue before another thread can make and
  // queue the next one. Without the deferred chain, pending captures are whole copies and need no
  // place in the chain's order.
  if (DeferredChainEnabled()) chain_lock = std::unique_lock(chain.lock());
  Pending pending;
  {
    std::lock_guard lock(map.mutex);
    const auto it = map.by_device.find(device);
    if (it == map.by_device.end()) return;
    pending = std::move(it->second);
    map.by_device.erase(it);
    if (map.newest_chain == pending.capture.get()) map.newest_chain = nullptr;
    map.count.store(static_cast<uint32_t>(map.by_device.size()), std::memory_order_relaxed);
  }
  // A chain capture whose base a later capture moved was made whole then
  // (CaptureChained), so what goes now is this draw's own state.
  DrawCapture& capture = *pending.capture;
  // The game has written its vertices by now; copied at capture time, these bytes would be
  // whatever the area held before.
  capture.vertices.assign(pending.vertex_data, pending.vertex_data + pending.byte_count);
  render_thread::QueueCapture(std::move(pending.capture));
}

void QueueDrawUserData(uint32_t device, const DrawCall& call, uint32_t vertex_bytes,
                       uint32_t index_bytes) {
  // Has to come before the chain lock is taken below, because it may lock the same mutex, which is
  // not recursive.
  PrepareGuestDeviceCapture(device);
  RunReadyCallbacks();
  CaptureChain& chain = DeviceCaptureChain();
  std::unique_lock<std::mutex> chain_lock;
  std::unique_ptr<DrawCapture> capture;
  if (SnapshotDeltasEnabled()) {
    chain_lock = std::unique_lock(chain.lock());
    capture = CaptureChained(chain, device, call);
  } else {
    capture = chain.CaptureWhole(device, call);
  }
  if (!capture) return;
  if (const auto* vertices = static_cast<const uint8_t*>(call.user_vertex_data)) {
    capture->vertices.assign(vertices, vertices + vertex_bytes);
  }
  if (const auto* indices = static_cast<const uint8_t*>(call.user_index_data)) {
    capture->indices.assign(indices, indices + index_bytes);
  }
  // Queued before the lock is released: chain captures keep their order.
  render_thread::QueueCapture(std::move(capture));
}

void QueueDraw(uint32_t device, const DrawCall& call, const uint8_t* vertex_data,
               uint32_t byte_count) {
  PrepareGuestDeviceCapture(device);
  RunReadyCallbacks();
  CaptureChain& chain = DeviceCaptureChain();
  if (DeferredChainEnabled()) {
    std::unique_lock chain_lock(chain.lock());
    // Once a second device has drawn, these draws fall through to whole copies, which another
    // device's capture has no need to rewrite while they wait.
    if (!chain.second_device()) {
      auto capture = CaptureChained(chain, device, call);
      if (!capture) return;
      // Equal to the chain's serial only until the next chain capture, which is how CaptureChained
      // knows that this draw is still the last one.
      capture->serial = chain.serial();
      StorePending(device, {std::move(capture), vertex_data, byte_count});
      return;
    }
  }
  std::unique_ptr<DrawCapture> capture;
  {
    std::unique_lock<std::mutex> chain_lock;
    // The block above has already let go of the lock, so taking it again cannot deadlock. Even a
    // whole copy needs it, as the chain notes its dirty groups for the next delta.
    if (SnapshotDeltasEnabled()) chain_lock = std::unique_lock(chain.lock());
    capture = chain.CaptureWhole(device, call);
    if (capture && SnapshotDeltasEnabled()) chain.CountBeginVerticesWhole();
  }
  if (!capture) return;
  StorePending(device, {std::move(capture), vertex_data, byte_count});
}

void QueueClear(uint32_t device, uint32_t flags, const ClearRect* rect, const float colour[4],
                float depth, uint32_t stencil) {
  PrepareGuestDeviceCapture(device);
  RunReadyCallbacks();
  if (device == 0) return;
  auto capture = WholeImage(device);
  capture->operation = CaptureOperation::kClear;
  capture->has_rect = rect != nullptr;
  if (rect) capture->rect = *rect;
  // All four floats are read, so the colour may not be null here, unlike in QueueResolve.
  std::memcpy(capture->colour, colour, sizeof(capture->colour));
  capture->flags = flags;
  capture->depth = depth;
  capture->stencil = stencil;
  render_thread::QueueCapture(std::move(capture));
}

void QueueResolve(uint32_t device, uint32_t flags, const ClearRect* rect, uint32_t dest_texture,
                  int32_t x, int32_t y, uint32_t level, uint32_t slice, const float* colour,
                  float depth, uint32_t stencil) {
  PrepareGuestDeviceCapture(device);
  RunReadyCallbacks();
  if (device == 0) return;
  auto capture = WholeImage(device);
  capture->operation = CaptureOperation::kResolve;
  capture->has_rect = rect != nullptr;
  if (rect) capture->rect = *rect;
  capture->has_colour = colour != nullptr;
  if (colour) std::memcpy(capture->colour, colour, sizeof(capture->colour));
  if (dest_texture != 0) {
    capture->has_fetch_constant = true;
    // Copied now, since guest memory may hold something else by the time the render thread
    // resolves. For a texture at 0x1000 these are the 24 bytes from 0x101C to 0x1033.
    std::memcpy(capture->fetch_constant, GuestToHost(dest_texture + 0x1C),
                sizeof(capture->fetch_constant));
  }
  capture->flags = flags;
  capture->dest_texture = dest_texture;
  capture->level = level;
  capture->slice = slice;
  capture->x = x;
  capture->y = y;
  capture->depth = depth;
  capture->stencil = stencil;
  render_thread::QueueCapture(std::move(capture));
}

}  // namespace pavik::gpu
