/*
 * Creates the video's device, swap chain and fixed objects on a real SDL window and checks
 * repeated, retried and windowless creation as well as shutdown. The suite opens SDL once, and
 * each test has its own video and, where it needs one, its own window. After each test the video
 * is torn down before its window, and any validation message logged since the test began fails it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <SDL3/SDL.h>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "vulkan_fixture.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

// Device creation on an SDL window of a virtual display (the tests skip
// without a display).
class VideoCreationTest : public testing::Test {
 protected:
  // One connection to the display for the whole suite: a virtual display
  // resets when its last client leaves, and a test starting meanwhile would
  // find none.
  static void SetUpTestSuite() {
    rhi::testing_support::PrepareVulkanEnvironment();
    // Leaves videoReady_ false without failing the suite; SetUp then skips each test for the same
    // reason.
    if (std::getenv("DISPLAY") == nullptr) return;
    // The hint selects the driver during SDL_Init, so it has to be set before it. One test reads
    // the X11 handles of its window, which another driver would not provide.
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
    videoReady_ = SDL_Init(SDL_INIT_VIDEO);
  }
  static void TearDownTestSuite() {
    if (videoReady_) SDL_Quit();
  }

  void SetUp() override {
    // The validation log is shared by the tests, so the offset limits the check in TearDown to
    // what this test adds.
    logOffset_ = rhi::testing_support::ValidationLogSize();
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    ASSERT_TRUE(videoReady_) << SDL_GetError();
  }

  void TearDown() override {
    // The queue is null when the test was skipped or never created a device, and then there is no
    // frame to wait for.
    if (video_ != nullptr && video_->queue != nullptr) {
      // The lock ends with this block, because the mutex is a member of the video that is
      // destroyed next.
      std::lock_guard lock(video_->mutex);
      video_->RetireAllFramesLocked();
    }
    // The swap chain presents to the window, so the video goes first. The log is read after both,
    // so messages caused by the destruction count too.
    video_.reset();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    const std::string reported = rhi::testing_support::ValidationLogSince(logOffset_);
    EXPECT_TRUE(reported.empty()) << reported;
  }

  void OpenWindow() {
    window_ = SDL_CreateWindow("orvane video", 320, 240, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
  }

  Video& video() { return *video_; }

  std::unique_ptr<Video> video_ = std::make_unique<Video>();
  SDL_Window* window_ = nullptr;

 private:
  // Static because the suite functions set it and a new fixture object is made for each test.
  static inline bool videoReady_ = false;
  size_t logOffset_ = 0;
};

TEST_F(VideoCreationTest, WithoutAGameWindowNothingIsCreatedUntilThereIsOne) {
  xrt::testkit::LogRecorder log;
  // Fails before even the interface is made, so the same video can be asked again once the window
  // exists.
  EXPECT_FALSE(video().CreateHostDevice());
  EXPECT_TRUE(log.Contains("No game window yet"));
  EXPECT_EQ(video().interface, nullptr);
  EXPECT_FALSE(video().ready);

  OpenWindow();
  ASSERT_TRUE(video().CreateHostDevice());
  EXPECT_TRUE(video().ready);
  EXPECT_NE(video().Device(), nullptr);
}

TEST_F(VideoCreationTest, CreationBuildsTheSwapChainTargetsAndFixedObjects) {
  OpenWindow();
  xrt::testkit::LogRecorder log;
  ASSERT_TRUE(video().CreateHostDevice());
  // rfind with position 0 matches only at the start, so this tests the prefix; the rest of the
  // text depends on the machine.
  EXPECT_EQ(video().description.rfind("Vulkan on ", 0), 0u) << video().description;
  EXPECT_TRUE(log.Contains("Renderer: " + video().description));
  EXPECT_TRUE(log.Contains("Swapchain: 2 images (orvane_pavik_double_buffer on)"));
  ASSERT_NE(video().swapChain, nullptr);
  EXPECT_EQ(video().swapFramebuffers.size(), video().swapChain->getTextureCount());
  EXPECT_EQ(video().presentSemaphores.size(), video().swapChain->getTextureCount());
  for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) {
    EXPECT_NE(video().commandLists[slot], nullptr);
    EXPECT_NE(video().fences[slot], nullptr);
    EXPECT_NE(video().acquireSemaphores[slot], nullptr);
  }
  EXPECT_NE(video().presentPipeline, nullptr);
  EXPECT_NE(video().depthResolvePipelines[1], nullptr);
  EXPECT_NE(video().textureMipPs, nullptr);
  EXPECT_NE(video().streamConvertPipeline, nullptr);
  EXPECT_NE(video().targetReadbackPipeline, nullptr);
  // The geometry and tessellation forms are alternatives, so which set exists depends on the
  // device. On one without geometry shaders these checks are passed over.
  if (video().device->getCapabilities().geometryShader) {
    EXPECT_NE(video().rectangleListGs, nullptr);
    EXPECT_NE(video().pointSpriteGs, nullptr);
    EXPECT_EQ(video().rectangleListHs, nullptr) << "no tessellation shaders beside geometry shaders";
    EXPECT_FALSE(log.Contains("No geometry shader"));
  }
}

TEST_F(VideoCreationTest, ASecondCreationCreatesNothing) {
  OpenWindow();
  ASSERT_TRUE(video().CreateHostDevice());
  const rhi::RenderSwapChain* swapChain = video().swapChain.get();
  const rhi::RenderDevice* device = video().Device();
  EXPECT_TRUE(video().CreateHostDevice());
  EXPECT_EQ(video().swapChain.get(), swapChain);
  EXPECT_EQ(video().Device(), device);
}

TEST_F(VideoCreationTest, ARetriedCreationKeepsItsInterfaceAndDevice) {
  OpenWindow();
  ASSERT_TRUE(video().CreateHostDevice());
  const rhi::RenderInterface* interface = video().interface.get();
  const rhi::RenderDevice* device = video().Device();
  const rhi::RenderCommandQueue* queue = video().queue.get();
  // As after a failure late in the creation.
  video().ready = false;
  // Recording starts after the first creation, so a "Renderer: " line can only come from the
  // retry.
  xrt::testkit::LogRecorder log;
  ASSERT_TRUE(video().CreateHostDevice());
  EXPECT_EQ(video().interface.get(), interface);
  EXPECT_EQ(video().Device(), device);
  EXPECT_EQ(video().queue.get(), queue);
  EXPECT_FALSE(log.Contains("Renderer: ")) << "the device-creation steps run once per device";
  // The retry must not add its framebuffers to those of the first creation: there is still one for
  // each swap chain image.
  EXPECT_EQ(video().swapFramebuffers.size(), video().swapChain->getTextureCount());
}

TEST_F(VideoCreationTest, AWindowWithoutSizeGivesAReadyVideoWithoutTargets) {
  OpenWindow();
  const SDL_PropertiesID properties = SDL_GetWindowProperties(window_);
  rhi::RenderWindow window;
  window.x11Display = SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr);
  window.x11Window = (unsigned long)SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0);
  // The real window is 320 by 240, but this callback reports a height of 0, as a minimized window
  // would. The handles stay valid, so only the size differs from a normal creation.
  window.clientSize = [](uint32_t& width, uint32_t& height) {
    width = 320;
    height = 0;
  };
  xrt::testkit::LogRecorder log;
  ASSERT_TRUE(video().CreateHostDevice(window));
  EXPECT_TRUE(video().ready);
  EXPECT_TRUE(video().swapFramebuffers.empty());
  EXPECT_TRUE(log.Contains("Swapchain: the window has no size yet (minimized); presenting starts when it has one"));
}

TEST_F(VideoCreationTest, ShutdownOfAVideoNeverCreatedOnlyStopsIt) {
  video().Shutdown();
  EXPECT_TRUE(video().stopping);
  EXPECT_FALSE(video().ready);
  // Refused before any command list is touched; there are none, as no device was created.
  EXPECT_FALSE(video().EnsureCommandListLocked());
}

TEST_F(VideoCreationTest, ShutdownRetiresTheFramesInFlight) {
  OpenWindow();
  ASSERT_TRUE(video().CreateHostDevice());
  {
    // The lock is confined to this block so that it is not held when Shutdown is called.
    std::lock_guard lock(video().mutex);
    ASSERT_TRUE(video().EnsureCommandListLocked());
    video().EndFrameLocked(nullptr, nullptr);
    // The first frame uses slot 0. Its end marks the slot as in flight and moves on to slot 1
    // without waiting for slot 0's fence.
    ASSERT_EQ(video().inFlight[0], 1);
  }
  video().Shutdown();
  // The mark is cleared only after the slot's fence has been waited for, so a 0 here shows that
  // the shutdown waited for the frame.
  EXPECT_EQ(video().inFlight[0], 0);
  std::lock_guard lock(video().mutex);
  EXPECT_FALSE(video().EnsureCommandListLocked());
}

}  // namespace
}  // namespace pavik::gpu
