/*
 * Runs the text box widget, its frame and its cursor inside the emulated image and checks their
 * geometry, colours and memory handling. The fixture seeds the tables the widgets read and
 * registers its own device routines, so each draw arrives as a vertex fan and is sorted by vertex
 * count into fills, triangles or ellipses. Tests build an object in emulated memory, call its
 * routines by symbol, then read fields back by byte offset or compare the recorded shapes. The
 * recorded shapes stay until cleared, so a test that draws twice and looks at the second result
 * has to clear them in between.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/tests/text_ui_test.h"
#include "generated/default/tests/vertex_draws.h"
#include "generated/default/widgets/text_box.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// For a rectangle, p0 is the top-left and p1 the bottom-right corner; for a disc they are the
// corners of its bounding box. The colour is in 0xRRGGBBAA order. Equality compares floats
// exactly, so expected values must be representable without rounding.
struct Fill {
  std::pair<float, float> p0, p1;
  uint32_t colour;
  bool operator==(const Fill&) const = default;
};
using Triangle = std::array<std::pair<float, float>, 3>;

constexpr uint32_t kTriangleFan = 5;

// A vertex colour 0xAARRGGBB as the engine's colour word 0xRRGGBBAA.
uint32_t Rgba(uint32_t argb) { return argb << 8 | argb >> 24; }

// A vertex moved back from the pixel centre onto its corner.
std::pair<float, float> Corner(const HostVertex& v) { return {v.x + 0.5f, v.y + 0.5f}; }

class TextBoxTest : public TextUiTest {
 protected:
  TextBoxTest() {
    SeedWidgetTables();
    SetGlyph(u'W', 100, 10);
    Poke<float>(Addr(sym::FrameThickness), 2.0f);
    Poke<float>(Addr(sym::FrameCornerSource), 4.0f);
    Poke<uint32_t>(Addr(sym::PanelColour), 0x10203040u);
    Poke<uint32_t>(Addr(sym::PanelHighlightColour), 0xA0B0C0D0u);
    Poke<float>(Addr(sym::CursorOuterNear), 8.0f);
    Poke<float>(Addr(sym::CursorOuterFar), -8.0f);
    Poke<float>(Addr(sym::CursorInnerNear), 6.0f);
    Poke<float>(Addr(sym::CursorInnerFar), -6.0f);

    // The draw target's device: the blend factors the primitives leave set
    // and the fans they draw, read back as rectangles (four corners),
    // triangles (three) and discs (a centre and its rim).
    device_ = Alloc(16);
    const uint32_t dt = Peek<uint32_t>(dc_ + offsetof(DrawContext, draw_target));
    Poke<uint32_t>(dt + offsetof(DrawTarget, device), device_);
    // The recorded factors change only when the two blend routines are called, so the draw target
    // must not start out with mode 0 already noted as current.
    Poke<uint32_t>(dt + offsetof(DrawTarget, blend_mode), kBlendModeUnset);
    Poke<float>(Addr(sym::TurnAngle), 2 * std::numbers::pi_v<float>);
    SeedBlendModeTable();
    // Capturing the reference binds the handler to the fixture's member, not to the parameter, so
    // it can still write there after this lambda has returned.
    const auto state = [this](uint32_t& into) {
      return [this, &into](PPCContext& ctx, uint8_t*) {
        EXPECT_EQ(uint32_t(ctx.r3), device_);
        into = uint32_t(ctx.r4);
      };
    };
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetRenderState_SrcBlend, state(source_factor_));
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetRenderState_DestBlend, state(destination_factor_));
    // The filter setters are registered without a handler, so nothing about them is recorded or
    // compared.
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetSamplerState_MagFilter);
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetSamplerState_MinFilter);
    RegisterRoutine(ThisImage(), sym::D3DDevice_DrawVerticesUP, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_);
      EXPECT_EQ(source_factor_, kFirstSourceBlend) << "blend mode 0";
      EXPECT_EQ(destination_factor_, kFirstDestinationBlend) << "blend mode 0";
      const DrawCall draw = ReadDrawCall(ctx, base());
      EXPECT_EQ(draw.primitive, kTriangleFan);
      const std::vector<HostVertex>& v = draw.vertices;
      // A failed assertion leaves only this handler, not the test. It has to come before the code
      // below, which reads v[0] to v[2].
      ASSERT_GE(v.size(), 3u);
      for (const HostVertex& vertex : v) EXPECT_EQ(vertex.colour, v[0].colour) << "one colour";
      // A fan of three vertices is a single triangle. Its colour is checked here because Triangle
      // has no colour field.
      if (v.size() == 3) {
        EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
        triangles_.push_back({Corner(v[0]), Corner(v[1]), Corner(v[2])});
      } else if (v.size() == 4) {
        // Top-left, top-right, bottom-right, bottom-left.
        EXPECT_EQ(Corner(v[1]), std::pair(Corner(v[2]).first, Corner(v[0]).second));
        EXPECT_EQ(Corner(v[3]), std::pair(Corner(v[0]).first, Corner(v[2]).second));
        fills_.push_back({Corner(v[0]), Corner(v[2]), Rgba(v[0].colour)});
      } else {
        // The box starts as the first rim vertex and grows over the others. Vertex 0 is left out
        // because it is the centre, and starting from zeros would wrongly pull the origin into the
        // box.
        Fill disc{{v[1].x, v[1].y}, {v[1].x, v[1].y}, Rgba(v[0].colour)};
        for (size_t i = 2; i < v.size(); ++i) {
          disc.p0 = {std::min(disc.p0.first, v[i].x), std::min(disc.p0.second, v[i].y)};
          disc.p1 = {std::max(disc.p1.first, v[i].x), std::max(disc.p1.second, v[i].y)};
        }
        // The centre must lie midway between the rim's extremes: a rim from 92 to 108 needs a
        // centre at 100. This also catches a fan that starts with a rim vertex.
        EXPECT_EQ(std::pair(v[0].x, v[0].y),
                  std::pair((disc.p0.first + disc.p1.first) / 2, (disc.p0.second + disc.p1.second) / 2))
            << "the centre first";
        ellipses_.push_back(disc);
      }
    });
  }

  // The constructor takes the text by value and returns the box's own address. Finding the
  // string's capacity field back at the inline value shows that the callee gave up the text.
  uint32_t NewBox(const std::string& text, float scale) {
    const uint32_t box = HeapAlloc(sizeof(TextBox));
    const uint32_t s = NewString(text);
    EXPECT_EQ(Call<uint32_t>(sym::TextBox_TextBox, box, s, scale), box);
    EXPECT_EQ(Peek<uint32_t>(s + 24), kInlineCapacity) << "the by-value text is released";
    return box;
  }
  // The box keeps its frame pointer at 80 and its label pointer at 84, and the label keeps its
  // font pointer at 80. FontOf needs a label: with a null one it would read address 80 itself.
  uint32_t Frame(uint32_t box) { return Peek<uint32_t>(box + 80); }
  uint32_t Label(uint32_t box) { return Peek<uint32_t>(box + 84); }
  uint32_t FontOf(uint32_t box) { return Peek<uint32_t>(Label(box) + 80); }

  // Both floats travel packed in the one general register r4, so the registers are filled by hand
  // here.
  void CallWithPair(CodeSymbol symbol, uint32_t object, float x, float y) {
    ctx().r3 = object;
    ctx().r4 = PairArgument(x, y);
    ThisImage().Lookup(ctx(), Addr(symbol))(ctx(), base());
  }
  // The routines asked here write their result to a buffer passed first, with the object second,
  // and return the buffer's address. Only the first two floats are read back, so for a rectangle
  // this is its first corner.
  std::pair<float, float> Query(CodeSymbol symbol, uint32_t object) {
    const uint32_t out = Alloc(16);
    EXPECT_EQ(Call<uint32_t>(symbol, out, object), out);
    return PeekVec(out);
  }

  uint32_t device_ = 0;
  uint32_t source_factor_ = 0;
  uint32_t destination_factor_ = 0;
  // Shapes are appended in drawing order within each list. The order between different lists is
  // not kept, so a test cannot tell whether a triangle came before a fill.
  std::vector<Fill> fills_;
  std::vector<Fill> ellipses_;
  std::vector<Triangle> triangles_;
};

struct FitCase {
  std::string name;
  std::string text;
  float scale;
  float expected_scale;
};

class FitCases : public TextBoxTest, public ::testing::WithParamInterface<FitCase> {};

// At unit scale eight glyphs of 100 are 800 wide, so the scale becomes 600 / 800 = 0.75 and the
// text measures 600 by 7.5. Six glyphs are exactly 600 and keep 1.0. A passed scale of 0.5 stays
// 0.5.
TEST_P(FitCases, OnlyTheUnitScaleFitsTheTextToTheScreen) {
  const FitCase& p = GetParam();
  const uint32_t box = NewBox(p.text, p.scale);
  const float s = p.expected_scale;
  EXPECT_EQ(PeekFloat(FontOf(box) + 12), s);
  // The label's spacing pair is zero between glyphs and one scaled line height between lines, so
  // it has to follow the fitted scale too.
  EXPECT_EQ(PeekVec(Label(box) + 112), std::pair(0.0f, s * kLine));
  // The product holds only because every case is made of W glyphs, each 100 wide before scaling.
  const float text_width = 100.0f * s * float(p.text.size());
  EXPECT_EQ(PeekVec(Label(box) + 72), std::pair(text_width, 10.0f * s));
  // The frame reaches kInset before and -kOutset past the text.
  const std::pair<float, float> frame_size(text_width - kOutset + kInset, 10.0f * s - kOutset + kInset);
  EXPECT_EQ(Query(sym::FrameBox_GetSize, Frame(box)), frame_size);
  EXPECT_EQ(PeekVec(box + 72), frame_size);
  EXPECT_EQ(ListChildren(box + 44), (std::vector<uint32_t>{Frame(box), Label(box)})) << "the text over its frame";
  // Byte 12 is the hidden flag. The two children have theirs cleared, which leaves the box's own
  // flag as the one still set.
  EXPECT_EQ(Peek<uint8_t>(box + 12), 1) << "the box stays hidden";
  EXPECT_EQ(Peek<uint8_t>(Frame(box) + 12), 0);
  EXPECT_EQ(Peek<uint8_t>(Label(box) + 12), 0);
  EXPECT_EQ(Call<uint32_t>(sym::TextBox_GetLabel, box), Label(box));
}

// The screen keeps 640 - 40 = 600 for a fitted text.
INSTANTIATE_TEST_SUITE_P(Cases, FitCases,
                         ::testing::Values(FitCase{"NarrowTextKeepsTheUnitScale", "WWW", 1.0f, 1.0f},
                                           FitCase{"ExactFitKeepsTheUnitScale", "WWWWWW", 1.0f, 1.0f},
                                           FitCase{"WideTextShrinksToTheScreen", "WWWWWWWW", 1.0f, 0.75f},
                                           FitCase{"OtherScalesAreNeverRefitted", "WWWWWWWW", 0.5f, 0.5f}),
                         [](const auto& info) { return info.param.name; });

TEST_F(TextBoxTest, MovesFrameAndTextTogether) {
  const uint32_t box = NewBox("WW", 1.0f);
  // The size is taken before the move and compared after it, so a move that shifted only one
  // corner of the frame would show up.
  const auto size = Query(sym::FrameBox_GetSize, Frame(box));
  CallWithPair(sym::TextBox_SetPosition, box, 30, 40);
  EXPECT_EQ(Query(sym::TextBox_GetPosition, box), std::pair(30.0f, 40.0f));
  EXPECT_EQ(PeekVec(Label(box) + 120), std::pair(30.0f + kInset, 40.0f + kInset));
  EXPECT_EQ(Query(sym::FrameBox_GetSize, Frame(box)), size);
  EXPECT_EQ(Query(sym::TextBox_GetRect, box), std::pair(33.0f, 43.0f)) << "the label's rectangle";
}

TEST_F(TextBoxTest, FramePositionKeepsItsSize) {
  const uint32_t frame = HeapAlloc(sizeof(FrameBox));
  EXPECT_EQ(Call<uint32_t>(sym::FrameBox_FrameBox, frame), frame);
  EXPECT_EQ(Peek<uint32_t>(frame), Addr(sym::FrameBox_vtable));
  EXPECT_EQ(Peek<uint8_t>(frame + 12), 1);
  // The last size is empty, and -100 brings in a negative position. Sums such as -100 + 7.5 =
  // -92.5 are exact in float, so exact comparison works even if a size is computed from two
  // corners.
  for (const auto& [w, h, x, y] : std::vector<std::array<float, 4>>{{10, 20, 5, 5}, {7.5f, 3, -100, 250}, {0, 0, 1, 2}}) {
    CallWithPair(sym::FrameBox_SetSize, frame, w, h);
    CallWithPair(sym::FrameBox_SetPosition, frame, x, y);
    EXPECT_EQ(Query(sym::FrameBox_GetPosition, frame), std::pair(x, y));
    EXPECT_EQ(Query(sym::FrameBox_GetSize, frame), std::pair(w, h));
  }
}

TEST_F(TextBoxTest, DrawsAPanelAWhiteFrameAndCutCorners) {
  const uint32_t frame = HeapAlloc(sizeof(FrameBox));
  Call(sym::FrameBox_FrameBox, frame);
  CallWithPair(sym::FrameBox_SetSize, frame, 100, 50);
  CallWithPair(sym::FrameBox_SetPosition, frame, 10, 20);
  Call(sym::FrameBox_Draw, frame, 0u);
  // l 10, t 20, r 110, b 70, frame 2, corner 4.
  constexpr uint32_t kWhite = 0xFFFFFFFF;
  // The panel is inset by the frame's 2, giving 12..108 by 22..68. The side strips stop 4 short of
  // the top and bottom, 24 to 66, and the top and bottom strips run from 14 to 106, leaving the
  // corner squares open. ElementsAre also fixes the drawing order.
  EXPECT_THAT(fills_, ElementsAre(Fill{{12, 22}, {108, 68}, 0x10203040u}, Fill{{10, 24}, {12, 66}, kWhite},
                                  Fill{{108, 24}, {110, 66}, kWhite}, Fill{{14, 20}, {106, 22}, kWhite},
                                  Fill{{14, 68}, {106, 70}, kWhite}));
  // Each triangle fills the inner half of a 4 by 4 corner square. In the first, the right angle is
  // at (14, 24) and the slanted side from (14, 20) to (10, 24) cuts the corner. The order is
  // top-left, top-right, bottom-left, bottom-right.
  EXPECT_THAT(triangles_, ElementsAre(Triangle{{{14, 20}, {14, 24}, {10, 24}}}, Triangle{{{106, 20}, {110, 24}, {106, 24}}},
                                      Triangle{{{10, 66}, {14, 66}, {14, 70}}}, Triangle{{{110, 66}, {106, 70}, {106, 66}}}));
}

// The value 0x80 shows that any set bit counts as highlighted, not just the lowest one. Fill 0 is
// the panel; fill 1 belongs to the frame and must stay white.
TEST_F(TextBoxTest, HighlightSelectsThePanelColour) {
  const uint32_t frame = HeapAlloc(sizeof(FrameBox));
  Call(sym::FrameBox_FrameBox, frame);
  for (const auto& [highlight, colour] : std::vector<std::pair<uint8_t, uint32_t>>{
           {0, 0x10203040u}, {1, 0xA0B0C0D0u}, {0x80, 0xA0B0C0D0u}}) {
    fills_.clear();
    Call(sym::FrameBox_SetHighlight, frame, uint32_t{highlight});
    Call(sym::FrameBox_Draw, frame, 0u);
    ASSERT_EQ(fills_.size(), 5u);
    EXPECT_EQ(fills_[0].colour, colour);
    EXPECT_EQ(fills_[1].colour, 0xFFFFFFFFu);
  }
}

TEST_F(TextBoxTest, CornerSizeIsReadOncePerRun) {
  const uint32_t frame = HeapAlloc(sizeof(FrameBox));
  Call(sym::FrameBox_FrameBox, frame);
  Call(sym::FrameBox_Draw, frame, 0u);
  // The first draw sets the guard bit and copies the source value into the stored size.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::FrameCornerGuard)) & 1, 1u);
  EXPECT_EQ(PeekFloat(Addr(sym::FrameCornerSize)), 4.0f);
  Poke<float>(Addr(sym::FrameCornerSource), 9.0f);
  fills_.clear();
  Call(sym::FrameBox_Draw, frame, 0u);
  // This frame sits at the origin, so its left strip starts at y equal to the corner size. Reading
  // the changed source again would give 9 here, not 4.
  EXPECT_EQ(fills_[1].p0, std::pair(0.0f, 4.0f)) << "the stored corner size";
}

TEST_F(TextBoxTest, FillRectBytesPacksRedFirst) {
  ctx().r3 = PairArgument(1, 2);
  ctx().r4 = PairArgument(3, 4);
  // Red, green, blue and alpha come in four separate registers and end up from the highest byte to
  // the lowest.
  ctx().r5 = 0x12;
  ctx().r6 = 0x34;
  ctx().r7 = 0x56;
  ctx().r8 = 0x78;
  ThisImage().Lookup(ctx(), Addr(sym::FillRectBytes))(ctx(), base());
  EXPECT_THAT(fills_, ElementsAre(Fill{{1, 2}, {3, 4}, 0x12345678u}));
}

TEST_F(TextBoxTest, CursorIsAWhiteDiscUnderABlueOne) {
  const uint32_t cursor = HeapAlloc(sizeof(CursorLayer));
  EXPECT_EQ(Call<uint32_t>(sym::CursorLayer_CursorLayer, cursor), cursor);
  EXPECT_EQ(Peek<uint32_t>(cursor), Addr(sym::CursorLayer_vtable));
  EXPECT_EQ(Peek<uint8_t>(cursor + 12), 1);
  CallWithPair(sym::CursorLayer_SetPosition, cursor, 100, 50);
  EXPECT_EQ(Query(sym::CursorLayer_GetPosition, cursor), std::pair(100.0f, 50.0f));
  Call(sym::CursorLayer_Draw, cursor, 0u);
  // The outer disc reaches 8 each way from (100, 50), giving 92..108 by 42..58, and the inner one
  // reaches 6. White has to be drawn first or it would cover the blue.
  EXPECT_THAT(ellipses_, ElementsAre(Fill{{92, 42}, {108, 58}, 0xFFFFFFFFu}, Fill{{94, 44}, {106, 56}, 0x0000FFFFu}));
  Poke<float>(cursor + 88, 2.5f);
  EXPECT_EQ(Call<float>(sym::ReadFloatAt88, cursor), 2.5f);
}

TEST_F(TextBoxTest, LayerValuesGoToTheFrameAndTheLabel) {
  const uint32_t box = NewBox("W", 1.0f);
  Poke<float>(Frame(box) + 72, 1.25f);
  // The getter answers from the frame, while the value set next is looked for in the label's font,
  // so a set followed by a get is no round trip to rely on.
  EXPECT_EQ(Call<float>(sym::TextBox_GetLayerValue, box), 1.25f);
  Call(sym::TextBox_SetLayerValue, box, 0.5);
  EXPECT_EQ(PeekFloat(FontOf(box) + 4), 0.5f) << "the label's slot 9";
  const uint32_t layer = NewProbe(5);
  // Two separate float registers go in, and the layer's virtual slot 4 must be called with both
  // packed into one pair argument.
  ctx().f1 = 3.0;
  ctx().f2 = 4.0;
  ctx().r3 = layer;
  ThisImage().Lookup(ctx(), Addr(sym::Layer_SetPositionXY))(ctx(), base());
  ASSERT_EQ(SlotsCalledOn(layer), std::vector<int>{4});
  EXPECT_EQ(PairOf(calls().back().r[1]), std::pair(3.0f, 4.0f));
}

TEST_F(TextBoxTest, BoxWithoutRoomForItsFontKeepsAnEmptyFrame) {
  const uint32_t box = HeapAlloc(sizeof(TextBox));
  {
    // The braces end this object's lifetime right after construction, before the checks below make
    // allocations of their own.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::TextBox_TextBox, box, NewString("W"), 1.0);
  }
  EXPECT_EQ(Label(box), 0u);
  ASSERT_NE(Frame(box), 0u);
  EXPECT_EQ(ListChildren(box + 44), std::vector<uint32_t>{Frame(box)});
  EXPECT_EQ(PeekVec(box + 72), std::pair(0.0f, 0.0f));
  // With a null label the position must still reach the frame, and the rectangle query must answer
  // with zeros, not follow the pointer.
  CallWithPair(sym::TextBox_SetPosition, box, 5, 6);
  EXPECT_EQ(Query(sym::TextBox_GetPosition, box), std::pair(5.0f, 6.0f));
  EXPECT_EQ(Query(sym::TextBox_GetRect, box), std::pair(0.0f, 0.0f));
  // The argument 1 asks for the memory to be freed as well, and destruction has to cope with the
  // missing label.
  Call(sym::TaskGroup_DeletingDestructor, box, 1u);
  EXPECT_FALSE(IsLiveBlock(box));
}

}  // namespace
}  // namespace orvane::main_image
