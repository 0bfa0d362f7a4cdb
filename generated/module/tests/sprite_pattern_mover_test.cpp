// The scripted sprite-pattern mover: its set-up around the script's first
// step (and leaving when the heap is full), the course its script frames
// give, its movement and removal bound, and its pattern drawn plain and
// mirrored, per build where the game block's words move.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/layer_riders_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kMoverPosX = 0, kMoverPosY = 4, kMoverLayer = 8, kMoverPattern = 12, kMoverHeading = 16, kMoverSpeed = 20;

class PatternMoverTest : public LayerRiderTest {
 protected:
  explicit PatternMoverTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LayerRiderTest(build) {
    // The script's first step writes its two register words (the high
    // halves are not the mover's) and notes what the init had set by then.
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      const auto o = static_cast<uint32_t>(c.r3);
      at_script_.push_back({Peek<uint32_t>(o + 76), Peek<uint32_t>(o + 96), Peek<uint32_t>(o + 80),
                            Peek<uint32_t>(o + 2304) ? Peek<uint32_t>(Peek<uint32_t>(o + 2304) + 12) : 0});
      Poke<uint32_t>(o + 132, 0xABCD0000 | pattern_);
      Poke<uint32_t>(o + 136, 0x12340000 | mirrored_);
      c.r3 = 1;
    });
  }

  struct ScriptView {
    uint32_t event_routine, running, word_80, pattern_word;
  };

  void Init() {
    Poke<uint32_t>(object_ + 80, 0x77);
    RunInit(sym::Unit29_102_Init);
  }
  uint32_t Event(uint32_t value, uint32_t flags) {
    return Call<uint32_t>(sym::Unit29_102_AnimEvent, 0u, value, flags, 0u, object_);
  }
  // A pattern row `row` of `count` sprites from `first_id` with its offset pairs.
  void SetPattern(uint32_t row, int32_t count, uint32_t first_id, const std::vector<int8_t>& pairs) {
    const uint32_t offsets = Alloc(static_cast<uint32_t>(pairs.size()) + 2);
    for (size_t i = 0; i < pairs.size(); ++i) Poke<int8_t>(offsets + static_cast<uint32_t>(i), pairs[i]);
    const uint32_t r = Addr(sym::PatternMoverPatterns) + 12 * row;
    Poke<uint32_t>(r, offsets);
    Poke<uint32_t>(r + 4, static_cast<uint32_t>(count));
    Poke<uint32_t>(r + 8, first_id);
  }

  uint16_t pattern_ = 3, mirrored_ = 0;
  std::vector<ScriptView> at_script_;
};

TEST_F(PatternMoverTest, InitRunsTheScriptsFirstStepBeforeTakingItsPattern) {
  Spawn(30 * kPx, 260 * kPx + 7, 4);
  mirrored_ = 1;
  Init();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 24u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(Slot(168), 10u);
  EXPECT_EQ(WorkInt(kMoverPosX), 30 * kPx);
  EXPECT_EQ(WorkInt(kMoverPosY), 260 * kPx + 7);
  EXPECT_EQ(WorkWord(kMoverLayer), 3u);
  // The low halves of the register words, taken after the script ran.
  EXPECT_EQ(WorkWord(kMoverPattern), 0x00030001u);
  EXPECT_EQ(WorkWord(kMoverHeading), 0u);
  EXPECT_EQ(WorkWord(kMoverSpeed), 0u);
  ASSERT_EQ(at_script_.size(), 1u);
  EXPECT_EQ(CallsOf(sym::ScriptInterpreter)[0].r[0], object_);
  EXPECT_EQ(at_script_[0].event_routine, Addr(sym::Unit29_102_AnimEvent));
  EXPECT_EQ(at_script_[0].running, 1u);
  EXPECT_EQ(at_script_[0].word_80, 0u);
  EXPECT_EQ(at_script_[0].pattern_word, 0u);  // not yet taken
  EXPECT_EQ(Slot(64), Addr(sym::Unit29_102_Update));
  EXPECT_EQ(Slot(68), Addr(sym::Unit29_102_Draw));
  EXPECT_EQ(Slot(84), Addr(sym::EmptyRoutinePatternMover));
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  EXPECT_EQ(Enlisted(), 0u);
}

TEST_F(PatternMoverTest, FullHeapEnlistsTheMoverWithoutStartingItsScript) {
  FillHeap();
  Init();
  EXPECT_EQ(work_, 0u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_TRUE(at_script_.empty());
  EXPECT_EQ(Slot(76), 0u);
  EXPECT_EQ(Slot(80), 0x77u);
  EXPECT_EQ(Slot(168), 0u);
}

TEST_F(PatternMoverTest, ScriptFramesGiveTheCourse) {
  Init();
  struct Row {
    uint32_t value, flags;
    int32_t speed;
  };
  const Row rows[] = {
      {9, 511, 9},               // below 512: the speed holds
      {9, 512, 0},               // the flag of a flagged frame stops the mover
      {9, 0x80000005, 9},        // signed: a negative word counts as below 512
      {0xFFFFFFFE, 130, -2},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Event(r.value, r.flags), 1u) << r.flags;
    EXPECT_EQ(WorkWord(kMoverHeading), r.flags);
    EXPECT_EQ(WorkInt(kMoverSpeed), r.speed) << r.flags;
  }
}

TEST_F(PatternMoverTest, MovesAlongItsHeadingWithTheScrollAndLeavesAtTheTop) {
  struct Row {
    uint32_t heading;
    int32_t speed;
    bool paused;
    int32_t start_y;    // 16.16
    int32_t dx, dy;     // expected movement, 16.16
    bool leaves;
  };
  // Layer 2's drift is 3 px, the object's layer (index 0) shifts y by 1 px.
  const Row rows[] = {
      {0, 2, false, 0, 3 * kPx, 2 * 4096 - kPx, false},          // along +y
      {0x80000080, 2, false, 0, 2 * 4096 + 3 * kPx, -kPx, false},  // only the low 9 bits count
      {256, 1, true, 0, 0, -4096 - kPx, false},                   // paused: no drift
      {0, 0, false, -79 * kPx, 3 * kPx, -kPx, true},              // -80.0 exactly leaves
      {0, 0, false, -79 * kPx + 1, 3 * kPx, -kPx, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.heading);
    Spawn(50 * kPx, r.start_y, 0);
    Init();
    Event(static_cast<uint32_t>(r.speed), r.heading);
    SetLayer(0, 100 * kPx, 100 * kPx, kPx);  // only its y shift is read
    SetLayer(2, 3 * kPx, 100 * kPx, 100 * kPx);
    SetPaused(r.paused);
    const size_t before = Enlisted();
    Call(sym::Unit29_102_Update, object_);
    EXPECT_EQ(WorkInt(kMoverPosX), 50 * kPx + r.dx);
    EXPECT_EQ(WorkInt(kMoverPosY), r.start_y + r.dy);
    EXPECT_EQ(Enlisted() - before, r.leaves ? 1u : 0u);
    SetPaused(false);
  }
}

class PatternMoverDrawTest : public PatternMoverTest {
 protected:
  void Place(uint16_t pattern, uint16_t mirrored) {
    pattern_ = pattern;
    mirrored_ = mirrored;
    Spawn(0, 0, 2);
    Init();
    SetWorkWord(kMoverPosX, static_cast<uint32_t>(60 * kPx));
    SetWorkWord(kMoverPosY, static_cast<uint32_t>(70 * kPx));
    SetView(-5 * kPx / 2, kPx);  // truncated: -2 px and 1 px
    Poke<uint32_t>(object_ + 168, 10);
    Poke<uint32_t>(object_ + 184, 3);
  }
  static constexpr int32_t kSx = 62 * kPx, kSy = 69 * kPx;
};

TEST_F(PatternMoverDrawTest, DrawsThePatternRowWithSignedOffsets) {
  SetPattern(5, 3, 700, {0, 0, -128, 127, 10, -3});
  Place(5, 0);
  Call(sym::Unit29_102_Draw, object_);
  const int32_t expected[3][2] = {{0, 0}, {-128, 127}, {10, -3}};
  ASSERT_EQ(drawn_.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    const DrawnSprite& s = drawn_[i];
    EXPECT_EQ(s.id, 700 + i);
    EXPECT_EQ(s.x, kSx + expected[i][0] * kPx);
    EXPECT_EQ(s.y, kSy + expected[i][1] * kPx);
    EXPECT_EQ(s.layer, 13u);
    EXPECT_EQ(Header(s), kEntryHeader);
    EXPECT_EQ(SpriteX(s), s.x);
    EXPECT_EQ(SpriteY(s), s.y);
  }
}

TEST_F(PatternMoverDrawTest, MirroredPatternTurnsTheXOffsetsAndHangsFromTheBottomLeft) {
  SetPattern(1, 2, 40, {-128, 5, 12, -7});
  Place(1, 0x100);  // any non-zero half mirrors
  Call(sym::Unit29_102_Draw, object_);
  const int32_t expected[2][2] = {{128, 5}, {-12, -7}};
  ASSERT_EQ(drawn_.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const DrawnSprite& s = drawn_[i];
    EXPECT_EQ(s.x, kSx + expected[i][0] * kPx);
    EXPECT_EQ(s.y, kSy + expected[i][1] * kPx);
    EXPECT_EQ(Header(s), kEntryHeader | 0x04000000u);
    EXPECT_EQ(SpriteX(s), s.x);
    EXPECT_EQ(SpriteY(s), s.y - kSpriteHeight);
  }
}

TEST_F(PatternMoverDrawTest, RowsWithoutSpritesDrawNothing) {
  for (int32_t count : {0, -1, static_cast<int32_t>(0x80000000)}) {
    drawn_.clear();
    SetPattern(2, count, 40, {1, 1});
    Place(2, 0);
    Call(sym::Unit29_102_Draw, object_);
    EXPECT_TRUE(drawn_.empty()) << count;
  }
}

TEST_F(PatternMoverDrawTest, FullSpriteListStillTriesEverySprite) {
  SetPattern(0, 3, 40, {1, 1, 2, 2, 3, 3});
  Place(0, 1);
  draw_fails_ = true;
  Call(sym::Unit29_102_Draw, object_);
  EXPECT_EQ(drawn_.size(), 3u);
}

class PatternMoverBuilds : public PatternMoverTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PatternMoverBuilds() : PatternMoverTest(*GetParam()) {}
};

// Layer 2's drift, the layer displacement and the view origin lie 4 bytes
// lower outside the first character's modules.
TEST_P(PatternMoverBuilds, ReadsTheLayerAndViewWordsOfTheBuild) {
  Spawn(0, 100 * kPx, 1);
  Init();
  SetLayer(0, 0, 0, 2 * kPx);
  SetLayer(2, 5 * kPx, 0, 0);
  Call(sym::Unit29_102_Update, object_);
  EXPECT_EQ(WorkInt(kMoverPosX), 5 * kPx);
  EXPECT_EQ(WorkInt(kMoverPosY), 98 * kPx);
  SetPattern(3, 1, 40, {0, 0});
  SetView(kPx, 2 * kPx);
  Call(sym::Unit29_102_Draw, object_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].x, 4 * kPx);
  EXPECT_EQ(drawn_[0].y, 96 * kPx);
}

INSTANTIATE_TEST_SUITE_P(Builds, PatternMoverBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
