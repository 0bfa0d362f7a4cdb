// The common build's ring tower: its init by game mode in every library
// (the player-state byte never read, the box of the fourth character's
// modules), the attack phases, the rings of each mode as the bullets taken
// frame by frame, the line the main ring waits for, the no-fire word, a
// full pool, and the init's give-up without room. The common build's
// waypoint gunship: its init by mode and library, its bursts as the bullets
// taken frame by frame, the side bullets filled in place, the no-fire word,
// the height it fires from, a full pool; the first character's normal
// style's destruction of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace common_tower_gunship_test {

constexpr int32_t kPx = 0x10000;

// The work-area words.
constexpr uint32_t kX = 0, kY = 4, kStrength = 68, kMax = 72, kOwner = 76, kLock = 80, kTarget = 108, kUnfold = 112,
                   kPhase = 152, kAim = 184, kCountdown = 196, kInterval = 200, kFiring = 204,
                   kSecondCountdown = 212, kSecondInterval = 216, kAngle = 220, kStep = 224, kSecondAngle = 228,
                   kSecondStep = 232, kMode = 244;

constexpr uint32_t kAimAnswer = 0x77;

// A bullet taken: the frame, the pool's arguments and, as the frame left
// it, the entry's byte +0 and halfwords +16 to +28, and the template copied
// into it (owner, halfword +6, whether its other bytes were all 0).
struct Request {
  int frame;
  uint32_t kind;
  int32_t x, y, speed;
  uint32_t angle;
  uint32_t byte0;
  uint16_t half[7];
  bool copied;
  uint32_t owner, half6;
  bool rest_zero;
  uint32_t has_template = 0, direct_owner = 0;  // words +32 and +36 of the entry
};

class RingTowerCommonTest : public EnemyTest {
 protected:
  explicit RingTowerCommonTest(const BuildDescriptor& build = kSelaNormalBuild) : EnemyTest(build) {
    UseGameSineTable();
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = list_full_ ? 0 : NewHitArea(1);
      if (c.r3) Poke<uint32_t>(static_cast<uint32_t>(c.r3) + 24, 0x55);
    });
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) { c.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& c, uint8_t*) { c.r3 = kAimAnswer; });
    for (CodeSymbol s : {sym::EnlistObject, sym::ApplyLayerScroll, sym::FireEnemyBulletChecked}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      Taken t{frame_, 0, {}};
      for (uint64_t r : {c.r3, c.r4, c.r5, c.r6, c.r7}) t.args.push_back(static_cast<uint32_t>(r));
      if (!pool_full_) {
        t.entry = Alloc(108);
        std::memset(HostOf(t.entry), 0, 108);
      }
      taken_.push_back(t);
      c.r3 = t.entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      const auto entry = static_cast<uint32_t>(c.r3), shot = static_cast<uint32_t>(c.r4);
      bool rest_zero = Peek<uint16_t>(shot + 4) == 0;
      for (uint32_t k = 8; k < 72; ++k) rest_zero = rest_zero && Peek<uint8_t>(shot + k) == 0;
      copies_.push_back({entry, Peek<uint32_t>(shot), Peek<uint16_t>(shot + 6), rest_zero});
    });
    SetWord(sym::RandomSeed, kSeed);
    Poke<uint32_t>(object_ + 2300, game_block_);
  }

  void InitTower(uint32_t mode, bool state_byte) {
    SetMode(mode, state_byte);
    FreeHeaps();
    Poke<int32_t>(object_ + 100, 1);
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 300 * kPx);
    Poke<uint32_t>(object_ + 64, Addr(sym::RingTowerInit));
    Poke<uint32_t>(object_ + 72, 0);
    work_ = Init(sym::RingTowerInit);
  }

  // A tower of `mode` ready to fire on its next frame: at (x, y), the ring
  // countdowns at 0, the ring angles and steps as given.
  void ReadyTower(uint32_t mode, int32_t y, uint32_t angle, int32_t step, uint32_t second_angle = 0,
                  int32_t second_step = 0) {
    InitTower(mode, true);
    ASSERT_NE(work_, 0u);
    SetW(kX, 100 * kPx);
    SetW(kY, y);
    SetW(kPhase, 2);
    SetW(kCountdown, 0);
    SetW(kSecondCountdown, 0);
    SetWorkWord(kAngle, angle);
    SetW(kStep, step);
    SetWorkWord(kSecondAngle, second_angle);
    SetW(kSecondStep, second_step);
  }

  // Runs `frames` frames of the attack routine in the object's slot and
  // returns the bullets they took.
  std::vector<Request> RunFrames(int frames) {
    taken_.clear();
    copies_.clear();
    const uint32_t attack = Peek<uint32_t>(object_ + 72);
    for (frame_ = 0; frame_ < frames; ++frame_) {
      GuestContext g = Guest();
      g.Call(attack, object_);
    }
    std::vector<Request> out;
    for (const Taken& t : taken_) {
      Request r{t.frame, t.args[0], static_cast<int32_t>(t.args[1]), static_cast<int32_t>(t.args[2]),
                static_cast<int32_t>(t.args[3]), t.args[4], 0, {}, false, 0, 0, false};
      if (t.entry != 0) {
        r.byte0 = Peek<uint8_t>(t.entry);
        for (uint32_t k = 0; k < 7; ++k) r.half[k] = Peek<uint16_t>(t.entry + 16 + 2 * k);
        r.has_template = Peek<uint32_t>(t.entry + 32);
        r.direct_owner = Peek<uint32_t>(t.entry + 36);
      }
      for (const Copy& copy : copies_) {
        if (copy.entry == t.entry && t.entry != 0) {
          r.copied = true;
          r.owner = copy.owner;
          r.half6 = copy.half6;
          r.rest_zero = copy.rest_zero;
        }
      }
      out.push_back(r);
    }
    return out;
  }

  // The ring the tower should fire from its position: `shots` bullets from
  // `angle`, `spacing` apart, at radius 128 (the main ring, lifted half a
  // sine unit) or 256 (the second ring, 0x400000 lower).
  std::vector<Request> ExpectedRing(int frame, bool second, uint32_t kind, uint32_t shots, uint32_t angle,
                                    int32_t spacing, int32_t speed) {
    std::vector<Request> out;
    const int32_t x = W(kX), y = W(kY);
    uint32_t a = angle & 511;
    for (uint32_t i = 0; i < shots; ++i) {
      Request r{frame, kind, 0, 0, speed, a, 0, {}, !pool_full_, object_, 0, true};
      if (second) {
        r.x = x + GameSine(a) * 256;
        r.y = y + GameSine(a + 128) * 256 + 0x400000;
        r.half[0] = pool_full_ ? 0 : 1;
      } else {
        r.x = x + GameSine(a) * 128;
        r.y = y + (GameSine(a + 128) + 0x8000) * 128;
      }
      if (pool_full_) r = {frame, kind, r.x, r.y, speed, a, 0, {}, false, 0, 0, false};
      out.push_back(r);
      a = (a + static_cast<uint32_t>(spacing)) & 511;
    }
    return out;
  }

  static void ExpectRequests(const std::vector<Request>& got, const std::vector<Request>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      const Request &g = got[i], &w = want[i];
      EXPECT_EQ(g.frame, w.frame);
      EXPECT_EQ(g.kind, w.kind);
      EXPECT_EQ(g.x, w.x);
      EXPECT_EQ(g.y, w.y);
      EXPECT_EQ(g.speed, w.speed);
      EXPECT_EQ(g.angle, w.angle);
      EXPECT_EQ(g.byte0, w.byte0);
      for (uint32_t k = 0; k < 7; ++k) EXPECT_EQ(g.half[k], w.half[k]) << "halfword +" << 16 + 2 * k;
      EXPECT_EQ(g.copied, w.copied);
      EXPECT_EQ(g.owner, w.owner);
      EXPECT_EQ(g.half6, w.half6);
      EXPECT_EQ(g.rest_zero, w.rest_zero);
      EXPECT_EQ(g.has_template, w.has_template);
      EXPECT_EQ(g.direct_owner, w.direct_owner);
    }
  }

  struct Taken {
    int frame;
    uint32_t entry;
    std::vector<uint32_t> args;
  };
  struct Copy {
    uint32_t entry, owner, half6;
    bool rest_zero;
  };

  static constexpr uint32_t kSeed = 0x2468ACE;
  bool list_full_ = false, pool_full_ = false;
  int frame_ = 0;
  std::vector<Taken> taken_;
  std::vector<Copy> copies_;
};

// ---- [init] ----------------------------------------------------------------

// A row per library: the hit box side, whether the main ring waits for its
// line, and whether the library carries the common build's tower.
struct TowerRow {
  const BuildDescriptor* build;
  uint32_t box_side;
  bool waits_for_line;
  bool common;
};
const std::vector<TowerRow> kLibraryRows = {
    {&kSelaRuzareraBuild, 66, true, false}, {&kSelaNormalBuild, 66, true, true},
    {&kTamoRuzareraBuild, 66, true, true},  {&kTamoNormalBuild, 66, true, true},
    {&kAmbrelRuzareraBuild, 66, true, true}, {&kAmbrelNormalBuild, 66, true, true},
    {&kVostikRuzareraBuild, 58, false, true}, {&kVostikNormalBuild, 58, false, true},
};

class RingTowerCommonLibraryTest : public RingTowerCommonTest,
                                   public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  RingTowerCommonLibraryTest() : RingTowerCommonTest(*GetParam()) {}
  const TowerRow& Row() { return LibraryRow(kLibraryRows, GetParam()); }
};

// The common build sets the tower up as the base build does with the
// player-state byte set, whatever the byte holds, and keeps its inline
// draws and a few words beside them that the base build leaves 0; the base
// library still reads the byte.
TEST_P(RingTowerCommonLibraryTest, InitSetsUpByModeWithoutThePlayerStateByte) {
  struct ModeRow {
    uint32_t mode;
    int32_t interval, step, second_interval, second_step, strength;
    CodeSymbol attack;
  };
  const ModeRow modes[] = {
      {0, 4, 7, 0, 0, 17408, sym::RingTowerAttackMode0},
      {1, 5, 7, 8, 2, 19456, sym::RingTowerAttackMode1},
      {2, 3, 7, 8, 2, 19456, sym::RingTowerAttackMode2},
      {3, 0, 0, 0, 0, 0, sym::EnlistObject},
  };
  for (const ModeRow& m : modes) {
    for (const bool state : {true, false}) {
      SCOPED_TRACE(m.mode * 10 + state);
      SetWord(sym::RandomSeed, kSeed);
      Poke<uint32_t>(object_ + 4, 0x2C);
      InitTower(m.mode, state);
      ASSERT_NE(work_, 0u);
      // The four inline draws: the common build keeps an angle, the angle
      // plus 31 to 62, and two frames of 0 to 15; the base build none.
      uint32_t early = kSeed;
      const uint32_t drawn = Draw(early, 511), spread = Draw(early, 31);
      const uint32_t first_frame = Draw(early, 15), second_frame = Draw(early, 15);
      const bool kept = Row().common;
      EXPECT_EQ(WorkWord(100), kept ? drawn : 0u);
      EXPECT_EQ(WorkWord(104), kept ? drawn + spread + 31 : 0u);
      const uint32_t cycle[] = {2, 2, first_frame, 4, 4, second_frame};
      for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(WorkWord(28 + 4 * k), kept ? cycle[k] : 0u) << k;
      EXPECT_EQ(WorkWord(96), kept ? 0x2Cu : 0u);
      EXPECT_EQ(W(208), kept && m.mode < 3 ? 400 : 0);
      uint32_t seed = Steps(kSeed, 4);
      uint32_t angle = 0, second_angle = 0;
      bool negated = false;
      if (m.mode < 3) {
        angle = Draw(seed, 511);
        negated = Draw(seed, 1) != 0;
        if (m.mode > 0) second_angle = Draw(seed, 511);
      }
      const bool held = !Row().common && !state;
      const int32_t strength = held && m.mode < 3 ? m.strength - 2500 : m.strength;
      const int32_t step = held && m.mode == 2 ? 9 : m.step;
      const int32_t second_step = held && m.mode == 2 ? 4 : m.second_step;
      EXPECT_EQ(WordAt(sym::RandomSeed), seed);
      EXPECT_EQ(WorkWord(kMode), m.mode);
      EXPECT_EQ(W(kInterval), m.interval);
      EXPECT_EQ(W(kCountdown), m.interval);
      EXPECT_EQ(W(kFiring), m.mode < 3 ? 400 : 0);
      EXPECT_EQ(WorkWord(kAngle), angle);
      EXPECT_EQ(W(kStep), negated ? -step : step);
      EXPECT_EQ(W(kSecondInterval), m.second_interval);
      EXPECT_EQ(WorkWord(kSecondAngle), second_angle);
      EXPECT_EQ(W(kSecondStep), negated ? second_step : -second_step);
      EXPECT_EQ(W(kStrength), strength);
      EXPECT_EQ(W(kMax), strength);
      EXPECT_EQ(WorkWord(kLock), 1u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 72), m.mode < 3 ? Addr(m.attack) : 0u);
    }
  }
  const uint32_t entry = WorkWord(kTarget);
  const uint32_t box = Peek<uint32_t>(entry + 28);
  EXPECT_EQ(WorkWord(kOwner), object_);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::Batch5EnemyKBehaviour));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(box + 32), Row().box_side);
  EXPECT_EQ(Peek<uint32_t>(box + 36), Row().box_side);
  EXPECT_EQ(Peek<uint32_t>(box + 40), 64u);
  EXPECT_EQ(Peek<uint32_t>(box + 44), 16u);
  EXPECT_EQ(Peek<uint32_t>(box + 60), work_);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0x55u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Batch5EnemyKUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::Batch5EnemyKDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::Batch5EnemyKMessageHandler));
  EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::Batch5EnemyKAnimEvent));
}

// The main ring waits until y + 0x400000 reaches the mode's line, except in
// the fourth character's modules; the countdown reloads either way, and the
// ring's angle turns only when it fires.
TEST_P(RingTowerCommonLibraryTest, MainRingWaitsForItsLineByLibrary) {
  if (!Row().common) GTEST_SKIP() << "the base library's rings are its own";
  struct ModeRow {
    uint32_t mode;
    int32_t line;
    uint32_t kind, shots;
    int32_t spacing, speed;
  };
  for (const ModeRow m : {ModeRow{0, 0xA00000, 46, 5, 102, -3}, ModeRow{1, 0x900000, 59, 12, 42, -8},
                          ModeRow{2, 0x700000, 59, 16, 32, -8}}) {
    for (const int32_t below : {1, 0}) {
      SCOPED_TRACE(m.mode * 10 + below);
      ReadyTower(m.mode, m.line - 0x400000 - below, 40, 7);
      SetWorkWord(kSecondCountdown, 100);  // the second ring out of the way
      const bool fires = below == 0 || !Row().waits_for_line;
      const std::vector<Request> got = RunFrames(1);
      ExpectRequests(got, fires ? ExpectedRing(0, false, m.kind, m.shots, 40, m.spacing, m.speed)
                                : std::vector<Request>{});
      EXPECT_EQ(W(kCountdown), W(kInterval));
      EXPECT_EQ(WorkWord(kAngle), fires ? 47u : 40u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, RingTowerCommonLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

// Without a work area or a hit entry the tower gives up its init and leaves
// at once: nothing installed, no script started.
TEST_F(RingTowerCommonTest, InitWithoutRoomLeavesAtOnce) {
  for (const bool heap_full : {true, false}) {
    SCOPED_TRACE(heap_full);
    FreeHeaps();
    if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    list_full_ = !heap_full;
    const size_t enlisted = CallsOf(sym::EnlistObject).size();
    Poke<uint32_t>(object_ + 64, Addr(sym::RingTowerInit));
    Poke<uint32_t>(object_ + 72, 0);
    Poke<uint32_t>(object_ + 76, 0);
    Call(sym::Batch5EnemyKInit, object_);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), enlisted + 1);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::RingTowerInit));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), 0u);
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
    if (!heap_full) {
      const uint32_t work = Peek<uint32_t>(object_ + 2304);
      EXPECT_EQ(Peek<uint32_t>(work + kTarget), 0u);
    }
  }
}

// ---- [attacks] -------------------------------------------------------------

// The phases: unfold on the first frame, aim once unfolded, then fire; the
// lock falls at the mode's line; mode 0 raises the two load counters on
// every frame whatever its phase.
TEST_F(RingTowerCommonTest, AttackUnfoldsAimsAndUnlocks) {
  struct Row {
    uint32_t mode;
    int32_t unlock_y;
  };
  for (const Row r : {Row{0, 0x1180000}, Row{1, 0xF00000}, Row{2, 0xF00000}}) {
    SCOPED_TRACE(r.mode);
    InitTower(r.mode, false);
    const size_t aimed = CallsOf(sym::AimAtTargetPlayer).size();
    SetWord(sym::ChainModeCounter, 5);
    SetWord(sym::ArrivalMarkerCounter, 0xFFFFFFFF);
    SetW(kY, r.unlock_y + 1);
    EXPECT_TRUE(RunFrames(1).empty());
    EXPECT_EQ(W(kPhase), 1);
    EXPECT_EQ(W(kUnfold), 1);
    EXPECT_EQ(WorkWord(kLock), 1u);

    SetW(kUnfold, 2);
    RunFrames(2);
    EXPECT_EQ(W(kPhase), 1);
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), aimed);

    SetW(kUnfold, 3);
    SetW(kY, r.unlock_y);
    RunFrames(1);
    EXPECT_EQ(W(kPhase), 2);
    EXPECT_EQ(WorkWord(kAim), kAimAnswer);
    EXPECT_EQ(WorkWord(kLock), 0u);
    const auto aims = CallsOf(sym::AimAtTargetPlayer);
    ASSERT_EQ(aims.size(), aimed + 1);
    EXPECT_EQ(static_cast<uint32_t>(aims.back().r[0]), object_);
    EXPECT_EQ(static_cast<int32_t>(aims.back().r[2]), r.unlock_y);

    const uint32_t rise = r.mode == 0 ? 4000 : 0;
    EXPECT_EQ(WordAt(sym::ChainModeCounter), 5 + rise);
    EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), 0xFFFFFFFF + rise);
  }
}

// Each mode's rings frame by frame: the main ring every interval + 1 frames
// with its angle turning by the step, mode 2's second ring every 9 frames
// its angle stepping the other way round the ring; the firing word 0 stops
// both.
TEST_F(RingTowerCommonTest, RingsFrameByFrame) {
  // Mode 0: five shots 102 apart, the angles reduced to the circle.
  ReadyTower(0, 0x1000000, 500, -7);
  std::vector<Request> want = ExpectedRing(0, false, 46, 5, 500, 102, -3);
  for (const Request& r : ExpectedRing(5, false, 46, 5, 493, 102, -3)) want.push_back(r);
  ExpectRequests(RunFrames(6), want);
  EXPECT_EQ(WorkWord(kAngle), 486u);

  // Mode 1: twelve shots 42 apart.
  ReadyTower(1, 0x1000000, 10, 7);
  SetWorkWord(kSecondCountdown, 0);
  ExpectRequests(RunFrames(1), ExpectedRing(0, false, 59, 12, 10, 42, -8));

  // Mode 2: the main ring every 4 frames, the second ring every 9.
  ReadyTower(2, 0x1000000, 0, 7, 300, -2);
  want.clear();
  for (const int frame : {0, 4, 8, 9}) {
    if (frame != 9) {
      for (const Request& r : ExpectedRing(frame, false, 59, 16, 7 * (frame / 4), 32, -8)) want.push_back(r);
    }
    if (frame == 0 || frame == 9) {
      for (const Request& r : ExpectedRing(frame, true, 50, 16, frame == 0 ? 300 : 298, -32, -16)) want.push_back(r);
    }
  }
  ExpectRequests(RunFrames(10), want);
  EXPECT_EQ(WorkWord(kSecondAngle), 296u);

  SetW(kFiring, 0);
  SetW(kCountdown, 0);
  SetW(kSecondCountdown, 0);
  EXPECT_TRUE(RunFrames(3).empty());
  EXPECT_EQ(W(kCountdown), 0);
}

// Mode 2's second ring fires while the main ring waits below its line.
TEST_F(RingTowerCommonTest, SecondRingFiresWhileTheMainRingWaits) {
  ReadyTower(2, 0x100000, 64, 7, 128, 2);
  ExpectRequests(RunFrames(1), ExpectedRing(0, true, 50, 16, 128, -32, -16));
  EXPECT_EQ(WorkWord(kAngle), 64u);
  EXPECT_EQ(WorkWord(kSecondAngle), 130u);
  EXPECT_EQ(W(kSecondCountdown), 8);
}

// The no-fire word holds back whole rings and a full pool single bullets:
// the countdowns and angles go on as when firing; a bullet the pool refused
// gets no template and no second-ring word.
TEST_F(RingTowerCommonTest, NoFireWordAndFullPool) {
  for (const bool no_fire : {true, false}) {
    SCOPED_TRACE(no_fire);
    ReadyTower(2, 0x1000000, 20, -7, 40, 2);
    SetWord(sym::NoFireTimer, no_fire ? 30 : 0);
    pool_full_ = !no_fire;
    std::vector<Request> want;
    if (!no_fire) {
      want = ExpectedRing(0, false, 59, 16, 20, 32, -8);
      for (const Request& r : ExpectedRing(0, true, 50, 16, 40, -32, -16)) want.push_back(r);
    }
    ExpectRequests(RunFrames(1), want);
    EXPECT_TRUE(copies_.empty());
    EXPECT_EQ(WorkWord(kAngle), 13u);
    EXPECT_EQ(WorkWord(kSecondAngle), 42u);
    EXPECT_EQ(W(kCountdown), 3);
    EXPECT_EQ(W(kSecondCountdown), 8);
  }
  SetWord(sym::NoFireTimer, 0);
  pool_full_ = false;
}

// The common build's attacks never go through the checked firing routine.
TEST_F(RingTowerCommonTest, TakesItsBulletsItself) {
  ReadyTower(0, 0x1000000, 0, 7);
  SetMode(0, false);
  EXPECT_EQ(RunFrames(1).size(), 5u);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
}

// ---- [waypoint gunship] ----------------------------------------------------

namespace gunship {
constexpr uint32_t kX = 4, kY = 8, kStrength = 20, kMax = 24, kShotSpeed = 92, kRight = 96, kLeft = 100,
                   kPause = 104, kPausePeriod = 108, kShotCountdown = 112, kShotPeriod = 116, kShotsLeft = 120,
                   kShotsPerBurst = 124, kEntry = 188;
}  // namespace gunship

class WaypointCommonTest : public RingTowerCommonTest {
 protected:
  explicit WaypointCommonTest(const BuildDescriptor& build = kSelaNormalBuild) : RingTowerCommonTest(build) {
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
      boxes_ = static_cast<uint32_t>(c.r3);
      c.r3 = NewHitArea(boxes_);
    });
    RegisterRoutine(ThisImage(), sym::AddObjectEmitter, [](PPCContext& c, uint8_t*) { c.r3 = 7; });
    // The right gun's aim and the left gun's, told apart by the gun's x.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) {
      c.r3 = static_cast<int32_t>(c.r4) > W(gunship::kX) ? aim_right_ : aim_left_;
    });
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 150 * kPx);
    Poke<int32_t>(object_ + 100, 1);
  }

  void InitGunship(uint32_t mode, bool state_byte) {
    SetMode(mode, state_byte);
    FreeHeaps();
    Poke<uint32_t>(object_ + 72, 0);
    work_ = Init(sym::WaypointGunshipInit);
  }
  // A gunship of `mode` at the first shot of a burst on its next frame.
  void ReadyGunship(uint32_t mode, int32_t y) {
    InitGunship(mode, true);
    ASSERT_NE(work_, 0u);
    SetW(gunship::kX, 100 * kPx);
    SetW(gunship::kY, y);
    SetW(gunship::kShotsLeft, W(gunship::kShotsPerBurst));
    SetW(gunship::kShotCountdown, 0);
  }
  // A bullet of a burst: from gun x at the guns' height.
  Request Shot(int frame, uint32_t kind, int32_t dx, int32_t speed, uint32_t angle, bool side = false) {
    Request r{frame, kind, 100 * kPx + dx, W(gunship::kY) - 0x100000, speed, angle, 0, {}, true, object_, 0, true};
    if (side) {
      r.copied = false;
      r.owner = 0;
      r.rest_zero = false;
      r.byte0 = 2;
      r.half[5] = 2;
      r.half[6] = static_cast<uint16_t>(-14);
      r.has_template = 1;
      r.direct_owner = object_;
    }
    return r;
  }

  uint32_t boxes_ = 0;
  uint32_t aim_right_ = 200, aim_left_ = 260;
};

class WaypointCommonLibraryTest : public WaypointCommonTest,
                                  public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  WaypointCommonLibraryTest() : WaypointCommonTest(*GetParam()) {}
};

// The common build sets the gunship up as the base build does with the
// player-state byte set, but with five shots a burst in mode 2, whatever the
// byte holds, and with six preset words the base build leaves 0; the third
// character's has one box. The base library still reads the byte.
TEST_P(WaypointCommonLibraryTest, InitSetsUpByModeWithoutThePlayerStateByte) {
  const bool common = GetParam() != &kSelaRuzareraBuild;
  const bool one_box = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  SetWord(sym::DifficultyLevel, 80);  // mode 0's pause: 64 - 10
  struct ModeRow {
    uint32_t mode;
    int32_t pause_period, shots, shots_held;
    CodeSymbol attack;
  };
  for (const ModeRow m : {ModeRow{0, 54, 4, 2, sym::WaypointGunshipFireMode0},
                          ModeRow{1, 48, 6, 4, sym::WaypointGunshipFireMode1},
                          ModeRow{2, 48, 5, 1, sym::WaypointGunshipFireMode2},
                          ModeRow{3, 0, 0, 0, sym::WaypointGunshipFireMode0}}) {
    for (const bool state : {true, false}) {
      SCOPED_TRACE(m.mode * 10 + state);
      InitGunship(m.mode, state);
      ASSERT_NE(work_, 0u);
      const bool held = !common && !state && m.mode < 3;
      const int32_t shots = !common && m.mode == 2 && state ? 2 : held ? m.shots_held : m.shots;
      EXPECT_EQ(W(gunship::kShotsPerBurst), shots);
      EXPECT_EQ(W(gunship::kPausePeriod), held && m.mode == 0 ? m.pause_period + 5 : m.pause_period);
      EXPECT_EQ(W(gunship::kPause), m.mode < 3 ? 40 : 0);
      EXPECT_EQ(W(gunship::kShotPeriod), m.mode < 3 ? 2 : 0);
      EXPECT_EQ(W(gunship::kStrength), m.mode < 3 ? (held ? 1598 : 2048) : 0);
      EXPECT_EQ(W(gunship::kMax), W(gunship::kStrength));
      EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(m.attack));
      const int32_t presets[] = {0, 3, 0, 61, 2, 7};
      for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(W(140 + 4 * k), common ? presets[k] : 0) << k;
      EXPECT_EQ(boxes_, common && one_box ? 1u : 2u);
      const uint32_t entry = WorkWord(gunship::kEntry);
      EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::WaypointGunshipOnHit));
      EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::WaypointGunshipDraw));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, WaypointCommonLibraryTest, testing::ValuesIn(AllBuilds()), BuildName);

// Without a work area or a hit entry the gunship gives up its init and
// leaves at once.
TEST_F(WaypointCommonTest, InitWithoutRoomLeavesAtOnce) {
  for (const bool heap_full : {true, false}) {
    SCOPED_TRACE(heap_full);
    FreeHeaps();
    if (heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [heap_full, this](PPCContext& c, uint8_t*) {
      c.r3 = heap_full ? NewHitArea(static_cast<uint32_t>(c.r3)) : 0;
    });
    const size_t enlisted = CallsOf(sym::EnlistObject).size();
    Poke<uint32_t>(object_ + 64, 0x1111);
    Poke<uint32_t>(object_ + 72, 0);
    Call(sym::WaypointGunshipInit, object_);
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), enlisted + 1);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1111u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
  }
}

// Each mode's burst frame by frame: a shot every 3 frames, the speed rising
// by the mode's step, both guns turning toward the right gun's aim by 2
// units a shot; after the burst the pause.
TEST_F(WaypointCommonTest, BurstsFrameByFrame) {
  SetWord(sym::ChainModeCounter, 1);
  SetWord(sym::ArrivalMarkerCounter, 2);
  ReadyGunship(0, 200 * kPx);
  const std::vector<Request> mode0 = {
      Shot(0, 58, 0xA0000, 4, 200), Shot(0, 58, -0xA0000, 4, 258),
      Shot(3, 58, 0xA0000, 7, 200), Shot(3, 58, -0xA0000, 7, 256),
  };
  ExpectRequests(RunFrames(4), mode0);
  EXPECT_EQ(W(gunship::kShotSpeed), 10);
  EXPECT_EQ(W(gunship::kShotsLeft), 2);
  EXPECT_EQ(WordAt(sym::ChainModeCounter), 1u + 4 * 250);
  EXPECT_EQ(WordAt(sym::ArrivalMarkerCounter), 2u + 4 * 200);

  ReadyGunship(1, 200 * kPx);
  ExpectRequests(RunFrames(1), {Shot(0, 15, 0xA0000, -3, 200), Shot(0, 15, -0xA0000, -3, 258),
                                Shot(0, 18, 0, 5, 200)});
  EXPECT_EQ(W(gunship::kShotSpeed), 7);

  ReadyGunship(2, 200 * kPx);
  ExpectRequests(RunFrames(1), {Shot(0, 15, 0xA0000, -1, 194, true), Shot(0, 15, -0xA0000, -1, 264, true),
                                Shot(0, 18, 0, 5, 200)});

  // The last shot of a burst, then the pause: a new burst after pause + 1
  // frames.
  ReadyGunship(1, 200 * kPx);
  SetW(gunship::kShotsLeft, 1);
  SetW(gunship::kPause, 2);
  EXPECT_EQ(RunFrames(1).size(), 3u);
  EXPECT_EQ(W(gunship::kShotsLeft), 0);
  EXPECT_TRUE(RunFrames(3).empty());
  EXPECT_EQ(W(gunship::kShotsLeft), 6);
  EXPECT_EQ(W(gunship::kPause), 48);
}

// At or above the firing height the shots are used up without aim or
// bullets; the no-fire word holds back only the plain bullets, and a full
// pool leaves every bullet unfilled.
TEST_F(WaypointCommonTest, HeightNoFireWordAndFullPool) {
  ReadyGunship(2, 0x700000);
  EXPECT_TRUE(RunFrames(1).empty());
  EXPECT_TRUE(CallsOf(sym::AimAtTargetPlayer).empty());
  EXPECT_EQ(W(gunship::kShotsLeft), 4);
  EXPECT_EQ(W(gunship::kShotCountdown), 2);

  ReadyGunship(2, 200 * kPx);
  SetWord(sym::NoFireTimer, 9);
  ExpectRequests(RunFrames(1), {Shot(0, 15, 0xA0000, -1, 194, true), Shot(0, 15, -0xA0000, -1, 264, true)});
  SetWord(sym::NoFireTimer, 0);

  ReadyGunship(2, 200 * kPx);
  pool_full_ = true;
  const std::vector<Request> got = RunFrames(1);
  ASSERT_EQ(got.size(), 3u);
  for (const Request& r : got) EXPECT_FALSE(r.copied);
  EXPECT_TRUE(copies_.empty());
  pool_full_ = false;
}

// The first character's normal style's destruction of the gunship.
class WaypointHitCommonTest : public WaypointCommonTest {
 protected:
  WaypointHitCommonTest() {
    for (CodeSymbol s : {sym::PushSoundCommandC, sym::SetVelocityFromAngle, sym::FragmentLinkCommon,
                         sym::AwardKillScore, sym::SpawnEffect}) {
      RegisterRoutine(ThisImage(), s);
    }
    RegisterRoutine(ThisImage(), sym::ObjectCommonStep, [this](PPCContext& c, uint8_t*) {
      debris_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), WordAt(sym::CreationWords, 0),
                         WordAt(sym::CreationWords, 2)});
      c.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::ObjectHitTest, [this](PPCContext& c, uint8_t*) {
      uint32_t record = 0;
      if (!spawner_full_) {
        record = Alloc(192);
        std::memset(HostOf(record), 0, 192);
        Poke<int32_t>(record + 112, -99);
      }
      fragments_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), WordAt(sym::CreationWords, 0),
                            WordAt(sym::CreationWords, 2), record});
      c.r3 = record;
    });
    InitGunship(1, true);
    SetW(gunship::kX, 100 * kPx);
    SetW(gunship::kY, 150 * kPx);
    Poke<int32_t>(object_ + 168, 136);
    Poke<int32_t>(object_ + 184, 4);
    attacker_ = Alloc(256);
    Poke<uint32_t>(attacker_ + 20, 3);
    Poke<uint32_t>(attacker_ + 168, 0x1111);
    Poke<uint32_t>(attacker_ + 184, 0x2222);
  }
  uint32_t Hit(int32_t damage, uint32_t attacker) {
    const uint32_t hit = Alloc(32);
    std::memset(HostOf(hit), 0, 32);
    Poke<int32_t>(hit + 4, damage);
    Poke<uint32_t>(hit + 8, attacker);
    return hit;
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::Batch6EnemyCBehaviour, hit, 0u, work_); }

  struct Spawned {
    uint32_t kind, id, x, y, record = 0;
  };
  std::vector<Spawned> debris_, fragments_;
  bool spawner_full_ = false;
  uint32_t attacker_ = 0;
};

TEST_F(WaypointHitCommonTest, HitsBelowTheEndOrWhileImmuneChangeNothingElse) {
  SetW(180, 1);  // the immunity word
  OnHit(Hit(5000, attacker_));
  EXPECT_EQ(W(gunship::kStrength), 2048);
  SetW(180, 0);
  OnHit(Hit(2047, attacker_));
  EXPECT_EQ(W(gunship::kStrength), 1);
  EXPECT_TRUE(debris_.empty());
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
}

// The killing hit: attribution, sound, four debris objects, six fragments
// linked to the attacker, the score, the entry switched off, no explosion
// with a chain, the removal; without an attacker and with the spawner full
// the fragments are still linked (to nothing), get no course, and the
// explosion 125 comes.
TEST_F(WaypointHitCommonTest, DestructionByAttacker) {
  for (const bool with_attacker : {true, false}) {
    SCOPED_TRACE(with_attacker);
    debris_.clear();
    fragments_.clear();
    spawner_full_ = !with_attacker;
    SetW(gunship::kStrength, 10);
    const uint32_t attacker = with_attacker ? attacker_ : 0;
    const uint32_t hit = Hit(10, attacker);
    const size_t links = CallsOf(sym::FragmentLinkCommon).size(), courses = CallsOf(sym::SetVelocityFromAngle).size();
    const size_t effects = CallsOf(sym::SpawnEffect).size(), enlisted = CallsOf(sym::EnlistObject).size();
    OnHit(hit);

    EXPECT_EQ(WorkWord(192), with_attacker ? 3u : 0u);
    EXPECT_EQ(WorkWord(196), attacker);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), with_attacker ? 0x1111u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), with_attacker ? 0x2222u : 0u);

    ASSERT_EQ(debris_.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(debris_[k].id, k < 2 ? 141u : 131u);
      EXPECT_TRUE(k < 2 ? (debris_[k].kind == 8 || debris_[k].kind == 9) : debris_[k].kind == 8);
      EXPECT_EQ(debris_[k].x, static_cast<uint32_t>(100 * kPx));
      EXPECT_EQ(debris_[k].y, static_cast<uint32_t>(150 * kPx));
    }
    struct Fragment {
      uint32_t kind, id;
      int32_t dx, dy, delay, alpha, flags;
    };
    const Fragment want[] = {{4, 128, 0x100000, -0x140000, 6, 192, 2}, {5, 128, -0x100000, -0x120000, 6, 192, 2},
                             {5, 129, 0x120000, -0x2C0000, 3, 176, 2}, {2, 129, 0x200000, -0x40000, 3, 160, 2},
                             {2, 129, -0x200000, -0x200000, -99, 128, 2}, {6, 130, 0, -0x80000, -99, 192, 10}};
    ASSERT_EQ(fragments_.size(), 6u);
    for (size_t k = 0; k < 6; ++k) {
      SCOPED_TRACE(k);
      const Spawned& f = fragments_[k];
      EXPECT_EQ(f.kind, want[k].kind);
      EXPECT_EQ(f.id, want[k].id);
      EXPECT_EQ(static_cast<int32_t>(f.x), 100 * kPx + want[k].dx);
      EXPECT_EQ(static_cast<int32_t>(f.y), 150 * kPx + want[k].dy);
      if (f.record) {
        EXPECT_EQ(Peek<int32_t>(f.record + 112), want[k].delay);
        EXPECT_EQ(Peek<int32_t>(f.record + 140), want[k].alpha);
        EXPECT_EQ(Peek<int32_t>(f.record + 100), want[k].flags);
      }
    }
    EXPECT_EQ(WordAt(sym::CreationWords, 3), with_attacker ? 130u : 125u);
    EXPECT_EQ(WordAt(sym::CreationWords, 4), with_attacker ? 6u : 0u);

    const auto link = CallsOf(sym::FragmentLinkCommon);
    ASSERT_EQ(link.size(), links + 6);
    EXPECT_EQ(static_cast<uint32_t>(link.back().r[0]), fragments_.back().record);
    EXPECT_EQ(static_cast<uint32_t>(link.back().r[1]), with_attacker ? 3u : 0u);
    EXPECT_EQ(static_cast<uint32_t>(link.back().r[2]), attacker);
    EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), courses + (with_attacker ? 5 : 0));

    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_FALSE(score.empty());
    EXPECT_EQ(static_cast<uint32_t>(score.back().r[0]), hit);
    EXPECT_EQ(static_cast<uint32_t>(score.back().r[1]), 5360u);
    EXPECT_EQ(Peek<uint32_t>(WorkWord(gunship::kEntry) + 8), 0u);
    const auto effect = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effect.size(), effects + (with_attacker ? 0 : 1));
    if (!with_attacker) {
      EXPECT_EQ(static_cast<uint32_t>(effect.back().r[0]), 0u);
      EXPECT_EQ(static_cast<uint32_t>(effect.back().r[1]), 125u);
    }
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), enlisted + 1);
    Poke<uint32_t>(WorkWord(gunship::kEntry) + 8, 1);
  }
}

}  // namespace common_tower_gunship_test
}  // namespace orvane::module
