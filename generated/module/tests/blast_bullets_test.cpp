// The frame-countdown blasts and the decelerating burst bullet: each
// update's frame sequence as a timeline, the shots on the way and at the
// end, the decoration of the blast, the one burst and its form per library,
// and the bullets one library drops with their templates.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace blast_bullets_test {

constexpr uint32_t kBlastSprites = 45166;
constexpr uint32_t kAim = 300;
constexpr int32_t kBias = 5;
constexpr uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

class BlastBulletsTest : public BulletKindsBTest {
 protected:
  explicit BlastBulletsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BulletKindsBTest(build) {
    // The firing family's members of seven, nine and ten arguments (from the
    // ninth on the stack).
    for (const auto& [routine, count] : {std::pair{sym::FireEnemyBulletChecked, 7},
                                         std::pair{sym::FireEnemyBullet, 9},
                                         std::pair{sym::FireEnemyBulletVariant4, 10}}) {
      RegisterRoutine(ThisImage(), routine, [this, routine, count](PPCContext& c, uint8_t*) {
        std::vector<uint32_t> args;
        for (const uint64_t r : {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10}) {
          args.push_back(static_cast<uint32_t>(r));
        }
        const uint32_t sp = static_cast<uint32_t>(c.r1);
        args.push_back(Peek<uint32_t>(sp + 84));
        args.push_back(Peek<uint32_t>(sp + 92));
        args.resize(count);
        fired_.push_back({Addr(routine), args});
      });
    }
    RegisterRoutine(ThisImage(), sym::AimAtRandomPlayer, [this](PPCContext& c, uint8_t*) {
      aimed_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5)});
      c.r3 = kAim;
    });
    SetWord(sym::BulletSpeedBias, kBias);
    bullet_->angle = 40;
    bullet_->vx = 0x1000;
    bullet_->vy = -0x2000;
    bullet_->sprite = 999;  // ignored by the blasts
    bullet_->flags = 3;
  }

  // One update's outcome: its result, the frame after it, and the sprite
  // drawn (0 for none).
  struct Step {
    uint32_t result;
    int frame;
    uint32_t sprite;
    bool operator==(const Step&) const = default;
  };
  std::vector<Step> Timeline(CodeSymbol update, int updates) {
    std::vector<Step> steps;
    for (int n = 0; n < updates; ++n) {
      const size_t drawn = drawn_.size();
      const uint32_t result = Run(update);
      steps.push_back({result, bullet_->frame, drawn_.size() > drawn ? drawn_.back().id : 0});
      if (result == 0) break;
    }
    return steps;
  }
  std::vector<Fired> FiredBy(CodeSymbol routine) const {
    std::vector<Fired> out;
    for (const Fired& f : fired_) {
      if (f.routine == ThisImage().Address(routine)) out.push_back(f);
    }
    return out;
  }
  uint32_t X() { return static_cast<uint32_t>(bullet_->x.get()); }
  uint32_t Y() { return static_cast<uint32_t>(bullet_->y.get()); }

  struct Aimed {
    uint32_t bullet, x, y;
  };
  std::vector<Aimed> aimed_;
};

// --- Reverse shot -------------------------------------------------------------

TEST_F(BlastBulletsTest, ReverseShotCountsItsFrameDownAndFiresBackwardAtItsEnd) {
  bullet_->frame = 2;
  bullet_->timer = 2;
  bullet_->timer_reload = 2;
  // The frame falls every third update; the update that takes it from 1 to
  // 0 fires and ends, so frame 0 is never drawn.
  const std::vector<Step> expected = {
      {1, 2, kBlastSprites + 2}, {1, 2, kBlastSprites + 2}, {1, 1, kBlastSprites + 1},
      {1, 1, kBlastSprites + 1}, {1, 1, kBlastSprites + 1}, {0, 0, 0},
  };
  const std::vector<Step> steps = Timeline(sym::ReverseShotBlastUpdate, 10);
  EXPECT_EQ(steps, expected);
  ASSERT_EQ(fired_.size(), 1u);
  // At the position it moved to on its last update.
  EXPECT_EQ(fired_[0].routine, Addr(sym::FireEnemyBulletChecked));
  EXPECT_EQ(fired_[0].args, (std::vector<uint32_t>{kOwner, 18, X(), Y(), U(-36), 40 + 256, 1}));
  EXPECT_EQ(bullet_->x.get(), 0x100000 + 6 * 0x1000);
  EXPECT_EQ(bullet_->y.get(), 0x200000 - 6 * 0x2000);
}

TEST_F(BlastBulletsTest, ReverseShotShowsAQuarterMoreImagesThanFrames) {
  struct Row {
    int8_t frame;
    uint32_t sprite;
  };
  for (const Row& row : std::vector<Row>{{7, 45174}, {3, 45169}, {4, 45171}, {12, 45181}, {1, 45167}}) {
    SCOPED_TRACE(static_cast<int>(row.frame));
    drawn_.clear();
    bullet_->frame = row.frame;
    bullet_->timer = 5;
    EXPECT_EQ(Run(sym::ReverseShotBlastUpdate), 1u);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, row.sprite);
    EXPECT_EQ(drawn_[0].layer, 213);
    // The full additive level, counted once; the bullet's flags stay out.
    EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader | 0x0221FF00u);
  }
  EXPECT_EQ(Flagged(), 5u);
}

// --- Twin side ------------------------------------------------------------------

TEST_F(BlastBulletsTest, TwinSideFiresAPairOnEveryTimerStepUntilItsFrameIsSpent) {
  struct Row {
    int8_t start;
    std::vector<Step> steps;
  };
  const std::vector<Row> rows = {
      // An odd start ends after the pair at frame 1, an even one after the
      // pair at frame 2.
      {5, {{1, 3, kBlastSprites + 3}, {1, 1, kBlastSprites + 1}, {0, -1, 0}}},
      {4, {{1, 2, kBlastSprites + 2}, {0, 0, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.start));
    fired_.clear();
    bullet_->frame = row.start;
    bullet_->timer = 0;
    bullet_->timer_reload = 0;
    EXPECT_EQ(Timeline(sym::TwinSideBlastUpdate, 10), row.steps);
    ASSERT_EQ(fired_.size(), 2 * row.steps.size());
    for (size_t k = 0; k < fired_.size(); ++k) {
      SCOPED_TRACE(k);
      const uint32_t direction = k % 2 == 0 ? 40 + 128 : (40u - 128u) & 0xFFFF;  // 16 bits
      EXPECT_EQ(fired_[k].args, (std::vector<uint32_t>{kOwner, 30, 0x100000, 0x200000, U(-24), direction, U(-1)}));
    }
  }
  // The twin side blast stays where it is.
  EXPECT_EQ(bullet_->x.get(), 0x100000);
  EXPECT_EQ(drawn_.back().layer, 219);
}

TEST_F(BlastBulletsTest, TwinSideBetweenTimerStepsOnlyDraws) {
  bullet_->frame = 6;
  bullet_->timer = 2;
  bullet_->timer_reload = 2;
  const std::vector<Step> expected = {{1, 6, kBlastSprites + 6}, {1, 6, kBlastSprites + 6}, {1, 4, kBlastSprites + 4}};
  EXPECT_EQ(Timeline(sym::TwinSideBlastUpdate, 3), expected);
  EXPECT_EQ(fired_.size(), 2u);
  EXPECT_EQ(bullet_->timer, 2);
}

// --- Side shot ------------------------------------------------------------------

TEST_F(BlastBulletsTest, SideShotFiresOnceOnTheTimerStepAtFrame20) {
  struct Row {
    int8_t start;
    int fired_on;  // 1-based update, 0 for never
  };
  for (const Row& row : std::vector<Row>{{22, 3}, {20, 1}, {19, 0}}) {
    SCOPED_TRACE(static_cast<int>(row.start));
    fired_.clear();
    bullet_->frame = row.start;
    bullet_->timer = 0;
    bullet_->timer_reload = 0;
    std::vector<int> shots;
    int updates = 0;
    uint32_t result = 1;
    while (result != 0 && updates < 40) {
      const size_t before = fired_.size();
      result = Run(sym::SideShotBlastUpdate);
      ++updates;
      if (fired_.size() != before) shots.push_back(updates);
    }
    EXPECT_EQ(shots, row.fired_on == 0 ? std::vector<int>{} : std::vector<int>{row.fired_on});
    // It ends on the step that takes its frame to 0, undrawn.
    EXPECT_EQ(updates, row.start);
    EXPECT_EQ(bullet_->frame, 0);
  }
  EXPECT_EQ(drawn_.back().layer, 214);
  EXPECT_EQ(Peek<uint32_t>(drawn_.back().command), kHeader | 0x02218000u);
}

TEST_F(BlastBulletsTest, SideShotsFormFollowsItsSelectorsAndTheFiringMode) {
  struct Row {
    int32_t w52, w56, w60;
    bool full;
    uint32_t kind;
    int32_t speed, limit, interval;
    int32_t side;
  };
  const std::vector<Row> rows = {
      {1, 0, 0, true, 61, 16, 40, 4, -128},   {0, 0, 0, true, 61, 16, 40, 4, 128},
      {1, 0, 7, true, 61, 16, 40, 4, -128},   {1, 0, 0, false, 61, 16, 20, 4, -128},
      {-1, 0, 0, false, 61, 16, 20, 4, 128},  {1, 0, 7, false, 61, 4, 10, 3, -128},
      {0, 0, 7, false, 61, 4, 10, 3, 128},    {1, 2, 0, true, 35, 8, 32, 5, 128},
      {0, 2, 9, true, 35, 8, 32, 5, -128},    {1, -2, 0, false, 35, 8, 12, 8, 160},
      {0, 2, 9, false, 35, 8, 12, 8, -160},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.w52 << " " << row.w56 << " " << row.w60 << " " << row.full);
    fired_.clear();
    SetFullFire(row.full);
    bullet_->speed_step = row.w52;
    bullet_->step_counter = row.w56;
    bullet_->step_reload = row.w60;
    bullet_->frame = 20;
    bullet_->timer = 0;
    EXPECT_EQ(Run(sym::SideShotBlastUpdate), 1u);
    ASSERT_EQ(fired_.size(), 1u);
    EXPECT_EQ(fired_[0].routine, Addr(sym::FireEnemyBulletVariant4));
    EXPECT_EQ(fired_[0].args,
              (std::vector<uint32_t>{kOwner, row.kind, X(), Y(), U(row.speed - kBias), U(40 + row.side) & 0xFFFF,
                                     U(row.limit), 16, U(row.interval), 0}));
  }
}

// The firing mode is the one of the bullet's own game block.
TEST_F(BlastBulletsTest, SideShotReadsTheBulletsOwnGameBlock) {
  SetFullFire(true);
  const uint32_t other = Alloc(2048);
  bullet_->game_block = other;
  bullet_->frame = 20;
  bullet_->timer = 0;
  Run(sym::SideShotBlastUpdate);
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0].args[6], 20u);
}

// --- Decelerating burst ------------------------------------------------------

class DeceleratingBurstTest : public BlastBulletsTest {
 protected:
  explicit DeceleratingBurstTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BlastBulletsTest(build) {
    bullet_->timer = 0;
    bullet_->timer_reload = 0;
    bullet_->speed_step = 3;  // the direction word's turn
    Words()->word_64 = 100;
    Words()->word_68 = 0;
    Words()->word_72 = 2;
    Words()->word_80 = 0;
  }
  void StartAt(int16_t speed) {
    bullet_->speed = speed;
    bullet_->frame = static_cast<int8_t>(speed >= 31 ? 31 : speed);
  }
};

TEST_F(DeceleratingBurstTest, SlowsByOneEachStepBurstsOnceAndEndsWhenStopped) {
  SetFullFire(true);
  StartAt(10);
  std::vector<Step> steps = Timeline(sym::DeceleratingBurstBulletUpdate, 2);
  // One fan, on the step that brought it to 8, at the aim from where it is
  // then.
  const uint32_t x8 = X();
  const uint32_t y8 = Y();
  const std::vector<Step> rest = Timeline(sym::DeceleratingBurstBulletUpdate, 20);
  steps.insert(steps.end(), rest.begin(), rest.end());
  std::vector<Step> expected;
  for (int speed = 9; speed >= 1; --speed) expected.push_back({1, speed, kBlastSprites + speed});
  expected.push_back({0, 0, 0});
  EXPECT_EQ(steps, expected);

  const std::vector<Fired> fans = FiredBy(sym::FireEnemyBullet);
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0].args, (std::vector<uint32_t>{kOwner, 49, x8, y8, U(-40), kAim, 3, 20, 1}));
  ASSERT_EQ(aimed_.size(), 1u);
  EXPECT_EQ(aimed_[0].bullet, bullet_.address());
  EXPECT_EQ(aimed_[0].x, x8);
  EXPECT_EQ(aimed_[0].y, y8);
  EXPECT_EQ(Words()->word_80.get(), 1);
  EXPECT_EQ(drawn_.back().layer, 218);
  EXPECT_EQ(Peek<uint32_t>(drawn_.back().command), kHeader | 0x0221FF00u);
}

TEST_F(DeceleratingBurstTest, TheDirectionWordTurnsOnItsCountdownUntilTheBurst) {
  SetFullFire(true);
  StartAt(12);
  std::vector<int32_t> words;
  for (int n = 0; n < 8; ++n) {
    Run(sym::DeceleratingBurstBulletUpdate);
    words.push_back(Words()->word_64.get());
    // The velocity follows each new speed along the bullet's direction, not
    // along the turning word.
    EXPECT_EQ(bullet_->vx.get(), bullet_->speed.get() * (40 * 1000 + 7));
  }
  // Runs out on updates 1 and 4; the burst on update 4 (speed 8) stops it.
  EXPECT_EQ(words, (std::vector<int32_t>{103, 103, 103, 106, 106, 106, 106, 106}));
  EXPECT_EQ(FiredBy(sym::FireEnemyBullet).size(), 1u);
}

TEST_F(DeceleratingBurstTest, BurstEdgeCases) {
  struct Row {
    const char* what;
    int16_t speed;
    int8_t timer, reload;
    int updates;
    size_t fans;
    int frame_after;
  };
  const std::vector<Row> rows = {
      {"a start speed of 8 bursts on the first timer step", 8, 0, 0, 1, 1, 7},
      {"a slow bullet bursts once however long it stays slow", 8, 0, 4, 30, 1, 2},
      {"between timer steps nothing changes", 8, 4, 4, 4, 0, 8},
      {"the frame shows the speed, 31 at most", 40, 0, 0, 1, 0, 31},
      {"a low byte above 127 counts as negative", 200, 0, 0, 1, 0, -57},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fired_.clear();
    Words()->word_80 = 0;
    SetFullFire(true);
    StartAt(row.speed);
    bullet_->timer = row.timer;
    bullet_->timer_reload = row.reload;
    for (int n = 0; n < row.updates; ++n) EXPECT_EQ(Run(sym::DeceleratingBurstBulletUpdate), 1u);
    EXPECT_EQ(FiredBy(sym::FireEnemyBullet).size(), row.fans);
    EXPECT_EQ(bullet_->frame, row.frame_after);
  }
}

// --- Library differences --------------------------------------------------------

struct Library {
  const BuildDescriptor* build;
  bool blasts;              // its three blasts are the base build's own
  uint32_t burst_sprites;
  uint32_t reduced_fan[3];  // speed, count, spacing of the burst in reduced fire
  bool drops;               // drops bullets on the turning countdown
};
const std::vector<Library>& Libraries() {
  static const std::vector<Library> libraries = {
      {&kSelaRuzareraBuild, true, 45166, {U(-40), 2, 2}, false},
      {&kSelaNormalBuild, false, 45166, {U(-40), 3, 20}, false},
      {&kTamoRuzareraBuild, false, 45166, {U(-40), 3, 20}, false},
      {&kTamoNormalBuild, false, 45166, {U(-40), 3, 20}, false},
      {&kAmbrelRuzareraBuild, false, 45373, {U(-40), 3, 20}, false},
      {&kAmbrelNormalBuild, false, 45373, {U(-40), 3, 20}, false},
      {&kVostikRuzareraBuild, false, 45164, {U(-14), 5, U(-2)}, true},
      {&kVostikNormalBuild, false, 45164, {U(-14), 5, U(-2)}, true},
  };
  return libraries;
}

class BlastBulletsBuildTest : public DeceleratingBurstTest,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BlastBulletsBuildTest() : DeceleratingBurstTest(*GetParam()) {}
};

// The libraries whose kinds fire in full have the blasts of their own
// (the same steps, see BlastFireTest).
TEST_P(BlastBulletsBuildTest, BlastsAreEveryLibrarys) {
  for (const CodeSymbol blast : {sym::ReverseShotBlastUpdate, sym::TwinSideBlastUpdate, sym::SideShotBlastUpdate}) {
    EXPECT_NE(ThisImage().RoutineOf(blast), nullptr);
  }
  EXPECT_NE(ThisImage().RoutineOf(sym::DeceleratingBurstBulletUpdate), nullptr);
}

TEST_P(BlastBulletsBuildTest, BurstFanAndSpritesFollowTheLibrary) {
  const Library& library = LibraryRow(Libraries(), GetParam());
  SetFullFire(false);
  bullet_->step_counter = 2;  // the fan's extra bullets, in the library that reads them
  StartAt(9);
  Run(sym::DeceleratingBurstBulletUpdate);
  const std::vector<Fired> fans = FiredBy(sym::FireEnemyBullet);
  ASSERT_EQ(fans.size(), 1u);
  EXPECT_EQ(fans[0].args[4], library.reduced_fan[0]);
  EXPECT_EQ(fans[0].args[6], library.reduced_fan[1]);
  EXPECT_EQ(fans[0].args[7], library.reduced_fan[2]);
  EXPECT_EQ(fans[0].args[8], 1u);
  EXPECT_EQ(drawn_.back().id, library.burst_sprites + 8);
}

// Each time the turning countdown runs out, the one library drops a bullet
// along the direction word as it was, its template clear but for the owner.
TEST_P(BlastBulletsBuildTest, DroppedBulletsCarryOnlyTheirOwner) {
  const Library& library = LibraryRow(Libraries(), GetParam());
  SetFullFire(true);
  StartAt(20);
  // Stale words where the template will lie show through a template that is
  // not cleared first.
  const uint32_t below = static_cast<uint32_t>(ctx().r1) - 4096;
  for (uint32_t a = below; a < below + 4096; a += 4) Poke<uint32_t>(a, 0xEEEEEEEE);
  // Dropped at the position the bullet has moved to on that update.
  std::vector<int32_t> xs;
  for (int n = 0; n < 4; ++n) {
    Run(sym::DeceleratingBurstBulletUpdate);
    xs.push_back(bullet_->x.get());
  }
  if (!library.drops) {
    EXPECT_TRUE(requested_.empty());
    return;
  }
  ASSERT_EQ(requested_.size(), 2u);
  const int32_t directions[2] = {100, 103};
  const int32_t xs_dropped[2] = {xs[0], xs[3]};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const Requested& r = requested_[k];
    EXPECT_EQ(r.kind, 32u);
    EXPECT_EQ(r.x, xs_dropped[k]);
    EXPECT_EQ(r.speed, -24);
    EXPECT_EQ(r.direction, static_cast<uint32_t>(directions[k]));
    ASSERT_TRUE(r.copied);
    EXPECT_EQ(static_cast<uint32_t>(TemplateWord(r, 0)), kOwner);
    for (uint32_t offset = 4; offset < 72; offset += 4) EXPECT_EQ(TemplateWord(r, offset), 0) << offset;
    EXPECT_EQ(gp<BulletRequest>(r.request)->layer_offset.get(), -1);
  }

  // Nothing while enemy fire is held, and a full pool is no fault; the
  // countdown runs on either way.
  requested_.clear();
  SetWord(sym::NoFireTimer, 1);
  for (int n = 0; n < 3; ++n) Run(sym::DeceleratingBurstBulletUpdate);
  EXPECT_TRUE(requested_.empty());
  SetWord(sym::NoFireTimer, 0);
  pool_full_ = true;
  for (int n = 0; n < 3; ++n) Run(sym::DeceleratingBurstBulletUpdate);
  ASSERT_EQ(requested_.size(), 1u);
  EXPECT_EQ(requested_[0].request, 0u);
  EXPECT_EQ(Words()->word_64.get(), 112);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BlastBulletsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace blast_bullets_test
}  // namespace orvane::module
