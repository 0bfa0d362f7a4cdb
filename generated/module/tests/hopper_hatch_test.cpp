// The hopping gunner and the hatch gunship through their entries: the
// inits by game mode and player-state byte (and the set-up that gives up
// without a hit target), the hop and its bursts, the hatch cycle and its
// pairs, the sight bounds, the drawing, the destructions with their draws
// in seed order, the release with a full queue, and the other libraries'
// shots, depths and calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/entry_unit_fixture.h"

namespace orvane::module {
namespace hopper_hatch_test {

constexpr uint32_t kUnitPx = 0x10000;

// The hopping gunner's work words.
enum Hop : uint32_t {
  kHx = 4,
  kHy = 8,
  kLift = 12,
  kLiftSpeed = 16,
  kMirrored = 20,
  kHSpeed = 24,
  kHDirection = 28,
  kState = 32,
  kWalkFrame = 44,
  kHopFrame = 48,
  kFireFrame = 56,
  kWindow = 60,
  kHigh = 64,
  kShotCountdown = 68,
  kShotsLeft = 72,
  kShotsPerHop = 76,
  kAdjust = 80,
  kAim = 84,
  kAlpha = 92,
  kHStrength = 96,
  kHMax = 100,
  kHColour = 104,
  kHSeen = 112,
  kHLayer = 116,
  kHKillerWord = 120,
  kHKiller = 124,
  kHTarget = 128,
};
// The hatch gunship's, in the base library's work area and in the other
// libraries' (the hatch words a word later; the aims, the single shots of
// state 3 and the speed base before the strength, colour, sight, layer and
// attribution words). The base area keeps no single shots: their words
// there are unused.
struct HatchWords {
  uint32_t x = 4, y = 8, kind = 12, speed = 16, direction = 20, state = 24, anim_period = 32, anim_frame = 36;
  uint32_t hatch_period, step, fire, left, length, aim_a, aim_b, adjust;
  uint32_t strength, max, colour, hit_count, seen, layer, killer_word;
  uint32_t single_countdown, singles_left, singles_per_round, single_count;
  uint32_t target = 136;
};
constexpr HatchWords kBaseHatch{.hatch_period = 44,
                                .step = 48,
                                .fire = 52,
                                .left = 56,
                                .length = 60,
                                .aim_a = 64,
                                .aim_b = 68,
                                .adjust = 72,
                                .strength = 76,
                                .max = 80,
                                .colour = 84,
                                .hit_count = 88,
                                .seen = 92,
                                .layer = 96,
                                .killer_word = 100,
                                .single_countdown = 108,
                                .singles_left = 112,
                                .singles_per_round = 116,
                                .single_count = 120};
constexpr HatchWords kCommonHatch{.hatch_period = 48,
                                  .step = 52,
                                  .fire = 56,
                                  .left = 64,
                                  .length = 68,
                                  .aim_a = 72,
                                  .aim_b = 76,
                                  .adjust = 100,
                                  .strength = 104,
                                  .max = 108,
                                  .colour = 112,
                                  .hit_count = 116,
                                  .seen = 120,
                                  .layer = 124,
                                  .killer_word = 128,
                                  .single_countdown = 80,
                                  .singles_left = 88,
                                  .singles_per_round = 92,
                                  .single_count = 96};
// The library's.
const HatchWords& G() { return Build().hatch_gunship == HatchGunshipVersion::kCommon ? kCommonHatch : kBaseHatch; }

class UnitTest : public EntryUnitTest {
 protected:
  UnitTest() {
    target_ = NewHitArea(1);
    Poke<uint32_t>(target_ + 8, 1);
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      const uint32_t work = Peek<uint32_t>(static_cast<uint32_t>(c.r3) + 2304);
      Poke<uint32_t>(work + script_words_, script_speed_);
      Poke<uint32_t>(work + script_words_ + 4, script_angle_);
      c.r3 = 1;
    });
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) { c.r3 = target_; });
    RegisterRoutine(ThisImage(), sym::ApplyLayerScroll);
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::IsInActiveArea, [this](PPCContext& c, uint8_t*) { c.r3 = inside_; });
    RegisterRoutine(ThisImage(), sym::IsAwayFromPlayers, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    for (CodeSymbol s :
         {sym::FireEnemyBullet, sym::FireEnemyBulletChecked, sym::PushSoundCommandB, sym::PushSoundCommandC,
          sym::AwardKillScore, sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngleB}) {
      RegisterRoutine(ThisImage(), s, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    }
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) { c.r3 = Alloc(108); });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate);
    Spawner(sym::SpawnPooledEffect, "particle", 60);
    Spawner(sym::SpawnParticle, "particle64", 64);
    Spawner(sym::SpawnDelayedEffect, "effect", 188,
            [this](uint32_t record) { Poke<uint32_t>(record + 144, 0xFFFFFFFF); });
    Spawner(sym::SpawnSpriteEffect, "debris", 96);
    Spawner(sym::SpawnEffect, "explosion", 200);
  }

  // A fresh object of `type` started by `init`.
  void Start(CodeSymbol init, uint32_t type = 80) {
    FreeHeaps();
    ClearCalls();
    Poke<uint32_t>(object_ + 4, type);
    Poke<uint32_t>(object_ + 12, 1);
    Poke<uint32_t>(object_ + 32, 120 * kUnitPx);
    Poke<uint32_t>(object_ + 36, 200 * kUnitPx);
    Poke<uint32_t>(object_ + 100, 3);
    Poke<uint32_t>(object_ + 168, 130);
    Poke<uint32_t>(object_ + 172, 0xFFFFFFFF);
    if (target_) Poke<uint32_t>(target_ + 8, 1);
    Poke<uint32_t>(object_ + 72, 0);
    Call(init, object_);
  }
  // The fixture's object with the fixture's work area, not enlisted, as a
  // unit at (x, y) pixels on `layer` with draw depth `depth`, its target
  // (kept at work area +`target`) hittable.
  void PlaceUnit(uint32_t target, uint32_t layer_word, int32_t x, int32_t y, int32_t layer, uint32_t depth) {
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(object_ + 112, 0);
    SetWord(sym::RemovalCount, 0);
    Poke<uint32_t>(object_ + 168, depth);
    SetW(0, static_cast<int32_t>(object_));
    SetW(target, static_cast<int32_t>(target_));
    SetW(4, x << 16);
    SetW(8, y << 16);
    SetW(layer_word, layer);
    Poke<uint32_t>(target_ + 8, 1);
  }
  uint32_t Box(uint32_t offset) { return Peek<uint32_t>(Peek<uint32_t>(target_ + 28) + offset); }
  std::vector<xrt::testkit::RecordedCall> Bullets(CodeSymbol s) { return CallsOf(s); }

  uint32_t script_words_ = kHSpeed;  // where the script double writes speed, angle
  uint32_t script_speed_ = 16, script_angle_ = 100;
  uint32_t aim_ = 200, inside_ = 1;
};

// The base library's own tests.
class BaseUnitTest : public UnitTest {};
INSTANTIATE_TEST_SUITE_P(Base, BaseUnitTest, testing::Values(&kSelaRuzareraBuild), BuildName);
// The tests with a row per library.
class LibraryUnitTest : public UnitTest {};
INSTANTIATE_TEST_SUITE_P(Builds, LibraryUnitTest, testing::ValuesIn(AllBuilds()), BuildName);

// ---- The hopping gunner ------------------------------------------------------

TEST_P(BaseUnitTest, HopperInitTakesItsModeAndStateByteRow) {
  struct Row {
    uint32_t mode;
    uint8_t byte;
    CodeSymbol routine;
    int32_t strength, shots, adjust;
  };
  const Row rows[] = {
      {0, 1, sym::HoppingGunner_AltMotionMode0, 256, 3, 0},
      {0, 0, sym::HoppingGunner_AltMotionMode0, 256, 1, 0},
      {1, 1, sym::HoppingGunner_AltMotionMode1, 256, 6, 0},
      {1, 0, sym::HoppingGunner_AltMotionMode1, 256, 3, 0},
      {2, 1, sym::HoppingGunner_AltMotionMode2, 256, 8, 0},
      {2, 0, sym::HoppingGunner_AltMotionMode2, 256, 2, -15},
      {3, 1, sym::HoppingGunner_Init, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " byte " << int(r.byte));
    SetMode(r.mode, r.byte);
    SetWord(sym::RandomSeed, 77);
    Start(sym::HoppingGunner_Init);
    EXPECT_EQ(Slot(72), r.mode < 3 ? Addr(r.routine) : 0u);
    EXPECT_EQ(W(kHStrength), r.strength);
    EXPECT_EQ(W(kHMax), r.strength);
    EXPECT_EQ(W(kShotsPerHop), r.shots);
    EXPECT_EQ(W(kAdjust), r.adjust);
    EXPECT_EQ(Slot(64), Addr(sym::HoppingGunner_Update));
    EXPECT_EQ(Slot(68), Addr(sym::HoppingGunner_Draw));
    EXPECT_EQ(Slot(84), Addr(sym::HoppingGunner_OnRelease));
    EXPECT_EQ(Slot(76), Addr(sym::HoppingGunner_AnimEvent));
    EXPECT_EQ(Slot(168), 51u);
    EXPECT_EQ(Slot(12), 0u);  // the score link
    EXPECT_EQ(W(kHTarget), static_cast<int32_t>(target_));
    EXPECT_EQ(W(kHLayer), 2);
    EXPECT_EQ(W(kHx), 120 << 16);
    EXPECT_EQ(W(kHy), 200 << 16);
    EXPECT_EQ(W(40), 2);  // walk delay
    // The box: 18 pixels every way around x, y, hit word 0.
    EXPECT_EQ(Box(28), 0u);
    for (uint32_t e = 32; e <= 44; e += 4) EXPECT_EQ(Box(e), 18u);
    EXPECT_EQ(Box(60), Work() + 4);
    EXPECT_EQ(Peek<uint32_t>(target_ + 32), Addr(sym::HoppingGunner_OnHit));
    EXPECT_EQ(Peek<uint32_t>(target_ + 36), Work());
    EXPECT_TRUE(Hittable());
    EXPECT_EQ(WordAt(sym::RandomSeed), 77u);
  }
}

TEST_P(BaseUnitTest, InitsMirrorByTheFirstDirectionAndGiveUpWithoutATarget) {
  for (const auto& [angle, mirrored] : {std::pair{255u, 0}, std::pair{256u, 1}, std::pair{600u, 1}}) {
    script_angle_ = angle;
    Start(sym::HoppingGunner_Init);
    EXPECT_EQ(W(kMirrored), mirrored) << angle;
  }
  // With the hit-target pool exhausted both inits enlist the object and
  // leave it as it stood: no script, no routines.
  target_ = 0;
  for (CodeSymbol init : {sym::HoppingGunner_Init, sym::HatchGunship_Init}) {
    Poke<uint32_t>(object_ + 64, Addr(init));
    Poke<uint32_t>(object_ + 76, 0);
    Start(init);
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Slot(64), Addr(init));
    EXPECT_EQ(Slot(76), 0u);
    EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), 0u);
  }
}

// The script's course: its speed only below angle 512 (the angle is kept
// either way), and events 4 and 5 switch the target.
TEST_P(LibraryUnitTest, ScriptEventsSteerAndSwitchTheTarget) {
  struct Row {
    uint32_t event, angle;
    int32_t speed;
    uint32_t enabled;
  };
  const Row rows[] = {{0, 100, 24, 1}, {0, 511, 24, 1}, {0, 512, 0, 1}, {4, 600, 0, 1}, {5, 100, 24, 0}};
  struct Type {
    CodeSymbol event;
    uint32_t speed, target;
  };
  for (const Type& t : {Type{sym::HoppingGunner_AnimEvent, kHSpeed, kHTarget},
                        Type{sym::HatchGunship_AnimEvent, G().speed, G().target}}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.event << " " << r.angle);
      Poke<uint32_t>(object_ + 2304, work_);
      SetW(t.target, static_cast<int32_t>(target_));
      SetW(t.speed, 99);
      Poke<uint32_t>(target_ + 8, r.event == 4 ? 0 : 1);
      EXPECT_EQ(Call<uint32_t>(t.event, r.event, 24u, r.angle, 7u, object_), 1u);
      EXPECT_EQ(W(t.speed), r.speed);
      EXPECT_EQ(static_cast<uint32_t>(W(t.speed + 4)), r.angle);
      EXPECT_EQ(Peek<uint32_t>(target_ + 8), r.enabled);
    }
  }
}

// A hop in mode 1 with the player-state byte set, from the frame the
// script stops the gunner: 62 frames in the air, six aimed shots, the
// take-off dust and sound once, the box armed in the air only.
TEST_P(BaseUnitTest, AHopRisesFiresItsBurstAndLands) {
  SetMode(1, 1);
  Start(sym::HoppingGunner_Init);
  SetW(kHSpeed, 0);
  int air_frames = 0, high_frames = 0;
  std::vector<int> shot_frames;
  size_t shots = 0;
  for (int frame = 0; frame < 70; ++frame) {
    Call(sym::HoppingGunner_AltMotionMode1, object_);
    if (W(kLift) > 0) ++air_frames;
    if (W(kHigh) != 0) ++high_frames;
    EXPECT_EQ(static_cast<int32_t>(Box(56)), W(kLift));
    EXPECT_EQ(Hittable(), W(kLift) > 0) << frame;
    EXPECT_EQ(Slot(168), W(kLift) > 0 ? 90u : 51u) << frame;
    if (Bullets(sym::FireEnemyBulletChecked).size() > shots) {
      shots = Bullets(sym::FireEnemyBulletChecked).size();
      shot_frames.push_back(frame);
    }
    if (frame == 62) SetW(kHSpeed, 16);  // resting on the ground until the script moves it
    if (frame == 63) {
      EXPECT_EQ(W(kState), 0);
    }
  }
  EXPECT_EQ(air_frames, 61);
  EXPECT_EQ(high_frames, 36);
  EXPECT_EQ(shot_frames, (std::vector<int>{12, 14, 16, 18, 20, 22}));
  for (const auto& shot : Bullets(sym::FireEnemyBulletChecked)) {
    EXPECT_EQ(shot.r[1], 17u);
    EXPECT_EQ(static_cast<int32_t>(shot.r[4]), 3);
    EXPECT_EQ(shot.r[5], aim_);
  }
  const auto dust = SpawnedBy("effect");
  ASSERT_EQ(dust.size(), 2u);
  EXPECT_EQ(dust[0].kind, 23u);
  EXPECT_EQ(dust[0].depth, 89);
  EXPECT_EQ(dust[1].depth, 91);
  EXPECT_EQ(dust[1].y, dust[0].y);
  EXPECT_GE(dust[0].y, (200 + 16) << 16);
  EXPECT_EQ(Peek<uint32_t>(dust[1].record + 140), 128u);
  EXPECT_EQ(Peek<uint32_t>(dust[0].record + 140), 208u);
  EXPECT_EQ(Peek<uint32_t>(dust[0].record + 144), 2u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
}

// The three burst rules, with the player-state byte set and clear.
TEST_P(BaseUnitTest, HopperShotsAimAndFanByMode) {
  struct Row {
    CodeSymbol routine;
    uint8_t byte;
    int32_t per_hop, left;
    uint32_t aim_before;
    uint32_t kind;
    int32_t speed;
    uint32_t aim_after;
    bool fan;
    int32_t fan_speed;
    uint32_t fan_angle, word_a, word_b;
  };
  const Row rows[] = {
      {sym::HoppingGunner_AltMotionMode0, 1, 3, 3, 50, 17, 3, 200, false, 0, 0, 0, 0},
      {sym::HoppingGunner_AltMotionMode0, 1, 3, 2, 50, 17, 3, 54, false, 0, 0, 0, 0},
      {sym::HoppingGunner_AltMotionMode0, 0, 1, 1, 50, 17, -7, 200, false, 0, 0, 0, 0},
      {sym::HoppingGunner_AltMotionMode1, 1, 6, 2, 50, 17, 3, 200, false, 0, 0, 0, 0},
      {sym::HoppingGunner_AltMotionMode2, 1, 8, 8, 50, 15, 3, 200, false, 0, 0, 0, 0},
      {sym::HoppingGunner_AltMotionMode2, 1, 8, 7, 50, 15, 3, 50, true, -29, 64, 16, 32},
      {sym::HoppingGunner_AltMotionMode2, 1, 8, 1, 50, 15, 3, 50, true, -23, 52, 16, 32},
      {sym::HoppingGunner_AltMotionMode2, 0, 2, 1, 50, 15, -17, 50, true, -29, 51, 3, 170},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.per_hop << " " << r.left << " byte " << int(r.byte));
    SetMode(2, r.byte);
    Start(sym::HoppingGunner_Init);
    SetW(kAdjust, r.byte == 0 && r.kind == 15 ? -15 : 0);
    SetW(kState, 1);
    SetW(kLift, 40 << 16);
    SetW(kLiftSpeed, 0);
    SetW(kWindow, 10);
    SetW(kShotCountdown, 0);
    SetW(kShotsPerHop, r.per_hop);
    SetW(kShotsLeft, r.left);
    SetW(kAim, static_cast<int32_t>(r.aim_before));
    ClearCalls();
    Call(r.routine, object_);
    const auto shots = Bullets(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].r[1], r.kind);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[2]), 120 << 16);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[3]), (200 + 40 + 8) << 16);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), r.speed);
    EXPECT_EQ(shots[0].r[5], r.aim_after);
    EXPECT_EQ(W(kAim), static_cast<int32_t>(r.aim_after));
    EXPECT_EQ(W(kShotsLeft), r.left - 1);
    EXPECT_EQ(W(kShotCountdown), 1);
    const auto fans = Bullets(sym::FireEnemyBullet);
    ASSERT_EQ(fans.size(), r.fan ? 1u : 0u);
    if (!r.fan) continue;
    EXPECT_EQ(fans[0].r[1], 56u);
    EXPECT_EQ(static_cast<int32_t>(fans[0].r[4]), r.fan_speed);
    EXPECT_EQ(fans[0].r[5], r.fan_angle);
    EXPECT_EQ(fans[0].r[6], r.word_a);
    EXPECT_EQ(fans[0].r[7], r.word_b);
  }
  // Outside the firing area the aim still follows; nothing is fired.
  inside_ = 0;
  SetW(kShotsPerHop, 8);
  SetW(kShotsLeft, 8);
  SetW(kShotCountdown, 0);
  ClearCalls();
  Call(sym::HoppingGunner_AltMotionMode2, object_);
  EXPECT_EQ(Bullets(sym::FireEnemyBulletChecked).size(), 0u);
  EXPECT_EQ(W(kAim), 200);
  EXPECT_EQ(W(kShotsLeft), 7);
}

// The other libraries take the bullets from the pool themselves, as for a
// set player-state byte, held back by the no-fire word alone.
TEST_P(LibraryUnitTest, HopperBulletsByTheLibrarysFireRules) {
  const bool base = GetParam()->player_state_fire_rules;
  for (uint32_t no_fire : {0u, 1u}) {
    SCOPED_TRACE(no_fire);
    SetWord(sym::NoFireTimer, no_fire);
    SetMode(2, 0);
    Poke<uint32_t>(object_ + 2304, work_);
    SetW(kState, 1);
    SetW(kLift, 40 << 16);
    SetW(kLiftSpeed, 0);
    SetW(kWindow, 10);
    SetW(kShotCountdown, 0);
    SetW(kShotsPerHop, 8);
    SetW(kShotsLeft, 7);
    SetW(kAdjust, 0);
    SetW(kAim, 200);
    SetW(kHTarget, static_cast<int32_t>(target_));
    ClearCalls();
    Call(sym::HoppingGunner_AltMotionMode2, object_);
    if (base) {
      EXPECT_EQ(Bullets(sym::FireEnemyBulletChecked).size(), 1u);
      EXPECT_EQ(static_cast<int32_t>(Bullets(sym::FireEnemyBulletChecked)[0].r[4]), -2);
      EXPECT_EQ(Bullets(sym::FireEnemyBullet)[0].r[5], 200u + 7);
      continue;
    }
    EXPECT_EQ(Bullets(sym::FireEnemyBulletChecked).size() + Bullets(sym::FireEnemyBullet).size(), 0u);
    const auto made = CallsOf(sym::AllocBullet);
    ASSERT_EQ(made.size(), no_fire ? 0u : 2u);
    if (no_fire) continue;
    EXPECT_EQ(made[0].r[0], 15u);
    EXPECT_EQ(static_cast<int32_t>(made[0].r[3]), 3);
    EXPECT_EQ(made[1].r[0], 56u);
    EXPECT_EQ(static_cast<int32_t>(made[1].r[3]), -29);
    EXPECT_EQ(made[1].r[4], 200u + 14);
    const auto copies = CallsOf(sym::CopyBulletTemplate);
    ASSERT_EQ(copies.size(), 2u);
    const uint32_t fan = static_cast<uint32_t>(copies[1].r[0]);
    EXPECT_EQ(Peek<uint8_t>(fan), 2);
    EXPECT_EQ(Peek<uint16_t>(fan + 18), 16);
    EXPECT_EQ(Peek<uint16_t>(fan + 20), 32);
    EXPECT_EQ(Peek<uint8_t>(static_cast<uint32_t>(copies[0].r[0])), 0);
  }
}

TEST_P(LibraryUnitTest, EveryLibraryRegistersTheHopperAndTheHatchGunship) {
  for (CodeSymbol s : {sym::HoppingGunner_Init, sym::HoppingGunner_Update, sym::HoppingGunner_OnHit,
                       sym::HoppingGunner_Draw, sym::HatchGunship_Init, sym::HatchGunship_Draw, sym::HatchGunship_OnHit,
                       sym::HatchGunship_Update, sym::HatchGunship_AltMotionMode0, sym::HatchGunship_OnRelease}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

// The sight bounds one unit either side, for both types, by the layer's
// horizontal offset.
TEST_P(LibraryUnitTest, UnitsLeaveOnceSeenAndOutOfSight) {
  struct Row {
    int32_t x, y;
    bool inside;
  };
  constexpr int32_t kOffset = 8 << 16;
  const Row rows[] = {
      {100 << 16, -0x100000 + 1, true},          {100 << 16, -0x100000, false},
      {100 << 16, 0x1500000 - 1, true},          {100 << 16, 0x1500000, false},
      {-0x380000 + 1 - kOffset, 50 << 16, true}, {-0x380000 - kOffset, 50 << 16, false},
      {0x1280000 - 1 - kOffset, 50 << 16, true}, {0x1280000 - kOffset, 50 << 16, false},
  };
  struct Type {
    CodeSymbol update;
    uint32_t x, seen, layer, target, speed;
  };
  for (const Type& t : {Type{sym::HoppingGunner_Update, kHx, kHSeen, kHLayer, kHTarget, kHSpeed},
                        Type{sym::HatchGunship_Update, G().x, G().seen, G().layer, G().target, G().speed}}) {
    for (const Row& r : rows) {
      for (uint32_t seen : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " seen " << seen);
        FreeHeaps();
        Poke<uint32_t>(object_ + 2304, work_);
        SetLayerOffset(1, kOffset);
        SetW(t.layer, 1);
        SetW(t.x, r.x);
        SetW(t.x + 4, r.y);
        SetW(t.speed, 0);
        SetW(t.seen, static_cast<int32_t>(seen));
        SetW(t.target, static_cast<int32_t>(target_));
        Poke<uint32_t>(target_ + 8, 1);
        Call(t.update, object_);
        EXPECT_EQ(W(t.seen), r.inside ? 1 : static_cast<int32_t>(seen));
        const bool leaves = !r.inside && seen != 0;
        EXPECT_EQ(Enlisted(), leaves);
        EXPECT_EQ(Hittable(), !leaves);
      }
    }
  }
}

// The flash on every second frame of hits, and the red blink below a
// quarter of the strength on two frames of sixteen.
TEST_P(BaseUnitTest, UpdatesFlashAndBlink) {
  struct Row {
    int32_t strength;
    uint32_t frame, bits;
    int32_t hits_before;
    uint32_t colour;
  };
  const Row rows[] = {
      {63, 16, 0, 0, 0xFF1010}, {63, 17, 0, 0, 0xFF1010}, {63, 18, 0, 0, 0x808080},     {64, 16, 0, 0, 0x808080},
      {63, 16, 1, 0, 0x808080}, {200, 5, 1, 1, 0xC0C000}, {200, 5, 0x400, 1, 0xC0C000}, {200, 5, 0x1000, 1, 0x808080},
  };
  struct Type {
    CodeSymbol update;
    uint32_t strength, max, colour, hits;
  };
  for (const Type& t : {Type{sym::HoppingGunner_Update, kHStrength, kHMax, kHColour, 108},
                        Type{sym::HatchGunship_Update, G().strength, G().max, G().colour, G().hit_count}}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.strength << " frame " << r.frame << " bits " << r.bits);
      Poke<uint32_t>(object_ + 2304, work_);
      SetW(kHTarget, static_cast<int32_t>(target_));
      SetW(G().target, static_cast<int32_t>(target_));
      SetW(kHx, 100 << 16);
      SetW(kHy, 100 << 16);
      SetW(t.strength, r.strength);
      SetW(t.max, 256);
      SetW(t.hits, r.hits_before);
      SetWord(sym::StageFrameCounter, r.frame);
      Poke<uint32_t>(Peek<uint32_t>(target_ + 28) + 20, r.bits);
      Call(t.update, object_);
      EXPECT_EQ(static_cast<uint32_t>(W(t.colour)), r.colour);
      EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(target_ + 28) + 20), 0u);
    }
  }
}

// On the ground the companion fades out and dust rises every eighth frame;
// in the air it fades in and debris falls every seventh frame, with the
// draws of its kind and angle.
TEST_P(LibraryUnitTest, HopperCompanionAndEmissions) {
  PlaceUnit(kHTarget, kHLayer, 100, 150, 1, 90);
  Poke<uint32_t>(object_ + 184, 2);
  // On the ground, frame 8.
  SetW(kAlpha, 10);
  SetWord(sym::StageFrameCounter, 8);
  Call(sym::HoppingGunner_Update, object_);
  EXPECT_EQ(W(kAlpha), 9);
  const auto ground = DrawnWithIds(409, 1);
  ASSERT_EQ(ground.size(), 1u);
  EXPECT_EQ(ground[0].y, (150 - 16) << 16);
  EXPECT_EQ(ground[0].layer, 92u);
  EXPECT_EQ(Header(ground[0]), kEntryHeader | 0x2210000u | 9u << 8);
  EXPECT_EQ(Colour(ground[0]), 0x801010u);
  const auto dust = SpawnedBy("particle64");
  ASSERT_EQ(dust.size(), 1u);
  EXPECT_EQ(dust[0].kind, 10u);
  EXPECT_EQ(dust[0].depth, 93);
  EXPECT_EQ(dust[0].y, 166 << 16);
  EXPECT_EQ(Peek<uint8_t>(dust[0].record + 43 + Build().particle_tail_shift), 1);
  // In the air: no dust, the debris with its two draws.
  drawn_.clear();
  spawned_.clear();
  SetW(kLift, 20 << 16);
  SetW(kLiftSpeed, 0x10000);
  SetW(88, 0);
  SetWord(sym::RandomSeed, 1234);
  Call(sym::HoppingGunner_Update, object_);
  EXPECT_EQ(W(kAlpha), 11);
  EXPECT_EQ(DrawnWithIds(394, 1).size(), 1u);
  EXPECT_EQ(SpawnedBy("particle64").size(), 0u);
  const auto debris = SpawnedBy("debris");
  ASSERT_EQ(debris.size(), 1u);
  uint32_t seed = NextSeed(1234);
  EXPECT_EQ(debris[0].kind, (seed >> 16) % 2 == 0 ? 15u : 0u);
  EXPECT_EQ(debris[0].y, (150 + 20 - 16) << 16);
  seed = NextSeed(seed);
  const auto velocity = CallsOf(sym::SetVelocityFromAngleB);
  ASSERT_EQ(velocity.size(), 1u);
  EXPECT_EQ(velocity[0].r[0], debris[0].record);
  EXPECT_EQ(velocity[0].r[2], 2 * (112 + (seed >> 16) % 32));
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(W(88), 6);
}

TEST_P(LibraryUnitTest, HopperDrawsItsSetsMirroredAndScrolledOnTheGround) {
  // The library's sprite ids lie 19 higher in the third character's
  // modules and 2 lower in the fourth's.
  struct Shift {
    const BuildDescriptor* build;
    int32_t shift;
  };
  const std::vector<Shift> shifts = {
      {&kSelaRuzareraBuild, 0},    {&kSelaNormalBuild, 0},    {&kTamoRuzareraBuild, 0},    {&kTamoNormalBuild, 0},
      {&kAmbrelRuzareraBuild, 19}, {&kAmbrelNormalBuild, 19}, {&kVostikRuzareraBuild, -2}, {&kVostikNormalBuild, -2}};
  const int32_t shift = LibraryRow(shifts, GetParam()).shift;
  Poke<uint32_t>(object_ + 2304, work_);
  Poke<uint32_t>(object_ + 168, 51);
  SetGameWord(Build().view_offsets, 0x38000);  // 3.5 pixels of scroll: 3 are taken off
  SetGameWord(Build().view_offsets + 4, 0x10000);
  const uint32_t walk = Addr(sym::HoppingGunnerWalkOffsets), hop = Addr(sym::HoppingGunnerHopOffsets),
                 fire = Addr(sym::HoppingGunnerFireOffsets);
  Poke<uint8_t>(walk + 2 * 5, 3);
  Poke<uint8_t>(walk + 2 * 5 + 1, 0xFE);
  Poke<uint8_t>(hop + 2 * 9, 4);
  Poke<uint8_t>(fire + 2 * 30, 0xFB);
  struct Row {
    uint32_t state, high, mirrored;
    uint32_t id;
    int32_t x, y;
  };
  const Row rows[] = {
      {0, 0, 0, 11976 + 5, 100 + 3 - 3, 50 - 2 - 1},
      {0, 0, 1, 11976 + 5, 100 - 3 - 3, 50 - 2 - 1},
      {1, 0, 1, 11992 + 9, 100 - 4, 50 + 20},
      {1, 1, 0, 12008 + 30, 100 - 5, 50 + 20},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    drawn_.clear();
    SetW(kHx, 100 << 16);
    SetW(kHy, 50 << 16);
    SetW(kLift, r.state == 0 ? 0 : 20 << 16);
    SetW(kState, static_cast<int32_t>(r.state));
    SetW(kHigh, static_cast<int32_t>(r.high));
    SetW(kMirrored, static_cast<int32_t>(r.mirrored));
    SetW(kWalkFrame, 5);
    SetW(kHopFrame, 9);
    SetW(kFireFrame, 30);
    SetW(kHColour, 0xC0C000);
    Call(sym::HoppingGunner_Draw, object_);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(drawn_[0].id, r.id + shift);
    EXPECT_EQ(drawn_[0].x, r.x << 16);
    EXPECT_EQ(drawn_[0].y, r.y << 16);
    EXPECT_EQ(drawn_[0].layer, 51u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | (r.mirrored ? 0x4000000u : 0u));
    EXPECT_EQ(Colour(drawn_[0]), 0xC0C000u);
  }
}

// The destruction: the records in order with the draws between them, the
// kill attribution handed on seven times, and the closing effect only
// without a chain.
TEST_P(LibraryUnitTest, HopperDestructionInSeedOrder) {
  const BuildDescriptor& build = *GetParam();
  for (bool full_pools : {false, true}) {
    for (uint32_t chain : {0u, 5u}) {
      SCOPED_TRACE(testing::Message() << "chain " << chain << " full " << full_pools);
      PlaceUnit(kHTarget, kHLayer, 100, 50, 2, 51);
      Poke<uint32_t>(object_ + 12, 3);
      Poke<uint32_t>(object_ + 172, 0xFFFFFFFF);
      SetW(kLift, 10 << 16);
      SetW(kHStrength, 20);
      spawned_.clear();
      spawns_fail_ = full_pools;
      ClearCalls();
      SetWord(sym::RandomSeed, 0x5EED);
      const uint32_t attacker = Attacker(chain);
      EXPECT_EQ(Call<uint32_t>(sym::HoppingGunner_OnHit, Hit(19, attacker), 0u, work_), 1u);
      EXPECT_EQ(Call<uint32_t>(sym::HoppingGunner_OnHit, Hit(5, attacker), 0u, work_), 0u);
      EXPECT_EQ(Call<uint32_t>(sym::HoppingGunner_OnHit, Hit(5, attacker), 0u, work_), 1u);
      EXPECT_FALSE(Hittable());
      EXPECT_TRUE(Enlisted());
      EXPECT_EQ(W(kHKillerWord), static_cast<int32_t>(chain));
      EXPECT_EQ(W(kHKiller), static_cast<int32_t>(attacker));
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1111u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x2222u);

      // Seeds: one draw after rows 2 and 4, before rows 5 and 7, after row
      // 8, and three for each call of row 10.
      uint32_t seed = 0x5EED;
      std::vector<uint32_t> s;
      for (int i = 0; i < 11; ++i) s.push_back(seed = NextSeed(seed));
      const int32_t x = 100 << 16, body = (50 + 10 + 8) << 16, low = (50 + 10 + 16) << 16, under = (50 + 8) << 16;
      struct Expect {
        const char* spawner;
        uint32_t kind;
        int32_t depth, x, y;
        uint32_t seed;
      };
      const std::vector<Expect> expected = {
          {"particle", 0, 52, x, body, 0x5EED},   {"particle", 0, 52, x, body, 0x5EED},
          {"particle", 0, 52, x, body, 0x5EED},   {"particle", 0, 52, x, body, 0x5EED},
          {"effect", 4, 53, x, body, 0x5EED},     {"effect", 7, 53, x, low, s[0]},
          {"effect", 0, 52, x, low, s[0]},        {"effect", 8, 50, x, under, s[2]},
          {"effect", 0, 50, x, under, s[2]},      {"effect", 0, 50, x, under, s[3]},
          {"effect", 0, 50, x, under, s[3]},      {"particle", 0, 49, x, 50 << 16, s[4]},
          {"particle", 0, 49, x, 50 << 16, s[4]}, {"particle", 36, 52, 0, 0, s[6]},
          {"particle", 36, 52, 0, 0, s[9]},
      };
      const size_t extra = chain == 0 ? 1 : 0;
      ASSERT_EQ(spawned_.size(), expected.size() + extra);
      for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spawned_[i].spawner, expected[i].spawner);
        EXPECT_EQ(spawned_[i].kind, expected[i].kind);
        EXPECT_EQ(spawned_[i].depth, expected[i].depth);
        EXPECT_EQ(spawned_[i].seed, expected[i].seed);
        if (expected[i].kind != 36) {
          EXPECT_EQ(spawned_[i].x, expected[i].x);
          EXPECT_EQ(spawned_[i].y, expected[i].y);
        }
      }
      EXPECT_EQ(WordAt(sym::RandomSeed), s[10]);
      // Row 10's positions from its two draws.
      const auto& spark = spawned_[13];
      EXPECT_EQ(spark.x, x + (static_cast<int32_t>((s[5] >> 16) % 9) - 4) * 0x10000);
      EXPECT_EQ(spark.y, body + (static_cast<int32_t>((s[6] >> 16) & 7) - 4) * 0x10000);
      if (!full_pools) {
        EXPECT_EQ(static_cast<int16_t>(Peek<uint16_t>(spark.record + 26)),
                  static_cast<int16_t>(2 * ((s[7] >> 16) % 17) - 16));
        const uint32_t row2 = spawned_[4].record;
        EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(row2 + 108)), static_cast<int32_t>((s[0] >> 16) % 9) - 4);
        EXPECT_EQ(Peek<uint32_t>(row2 + 104), 4u);
        EXPECT_EQ(Peek<uint32_t>(row2 + 144), 2u);
        EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(spawned_[6].record + 108)),
                  44 + static_cast<int32_t>((s[1] >> 16) % 9));
        const uint32_t r5 = (s[2] >> 16) % 15;
        EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(spawned_[7].record + 108)),
                  4 * (r5 < 7 ? static_cast<int32_t>(r5) - 11 : static_cast<int32_t>(r5) - 3));
        EXPECT_EQ(Peek<uint32_t>(spawned_[7].record + 100), 8u);
        EXPECT_EQ(Peek<uint32_t>(spawned_[7].record + 144), 0xFFFFFFFFu);
        const int32_t a = 2 * (static_cast<int32_t>((s[3] >> 16) & 63) - 32);
        EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(spawned_[9].record + 108)), a);
        EXPECT_EQ(Peek<uint32_t>(spawned_[9].record + 140), 80u);
        EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(spawned_[10].record + 108)),
                  a + 4 * static_cast<int32_t>((s[4] >> 16) % 17));
        EXPECT_EQ(Peek<uint32_t>(spawned_[8].record + 40), 61440u);
      }
      if (chain == 0) {
        EXPECT_EQ(spawned_.back().spawner, "explosion");
        // 125 in the first character's normal module and the third
        // character's, 140 elsewhere.
        const bool low =
            &build == &kSelaNormalBuild || &build == &kAmbrelRuzareraBuild || &build == &kAmbrelNormalBuild;
        EXPECT_EQ(spawned_.back().depth, low ? 125 : 140);
        EXPECT_EQ(WordAt(sym::CreationWords, 3), low ? 125u : 140u);
      }
      // The library's forms of the score and the attribution.
      const auto score = CallsOf(sym::AwardKillScore);
      ASSERT_EQ(score.size(), 1u);
      const bool short_calls = build.kill_score_from_report;
      EXPECT_EQ(score[0].r[short_calls ? 1 : 2], 1290u);
      const auto links = CallsOf(short_calls ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
      ASSERT_EQ(links.size(), 7u);
      EXPECT_EQ(links[0].r[0], full_pools ? 0u : spawned_[4].record);
      if (short_calls) {
        EXPECT_EQ(links[0].r[1], chain);
        EXPECT_EQ(links[0].r[2], attacker);
      } else {
        EXPECT_EQ(links[0].r[1], 3u);
        EXPECT_EQ(links[0].r[2], chain);
        EXPECT_EQ(links[0].r[3], attacker);
        EXPECT_EQ(links[0].r[4], 0x1111u);
        EXPECT_EQ(links[0].r[5], 0x2222u);
      }
      const auto sound = CallsOf(sym::PushSoundCommandB);
      ASSERT_EQ(sound.size(), 1u);
      EXPECT_EQ(sound[0].r[1], 90u);
    }
  }
}

// The release queues the target, or with the queue full switches it off.
TEST_P(LibraryUnitTest, ReleasesGiveTheTargetBackOrSwitchItOff) {
  for (const auto& [release, offset] : {std::pair{sym::HoppingGunner_OnRelease, uint32_t{kHTarget}},
                                        std::pair{sym::HatchGunship_OnRelease, G().target}}) {
    for (bool full : {false, true}) {
      SCOPED_TRACE(full);
      Poke<uint32_t>(object_ + 2304, work_);
      SetW(offset, static_cast<int32_t>(target_));
      Poke<uint32_t>(target_ + 8, 1);
      const uint32_t queued = full ? Build().sprite_list_entries : Build().sprite_list_entries - 1;
      SetWord(sym::HitRemovalCount, queued);
      Call(release, object_);
      EXPECT_FALSE(Hittable());
      EXPECT_EQ(WordAt(sym::HitRemovalCount), full ? queued : queued + 1);
    }
  }
}

// ---- The hatch gunship -------------------------------------------------------

// Only the base library reads the player-state byte: the others set mode 2
// up as for a set byte, and start the single shots of state 3 that their
// attacks run (the first nine frames on, one shot a round).
TEST_P(LibraryUnitTest, HatchInitTakesItsModeAndStateByteRow) {
  const bool base = GetParam()->player_state_fire_rules;
  struct Row {
    uint32_t mode;
    uint8_t byte;
    CodeSymbol routine;
    int32_t burst, adjust, strength, delay;
  };
  const Row rows[] = {
      {0, 1, sym::HatchGunship_AltMotionMode0, 2, 0, 1280, 16 - 3},
      {0, 0, sym::HatchGunship_AltMotionMode0, 2, 0, 1280, 16 - 3},
      {1, 0, sym::HatchGunship_AltMotionMode1, 2, -8, 1280, 16 - 3},
      {2, 1, sym::HatchGunship_AltMotionMode2, 7, -8, 1280, 16 - 3},
      {2, 0, sym::HatchGunship_AltMotionMode2, 4, -16, 1280, 64},
      {4, 1, sym::HatchGunship_Init, 0, 0, 0, 0},
  };
  // The set byte's mode 2, which the other libraries take for a clear one.
  const Row& set_mode_2 = rows[3];
  script_words_ = G().speed;
  SetWord(sym::DifficultyLevel, 0x3F);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " byte " << int(row.byte));
    const Row& r = !base && row.mode == 2 ? set_mode_2 : row;
    SetMode(row.mode, row.byte);
    Start(sym::HatchGunship_Init, 84);
    EXPECT_EQ(Slot(72), r.mode < 3 ? Addr(r.routine) : 0u);
    EXPECT_EQ(W(G().length), r.burst);
    EXPECT_EQ(W(G().left), r.burst);
    EXPECT_EQ(W(G().adjust), r.adjust);
    EXPECT_EQ(W(G().strength), r.strength);
    EXPECT_EQ(W(G().max), r.strength);
    EXPECT_EQ(W(G().fire), r.delay);
    EXPECT_EQ(W(G().single_countdown), base ? 0 : 8);
    EXPECT_EQ(W(G().singles_left), base ? 0 : 1);
    EXPECT_EQ(W(G().singles_per_round), base ? 0 : 1);
    EXPECT_EQ(W(G().single_count), 0);
    EXPECT_EQ(W(G().kind), 84);
    EXPECT_EQ(W(G().anim_period), 2);
    EXPECT_EQ(W(G().hatch_period), 2);
    EXPECT_EQ(W(G().target), static_cast<int32_t>(target_));
    EXPECT_EQ(Slot(12), 1u);  // the score link stays
    EXPECT_EQ(Slot(168), 70u);
    EXPECT_EQ(Slot(84), Addr(sym::HatchGunship_OnRelease));
    EXPECT_EQ(Slot(64), Addr(sym::HatchGunship_Update));
    EXPECT_EQ(Slot(68), Addr(sym::HatchGunship_Draw));
    EXPECT_EQ(Box(28), 0u);
    EXPECT_EQ(Box(32), 34u);
    EXPECT_EQ(Box(36), 30u);
    EXPECT_EQ(Box(40), 30u);
    EXPECT_EQ(Box(44), 18u);
    EXPECT_EQ(Peek<uint32_t>(target_ + 32), Addr(sym::HatchGunship_OnHit));
  }
}

class HatchCycleTest : public UnitTest {
 protected:
  // A gunship of type 30 facing right with the mode's set-up (the player
  // byte set), its hatch closed.
  void SetUpHatch(uint32_t mode, uint8_t byte, int32_t y) {
    SetWord(sym::DifficultyLevel, 0x20);
    SetMode(mode, byte);
    FreeHeaps();
    Poke<uint32_t>(object_ + 2304, work_);
    for (uint32_t k = 0; k < 144; k += 4) SetW(k, 0);
    SetW(0, static_cast<int32_t>(object_));
    SetW(G().x, 120 << 16);
    SetW(G().y, y);
    SetW(G().kind, 30);
    SetW(G().speed, 16);
    SetW(G().direction, 100);
    SetW(G().hatch_period, 2);
    const int32_t burst = mode == 2 ? 7 : 2;
    SetW(G().length, burst);
    SetW(G().left, burst);
    SetW(G().adjust, mode == 0 ? 0 : -8);
    SetW(G().fire, 16 - 2);
    SetW(G().strength, 1280);
    SetW(G().target, static_cast<int32_t>(target_));
    Poke<uint32_t>(target_ + 8, 1);
    ClearCalls();
  }
  // Runs the mode's routine for `frames` frames; the frames on which a pair
  // (or the timing of one) came due, as shots fired.
  std::vector<int> Run(CodeSymbol routine, int frames) {
    std::vector<int> fired;
    size_t shots = 0;
    for (int f = 0; f < frames; ++f) {
      Call(routine, object_);
      const size_t n = Bullets(sym::FireEnemyBullet).size() + Bullets(sym::FireEnemyBulletChecked).size() +
                       CallsOf(sym::AllocBullet).size();
      if (n > shots) fired.push_back(f);
      shots = n;
    }
    return fired;
  }
};
INSTANTIATE_TEST_SUITE_P(Builds, HatchCycleTest, testing::ValuesIn(AllBuilds()), BuildName);

// Mode 1 below its line: the first wait, seven steps of opening, pairs
// every fifth frame re-aimed by 2, then the pause after the burst.
TEST_P(HatchCycleTest, TheHatchOpensFiresAndPauses) {
  SetUpHatch(1, 1, 200 << 16);
  aim_ = 100;
  const std::vector<int> fired = Run(sym::HatchGunship_AltMotionMode1, 40);
  // 15 frames of waiting (from 14 to below 0), 7 steps of three frames,
  // then a pair on the first open frame and the next five frames later.
  EXPECT_EQ(W(G().state), 2);
  EXPECT_EQ(W(G().step), 7);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[1] - fired[0], 5);
  EXPECT_EQ(W(G().left), 2);
  const bool base = GetParam()->player_state_fire_rules;
  const int32_t pause = base ? 104 : Build().hatch_gunship_common.mode_1_pause;
  EXPECT_EQ(W(G().fire), pause - (0x20 >> 2) - (40 - 1 - fired[1]));
  if (base) {
    const auto shots = Bullets(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[0].r[1], 61u);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[2]), (120 + 2) << 16);  // facing right: A at +2
    EXPECT_EQ(static_cast<int32_t>(shots[1].r[2]), (120 - 12) << 16);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[3]), (200 + 16) << 16);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), -8);
    EXPECT_EQ(shots[0].r[6], 3u);
    EXPECT_EQ(shots[0].r[7], 26u);
  } else {
    EXPECT_EQ(CallsOf(sym::AllocBullet).size(), 4u);
  }
  // The second pair: the aim turned from the first by at most 2.
  aim_ = 300;
  SetW(G().fire, 0);
  SetW(G().left, 1);
  SetW(G().aim_a, 100);
  Call(sym::HatchGunship_AltMotionMode1, object_);
  EXPECT_EQ(W(G().aim_a), 102);
  // Above its line (in every library) the hatch closes, step by step, and
  // waits anew.
  SetW(G().y, 112 << 16);
  Call(sym::HatchGunship_AltMotionMode1, object_);
  EXPECT_EQ(W(G().state), 4);
  Run(sym::HatchGunship_AltMotionMode1, 21);
  EXPECT_EQ(W(G().state), 0);
  EXPECT_EQ(W(G().step), 0);
  // While the target is switched off the cycle stands still.
  Poke<uint32_t>(target_ + 8, 0);
  SetW(G().fire, 0);
  Call(sym::HatchGunship_AltMotionMode1, object_);
  EXPECT_EQ(W(G().fire), 0);
}

// Mode 2's pairs speed up by 2 each; mode 0 holds its fire above its line
// and, with the player-state byte clear in the base library, fires nothing
// while its timing runs.
TEST_P(HatchCycleTest, BurstSpeedsAndHeldFire) {
  const bool base = GetParam()->player_state_fire_rules;
  SetUpHatch(2, 1, 200 << 16);
  SetW(G().state, 2);
  std::vector<int32_t> speeds;
  for (int pair = 0; pair < 7; ++pair) {
    SetW(G().fire, 0);
    ClearCalls();
    Call(sym::HatchGunship_AltMotionMode2, object_);
    if (base) {
      speeds.push_back(static_cast<int32_t>(Bullets(sym::FireEnemyBullet).at(1).r[4]));
    } else {
      speeds.push_back(static_cast<int32_t>(CallsOf(sym::AllocBullet).at(1).r[3]));
    }
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{-8, -6, -4, -2, 0, 2, 4}));
  EXPECT_EQ(W(G().fire), 56 - ((3 * 0x20) >> 4));

  // Mode 0 above its line (152 pixels, the library's own where the byte is
  // not read): the open hatch holds, nothing counts.
  const int32_t line = base ? 152 : Build().hatch_gunship_common.lines[0] >> 16;
  SetUpHatch(0, 0, line << 16);
  SetW(G().state, 2);
  SetW(G().fire, 0);
  Call(sym::HatchGunship_AltMotionMode0, object_);
  EXPECT_EQ(W(G().fire), 0);
  EXPECT_EQ(W(G().state), 2);
  SetW(G().y, (line + 1) << 16);
  Call(sym::HatchGunship_AltMotionMode0, object_);
  EXPECT_EQ(W(G().fire), 4);
  EXPECT_EQ(W(G().left), 1);
  const size_t made = Bullets(sym::FireEnemyBulletChecked).size() + CallsOf(sym::AllocBullet).size();
  EXPECT_EQ(made, base ? 0u : 2u);
}

TEST_P(LibraryUnitTest, HatchTrailsExhaustAndAnimates) {
  PlaceUnit(G().target, G().layer, 100, 100, 1, 70);
  SetW(G().anim_frame, 15);
  for (uint32_t frame : {7u, 8u}) {
    spawned_.clear();
    SetW(28, 0);
    SetWord(sym::StageFrameCounter, frame);
    Call(sym::HatchGunship_Update, object_);
    const auto exhaust = SpawnedBy("particle64");
    ASSERT_EQ(exhaust.size(), frame == 8 ? 1u : 0u);
    if (frame == 8) {
      EXPECT_EQ(exhaust[0].kind, 9u);
      EXPECT_EQ(exhaust[0].depth, 69);
      EXPECT_EQ(Peek<uint8_t>(exhaust[0].record + 43 + Build().particle_tail_shift), 1);
      EXPECT_EQ(WordAt(sym::CreationWords, 1), 0u);
      EXPECT_EQ(WordAt(sym::CreationWords, 4), 9u);
    }
  }
  EXPECT_EQ(W(G().anim_frame), 1);  // 15 wraps to 0, then 1
}

// Every library draws the gunship off its own scroll offsets with its own
// sprite ids: 19 higher in the third character's, 2 lower in the fourth's.
TEST_P(LibraryUnitTest, HatchDrawsItsVariants) {
  const int32_t shift = LibrarySpriteShift(Build());
  Poke<uint32_t>(object_ + 2304, work_);
  Poke<uint32_t>(object_ + 168, 70);
  SetGameWord(Build().view_offsets, 0x28000);  // 2.5: 2 whole pixels
  SetGameWord(Build().view_offsets + 4, 0x30000);
  const uint32_t body = Addr(sym::HatchGunshipBodyOffsets), hatch = Addr(sym::HatchGunshipHatchOffsets);
  Poke<uint8_t>(body + 2 * 3, 5);
  Poke<uint8_t>(body + 2 * 3 + 1, 1);
  Poke<uint8_t>(body + 2 * 19, 6);
  Poke<uint8_t>(body + 2 * 19 + 1, 2);
  Poke<uint8_t>(hatch + 2 * 4, 10);
  Poke<uint8_t>(hatch + 2 * 4 + 1, 3);
  Poke<uint8_t>(hatch + 2 * 12, 20);
  Poke<uint8_t>(hatch + 2 * 12 + 1, 0xFF);
  struct Row {
    uint32_t kind, direction;
    uint32_t body_id;
    int32_t bx, by;
    uint32_t hatch_id;
    int32_t hx, hy;
    bool mirrored;
  };
  // X = 98, Y = 47.
  const Row rows[] = {
      {84, 100, 12040 + 3, 98 + 5, 47 + 1, 12072 + 4, 98 + 10 - 4, 47 + 3 + 8, false},
      {30, 100, 12056 + 3, 98 - 6, 47 + 2, 12080 + 4, 98 - 16, 47 - 1 + 8, true},
      {30, 300, 12056 + 3, 98 + 6, 47 + 2, 12080 + 4, 98 + 16, 47 - 1 + 8, false},
      {30, 612, 12056 + 3, 98 - 6, 47 + 2, 12080 + 4, 98 - 16, 47 - 1 + 8, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.direction);
    drawn_.clear();
    SetW(G().x, 100 << 16);
    SetW(G().y, 50 << 16);
    SetW(G().kind, static_cast<int32_t>(r.kind));
    SetW(G().direction, static_cast<int32_t>(r.direction));
    SetW(G().anim_frame, 3);
    SetW(G().step, 4);
    SetW(G().colour, 0xFF1010);
    Call(sym::HatchGunship_Draw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, r.body_id + shift);
    EXPECT_EQ(drawn_[0].x, r.bx << 16);
    EXPECT_EQ(drawn_[0].y, r.by << 16);
    EXPECT_EQ(drawn_[1].id, r.hatch_id + shift);
    EXPECT_EQ(drawn_[1].x, r.hx << 16);
    EXPECT_EQ(drawn_[1].y, r.hy << 16);
    for (const DrawnSprite& s : drawn_) {
      EXPECT_EQ(s.layer, 70u);
      EXPECT_EQ(Header(s), kEntryHeader | (r.mirrored ? 0x4000000u : 0u));
      EXPECT_EQ(Colour(s), 0xFF1010u);
    }
  }
}

// Every library's destruction, with the attacker's words kept at the
// library's offsets and the effects linked to the kill in the library's form
// of the link.
TEST_P(LibraryUnitTest, HatchDestructionInSeedOrder) {
  const AttackerWords& lib = LibraryAttackerWords(GetParam());
  for (uint32_t chain : {0u, 9u}) {
    SCOPED_TRACE(chain);
    PlaceUnit(G().target, G().layer, 100, 50, 2, 70);
    Poke<uint32_t>(object_ + 12, 1);
    Poke<uint32_t>(object_ + 172, 20);
    Poke<uint32_t>(object_ + 188, 1);
    SetW(G().strength, 10);
    SetWord(sym::RandomSeed, 0xABC);
    spawned_.clear();
    ClearCalls();
    const uint32_t attacker = Attacker(chain);
    for (uint32_t w = 160; w < 200; w += 4) Poke<uint32_t>(attacker + w, w);
    EXPECT_EQ(Call<uint32_t>(sym::HatchGunship_OnHit, Hit(10, attacker), 0u, work_), 0u);
    EXPECT_FALSE(Hittable());
    EXPECT_TRUE(Enlisted());
    // P = 21: six particles at P + 1, then the five effects.
    ASSERT_EQ(spawned_.size(), 11u + (chain == 0 ? 1 : 0));
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(spawned_[i].depth, 22);
      EXPECT_EQ(spawned_[i].x, 100 << 16);
    }
    uint32_t seed = 0xABC;
    const struct {
      uint32_t kind;
      int32_t depth, dx, dy, alpha, delay;
    } effects[] = {{3, 23, 0, 0, 255, 0},
                   {2, 23, -24, -16, 0x80, 3},
                   {0, 23, 24, -8, 0x70, 6},
                   {5, 23, -16, 24, 0x60, 6},
                   {4, 24, 20, -8, 0x50, 9}};
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const Spawned& e = spawned_[6 + i];
      EXPECT_EQ(e.kind, effects[i].kind);
      EXPECT_EQ(e.depth, effects[i].depth);
      EXPECT_EQ(e.x, (100 + effects[i].dx) << 16);
      EXPECT_EQ(e.y, (50 + effects[i].dy) << 16);
      EXPECT_EQ(e.seed, seed);
      EXPECT_EQ(Peek<uint32_t>(e.record + 144), 2u);
      if (i == 0) {
        EXPECT_EQ(Peek<uint32_t>(e.record + 40), 0x4000u);
        EXPECT_EQ(Peek<uint32_t>(e.record + 100), 8u);
        continue;
      }
      seed = NextSeed(seed);
      const uint32_t a = 8 * ((seed >> 16) & 63);
      EXPECT_EQ(Peek<uint32_t>(e.record + 108), a);
      EXPECT_EQ(Peek<uint32_t>(e.record + 104), 12u);
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(e.record + 36)),
                12 * static_cast<int32_t>(WordAt(sym::SineTable512, a)));
      EXPECT_EQ(Peek<uint32_t>(e.record + 100), 10u);
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(e.record + 140)), effects[i].alpha);
      EXPECT_EQ(static_cast<int32_t>(Peek<uint32_t>(e.record + 112)), effects[i].delay);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), lib.a);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), lib.b);
    const bool two_words = Build().target_link == TargetLinkVersion::kTwoWords;
    const auto links = CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
    ASSERT_EQ(links.size(), 5u);
    EXPECT_EQ(links[0].r[0], spawned_[6].record);
    EXPECT_EQ(links[0].r[two_words ? 1 : 2], chain);
    EXPECT_EQ(links[0].r[two_words ? 2 : 3], attacker);
    const auto& award = CallsOf(sym::AwardKillScore).at(0);
    EXPECT_EQ(KillAwardOf(award.r[0], award.r[1], award.r[2]).points, 680u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).at(0).r[1], 93u);
    if (chain == 0) {
      EXPECT_EQ(spawned_.back().spawner, "explosion");
      EXPECT_EQ(spawned_.back().depth, 140);
    }
  }
  // Below zero strength hits are ignored; a mode of 3 or more leaves the
  // gunship unbreakable.
  SetW(G().strength, 0);
  ClearCalls();
  EXPECT_EQ(Call<uint32_t>(sym::HatchGunship_OnHit, Hit(50, 0), 0u, work_), 1u);
  EXPECT_EQ(W(G().strength), 0);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 0u);
}

}  // namespace hopper_hatch_test
}  // namespace orvane::module
