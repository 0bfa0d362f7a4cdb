// Clears and resolves: the rectangle rules as tables, and on a headless
// Video the pixels they write.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "fetch_constant_builder.h"
#include "headless_video.h"
#include "log_lines.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/render/draw/geometry/clears.h"
#include "src/pavik_engine/gpu/render/draw/geometry/resolves.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

// Compares the edges exactly, so two empty rectangles at different places count as different; the
// clip test below relies on that to check where an inverted rectangle collapses.
bool SameRect(const rhi::RenderRect& a, const rhi::RenderRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The table's factors are 1 for index 0, 2/3 for index 1, 1.5 for index 2 and 2 for index 3.
// Halves show the rounding: 641 * 1.5 = 961.5 gives 962, and -3 * 1.5 = -4.5 gives -5 rather than
// -4.
TEST(RenderScaleCoordTest, RoundsToNearestWithHalvesAwayFromZero) {
  struct Case {
    uint32_t scaleIndex;
    int32_t value, scaled;
  } cases[] = {{0, 7, 7}, {3, 3, 6}, {3, 5, 10}, {2, 641, 962}, {2, 361, 542}, {1, 1, 1}, {1, 2, 1}, {2, -3, -5}};
  // No scaled value in the table is 0, so both functions must agree on every row; they part only
  // on the zero checked after the loop.
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleCoord(c.value, c.scaleIndex), c.scaled) << c.value;
    EXPECT_EQ(ScaleCoordAtLeast1(c.value, c.scaleIndex), c.scaled) << c.value;
  }
  EXPECT_EQ(ScaleCoord(0, 3), 0);
  EXPECT_EQ(ScaleCoordAtLeast1(0, 3), 1) << "a result of 0 becomes 1";
  EXPECT_TRUE(SameRect(ScaleRect({0, 0, 641, 361}, 2), {0, 0, 962, 542}));
}

// The viewport is x, y, width and height, so {10, 20, 640.5, 360} ends at 650.5, expected as 650,
// and at 380. A viewport of zero size sets no limit. A null rectangle means the whole target,
// while an empty one must stay empty and not fall back to the whole target.
TEST(ClearRectangleTest, TheRectangleOrTheTargetLimitedToTheViewport) {
  DrawTargets targets;
  targets.width = 1280;
  targets.height = 720;
  targets.requestedWidth = 1280;
  targets.requestedHeight = 720;
  const ClearRect small{100, 50, 300, 200}, outside{-20, -5, 2000, 900}, none{0, 0, 0, 0};
  struct Case {
    const char* name;
    const ClearRect* rect;
    std::array<float, 4> viewport;
    rhi::RenderRect expected;
  } cases[] = {
      {"whole target", nullptr, {0, 0, 0, 0}, {0, 0, 1280, 720}},
      {"whole target within the viewport", nullptr, {10, 20, 640.5f, 360}, {10, 20, 650, 380}},
      {"a rectangle inside the viewport", &small, {0, 0, 1280, 720}, {100, 50, 300, 200}},
      {"a rectangle cut by the viewport", &small, {200, 100, 1280, 720}, {200, 100, 300, 200}},
      {"clamped to the target", &outside, {0, 0, 0, 0}, {0, 0, 1280, 720}},
      {"an empty rectangle", &none, {0, 0, 1280, 720}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SameRect(ClearRectangle(targets, c.rect, c.viewport.data()), c.expected)) << c.name;
  }
  // A target larger than the guest asks for keeps its own size unless the
  // request reaches past the viewport.
  targets.requestedWidth = 640;
  // The target stays 1280 wide throughout. A requested width of 640 lies within the 1000-wide
  // viewport, so the clear covers all 1280 columns; a request of 1100 reaches past it, so the
  // clear is cut at 1000.
  const float viewport[4] = {0, 0, 1000, 720};
  EXPECT_EQ(ClearRectangle(targets, nullptr, viewport).right, 1280);
  targets.requestedWidth = 1100;
  EXPECT_EQ(ClearRectangle(targets, nullptr, viewport).right, 1000);
}

// The surface is 1280x720 and the level 640x360. With no rectangle the source starts as large as
// the level and then loses what the point pushes off it: from x 600, 640 - 600 = 40 columns
// remain. A point at y 400 is clamped to 360, which leaves no rows. An inverted rectangle ends
// where it starts, so 50 to 20 becomes 50 to 50.
TEST(ResolveClipTest, TheRegionFitsTheSurfaceAndTheDestinationLevel) {
  const ClearRect wide{-10, 4, 5000, 20}, inverted{50, 10, 20, 5};
  struct Case {
    const char* name;
    const ClearRect* rect;
    int32_t x, y;
    rhi::RenderRect expected;
    int32_t px, py;
  } cases[] = {
      {"40 columns fit from x 600 of a 640-wide level", nullptr, 600, 0, {0, 0, 40, 360}, 600, 0},
      {"rectangle clamped to the surface", &wide, 0, 0, {0, 4, 640, 20}, 0, 0},
      {"point clamped to the level", nullptr, -5, 400, {0, 0, 640, 0}, 0, 360},
      {"an inverted rectangle is empty", &inverted, 0, 0, {50, 10, 50, 10}, 0, 0},
  };
  for (const Case& c : cases) {
    const ResolveRegion region = ClipResolve(c.rect, c.x, c.y, 1280, 720, 640, 360);
    EXPECT_TRUE(SameRect(region.rect, c.expected)) << c.name;
    EXPECT_EQ(region.x, c.px) << c.name;
    EXPECT_EQ(region.y, c.py) << c.name;
  }
  // The y clamp leaves a rectangle 640 wide and 0 high; one axis without extent is enough for
  // Empty, which makes the resolve return before anything is drawn or copied.
  EXPECT_TRUE(ClipResolve(nullptr, 0, 400, 1280, 720, 640, 360).Empty());
}

// The key also hashes the surface's address and serial, so keys compare equal here only because
// the same object is used throughout. Raising the write count by hand stands for what a clear or
// draw does to the surface.
TEST(ResolveKeyTest, AWriteToTheSurfaceChangesTheKey) {
  Surface surface;
  surface.serial = 5;
  const ResolveRegion region = ClipResolve(nullptr, 0, 0, 64, 64, 64, 64);
  const uint64_t key = ResolveKey(surface, region, 0, 0);
  EXPECT_NE(key, 0u);
  EXPECT_EQ(ResolveKey(surface, region, 0, 0), key);
  EXPECT_NE(ResolveKey(surface, region, 1, 0), key);
  ++surface.writeCount;
  EXPECT_NE(ResolveKey(surface, region, 0, 0), key);
}

// The translation is the scaled rectangle start minus the scaled point: 10 - 4 = 6 and 20 - 6 =
// 14, and at twice the resolution 5 * 2 - 3 * 2 = 4. The rectangle's right and bottom do not enter
// the block, as the scissor applies them.
TEST(DepthResolvePushTest, TheWordsOfTheDepthResolvesPushBlock) {
  struct Row {
    const char* what;
    // Only the low six bits choose the depth format. The second row sets bit 0x40 as well, to show
    // that higher bits do not hide the float format 23.
    uint32_t formatWord;
    uint32_t scaleIndex;
    rhi::RenderRect rect;
    int32_t x, y;
    // Without a stencil slot the sixth word becomes 1 and the eighth 0.0, so the shader is told by
    // the last word, not by the slot, whether there is a stencil to read.
    int32_t stencilSlot;
    std::array<uint32_t, 8> words;  // scale, translate, depth slot, stencil slot, float depth, stencil
  } rows[] = {
      {"a 24-bit depth with its stencil", 22, 0, {10, 20, 50, 60}, 4, 6, 9,
       {0x3F800000, 0x3F800000, 0x40C00000, 0x41600000, 7, 9, 0x00000000, 0x3F800000}},
      {"a float depth without a stencil", 0x40 | 23, 0, {10, 20, 50, 60}, 4, 6, kNoSlot,
       {0x3F800000, 0x3F800000, 0x40C00000, 0x41600000, 7, 1, 0x3F800000, 0x00000000}},
      {"at twice the resolution", 22, 3, {5, 5, 50, 60}, 3, 3, 9,
       {0x3F800000, 0x3F800000, 0x40800000, 0x40800000, 7, 9, 0x00000000, 0x3F800000}},
  };
  for (const Row& row : rows) {
    Surface surface;
    surface.formatWord = row.formatWord;
    surface.scaleIndex = row.scaleIndex;
    const UtilityPush push = DepthResolvePush(surface, row.rect, row.x, row.y, 7, row.stencilSlot);
    std::array<uint32_t, 8> words;
    // The copy below compares raw bits, so the block must be exactly eight words. Comparing bits
    // also catches a float stored as an integer: 1.0 must arrive as 0x3F800000.
    static_assert(sizeof(push) == sizeof(words));
    std::memcpy(words.data(), &push, sizeof(words));
    EXPECT_EQ(words, row.words) << row.what;
  }
}

using Pixel = std::array<uint8_t, 4>;
constexpr float kRed[4] = {1, 0, 0, 1};
constexpr float kGreen[4] = {0, 1, 0, 1};
constexpr float kBlue[4] = {0, 0, 1, 1};
constexpr Pixel kRedPixel{255, 0, 0, 255};
constexpr Pixel kGreenPixel{0, 255, 0, 255};
constexpr Pixel kBluePixel{0, 0, 255, 255};

// Plays the guest for the locked entry points: Target and TextureObject write guest objects into
// guest memory, and the device image holds the target addresses that RunClearLocked and
// RunResolveLocked read. A test sets up its targets, clears them to known colours, resolves, and
// then reads back host pixels.
class ClearResolveTest : public testing_support::HeadlessVideoTest {
 protected:
  // Pixels are read back by guest size, which matches the host images only while one guest pixel
  // is one host pixel, as at 720p.
  void SetUp() override {
    HeadlessVideoTest::SetUp();
    Latch("720p");
  }
  // The host surfaces and textures go before the base class tears down its part. The resolution is
  // latched again because a test may have left it at 480p.
  void TearDown() override {
    for (uint32_t object : surfaces_) ReleaseHostSurface(object);
    for (uint32_t object : textures_) ReleaseTexture(object);
    Latch("720p");
    HeadlessVideoTest::TearDown();
  }
  // Setting the flag is not enough; the scale is taken over by the latch call. A failed ASSERT
  // returns only from this function, so the calling test carries on with the earlier scale.
  static void Latch(const char* resolution) {
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_resolution", resolution));
    LatchResolutionScaleLocked();
  }
  // A guest surface object over EDRAM tile `base` (colour format 0 is
  // 8:8:8:8), made the device's colour target `target` or its depth surface.
  Surface* Target(int target, uint32_t base, uint32_t width, uint32_t height, uint32_t colorFormat = 0,
                  uint32_t msaa = 0) {
    // Any negative target means the depth surface, whose word in the device image is the one that
    // resolve source 4 reads.
    const bool depth = target < 0;
    const uint32_t object = Alloc(64);
    Poke<uint32_t>(object + 24, 1280 | msaa << 16);
    Poke<uint32_t>(object + 28, base | colorFormat << 16);
    // Width and height are stored less one, at bits 18 and 3: a 64x32 surface gives 63 << 18 | 31
    // << 3 = 0xFC00F8. A size of 0 would wrap around.
    Poke<uint32_t>(object + 36, (width - 1) << 18 | (height - 1) << 3);
    Poke<uint32_t>(object + 40, depth ? 22 : 6);
    surfaces_.push_back(object);
    const uint32_t offset = depth ? device_words::kDepthSurface : device_words::kRenderTargets + 4 * target;
    // The device image keeps words in guest byte order, so the address is swapped before the raw
    // copy.
    const uint32_t swapped = xrt::ByteSwap(object);
    std::memcpy(image_.data() + offset, &swapped, 4);
    // The host surface is made from the object's words, so all of them must be written before this
    // call.
    return GetHostSurface(object);
  }
  uint32_t TextureObject(uint32_t width, uint32_t height, uint32_t page) {
    testing_support::TextureShape shape;
    shape.width = width;
    shape.height = height;
    shape.tiled = true;
    // The pitch is rounded up to a multiple of 32 texels: widths of 1 and 16 both give 32.
    shape.pitchTexels = (width + 31) / 32 * 32;
    shape.basePage = page;
    const FetchConstant fetch = testing_support::MakeFetch(shape);
    const uint32_t object = Alloc(64);
    // The six words are the 24 bytes of the fetch constant, placed 28 bytes into the object. The
    // object's address then serves as the resolve destination and as the key for FindTexture.
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(object + 28 + 4 * i, fetch[i]);
    textures_.push_back(object);
    return object;
  }
  void Clear(uint32_t flags, const ClearRect* rect, const float* colour) {
    RunClearLocked(image_.data(), flags, rect, colour, 1.0f, 0);
  }
  void Resolve(uint32_t flags, const ClearRect* rect, uint32_t texture, int32_t x, int32_t y,
               const float* colour = nullptr) {
    // The destination's fetch words are passed as null, and level and slice are 0; a depth resolve
    // is done only for that level and slice.
    RunResolveLocked(image_.data(), flags, rect, texture, nullptr, x, y, 0, 0, colour, 1.0f, 0);
  }
  std::vector<Pixel> Pixels(rhi::RenderTexture& texture, rhi::RenderTextureLayout& layout, uint32_t width,
                            uint32_t height) {
    const std::vector<uint8_t> bytes =
        ReadBack(texture, layout, rhi::RenderFormat::R8G8B8A8_UNORM, width, height, size_t{width} * height * 4);
    std::vector<Pixel> pixels(size_t{width} * height);
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
    return pixels;
  }
  std::vector<Pixel> SurfacePixels(Surface& s) { return Pixels(*s.texture, s.layout, s.width, s.height); }

  // Starts zeroed, so a target that a test does not set has the object address 0 and takes part in
  // no clear.
  std::vector<uint8_t> image_ = std::vector<uint8_t>(kDeviceImageSize);
  std::vector<uint32_t> surfaces_;
  std::vector<uint32_t> textures_;
};

TEST_F(ClearResolveTest, AClearWritesItsRectangleAndNothingElse) {
  Surface* s = Target(0, 0x100, 64, 32);
  ASSERT_NE(s, nullptr);
  Clear(0x01, nullptr, kBlue);
  const ClearRect rect{8, 4, 24, 12};
  Clear(0x01, &rect, kRed);
  EXPECT_EQ(s->writeCount, 2u);
  const std::vector<Pixel> pixels = SurfacePixels(*s);
  // Right and bottom edges are exclusive: column 24 and row 12 must still be blue.
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      const bool inside = x >= 8 && x < 24 && y >= 4 && y < 12;
      ASSERT_EQ(pixels[size_t(y) * 64 + x], inside ? kRedPixel : kBluePixel) << x << "," << y;
    }
  }
}

TEST_F(ClearResolveTest, FlagsSelectTheTargetsCleared) {
  Surface* first = Target(0, 0x200, 32, 32);
  Surface* second = Target(1, 0x300, 32, 32);
  // Flags 0x10 and 0x20 ask for depth and stencil, and no depth surface is set yet. The colour
  // flags start at 0x01 for target 0 and 0x02 for target 1.
  Clear(0x30, nullptr, kRed);
  EXPECT_EQ(first->writeCount + second->writeCount, 0u) << "no depth target";
  Clear(0x01, nullptr, kRed);
  EXPECT_EQ(first->writeCount, 1u);
  EXPECT_EQ(second->writeCount, 0u);
  const ClearRect empty{0, 0, 0, 0};
  // Both targets are selected, so only the empty rectangle can keep the sum at the 1 left by the
  // clear before.
  Clear(0x03, &empty, kRed);
  EXPECT_EQ(first->writeCount + second->writeCount, 1u) << "an empty rectangle clears nothing";
  Surface* depth = Target(-1, 0x400, 32, 32);
  Clear(0x10, nullptr, kRed);
  EXPECT_EQ(depth->writeCount, 1u);
}

TEST_F(ClearResolveTest, ASurfaceSharingTheClearedMemoryIsClearedInsideItsOwnSize) {
  Surface* target = Target(0, 0x500, 64, 32);
  const uint32_t aliasObject = Alloc(64);
  Poke<uint32_t>(aliasObject + 24, 1280);
  // The same base as the target but another colour format and only 16x8 pixels, so that it becomes
  // a second host surface over the same memory.
  Poke<uint32_t>(aliasObject + 28, 0x500 | 3u << 16);
  Poke<uint32_t>(aliasObject + 36, (16u - 1) << 18 | (8u - 1) << 3);
  Poke<uint32_t>(aliasObject + 40, 6);
  surfaces_.push_back(aliasObject);
  Surface* alias = GetHostSurface(aliasObject);
  ASSERT_NE(alias, nullptr);
  ASSERT_NE(alias->format, target->format);
  Clear(0x01, nullptr, kGreen);
  EXPECT_EQ(target->writeCount, 1u);
  EXPECT_EQ(alias->writeCount, 1u);
  // Column 20 lies inside the 64-wide target but past the alias's 16 columns, so clipping to the
  // alias leaves nothing to clear there.
  const ClearRect beyond{20, 0, 40, 8};
  Clear(0x01, &beyond, kGreen);
  EXPECT_EQ(alias->writeCount, 1u) << "the rectangle lies outside the alias";
}

TEST_F(ClearResolveTest, AResolveCopiesTheClippedRectangleToTheDestinationPoint) {
  Surface* s = Target(0, 0x600, 64, 32);
  const ClearRect left{0, 0, 32, 32}, right{32, 0, 64, 32};
  Clear(0x01, &left, kRed);
  Clear(0x01, &right, kGreen);
  const uint32_t texture = TextureObject(32, 16, 0x6000);
  // The rectangle straddles the colour border at column 32. It lands at column 4, so the border
  // appears at 4 + (32 - 24) = 12 and the copy ends at column 20. Of its 16 rows only 14 fit below
  // row 2 of the 16-row texture.
  const ClearRect source{24, 0, 40, 16};
  Resolve(0, &source, texture, 4, 2);
  TextureRecord* destination = FindTexture(texture);
  ASSERT_NE(destination, nullptr);
  EXPECT_NE(destination->resolve.lastKey, 0u);
  const std::vector<Pixel> pixels = Pixels(*destination->texture, destination->layout, 32, 16);
  for (int32_t y = 2; y < 16; ++y) {
    for (int32_t x = 4; x < 20; ++x) {
      ASSERT_EQ(pixels[size_t(y) * 32 + x], x < 12 ? kRedPixel : kGreenPixel) << x << "," << y;
    }
  }
  EXPECT_EQ(s->writeCount, 2u) << "a resolve does not write its source";
}

TEST_F(ClearResolveTest, AMultisampledTargetIsResolvedByAveragingItsSamples) {
  // The multisample value 2 in the guest word gives four samples, which sends ResolveColour down
  // its resolve path instead of the plain copy.
  Surface* s = Target(0, 0xD00, 16, 16, 0, 2);
  ASSERT_EQ(s->samples, 4u);
  Clear(0x01, nullptr, kGreen);
  const uint32_t texture = TextureObject(16, 16, 0xB000);
  const ClearRect rect{0, 0, 8, 8};
  Resolve(0, &rect, texture, 8, 8);
  TextureRecord* destination = FindTexture(texture);
  ASSERT_NE(destination, nullptr);
  EXPECT_NE(destination->resolve.lastKey, 0u);
  // All samples hold the same green, so the average is exactly green; the test proves the path and
  // the placement at (8, 8), not the weighting of differing samples.
  const std::vector<Pixel> pixels = Pixels(*destination->texture, destination->layout, 16, 16);
  for (int32_t y = 8; y < 16; ++y) {
    for (int32_t x = 8; x < 16; ++x) ASSERT_EQ(pixels[size_t(y) * 16 + x], kGreenPixel) << x << "," << y;
  }
}

TEST_F(ClearResolveTest, AnIdenticalResolveIsSkippedUntilTheSourceIsWritten) {
  Surface* s = Target(0, 0x700, 16, 16);
  const uint32_t texture = TextureObject(16, 16, 0x7000);
  Clear(0x01, nullptr, kRed);
  Resolve(0, nullptr, texture, 0, 0);
  // Written behind the draw path's back: the write count stays, so the
  // second resolve is skipped and the destination keeps red.
  TransitionSurface(s, rhi::RenderTextureLayout::COLOR_WRITE);
  const rhi::RenderRect whole{0, 0, 16, 16};
  DrawTargets targets;
  targets.colors[0] = s;
  targets.colorCount = 1;
  // The clear acts on the bound framebuffer, so the targets must be bound before the command is
  // recorded directly on the list.
  ASSERT_TRUE(targets.BindTargets());
  list().clearColor(0, rhi::RenderColor{0, 1, 0, 1}, &whole, 1);
  // Needs the resolve_skip tuning to be on. Had this resolve copied, the pixel read below would be
  // green.
  Resolve(0, nullptr, texture, 0, 0);
  TextureRecord* destination = FindTexture(texture);
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(Pixels(*destination->texture, destination->layout, 16, 16)[0], kRedPixel);
  // A clear of the source makes the next one copy.
  Clear(0x01, nullptr, kBlue);
  Resolve(0, nullptr, texture, 0, 0);
  EXPECT_EQ(Pixels(*destination->texture, destination->layout, 16, 16)[0], kBluePixel);
}

TEST_F(ClearResolveTest, AResolveThatCopiesNothingLeavesNoKey) {
  // At 2/3 scale a one-column resolve from guest column 1 covers no host
  // column: nothing is copied, so a later identical resolve is not skipped.
  Latch("480p");
  Target(0, 0x800, 8, 8);
  const uint32_t texture = TextureObject(1, 1, 0x8000);
  // Columns 1 to 2 scale to 0.67 and 1.33, which both round to 1. The region is not empty in guest
  // pixels, so ClipResolve lets it through, and ResolveColour finds the zero host width and
  // returns false, which stores the key 0.
  const ClearRect column{1, 0, 2, 1};
  Clear(0x01, nullptr, kRed);
  Resolve(0, &column, texture, 0, 0);
  TextureRecord* destination = FindTexture(texture);
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(destination->resolve.lastKey, 0u);
}

TEST_F(ClearResolveTest, ResolveFlagsWithoutADestinationOnlyClearTheSource) {
  Surface* colour = Target(0, 0x900, 16, 16);
  Surface* depth = Target(-1, 0xA00, 16, 16);
  // Address 0 skips the resolve, but the clear that the flags ask for still runs on the source.
  Resolve(0x100, nullptr, 0, 0, 0, kGreen);
  EXPECT_EQ(colour->writeCount, 1u);
  EXPECT_EQ(SurfacePixels(*colour)[255], kGreenPixel);
  // 0x204 is source 4, the depth surface, with the depth clear flag; that flag clears the stencil
  // too.
  Resolve(0x204, nullptr, 0, 0, 0);
  EXPECT_EQ(depth->writeCount, 1u);
  // Source 5 returns before both the resolve and the clear, so the colour clear flag 0x100 has no
  // effect and the sum stays at 2.
  Resolve(0x105, nullptr, 0, 0, 0, kGreen);
  EXPECT_EQ(colour->writeCount + depth->writeCount, 2u) << "source 5 names no target";
}

TEST_F(ClearResolveTest, ADepthResolveWritesTheDepthAndLeavesTheWordsForTheirFirstBindOnceNothingReadsThem) {
  // DrawDepthResolve returns false without its pipeline, so the pipelines must exist before the
  // first depth resolve.
  if (video().depthResolvePipelines[0] == nullptr) {
    ASSERT_TRUE(video().BuildPresentPipeline());
    ASSERT_TRUE(video().BuildDepthResolvePipelines());
  }
  Target(-1, 0xC00, 16, 16);
  const uint32_t texture = TextureObject(16, 16, 0xA000);
  auto words = [&](TextureRecord& d) { return Pixels(*d.depthWords->texture, d.depthWords->layout, 16, 16); };
  auto depths = [&](TextureRecord& d) {
    const std::vector<uint8_t> bytes =
        ReadBack(*d.texture, d.layout, rhi::RenderFormat::R32_FLOAT, 16, 16, 16 * 16 * 4);
    std::vector<float> values(16 * 16);
    std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
  };
  RunClearLocked(image_.data(), 0x30, nullptr, nullptr, 0.5f, 0x5A);
  Resolve(4, nullptr, texture, 0, 0);
  TextureRecord* destination = FindTexture(texture);
  ASSERT_NE(destination, nullptr);
  ASSERT_NE(destination->depthWords, nullptr);
  EXPECT_NE(destination->resolve.lastKey, 0u);
  EXPECT_TRUE(destination->resolve.wordsWritten);
  for (float d : depths(*destination)) ASSERT_EQ(d, 0.5f);
  // 0.5 as 24-bit unsigned normalised depth above the stencil byte.
  const Pixel half{0x5A, 0x00, 0x00, 0x80};
  for (const Pixel& p : words(*destination)) ASSERT_EQ(p, half);

  // After 300 resolves that nothing read the words of, only the depth is
  // written; the first bind of the words draws them from the unchanged source.
  destination->resolve.depthResolveCount = kDepthResolveWordsLimit;
  // Clears depth alone, so the stencil stays 0x5A although 0 is passed. The clear also raises the
  // write count, which changes the key and keeps the next resolve from being skipped.
  RunClearLocked(image_.data(), 0x10, nullptr, nullptr, 0.25f, 0);
  Resolve(4, nullptr, texture, 0, 0);
  EXPECT_FALSE(destination->resolve.wordsWritten);
  for (float d : depths(*destination)) ASSERT_EQ(d, 0.25f);
  EXPECT_EQ(words(*destination)[0], half) << "the words keep the earlier resolve";
  // A depth draw that failed after that resolve leaves the key at 0 but the
  // remembered source: the first bind of the words still draws them.
  destination->resolve.lastKey = 0;
  // Finds the source by the remembered serial and compares write counts, without looking at the
  // key. Nothing has written the surface since the resolve, so its depth of 0.25 can still be
  // drawn into the words.
  PrepareDepthWordsTexture(*destination);
  // Once set, this makes later resolves write the words at once, whatever the resolve count.
  EXPECT_TRUE(destination->resolve.wordsRead);
  EXPECT_TRUE(destination->resolve.wordsWritten);
  // 0.25 becomes 0x400000 above the stencil that the depth-only clear left alone, so the word is
  // 0x4000005A.
  const Pixel quarter{0x5A, 0x00, 0x00, 0x40};
  for (const Pixel& p : words(*destination)) ASSERT_EQ(p, quarter);
}

TEST_F(ClearResolveTest, ADepthResolveIntoAnotherLevelIsNotDoneAndWarnsTwice) {
  Target(-1, 0xB00, 16, 16);
  const uint32_t texture = TextureObject(16, 16, 0x9000);
  xrt::testkit::LogRecorder log;
  // Level 1 is refused before a destination is looked up or made. The warning counter lasts for
  // the whole process, so the two lines appear only if no earlier depth resolve has used up the
  // limit.
  for (int i = 0; i < 3; ++i) RunResolveLocked(image_.data(), 4, nullptr, texture, nullptr, 0, 0, 1, 0, nullptr, 1, 0);
  EXPECT_EQ(testing_support::LinesContaining(log, "(level 1, slice 0) not done"), 2u);
  EXPECT_EQ(FindTexture(texture), nullptr);
}

}  // namespace
}  // namespace pavik::gpu
