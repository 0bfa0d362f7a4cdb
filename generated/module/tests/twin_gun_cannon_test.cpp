// The twin-gun cannon: its init by game mode and player-state byte, its
// frame (the pods' relayed damage, tint, leaving, treads and cannon), its
// destruction state by state, its hit routine at the end of each form, its
// draw, and its three attack routines frame by frame, with a row per
// library where the libraries differ, and the mends: a full heap or hit
// list, and relayed damage ending the first form without a touched box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module::twin_gun_cannon_tests {
namespace {

using scripted_unit_tests::IsAmbrel;
using scripted_unit_tests::IsBase;
using scripted_unit_tests::IsSelaNormal;
using scripted_unit_tests::IsVostik;
using scripted_unit_tests::kPx;
using scripted_unit_tests::U;

// Work words of the cannon.
constexpr uint32_t kX = 4, kY = 8, kGun1X = 12, kGun1Y = 16, kGun2X = 20, kGun2Y = 24, kSpeed = 44, kGun1Dir = 52,
                   kGun1Hold = 64, kGun2Dir = 68, kGun2Hold = 76, kTread1Timer = 80, kRightTread1 = 92,
                   kLeftTread1 = 88, kBodyFrame = 120, kOpeningCountdown = 124, kOpeningA = 132, kOpeningB = 136,
                   kCannonDir = 140, kCannonFiring = 144, kFirstState = 148, kGunWait = 152, kGunWaitBurst = 156,
                   kGunShotCountdown = 164, kGunShotInterval = 168, kGunShotsLeft = 172, kGunShotsPerBurst = 176,
                   kGunBurstsLeft = 180, kFormOneStart = 196, kGunBurstCount = 200, kGunPattern = 204,
                   kCannonWait = 212, kCannonShotCountdown = 224, kCannonShotInterval = 228, kCannonShotsLeft = 232,
                   kCannonBursts = 244, kCannonShotCount = 252, kLauncherCountdown = 256, kLaunchCount = 296,
                   kSecondState = 300, kSpreadPause = 304, kSpreadPauseLength = 308, kSpreadPausePerCycle = 312,
                   kSpreadShotCountdown = 316, kSpreadPairsLeft = 324, kSpreadStepsLeft = 332,
                   kSpreadStepsPerCycle = 336, kRightOffset = 340, kLeftOffset = 344, kRightStep = 348, kLeftStep = 352,
                   kSpreadAim = 356, kForm = 384, kHitPoints = 388, kSecondHitPoints = 392, kFullHitPoints = 396,
                   kTint = 400, kFlashes = 404, kEntered = 408, kLayer = 412, kSpawnWord = 416, kEntry = 420,
                   kPartLink = 424, kDeathState = 428, kDeathTimer = 432, kDebrisCountdown = 436, kRemovalState = 456,
                   kRemovalCountdown = 460, kKillerWord = 464, kKiller = 468, kRelayedDamage = 472,
                   kRelayedContact = 476;

// Wraps the cannon's init, update, attack and hit routines so that a test can run one of them
// alone, then read the result from the work words, the logged calls, the spawns and the shots.
// Init has to come first, since the other wrappers and the tests work on the block and hit entry
// that it sets up. Tests then overwrite single work words to reach a state directly instead of
// playing up to it.
class CannonTest : public scripted_unit_tests::ScriptedUnitTest {
 protected:
  explicit CannonTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedUnitTest(build) {
    // These routines are registered so that calls to them can be reached and looked up by symbol.
    // The drawing test reads the gun sprites from this log, and the library tests count the
    // two-word target and the B form of the velocity call there.
    for (CodeSymbol s : {sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngleB, sym::TwinGunCannonEnemy_AnimEvent,
                         sym::DrawDirectionSpriteB}) {
      RegisterRoutine(ThisImage(), s);
    }
    Poke<int32_t>(object_ + 184, 0);
  }
  void Init(uint32_t mode = 1, uint8_t state = 1) { RunInit(sym::TwinGunCannonEnemy_Init, mode, state); }
  void Update() { Call(sym::TwinGunCannonEnemy_Update, object_); }
  // Calls the routine for the given mode directly and not through the pointer at object + 72. The
  // mode must therefore be 0, 1 or 2, the size of the table, and should be the one that Init ran
  // with, because the work words hold that mode's waits and counts.
  void Attack(uint32_t mode) {
    const CodeSymbol routines[] = {sym::TwinGunCannonEnemy_AttackMode0, sym::TwinGunCannonEnemy_AttackMode1,
                                   sym::TwinGunCannonEnemy_AttackMode2};
    Call(routines[mode], object_);
  }
  // Returns the hit routine's own result: 1 while the cannon stays in play, also for the blow that
  // ends the first form, and 0 for the blow that ends the second. The address passed as the box is
  // that of the word in which the first form's end stores the new strength.
  uint32_t OnHit(uint32_t contact) {
    return Call<uint32_t>(sym::TwinGunCannonEnemy_HitHandler, contact, Box() + 24, object_);
  }
  size_t Calls(CodeSymbol s) { return CallsOf(s).size(); }
  uint32_t HoldA() { return WordAt(sym::HoldFireWordA); }

  // The shots of one firing routine.
  std::vector<Shot> ShotsOf(CodeSymbol s) {
    // Filters by the address of the firing routine and keeps the firing order, so an index stands
    // for the nth shot of that routine. The result is a copy and stays valid after a test clears
    // the shared shot list.
    std::vector<Shot> out;
    for (const Shot& shot : shots_) {
      if (shot.routine == Addr(s)) out.push_back(shot);
    }
    return out;
  }
};

// ============================================================================
// Set-up
// ============================================================================

TEST_F(CannonTest, InitSetsUpTheBodyGunsAndEntry) {
  // A marker planted before the init runs. Finding it unchanged afterwards shows that the init
  // leaves this word of the record alone.
  Poke<uint32_t>(object_ + 12, 0x77);
  Init();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + scripted_unit_tests::kWorkSize), 516u);
  EXPECT_EQ(Peek<uint32_t>(object_ + scripted_unit_tests::kWorkTag), Addr(sym::TwinGunCannonEnemy_Init));
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0x77u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  // The guns sit 28 pixels to each side of the body and 8 below it: with the body at (100, 200)
  // that gives x 72 and 128 and y 208.
  EXPECT_EQ(WorkWord(kGun1X), U(72 * kPx));
  EXPECT_EQ(WorkWord(kGun1Y), U(208 * kPx));
  EXPECT_EQ(WorkWord(kGun2X), U(128 * kPx));
  EXPECT_EQ(WorkWord(kGun2Y), U(208 * kPx));
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::TwinGunCannonEnemy_AnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
  EXPECT_EQ(Calls(sym::ScriptInterpreter), 1u);
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 70);
  EXPECT_EQ(WorkWord(kLayer), 1u);
  // The six animation timers share one start value, while the frames they drive differ: the left
  // treads begin at 0, the right ones and the body at 7.
  for (const uint32_t timer : {kTread1Timer, kTread1Timer + 4, 96u, 100u, 112u, 116u}) EXPECT_EQ(WorkWord(timer), 3u);
  EXPECT_EQ(WorkWord(kLeftTread1), 0u);
  EXPECT_EQ(WorkWord(kRightTread1), 7u);
  EXPECT_EQ(WorkWord(108), 7u);
  EXPECT_EQ(WorkWord(kBodyFrame), 7u);
  EXPECT_EQ(WorkWord(kOpeningCountdown), 16u);
  EXPECT_EQ(WorkWord(kOpeningCountdown + 4), 2u);
  EXPECT_EQ(WorkWord(kCannonDir), 256u);

  EXPECT_EQ(WorkWord(kEntry), entry_);
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[0], 1u);
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[1], 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::TwinGunCannonEnemy_HitHandler));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), object_);
  const uint32_t extents[] = {56, 56, 40, 48};
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * k), extents[k]);
  // The box holds the address of the body's position words and not a copy of them, so it follows
  // the body as soon as those words change, with no step to keep the two in line.
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);
  // The box's flags stay 0 and its contact value the registry's until the
  // first form ends.
  EXPECT_EQ(Peek<uint32_t>(Box() + 24), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 48), kUnsetContactValue);

  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TwinGunCannonEnemy_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::TwinGunCannonEnemy_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::TwinGunCannonEnemy_MessageHandler));
}

// Shows how mode and player-state byte combine. With the byte at 0 the first form has 3000 hit
// points less (24064 to 21064) and the second 4000 less (44032 to 40032) in each of the three
// modes. Other differences belong to one mode: mode 0 also waits 10 frames longer before its guns,
// and mode 1 has its cannon interval go from 4 to 14.
TEST_F(CannonTest, InitByModeAndPlayerStateByte) {
  const struct {
    uint32_t mode;
    uint8_t state;
    int32_t gun_wait, per_burst, shots, pattern, cannon_interval, pause_per_cycle, steps, step, hit_points, second;
    CodeSymbol attack;
  } rows[] = {
      {0, 1, 92, 0, 5, 1, 6, 8, 10, 24, 24064, 44032, sym::TwinGunCannonEnemy_AttackMode0},
      {0, 0, 102, 10, 1, 1, 6, 8, 10, 24, 21064, 40032, sym::TwinGunCannonEnemy_AttackMode0},
      {1, 1, 64, 4, 6, 1, 4, 48, 5, 20, 24064, 44032, sym::TwinGunCannonEnemy_AttackMode1},
      {1, 0, 64, 4, 1, 1, 14, 48, 5, 20, 21064, 40032, sym::TwinGunCannonEnemy_AttackMode1},
      {2, 1, 64, 4, 8, 7, 4, 48, 5, 24, 24064, 44032, sym::TwinGunCannonEnemy_AttackMode2},
      {2, 0, 64, 4, 8, 7, 4, 48, 5, 24, 21064, 40032, sym::TwinGunCannonEnemy_AttackMode2},
  };
  for (const auto& r : rows) {
    // Each row runs the init anew, so the previous row's blocks are given back first. The
    // hold-fire word is cleared so that the 1 found below must come from this init, and the seed
    // is set again so that its random draws can be predicted.
    FreeHeaps();
    SetWord(sym::HoldFireWordA, 0);
    SetWord(sym::RandomSeed, kSeed);
    Init(r.mode, r.state);
    SCOPED_TRACE(r.mode * 10 + r.state);
    EXPECT_EQ(SW(work_, kGunWait), r.gun_wait);
    EXPECT_EQ(SW(work_, kGunWaitBurst), r.per_burst);
    EXPECT_EQ(SW(work_, kGunShotsPerBurst), r.shots);
    EXPECT_EQ(SW(work_, kGunPattern), r.pattern);
    EXPECT_EQ(SW(work_, kCannonShotInterval), r.cannon_interval);
    EXPECT_EQ(SW(work_, kSpreadPausePerCycle), r.pause_per_cycle);
    EXPECT_EQ(SW(work_, kSpreadStepsLeft), r.steps);
    EXPECT_EQ(SW(work_, kRightStep), r.step);
    EXPECT_EQ(SW(work_, kLeftStep), -r.step);
    // The right muzzle's offset starts at -88 in every row, and the two steps are equal and
    // opposite, so the muzzles sweep as mirror images.
    EXPECT_EQ(SW(work_, kRightOffset), -88);
    EXPECT_EQ(SW(work_, kHitPoints), r.hit_points);
    EXPECT_EQ(SW(work_, kFullHitPoints), r.hit_points);
    EXPECT_EQ(SW(work_, kSecondHitPoints), r.second);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(r.attack));
    EXPECT_EQ(HoldA(), 1u);
    // Two inline steps, then the gun burst count's draw.
    uint32_t seed = Steps(kSeed, 2);
    EXPECT_EQ(WorkWord(kGunBurstCount), Draw(seed, 1));
    EXPECT_EQ(Seed(), seed);
  }

  // Any other mode: no attack, no hit points, hold-fire word untouched.
  FreeHeaps();
  SetWord(sym::HoldFireWordA, 0);
  SetWord(sym::RandomSeed, kSeed);
  // The row before left mode 2's attack routine in this slot. Clearing it makes the 0 checked
  // below mean that the init wrote nothing there.
  Poke<uint32_t>(object_ + 72, 0);
  Init(3);
  EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
  EXPECT_EQ(WorkWord(kHitPoints), 0u);
  EXPECT_EQ(WorkWord(kFullHitPoints), 0u);
  EXPECT_EQ(HoldA(), 0u);
  // The seed stands after the two inline steps alone: in an unknown mode the draw for the gun
  // burst count is not made.
  EXPECT_EQ(Seed(), Steps(kSeed, 2));
  // A cannon without hit points ignores damage. Were the 5000 subtracted from 0, the form would
  // end and a score would be awarded, so the test looks for the result 1 and no award.
  EXPECT_EQ(OnHit(Hit(5000)), 1u);
  EXPECT_EQ(Calls(sym::AwardKillScore), 0u);
}

// The spawn word delays both weapons by the same amount: value 1 adds 80 frames and value 2 adds
// 128. In mode 0 with the byte set, the gun wait goes from 92 to 172; in mode 1, from 64 to 192.
// The byte's own 10 extra frames in mode 0 come on top, giving 182.
TEST_F(CannonTest, InitBySpawnWordsAndLayer) {
  const struct {
    uint32_t mode;
    uint8_t state;
    uint32_t spawn_word;
    int32_t sturdy, layer_number;
    int32_t gun_wait, cannon_wait, hit_points, second, depth;
  } rows[] = {
      {0, 1, 1, 0, 2, 172, 144, 24064, 44032, 70},  {0, 0, 1, 0, 2, 182, 144, 21064, 40032, 70},
      {2, 1, 1, 0, 2, 144, 144, 24064, 44032, 70},  {1, 1, 2, 0, 2, 192, 192, 24064, 44032, 70},
      {1, 1, 0, 895, 1, 64, 64, 24064, 44032, 70},  {1, 0, 0, 896, 0, 64, 64, 19272, 38240, 70},
      {2, 1, 0, 896, 3, 64, 64, 22016, 41984, 100}, {2, 0, 0, 896, 4, 64, 64, 19016, 37984, 70},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + 164, r.spawn_word);
    // The value takes effect from 896 on: 895 leaves the strength as it was. At 896 both forms
    // lose the same amount, 1792 in mode 1 (21064 to 19272) and 2048 in mode 2 (24064 to 22016),
    // on top of what the player-state byte takes off.
    Poke<int32_t>(object_ + 116, r.sturdy);
    // Among the layer numbers 0 to 4 tried here, 3 alone moves the draw depth, from 70 to 100.
    Poke<int32_t>(object_ + 100, r.layer_number);
    Init(r.mode, r.state);
    SCOPED_TRACE(r.mode * 10 + r.state);
    EXPECT_EQ(WorkWord(kSpawnWord), r.spawn_word);
    EXPECT_EQ(SW(work_, kGunWait), r.gun_wait);
    EXPECT_EQ(SW(work_, kCannonWait), r.cannon_wait);
    EXPECT_EQ(SW(work_, kHitPoints), r.hit_points);
    EXPECT_EQ(SW(work_, kSecondHitPoints), r.second);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), r.depth);
  }
}

TEST_F(CannonTest, InitWithoutRoomLeaves) {
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

// ============================================================================
// Hits
// ============================================================================

// A cannon in its first form at one hit point more than `left`.
class CannonHitTest : public CannonTest {
 protected:
  // Form and hit points are written after the init, which would otherwise overwrite them. The
  // attacker's words at 164 and 176 get distinct values so that a test can tell which one was
  // copied where. The attacker is allocated after the heaps are emptied, so it is valid until the
  // next call of Ready and must not be kept across rows.
  void Ready(uint32_t mode, uint32_t form, int32_t hit_points) {
    FreeHeaps();
    ClearLogs();
    SetWord(sym::HoldFireWordA, 1);
    Init(mode);
    SetWorkWord(kForm, form);
    SetWorkWord(kHitPoints, U(hit_points));
    attacker_ = Alloc(256);
    Poke<uint32_t>(attacker_ + 164, 0xB);
    Poke<uint32_t>(attacker_ + 176, 0xC);
  }
  uint32_t attacker_ = 0;
};

// The rows give away the order of the hit routine's tests. A contact with flag 0x400 is turned
// away before the killer is noted, whereas a cannon at 0 or below still notes the killer and then
// stops. Moving the killer's store ahead of the flag test, or behind the hit point test, would
// fail here.
TEST_F(CannonHitTest, ContactsThatChangeNothing) {
  const struct {
    uint32_t flags;
    int32_t hit_points;
    bool keeps_killer;
  } rows[] = {{0x400, 100, false}, {0, 0, true}, {0, -5, true}};
  for (const auto& r : rows) {
    Ready(1, 0, r.hit_points);
    const uint32_t contact = Hit(50, attacker_);
    Poke<uint32_t>(contact, r.flags);
    EXPECT_EQ(OnHit(contact), 1u);
    EXPECT_EQ(SW(work_, kHitPoints), r.hit_points);
    EXPECT_EQ(WorkWord(kKiller), r.keeps_killer ? attacker_ : 0u);
    EXPECT_EQ(Calls(sym::AwardKillScore), 0u);
  }
}

// The first form's end: the surplus of the blow is dropped, the guns blow
// off and two wreck parts follow the body.
TEST_F(CannonHitTest, FirstFormEndsWithTheGuns) {
  // A blow of exactly 100 on 100 hit points already ends the form, so reaching 0 is enough. The
  // blow of 150 leaves 50 over, yet the new form starts at the full 44032 in both cases.
  for (const int32_t damage : {100, 150}) {
    Ready(1, 0, 100);
    EXPECT_EQ(OnHit(Hit(damage, attacker_)), 1u);
    EXPECT_EQ(WorkWord(kForm), 1u);
    EXPECT_EQ(SW(work_, kHitPoints), 44032);
    EXPECT_EQ(SW(work_, kFullHitPoints), 44032);
    EXPECT_EQ(Peek<uint32_t>(Box() + 24), 44032u);
    EXPECT_EQ(Peek<uint32_t>(Box() + 48), kUnsetContactValue);
    EXPECT_EQ(WorkWord(kKiller), attacker_);
    // The attacker's two words are copied both into the object record and into the work block.
    // Both copies are checked, since either could be dropped without the other showing it.
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0xBu);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0xCu);
    EXPECT_EQ(WorkWord(508), 0xBu);
    EXPECT_EQ(WorkWord(512), 0xCu);
    ASSERT_EQ(Calls(sym::AwardKillScore), 1u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 12450u);
    EXPECT_EQ(Calls(sym::PushSoundCommandB), 1u);
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    // Two pieces come from each gun, the first gun's before the second's, so indexes 0 and 2 are
    // the first pieces at x 72 and 128.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].x, 72 * kPx);
    EXPECT_EQ(pieces[2].x, 128 * kPx);
    EXPECT_EQ(pieces[1].kind, 7u);
    EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 112), 2u);
    EXPECT_EQ(SpawnsOf(sym::SpawnPooledEffect).size(), 12u);
    // The wreck parts: the second's link is kept.
    ASSERT_EQ(block_.size(), 14u);
    // The 14 words are two runs of seven, one for each wreck part. Word 4 is -28 pixels and word
    // 11, seven further on, is +28, the x offsets of the lost guns; word 12 puts the part 12
    // pixels below the body. Word 3 is the address of the body's position, which lets a part
    // follow it.
    EXPECT_EQ(block_[3], work_ + kX);
    EXPECT_EQ(block_[4], U(-0x1C0000));
    EXPECT_EQ(block_[11], 0x1C0000u);
    EXPECT_EQ(block_[12], 0xC0000u);
    EXPECT_EQ(block_[13], 71u);
    EXPECT_EQ(WorkWord(kPartLink), link_key_);
    // Losing the guns does not give up the hold-fire word. It stays at 1 until the second form
    // ends.
    EXPECT_EQ(HoldA(), 1u);
  }
}

// The second form's end: scored, the entry off and the destruction
// started; the explosions only without a chain kill (mode 1 and a killer
// word).
TEST_F(CannonHitTest, SecondFormEndStartsTheDestruction) {
  // A request is made when both conditions hold, mode 1 and a killer word other than 0; the other
  // rows each miss one of them. Request and explosions exclude each other, so a row without the
  // request must show the four explosions.
  const struct {
    uint32_t mode, killer_word;
    bool request;
  } rows[] = {{1, 0, false}, {1, 9, true}, {2, 9, false}, {0, 9, false}};
  for (const auto& r : rows) {
    Ready(r.mode, 1, 10);
    Poke<uint32_t>(attacker_ + 20, r.killer_word);
    EXPECT_EQ(OnHit(Hit(10, attacker_)), 0u);
    SCOPED_TRACE(r.mode * 10 + r.killer_word);
    EXPECT_EQ(CallsOf(sym::AwardKillScore).at(0).r[2], 8900u);
    EXPECT_EQ(Calls(sym::PushSoundCommandC), 2u);
    ASSERT_EQ(Calls(sym::SetRequestWord), r.request ? 1u : 0u);
    if (r.request) {
      EXPECT_EQ(CallsOf(sym::SetRequestWord)[0].r[0], 96u);
      EXPECT_EQ(CallsOf(sym::SetRequestWord)[0].r[1], attacker_);
      EXPECT_EQ(CallsOf(sym::SetRequestWord)[0].r[2], r.killer_word);
      EXPECT_EQ(CallsOf(sym::SetRequestWord)[0].r[3], 0xCu);
    }
    const auto booms = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(booms.size(), r.request ? 0u : 4u);
    // The explosions are placed around the body at (100, 200): the first is 32 pixels to the left,
    // at x 68, and the last 48 pixels up, at y 152.
    if (!r.request) {
      EXPECT_EQ(booms[0].x, 68 * kPx);
      EXPECT_EQ(booms[3].y, 152 * kPx);
      EXPECT_EQ(booms[3].kind_word, 3u);
      EXPECT_EQ(Peek<uint32_t>(booms[0].record + 16), 1u);
    }
    // The entry goes off and the hold-fire word is released within the fatal hit itself, before
    // the destruction has played a frame. Later contacts therefore find nothing to hit.
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(WorkWord(kRemovalState), 1u);
    EXPECT_EQ(WorkWord(kDeathState), 1u);
    EXPECT_EQ(HoldA(), 0u);
  }
}

// The pods' damage is applied once a frame as one contact; ending the
// first form that way stores the new strength in the entry's one box.
TEST_F(CannonHitTest, RelayedDamageIsOneContactAFrame) {
  // With the entry on, the first 60 brings 100 down to 40 and the next 60 ends the form. With the
  // entry off, the hit points stay at 100, yet the sum is still emptied, so damage gathered during
  // that time is dropped and not saved up for later.
  for (const bool active : {true, false}) {
    Ready(1, 0, 100);
    Poke<uint32_t>(entry_ + 8, active ? 1 : 0);
    SetWorkWord(kRelayedDamage, 60);
    // The relayed contact is a block inside the cannon's own work area, with the damage at offset
    // 4 and the attacker at offset 8. The update fills in the damage from the sum.
    Poke<uint32_t>(work_ + kRelayedContact + 8, attacker_);
    Update();
    EXPECT_EQ(WorkWord(kRelayedDamage), 0u);
    EXPECT_EQ(WorkWord(kRelayedContact + 4), 60u);
    EXPECT_EQ(SW(work_, kHitPoints), active ? 40 : 100);
    SetWorkWord(kRelayedDamage, 60);
    Update();
    EXPECT_EQ(WorkWord(kForm), active ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Box() + 24), active ? 44032u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Box() + 48), kUnsetContactValue);
  }
}

// ============================================================================
// The frame
// ============================================================================

TEST_F(CannonTest, UpdateTints) {
  // Hit flags choose the tint first: 0x001 gives 0xC0C000 and 0x040 gives 0xFF1010. The rows with
  // no flag stand on both sides of a quarter of the full strength, 10 of 40 being exactly a
  // quarter and 9 just below, and all give the neutral 0x808080. A running destruction outranks
  // the flags: the last row has 0x001 set and is white all the same.
  const struct {
    uint32_t flags, form;
    int32_t hit_points, full;
    uint32_t counter, death, tint;
  } rows[] = {
      {0x001, 0, 10, 40, 0, 0, 0xC0C000}, {0x040, 1, 9, 40, 0, 0, 0xFF1010}, {0, 1, 10, 40, 0, 0, 0x808080},
      {0, 1, 9, 40, 2, 0, 0x808080},      {0, 0, 9, 40, 0, 0, 0x808080},     {0x001, 1, 9, 40, 0, 2, 0xFFFFFF},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    SetWorkWord(kForm, r.form);
    SetWorkWord(kHitPoints, U(r.hit_points));
    SetWorkWord(kFullHitPoints, U(r.full));
    SetWorkWord(kDeathState, r.death);
    // Leaves the timer some frames, so that the destruction state of the last row does not end
    // during the single update under test.
    SetWorkWord(kDeathTimer, 10);
    SetWorkWord(kSpeed, 3);
    SetWord(sym::StageFrameCounter, r.counter);
    Poke<uint32_t>(Box() + 20, r.flags);
    Update();
    EXPECT_EQ(WorkWord(kTint), r.tint) << r.flags << "," << r.hit_points;
    EXPECT_EQ(WorkWord(kSpeed), r.death != 0 ? 0u : 3u);
  }
}

// The treads and the body animate only while moving; the cannon turns 2
// units a frame toward an aim clamped to 214..298.
TEST_F(CannonTest, UpdateMovesTreadsAndTurnsTheCannon) {
  // Each row checks a limit. An aim of 299 is cut to 298 and 100 is raised to 214. From 297 and
  // from 216 the cannon moves 1 unit and not 2, so it lands on the aim without passing it. From
  // 256 toward 298 it takes the full step to 258.
  const struct {
    uint32_t aim, from, to;
  } rows[] = {{299, 297, 298}, {298, 256, 258}, {215, 216, 215}, {100, 215, 214}, {256, 256, 256}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    aim_ = r.aim;
    SetWorkWord(kCannonDir, r.from);
    SetWorkWord(kSpeed, 0);
    Update();
    EXPECT_EQ(WorkWord(kCannonDir), r.to) << r.aim;
    EXPECT_EQ(WorkWord(kRightTread1), 7u);
    // The aim is taken from the cannon's own mount, 40 pixels above the body: 200 - 40 = 160.
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).at(0).r[2], U(160 * kPx));
  }
  SetWorkWord(kSpeed, 1);
  // A firing cannon keeps its direction: it stays at 250 although the aim is still the 256 of the
  // last row.
  SetWorkWord(kCannonFiring, 1);
  SetWorkWord(kCannonDir, 250);
  // The timers start at 3, and four moving updates advance the frames by one: 7 to 8 on the right
  // and the body, 0 to 1 on the left. The stationary update before this has not moved them.
  for (int n = 0; n < 4; ++n) Update();
  EXPECT_EQ(WorkWord(kCannonDir), 250u);
  EXPECT_EQ(WorkWord(kRightTread1), 8u);
  EXPECT_EQ(WorkWord(kLeftTread1), 1u);
  EXPECT_EQ(WorkWord(kBodyFrame), 8u);
  EXPECT_EQ(WorkWord(kGun1X), WorkWord(kX) - 0x1C0000);
}

// Once inside, leaving the area (y -128..448, x -56..296) takes the cannon
// off the screen and removes it 16 frames later, before and during its
// destruction.
TEST_F(CannonTest, LeavesSixteenFramesAfterLeavingTheArea) {
  // The limits themselves count as outside. At y -128 the cannon leaves, and one unit further in,
  // 1/65536 of a pixel, it stays; likewise x 296 is out and one unit less is in. The row with the
  // entered word at 0 lies outside too but stays, since a cannon still on its way in must not be
  // removed.
  const struct {
    int32_t x, y;
    uint32_t entered, death;
    bool leaves;
  } rows[] = {
      {100 * kPx, -128 * kPx, 1, 0, true},     {100 * kPx, -128 * kPx + 1, 1, 0, false},
      {100 * kPx, 448 * kPx, 1, 0, true},      {-56 * kPx, 100 * kPx, 1, 0, true},
      {296 * kPx - 1, 100 * kPx, 1, 0, false}, {296 * kPx, 100 * kPx, 0, 0, false},
      {296 * kPx, 100 * kPx, 1, 2, true},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    Init();
    SetWorkWord(kX, U(r.x));
    SetWorkWord(kY, U(r.y));
    SetWorkWord(kEntered, r.entered);
    SetWorkWord(kDeathState, r.death);
    SetWorkWord(kDeathTimer, 50);
    Update();
    SCOPED_TRACE(r.x);
    EXPECT_EQ(WorkWord(kRemovalState), r.leaves ? 2u : 0u) << r.y;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.leaves ? 0u : 1u);
    if (!r.leaves) continue;
    EXPECT_EQ(WorkWord(kRemovalCountdown), 16u);
    // Clearing the draw and attack pointers is what hides and silences the cannon during the
    // countdown, while its record is still being updated.
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
    const size_t spawned = effect_spawns_.size();
    // Fifteen updates must leave it in place and the sixteenth hands it over for removal. The
    // spawn count taken beforehand shows, in the row with a destruction under way, that no more
    // effects are thrown while it waits.
    for (int n = 1; n < 16; ++n) Update();
    EXPECT_EQ(Enlisted(), 0u);
    Update();
    EXPECT_EQ(Enlisted(), 1u);
    EXPECT_EQ(effect_spawns_.size(), spawned) << "the destruction stops at once";
  }
}

// ============================================================================
// The destruction
// ============================================================================

// States 1 and 2 last 65 frames, state 3 33 and state 4 one, which throws
// the final burst; the draws are the same whether the pools are full or
// not.
TEST_F(CannonTest, DestructionStatesAndTheFinalBurst) {
  uint32_t seeds[2] = {};
  for (const bool full : {false, true}) {
    FreeHeaps();
    Init();
    ClearLogs();
    // Gives the debris entries 4 to 22 known contents. Offset 28 is the kind of the entry's sparks
    // and offset 32 their number, so with 2 for entry 4 and 0 for the rest, exactly two sparks are
    // expected from the whole burst.
    for (uint32_t e = 4; e < 23; ++e) {
      const uint32_t entry = Addr(sym::TwinGunCannonDebris) + 40 * e;
      Poke<uint32_t>(entry, e);
      Poke<uint32_t>(entry + 28, 2);
      Poke<int32_t>(entry + 32, e == 4 ? 2 : 0);
    }
    SetWord(sym::RandomSeed, kSeed);
    // Refused spawn requests are logged as well, so the same counts are expected in both passes.
    // What the full pass really tests is the seed.
    spawners_full_ = full;
    SetWorkWord(kDeathState, 1);
    SetWorkWord(kSpeed, 5);
    std::vector<uint32_t> states;
    for (int n = 0; n < 100 && Enlisted() == 0; ++n) {
      Update();
      states.push_back(WorkWord(kDeathState));
    }
    // The state is recorded after each update, so state 1, left during the first one, does not
    // show up. Updates 1 to 64 record 2, updates 65 to 97 record 3 and the last two record 4: 64 +
    // 33 + 2 = 99.
    ASSERT_EQ(states.size(), 99u);
    EXPECT_EQ(std::count(states.begin(), states.end(), 2u), 64);
    EXPECT_EQ(std::count(states.begin(), states.end(), 3u), 33);
    EXPECT_EQ(std::count(states.begin(), states.end(), 4u), 2);
    EXPECT_EQ(WorkWord(kCannonFiring), 1u);
    EXPECT_EQ(WorkWord(kSpeed), 0u);
    EXPECT_EQ(WorkWord(kTint), 0xFFFFFFu);
    EXPECT_EQ(WordAt(sym::EffectPatternRequest), 6u);
    EXPECT_EQ(SpawnsOf(sym::SpawnLayerSprite).size(), 4u);
    EXPECT_EQ(SpawnsOf(sym::SpawnPooledEffect).size(), 2u);
    const auto calls = CallsOf(sym::PushSoundCommandC);
    EXPECT_EQ(calls.back().r[1], 131u);
    seeds[full ? 1 : 0] = Seed();
  }
  // Both passes start from the same seed and must end on the same one. If a failed spawn skipped
  // its random draws, everything that draws later would take a different course whenever a pool
  // was full.
  EXPECT_EQ(seeds[0], seeds[1]);
  spawners_full_ = false;
}

// The final burst's records: the two wings, a table piece at 7/10 of its x
// offset and 1/4 of its y offset (both cut toward zero), the shard of every
// third entry and the entry's sparks, each with its words and its throw.
TEST_F(CannonTest, FinalBurstPlacesItsRecords) {
  Init();
  const uint32_t entry = Addr(sym::TwinGunCannonDebris) + 40 * 4;
  // Every word is different enough to be traced to where it lands: word 0 is the piece's kind,
  // words 2 and 3 its offsets, word 7 the kind of the sparks and word 8 their number. Word 1 has a
  // filled upper half to show that just the low 16 bits, 0x5678, reach the record. The offsets are
  // negative and not divisible, which brings out the rounding.
  const uint32_t words[10] = {21, 0x12345678, U(-0x10003), U(-0x50003), 50, 300, 5, 2, 1, 3};
  for (uint32_t k = 0; k < 10; ++k) Poke<uint32_t>(entry + 4 * k, words[k]);
  Poke<int32_t>(object_ + 172, -1);  // depth select: the draw depth 70
  SetWorkWord(kLayer, 2);
  // State 4 with an expired timer makes the burst happen in the very next update, without playing
  // the earlier states and their debris.
  SetWorkWord(kDeathState, 4);
  SetWorkWord(kDeathTimer, 0);
  ClearLogs();
  Update();

  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_GE(pieces.size(), 4u);
  const auto throws = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_GE(throws.size(), 4u);
  // Speeds and directions contain a random part, so ranges are tested. The logged argument is an
  // unsigned 64-bit value, and without the cast to a signed 32-bit one a direction such as -24
  // would read as a huge positive number.
  const auto in = [](uint64_t v, int32_t low, int32_t high) {
    return static_cast<int32_t>(v) >= low && static_cast<int32_t>(v) <= high;
  };
  // The wings, 32 pixels to each side and 16 down.
  const int32_t wing_x[2] = {68 * kPx, 132 * kPx};
  for (uint32_t k = 0; k < 2; ++k) {
    EXPECT_EQ(pieces[k].kind, 3u);
    // Wings and table pieces are drawn at 72, two above the draw depth of 70; shards and sparks
    // are at 73, in front of the pieces.
    EXPECT_EQ(pieces[k].depth, 72);
    EXPECT_EQ(pieces[k].x, wing_x[k]);
    EXPECT_EQ(pieces[k].y, 216 * kPx);
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 100), 10u);
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 144), 2u);
    EXPECT_EQ(throws[k].r[0], pieces[k].record);
    EXPECT_EQ(throws[k].r[1], 10u);
  }
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 148), 1u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 112), 6u);
  EXPECT_TRUE(in(throws[0].r[2], -24, -10)) << static_cast<int32_t>(throws[0].r[2]);
  EXPECT_TRUE(in(throws[1].r[2], 24, 38)) << static_cast<int32_t>(throws[1].r[2]);

  // The table piece.
  const int32_t px = 100 * kPx - 45877, py = 200 * kPx - 0x80000 - 81920;
  EXPECT_EQ(pieces[2].kind, 21u);
  EXPECT_EQ(pieces[2].depth, 72);
  // The x offset -0x10003 is -65539; 7/10 of it is -45877.3, cut to -45877. The y offset -0x50003
  // is -327683; a quarter is -81920.75, cut to -81920, and 8 more pixels are taken off. Rounding
  // down instead would give -45878 and -81921.
  EXPECT_EQ(pieces[2].x, px);
  EXPECT_EQ(pieces[2].y, py);
  EXPECT_EQ(Peek<uint32_t>(pieces[2].record + 100), 0x5678u);
  EXPECT_EQ(Peek<uint32_t>(pieces[2].record + 140), 112u);
  EXPECT_EQ(Peek<uint32_t>(pieces[2].record + 144), 2u);
  EXPECT_EQ(Peek<uint32_t>(pieces[2].record + 148), 3u);
  EXPECT_TRUE(in(Peek<uint32_t>(pieces[2].record + 112), 10, 11));
  EXPECT_EQ(throws[2].r[0], pieces[2].record);
  EXPECT_TRUE(in(throws[2].r[1], 30, 45)) << static_cast<int32_t>(throws[2].r[1]);
  EXPECT_TRUE(in(throws[2].r[2], 260, 275)) << static_cast<int32_t>(throws[2].r[2]);

  // The shard of the first entry, 8 pixels above the body.
  EXPECT_EQ(pieces[3].kind, 11u);
  EXPECT_EQ(pieces[3].depth, 73);
  EXPECT_EQ(pieces[3].x, 100 * kPx);
  EXPECT_EQ(pieces[3].y, 192 * kPx);
  EXPECT_EQ(Peek<uint32_t>(pieces[3].record + 100), 4u);
  EXPECT_EQ(Peek<uint32_t>(pieces[3].record + 140), 160u);
  EXPECT_EQ(Peek<uint32_t>(pieces[3].record + 144), 2u);
  EXPECT_EQ(throws[3].r[1], 48u);

  // The entry's one spark, at the piece's point.
  const auto sparks = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0].kind, 2u);
  EXPECT_EQ(sparks[0].depth, 73);
  EXPECT_EQ(sparks[0].x, px);
  EXPECT_EQ(sparks[0].y, py);
  EXPECT_TRUE(in(Peek<uint16_t>(sparks[0].record + 26), 480, 543));
  // The burst and the hand-over for removal happen in the same update.
  EXPECT_EQ(Enlisted(), 1u);
}

// ============================================================================
// The attack routines
// ============================================================================

class CannonAttackTest : public CannonTest {
 protected:
  explicit CannonAttackTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CannonTest(build) {
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletVariant5);
  }
  // A cannon of `mode` attacking in its first form (or opened in its
  // second), at (100, 200) pixels; logs cleared.
  void Ready(uint32_t mode, uint8_t state, uint32_t form = 0) {
    // The first-form word is set to 1 so that the attack counts as begun and its first-frame
    // set-up is skipped; a second form gets state 2, already open. The logs are cleared last, so
    // that what a test finds was caused by the attack and not by the init.
    FreeHeaps();
    Init(mode, state);
    SetWorkWord(kFirstState, 1);
    SetWorkWord(kForm, form);
    SetWorkWord(kSecondState, form != 0 ? 2 : 0);
    ClearLogs();
    shots_.clear();
    listed_.clear();
  }
  std::vector<Shot> GunShots() {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      // The guns are picked out by bullet kind and not by routine: their routine changes with the
      // mode, and in modes 1 and 2 it is the one the cannon fires through as well.
      if (s.kind == 61) out.push_back(s);
    }
    return out;
  }
};

TEST_F(CannonAttackTest, ModeZeroRaisesTheSharedCountersUpTo9999) {
  // In mode 0 both counters gain 1000, but the first decides for both: at 9999 it still goes to
  // 10999 and the second from 500 to 1500, while at 10000 neither moves. The entry is switched off
  // here, so the rise must come before the test that stops an inactive cannon.
  const struct {
    uint32_t mode, a, a_after, b_after;
  } rows[] = {{0, 9999, 10999, 1500}, {0, 10000, 10000, 500}, {1, 0, 0, 500}, {2, 0, 0, 500}};
  for (const auto& r : rows) {
    Ready(r.mode, 1);
    SetWord(sym::ChainModeCounter, r.a);
    SetWord(sym::ArrivalMarkerCounter, 500);
    Poke<uint32_t>(entry_ + 8, 0);
    Attack(r.mode);
    EXPECT_EQ(WordAt(sym::ChainModeCounter), r.a_after) << r.mode;
    EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), r.b_after) << r.mode;
  }
}

// Nothing runs while the entry is off; mode 0 also winds the opening back.
TEST_F(CannonAttackTest, AnInactiveEntryStopsTheAttack) {
  for (const uint32_t mode : {0u, 1u, 2u}) {
    Ready(mode, 1, 1);
    SetWorkWord(kSecondState, 1);
    SetWorkWord(kOpeningA, 3);
    SetWorkWord(kOpeningB, 4);
    // With the countdown at 0 an opening step is due at once. Unchanged frames in modes 1 and 2
    // therefore prove that the routine stopped before it got there.
    SetWorkWord(kOpeningCountdown, 0);
    Poke<uint32_t>(entry_ + 8, 0);
    Attack(mode);
    EXPECT_EQ(WorkWord(kOpeningA), mode == 0 ? 0u : 3u) << mode;
    EXPECT_EQ(WorkWord(kOpeningB), mode == 0 ? 0u : 4u) << mode;
    EXPECT_EQ(WorkWord(kSecondState), mode == 0 ? 0u : 1u) << mode;
    EXPECT_EQ(WorkWord(kOpeningCountdown), 0u) << mode;
  }
}

// The first frame starts the attack; a burst starts when the wait runs
// out and fires from the next frame on, every interval + 1 frames, one gun
// by the burst count's parity; the byte changing mid-burst changes the
// delays and speeds at once.
TEST_F(CannonAttackTest, GunBurstsFrameByFrame) {
  Ready(0, 1);
  SetWorkWord(kFirstState, 0);
  SetWorkWord(kGunWait, 0);
  SetWorkWord(kGunBurstCount, 0);
  SetWorkWord(kGunShotsPerBurst, 3);
  std::vector<int> frames;
  std::vector<int32_t> speeds;
  for (int frame = 1; frame <= 19; ++frame) {
    // The byte changes just before the second shot. The interval is 2, so the shots come at frame
    // 3 and at 3 + 2 + 1 = 6. With the byte at 0 that second shot adds 10 to its delay, which puts
    // the third at 6 + 12 + 1 = 19, and its speed is already -20.
    if (frame == 6) Poke<uint8_t>(game_block_ + 144, 0);
    const size_t before = GunShots().size();
    Attack(0);
    if (frame == 1) {
      EXPECT_EQ(WorkWord(kFormOneStart), 256u);
      EXPECT_EQ(WorkWord(kFirstState), 1u);
    }
    if (GunShots().size() > before) {
      frames.push_back(frame);
      speeds.push_back(GunShots().back().speed);
      // The gun holds its direction while shots remain and lets go with the last one.
      EXPECT_EQ(WorkWord(kGun1Hold), WorkWord(kGunShotsLeft) != 0 ? 1u : 0u);
    }
  }
  EXPECT_EQ(frames, (std::vector<int>{3, 6, 19}));
  EXPECT_EQ(speeds, (std::vector<int32_t>{4, -20, -20}));
  EXPECT_EQ(WorkWord(kGunShotsLeft), 0u);
  EXPECT_EQ(WorkWord(kGunBurstCount), 1u);
  EXPECT_EQ(WorkWord(kGunPattern), 2u);
  EXPECT_EQ(WorkWord(kGunBurstsLeft), 4u);
  EXPECT_EQ(WorkWord(kGun1Hold), 0u);
}

// A gun fires only from its height down, but holds its direction for the
// burst either way.
TEST_F(CannonAttackTest, GunsFireOnlyLowEnoughButHoldAlways) {
  // The limits are 192 pixels (0xC00000) in mode 0, with one unit less giving no shot. In mode 1
  // the first gun fires at 176 while the second, at the same height, does not, so the guns must
  // not be given one common limit. In mode 2 both fire at 160, two shots each.
  const struct {
    uint32_t mode, burst_count;
    int32_t y;
    size_t shots;
    uint32_t hold1, hold2;
  } rows[] = {
      {0, 0, 0xC00000, 1, 1, 0}, {0, 0, 0xBFFFFF, 0, 1, 0}, {0, 1, 0xBFFFFF, 0, 1, 1},
      {1, 0, 0xB00000, 2, 1, 0}, {1, 1, 0xB00000, 0, 1, 1}, {2, 0, 0xA00000, 4, 1, 1},
  };
  for (const auto& r : rows) {
    Ready(r.mode, 1);
    SetWorkWord(kGunBurstCount, r.burst_count);
    // Two shots left keep this one from being the last of the burst, which would release the hold
    // that the test wants to see.
    SetWorkWord(kGunShotsLeft, 2);
    SetWorkWord(kGunShotCountdown, 0);
    SetWorkWord(kGun1Y, U(r.y));
    SetWorkWord(kGun2Y, U(r.y));
    SetWorkWord(kGun1Dir, 100);
    SetWorkWord(kGun1Hold, 1);
    Attack(r.mode);
    SCOPED_TRACE(r.mode * 10 + r.burst_count);
    EXPECT_EQ(GunShots().size(), r.shots) << r.y;
    EXPECT_EQ(WorkWord(kGun1Hold), r.hold1);
    EXPECT_EQ(WorkWord(kGun2Hold), r.hold2);
    EXPECT_EQ(WorkWord(kGun1Dir), 100u) << "a holding gun does not turn";
  }
}

// Each mode's gun requests: the service, speeds, pattern values and extra
// value, and their point 128 units along the gun's direction.
TEST_F(CannonAttackTest, GunRequestsByModeAndByte) {
  const struct {
    uint32_t mode;
    uint8_t state;
    std::vector<int32_t> speeds;
    std::vector<uint32_t> first;
    uint32_t second, extra;
  } rows[] = {
      {0, 1, {4}, {0}, 0, 0},
      {0, 0, {-20}, {0}, 0, 0},
      {1, 0, {7, -5}, {4, 3}, 36, 0xFFFFFFFF},
      {2, 1, {0, -12, 0, -12}, {4, 3, 4, 3}, 24, 0xFFFFFFFF},
      {2, 0, {-15, -15}, {4, 4}, 39, 0xFFFFFFFF},
  };
  for (const auto& r : rows) {
    Ready(r.mode, r.state);
    SetWorkWord(kGunShotsLeft, 2);
    SetWorkWord(kGunShotCountdown, 0);
    // A pattern of 3 makes the first value readable: 4 is the pattern plus one and 3 the pattern
    // itself. The modes differ in which of the two each shot of a pair carries.
    SetWorkWord(kGunPattern, 3);
    SetWorkWord(kGunBurstCount, 0);
    SetWorkWord(kGun1Dir, 128);
    SetWorkWord(kGun1Hold, 1);
    SetWorkWord(kGun2Hold, 1);
    Attack(r.mode);
    SCOPED_TRACE(r.mode * 10 + r.state);
    const auto shots = GunShots();
    ASSERT_EQ(shots.size(), r.speeds.size());
    for (size_t k = 0; k < shots.size(); ++k) {
      EXPECT_EQ(shots[k].routine, Addr(r.mode == 0 ? sym::FireEnemyBulletChecked : sym::FireEnemyBullet));
      EXPECT_EQ(shots[k].speed, r.speeds[k]) << k;
      if (r.mode != 0) {
        EXPECT_EQ(shots[k].words[0], r.first[k]) << k;
        EXPECT_EQ(shots[k].words[1], r.second);
        EXPECT_EQ(shots[k].words[2], r.extra);
      }
    }
    // Direction 128 is a quarter of the 512-unit turn, where the sine is 4096, so 128 units along
    // it move the shot 128 * 4096, or 8 pixels, to the right of the gun.
    EXPECT_EQ(shots[0].x, 72 * kPx + 128 * 4096);
    EXPECT_EQ(shots[0].angle, 128u);
    const int32_t delays[] = {10, 0, 30};
    EXPECT_EQ(SW(work_, kGunShotCountdown), SW(work_, kGunShotInterval) + (r.state ? 0 : delays[r.mode]));
  }
}

// The cannon's request of each mode from 40 pixels above the body, made
// only from its height down; the burst and volley ends reset the counts.
TEST_F(CannonAttackTest, CannonRequestsByModeAndByte) {
  const struct {
    uint32_t mode;
    uint8_t state;
    int32_t y;
    uint32_t kind;
    int32_t speed;
    uint32_t first, second;
    int32_t delay;
  } rows[] = {
      {0, 1, 232, 46, -12, 7, 24, 0},  {0, 0, 232, 46, -22, 3, 54, 10}, {0, 1, 231, 0, 0, 0, 0, 0},
      {1, 1, 200, 40, -12, 9, 20, 0},  {1, 0, 200, 40, -12, 9, 40, 10}, {2, 1, 200, 40, -12, 19, 8, 0},
      {2, 0, 200, 40, -32, 7, 33, 30}, {2, 0, 199, 0, 0, 0, 0, 30},
  };
  for (const auto& r : rows) {
    Ready(r.mode, r.state);
    SetWorkWord(kY, U(r.y * kPx));
    // Keeps the guns quiet, since in modes 1 and 2 their shots would land in the same routine's
    // list.
    SetWorkWord(kGunWait, 100);
    // The one shot left is also the last of the last burst, so a single call runs through both
    // ends. The counts are reloaded in the rows too high to fire as well: height holds back the
    // request, not the schedule.
    SetWorkWord(kCannonShotsLeft, 1);
    SetWorkWord(kCannonShotCountdown, 0);
    SetWorkWord(kCannonBursts, 1);
    SetWorkWord(kCannonDir, 256);
    Attack(r.mode);
    SCOPED_TRACE(r.mode * 1000 + r.y);
    const auto shots = ShotsOf(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), r.kind ? 1u : 0u);
    if (r.kind) {
      EXPECT_EQ(shots[0].kind, r.kind);
      EXPECT_EQ(shots[0].speed, r.speed);
      EXPECT_EQ(shots[0].words[0], r.first);
      EXPECT_EQ(shots[0].words[1], r.second);
      // Of the 48 pixels, 40 are the mount above the body and 8 the way along direction 256, which
      // points up the screen.
      EXPECT_EQ(shots[0].y, (r.y - 48) * kPx);
    }
    EXPECT_EQ(SW(work_, kCannonShotCountdown), SW(work_, kCannonShotInterval) + r.delay);
    EXPECT_EQ(WorkWord(kCannonFiring), 0u);
    EXPECT_EQ(WorkWord(kCannonShotCount), 0u);
    EXPECT_EQ(SW(work_, kCannonBursts), r.mode == 0 ? 3 : 4);
    EXPECT_EQ(SW(work_, kCannonWait), r.mode == 0 ? 32 : 40);
  }
}

// The second form opens one step every interval + 1 frames until frame A
// reaches 7, then attacks.
TEST_F(CannonAttackTest, SecondFormOpens) {
  Ready(1, 1, 1);
  SetWorkWord(kSecondState, 0);
  int frames = 0;
  while (WorkWord(kSecondState) != 2 && frames < 100) {
    Attack(1);
    ++frames;
  }
  // One frame starts the opening, the first step takes the 16 set by the init plus one, and the
  // other six steps take the interval of 2 plus one: 1 + 17 + 18 = 36.
  EXPECT_EQ(frames, 1 + 17 + 6 * 3);
  EXPECT_EQ(WorkWord(kOpeningA), 7u);
  EXPECT_EQ(WorkWord(kOpeningB), 7u);
  EXPECT_TRUE(shots_.empty());
}

// One pair of spread requests: the muzzles' counts, speeds, kinds and extra
// values by mode and byte, left muzzle first.
TEST_F(CannonAttackTest, SpreadPairsByModeAndByte) {
  const struct {
    uint32_t mode;
    uint8_t state;
    CodeSymbol service;
    std::vector<int32_t> speeds;
    uint32_t extra;
  } rows[] = {
      {0, 0, sym::FireEnemyBulletVariant5, {-25, -20}, 0},
      {0, 1, sym::FireEnemyBulletVariant5, {-10, -10}, 0},
      {1, 0, sym::FireEnemyBulletChecked, {-4, -10, -16, -4, -10, -16}, 0},
      {1, 1, sym::FireEnemyBulletChecked, {-4, -10, -16, -22, -28, -34, -4, -10, -16, -22, -28, -34}, 0},
      {2,
       0,
       sym::FireEnemyBulletChecked,
       {-4, -8, -12, -16, -20, -24, -28, -32, -4, -8, -12, -16, -20, -24, -28, -32},
       1},
  };
  for (const auto& r : rows) {
    Ready(r.mode, r.state, 1);
    // One pair left makes this call finish the step, while two steps left keep the cycle going.
    // The offsets must then move by one step and must not jump back to their start, for example
    // from -88 to -68 in mode 1.
    SetWorkWord(kSpreadPairsLeft, 1);
    SetWorkWord(kSpreadShotCountdown, 0);
    SetWorkWord(kLauncherCountdown, 100);
    SetWorkWord(kSpreadStepsLeft, 2);
    SetWorkWord(kSpreadStepsPerCycle, 5);
    Attack(r.mode);
    SCOPED_TRACE(r.mode * 10 + r.state);
    if (r.mode == 0) {
      const auto calls = CallsOf(r.service);
      ASSERT_EQ(calls.size(), 2u);
      for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(static_cast<int32_t>(calls[k].r[4]), r.speeds[k]);
        EXPECT_EQ(calls[k].r[6], 2u);
        EXPECT_EQ(calls[k].r[7], U(r.state ? -8 : -4));
      }
      // The left muzzle lies 16 pixels left of the body, at 84, and its shot starts 128 units out
      // along the aim of 256 plus the left offset of 88.
      EXPECT_EQ(static_cast<int32_t>(calls[0].r[2]), 84 * kPx + 128 * GameSine(256 + 88));
    } else {
      const auto shots = ShotsOf(r.service);
      ASSERT_EQ(shots.size(), r.speeds.size());
      for (size_t k = 0; k < shots.size(); ++k) {
        EXPECT_EQ(shots[k].kind, 59u);
        EXPECT_EQ(shots[k].speed, r.speeds[k]) << k;
        EXPECT_EQ(shots[k].words[0], r.extra);
      }
      EXPECT_LT(shots[0].x, 100 * kPx) << "the left muzzle first";
    }
    // The step ended: the muzzles moved by their steps.
    EXPECT_EQ(SW(work_, kRightOffset), -88 + SW(work_, kRightStep));
    EXPECT_EQ(SW(work_, kSpreadStepsLeft), 1);
  }
}

// A cycle end: the pause per cycle, the offsets back at -88/88 and the
// cycle steps (22 in mode 0, 24 in the others); mode 0 fires its aimed
// shot and shortens its pauses by 2 down to 0.
TEST_F(CannonAttackTest, SpreadCycleEnds) {
  for (const uint32_t mode : {0u, 1u, 2u}) {
    Ready(mode, 1, 1);
    // Lower than the usual 200, because mode 0's aimed shot leaves from 40 pixels above the body
    // and is held back above 192; from 240 it starts at 200 and is made.
    SetWorkWord(kY, U(240 * kPx));
    SetWorkWord(kSpreadPauseLength, 3);
    SetWorkWord(kSpreadStepsPerCycle, 1);
    SetWorkWord(kLauncherCountdown, 100);
    std::vector<int32_t> lengths;
    for (int cycle = 0; cycle < 3; ++cycle) {
      SetWorkWord(kSpreadPairsLeft, 1);
      SetWorkWord(kSpreadShotCountdown, 0);
      SetWorkWord(kSpreadStepsLeft, 1);
      aim_ = 200 + cycle;
      Attack(mode);
      EXPECT_EQ(WorkWord(kSpreadAim), 200u + cycle) << "a one-step cycle aims before every pair";
      lengths.push_back(SW(work_, kSpreadPauseLength));
    }
    SCOPED_TRACE(mode);
    // In mode 0 the pause goes from 3 to 1 and would then reach -1, so it stops at 0 and remains
    // there.
    EXPECT_EQ(lengths, mode == 0 ? (std::vector<int32_t>{1, 0, 0}) : (std::vector<int32_t>{3, 3, 3}));
    EXPECT_EQ(SW(work_, kSpreadPause), SW(work_, kSpreadPausePerCycle));
    EXPECT_EQ(SW(work_, kRightOffset), -88);
    EXPECT_EQ(SW(work_, kLeftOffset), 88);
    // Later cycles do not repeat the first one: mode 0 starts with a step of 24 and goes on with
    // 22, and mode 1 goes from 20 to 24.
    EXPECT_EQ(SW(work_, kRightStep), mode == 0 ? 22 : 24);
    EXPECT_EQ(SW(work_, kLeftStep), mode == 0 ? -22 : -24);
    EXPECT_EQ(SW(work_, kSpreadStepsLeft), 1);
    const auto aimed = ShotsOf(sym::FireEnemyBullet);
    ASSERT_EQ(aimed.size(), mode == 0 ? 3u : 0u);
    if (mode == 0) {
      EXPECT_EQ(aimed[0].kind, 19u);
      EXPECT_EQ(aimed[0].y, 200 * kPx);
      EXPECT_EQ(aimed[0].words[0], 5u);
      EXPECT_EQ(aimed[0].words[1], 28u);
    }
  }
}

// The launcher: one pod along the cannon in mode 1, five in a fan in
// mode 2, each with its launcher, speed, direction and parity; too high, it
// launches none, but the parity still alternates.
TEST_F(CannonAttackTest, LauncherStartsPods) {
  for (const uint32_t mode : {1u, 2u}) {
    Ready(mode, 1, 1);
    SetWorkWord(kSpreadPause, 100);
    SetWorkWord(kLauncherCountdown, 0);
    SetWorkWord(kCannonDir, 250);
    SetWorkWord(kLaunchCount, 0);
    std::vector<uint32_t> parities;
    for (int frame = 0; frame < 49 * 3; ++frame) {
      // A launch falls due every 49 frames, so each height covers one launch: at 200 pixels it is
      // made, at 199 it is not, and at 201 it is made again. The count reaches 3 regardless, which
      // gives the first and third launches the parity 0 and leaves 1 to the one that was skipped.
      SetWorkWord(kY, U(frame < 49 ? 200 * kPx : frame < 98 ? 199 * kPx : 201 * kPx));
      Attack(mode);
    }
    SCOPED_TRACE(mode);
    const size_t per = mode == 1 ? 1 : 5;
    ASSERT_EQ(listed_.size(), 2 * per);
    EXPECT_EQ(WorkWord(kLaunchCount), 3u);
    const int32_t fan[] = {-96, -48, 0, 48, 96};
    for (size_t k = 0; k < per; ++k) {
      const Listed& pod = listed_[k];
      EXPECT_EQ(pod.type, 94u);
      EXPECT_EQ(pod.block[0], 0u);
      EXPECT_EQ(pod.block[3], object_);
      EXPECT_EQ(pod.block[4], mode == 1 ? 12u : 20u);
      EXPECT_EQ(pod.block[5], U(250 + (mode == 1 ? 0 : fan[k])));
      EXPECT_EQ(pod.block[6], 0u);
      EXPECT_EQ(pod.block[10], 0u);
      EXPECT_EQ(listed_[per + k].block[6], 0u) << "the third launch, after one made too high";
    }
    // The start lies 40 pixels above the body and 128 units along the cannon. Reading the sine
    // table a quarter turn ahead gives the cosine, and the mask wraps the index within its 512
    // entries.
    EXPECT_EQ(listed_[0].y, 160 * kPx + 128 * static_cast<int32_t>(
                                                  Peek<uint32_t>(Addr(sym::SineTable512) + 4 * ((250 + 128) & 511))));
  }
}

// ============================================================================
// Drawing
// ============================================================================

class CannonBuildTest : public CannonTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The test framework sets the parameter before it constructs the fixture, so the build can be
  // handed to the base class here.
  CannonBuildTest() : CannonTest(*GetParam()) {}
};

TEST_P(CannonBuildTest, DrawsItsSpritesByLibrary) {
  const BuildDescriptor& b = *GetParam();
  Init();
  // The second treads' frames as the first character's init leaves them
  // (the third character's common init starts them at 4 and 11).
  SetWorkWord(104, 0);
  SetWorkWord(108, 7);
  const GameBlock view(game_block_);
  // The extra 5 units test the rounding. The view is cut to whole pixels before it is subtracted,
  // giving 100 - 10 = 90; cutting the difference instead would give 89.
  view.view_x() = 10 * kPx + 5;
  view.view_y() = -20 * kPx;
  SetWorkWord(kTint, 0xC0C000);
  SetWorkWord(kCannonDir, 235);
  // Direction 235 selects barrel frame 3, whose x offset is the byte at 2 * 3. The planted 5 must
  // show up as 5 pixels on the last sprite.
  Poke<int8_t>(Addr(sym::TwinGunCannonBarrelOffsets) + 2 * 3, 5);
  const int32_t shift = LibrarySpriteShift(b);
  Call(sym::TwinGunCannonEnemy_Draw, object_);
  ASSERT_EQ(drawn_.size(), 13u);
  const int32_t x0 = 90 * kPx, y0 = 220 * kPx;
  EXPECT_EQ(drawn_[0].id, U(15559 + shift));
  EXPECT_EQ(drawn_[0].y, y0 - 16 * kPx);
  // The first sprite is the exception: it lies one layer below the others and keeps the plain
  // colour, untouched by the tint.
  EXPECT_EQ(drawn_[0].layer, 69u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x2060000u);
  EXPECT_EQ(Colour(drawn_[0]), kEntryColour);
  EXPECT_EQ(drawn_[3].id, U(15510 + shift));
  EXPECT_EQ(drawn_[3].x, x0 - 36 * kPx);
  EXPECT_EQ(Header(drawn_[3]), kEntryHeader | 0x4000000u);
  EXPECT_EQ(drawn_[2].x, x0 + 36 * kPx);
  EXPECT_EQ(drawn_[9].id, U(15482 + shift));
  EXPECT_EQ(drawn_[12].id, U(15546 + 3 + shift));
  EXPECT_EQ(drawn_[12].x, x0 + 5 * kPx);
  EXPECT_EQ(drawn_[12].y, y0 - 40 * kPx);
  for (size_t k = 1; k < drawn_.size(); ++k) {
    EXPECT_EQ(Colour(drawn_[k]), 0xC0C000u) << k;
    EXPECT_EQ(drawn_[k].layer, 70u) << k;
  }
  const auto guns = CallsOf(sym::DrawDirectionSpriteB);
  ASSERT_EQ(guns.size(), 2u);
  EXPECT_EQ(guns[0].r[0], U(x0 - 28 * kPx));
  EXPECT_EQ(guns[1].r[1], U(y0 + 8 * kPx));
  EXPECT_EQ(guns[1].r[4], 0xC0C000u);

  // The second form draws the wrecks in place of the guns.
  drawn_.clear();
  ClearCalls();
  SetWorkWord(kForm, 1);
  Call(sym::TwinGunCannonEnemy_Draw, object_);
  // The two wrecks join the 13 sprites, beginning at index 9, and the calls that drew the guns are
  // gone.
  EXPECT_EQ(drawn_.size(), 15u);
  EXPECT_EQ(drawn_[9].id, U(15306 + shift));
  EXPECT_EQ(drawn_[10].x, x0 + 28 * kPx);
  EXPECT_EQ(Calls(sym::DrawDirectionSpriteB), 0u);
}

// The hit routine's and the destruction's library forms.
TEST_P(CannonBuildTest, FormEndsByLibrary) {
  const BuildDescriptor& b = *GetParam();
  // Mode 2 is chosen because it separates the libraries: the ambrel modules treat a kill there as
  // a chain kill, the others do not.
  Init(2);
  EXPECT_EQ(Peek<uint32_t>(object_ + scripted_unit_tests::kWorkSize), IsSelaNormal(b) ? 520u : 516u);
  const uint32_t attacker = NumberedAttacker();
  SetWorkWord(kHitPoints, 1);
  EXPECT_EQ(OnHit(Hit(1, attacker)), 1u);
  // The two copied words are the last of the block, so the larger work size of 520 goes with a
  // start of 512 and the size of 516 with 508.
  const uint32_t words = IsSelaNormal(b) ? 512 : 508;
  // The numbered attacker's words tell their own offsets, so the value found here shows which
  // source word the library read.
  EXPECT_EQ(WorkWord(words), 0x1000u + b.hit_source_words.b);
  EXPECT_EQ(WorkWord(words + 4), 0x1000u + b.hit_source_words.c);
  // The first form's end requests word 4 in the ambrel modules (a chain
  // kill in any mode above 0 there).
  const auto requests = CallsOf(sym::SetRequestWord);
  ASSERT_EQ(requests.size(), IsAmbrel(b) ? 1u : 0u);
  if (IsAmbrel(b)) {
    EXPECT_EQ(requests[0].r[0], 4u);
  }

  ClearLogs();
  // The end of the first form has just raised the strength to the second form's, so it is lowered
  // again to let a blow of 1 be fatal.
  SetWorkWord(kHitPoints, 1);
  SetWord(sym::BulletManagerPtr, Alloc(BulletManager::Size()));
  const uint32_t fatal = Hit(1, attacker);
  EXPECT_EQ(OnHit(fatal), 0u);
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), IsAmbrel(b) ? 0u : 4u);
  ASSERT_EQ(Calls(sym::SetRequestWord), IsAmbrel(b) ? 1u : 0u);
  // The direct cancel carries flag word 0 in every library.
  ASSERT_EQ(Calls(sym::ApplyRequestWord), IsAmbrel(b) ? 0u : 1u);
  if (!IsAmbrel(b)) {
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord)[0].r[0], 0u);
  }
  EXPECT_EQ(Calls(sym::AwardKillScore), 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[0], b.short_kill_calls ? fatal : object_);

  // The dying state's debris and the burning state's effect.
  ClearLogs();
  Update();
  EXPECT_EQ(Calls(IsSelaNormal(b) ? sym::SetVelocityFromAngleB : sym::SetVelocityFromAngle), 1u);
  EXPECT_EQ(Calls(IsSelaNormal(b) ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget), 1u);
  // Jumps to the burning state with its debris countdown expired, so that the effect is due in
  // this update, and with enough time left for the state to last through it.
  SetWorkWord(kDeathState, 3);
  SetWorkWord(kDeathTimer, 5);
  SetWorkWord(kDebrisCountdown, 0);
  ClearLogs();
  Update();
  ASSERT_EQ(SpawnsOf(sym::SpawnEffect).size(), 1u);
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect)[0].depth, static_cast<int32_t>(b.end_effect_value));
}

// Without the player-state rules every test reads as byte set and the
// requests are made straight from the bullet pool; the mode-0 pairs skip
// the no-fire word.
TEST_P(CannonBuildTest, AttacksByLibrary) {
  const BuildDescriptor& b = *GetParam();
  // The byte is 0 on purpose. A library with the player-state rules shows the slower -20 and the
  // 10 extra frames, and one without them shows 4 and no delay, as if the byte were set.
  Init(0, 0);
  RegisterRoutine(ThisImage(), sym::FireEnemyBulletVariant5);
  SetWorkWord(kFirstState, 1);
  SetWorkWord(kGunShotsLeft, 2);
  SetWorkWord(kGunShotCountdown, 0);
  // Holds the cannon back, so that the one shot counted below can only be the gun's.
  SetWorkWord(kCannonWait, 100);
  shots_.clear();
  Attack(0);
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(shots_[0].routine, Addr(IsBase(b) ? sym::FireEnemyBulletChecked : sym::AllocBullet));
  EXPECT_EQ(shots_[0].speed, IsBase(b) ? -20 : 4);
  EXPECT_EQ(SW(work_, kGunShotCountdown), SW(work_, kGunShotInterval) + (IsBase(b) ? 10 : 0));

  // The spread pair while the no-fire word is set.
  SetWord(sym::NoFireTimer, 1);
  SetWorkWord(kForm, 1);
  SetWorkWord(kSecondState, 2);
  SetWorkWord(kSpreadPairsLeft, 1);
  SetWorkWord(kSpreadShotCountdown, 0);
  shots_.clear();
  Attack(0);
  if (IsBase(b)) {
    EXPECT_EQ(Calls(sym::FireEnemyBulletVariant5), 2u);
  } else {
    ASSERT_EQ(shots_.size(), 2u);
    const uint32_t bullet = shots_[0].bullet;
    EXPECT_EQ(Peek<uint8_t>(bullet), 2u);
    EXPECT_EQ(Peek<uint16_t>(bullet + 26), 2u);
    // The -8 is the value of a set byte; with the byte at 0 the rules would give -4.
    EXPECT_EQ(Peek<int16_t>(bullet + 28), -8);
  }

  // The aimed shot at a cycle's end from above 192 pixels: the fourth
  // character's modules make it all the same.
  SetWord(sym::NoFireTimer, 0);
  // At 220 the aimed shot would start at 180, above the limit of 192, so libraries that test the
  // height hold it back.
  SetWorkWord(kY, U(220 * kPx));
  SetWorkWord(kSpreadPairsLeft, 1);
  SetWorkWord(kSpreadShotCountdown, 0);
  SetWorkWord(kSpreadStepsLeft, 1);
  shots_.clear();
  Attack(0);
  size_t aimed = 0;
  // The same call also fires the spread pair, so the aimed shot is counted by its kind, 19.
  for (const Shot& s : shots_) aimed += s.kind == 19 ? 1 : 0;
  EXPECT_EQ(aimed, IsVostik(b) ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CannonBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::twin_gun_cannon_tests
