/*
 * Builds the shared Video once and wraps each test in one locked, open frame. SetUp takes the
 * device mutex and opens the command list, the test records into it, and TearDown finishes the
 * frames, unlocks and checks what the validation layer reported meanwhile. The Video outlives the
 * single test, so work left pending by one would reach the next.
 */
#include "headless_video.h"

#include <cstring>

#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "vulkan_fixture.h"

namespace pavik::gpu::testing_support {
namespace {

// False when there is no Vulkan device.
bool BuildVideoOnce() {
  // The result of the first call is kept, a failure included, so later tests don't try the build
  // again.
  static const bool built = [] {
    rhi::testing_support::PrepareVulkanEnvironment();
    // The Video is built after the driver is loaded, so that it is destroyed
    // at exit before the driver tears itself down.
    std::unique_ptr<rhi::RenderInterface> interface = rhi::CreateVulkanInterface();
    if (interface == nullptr) return false;
    Video& video = Video::Get();
    std::lock_guard lock(video.mutex);
    video.interface = std::move(interface);
    video.device = video.interface->createDevice("");
    if (video.device == nullptr) return false;
    video.queue = video.device->createCommandQueue(rhi::RenderCommandListType::DIRECT);
    // One name per frame slot; more slots than names would read past the array.
    const char* names[] = {"upload ring 0", "upload ring 1"};
    for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) {
      video.commandLists[slot] = video.queue->createCommandList();
      video.fences[slot] = video.device->createCommandFence();
      if (!video.uploadRings[slot].Init(video.device.get(), names[slot], true)) return false;
    }
    if (!video.BuildUtilityLayout() || !video.BuildSamplers() || !video.BuildNullTexture()) return false;
    video.ready = true;
    return true;
  }();
  return built;
}

}  // namespace

void HeadlessVideoTest::SetUp() {
  if (!BuildVideoOnce()) {
#if defined(_WIN32)
    GTEST_SKIP() << "no Vulkan device";
#else
    FAIL() << "no Vulkan device: Mesa's CPU driver (mesa-vulkan-drivers) is needed";
#endif
  }
  // The log is shared by the whole process, so the test remembers where its own part begins.
  logOffset_ = rhi::testing_support::ValidationLogSize();
  lock_ = std::unique_lock(video().mutex);
  ASSERT_TRUE(video().EnsureCommandListLocked());
}

void HeadlessVideoTest::TearDown() {
  // SetUp returned before it took the lock, so there is no frame to end.
  if (!lock_.owns_lock()) return;
  // Ends the frame and retires both slots, so the next test starts on
  // finished work and nothing of this guest space is read later.
  video().EndFrameLocked(nullptr, nullptr);
  video().RetireAllFramesLocked();
  video().EndFrameLocked(nullptr, nullptr);
  lock_.unlock();
  const std::string reported = rhi::testing_support::ValidationLogSince(logOffset_);
  EXPECT_TRUE(reported.empty()) << "the validation layer reported:\n" << reported;
}

void HeadlessVideoTest::SubmitAndWait() { video().SubmitFrameLocked(); }

// Leaves the texture in COPY_SOURCE and writes that to `layout`, so the caller's next barrier
// starts from the real state.
std::vector<uint8_t> HeadlessVideoTest::ReadBack(rhi::RenderTexture& texture, rhi::RenderTextureLayout& layout,
                                                 rhi::RenderFormat format, uint32_t width, uint32_t height,
                                                 size_t bytes) {
  rhi::RenderBufferDesc desc;
  desc.size = bytes;
  desc.heapType = rhi::RenderHeapType::READBACK;
  std::unique_ptr<rhi::RenderBuffer> buffer = video().device->createBuffer(desc);
  const rhi::RenderTextureBarrier toSource{&texture, rhi::RenderTextureLayout::COPY_SOURCE};
  list().barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
  layout = rhi::RenderTextureLayout::COPY_SOURCE;
  list().copyTextureRegion(rhi::RenderCopyLocation::PlacedFootprint(buffer.get(), format, width, height, 1, width),
                           rhi::RenderCopyLocation::Subresource(&texture, 0, 0));
  // The copy has to finish on the device before the buffer is mapped, or the bytes would not be
  // there yet.
  SubmitAndWait();
  const auto* mapped = static_cast<const uint8_t*>(buffer->map());
  std::vector<uint8_t> contents(mapped, mapped + desc.size);
  buffer->unmap();
  return contents;
}

// Pages are 4096 bytes, so page 3 starts at physical address 12288.
uint8_t* HeadlessVideoTest::PhysicalPage(uint32_t page) { return PhysicalToHost(page * 4096); }

}  // namespace pavik::gpu::testing_support
