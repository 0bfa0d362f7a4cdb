#include "generated/default/graphics/frame_pacer.h"

#include <atomic>

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/video_setup.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kImmediate = 0x80000000;
constexpr uint32_t kOneVerticalBlank = 1;
constexpr uint32_t kPresentImmediateThreshold = 100;
constexpr uint32_t kSleepMilliseconds = 1;

// The command ring the game asks for on its first present.
struct RingBufferParameters {
  be<uint32_t> flags;
  be<uint32_t> primary_size;
  be<uint32_t> primary_address;
  be<uint32_t> secondary_size;
  be<uint32_t> secondary_address;
  be<uint32_t> segment_count;
};
XRT_CHECK_SIZE(RingBufferParameters, 24);
RingBufferParameters RingBuffer() {
  RingBufferParameters block{};
  block.primary_size = 0x8000;
  block.secondary_size = 0x200000;
  block.segment_count = 128;
  return block;
}

int64_t QueryCounter(GuestContext& c, const char* name) {
  StackFrame frame(c.ctx, c.base, sizeof(int64_t));
  const gp<be<int64_t>> out = frame.Alloc<be<int64_t>>();
  c.Import(name, out);
  return out->get();
}

// Holds the frame to whole periods of the image's frame period: the start
// time only ever advances by periods, so frames that were missed are dropped
// rather than caught up.
void PaceInSoftware(GuestContext& c) {
  const double period =
      static_cast<double>(QueryCounter(c, "QueryPerformanceFrequency")) * c.Data<be<double>>(sym::FramePeriod)->get();
  be<double>& start = *c.Data<be<double>>(sym::PacerFrameStart);
  if (start.get() == c.Data<be<double>>(sym::PacerStartMarker)->get()) {
    start = static_cast<double>(QueryCounter(c, "QueryPerformanceCounter"));
  }
  double begun = start;
  double elapsed = static_cast<double>(QueryCounter(c, "QueryPerformanceCounter")) - begun;
  while (elapsed < period) {
    c.Import("Sleep", kSleepMilliseconds);
    elapsed = static_cast<double>(QueryCounter(c, "QueryPerformanceCounter")) - begun;
  }
  do {
    elapsed -= period;
    begun += period;
  } while (elapsed >= period);
  start = begun;
}

// The vertical-blank count is written by the vertical-blank interrupt on
// another thread; every read and write goes to guest memory.
std::atomic_ref<uint64_t> VerticalBlankCount(GuestContext& c) {
  return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(c.Data<uint64_t>(sym::VerticalBlankCount).get()));
}

// Returns once a vertical blank has happened since the last wait, and
// starts the count again from the reference.
void WaitForVerticalBlank(GuestContext& c) {
  const uint64_t reference = c.Data<be<uint64_t>>(sym::VerticalBlankReference)->get();
  std::atomic_ref<uint64_t> count = VerticalBlankCount(c);
  while (xrt::ByteSwap(count.load(std::memory_order_acquire)) == reference) {
  }
  count.store(xrt::ByteSwap(reference), std::memory_order_release);
}

uint32_t Device(gp<GraphicsDevice> gd) { return gd->device; }

void SetUpPresentation(GuestContext& c, gp<GraphicsDevice> gd) {
  *c.Data<uint8_t>(sym::PresentSetUpDone) = 1;
  {
    StackFrame frame(c.ctx, c.base, sizeof(RingBufferParameters));
    const gp<RingBufferParameters> block = frame.Alloc<RingBufferParameters>();
    *block = RingBuffer();
    c.Call(sym::D3DDevice_SetRingBufferParameters, Device(gd), block);
  }
  c.Call(sym::D3DDevice_SetVerticalBlankCallback, Device(gd), c.Address(sym::OnVerticalBlank));
  c.Call(sym::D3DDevice_SetRenderState_PresentImmediateThreshold, Device(gd), kPresentImmediateThreshold);
  c.Call(sym::D3DDevice_SetPresentOption0, Device(gd), uint32_t{0});
  *c.Data<be<uint64_t>>(sym::VerticalBlankCount) = 0;
  *c.Data<be<uint64_t>>(sym::VerticalBlankReference) = 0;
  *c.Data<be<uint32_t>>(sym::PresentMode) = kPresentWaitBefore;
  *c.Data<be<uint32_t>>(sym::RequestedPresentMode) = kPresentWaitBefore;
  c.Call(sym::D3DDevice_SetPresentOption2, Device(gd), uint32_t{1});
  c.Call(sym::D3DDevice_SetRenderState_PresentInterval, Device(gd), kImmediate);
}

// Copies the back buffer into the front buffer and queues it; the release
// count tells whether the device was lost.
uint32_t ResolveAndSwap(GuestContext& c, gp<GraphicsDevice> gd) {
  const uint32_t front = c.Call<uint32_t>(sym::D3DDevice_GetFrontBuffer, Device(gd));
  const float depth = c.Data<be<float>>(sym::OneFloat)->get();
  const uint32_t none = 0;
  c.Call(sym::D3DDevice_Resolve, Device(gd), none, none, front, none, none, none, none, depth, none, none);
  c.Call(sym::D3DDevice_Swap, Device(gd), front, none);
  return c.Call<uint32_t>(sym::D3DResource_Release, front);
}

void ApplyPresentMode(GuestContext& c, gp<GraphicsDevice> gd, uint32_t mode) {
  if (mode > kPresentNoWait) return;
  const bool library = mode == kPresentLibrary || mode == kPresentLibraryOption;
  c.Call(sym::D3DDevice_SetPresentOption2, Device(gd), uint32_t{library ? 0u : 1u});
  c.Call(sym::D3DDevice_SetRenderState_PresentInterval, Device(gd), library ? kOneVerticalBlank : kImmediate);
  c.Call(sym::D3DDevice_SetPresentOption0, Device(gd), uint32_t{mode == kPresentLibraryOption ? 1u : 0u});
}

}  // namespace

void FramePacer(GuestContext& c) {
  const gp<DrawContext> dc = TheDrawContext(c);
  // A graphics device that could not be allocated can neither pace nor
  // present: the frame is timed in software and not shown.
  const gp<GraphicsDevice> gd = dc->graphics_device;
  if (!gd || !gd->created) PaceInSoftware(c);
  const gp<VideoSetup> setup(c.Data<be<uint32_t>>(sym::VideoSetupPointer)->get());
  if (const gp<TaskGroup> top = setup->top_layer) {
    c.CallVirtual(top, kTaskSlotUpdate);
    c.CallVirtual(top, kTaskSlotDraw, uint32_t{0});
  }
  if (const gp<GraphicsDevice> present = dc->graphics_device) PresentFrame(c, present);
}

void PaceFrameIfVideo(GuestContext& c) {
  if (c.Data<be<uint32_t>>(sym::VideoSetupPointer)->get()) FramePacer(c);
}

void PresentFrame(GuestContext& c, gp<GraphicsDevice> gd) {
  c.Call(sym::D3DDevice_SetShaderGPRAllocation, Device(gd), uint32_t{0}, uint32_t{0}, uint32_t{0});
  c.Call(sym::D3DDevice_MarkAllStatesDirty, Device(gd));
  if (!*c.Data<uint8_t>(sym::PresentSetUpDone)) SetUpPresentation(c, gd);

  be<uint32_t>& mode = *c.Data<be<uint32_t>>(sym::PresentMode);
  if (mode == kPresentWaitBefore) {
    c.Call(sym::D3DDevice_BlockUntilIdle, Device(gd));
    WaitForVerticalBlank(c);
  }
  uint32_t released = 0;
  if (mode == kPresentLibrary || mode == kPresentLibraryOption) {
    c.Call(sym::D3DDevice_Present, Device(gd));
  } else {
    released = ResolveAndSwap(c, gd);
  }
  if (mode == kPresentWaitAfter) WaitForVerticalBlank(c);

  // A new mode applies from the next frame on.
  const uint32_t requested = *c.Data<be<uint32_t>>(sym::RequestedPresentMode);
  if (requested != mode) {
    mode = requested;
    ApplyPresentMode(c, gd, requested);
  }
  if (static_cast<int32_t>(released) < 0) {
    c.Call(sym::D3DDevice_Reset, Device(gd), gd.at<PresentParameters>(offsetof(GraphicsDevice, present)));
  }
}

void OnVerticalBlank(GuestContext& c, uint32_t) {
  std::atomic_ref<uint64_t> count = VerticalBlankCount(c);
  count.store(xrt::ByteSwap(xrt::ByteSwap(count.load(std::memory_order_acquire)) + 1), std::memory_order_release);
}

XRT_GUEST_ROUTINE(sym::FramePacer, FramePacer);
XRT_GUEST_ROUTINE(sym::PaceFrameIfVideo, PaceFrameIfVideo);
XRT_GUEST_ROUTINE(sym::PresentFrame, PresentFrame);
XRT_GUEST_ROUTINE(sym::OnVerticalBlank, OnVerticalBlank);

}  // namespace orvane::main_image
