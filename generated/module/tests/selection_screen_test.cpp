#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Work-area offsets of the burst and spark pools.
constexpr uint32_t kBursts = 3436, kSparks = 4460;
// The blend word of a draw item with its level bits empty; a level goes in from bit 8 up, so level
// 20 gives 0x02211400.
constexpr uint32_t kBlendA = 0x02210000;
constexpr uint32_t kBlendCount = 9;  // word of FrameTallies
constexpr int32_t kUnit = 0x10000;

// The first four fields are the arguments of the sprite call; header is the first word of the draw
// item it returned, or 0 when the drawer refused.
struct Draw {
  uint32_t id;
  int32_t x, y;
  uint32_t layer, header;
  bool operator==(const Draw&) const = default;
};

// One pool record as its eight words in memory order, +0 to +28. Put and Get depend on this order.
struct Effect {
  uint32_t phase, kind;
  int32_t level, speed;
  uint32_t angle;
  int32_t x, y, delay;
  bool operator==(const Effect&) const = default;
};

// The selection screen's work area with a sine table whose entry a is a (so
// s(a) = a, c(a) = (a + 128) mod 512), a row table of two rows, and a
// sprite drawer that hands out a new draw item per sprite unless told to
// refuse.
class SelectionScreenTest : public ModuleTest {
 protected:
  explicit SelectionScreenTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, i, i);
    RegisterRoutine(ThisImage(), sym::CallTableEntryRoutine);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      if (refuse_) {
        ctx.r3 = 0;
        return;
      }
      items_.push_back(Alloc(64));
      ctx.r3 = items_.back();
    });
    for (uint32_t r = 0; r < 2; ++r) {
      const uint32_t ids = Alloc(28), offsets = Alloc(28);
      for (uint32_t n = 0; n < 7; ++n) {
        Poke<uint32_t>(ids + 4 * n, 6000 + 10 * r + n);
        Poke<int16_t>(offsets + 4 * n, static_cast<int16_t>(n + 1));
        // The sum is unsigned because r is, so it wraps; the cast to 16 bits brings the negative
        // value back. Row 1, n = 0 gives -11, row 0 gives -1, which lets the label cases tell the
        // rows apart.
        Poke<int16_t>(offsets + 4 * n + 2, static_cast<int16_t>(-static_cast<int>(n) - 1 - 10 * r));
      }
      Poke<uint32_t>(Addr(sym::SelectionRowTable) + 12 * r, ids);
      Poke<uint32_t>(Addr(sym::SelectionRowTable) + 12 * r + 8, offsets);
    }
  }
  uint32_t W() { return Addr(sym::SelectionScreenWork); }
  void Put(uint32_t record, const Effect& e) {
    const uint32_t words[] = {e.phase, e.kind, static_cast<uint32_t>(e.level), static_cast<uint32_t>(e.speed),
                              e.angle, static_cast<uint32_t>(e.x), static_cast<uint32_t>(e.y),
                              static_cast<uint32_t>(e.delay)};
    for (uint32_t i = 0; i < 8; ++i) Poke<uint32_t>(record + 4 * i, words[i]);
  }
  Effect Get(uint32_t record) {
    const auto w = [&](uint32_t i) { return Peek<uint32_t>(record + 4 * i); };
    return {w(0), w(1), static_cast<int32_t>(w(2)), static_cast<int32_t>(w(3)), w(4),
            static_cast<int32_t>(w(5)), static_cast<int32_t>(w(6)), static_cast<int32_t>(w(7))};
  }
  // Headers are read here and not when the sprite call is made, since the step fills them in after
  // the drawer returns. items_ keeps growing across ClearCalls, so with 5 items and 2 recorded
  // calls the pairing starts at item 3.
  std::vector<Draw> Draws() {
    std::vector<Draw> out;
    const auto calls = CallsOf(sym::DrawSpriteById);
    // The items of the recorded calls are the last ones handed out.
    size_t item = items_.size() - (refuse_ ? 0 : calls.size());
    for (const auto& call : calls) {
      const uint32_t header = refuse_ ? 0 : Peek<uint32_t>(items_[item++]);
      out.push_back({static_cast<uint32_t>(call.r[0]), static_cast<int32_t>(call.r[1]),
                     static_cast<int32_t>(call.r[2]), static_cast<uint32_t>(call.r[3]), header});
    }
    return out;
  }
  uint32_t BlendCount() { return WordAt(sym::FrameTallies, kBlendCount); }

  bool refuse_ = false;
  std::vector<uint32_t> items_;
};

TEST_F(SelectionScreenTest, ReleaseEndsBothSubEventsInOrder) {
  struct Case {
    uint32_t key_a, key_b;
  };
  // A key of 0 is handed on as well: ending key 0 does nothing.
  for (const Case& k : {Case{0x1234, 0x5678}, Case{0, 0x5678}, Case{0, 0}}) {
    SCOPED_TRACE(k.key_a);
    ClearCalls();
    Poke<uint32_t>(W(), k.key_a);
    Poke<uint32_t>(W() + 4, k.key_b);
    Call(sym::ReleaseSelectionScreen, 77u, W());
    std::vector<uint32_t> keys;
    for (const auto& call : CallsOf(sym::CallTableEntryRoutine)) keys.push_back(static_cast<uint32_t>(call.r[0]));
    EXPECT_EQ(keys, (std::vector<uint32_t>{k.key_a, k.key_b}));
  }
}

// One frame of one burst; angle 16 moves by (16 x speed, 144 x speed).
TEST_F(SelectionScreenTest, BurstsMoveFadeAndDrawByKind) {
  constexpr int32_t X = 100 * kUnit, Y = 200 * kUnit;
  struct Case {
    const char* name;
    Effect before, after;
    std::vector<Draw> draws;
  };
  // A core loses 8 and is drawn at its old level, while labels and the glow are drawn at their new
  // one. Levels are clamped: 240 rises to 255 and turns the label to phase 2, and 30 falls to 0,
  // not below. A falling label moves by its old speed, 16 x 3 = 48, before the speed drops to 2. A
  // delay of 1 runs out and the burst moves in the same frame.
  const std::vector<Case> cases = {
      {"core drawn before it fades",
       {1, 0, 20, 2, 16, X, Y, 1},
       {1, 0, 12, 2, 16, X + 32, Y + 288, 0},
       {{5732, X + 32, Y + 288, 237, kBlendA | 20 << 8}}},
      {"core's last draw",
       {1, 0, 8, 2, 16, X, Y, 0},
       {0, 0, 0, 2, 16, X + 32, Y + 288, 0},
       {{5732, X + 32, Y + 288, 237, kBlendA | 8 << 8}}},
      {"label rising to full",
       {1, 2, 240, 1, 16, X, Y, 0},
       {2, 2, 255, 1, 16, X + 16, Y + 144, 0},
       {{6010, X + 16 + kUnit, Y + 144 - 11 * kUnit, 237, kBlendA | 255 << 8},
        {6011, X + 16 + 2 * kUnit, Y + 144 - 12 * kUnit, 237, kBlendA | 255 << 8}}},
      {"label falling away, still drawn at 0",
       {2, 1, 30, 3, 16, X, Y, 0},
       {0, 1, 0, 2, 16, X + 48, Y + 432, 0},
       {{6000, X + 48 + kUnit, Y + 432 - kUnit, 237, kBlendA}, {6001, X + 48 + 2 * kUnit, Y + 432 - 2 * kUnit, 237, kBlendA}}},
      {"glow spent, still drawn at 0",
       {1, 5, 10, 1, 16, X, Y, 0},
       {0, 5, 0, 1, 16, X + 16, Y + 144, 0},
       {{5733, X + 16, Y + 144 - 4 * kUnit, 242, kBlendA}}},
      {"kind above 5 stays live, unmoved",
       {1, 7, 10, 1, 16, X, Y, 0},
       {1, 7, 10, 1, 16, X, Y, 0},
       {}},
      {"waiting out its delay",
       {1, 0, 64, 1, 16, X, Y, 3},
       {1, 0, 64, 1, 16, X, Y, 2},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    // Starting from 5 shows that the step adds to the tally and does not overwrite it.
    SetWord(sym::FrameTallies, 5, kBlendCount);
    const uint32_t record = W() + kBursts + 32 * 7;
    Put(record, k.before);
    Call(sym::StepSelectionBursts);
    EXPECT_EQ(Get(record), k.after);
    EXPECT_EQ(Draws(), k.draws);
    EXPECT_EQ(BlendCount(), 5 + k.draws.size());
    // Frees the record; the kind 7 and delayed cases would otherwise stay live.
    Put(record, {});
  }
}

// The two sparks sit in the last and first records of the pool, so the step has to walk all 128.
// At angle 0 the move is (0, 128), and the level drops by 10 before the draw: 25 is drawn as 15.
TEST_F(SelectionScreenTest, SparksOfKind6AloneMoveAndDraw) {
  const uint32_t spark = W() + kSparks + 32 * 127, other = W() + kSparks;
  Put(spark, {1, 6, 25, 1, 0, 0, 0, 0});
  Put(other, {1, 5, 25, 1, 0, 0, 0, 0});
  Call(sym::StepSelectionSparks);
  EXPECT_EQ(Get(spark), (Effect{1, 6, 15, 1, 0, 0, 128, 0}));
  EXPECT_EQ(Get(other), (Effect{1, 5, 25, 1, 0, 0, 0, 0}));
  EXPECT_EQ(Draws(), (std::vector<Draw>{{419, 0, 128, 251, kBlendA | 15 << 8}}));

  // Spent: drawn once more at 0, then free.
  Put(spark, {1, 6, 5, 1, 0, 0, 0, 0});
  ClearCalls();
  Call(sym::StepSelectionSparks);
  EXPECT_EQ(Get(spark).phase, 0u);
  EXPECT_EQ(Draws(), (std::vector<Draw>{{419, 0, 128, 251, kBlendA}}));
  ClearCalls();
  Call(sym::StepSelectionSparks);
  EXPECT_TRUE(Draws().empty());
}

TEST_F(SelectionScreenTest, ARefusedSpriteIsNeitherBlendedNorCounted) {
  refuse_ = true;
  Put(W() + kBursts, {1, 0, 64, 1, 0, 0, 0, 0});
  Put(W() + kSparks, {1, 6, 64, 1, 0, 0, 0, 0});
  Call(sym::StepSelectionBursts);
  Call(sym::StepSelectionSparks);
  EXPECT_EQ(Draws().size(), 2u);
  EXPECT_EQ(BlendCount(), 0u);
  // The burst still fades, from 64 to 56, though nothing was drawn for it.
  EXPECT_EQ(Get(W() + kBursts).level, 56);
}

// The screen's own sprites per library; the spark sprite is the same in all.
struct SelectionSpriteRow {
  const BuildDescriptor* build;
  uint32_t core, glow;
};
const SelectionSpriteRow kSelectionSpriteRows[] = {
    {&kSelaRuzareraBuild, 5732, 5733},   {&kSelaNormalBuild, 5732, 5733},
    {&kTamoRuzareraBuild, 5732, 5733},   {&kTamoNormalBuild, 5732, 5733},
    {&kAmbrelRuzareraBuild, 5748, 5749}, {&kAmbrelNormalBuild, 5748, 5749},
    {&kVostikRuzareraBuild, 5730, 5731}, {&kVostikNormalBuild, 5730, 5731},
};

class SelectionScreenBuildTest : public SelectionScreenTest,
                                 public ::testing::WithParamInterface<SelectionSpriteRow> {
 protected:
  // GetParam is static and googletest sets the parameter before it builds the fixture, so it can
  // be read here although the WithParamInterface base is constructed after SelectionScreenTest.
  SelectionScreenBuildTest() : SelectionScreenTest(*GetParam().build) {}
};

// One record for each sprite the screen draws by a fixed number: core, glow and spark. The
// expected order is that of the two calls, then of the records in the burst pool.
TEST_P(SelectionScreenBuildTest, DrawsTheLibrarysOwnSprites) {
  Put(W() + kBursts, {1, 0, 64, 0, 0, 0, 0, 0});
  Put(W() + kBursts + 32, {1, 5, 64, 0, 0, 0, 0, 0});
  Put(W() + kSparks, {1, 6, 64, 0, 0, 0, 0, 0});
  Call(sym::StepSelectionBursts);
  Call(sym::StepSelectionSparks);
  std::vector<uint32_t> ids;
  for (const Draw& d : Draws()) ids.push_back(d.id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{GetParam().core, GetParam().glow, 419}));
}

// The library string becomes the test's name, so it must be unique among the rows and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryLibrary, SelectionScreenBuildTest, ::testing::ValuesIn(kSelectionSpriteRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
