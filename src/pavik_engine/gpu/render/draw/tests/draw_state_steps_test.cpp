/*
 * Tests the small steps a draw is made of, mostly by calling each with register words and
 * comparing the result with a table of expected values. Some steps keep state between calls: the
 * count of logged drops, the change hint, the default declaration and the tile state. Tests of
 * those either put the earlier value back or rely on being the first user in the process, so a new
 * test that touches the same state can upset them.
 */
#include "src/pavik_engine/gpu/render/draw/draw_state_steps.h"

#include <gtest/gtest.h>

#include <cstring>

#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"
#include "src/pavik_engine/gpu/render/draw/draw_state.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

TEST(DrawStateSteps, UnknownDrawsAreLoggedSixteenTimesPerRun) {
  GpuLogger();
  xrt::testkit::LogRecorder recorder;
  LogUnknownDraw(false, 0);
  LogUnknownDraw(true, 0x80001234u);
  // Fifteen more calls after the two above make 17. Declarations and shaders share one limit: with
  // a limit for each kind, all 17 would be logged.
  for (int i = 2; i < 17; i++) LogUnknownDraw(false, 0x10);
  size_t dropped = 0;
  for (const auto& line : recorder.lines()) {
    if (line.text.find("Draw dropped: ") != std::string::npos) dropped++;
  }
  EXPECT_EQ(dropped, 16u) << "the 17th drop logs nothing";
  EXPECT_TRUE(recorder.Contains(
      "Draw dropped: vertex declaration 00000000 is not one the renderer knows (words 00000000 00000000)"));
  EXPECT_TRUE(recorder.Contains("Draw dropped: vertex shader 80001234 is not one the renderer knows"));
}

TEST(DrawStateSteps, ChainReuseNeedsTheNextSerial) {
  // A draw follows the cached one only when its serial is exactly one higher and reuse is on: 8
  // follows 7, while 9 has skipped a draw and 7 is the same draw again. The largest cached serial
  // plus one wraps to 0, which must still be refused.
  const struct {
    bool on;
    uint64_t serial;
    uint64_t cached;
    bool follows;
  } cases[] = {
      {true, 8, 7, true},   {true, 9, 7, false}, {true, 7, 7, false},
      {true, 0, ~uint64_t{0}, false},  // serial 0 is no chain, even after a wrap
      {true, 1, 0, true},   {false, 8, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    EXPECT_EQ(ChainFollows(c.on, c.serial, c.cached), c.follows);
  }
}

TEST(DrawStateSteps, ChainPositionReadsTheChangeHint) {
  DrawChangeHint& hint = CurrentDrawChangeHint();
  const DrawChangeHint saved = hint;
  hint.serial = 41;
  hint.chunks_low = uint64_t{1} << 18;
  // Chunks 64 and up live in the high word, so chunk 69 is its bit 5. Using one chunk from each
  // word shows that both are read.
  hint.chunks_high = uint64_t{1} << (69 - 64);
  const ChainPosition position = CurrentChainPosition();
  EXPECT_EQ(position.serial, 41u);
  EXPECT_TRUE(position.Changed(18));
  EXPECT_TRUE(position.Changed(69));
  EXPECT_FALSE(position.Changed(19));
  EXPECT_TRUE(position.AnyChanged(18, 27));
  EXPECT_FALSE(position.AnyChanged(30, 37));
  // The hint is shared state reached by reference; left changed, it would reach whatever reads it
  // next.
  hint = saved;
}

// Makes keys that differ only in frame and count, so in these tests another count means another
// part.
FurShellKey Part(uint64_t frame, uint32_t count) {
  FurShellKey key;
  key.frame = frame;
  key.count = count;
  key.indexed = 1;
  return key;
}

TEST(DrawStateSteps, FurShellsDrawEveryNthDrawOfAPart) {
  FurShellTable table;
  bool drawn[6];
  // With a step of 2, draws 0, 2 and 4 of the part are kept and those between are skipped. The
  // count belongs to the key, which is why part 301 below starts again with a drawn one.
  for (bool& d : drawn) d = table.ShouldDraw(Part(5, 300), 2);
  EXPECT_TRUE(drawn[0]);
  EXPECT_FALSE(drawn[1]);
  EXPECT_TRUE(drawn[2]);
  EXPECT_FALSE(drawn[3]);
  EXPECT_TRUE(drawn[4]);
  // Three shells: the first and fourth of another part.
  EXPECT_TRUE(table.ShouldDraw(Part(5, 301), 3));
  EXPECT_FALSE(table.ShouldDraw(Part(5, 301), 3));
  EXPECT_FALSE(table.ShouldDraw(Part(5, 301), 3));
  EXPECT_TRUE(table.ShouldDraw(Part(5, 301), 3));
}

TEST(DrawStateSteps, FurShellTableHoldsSixtyFourPartsOfAFrame) {
  FurShellTable table;
  // The first draw of a part is drawn whatever the step, and it also takes an entry, so this loop
  // leaves the table full for frame 9.
  for (uint32_t part = 0; part < FurShellTable::kEntries; part++) EXPECT_TRUE(table.ShouldDraw(Part(9, part), 2));
  // The 65th part is drawn but not recorded: its next draw is drawn again.
  EXPECT_TRUE(table.ShouldDraw(Part(9, 1000), 2));
  EXPECT_TRUE(table.ShouldDraw(Part(9, 1000), 2));
  // A recorded part is thinned.
  EXPECT_FALSE(table.ShouldDraw(Part(9, 3), 2));
  // The next frame takes over the earlier frame's entries.
  EXPECT_TRUE(table.ShouldDraw(Part(10, 1000), 2));
  // Skipped this time, because part 1000 found room in frame 10; in the full table of frame 9 its
  // second draw was still drawn.
  EXPECT_FALSE(table.ShouldDraw(Part(10, 1000), 2));
}

TEST(DrawStateSteps, FurPixelShaders) {
  EXPECT_TRUE(IsFurPixelShader(0x2F36770769087F99ull));
  EXPECT_TRUE(IsFurPixelShader(0xB3C10F3D80EF61E2ull));
  EXPECT_TRUE(IsFurPixelShader(0xC92BA80672FB9774ull));
  EXPECT_TRUE(IsFurPixelShader(0xD40EBF0336F89333ull));
  // One less than the first hash above, so a near match must not count as fur.
  EXPECT_FALSE(IsFurPixelShader(0x2F36770769087F98ull));
}

TEST(DrawStateSteps, AlphaTestAndAlphaToMask) {
  const struct {
    // Bits 0-2 hold the test's function, bit 3 turns the test on and bit 4 is alpha to mask.
    // Function 7 stands for no test. Alpha to mask becomes function 6 at 0.5 only with the setting
    // on, a pixel shader, one sample and no test in effect: 0x1F has a test of function 7, so it
    // gives 6 and 0.5, while 0x1A keeps function 2 and the caller's 0.25.
    uint32_t colorControl;
    bool setting;
    bool pixelShader;
    uint32_t samples;
    uint32_t function;
    float threshold;
  } cases[] = {
      {0x0, true, true, 1, 7, 0.25f},          // no test
      {0x8 | 0x3, true, true, 1, 3, 0.25f},    // the test's own function
      {0x10, true, true, 1, 6, 0.5f},          // alpha to mask, single-sampled
      {0x10 | 0x8 | 0x7, true, true, 1, 6, 0.5f},  // a test of function 7 is not in effect
      {0x10 | 0x8 | 0x2, true, true, 1, 2, 0.25f},  // a test in effect stays
      {0x10, true, true, 4, 7, 0.25f},         // multisampled
      {0x10, false, true, 1, 7, 0.25f},        // setting off
      {0x10, true, false, 1, 7, 0.25f},        // no pixel shader
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colorControl);
    const AlphaTest test = ComputeAlphaTest(c.colorControl, 0.25f, c.setting, c.pixelShader, c.samples);
    EXPECT_EQ(test.function, c.function);
    EXPECT_EQ(test.threshold, c.threshold);
  }
}

TEST(DrawStateSteps, PointSizesInPixels) {
  const struct {
    // The high half is the width and the low half the height, in eighths of a pixel: 0x00200008
    // gives 32 / 8 = 4 and 8 / 8 = 1. In the limits the high half is the maximum and the low half
    // the minimum. They are divided by 8 with the radius flag and by 16 without it, so 0x01000008
    // gives 1 to 32 or 0.5 to 16; the flag leaves the size itself alone.
    uint32_t size;
    uint32_t minMax;
    bool radius;
    float width, height, minimum, maximum;
  } cases[] = {
      {0x00100010, 0x01000008, true, 2.0f, 2.0f, 1.0f, 32.0f},
      {0x00100010, 0x01000008, false, 2.0f, 2.0f, 0.5f, 16.0f},
      {0x00200008, 0, true, 4.0f, 1.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SharedConstants shared{};
    WritePointSize(shared, c.size, c.minMax, c.radius);
    EXPECT_EQ(shared.pointSize[0], c.width);
    EXPECT_EQ(shared.pointSize[1], c.height);
    EXPECT_EQ(shared.pointSizeLimits[0], c.minimum);
    EXPECT_EQ(shared.pointSizeLimits[1], c.maximum);
  }
}

TEST(DrawStateSteps, RenderScales) {
  // Indices 0 to 4 have scales of their own; the ones tested past them fall back to 1, so an
  // unknown index leaves the size unchanged.
  const float expected[] = {1.0f, 2.0f / 3.0f, 1.5f, 2.0f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  for (uint32_t i = 0; i < 9; i++) EXPECT_EQ(RenderScaleOf(i), expected[i]) << i;
}

TEST(DrawStateSteps, SurfaceWritesAndStencilUse) {
  const struct {
    // In the depth control word bit 0 is the stencil test, bit 1 the depth test and bit 2 the
    // depth write. Bits 16-23 of the stencil word are the write mask: 0x00FF0000 counts as a write
    // to the depth surface, 0x0000FF00 does not. The stencil is marked as used in both cases,
    // since testing reads it.
    uint32_t colorWriteMask;
    uint32_t depthControl;
    uint32_t stencilRefMask;
    uint64_t colorWrites;
    uint64_t depthWrites;
    bool stencilUsed;
  } cases[] = {
      {0xF, 0x6, 0, 1, 1, false},         // depth test and write
      {0x0, 0x2, 0, 0, 0, false},         // depth test without write
      {0xF, 0x1, 0x00FF0000, 1, 1, true},  // stencil test writing stencil
      {0x0, 0x1, 0x0000FF00, 0, 0, true},  // stencil test with write mask 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depthControl);
    // New surfaces for each row keep the write counts from adding up across rows.
    Surface color;
    Surface depth;
    depth.isDepth = true;
    DrawTargets targets;
    targets.colors[0] = &color;
    targets.colorCount = 1;
    targets.depth = &depth;
    PipelineKey key{};
    key.colorCount = 1;
    key.colorWriteMask = c.colorWriteMask;
    key.depthControl = c.depthControl;
    key.stencilRefMask = c.stencilRefMask;
    CountSurfaceWrites(targets, key);
    EXPECT_EQ(color.writeCount, c.colorWrites);
    EXPECT_EQ(depth.writeCount, c.depthWrites);
    EXPECT_EQ(depth.stencilUsed, c.stencilUsed);
  }
}

TEST(DrawStateCompanions, DefaultDeclarationIsEmptyAndBuiltOnce) {
  const VertexDeclarationRecord* declaration = BuildDefaultDeclaration();
  ASSERT_NE(declaration, nullptr);
  // The same pointer must come back, so callers may compare declarations by address.
  EXPECT_EQ(declaration, BuildDefaultDeclaration());
  EXPECT_TRUE(declaration->elements.empty());
  EXPECT_EQ(declaration->layout.streamMask, 0u);
  EXPECT_EQ(declaration->layout_hash, HashVertexLayout(declaration->layout));
}

TEST(DrawStateCompanions, TileSelectAndRectangles) {
  // The call stores the new tile select and returns the old one, which lets a caller restore it
  // afterwards, as the third call here does.
  const uint32_t outside = ExchangeDrawFlags(0x0000000Cu);
  EXPECT_EQ(outside, ~0u) << "all tiles outside a replay";
  EXPECT_EQ(CurrentTileState().select, 0x0000000Cu);
  EXPECT_EQ(ExchangeDrawFlags(outside), 0x0000000Cu);

  const TileRect rects[2] = {{0, 0, 640, 360}, {0, 360, 640, 720}};
  SetTileRects(rects, 2);
  TileState tiles = CurrentTileState();
  ASSERT_EQ(tiles.count, 2u);
  EXPECT_EQ(tiles.rects[1].top, 360);
  SetTileRects(rects, 0);
  EXPECT_EQ(CurrentTileState().count, 0u);
  // A list of one goes in first; without it the count would already be 0 and the null call would
  // prove nothing.
  SetTileRects(rects, 1);
  SetTileRects(nullptr, 5);
  EXPECT_EQ(CurrentTileState().count, 0u) << "a null list is empty whatever the count";
}

}  // namespace
}  // namespace pavik::gpu
