// The turning charger: its set-up by game mode and player-state byte (the
// refused spawns, the seed's two steps, and without room or hit entry), the
// frame's flash and blink, motion, leaving and animation, the drawing, the
// four attack states frame by frame with each mode's requests, the
// destruction with its draws, the release routine of the units whose hit
// entry lies at +200, and what differs between the libraries.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace turning_charger_test {

// Byte offsets in the unit's work area. kApproach, kCharge and kAimed are each the first of six
// burst words, 24 bytes in all: the approach burst fills 60 to 83, right up to kAccelCountdown,
// and the aimed burst fills 148 to 171, right up to kAimedSpeed.
constexpr uint32_t kX = 4, kY = 8, kSpeed = 20, kDirection = 24, kFacing = 28, kAim = 32, kDisplay = 36, kState = 40,
                   kAnimCountdown = 44, kAnimInterval = 48, kAnimFrame = 52, kApproach = 60, kAccelCountdown = 84,
                   kAccelInterval = 88, kBrakeCountdown = 92, kBrakeInterval = 96, kCharge = 100, kAimed = 148,
                   kAimedSpeed = 172, kStrength = 176, kMaxStrength = 180, kColour = 184, kHitCount = 188, kSeen = 192,
                   kLayer = 196, kEntry = 200, kKillerWord = 204, kKiller = 208;
// The words of a burst, from its first.
constexpr uint32_t kWait = 0, kWaitReload = 4, kCountdown = 8, kInterval = 12, kLeft = 16, kPerBurst = 20;
// Positions are fixed point with 16 fraction bits, so one pixel is 0x10000 and a bound can be
// tested to 1/65536 of a pixel.
constexpr int32_t kPx = 0x10000;

// Indexed by the game mode. Mode 3 has no attack routine, so a test must not index this with 3.
const CodeSymbol kModes[] = {sym::TurningChargerEnemy_AttackMode0, sym::TurningChargerEnemy_AttackMode1,
                             sym::TurningChargerEnemy_AttackMode2};
// The three routines are run through the same rows below; each takes the hit entry from +200 of
// the work area.
const CodeSymbol kReleases[] = {sym::ReleaseHitEntryMessageHandler, sym::ReleaseHitEntryMessageHandlerTwin1,
                                sym::ReleaseListedEntryR};

// Base of all the charger fixtures. It replaces the routines around the unit by doubles that
// record their calls, so a test sees what the unit asked for and none of the effects. The build is
// a parameter, so that the same set-up serves the library tests.
class ChargerTest : public EnemyTest {
 protected:
  explicit ChargerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    for (CodeSymbol s : {sym::EnlistObject, sym::ScriptInterpreter, sym::TurningChargerEnemy_DefaultsSetup,
                         sym::PushSoundCommandB, sym::AwardKillScore, sym::SetObjectTarget,
                         sym::SetObjectTargetTwoWords, sym::SetVelocityFromAngle, sym::CopyBulletTemplate}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The number is how many argument words are logged for a call. The expected vectors below have
    // the same lengths: 9, 7, 9 and 11.
    Log(sym::FireEnemyBullet, 9);
    Log(sym::FireEnemyBulletChecked, 7);
    Log(sym::FireEnemyBulletVariant5, 9);
    Log(sym::FireEnemyBulletVariant6, 11);
    // Each call hands out a new 108-byte record and keeps its address, so a test can read the
    // fields the unit wrote into the bullet after the call.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      requests_.push_back(Alloc(108));
      c.r3 = requests_.back();
    });
    UseHitEntryDouble();
    // Notes the point that was aimed from, taken from r4 and r5, and answers with aim_. A test
    // sets aim_ before the frame whose aim it wants to choose.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      aimed_from_.push_back({static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
      c.r3 = aim_;
    });
    UseSpawnerDoubles({sym::SpawnDelayedEffect, sym::SpawnPooledEffect, sym::SpawnEffect});
    Poke<int32_t>(object_ + 32, 50 * kPx);
    // Init copies this height into the work area. 170 lies beyond the 160 up to which mode 0
    // refuses a spawn, so a plain Init works in every mode.
    Poke<int32_t>(object_ + 36, 170 * kPx);
  }

  // A fresh charger set up by its init.
  void Init() { InitFresh(sym::TurningChargerEnemy_Init); }
  uint32_t Entry() { return WorkWord(kEntry); }
  // Follows the list that starts at +28 of the hit entry, where the first word of a box links to
  // the next. Box(0) is the inner box and Box(1) the outer; the entry must exist and have more
  // than k boxes.
  uint32_t Box(uint32_t k) {
    uint32_t box = Peek<uint32_t>(Entry() + 28);
    for (uint32_t i = 0; i < k; ++i) box = Peek<uint32_t>(box);
    return box;
  }

  struct Point {
    int32_t x, y;
  };
  // Angles here have 512 units to a turn, so 128 is a quarter and 256 a half.
  uint32_t aim_ = 256;
  std::vector<Point> aimed_from_;
  std::vector<uint32_t> requests_;
};

// ---- set-up -------------------------------------------------------------------

TEST_F(ChargerTest, SpawnsAreRefusedWhileTheNoSpawnWordIsSetAndHighInMode0) {
  struct Row {
    uint32_t no_spawn, mode;
    int32_t y;
    bool created;
  };
  // The height rule belongs to mode 0 alone: exactly 160 is refused and 1/65536 more is accepted,
  // while modes 1 and 3 spawn at 0 and at -5. The no-spawn word refuses at a height that would
  // otherwise pass.
  const std::vector<Row> rows = {
      {0, 0, 160 * kPx, false}, {0, 0, 160 * kPx + 1, true}, {0, 1, 0, true},
      {1, 1, 200 * kPx, false}, {0, 3, -5 * kPx, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "no-spawn " << r.no_spawn << " mode " << r.mode << " y " << r.y);
    ClearCalls();
    SetWord(sym::SpawnVetoWord, r.no_spawn);
    SetMode(r.mode);
    Poke<int32_t>(object_ + 36, r.y);
    Init();
    // A refused spawn leaves no work area, calls EnlistObject once and starts no script; an
    // accepted one is the reverse on all three counts.
    EXPECT_EQ(work_ != 0, r.created);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.created ? 0u : 1u);
    EXPECT_EQ(CallsOf(sym::ScriptInterpreter).size(), r.created ? 1u : 0u);
  }
}

TEST_F(ChargerTest, InitSetsUpByModeAndPlayerStateByteInTheSeedsOrder) {
  struct Row {
    uint32_t mode;
    bool state;
    int32_t strength;
    int32_t approach_wait;  // -1: the seed's
    int32_t aimed_speed, charge_wait, charge_reload, charge_interval, charge_per_burst, accel_interval;
  };
  // In mode 0 the state byte changes only the charge burst, 3 shots with it and 2 without. Mode 3
  // sets none of the burst words but the wait drawn from the seed, so its other columns are 0.
  const std::vector<Row> rows = {
      {0, true, 640, 16, 4, 4, 32, 2, 3, 0},    {0, false, 640, 16, 4, 4, 32, 2, 2, 0},
      {1, false, 768, 32, -10, 20, 4, 0, 1, 1}, {2, true, 768, 32, -10, 20, 4, 0, 1, 0},
      {3, true, 640, -1, 0, 0, 0, 0, 0, 0},
  };
  constexpr uint32_t kSeed = 0x0BADCAFE;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << r.state);
    ClearCalls();
    SetMode(r.mode, r.state);
    SetWord(sym::RandomSeed, kSeed);
    // Init writes 1 here only over a zero, so the word has to be cleared for each row; the end of
    // the test shows that a 4 survives.
    SetWord(sym::Unit29XPRequest, 0);
    // The layer is this word less one: 3 gives layer 2.
    Poke<int32_t>(object_ + 100, 3);
    // Three marks with three fates: the 6 at +12 must be kept, the 9 at +80 cleared, and the
    // 0x1234 at +72 replaced by the attack routine, except in mode 3, which has none.
    Poke<uint32_t>(object_ + 12, 6);
    Poke<uint32_t>(object_ + 80, 9);
    Poke<uint32_t>(object_ + 72, 0x1234);
    Init();
    ASSERT_NE(work_, 0u);

    // Init steps the seed twice in every mode, even in modes 0 to 2, where a fixed wait stands in
    // place of the drawn one. Dropping the unused step would shift every later draw of the game.
    const uint32_t first = Steps(kSeed, 1), second = Steps(kSeed, 2);
    EXPECT_EQ(WordAt(sym::RandomSeed), second);
    // Bits 16 and 17 of the first step, so a unit starts on one of frames 0 to 3 out of 8.
    EXPECT_EQ(W(kAnimFrame), static_cast<int32_t>((first >> 16) & 3));
    EXPECT_EQ(W(kAnimInterval), 2);
    // The drawn wait takes five bits of the second step, which gives 16 to 47 frames.
    EXPECT_EQ(W(kApproach + kWait),
              r.approach_wait < 0 ? static_cast<int32_t>(16 + ((second >> 17) & 31)) : r.approach_wait);
    EXPECT_EQ(W(kLayer), 2);
    EXPECT_EQ(W(kStrength), r.strength);
    EXPECT_EQ(W(kMaxStrength), r.strength);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.mode < 3 ? Addr(kModes[r.mode]) : 0x1234u);
    const bool set = r.mode < 3;
    EXPECT_EQ(W(kApproach + kWaitReload), set ? 32 : 0);
    EXPECT_EQ(W(kApproach + kInterval), set ? 4 : 0);
    EXPECT_EQ(W(kApproach + kPerBurst), set ? 1 : 0);
    // The aimed burst starts with no wait at all; its reload of 32 counts only from the second
    // time on.
    EXPECT_EQ(W(kAimed + kWait), 0);
    EXPECT_EQ(W(kAimed + kWaitReload), set ? 32 : 0);
    EXPECT_EQ(W(kAimed + kInterval), set ? 2 : 0);
    EXPECT_EQ(W(kAimed + kPerBurst), set ? 1 : 0);
    EXPECT_EQ(W(kAimedSpeed), r.aimed_speed);
    EXPECT_EQ(W(kCharge + kWait), r.charge_wait);
    EXPECT_EQ(W(kCharge + kWaitReload), r.charge_reload);
    EXPECT_EQ(W(kCharge + kInterval), r.charge_interval);
    EXPECT_EQ(W(kCharge + kPerBurst), r.charge_per_burst);
    EXPECT_EQ(W(kAccelInterval), r.accel_interval);
    EXPECT_EQ(W(kBrakeInterval), 0);
    EXPECT_EQ(W(kState), 0);

    // The script starts from the init, the emitter is attached, the score
    // link is the spawner's.
    EXPECT_EQ(W(kX), 50 * kPx);
    EXPECT_EQ(W(kY), 170 * kPx);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::TurningChargerEnemy_AnimEvent));
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 80), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 12), 6u);
    const auto defaults = CallsOf(sym::TurningChargerEnemy_DefaultsSetup);
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0].r[0], object_);

    // Two boxes that follow the position: the inner one with power 1.
    const uint32_t entry = Entry();
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::TurningChargerEnemy_HitHandler));
    EXPECT_EQ(Peek<uint32_t>(entry + 36), object_);
    // The inner box reaches 12 on all four sides and carries power 1; the outer reaches 24 with
    // power 0. Both hold a pointer to the work area's position, so they follow the unit without
    // being updated.
    for (uint32_t k = 0; k < 2; ++k) {
      EXPECT_EQ(Peek<uint32_t>(Box(k) + 24), k == 0 ? 1u : 0u);
      for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Peek<uint32_t>(Box(k) + 32 + 4 * e), k == 0 ? 12u : 24u);
      EXPECT_EQ(Peek<uint32_t>(Box(k) + 60), work_ + kX);
    }

    // Init leaves its own address at +2320 and fills in the frame, draw and release routines,
    // through which the object is driven from then on.
    EXPECT_EQ(Peek<uint32_t>(object_ + 2320), Addr(sym::TurningChargerEnemy_Init));
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TurningChargerEnemy_Update));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::TurningChargerEnemy_Draw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ReleaseHitEntryMessageHandler));
    EXPECT_EQ(WordAt(sym::Unit29XPRequest), 1u);
  }

  // An appearance word already set is kept.
  SetWord(sym::Unit29XPRequest, 4);
  Init();
  EXPECT_EQ(WordAt(sym::Unit29XPRequest), 4u);
}

// Mode 1 is used because it has no height rule, so a failure to create can only come from the
// missing room or hit entry.
TEST_F(ChargerTest, InitWithoutRoomOrHitEntryLeavesAtOnce) {
  SetMode(1);
  ExpectInitLeavesAtOnce([&] { Init(); });
}

// ---- the frame ----------------------------------------------------------------

class ChargerFrameTest : public ChargerTest {
 protected:
  // Leaves a still unit in layer 1 at (100, 100). With speed 0 only the layer's scroll can move
  // it, and the calls made by Init are dropped before the test counts its own.
  ChargerFrameTest() {
    UseGameSineTable();
    SetMode(1);
    Poke<int32_t>(object_ + 100, 2);  // layer 1
    Init();
    SetW(kX, 100 * kPx);
    SetW(kY, 100 * kPx);
    SetW(kSpeed, 0);
    ClearCalls();
  }
};

TEST_F(ChargerFrameTest, HitsFlashOnEverySecondFrameAndLowStrengthBlinks) {
  struct Row {
    uint32_t bits;
    int32_t count, strength;
    uint32_t frame;
    uint32_t colour;
  };
  // Strength at start 768: a quarter is 192.
  const std::vector<Row> rows = {
      {1, 0, 768, 0, 0x808080},  {1, 1, 768, 0, 0xC0C000}, {0x400, 1, 10, 0, 0xFF1010},
      {0, 0, 191, 16, 0xFF1010}, {0, 0, 191, 2, 0x808080}, {0, 0, 192, 0, 0x808080},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "bits " << r.bits << " strength " << r.strength << " frame " << r.frame);
    // Hits are read from the outer box. The frame clears the word after reading it, so one contact
    // is not counted again on the next frame.
    Poke<uint32_t>(Box(1) + 20, r.bits);
    SetW(kHitCount, r.count);
    SetW(kStrength, r.strength);
    SetWord(sym::StageFrameCounter, r.frame);
    Call(sym::TurningChargerEnemy_Update, object_);
    EXPECT_EQ(WorkWord(kColour), r.colour);
    // Only the bits in 0x83F count as a hit. 0x400 is outside the mask, so that row leaves the
    // count alone.
    EXPECT_EQ(W(kHitCount), (r.bits & 0x83F) != 0 ? r.count + 1 : r.count);
    EXPECT_EQ(Peek<uint32_t>(Box(1) + 20), 0u);
  }
}

TEST_F(ChargerFrameTest, MovesAlongItsCourseWithTheLayersScrollUnlessPaused) {
  // The step words hold one word for each layer, so +4 is layer 1, the layer of this fixture.
  SetGameWord(Build().layer_step_words + 4, 3 * kPx);
  struct Row {
    uint32_t paused;
    int32_t direction;
    int32_t dx, dy;
    uint32_t display;
  };
  // x moves by the speed times the sine of the direction and y by the sine a quarter turn further
  // on: direction 300 uses 300 and 428. A pause drops the scroll but not the unit's own motion.
  // The display angle is the direction plus 256 within 512, so 300 gives 556 - 512 = 44, and
  // direction 640 acts like 128.
  const std::vector<Row> rows = {
      {0, 128, 5 * GameSine(128) + 3 * kPx, 0, 384},
      {1, 128, 5 * GameSine(128), 0, 384},
      {0, 640, 5 * GameSine(128) + 3 * kPx, 0, 384},
      {0, 0, 3 * kPx, 5 * GameSine(128), 256},
      {0, 300, 5 * GameSine(300) + 3 * kPx, 5 * GameSine(428), 44},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "direction " << r.direction << " paused " << r.paused);
    SetWord(sym::ModulePauseWord, r.paused);
    SetW(kX, 100 * kPx);
    SetW(kY, 100 * kPx);
    SetW(kSpeed, 5);
    SetW(kDirection, r.direction);
    Call(sym::TurningChargerEnemy_Update, object_);
    EXPECT_EQ(W(kX), 100 * kPx + r.dx);
    EXPECT_EQ(W(kY), 100 * kPx + r.dy);
    EXPECT_EQ(WorkWord(kDisplay), r.display);
  }
}

TEST_F(ChargerFrameTest, LeavesOnceSeenAndAnimatesWhileItStays) {
  SetGameWord(Build().layer_x_offsets + 4, 10 * kPx);
  struct Row {
    int32_t x, y;
    uint32_t seen;
    bool leaves;
  };
  // The sides are tested on x plus the layer's offset of 10: -66 becomes -56 and leaves, while 286
  // less 1/65536 is still short of 296 and stays. A unit not yet seen may be at 336, below the
  // screen, without being removed.
  const std::vector<Row> rows = {
      {100 * kPx, -16 * kPx, 1, true}, {100 * kPx, -16 * kPx + 1, 0, false}, {100 * kPx, 336 * kPx, 0, false},
      {-66 * kPx, 100 * kPx, 1, true}, {286 * kPx - 1, 100 * kPx, 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x / kPx << ", " << r.y / kPx);
    ClearCalls();
    // A unit that leaves disarms its hit entry, so the entry is armed again for each row.
    Poke<uint32_t>(Entry() + 8, 1);
    SetW(kX, r.x);
    SetW(kY, r.y);
    SetW(kSeen, static_cast<int32_t>(r.seen));
    // With the countdown at 0 an animation step is due at once. The frame number staying at 3
    // therefore shows that a leaving unit returns before it animates.
    SetW(kAnimCountdown, 0);
    SetW(kAnimFrame, 3);
    Call(sym::TurningChargerEnemy_Update, object_);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), r.leaves ? 0u : 1u);
    EXPECT_EQ(W(kAnimFrame), r.leaves ? 3 : 4);
  }

  // Frames 0 to 7, one step every third frame (interval 2).
  SetW(kX, 100 * kPx);
  SetW(kY, 100 * kPx);
  SetW(kAnimFrame, 6);
  SetW(kAnimCountdown, 0);
  std::vector<int32_t> frames;
  for (int i = 0; i < 7; ++i) {
    Call(sym::TurningChargerEnemy_Update, object_);
    frames.push_back(W(kAnimFrame));
  }
  // The first call steps 6 to 7 and reloads the countdown with 2, the next two calls count it
  // down, and the fourth wraps 7 to 0.
  EXPECT_EQ(frames, (std::vector<int32_t>{7, 7, 7, 0, 0, 0, 1}));
}

// ---- the attack ---------------------------------------------------------------

class ChargerAttackTest : public ChargerTest {
 protected:
  // Attack tests call the mode's routine directly and not the unit's frame, so position and hit
  // state stay where the test put them.
  explicit ChargerAttackTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ChargerTest(build) {
    UseGameSineTable();
  }
  // A charger of `mode` that has been seen, at (100, 200).
  void SetUp(uint32_t mode, bool state) {
    SetMode(mode, state);
    Init();
    SetW(kX, 100 * kPx);
    SetW(kY, 200 * kPx);
    // The approach does nothing until the unit has been seen, so without this word the bursts
    // under test would not start.
    SetW(kSeen, 1);
    ClearCalls();
    log_.clear();
    aimed_from_.clear();
  }
  void Frame(uint32_t mode) { Call(kModes[mode], object_); }
  // Counts the calls of all four logged firing routines together.
  size_t Requests() { return log_.size(); }
};

TEST_F(ChargerAttackTest, TheApproachWaitsToBeSeenThenFiresItsBurstAndMovesOn) {
  struct Row {
    uint32_t mode;
    bool state;
    uint32_t next_state;
    int32_t reload;  // of the shot countdown after the shot
    int32_t wait_reload;
    bool request;
  };
  // After a shot the countdown is the interval of 4, raised while the byte is clear: by 15 to 19
  // in modes 0 and 1, and by 20 to 24 in mode 2. Mode 2 also raises its wait then, 32 + 30 = 62,
  // and spends the shot without a request. Mode 0 skips the aimed burst and goes straight to state
  // 3, braking.
  const std::vector<Row> rows = {
      {0, true, 3, 4, 32, true},   {0, false, 3, 19, 32, true}, {1, true, 1, 4, 32, true},
      {1, false, 1, 19, 32, true}, {2, true, 1, 4, 32, true},   {2, false, 1, 24, 62, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << r.state);
    SetUp(r.mode, r.state);
    SetW(kDirection, 99);
    SetW(kSeen, 0);
    SetW(kApproach + kWait, 0);
    // The wait is already 0 here, yet the unseen unit neither reloads it nor takes its direction
    // as facing.
    Frame(r.mode);
    EXPECT_EQ(W(kApproach + kWait), 0);
    EXPECT_EQ(W(kFacing), 0);

    // Seen: the wait runs out and the burst starts.
    SetW(kSeen, 1);
    // The frame that ends the wait only loads the burst and turns the facing to the direction; the
    // shot comes on the next frame.
    Frame(r.mode);
    EXPECT_EQ(W(kApproach + kWait), r.wait_reload);
    EXPECT_EQ(W(kApproach + kLeft), 1);
    EXPECT_EQ(W(kFacing), 99);
    aim_ = 140;
    Frame(r.mode);  // the shot countdown runs out at once
    EXPECT_EQ(Requests(), r.request ? 1u : 0u);
    EXPECT_EQ(aimed_from_.size(), 1u);
    EXPECT_EQ(W(kApproach + kCountdown), r.reload);
    EXPECT_EQ(W(kApproach + kLeft), 0);
    EXPECT_EQ(WorkWord(kState), r.next_state);
  }
}

TEST_F(ChargerAttackTest, EachModesApproachRequest) {
  struct Row {
    uint32_t mode;
    bool state;
    int32_t speed;
    uint32_t a, b;
  };
  // After the speed come the number of bullets in the fan and the angle between them. Mode 2 with
  // the byte clear has no row, as it makes no request.
  const std::vector<Row> rows = {
      {0, true, -8, 5, 24},   {0, false, -20, 2, 54}, {1, true, -20, 9, 16},
      {1, false, -25, 3, 36}, {2, true, -20, 11, 12},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << r.state);
    SetUp(r.mode, r.state);
    // A shot left and a countdown still at 0 make the shot due in this very frame, whatever the
    // wait holds.
    SetW(kApproach + kLeft, 1);
    aim_ = 77;
    Frame(r.mode);
    const auto shots = Logged(sym::FireEnemyBullet);
    ASSERT_EQ(shots.size(), 1u);
    // The routine takes words, so a negative speed is compared by its 32-bit pattern.
    EXPECT_EQ(shots[0],
              (std::vector<uint32_t>{object_, 18, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(200 * kPx),
                                     static_cast<uint32_t>(r.speed), 77, r.a, r.b, 0}));
  }
}

TEST_F(ChargerAttackTest, TheAimedBurstAimsOnceAndHandsTheUnitToBraking) {
  struct Row {
    uint32_t mode;
    bool state;
    int32_t reload, wait_reload;
  };
  // The interval of 2 grows with the byte clear by 15 to 17 in mode 1 and by 30 to 32 in mode 2,
  // where the wait also grows, 32 + 40 = 72.
  for (const Row& r : {Row{1, true, 2, 32}, Row{1, false, 17, 32}, Row{2, true, 2, 32}, Row{2, false, 32, 72}}) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << r.state);
    SetUp(r.mode, r.state);
    SetW(kState, 1);
    SetW(kAimed + kWait, 0);
    Frame(r.mode);  // the wait runs out
    EXPECT_EQ(W(kAimed + kWait), r.wait_reload);
    EXPECT_EQ(W(kAimed + kLeft), 1);
    EXPECT_TRUE(aimed_from_.empty());

    // Two shots a burst: the aim is taken at the first only.
    SetW(kAimed + kPerBurst, 2);
    SetW(kAimed + kLeft, 2);
    aim_ = 200;
    Frame(r.mode);
    // A second aim would now store 300, so kAim still being 200 shows that the second shot reused
    // the first one's angle.
    aim_ = 300;
    SetW(kAimed + kCountdown, 0);
    Frame(r.mode);
    EXPECT_EQ(aimed_from_.size(), 1u);
    EXPECT_EQ(WorkWord(kAim), 200u);
    EXPECT_EQ(W(kAimed + kCountdown), r.reload);
    EXPECT_EQ(W(kState), 3);
    // Init set this word to 1; the end of the aimed burst clears it as the unit goes over to
    // braking.
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 0u);
  }
}

TEST_F(ChargerAttackTest, EachModesAimedRequest) {
  // Mode 1 fires only with the byte set, mode 2 with the byte's pairs.
  SetUp(1, false);
  SetW(kState, 1);
  SetW(kAimed + kLeft, 1);
  Frame(1);
  // Only the request is missing: the test above shows that this burst still aims, counts down and
  // moves on to state 3.
  EXPECT_EQ(Requests(), 0u);

  SetUp(1, true);
  SetW(kState, 1);
  SetW(kAimed + kLeft, 1);
  aim_ = 50;
  Frame(1);
  ASSERT_EQ(Logged(sym::FireEnemyBulletVariant5).size(), 1u);
  EXPECT_EQ(Logged(sym::FireEnemyBulletVariant5)[0],
            (std::vector<uint32_t>{object_, 49, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(200 * kPx),
                                   static_cast<uint32_t>(-10), 50, 4, 4, 0}));

  struct Row {
    bool state;
    int32_t speed;
    uint32_t a, b, c, d;
  };
  // After the angle come the fan's count and spacing and then the number of steps and the
  // increment between them, so the byte changes the whole pattern and not just the speed.
  for (const Row& r : {Row{true, -10, 9, 16, 4, 4}, Row{false, -25, 3, 36, 2, 2}}) {
    SCOPED_TRACE(r.state);
    SetUp(2, r.state);
    SetW(kState, 1);
    SetW(kAimed + kLeft, 1);
    aim_ = 60;
    Frame(2);
    const auto shots = Logged(sym::FireEnemyBulletVariant6);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0],
              (std::vector<uint32_t>{object_, 49, static_cast<uint32_t>(100 * kPx), static_cast<uint32_t>(200 * kPx),
                                     static_cast<uint32_t>(r.speed), 60, r.a, r.b, r.c, r.d, 0}));
  }
}

TEST_F(ChargerAttackTest, BrakingTurnsAndStopsThenTheChargeStartsAlongTheLastAim) {
  // Mode 1 has a brake interval of 0, so the unit slows on every frame.
  SetUp(1, true);
  SetW(kState, 3);
  SetW(kSpeed, 5);
  SetW(kDirection, 0);
  SetWorkWord(kFacing, 0);
  aim_ = 40;
  std::vector<int32_t> speeds;
  std::vector<uint32_t> facings, directions;
  for (int i = 0; i < 3; ++i) {
    Frame(1);
    speeds.push_back(W(kSpeed));
    facings.push_back(WorkWord(kFacing));
    directions.push_back(WorkWord(kDirection));
  }
  // The speed falls by 2 a frame and stops at 0: 5, 3, 1, 0. Meanwhile the facing turns by 8 and
  // the direction by 1, until the frame that reaches 0 sets the direction straight to the aim of
  // 40 and starts the charge, state 6.
  EXPECT_EQ(speeds, (std::vector<int32_t>{3, 1, 0}));
  EXPECT_EQ(facings, (std::vector<uint32_t>{8, 16, 24}));
  EXPECT_EQ(directions, (std::vector<uint32_t>{1, 2, 40}));
  EXPECT_EQ(W(kState), 6);
}

TEST_F(ChargerAttackTest, ChargeBurstsGrowInMode0AndTheSpeedStopsAt32) {
  // The unit stands at y 200 and does not move here. That matters, as mode 0 fires no charge shot
  // above 128.
  SetUp(0, true);
  SetW(kState, 6);
  SetW(kSpeed, 30);
  SetW(kCharge + kWait, 0);
  aim_ = 0;
  std::vector<int> bursts;
  int shots = 0;
  for (int frame = 0; frame < 400; ++frame) {
    const size_t before = Requests();
    Frame(0);
    if (Requests() > before) ++shots;
    // Shots left at 0 closes a burst. The waiting frames in between also have 0 left, and the
    // check on shots keeps them from being counted as empty bursts.
    if (W(kCharge + kLeft) == 0 && shots > 0) {
      bursts.push_back(shots);
      shots = 0;
    }
  }
  ASSERT_GE(bursts.size(), 3u);
  // The first burst has the 3 shots of the set-up, and each finished burst makes the next one
  // longer by one.
  EXPECT_EQ((std::vector<int>{bursts[0], bursts[1], bursts[2]}), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(W(kSpeed), 32);
}

TEST_F(ChargerAttackTest, EachModesChargeRequestsAlongTheFacing) {
  struct Shot {
    uint32_t kind;
    int32_t speed;
    uint32_t extra;
  };
  struct Row {
    uint32_t mode;
    bool state;
    int32_t y;
    std::vector<Shot> shots;
    int32_t reload;
    uint32_t turn;
  };
  // The gap is the mode's interval plus 15 with the byte clear, or plus 30 in mode 2: 2 + 15 = 17,
  // 0 + 15 = 15, 0 + 30 = 30. In mode 0 a unit at 128 fires and one 1/65536 higher does not,
  // though its shot is still used up. Mode 2 with the byte set fires two bullets at once.
  const std::vector<Row> rows = {
      {0, true, 200 * kPx, {{49, -4, 0}}, 2, 4},   {0, false, 128 * kPx, {{49, -14, 0}}, 17, 4},
      {0, true, 128 * kPx - 1, {}, 2, 4},          {1, true, 20 * kPx, {{49, -12, 0}}, 0, 1},
      {1, false, 20 * kPx, {{49, -12, 0}}, 15, 1}, {2, true, 20 * kPx, {{49, -12, 0}, {58, -4, 1}}, 0, 1},
      {2, false, 20 * kPx, {{49, -27, 0}}, 30, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << r.state << " y " << r.y);
    SetUp(r.mode, r.state);
    SetW(kY, r.y);
    SetW(kState, 6);
    SetWorkWord(kFacing, 100);
    SetW(kCharge + kLeft, 1);
    aim_ = 200;
    Frame(r.mode);
    // The facing turns toward the aim of 200 before the shot, by 4 in mode 0 and by 1 in the
    // others, and the bullet flies along the turned facing: 104 or 101, not 200.
    const uint32_t facing = 100 + r.turn;
    EXPECT_EQ(WorkWord(kFacing), facing);
    EXPECT_EQ(W(kCharge + kCountdown), r.reload);
    EXPECT_EQ(W(kCharge + kLeft), 0);
    const auto shots = Logged(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), r.shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i], (std::vector<uint32_t>{object_, r.shots[i].kind, static_cast<uint32_t>(100 * kPx),
                                                 static_cast<uint32_t>(r.y), static_cast<uint32_t>(r.shots[i].speed),
                                                 facing, r.shots[i].extra}));
    }
  }
}

TEST_F(ChargerAttackTest, TheByteChangingMidBurstChangesTheNextGapAndOtherStatesDoNothing) {
  SetUp(2, true);
  SetW(kState, 6);
  SetW(kCharge + kLeft, 2);
  Frame(2);
  EXPECT_EQ(W(kCharge + kCountdown), 0);
  // Changes the byte without a new set-up. The gap goes from 0 to 30, so the byte is read again at
  // each shot and not kept from Init.
  SetMode(2, false);
  Frame(2);
  EXPECT_EQ(W(kCharge + kCountdown), 30);
  // Two bullets from the first frame with the byte set, and one from the second with it clear.
  EXPECT_EQ(Logged(sym::FireEnemyBulletChecked).size(), 3u);

  // Mode 0 has no aimed burst; states 2, 4, 5 and 7 do nothing.
  for (uint32_t mode : {0u, 1u}) {
    for (uint32_t state : {1u, 2u, 4u, 5u, 7u}) {
      if (mode == 1 && state == 1) continue;
      SCOPED_TRACE(testing::Message() << "mode " << mode << " state " << state);
      SetUp(mode, true);
      SetW(kState, static_cast<int32_t>(state));
      // A shot is ready in the aimed burst, so a state that handled it by mistake would fire or
      // lower the count.
      SetW(kAimed + kLeft, 1);
      Frame(mode);
      EXPECT_EQ(Requests(), 0u);
      EXPECT_TRUE(aimed_from_.empty());
      EXPECT_EQ(W(kAimed + kLeft), 1);
    }
  }
}

// ---- the hit handler ----------------------------------------------------------

class ChargerHitTest : public ChargerTest {
 protected:
  // Builds a mode 1 unit with known depths, course and speed, and a hit record that names player 0
  // as the killer. Each test sets the strength itself.
  explicit ChargerHitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ChargerTest(build) {
    SetMode(1);
    Init();
    SetW(kX, 80 * kPx);
    SetW(kY, 120 * kPx);
    SetW(kSpeed, 7);
    SetW(kDirection, 100);
    Poke<int32_t>(object_ + 168, 130);
    Poke<int32_t>(object_ + 184, 2);
    Poke<int32_t>(object_ + 172, 90);
    Poke<int32_t>(object_ + 188, 5);
    killer_ = PlayerRecord(0);
    // Each of these words holds its own offset, so a value copied from the record tells which word
    // it came from.
    for (uint32_t w = 160; w < 200; w += 4) Poke<uint32_t>(killer_ + w, w);
    hit_ = Alloc(32);
    Poke<uint32_t>(hit_ + 8, killer_);
    ClearCalls();
  }
  // The record holds the flags at 0, the damage at 4 and the killer at 8. The handler answers 0
  // when this hit destroys the unit and 1 otherwise.
  uint32_t Hit(int32_t damage, uint32_t flags = 0) {
    Poke<int32_t>(hit_ + 4, damage);
    Poke<uint32_t>(hit_, flags);
    return Call<uint32_t>(sym::TurningChargerEnemy_HitHandler, hit_, Box(0) + 24, object_);
  }

  uint32_t killer_ = 0, hit_ = 0;
};

TEST_F(ChargerHitTest, UnscoredContactsAndAnEmptyPoolAreIgnored) {
  struct Row {
    int32_t strength, damage;
    uint32_t flags, result;
    int32_t after;
  };
  // 640 less 639 leaves 1 and the unit lives; 1 less 1 reaches 0 and destroys it. Flag 0x400 makes
  // a contact count for nothing, and a unit already at 0 or below takes no more damage, so it
  // cannot be destroyed twice.
  const std::vector<Row> rows = {
      {640, 639, 0, 1, 1}, {1, 5, 0x400, 1, 1}, {1, 1, 0, 0, 0}, {0, 5, 0, 1, 0}, {-2, 5, 0, 1, -2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.strength << " less " << r.damage << " flags " << r.flags);
    ClearCalls();
    SetW(kStrength, r.strength);
    EXPECT_EQ(Hit(r.damage, r.flags), r.result);
    EXPECT_EQ(W(kStrength), r.after);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), r.result == 0 ? 1u : 0u);
  }
}

TEST_F(ChargerHitTest, ADestructionThrowsPiecesAndChipsInTheSeedsOrder) {
  struct Row {
    uint32_t seed;
    uint32_t chain_word;
  };
  for (const Row& r : {Row{0x11111111, 0}, Row{0x76543210, 3}, Row{0xFFFF0000, 0}}) {
    SCOPED_TRACE(r.seed);
    ClearCalls();
    effect_spawns_.clear();
    SetWord(sym::RandomSeed, r.seed);
    Poke<uint32_t>(killer_ + 20, r.chain_word);
    SetW(kStrength, 10);
    EXPECT_EQ(Hit(10), 0u);

    // The draws are repeated here in the handler's own order. Each takes the next step of the
    // seed, so two draws changing places would give both pieces other angles.
    uint32_t seed = r.seed;
    const auto big = static_cast<int32_t>(Draw(seed, 14));
    // Leaves a gap around the unit's course: big 6 gives -5 and big 7 gives 4. The first piece
    // therefore flies off by at least 16 units, at 80 or 116 for a course of 100.
    const int32_t k = big <= 6 ? big - 11 : big - 3;
    const auto spread5 = static_cast<int32_t>(Draw(seed, 64));
    const auto spread4 = static_cast<int32_t>(Draw(seed, 96));
    // The seed must stand exactly three steps on, so the chips and the last effect may not draw
    // from it.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed);

    EXPECT_EQ(WorkWord(kKillerWord), r.chain_word);
    EXPECT_EQ(WorkWord(kKiller), killer_);
    const auto sound = CallsOf(sym::PushSoundCommandB);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ((std::vector<uint64_t>{sound[0].r[0], sound[0].r[1], sound[0].r[2], sound[0].r[3]}),
              (std::vector<uint64_t>{5, 90, 40, 32}));
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].r[2], 3890u);

    // Effect depth d = 90 + 5 = 95 (+172 not negative).
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 3u);
    const auto courses = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(courses.size(), 3u);
    const uint32_t kinds[] = {0, 5, 4};
    const int32_t speeds[] = {7, 3, 24};
    // The last two spreads are centred on the unit's course by taking off half their range, 32 of
    // 64 and 48 of 96.
    const int32_t directions[] = {100 + 4 * k, 100 + spread5 - 32, 100 + spread4 - 48};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(pieces[i].kind, kinds[i]);
      EXPECT_EQ(pieces[i].depth, 95);
      EXPECT_EQ(pieces[i].x, 80 * kPx);
      EXPECT_EQ(pieces[i].y, 120 * kPx);
      // Pieces and courses are matched by order: each course must be set on the record spawned in
      // the same place.
      EXPECT_EQ(courses[i].r[0], pieces[i].record);
      EXPECT_EQ(static_cast<int32_t>(courses[i].r[1]), speeds[i]);
      EXPECT_EQ(static_cast<int32_t>(courses[i].r[2]), directions[i]);
    }
    EXPECT_EQ((std::vector<uint32_t>{Peek<uint32_t>(pieces[1].record + 140), Peek<uint32_t>(pieces[1].record + 100),
                                     Peek<uint32_t>(pieces[1].record + 112)}),
              (std::vector<uint32_t>{80, 2, 2}));
    EXPECT_EQ((std::vector<uint32_t>{Peek<uint32_t>(pieces[2].record + 140), Peek<uint32_t>(pieces[2].record + 100),
                                     Peek<uint32_t>(pieces[2].record + 112)}),
              (std::vector<uint32_t>{80, 2, 1}));
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), 1u);
    EXPECT_EQ(target[0].r[0], pieces[0].record);

    const auto chips = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(chips.size(), 3u);
    for (const EffectSpawn& s : chips) {
      EXPECT_EQ(s.kind, 0u);
      // The chips lie one below the pieces, 95 - 1 = 94.
      EXPECT_EQ(s.depth, 94);
      EXPECT_EQ(s.y, 120 * kPx);
    }
    EXPECT_EQ(chips[2].number_word, 94u);
    EXPECT_EQ(chips[2].kind_word, 0u);

    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    const auto effects = SpawnsOf(sym::SpawnEffect);
    // The effect at the end is left out when the killer's word at +20 is not 0, as in the second
    // row.
    ASSERT_EQ(effects.size(), r.chain_word == 0 ? 1u : 0u);
    if (!effects.empty()) {
      EXPECT_EQ(effects[0].kind, 0u);
      EXPECT_EQ(effects[0].depth, 140);
      EXPECT_EQ(effects[0].number_word, 140u);
      EXPECT_EQ(effects[0].x, 80 * kPx);
    }
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  }
}

TEST_F(ChargerHitTest, FullPoolsSkipThePiecesWordsButNotTheDraws) {
  spawners_full_ = true;
  // A hit without a killer must still destroy the unit; the word at +2328, copied from the killer
  // in other kills, is then 0.
  Poke<uint32_t>(hit_ + 8, 0);
  constexpr uint32_t kSeed = 5;
  SetWord(sym::RandomSeed, kSeed);
  SetW(kStrength, 1);
  EXPECT_EQ(Hit(1), 0u);
  // The handler draws all three numbers even though no piece could be spawned. Random play
  // afterwards thus does not depend on how full the pools were.
  EXPECT_EQ(WordAt(sym::RandomSeed), Steps(kSeed, 3));
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 3u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), 1u);
}

// ---- the release --------------------------------------------------------------

TEST_F(ChargerTest, TheReleaseQueuesTheEntryAt200AndDisarmsItWhenTheQueueIsFull) {
  struct Row {
    uint32_t queued;
    bool queues;
  };
  for (CodeSymbol release : kReleases) {
    // The queue holds 3000 entries: with 2999 queued the last place is still free, and with 3000
    // the entry is refused.
    for (const Row& r : {Row{0, true}, Row{2999, true}, Row{3000, false}}) {
      SCOPED_TRACE(testing::Message() << Addr(release) << " queued " << r.queued);
      // A new armed entry for each row, as a release disarms the one it is given and may clear its
      // handler.
      const uint32_t entry = NewHitArea(1);
      Poke<uint32_t>(entry + 8, 1);
      Poke<uint32_t>(entry + 32, 0x1234);
      SetWorkWord(kEntry, entry);
      SetWord(sym::HitRemovalCount, r.queued);
      Call(release, object_);
      EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
      // An entry the full queue refused calls no handler any more.
      EXPECT_EQ(Peek<uint32_t>(entry + 32), r.queues ? 0x1234u : 0u);
      EXPECT_EQ(WordAt(sym::HitRemovalCount), r.queues ? r.queued + 1 : r.queued);
      if (r.queues) {
        // The entry goes to the place given by the old count, which is raised afterwards.
        EXPECT_EQ(WordAt(sym::HitRemovalQueue, r.queued), entry);
      }
    }
  }
  // No entry, or no work area: nothing.
  SetWorkWord(kEntry, 0);
  // The last row left the count at 3000. From 0, an entry queued by mistake would show.
  SetWord(sym::HitRemovalCount, 0);
  Call(sym::ReleaseHitEntryMessageHandler, object_);
  // This word of the object points to the work area, so clearing it tests the release of a unit
  // that has none.
  Poke<uint32_t>(object_ + 2304, 0);
  Call(sym::ReleaseHitEntryMessageHandler, object_);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
}

// ---- the libraries ------------------------------------------------------------

class ChargerLibraryTest : public ChargerAttackTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // gtest sets the parameter before it builds the fixture, so the build can already be passed to
  // the base class here.
  ChargerLibraryTest() : ChargerAttackTest(*GetParam()) {}
  // Builds are told apart by address, so the parameters must point to the descriptors themselves
  // and not to copies.
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
  bool SideGuns() const { return GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild; }
};

TEST_P(ChargerLibraryTest, DrawsItsTwoSpritesByFacingSectorAndFrame) {
  // The sprites sit at other numbers in some libraries, and the whole block moves by one shift,
  // which holds for both sprites.
  const int32_t shift = SideGuns()                                                                 ? 19
                        : GetParam() == &kVostikRuzareraBuild || GetParam() == &kVostikNormalBuild ? -2
                                                                                                   : 0;
  SetMode(1);
  Init();
  Poke<int32_t>(object_ + 168, 130);
  Poke<int32_t>(object_ + 184, 1);
  SetW(kX, 60 * kPx);
  SetW(kY, 90 * kPx);
  SetWorkWord(kColour, 0xFF1010);
  SetW(kAnimFrame, 5);
  const uint32_t a = Addr(sym::TurningChargerSpriteAOffsets), b = Addr(sym::TurningChargerSpriteBOffsets);
  struct Row {
    uint32_t facing, h;
  };
  // The facing falls into 32 sectors of 16 units, each centred on its angle: the sector is (facing
  // + 8) / 16 within 32. So 504 to 7 is sector 0, 8 begins sector 1, 300 gives 308 / 16 = 19 and
  // 503 gives 31.
  for (const Row& r : {Row{504, 0}, Row{7, 0}, Row{8, 1}, Row{300, 19}, Row{503, 31}}) {
    SCOPED_TRACE(r.facing);
    drawn_.clear();
    SetWorkWord(kFacing, r.facing);
    // The offset tables hold two signed bytes, x then y, for an entry. Table A has one entry for a
    // sector, table B one for each of the 8 frames in it.
    Poke<int8_t>(a + 2 * r.h, -3);
    Poke<int8_t>(a + 2 * r.h + 1, 7);
    const uint32_t k = 5 + 8 * r.h;
    Poke<int8_t>(b + 2 * k, 4);
    Poke<int8_t>(b + 2 * k + 1, -6);
    Call(sym::TurningChargerEnemy_Draw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, static_cast<uint32_t>(14709 + shift) + r.h);
    // The first sprite is moved by (3, -88) on top of its table offset, which gives (60, 9). The
    // second has its table offset alone, which gives (64, 84).
    EXPECT_EQ(drawn_[0].x, (60 - 3 + 3) * kPx);
    EXPECT_EQ(drawn_[0].y, (90 + 7 - 88) * kPx);
    EXPECT_EQ(drawn_[0].layer, 130u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000);
    EXPECT_EQ(drawn_[1].id, static_cast<uint32_t>(14453 + shift) + k);
    EXPECT_EQ(drawn_[1].x, 64 * kPx);
    EXPECT_EQ(drawn_[1].y, 84 * kPx);
    EXPECT_EQ(drawn_[1].layer, 131u);
    EXPECT_EQ(Colour(drawn_[1]), 0xFF1010u);
  }
}

TEST_P(ChargerLibraryTest, TheCommonBuildFiresAsWithTheByteSetStraightFromThePool) {
  if (Base()) GTEST_SKIP() << "the base build's requests go through the firing routines";
  struct Row {
    const char* what;
    uint32_t mode, state;
    uint32_t no_fire;
    uint32_t kind;
    int32_t speed;
    uint16_t fan_count, fan_spacing, steps, increment;
    int16_t layer;
  };
  // The byte is 0 throughout: the common build does not read it.
  std::vector<Row> rows = {
      {"mode 0 approach", 0, 0, 0, 18, -8, 5, 24, 1, 0, 0},
      {"mode 0 approach, no-fire", 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"mode 1 aimed, no-fire", 1, 1, 1, 49, -10, 1, 0, 4, 4, 0},
      {"mode 1 charge", 1, 6, 0, 49, -12, 1, 0, 1, 0, 0},
      {"mode 2 approach", 2, 0, 0, 18, -20, 11, 12, 1, 0, 0},
  };
  // The side-gun libraries have their own mode 2. Its aimed burst is tested separately below, and
  // its charge uses another bullet, speed and layer.
  if (SideGuns()) {
    rows.push_back({"mode 2 charge", 2, 6, 0, 33, -4, 1, 0, 1, 0, 1});
  } else {
    rows.push_back({"mode 2 aimed", 2, 1, 0, 49, -10, 9, 16, 4, 4, 0});
    rows.push_back({"mode 2 charge", 2, 6, 0, 49, -12, 1, 0, 1, 0, 0});
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SetUp(r.mode, false);
    requests_.clear();
    // The timer holds back the approach of mode 0 but not the aimed burst of mode 1, which the
    // third row shows.
    SetWord(sym::NoFireTimer, r.no_fire);
    SetW(kState, static_cast<int32_t>(r.state));
    // All three bursts are made ready, so the state alone decides which one fires.
    SetW(kApproach + kLeft, 1);
    SetW(kAimed + kLeft, 1);
    SetW(kCharge + kLeft, 1);
    aim_ = 64;
    Frame(r.mode);
    EXPECT_EQ(Requests(), 0u);
    // Kind 0 marks a row that expects no bullet at all.
    if (r.kind == 0) {
      EXPECT_TRUE(requests_.empty());
      continue;
    }
    // A charge shot may take more than one bullet; only the first is checked.
    ASSERT_GE(requests_.size(), 1u);
    const auto alloc = CallsOf(sym::AllocBullet);
    EXPECT_EQ(alloc[0].r[0], r.kind);
    EXPECT_EQ(static_cast<int16_t>(alloc[0].r[3]), r.speed);
    const uint32_t q = requests_[0];
    // The first byte is 0 for a plain single bullet and 2 as soon as it has a fan or steps. The
    // words of either are read only when the row has one.
    EXPECT_EQ(Peek<uint8_t>(q), r.fan_count == 1 && r.steps == 1 ? 0u : 2u);
    if (r.fan_count != 1) {
      EXPECT_EQ(Peek<uint16_t>(q + 18), r.fan_count);
      EXPECT_EQ(Peek<uint16_t>(q + 20), r.fan_spacing);
    }
    if (r.steps != 1) {
      EXPECT_EQ(Peek<uint16_t>(q + 26), r.steps);
      EXPECT_EQ(Peek<uint16_t>(q + 28), r.increment);
    }
    EXPECT_EQ(Peek<int16_t>(q + 16), r.layer);
  }
  SetWord(sym::NoFireTimer, 0);

  // The mode-0 charge starts with bursts of three whatever the byte.
  SetUp(0, false);
  EXPECT_EQ(W(kCharge + kPerBurst), 3);
}

TEST_P(ChargerLibraryTest, TheSideGunMode2FiresFromBothSidesAndTheNose) {
  if (!SideGuns()) GTEST_SKIP() << "the shared mode 2";
  SetUp(2, true);
  SetWord(sym::NoFireTimer, 1);  // the aimed requests ignore it
  SetW(kState, 1);
  SetW(kAimed + kLeft, 1);
  SetW(kAimed + kPerBurst, 1);
  uint32_t aims = 0;
  // Replaces the fixture's double with one that answers 100, 120 and 140 in turn, so each angle
  // below shows which aim it came from. It holds a reference to a local, so it must not be called
  // after this test.
  RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this, &aims](PPCContext& c, uint8_t*) {
    aimed_from_.push_back({static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5)});
    c.r3 = 100 + 20 * aims++;  // the burst's aim, then each side point's
  });
  Frame(2);
  ASSERT_EQ(aimed_from_.size(), 3u);
  // Aim 100: the side offset is 256 (sin, cos) of 228.
  const int32_t sx = GameSine(228) * 256, sy = GameSine(356) * 256;
  EXPECT_EQ(aimed_from_[1].x, 100 * kPx + sx);
  EXPECT_EQ(aimed_from_[1].y, 200 * kPx + sy);
  EXPECT_EQ(aimed_from_[2].x, 100 * kPx - sx);
  EXPECT_EQ(aimed_from_[2].y, 200 * kPx - sy);
  struct Expected {
    uint32_t kind;
    int32_t x, y;
    uint32_t angle;
  };
  // Each side bullet flies along the aim taken from its own point, 120 and 140. The nose bullet
  // uses the last of these, 140, for its angle and its starting point, and not the burst's 100.
  const Expected expected[] = {
      {34, 100 * kPx + sx, 200 * kPx + sy, 120},
      {34, 100 * kPx - sx, 200 * kPx - sy, 140},
      {33, 100 * kPx + GameSine(140) * 256, 200 * kPx + GameSine(268) * 256, 140},
  };
  const auto alloc = CallsOf(sym::AllocBullet);
  ASSERT_EQ(alloc.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(alloc[i].r[0], expected[i].kind);
    EXPECT_EQ(static_cast<int32_t>(alloc[i].r[1]), expected[i].x);
    EXPECT_EQ(static_cast<int32_t>(alloc[i].r[2]), expected[i].y);
    EXPECT_EQ(static_cast<int16_t>(alloc[i].r[3]), -10);
    EXPECT_EQ(alloc[i].r[4], expected[i].angle);
    EXPECT_EQ(Peek<uint16_t>(requests_[i] + 26), 4u);
    EXPECT_EQ(Peek<uint16_t>(requests_[i] + 28), 4u);
  }
  SetWord(sym::NoFireTimer, 0);
}

TEST_P(ChargerLibraryTest, AKillKeepsTheLibrarysWordsAndLeavesItsEffect) {
  struct Row {
    const BuildDescriptor* build;
    uint32_t b, c, effect;
  };
  // b and c are the offsets of the killer's words that end up at +2328 and +2332 of the object;
  // they can be compared directly because each word of the killer holds its own offset. The
  // effect's depth differs between libraries as well.
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 164, 176, 140},   {&kSelaNormalBuild, 168, 184, 125},
      {&kTamoRuzareraBuild, 164, 176, 140},   {&kTamoNormalBuild, 164, 176, 140},
      {&kAmbrelRuzareraBuild, 184, 196, 125}, {&kAmbrelNormalBuild, 184, 196, 125},
      {&kVostikRuzareraBuild, 164, 176, 140}, {&kVostikNormalBuild, 164, 176, 140},
  };
  const Row& r = LibraryRow(rows, GetParam());
  SetMode(1);
  Init();
  const uint32_t killer = PlayerRecord(1);
  for (uint32_t w = 160; w < 200; w += 4) Poke<uint32_t>(killer + w, w);
  const uint32_t hit = Alloc(32);
  // The full strength of a mode 1 unit, so one hit destroys it.
  Poke<int32_t>(hit + 4, 768);
  Poke<uint32_t>(hit + 8, killer);
  ClearCalls();
  EXPECT_EQ(Call<uint32_t>(sym::TurningChargerEnemy_HitHandler, hit, Box(0) + 24, object_), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), r.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), r.c);
  const auto effects = SpawnsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].depth, static_cast<int32_t>(r.effect));
  EXPECT_EQ(effects[0].number_word, r.effect);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  // The first argument of the score call depends on the build: the hit record where the call is
  // the short one, the unit elsewhere.
  EXPECT_EQ(score[0].r[0], Build().short_kill_calls ? hit : object_);
}

TEST_P(ChargerLibraryTest, TheFrameRidesTheLibrarysLayerWords) {
  SetMode(1);
  Poke<int32_t>(object_ + 100, 3);  // layer 2
  Init();
  SetW(kX, 100 * kPx);
  SetW(kY, 100 * kPx);
  SetW(kSpeed, 0);
  // The word for layer 2 is at +8, two words into the table.
  SetGameWord(Build().layer_step_words + 8, 2 * kPx);
  SetGameWord(Build().layer_x_offsets + 8, 200 * kPx);  // x + 200 lies past the right edge
  SetW(kSeen, 1);
  ClearCalls();
  Call(sym::TurningChargerEnemy_Update, object_);
  // The unit is moved by the scroll before it is tested for leaving: 100 + 2 = 102, and 102 + 200
  // = 302 is past the 296 at which it goes.
  EXPECT_EQ(W(kX), 102 * kPx);
  EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  const uint32_t layers = Base() || GetParam() == &kSelaNormalBuild ? 208 : 204;
  EXPECT_EQ(Build().layer_step_words, layers);
  // The offsets follow the step words after 16 bytes, room for four layers.
  EXPECT_EQ(Build().layer_x_offsets, layers + 16);
}

// Runs each library test once for every build. A new build also needs a row in the kill test,
// which looks its expected words up by build.
INSTANTIATE_TEST_SUITE_P(Libraries, ChargerLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace turning_charger_test
}  // namespace orvane::module
