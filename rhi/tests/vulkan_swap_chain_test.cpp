/*
 * Runs a real swap chain against an X11 window that SDL opens, and checks its size, vsync and
 * present-wait behaviour. The fixture hands the chain a window description whose size callback
 * asks SDL each time, so a test can change the size between two calls and watch needsResize() and
 * resize() react. A test creates the chain, calls resize() to get images, then presents frames one
 * at a time through PresentFrame. Without a DISPLAY variable the tests are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <SDL3/SDL.h>

#include "vulkan_fixture.h"

namespace rhi {
namespace {

using testing_support::VulkanTest;

// A swap chain on an X11 window. The window's reported size can be forced to
// a zero height, as a minimised window has.
class VulkanSwapChainTest : public VulkanTest {
 protected:
  // SDL's video stays up for the whole suite: the X server resets when its
  // last client leaves, and a connection made during the reset fails.
  static void SetUpTestSuite() {
    // The base suite is set up before the DISPLAY check because TearDownTestSuite tears it down
    // whether or not SDL was started.
    VulkanTest::SetUpTestSuite();
    if (std::getenv("DISPLAY") == nullptr) return;
    // The hint has to be set before SDL_Init, which picks the driver. With another driver the X11
    // window properties read in SetUp would not be there.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
    sdlStarted_ = SDL_Init(SDL_INIT_VIDEO);
    // The text is copied at once because a later SDL call may replace it before SetUp reports it.
    if (!sdlStarted_) sdlError_ = SDL_GetError();
  }
  static void TearDownTestSuite() {
    if (sdlStarted_) SDL_Quit();
    // The flag is static and outlives the suite, so it is cleared to match SDL's state.
    sdlStarted_ = false;
    VulkanTest::TearDownTestSuite();
  }

  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display";
    }
    VulkanTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function, so it has to be
    // tested here before the device is used.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(sdlStarted_) << sdlError_;
    window_ = SDL_CreateWindow("rhi swap chain", 160, 120, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    const SDL_PropertiesID properties = SDL_GetWindowProperties(window_);
    window_desc_.x11Display = SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
    window_desc_.x11Window = (unsigned long)SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
    // The callback captures the fixture and reads the window and zeroHeight_ on each call. Setting
    // zeroHeight_ therefore takes effect at the next size query, while the real window stays as it
    // is.
    window_desc_.clientSize = [this](uint32_t& width, uint32_t& height) {
      int w = 0, h = 0;
      SDL_GetWindowSizeInPixels(window_, &w, &h);
      width = uint32_t(w);
      height = zeroHeight_ ? 0 : uint32_t(h);
    };
    acquired_ = device().createCommandSemaphore();
    for (auto& semaphore : rendered_) semaphore = device().createCommandSemaphore();
  }
  // GoogleTest calls this after a skipped or failed SetUp too, so the window and the chain may
  // both be null. The chain goes first because its surface refers to the window.
  void TearDown() override {
    swapChain_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    VulkanTest::TearDown();
  }

  // Acquires, clears and presents one frame; false when a step failed.
  bool PresentFrame(float red) {
    uint32_t index = 0;
    if (!swapChain_->acquireTexture(acquired_.get(), &index)) return false;
    RenderTexture* texture = swapChain_->getTexture(index);
    const RenderTexture* attachments[] = {texture};
    RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = attachments;
    framebufferDesc.colorAttachmentsCount = 1;
    // The framebuffer is local to the frame. It may be destroyed on return because the fence wait
    // below comes before that.
    auto framebuffer = device().createFramebuffer(framebufferDesc);
    list_->begin();
    const RenderTextureBarrier toTarget = {texture, RenderTextureLayout::COLOR_WRITE};
    list_->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list_->setFramebuffer(framebuffer.get());
    list_->clearColor(0, {red, 0.5f, 0.25f, 1.0f});
    const RenderTextureBarrier toPresent = {texture, RenderTextureLayout::PRESENT};
    list_->barriers(RenderBarrierStage::NONE, nullptr, 0, &toPresent, 1);
    list_->end();
    const RenderCommandList* lists[] = {list_.get()};
    RenderCommandSemaphore* waits[] = {acquired_.get()};
    // The semaphore is chosen by image index, so an image's present does not share one with the
    // other image still queued. The modulo keeps the index inside the array: image 9 would take
    // slot 1.
    RenderCommandSemaphore* signals[] = {rendered_[index % 8].get()};
    queue().executeCommandLists(lists, 1, waits, 1, signals, 1, fence_.get());
    // Waiting here lets the next frame record into the same command list and reuse the one acquire
    // semaphore and the one fence.
    queue().waitForCommandFence(fence_.get());
    return swapChain_->present(index, signals, 1);
  }

  // The chain has no presentable images yet; a test calls resize() before PresentFrame.
  void CreateSwapChain(bool presentWait = false) {
    RenderSwapChainDesc desc;
    desc.window = window_desc_;
    desc.format = RenderFormat::B8G8R8A8_UNORM;
    desc.textureCount = 2;
    desc.presentWait = presentWait;
    desc.maxFrameLatency = 2;
    swapChain_ = queue().createSwapChain(desc);
  }

  SDL_Window* window_ = nullptr;
  RenderWindow window_desc_;
  bool zeroHeight_ = false;
  std::unique_ptr<RenderSwapChain> swapChain_;
  std::unique_ptr<RenderCommandSemaphore> acquired_;
  std::unique_ptr<RenderCommandSemaphore> rendered_[8];

  static inline bool sdlStarted_ = false;
  static inline std::string sdlError_;
};

// Goes from 160x120 to height zero and then to 200x150, presenting three frames at each usable
// size.
TEST_F(VulkanSwapChainTest, PresentsAndSurvivesAResizeToHeightZeroAndBack) {
  CreateSwapChain();
  EXPECT_TRUE(swapChain_->needsResize()) << "creation makes no presentable images";
  ASSERT_TRUE(swapChain_->resize());
  EXPECT_FALSE(swapChain_->needsResize());
  EXPECT_FALSE(swapChain_->isEmpty());
  EXPECT_EQ(swapChain_->getWidth(), 160u);
  EXPECT_EQ(swapChain_->getHeight(), 120u);
  EXPECT_GE(swapChain_->getTextureCount(), 2u);
  EXPECT_TRUE(swapChain_->isVsyncEnabled());
  for (int frame = 0; frame < 3; frame++) {
    ASSERT_TRUE(PresentFrame(0.1f * float(frame))) << "frame " << frame;
  }

  zeroHeight_ = true;
  EXPECT_TRUE(swapChain_->needsResize());
  // A false result does not mean nothing changed: the chain has taken over the zero height, and
  // isEmpty() reports it.
  EXPECT_FALSE(swapChain_->resize());
  EXPECT_EQ(swapChain_->getHeight(), 0u);
  EXPECT_TRUE(swapChain_->isEmpty());

  zeroHeight_ = false;
  SDL_SetWindowSize(window_, 200, 150);
  // SDL may apply a new window size later, so the test waits for it. Otherwise resize() could
  // still read the 160x120 size.
  SDL_SyncWindow(window_);
  ASSERT_TRUE(swapChain_->resize());
  EXPECT_FALSE(swapChain_->isEmpty());
  EXPECT_EQ(swapChain_->getHeight(), 150u);
  for (int frame = 0; frame < 3; frame++) {
    ASSERT_TRUE(PresentFrame(0.5f)) << "frame " << frame << " after the resize";
  }
}

TEST_F(VulkanSwapChainTest, RefreshRateWithoutDisplayTimingIsZero) {
  CreateSwapChain();
  ASSERT_TRUE(swapChain_->resize());
  // The expectation holds only without display timing, so a device that offers it fails the test
  // here.
  ASSERT_FALSE(device().getCapabilities().displayTiming);
  EXPECT_EQ(swapChain_->getRefreshRate(), 0);
}

TEST_F(VulkanSwapChainTest, VsyncOffWantsImmediateModeWhereTheSurfaceHasIt) {
  CreateSwapChain();
  ASSERT_TRUE(swapChain_->resize());
  swapChain_->setVsyncEnabled(false);
  const bool immediate = static_cast<VulkanSwapChain*>(swapChain_.get())->immediatePresentModeSupported;
  // Turning vsync off asks for a rebuild only if the surface can present immediately. If it can't,
  // nothing is pending and vsync still reads as enabled after resize().
  EXPECT_EQ(swapChain_->needsResize(), immediate);
  ASSERT_TRUE(swapChain_->resize());
  EXPECT_EQ(swapChain_->isVsyncEnabled(), !immediate);
  EXPECT_FALSE(swapChain_->needsResize());
  ASSERT_TRUE(PresentFrame(1.0f));
}

TEST_F(VulkanSwapChainTest, PresentWaitIsTheDescriptionsWhateverTheDevice) {
  // The renderer asks for present wait only where the device offers it; the
  // swap chain takes the description as it is.
  CreateSwapChain(true);
  const auto* vulkan = static_cast<VulkanSwapChain*>(swapChain_.get());
  EXPECT_TRUE(vulkan->presentWait);
  EXPECT_EQ(vulkan->maxFrameLatency, 2u);
  EXPECT_EQ(vulkan->currentPresentId, 0u);
}

TEST_F(VulkanSwapChainTest, PresentWaitCountsPresentsAndWaitsForTheOneBeforeTheLast) {
  if (!device().getCapabilities().presentWait) GTEST_SKIP() << "no present wait";
  CreateSwapChain(true);
  ASSERT_TRUE(swapChain_->resize());
  auto* vulkan = static_cast<VulkanSwapChain*>(swapChain_.get());
  // Nothing has been presented yet, so this call must return without a present to wait for.
  swapChain_->wait();
  for (int frame = 1; frame <= 5; frame++) {
    ASSERT_TRUE(PresentFrame(0.2f)) << "frame " << frame;
    // Ids start at 1 and rise by one for each present, so frame 3 leaves the counter at 3.
    EXPECT_EQ(vulkan->currentPresentId, uint64_t(frame));
    swapChain_->wait();
  }
}

}  // namespace
}  // namespace rhi
