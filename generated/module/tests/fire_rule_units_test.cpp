// The units that fire by the rule of the modules that never read the
// player-state byte: the sideways shooter's update and the two-bar
// attacker's mode-1 and mode-2 attacks. A row per library: where the rule
// holds the shots come straight from the bullet pool (the no-fire word their
// only check) with the set byte's values; elsewhere they still go through
// the firing services by the byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/sequence_fixture.h"
#include "generated/module/tests/two_bar_fixture.h"

namespace orvane::module {
namespace {

// A bullet taken from the pool: its AllocBullet arguments, and the entry's
// words and the template's owner as CopyBulletTemplate found them.
struct PoolShot {
  uint32_t kind;
  int32_t x, y, a;
  uint32_t heading;
  uint8_t state;
  uint16_t word_18, word_20, word_22, word_24;
  uint32_t owner;
};

// --- The sideways shooter ------------------------------------------------------------

constexpr uint32_t kShotsLeft = 104, kShotTimer = 96, kKind = 156;

class SideShooterRuleTest : public SequenceTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SideShooterRuleTest() : SequenceTest(*GetParam()) {
    UseModuleRoutine(sym::RandomInt);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = Alloc(108);
      pending_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                          static_cast<int32_t>(ctx.r6), static_cast<uint32_t>(ctx.r7), 0, 0, 0, 0, 0, 0});
      entries_.push_back(entry);
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const auto entry = static_cast<uint32_t>(ctx.r3);
      PoolShot shot = pending_.back();
      shot.state = Peek<uint8_t>(entry);
      shot.word_18 = Peek<uint16_t>(entry + 18);
      shot.word_20 = Peek<uint16_t>(entry + 20);
      shot.owner = Peek<uint32_t>(static_cast<uint32_t>(ctx.r4));
      shots_.push_back(shot);
    });
  }
  bool Rule() { return GetParam() == &kSelaNormalBuild; }
  void Start(uint32_t mode) {
    Poke<uint32_t>(object_ + 32, static_cast<uint32_t>(100 * kPixel));
    Poke<uint32_t>(object_ + 36, static_cast<uint32_t>(100 * kPixel));
    Poke<uint32_t>(object_ + 100, 2);
    Poke<uint32_t>(object_ + 136, 100);
    SetGameWord(84, mode);
    Call(sym::Unit29_115_Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::UpdateSideFiringUnit, object_); }

  std::vector<PoolShot> pending_, shots_;
  std::vector<uint32_t> entries_;
};

TEST_P(SideShooterRuleTest, FiresByTheLibrarysRule) {
  // The byte clear and play mode 1 by the time it fires: the rule keeps the
  // moving shot's words as they stand.
  Start(2);
  Poke<uint8_t>(game_block_ + 144, 0);
  SetGameWord(84, 1);
  for (int f = 0; f < 7; ++f) Update();
  if (!Rule()) {
    EXPECT_TRUE(shots_.empty());
    EXPECT_EQ(CallsOf(sym::FireEnemyBullet).size(), 1u);
    return;
  }
  EXPECT_TRUE(CallsOf(sym::FireEnemyBullet).empty());
  ASSERT_EQ(shots_.size(), 1u);
  const PoolShot& s = shots_[0];
  EXPECT_EQ(s.kind, 19u);
  EXPECT_EQ(s.x, static_cast<int32_t>(WorkWord(4)));
  EXPECT_EQ(s.y, static_cast<int32_t>(WorkWord(8)));
  EXPECT_EQ(s.a, -10);
  EXPECT_EQ(s.heading, 228u);
  EXPECT_EQ(s.state, 2);
  EXPECT_EQ(s.word_18, 3);
  EXPECT_EQ(s.word_20, 16);
  EXPECT_EQ(s.owner, object_);
}

// The library whose sideways shooter fires by the rule.
class RuleSideShooterTest : public SideShooterRuleTest {};

TEST_P(RuleSideShooterTest, TheKindWordPicksThePlainOrTheMovingShot) {
  struct Case {
    uint32_t kind;
    size_t shots;
    int32_t a;
    uint8_t state;
  };
  for (const Case& k : {Case{1, 1, -12, 0}, Case{2, 1, -10, 2}, Case{3, 0, 0, 0}, Case{0, 0, 0, 0}}) {
    SCOPED_TRACE(k.kind);
    for (uint32_t b = 0; b < 3; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    shots_.clear();
    Start(2);
    SetWorkWord(kKind, k.kind);
    for (int f = 0; f < 7; ++f) Update();
    ASSERT_EQ(shots_.size(), k.shots);
    EXPECT_EQ(WorkWord(kShotsLeft), 4u);
    if (k.shots == 0) continue;
    EXPECT_EQ(shots_[0].a, k.a);
    EXPECT_EQ(shots_[0].state, k.state);
  }
}

// The no-fire word holds every shot back; the countdown, its reload and the
// shots left run on as when firing.
TEST_P(RuleSideShooterTest, TheNoFireWordHoldsTheShotsBackButNotTheirCount) {
  Start(2);
  SetWord(sym::NoFireTimer, 224);
  for (int f = 0; f < 7; ++f) Update();
  EXPECT_TRUE(pending_.empty());
  EXPECT_EQ(WorkWord(kShotsLeft), 4u);
  EXPECT_EQ(WorkWord(kShotTimer), 6u);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, SideShooterRuleTest, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(RuleLibraries, RuleSideShooterTest, ::testing::Values(&kSelaNormalBuild), BuildName);

// --- The two-bar attacker's attacks ----------------------------------------------------

constexpr uint32_t kVolleyTimer = 512, kVolleyShotsLeft = 524, kVolleyShots = 528, kChildPairsLeft = 544;
constexpr uint32_t kVolleyCycleTimer = 560;

class TwoBarRuleTest : public TwoBarTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TwoBarRuleTest() : TwoBarTest(*GetParam()) {}
  bool Rule() {
    return GetParam() == &kSelaNormalBuild || GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  }
  // An attacker of `mode` with the player-state byte 0 and play mode 1,
  // inside the play field, low on the screen (y = 100.0).
  void Start(uint32_t mode, bool second_bar = false) {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);
    Spawn(kX, kY);
    Init(mode, 0);
    SetMode(1);
    SetWorkWord(kAttackEnabled, 1);
    if (second_bar) SetWorkWord(kSecondBar, 1);
    ClearShots();
    templates_.clear();
  }
  std::vector<TwoBarShot> Frame(CodeSymbol routine) {
    ClearShots();
    templates_.clear();
    Call(routine, object_);
    return shots_;
  }
  // The bullets the frame took from the pool, with the entries' words.
  std::vector<PoolShot> PoolShots() {
    std::vector<PoolShot> out;
    const auto allocs = ShotsOf(sym::AllocBullet);
    for (size_t i = 0; i < allocs.size() && i < templates_.size(); ++i) {
      const uint32_t entry = templates_[i][0];
      out.push_back({allocs[i].args[0], allocs[i].Arg(1), allocs[i].Arg(2), allocs[i].Arg(3), allocs[i].args[4],
                     Peek<uint8_t>(entry), Peek<uint16_t>(entry + 18), Peek<uint16_t>(entry + 20),
                     Peek<uint16_t>(entry + 22), Peek<uint16_t>(entry + 24), templates_[i][1]});
    }
    return out;
  }
  size_t ServiceShots() {
    return ShotsOf(sym::FireEnemyBullet).size() + ShotsOf(sym::FireEnemyBulletChecked).size() +
           ShotsOf(sym::FireEnemyBulletAlt).size();
  }
  static constexpr int32_t kX = 100 * kUnit, kY = 100 * kUnit;
};

// The twin volley of the mode-2 attack: words 7 and 28 and no 90-unit
// spread, whatever the byte and the play mode.
TEST_P(TwoBarRuleTest, TheModeTwoTwinVolleyTakesTheSetBytesWords) {
  Start(2);
  for (int f = 0; f < 33; ++f) Frame(sym::UpdateTwinGunUnitA);
  Frame(sym::UpdateTwinGunUnitA);
  if (!Rule()) {
    std::vector<TwoBarShot> fired;
    for (const TwoBarShot& shot : ShotsOf(sym::FireEnemyBullet)) {
      if (shot.args[1] == 34) fired.push_back(shot);
    }
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].args[6], 3u);
    EXPECT_EQ(fired[0].Arg(5), 100 - 64 - 90);
    EXPECT_TRUE(ShotsOf(sym::AllocBullet).empty());
    return;
  }
  EXPECT_EQ(ServiceShots(), 0u);
  std::vector<PoolShot> shots;
  for (const PoolShot& shot : PoolShots()) {
    if (shot.kind == 34) shots.push_back(shot);
  }
  ASSERT_EQ(shots.size(), 2u);
  const int32_t x[] = {kX + 32 * kUnit, kX - 32 * kUnit};
  const uint32_t heading[] = {100 - 64, 100 + 64};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(shots[i].kind, 34u);
    EXPECT_EQ(shots[i].x, x[i]);
    EXPECT_EQ(shots[i].y, kY + 16 * kUnit);
    EXPECT_EQ(shots[i].a, -10);
    EXPECT_EQ(shots[i].heading, heading[i]);
    EXPECT_EQ(shots[i].state, 2);
    EXPECT_EQ(shots[i].word_18, 7);
    EXPECT_EQ(shots[i].word_20, 28);
    EXPECT_EQ(shots[i].owner, object_);
  }
}

// The mode-1 attack's twin volley: four shots without entry words.
TEST_P(TwoBarRuleTest, TheModeOneTwinVolleyFiresFourShots) {
  Start(1);
  for (int f = 0; f < 33; ++f) Frame(sym::UpdateTwinGunUnitB);
  Frame(sym::UpdateTwinGunUnitB);
  if (!Rule()) {
    EXPECT_EQ(ShotsOf(sym::FireEnemyBulletChecked).size(), 2u);
    EXPECT_TRUE(ShotsOf(sym::AllocBullet).empty());
    return;
  }
  std::vector<PoolShot> shots;
  for (const PoolShot& shot : PoolShots()) {
    if (shot.kind == 34) shots.push_back(shot);
  }
  ASSERT_EQ(shots.size(), 4u);
  // The heading goes to the pool as its low 16 bits.
  const int32_t heading[] = {100 - 64, 100 - 64 - 80, 100 + 64, 100 + 64 + 80};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(shots[i].kind, 34u);
    EXPECT_EQ(shots[i].a, 0);
    EXPECT_EQ(shots[i].heading, static_cast<uint32_t>(heading[i]) & 0xFFFF);
    EXPECT_EQ(shots[i].state, 0);
    EXPECT_EQ(shots[i].word_18, 0);
  }
}

// The mode-2 volley: the opener's three shots carry both word pairs, the
// spread the set byte's values, and the next shot comes without the idle
// frames.
TEST_P(TwoBarRuleTest, TheModeTwoVolleyAndItsReload) {
  Start(2, true);
  SetWorkWord(264, 100000);
  SetWorkWord(kChildPairsLeft, 0);
  SetWorkWord(kVolleyShotsLeft, 2);
  SetWorkWord(kVolleyShots, 2);
  SetWorkWord(kVolleyTimer, 0);
  SetWorkWord(kVolleyCycleTimer, 1000);
  Frame(sym::UpdateTwinGunUnitA);
  uint32_t reload = 0;
  if (Rule()) {
    const auto shots = PoolShots();
    ASSERT_EQ(shots.size(), 6u);
    const int32_t a[] = {-16, -26, -36, -8, -18, -28};
    const uint16_t w22[] = {5, 4, 5};
    for (size_t i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(shots[i].kind, 18u);
      EXPECT_EQ(shots[i].a, a[i]);
      EXPECT_EQ(shots[i].state, 2);
      if (i < 3) {
        EXPECT_EQ(shots[i].word_18, 7);
        EXPECT_EQ(shots[i].word_20, 3);
        EXPECT_EQ(shots[i].word_22, w22[i]);
        EXPECT_EQ(shots[i].word_24, 28);
      } else {
        EXPECT_EQ(shots[i].word_20, 8);
        EXPECT_EQ(shots[i].word_22, 0);
      }
    }
    while (PoolShots().empty() || reload == 0) {
      ++reload;
      Frame(sym::UpdateTwinGunUnitA);
      ASSERT_LT(reload, 100u);
    }
    EXPECT_EQ(reload, 9u);
  } else {
    EXPECT_EQ(ShotsOf(sym::FireEnemyBulletAlt).size(), 3u);
    EXPECT_EQ(ShotsOf(sym::FireEnemyBulletAlt)[0].Arg(4), -15);
    while (ShotsOf(sym::FireEnemyBullet).empty() || reload == 0) {
      ++reload;
      Frame(sym::UpdateTwinGunUnitA);
      ASSERT_LT(reload, 100u);
    }
    EXPECT_EQ(reload, 24u);
  }
}

// The mode-1 attack's sweep shots straight from the pool: low on the screen
// with the byte clear they fire where the rule holds, and are held back by
// the byte elsewhere.
TEST_P(TwoBarRuleTest, TheModeOneSweepShotsIgnoreTheByteWhereTheRuleHolds) {
  Start(1);
  const uint32_t array = work_ + kSweepLeft;
  const uint32_t point = Alloc(8);
  Poke<int32_t>(point, kX);
  Poke<int32_t>(point + 4, kY);
  Call(sym::Unit29_132_StartSweepEmitter28, array, 10u, 2u);
  ClearShots();
  Call(sym::Unit29_132_RunSweepEmitters25, array, object_, point);
  EXPECT_EQ(ShotsOf(sym::AllocBullet).size(), Rule() ? 1u : 0u);
}

// The no-fire word holds every shot back; the series runs on.
// The libraries whose attacks fire by the rule.
class RuleTwoBarTest : public TwoBarRuleTest {};

TEST_P(RuleTwoBarTest, TheNoFireWordHoldsTheShotsBack) {
  // The series' counts and timers after the same frames, firing and held.
  std::vector<int32_t> counts[2];
  for (uint32_t held : {0u, 1u}) {
    Start(2);
    SetWord(sym::NoFireTimer, held);
    size_t taken = 0;
    for (int f = 0; f < 40; ++f) {
      Frame(sym::UpdateTwinGunUnitA);
      taken += ShotsOf(sym::AllocBullet).size();
    }
    EXPECT_EQ(taken == 0, held == 1);
    for (uint32_t offset : {192u, 200u, 208u, 216u, 236u, 244u, 252u, 256u}) counts[held].push_back(W(offset));
  }
  EXPECT_EQ(counts[0], counts[1]);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, TwoBarRuleTest, ::testing::ValuesIn(AllBuilds()), BuildName);
INSTANTIATE_TEST_SUITE_P(RuleLibraries, RuleTwoBarTest,
                         ::testing::Values(&kSelaNormalBuild, &kAmbrelRuzareraBuild, &kAmbrelNormalBuild), BuildName);

}  // namespace
}  // namespace orvane::module
