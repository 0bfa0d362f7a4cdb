/*
 * Hands presented frames from the render side to a waiting requester. Wait raises a count and
 * sleeps; a present with a game image sees the count differ from the served one, draws the image
 * into an off-screen target, copies it to a readback buffer and unpacks it, and Serve publishes
 * the pixels and wakes the waiters. The queue's mutex guards the result and the served count,
 * while the capture target has no lock of its own and relies on the device mutex being held.
 */
#include "src/pavik_engine/gpu/backend/present/frame_capture.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "src/pavik_engine/gpu/backend/present/present.h"
#include "src/pavik_engine/gpu/backend/video/video.h"

namespace pavik::gpu {
namespace {

using Clock = std::chrono::steady_clock;

// One day. This caps a single sleep in Wait, not the whole wait: the loop goes round again until
// the deadline.
constexpr int64_t kLongestWaitMs = 86'400'000;
constexpr uint32_t kRowAlignment = 64;  // pixels

// The off-screen target, kept between captures of one size.
struct CaptureTarget {
  std::unique_ptr<rhi::RenderTexture> texture;
  std::unique_ptr<rhi::RenderFramebuffer> framebuffer;
  std::unique_ptr<rhi::RenderBuffer> readback;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t paddedWidth = 0;

  void Drop() {
    // The framebuffer goes before the texture it was made from.
    framebuffer.reset();
    texture.reset();
    readback.reset();
    width = height = paddedWidth = 0;
  }
};

CaptureTarget& Target() {
  static CaptureTarget target;
  return target;
}

// Keeps the target while the size is unchanged, otherwise replaces all three objects together. A
// failure drops whatever was made, so a non-null texture means that the whole set exists.
bool EnsureTarget(rhi::RenderDevice& device, CaptureTarget& target, uint32_t width, uint32_t height) {
  if (target.texture != nullptr && target.width == width && target.height == height) return true;
  target.Drop();
  // Rounds the row up to a multiple of 64 pixels: a width of 1000 gives 1063 / 64 = 16, times 64 =
  // 1024.
  const uint32_t paddedWidth = (width + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  rhi::RenderTextureDesc desc;
  desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
  desc.width = width;
  desc.height = height;
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.format = rhi::RenderFormat::B8G8R8A8_UNORM;
  desc.flags = rhi::RenderTextureFlag::RENDER_TARGET;
  target.texture = device.createTexture(desc);
  if (target.texture != nullptr) {
    const rhi::RenderTexture* attachments[] = {target.texture.get()};
    rhi::RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = attachments;
    framebufferDesc.colorAttachmentsCount = 1;
    target.framebuffer = device.createFramebuffer(framebufferDesc);
  }
  rhi::RenderBufferDesc bufferDesc;
  bufferDesc.size = uint64_t{height} * paddedWidth * 4;
  bufferDesc.heapType = rhi::RenderHeapType::READBACK;
  target.readback = device.createBuffer(bufferDesc);
  if (target.texture == nullptr || target.framebuffer == nullptr || target.readback == nullptr) {
    target.Drop();
    return false;
  }
  target.width = width;
  target.height = height;
  target.paddedWidth = paddedWidth;
  return true;
}

// Draws the source into the target as the window shows it and reads it back;
// false when a step failed.
bool CaptureInto(Video& video, const PresentSource& source, uint32_t width, uint32_t height,
                 FrameCaptureRequest& result) {
  CaptureTarget& target = Target();
  if (!video.EnsureCommandListLocked() || !EnsureTarget(*video.device, target, width, height)) return false;
  rhi::RenderCommandList* list = video.currentList;
  const rhi::RenderTextureBarrier toTarget = {target.texture.get(), rhi::RenderTextureLayout::COLOR_WRITE};
  list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
  list->setFramebuffer(target.framebuffer.get());
  DrawGameImage(video, source, width, height);
  list->setFramebuffer(nullptr);
  const rhi::RenderTextureBarrier toCopy = {target.texture.get(), rhi::RenderTextureLayout::COPY_SOURCE};
  list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
  list->copyTextureRegion(rhi::RenderCopyLocation::PlacedFootprint(target.readback.get(),
                                                                   rhi::RenderFormat::B8G8R8A8_UNORM, width, height, 1,
                                                                   target.paddedWidth),
                          rhi::RenderCopyLocation::Subresource(target.texture.get(), 0));
  // The draw and the copy are only recorded up to here, so the submit has to come before the
  // buffer is mapped.
  video.SubmitFrameLocked();
  const auto* pixels = static_cast<const uint8_t*>(target.readback->map(0, nullptr));
  if (pixels == nullptr) return false;
  result = UnpackCapture(pixels, width, height, target.paddedWidth);
  target.readback->unmap(0, nullptr);
  return true;
}

}  // namespace

bool FrameCaptureQueue::Wait(FrameCaptureRequest& out, int32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  // The first request gets number 1 and is met once served_ reaches 1. Serve stores a whole count,
  // so one present can answer several requests.
  const uint64_t request = requests_.fetch_add(1, std::memory_order_acq_rel) + 1;
  const Clock::time_point now = Clock::now();
  // At most 2^31 ms ahead: far from the end of the clock's range.
  const Clock::time_point deadline = timeoutMs > 0 ? now + std::chrono::milliseconds(timeoutMs) : now;
  while (served_ < request) {
    const Clock::time_point current = Clock::now();
    if (current >= deadline) break;
    // Rounded up, so that a remainder below one millisecond does not become a wait of 0 that spins
    // until the deadline.
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - current).count();
    served_condition_.wait_for(lock, std::chrono::milliseconds(std::min<int64_t>(remaining, kLongestWaitMs)));
  }
  // The result is that of the latest service, which may have answered newer requests too. On
  // failure `out` is left as it was.
  const bool captured = served_ >= request && ok_;
  if (captured) out = result_;
  return captured;
}

bool FrameCaptureQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return Requests() != served_;
}

void FrameCaptureQueue::Serve(uint64_t requests, FrameCaptureRequest result, bool ok) {
  {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
    ok_ = ok;
    served_ = requests;
  }
  // Notified after the lock is released, so that a woken waiter does not run straight into it.
  served_condition_.notify_all();
}

FrameCaptureQueue& ProcessFrameCaptures() {
  static FrameCaptureQueue queue;
  return queue;
}

bool WaitForFrameCapture(FrameCaptureRequest& out, int32_t timeoutMs) {
  return ProcessFrameCaptures().Wait(out, timeoutMs);
}

FrameCaptureRequest UnpackCapture(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t paddedWidth) {
  FrameCaptureRequest frame{width, height, uint64_t{width} * 4, {}};
  frame.pixels.resize(size_t{width} * height * 4);
  uint8_t* out = frame.pixels.data();
  for (uint32_t y = 0; y < height; ++y) {
    // Source rows are paddedWidth pixels apart, output rows only width: with 1024 and 1000, row 1
    // is read from byte 4096 and written at byte 4000.
    const uint8_t* row = bgra + size_t{y} * paddedWidth * 4;
    for (uint32_t x = 0; x < width; ++x, out += 4) {
      out[0] = row[x * 4 + 2];
      out[1] = row[x * 4 + 1];
      out[2] = row[x * 4 + 0];
      out[3] = 255;
    }
  }
  return frame;
}

void ServeFrameCaptureLocked(Video& video, const PresentSource& source) {
  FrameCaptureQueue& captures = ProcessFrameCaptures();
  if (!source.HasImage() || !captures.Pending()) return;
  // Read before the drawing: a request that arrives during the capture has a higher number, so it
  // stays pending for a later present instead of getting this frame.
  const uint64_t requests = captures.Requests();
  const uint32_t width = source.SourceWidth();
  const uint32_t height = source.SourceHeight();
  FrameCaptureRequest result;
  const bool ok = width != 0 && height != 0 && CaptureInto(video, source, width, height, result);
  // A failed capture is served as well, with an empty frame, so that waiters return without
  // running out their timeout and the same request is not tried again at the next present.
  captures.Serve(requests, ok ? std::move(result) : FrameCaptureRequest{}, ok);
}

}  // namespace pavik::gpu
