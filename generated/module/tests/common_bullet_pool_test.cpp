// The first character's normal style's bullet pool: its reset and request
// words, the emission's fields and speed bonus, the hit message's fragments,
// overlay mode and splinters, the frame step's speed model, counts and
// bounds, the cancelled bullets' burst and item steps, the proximity
// callbacks and the pooled-entry drawers; and which library carries which.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/module/build/routine_versions.h"
#include "generated/module/tests/common_bullet_pool_fixture.h"

namespace orvane::module {
namespace common_bullet_pool_test {

class PoolTest : public CommonBulletPoolTest {
 protected:
  PoolTest() { Reset(); }
};

// --- Reset and request words ------------------------------------------------------

TEST_F(CommonBulletPoolTest, SettersDoNothingBeforeTheFirstReset) {
  Call(sym::SetRequestWord, 5u, 0u, 0u);
  Call(sym::SetRequestWordFlagByte, 5u, 1u);
  EXPECT_EQ(WordAt(sym::BulletManagerPtr), 0u);
  EXPECT_EQ(Emit().address(), 0u);
}

TEST_F(CommonBulletPoolTest, ResetBuildsTheBlockTheRingAndTheCountsAndDrawsThreeValues) {
  struct Case {
    uint32_t mode;
    int32_t cap;
  };
  for (const Case& k : {Case{0, 64}, Case{1, 2000}, Case{2, 2000}}) {
    SetWord(sym::BulletRunningCount, 9);
    SetWord(sym::BulletOverlayCount, 9);
    SetWord(sym::BulletNumberCount, 9);
    SetWord(sym::RandomSeed, 1);
    Reset(k.mode);
    const BulletManager m = Manager();
    EXPECT_EQ(m.address(), Addr(sym::BulletManagerBlock));
    EXPECT_EQ(BulletManager::RecordSize(), 216u);
    EXPECT_EQ(m->limit.get(), k.cap) << k.mode;
    EXPECT_EQ(m->game_block.get(), game_block_);
    EXPECT_EQ(m->count.get(), 0);
    for (uint32_t i : {0u, 1u, 1999u}) {
      EXPECT_EQ(m.record(i)->state, kBulletFree);
      EXPECT_EQ(m.record(i)->game_block.get(), game_block_);
      EXPECT_EQ(RingSlot(i), m.record(i).address());
    }
    EXPECT_EQ(m.record(1).address() - m.record(0).address(), 216u);
    EXPECT_EQ(WordAt(sym::BulletRingTake), 0u);
    EXPECT_EQ(WordAt(sym::BulletRingReturn), 0u);
    EXPECT_EQ(RunningCount(), 0u);
    EXPECT_EQ(Overlays(), 0u);
    EXPECT_EQ(WordAt(sym::BulletNumberCount), 0u);
    uint32_t seed = 1;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    EXPECT_EQ(WordAt(sym::BulletAnimPhase), next() & 3);
    EXPECT_EQ(WordAt(sym::BulletStartFrame), next() & 7);
    EXPECT_EQ(WordAt(sym::BulletStartWord), next() & 7);
  }
  EXPECT_EQ(limit_calls_, 3u);
}

TEST_F(PoolTest, RequestWordSettersStoreTheFlagAndCancelTheLiveBulletsAtOnce) {
  struct Case {
    CodeSymbol setter;
    uint32_t value, second, third;
    int32_t flag;
    uint32_t tag;
  };
  const uint32_t tag = Alloc(16);
  for (const Case& k :
       {Case{sym::SetRequestWord, 304, 0, 0, 1, 0}, Case{sym::SetRequestWord, 8, tag, 0, 0, tag},
        Case{sym::SetRequestWord, 8, tag, 1, 1, tag}, Case{sym::SetRequestWordFlagByte, 3, 0x1FF, 0, -1, 0},
        Case{sym::SetRequestWordFlagByte, 3, 0x102, 0, 2, 0}}) {
    Reset();
    const gp<LiveBullet> fresh = Emit();
    const gp<LiveBullet> running = Running();
    const gp<LiveBullet> dying = Running();
    dying->state = kBulletDying;
    dying->effect_kind = 7;
    Call(k.setter, k.value, k.second, k.third);
    EXPECT_EQ(Manager()->cancel_countdown.get(), static_cast<int32_t>(k.value));
    EXPECT_EQ(Manager()->cancel_value.get(), k.flag);
    for (const gp<LiveBullet>& b : {fresh, running}) {
      EXPECT_EQ(b->state, kBulletDying);
      EXPECT_EQ(b->effect_kind, k.flag);
      EXPECT_EQ(b->effect_argument.get(), k.tag);
      EXPECT_EQ(b->dying_mark, 1);
    }
    EXPECT_EQ(dying->effect_kind, 7);
  }
}

// --- Emission ---------------------------------------------------------------------

TEST_F(PoolTest, EmissionFillsTheLongerRecordAndRegistersTheHitEntry) {
  Block().bullet_drift(false) = 0x30000;
  SetWord(sym::BulletSpeedBonus, 4);
  const uint32_t t = Alloc(72);
  for (uint32_t i = 0; i < 18; ++i) Poke<uint32_t>(t + 4 * i, 0x1000 + i);
  const gp<LiveBullet> b = Emit(0x500000, 0x600000, 10, 0x205, t, 0x1F0);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->state, kBulletNew);
  EXPECT_EQ(b->kind, kKind);
  EXPECT_EQ(b->x.get(), 0x500000 - 0x30000);
  EXPECT_EQ(b->y.get(), 0x600000);
  EXPECT_EQ(b->sprite_mode.get(), 2719);
  EXPECT_EQ(b->layer.get(), (0x1F0 + 213) & 511);
  EXPECT_EQ(b->priority.get(), 0x1F0);
  EXPECT_EQ(b->base_layer.get(), 213);
  EXPECT_EQ(b->requested_speed.get(), 14);
  EXPECT_EQ(b->speed.get(), 14);
  EXPECT_EQ(b->angle.get(), 5);
  EXPECT_EQ(b->vx.get(), 14 * (5 * 1000 + 7));
  EXPECT_EQ(b->vy.get(), 14 * (133 * 1000 + 7));
  EXPECT_EQ(b->trail_length, 3);
  EXPECT_EQ(b->bounded, 1);
  EXPECT_EQ(b->owner.get(), 0x1000u);
  EXPECT_EQ(b->template_word_4.get(), 0u);
  EXPECT_EQ(b->timed_motion.get(), 0x1001u);
  EXPECT_EQ(Peek<uint32_t>(b.address() + 52), 0x1002u);
  EXPECT_EQ(W(b).speed_percent.get(), 100);
  EXPECT_EQ(W(b).cycle_length.get(), 100);
  EXPECT_LE(static_cast<uint32_t>(W(b).splinter_cooldown.get()), 2u);
  const gp<HitEntry> entry(b->hit_entry.get());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->context.get(), b.address());
  EXPECT_EQ(entry->handler.get(), Addr(sym::BulletHitRoutine));
  EXPECT_EQ(entry->enabled.get(), 1u);
  EXPECT_EQ(registered_.back().group, 20u);

  const gp<LiveBullet> plain = Emit(0, 0, -9);
  EXPECT_EQ(plain->speed.get(), 2);
  EXPECT_EQ(plain->requested_speed.get(), -5);
  EXPECT_EQ(plain->timed_motion.get(), 0);
  EXPECT_EQ(Active().size(), 2u);
}

TEST_F(CommonBulletPoolTest, ModeZeroSpeedFollowsTheTargetVariantAndTheRank) {
  struct Case {
    uint32_t selector;
    uint32_t words[4];  // +372, +376, +380, +384
    int32_t bonus;      // with rank 64: v1 ((4 + 2 + 8) >> 1), v2 (4 + 8)
  };
  for (const Case& k :
       {Case{0, {0, 0, 0, 0}, 0}, Case{0, {1, 0, 0, 0}, 7}, Case{0, {1, 1, 0, 0}, 12}, Case{0, {0, 0, 1, 1}, 0},
        Case{2, {1, 1, 0, 0}, 0}, Case{2, {0, 0, 1, 0}, 7}, Case{3, {0, 0, 1, 1}, 12}}) {
    SetWord(sym::BulletSpeedSelector, k.selector);
    for (uint32_t i = 0; i < 4; ++i) Block().bullet_variant_word(i) = k.words[i];
    SetWord(sym::BulletSpeedUpWord, 64);
    for (uint32_t mode : {0u, 1u}) {
      Reset(mode);
      EXPECT_EQ(Emit(0, 0, 10)->speed.get(), 10 + (mode == 0 ? k.bonus : 0)) << k.selector << " " << mode;
    }
  }
}

TEST_F(PoolTest, EmissionRefusesWithoutTouchingTheRingAndWrapsTheTakeIndex) {
  enum Refusal { kNoFire, kCap, kNoStart, kNoPool };
  for (Refusal k : {kNoFire, kCap, kNoStart, kNoPool}) {
    Reset(0);
    SetWord(sym::NoFireWord, k == kNoFire ? 1 : 0);
    Poke<uint32_t>(Addr(sym::BulletKindTable) + 8 * kKind, k == kNoStart ? 0 : start_);
    if (k == kCap) {
      for (int i = 0; i < 64; ++i) ASSERT_TRUE(Emit());
      SetWord(sym::BulletRingTake, 0);
    }
    if (k == kNoPool) SetWord(sym::BulletManagerPtr, 0);
    EXPECT_EQ(Emit().address(), 0u) << k;
    EXPECT_EQ(WordAt(sym::BulletRingTake), 0u) << k;
  }
  SetWord(sym::NoFireWord, 0);
  Poke<uint32_t>(Addr(sym::BulletKindTable) + 8 * kKind, start_);
  Reset();
  SetWord(sym::BulletRingTake, 1999);
  EXPECT_EQ(Emit().address(), RingSlot(1999));
  EXPECT_EQ(WordAt(sym::BulletRingTake), 0u);
}

// --- The hit message --------------------------------------------------------------

TEST_F(PoolTest, AMessageWithoutTheHitBitCancelsWithFlagMinusOne) {
  for (uint32_t flags : {0u, 0x400u}) {
    const gp<LiveBullet> b = Running();
    EXPECT_EQ(Hit(b, flags), 1u);
    EXPECT_EQ(b->state, kBulletDying);
    EXPECT_EQ(b->effect_kind, -1);
    EXPECT_EQ(b->vx.get() == 0, flags != 0) << flags;
    EXPECT_TRUE(fragments_.empty());
  }
}

TEST_F(CommonBulletPoolTest, TheFirstHitShedsFragmentsByModeAndLaterHitsNone) {
  struct Case {
    uint32_t mode, running;
    size_t fragments;
  };
  for (const Case& k : {Case{0, 0, 21}, Case{1, 0, 8}, Case{2, 299, 0}, Case{2, 300, 1}, Case{3, 500, 0}}) {
    Reset(k.mode);
    SetWord(sym::BulletModeWord, k.mode);
    fragments_.clear();
    velocities_.clear();
    const gp<LiveBullet> b = Running(0x500000, 0x600000);
    b->layer = 40;
    b->angle = 0x10;
    W(b).splinter_cooldown = 5;  // no splinter in this case
    SetWord(sym::BulletRunningCount, k.running);
    Hit(b, 1, 0xABC);
    ASSERT_EQ(fragments_.size(), k.fragments) << k.mode << " " << k.running;
    EXPECT_EQ(W(b).hit_timer.get(), 128);
    EXPECT_EQ(W(b).hits.get(), 1);
    for (const Fragment& f : fragments_) {
      EXPECT_EQ(f.kind, 21u);
      EXPECT_EQ(f.parameter, 41u);
      EXPECT_EQ(f.angle, 0x110u);
      EXPECT_EQ(f.count, 8u);
      EXPECT_EQ(f.x, 0x500000 + 5 * b->vx.get());
      EXPECT_EQ(f.y, 0x600000 + 5 * b->vy.get());
    }
    for (const Velocity& v : velocities_) {
      EXPECT_GE(v.speed, 8u);
      EXPECT_LE(v.speed, 48u);
      const uint32_t d = (v.angle - 0x110u) & 511;
      EXPECT_TRUE(d <= 32 || d >= 512 - 32) << v.angle;
    }
    // The target's first record becomes the tag.
    EXPECT_EQ(b->effect_argument.get(), Player(0).address());

    fragments_.clear();
    W(b).hits = 100;
    Hit(b, 1);
    EXPECT_TRUE(fragments_.empty());
    EXPECT_EQ(W(b).hits.get(), 100);
  }
}

TEST_F(PoolTest, AHitOnAnOverlayTargetPutsTheBulletIntoTheOverlayMode) {
  struct Case {
    uint32_t mode, boost, hold;
    int32_t hits, period, count, cycle;
  };
  // Period: 28, 25, 20 by mode less the hits, at least 2.
  for (const Case& k : {Case{0, 0, 0, 1, 27, 13, 0}, Case{1, 0, 0, 1, 24, 12, 0}, Case{2, 0, 0, 1, 19, 9, 0},
                        Case{0, 1, 0, 100, 2, 1, 1}, Case{1, 0, 1, 1, 0x7FFF, 0x7FFF, 0}}) {
    SetWord(sym::BulletModeWord, k.mode);
    Player(0)->chain_hold = 1;
    Player(0).bullet_hit_boost() = k.boost;
    Player(0).bullet_overlay_hold() = k.hold;
    const gp<LiveBullet> b = Running();
    b->timed_motion = 1;
    W(b).slow_frames = 3;
    W(b).splinter_cooldown = 0;
    Hit(b, 1);
    EXPECT_EQ(W(b).overlay.get(), 1);
    EXPECT_EQ(W(b).hits.get(), k.hits);
    EXPECT_EQ(W(b).effect_period.get(), k.period);
    EXPECT_EQ(W(b).effect_count.get(), k.count);
    EXPECT_EQ(W(b).effect_kind.get(), 4);
    EXPECT_EQ(W(b).cycle_on.get(), k.cycle);
    EXPECT_EQ(b->timed_motion.get(), 0);
    EXPECT_EQ(W(b).slow_frames.get(), 0);
    EXPECT_EQ(velocities_.size(), fragments_.size());  // fragments only, no splinter
  }
  EXPECT_EQ(OverlayEffectPeriod(0, 2, 0), 29);
}

TEST_F(PoolTest, AHitOtherwiseSlowsTheBulletAndSplintersWhenItsCooldownIsOut) {
  const gp<LiveBullet> b = Running();
  b->angle = 0x20;
  const gp<HitShape> shape(gp<HitEntry>(b->hit_entry.get())->first_shape.get());
  shape->contact_flags = 0xFF;
  W(b).splinter_cooldown = 1;
  W(b).hit_timer = 1;  // no fragments
  Hit(b, 1);
  EXPECT_EQ(W(b).slow_frames.get(), 2);
  EXPECT_EQ(shape->contact_flags.get(), 0u);
  EXPECT_EQ(W(b).splinter_cooldown.get(), 0);
  EXPECT_TRUE(fragments_.empty());

  Hit(b, 1);
  ASSERT_EQ(fragments_.size(), 1u);
  EXPECT_EQ(fragments_[0].kind, 20u);
  EXPECT_EQ(fragments_[0].parameter, 160u);
  EXPECT_EQ(fragments_[0].angle, 0x120u);
  EXPECT_EQ(fragments_[0].x, b->x.get() + b->vx.get());
  ASSERT_EQ(velocities_.size(), 1u);
  EXPECT_EQ(velocities_[0].speed, 20u);
  const uint32_t spread = (velocities_[0].angle - 0x20u - 240u) & 511;
  EXPECT_LE(spread, 32u);
  EXPECT_EQ(W(b).splinter_cooldown.get(), 24);  // 30 less two hits, at most 24 in mode 1
  EXPECT_EQ(SplinterCooldown(0, 2), 28);
  EXPECT_EQ(SplinterCooldown(2, 2), 16);
  EXPECT_EQ(SplinterCooldown(0, 40), 0);
}

// --- The frame step ---------------------------------------------------------------

TEST_F(PoolTest, ARequestWordCancelsNewBulletsForItsFramesAndIsThenZero) {
  Manager()->cancel_countdown = 3;
  Manager()->cancel_value = 1;
  for (int frame = 0; frame < 4; ++frame) {
    Request(0x500000, 0x600000, 4, 0);
    Frame();
    const auto list = Active();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back()->state, frame < 3 ? kBulletDying : kBulletLive) << frame;
  }
  EXPECT_EQ(Manager()->cancel_countdown.get(), 0);
}

TEST_F(PoolTest, TheBoundsFreeBulletsOffTheFieldSignedBelowUnsignedAbove) {
  struct Case {
    int32_t x, y;
    uint8_t bounded;
    bool kept;
  };
  for (const Case& k : {Case{0, 0, 1, true}, Case{0xF00000, 0x1400000, 1, true}, Case{-1, 0, 1, false},
                        Case{0xF00001, 0, 1, false}, Case{0, 0x1400001, 1, false}, Case{0, -1, 1, false},
                        Case{static_cast<int32_t>(0x80000000), 0, 1, false}, Case{-5, -5, 0, true}}) {
    Reset();
    const gp<LiveBullet> b = Running(k.x, k.y);
    b->vx = 0;
    b->vy = 0;
    b->bounded = k.bounded;
    Frame();
    EXPECT_EQ(Active().size(), k.kept ? 1u : 0u) << k.x << " " << k.y;
    EXPECT_EQ(WordAt(sym::BulletRingReturn), k.kept ? 0u : 1u);
  }
}

TEST_F(PoolTest, TheFrameShiftsCountsAndStepsEveryStateWithTheLevelsDrift) {
  Block().bullet_drift(true) = 0x10000;
  Block().bullet_drift(false) = 0x20000;
  const gp<LiveBullet> fresh = Emit();
  const gp<LiveBullet> running = Running();
  const gp<LiveBullet> overlay = Running();
  W(overlay).overlay = 1;
  W(overlay).effect_count = 5;
  W(overlay).turn_count = 5;
  const gp<LiveBullet> ending = Running();
  end_bullet_ = ending.address();
  const int32_t x0 = running->x.get(), vx = running->vx.get();
  Block()->stage = 0;
  Frame();
  EXPECT_EQ(started_, std::vector<uint32_t>{fresh.address()});
  EXPECT_EQ(fresh->state, kBulletLive);
  EXPECT_EQ(running->x.get(), x0 + 0x10000 + vx);
  EXPECT_EQ(RunningCount(), 2u);
  EXPECT_EQ(Overlays(), 1u);
  EXPECT_EQ(Active().size(), 3u);
  EXPECT_EQ(Tally(kLiveBulletTally), 4u);
  Block()->stage = 2;
  const int32_t x1 = fresh->x.get();
  Frame();
  EXPECT_EQ(fresh->x.get(), x1 + 0x20000 + fresh->vx.get());
  EXPECT_EQ(RunningCount(), 3u);
}

TEST_F(PoolTest, TheSpeedPercentageSlowsByModeAndReturnsByTwoAFrame) {
  struct Case {
    uint32_t mode;
    uint32_t variant_words[2];
    int32_t slow, percent, after;
  };
  for (const Case& k : {Case{1, {0, 0}, 0, 101, 100}, Case{1, {0, 0}, 0, 98, 100}, Case{1, {0, 0}, 0, 60, 62},
                        Case{1, {0, 0}, 0, 140, 138}, Case{0, {0, 0}, 2, 100, 88}, Case{0, {1, 0}, 2, 100, 89},
                        Case{0, {0, 1}, 2, 100, 90}, Case{0, {0, 0}, 1, 20, 12}, Case{1, {0, 0}, 2, 100, 85},
                        Case{1, {0, 0}, 2, 30, 25}, Case{2, {0, 0}, 2, 30, 20}, Case{3, {0, 0}, 2, 50, 50}}) {
    Reset();
    SetWord(sym::BulletModeWord, k.mode);
    Block().bullet_variant_word(0) = k.variant_words[0];
    Block().bullet_variant_word(1) = k.variant_words[1];
    const gp<LiveBullet> b = Running();
    W(b).slow_frames = k.slow;
    W(b).speed_percent = k.percent;
    W(b).hit_timer = 3;
    b->speed = 50;
    Frame();
    EXPECT_EQ(W(b).speed_percent.get(), k.after) << k.mode << " " << k.percent;
    EXPECT_EQ(W(b).slow_frames.get(), k.slow > 0 ? k.slow - 1 : 0);
    EXPECT_EQ(W(b).hit_timer.get(), 2);
    EXPECT_EQ(b->vx.get(), 50 * k.after / 100 * 7);  // angle 0: sine 7
  }
}

// The timed motion holds the pool's speed model off: its own step keeps
// the slow-down words of the bullets that have it.
TEST_F(PoolTest, ATimedBulletLeavesItsSlowDownToTheTimedMotion) {
  const gp<LiveBullet> b = Running();
  b->timed_motion = 1;
  W(b).slow_frames = 2;
  W(b).speed_percent = 100;
  W(b).hit_timer = 4;
  Frame();
  EXPECT_EQ(W(b).slow_frames.get(), 2);
  EXPECT_EQ(W(b).speed_percent.get(), 100);
  EXPECT_EQ(W(b).hit_timer.get(), 3);
}

TEST_F(PoolTest, AnOverlayBulletShedsEffectsInItsCycleBrakesTurnsBackAndSpeedsUp) {
  const gp<LiveBullet> b = Running(0x500000, 0x600000);
  b->angle = 0x40;
  b->speed = 40;
  W(b).overlay = 1;
  W(b).effect_count = 0;
  W(b).effect_period = 1;
  W(b).effect_kind = 4;
  W(b).cycle_on = 1;
  W(b).cycle_length = 2;
  W(b).turn_count = 0;
  W(b).turn_period = 0;
  W(b).speed_percent = 40;
  b->effect_argument = Player(0).address();

  std::vector<int32_t> kinds;
  std::vector<int32_t> percents;
  for (int frame = 0; frame < 4; ++frame) {
    Frame();
    percents.push_back(W(b).speed_percent.get());
  }
  for (const Spawned& s : spawned_) {
    kinds.push_back(s.kind);
    EXPECT_EQ(s.layer, 125u);
    EXPECT_EQ(s.layer_word, 125u);
    EXPECT_EQ(static_cast<int32_t>(s.kind_word), s.kind);
  }
  // Every second frame (period 1), kind 4 then 5 at the cycle's end.
  EXPECT_EQ(kinds, (std::vector<int32_t>{4, 5}));
  // Braking by 15 a frame until it stands: then it turns back (no aiming).
  EXPECT_EQ(percents, (std::vector<int32_t>{25, 10, 0, 0}));
  EXPECT_EQ(b->angle.get(), 0x40u + 256u);
  EXPECT_EQ(W(b).turn_period.get(), 0);  // 1 at the stop, 0 after the first speed-up
  EXPECT_EQ(b->speed.get(), 5);
  EXPECT_EQ(b->vx.get(), 5 * ((0x140 * 1000) + 7));

  // A boosted target brakes by 35.
  const gp<LiveBullet> hard = Running();
  W(hard).overlay = 1;
  W(hard).effect_count = 100;
  W(hard).speed_percent = 100;
  hard->effect_argument = Player(0).address();
  Player(0).bullet_hit_boost() = 1;
  Frame();
  EXPECT_EQ(W(hard).speed_percent.get(), 65);
}

TEST_F(PoolTest, AStoppedOverlayBulletAimsBackOnlyWhenTheTargetLiesBehind) {
  struct Case {
    uint32_t aim_flag, aim;
    uint8_t flags;
    uint32_t angle;
    uint8_t flags_after;
  };
  // Forward 0x40, back 0x140.
  for (const Case& k : {Case{0, 0x40, 1, 0x140, 1}, Case{1, 0x140 + 95, 1, 0x40, 1}, Case{1, 0x140 - 95, 0, 0x40, 0},
                        Case{1, 0x140 + 96, 1, 0x140, 2}, Case{1, 0x40, 0, 0x140, 3}, Case{1, 0x40, 4, 0x140, 4}}) {
    Reset();
    SetWord(sym::TurnedBulletAimFlag, k.aim_flag);
    aim_ = k.aim;
    const gp<LiveBullet> b = Running();
    b->angle = 0x40;
    b->flags = k.flags;
    W(b).overlay = 1;
    W(b).effect_count = 100;
    W(b).speed_percent = 10;
    b->effect_argument = Player(0).address();
    Frame();
    EXPECT_EQ(b->angle.get(), k.angle) << k.aim;
    EXPECT_EQ(b->flags, k.flags_after) << k.aim;
    EXPECT_EQ(b->vx.get(), 0);
    EXPECT_EQ(b->vy.get(), 0);
  }
}

// --- Cancelled bullets ------------------------------------------------------------

TEST_F(PoolTest, ACancelledBurstSpawnsFromItsSpawnFrameAndEndsAfterFrame15) {
  struct Case {
    uint32_t end_signal;
    int8_t flag;
    std::vector<int32_t> kinds;  // the kinds spawned, frame by frame
  };
  // Frames 1 to 16 each spawn: the spawn frame (1) with flag 1, the later
  // ones with flag 0.
  std::vector<int32_t> from_one(16, 0);
  from_one[0] = 1;
  for (const Case& k : {Case{0, 7, from_one}, Case{1, 7, {7}}, Case{0, -1, {}}}) {
    Reset();
    spawned_.clear();
    drawn_.clear();
    Player(0)->end_signal = k.end_signal;
    const gp<LiveBullet> b = Running();
    b->vx = 0;
    b->vy = 0;
    const uint32_t tag = Alloc(4);
    Call(sym::SetRequestWordFlagByte, 0u, static_cast<uint32_t>(static_cast<uint8_t>(k.flag)));
    b->effect_argument = tag;
    int frames = 0;
    while (!Active().empty() && frames < 64) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, 32);
    std::vector<int32_t> kinds;
    for (const Spawned& s : spawned_) {
      kinds.push_back(s.kind);
      EXPECT_EQ(s.layer, 125u);
      EXPECT_EQ(s.argument, tag);
    }
    EXPECT_EQ(kinds, k.kinds) << k.end_signal << " " << int{k.flag};
    EXPECT_EQ(drawn_.size(), 31u);
    EXPECT_EQ(drawn_.back().id, 2719u + 15u);
  }
}

TEST_F(PoolTest, AnItemModeBulletFliesSpawnsWhenItsCountdownEndsAndLivesByProximity) {
  const gp<LiveBullet> b = Running(0x500000, 0x600000);
  b->state = kBulletDying;
  b->number_mode = 1;
  b->effect_kind = 3;
  b->vx = 0x10000;
  b->vy = 0;
  b->step_reload = 2;   // +60 item countdown
  b->speed_limit = 30;  // +64 life
  b->step_counter = 1;  // +56 graze timer
  proximity_ = 16;
  Frame();
  EXPECT_EQ(b->x.get(), 0x510000);
  EXPECT_TRUE(spawned_.empty());
  EXPECT_EQ(b->step_counter.get(), 0);
  EXPECT_EQ(b->speed_limit.get(), 30);
  Frame();
  ASSERT_EQ(spawned_.size(), 1u);
  EXPECT_EQ(spawned_[0].kind, 3);
  EXPECT_EQ(spawned_[0].argument, 0u);
  EXPECT_EQ(b->speed_limit.get(), 14);
  Frame();
  EXPECT_EQ(b->speed_limit.get(), 0);
  EXPECT_EQ(item_steps_, 3u);
  Frame();
  EXPECT_TRUE(Active().empty());
  EXPECT_EQ(item_steps_, 3u);
}

// The item step draws the bullet's number as the base number does, with the
// closest-approach callback, which runs at the number's hold callback, run
// for the players of its game block.
TEST_F(PoolTest, TheItemStepDrawsTheNumberTrackingTheClosestApproach) {
  UseModuleRoutine(sym::DrawBulletNumber);
  std::vector<uint32_t> callbacks;
  RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r3, game_block_);
    callbacks.push_back(static_cast<uint32_t>(ctx.r4));
  });
  const gp<LiveBullet> b = Running(0x100000, 0x200000);
  b->game_block = game_block_;
  b->shown_number = 50;
  b->number_target = 50;
  drawn_.clear();
  Call(sym::DrawBulletNumber, b.address());
  EXPECT_EQ(callbacks, std::vector<uint32_t>{Addr(sym::HoldNumberNearPlayer)});
  // The mark, then the digits 5 and 0.
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[1].id, 6u);
  EXPECT_EQ(drawn_[2].id, 1u);
}

// --- Proximity --------------------------------------------------------------------

TEST_F(PoolTest, ProximityCallbacksMeasureToTheSourcesCurrentElement) {
  struct Case {
    int32_t d;
    uint32_t level;
    int32_t closest;  // +64 from 0x7FFFFFFF
    bool grazed;
  };
  const PlayerBlock source = Player(1);
  source->current_sub_entry = 1;
  source.sub_entry_x(1) = 0x100000;
  source.sub_entry_y(1) = 0x200000;
  for (const Case& k : {Case{0x3FFFFF, 32, 256, true}, Case{0x400000, 28, 256, true}, Case{0x800000, 24, 256, false},
                        Case{0xC00000, 20, 256, false}, Case{0x1000000, 5, 0x1000000, false}}) {
    const gp<LiveBullet> b = Running(0x100000 + k.d, 0x200000);
    SetWord(sym::BulletProximityLevel, 5);
    Call(sym::RateBulletProximity, source.address(), b.address());
    EXPECT_EQ(WordAt(sym::BulletProximityLevel), k.level) << k.d;
    b->speed_limit = 0x7FFFFFFF;
    b->step_counter = 9;
    // The closest approach runs at the number's hold callback.
    Call(sym::HoldNumberNearPlayer, source.address(), b.address());
    EXPECT_EQ(b->speed_limit.get(), k.closest);
    EXPECT_EQ(b->step_counter.get() == 0, k.grazed);
  }
}

// The measure starts from 16 and lets the rating run for the players in
// play of the bullet's game block; what the rating leaves stands.
TEST_F(PoolTest, TheProximityMeasureRatesTheBulletThroughItsGameBlock) {
  UseModuleRoutine(sym::GetNumberFadeStep);
  uint32_t rated = 0;
  std::vector<uint32_t> bullets;
  RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r3, game_block_);
    EXPECT_EQ(ctx.r4, Addr(sym::PickNumberFadeStep));
    EXPECT_EQ(WordAt(sym::BulletProximityLevel), 16u);
    bullets.push_back(static_cast<uint32_t>(ctx.r5));
    if (rated != 0) SetWord(sym::BulletProximityLevel, rated);
  });
  const gp<LiveBullet> b = Running(0x100000, 0x200000);
  b->game_block = game_block_;
  for (const uint32_t r : {0u, 28u}) {
    SCOPED_TRACE(r);
    rated = r;
    bullets.clear();
    SetWord(sym::BulletProximityLevel, 5);
    EXPECT_EQ(Call<uint32_t>(sym::GetNumberFadeStep, b.address()), r != 0 ? r : 16u);
    EXPECT_EQ(bullets, std::vector<uint32_t>{b.address()});
  }
}

// --- Drawing ----------------------------------------------------------------------

TEST_F(PoolTest, TheDrawersAddTheOverlaySpriteInTheOverlayMode) {
  struct Case {
    CodeSymbol drawer;
    uint32_t id_offset;  // the argument of the one with an id offset
    bool flagged;
    uint32_t id;  // sprite 100, frame 2
  };
  const gp<LiveBullet> b = Running(0x10000, 0x20000);
  b->sprite = 100;
  b->frame = 2;
  b->flags = 3;
  b->layer = -2;
  W(b).overlay_sprite = 8;
  for (const Case& k :
       {Case{sym::DrawPoolEntrySprite, 0, true, 102}, Case{sym::DrawPoolEntrySpriteWithFrame, 5, true, 105},
        Case{sym::DrawPoolEntrySpriteNoFlags, 0, false, 102}}) {
    for (bool overlay : {false, true}) {
      drawn_.clear();
      SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
      W(b).overlay = overlay ? 1 : 0;
      Call(k.drawer, b.address(), k.id_offset);
      ASSERT_EQ(drawn_.size(), overlay ? 2u : 1u);
      EXPECT_EQ(drawn_[0].id, k.id);
      EXPECT_EQ(drawn_[0].layer, -2);
      const gp<SpriteCommand> first(drawn_[0].command);
      EXPECT_EQ(first->header.get(), kHeader | (k.flagged ? 0x0C000000u : 0u));
      EXPECT_EQ(first->colour.get(), overlay ? 0x00404080u : 0u);
      if (overlay) {
        const gp<SpriteCommand> second(drawn_[1].command);
        EXPECT_EQ(drawn_[1].id, 380u);
        EXPECT_EQ(second->header.get(), kHeader | 0x02218000u);
        EXPECT_EQ(second->colour.get(), 0x00008000u);
      }
      EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), overlay ? 1u : 0u);
    }
  }
}

TEST_F(PoolTest, AnOverlaySpriteIsDrawnAndCountedWhenTheFirstSpriteIsNotMade) {
  const gp<LiveBullet> b = Running();
  W(b).overlay = 1;
  bool first = true;
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [&](PPCContext& c, uint8_t*) {
    c.r3 = first ? 0 : NewDrawCommand();
    first = false;
  });
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Call(sym::DrawPoolEntrySprite, b.address());
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 1u);
}

// --- Libraries --------------------------------------------------------------------

class PoolBuildTest : public CommonBulletPoolTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PoolBuildTest() : CommonBulletPoolTest(*GetParam()) {}
};

// Only the first character's normal style has the flag-byte setter, its
// proximity callbacks at the number's (which measure from the source's
// current element) and the longer record; every other library keeps the
// base pool: no running counts, the base request word (flag 0 for a
// player's tag) and no hit branch.
TEST_P(PoolBuildTest, OnlyTheNormalStyleOfTheFirstCharacterRunsTheCommonPool) {
  const bool common = GetParam() == &kSelaNormalBuild;
  EXPECT_EQ(Build().bullet_pool == BulletPoolVersion::kCommon, common);
  EXPECT_EQ(ThisImage().RoutineOf(sym::SetRequestWordFlagByte) != nullptr, common);
  const RecompiledFunction track = &xrt::kit::Entry<&TrackBulletClosestApproach, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::HoldNumberNearPlayer) == track, common);
  EXPECT_EQ((ThisImage().RoutineOf(sym::PickNumberFadeStep) == &xrt::kit::Entry<&RateBulletProximity, &ThisImage>),
            common);
  Block()->mode = 1;
  Call(sym::ResetBulletPool, game_block_);
  EXPECT_EQ(BulletManager::RecordSize(), common ? 216u : 148u);
  // Every library's reset sets the scene's play settings once, by its own rules.
  EXPECT_EQ(limit_calls_, 1u);

  const gp<LiveBullet> b = Emit();
  ASSERT_TRUE(b);
  b->state = kBulletLive;
  SetWord(sym::BulletRunningCount, 7);
  Frame();
  EXPECT_EQ(RunningCount(), common ? 1u : 7u);
  Hit(b, 1, 0xABC);
  EXPECT_EQ(b->state, common ? kBulletLive : kBulletDying);
  EXPECT_EQ(fragments_.empty(), !common);
}

// The request word: the base build's four arguments (flag 1 only for a
// player's tag from level 40 with force, which then spawns for nobody; the
// third character's too), the normal style's three, and the fourth
// character's two (flag 0, the tag only while its record's word +176 is
// clear).
TEST_P(PoolBuildTest, TheRequestWordByLibrary) {
  const BulletPoolVersion v = Build().bullet_pool;
  struct Case {
    uint32_t phase_word, force, level;
    int32_t flag[4];  // by version
    bool tagged[4];
  };
  for (const Case& k :
       {Case{0, 1, 40, {1, 1, 1, 0}, {false, true, false, true}}, Case{0, 0, 0, {0, 0, 0, 0}, {true, true, true, true}},
        Case{1, 1, 0, {0, 1, 0, 0}, {true, true, true, false}},
        // Below level 40 only the normal style's flag is 1.
        Case{0, 1, 10, {0, 1, 0, 0}, {false, true, false, true}}}) {
    Block()->mode = 1;
    Call(sym::ResetBulletPool, game_block_);
    const gp<LiveBullet> b = Emit();
    ASSERT_TRUE(b);
    const PlayerBlock tag = Player(1);
    tag.phase_end_word_b() = k.phase_word;
    Call(sym::SetRequestWord, 6u, tag.address(), k.force, k.level);
    const auto i = static_cast<size_t>(v);
    EXPECT_EQ(Manager()->cancel_countdown.get(), 6);
    EXPECT_EQ(Manager()->cancel_value.get(), k.flag[i]) << k.force << " " << k.level;
    EXPECT_EQ(b->effect_kind, k.flag[i]);
    EXPECT_EQ(b->effect_argument.get(), k.tagged[i] ? tag.address() : 0u) << k.phase_word;
  }
}

// A hit with flag 8 stops the bullet only in the third character's
// libraries; their bursts spawn at layer 125 (a row of effects along the
// path in mode 0), the base build's at 140 on frame 12.
TEST_P(PoolBuildTest, TheHitStopAndTheBurstEffectsByLibrary) {
  const BulletPoolVersion v = Build().bullet_pool;
  if (v == BulletPoolVersion::kCommon) return;  // its own handler and burst, above
  const bool ambrel = v == BulletPoolVersion::kAmbrel;
  for (uint32_t mode : {0u, 1u}) {
    Block()->mode = mode;
    Call(sym::ResetBulletPool, game_block_);
    const gp<LiveBullet> b = Emit(0x500000, 0x600000, 0);
    ASSERT_TRUE(b);
    b->state = kBulletLive;
    b->vx = 0x2000;
    b->vy = 0x1000;
    b->trail_length = 3;
    Hit(b, 8);
    EXPECT_EQ(b->vx.get() == 0, ambrel);
    b->vx = 0x2000;
    b->effect_kind = 2;
    spawned_.clear();
    for (int frame = 0; frame < 40 && !Active().empty(); ++frame) Frame();
    const size_t row = ambrel && mode == 0 ? 3 : 1;
    ASSERT_EQ(spawned_.size(), row) << mode;
    for (size_t i = 0; i < row; ++i) {
      EXPECT_EQ(spawned_[i].layer, ambrel ? 125u : 140u);
      EXPECT_EQ(spawned_[i].kind, 2);
      if (row > 1) {
        EXPECT_EQ(spawned_[i].x - spawned_[0].x, -2 * static_cast<int32_t>(i) * 0x2000);
        EXPECT_EQ(spawned_[i].y - spawned_[0].y, -2 * static_cast<int32_t>(i) * 0x2000);
      }
    }
  }
}

// The start speed, the drift word and the burst sprites of the other
// libraries' emission: the base build's rule (bonus by word +364, two thirds
// in mode 1 with the fire-anywhere byte clear), the second character's (bonus
// by +360, no reduction), the third character's own table (no +360 bonus) and
// the fourth character's own rule (an eighth of the rank in mode 0, held at
// 16, a flat 32 by +360, no reduction; the drift word +208); in the base
// layout the late word +360 is +364 itself. Rank 256, speed 10, stage 1.
TEST_P(PoolBuildTest, TheStartSpeedTheDriftAndTheSpritesByLibrary) {
  const BulletPoolVersion v = Build().bullet_pool;
  if (v == BulletPoolVersion::kCommon) return;  // its own rule, above
  const size_t i = v == BulletPoolVersion::kAmbrel   ? 2
                   : v == BulletPoolVersion::kVostik ? 3
                   : Build().create_bullet == CreateBulletVersion::kLateWords ? 1
                                                                              : 0;
  struct Case {
    uint32_t mode;
    bool word_360;
    int16_t speed;
    int16_t expected[4];  // base, second, third, fourth character
  };
  for (const Case& k : {Case{0, false, 10, {18, 18, 26, 42}}, Case{0, true, 10, {50, 50, 26, 74}},
                        Case{1, false, 10, {6, 10, 10, 10}}, Case{0, false, -20, {16, 16, 16, 16}}}) {
    Block()->mode = k.mode;
    Block()->stage = 1;
    Call(sym::ResetBulletPool, game_block_);
    SetWord(sym::BulletModeCopy, k.mode);
    SetWord(sym::BulletSpeedUpWord, 256);
    SetWord(sym::BulletSpeedBonus, 0);
    Poke<uint32_t>(game_block_ + 364 - Build().late_words_shift, k.word_360 ? 1 : 0);
    Block().bullet_start_drift(true) = 0x10000;
    Block().bullet_start_drift(false) = 0x20000;
    const gp<LiveBullet> b = Emit(0x500000, 0x600000, k.speed);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->speed.get(), k.expected[i]) << k.mode << " " << k.word_360 << " " << k.speed;
    EXPECT_EQ(b->x.get(), 0x500000 - (i == 0 ? 0x20000 : 0x10000));
    EXPECT_EQ(b->sprite_mode.get(), i == 2 ? 2735 : 2719);
  }
}

// The third character's emission rule: by the first boost word A and the
// stage, a base addition and an extra one for a boosted target (word +368 or
// +372); a fully boosted target (+372) meets the escalation C, which grows
// every eighth frame up to its cap and falls to 0 when the boost is weaker;
// from stage 5 only the floor of 16. Mode 2 adds 5 while a boost word is 2;
// mode 1 adds nothing. Rank 256: R>>3 = 32, R>>4 = 16, R>>5 = 8.
class AmbrelEmissionTest : public CommonBulletPoolTest {
 protected:
  AmbrelEmissionTest() : CommonBulletPoolTest(kAmbrelNormalBuild) {}
  gp<LiveBullet> EmitWith(uint32_t mode, uint32_t stage, uint32_t a, uint32_t b, uint32_t variant, int16_t speed,
                          uint32_t frame = 1) {
    Block()->mode = mode;
    Block()->stage = static_cast<int32_t>(stage);
    Call(sym::ResetBulletPool, game_block_);
    SetWord(sym::BulletModeCopy, mode);
    SetWord(sym::BulletSpeedUpWord, 256);
    SetWord(sym::BulletSpeedBonus, 0);
    SetWord(sym::BulletBoostWordA, a);
    SetWord(sym::BulletBoostWordB, b);
    SetWord(sym::StageFrameCounter, frame);
    Block().ambrel_bullet_variant_word(0) = variant == 1 ? 1 : 0;
    Block().ambrel_bullet_variant_word(1) = variant == 2 ? 1 : 0;
    return Emit(0x500000, 0x600000, speed);
  }
  uint32_t Escalation() { return WordAt(sym::BulletEscalationCount); }
};

TEST_F(AmbrelEmissionTest, TheSpeedTableByBoostWordStageAndVariant) {
  struct Case {
    uint32_t mode, stage, a, b, variant;
    int16_t speed, requested, started;
  };
  for (const Case& k : {
           Case{0, 1, 2, 0, 0, 10, 42, 42}, Case{0, 1, 2, 0, 1, 10, 74, 74},  // A = 2, stages 0 to 2
           Case{0, 3, 2, 0, 0, 10, 50, 50}, Case{0, 4, 2, 0, 1, 10, 74, 74},  // A = 2, stages 3 and 4
           Case{0, 0, 0, 0, 0, 10, 26, 26}, Case{0, 2, 0, 0, 1, 10, 42, 42},  // A not 2, stages 0 to 2
           Case{0, 3, 0, 0, 0, 10, 34, 34}, Case{0, 3, 0, 0, 1, 10, 58, 58},  // stage 3
           Case{0, 4, 0, 0, 0, 10, 42, 42}, Case{0, 4, 0, 0, 1, 10, 58, 58},  // stage 4
           Case{0, 5, 2, 0, 1, 10, 16, 16}, Case{0, 1, 0, 0, 0, -30, 16, 16},  // the floor
           Case{2, 1, 2, 0, 0, 1, 6, 6}, Case{2, 1, 0, 2, 1, 1, 6, 6},        // mode 2, no floor
           Case{2, 1, 0, 1, 0, 1, 1, 2}, Case{1, 1, 2, 2, 2, 1, 1, 2},        // no boost; mode 1
       }) {
    const gp<LiveBullet> b = EmitWith(k.mode, k.stage, k.a, k.b, k.variant, k.speed);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->requested_speed.get(), k.requested) << k.mode << " " << k.stage << " " << k.a << " " << k.variant;
    EXPECT_EQ(b->speed.get(), k.started) << k.mode << " " << k.stage << " " << k.a << " " << k.variant;
  }
}

TEST_F(AmbrelEmissionTest, TheEscalationGrowsEveryEighthFrameToItsCapAndFallsBackWithTheBoost) {
  // A not 2, stage 1: base and extra 16 each, cap (3 x 256) >> 4 = 48.
  EXPECT_EQ(EmitWith(0, 1, 0, 0, 2, 10, 8)->requested_speed.get(), 10 + 32 + 1);
  EXPECT_EQ(Escalation(), 1u);
  SetWord(sym::StageFrameCounter, 9);  // not an eighth frame (a reset would clear the escalation)
  EXPECT_EQ(Emit(0x500000, 0x600000, 10)->requested_speed.get(), 10 + 32 + 1);
  EXPECT_EQ(Escalation(), 1u);
  SetWord(sym::BulletEscalationCount, 48);
  Block().ambrel_bullet_variant_word(1) = 1;
  EXPECT_EQ(Emit(0x500000, 0x600000, 10)->requested_speed.get(), 10 + 32 + 48);  // at the cap
  SetWord(sym::StageFrameCounter, 16);
  EXPECT_EQ(Emit(0x500000, 0x600000, 10)->requested_speed.get(), 10 + 32 + 48);
  EXPECT_EQ(Escalation(), 48u);
  Block().ambrel_bullet_variant_word(1) = 0;
  Block().ambrel_bullet_variant_word(0) = 1;
  EXPECT_EQ(Emit(0x500000, 0x600000, 10)->requested_speed.get(), 42);
  EXPECT_EQ(Escalation(), 0u);
  // From stage 5 the escalation keeps its value.
  SetWord(sym::BulletEscalationCount, 5);
  Block()->stage = 5;
  Block().ambrel_bullet_variant_word(1) = 1;
  EXPECT_EQ(Emit(0x500000, 0x600000, 10)->requested_speed.get(), 16);
  EXPECT_EQ(Escalation(), 5u);
}

// The afterimages count from 40 in mode 0: a fifth of 40 for each 8 beyond.
TEST_F(AmbrelEmissionTest, TheAfterimagesCountFromForty) {
  for (auto [speed, trail] : {std::pair<int16_t, int8_t>{50, 1}, {60, 2}, {200, 5}, {30, -1}}) {
    EXPECT_EQ(EmitWith(0, 5, 0, 0, 0, speed)->trail_length, trail) << speed;
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, PoolBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace common_bullet_pool_test
}  // namespace orvane::module
