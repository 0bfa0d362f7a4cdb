/*
 * Tests the guest routines that create, share and release the drawing layer's surfaces, vertex
 * formats, shaders and pattern textures. The fixture's doubles answer the video mode query and
 * hand out numbered resources, which are then compared with the guest globals, with the log in
 * events_ and with the order in released_. Because made_ grows in creation order, its indexes
 * identify resources: 0 to 4 are surfaces, 5 to 7 vertex declarations, and shaders start at 8.
 * Members that steer the doubles, such as failing_pattern_, must be set before Init, which runs
 * the set-up routine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/screen_effect_settings.h"
#include "generated/default/tests/drawing_layer_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// These match none of the sizes set-up writes (640, 480, 360), so a test can tell an untouched
// size from a written one.
constexpr float kLoadWidth = 1111.0f;
constexpr float kLoadHeight = 555.0f;

class DrawingResourcesTest : public DrawingLayerTest {
 protected:
  DrawingResourcesTest() {
    SetFloat(sym::DefaultScreenWidth, 640.0f);
    SetFloat(sym::StandardScreenHeight, 480.0f);
    SetFloat(sym::WideScreenHeight, 360.0f);
    SetFloat(sym::ScreenWidth, kLoadWidth);
    SetFloat(sym::ScreenHeight, kLoadHeight);
    FakeImport("XGetVideoMode", [this](PPCContext& ctx, uint8_t*) {
      // Display width is at offset 0, height at 4 and the widescreen flag at 12; width and flag
      // are read from the fixture at call time.
      const auto record = static_cast<uint32_t>(ctx.r3);
      Poke<int32_t>(record, display_width_);
      Poke<int32_t>(record + 4, 720);
      Poke<uint32_t>(record + 12, widescreen_);
    });
    // The logged arguments start at the width, as this routine takes no device; the parameter
    // record is in r7, past the four logged registers, so it is checked here.
    Log(sym::D3DDevice_CreateSurface, 4, [this](PPCContext& ctx) {
      const auto parameters = static_cast<uint32_t>(ctx.r7);
      EXPECT_THAT((std::vector<uint32_t>{Peek<uint32_t>(parameters), Peek<uint32_t>(parameters + 4),
                                         Peek<uint32_t>(parameters + 8), Peek<uint32_t>(parameters + 12)}),
                  ElementsAre(1808u, 0xFFFFFFFFu, 0u, 0u));
      ctx.r3 = NextResource();
    });
    LogMaker(sym::D3DDevice_CreateVertexDeclaration, 0);
    LogMaker(sym::D3DDevice_CreateVertexShader, 1);
    LogMaker(sym::D3DDevice_CreatePixelShader, 1);
    Log(sym::D3DVertexShader_Bind, 5);
    // Three arguments are logged and the others handled in the callback: r6 to r10 hold positions
    // 3 to 7, and the stack holds the rest up to the output pointer at position 14.
    Log(sym::D3DXCreateTextureFromFileInMemoryEx, 3, [this](PPCContext& ctx) {
      EXPECT_THAT((std::vector<uint64_t>{ctx.r6, ctx.r7, ctx.r8, ctx.r9, ctx.r10}),
                  ElementsAre(0xFFFFFFFEu, 0xFFFFFFFEu, 0u, 0u, 0x18280186u));
      std::vector<uint32_t> rest;
      for (unsigned position = 8; position < 14; ++position) rest.push_back(StackArgument(ctx, position));
      EXPECT_THAT(rest, ElementsAre(0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u, 0u, 0u));
      pattern_rooms_.push_back(HasOwnRoom(ThisImage(), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)));
      // The count goes up before it is compared, so failing_pattern_ is 1-based and 0 lets every
      // pattern succeed. Failure shows just as a null written through the output pointer; r3 is
      // left alone.
      const bool fail = failing_pattern_ == ++patterns_made_;
      Poke<uint32_t>(StackArgument(ctx, 14), fail ? 0 : NextResource());
    });
    // Sizes follow the number of patterns made so far, so each texture gets its own: the third is
    // 24 by 6. This needs the set-up to ask for a texture's description before it loads the next
    // one.
    Log(sym::D3DTexture_GetLevelDesc, 2, [this](PPCContext& ctx) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5) + 24, 8 * patterns_made_);
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r5) + 28, 2 * patterns_made_);
    });
    Log(sym::D3DDevice_SetVertexShader, 2);
    Log(sym::D3DDevice_SetPixelShader, 2);
    Log(sym::D3DDevice_SetTexture, 4);
    // The element templates: only the end element matters here.
    Poke<uint32_t>(Addr(sym::VertexElementTemplates) + 5 * 12 + 4, kEndElementType);
  }

  void Init() { Call(sym::InitDrawResources); }

  int32_t display_width_ = 1920;
  uint32_t widescreen_ = 1;
  uint32_t patterns_made_ = 0;
  uint32_t failing_pattern_ = 0;
  // For each pattern file handed to the loader: whether the bytes it reads
  // are the file's own.
  std::vector<bool> pattern_rooms_;
};

TEST_F(DrawingResourcesTest, SetUpMakesSurfacesFormatsShadersAndPatternsInOrder) {
  Init();
  EXPECT_EQ(Word(sym::DrawResourcesReady), 1u);
  EXPECT_THAT(EventsOf("CreateSurface"),
              ElementsAre("CreateSurface(640,480,438436287,0)", "CreateSurface(320,240,438436287,0)",
                          "CreateSurface(80,60,438436287,0)", "CreateSurface(40,30,438436287,0)",
                          "CreateSurface(20,15,438436287,0)"));
  EXPECT_THAT((std::vector<uint32_t>{Word(sym::FullSurface), Word(sym::HalfSurface), Word(sym::GlowSurfaces, 0),
                                     Word(sym::GlowSurfaces, 1), Word(sym::GlowSurfaces, 2)}),
              ElementsAre(made_[0], made_[1], made_[2], made_[3], made_[4]));

  const uint32_t cache = Addr(sym::VertexFormatCache);
  // The format globals point at consecutive 12-byte records in the cache, whose word at offset 8
  // is the vertex declaration.
  EXPECT_THAT((std::vector<uint32_t>{Word(sym::PositionFormat), Word(sym::PositionScalarFormat),
                                     Word(sym::PositionPairFormat)}),
              ElementsAre(cache, cache + 12, cache + 24));
  EXPECT_EQ(Word(sym::VertexFormatCount), 3u);

  // Each slot: its vertex shader, its pixel shader, the binding to its format.
  const std::vector<std::string> binds = EventsOf("Bind");
  ASSERT_EQ(binds.size(), kShaderSlots);
  for (uint32_t slot = 0; slot < kShaderSlots; ++slot) {
    // Five surfaces and three declarations come first, and each slot makes its vertex shader just
    // before its pixel shader: slot 2 has made_[12] and made_[13].
    const uint32_t vertex_shader = made_[8 + 2 * slot];
    EXPECT_EQ(Word(sym::VertexShaderTable, slot), vertex_shader);
    EXPECT_EQ(Word(sym::PixelShaderTable, slot), made_[9 + 2 * slot]);
    // Slot 16 uses the position format, slot 18 the position-scalar format and the others the
    // position-pair format.
    const uint32_t format = slot == 16 ? cache : slot == 18 ? cache + 12 : cache + 24;
    EXPECT_EQ(binds[slot], "Bind(" + std::to_string(vertex_shader) + ",0," +
                               std::to_string(Peek<uint32_t>(format + 8)) + "," + std::to_string(format + 4) + ",0)")
        << slot;
  }
  EXPECT_EQ(EventsOf("CreateVertexShader")[7], "CreateVertexShader(" + std::to_string(Addr(sym::DrawVertexShader7Code)) + ")");
  EXPECT_EQ(EventsOf("CreatePixelShader")[19], "CreatePixelShader(" + std::to_string(Addr(sym::DrawPixelShader19Code)) + ")");

  const std::vector<std::string> patterns = EventsOf("CreateTextureFromFileInMemoryEx");
  ASSERT_EQ(patterns.size(), kPatterns);
  // Pattern files are numbered from 1 but the log from 0, so entry 5 is PatternFile6.
  EXPECT_EQ(patterns[0], "CreateTextureFromFileInMemoryEx(dev," + std::to_string(Addr(sym::PatternFile1)) + ",192)");
  EXPECT_EQ(patterns[5], "CreateTextureFromFileInMemoryEx(dev," + std::to_string(Addr(sym::PatternFile6)) + ",1280)");
  EXPECT_EQ(Word(sym::PatternTextures, 8), made_.back());
}

TEST_F(DrawingResourcesTest, TheLoaderReadsEachPatternFileWithinItsOwnBytes) {
  Init();
  // Comparing whole vectors also fixes the number of loader calls, so a skipped pattern fails as
  // well.
  EXPECT_EQ(pattern_rooms_, std::vector<bool>(kPatterns, true));
}

TEST_F(DrawingResourcesTest, PatternScalesAreTheReciprocalSizesAndAMissingTextureGetsNone) {
  failing_pattern_ = 3;
  Init();
  EXPECT_EQ(EventsOf("GetLevelDesc").size(), kPatterns - 1);
  for (uint32_t p = 0; p < kPatterns; ++p) {
    const uint32_t scale = Addr(sym::PatternScales) + 8 * p;
    // Matches the sizes from the GetLevelDesc double: p = 0 gives 1/8 and 1/2, while p = 2, the
    // failed one, stays at 0.
    const float u = p + 1 == failing_pattern_ ? 0.0f : 1.0f / static_cast<float>(8 * (p + 1));
    const float v = p + 1 == failing_pattern_ ? 0.0f : 1.0f / static_cast<float>(2 * (p + 1));
    EXPECT_EQ(Peek<float>(scale), u) << p;
    EXPECT_EQ(Peek<float>(scale + 4), v) << p;
  }
  EXPECT_EQ(Word(sym::PatternTextures, 2), 0u);
}

struct ScreenCase {
  uint32_t widescreen;
  int32_t display_width;
  uint32_t flag;
  float width;
  float height;
};

class ScreenSizes : public DrawingResourcesTest, public ::testing::WithParamInterface<ScreenCase> {};

// The 1281 and 1280 cases pin the limit: the wide sizes are set just above 1280, while the flag
// depends on the widescreen value alone.
TEST_P(ScreenSizes, FollowTheVideoMode) {
  widescreen_ = GetParam().widescreen;
  display_width_ = GetParam().display_width;
  Init();
  EXPECT_EQ(Word(sym::WideScreenFlag), GetParam().flag);
  EXPECT_EQ(GetFloat(sym::ScreenWidth), GetParam().width);
  EXPECT_EQ(GetFloat(sym::ScreenHeight), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ScreenSizes,
    ::testing::Values(ScreenCase{0, 1920, 0, 640.0f, 480.0f},  // 4:3 always gets the 4:3 height
                      ScreenCase{0, 640, 0, 640.0f, 480.0f},
                      ScreenCase{1, 1920, 1, 640.0f, 360.0f},
                      ScreenCase{1, 1281, 1, 640.0f, 360.0f},
                      ScreenCase{1, 1280, 1, kLoadWidth, kLoadHeight},  // keeps the load-time sizes
                      ScreenCase{2, 1920, 0, 640.0f, 480.0f}));         // only 1 is wide

TEST_F(DrawingResourcesTest, ASecondSetUpChangesNothing) {
  widescreen_ = 0;
  Init();
  const size_t events = events_.size();
  // Both inputs change so that a repeated set-up would show: it would raise the flag to 1 and
  // overwrite the height of 1 with 360.
  widescreen_ = 1;
  SetFloat(sym::ScreenHeight, 1.0f);
  Init();
  EXPECT_EQ(events_.size(), events);
  EXPECT_EQ(Word(sym::WideScreenFlag), 0u);
  EXPECT_EQ(GetFloat(sym::ScreenHeight), 1.0f);
}

TEST_F(DrawingResourcesTest, ReleasingShadersUnbindsThenReleasesEveryEntryAndKeepsTheTables) {
  Init();
  events_.clear();
  Call(sym::ReleaseDrawShaders);
  ASSERT_EQ(events_.size(), 3 + 2 * kShaderSlots + kPatterns);
  EXPECT_THAT(std::vector<std::string>(events_.begin(), events_.begin() + 3),
              ElementsAre("SetVertexShader(dev,0)", "SetPixelShader(dev,0)", "SetTexture(dev,0,0,2147483648)"));
  // The list is built from the tables after the release, which works because the routine leaves
  // the old addresses in place.
  std::vector<uint32_t> expected;
  for (uint32_t slot = 0; slot < kShaderSlots; ++slot) {
    expected.push_back(Word(sym::VertexShaderTable, slot));
    expected.push_back(Word(sym::PixelShaderTable, slot));
  }
  for (uint32_t p = 0; p < kPatterns; ++p) expected.push_back(Word(sym::PatternTextures, p));
  EXPECT_EQ(released_, expected);
  EXPECT_NE(Word(sym::VertexShaderTable, 0), 0u);
}

// No set-up runs here, yet the routine is expected to release once per table entry, whether or not
// there is a device to unbind on.
TEST_F(DrawingResourcesTest, ReleasingShadersNeedsTheDrawTargetAndUnbindsOnlyWithADevice) {
  // The device is the video object's, not the 2-D state object's copy.
  Poke<uint32_t>(dt_ + offsetof(DrawTarget, device), 0);
  Call(sym::ReleaseDrawShaders);
  EXPECT_EQ(EventsOf("SetVertexShader").size(), 1u);

  events_.clear();
  released_.clear();
  Poke<uint32_t>(gd_ + offsetof(GraphicsDevice, device), 0);
  Call(sym::ReleaseDrawShaders);
  EXPECT_TRUE(EventsOf("SetVertexShader").empty());
  EXPECT_EQ(released_.size(), 2 * kShaderSlots + kPatterns);

  released_.clear();
  Poke<uint32_t>(dc_ + offsetof(DrawContext, graphics_device), 0);
  Call(sym::ReleaseDrawShaders);
  EXPECT_TRUE(EventsOf("SetVertexShader").empty()) << "no video object: no device to unbind on";
  EXPECT_EQ(released_.size(), 2 * kShaderSlots + kPatterns);

  released_.clear();
  // Two calls share one check: first the target is missing, then the whole context, and released_
  // would keep a release from either.
  Poke<uint32_t>(dc_ + offsetof(DrawContext, draw_target), 0);
  Call(sym::ReleaseDrawShaders);
  Poke<uint32_t>(Addr(sym::DrawContextPointer), 0);
  Call(sym::ReleaseDrawShaders);
  EXPECT_TRUE(released_.empty());
}

TEST_F(DrawingResourcesTest, ABackdropFadeStartsEmptyWithItsValuesAtTheirTargets) {
  const uint32_t settings = SeedScreenEffectSettings();
  Poke<float>(settings + EffectField(offsetof(ScreenSettings, angle_b)), 0.25f);
  Poke<float>(settings + EffectField(offsetof(ScreenSettings, aspect_b)), 0.75f);
  // Negative zero has the bits 0x80000000, so words copied from ZeroFloat can be told from words
  // set to integer 0.
  SetFloat(sym::ZeroFloat, -0.0f);  // the image's zero, not a host zero
  const uint32_t fade = HeapAlloc(sizeof(BackdropFade));
  // The fill shows which bytes the constructor leaves unwritten.
  for (uint32_t i = 0; i < sizeof(BackdropFade); i += 4) Poke<uint32_t>(fade + i, 0xDDDDDDDD);

  EXPECT_EQ(Call<uint32_t>(sym::BackdropFade_BackdropFade, fade), fade);
  EXPECT_EQ(Word(sym::DrawResourcesReady), 1u);
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i < sizeof(BackdropFade); i += 4) words.push_back(Peek<uint32_t>(fade + i));
  constexpr uint32_t z = 0x80000000;  // -0.0f
  // Words are compared as bits, since as floats -0.0 equals 0.0. In word 12 just the first byte
  // becomes 1; the other three keep the fill.
  EXPECT_THAT(words, ElementsAre(0u, 0u, z, z, 0u, 0u, z, z, 0u, 0u, 0u, z, 0x01DDDDDDu, 0u, 0u));
  EXPECT_EQ(Peek<float>(settings + EffectField(offsetof(ScreenSettings, angle_b_now))), 0.25f);
  EXPECT_EQ(Peek<float>(settings + EffectField(offsetof(ScreenSettings, aspect_b_now))), 0.75f);

  // A second fade shares the resources.
  const size_t surfaces = EventsOf("CreateSurface").size();
  Call(sym::BackdropFade_BackdropFade, HeapAlloc(sizeof(BackdropFade)));
  EXPECT_EQ(EventsOf("CreateSurface").size(), surfaces);
}

TEST_F(DrawingResourcesTest, TeardownReleasesSurfacesShadersAndFormatsOnce) {
  Init();
  // Addresses are read before teardown, which clears the globals.
  const uint32_t surfaces[] = {Word(sym::FullSurface), Word(sym::HalfSurface), Word(sym::GlowSurfaces, 0),
                               Word(sym::GlowSurfaces, 1), Word(sym::GlowSurfaces, 2)};
  const std::vector<uint32_t> declarations = {Peek<uint32_t>(Word(sym::PositionFormat) + 8),
                                              Peek<uint32_t>(Word(sym::PositionScalarFormat) + 8),
                                              Peek<uint32_t>(Word(sym::PositionPairFormat) + 8)};
  Call(sym::ReleaseDrawResources);
  EXPECT_EQ(Word(sym::DrawResourcesReady), 0u);
  ASSERT_EQ(released_.size(), 5 + 2 * kShaderSlots + kPatterns + 3);
  EXPECT_EQ(std::vector<uint32_t>(released_.begin(), released_.begin() + 5), std::vector<uint32_t>(surfaces, surfaces + 5));
  EXPECT_EQ(std::vector<uint32_t>(released_.end() - 3, released_.end()), declarations);
  for (DataSymbol global : {sym::FullSurface, sym::HalfSurface, sym::PositionFormat, sym::PositionScalarFormat,
                            sym::PositionPairFormat}) {
    EXPECT_EQ(Word(global), 0u);
  }
  EXPECT_EQ(Word(sym::GlowSurfaces, 2), 0u);
  EXPECT_EQ(Word(sym::VertexFormatCount), 0u);

  // A second teardown does nothing; a new set-up makes everything again.
  Call(sym::ReleaseDrawResources);
  EXPECT_EQ(released_.size(), 5 + 2 * kShaderSlots + kPatterns + 3);
  events_.clear();
  Init();
  EXPECT_EQ(EventsOf("CreateSurface").size(), 5u);
}

TEST_F(DrawingResourcesTest, TeardownOfAPartlyFailedSetUpSkipsTheNulls) {
  Init();
  // Clearing the globals imitates failed creations; made_[1] and made_[3] must then be skipped,
  // not released as null.
  SetWord(sym::HalfSurface, 0);
  SetWord(sym::GlowSurfaces, 0, 1);
  const uint32_t full = Word(sym::FullSurface);
  Call(sym::ReleaseDrawResources);
  EXPECT_EQ(released_[0], full);
  EXPECT_EQ(released_[1], made_[2]);  // the first glow surface
  EXPECT_EQ(released_[2], made_[4]);
}

TEST_F(DrawingResourcesTest, AFadesTexturesGoBeforeTheResources) {
  Init();
  released_.clear();
  const uint32_t fade = HeapAlloc(sizeof(BackdropFade));
  // Word 1 of the fade gets a texture and word 0 is not set, so 0x6000 is expected as the first
  // release, ahead of the full surface.
  Poke<uint32_t>(fade + 4, 0x6000);
  Call(sym::ReleaseBackdropFadeTextures, fade);
  EXPECT_EQ(released_.at(0), 0x6000u);
  EXPECT_EQ(released_.at(1), made_[0]);
  EXPECT_EQ(Peek<uint32_t>(fade + 4), 0u);
  EXPECT_EQ(Word(sym::DrawResourcesReady), 0u);

  // Without resources the textures still go.
  released_.clear();
  // Word 1 was cleared by the first call, so 0x7000 is the sole release; the exact match also
  // shows that the resources are not released again.
  Poke<uint32_t>(fade, 0x7000);
  Call(sym::ReleaseBackdropFadeTextures, fade);
  EXPECT_THAT(released_, ElementsAre(0x7000u));
}

}  // namespace
}  // namespace orvane::main_image
