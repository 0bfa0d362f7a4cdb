// A scripted frame drawn by the draw path into a host surface, presented as
// the game's front buffer into a window of the test's X server (Mesa's CPU
// Vulkan driver) and read back through the frame capture, against the
// frame's texels put through the game's gamma ramp on the CPU.

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "draw_path_fixture.h"
#include "src/pavik_engine/gpu/backend/present/frame_capture.h"
#include "src/pavik_engine/gpu/backend/present/game_gamma.h"
#include "src/pavik_engine/gpu/backend/present/present.h"
#include "src/pavik_engine/gpu/backend/present/tests/gamma_reference.h"
#include "src/pavik_engine/gpu/backend/present/tests/test_window.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/testkit/log_recorder.h"
#include "src/pavik_engine/gpu/render/draw/tests/device_image_words.h"

namespace pavik::gpu {
namespace {

using namespace testing_support;

class DrawFramePresentTest : public xrt::testkit::GuestTest {
 protected:
  static void SetUpTestSuite() {
    // Wider than the frame: the picture is fitted with bars, the capture
    // keeps the frame's own size.
    window_ = OpenTestWindow("orvane draw frame test", 320, 90);
    if (window_ == nullptr) return;
    InstallDrawPath();
    ready_ = Video::Get().CreateHostDevice();
  }
  static void TearDownTestSuite() {
    if (!ready_) return;
    std::lock_guard lock(Video::Get().mutex);
    Video::Get().RetireAllFramesLocked();
  }
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    ASSERT_TRUE(ready_);
    lock_ = std::unique_lock(Video::Get().mutex);
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "720p"));
    LatchResolutionScaleLocked();
    SetHookRendererLink(&link_);
    RegisterShaderRecordLocked(kVertexShaderObject, 0, kVertexShaderHash);
    RegisterShaderRecordLocked(kPixelShaderObject, 1, kPixelShaderHash);
    ASSERT_TRUE(Video::Get().EnsureCommandListLocked());
  }
  void TearDown() override {
    if (!lock_.owns_lock() && ready_) lock_ = std::unique_lock(Video::Get().mutex);
    if (lock_.owns_lock()) {
      ForgetRegisteredShader(kVertexShaderObject);
      ForgetRegisteredShader(kPixelShaderObject);
      Video& video = Video::Get();
      if (video.frameOpen) video.EndFrameLocked(nullptr, nullptr);
      video.RetireAllFramesLocked();
      if (surfaceObject_ != 0) ReleaseHostSurface(surfaceObject_);
      lock_.unlock();
    }
    SetHookRendererLink(nullptr);
  }

  void PutWord(uint32_t offset, uint32_t value) { testing_support::PutImageWord(image_.data(), offset, value); }
  void PutFloat(uint32_t offset, float value) { testing_support::PutImageFloat(image_.data(), offset, value); }

  // A kWidth x kHeight 8:8:8:8 colour target 0 with a viewport over it,
  // drawn by the table's whole-target triangle and constant-colour shader.
  Surface* BindColourTarget() {
    surfaceObject_ = Alloc(64);
    Poke<uint32_t>(surfaceObject_ + 24, 1280);
    Poke<uint32_t>(surfaceObject_ + 28, 0x100);
    Poke<uint32_t>(surfaceObject_ + 36, (kWidth - 1) << 18 | (kHeight - 1) << 3);
    Poke<uint32_t>(surfaceObject_ + 40, 6);
    PutWord(kRenderTarget0, surfaceObject_);
    PutFloat(kViewportRect + 8, float(kWidth));
    PutFloat(kViewportRect + 12, float(kHeight));
    PutWord(kVertexShader, kVertexShaderObject);
    PutWord(kPixelShader, kPixelShaderObject);
    PutWord(kWindowScissorBR, kWidth | kHeight << 16);
    PutWord(kColorMask, 0xF);
    PutWord(kBlendControl0, 0x00010001);
    return GetHostSurface(surfaceObject_);
  }

  // Presents `source` (the device lock released) while the capture waits.
  bool PresentAndCapture(const PresentSource& source, FrameCaptureRequest& frame) {
    lock_.unlock();
    bool captured = false;
    std::thread requester([&] { captured = WaitForFrameCapture(frame, 20'000); });
    while (!ProcessFrameCaptures().Pending()) std::this_thread::yield();
    Present(&source);
    requester.join();
    lock_ = std::unique_lock(Video::Get().mutex);
    return captured;
  }

  static inline SDL_Window* window_ = nullptr;
  static inline bool ready_ = false;
  std::unique_lock<std::mutex> lock_;
  ShaderTableLink link_;
  std::vector<uint8_t> image_ = std::vector<uint8_t>(kImageSize);
  uint32_t surfaceObject_ = 0;
};

// The frame: the whole target drawn in the pixel constant's colour, then a
// rectangle cleared red; presented with a gamma ramp that differs per
// channel, the capture is every texel through the ramp, and the window shows
// the frame fitted with bars.
TEST_F(DrawFramePresentTest, TheCapturedFrameIsTheDrawnFrameThroughTheGamesGammaRamp) {
  Surface* surface = BindColourTarget();
  ASSERT_NE(surface, nullptr);
  const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (uint32_t i = 0; i < 4; i++) PutFloat(kPixelConstants + 4 * i, colour[i]);
  DrawCall call;
  call.primitive_type = 4;
  call.count_word = 3;
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call, nullptr));
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  const ClearRect rect{8, 4, 24, 12};
  ClearStateLocked(image_.data(), 0x1, &rect, red, 1.0f, 0);

  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_game_gamma", "true"));
  const auto word = [](uint32_t channel, uint32_t i) {
    return uint16_t(channel == 1 ? (255 - i) * 257 : std::min<uint32_t>(i * 2, 255) * 257);
  };
  const std::vector<uint8_t> ramp = GuestRamp(word);
  SetGameGammaRamp(ramp.data());
  PresentSource source;
  source.texture = surface->texture.get();
  source.layout = &surface->layout;
  source.slot = SurfaceTextureSlot(surface);
  source.textureWidth = kWidth;
  source.textureHeight = kHeight;
  ASSERT_GE(source.slot, 0);
  ASSERT_EQ(Video::Get().swapChain->getWidth(), 320u);
  ASSERT_EQ(Video::Get().swapChain->getHeight(), 90u);
  xrt::testkit::LogRecorder log;
  FrameCaptureRequest frame;
  const bool captured = PresentAndCapture(source, frame);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_game_gamma", "false"));
  ASSERT_TRUE(captured);
  // In the window the 2:1 frame fills the height, centred between bars; the
  // capture has it at its own size.
  EXPECT_TRUE(log.Contains("Output 320x90: the game's 64x32 image shown at 180x90 from (70, 0) (orvane_fill_crop off)"));
  EXPECT_TRUE(log.Contains("Output 64x32: the game's 64x32 image shown at 64x32 from (0, 0) (orvane_fill_crop off)"));

  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);
  ASSERT_EQ(frame.pixels.size(), size_t{kWidth} * kHeight * 4);
  const GammaLookupRow row = LookupRowFor(GammaTableFromGuest(ramp.data()));
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      const bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
      // The target's texels as 8-bit values, then the present's colour path.
      float texel[3];
      for (int c = 0; c < 3; c++) texel[c] = std::lround((inside ? red : colour)[c] * 255.0f) / 255.0f;
      float expected[3];
      PresentedColour(texel, 1.0f, &row, expected);
      const uint8_t* p = &frame.pixels[(size_t{y} * kWidth + x) * 4];
      for (int c = 0; c < 3; c++) {
        ASSERT_NEAR(int(p[c]), int(std::lround(expected[c] * 255.0f)), 1)
            << "pixel " << x << "," << y << " channel " << c;
      }
      ASSERT_EQ(p[3], 255) << "pixel " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace pavik::gpu
