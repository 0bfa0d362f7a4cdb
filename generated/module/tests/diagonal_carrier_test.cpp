// The diagonal carrier routine by routine: the init by facing and game mode
// with the seed it draws, the script event, the kept hit, the lean target
// and the release; the update's pools, tints, exit, lean and roll,
// animators, turret windows and launch path; the firing stages of each mode
// with the refused launch that reports back at once; the draw by facing and
// turret state; the end of the death sequence; and a row per library where
// the libraries differ.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/diagonal_carrier_fixture.h"

namespace orvane::module::diagonal_carrier_tests {
namespace {

// The object record words and library tests the scripted units share.
using namespace scripted_unit_tests;

// The record word that picks the carrier's path.
constexpr uint32_t kPathShape = 164;

// ---- set-up ------------------------------------------------------------------

TEST_F(CarrierTest, InitSetsUpTheCarrier) {
  Poke<uint32_t>(object_ + kPathShape, 2);
  Poke<uint32_t>(object_ + kScriptWord, 9);
  Spawn(1, 1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkTag), Addr(sym::DiagonalCarrierInit));
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkSize), dc::kSize);
  EXPECT_EQ(Get(0), object_);
  EXPECT_EQ(Get(dc::kX), U(100 * kPx));
  EXPECT_EQ(Get(dc::kY), U(200 * kPx));

  // Two boxes on the position, the record handed to the hit routine.
  EXPECT_EQ(Get(dc::kTarget), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::DiagonalCarrierOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), object_);
  const uint32_t extents[2][4] = {{36, 36, 36, 36}, {48, 48, 30, 30}};
  const uint32_t boxes[2] = {Box(), SecondBox()};
  for (uint32_t b = 0; b < 2; ++b) {
    for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(boxes[b] + 32 + 4 * k), extents[b][k]) << b;
    EXPECT_EQ(Peek<uint32_t>(boxes[b] + 60), work_ + 4) << b;
  }
  EXPECT_EQ(Peek<uint32_t>(Box() + 52), 0u);

  // The script's first step: its course.
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::DiagonalCarrierAnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kScriptWord), 0u);
  EXPECT_EQ(Get(dc::kSpeed), 6u);
  EXPECT_EQ(Get(dc::kDirection), 300u);
  EXPECT_EQ(Get(dc::kInitial), 300u);

  EXPECT_EQ(Get(dc::kLayer), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), 75u);
  EXPECT_EQ(Get(dc::kShape), 2u);
  for (uint32_t a : {dc::kAnimA, dc::kAnimB, dc::kAnimC}) {
    EXPECT_EQ(Get(a), 2u);
    EXPECT_EQ(Get(a + 4), 2u);
  }
  EXPECT_EQ(Get(dc::kAnimA + 8), 0u);
  EXPECT_EQ(Get(dc::kAnimB + 8), 0u);
  uint32_t seed = kSeed;
  EXPECT_EQ(Get(dc::kAnimC + 8), scripted_unit_tests::InlineDraw(seed) & 15);
  for (uint32_t k = 0; k < 24; ++k) {
    EXPECT_EQ(Get(dc::kTrail + 8 * k), U(100 * kPx)) << k;
    EXPECT_EQ(Get(dc::kTrail + 8 * k + 4), U(200 * kPx)) << k;
  }
  const uint32_t sway[4] = {256, 300, 256, 256};
  for (uint32_t h = 0; h < 4; ++h) EXPECT_EQ(Get(dc::kSway + 72 * h), sway[h]) << h;
  EXPECT_EQ(Get(dc::kTurretAngle), 320u);
  EXPECT_EQ(Get(dc::kTurretTarget), 320u);
  EXPECT_EQ(Get(dc::kMode), 1u);

  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::DiagonalCarrierUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::DiagonalCarrierDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::DiagonalCarrierRelease));
  EXPECT_EQ(Enlisted(), 0u);
}

// The facing from the first direction, the side box off the carrier by
// facing, and the priority offset by layer.
TEST_F(CarrierTest, InitFacingAndLayer) {
  const struct {
    int32_t direction, layer_number;
    uint32_t facing;
    int32_t box_x, box_y;
    uint32_t layer, depth;
  } rows[] = {
      {0, 0, 64, -88, -48, 0, 75},   {127, 1, 64, -88, -48, 0, 75},       {128, 2, 192, 0, 0, 1, 75},
      {255, 3, 192, 0, 0, 2, 105},   {256, 3, 320, 88, 80, 2, 105},       {383, 4, 320, 88, 80, 3, 75},
      {384, 2, 448, 88, -48, 1, 75}, {511 + 512, 2, 448, 88, -48, 1, 75},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    script_.angle = r.direction;
    Poke<int32_t>(object_ + kVariant, r.layer_number);
    Spawn(1, 1);
    EXPECT_EQ(Get(dc::kFacing), r.facing) << r.direction;
    EXPECT_EQ(Peek<uint32_t>(SecondBox() + 52), U(r.box_x * kPx)) << r.direction;
    EXPECT_EQ(Peek<uint32_t>(SecondBox() + 56), U(r.box_y * kPx)) << r.direction;
    EXPECT_EQ(Get(dc::kLayer), r.layer) << r.direction;
    EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), r.depth) << r.direction;
  }
}

// The play-mode table with the player-state byte set and clear; modes 0 and
// 1 draw the pulse countdown, mode 2 starts it at 16; a mode of 3 or more
// writes none of it.
TEST_F(CarrierTest, InitByPlayModeAndPlayerState) {
  const struct {
    uint32_t mode;
    uint8_t state;
    int32_t health_a, health_b, volleys, volley_reload, launch_reload, pulse_reload, request, end_value, mode0;
    bool random_pulse;
    CodeSymbol fire;
  } rows[] = {
      {0, 0, 5312, 8896, 7, 4, 16, 2, 32, 32, 9, true, sym::DiagonalCarrierFireMode0},
      {0, 1, 6912, 10496, 12, 4, 16, 2, 32, 32, 19, true, sym::DiagonalCarrierFireMode0},
      {1, 0, 6080, 8896, 8, 4, 16, 12, 48, 16, 0, true, sym::DiagonalCarrierFireMode1},
      {1, 1, 7680, 10496, 15, 4, 16, 12, 48, 16, 0, true, sym::DiagonalCarrierFireMode1},
      {2, 0, 6336, 8128, 17, 6, 8, 24, 64, 32, 0, false, sym::DiagonalCarrierFireMode2},
      {2, 1, 7936, 9728, 17, 6, 8, 24, 64, 32, 0, false, sym::DiagonalCarrierFireMode2},
      {3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, false, sym::DiagonalCarrierFireMode0},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + kSecond, 0);
    Spawn(r.mode, r.state);
    const bool set = r.mode < 3;
    EXPECT_EQ(GetS(dc::kHealthA), r.health_a) << r.mode << "/" << int{r.state};
    EXPECT_EQ(GetS(dc::kHealthB), r.health_b) << r.mode;
    EXPECT_EQ(GetS(dc::kSpawnA), r.health_a) << r.mode;
    EXPECT_EQ(GetS(dc::kSpawnB), r.health_b) << r.mode;
    EXPECT_EQ(GetS(dc::kVolleys), r.volleys) << r.mode;
    EXPECT_EQ(GetS(dc::kVolleyReload), r.volley_reload) << r.mode;
    EXPECT_EQ(GetS(dc::kLaunchCountdown), set ? 16 : 0) << r.mode;
    EXPECT_EQ(GetS(dc::kLaunchReload), r.launch_reload) << r.mode;
    EXPECT_EQ(GetS(dc::kPulseReload), r.pulse_reload) << r.mode;
    EXPECT_EQ(GetS(dc::kRequest), r.request) << r.mode;
    EXPECT_EQ(GetS(dc::kEndValue), r.end_value) << r.mode;
    EXPECT_EQ(GetS(dc::kMode0Words), r.mode0) << r.mode;
    EXPECT_EQ(GetS(dc::kMode0Words + 4), r.mode0) << r.mode;
    EXPECT_EQ(GetS(dc::kSeriesDelay), 0) << r.mode;
    EXPECT_EQ(GetS(dc::kSeriesReload), set ? 96 : 0) << r.mode;
    EXPECT_EQ(GetS(dc::kLaunchesLeft), set ? 32 : 0) << r.mode;
    EXPECT_EQ(Get(dc::kMode), r.mode);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), set ? Addr(r.fire) : 0u) << r.mode;

    uint32_t seed = kSeed;
    scripted_unit_tests::InlineDraw(seed);
    uint32_t pulse = set ? 16 : 0;
    if (r.random_pulse) pulse = 3 * scripted_unit_tests::RandomDraw(seed, 16);
    EXPECT_EQ(Get(dc::kPulseCountdown), pulse) << r.mode;
    EXPECT_EQ(Seed(), seed) << r.mode;
  }
}

TEST_F(CarrierTest, InitWithoutWorkAreaOrTargetLeaves) {
  ExpectInitLeavesWithoutRoom([this] { RunInit(sym::DiagonalCarrierInit, 1, 1); });
}

// ---- events ------------------------------------------------------------------

TEST_F(CarrierTest, ScriptEventSetsTheCourseAndTarget) {
  const struct {
    uint32_t event, angle, target_before;
    uint32_t speed, target_after;
  } rows[] = {
      {0, 200, 1, 9, 1}, {0, 511, 0, 9, 0}, {0, 512, 1, 0, 1}, {4, 40, 0, 9, 1}, {5, 40, 1, 9, 0}, {6, 40, 1, 9, 1},
      {0, 0xFFFFFE00, 1, 9, 1},  // a negative direction is below 512: the speed holds
  };
  Spawn();
  for (const auto& r : rows) {
    Poke<uint32_t>(entry_ + 8, r.target_before);
    EXPECT_EQ(Call<uint32_t>(sym::DiagonalCarrierAnimEvent, r.event, 9u, r.angle, 0u, object_), 1u);
    EXPECT_EQ(Get(dc::kDirection), r.angle) << r.event << "/" << r.angle;
    EXPECT_EQ(Get(dc::kSpeed), r.speed) << r.event << "/" << r.angle;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.target_after) << r.event;
  }
}

// Of a frame's hits the largest damage is kept with its message; an equal
// later one replaces it, a smaller one changes nothing.
TEST_F(CarrierTest, HitKeepsTheLargestOfTheFrame) {
  Spawn();
  const struct {
    uint32_t damage, kept_damage;
    uint32_t kept;  // the message kept after it (its place among the hits)
  } rows[] = {{30, 30, 0}, {50, 50, 1}, {50, 50, 2}, {20, 50, 2},
               {0xFFFFFFF0, 0xFFFFFFF0, 4}};  // damages compare unsigned
  uint32_t n = 0;
  for (const auto& r : rows) {
    EXPECT_EQ(OnHit(Message(r.damage, 0x9000 + n++)), 1u);
    EXPECT_EQ(Get(dc::kDamageA), r.kept_damage) << r.damage;
    EXPECT_EQ(Get(dc::kKept + 8), 0x9000u + r.kept) << r.damage;
  }
  // A 32-byte message: the word after it is left alone.
  EXPECT_EQ(Get(dc::kKept + 28), 0x507u);
  EXPECT_EQ(Get(dc::kKept + 32), 0u);
}

TEST_F(CarrierTest, LeanTargetRoutine) {
  const struct {
    int32_t lean, target_before, target;
    uint32_t hold, ramp_before;
    uint32_t ramp;
    bool reset;
  } rows[] = {
      {0, 5, 5, 0, 1, 1, false},  // already the target: nothing
      {0, 5, 5, 1, 1, 1, true},   // held: set again, rising
      {0, 0, 7, 0, 0, 1, true},  {9, 0, 7, 0, 0, 2, true}, {7, 0, 7, 0, 0, 2, true}, {0, 0, -3, 0, 0, 2, true},
  };
  Spawn();
  for (const auto& r : rows) {
    SetS(dc::kLean, r.lean);
    SetS(dc::kLeanTarget, r.target_before);
    Set(dc::kLeanHold, r.hold);
    Set(dc::kLeanRamp, r.ramp_before);
    Set(dc::kLeanCountdown, 5);
    Call(sym::DiagonalCarrierSetLeanTarget, object_, r.target);
    EXPECT_EQ(GetS(dc::kLeanTarget), r.target) << r.lean << "/" << r.target;
    EXPECT_EQ(Get(dc::kLeanRamp), r.ramp) << r.lean << "/" << r.target;
    EXPECT_EQ(Get(dc::kLeanHold), 0u);
    EXPECT_EQ(Get(dc::kLeanCountdown), r.reset ? 0u : 5u) << r.lean << "/" << r.target;
  }
}

// The release queues the hit entry; a full queue leaves it switched off.
// The animator's done word is cleared either way.
TEST_F(CarrierTest, ReleaseGivesTheEntryBack) {
  for (uint32_t queued : {0u, 3000u}) {
    FreeHeaps();
    Spawn();
    SetWord(sym::HitRemovalCount, queued);
    SetWord(sym::AnimatorDoneWord, 1);
    Call(sym::DiagonalCarrierRelease, object_);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u) << queued;
    EXPECT_EQ(WordAt(sym::HitRemovalCount), queued == 0 ? 1u : queued);
    if (queued == 0) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue), entry_);
    }
    EXPECT_EQ(AnimatorDone(), 0u);
  }
}

// ---- update ------------------------------------------------------------------

// Damage equal to the health ends a pool; pool B's end drops pool A's
// damage of that frame; a dead carrier takes no pool-A damage, and pool B
// ends once only; only pool A's end scores.
TEST_F(CarrierTest, PoolsTakeDamageAndEnd) {
  const struct {
    int32_t damage_b, damage_a;
    uint32_t dead, pool_b_state;
    int32_t health_a, health_b;
    uint32_t pool_b_kill, phase;
    size_t scores;
  } rows[] = {
      {0, 100, 0, 0, 0, 100, 0, 2, 1},   {0, 99, 0, 0, 1, 100, 0, 0, 0},   {100, 50, 0, 0, 100, 0, 1, 2, 0},
      {99, 50, 0, 0, 50, 1, 0, 0, 0},    {0, 50, 1, 0, 100, 100, 0, 5, 0}, {100, 0, 1, 0, 100, 0, 0, 5, 0},
      {100, 0, 0, 2, 100, 100, 0, 0, 0},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn(1, 1);
    SetS(dc::kHealthA, 100);
    SetS(dc::kHealthB, 100);
    SetS(dc::kDamageB, r.damage_b);
    SetS(dc::kDamageA, r.damage_a);
    Set(dc::kDead, r.dead);
    Set(dc::kPoolBState, r.pool_b_state);
    if (r.dead != 0) Set(dc::kPhase, 5);
    Update();
    const bool killed = r.phase == 2;
    EXPECT_EQ(GetS(dc::kHealthA), r.health_a) << r.damage_b << "/" << r.damage_a << "/" << r.dead;
    EXPECT_EQ(GetS(dc::kHealthB), r.health_b) << r.damage_b << "/" << r.damage_a;
    EXPECT_EQ(Get(dc::kPoolBKill), r.pool_b_kill) << r.damage_b << "/" << r.damage_a;
    EXPECT_EQ(Get(dc::kPhase), r.phase) << r.damage_b << "/" << r.damage_a;
    EXPECT_EQ(Get(dc::kDead), killed || r.dead != 0 ? 1u : 0u) << r.damage_b << "/" << r.damage_a;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), killed ? 0u : 1u) << r.damage_b << "/" << r.damage_a;
    EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), r.scores) << r.damage_b << "/" << r.damage_a;
    EXPECT_EQ(Get(dc::kPoolBState), r.health_b <= 0 || r.pool_b_state == 2 ? 2u : 0u);
    EXPECT_EQ(Get(dc::kDamageA), 0u);
    EXPECT_EQ(Get(dc::kDamageB), 0u);
  }
}

// The pool ends' requests: through the request word for an attacker with a
// chain word in game mode 1 (pool B reads the mode of the set-up, pool A the
// game block's), else the bullet manager's cancel.
TEST_F(CarrierTest, PoolEndsRequestByModeAndAttacker) {
  const struct {
    bool pool_a;
    uint32_t set_up_mode, game_mode;
    bool chain_word;
    bool by_request;
    int32_t value;
  } rows[] = {
      {false, 1, 0, true, true, 48}, {false, 0, 1, true, false, 32}, {false, 1, 1, false, false, 48},
      {true, 0, 1, true, true, 32},  {true, 1, 2, true, false, 32},  {true, 1, 1, false, false, 32},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn(r.set_up_mode, 1);
    SetGameWord(84, r.game_mode);
    const uint32_t attacker = NumberedAttacker();
    if (!r.chain_word) Poke<uint32_t>(attacker + 20, 0);
    Manager()->cancel_value = 7;
    Manager()->cancel_countdown = 7;
    if (r.pool_a) {
      SetS(dc::kHealthA, 1);
      OnHit(Message(1, attacker));
    } else {
      SetS(dc::kHealthB, 1);
      SetS(dc::kDamageB, 1);
      Set(dc::kPoolBAttacker, attacker);
    }
    Update();
    const auto requests = CallsOf(sym::SetRequestWord);
    ASSERT_EQ(requests.size(), r.by_request ? 1u : 0u) << r.pool_a << "/" << r.game_mode;
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size(), r.by_request ? 0u : 1u);
    if (r.by_request) {
      EXPECT_EQ(requests[0].r[0], U(r.value));
      EXPECT_EQ(requests[0].r[1], attacker);
      // No force word and no level: the request never forces the flag.
      EXPECT_EQ(requests[0].r[2], 0u);
      EXPECT_EQ(requests[0].r[3], 0u);
    } else {
      EXPECT_EQ(Manager()->cancel_countdown.get(), r.value) << r.pool_a;
      EXPECT_EQ(Manager()->cancel_value.get(), 0);
      EXPECT_EQ(CallsOf(sym::ApplyRequestWord)[0].r[0], 0u);
    }
    EXPECT_EQ(Get(dc::kKiller), attacker);
    EXPECT_EQ(Get(dc::kKillerWord), r.chain_word ? 0x1014u : 0u);
    EXPECT_EQ(GetS(dc::kEndValue), r.pool_a ? 32 : (r.set_up_mode == 1 ? 16 : 32));
  }
}

// A hit or the pool's damage flashes a part on every second such frame;
// below a quarter of its starting health it blinks on the frames whose
// counter has bits 1 to 3 clear; part A takes part B's flash.
TEST_F(CarrierTest, TintsOfBothParts) {
  const struct {
    uint32_t hit_bits;
    int32_t damage_a, damage_b;
    uint32_t flash_a, flash_b;
    int32_t health_a, health_b;
    uint32_t frame;
    uint32_t tint_a, tint_b;
  } rows[] = {
      {0x1, 0, 0, 0, 0, 400, 400, 1, kFlash, kFlash},      {0x1, 0, 0, 1, 1, 400, 400, 1, kNormal, kNormal},
      {0x1000, 0, 0, 0, 0, 400, 400, 1, kNormal, kNormal}, {0, 10, 0, 0, 1, 400, 400, 1, kFlash, kNormal},
      {0, 0, 10, 1, 0, 400, 400, 1, kFlash, kFlash},       {0, 0, 0, 0, 0, 99, 400, 0, kBlink, kNormal},
      {0, 0, 0, 0, 0, 100, 99, 16, kNormal, kBlink},       {0, 0, 0, 0, 0, 99, 99, 2, kNormal, kNormal},
      {0, 0, 10, 0, 0, 99, 400, 0, kFlash, kFlash},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn();
    SetS(dc::kSpawnA, 400);
    SetS(dc::kSpawnB, 400);
    SetS(dc::kHealthA, r.health_a + r.damage_a);
    SetS(dc::kHealthB, r.health_b + r.damage_b);
    SetS(dc::kDamageA, r.damage_a);
    SetS(dc::kDamageB, r.damage_b);
    Set(dc::kFlashA, r.flash_a);
    Set(dc::kFlashB, r.flash_b);
    Poke<uint32_t>(SecondBox() + 20, r.hit_bits);
    SetWord(sym::StageFrameCounter, r.frame);
    Update();
    EXPECT_EQ(Get(dc::kTintA), r.tint_a) << r.hit_bits << "/" << r.damage_a << "/" << r.damage_b << "/" << r.frame;
    EXPECT_EQ(Get(dc::kTintB), r.tint_b) << r.hit_bits << "/" << r.damage_a << "/" << r.damage_b << "/" << r.frame;
    EXPECT_EQ(Peek<uint32_t>(SecondBox() + 20), 0u);
  }
}

// Out of sight after having been seen the carrier leaves, but only once
// every launch has reported back; the bounds are exclusive.
TEST_F(CarrierTest, LeavesOutOfSightOnceLaunchesReported) {
  constexpr int32_t kIn = 100 * kPx;
  const struct {
    int32_t x, y;  // 16.16
    uint32_t seen;
    int32_t launches;
    bool reported;
    bool leaves;
  } rows[] = {
      {kIn, -16 * kPx, 1, 0, true, true},   {kIn, -16 * kPx + 1, 1, 0, true, false},
      {kIn, 336 * kPx, 1, 0, true, true},   {kIn, 336 * kPx - 1, 1, 0, true, false},
      {-56 * kPx, kIn, 1, 0, true, true},   {-56 * kPx + 1, kIn, 1, 0, true, false},
      {296 * kPx, kIn, 1, 0, true, true},   {296 * kPx - 1, kIn, 1, 0, true, false},
      {296 * kPx, kIn, 0, 0, true, false},  {296 * kPx, kIn, 1, 3, true, true},
      {296 * kPx, kIn, 1, 3, false, false},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn();
    Set(dc::kSpeed, 0);
    SetS(dc::kX, r.x);
    SetS(dc::kY, r.y);
    Set(dc::kSeen, r.seen);
    SetS(dc::kLaunches, r.launches);
    for (int32_t k = 0; k < r.launches; ++k) Set(dc::kDone + 4 * k, r.reported || k < 2 ? 1 : 0);
    SetWord(sym::AnimatorDoneWord, 1);
    Update();
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u) << r.x << "," << r.y << "/" << r.launches << r.reported;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.leaves ? 0u : 1u) << r.x << "," << r.y;
    EXPECT_EQ(AnimatorDone(), r.leaves ? 0u : 1u) << r.x << "," << r.y;
    EXPECT_EQ(Get(dc::kSeen), r.seen) << r.x << "," << r.y;
  }
}

// At the end of its death the carrier leaves as soon as every launch has
// reported back (at once without launches).
TEST_F(CarrierTest, EndsOnceDeathAndLaunchesAreDone) {
  const struct {
    int32_t launches;
    uint32_t unreported;  // index of a launch that has not reported, or 99
    bool leaves;
  } rows[] = {{0, 99, true}, {32, 99, true}, {32, 31, false}, {5, 0, false}, {5, 5, true}};
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn();
    Set(dc::kDeathDone, 1);
    Set(dc::kPhase, 5);
    SetS(dc::kLaunches, r.launches);
    for (uint32_t k = 0; k < 32; ++k) Set(dc::kDone + 4 * k, k == r.unreported ? 0 : 1);
    SetWord(sym::AnimatorDoneWord, 1);
    const int32_t x = GetS(dc::kX);
    Update();
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u) << r.launches << "/" << r.unreported;
    EXPECT_EQ(AnimatorDone(), r.leaves ? 0u : 1u);
    EXPECT_EQ(GetS(dc::kX) == x, r.leaves) << r.launches << "/" << r.unreported;
  }
}

// The move along the script's course, the trail that drifts with the layer
// (not while paused) and the four sway histories.
TEST_F(CarrierTest, MotionTrailAndSway) {
  for (bool paused : {false, true}) {
    FreeHeaps();
    Spawn();
    Poke<int32_t>(game_block_ + 208 + 4, 0x300);  // the layer's scroll step
    for (uint32_t k = 0; k < 24; ++k) SetS(dc::kTrail + 8 * k, static_cast<int32_t>(k) * kPx);
    for (uint32_t h = 0; h < 4; ++h) {
      for (uint32_t k = 0; k < 6; ++k) Set(dc::kSway + 72 * h + 12 * k + 8, 10 * h + k);
    }
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    Update();
    const int32_t x = 100 * kPx + GameSine(300) * 6, y = 200 * kPx + GameSine(428) * 6;
    EXPECT_EQ(GetS(dc::kX), x);
    EXPECT_EQ(GetS(dc::kY), y);
    EXPECT_EQ(CallsOf(sym::ApplyLayerScroll).size(), 1u);
    EXPECT_EQ(GetS(dc::kTrail), x);
    EXPECT_EQ(GetS(dc::kTrail + 4), y);
    for (uint32_t k = 1; k < 24; ++k) {
      EXPECT_EQ(GetS(dc::kTrail + 8 * k), static_cast<int32_t>(k - 1) * kPx + (paused ? 0 : 0x300)) << k;
    }
    const int32_t reach[4] = {20, 16, 20, 20};
    const int32_t start[4] = {256, 300, 256, 256};
    for (uint32_t h = 0; h < 4; ++h) {
      const uint32_t angle = static_cast<uint32_t>(start[h] + 4) & 511;
      EXPECT_EQ(Get(dc::kSway + 72 * h), angle) << h;
      EXPECT_EQ(GetS(dc::kSway + 72 * h + 8), static_cast<int32_t>(10 * h) + reach[h] * GameSine(angle + 128)) << h;
      for (uint32_t k = 1; k < 6; ++k) EXPECT_EQ(Get(dc::kSway + 72 * h + 12 * k + 8), 10 * h + k - 1) << h;
      EXPECT_EQ(Get(dc::kSway + 72 * h + 12), static_cast<uint32_t>(start[h])) << h;
    }
  }
  SetWord(sym::ModulePauseWord, 0);
}

// The lean ramps toward half the speed (its sign by the course against
// the facing) by one a frame up to 31; the roll turns by it.
TEST_F(CarrierTest, LeanAndRoll) {
  const struct {
    int32_t direction, speed, lean, roll;
    int32_t lean_after, roll_after;
    uint32_t ramp;
  } rows[] = {
      {320, 10, 0, 0, 1, 1, 1},   {100, 10, 0, 0, -1, 511, 2}, {320, 80, 30, 0, 31, 31, 0}, {320, 4, 3, 0, 2, 2, 0},
      {448, 10, 5, 510, 5, 3, 0}, {192, 10, 4, 0, 5, 5, 0},    {191, 10, 4, 0, 3, 3, 2},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    script_.angle = 300;
    Spawn();
    SetS(dc::kDirection, r.direction);
    SetS(dc::kSpeed, r.speed);
    SetS(dc::kLean, r.lean);
    SetS(dc::kLeanTarget, r.lean);
    SetS(dc::kRoll, r.roll);
    SetS(dc::kX, 100 * kPx);
    Update();
    EXPECT_EQ(GetS(dc::kLean), r.lean_after) << r.direction << "/" << r.speed << "/" << r.lean;
    EXPECT_EQ(GetS(dc::kRoll), r.roll_after) << r.direction << "/" << r.speed << "/" << r.lean;
    EXPECT_EQ(Get(dc::kLeanRamp), r.ramp) << r.direction << "/" << r.speed << "/" << r.lean;
  }
}

// Animator A ends at frame 15 and sets the done word, B holds at 15, C
// loops; A and B only count while running.
TEST_F(CarrierTest, PartAnimators) {
  Spawn();
  Set(dc::kAnimAState, 1);
  Set(dc::kAnimBState, 1);
  for (uint32_t a : {dc::kAnimA, dc::kAnimB, dc::kAnimC}) {
    Set(a, 0);
    Set(a + 8, 15);
  }
  Set(dc::kAnimA + 8, 14);
  Update();
  EXPECT_EQ(Get(dc::kAnimA + 8), 15u);
  EXPECT_EQ(Get(dc::kAnimAState), 2u);
  EXPECT_EQ(AnimatorDone(), 1u);
  EXPECT_EQ(Get(dc::kAnimB + 8), 15u);
  EXPECT_EQ(Get(dc::kAnimC + 8), 0u);
  EXPECT_EQ(Get(dc::kAnimC), 2u);

  // Stopped animators stand still.
  Set(dc::kAnimAState, 2);
  Set(dc::kAnimBState, 0);
  Set(dc::kAnimA, 0);
  Set(dc::kAnimB, 0);
  Set(dc::kAnimB + 8, 3);
  Update();
  EXPECT_EQ(Get(dc::kAnimA), 0u);
  EXPECT_EQ(Get(dc::kAnimB + 8), 3u);
}

// The turret turns by 2 a frame toward its target, clamped into the
// facing's window, and takes the frame of its angle (at most 15); it stands
// still unless the tracking word is 1.
TEST_F(CarrierTest, TurretWindowsByFacing) {
  const struct {
    int32_t facing, angle, target;
    uint32_t on;
    int32_t angle_after, frame;
  } rows[] = {
      {64, 64, 40, 1, 62, 1},     {64, 41, 40, 1, 40, 6},      {64, 64, 200, 1, 64, 0},    {64, 30, 480, 1, 28, 9},
      {320, 320, 300, 1, 318, 1}, {320, 250, 100, 1, 252, 15}, {192, 192, 200, 1, 194, 1}, {192, 200, 100, 1, 198, 2},
      {448, 448, 10, 1, 450, 1},  {448, 0, 10, 1, 0, 15},      {448, 480, 300, 1, 478, 8}, {64, 64, 40, 0, 64, 0},
      {64, 64, 40, 2, 64, 0},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn();
    SetS(dc::kFacing, r.facing);
    SetS(dc::kTurretAngle, r.angle);
    SetS(dc::kTurretTarget, r.target);
    Set(dc::kTurretOn, r.on);
    Set(dc::kTurretFrame, 0);
    Update();
    EXPECT_EQ(GetS(dc::kTurretAngle), r.angle_after) << r.facing << "/" << r.angle << "/" << r.target;
    EXPECT_EQ(GetS(dc::kTurretFrame), r.frame) << r.facing << "/" << r.angle << "/" << r.target;
  }
}

// From firing stage 2 the launch path's centre follows the carrier, its
// points are set once by shape and then ride the layer (all but the
// first); shapes of 3 or more make none.
TEST_F(CarrierTest, LaunchPathByShape) {
  const int32_t shapes[3][8][2] = {
      {{0, 0}, {-40, 0}, {140, 80}, {-200, 100}, {-200, 100}, {-120, 80}, {-160, 20}, {-400, 110}},
      {{0, 0}, {-10, 0}, {-30, 20}, {-10, 60}, {-10, 60}, {0, 80}, {30, 100}, {190, 120}},
      {{0, 0}, {-20, -40}, {-60, 0}, {-100, 140}, {-100, 140}, {-120, 180}, {-140, 220}, {-300, 240}},
  };
  const uint32_t points[8] = {20, 28, 36, 44, 52, 68, 76, 84};
  const struct {
    uint32_t stage, shape;
    bool paused;
  } rows[] = {{2, 0, false}, {2, 1, false}, {3, 2, true}, {1, 0, false}, {2, 3, false}};
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn();
    Set(dc::kSpeed, 0);
    Set(dc::kStage, r.stage);
    Set(dc::kShape, r.shape);
    SetWord(sym::LayerStepCopy, 0x100, 1);
    SetWord(sym::LayerPositionCopy, 0x20, 3);
    SetWord(sym::ModulePauseWord, r.paused ? 1 : 0);
    Update();
    SetWord(sym::ModulePauseWord, 0);
    const bool made = r.stage >= 2 && r.shape < 3;
    EXPECT_EQ(Get(dc::kPathSet), made ? 1u : 0u) << r.stage << "/" << r.shape;
    if (!made) {
      EXPECT_EQ(Get(dc::kCentre), 0u);
      EXPECT_EQ(Get(dc::kPath + 8), 0u);
      continue;
    }
    const int32_t cx = 100 * kPx + 384 * GameSine(320), cy = 200 * kPx + 384 * GameSine(448);
    EXPECT_EQ(GetS(dc::kCentre), cx);
    EXPECT_EQ(GetS(dc::kCentre + 4), cy);
    for (uint32_t k = 0; k < 8; ++k) {
      const int32_t drift = k == 0 || r.paused ? 0 : 0x100, rise = k == 0 ? 0 : 0x20;
      EXPECT_EQ(GetS(points[k]), cx + shapes[r.shape][k][0] * kPx + drift) << r.shape << "/" << k;
      EXPECT_EQ(GetS(points[k] + 4), cy + shapes[r.shape][k][1] * kPx - rise) << r.shape << "/" << k;
    }
    // The next frame moves the points on without setting them again.
    SetS(dc::kPath + 8, 0);
    Update();
    EXPECT_EQ(GetS(dc::kPath + 8), 0x100);
  }
}

// ---- firing ------------------------------------------------------------------

// Stage 0 waits for the script to halt the carrier, then starts animators
// A and B; the series starts at once with the spread at 32.
TEST_F(CarrierTest, FiringWaitsForTheHaltThenStartsTheSeries) {
  Spawn(1, 1);
  Fire(1);
  EXPECT_EQ(Get(dc::kStage), 0u);
  Set(dc::kSpeed, 0);
  Fire(1);
  EXPECT_EQ(Get(dc::kStage), 1u);
  EXPECT_EQ(Get(dc::kAnimAState), 1u);
  EXPECT_EQ(Get(dc::kAnimBState), 1u);
  EXPECT_TRUE(shots_.empty());
  SetS(dc::kSpread, 99);
  SetS(dc::kOriginExtra, 99);
  Fire(1);
  EXPECT_EQ(Get(dc::kSeriesDelay), 96u);
  EXPECT_EQ(Get(dc::kSpread), 32u);
  EXPECT_EQ(Get(dc::kOriginExtra), 0u);
  EXPECT_EQ(Get(dc::kVolleysLeft), 15u);
  EXPECT_TRUE(shots_.empty());
}

// A volley of each mode from the point behind the carrier: its shots with
// their aims, speeds and words, the spread step and the origin's move; in
// mode 2 with the byte clear only frames that are multiples of 5 shoot,
// yet every volley counts.
TEST_F(CarrierTest, VolleysByMode) {
  const struct {
    uint32_t mode;
    uint8_t state;
    uint32_t frame;
    CodeSymbol routine;
    std::vector<int32_t> aims;  // from a = 320, b = 40
    int32_t speed;
    uint32_t word_a, word_b;
    int32_t spread_after, extra_after;
  } rows[] = {
      {2, 1, 1, sym::FireEnemyBullet, {360, 616, 280, 536}, -18, 6, 32, 46, 16},
      {2, 0, 10, sym::FireEnemyBullet, {360, 616, 280, 536}, -28, 6, 32, 46, 16},
      {2, 0, 11, sym::FireEnemyBullet, {}, 0, 0, 0, 46, 16},
      {1, 0, 3, sym::FireEnemyBullet, {360, 616, 280, 536}, -18, 2, 48, 52, 16},
      {0, 1, 3, sym::FireEnemyBulletChecked, {616, 536}, -10, 0, 0, 56, 8},
      {0, 0, 3, sym::FireEnemyBulletChecked, {616, 536}, -20, 0, 0, 61, 8},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn(r.mode, r.state);
    Set(dc::kStage, 1);
    Set(dc::kVolleysLeft, 5);
    Set(dc::kVolleyCountdown, 0);
    SetS(dc::kSpread, 40);
    SetS(dc::kOriginExtra, 8);
    SetWord(sym::StageFrameCounter, r.frame);
    Fire(r.mode);
    const int32_t reach = 4 * (224 + 8);
    const int32_t ox = 100 * kPx - GameSine(320) * reach, oy = 200 * kPx - GameSine(448) * reach;
    const auto shots = ShotsOf(r.routine);
    ASSERT_EQ(shots.size(), r.aims.size()) << r.mode << "/" << int{r.state} << "/" << r.frame;
    for (size_t k = 0; k < shots.size(); ++k) {
      EXPECT_EQ(shots[k].shooter, object_);
      EXPECT_EQ(shots[k].kind, 37u);
      EXPECT_EQ(shots[k].x, ox);
      EXPECT_EQ(shots[k].y, oy);
      EXPECT_EQ(shots[k].speed, r.speed) << r.mode;
      EXPECT_EQ(shots[k].angle, U(r.aims[k])) << r.mode << "/" << k;
      EXPECT_EQ(shots[k].words[0], r.word_a) << r.mode;
      if (Addr(r.routine) == Addr(sym::FireEnemyBullet)) {
        EXPECT_EQ(shots[k].words[1], r.word_b) << r.mode;
        EXPECT_EQ(shots[k].words[2], 0u) << r.mode;
      }
    }
    EXPECT_EQ(GetS(dc::kSpread), r.spread_after) << r.mode << "/" << int{r.state};
    EXPECT_EQ(GetS(dc::kOriginExtra), r.extra_after) << r.mode;
    EXPECT_EQ(Get(dc::kVolleysLeft), 4u);
    EXPECT_EQ(GetS(dc::kVolleyCountdown), GetS(dc::kVolleyReload));
    EXPECT_EQ(Get(dc::kStage), 1u);
  }
}

// The volley interval, the last volley's move to stage 2 and mode 0's two
// counters that rise every frame.
TEST_F(CarrierTest, VolleyIntervalLastVolleyAndModeZeroCounters) {
  Spawn(0, 1);
  Set(dc::kStage, 1);
  Set(dc::kVolleysLeft, 1);
  Set(dc::kVolleyCountdown, 1);
  SetWord(sym::ChainModeCounter, 5);
  SetWord(sym::ArrivalMarkerCounter, 0xFFFFFFFF);
  Fire(0);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(Get(dc::kVolleyCountdown), 0u);
  Fire(0);
  EXPECT_EQ(shots_.size(), 2u);
  EXPECT_EQ(Get(dc::kVolleysLeft), 0u);
  EXPECT_EQ(Get(dc::kStage), 2u);
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 5u + 200000u);
  EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), 0xFFFFFFFFu + 200000u);
  for (uint32_t mode : {1u, 2u}) {
    Fire(mode);
    EXPECT_EQ(WordAt(sym::ChainModeCounter), 5u + 200000u);
  }
}

// A launch every interval in front of the carrier with its block; a launch
// the list refuses still counts and reports back at once; the pulse ticks
// every stage-2 frame, also once the launches are done.
TEST_F(CarrierTest, LaunchesAndPulse) {
  for (bool refused : {false, true}) {
    FreeHeaps();
    Spawn(1, 1);
    Poke<int32_t>(object_ + 184, 3);
    Set(dc::kStage, 2);
    Set(dc::kLaunchCountdown, 0);
    SetS(dc::kLaunches, 4);
    Set(dc::kLaunchesLeft, 28);
    Set(dc::kPulseCountdown, 0);
    listed_refused_ = refused;
    Fire(1);
    ASSERT_EQ(listed_.size(), 1u);
    EXPECT_EQ(listed_[0].type, 12u);
    EXPECT_EQ(listed_[0].x, 100 * kPx + 256 * GameSine(320));
    EXPECT_EQ(listed_[0].y, 200 * kPx + 256 * GameSine(448));
    const uint32_t block[11] = {0, 0, 0, object_, 320, 4, 78, 0, 0, 0, 0};
    for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(listed_[0].block[k], block[k]) << k;
    EXPECT_EQ(Get(dc::kLaunches), 5u);
    EXPECT_EQ(Get(dc::kLaunchesLeft), 27u);
    EXPECT_EQ(Get(dc::kLaunchCountdown), 16u);
    EXPECT_EQ(Get(dc::kDone + 4 * 4), refused ? 1u : 0u) << refused;
    EXPECT_EQ(Get(dc::kPulse), 1u);
    EXPECT_EQ(Get(dc::kPulseCount), 1u);
    EXPECT_EQ(Get(dc::kPulseCountdown), 12u);

    Set(dc::kLaunchesLeft, 0);
    Set(dc::kLaunchCountdown, 0);
    Fire(1);
    EXPECT_EQ(listed_.size(), 1u);
    EXPECT_EQ(Get(dc::kPulse), 0u);
    EXPECT_EQ(Get(dc::kPulseCountdown), 11u);
  }
  listed_refused_ = false;
}

// ---- drawing -----------------------------------------------------------------

// Set L faces 64 (448 mirrored), set R 320 (192 mirrored): the parts in
// order by turret state, each placed by its frame's offset pair, the arms
// by their sway; the overlays and afterimages with their flags, counted.
TEST_F(CarrierTest, DrawByFacingAndTurret) {
  const struct {
    int32_t facing;
    uint32_t turret;
    bool right, mirror;
    std::vector<uint32_t> parts;  // first ids of the parts drawn straight
  } rows[] = {
      {64, 0, false, false, {14007, 13991, 13975, 13959, 13943, 13927, 13863, 13879, 13847, 13911, 13895}},
      {448, 1, false, true, {14039, 14023, 14007, 13991, 13959, 13943, 13863, 13879, 13847, 13911, 13895}},
      {320, 2, true, false, {14215, 14199, 14167, 14151, 14071, 14087, 14055, 14119, 14103}},
      {192, 0, true, true, {14215, 14199, 14183, 14167, 14151, 14135, 14071, 14087, 14055, 14119, 14103}},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn();
    SetS(dc::kFacing, r.facing);
    Set(dc::kTurretOn, r.turret);
    Set(dc::kRoll, 3 * 32 + 5);  // roll frame 3
    Set(dc::kTurretFrame, 2);
    Set(dc::kAnimC + 8, 4);
    Set(dc::kAnimA + 8, 5);
    Set(dc::kAnimB + 8, 6);
    Set(dc::kTintA, 0x123456);
    SetS(dc::kSway + 8, 100 * kPx);  // arm 11's sway: 10 pixels down
    SetS(dc::kX, 150 * kPx);
    SetS(dc::kY, 120 * kPx);
    Poke<int32_t>(object_ + 184, 10);
    // The view at (20.75, -3.5) pixels, cut toward zero to (20, -3).
    Poke<int32_t>(game_block_ + 160, 20 * kPx + 0xC000);
    Poke<int32_t>(game_block_ + 164, -(3 * kPx + 0x8000));
    // Body part 3's pair for frame 3: (3, -2).
    const uint32_t table = Addr(r.right ? sym::DiagonalCarrierRightOffsets : sym::DiagonalCarrierLeftOffsets) +
                           (r.right ? 10 : 9) * 32 + 2 * 3;
    Poke<int8_t>(table, 3);
    Poke<int8_t>(table + 1, -2);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Draw();
    Poke<int8_t>(table, 0);
    Poke<int8_t>(table + 1, 0);

    std::vector<DrawnSprite> straight, overlays, after;
    for (const DrawnSprite& s : drawn_) {
      if (s.id == 15803) {
        overlays.push_back(s);
      } else if (s.layer == 84) {
        after.push_back(s);
      } else {
        straight.push_back(s);
      }
    }
    ASSERT_EQ(straight.size(), r.parts.size()) << r.facing;
    const uint32_t arms = 5;
    for (size_t k = 0; k < straight.size(); ++k) {
      const uint32_t first = r.parts[k];
      EXPECT_GE(straight[k].id, first) << r.facing << "/" << k;
      EXPECT_LE(straight[k].id, first + 6) << r.facing << "/" << k;
      EXPECT_EQ(straight[k].layer, 85u);
      EXPECT_EQ(Colour(straight[k]), 0x123456u);
      EXPECT_EQ(Header(straight[k]), kEntryHeader | (r.mirror ? 0x04000000u : 0u)) << r.facing << "/" << k;
    }
    // Body part 3 placed by its pair and its set's offset, mirrored in x.
    const size_t body3 = r.turret == 1 ? 2 : 0;
    const int32_t cx = r.right ? 72 : -72, cy = r.right ? 8 : -12;
    EXPECT_EQ(straight[body3].id, (r.right ? 14215u : 14007u) + 3);
    EXPECT_EQ(straight[body3].x, 130 * kPx + (r.mirror ? -1 : 1) * (3 + cx) * kPx) << r.facing;
    EXPECT_EQ(straight[body3].y, 123 * kPx + (-2 + cy) * kPx) << r.facing;
    // Arm 11 follows the turret frame and sways by s0 / 10.
    const DrawnSprite& arm = straight[straight.size() - 3];
    EXPECT_EQ(arm.id, (r.right ? 14055u : 13847u) + 2);
    EXPECT_EQ(arm.x, 130 * kPx);
    EXPECT_EQ(arm.y, 133 * kPx);

    const size_t bodies = r.parts.size() - arms - (r.turret == 1 ? 2 : 0);
    ASSERT_EQ(overlays.size(), bodies) << r.facing;
    for (size_t k = 0; k < overlays.size(); ++k) {
      EXPECT_EQ(overlays[k].layer, 84u);
      EXPECT_EQ(Colour(overlays[k]), 0x8C8C8Cu);
      EXPECT_EQ(Header(overlays[k]), kEntryHeader | 0x02060000u);
    }
    EXPECT_EQ(overlays[0].x, straight[body3].x);
    EXPECT_EQ(overlays[0].y, straight[body3].y - 28 * kPx);
    ASSERT_EQ(after.size(), 4 * arms) << r.facing;
    for (uint32_t j = 0; j < 4; ++j) {
      const DrawnSprite& a = after[4 * 2 + j];  // arm 11's
      EXPECT_EQ(a.id, arm.id);
      EXPECT_EQ(a.x, 130 * kPx + 8 * kPx + (r.mirror ? 1 : -1) * static_cast<int32_t>(j) * kPx) << j;
      EXPECT_EQ(a.y, 123 * kPx - 36 * kPx + static_cast<int32_t>(j) * kPx) << j;
      EXPECT_EQ(Colour(a), 0u);
      EXPECT_EQ(Header(a), kEntryHeader | 0x02230000u | (r.mirror ? 0x04000000u : 0u) | (32 + 8 * j) << 8) << j;
    }
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), overlays.size() + after.size());
  }
}

// A dead carrier draws in dark grey; a facing the init never stores draws
// nothing; failed draws are neither tinted nor counted.
TEST_F(CarrierTest, DrawDeadUnknownFacingAndFailedDraws) {
  Spawn();
  Set(dc::kDead, 1);
  Draw();
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(Colour(drawn_[0]), 0x404040u);

  drawn_.clear();
  Set(dc::kFacing, 65);
  Draw();
  EXPECT_TRUE(drawn_.empty());

  Set(dc::kFacing, 64);
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  draw_fails_ = true;
  Draw();
  draw_fails_ = false;
  EXPECT_EQ(drawn_.size(), 37u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 0u);
}

// ---- death -------------------------------------------------------------------

// The debris pieces take their row: in phase 2 its course (four times its
// speed kept) and, while the timer is 33 or more, its parameter; in phase 3
// a random course with a second piece of kind 6; each at a random point off
// the carrier, linked to the kill and riding the carrier's layer.
TEST_F(CarrierTest, DebrisPiecesTakeTheirRow) {
  using scripted_unit_tests::InlineDraw;
  const uint32_t row = Addr(sym::DiagonalCarrierDebrisRows);
  const struct {
    uint32_t phase;
    int32_t timer;
    bool fast;
  } cases[] = {{1, 0, true}, {2, 40, true}, {2, 20, false}, {3, 20, false}};
  for (const auto& k : cases) {
    FreeHeaps();
    Spawn();
    Poke<uint32_t>(object_ + 12, 0x77);
    Poke<uint32_t>(row, 20);
    Poke<uint32_t>(row + 4, 0x12345);
    Poke<int32_t>(row + 16, 3);
    Poke<int32_t>(row + 20, 100);
    Poke<int32_t>(row + 36, 2);
    Set(dc::kPhase, k.phase);
    SetS(dc::kTimer, k.timer);
    Set(dc::kDebrisCountdown, 0);
    Set(dc::kDebrisReload, 4);
    Set(dc::kSoundCountdown, 5);
    Set(dc::kKillerWord, 0x31);
    Set(dc::kKiller, 0x32);
    const bool rumble = k.phase == 3;
    uint32_t seed = Seed();
    const int32_t dx = static_cast<int32_t>(InlineDraw(seed) % 129) - 64;
    const int32_t dy = static_cast<int32_t>(InlineDraw(seed) % 65) - 24;
    Update();

    const auto rings = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(rings.size(), 2u) << k.phase;
    EXPECT_EQ(rings[0].x, 100 * kPx);
    EXPECT_EQ(rings[0].depth, 76);
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), rumble ? 2u : 1u) << k.phase;
    EXPECT_EQ(pieces[0].kind, 20u);
    EXPECT_EQ(pieces[0].depth, 76);
    EXPECT_EQ(pieces[0].x, (100 + dx) * kPx) << k.phase;
    EXPECT_EQ(pieces[0].y, (200 + dy) * kPx) << k.phase;
    const uint32_t o = pieces[0].record;
    EXPECT_EQ(Peek<uint32_t>(o + 140), 192u);
    EXPECT_EQ(Peek<uint32_t>(o + 148), 2u);
    EXPECT_EQ(Peek<uint32_t>(o + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(o + 100), k.fast && !rumble ? 0x2345u : 0u) << k.phase << "/" << k.timer;
    const auto link = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0].r[0], o);
    EXPECT_EQ(link[0].r[1], 0x77u);
    EXPECT_EQ(link[0].r[2], 0x31u);
    EXPECT_EQ(link[0].r[3], 0x32u);
    EXPECT_EQ(Get(dc::kDebrisRow), 1u);
    if (!rumble) {
      EXPECT_EQ(pieces[0].number_word, 76u);
      EXPECT_EQ(pieces[0].kind_word, 20u);
      EXPECT_EQ(Peek<uint32_t>(o + 108), 100u);
      EXPECT_EQ(Peek<uint32_t>(o + 104), 12u);
      EXPECT_EQ(Peek<int32_t>(o + 36), 3 * GameSine(100));
      EXPECT_EQ(Peek<int32_t>(o + 40), 3 * GameSine(228));
      EXPECT_EQ(GetS(dc::kDebrisCountdown), k.fast ? 1 : 4) << k.phase << "/" << k.timer;
      EXPECT_EQ(Seed(), seed);
      continue;
    }
    EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
    const auto courses = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(courses.size(), 2u);
    for (size_t n = 0; n < 2; ++n) {
      const uint32_t speed = InlineDraw(seed) % 17 + 16, angle = InlineDraw(seed) & 511;
      EXPECT_EQ(courses[n].r[0], pieces[n].record);
      EXPECT_EQ(courses[n].r[1], speed) << n;
      EXPECT_EQ(courses[n].r[2], angle) << n;
    }
    EXPECT_EQ(pieces[1].kind, 6u);
    EXPECT_EQ(pieces[1].depth, 75);
    EXPECT_EQ(pieces[1].kind_word, 6u);
    EXPECT_EQ(pieces[1].number_word, 75u);
    EXPECT_EQ(pieces[1].x, pieces[0].x);
    EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 144), 1u);
    EXPECT_EQ(Seed(), seed);
  }
}

// A fragment row of the final explosion: its point off the carrier, its
// parameter, a course and start delay partly drawn at random, a spark from
// the centre on every third row and its effects with their random word.
TEST_F(CarrierTest, FragmentRowOfTheFinalExplosion) {
  using scripted_unit_tests::InlineDraw;
  using scripted_unit_tests::RandomDraw;
  Spawn();
  const uint32_t row = Addr(sym::DiagonalCarrierFragmentRows);
  const int32_t words[10] = {30, 0x10007, 25, -9, 25, 60, 3, 9, 2, 1};
  for (uint32_t k = 0; k < 10; ++k) Poke<int32_t>(row + 4 * k, words[k]);
  Set(dc::kPhase, 4);
  Set(dc::kTimer, 0);
  uint32_t seed = Seed();
  uint32_t side_draws[2] = {};
  for (int k = 0; k < 4; ++k) {  // the rings and side pieces
    const uint32_t draw = RandomDraw(seed, k < 2 ? 1 : 15);
    if (k >= 2) side_draws[k - 2] = draw;
  }
  const uint32_t r1 = InlineDraw(seed) % 17, r2 = InlineDraw(seed) % 17, r3 = InlineDraw(seed);
  const uint32_t spark_angle = RandomDraw(seed, 511);
  const uint32_t e1 = InlineDraw(seed), e2 = InlineDraw(seed);
  Update();

  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_GE(pieces.size(), 4u);
  const auto& f = pieces[2];
  EXPECT_EQ(f.kind, 30u);
  EXPECT_EQ(f.depth, 77);
  EXPECT_EQ(f.x, (100 + 7 * 25 / 10) * kPx);
  EXPECT_EQ(f.y, (200 - 9 / 4) * kPx);
  EXPECT_EQ(f.kind_word, 30u);
  EXPECT_EQ(Peek<uint32_t>(f.record + 100), 7u);
  EXPECT_EQ(Peek<uint32_t>(f.record + 112), 6 + (r3 & 1));
  EXPECT_EQ(Peek<uint32_t>(f.record + 148), 1u);
  EXPECT_EQ(Peek<uint32_t>(f.record + 140), 112u);
  EXPECT_EQ(Peek<uint32_t>(f.record + 144), 1u);
  const auto courses = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_GE(courses.size(), 4u);
  // The side pieces fall away 32 pixels to the left (mirrored, turned 24
  // units back) and to the right (delayed, turned 24 on), 24 below.
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(pieces[k].kind, 3u);
    EXPECT_EQ(pieces[k].depth, 77);
    EXPECT_EQ(pieces[k].x, (k == 0 ? 68 : 132) * kPx) << k;
    EXPECT_EQ(pieces[k].y, 224 * kPx) << k;
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 100), 10u) << k;
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 140), 192u) << k;
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 148), k == 0 ? 1u : 0u) << k;
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 112), k == 0 ? 0u : 6u) << k;
    EXPECT_EQ(Peek<uint32_t>(pieces[k].record + 144), 1u) << k;
    EXPECT_EQ(courses[k].r[0], pieces[k].record) << k;
    EXPECT_EQ(courses[k].r[1], 10u) << k;
    EXPECT_EQ(static_cast<uint32_t>(courses[k].r[2]), k == 0 ? side_draws[0] - 24 : side_draws[1] + 24) << k;
  }
  EXPECT_EQ(courses[2].r[0], f.record);
  EXPECT_EQ(courses[2].r[1], 15 + r1);
  EXPECT_EQ(courses[2].r[2], 20 + r2);

  const auto& spark = pieces[3];
  EXPECT_EQ(spark.kind, 11u);
  EXPECT_EQ(spark.depth, 78);
  EXPECT_EQ(spark.x, 100 * kPx);
  EXPECT_EQ(Peek<uint32_t>(spark.record + 100), 4u);
  EXPECT_EQ(Peek<uint32_t>(spark.record + 140), 160u);
  EXPECT_EQ(courses[3].r[1], 48u);
  EXPECT_EQ(courses[3].r[2], spark_angle);

  const auto effects = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_GE(effects.size(), 6u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(effects[4 + k].kind, 9u);
    EXPECT_EQ(effects[4 + k].depth, 78);
    EXPECT_EQ(effects[4 + k].x, f.x);
    EXPECT_EQ(effects[4 + k].y, f.y);
    EXPECT_EQ(Peek<uint16_t>(effects[4 + k].record + 26), 480 + ((k == 0 ? e1 : e2) & 63)) << k;
  }
}

// The final explosion's line of effects: left out for a kill the chain
// scores in mode 1; the effects take the death objects' order (+172 +
// +188) unless +172 is negative.
TEST_F(CarrierTest, FinalExplosionLineAndOrder) {
  const struct {
    uint32_t mode;
    uint32_t chain_word;
    int32_t override_b;
    bool line;
    int32_t q;
  } rows[] = {
      {1, 7, -1, false, 75},
      {1, 0, -1, true, 75},
      {0, 7, 20, true, 20},
      {2, 7, 20, true, 20},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Spawn(r.mode, 1);
    Poke<int32_t>(object_ + kDepthB, r.override_b);
    Set(dc::kPhase, 4);
    Set(dc::kTimer, 0);
    Set(dc::kKillerWord, r.chain_word);
    SetWord(sym::CameraTableList, 0xCAFE, 6);
    Update();
    EXPECT_EQ(Get(dc::kPhase), 5u);
    EXPECT_EQ(Get(dc::kDeathDone), 1u);
    EXPECT_EQ(WordAt(sym::CameraTableState), 6u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 1), 0u);
    EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0xCAFEu);
    const auto line = SpawnsOf(sym::SpawnEffect);
    const auto blasts = SpawnsOf(sym::SpawnLayerSprite);
    ASSERT_EQ(line.size(), r.line ? 3u : 0u) << r.mode << "/" << r.chain_word;
    ASSERT_EQ(blasts.size(), r.line ? 2u : 0u);
    if (r.line) {
      // The line runs back against the first course (300, reversed 44):
      // an effect at the carrier and at two points 768 units apart behind
      // it, a blast at each of the two, all on the carrier's layer.
      const int32_t step_x = 768 * GameSine(44), step_y = 768 * GameSine(172);
      for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(line[k].kind, 3u);
        EXPECT_EQ(line[k].depth, 74);
        EXPECT_EQ(line[k].x, 100 * kPx + static_cast<int32_t>(k) * step_x) << k;
        EXPECT_EQ(line[k].y, 200 * kPx + static_cast<int32_t>(k) * step_y) << k;
        EXPECT_EQ(Peek<uint32_t>(line[k].record + 16), 1u) << k;
      }
      EXPECT_EQ(line[2].number_word, 74u);
      EXPECT_EQ(line[2].kind_word, 3u);
      for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(blasts[k].kind, 2u);
        EXPECT_EQ(blasts[k].depth, 74);
        EXPECT_EQ(blasts[k].x, line[k + 1].x) << k;
        EXPECT_EQ(blasts[k].y, line[k + 1].y) << k;
        EXPECT_EQ(Peek<uint8_t>(blasts[k].record + 24), 1u) << k;
      }
    }
    const auto rings = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_GE(rings.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(rings[k].depth, r.q + 3) << r.mode;
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].depth, r.q + 2);
  }
}

// ---- the other libraries -------------------------------------------------------

class CarrierBuildTest : public CarrierTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CarrierBuildTest() : CarrierTest(*GetParam()) {}
};

// Every library has the set-up and firing routines (the other libraries'
// versions are tested in diagonal_carrier_common_test.cpp); all run the
// frame, hit, draw and release with the work words from +136 where the
// library keeps them. A pool-A kill keeps the library's attacker words and
// scores through its kill routine; the request and the line of effects
// follow the library's chain modes; the normal style keeps 36-byte hit
// messages.
TEST_P(CarrierBuildTest, RoutinesAndWordsByLibrary) {
  const BuildDescriptor& b = *GetParam();
  for (CodeSymbol s : {sym::DiagonalCarrierInit, sym::DiagonalCarrierFireMode0, sym::DiagonalCarrierFireMode1,
                       sym::DiagonalCarrierFireMode2}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  EXPECT_EQ(b.diagonal_carrier_shift, IsSelaNormal(b) ? 8u : 0u);

  LayOut(1, 100, 2);
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Message(5, attacker);
  EXPECT_EQ(OnHit(hit), 1u);
  EXPECT_EQ(Get(dc::kDamageA), 5u);
  EXPECT_EQ(Peek<uint32_t>(work_ + 136), IsSelaNormal(b) ? 0x508u : 0u);
  Update();
  EXPECT_EQ(Get(dc::kDead), 1u);
  EXPECT_EQ(Get(dc::kPhase), 2u);
  EXPECT_EQ(Get(dc::kKiller), attacker);
  EXPECT_EQ(Get(dc::kKillerWord), 0x1014u);
  ExpectKillWords(b);
  EXPECT_EQ(Get(dc::kKillerA), Peek<uint32_t>(object_ + kLastHitB));
  EXPECT_EQ(Get(dc::kKillerB), Peek<uint32_t>(object_ + kLastHitA));
  const auto award = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(award.size(), 1u);
  const uint32_t kept = work_ + dc::kKept;
  if (IsSelaNormal(b)) {
    EXPECT_EQ(award[0].r[0], kept);
    EXPECT_EQ(award[0].r[1], 25810u);
  } else {
    EXPECT_EQ(award[0].r[0], object_);
    EXPECT_EQ(award[0].r[1], kept);
    EXPECT_EQ(award[0].r[2], 25810u);
  }
  // Game mode 2 chains only where the chain runs in every mode.
  EXPECT_EQ(CallsOf(sym::SetRequestWord).size(), IsAmbrel(b) ? 1u : 0u);
  EXPECT_EQ(Manager()->cancel_countdown.get(), IsAmbrel(b) ? 0 : 32);

  Set(dc::kPhase, 4);
  Set(dc::kTimer, 0);
  ClearLogs();
  Update();
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), IsAmbrel(b) ? 0u : 3u);

  // The draw reads the dead word where the library keeps it.
  drawn_.clear();
  Draw();
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(Colour(drawn_[0]), 0x404040u);
  EXPECT_EQ(drawn_[0].id, 14215u);

  SetWord(sym::AnimatorDoneWord, 1);
  Call(sym::DiagonalCarrierRelease, object_);
  EXPECT_EQ(AnimatorDone(), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue), entry_);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, CarrierBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::diagonal_carrier_tests
