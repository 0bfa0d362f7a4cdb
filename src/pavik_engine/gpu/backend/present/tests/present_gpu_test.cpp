// The present path on a real Vulkan device: Mesa's CPU driver on a window of
// the test's X server. A game image cleared to a known colour is presented,
// and the frame capture that the program reads gives its pixels back.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/present/frame_capture.h"
#include "src/pavik_engine/gpu/backend/present/game_gamma.h"
#include "src/pavik_engine/gpu/backend/present/tests/gamma_reference.h"
#include "src/pavik_engine/gpu/backend/present/tests/test_window.h"
#include "src/pavik_engine/gpu/backend/present/present.h"
#include "src/pavik_engine/gpu/backend/present/present_wait.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

constexpr uint32_t kImageWidth = 96;
constexpr uint32_t kImageHeight = 40;
constexpr float kClear[3] = {0.25f, 0.5f, 0.75f};

class PresentGpuTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The window is wider than the image: the picture gets bars, the
    // capture keeps the image's own size.
    window_ = testing_support::OpenTestWindow("orvane present test", 320, 90);
    if (window_ == nullptr) return;
    ready_ = Video::Get().CreateHostDevice();
  }
  static void TearDownTestSuite() {
    // The image goes before the Video, whose device it was made on.
    if (ready_) {
      std::lock_guard lock(Video::Get().mutex);
      Video::Get().RetireAllFramesLocked();
    }
    source_ = {};
    framebuffer_.reset();
    view_.reset();
    texture_.reset();
  }
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    ASSERT_TRUE(ready_);
    // The game's gamma ramp applies only where a test gives one.
    ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_game_gamma", "false"));
    if (source_.texture == nullptr) MakeClearedImage();
  }

  // The game's front buffer: a texture cleared on the GPU, in a slot of the
  // bindless table.
  static void MakeClearedImage() {
    Video& video = Video::Get();
    std::lock_guard lock(video.mutex);
    rhi::RenderTextureDesc desc;
    desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
    desc.width = kImageWidth;
    desc.height = kImageHeight;
    desc.depth = 1;
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.format = rhi::RenderFormat::R8G8B8A8_UNORM;
    desc.flags = rhi::RenderTextureFlag::RENDER_TARGET;
    texture_ = video.device->createTexture(desc);
    rhi::RenderTextureViewDesc viewDesc;
    viewDesc.format = desc.format;
    viewDesc.dimension = rhi::RenderTextureViewDimension::TEXTURE_2D;
    view_ = texture_->createTextureView(viewDesc);
    const rhi::RenderTexture* attachments[] = {texture_.get()};
    rhi::RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = attachments;
    framebufferDesc.colorAttachmentsCount = 1;
    framebuffer_ = video.device->createFramebuffer(framebufferDesc);
    const uint32_t slot = video.AllocateTextureSlotLocked();
    video.WriteTextureSlot(slot, texture_.get(), view_.get());

    ASSERT_TRUE(video.EnsureCommandListLocked());
    rhi::RenderCommandList* list = video.currentList;
    const rhi::RenderTextureBarrier toTarget = {texture_.get(), rhi::RenderTextureLayout::COLOR_WRITE};
    list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list->setFramebuffer(framebuffer_.get());
    list->clearColor(0, {kClear[0], kClear[1], kClear[2], 1.0f});
    list->setFramebuffer(nullptr);
    layout_ = rhi::RenderTextureLayout::COLOR_WRITE;

    source_.texture = texture_.get();
    source_.layout = &layout_;
    source_.slot = static_cast<int32_t>(slot);
    source_.textureWidth = kImageWidth;
    source_.textureHeight = kImageHeight;
  }

  // Presents the image while the capture waits for it.
  static bool PresentAndCapture(FrameCaptureRequest& frame) {
    bool captured = false;
    std::thread requester([&] { captured = WaitForFrameCapture(frame, 20'000); });
    while (!ProcessFrameCaptures().Pending()) std::this_thread::yield();
    Present(&source_);
    requester.join();
    return captured;
  }

  static void ExpectEveryPixel(const FrameCaptureRequest& frame, const float colour[3]) {
    ASSERT_EQ(frame.width, kImageWidth);
    ASSERT_EQ(frame.height, kImageHeight);
    ASSERT_EQ(frame.row_pitch, kImageWidth * 4);
    ASSERT_EQ(frame.pixels.size(), size_t{kImageWidth} * kImageHeight * 4);
    int expected[3];
    for (int c = 0; c < 3; ++c) expected[c] = int(std::lround(colour[c] * 255.0f));
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_NEAR(int(frame.pixels[i + c]), expected[c], 1) << "pixel " << i / 4 << " channel " << c;
      }
      ASSERT_EQ(frame.pixels[i + 3], 255) << "pixel " << i / 4;
    }
  }

  static inline SDL_Window* window_ = nullptr;
  static inline bool ready_ = false;
  static inline std::unique_ptr<rhi::RenderTexture> texture_;
  static inline std::unique_ptr<rhi::RenderTextureView> view_;
  static inline std::unique_ptr<rhi::RenderFramebuffer> framebuffer_;
  static inline rhi::RenderTextureLayout layout_ = rhi::RenderTextureLayout::UNDEFINED;
  static inline PresentSource source_;
};

TEST_F(PresentGpuTest, TheCapturedFrameIsTheClearedImageAtItsOwnSize) {
  const uint64_t presents = PresentCount();
  FrameCaptureRequest frame;
  ASSERT_TRUE(PresentAndCapture(frame));
  ExpectEveryPixel(frame, kClear);
  EXPECT_EQ(PresentCount(), presents + 1);
  EXPECT_EQ(layout_, rhi::RenderTextureLayout::SHADER_READ);
  // Mesa's CPU driver has no present wait: every present is recorded, none
  // can be waited for.
  EXPECT_FALSE(PresentWaitActive());
  int64_t time = -1;
  EXPECT_EQ(WaitForPresent(PresentCount(), 1'000'000, &time), -1);
  EXPECT_EQ(time, -1);
}

TEST_F(PresentGpuTest, FillCropChangesTheWindowNotTheCapture) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_fill_crop", "true"));
  FrameCaptureRequest frame;
  const bool captured = PresentAndCapture(frame);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("orvane_fill_crop", "false"));
  ASSERT_TRUE(captured);
  ExpectEveryPixel(frame, kClear);
}

TEST_F(PresentGpuTest, TheGamesGammaRampShapesTheCapturedFrame) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_game_gamma", "true"));
  const auto word = [](uint32_t channel, uint32_t i) {
    return uint16_t(channel == 1 ? (255 - i) * 257 : std::min<uint32_t>(i * 2, 255) * 257);
  };
  const std::vector<uint8_t> ramp = testing_support::GuestRamp(word);
  SetGameGammaRamp(ramp.data());
  FrameCaptureRequest frame;
  ASSERT_TRUE(PresentAndCapture(frame));

  // The image's texels are the clear colour as 8-bit values.
  float texel[3];
  for (int c = 0; c < 3; ++c) texel[c] = std::lround(kClear[c] * 255.0f) / 255.0f;
  const GammaLookupRow row = LookupRowFor(GammaTableFromGuest(ramp.data()));
  float expected[3];
  testing_support::PresentedColour(texel, 1.0f, &row, expected);
  ExpectEveryPixel(frame, expected);
}

// The overlay pump's present before the game has a device: the window is
// kept alive, but nothing is recorded and no capture is served.
TEST_F(PresentGpuTest, AStalledPresentLeavesRecordsAndCapturesToTheGamesPresents) {
  FrameCaptureRequest frame;
  EXPECT_FALSE(WaitForFrameCapture(frame, 0));
  ASSERT_TRUE(ProcessFrameCaptures().Pending());
  const uint64_t presents = PresentCount();
  PresentStalledFrame();
  EXPECT_EQ(PresentCount(), presents);
  EXPECT_TRUE(ProcessFrameCaptures().Pending());
  Present(&source_);
  EXPECT_FALSE(ProcessFrameCaptures().Pending());
  EXPECT_EQ(PresentCount(), presents + 1);
}

// A rebuild asked for by the window (a resize) happens at the next present,
// which still shows and captures the frame.
TEST_F(PresentGpuTest, ARequestedRebuildIsDoneByTheNextPresent) {
  Video& video = Video::Get();
  video.RequestSwapChainRebuild();
  FrameCaptureRequest frame;
  ASSERT_TRUE(PresentAndCapture(frame));
  ExpectEveryPixel(frame, kClear);
  std::lock_guard lock(video.mutex);
  EXPECT_EQ(video.rebuildRequested.load(), 0);
  EXPECT_EQ(video.swapFramebuffers.size(), video.swapChain->getTextureCount());
}

// The back end's checks on a live Vulkan device.
TEST_F(PresentGpuTest, ALiveDeviceIsNotLostAndItsObjectsAreNative) {
  Video& video = Video::Get();
  std::lock_guard lock(video.mutex);
  EXPECT_FALSE(ReportDeviceLost(video.device.get()));
  EXPECT_TRUE(IsNativeObjectPresent(video.device.get()));
  EXPECT_TRUE(IsNativeObjectPresent(texture_.get()));
  EXPECT_TRUE(IsNativePipelinePresent(video.presentPipeline.get()));
  const VideoMemoryInfo memory = QueryVideoMemory(video.device.get());
  EXPECT_TRUE(memory.valid);
  EXPECT_GT(memory.localBudget + memory.nonLocalBudget, 0u);
  ASSERT_TRUE(video.EnsureCommandListLocked());
  EXPECT_TRUE(SetBlendConstants(video.currentList, 0.5f, 0.25f, 1.0f, 1.0f));
}

}  // namespace
}  // namespace pavik::gpu
