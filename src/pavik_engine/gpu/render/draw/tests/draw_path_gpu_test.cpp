// The draw path as the render thread reaches it, end to end on Mesa's CPU
// Vulkan driver: the installed link, the clears and draws it records and the
// pixels they leave in the host surface.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw_path_fixture.h"
#include "fetch_constant_builder.h"
#include "src/pavik_engine/gpu/render/textures/resolve_targets.h"
#include "xrt/testkit/log_recorder.h"
#if defined(PAVIK_DRAW_RECOMPILED_SHADERS)
#include "interpolants_vert_spv.h"
#include "shader_recompiler/tools/glslang_compiler.h"
#include "spirv_compile.h"
#include "xenos_assembler.h"
#endif

namespace pavik::gpu {
namespace {

using namespace testing_support;

TEST_F(DrawPathGpuTest, TheInstalledLinkIsTheDrawPath) {
  EXPECT_EQ(ActiveDrawPathLink(), &ProcessDrawPath());
}

TEST_F(DrawPathGpuTest, ClearsThroughTheLinkLeaveExactlyTheirRectangle) {
  Surface* surface = BindColourTarget();
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(surface->texture, nullptr);
  ASSERT_EQ(surface->format, rhi::RenderFormat::R8G8B8A8_UNORM);

  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  ClearStateLocked(image_.data(), 0x1, nullptr, black, 1.0f, 0);
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  const ClearRect rect{8, 4, 24, 12};
  ClearStateLocked(image_.data(), 0x1, &rect, red, 1.0f, 0);

  const std::vector<uint8_t> pixels = Pixels(*surface);
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight * 4);
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      const bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
      const uint8_t* p = &pixels[(y * kWidth + x) * 4];
      const uint8_t expected[4] = {uint8_t(inside ? 255 : 0), 0, 0, 255};
      ASSERT_EQ(std::memcmp(p, expected, 4), 0)
          << "pixel " << x << "," << y << " is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " "
          << int(p[3]);
    }
  }
}


// One draw through the spine: shaders from the table, the default
// declaration, the targets, the shared constants, the pixel stage's
// constants, the pipeline made from the key, the bindings and the draw.
TEST_F(DrawPathDrawTest, ADrawFillsItsTargetWithThePixelConstant) {
  ClearBlack();
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  SetPixelConstant(green);
  const uint64_t writes = surface_->writeCount;
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  EXPECT_EQ(surface_->writeCount, writes + 1);
  const uint8_t expected[4] = {0, 255, 0, 255};
  ExpectFilled(expected);
}

TEST_F(DrawPathDrawTest, ADrawWritingNoChannelLeavesTheTargetAndItsWriteCount) {
  ClearBlack();
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  SetPixelConstant(green);
  PutWord(kColorMask, 0);
  const uint64_t writes = surface_->writeCount;
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  EXPECT_EQ(surface_->writeCount, writes);
  const uint8_t black[4] = {0, 0, 0, 255};
  ExpectFilled(black);
}

// The second draw of a chain takes targets, texture words, viewport, key
// and pipeline over from the first; its constants are still its own.
TEST_F(DrawPathDrawTest, TheNextDrawOfAChainReusesAndStillDrawsItsOwnConstants) {
  ClearBlack();
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  SetPixelConstant(green);
  CurrentDrawChangeHint() = DrawChangeHint{1, ~uint64_t{0}, ~uint64_t{0}};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  const uint8_t greenPixel[4] = {0, 255, 0, 255};
  ExpectFilled(greenPixel);

  ClearBlack();
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  SetPixelConstant(red);
  CurrentDrawChangeHint() = DrawChangeHint{2, 0, 0};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  const uint8_t redPixel[4] = {255, 0, 0, 255};
  ExpectFilled(redPixel);
}

// The texture words: fetch slot 0 holds a linear 8_8_8_8 texture of the
// target's size in guest memory; the pixel shader samples it through the
// bindless tables at the words the draw wrote, texel for pixel.
TEST_F(DrawPathDrawTest, ATexturedDrawSamplesTheGuestTextureThroughItsWords) {
  RegisterShaderRecordLocked(kTexturedShaderObject, 1, kTexturedShaderHash);
  PutWord(kPixelShader, kTexturedShaderObject);
  testing_support::TextureShape shape;
  shape.width = kWidth;
  shape.height = kHeight;
  shape.pitchTexels = kWidth;
  shape.basePage = 0x5000;
  const FetchConstant fetch = testing_support::MakeFetch(shape);
  // Every texel's four bytes are equal, so the channel order does not matter.
  uint8_t* texels = PhysicalPage(shape.basePage);
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) std::memset(texels + (y * kWidth + x) * 4, int((x * 3 + y * 7) & 0xFF), 4);
  }
  const uint32_t object = Alloc(64);
  textures_.push_back(object);
  for (uint32_t i = 0; i < 6; i++) {
    Poke<uint32_t>(object + 28 + 4 * i, fetch[i]);
    PutWord(kFetchConstants + 4 * i, fetch[i]);
  }
  PutWord(kTextureObjects, object);

  ClearBlack();
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  const std::vector<uint8_t> pixels = Pixels(*surface_);
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      const uint8_t v = uint8_t((x * 3 + y * 7) & 0xFF);
      const uint8_t expected[4] = {v, v, v, v};
      const uint8_t* p = &pixels[(y * kWidth + x) * 4];
      ASSERT_EQ(std::memcmp(p, expected, 4), 0) << "pixel " << x << "," << y << " is " << int(p[0]) << " "
                                                << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
    }
  }
}

// A chained draw sampling a depth resolve's words takes the words of the
// draw before it until the next depth resolve. The texture object's header
// describes other data than the device's constant, so every real bind logs
// a line.
TEST_F(DrawPathDrawTest, AChainedDrawOfDepthWordsIsReusedUntilTheNextDepthResolve) {
  RegisterShaderRecordLocked(kTexturedShaderObject, 1, kTexturedShaderHash);
  PutWord(kPixelShader, kTexturedShaderObject);
  testing_support::TextureShape depthShape;
  depthShape.format = 22;  // 24-bit depth with stencil
  depthShape.width = kWidth;
  depthShape.height = kHeight;
  depthShape.basePage = 0x5800;
  const uint32_t destination = Alloc(64);
  textures_.push_back(destination);
  const FetchConstant depthFetch = testing_support::MakeFetch(depthShape);
  for (uint32_t i = 0; i < 6; i++) Poke<uint32_t>(destination + 28 + 4 * i, depthFetch[i]);
  TextureRecord* resolved = DepthResolveWordsTexture(destination, 0, nullptr);
  ASSERT_NE(resolved, nullptr);

  testing_support::TextureShape words = depthShape;
  words.format = 6;  // the same memory read as 8:8:8:8
  testing_support::TextureShape other = words;
  other.width = 2 * kWidth;
  const FetchConstant fetch = testing_support::MakeFetch(words), header = testing_support::MakeFetch(other);
  const uint32_t object = Alloc(64);
  textures_.push_back(object);
  for (uint32_t i = 0; i < 6; i++) {
    Poke<uint32_t>(object + 28 + 4 * i, header[i]);
    PutWord(kFetchConstants + 4 * i, fetch[i]);
  }
  PutWord(kTextureObjects, object);
  xrt::testkit::LogRecorder log;
  const auto binds = [&log] {
    size_t n = 0;
    for (const xrt::testkit::LogLine& line : log.lines()) {
      n += line.text.find("its header describes other data") != std::string::npos;
    }
    return n;
  };

  CurrentDrawChangeHint() = DrawChangeHint{1, ~uint64_t{0}, ~uint64_t{0}};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  ASSERT_EQ(binds(), 1u);
  CurrentDrawChangeHint() = DrawChangeHint{2, 0, 0};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  EXPECT_EQ(binds(), 1u) << "the chain's words";

  ASSERT_EQ(DepthResolveWordsTexture(destination, 0, nullptr), resolved);
  CurrentDrawChangeHint() = DrawChangeHint{3, 0, 0};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  EXPECT_EQ(binds(), 2u) << "bound again after the depth resolve";
  const TextureRecord* sampling = FindTexture(object);
  ASSERT_NE(sampling, nullptr);
  EXPECT_EQ(sampling->depthWordsSource, 2u) << "the new words copied";
}

#if defined(PAVIK_DRAW_RECOMPILED_SHADERS)
// A pixel shader as the game gives it: Xenos microcode that exports float
// constant 0 as colour 0, recompiled to HLSL and compiled to SPIR-V the way
// the shader tools compile it, drawn with the constants the draw uploads.
TEST_F(DrawPathDrawTest, ARecompiledPixelShaderDrawsItsFloatConstant) {
  namespace recompiler = orvane::shader_recompiler::testing;
  recompiler::Alu alu;
  alu.vectorOp = 2;  // max(c0, c0)
  alu.exports = true;
  alu.vectorDest = 0;
  alu.vectorMask = 0xF;
  alu.src1 = recompiler::AluSource{0, false, 0};
  alu.src2 = recompiler::AluSource{0, false, 0};
  alu.src3 = recompiler::AluSource{0, false, 0};
  const std::string hlsl = recompiler::ShaderCommonHeader() +
                           recompiler::Translate(recompiler::SimpleShader(false, {recompiler::Encode(alu)}));
  const std::unique_ptr<deridivevov::ShaderCompiler> compiler = deridivevov::CreateGlslangCompiler();
  const deridivevov::CompileOutput compiled =
      compiler->Compile(hlsl, deridivevov::CompileArguments(true, false));
  ASSERT_FALSE(compiled.object.empty()) << compiled.errors;
  std::vector<uint32_t> words(compiled.object.size() / 4);
  std::memcpy(words.data(), compiled.object.data(), words.size() * 4);
  ShaderCacheEntry entry{};
  entry.hash = 0xA4A4A4A4A4A4A4A4ull;
  entry.usedFloatConstants[0] = 1;
  link_.Add(entry, std::move(words));
  ShaderCacheEntry vertexEntry{};
  vertexEntry.hash = 0xB5B5B5B5B5B5B5B5ull;
  link_.Add(vertexEntry, std::vector<uint32_t>(interpolants_vert_spv,
                                               interpolants_vert_spv + sizeof(interpolants_vert_spv) / 4));
  constexpr uint32_t kRecompiledObject = 0x7F000400u;
  constexpr uint32_t kInterpolantsObject = 0x7F000500u;
  RegisterShaderRecordLocked(kRecompiledObject, 1, entry.hash);
  RegisterShaderRecordLocked(kInterpolantsObject, 0, vertexEntry.hash);
  PutWord(kPixelShader, kRecompiledObject);
  PutWord(kVertexShader, kInterpolantsObject);

  ClearBlack();
  const float colour[4] = {0.0f, 1.0f, 1.0f, 1.0f};
  SetPixelConstant(colour);
  const bool drawn = RunDrawStateLocked(image_.data(), call_, nullptr);
  ForgetRegisteredShader(kRecompiledObject);
  ForgetRegisteredShader(kInterpolantsObject);
  ASSERT_TRUE(drawn);
  const uint8_t expected[4] = {0, 255, 255, 255};
  ExpectFilled(expected);
}
#endif

// A draw whose serial follows keeps the previous viewport when its caller
// marks the viewport's chunks unchanged; a serial that does not follow
// recomputes it although the mask says nothing changed.
TEST_F(DrawPathDrawTest, OnlyTheNextSerialTakesTheCachedViewport) {
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  SetPixelConstant(green);
  CurrentDrawChangeHint() = DrawChangeHint{10, ~uint64_t{0}, ~uint64_t{0}};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));

  PutWord(kWindowScissorBR, (kWidth / 2) | kHeight << 16);
  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  SetPixelConstant(red);
  CurrentDrawChangeHint() = DrawChangeHint{11, 0, 0};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  const uint8_t redPixel[4] = {255, 0, 0, 255};
  ExpectFilled(redPixel);

  const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  SetPixelConstant(blue);
  CurrentDrawChangeHint() = DrawChangeHint{13, 0, 0};
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  const std::vector<uint8_t> pixels = Pixels(*surface_);
  for (uint32_t y = 0; y < kHeight; y++) {
    for (uint32_t x = 0; x < kWidth; x++) {
      const uint8_t* p = &pixels[(y * kWidth + x) * 4];
      const uint8_t expected[4] = {uint8_t(x < kWidth / 2 ? 0 : 255), 0, uint8_t(x < kWidth / 2 ? 255 : 0), 255};
      ASSERT_EQ(std::memcmp(p, expected, 4), 0) << "pixel " << x << "," << y;
    }
  }
}

// A fur pixel shader in a target of 128 x 128 or less is thinned by the
// portrait setting: of the draws of one part in a frame every second one is
// left out without host work, and still counts as done.
TEST_F(DrawPathDrawTest, FurShellsInASmallTargetFollowThePortraitSetting) {
  ShaderCacheEntry fur{};
  fur.hash = 0x2F36770769087F99ull;
  fur.usedFloatConstants[0] = 1;
  link_.Add(fur, std::vector<uint32_t>(pixel_constant_frag_spv,
                                       pixel_constant_frag_spv + sizeof(pixel_constant_frag_spv) / 4));
  constexpr uint32_t kFurObject = 0x7F000600u;
  RegisterShaderRecordLocked(kFurObject, 1, fur.hash);
  PutWord(kPixelShader, kFurObject);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_fur_shells", "1"));
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_portrait_fur_shells", "2"));
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  SetPixelConstant(green);
  const uint8_t greenPixel[4] = {0, 255, 0, 255};
  const uint8_t blackPixel[4] = {0, 0, 0, 255};
  for (int draw = 0; draw < 3; draw++) {
    SCOPED_TRACE(draw);
    ClearBlack();
    EXPECT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
    ExpectFilled(draw % 2 == 0 ? greenPixel : blackPixel);
  }
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_portrait_fur_shells", "1"));
  ForgetRegisteredShader(kFurObject);
}

TEST_F(DrawPathDrawTest, ADrawWithAnUnknownVertexShaderIsDropped) {
  xrt::testkit::LogRecorder log;
  ClearBlack();
  PutWord(kVertexShader, 0x7F000200u);
  EXPECT_FALSE(RunDrawStateLocked(image_.data(), call_, nullptr));
  EXPECT_TRUE(log.Contains("Draw dropped: vertex shader 7F000200 is not one the renderer knows"));
  const uint8_t black[4] = {0, 0, 0, 255};
  ExpectFilled(black);
}

TEST_F(DrawPathGpuTest, AClearWithoutTargetsOrImageRecordsNothing) {
  const std::vector<uint8_t> without_targets = image_;
  Surface* surface = BindColourTarget();
  ASSERT_NE(surface, nullptr);
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  ClearStateLocked(image_.data(), 0x1, nullptr, black, 1.0f, 0);

  const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  ClearStateLocked(without_targets.data(), 0x1, nullptr, red, 1.0f, 0);
  ClearStateLocked(nullptr, 0x1, nullptr, red, 1.0f, 0);
  const std::vector<uint8_t> pixels = Pixels(*surface);
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight * 4);
  const uint8_t expected[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < pixels.size(); i += 4) {
    ASSERT_EQ(std::memcmp(&pixels[i], expected, 4), 0) << "pixel " << i / 4;
  }
}

}  // namespace
}  // namespace pavik::gpu
