// The turret classes' shared routines: the release (the attached sprite of
// the class's serial taken down, the hit entry queued or, with the queue
// full, switched off), the single shot and its firing rules with its zeroed
// shot record, and the three directed-fire routines: their hold, burst
// timing and angle snapping.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace directed_fire_test {

// Byte offsets in the unit's work area. kBurstLeft counts the shots that follow the next one: at
// 1, two shots are still due before the pause.
constexpr uint32_t kMuzzleX = 12, kMuzzleY = 16, kAngle = 28, kShotCountdown = 52, kBurstLeft = 60, kBurstLength = 64,
                   kDisabled = 68, kGroup = 108, kSerial = 112;

class DirectedFireTest : public EnemyTest {
 protected:
  DirectedFireTest() {
    // Registered without a body, so a shot is only recorded with its arguments; SimpleShotTest
    // covers what the real routine does.
    RegisterRoutine(ThisImage(), sym::FireSimpleShot);
    // Both area tests read their member at call time, so a test can change the answer between two
    // calls.
    RegisterRoutine(ThisImage(), sym::IsInsideFiringArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_; });
    RegisterRoutine(ThisImage(), sym::IsClearOfPlayers, [this](PPCContext& c, uint8_t*) { c.r3 = clear_; });
    group_ = NewHitArea(1);
    // Marks the hit entry active. At 0 the fire routines leave countdown and burst untouched, as
    // the "inactive" row below shows.
    Poke<uint32_t>(group_ + 8, 1);
    SetWorkWord(kGroup, group_);
    SetWorkWord(kMuzzleX, 100 << 16);
    SetWorkWord(kMuzzleY, 200 << 16);
    // Guest words are big-endian, so 0x01000000 puts 1 in the byte at 144 itself.
    SetGameWord(144, 0x01000000);  // the player-state byte set
  }
  std::vector<xrt::testkit::RecordedCall> Shots() { return CallsOf(sym::FireSimpleShot); }

  uint32_t group_ = 0;
  uint32_t inside_ = 1, clear_ = 1;
};

// A full turn is 512 units. Mode 0 keeps the angle. Mode 1 rounds to steps of 32, so 104 + 16 =
// 120 drops to 96; mode 2 rounds to steps of 16, so 104 + 8 = 112 stays 112. In both, 504 rounds
// up to 512 and wraps to 0.
TEST_F(DirectedFireTest, AnglesSnapToTheModesDirections) {
  struct Row {
    CodeSymbol routine;
    uint32_t angle;
    // One entry per shot in firing order; mode 2 fires two from the same muzzle at the same
    // snapped angle.
    std::vector<uint32_t> kinds;
    std::vector<int32_t> speeds;
    uint32_t fired_at;
  };
  const std::vector<Row> rows = {
      {sym::DirectedFireMode0, 100, {18}, {4}, 100},          {sym::DirectedFireMode0, 504, {18}, {4}, 504},
      {sym::DirectedFireMode1, 100, {18}, {-8}, 96},          {sym::DirectedFireMode1, 104, {18}, {-8}, 96},
      {sym::DirectedFireMode1, 504, {18}, {-8}, 0},           {sym::DirectedFireMode2, 100, {17, 18}, {-8, -6}, 96},
      {sym::DirectedFireMode2, 104, {17, 18}, {-8, -6}, 112}, {sym::DirectedFireMode2, 504, {17, 18}, {-8, -6}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.angle);
    ClearCalls();
    SetWorkWord(kAngle, r.angle);
    SetWorkWord(kShotCountdown, 0);
    SetWorkWord(kBurstLeft, 3);
    Call(r.routine, object_);
    const auto shots = Shots();
    ASSERT_EQ(shots.size(), r.kinds.size());
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].r[0], object_);
      EXPECT_EQ(shots[i].r[1], r.kinds[i]);
      EXPECT_EQ(static_cast<uint32_t>(shots[i].r[2]), 100u << 16);
      EXPECT_EQ(static_cast<uint32_t>(shots[i].r[3]), 200u << 16);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[4]), r.speeds[i]);
      EXPECT_EQ(static_cast<uint32_t>(shots[i].r[5]), r.fired_at);
    }
    EXPECT_EQ(WorkWord(kShotCountdown), 5u);
    EXPECT_EQ(WorkWord(kBurstLeft), 2u);
  }
}

TEST_F(DirectedFireTest, BurstsRunOnTheCountdownsAndPauseByTheLevel) {
  struct Row {
    uint32_t state;  // the player-state byte's word
    uint32_t level;
    int32_t gap, pause;
  };
  // Level 32 shortens the pause from 56 to 50 but leaves the gap at 5. A clear player-state byte
  // adds 64 to both: 69 and 114.
  for (const Row& r : {Row{0x01000000, 32, 5, 50}, Row{0, 32, 69, 114}, Row{0x01000000, 0, 5, 56}}) {
    SCOPED_TRACE(r.state);
    SetGameWord(144, r.state);
    SetWord(sym::StageLevelWord, r.level);
    SetWorkWord(kBurstLength, 1);
    SetWorkWord(kBurstLeft, 1);
    SetWorkWord(kShotCountdown, 1);
    ClearCalls();
    Call(sym::DirectedFireMode0, object_);  // counts down only
    EXPECT_EQ(Shots().size(), 0u);
    EXPECT_EQ(WorkWord(kShotCountdown), 0u);
    Call(sym::DirectedFireMode0, object_);
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kShotCountdown)), r.gap);
    EXPECT_EQ(WorkWord(kBurstLeft), 0u);
    // The burst's last shot: refused by the area test, it still ends the
    // burst and starts the pause.
    inside_ = 0;
    // Skips the wait. The burst count is already 0, so this call reloads it from kBurstLength.
    SetWorkWord(kShotCountdown, 0);
    Call(sym::DirectedFireMode0, object_);
    inside_ = 1;
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(WorkWord(kBurstLeft), 1u);
    EXPECT_EQ(static_cast<int32_t>(WorkWord(kShotCountdown)), r.pause);
  }
}

TEST_F(DirectedFireTest, HoldsOffSwitchesAndTests) {
  struct Row {
    const char* what;
    uint32_t disabled, active, special, hold_b, inside, clear;
    // A held unit does not just stand still: its burst is reloaded to 4 and the full pause of 56
    // starts. With both flags false nothing moves at all. Special phase 2 holds, while phase 1
    // fires as usual.
    bool counts, held;
  };
  for (const Row& r :
       {Row{"disabled", 1, 1, 0, 0, 1, 1, false, false}, Row{"inactive", 0, 0, 0, 0, 1, 1, false, false},
        Row{"special phase", 0, 1, 2, 0, 1, 1, false, true}, Row{"other phase", 0, 1, 1, 0, 1, 1, true, false},
        Row{"hold word", 0, 1, 0, 7, 1, 1, false, true}, Row{"near a player", 0, 1, 0, 0, 1, 0, true, false}}) {
    SCOPED_TRACE(r.what);
    SetWorkWord(kDisabled, r.disabled);
    Poke<uint32_t>(group_ + 8, r.active);
    SetWord(sym::SpecialPhaseWord, r.special);
    SetWord(sym::ShotHoldWordB, r.hold_b);
    SetWord(sym::StageLevelWord, 0);
    inside_ = r.inside;
    clear_ = r.clear;
    SetWorkWord(kShotCountdown, 0);
    SetWorkWord(kBurstLeft, 2);
    SetWorkWord(kBurstLength, 4);
    ClearCalls();
    Call(sym::DirectedFireMode1, object_);
    // A player too near stops only the shot; countdown and burst move on as if it had been fired.
    const bool fires = r.counts && r.inside && r.clear;
    EXPECT_EQ(Shots().size(), fires ? 1u : 0u);
    EXPECT_EQ(WorkWord(kShotCountdown), r.held ? 56u : r.counts ? 5u : 0u);
    EXPECT_EQ(WorkWord(kBurstLeft), r.held ? 4u : r.counts ? 1u : 2u);
  }
}

class SimpleShotTest : public EnemyTest {
 protected:
  SimpleShotTest() {
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) { c.r3 = bullet_; });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      // The record is read out during the call, because it is the routine's own temporary and may
      // be gone once it returns.
      record_.clear();
      for (uint32_t i = 0; i < 72; i += 4) record_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r4) + i));
    });
  }
  uint32_t bullet_ = 0x1234;
  std::vector<uint32_t> record_;
};

TEST_F(SimpleShotTest, FiresByTheRulesWithAZeroedRecord) {
  struct Row {
    uint32_t no_fire, state;
    int32_t y;
    bool fires;
  };
  // The timer row uses height 200, which would pass, so only the timer can refuse it. With the
  // player-state byte clear, 159 is refused and 160 fires; with it set, even 10 fires.
  for (const Row& r : {Row{0, 0x01000000, 10 << 16, true}, Row{1, 0x01000000, 200 << 16, false},
                       Row{0, 0, 159 << 16, false}, Row{0, 0, 160 << 16, true}}) {
    SCOPED_TRACE(r.y);
    SetWord(sym::NoFireTimer, r.no_fire);
    SetGameWord(144, r.state);
    ClearCalls();
    // Leftover zeros on the stack could otherwise pass for ones the routine wrote into its record.
    DirtyStack();
    // Oversized arguments show the narrowing: kind 0x112 keeps its low byte 0x12, speed 0x1FFF8
    // keeps 0xFFF8, which is -8 as a signed half, and angle 0x10204 becomes 0x204.
    Call(sym::FireSimpleShot, object_, 0x112u, 5 << 16, r.y, 0x1FFF8, 0x10204u);
    const auto allocs = CallsOf(sym::AllocBullet);
    ASSERT_EQ(allocs.size(), r.fires ? 1u : 0u);
    if (!r.fires) continue;
    EXPECT_EQ(allocs[0].r[0], 0x12u);
    EXPECT_EQ(static_cast<int32_t>(allocs[0].r[3]), -8);
    EXPECT_EQ(allocs[0].r[4], 0x204u);
    const auto copies = CallsOf(sym::CopyBulletTemplate);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].r[0], bullet_);
    ASSERT_EQ(record_.size(), 18u);
    EXPECT_EQ(record_[0], object_);
    for (size_t i = 1; i < record_.size(); ++i) EXPECT_EQ(record_[i], 0u) << i;
  }
}

class SharedReleaseTest : public EnemyTest {};

TEST_F(SharedReleaseTest, TakesDownTheClassSpriteAndGivesBackTheEntry) {
  struct Row {
    uint32_t serial;
    uint32_t queued;  // entries already in the queue
    bool queues;
  };
  // Serial 0 takes no sprite down, although slot 5 carries it. In the last row the queue is full:
  // its count stays as it was, but the entry's active word is cleared all the same.
  for (const Row& r : {Row{7, 0, true}, Row{0, 0, true}, Row{7, Build().sprite_list_entries, false}}) {
    SCOPED_TRACE(r.serial);
    const uint32_t entry = NewHitArea(1);
    Poke<uint32_t>(entry + 8, 1);
    SetWorkWord(kGroup, entry);
    SetWorkWord(kSerial, r.serial);
    // Slot 2 has the class's serial, slot 5 serial 0, slot 6 the serial but idle.
    for (uint32_t k = 0; k < 10; ++k) {
      Poke<uint32_t>(object_ + 1808 + 48 * k, k == 6 ? 0 : 1);
      Poke<uint32_t>(object_ + 1808 + 48 * k + 16, k == 2 || k == 6 ? 7 : k == 5 ? 0 : 100 + k);
    }
    SetWord(sym::HitRemovalCount, r.queued);
    for (CodeSymbol s :
         {sym::ReleaseHitGroupAndSprite, sym::ReleaseHitGroupAndSpriteB, sym::ReleaseHitGroupAndSpriteC}) {
      // The three routines run on the same object and must give the same result, so the entry, the
      // queue count and, at the loop's end, the sprite slots are put back for the next one.
      Poke<uint32_t>(entry + 8, 1);
      SetWord(sym::HitRemovalCount, r.queued);
      Call(s, object_);
      for (uint32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(Peek<uint32_t>(object_ + 1808 + 48 * k), k == 6 || (k == 2 && r.serial != 0) ? 0u : 1u) << k;
      }
      EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
      EXPECT_EQ(WordAt(sym::HitRemovalCount), r.queues ? r.queued + 1 : r.queued);
      if (r.queues) {
        EXPECT_EQ(WordAt(sym::HitRemovalQueue, r.queued), entry);
      }
      for (uint32_t k = 0; k < 10; ++k) Poke<uint32_t>(object_ + 1808 + 48 * k, k == 6 ? 0 : 1);
    }
  }
}

}  // namespace directed_fire_test
}  // namespace orvane::module
