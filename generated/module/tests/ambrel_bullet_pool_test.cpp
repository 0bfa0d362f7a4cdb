// The third character's bullet pool: its set-up by mode and stage, and its
// spawner's speed rules, afterimage counts and ring, against the pool's
// fixture (a game block, a sine table naming its indices, one bullet kind and
// a recording hit registry).

#include <gtest/gtest.h>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/tests/bullet_manager_fixture.h"

namespace orvane::module {
namespace {

class AmbrelBulletPoolTest : public BulletManagerTest {
 protected:
  explicit AmbrelBulletPoolTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : BulletManagerTest(build) {}

  void ResetIn(uint32_t mode, int32_t stage) {
    Block()->mode = mode;
    Block()->stage = stage;
    Reset();
  }
  gp<LiveBullet> Spawn(int16_t speed, uint16_t angle = 0) {
    return gp<LiveBullet>(Call<uint32_t>(sym::CreateBullet, kKind, 0x500000u, 0x600000u,
                                         static_cast<uint32_t>(static_cast<uint16_t>(speed)),
                                         static_cast<uint32_t>(angle), 0u, 0u));
  }
  // The spawner's words for one bullet: mode copy, difficulty level, the
  // encounter phase word, the target's two boost words, the frame counter.
  void Words(uint32_t mode, uint32_t level, uint32_t phase, uint32_t boost, uint32_t frame = 1) {
    SetWord(sym::BulletModeCopy, mode);
    SetWord(sym::DifficultyLevel, level);
    SetWord(sym::BulletSpeedBonus, 0);
    SetWord(sym::EnemyDefeatWord, phase);  // as the composites set the encounter phase word
    SetWord(sym::BulletBoostWordB, 0);
    SetWord(sym::StageFrameCounter, frame);
    Block().ambrel_bullet_variant_word(0) = boost == 1 ? 1 : 0;
    Block().ambrel_bullet_variant_word(1) = boost == 2 ? 1 : 0;
  }
};

TEST_F(AmbrelBulletPoolTest, TheSetUpByModeAndStage) {
  struct Case {
    uint32_t mode;
    int32_t stage;
    int32_t limit;
    uint32_t colour, bonus;
  };
  // Difficulty level 80: an eighth of it is 10.
  for (const Case& k : {Case{0, 1, 200, 0x8C7474, 26}, Case{0, 4, 200, 0x8C7474, 26},
                        Case{1, 0, 2000, 0x8A7A7A, 50}, Case{1, 3, 2000, 0x8A7A7A, 51}, Case{1, 4, 2000, 0x8A7A7A, 52},
                        Case{2, 2, 2000, 0x8A7A7A, 47}, Case{2, 3, 2000, 0x8A7A7A, 50}, Case{2, 4, 2000, 0x8A7A7A, 53},
                        Case{3, 1, 2000, 0x8C7474, 36}, Case{7, 4, 2000, 0x8C7474, 36}}) {
    ResetIn(k.mode, k.stage);
    SetWord(sym::DifficultyLevel, 80);
    SetWord(sym::BulletEscalationCount, 9);
    Manager()->request_count = 17;
    Call(sym::ConfigureBulletPool);
    const std::string at = std::to_string(k.mode) + "/" + std::to_string(k.stage);
    EXPECT_EQ(Manager()->limit.get(), k.limit) << at;
    EXPECT_EQ(Manager()->request_count.get(), 0) << at;
    EXPECT_EQ(WordAt(sym::BulletModeCopy), k.mode) << at;
    EXPECT_EQ(WordAt(sym::TrailColour), k.colour) << at;
    EXPECT_EQ(WordAt(sym::BulletSpeedBonus), k.bonus) << at;
    EXPECT_EQ(WordAt(sym::BulletSpeedBonusCopy), k.bonus) << at;
    EXPECT_EQ(WordAt(sym::BulletEscalationCount), 0u) << at;
    EXPECT_EQ(WordAt(sym::TrailCount), 4u) << at;
    EXPECT_EQ(WordAt(sym::TrailStep), 3u) << at;
    EXPECT_EQ(WordAt(sym::TrailBase), 4u) << at;
  }
}

TEST_F(AmbrelBulletPoolTest, TheFirstModeKeepsAtMost200BulletsAndTheLimitLeavesTheRingIndexAlone) {
  ResetIn(0, 1);
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(Spawn(10)) << i;
  EXPECT_EQ(WordAt(sym::BulletRingTake), 200u);
  EXPECT_FALSE(Spawn(10));
  EXPECT_EQ(WordAt(sym::BulletRingTake), 200u);
  EXPECT_EQ(Manager()->count.get(), 200);
  EXPECT_EQ(Tally(kCreatedBulletTally), 200u);
}

TEST_F(AmbrelBulletPoolTest, TheRingWrapsAfterItsLastSlot) {
  ResetIn(1, 1);
  SetWord(sym::BulletRingTake, 1999);
  const gp<LiveBullet> b = Spawn(10);
  EXPECT_EQ(b.address(), RingSlot(1999));
  EXPECT_EQ(WordAt(sym::BulletRingTake), 0u);
}

// The ring's next record is still in flight (the ring index came round to
// it): it is passed over, the next one taken, and the list stays sound.
TEST_F(AmbrelBulletPoolTest, ARecordStillInFlightIsNeverLinkedTwice) {
  ResetIn(1, 1);
  const gp<LiveBullet> first = Spawn(10);
  first->state = kBulletLive;
  SetWord(sym::BulletRingTake, 0);
  const gp<LiveBullet> second = Spawn(10);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.address(), RingSlot(1));
  EXPECT_EQ(WordAt(sym::BulletRingTake), 2u);
  EXPECT_EQ(first->state, kBulletLive);
  EXPECT_EQ(Active(), (std::vector<gp<LiveBullet>>{first, second}));
}

// A full drawing list: the bullet flies without an entry (+140 stays 0) and
// nothing is written through one.
TEST_F(AmbrelBulletPoolTest, AFullDrawingListLeavesTheBulletWithoutAnEntry) {
  ResetIn(1, 1);
  registry_full_ = true;
  const gp<LiveBullet> b = Spawn(10);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->hit_entry.get(), 0u);
  ASSERT_EQ(registered_.size(), 1u);
  EXPECT_EQ(Active(), (std::vector<gp<LiveBullet>>{b}));
}

TEST_F(AmbrelBulletPoolTest, TheRecordAsSpawned) {
  ResetIn(1, 1);
  Block().bullet_start_drift(true) = 0x10000;
  Words(1, 0, 0, 0);
  SetWord(sym::BulletSpeedBonus, 50);
  const gp<LiveBullet> b(Call<uint32_t>(sym::CreateBullet, kKind, 0x500000u, 0x600000u, 10u, 0x203u, 0u, 300u));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->state, kBulletNew);
  EXPECT_EQ(b->kind, kKind);
  EXPECT_EQ(b->created, 1);
  EXPECT_EQ(b->number_mode, 0);
  EXPECT_EQ(b->bounded, 1);
  EXPECT_EQ(b->priority.get(), 300);
  EXPECT_EQ(b->layer.get(), (300 + 213) & 511);
  EXPECT_EQ(b->base_layer.get(), 213);
  EXPECT_EQ(b->x.get(), 0x500000 - 0x10000);
  EXPECT_EQ(b->y.get(), 0x600000);
  EXPECT_EQ(b->requested_speed.get(), 60);
  EXPECT_EQ(b->speed.get(), 60);
  EXPECT_EQ(b->angle.get(), 3);
  EXPECT_EQ(b->vx.get(), 60 * (1000 * 3 + 7));
  EXPECT_EQ(b->vy.get(), 60 * (1000 * 131 + 7));
  EXPECT_EQ(b->sprite_mode.get(), 2735);
  EXPECT_EQ(b->frame, 0);
  EXPECT_EQ(b->timer, 0);
  EXPECT_EQ(b->timer_reload, 1);
  EXPECT_EQ(b->timed_motion.get(), 0);
  EXPECT_EQ(Tally(kCreatedBulletTally), 1u);
  const gp<HitEntry> entry(b->hit_entry);
  ASSERT_TRUE(entry);
  ASSERT_EQ(registered_.size(), 1u);
  EXPECT_EQ(registered_[0].shapes, 1u);
  EXPECT_EQ(registered_[0].group, 20u);
  EXPECT_EQ(entry->handler.get(), Addr(sym::BulletHitRoutine));
  EXPECT_EQ(entry->context.get(), b.address());
}

// The escalation is taken to the cap on an eighth frame even when it lies
// above it (the cap falls with the stage).
TEST_F(AmbrelBulletPoolTest, TheEscalationComesDownToALowerCap) {
  ResetIn(0, 3);
  Words(0, 256, 0, 2, 8);
  SetWord(sym::BulletEscalationCount, 40);  // the cap of stage 3 is 256 >> 3 = 32
  const gp<LiveBullet> b = Spawn(10);
  EXPECT_EQ(WordAt(sym::BulletEscalationCount), 32u);
  // First 16 + 8, second 8 + 16, the escalation 32.
  EXPECT_EQ(b->requested_speed.get(), 10 + 24 + 24 + 32);
}

TEST_F(AmbrelBulletPoolTest, TheAfterimagesBySpeedAndMode) {
  struct Case {
    uint32_t mode;
    int16_t speed;
    int8_t trails;
  };
  // Mode 0 counts from 40 in steps of 8, the others from 96 in steps of 19;
  // at or below the cap the count is 0 or negative.
  for (const Case& k : {Case{0, 80, 5}, Case{0, 120, 5}, Case{0, 55, 1}, Case{0, 40, 0}, Case{0, 16, -3},
                        Case{1, 134, 2}, Case{1, 300, 5}, Case{2, 96, 0}, Case{1, 20, -4}}) {
    ResetIn(k.mode, 7);  // a stage above 4: only mode 0's floor of 16
    Words(k.mode, 0, 0, 0);
    const gp<LiveBullet> b = Spawn(k.speed);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->trail_length, k.trails) << k.mode << " " << k.speed;
  }
}

TEST_F(AmbrelBulletPoolTest, TheThirdModeAtTheHotPhaseHasNoFloorAndTheEffectiveSpeedNotBelow2) {
  struct Case {
    uint32_t mode, phase;
    int16_t speed, requested, effective;
  };
  for (const Case& k : {Case{2, 2, 1, 6, 6}, Case{2, 2, -10, -5, 2}, Case{2, 0, 2, 2, 2}, Case{1, 2, 2, 2, 2},
                        Case{1, 0, 3, 3, 3}}) {
    ResetIn(k.mode, 1);
    Words(k.mode, 256, k.phase, 0);
    const gp<LiveBullet> b = Spawn(k.speed);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->requested_speed.get(), k.requested) << k.mode << " " << k.speed;
    EXPECT_EQ(b->speed.get(), k.effective) << k.mode << " " << k.speed;
  }
}

// Both of the third character's libraries run its set-up and spawner, the
// other six their own.
class AmbrelBulletPoolLibraries : public AmbrelBulletPoolTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelBulletPoolLibraries() : AmbrelBulletPoolTest(*GetParam()) {}
};

TEST_P(AmbrelBulletPoolLibraries, OnlyTheThirdCharactersLibrariesRunItsSetUpAndSpawner) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  EXPECT_EQ(Build().bullet_pool == BulletPoolVersion::kAmbrel, ambrel);
  if (Build().bullet_pool == BulletPoolVersion::kCommon) return;  // a pool of its own
  ResetIn(0, 1);
  SetWord(sym::DifficultyLevel, 0);
  Call(sym::ConfigureBulletPool);
  EXPECT_EQ(Manager()->limit.get(), ambrel ? 200 : kFirstModeBulletLimit);
  const gp<LiveBullet> b = Spawn(10);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->sprite_mode.get(), ambrel ? 2735 : 2719);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelBulletPoolLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
