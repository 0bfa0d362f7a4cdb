// The escort drone: its init by game mode and player-state byte, the link to
// its turret (let go when the turret is no longer the object it was made
// for), the approach, hover and leave states, the visible area, the three
// firing routines, the draw, the fatal hit with its debris, the release at
// both its addresses, a row per library where the libraries differ, and the
// mends: a full heap or hit list leaves the drone enlisted with nothing
// installed, and a slot number past the side records reads an empty record.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/giant_drone_fixture.h"

namespace orvane::module::escort_drone_tests {
namespace {

constexpr int32_t kPx = 0x10000;

// Object record words.
constexpr uint32_t kClassWord = 12, kSpawnX = 32, kSpawnY = 36, kUpdate = 64, kDraw = 68, kSecond = 72, kEvent = 76,
                   kRelease = 84, kLayerNumber = 100, kSlotWord = 132, kParentWord = 136, kDepth = 168, kDepthB = 172,
                   kDepthBase = 184, kDepthBaseB = 188, kLastHitB = 2328, kLastHitA = 2332;

// The drone's work area.
constexpr uint32_t kParentWork = 0, kParent = 4, kDetached = 8, kOwner = 12, kX = 16, kY = 20, kSlotX = 24,
                   kWanderX = 32, kWanderY = 36, kState = 40, kSpeed = 44, kApproachAngle = 52, kHeading = 56,
                   kWanderHeading = 60, kWanderSpeed = 64, kWanderCountdown = 68, kWandering = 72, kFrameCountdown = 76,
                   kFrameReload = 80, kFrame = 84, kFireCountdown = 88, kStrength = 108, kMaxStrength = 116,
                   kTint = 120, kHitCount = 124, kSeen = 128, kLayer = 132, kSlot = 136, kHitTarget = 140, kGlow = 144,
                   kMode = 148, kKillerWord = 152, kKiller = 156;

// The turret's work words the drone reads.
constexpr uint32_t kParentState = 176, kParentAttackerTag = 184;

class DroneTest : public LeavingUnitTest {
 protected:
  explicit DroneTest(const BuildDescriptor& build = kSelaRuzareraBuild) : LeavingUnitTest(build) {
    SetWord(sym::RandomSeed, kSeed);
    parent_ = object_ + 2336;
    parent_work_ = Alloc(200);
    Poke<uint32_t>(parent_, 1);
    Poke<uint32_t>(parent_ + 2304, parent_work_);
    Poke<int32_t>(object_ + kSpawnX, 100 * kPx);
    Poke<int32_t>(object_ + kSpawnY, 20 * kPx);
    Poke<int32_t>(object_ + kLayerNumber, 2);
    Poke<uint32_t>(object_ + kSlotWord, 3);
    Poke<uint32_t>(object_ + kParentWord, parent_);
    Poke<uint32_t>(object_ + kClassWord, 1);
    Poke<int32_t>(object_ + kDepthB, -1);
    Poke<int32_t>(object_ + kDepthBase, 4);
    Poke<uint32_t>(object_ + 2300, game_block_);
    SetSlot(3, 160 * kPx, 120 * kPx, 0, 0);

    Log(sym::AimAtTargetPlayer, 3, [this] { return aim_; });
    Log(sym::IsInActiveArea, 2, [this] { return in_area_ ? 1u : 0u; });
    Log(sym::FireEnemyBulletChecked, 7);
    Log(sym::FireEnemyBulletVariant5, 9);
    Log(sym::ApplyLayerScroll, 4);
    Log(sym::SetObjectTarget, 6);
    Log(sym::SetObjectTargetTwoWords, 3);
    Log(sym::AwardKillScore, 3);
    Log(sym::PushSoundCommandB, 4);
  }

  static constexpr uint32_t kSeed = 0x2468ACE1;

  void SetSlot(uint32_t slot, int32_t x, int32_t y, uint32_t leave, uint32_t fire) {
    const uint32_t record = Addr(sym::SideRecordTable) + 20 * slot;
    Poke<int32_t>(record, x);
    Poke<int32_t>(record + 4, y);
    Poke<uint32_t>(record + 12, leave);
    Poke<uint32_t>(record + 16, fire);
  }
  void Init(uint32_t mode = 0, uint8_t state = 1) {
    SetMode(mode, state);
    Call(sym::EscortDroneInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  // A drone laid out by hand, as the init leaves it, hovering at (x, y).
  void Place(int32_t x = 100 * kPx, int32_t y = 100 * kPx) {
    std::memset(HostOf(work_), 0, 160);
    entry_ = NewHitArea(1);
    Poke<uint32_t>(entry_ + 8, 1);
    SetWorkWord(kParentWork, parent_work_);
    SetWorkWord(kParent, parent_);
    SetWorkWord(kOwner, object_);
    SetWorkWord(kX, U(x));
    SetWorkWord(kY, U(y));
    SetWorkWord(kSlot, 3);
    SetWorkWord(kHitTarget, entry_);
    SetWorkWord(kStrength, 80);
    SetWorkWord(kMaxStrength, 80);
    SetWorkWord(kFrameReload, 2);
    SetWorkWord(kGlow, 128);
    SetWorkWord(kLayer, 1);
    SetMode(0);
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::EscortDroneOnHit, hit, Box() + 24, work_); }
  uint32_t Angle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return Call<uint32_t>(sym::AngleStep, x1, y1, x2, y2);
  }

  uint32_t parent_ = 0, parent_work_ = 0;
  bool in_area_ = true;
  uint32_t aim_ = 77;
};

// ---- init -------------------------------------------------------------------

TEST_F(DroneTest, InitSetsUpTheDroneItsEntryAndLinks) {
  uint32_t seed = Seed();
  const uint32_t frame = RandomDraw(seed, 5);
  RandomDraw(seed, 15);
  Init(0);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(WorkWord(kOwner), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), 0u);

  EXPECT_EQ(WorkWord(kHitTarget), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::EscortDroneOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
  for (uint32_t k : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(Box() + k), 18u) << k;
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kY), U(20 * kPx));
  EXPECT_EQ(WorkWord(kLayer), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), 120u);
  EXPECT_EQ(WorkWord(kSlot), 3u);
  EXPECT_EQ(WorkWord(kParent), parent_);
  EXPECT_EQ(WorkWord(kParentWork), parent_work_);
  const uint32_t angle = Angle(160 * kPx, 120 * kPx, 100 * kPx, 20 * kPx);
  EXPECT_EQ(WorkWord(kHeading), angle);
  EXPECT_EQ(WorkWord(kApproachAngle), angle);
  EXPECT_EQ(WorkWord(kFrame), frame);
  EXPECT_EQ(WorkWord(kFrameReload), 2u);
  EXPECT_EQ(WorkWord(kGlow), 128u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::EscortDroneUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::EscortDroneDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::EscortDroneRelease));
  EXPECT_EQ(Count(sym::EnlistObject), 0u);
}

// By game mode and player-state byte: the fire routine, the strength and
// the fire countdown from a RandomInt(15) draw (modes 1 and 2 less a
// quarter of the level word, plus 80; 64 more while the byte holds fire,
// except in mode 2).
TEST_F(DroneTest, InitByGameModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    CodeSymbol routine;
    bool armed;
    int32_t base;  // added to the draw
  };
  constexpr uint32_t kLevel = 0x40;
  const Row rows[] = {
      {0, 1, sym::EscortDroneFireMode0, true, 0},       {0, 0, sym::EscortDroneFireMode0, true, 64},
      {1, 1, sym::EscortDroneFireMode1, true, 80 - 16}, {1, 0, sym::EscortDroneFireMode1, true, 80 - 16 + 64},
      {2, 1, sym::EscortDroneFireMode2, true, 80 - 16}, {2, 0, sym::EscortDroneFireMode2, true, 80 - 16},
      {3, 1, sym::EscortDroneInit, false, 0},           {3, 0, sym::EscortDroneInit, false, 64},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << r.mode << " state " << int{r.state});
    FreeHeaps();
    Poke<uint32_t>(object_, 1);
    Poke<uint32_t>(object_ + kSecond, 0);
    SetWord(sym::DifficultyLevel, kLevel);
    uint32_t seed = Seed();
    RandomDraw(seed, 5);
    const uint32_t draw = r.armed ? RandomDraw(seed, 15) : 0;
    Init(r.mode, r.state);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.armed ? Addr(r.routine) : 0u);
    EXPECT_EQ(WorkWord(kStrength), r.armed ? 80u : 0u);
    EXPECT_EQ(WorkWord(kMaxStrength), r.armed ? 80u : 0u);
    EXPECT_EQ(SW(work_, kFireCountdown), static_cast<int32_t>(draw) + r.base);
    EXPECT_EQ(WorkWord(kMode), r.mode);
  }
}

// The mends: without room in the heap or a hit entry the drone is enlisted
// and installs nothing; a slot number past the eleven side records reads
// as an empty record, and a drone without a turret keeps no turret work
// area.
TEST_F(DroneTest, InitWithoutRoomOrEntryAndUnsoundSpawnWords) {
  CheckInitLeaves(sym::EscortDroneInit);

  for (uint32_t slot : {11u, 0x80000000u}) {
    SCOPED_TRACE(slot);
    FreeHeaps();
    Poke<uint32_t>(object_ + kSlotWord, slot);
    Poke<uint32_t>(object_ + kParentWord, 0);
    Init(0);
    EXPECT_EQ(WorkWord(kHeading), Angle(0, 0, 100 * kPx, 20 * kPx));
    EXPECT_EQ(WorkWord(kParentWork), 0u);
  }
}

// ---- the turret link ----------------------------------------------------------

// While attached the drone follows its turret's state: 2 lets it go, 1
// takes it down with the turret (its debris linked with the turret's
// attacker words, the closing effect without a chain word). A turret record
// that was freed or holds another work area lets it go with nothing read.
TEST_F(DroneTest, FollowsItsTurretUntilLetGo) {
  struct Row {
    const char* name;
    uint32_t state, active;
    bool moved_work;
    uint32_t detached;
    bool dies;
  };
  const Row rows[] = {
      {"attached", 0, 1, false, 0, false},     {"let go", 2, 1, false, 1, false},
      {"destroyed", 1, 1, false, 1, true},     {"record freed", 1, 0, false, 1, false},
      {"record reused", 1, 1, true, 1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClearLogs();
    Place();
    Poke<uint32_t>(parent_, r.active);
    Poke<uint32_t>(parent_ + 2304, r.moved_work ? Alloc(200) : parent_work_);
    Poke<uint32_t>(parent_work_ + kParentState, r.state);
    for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(parent_work_ + kParentAttackerTag + 4 * k, 0);
    Call(sym::EscortDroneUpdate, object_);
    EXPECT_EQ(WorkWord(kDetached), r.detached);
    EXPECT_EQ(Count(sym::EnlistObject), r.dies ? 1u : 0u);
    EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect).size(), r.dies ? 1u : 0u);
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), r.dies ? 1u : 0u);
    EXPECT_EQ(Count(sym::ApplyLayerScroll), r.dies ? 0u : 1u);
    if (r.dies) {
      EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    }
  }

  // The turret's attacker words go to the debris, and a chain word leaves
  // the closing effect out. Once let go, later states are not read.
  ClearLogs();
  Place();
  Poke<uint32_t>(parent_, 1);
  Poke<uint32_t>(parent_ + 2304, parent_work_);
  Poke<uint32_t>(parent_work_ + kParentState, 1);
  for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(parent_work_ + kParentAttackerTag + 4 * k, 0x500 + k);
  Poke<int32_t>(object_ + kDepth, 120);
  Call(sym::EscortDroneUpdate, object_);
  ASSERT_EQ(Count(sym::SetObjectTarget), 1u);
  EXPECT_EQ(Logged(sym::SetObjectTarget)[0], (std::vector<uint32_t>{spawns_[0].record, 1, 0x500, 0x501, 0x502, 0x503}));
  EXPECT_EQ(spawns_[0].kind, 5u);
  EXPECT_EQ(spawns_[0].depth, 127);
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), 0u);

  ClearLogs();
  Place();
  SetWorkWord(kDetached, 1);
  Call(sym::EscortDroneUpdate, object_);
  EXPECT_EQ(Count(sym::EnlistObject), 0u);
}

// The tint: the flash on the first frame of a hit and every second one
// after it (bits of 0xC3F only), else the blink below a quarter of the
// strength on frames with bits 1 to 3 of the counter clear.
TEST_F(DroneTest, HitFlashAndLowStrengthBlink) {
  Place();
  CheckTint(sym::EscortDroneUpdate, {kTint, kHitCount, kStrength, kMaxStrength},
            {{0, 0, 80, 80, 0, 0x808080, 0},
             {1, 0, 80, 80, 0, 0xC0C000, 1},
             {0x800, 1, 80, 80, 0, 0x808080, 2},
             {0x40, 0, 80, 80, 0, 0x808080, 0},
             {0, 0, 19, 80, 0, 0xFF1010, 0},
             {0, 0, 19, 80, 2, 0x808080, 0},
             {0, 0, 20, 80, 0, 0x808080, 0}});
}

// ---- the states -------------------------------------------------------------

// The approach: the glow brightens by 4, the heading points at the slot,
// and within 64 pixels (the larger axis plus half the smaller) the drone
// hovers, its wander rolled (three draws) and its speed from 16, then +1.
TEST_F(DroneTest, ApproachUntilWithinReachOfTheSlot) {
  struct Row {
    int32_t dx, dy;  // from the slot, before the move
    int32_t state, speed;
  };
  // Speed 0 keeps the drone where it is placed.
  const Row rows[] = {
      {64 * kPx, 0, 1, 17}, {64 * kPx + 1, 0, 0, 1}, {48 * kPx, 32 * kPx, 1, 17}, {48 * kPx, 32 * kPx + 2, 0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.dx << ", " << r.dy);
    ClearLogs();
    Place(160 * kPx + r.dx, 120 * kPx + r.dy);
    SetWorkWord(kGlow, 100);
    uint32_t seed = Seed();
    if (r.state == 1) {
      RandomDraw(seed, 4);
      RandomDraw(seed, 64);
      RandomDraw(seed, 16);
    }
    Call(sym::EscortDroneUpdate, object_);
    EXPECT_EQ(SW(work_, kState), r.state);
    EXPECT_EQ(SW(work_, kSpeed), r.speed);
    EXPECT_EQ(WorkWord(kGlow), 104u);
    EXPECT_EQ(WorkWord(kHeading), Angle(160 * kPx, 120 * kPx, 160 * kPx + r.dx, 120 * kPx + r.dy));
    EXPECT_EQ(Seed(), seed);
    if (r.state == 1) {
      EXPECT_EQ(WorkWord(kWanderSpeed), 16u);
    }
  }
}

// The wander roll: speed 8 + RandomInt(4), heading 16 x (RandomInt(64) -
// 32), countdown 32 + RandomInt(16), in that order.
TEST_F(DroneTest, RollWanderDrawsThreeValues) {
  Place();
  uint32_t seed = Seed();
  const uint32_t a = RandomDraw(seed, 4), b = RandomDraw(seed, 64), d = RandomDraw(seed, 16);
  Call(sym::EscortDroneRollWander, work_);
  EXPECT_EQ(WorkWord(kWanderSpeed), 8 + a);
  EXPECT_EQ(SW(work_, kWanderHeading), 16 * (static_cast<int32_t>(b) - 32));
  EXPECT_EQ(WorkWord(kWanderCountdown), 32 + d);
  EXPECT_EQ(Seed(), seed);
}

// Hovering: the glow moves by 2 toward 96, the slot point is copied, the
// speed moves toward the wander speed, the heading turns 4 toward the
// wander heading; more than 32 pixels off the slot on an axis takes a new
// wander point; the leave word sends the drone into state 2, which turns it
// back along its approach at speed 16 (in the same frame, after the
// hover's step).
TEST_F(DroneTest, HoverWanderAndLeave) {
  // A sine table of zeros keeps the drone where it is placed.
  for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 0, a);
  struct Row {
    const char* name;
    int32_t dx, dy, glow, speed;
    uint32_t leave;
    int32_t glow_after, speed_after, state_after;
    uint32_t wandering_after;
    int draws;
  };
  const Row rows[] = {
      {"near, slower", 8 * kPx, 0, 90, 5, 0, 92, 6, 1, 0, 0}, {"near, faster", 0, 8 * kPx, 97, 20, 0, 96, 19, 1, 0, 0},
      {"far on x", 33 * kPx, 0, 96, 10, 0, 96, 11, 1, 1, 5},  {"edge on y", 0, 32 * kPx, 96, 10, 0, 96, 11, 1, 0, 0},
      {"leave", 0, 0, 126, 10, 1, 126, 16, 2, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ClearLogs();
    Place(160 * kPx + r.dx, 120 * kPx + r.dy);
    SetWorkWord(kState, 1);
    SetWorkWord(kGlow, U(r.glow));
    SetWorkWord(kSpeed, U(r.speed));
    SetWorkWord(kWanderSpeed, 12);
    SetWorkWord(kWanderHeading, 200);
    SetWorkWord(kHeading, 100);
    SetWorkWord(kApproachAngle, 40);
    SetWorkWord(kWanderCountdown, 5);
    SetSlot(3, 160 * kPx, 120 * kPx, r.leave, 0);
    uint32_t seed = Seed();
    uint32_t point_seed = seed;
    for (int k = 0; k < r.draws; ++k) NextSeedHalf(seed);
    Call(sym::EscortDroneUpdate, object_);
    if (r.wandering_after == 1) {
      // The wander point lies 0 to 32 pixels right of and below the slot point.
      const uint32_t wx = RandomDraw(point_seed, 4), wy = RandomDraw(point_seed, 4);
      EXPECT_EQ(WorkWord(kWanderX), U(160 * kPx) + (wx << 19));
      EXPECT_EQ(WorkWord(kWanderY), U(120 * kPx) + (wy << 19));
    }
    EXPECT_EQ(SW(work_, kGlow), r.glow_after);
    EXPECT_EQ(SW(work_, kSpeed), r.speed_after);
    EXPECT_EQ(SW(work_, kState), r.state_after);
    EXPECT_EQ(WorkWord(kWandering), r.wandering_after);
    EXPECT_EQ(WorkWord(kSlotX), U(160 * kPx));
    EXPECT_EQ(Seed(), seed);
    if (r.state_after == 2) {
      // Turned toward the wander heading, then toward 40 + 256.
      EXPECT_EQ(WorkWord(kHeading), 108u);
    } else if (r.wandering_after == 0) {
      EXPECT_EQ(WorkWord(kHeading), 104u);
    }
  }
}

// The visible area, at its bounds and one unit inside: the drone that was
// seen leaves the first frame it is outside; the frame steps every third
// frame and wraps after 3.
TEST_F(DroneTest, LeavesTheVisibleAreaAndAnimates) {
  struct Row {
    int32_t x, y;
    bool inside;
  };
  const Row rows[] = {{100 * kPx, -16 * kPx, false}, {100 * kPx, -16 * kPx + 1, true},
                      {100 * kPx, 336 * kPx, false}, {100 * kPx, 336 * kPx - 1, true},
                      {-56 * kPx, 100 * kPx, false}, {-56 * kPx + 1, 100 * kPx, true},
                      {296 * kPx, 100 * kPx, false}, {296 * kPx - 1, 100 * kPx, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << ", " << r.y);
    ClearLogs();
    Place(r.x, r.y);
    SetWorkWord(kSeen, 1);
    SetWorkWord(kState, 2);
    SetWorkWord(kFrame, 3);
    SetWorkWord(kFrameCountdown, 0);
    SetWorkWord(kLayer, 0);
    SetGameWord(224, 0);
    Call(sym::EscortDroneUpdate, object_);
    EXPECT_EQ(Count(sym::EnlistObject), r.inside ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.inside ? 1u : 0u);
    EXPECT_EQ(WorkWord(kFrame), r.inside ? 0u : 3u);
    if (r.inside) {
      EXPECT_EQ(SW(work_, kFrameCountdown), 2);
    }
  }
}

// ---- firing -------------------------------------------------------------------

// Mode 0: a shot needs the slot's fire word and the firing area, and while
// the player-state byte holds fire also a RandomInt(15) draw of 0; its
// speed is -20 (-30 held) plus RandomInt(4).
TEST_F(DroneTest, FireMode0ByFireWordAreaAndPlayerState) {
  struct Row {
    uint32_t fire;
    bool area;
    uint8_t state;
  };
  for (const Row& r : {Row{0, true, 1}, Row{1, false, 1}, Row{1, true, 1}, Row{1, true, 0}}) {
    SCOPED_TRACE(testing::Message() << r.fire << r.area << int{r.state});
    for (uint32_t seed0 : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u}) {
      ClearLogs();
      Place();
      SetMode(0, r.state);
      SetSlot(3, 0, 0, 0, r.fire);
      in_area_ = r.area;
      SetWord(sym::RandomSeed, seed0);
      uint32_t seed = seed0;
      bool fires = r.fire != 0 && r.area;
      if (fires && r.state == 0) fires = RandomDraw(seed, 15) == 0;
      const int32_t speed = fires ? (r.state == 0 ? -30 : -20) + static_cast<int32_t>(RandomDraw(seed, 4)) : 0;
      Call(sym::EscortDroneFireMode0, object_);
      EXPECT_EQ(Seed(), seed);
      ASSERT_EQ(Count(sym::FireEnemyBulletChecked), fires ? 1u : 0u);
      if (fires) {
        EXPECT_EQ(Logged(sym::FireEnemyBulletChecked)[0],
                  (std::vector<uint32_t>{object_, 17, U(100 * kPx), U(100 * kPx), U(speed), aim_, 0}));
      }
    }
  }
}

// Modes 1 and 2: the countdown runs out below 0 and reloads with 68 less a
// quarter of the level word (mode 1: 64 more while the byte holds fire);
// the shot needs the firing area.
TEST_F(DroneTest, FireModes1And2OnTheirCountdown) {
  struct Row {
    CodeSymbol routine;
    uint8_t state;
    int32_t countdown;
    bool area;
    bool fires;
    int32_t reload;
  };
  const Row rows[] = {
      {sym::EscortDroneFireMode1, 1, 1, true, false, 0},  {sym::EscortDroneFireMode1, 1, 0, true, true, 60},
      {sym::EscortDroneFireMode1, 0, 0, true, true, 124}, {sym::EscortDroneFireMode1, 1, 0, false, false, 60},
      {sym::EscortDroneFireMode2, 1, 0, true, true, 60},  {sym::EscortDroneFireMode2, 0, 0, true, true, 60},
      {sym::EscortDroneFireMode2, 1, 1, true, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << Addr(r.routine) << " state " << int{r.state} << " count " << r.countdown);
    ClearLogs();
    Place();
    SetMode(Addr(r.routine) == Addr(sym::EscortDroneFireMode1) ? 1 : 2, r.state);
    SetWord(sym::DifficultyLevel, 32);
    SetWorkWord(kFireCountdown, U(r.countdown));
    in_area_ = r.area;
    Call(r.routine, object_);
    EXPECT_EQ(SW(work_, kFireCountdown), r.countdown == 0 ? r.reload : r.countdown - 1);
    const bool mode1 = Addr(r.routine) == Addr(sym::EscortDroneFireMode1);
    EXPECT_EQ(Count(sym::FireEnemyBulletVariant5), r.fires && mode1 ? 1u : 0u);
    EXPECT_EQ(Count(sym::FireEnemyBulletChecked), r.fires && !mode1 ? 1u : 0u);
    if (r.fires && mode1) {
      EXPECT_EQ(Logged(sym::FireEnemyBulletVariant5)[0],
                (std::vector<uint32_t>{object_, 17, U(100 * kPx), U(100 * kPx), U(-8), aim_, 2, U(-4), 0}));
    }
    if (r.fires && !mode1) {
      EXPECT_EQ(Logged(sym::FireEnemyBulletChecked)[0][4], U(r.state == 0 ? -30 : -8));
    }
  }
}

// ---- draw ---------------------------------------------------------------------

TEST_F(DroneTest, DrawsGlowAndBody) {
  Place(50 * kPx, 60 * kPx);
  Poke<int32_t>(object_ + kDepth, 120);
  SetWorkWord(kFrame, 2);
  SetWorkWord(kGlow, 0x1A3);
  SetWorkWord(kTint, 0xC0C000);
  const int8_t offsets[] = {0, 0, 1, -1, -3, 5, 2, 2};
  std::memcpy(HostOf(Addr(sym::RisingHovererFrameOffsets)), offsets, sizeof offsets);
  Call(sym::EscortDroneDraw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 400u);
  EXPECT_EQ(drawn_[0].x, 50 * kPx);
  EXPECT_EQ(drawn_[0].y, 60 * kPx);
  EXPECT_EQ(drawn_[0].layer, 124u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02210000u | 0xA300u);
  EXPECT_EQ(Colour(drawn_[0]), 0x806010u);
  EXPECT_EQ(drawn_[1].id, 12723u);
  EXPECT_EQ(drawn_[1].x, 47 * kPx);
  EXPECT_EQ(drawn_[1].y, 65 * kPx);
  EXPECT_EQ(Colour(drawn_[1]), 0xC0C000u);

  drawn_.clear();
  draw_fails_ = true;
  Call(sym::EscortDroneDraw, object_);
  EXPECT_EQ(drawn_.size(), 2u);
}

// ---- hits ---------------------------------------------------------------------

// Damage off the strength; the hit that empties it kills: the attacker's
// words kept, record +12 set when hovering, the debris, 10 points, the
// closing effect without a chain word, the sound and the removal; result 0.
// A drone without strength (mode 3 and up) takes no damage.
TEST_F(DroneTest, HitsAndTheKill) {
  struct Row {
    int32_t strength, damage, state;
    bool chain;
    uint32_t result;
    bool killed;
  };
  const Row rows[] = {{80, 79, 1, false, 1, false},
                      {80, 80, 1, false, 0, true},
                      {1, 5, 0, true, 0, true},
                      {1, 1, 2, false, 0, true},
                      {0, 5, 1, false, 1, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.strength << " - " << r.damage << " state " << r.state);
    ClearLogs();
    Place();
    Poke<uint32_t>(object_ + kClassWord, 0);
    Poke<int32_t>(object_ + kDepth, 120);
    Poke<int32_t>(object_ + kDepthB, 30);
    Poke<int32_t>(object_ + kDepthBaseB, 2);
    SetWorkWord(kStrength, U(r.strength));
    SetWorkWord(kState, U(r.state));
    const uint32_t attacker = NumberedAttacker();
    if (!r.chain) Poke<uint32_t>(attacker + 20, 0);
    const uint32_t hit = Hit(r.damage, attacker);
    EXPECT_EQ(OnHit(hit), r.result);
    EXPECT_EQ(Count(sym::EnlistObject), r.killed ? 1u : 0u);
    if (!r.killed) continue;
    EXPECT_EQ(WorkWord(kKiller), attacker);
    EXPECT_EQ(WorkWord(kKillerWord), r.chain ? 0x1014u : 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x10A4u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x10B0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + kClassWord), r.state == 1 ? 1u : 0u);
    ASSERT_EQ(SpawnsOf(sym::SpawnDelayedEffect).size(), 1u);
    EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect)[0].depth, 35);
    EXPECT_EQ(SpawnsOf(sym::SpawnDelayedEffect)[0].kind_word, 5u);
    EXPECT_EQ(Logged(sym::SetObjectTarget)[0],
              (std::vector<uint32_t>{spawns_[0].record, r.state == 1 ? 1u : 0u, r.chain ? 0x1014u : 0u, attacker,
                                     0x10A4u, 0x10B0u}));
    EXPECT_EQ(Logged(sym::AwardKillScore)[0], (std::vector<uint32_t>{object_, hit, 10}));
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), r.chain ? 0u : 1u);
    if (!r.chain) {
      EXPECT_EQ(SpawnsOf(sym::SpawnEffect)[0].depth, 140);
      EXPECT_EQ(SpawnsOf(sym::SpawnEffect)[0].kind, 0u);
    }
    EXPECT_EQ(Logged(sym::PushSoundCommandB)[0], (std::vector<uint32_t>{5, 90, 40, 32}));
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  }
}

// One release at both addresses: the entry is switched off and queued
// while the stack has room.
TEST_F(DroneTest, ReleaseAtBothAddresses) {
  struct Row {
    CodeSymbol routine;
    uint32_t queued;
    bool listed;
  };
  Place();
  for (const Row& r : {Row{sym::EscortDroneRelease, 0, true}, Row{sym::EscortDroneRelease, 3000, false},
                       Row{sym::EscortDroneReleaseTwin, 2999, true}}) {
    SCOPED_TRACE(r.queued);
    Poke<uint32_t>(entry_ + 8, 1);
    Poke<uint32_t>(entry_ + 32, 0x881B6878);
    SetWord(sym::HitRemovalCount, r.queued);
    Call(r.routine, object_);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), r.listed ? r.queued + 1 : r.queued);
    if (r.listed) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, r.queued), entry_);
    }
    // An entry the full stack can't take is switched off without its handler.
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 32), r.listed ? 0x881B6878u : 0u);
  }
}

// ---- the other libraries ------------------------------------------------------

class DroneBuildTest : public DroneTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DroneBuildTest() : DroneTest(*GetParam()) {}
};

// The kill's score call and debris link take the library's form, the
// attacker words are the library's, and the visible area reads the
// library's layer offsets.
TEST_P(DroneBuildTest, KillWordsAndLayerOffsets) {
  const bool sela_normal = GetParam() == &kSelaNormalBuild;
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  Place();
  SetWorkWord(kStrength, 1);
  const uint32_t attacker = NumberedAttacker();
  const uint32_t hit = Hit(1, attacker);
  EXPECT_EQ(OnHit(hit), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x1000u + (ambrel ? 184 : sela_normal ? 168 : 164));
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x1000u + (ambrel ? 196 : sela_normal ? 184 : 176));
  if (Build().short_kill_calls) {
    EXPECT_EQ(Logged(sym::AwardKillScore)[0], (std::vector<uint32_t>{hit, 10, Logged(sym::AwardKillScore)[0][2]}));
  } else {
    EXPECT_EQ(Logged(sym::AwardKillScore)[0], (std::vector<uint32_t>{object_, hit, 10}));
  }
  EXPECT_EQ(Count(sym::SetObjectTargetTwoWords) + Count(sym::SetObjectTarget), 1u);
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    EXPECT_EQ(Logged(sym::SetObjectTargetTwoWords)[0], (std::vector<uint32_t>{spawns_[0].record, 0x1014, attacker}));
  }

  // A layer offset that moves the drone out of sight.
  ClearLogs();
  Place(250 * kPx, 100 * kPx);
  SetWorkWord(kSeen, 1);
  SetWorkWord(kState, 2);
  GameBlock::Current(Guest()).layer_x_offset(1) = 50 * kPx;
  Call(sym::EscortDroneUpdate, object_);
  EXPECT_EQ(Count(sym::EnlistObject), 1u);
}

// The glow and the body are the same sprites in every library.
TEST_P(DroneBuildTest, DrawsTheSameSprites) {
  Place(50 * kPx, 60 * kPx);
  SetWorkWord(kFrame, 2);
  Call(sym::EscortDroneDraw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 400u);
  EXPECT_EQ(drawn_[1].id, 12723u);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, DroneBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::escort_drone_tests
