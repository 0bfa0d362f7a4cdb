// Scripted frames through the draw path on Mesa's CPU Vulkan driver, pixel
// for pixel against images made on the CPU: a pixel shader recompiled from
// Xenos microcode samples a tiled guest texture the texture cache uploads,
// and a resolve's destination texture is sampled by a later draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw_path_fixture.h"
#include "fetch_constant_builder.h"
#include "shader_recompiler/tools/glslang_compiler.h"
#include "spirv_compile.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "texcoord_vert_spv.h"
#include "xenos_assembler.h"

namespace pavik::gpu {
namespace {

using namespace testing_support;
namespace recompiler = orvane::shader_recompiler::testing;

constexpr uint32_t kSampleObject = 0x7F000700u;
constexpr uint32_t kTexcoordObject = 0x7F000800u;
constexpr uint64_t kSampleHash = 0xC6C6C6C6C6C6C6C6ull;
constexpr uint64_t kTexcoordHash = 0xD7D7D7D7D7D7D7D7ull;
// Fetch word 3: the identity swizzle (x, y, z, w), point filtering.
constexpr uint32_t kIdentitySwizzle = (0u | 1u << 3 | 2u << 6 | 3u << 9) << 1;

struct Rgba {
  uint8_t c[4];
};

// Rectangles cleared in colours over a background, as one image.
struct ColourRect {
  ClearRect rect;
  float colour[4];
};

class DrawFrameTest : public DrawPathDrawTest {
 protected:
  void SetUp() override {
    DrawPathDrawTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    AddSamplingShaders();
  }
  void TearDown() override {
    ForgetRegisteredShader(kSampleObject);
    ForgetRegisteredShader(kTexcoordObject);
    DrawPathDrawTest::TearDown();
  }

  // The game's pixel shader: tfetch r1 from fetch constant 0 at r0.xy (the
  // first interpolant), exported as colour 0; recompiled to HLSL and compiled
  // to SPIR-V the way the shader tools compile it. Its vertex shader gives
  // the target coordinate as that interpolant.
  void AddSamplingShaders() {
    recompiler::TextureFetch fetch;
    fetch.src = 0;
    fetch.dest = 1;
    fetch.fetchConstant = 0;
    fetch.coordinates = "xy";
    recompiler::Alu alu;
    alu.vectorOp = 2;  // max(r1, r1)
    alu.exports = true;
    alu.vectorDest = 0;
    alu.vectorMask = 0xF;
    alu.src1 = recompiler::AluSource{1, true, 0};
    alu.src2 = recompiler::AluSource{1, true, 0};
    alu.src3 = recompiler::AluSource{1, true, 0};
    recompiler::ContainerSpec container =
        recompiler::SimpleShader(false, {recompiler::Encode(fetch), recompiler::Encode(alu)}, 1);
    container.interpolators = {recompiler::InterpolatorWord(orvane::shader_recompiler::kUsageTexCoord, 0, 0)};
    orvane::shader_recompiler::ShaderRecompiler translator;
    const std::string hlsl = recompiler::ShaderCommonHeader() + recompiler::Translate(container, &translator);
    const std::unique_ptr<deridivevov::ShaderCompiler> compiler = deridivevov::CreateGlslangCompiler();
    const deridivevov::CompileOutput compiled =
        compiler->Compile(hlsl, deridivevov::CompileArguments(true, false));
    ASSERT_FALSE(compiled.object.empty()) << compiled.errors;
    std::vector<uint32_t> words(compiled.object.size() / 4);
    std::memcpy(words.data(), compiled.object.data(), words.size() * 4);
    ShaderCacheEntry pixel{};
    pixel.hash = kSampleHash;
    pixel.textureFetchConstantsUsed = translator.textureFetchConstantsUsed;
    ASSERT_EQ(pixel.textureFetchConstantsUsed, 1u);
    link_.Add(pixel, std::move(words));
    ShaderCacheEntry vertex{};
    vertex.hash = kTexcoordHash;
    link_.Add(vertex, std::vector<uint32_t>(texcoord_vert_spv, texcoord_vert_spv + sizeof(texcoord_vert_spv) / 4));
    RegisterShaderRecordLocked(kSampleObject, 1, kSampleHash);
    RegisterShaderRecordLocked(kTexcoordObject, 0, kTexcoordHash);
  }
  void UseSamplingShaders() {
    PutWord(kVertexShader, kTexcoordObject);
    PutWord(kPixelShader, kSampleObject);
  }

  // A tiled 8:8:8:8 texture of the target's size at `page`, as a guest
  // texture object bound to fetch slot 0.
  FetchConstant BindTiledTexture(uint32_t page) {
    TextureShape shape;
    shape.width = kWidth;
    shape.height = kHeight;
    shape.tiled = true;
    shape.pitchTexels = kWidth;
    shape.basePage = page;
    FetchConstant fetch = MakeFetch(shape);
    fetch[3] = kIdentitySwizzle;
    const uint32_t object = Alloc(64);
    textures_.push_back(object);
    for (uint32_t i = 0; i < 6; i++) {
      Poke<uint32_t>(object + 28 + 4 * i, fetch[i]);
      PutWord(kFetchConstants + 4 * i, fetch[i]);
    }
    PutWord(kTextureObjects, object);
    return fetch;
  }

  template <size_t N>
  void ClearPattern(const ColourRect (&pattern)[N]) {
    for (const ColourRect& r : pattern) ClearStateLocked(image_.data(), 0x1, &r.rect, r.colour, 1.0f, 0);
  }

  void ExpectImage(const std::vector<Rgba>& expected) {
    const std::vector<uint8_t> pixels = Pixels(*surface_);
    ASSERT_EQ(pixels.size(), expected.size() * 4);
    for (uint32_t y = 0; y < kHeight; y++) {
      for (uint32_t x = 0; x < kWidth; x++) {
        const uint8_t* p = &pixels[(y * kWidth + x) * 4];
        const uint8_t* e = expected[y * kWidth + x].c;
        ASSERT_EQ(std::memcmp(p, e, 4), 0)
            << "pixel " << x << "," << y << " is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]) << " "
            << int(p[3]) << ", expected " << int(e[0]) << " " << int(e[1]) << " " << int(e[2]) << " " << int(e[3]);
      }
    }
  }
};

// The guest bytes of a tiled 8:8:8:8 texture put in rows on the CPU: texel
// (x, y) lies at the tiling formula's offset, its four bytes in memory order.
std::vector<Rgba> Untile(const uint8_t* guest, uint32_t width, uint32_t height, uint32_t pitch) {
  std::vector<Rgba> rows(size_t{width} * height);
  for (uint32_t y = 0; y < height; y++) {
    for (uint32_t x = 0; x < width; x++) std::memcpy(rows[y * width + x].c, guest + TiledOffset2D(x, y, pitch, 2), 4);
  }
  return rows;
}

// A frame: a clear, then the recompiled shader samples a tiled texture whose
// every texel is different, texel for pixel.
TEST_F(DrawFrameTest, ARecompiledShaderDrawsATiledTextureTexelForPixel) {
  const FetchConstant fetch = BindTiledTexture(0x6000);
  const TextureLevel level = TextureLevelLayout(fetch, 0);
  ASSERT_GE(level.size, kWidth * kHeight * 4);
  uint8_t* guest = PhysicalPage(level.page) + level.offset;
  std::mt19937 random(7);
  for (uint32_t i = 0; i < level.size; i++) guest[i] = uint8_t(random());
  const std::vector<Rgba> expected = Untile(guest, kWidth, kHeight, level.pitch);
  // The tiled order is not the linear one, so a texture read as linear
  // would not pass.
  ASSERT_NE(std::memcmp(expected.data(), guest, expected.size() * 4), 0);

  ClearBlack();
  UseSamplingShaders();
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  ExpectImage(expected);
}

constexpr ColourRect kPattern[] = {
    {{0, 0, int32_t(kWidth), int32_t(kHeight)}, {1.0f, 0.0f, 0.0f, 1.0f}},
    {{8, 4, 24, 12}, {0.0f, 1.0f, 0.0f, 1.0f}},
    {{40, 16, 60, 30}, {0.0f, 0.0f, 1.0f, 1.0f}},
    {{0, 28, 4, 32}, {1.0f, 1.0f, 1.0f, 1.0f}},
};

// A second pattern whose quarters of (8,4)-(24,12) differ, so a copy of
// that rectangle shows its orientation.
constexpr ColourRect kSecondPattern[] = {
    {{0, 0, int32_t(kWidth), int32_t(kHeight)}, {1.0f, 1.0f, 0.0f, 1.0f}},
    {{8, 4, 16, 8}, {0.0f, 1.0f, 1.0f, 1.0f}},
    {{16, 8, 24, 12}, {1.0f, 0.0f, 1.0f, 1.0f}},
};

template <size_t N>
std::vector<Rgba> PatternImage(const ColourRect (&pattern)[N]) {
  std::vector<Rgba> image(size_t{kWidth} * kHeight);
  for (const ColourRect& r : pattern) {
    const Rgba pixel{{uint8_t(r.colour[0] * 255), uint8_t(r.colour[1] * 255), uint8_t(r.colour[2] * 255),
                      uint8_t(r.colour[3] * 255)}};
    for (int32_t y = r.rect.y1; y < r.rect.y2; y++) {
      for (int32_t x = r.rect.x1; x < r.rect.x2; x++) image[size_t(y) * kWidth + x] = pixel;
    }
  }
  return image;
}

// A frame: the target cleared into a pattern, resolved into a texture and
// cleared black by the same resolve; a later draw samples the resolved
// texture back over the whole target, and the pattern is there again.
TEST_F(DrawFrameTest, ADrawSamplesWhatAResolveCopiedIntoItsTexture) {
  ClearPattern(kPattern);
  const FetchConstant fetch = BindTiledTexture(0x7000);
  const uint32_t destination = textures_.back();
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Source: colour target 0; clear the colour afterwards.
  ResolveStateLocked(image_.data(), 0x100, nullptr, destination, nullptr, 0, 0, 0, 0, black, 1.0f, 0);
  const std::vector<Rgba> blackImage(size_t{kWidth} * kHeight, Rgba{{0, 0, 0, 255}});
  ExpectImage(blackImage);
  if (HasFatalFailure()) return;

  // The guest bytes under the texture are not what the draw samples: the
  // resolve's host copy is.
  const TextureLevel level = TextureLevelLayout(fetch, 0);
  std::memset(PhysicalPage(level.page) + level.offset, 0x55, level.size);
  UseSamplingShaders();
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  ExpectImage(PatternImage(kPattern));
}

// A second resolve of a rectangle to a point of the same texture: the copy
// lands there, cut where it would leave the texture, and the rest of the
// texture keeps the first resolve's pixels.
struct PartialResolveCase {
  const char* name;
  ClearRect rect;
  int32_t x;
  int32_t y;
};

class PartialResolveTest : public DrawFrameTest, public ::testing::WithParamInterface<PartialResolveCase> {};

TEST_P(PartialResolveTest, ARectangleResolvedToAPointIsSampledThere) {
  const PartialResolveCase& c = GetParam();
  ClearPattern(kPattern);
  BindTiledTexture(0x7000);
  const uint32_t destination = textures_.back();
  ResolveStateLocked(image_.data(), 0, nullptr, destination, nullptr, 0, 0, 0, 0, nullptr, 1.0f, 0);
  ClearPattern(kSecondPattern);
  ResolveStateLocked(image_.data(), 0, &c.rect, destination, nullptr, c.x, c.y, 0, 0, nullptr, 1.0f, 0);

  std::vector<Rgba> expected = PatternImage(kPattern);
  const std::vector<Rgba> second = PatternImage(kSecondPattern);
  for (int32_t y = c.y; y < std::min(c.y + c.rect.y2 - c.rect.y1, int32_t(kHeight)); y++) {
    for (int32_t x = c.x; x < std::min(c.x + c.rect.x2 - c.rect.x1, int32_t(kWidth)); x++) {
      expected[size_t(y) * kWidth + x] = second[size_t(c.rect.y1 + y - c.y) * kWidth + c.rect.x1 + x - c.x];
    }
  }
  ClearBlack();
  UseSamplingShaders();
  ASSERT_TRUE(RunDrawStateLocked(image_.data(), call_, nullptr));
  ExpectImage(expected);
}

INSTANTIATE_TEST_SUITE_P(Resolves, PartialResolveTest,
                         ::testing::Values(PartialResolveCase{"InPlace", {8, 4, 24, 12}, 8, 4},
                                           PartialResolveCase{"Moved", {8, 4, 24, 12}, 40, 20},
                                           PartialResolveCase{"CutAtTheEdge", {8, 4, 24, 12}, 56, 28}),
                         [](const ::testing::TestParamInfo<PartialResolveCase>& info) { return info.param.name; });

}  // namespace
}  // namespace pavik::gpu
