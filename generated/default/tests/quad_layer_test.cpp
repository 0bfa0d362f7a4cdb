/*
 * Runs the quad layer's draw on items laid out by hand in image memory and checks the records that
 * reach the drawer. The fixture links a draw context to a drawer and replaces the draw call, the
 * stencil call and the sort predicate with host routines. A test fills the layer's item list, and
 * the modifier list if it needs one, then draws once and reads the recorded quads. Lists have to
 * be filled before each draw, because drawing empties the item list while the modifiers stay.
 * Surface words serve as item identities, so the order of drawing can be read back from the
 * records.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/quad_layer.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
// Planted at drawer + 8 and expected back as the first argument of the stencil call.
constexpr uint32_t kDrawerDevice = 0x5000;

// What one DrawQuads call received.
struct Drawn {
  uint32_t surface;
  uint32_t blend;
  float source[4];  // width, height, x, y
  float x[4];
  float y[4];
  uint32_t colour[4];
};

// A modifier's call: the corner it saw and the colour it was given.
struct Recoloured {
  float x;
  float y;
  uint32_t colour;
};

// The fields of a quad item a test sets; the rest are zero.
struct ItemSpec {
  float key1 = 0;
  float key2 = 0;
  // blend is for the first draw; second selects whether a second draw follows and how tint enters
  // its colours.
  uint32_t blend = 0;
  uint32_t second = 0;
  uint32_t tint = 0;
  float px = 0, py = 0;
  float sx = 0, sy = 0, sw = 0, sh = 0;
  float ox = 0, oy = 0;
  // These defaults are the unit axes: a step along the width moves x alone and a step along the
  // height moves y alone.
  float ax = 1, bx = 0, ay = 0, by = 1;
  uint32_t colour[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
};

// Owns one layer and one drawer per test, with logs of what the layer sent out. The predicate is
// replaced too, so the drawing order depends on the layer's sort and on the comparison written
// here.
class QuadLayerTest : public MainImageTest {
 protected:
  QuadLayerTest() {
    const uint32_t dc = Alloc(sizeof(DrawContext));
    drawer_ = Alloc(sizeof(DrawTarget));
    Poke<uint32_t>(drawer_ + 8, kDrawerDevice);
    Poke<uint32_t>(dc + offsetof(DrawContext, draw_target), drawer_);
    Poke<uint32_t>(Addr(sym::DrawContextPointer), dc);
    // With 1 here, the near sides of a quad lie at parameter 1 instead of 0; tests that want
    // ordinary corners call SetK(0) before drawing.
    SetK(1.0f);
    layer_ = Alloc(sizeof(QuadLayer));

    RegisterRoutine(ThisImage(), sym::DrawQuads, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), drawer_);
      const auto q = uint32_t(ctx.r4);
      // The record starts with two words and four source floats. Four vertices of 12 bytes follow
      // from byte 24, each x, y, colour, so vertex 3 has its colour at 32 + 36 = 68.
      Drawn d{Peek<uint32_t>(q), Peek<uint32_t>(q + 4), {}, {}, {}, {}};
      for (uint32_t i = 0; i < 4; ++i) {
        d.source[i] = Peek<float>(q + 8 + 4 * i);
        d.x[i] = Peek<float>(q + 24 + 12 * i);
        d.y[i] = Peek<float>(q + 28 + 12 * i);
        d.colour[i] = Peek<uint32_t>(q + 32 + 12 * i);
      }
      drawn_.push_back(d);
    });
    RegisterRoutine(ThisImage(), sym::D3DDevice_SetRenderState_StencilEnable, [this](PPCContext& ctx, uint8_t*) {
      stencil_.push_back({uint32_t(ctx.r3), uint32_t(ctx.r4)});
    });
    // The game's predicate: the larger first key, then the smaller second
    // key; every comparison with a key that is not a number is false.
    RegisterRoutine(ThisImage(), sym::QuadItemDrawsBefore, [this](PPCContext& ctx, uint8_t*) {
      const auto a = uint32_t(ctx.r3), b = uint32_t(ctx.r4);
      const float a1 = Peek<float>(a), b1 = Peek<float>(b);
      // The first key is at offset 0 and the second at 24, matching what Item writes. With a NaN
      // first key both a1 > b1 and a1 == b1 are false in either direction, so neither item
      // precedes the other.
      ctx.r3 = a1 > b1 || (a1 == b1 && Peek<float>(a + 24) < Peek<float>(b + 24));
    });
  }

  void SetK(float k) { Poke<float>(Addr(sym::ZeroFloat), k); }

  // A vector of `count` words at `at` in the layer, with room for one more.
  void SetVector(uint32_t at, const std::vector<uint32_t>& words) {
    // The three pointers are the first word, the end of the used words and the end of the storage.
    // Three words stored at S give S, S + 12 and S + 20. An empty list still gets storage, with
    // the first two pointers equal.
    const uint32_t storage = Alloc(static_cast<uint32_t>(words.size()) * 4 + 8);
    for (size_t i = 0; i < words.size(); ++i) Poke<uint32_t>(storage + uint32_t(i) * 4, words[i]);
    Poke<uint32_t>(at + 12, storage);
    Poke<uint32_t>(at + 16, storage + static_cast<uint32_t>(words.size()) * 4);
    Poke<uint32_t>(at + 20, storage + static_cast<uint32_t>(words.size()) * 4 + 8);
  }

  // An item with its own texture resource, whose surface word is `surface`.
  uint32_t Item(const ItemSpec& s, uint32_t surface = 0x7000) {
    // Each item gets a texture of its own, so a distinct surface argument identifies the item in
    // the drawn records.
    const uint32_t item = Alloc(sizeof(QuadItem));
    const uint32_t texture = Alloc(20);
    Poke<uint32_t>(texture + 16, surface);
    // The order of this array is the layout: source x, y, width, height, then the origin, then the
    // axes as ax, bx, ay, by. Ten floats from byte 32 end at 72, where the corner colours start.
    const float floats[] = {s.sx, s.sy, s.sw, s.sh, s.ox, s.oy, s.ax, s.bx, s.ay, s.by};
    Poke<float>(item, s.key1);
    Poke<uint32_t>(item + 4, s.blend);
    Poke<uint32_t>(item + 8, s.second);
    Poke<uint32_t>(item + 12, s.tint);
    Poke<float>(item + 16, s.px);
    Poke<float>(item + 20, s.py);
    Poke<float>(item + 24, s.key2);
    Poke<uint32_t>(item + 28, texture);
    for (uint32_t i = 0; i < 10; ++i) Poke<float>(item + 32 + 4 * i, floats[i]);
    for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(item + 72 + 4 * i, s.colour[i]);
    return item;
  }

  // Replaces the whole list, so all items of one draw have to be passed together.
  void Submit(const std::vector<uint32_t>& items) { SetVector(layer_ + 64, items); }

  // Modifiers whose Apply adds `step` to the colour and logs what it saw.
  void AddModifiers(const std::vector<uint32_t>& steps) {
    // An entry is two words with the modifier in the second. The list in the layer is replaced on
    // each call, but modifiers_ keeps growing, so logs of earlier calls keep their indices.
    std::vector<uint32_t> entries;
    for (uint32_t step : steps) {
      const uint32_t modifier = NewProbe(2);
      // The index is captured by value because modifiers_ may move its elements as it grows; a
      // reference to one log could dangle.
      OnSlot(modifier, 1, [this, step, index = modifiers_.size()](PPCContext& ctx, uint8_t*) {
        // The corner comes packed in one 64-bit register, x in the high word and y in the low
        // word, and is unpacked by bits, not by numeric conversion.
        const auto pair = ctx.r4;
        modifiers_[index].push_back({std::bit_cast<float>(uint32_t(pair >> 32)), std::bit_cast<float>(uint32_t(pair)),
                                     uint32_t(ctx.r5)});
        ctx.r3 = uint32_t(ctx.r5 + step);
      });
      modifiers_.emplace_back();
      // A marker fills the first word, so a call made through the wrong half of the entry would
      // not reach a probe.
      entries.push_back(0xDEAD0000 + step);
      entries.push_back(modifier);
    }
    SetVector(layer_ + 40, entries);
  }

  void Draw() { Call(sym::QuadLayer_Draw, layer_); }

  std::vector<uint32_t> DrawnSurfaces() {
    std::vector<uint32_t> surfaces;
    for (const Drawn& d : drawn_) surfaces.push_back(d.surface);
    return surfaces;
  }

  uint32_t drawer_ = 0;
  uint32_t layer_ = 0;
  std::vector<Drawn> drawn_;
  std::vector<std::pair<uint32_t, uint32_t>> stencil_;
  // One log per modifier, in the order they were made.
  std::vector<std::vector<Recoloured>> modifiers_;
};

struct CornerCase {
  std::string name;
  float k;
  ItemSpec item;
  float x[4];
  float y[4];
};

class QuadCorners : public QuadLayerTest, public ::testing::WithParamInterface<CornerCase> {};

// With u running from k to the width and v from k to the height, a corner is x = px + ax(u - ox) +
// bx(v - oy) and y = py + ay(u - ox) + by(v - oy). The corners come as (k, k), (width, k), (width,
// height), (k, height).
TEST_P(QuadCorners, FollowThePositionTheAxesAndTheOrigin) {
  const CornerCase& p = GetParam();
  SetK(p.k);
  Submit({Item(p.item)});
  Draw();
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_THAT(drawn_[0].x, ElementsAreArray(p.x));
  EXPECT_THAT(drawn_[0].y, ElementsAreArray(p.y));
}

ItemSpec Axes(float px, float py, float ax, float bx, float ay, float by, float sw = 0, float sh = 0, float ox = 0,
              float oy = 0) {
  ItemSpec s;
  s.px = px, s.py = py, s.ax = ax, s.bx = bx, s.ay = ay, s.by = by, s.sw = sw, s.sh = sh, s.ox = ox, s.oy = oy;
  return s;
}

// In the first case k is 1 and the size is 0, so u is 1, 0, 0, 1 and x is 100 + 2u = 102, 100,
// 100, 102. An origin of 0.25 takes 2 x 0.25 = 0.5 off each x. In the turned case corner (4, 2)
// lands at x = -2, y = 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuadCorners,
    ::testing::Values(
        CornerCase{"UnitParametersOnTheSidesOfAZeroSizedQuad", 1, Axes(100, 200, 2, 0, 0, 3),
                   {102, 100, 100, 102}, {203, 203, 200, 200}},
        CornerCase{"OriginMovesEveryCorner", 1, Axes(100, 200, 2, 0, 0, 3, 0, 0, 0.25f),
                   {101.5f, 99.5f, 99.5f, 101.5f}, {203, 203, 200, 200}},
        CornerCase{"SizeGivesTheFarSides", 0, Axes(10, 20, 1, 0, 0, 1, 64, 32), {10, 74, 74, 10}, {20, 20, 52, 52}},
        CornerCase{"AxesTurnTheQuad", 0, Axes(0, 0, 0, -1, 1, 0, 4, 2), {0, 0, -2, -2}, {0, 4, 4, 0}}),
    [](const auto& info) { return info.param.name; });

TEST_F(QuadLayerTest, TheRecordCarriesTheSurfaceSourceAndBlend) {
  std::vector<uint32_t> items;
  for (uint32_t blend : {0u, 1u, 2u, 3u, 8u}) {
    ItemSpec s;
    s.key1 = -float(blend);  // draws in this order
    s.blend = blend;
    s.sx = 1, s.sy = 2, s.sw = 3, s.sh = 4;
    items.push_back(Item(s, 0x7000 + blend));
  }
  Submit(items);
  Draw();
  ASSERT_EQ(drawn_.size(), 5u);
  // Blends 0, 1 and 2 pass through unchanged; 3 and 8 both become 0.
  const uint32_t blends[] = {0, 1, 2, 0, 0};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(drawn_[i].surface, 0x7000 + (i < 4 ? i : 8));
    EXPECT_EQ(drawn_[i].blend, blends[i]) << i;
    // The record holds width and height before x and y, the reverse of the item's order.
    EXPECT_THAT(drawn_[i].source, ElementsAre(3, 4, 1, 2));
  }
}

struct OrderCase {
  std::string name;
  std::vector<std::pair<float, float>> keys;  // key1, key2 in submission order
  std::vector<uint32_t> order;                // submission indices in drawing order
};

class QuadOrder : public QuadLayerTest, public ::testing::WithParamInterface<OrderCase> {};

// Surfaces are numbered by submission index, so comparing the whole list catches a lost or
// repeated item as well as a wrong order.
TEST_P(QuadOrder, IsTheStableSortOfTheKeysAndDrawsEachItemOnce) {
  const OrderCase& p = GetParam();
  std::vector<uint32_t> items;
  for (size_t i = 0; i < p.keys.size(); ++i) {
    ItemSpec s;
    s.key1 = p.keys[i].first;
    s.key2 = p.keys[i].second;
    items.push_back(Item(s, 0x7000 + uint32_t(i)));
  }
  Submit(items);
  Draw();
  std::vector<uint32_t> expected;
  for (uint32_t i : p.order) expected.push_back(0x7000 + i);
  EXPECT_EQ(DrawnSurfaces(), expected);
}

// NotANumberAmongOthers follows from merging runs of one, two and four, where the right run goes
// first only if the predicate says so. Keys 1, 2, NaN, 4, 3 become the pairs 2, 1 and NaN, 4.
// These merge to 2, 1, NaN, 4, because NaN holds back the 4 behind it. The single 3 then precedes
// the 2, giving 3, 2, 1, NaN, 4, or indices 4, 1, 0, 2, 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuadOrder,
    ::testing::Values(OrderCase{"EqualKeysInSubmissionOrder", {{1, 1}, {1, 1}, {1, 1}}, {0, 1, 2}},
                      OrderCase{"LargerFirstKeyFirst", {{2, 0}, {3, 0}}, {1, 0}},
                      OrderCase{"EqualFirstKeySmallerSecondKeyFirst", {{2, 5}, {2, 1}}, {1, 0}},
                      OrderCase{"Mixed", {{1, 2}, {3, 0}, {1, 1}, {3, 0}, {2, 9}}, {1, 3, 4, 2, 0}},
                      // A key that is not a number is neither before nor after any
                      // other: the order is the merge's, and no item is lost or
                      // drawn twice.
                      OrderCase{"NotANumberFirstKey", {{1, 0}, {kNotANumber, 0}, {3, 0}}, {2, 0, 1}},
                      OrderCase{"NotANumberAmongOthers", {{1, 0}, {2, 0}, {kNotANumber, 0}, {4, 0}, {3, 0}}, {4, 1, 0, 2, 3}},
                      OrderCase{"NotANumberSecondKeys", {{2, kNotANumber}, {2, 1}, {2, kNotANumber}, {2, 0}}, {0, 1, 2, 3}},
                      OrderCase{"OnlyNotANumbers", {{kNotANumber, 0}, {kNotANumber, kNotANumber}, {kNotANumber, 1}}, {0, 1, 2}}),
    [](const auto& info) { return info.param.name; });

struct SecondPassCase {
  std::string name;
  uint32_t mode;
  uint32_t colour;
  uint32_t tint;
  std::optional<uint32_t> blend;   // of the second draw, none without one
  uint32_t vertex_colour;          // of the second draw's corners
};

class SecondPass : public QuadLayerTest, public ::testing::WithParamInterface<SecondPassCase> {};

// The first draw must ignore mode and tint entirely. The second repeats its geometry and source
// and differs only in blend and colour.
TEST_P(SecondPass, RedrawsWithItsBlendAndTintedColours) {
  const SecondPassCase& p = GetParam();
  ItemSpec s;
  s.blend = 1;
  s.second = p.mode;
  s.tint = p.tint;
  for (uint32_t& colour : s.colour) colour = p.colour;
  Submit({Item(s)});
  Draw();
  ASSERT_EQ(drawn_.size(), p.blend ? 2u : 1u);
  EXPECT_EQ(drawn_[0].blend, 1u);
  // Items keep the fourth colour byte lowest and the drawer wants it highest, so the word is
  // rotated right by eight bits: 0x11223344 becomes 0x44112233.
  EXPECT_THAT(drawn_[0].colour, ::testing::Each(p.colour >> 8 | p.colour << 24));
  if (!p.blend) return;
  EXPECT_EQ(drawn_[1].blend, *p.blend);
  EXPECT_THAT(drawn_[1].colour, ::testing::Each(p.vertex_colour));
  EXPECT_THAT(drawn_[1].x, ElementsAreArray(drawn_[0].x));
  EXPECT_THAT(drawn_[1].source, ElementsAreArray(drawn_[0].source));
}

// FlatTint replaces the colour with the tint, while modes 2 and 3 multiply byte by byte and divide
// by 255. In ProductRoundsDown 0x80 x 0x80 is 16384, and 16384 / 255 = 64.25 gives 0x40. 0x02 x
// 0x80 is 256 and gives 1. The product 0x40FF0101 is then rotated to 0x0140FF01.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondPass,
    ::testing::Values(SecondPassCase{"None", 0, 0x11223344, 0x55667788, std::nullopt, 0},
                      SecondPassCase{"FlatTint", 1, 0x11223344, 0x55667788, 8, 0x88556677},
                      SecondPassCase{"HalfTint", 2, 0xFFFFFFFF, 0x7F7F7F7F, 9, 0x7F7F7F7F},
                      SecondPassCase{"FullTintKeepsTheColour", 3, 0x11223344, 0xFFFFFFFF, 10, 0x44112233},
                      SecondPassCase{"ProductRoundsDown", 2, 0x80FF0102, 0x80FFFF80, 9, 0x0140FF01},
                      SecondPassCase{"OtherModesDrawOnce", 4, 0x11223344, 0x55667788, std::nullopt, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(QuadLayerTest, ModifiersSeeEachCornerInOrderAndChainTheirColours) {
  AddModifiers({1, 0x100});
  ItemSpec s = Axes(10, 20, 1, 0, 0, 1, 4, 2);
  s.second = 2;
  s.tint = 0xFFFFFFFF;
  for (uint32_t i = 0; i < 4; ++i) s.colour[i] = 0x10203040 + i;
  SetK(0);
  Submit({Item(s)});
  Draw();

  const float xs[4] = {10, 14, 14, 10}, ys[4] = {20, 20, 22, 22};
  // Four calls for two draws: the modifiers run once per corner, not once per pass, and the second
  // pass reuses their results.
  ASSERT_EQ(modifiers_[0].size(), 4u);
  ASSERT_EQ(modifiers_[1].size(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(modifiers_[0][i].x, xs[i]);
    EXPECT_EQ(modifiers_[0][i].y, ys[i]);
    EXPECT_EQ(modifiers_[0][i].colour, 0x10203040 + i);
    EXPECT_EQ(modifiers_[1][i].x, xs[i]);
    EXPECT_EQ(modifiers_[1][i].colour, 0x10203041 + i) << "the second gets the first's result";
    const uint32_t final_colour = 0x10203141 + i;
    EXPECT_EQ(drawn_[0].colour[i], final_colour >> 8 | final_colour << 24);
    EXPECT_EQ(drawn_[1].colour[i], drawn_[0].colour[i]) << "the second pass tints the modified colour";
  }

  // Through its own entry, the same chain for one colour.
  EXPECT_EQ(Call<uint32_t>(sym::QuadLayer_ApplyColourModifiers, layer_, ByValue<Vec2>{}, uint32_t{5}), 0x106u);
  // With no modifiers the colour comes back unchanged; with the two above, 5 + 1 + 0x100 gave
  // 0x106.
  SetVector(layer_ + 40, {});
  EXPECT_EQ(Call<uint32_t>(sym::QuadLayer_ApplyColourModifiers, layer_, ByValue<Vec2>{}, uint32_t{5}), 5u);
}

TEST_F(QuadLayerTest, EveryDrawEndsWithTheStencilTestOffAndBothListsEmpty) {
  // The empty draw matters as well: the stencil test must be turned off and the lists cleared even
  // when there is nothing to draw.
  for (bool with_items : {false, true}) {
    SCOPED_TRACE(with_items);
    drawn_.clear();
    stencil_.clear();
    Submit(with_items ? std::vector<uint32_t>{Item({}), Item({})} : std::vector<uint32_t>{});
    // These words are plain numbers, not addresses, so the draw has to empty this list without
    // following its entries.
    SetVector(layer_ + 88, {1, 2, 3});
    AddModifiers({1});
    const uint32_t modifiers_last = Peek<uint32_t>(layer_ + 56);
    Draw();
    EXPECT_EQ(drawn_.size(), with_items ? 2u : 0u);
    // Exactly one stencil call is accepted per draw, with the drawer's device and the value 0.
    EXPECT_THAT(stencil_, ElementsAre(std::pair<uint32_t, uint32_t>{kDrawerDevice, 0}));
    // Emptied means that the end pointer is back at the first word; the storage itself is not
    // checked.
    EXPECT_EQ(Peek<uint32_t>(layer_ + 80), Peek<uint32_t>(layer_ + 76)) << "item list emptied";
    EXPECT_EQ(Peek<uint32_t>(layer_ + 104), Peek<uint32_t>(layer_ + 100)) << "second list emptied";
    EXPECT_EQ(Peek<uint32_t>(layer_ + 56), modifiers_last) << "modifiers kept";
  }
}

}  // namespace
}  // namespace orvane::main_image
