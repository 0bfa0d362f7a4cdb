// The library's device routines end to end on Mesa's CPU Vulkan driver: a
// guest device record whose blend, alpha-test and sampler states are set
// through the library's state routines draws a textured quad through the
// indexed inline draw, over a cleared target, and is presented through the
// library's present; the front buffer the swap names holds, pixel for pixel,
// the texture added to the clear colour as computed on the CPU.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "draw_path_fixture.h"
#include "fetch_constant_builder.h"
#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/clear_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/library_state_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/present_hooks.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "src/pavik_engine/gpu/render/textures/texture_view_source.h"
#include "xrt/kit/args.h"

namespace pavik::gpu {
namespace {

using namespace testing_support;

// The render thread's work done at once on the test's thread, which holds
// the device mutex: captures run, fences complete, frames are remembered.
class ImmediateRenderLink final : public RenderLink {
 public:
  void QueueFenceCompletion(uint32_t fence_word, uint32_t value, uint64_t) override {
    StoreGuestFence(fence_word, value);
  }
  void QueueKickFlush() override {}
  void QueueCapture(std::unique_ptr<DrawCapture> capture) override { RunCapture(std::move(capture)); }
  void QueueTask(std::function<void()> task, bool) override { task(); }
  void QueueFrame(uint32_t front_buffer, uint64_t) override { frames.push_back(front_buffer); }
  uint64_t CompletedMarker() override { return 0; }
  bool WaitForProgress(uint32_t) override { return false; }

  std::vector<uint32_t> frames;
};

// The first physical view, where the texture creator's memory lies.
constexpr uint32_t kPhysicalView = 0xA0000000;
constexpr uint32_t kTexturePage = 0x5000;
constexpr uint32_t kFrontBufferPage = 0x7000;
constexpr uint32_t kColourWriteMask = 10460;
constexpr uint32_t kTriangleList = 4;
constexpr uint8_t kClearColour[4] = {16, 32, 48, 64};
// One and one for colour and alpha: the texture is added to the target.
constexpr uint32_t kAddBlend = 0x01010101;

class LibraryPresentTest : public DrawPathDrawTest {
 protected:
  void SetUp() override {
    DrawPathDrawTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    SetRenderLink(&render_);
    ASSERT_TRUE(EnsureRingAndScratch());
    device_ = records::AllocPhysicalBlock(kDeviceRecordSize);
    ASSERT_NE(device_, 0u);
    ForgetVertexArea(device_);
    d().fence_word_address = device_ + 29184;
    RewindRing(device_);
    RegisterShaderRecordLocked(kTexturedShaderObject, 1, kTexturedShaderHash);
  }
  void TearDown() override {
    SetRenderLink(nullptr);
    DrawPathDrawTest::TearDown();
  }

  GuestDeviceState& d() { return *GuestDeviceRef::FromGuest(device_).host; }
  // A hook with r3 the device and the given arguments from r4 on.
  void Call(RecompiledFunction hook, std::initializer_list<uint32_t> args) {
    ctx().r3 = device_;
    unsigned reg = 4;
    for (uint32_t arg : args) ctx().gpr(reg++) = arg;
    hook(ctx(), base());
  }
  // An 8:8:8:8 texture object of the target's size at `page`, with one
  // reference and its words as the texture creator lays them out: the fetch
  // constant from +28, its memory's address in the first physical view at +32.
  uint32_t Texture(uint32_t page, bool tiled) {
    TextureShape shape;
    shape.width = kWidth;
    shape.height = kHeight;
    shape.pitchTexels = kWidth;
    shape.tiled = tiled;
    shape.basePage = page;
    FetchConstant fetch = MakeFetch(shape);
    fetch[3] = (0u | 1u << 3 | 2u << 6 | 3u << 9) << 1;  // the identity swizzle
    const uint32_t object = Alloc(64);
    textures_.push_back(object);
    Poke<uint32_t>(object, 3);
    Poke<uint32_t>(object + 4, 1);
    for (uint32_t i = 0; i < 6; i++) Poke<uint32_t>(object + 28 + 4 * i, fetch[i]);
    Poke<uint32_t>(object + 32, kPhysicalView | fetch[1]);
    return object;
  }
  static uint8_t Texel(uint32_t x, uint32_t y, uint32_t channel) {
    const uint32_t values[4] = {x * 3 + y * 5, 200 - x * 2, y * 7, 100 + x + y};
    return static_cast<uint8_t>(values[channel]);
  }

  ImmediateRenderLink render_;
  uint32_t device_ = 0;
};

TEST_F(LibraryPresentTest, ATexturedQuadBlendedOverTheClearIsWhatThePresentShows) {
  const uint32_t back_buffer = objects_.front();
  d().default_render_target = back_buffer;
  Call(D3DDevice_SetRenderTarget_hook, {0, back_buffer});
  d().SetWord(kColourWriteMask, 0xF);  // what the library's default states give
  Call(D3DDevice_SetVertexShader_hook, {kVertexShaderObject});
  Call(D3DDevice_SetPixelShader_hook, {kTexturedShaderObject});

  uint8_t* texels = PhysicalPage(kTexturePage);
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      for (uint32_t c = 0; c < 4; c++) texels[(y * kWidth + x) * 4 + c] = Texel(x, y, c);
    }
  }
  Call(D3DDevice_SetTexture_hook, {0, Texture(kTexturePage, false)});
  const uint32_t front_buffer = Texture(kFrontBufferPage, true);
  d().front_buffer = front_buffer;

  // The states, through the library's routines.
  Call(D3DDevice_SetBlendControl_hook, {0, kAddBlend});
  Call(D3DDevice_SetRenderState_hook<render_state::kAlphaTestEnable>, {0});
  Call(D3DDevice_SetSamplerState_hook<sampler_state::kMagFilter>, {0, 0});
  Call(D3DDevice_SetSamplerState_hook<sampler_state::kMinFilter>, {0, 0});

  float clear[4];
  for (uint32_t c = 0; c < 4; c++) clear[c] = kClearColour[c] / 255.0f;
  DeviceClearAll(device_, 1, nullptr, clear, 1.0f, 0);

  // The quad: two triangles of the whole-target vertex shader, which places
  // its corners by the vertex number alone; the second lies past the target.
  const uint32_t stack_words = static_cast<uint32_t>(ctx().r1) + xrt::kit::kParameterAreaOffset + 4;
  const uint32_t out = Alloc(8);
  Poke<uint32_t>(stack_words, out + 4);
  Call(D3DDevice_BeginIndexedVertices_hook, {kTriangleList, 0, 4, 6, kIndexFormat16, 16, out});
  const uint32_t indices = Peek<uint32_t>(out);
  ASSERT_NE(indices, 0u);
  ASSERT_NE(Peek<uint32_t>(out + 4), 0u);
  const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
  for (uint32_t i = 0; i < 6; i++) Poke<uint16_t>(indices + 2 * i, quad[i]);
  Call(D3DDevice_EndVertices_hook, {});

  Call(D3DDevice_Present_hook, {});
  ASSERT_EQ(render_.frames, std::vector<uint32_t>{front_buffer});
  EXPECT_EQ(d().render_targets[0].get(), back_buffer);

  const PresentSource shown = TextureViewForAddress(front_buffer);
  ASSERT_TRUE(shown.HasImage());
  ASSERT_GE(shown.SourceWidth(), kWidth);
  ASSERT_GE(shown.SourceHeight(), kHeight);
  const std::vector<uint8_t> pixels =
      ReadBack(*shown.texture, *shown.layout, rhi::RenderFormat::R8G8B8A8_UNORM, kWidth, kHeight, kWidth * kHeight * 4);
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      for (uint32_t c = 0; c < 4; c++) {
        const int expected = std::min(Texel(x, y, c) + kClearColour[c], 255);
        ASSERT_EQ(int(pixels[(y * kWidth + x) * 4 + c]), expected) << "pixel " << x << "," << y << " channel " << c;
      }
    }
  }
}

}  // namespace
}  // namespace pavik::gpu
