/*
 * Builds a guest device image in plain memory, runs clears and draws from it and reads the
 * resulting pixels back. Tests write state words at the byte offsets below, then pass the image to
 * ClearStateLocked or RunDrawStateLocked. A shader word in the image names an object, its
 * registered record gives a hash, and ShaderTableLink turns that hash into an entry and a host
 * shader. The base fixture supplies the image and surfaces; the derived one adds everything a
 * complete draw needs. Teardown releases these objects before it removes the link.
 */
#pragma once
// The draw path on the headless Video over Mesa's CPU Vulkan driver: a
// device image with one 64 x 32 colour target, the installed link, and a
// shader table whose host shaders are the tests' own SPIR-V (a whole-target
// triangle; a pixel shader drawing its float constant 0; one sampling fetch
// slot 0's texture through the bindless tables).

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "bindless_texture_frag_spv.h"
#include "fullscreen_vert_spv.h"
#include "headless_video.h"
#include "pixel_constant_frag_spv.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/render/draw/draw_path.h"
#include "src/pavik_engine/gpu/render/draw/draw_state.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "xrt/base/cvar.h"
#include "src/pavik_engine/gpu/render/draw/tests/device_image_words.h"

namespace pavik::gpu::testing_support {

// Offsets are in bytes. The highest one named here, kVertexShader, ends at 12872 + 4 = 12876,
// inside the image.
constexpr uint32_t kImageSize = 12888;
constexpr uint32_t kPixelConstants = 6016;
constexpr uint32_t kWindowScissorBR = 10440;
constexpr uint32_t kColorMask = 10460;
constexpr uint32_t kBlendControl0 = 10552;
constexpr uint32_t kRenderTarget0 = 12616;
constexpr uint32_t kViewportRect = 12824;
constexpr uint32_t kPixelShader = 12868;
constexpr uint32_t kVertexShader = 12872;
// These object values are never allocated; they serve as keys between an image word and a
// registered record. Keep 0x7F000200 unregistered, since a test uses it as the unknown vertex
// shader.
constexpr uint32_t kVertexShaderObject = 0x7F000000u;
constexpr uint32_t kPixelShaderObject = 0x7F000100u;
constexpr uint64_t kVertexShaderHash = 0x5151515151515151ull;
constexpr uint64_t kPixelShaderHash = 0x7272727272727272ull;
constexpr uint32_t kTexturedShaderObject = 0x7F000300u;
constexpr uint64_t kTexturedShaderHash = 0x9393939393939393ull;
constexpr uint32_t kFetchConstants = 1152;
constexpr uint32_t kTextureObjects = 12720;

// The shader table as the hooks reach it: three rows whose host shaders are
// the tests' own SPIR-V (a whole-target triangle; the pixel stage's constant
// 0 as colour; fetch slot 0's texture), and the rows a test adds.
class ShaderTableLink final : public HookRendererLink {
 public:
  // The usage words name what each shader reads: the value 1 stands for float constant 0 in pixel_
  // and for fetch slot 0 in textured_.
  ShaderTableLink() {
    vertex_.hash = kVertexShaderHash;
    pixel_.hash = kPixelShaderHash;
    pixel_.usedFloatConstants[0] = 1;
    textured_.hash = kTexturedShaderHash;
    textured_.textureFetchConstantsUsed = 1;
  }
  void SetGuestDevice(uint32_t) override {}
  uint32_t GuestDevice() override { return 0; }
  std::mutex& DeviceMutex() override { return mutex_; }
  void ReleaseHostSurface(uint32_t) override {}
  void ReleaseTexture(uint32_t) override {}
  void QueueTextureInvalidation(uint32_t) override {}
  // Added rows are searched first, so a row with a built-in hash replaces the built-in. An unknown
  // hash gives null.
  const ShaderCacheEntry* FindShaderEntry(uint64_t hash) override {
    if (const auto it = rows_.find(hash); it != rows_.end()) return &it->second.entry;
    if (hash == kVertexShaderHash) return &vertex_;
    if (hash == kPixelShaderHash) return &pixel_;
    return hash == kTexturedShaderHash ? &textured_ : nullptr;
  }
  // No row reports vertex inputs, added ones included, so tests draw without binding a vertex
  // stream.
  std::span<const ShaderVertexInput> VertexInputs(const ShaderCacheEntry&) override { return {}; }
  // Rows are told apart by address, not just by hash: pass the reference FindShaderEntry returned.
  // A copy of an entry matches no row and falls through to the pixel-constant shader. Sizes are in
  // bytes, hence words.size() * 4.
  std::shared_ptr<rhi::RenderShader> CreateGuestShader(const ShaderCacheEntry& entry) override {
    rhi::RenderDevice& device = *Video::Get().device;
    if (const auto it = rows_.find(entry.hash); it != rows_.end() && &entry == &it->second.entry) {
      const std::vector<uint32_t>& words = it->second.spirv;
      return device.createShader(words.data(), words.size() * 4, "main", rhi::RenderShaderFormat::SPIRV);
    }
    if (&entry == &vertex_) {
      return device.createShader(fullscreen_vert_spv, sizeof(fullscreen_vert_spv), "main",
                                 rhi::RenderShaderFormat::SPIRV);
    }
    if (&entry == &textured_) {
      return device.createShader(bindless_texture_frag_spv, sizeof(bindless_texture_frag_spv), "main",
                                 rhi::RenderShaderFormat::SPIRV);
    }
    return device.createShader(pixel_constant_frag_spv, sizeof(pixel_constant_frag_spv), "main",
                               rhi::RenderShaderFormat::SPIRV);
  }
  void QueueShaderForPrebuild(const ShaderCacheEntry*) override {}
  void ForgetStreamSource(uint32_t) override {}
  void SetGameGammaRamp(const uint8_t*) override {}

  // A further row, whose host shader is `spirv`.
  void Add(const ShaderCacheEntry& entry, std::vector<uint32_t> spirv) {
    rows_[entry.hash] = Row{entry, std::move(spirv)};
  }

 private:
  struct Row {
    ShaderCacheEntry entry;
    std::vector<uint32_t> spirv;
  };
  // Map nodes do not move on insertion, so entry pointers already handed out stay valid when a
  // test adds further rows.
  std::map<uint64_t, Row> rows_;
  ShaderCacheEntry vertex_{};
  ShaderCacheEntry pixel_{};
  ShaderCacheEntry textured_{};
  std::mutex mutex_;
};

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 32;

class DrawPathGpuTest : public HeadlessVideoTest {
 protected:
  void SetUp() override {
    HeadlessVideoTest::SetUp();
    // An ASSERT or skip in the base SetUp returns only from that function, so it has to be checked
    // again here.
    if (HasFatalFailure() || IsSkipped()) return;
    // The flag is set before the latch reads the resolution, which keeps surface sizes independent
    // of earlier settings.
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", "720p"));
    LatchResolutionScaleLocked();
    InstallDrawPath();
    // Starts each test from zeroes: words a test does not write, such as the render target, read
    // as 0.
    image_.assign(kImageSize, 0);
  }
  // GoogleTest also calls this after a failed or skipped SetUp, when objects_ may be empty.
  void TearDown() override {
    for (uint32_t object : objects_) ReleaseHostSurface(object);
    HeadlessVideoTest::TearDown();
    SetHookRendererLink(nullptr);
  }

  void PutWord(uint32_t offset, uint32_t value) { testing_support::PutImageWord(image_.data(), offset, value); }
  void PutFloat(uint32_t offset, float value) { testing_support::PutImageFloat(image_.data(), offset, value); }

  // A colour surface object of kWidth x kHeight (8_8_8_8) bound as target 0
  // of the image, with a viewport over all of it.
  Surface* BindColourTarget() {
    const uint32_t object = Alloc(64);
    Poke<uint32_t>(object + 24, 1280);
    Poke<uint32_t>(object + 28, 0x100);
    // Width and height are stored less one: 64 x 32 gives 63 << 18 | 31 << 3 = 0xFC00F8.
    Poke<uint32_t>(object + 36, (kWidth - 1) << 18 | (kHeight - 1) << 3);
    Poke<uint32_t>(object + 40, 6);
    objects_.push_back(object);
    PutWord(kRenderTarget0, object);
    // Only the extent is written; the two words before it stay zero from SetUp.
    PutFloat(kViewportRect + 8, float(kWidth));
    PutFloat(kViewportRect + 12, float(kHeight));
    return GetHostSurface(object);
  }

  // Rows are tightly packed, 64 * 32 * 4 = 8192 bytes, with pixel (x, y) at (y * kWidth + x) * 4.
  std::vector<uint8_t> Pixels(Surface& surface) {
    return ReadBack(*surface.texture, surface.layout, surface.format, kWidth, kHeight, kWidth * kHeight * 4);
  }

  std::vector<uint8_t> image_;
  std::vector<uint32_t> objects_;
};


// Adds the shader link, a bound target and a three-vertex call, so a test changes only the state
// it is about.
class DrawPathDrawTest : public DrawPathGpuTest {
 protected:
  void SetUp() override {
    DrawPathGpuTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    SetHookRendererLink(&link_);
    // The second argument is the stage: 0 for vertex, 1 for pixel.
    RegisterShaderRecordLocked(kVertexShaderObject, 0, kVertexShaderHash);
    RegisterShaderRecordLocked(kPixelShaderObject, 1, kPixelShaderHash);
    if (video().drawPath.layout == nullptr) {
      ASSERT_TRUE(ProcessDrawPath().BuildDrawLayout(video()));
    }
    surface_ = BindColourTarget();
    ASSERT_NE(surface_, nullptr);
    PutWord(kVertexShader, kVertexShaderObject);
    PutWord(kPixelShader, kPixelShaderObject);
    // Right edge in the low half, bottom in the high half: 64 | 32 << 16 = 0x00200040.
    PutWord(kWindowScissorBR, kWidth | kHeight << 16);
    PutWord(kColorMask, 0xF);
    PutWord(kBlendControl0, 0x00010001);  // one, zero for colour and alpha
    call_.primitive_type = 4;             // triangle list
    call_.count_word = 3;
  }
  void TearDown() override {
    ForgetRegisteredShader(kVertexShaderObject);
    ForgetRegisteredShader(kPixelShaderObject);
    ForgetRegisteredShader(kTexturedShaderObject);
    for (uint32_t object : textures_) ReleaseTexture(object);
    // The hint outlives the fixture. Left set, it could make the next test's first draw look like
    // part of this chain and reuse cached state.
    CurrentDrawChangeHint() = DrawChangeHint{};
    DrawPathGpuTest::TearDown();
  }

  // A null rectangle clears the whole target, giving a known background of 0, 0, 0, 255 that shows
  // whether a later draw wrote anything.
  void ClearBlack() {
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ClearStateLocked(image_.data(), 0x1, nullptr, black, 1.0f, 0);
  }
  void SetPixelConstant(const float value[4]) {
    // The four components go to bytes 6016, 6020, 6024 and 6028.
    for (uint32_t i = 0; i < 4; i++) PutFloat(kPixelConstants + 4 * i, value[i]);
  }
  // Every pixel of the target is `expected`.
  void ExpectFilled(const uint8_t expected[4]) {
    const std::vector<uint8_t> pixels = Pixels(*surface_);
    // The comparison is exact, so use colours that convert without rounding, such as 0 and 1. A
    // mismatch ends this helper but not the calling test.
    for (uint32_t i = 0; i < kWidth * kHeight; i++) {
      const uint8_t* p = &pixels[i * 4];
      ASSERT_EQ(std::memcmp(p, expected, 4), 0) << "pixel " << i % kWidth << "," << i / kWidth << " is "
                                                << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " "
                                                << int(p[3]);
    }
  }

  // Installed by address, so TearDown must clear the link before this member is destroyed.
  ShaderTableLink link_;
  Surface* surface_ = nullptr;
  std::vector<uint32_t> textures_;
  DrawCall call_;
};

}  // namespace pavik::gpu::testing_support
