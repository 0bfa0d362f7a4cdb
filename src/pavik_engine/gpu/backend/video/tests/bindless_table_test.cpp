/*
 * Exercises the bindless texture table, the deferred release of GPU objects and texture uploads on
 * a headless video. The tests call the video's locked methods directly and play frames by opening
 * a command list and ending it without semaphores. Ending a frame switches to the other of two
 * frame slots and frees what that slot had collected, so something released in frame slot 0 goes
 * away at the second frame end after the release. The slot scenarios and the destruction test both
 * count frame ends on that basis.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/pavik_engine/gpu/backend/video/tests/fake_objects.h"
#include "src/pavik_engine/gpu/backend/video/tests/video_fixture.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::DestructionLog;
using testing_support::HeadlessVideoTest;

class BindlessTableTest : public HeadlessVideoTest {};

// One step of a slot scenario: allocate (and expect a slot), release a
// slot, or end the current frame.
struct SlotStep {
  enum Kind { kAllocate, kRelease, kEndFrame } kind;
  uint32_t value = 0;  // the expected slot, or the slot to release
};

// The steps run in order on a new video. The number at the end leaves out the fixed slots but
// includes a slot whose release is still pending: allocating 3, releasing it and allocating 4 in
// one frame gives 2.
struct SlotScenario {
  const char* name;
  std::vector<SlotStep> steps;
  uint32_t usedAfter;
};

constexpr SlotStep Allocate(uint32_t expected) { return {SlotStep::kAllocate, expected}; }
constexpr SlotStep Release(uint32_t slot) { return {SlotStep::kRelease, slot}; }
constexpr SlotStep EndFrame() { return {SlotStep::kEndFrame, 0}; }

TEST_F(BindlessTableTest, SlotsAreHandedOutAndGivenBackAfterTheirFrameSlotRetires) {
  const SlotScenario scenarios[] = {
      {"first allocations start at slot 3", {Allocate(3), Allocate(4)}, 2},
      {"a slot released in a frame is not reused in it", {Allocate(3), Release(3), Allocate(4)}, 2},
      {"nor in the next frame", {Allocate(3), Release(3), EndFrame(), Allocate(4)}, 2},
      {"but after its frame slot retired", {Allocate(3), Release(3), EndFrame(), EndFrame(), Allocate(3)}, 1},
      {"the fixed slots and slots past the table are never given back",
       {Release(0), Release(1), Release(2), Release(8192), EndFrame(), EndFrame(), Allocate(3)},
       1},
      {"a slot given back twice counts once",
       {Allocate(3), Allocate(4), Release(3), Release(3), EndFrame(), EndFrame()},
       1},
      {"the lowest free slot is taken first",
       {Allocate(3), Allocate(4), Allocate(5), Release(4), EndFrame(), EndFrame(), Allocate(4), Allocate(6)},
       4},
  };
  for (const SlotScenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // Each scenario expects numbering to begin at slot 3, so slots taken by the scenario before
    // must not carry over.
    CreateVideo();
    for (const SlotStep& step : scenario.steps) {
      switch (step.kind) {
        case SlotStep::kAllocate: EXPECT_EQ(video().AllocateTextureSlotLocked(), step.value); break;
        case SlotStep::kRelease: video().ReleaseTextureSlotAfterFrame(step.value); break;
        case SlotStep::kEndFrame:
          // Opening a list first makes the end submit it and mark the frame slot as in flight.
          // With no list open the end would still switch slots, but there would be no fence to
          // wait for.
          video().EnsureCommandListLocked();
          video().EndFrameLocked(nullptr, nullptr);
          break;
      }
    }
    EXPECT_EQ(video().UsedTextureSlotCount(), scenario.usedAfter);
    // Holds also for the scenario that releases slots 0, 1 and 2: the release is ignored, so they
    // stay marked and the next allocation still gives 3.
    for (uint32_t fixed = 0; fixed < kFixedTextureSlotCount; ++fixed) {
      EXPECT_TRUE(video().textureSlotsUsed.Test(fixed));
    }
  }
}

TEST_F(BindlessTableTest, AFullTableAnswersNoSlot) {
  // Takes the slots after the fixed ones in ascending order, 8192 - 3 = 8189 allocations. The
  // assertion ends the test at the first wrong slot instead of reporting each one that follows.
  for (uint32_t expected = kFixedTextureSlotCount; expected < kBindlessTextureCount; ++expected) {
    ASSERT_EQ(video().AllocateTextureSlotLocked(), expected);
  }
  xrt::testkit::LogRecorder log;
  EXPECT_EQ(video().AllocateTextureSlotLocked(), kNoTextureSlot);
  EXPECT_TRUE(log.Contains("Bindless texture table full (8192 slots)"));
  EXPECT_EQ(video().UsedTextureSlotCount(), kBindlessTextureCount - kFixedTextureSlotCount);
}

TEST_F(BindlessTableTest, ReleasedObjectsDieInOrderWhenTheirFrameSlotRetires) {
  // Declared before the objects, which keep a reference to it and write to it from their
  // destructors, so it has to outlive them.
  DestructionLog destroyed;
  std::unique_ptr<rhi::RenderTexture> textureA = std::make_unique<testing_support::NotedTexture>(destroyed, "texture a");
  std::unique_ptr<rhi::RenderTexture> textureB = std::make_unique<testing_support::NotedTexture>(destroyed, "texture b");
  std::unique_ptr<rhi::RenderTextureView> view = std::make_unique<testing_support::NotedTextureView>(destroyed, "view");
  std::unique_ptr<rhi::RenderBuffer> buffer = std::make_unique<testing_support::NotedBuffer>(destroyed, "buffer");
  std::unique_ptr<rhi::RenderFramebuffer> framebuffer =
      std::make_unique<testing_support::NotedFramebuffer>(destroyed, "framebuffer");
  std::unique_ptr<rhi::RenderDescriptorSet> set = std::make_unique<testing_support::NotedDescriptorSet>(destroyed, "set");
  std::unique_ptr<rhi::RenderTexture> none;

  ASSERT_TRUE(video().EnsureCommandListLocked());
  // The objects are handed over in a mixed order on purpose. Freeing goes by kind, framebuffers,
  // views, textures, buffers and then descriptor sets, and keeps the handover order only within a
  // kind, which is why texture a comes before texture b.
  video().ReleaseDescriptorSetAfterFrame(set);
  video().ReleaseTextureAfterFrame(textureA);
  video().ReleaseBufferAfterFrame(buffer);
  video().ReleaseTextureViewAfterFrame(view);
  video().ReleaseTextureAfterFrame(textureB);
  video().ReleaseFramebufferAfterFrame(framebuffer);
  video().ReleaseTextureAfterFrame(none);
  // A release takes ownership and leaves the caller's pointer null. The null texture adds no
  // entry, so the list of slot 0 holds two.
  EXPECT_EQ(textureA, nullptr);
  EXPECT_EQ(video().releaseTextures[0].size(), 2u);

  video().EndFrameLocked(nullptr, nullptr);
  EXPECT_TRUE(destroyed.empty()) << "the frame that may still use them is in flight";
  // This second frame uses slot 1. Its end returns to slot 0, waits for that slot's fence and only
  // then destroys the objects.
  video().EnsureCommandListLocked();
  video().EndFrameLocked(nullptr, nullptr);
  EXPECT_EQ(destroyed, (DestructionLog{"framebuffer", "view", "texture a", "texture b", "buffer", "set"}));
}

TEST_F(BindlessTableTest, UploadTextureDataNeedsAnOpenFrameAndPixels) {
  std::unique_ptr<rhi::RenderTexture> texture = CreateTexture(10, 10, rhi::RenderFormat::R8G8B8A8_UNORM);
  const std::vector<uint8_t> pixels(10 * 10 * 4, 0x7F);
  EXPECT_FALSE(video().UploadTextureData(texture.get(), 10, 10, pixels.data())) << "no frame open";
  ASSERT_TRUE(video().EnsureCommandListLocked());
  // With a frame open, a zero width, null pixels and a null texture are each refused on their own.
  EXPECT_FALSE(video().UploadTextureData(texture.get(), 0, 10, pixels.data()));
  EXPECT_FALSE(video().UploadTextureData(texture.get(), 10, 10, nullptr));
  EXPECT_FALSE(video().UploadTextureData(nullptr, 10, 10, pixels.data()));
  video().EndFrameLocked(nullptr, nullptr);
}

TEST_F(BindlessTableTest, UploadTextureDataRowsArePitchedTo256Bytes) {
  struct Case {
    uint32_t width, height;
    uint64_t ringBytes;
  };
  // A row of 10 texels is 40 bytes and takes 256, so ten rows take 2560. A row of 100 texels is
  // 400 bytes and takes 512, so two rows take 1024.
  for (const Case& c : {Case{10, 10, 2560}, Case{100, 2, 1024}}) {
    SCOPED_TRACE(c.width);
    std::unique_ptr<rhi::RenderTexture> texture = CreateTexture(c.width, c.height, rhi::RenderFormat::R8G8B8A8_UNORM);
    std::vector<uint8_t> pixels(size_t(c.width) * c.height * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    ASSERT_TRUE(video().EnsureCommandListLocked());
    const uint64_t before = video().UploadRingForFrame().offset();
    ASSERT_TRUE(video().UploadTextureData(texture.get(), c.width, c.height, pixels.data()));
    const uint64_t after = video().UploadRingForFrame().offset();
    // The data starts at the next multiple of 512, so that padding is left out of the difference:
    // an offset of 100 before the upload counts from 512.
    EXPECT_EQ(after - ((before + 511) & ~uint64_t{511}), c.ringBytes);
    video().EndFrameLocked(nullptr, nullptr);
    RetireCurrentSlot();
    const std::vector<uint8_t> firstRow = ReadTexels(*texture, c.width);
    EXPECT_EQ(firstRow, std::vector<uint8_t>(pixels.begin(), pixels.begin() + c.width * 4));
  }
}

}  // namespace
}  // namespace pavik::gpu
