// The jointed giant's init by pose, layer, layer kind, game mode and
// player-state byte, its script events, the fatal hit, the attack's spray,
// rise and bursts in the three modes, the draw of both poses, a row per
// library where the libraries differ, and the mends: a full heap or hit list
// leaves the giant enlisted with nothing installed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/giant_drone_fixture.h"

namespace orvane::module::jointed_giant_tests {
namespace {

constexpr int32_t kPx = 0x10000;

// Object record words.
constexpr uint32_t kClassWord = 12, kSpawnX = 32, kSpawnY = 36, kUpdate = 64, kDraw = 68, kSecond = 72, kEvent = 76,
                   kRelease = 84, kRunning = 96, kLayerNumber = 100, kSpawnKind = 164, kDepth = 168, kDepthB = 172,
                   kDepthBase = 184, kLastHitB = 2328, kLastHitA = 2332;

// The giant's work area.
constexpr uint32_t kX = 4, kY = 8, kBaseX = 12, kBaseY = 16, kVariant = 20, kPose = 24, kSpeed = 28, kHeading = 32,
                   kStartHeading = 36, kAttackState = 48, kPause = 56, kPauseReload = 60, kShotCountdown = 64,
                   kShotReload = 68, kShotsLeft = 72, kShotsPerBurst = 76, kBurstAim = 80, kShotStep = 84,
                   kBurstShots = 88, kBurstsLeft = 92, kStopped = 96, kBurstEnded = 108, kAnimA = 116, kAnimB = 128,
                   kAnimC = 140, kAnimAState = 152, kAnimBState = 156, kStrength = 180, kMaxStrength = 188, kTint = 192,
                   kLayer = 204, kLayerKind = 208, kHitTarget = 212, kOscillators = 216, kTrail = 1008,
                   kDestruction = 1536, kSprayDone = 1556, kKillerWord = 1568, kKiller = 1572;

constexpr int32_t kPhases[11] = {264, 260, 344, 256, 388, 344, 304, 308, 300, 348, 352};

class JointedGiantTest : public LeavingUnitTest {
 protected:
  explicit JointedGiantTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LeavingUnitTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    Poke<int32_t>(object_ + kSpawnX, 120 * kPx);
    Poke<int32_t>(object_ + kSpawnY, 40 * kPx);
    Poke<int32_t>(object_ + kLayerNumber, 2);
    Poke<uint32_t>(object_ + kClassWord, 1);
    Poke<int32_t>(object_ + kDepthBase, 4);
    Poke<int32_t>(object_ + kDepthB, -1);
    Poke<uint32_t>(object_ + 2300, game_block_);

    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t* base) {
      const auto object = static_cast<uint32_t>(c.r3);
      GuestContext g{c, base, ThisImage()};
      g.Call<uint32_t>(Peek<uint32_t>(object + kEvent), 0u, U(script_speed_), U(script_heading_), 0u, object);
      c.r3 = 1;
    });
    Log(sym::AimAtTargetPlayer, 3, [this] { return aim_; });
    Log(sym::FireEnemyBullet, 9);
    Log(sym::FireEnemyBulletChecked, 7);
    Log(sym::SetVelocityFromAngle, 3);
    Log(sym::AwardKillScore, 3);
    Log(sym::PushSoundCommandC, 4);
  }

  static constexpr uint32_t kSeed = 0x0BADF00D;

  void Init(uint32_t mode = 0, uint8_t state = 1) {
    SetMode(mode, state);
    Call(sym::JointedGiantInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // A giant laid out by hand in attack state 2 at (x, y), no burst running.
  void Place(int32_t y = 220 * kPx, uint32_t mode = 0, uint8_t state = 1) {
    std::memset(HostOf(work_), 0, 1576);
    entry_ = NewHitArea(1);
    SetWorkWord(0, object_);
    SetWorkWord(kX, U(120 * kPx));
    SetWorkWord(kY, U(y));
    SetWorkWord(kHitTarget, entry_);
    SetWorkWord(kAttackState, 2);
    SetWorkWord(kStrength, 7168);
    SetMode(mode, state);
  }

  uint32_t aim_ = 300;
  int32_t script_speed_ = 2, script_heading_ = 256;
};

// ---- init -------------------------------------------------------------------

TEST_F(JointedGiantTest, InitSetsUpTheGiantItsEntryAndScript) {
  Init(1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::JointedGiantInit));
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), 1u);

  // Not hittable until its attack starts.
  EXPECT_EQ(WorkWord(kHitTarget), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::JointedGiantOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), object_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 32), 56u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 36), 56u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 40), 28u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 44), 28u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::JointedGiantAnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(WorkWord(kSpeed), 2u);
  EXPECT_EQ(WorkWord(kHeading), 256u);
  EXPECT_EQ(WorkWord(kStartHeading), 256u);
  EXPECT_EQ(WorkWord(kX), U(120 * kPx));
  EXPECT_EQ(WorkWord(kBaseY), U(40 * kPx));
  EXPECT_EQ(WorkWord(kAnimA + 4), 2u);
  EXPECT_EQ(WorkWord(kAnimC), 3u);
  EXPECT_EQ(WorkWord(kTrail + 8 * 65 + 4), U(40 * kPx));
  for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(WorkWord(kOscillators + 72 * k), U(kPhases[k])) << k;
  EXPECT_EQ(WorkWord(kStrength), 7168u);
  EXPECT_EQ(WorkWord(kMaxStrength), 7168u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::Enemy42EUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::JointedGiantDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::JointedGiantRelease));
  EXPECT_EQ(Count(sym::EnlistObject), 0u);
}

// The facing picks the pose (front between 225 and 287) and the draw
// order; layer number 3 is layer index 2 with its own order, 0 and 1 are
// index 0; kinds 6 to 8 pick the spray variant and drop y by their layer's
// offset.
TEST_F(JointedGiantTest, InitPoseLayerAndKind) {
  struct Row {
    int32_t heading, layer_number, kind;
    uint32_t pose, layer, depth, variant;
    int32_t drop;
  };
  const Row rows[] = {
      {225, 2, 0, 0, 1, 52, 0, 0}, {287, 3, 0, 0, 2, 52, 0, 0},       {288, 2, 6, 1, 1, 70, 1, 5},
      {224, 3, 7, 2, 2, 83, 2, 7}, {512 + 100, 0, 8, 2, 0, 70, 3, 9}, {300, 1, 9, 1, 0, 70, 0, 0},
  };
  // The drops of layer kinds 6 to 8: the y offsets of the scenery
  // sequence's drop channels 6 to 8.
  MotionChannelTable& channels = *gp<MotionChannelTable>(Addr(sym::MotionChannelTable));
  channels.offset[6][kChannelY] = 5 * kPx;
  channels.offset[7][kChannelY] = 7 * kPx;
  channels.offset[8][kChannelY] = 9 * kPx;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.heading);
    FreeHeaps();
    script_heading_ = r.heading;
    Poke<int32_t>(object_ + kLayerNumber, r.layer_number);
    Poke<int32_t>(object_ + kSpawnKind, r.kind);
    Init(1);
    EXPECT_EQ(WorkWord(kHeading), U(r.heading & 511));
    EXPECT_EQ(WorkWord(kPose), r.pose);
    EXPECT_EQ(WorkWord(kLayer), r.layer);
    EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), r.depth);
    EXPECT_EQ(WorkWord(kVariant), r.variant);
    EXPECT_EQ(WorkWord(kLayerKind), U(r.kind));
    EXPECT_EQ(SW(work_, kY), 40 * kPx + r.drop * kPx);
    EXPECT_EQ(SW(work_, kBaseY), 40 * kPx);
    // A script heading of 512 or more stops the giant, and the set-up
    // clears the stop word again.
    EXPECT_EQ(WorkWord(kSpeed), r.heading >= 512 ? 0u : 2u);
    EXPECT_EQ(WorkWord(kStopped), 0u);
  }
}

// By game mode and player-state byte: the pauses, the shot reload, the
// burst's size, mode 0's burst count and side bit (one RandomInt(1) draw,
// then the facing), the attack routine and the strength; mode 3 and up
// neither.
TEST_F(JointedGiantTest, InitByGameModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    int32_t heading;
    CodeSymbol routine;
    int32_t pause, pause_reload, shot_reload, shots;
  };
  const Row rows[] = {
      {0, 1, 300, sym::JointedGiantAttackMode0, 16, 24, 3, 4},
      {0, 0, 250, sym::JointedGiantAttackMode0, 256, 48, 3, 2},
      {1, 1, 300, sym::JointedGiantAttackMode1, 4, 48, 16, 8},
      {1, 0, 250, sym::JointedGiantAttackMode1, 192, 48, 16, 8},
      {2, 1, 200, sym::JointedGiantAttackMode2, 4, 48, 2, 16},
      {2, 0, 200, sym::JointedGiantAttackMode2, 16, 48, 3, 8},
      {2, 1, 250, sym::JointedGiantAttackMode2, 192, 48, 2, 16},
      {3, 1, 300, sym::JointedGiantInit, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << int{r.state} << " heading " << r.heading);
    FreeHeaps();
    Poke<uint32_t>(object_ + kSecond, 0);
    script_heading_ = r.heading;
    uint32_t seed = Seed();
    const uint32_t side = r.mode == 0 ? RandomDraw(seed, 1) : 0;
    Init(r.mode, r.state);
    EXPECT_EQ(Seed(), seed);
    const bool armed = r.mode < 3;
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), armed ? Addr(r.routine) : 0u);
    EXPECT_EQ(WorkWord(kStrength), armed ? 7168u : 0u);
    EXPECT_EQ(SW(work_, kPause), r.pause);
    EXPECT_EQ(SW(work_, kPauseReload), r.pause_reload);
    EXPECT_EQ(SW(work_, kShotReload), r.shot_reload);
    EXPECT_EQ(SW(work_, kShotsPerBurst), r.shots);
    if (r.mode == 0) {
      EXPECT_EQ(SW(work_, kBurstsLeft), r.shots);
      EXPECT_EQ(WorkWord(kBurstShots), r.heading >= 288 ? 1u : r.heading < 225 ? 0u : side);
    }
  }
}

TEST_F(JointedGiantTest, InitWithoutRoomOrEntryInstallsNothing) { CheckInitLeaves(sym::JointedGiantInit); }

// ---- script events and hits ---------------------------------------------------

TEST_F(JointedGiantTest, ScriptEventsSetCourseAndEntry) {
  struct Row {
    uint32_t event;
    int32_t a, b;
    uint32_t speed, heading, stopped, enabled;
  };
  const Row rows[] = {
      {0, 3, 100, 3, 100, 0, 7}, {4, 3, 511, 3, 511, 0, 1}, {5, 9, 512 + 40, 0, 40, 1, 0}, {0, 9, -1, 9, 511, 0, 7}};
  Place();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.b);
    SetWorkWord(kStopped, 0);
    Poke<uint32_t>(entry_ + 8, 7);
    EXPECT_EQ(Call<uint32_t>(sym::JointedGiantAnimEvent, r.event, U(r.a), U(r.b), 0u, object_), 1u);
    EXPECT_EQ(WorkWord(kSpeed), r.speed);
    EXPECT_EQ(WorkWord(kHeading), r.heading);
    EXPECT_EQ(WorkWord(kStopped), r.stopped);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.enabled);
  }
}

// Damage off the strength; the hit that empties it asks for the
// destruction: the attacker's words kept, the sound, 9,480 points, the entry
// off. Without strength nothing happens. Always 1.
TEST_F(JointedGiantTest, HitsAndTheKill) {
  struct Row {
    int32_t strength, damage;
    bool killed;
  };
  for (const Row& r : {Row{7168, 7167, false}, Row{1, 1, true}, Row{5, 100, true}, Row{0, 5, false}}) {
    SCOPED_TRACE(testing::Message() << r.strength << " - " << r.damage);
    ClearLogs();
    Place();
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(kStrength, U(r.strength));
    SetWorkWord(kDestruction, 0);
    const uint32_t attacker = NumberedAttacker();
    const uint32_t hit = Hit(r.damage, attacker);
    EXPECT_EQ(Call<uint32_t>(sym::JointedGiantOnHit, hit, Box() + 24, object_), 1u);
    EXPECT_EQ(SW(work_, kStrength), r.strength > 0 ? r.strength - r.damage : 0);
    EXPECT_EQ(WorkWord(kDestruction), r.killed ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.killed ? 0u : 1u);
    EXPECT_EQ(Count(sym::AwardKillScore), r.killed ? 1u : 0u);
    if (!r.killed) continue;
    EXPECT_EQ(WorkWord(kKiller), attacker);
    EXPECT_EQ(WorkWord(kKillerWord), 0x1014u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x10A4u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x10B0u);
    EXPECT_EQ(Logged(sym::PushSoundCommandC)[0], (std::vector<uint32_t>{5, 93, 40, 32}));
    EXPECT_EQ(Logged(sym::AwardKillScore)[0], (std::vector<uint32_t>{object_, hit, 9480}));
  }
}

// ---- the attack's first states --------------------------------------------------

// The spray comes once, on the first frame with the play counter at its
// variant's mark less 1 or more; state 0 is left at the mark (variant 0 at
// once, straight to state 2 with a pause of 64).
TEST_F(JointedGiantTest, SprayAndRiseByVariantAndCounter) {
  struct Row {
    uint32_t variant;
    int32_t counter;
    uint32_t spray_done_before;
    bool sprays;
    uint32_t state_after;
  };
  const Row rows[] = {
      {0, 0, 0, false, 2},  {1, 503, 0, false, 0}, {1, 504, 0, true, 0}, {1, 505, 0, true, 1},  {1, 505, 1, false, 1},
      {2, 547, 0, true, 0}, {2, 548, 0, true, 1},  {3, 596, 0, true, 0}, {3, 597, 1, false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "variant " << r.variant << " counter " << r.counter);
    ClearLogs();
    Place(100 * kPx);
    Poke<uint32_t>(entry_ + 8, 0);
    SetWorkWord(kAttackState, 0);
    SetWorkWord(kVariant, r.variant);
    SetWorkWord(kSprayDone, r.spray_done_before);
    SetWorkWord(kAnimAState, 0);
    SetWorkWord(kSpeed, 5);
    SetWorkWord(kPause, 3);
    Poke<uint32_t>(object_ + kRunning, 1);
    SetGameWord(180, U(r.counter));
    uint32_t seed = Seed();
    if (r.sprays) {
      for (int k = 0; k < 26 * 3; ++k) NextSeedHalf(seed);
    }
    Call(sym::JointedGiantAttackMode0, object_);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect).size(), r.sprays ? 26u : 0u);
    EXPECT_EQ(WorkWord(kSprayDone), r.sprays || r.spray_done_before ? 1u : 0u);
    EXPECT_EQ(WorkWord(kAttackState), r.state_after);
    const bool left = r.state_after != 0;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), left ? 1u : 0u);
    EXPECT_EQ(WorkWord(kAnimAState), left ? 1u : 0u);
    if (r.state_after == 2) {
      EXPECT_EQ(WorkWord(kPause), 64u);
      EXPECT_EQ(WorkWord(kAnimBState), 1u);
      EXPECT_EQ(WorkWord(kAnimB), 48u);
      EXPECT_EQ(WorkWord(kAnimA), 56u);
    }
    if (r.state_after == 1) {
      EXPECT_EQ(WorkWord(kSpeed), 72u);
      EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 0u);
      EXPECT_EQ(WorkWord(kAnimA), 32u);
    }
  }
}

// The spray's pieces: from 12 pixels above the giant, each of the table's
// kind at depth 84 or its own less 1 (RandomInt(1)), speed and angle from
// the row's bases and two draws, mirrored when facing past 256, on the
// giant's layer, the later ones with the row's delay.
TEST_F(JointedGiantTest, SprayPieces) {
  Place(100 * kPx);
  Poke<int32_t>(object_ + kDepth, 70);
  SetWorkWord(kAttackState, 0);
  SetWorkWord(kVariant, 1);
  SetWorkWord(kHeading, 300);
  SetWorkWord(kLayer, 2);
  for (uint32_t i = 0; i < 26; ++i) {
    SetWord(sym::GiantSprayTable, 30 + i, 10 * i);
    SetWord(sym::GiantSprayTable, 20 + i, 10 * i + 4);
    SetWord(sym::GiantSprayTable, 8 * i, 10 * i + 5);
    SetWord(sym::GiantSprayTable, 100 + i, 10 * i + 6);
  }
  SetGameWord(180, 504);
  uint32_t seed = Seed();
  Call(sym::JointedGiantAttackMode0, object_);
  const auto spawns = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(spawns.size(), 26u);
  const auto velocities = Logged(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocities.size(), 26u);
  for (uint32_t i = 0; i < 26; ++i) {
    SCOPED_TRACE(i);
    const int32_t depth = RandomDraw(seed, 1) == 0 ? 84 : 73;
    const auto base = static_cast<int32_t>(20 + i), angle_base = static_cast<int32_t>(8 * i);
    int32_t speed, angle;
    if (i < 10) {
      speed = static_cast<int32_t>(RandomDraw(seed, 16)) + 12 * base / 10 + static_cast<int32_t>(i / 8);
      angle = angle_base + static_cast<int32_t>(RandomDraw(seed, 8)) + 252;
    } else {
      speed = static_cast<int32_t>(RandomDraw(seed, 16)) + 11 * base / 10 + static_cast<int32_t>(i / 8);
      angle = angle_base + static_cast<int32_t>(RandomDraw(seed, 24)) + 244;
    }
    EXPECT_EQ(spawns[i].kind, 30 + i);
    EXPECT_EQ(spawns[i].kind_word, 30 + i);
    EXPECT_EQ(spawns[i].depth, depth);
    EXPECT_EQ(spawns[i].x, 120 * kPx);
    EXPECT_EQ(spawns[i].y, 88 * kPx);
    EXPECT_EQ(velocities[i], (std::vector<uint32_t>{spawns[i].record, U(speed), U(angle)}));
    const uint32_t piece = spawns[i].record;
    EXPECT_EQ(Peek<uint32_t>(piece + 148), 1u);
    EXPECT_EQ(Peek<uint32_t>(piece + 144), 2u);
    EXPECT_EQ(Peek<uint32_t>(piece + 112), i > 5 ? 100 + i : 0u);
    EXPECT_EQ(Peek<uint32_t>(piece + 100), 2u);
    EXPECT_EQ(Peek<uint32_t>(piece + 140), 128u);
  }
  EXPECT_EQ(Seed(), seed);

  // Facing 256 or less turns the angles the other way and mirrors nothing;
  // a full pool hands out no pieces, and the draws run on all the same.
  ClearLogs();
  SetWorkWord(kSprayDone, 0);
  SetWorkWord(kHeading, 256);
  pools_full_ = true;
  seed = Seed();
  for (int k = 0; k < 26 * 3; ++k) NextSeedHalf(seed);
  Call(sym::JointedGiantAttackMode0, object_);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(Logged(sym::SetVelocityFromAngle)[25][0], 0u);
  EXPECT_LT(static_cast<int32_t>(Logged(sym::SetVelocityFromAngle)[25][2]), 244 + 24 - 8 * 25 + 1);
}

// State 1 counts the speed down by 2; at 0 the giant fires (state 2). The
// attack does nothing while destroyed or in state 3.
TEST_F(JointedGiantTest, RiseAndStoppedAttack) {
  struct Row {
    uint32_t state, destruction;
    int32_t speed;
    uint32_t state_after;
    int32_t speed_after;
  };
  for (const Row& r :
       {Row{1, 0, 4, 1, 2}, Row{1, 0, 2, 2, 0}, Row{1, 0, 1, 2, 0}, Row{1, 1, 2, 1, 2}, Row{3, 0, 2, 3, 2}}) {
    SCOPED_TRACE(testing::Message() << r.state << " " << r.speed);
    ClearLogs();
    Place();
    SetWorkWord(kAttackState, r.state);
    SetWorkWord(kDestruction, r.destruction);
    SetWorkWord(kSpeed, U(r.speed));
    Call(sym::JointedGiantAttackMode1, object_);
    EXPECT_EQ(WorkWord(kAttackState), r.state_after);
    EXPECT_EQ(SW(work_, kSpeed), r.speed_after);
    if (r.state == 1 && r.state_after == 2) {
      EXPECT_EQ(WorkWord(kAnimBState), 1u);
      EXPECT_EQ(WorkWord(kAnimB), 8u);
    }
  }
}

// ---- bursts -------------------------------------------------------------------------

// Mode 0: no pause runs above 200 pixels; the pause runs out below 0 and
// starts a burst; each shot comes when the shot countdown runs out (20
// frames more while the byte holds fire); the burst's first shot aims it and
// adds two side shots, 64 (104) off; a burst's end counts the bursts.
TEST_F(JointedGiantTest, Mode0Bursts) {
  // The pause.
  for (int32_t y : {200 * kPx - 1, 200 * kPx}) {
    Place(y);
    SetWorkWord(kPause, 0);
    SetWorkWord(kPauseReload, 24);
    SetWorkWord(kShotsPerBurst, 4);
    Call(sym::JointedGiantAttackMode0, object_);
    EXPECT_EQ(SW(work_, kShotsLeft), y < 200 * kPx ? 0 : 4);
    EXPECT_EQ(SW(work_, kPause), y < 200 * kPx ? 0 : 24);
  }

  struct Row {
    uint8_t state;
    uint32_t pose;
    int32_t shots_left;
    std::vector<std::vector<uint32_t>> fans, checked;
    int32_t reload;
  };
  const uint32_t x = U(120 * kPx), y = U(188 * kPx);
  const Row rows[] = {
      {1,
       0,
       4,
       {{object_, 19, x, y, U(-16), 300 - 64, 3, 32, 0},
        {object_, 19, x, y, U(-16), 300 + 64, 3, 32, 0},
        {object_, 18, x, y, 0, 300, 2, 16, 0}},
       {{object_, 18, x, y, 4, 300, 0}},
       3},
      {0,
       1,
       4,
       {{object_, 19, x - U(32 * kPx), y, U(-16), 300 - 104, 3, 32, 0},
        {object_, 19, x - U(32 * kPx), y, U(-16), 300 + 104, 3, 32, 0}},
       {{object_, 18, x - U(32 * kPx), y, U(-14), 300, 0}},
       23},
      {1,
       2,
       1,
       {{object_, 18, x + U(32 * kPx), y, 0, 111, 2, 16, 0}},
       {{object_, 18, x + U(32 * kPx), y, 4, 111, 0}},
       3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "state " << int{r.state} << " pose " << r.pose);
    ClearLogs();
    Place(220 * kPx, 0, r.state);
    SetWorkWord(kPose, r.pose);
    SetWorkWord(kShotsPerBurst, 4);
    SetWorkWord(kShotsLeft, U(r.shots_left));
    SetWorkWord(kShotReload, 3);
    SetWorkWord(kBurstAim, 111);
    SetWorkWord(kBurstShots, 5);
    SetWorkWord(kBurstsLeft, 2);
    SetWorkWord(kShotCountdown, 0);
    Call(sym::JointedGiantAttackMode0, object_);
    EXPECT_EQ(Logged(sym::FireEnemyBullet), r.fans);
    EXPECT_EQ(Logged(sym::FireEnemyBulletChecked), r.checked);
    EXPECT_EQ(SW(work_, kShotCountdown), r.reload);
    EXPECT_EQ(SW(work_, kShotsLeft), r.shots_left - 1);
    const bool ended = r.shots_left == 1;
    EXPECT_EQ(WorkWord(kBurstEnded), ended ? 1u : 0u);
    EXPECT_EQ(WorkWord(kBurstShots), ended ? 6u : 5u);
    EXPECT_EQ(WorkWord(kBurstsLeft), ended ? 1u : 2u);
  }
}

// Modes 1 and 2: the pause (none above 160 pixels) clears the shot counters
// as a burst starts; mode 1 aims every shot, alternating two patterns from
// 144 pixels down (the second one holds the next shot 32 frames); mode 2
// aims the burst once and picks its pattern by bit 2 of the shot counter and
// the player-state byte (from 200 pixels down while it holds fire).
TEST_F(JointedGiantTest, Modes1And2Bursts) {
  for (int32_t y : {160 * kPx - 1, 160 * kPx}) {
    Place(y, 1);
    SetWorkWord(kPause, 0);
    SetWorkWord(kPauseReload, 48);
    SetWorkWord(kShotsPerBurst, 8);
    SetWorkWord(kShotStep, 40);
    SetWorkWord(kBurstShots, 3);
    Call(sym::JointedGiantAttackMode1, object_);
    const bool started = y >= 160 * kPx;
    EXPECT_EQ(SW(work_, kShotsLeft), started ? 8 : 0);
    EXPECT_EQ(SW(work_, kShotStep), started ? 0 : 40);
    EXPECT_EQ(SW(work_, kBurstShots), started ? 0 : 3);
  }

  struct Row {
    CodeSymbol routine;
    uint8_t state;
    int32_t y;  // the muzzle is 32 pixels higher
    int32_t shots_left, burst_shots;
    std::vector<uint32_t> shot;  // kind, speed, angle, a, b, extra; empty for none
    int32_t countdown_after;
    uint32_t aim_after;
  };
  const CodeSymbol m1 = sym::JointedGiantAttackMode1, m2 = sym::JointedGiantAttackMode2;
  const Row rows[] = {
      {m1, 1, 176 * kPx, 8, 0, {19, U(-20), 300, 9, 10, 0}, 16, 300},
      {m1, 1, 176 * kPx, 8, 1, {19, 5, 300, 8, 20, 0}, 32, 300},
      {m1, 0, 176 * kPx, 8, 1, {19, U(-5), 300, 8, 20, 0}, 32, 300},
      {m1, 0, 176 * kPx, 8, 0, {19, U(-20), 300, 9, 10, 0}, 26, 300},
      {m1, 1, 176 * kPx - 1, 8, 0, {}, 16, 300},
      {m2, 1, 176 * kPx, 16, 0, {18, U(-20), 300, 9, 5, 0}, 2, 300},
      {m2, 1, 176 * kPx, 12, 4, {19, 3, 111, 16, 20, 0}, 2, 111},
      {m2, 0, 232 * kPx, 12, 3, {18, U(-30), 111, 5, 40, 0}, 2, 111},
      {m2, 0, 232 * kPx, 12, 4, {19, U(-17), 111, 8, 44, 0xFFFFFFFF}, 2, 111},
      {m2, 0, 232 * kPx - 1, 12, 4, {}, 2, 111},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << (Addr(r.routine) == Addr(m1) ? "mode 1" : "mode 2") << " state " << int{r.state}
                                    << " y " << r.y << " shot " << r.burst_shots);
    ClearLogs();
    Place(r.y, Addr(r.routine) == Addr(m1) ? 1 : 2, r.state);
    SetWorkWord(kShotsPerBurst, 16);
    SetWorkWord(kShotsLeft, U(r.shots_left));
    SetWorkWord(kShotReload, Addr(r.routine) == Addr(m1) ? 16 : 2);
    SetWorkWord(kBurstAim, 111);
    SetWorkWord(kBurstShots, U(r.burst_shots));
    SetWorkWord(kShotStep, 8);
    SetWorkWord(kShotCountdown, 0);
    Call(r.routine, object_);
    const auto fans = Logged(sym::FireEnemyBullet);
    if (r.shot.empty()) {
      EXPECT_TRUE(fans.empty());
    } else {
      ASSERT_EQ(fans.size(), 1u);
      const uint32_t my = U(r.y - 32 * kPx);
      EXPECT_EQ(fans[0], (std::vector<uint32_t>{object_, r.shot[0], U(120 * kPx), my, r.shot[1], r.shot[2], r.shot[3],
                                                r.shot[4], r.shot[5]}));
    }
    EXPECT_EQ(SW(work_, kShotCountdown), r.countdown_after);
    EXPECT_EQ(WorkWord(kBurstAim), r.aim_after);
    EXPECT_EQ(SW(work_, kShotStep), 16);
    EXPECT_EQ(SW(work_, kShotsLeft), r.shots_left - 1);
    EXPECT_EQ(SW(work_, kBurstShots), r.burst_shots + 1);
  }
}

// ---- draw ---------------------------------------------------------------------------

class JointedGiantDrawTest : public JointedGiantTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  JointedGiantDrawTest() : JointedGiantTest(*GetParam()) {}
};

// The parts are drawn at half the view's offset off the position, the
// joints' offsets in tenths (toward zero), the frame tables' pairs by the
// animators' frames; the other side's pose mirrors the turned one. The
// view words are the library's.
TEST_P(JointedGiantDrawTest, PosesFromTheJointsAndFrames) {
  Place(100 * kPx);
  SetWorkWord(kTint, 0x123456);
  SetWorkWord(kAnimA + 8, 1);
  SetWorkWord(kAnimB + 8, 2);
  SetWorkWord(kAnimC + 8, 3);
  GameBlock view(game_block_);
  view.view_x() = 9 * kPx + 1;
  view.view_y() = -4 * kPx;
  // Joint 10: x offset -25 (-2 in tenths), y offset 105 (10).
  SetWorkWord(kOscillators + 72 * 10 + 4, U(-25));
  SetWorkWord(kOscillators + 72 * 10 + 8, U(105));
  SetWorkWord(kOscillators + 72 * 7 + 4, U(30));
  SetWorkWord(kOscillators + 72 * 7 + 8, U(-30));
  const int8_t a[] = {0, 0, 5, -6};  // frame 1: (5, -6)
  std::memcpy(HostOf(Addr(sym::GiantFramesA)), a, sizeof a);
  const int8_t e[] = {0, 0, 2, 3};
  std::memcpy(HostOf(Addr(sym::GiantFramesE)), e, sizeof e);
  const int32_t x0 = 120 * kPx - (9 * kPx + 1) / 2, y0 = 100 * kPx + 2 * kPx;
  const uint32_t depth = 70 + 4;
  Poke<int32_t>(object_ + kDepth, 70);

  struct Row {
    uint32_t pose;
    size_t part;
    uint32_t id;
    int32_t x, y;
    bool mirrored;
  };
  const Row rows[] = {
      {2, 0, 13456, x0 + 12 * kPx - 2, y0 + 32 * kPx + 10, false},
      {1, 0, 13456, x0 - 12 * kPx - 2, y0 + 32 * kPx + 10, true},
      {2, 2, 13443, x0 + 3 + 37 * kPx, y0 - 3 - 10 * kPx, false},
      {1, 2, 13444, x0 + 3 - 37 * kPx, y0 - 3 - 10 * kPx, true},
      {0, 0, 13487, x0 + 48 * kPx - 2, y0 + 12 * kPx + 10, false},
      {0, 3, 13475, x0 + 3 + 30 * kPx, y0 - 3 - 25 * kPx, false},
      // The parts whose joints and frame rows hold 0 here: their own
      // offsets, and the sprites picked by the animators' frames (1, 2, 3).
      {2, 1, 13439, x0 - 20 * kPx, y0, false},
      {1, 1, 13439, x0 + 20 * kPx, y0, true},
      {2, 3, 13449, x0 - 8 * kPx, y0 - 40 * kPx, false},
      {1, 3, 13450, x0 + 8 * kPx, y0 - 40 * kPx, true},
      {2, 4, 13442, x0 - 28 * kPx, y0 + 16 * kPx, false},
      {1, 4, 13442, x0 + 28 * kPx, y0 + 16 * kPx, true},
      {2, 5, 13455, x0, y0, false},
      {2, 6, 13441, x0 - 28 * kPx, y0 + 24 * kPx, false},
      {1, 6, 13441, x0 + 28 * kPx, y0 + 24 * kPx, true},
      {2, 7, 13429, x0 + 28 * kPx, y0 - 28 * kPx, false},
      {1, 7, 13429, x0 - 28 * kPx, y0 - 28 * kPx, true},
      {2, 8, 13436, x0 + 20 * kPx, y0 - 28 * kPx, false},
      {1, 8, 13436, x0 - 20 * kPx, y0 - 28 * kPx, true},
      {2, 9, 13440, x0 + 16 * kPx, y0 - 16 * kPx, false},
      {1, 9, 13440, x0 - 16 * kPx, y0 - 16 * kPx, true},
      {2, 10, 13457, x0 - 60 * kPx, y0 - 24 * kPx, false},
      {1, 10, 13457, x0 + 60 * kPx, y0 - 24 * kPx, true},
      {0, 1, 13488, x0 - 48 * kPx, y0 + 12 * kPx, false},
      {0, 2, 13470, x0, y0 + 12 * kPx, false},
      {0, 4, 13481, x0 - 28 * kPx, y0 - 28 * kPx, false},
      {0, 5, 13473, x0, y0 + 32 * kPx, false},
      {0, 6, 13486, x0, y0, false},
      {0, 7, 13472, x0, y0 + 36 * kPx, false},
      {0, 8, 13460, x0, y0 - 36 * kPx, false},
      {0, 9, 13467, x0, y0 - 32 * kPx, false},
      {0, 10, 13471, x0, y0 - 16 * kPx, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "pose " << r.pose << " part " << r.part);
    ClearLogs();
    SetWorkWord(kPose, r.pose);
    Call(sym::JointedGiantDraw, object_);
    ASSERT_EQ(drawn_.size(), 11u);
    const DrawnSprite& s = drawn_[r.part];
    EXPECT_EQ(s.id, r.id);
    EXPECT_EQ(s.x, r.x);
    EXPECT_EQ(s.y, r.y);
    EXPECT_EQ(s.layer, depth);
    EXPECT_EQ(Colour(s), 0x123456u);
    EXPECT_EQ(Header(s), kEntryHeader | (r.mirrored ? 0x04000000u : 0u));
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, JointedGiantDrawTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// The kill's score call takes the library's form and its attacker words
// are the library's.
TEST_P(JointedGiantDrawTest, KillWordsByLibrary) {
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  Place();
  SetWorkWord(kStrength, 1);
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Hit(1, attacker);
  Call<uint32_t>(sym::JointedGiantOnHit, hit, Box() + 24, object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x1000u + (ambrel ? 184 : sela_normal ? 168 : 164));
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x1000u + (ambrel ? 196 : sela_normal ? 184 : 176));
  const auto score = Logged(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  if (Build().short_kill_calls) {
    EXPECT_EQ(score[0][0], hit);
    EXPECT_EQ(score[0][1], 9480u);
  } else {
    EXPECT_EQ(score[0], (std::vector<uint32_t>{object_, hit, 9480}));
  }
}

// The giant is the same routine in every library: a clear player-state
// byte gives the gentler bursts there too, and the shots go through the
// firing routines (which apply the library's own rules).
TEST_P(JointedGiantDrawTest, StateByteAndFiringRoutinesInEveryLibrary) {
  Init(0, 0);
  EXPECT_EQ(SW(work_, kShotsPerBurst), 2);
  EXPECT_EQ(SW(work_, kPauseReload), 48);

  ClearLogs();
  Place(220 * kPx, 0, 0);
  SetWorkWord(kShotsPerBurst, 4);
  SetWorkWord(kShotsLeft, 3);
  SetWorkWord(kShotReload, 3);
  SetWorkWord(kBurstAim, 111);
  SetWorkWord(kShotCountdown, 0);
  Call(sym::JointedGiantAttackMode0, object_);
  const uint32_t x = U(120 * kPx), y = U(188 * kPx);
  EXPECT_EQ(Logged(sym::FireEnemyBulletChecked),
            (std::vector<std::vector<uint32_t>>{{object_, 18, x, y, U(-14), 111, 0}}));
  EXPECT_EQ(SW(work_, kShotCountdown), 23);
}

}  // namespace
}  // namespace orvane::module::jointed_giant_tests
