#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/first_classes_fixture.h"

namespace orvane::module::class_b_ring_test {
namespace {

// Work-area offsets of the ring.
constexpr uint32_t kPoints = 8, kCentreX = 404, kCentreY = 408, kFrame = 412, kOpacity = 428, kDrift = 436,
                   kDriftAngle = 452, kRotation = 456, kBaseAngle = 460, kCount = 464, kVolleyTimer = 468,
                   kVolleyReload = 472, kVolleys = 492, kState = 524;
constexpr uint32_t kStop = 35176, kLinkA = 35180, kLinkB = 35184;

class ClassBTest : public FirstClassesTest {
 protected:
  explicit ClassBTest(const BuildDescriptor& build = kSelaRuzareraBuild) : FirstClassesTest(build) {
    parent_ = Addr(sym::ObjectTable) + 2336;
    parent_work_ = Alloc(35200);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<uint32_t>(object_ + 32, 0x780000);  // centre (120, 160)
    Poke<uint32_t>(object_ + 36, 0xA00000);
    Poke<int32_t>(object_ + 168, 130);
  }
  // A ring with drift angle, rotation word, drift word and point count.
  void InitRing(uint32_t mode, int32_t count, uint8_t player_state = 1, int32_t rotation = 2, int32_t drift = 1) {
    SetMode(mode, player_state);
    Init(sym::UnitBInit,
         {0, static_cast<uint32_t>(rotation), static_cast<uint32_t>(drift), parent_, static_cast<uint32_t>(count)});
  }
  void Update() { Call(sym::UnitBUpdate, object_); }
  size_t Fired(CodeSymbol s) { return CallsOf(s).size(); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }

  uint32_t parent_ = 0, parent_work_ = 0;
};

TEST_F(ClassBTest, SetsUpEachMode) {
  struct Case {
    uint32_t mode;
    uint8_t player_state;
    int32_t volley_timer, volley_reload, volleys, frame, drift, rotation, count;
    uint32_t draws;  // random steps: the inline draw, and the turn's RandomInt in modes 1 and 2
  };
  const Case cases[] = {
      {0, 1, 24, 1, 2, 47, 0, 0, 6, 1},   {1, 1, 10, 3, 30, 88, 12, 4, 6, 2},  // drift (4 - 1) * 4
      {2, 1, 4, 1, 70, 94, 20, 4, 24, 2},                                      // drift (6 - 1) * 4, 24 points
      {2, 0, 4, 2, 70, 94, 20, 1, 24, 2},  // the soft fire: reload 2, a quarter of the rotation
      {3, 1, 0, 0, 0, 47, 1, 2, 6, 1},     // no constants
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode * 10 + k.player_state);
    FreeHeaps();
    SetWord(sym::RandomSeed, kSeed);
    InitRing(k.mode, 6, k.player_state);
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(k.draws));
    EXPECT_EQ(WorkWord(0), parent_work_);
    EXPECT_EQ(WorkWord(4), parent_);
    EXPECT_EQ(W(kVolleyTimer), k.volley_timer);
    EXPECT_EQ(W(kVolleyReload), k.volley_reload);
    EXPECT_EQ(W(kVolleys), k.volleys);
    EXPECT_EQ(W(kFrame), k.frame);
    EXPECT_EQ(W(kDrift), k.drift);
    EXPECT_EQ(W(kRotation), k.rotation);
    EXPECT_EQ(W(kCount), k.count);
    EXPECT_EQ(W(kOpacity), 255);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 211);
    EXPECT_EQ(W(kBaseAngle),
              k.mode == 0 ? static_cast<int32_t>(kAim) : static_cast<int32_t>((SeedAfter(1) >> 16) & 511));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutine));
  }
}

// The point count is held to the 33 points of the table; 0 leaves the ring
// empty.
TEST_F(ClassBTest, PointCountsStayInsideTheTable) {
  struct Case {
    int32_t count, kept;
  };
  for (const Case k : {Case{0, 0}, Case{33, 33}, Case{34, 33}}) {
    SCOPED_TRACE(k.count);
    FreeHeaps();
    ClearCalls();
    drawn_.clear();
    InitRing(0, k.count);
    EXPECT_EQ(W(kCount), k.kept);
    Poke<uint32_t>(work_ + kCentreX, 0x11111111);  // the word after the table
    for (int i = 0; i < 25; ++i) Update();
    EXPECT_EQ(W(kCentreX), 0x11111111);
    EXPECT_EQ(CallsOf(sym::FireEnemyBulletChecked).size(), static_cast<size_t>(k.kept));
    Call(sym::UnitBDraw, object_);
    EXPECT_EQ(drawn_.size(), static_cast<size_t>(k.kept) + 1);
    // The last point sits on the ring at the frame's radius.
    if (k.kept != 0) {
      const int32_t step = 512 / k.kept;
      const int32_t a = W(kBaseAngle) + (k.kept - 1) * step;
      const uint32_t last = work_ + kPoints + 12 * static_cast<uint32_t>(k.kept - 1);
      EXPECT_EQ(Peek<int32_t>(last + 8), a);
      EXPECT_EQ(Peek<int32_t>(last), static_cast<int32_t>(0x11111111u + static_cast<uint32_t>(W(kFrame) * 30) *
                                                                            WordAt(sym::SineTable512, a & 511)));
    }
  }
}

// Mode 0: volleys on the 25th and 27th updates, the last countdown step on
// the 47th, the aimed shot and the removal on the 48th.
TEST_F(ClassBTest, ModeZeroTimeline) {
  InitRing(0, 4, 1, -1);
  std::vector<int> volleys;
  for (int update = 1; update <= 48; ++update) {
    const size_t before = Fired(sym::FireEnemyBulletChecked);
    Update();
    if (Fired(sym::FireEnemyBulletChecked) != before) volleys.push_back(update);
    if (update == 47) {
      EXPECT_EQ(W(kState), 1);
      EXPECT_EQ(W(kOpacity), 128);
      EXPECT_FALSE(Enlisted());
    }
  }
  EXPECT_EQ(volleys, (std::vector<int>{25, 27}));
  const auto checked = CallsOf(sym::FireEnemyBulletChecked);
  EXPECT_EQ(checked[0].r[1], 18u);
  EXPECT_EQ(checked[0].r[6], 3u);
  EXPECT_EQ(static_cast<int32_t>(checked[0].r[4]), 0);
  EXPECT_EQ(W(kDriftAngle), 0);
  const auto shots = CallsOf(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].r[1], 52u);
  EXPECT_EQ(shots[0].r[2], 0x780000u);
  EXPECT_EQ(shots[0].r[5], kAim);
  EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), 1);  // the spawn drift word
  EXPECT_EQ(shots[0].r[6], 7u);                       // a negative rotation word: words 7 and 16
  EXPECT_EQ(shots[0].r[7], 16u);
  EXPECT_TRUE(Enlisted());
}

TEST_F(ClassBTest, SoftFireSlowsTheModeZeroShots) {
  InitRing(0, 2, 0, 5);
  for (int update = 1; update <= 48; ++update) Update();
  EXPECT_EQ(static_cast<int32_t>(CallsOf(sym::FireEnemyBulletChecked)[0].r[4]), -10);
  const auto shots = CallsOf(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), 1 - 15);
  EXPECT_EQ(shots[0].r[6], 2u);  // 4 / 2
  EXPECT_EQ(shots[0].r[7], 8u);  // 4 * 2
}

// Mode 1 fires every fourth update, at most 30 volleys; with the soft fire a
// volley only leaves on frames that are a multiple of 3. Its slow volleys
// carry a zeroed template with the rotation as speed step.
TEST_F(ClassBTest, ModeOneVolleys) {
  for (uint8_t player_state : {1, 0}) {
    SCOPED_TRACE(static_cast<int>(player_state));
    FreeHeaps();
    ClearCalls();
    InitRing(1, 3, player_state, 2, 3);  // the countdown steps every 4th update
    std::vector<int> fired;
    for (int update = 1; update <= 200; ++update) {
      SetWord(sym::StageFrameCounter, static_cast<uint32_t>(update));
      const size_t before = Fired(sym::FireEnemyBulletBasic);
      DirtyStack();
      Update();
      if (Fired(sym::FireEnemyBulletBasic) != before) fired.push_back(update);
    }
    std::vector<int> expected;
    for (int k = 0; k < 30; ++k) {
      const int update = 11 + 4 * k;
      if (player_state != 0 || update % 3 == 0) expected.push_back(update);
    }
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(W(kVolleys), 0);
    const auto basic = CallsOf(sym::FireEnemyBulletBasic);
    ASSERT_FALSE(basic.empty());
    EXPECT_EQ(basic[0].r[1], 69u);
    EXPECT_EQ(basic[0].r[4], 0u);
  }
}

TEST_F(ClassBTest, SlowVolleyTemplates) {
  for (uint32_t mode : {1u, 2u}) {
    SCOPED_TRACE(mode);
    FreeHeaps();
    InitRing(mode, 1, 1, 3, 0);
    uint32_t words[4] = {};
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletBasic, [&](PPCContext& c, uint8_t*) {
      const uint32_t t = static_cast<uint32_t>(c.r9);
      words[0] = Peek<uint32_t>(t + 8);
      words[1] = Peek<uint32_t>(t + 12);
      words[2] = Peek<uint32_t>(t + 16);
      words[3] = Peek<uint32_t>(t + 68);
    });
    for (int update = 0; update < 12; ++update) {
      SetWord(sym::StageFrameCounter, 3);
      DirtyStack();
      Update();
    }
    EXPECT_EQ(words[0], 6u);  // twice the rotation word
    EXPECT_EQ(words[1], mode == 2 ? 1u : 0u);
    EXPECT_EQ(words[2], 0u);
    EXPECT_EQ(words[3], 0u);  // nothing of the stack reaches the bullet
  }
}

// Mode 3 only shrinks (no drift, no volley) and goes without a shot.
TEST_F(ClassBTest, ModeThreeVanishesQuietly) {
  InitRing(3, 5, 1, 2, 0);
  for (int update = 1; update <= 48; ++update) Update();
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Fired(sym::FireEnemyBulletChecked) + Fired(sym::FireEnemyBulletBasic) + Fired(sym::FireEnemyBullet), 0u);
  EXPECT_EQ(W(kCentreY), 0xA00000);
}

// The parent's stop word turns every point into a mover on the frame it is
// seen, before any drift; stop word 1 links the movers to the parent's
// target, with an effect at each point while its first link word is 0.
TEST_F(ClassBTest, ParentStopTurnsThePointsIntoMovers) {
  struct Case {
    uint32_t stop, link_a;
    size_t links, effects;
  };
  for (const Case k : {Case{1, 0, 3, 3}, Case{1, 9, 3, 0}, Case{2, 0, 0, 0}}) {
    SCOPED_TRACE(k.stop * 10 + k.link_a);
    FreeHeaps();
    ClearCalls();
    Poke<uint32_t>(parent_work_ + kStop, 0);
    InitRing(1, 3);
    Update();
    const int32_t cx = W(kCentreX), cy = W(kCentreY);
    Poke<uint32_t>(parent_work_ + kStop, k.stop);
    Poke<uint32_t>(parent_work_ + kLinkA, k.link_a);
    Poke<uint32_t>(parent_work_ + kLinkB, 0x44);
    Poke<uint32_t>(object_ + 12, 6);
    Poke<uint32_t>(object_ + 2328, 0x55);
    Poke<uint32_t>(object_ + 2332, 0x66);
    Poke<int32_t>(object_ + 172, -1);
    Poke<int32_t>(object_ + 184, 3);
    Update();
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(W(kCentreX), cx);
    EXPECT_EQ(W(kCentreY), cy);
    const auto movers = CallsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(movers.size(), 3u);
    EXPECT_EQ(movers[0].r[0], 5u);
    EXPECT_EQ(movers[0].r[1], 211u + 3 + 2);
    const auto links = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(links.size(), k.links);
    if (k.links != 0) {
      EXPECT_EQ(links[0].r[0], mover_);
      EXPECT_EQ(links[0].r[1], 6u);
      EXPECT_EQ(links[0].r[2], k.link_a);
      EXPECT_EQ(links[0].r[3], 0x44u);
      EXPECT_EQ(links[0].r[4], 0x55u);
      EXPECT_EQ(links[0].r[5], 0x66u);
    }
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), k.effects);
    // The spawn point is the last point.
    const uint32_t last = work_ + kPoints + 24;
    EXPECT_EQ(WordAt(sym::EffectSpawnBlock, 0), Peek<uint32_t>(last));
    EXPECT_EQ(WordAt(sym::EffectSpawnBlock, 2), Peek<uint32_t>(last + 4));
    EXPECT_EQ(WordAt(sym::EffectSpawnBlock, 4), k.effects != 0 ? 0u : 5u);
  }
}

TEST_F(ClassBTest, DrawsTheCentreAndEveryPoint) {
  InitRing(0, 2);
  Update();
  Poke<int32_t>(object_ + 184, 4);
  Call(sym::UnitBDraw, object_);
  ASSERT_EQ(drawn_.size(), 3u);
  for (const DrawnSprite& s : drawn_) {
    EXPECT_EQ(s.id, 45166u + 46 / 2);
    EXPECT_EQ(s.layer, 215u);
    EXPECT_EQ(Header(s), kEntryHeader | 0x2210000u | 254u << 8);
  }
  EXPECT_EQ(drawn_[0].x, W(kCentreX));
  EXPECT_EQ(drawn_[2].x, Peek<int32_t>(work_ + kPoints + 12));
  EXPECT_EQ(BlendCount(), 3u);
}

// Per library: the sprite base, the layer step the ring scrolls with, the
// fourth character's mode 1 and the soft fire of mode 2.
struct RingBuildRow {
  const BuildDescriptor* build;
  uint32_t sprite_base;
  int32_t mode1_volleys, mode1_reload, mode1_turn, mode1_drift, mode1_frame;
  bool soft_mode2;
};

class ClassBBuildTest : public ClassBTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ClassBBuildTest() : ClassBTest(*GetParam()) {}
};

TEST_P(ClassBBuildTest, TakesTheLibrarysValues) {
  static const std::vector<RingBuildRow> rows = {
      {&kSelaRuzareraBuild, 45166, 30, 3, 3, 12, 88, true},    {&kSelaNormalBuild, 45166, 30, 3, 3, 12, 88, false},
      {&kTamoRuzareraBuild, 45166, 30, 3, 3, 12, 88, false},   {&kTamoNormalBuild, 45166, 30, 3, 3, 12, 88, false},
      {&kAmbrelRuzareraBuild, 45373, 30, 3, 3, 12, 88, false}, {&kAmbrelNormalBuild, 45373, 30, 3, 3, 12, 88, false},
      {&kVostikRuzareraBuild, 45164, 28, 2, 2, 20, 94, false}, {&kVostikNormalBuild, 45164, 28, 2, 2, 20, 94, false},
  };
  const RingBuildRow& row = LibraryRow(rows, GetParam());
  SetGameWord(GetParam()->layer_step_words + 8, 0x30000);
  SetWord(sym::RandomSeed, 0);  // RandomInt(1) then answers 0: the positive turn
  InitRing(1, 2, 1, 2, 1);
  EXPECT_EQ(W(kVolleys), row.mode1_volleys);
  EXPECT_EQ(W(kVolleyReload), row.mode1_reload);
  EXPECT_EQ(W(512), row.mode1_turn);
  EXPECT_EQ(W(kDrift), row.mode1_drift);
  EXPECT_EQ(W(kFrame), row.mode1_frame);
  SetWorkWord(kDriftAngle, 128);  // straight along +x
  const int32_t x = W(kCentreX);
  Update();
  EXPECT_EQ(W(kCentreX), x + row.mode1_drift * 0x10000 + 0x30000);
  Call(sym::UnitBDraw, object_);
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(drawn_[0].id, row.sprite_base + static_cast<uint32_t>(W(kFrame) / 2));

  FreeHeaps();
  InitRing(2, 2, 0, 8, 1);
  EXPECT_EQ(W(kVolleyReload), row.soft_mode2 ? 2 : 1);
  EXPECT_EQ(W(kRotation), row.soft_mode2 ? 4 : 16);
}

// The break-up when the parent stops, which the common build's shrinking
// ring calls under its own name: the first character's normal module finds
// the parent's words 4 bytes further, links the movers with the killer's
// word and the killer alone and leaves effect 125; the others read the base
// build's place, link with all four words and leave effect 140.
TEST_P(ClassBBuildTest, BreakUpTakesTheLibrarysParentWordsLinkAndEffect) {
  const bool common = GetParam() == &kSelaNormalBuild;
  const uint32_t stop = common ? 35180 : kStop;
  RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
  InitRing(1, 2);
  Update();
  Poke<uint32_t>(parent_work_ + stop, 1);
  Poke<uint32_t>(parent_work_ + stop + 4, 0);
  Poke<uint32_t>(parent_work_ + stop + 8, 0x44);
  Poke<uint32_t>(object_ + 12, 6);
  Poke<uint32_t>(object_ + 2328, 0x55);
  Poke<uint32_t>(object_ + 2332, 0x66);
  ClearCalls();
  Call(sym::Batch1EnemyBBreakUp, work_);
  ASSERT_EQ(CallsOf(sym::SpawnDelayedEffect).size(), 2u);
  const auto four = CallsOf(sym::SetObjectTarget);
  const auto two = CallsOf(sym::SetObjectTargetTwoWords);
  ASSERT_EQ(four.size(), common ? 0u : 2u);
  ASSERT_EQ(two.size(), common ? 2u : 0u);
  if (common) {
    EXPECT_EQ((std::vector<uint64_t>{two[0].r[0], two[0].r[1], two[0].r[2]}), (std::vector<uint64_t>{mover_, 0, 0x44}));
  } else {
    EXPECT_EQ((std::vector<uint64_t>{four[0].r[0], four[0].r[1], four[0].r[2], four[0].r[3], four[0].r[4],
                                     four[0].r[5]}),
              (std::vector<uint64_t>{mover_, 6, 0, 0x44, 0x55, 0x66}));
  }
  const auto effects = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 2u);
  for (const auto& e : effects) EXPECT_EQ(e.r[1], common ? 125u : 140u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ClassBBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::class_b_ring_test
