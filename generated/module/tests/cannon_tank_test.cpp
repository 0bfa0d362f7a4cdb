// The cannon tank: its init by game mode and player-state byte, the tint,
// sight, turret, tread and cannon steps of its update, its draw, the bursts
// of each mode frame by frame, and its destruction with the seed it draws,
// with a row per library where the libraries differ, and the mends: a full
// heap or hit list.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module::cannon_tank_tests {
namespace {

// The object record words, draws and library tests the scripted units share.
using namespace scripted_unit_tests;

// Work-area words.
constexpr uint32_t kX = 4, kY = 8, kAnchorX = 12, kAnchorY = 16, kSpeed = 20, kHeading = 24, kTurret = 28,
                   kAimCountdown = 32, kAimInterval = 36, kBurstFlag = 40, kTreadA = 44, kTreadB = 60, kTreadC = 76,
                   kCannon = 88, kBurstWait = 92, kBurstReload = 96, kShotCountdown = 100, kShotInterval = 104,
                   kShotsLeft = 108, kShotsPerBurst = 112, kPattern = 124, kRandomBit = 128, kShotSpeed = 132,
                   kStrength = 144, kFull = 152, kTint = 156, kHitCount = 160, kSeen = 164, kLayer = 168, kTarget = 172,
                   kKillerWord = 188, kKiller = 192;

// The scripted-unit fixture set up for the tank. The module's own RandomInt runs, so a test can
// follow the seed, and the script's first step gives the speed 0x18000 and the heading 130 that
// the init must pick up.
class CannonTankTest : public scripted_unit_tests::ScriptedUnitTest {
 protected:
  explicit CannonTankTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedUnitTest(build) {
    RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
    RegisterRoutine(ThisImage(), sym::DrawDirectionSpriteB);
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [this](PPCContext& c, uint8_t*) { c.r3 = turned_; });
    UseModuleRoutine(sym::RandomInt);
    script_ = {0x18000, 130};
  }
  void Init(uint32_t mode = 0, uint8_t state = 1) { RunInit(sym::CannonTankEnemy_Init, mode, state); }
  void Update() { Call(sym::CannonTankEnemy_Update, object_); }
  void Attack(uint32_t mode) {
    const CodeSymbol routines[] = {sym::CannonTankEnemy_AttackMode0, sym::CannonTankEnemy_AttackMode1,
                                   sym::CannonTankEnemy_AttackMode2};
    Call(routines[mode], object_);
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::CannonTankEnemy_HitHandler, hit, Box() + 24, object_); }
  // The registers of the call numbered k, counted from 0; empty when fewer than k + 1 calls were
  // logged.
  std::vector<uint64_t> ArgsOf(CodeSymbol s, size_t k = 0) {
    const auto calls = CallsOf(s);
    if (k >= calls.size()) return {};
    return {std::begin(calls[k].r), std::end(calls[k].r)};
  }

  uint32_t turned_ = 0;
};

// ---- The init ---------------------------------------------------------------

TEST_F(CannonTankTest, InitByModeAndPlayerStateByte) {
  SetWord(sym::DifficultyLevel, 40);  // L = 10, M = 7
  // The byte changes only the shots per burst, from 3 to 2 in mode 0 and from 5 to 2 in mode 2.
  // Mode 3 matches no case: its tuning words stay 0 and no attack routine is stored, so the empty
  // symbol in its row is never looked up.
  const struct {
    uint32_t mode;
    uint8_t state;
    int32_t strength, interval, shots, wait, reload;
    CodeSymbol attack;
  } rows[] = {
      {0, 1, 2432, 4, 3, 70, 57, sym::CannonTankEnemy_AttackMode0},
      {0, 0, 2432, 4, 2, 70, 57, sym::CannonTankEnemy_AttackMode0},
      {1, 1, 2688, 4, 12, 70, 62, sym::CannonTankEnemy_AttackMode1},
      {1, 0, 2688, 4, 12, 70, 62, sym::CannonTankEnemy_AttackMode1},
      {2, 1, 2048, 3, 5, 70, 97, sym::CannonTankEnemy_AttackMode2},
      {2, 0, 2048, 3, 2, 70, 97, sym::CannonTankEnemy_AttackMode2},
      {3, 1, 0, 0, 0, 0, 0, {}},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    // Cleared so that the attack routine left by the row before can't pass for one stored by this
    // init, which matters most for mode 3.
    Poke<uint32_t>(object_ + kSecond, 0);
    Init(r.mode, r.state);
    const std::vector<int32_t> got = {
        static_cast<int32_t>(WorkWord(kStrength)), static_cast<int32_t>(WorkWord(kShotInterval)),
        static_cast<int32_t>(WorkWord(kShotsPerBurst)), static_cast<int32_t>(WorkWord(kBurstWait)),
        static_cast<int32_t>(WorkWord(kBurstReload))};
    EXPECT_EQ(got, (std::vector<int32_t>{r.strength, r.interval, r.shots, r.wait, r.reload}))
        << r.mode << "/" << int(r.state);
    // The full strength is kept beside the current one, and both start equal.
    EXPECT_EQ(WorkWord(kFull), U(r.strength));
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.mode < 3 ? Addr(r.attack) : 0u) << r.mode;
  }
}

TEST_F(CannonTankTest, InitSetsTheUnitUp) {
  Poke<int32_t>(object_ + kVariant, 1);
  // A mark at +12, which the init must not overwrite.
  Poke<uint32_t>(object_ + 12, 0x77);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkTag), Addr(sym::CannonTankEnemy_Init));
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0x77u);  // the score link stays
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::CannonTankEnemy_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::CannonTankEnemy_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::CannonTankEnemy_MessageHandler));
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::CannonTankEnemy_AnimEvent));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kScriptWord), 0u);
  EXPECT_EQ(Peek<int32_t>(object_ + kDepth), 70);

  // The hit entry: one box in group 0, its handler handed the object.
  EXPECT_EQ(ArgsOf(sym::RegisterHitEntry)[0], 1u);
  EXPECT_EQ(ArgsOf(sym::RegisterHitEntry)[1], 0u);
  EXPECT_EQ(WorkWord(kTarget), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::CannonTankEnemy_HitHandler));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), object_);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * k), 32u) << k;
  EXPECT_EQ(Peek<uint32_t>(Box() + 24), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 48), 0x7FFFu);
  // The box holds the address of the position words in the work area, not a copy of the position.
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

  // The script's first step set the course; the turret takes its heading.
  EXPECT_EQ(WorkWord(kSpeed), 0x18000u);
  EXPECT_EQ(WorkWord(kHeading), 130u);
  EXPECT_EQ(WorkWord(kTurret), 130u);
  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kAnchorX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kAnchorY), U(214 * kPx));
  EXPECT_EQ(WorkWord(kAimCountdown), 1u);
  EXPECT_EQ(WorkWord(kAimInterval), 1u);
  // Each tread starts with its countdown and interval at 3. A and B then have two frames each,
  // starting at 0 and 7, while C has a single frame that starts at 7.
  const std::vector<uint32_t> treads = {WorkWord(kTreadA),      WorkWord(kTreadA + 4),  WorkWord(kTreadA + 8),
                                        WorkWord(kTreadA + 12), WorkWord(kTreadB),      WorkWord(kTreadB + 4),
                                        WorkWord(kTreadB + 8),  WorkWord(kTreadB + 12), WorkWord(kTreadC),
                                        WorkWord(kTreadC + 4),  WorkWord(kTreadC + 8)};
  EXPECT_EQ(treads, (std::vector<uint32_t>{3, 3, 0, 7, 3, 3, 0, 7, 3, 3, 7}));
  // 256 is the middle of the cannon's arc, which runs from 214 to 298.
  EXPECT_EQ(WorkWord(kCannon), 256u);
  EXPECT_EQ(WorkWord(kLayer), 0u);
}

TEST_F(CannonTankTest, DrawDepthByLayer) {
  // The layer is the variant less one, and variant 0 shares layer 0 with variant 1. Layers 0 and 1
  // share the depth 70.
  const struct { int32_t variant, layer, depth; } rows[] = {{0, 0, 70}, {2, 1, 70}, {3, 2, 100}, {4, 3, 120}};
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<int32_t>(object_ + kVariant, r.variant);
    Init();
    EXPECT_EQ(WorkWord(kLayer), U(r.layer));
    EXPECT_EQ(Peek<int32_t>(object_ + kDepth), r.depth) << r.variant;
  }
}

TEST_F(CannonTankTest, InitLeavesWithoutRoom) {
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

// ---- The update ---------------------------------------------------------------

TEST_F(CannonTankTest, TintsOnHitFramesAndBlinksWhenWeak) {
  Init();
  // An empty script and a speed of 0 keep the tank in place, so the frames differ only in the
  // words that drive the tint.
  script_ = {};
  SetWorkWord(kSpeed, 0);
  ExpectTints({0, kStrength, kFull, kHitCount, kTint}, [this] { Update(); });
  // Bit 0x400 is not a hit that flashes.
  SetWorkWord(kStrength, 80);
  // A hit count is pending here, yet with 0x400 in the box's flags the update neither flashes nor
  // takes it off: the tint stays 0x808080 and the count 1.
  SetWorkWord(kHitCount, 1);
  Poke<uint32_t>(Box() + 20, 0x400);
  Update();
  EXPECT_EQ(WorkWord(kTint), 0x808080u);
  EXPECT_EQ(WorkWord(kHitCount), 1u);
}

TEST_F(CannonTankTest, LeavesOnceOutOfItsWiderSight) {
  // The limits are -56 and 296 pixels across and -24 and 344 down. A tank exactly on a limit
  // leaves, and one a single fixed-point unit inside it stays. The last two rows start unseen:
  // beyond the limit such a tank neither leaves nor becomes seen, so one that starts outside has
  // time to drive in, and once inside it is marked as seen.
  const struct {
    int32_t x, y;
    uint32_t seen;
    bool leaves;
    uint32_t seen_after;
  } rows[] = {
      {100 * kPx, -24 * kPx, 1, true, 1},  {100 * kPx, -24 * kPx + 1, 1, false, 1},
      {100 * kPx, 344 * kPx, 1, true, 1},  {100 * kPx, 344 * kPx - 1, 1, false, 1},
      {-56 * kPx, 100 * kPx, 1, true, 1},  {-56 * kPx + 1, 100 * kPx, 1, false, 1},
      {296 * kPx, 100 * kPx, 1, true, 1},  {296 * kPx - 1, 100 * kPx, 1, false, 1},
      {296 * kPx, 100 * kPx, 0, false, 0}, {100 * kPx, 100 * kPx, 0, false, 1},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    ClearLogs();
    SetWorkWord(kSpeed, 0);
    SetWorkWord(kX, U(r.x));
    SetWorkWord(kY, U(r.y));
    SetWorkWord(kSeen, r.seen);
    // The update copies the tank's x to the anchor, so a 0 left here shows that it stopped before
    // that step.
    SetWorkWord(kAnchorX, 0);
    Update();
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u) << r.x << "," << r.y;
    // Leaving also switches the hit entry off.
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.leaves ? 0u : 1u);
    // A tank that left goes no further this frame.
    EXPECT_EQ(WorkWord(kAnchorX), r.leaves ? 0u : U(r.x));
    EXPECT_EQ(WorkWord(kSeen), r.seen_after);
  }
}

TEST_F(CannonTankTest, TurretTurnsEverySecondFrameUnlessBursting) {
  Init();
  aim_ = 300;
  turned_ = 0xABCD0140;  // only the low half is kept
  // With the countdown and interval both 1, the turret turns on frames 2 and 4, hence two calls in
  // four frames. While the burst flag is set no call is made at all and the heading stays at 130.
  for (const uint32_t burst : {0u, 1u}) {
    ClearLogs();
    SetWorkWord(kTurret, 130);
    SetWorkWord(kAimCountdown, 1);
    SetWorkWord(kBurstFlag, burst);
    std::vector<uint32_t> got;
    for (int f = 0; f < 4; ++f) {
      Update();
      got.push_back(WorkWord(kTurret));
    }
    const std::vector<uint32_t> want =
        burst ? std::vector<uint32_t>{130, 130, 130, 130} : std::vector<uint32_t>{130, 0x140, 0x140, 0x140};
    EXPECT_EQ(got, want);
    const auto turns = CallsOf(sym::TurnAngleToward);
    ASSERT_EQ(turns.size(), burst ? 0u : 2u);
    if (!turns.empty()) {
      // The call gets the aimed direction, the turret's present one and the step 4; its answer,
      // cut to 0x140, becomes the new heading.
      EXPECT_EQ(turns[0].r[0], 300u);
      EXPECT_EQ(turns[0].r[1], 130u);
      EXPECT_EQ(turns[0].r[2], 4u);
    }
  }
}

TEST_F(CannonTankTest, TreadsRunOnlyWhileMoving) {
  Init();
  // A countdown of 3 runs down over three updates and the fourth changes the frame, so A1 goes
  // from 12 to 13 on frame 4 and to 0 on frame 8. At speed 0 neither the countdowns nor the frames
  // move.
  const struct {
    int32_t speed;
    std::vector<uint32_t> a1;  // tread frame A1 after frames 1 to 9
  } rows[] = {{0, {12, 12, 12, 12, 12, 12, 12, 12, 12}}, {8, {12, 12, 12, 13, 13, 13, 13, 0, 0}}};
  for (const auto& r : rows) {
    SetWorkWord(kTreadA, 3);
    SetWorkWord(kTreadA + 8, 12);
    SetWorkWord(kTreadB, 3);
    SetWorkWord(kTreadB + 12, 13);
    SetWorkWord(kTreadC, 3);
    SetWorkWord(kTreadC + 8, 5);
    SetWorkWord(kX, U(100 * kPx));
    SetWorkWord(kY, U(100 * kPx));
    SetWorkWord(kSpeed, U(r.speed));
    std::vector<uint32_t> a1;
    for (int f = 0; f < 9; ++f) {
      Update();
      a1.push_back(WorkWord(kTreadA + 8));
    }
    EXPECT_EQ(a1, r.a1) << r.speed;
    // Two changes in nine updates take B2 from 13 through 0 to 1, since frames run from 0 to 13,
    // and take C from 5 to 7.
    EXPECT_EQ(WorkWord(kTreadB + 12), r.speed ? 1u : 13u);
    EXPECT_EQ(WorkWord(kTreadC + 8), r.speed ? 7u : 5u);
  }
}

TEST_F(CannonTankTest, CannonFollowsThePlayerInsideItsArc) {
  Init();
  // The cannon moves at most 2 units an update and lands on the target when it is nearer than
  // that, so 256 toward 257 gives 257 and toward 259 gives 258. The result is then held within 214
  // to 298: from 215 toward 100 a full step would reach 213, and the limit makes it 214.
  const struct {
    uint32_t from, aim, to;
  } rows[] = {
      {256, 256, 256}, {256, 257, 257}, {256, 258, 258}, {256, 259, 258}, {256, 254, 254},
      {256, 253, 254}, {256, 400, 258}, {214, 100, 214}, {215, 100, 214}, {297, 298, 298},
      {298, 511, 298}, {250, 215, 248}, {250, 297, 252},
  };
  for (const auto& r : rows) {
    SetWorkWord(kCannon, r.from);
    aim_ = r.aim;
    Update();
    EXPECT_EQ(WorkWord(kCannon), r.to) << r.from << " toward " << r.aim;
  }
}

// ---- The draw -----------------------------------------------------------------

class CannonTankDrawTest : public CannonTankTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The build under test must reach the base fixture, since the draw reads the view at an offset
  // that depends on the library.
  CannonTankDrawTest() : CannonTankTest(*GetParam()) {}
};

TEST_P(CannonTankDrawTest, DrawsHullTreadsCannonAndTurretAtTheLibrarysView) {
  Init();
  Poke<int32_t>(object_ + kDepth, 50);
  Poke<int32_t>(object_ + kOffset, 2);
  const uint32_t view = GetParam()->view_offsets;
  // The extra 0x8000 is a fraction of a pixel that the draw must drop: the tank at x 100 lands on
  // 90, with no fraction left over.
  Poke<int32_t>(game_block_ + view, 10 * kPx + 0x8000);
  Poke<int32_t>(game_block_ + view + 4, 20 * kPx);
  SetWorkWord(kX, U(100 * kPx));
  SetWorkWord(kY, U(200 * kPx));
  SetWorkWord(kAnchorX, U(101 * kPx));
  SetWorkWord(kAnchorY, U(214 * kPx));
  SetWorkWord(kTurret, 77);
  SetWorkWord(kTint, 0x123456);
  // Every tread frame gets a different number, so a sprite looked up with the wrong frame shows in
  // the expected ids and places.
  SetWorkWord(kTreadA + 8, 1);   // A1
  SetWorkWord(kTreadA + 12, 2);  // A2
  SetWorkWord(kTreadB + 8, 3);   // B1
  SetWorkWord(kTreadB + 12, 4);  // B2
  SetWorkWord(kTreadC + 8, 5);
  SetWorkWord(kCannon, 235);  // pair 3
  // The hull sprite is looked up by the frame of tread C: frame 5 gives 6, hence the id 15444 + 6.
  Poke<int8_t>(Addr(sym::CannonTankHullSprites) + 5, 6);
  // B2 draws the plain side and B1 the mirrored one. The sprite number found for the frame also
  // picks the offset pair: frame 4 gives sprite 1 and the pair (3, -4), frame 3 gives sprite 2 and
  // the pair (5, 6). The x offset is added on the plain side and taken away on the mirrored one,
  // so the pieces land at 102 + 3 = 105 and 78 - 5 = 73.
  Poke<int8_t>(Addr(sym::CannonTankTreadBSprites) + 4, 1);
  Poke<int8_t>(Addr(sym::CannonTankTreadBSprites) + 3, 2);
  Poke<int8_t>(Addr(sym::CannonTankTreadBOffsets) + 2, 3);
  Poke<int8_t>(Addr(sym::CannonTankTreadBOffsets) + 3, -4);
  Poke<int8_t>(Addr(sym::CannonTankTreadBOffsets) + 4, 5);
  Poke<int8_t>(Addr(sym::CannonTankTreadBOffsets) + 5, 6);
  // Tread A works the same way. A2 is 2, which gives sprite 3 and the pair (-7, 8), so the plain
  // piece lands at x 106 - 7 = 99. A1 is 1, which gives sprite 0 and the pair (1, 2), so the
  // mirrored piece lands at 74 - 1 = 73.
  Poke<int8_t>(Addr(sym::CannonTankTreadASprites) + 2, 3);
  Poke<int8_t>(Addr(sym::CannonTankTreadASprites) + 1, 0);
  Poke<int8_t>(Addr(sym::CannonTankTreadAOffsets) + 6, -7);
  Poke<int8_t>(Addr(sym::CannonTankTreadAOffsets) + 7, 8);
  Poke<int8_t>(Addr(sym::CannonTankTreadAOffsets) + 0, 1);
  Poke<int8_t>(Addr(sym::CannonTankTreadAOffsets) + 1, 2);
  // Bytes 6 and 7 are the pair with index 3, the same index that is added to the cannon's sprite
  // id 15469.
  Poke<int8_t>(Addr(sym::CannonTankCannonOffsets) + 6, 9);
  Poke<int8_t>(Addr(sym::CannonTankCannonOffsets) + 7, -10);
  // Read before the draw, because the test checks the increase and not the total.
  const uint32_t tallies = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  ClearLogs();
  Call(sym::CannonTankEnemy_Draw, object_);

  // The view's whole pixels: (10, 20); the tank at (90, 180) on screen.
  const struct {
    uint32_t id;
    int32_t x, y, depth;
    bool mirrored;
  } want[] = {
      {15441, 94, 168, 51, false},    {15444 + 6, 90, 204, 52, false}, {15453 + 1, 105, 180, 52, false},
      {15453 + 2, 73, 190, 52, true}, {15442, 90, 188, 52, false},     {15461 + 3, 99, 172, 52, false},
      {15461, 73, 166, 52, true},     {15443, 90, 180, 52, false},     {15469 + 3, 81, 162, 52, false},
  };
  // The order of the sprites is checked as well as their number, and the loop below needs both
  // lists to be the same length.
  ASSERT_EQ(drawn_.size(), std::size(want));
  for (size_t k = 0; k < drawn_.size(); ++k) {
    const DrawnSprite& s = drawn_[k];
    EXPECT_EQ(s.id, want[k].id) << k;
    EXPECT_EQ(s.x, want[k].x * kPx) << k;
    EXPECT_EQ(s.y, want[k].y * kPx) << k;
    EXPECT_EQ(s.layer, U(want[k].depth)) << k;
    // The first sprite is the shadow. It lies one depth below the rest, at 51 against 50 + 2 = 52,
    // and carries the shadow pattern and the entry's own colour, so the tank's tint must not reach
    // it.
    if (k == 0) {
      EXPECT_EQ(Header(s), kEntryHeader | kShadowPattern);
      EXPECT_EQ(Colour(s), kEntryColour);
    } else {
      EXPECT_EQ(Header(s), kEntryHeader | (want[k].mirrored ? kMirrorBit : 0)) << k;
      EXPECT_EQ(Colour(s), 0x123456u) << k;
    }
  }
  // Of the nine sprites only one adds to this tally.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tallies + 1);
  // The turret goes through the direction sprite routine and so is not in drawn_. It is placed at
  // the anchor less the view, 101 - 10 = 91 and 214 - 20 = 194, with its own heading and the
  // tank's depth and tint.
  const auto turret = ArgsOf(sym::DrawDirectionSpriteB);
  ASSERT_FALSE(turret.empty());
  EXPECT_EQ(std::vector<uint64_t>(turret.begin(), turret.begin() + 5),
            (std::vector<uint64_t>{U(91 * kPx), U(194 * kPx), 77, 52, 0x123456}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, CannonTankDrawTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The attacks --------------------------------------------------------------

// A tank low enough on screen with the burst about to start next frame.
class CannonTankAttackTest : public CannonTankTest {
 protected:
  // Puts the anchor at 200 pixels, below the fire line of every mode, with a wait of 1, so that
  // the first call to the attack starts a burst. The logs are cleared after the init, so a test
  // sees only what the attack does.
  void Ready(uint32_t mode, uint8_t state) {
    FreeHeaps();
    Init(mode, state);
    ClearLogs();
    SetWorkWord(kAnchorY, U(200 * kPx));
    SetWorkWord(kBurstWait, 1);
    SetWorkWord(kBurstReload, 30);
    // Direction 128 points along +x, so the muzzle offset changes x alone.
    SetWorkWord(kTurret, 128);
  }
};

TEST_F(CannonTankAttackTest, NothingAboveTheFireLineOrWhileUnhittable) {
  // The lowest anchor y at which each mode may fire. One unit short of it the wait does not even
  // count, so it stays 1; on the line it runs out and is reloaded with 30. With the hit entry
  // switched off it stays 1 in both places.
  const struct {
    uint32_t mode;
    int32_t line;
  } rows[] = {{0, 160}, {1, 152}, {2, 144}};
  for (const auto& r : rows) {
    for (const bool hittable : {true, false}) {
      Ready(r.mode, 1);
      Poke<uint32_t>(entry_ + 8, hittable ? 1 : 0);
      SetWorkWord(kAnchorY, U(r.line * kPx - 1));
      Attack(r.mode);
      EXPECT_EQ(WorkWord(kBurstWait), 1u) << r.mode;
      SetWorkWord(kAnchorY, U(r.line * kPx));
      Attack(r.mode);
      EXPECT_EQ(WorkWord(kBurstWait), hittable ? 30u : 1u) << r.mode;
    }
  }
}

// Mode 0: the burst starts on the frame the wait runs out, its first shot
// comes the frame after, and each shot waits the interval (10 frames more
// with the byte 0, read afresh at each shot).
TEST_F(CannonTankAttackTest, Mode0BurstFrameByFrame) {
  Ready(0, 1);
  SetWorkWord(kShotsPerBurst, 4);
  std::vector<int> shot_frames;
  for (int f = 0; f < 30; ++f) {
    // The byte changes between the second shot on frame 5 and the third on frame 9. The third shot
    // therefore goes out 10 slower, at -14 in place of -4, and the wait after it is 4 + 10 = 14
    // frames, which puts the last shot on frame 23.
    if (f == 6) Poke<uint8_t>(game_block_ + 144, 0);
    const size_t before = shots_.size();
    Attack(0);
    if (shots_.size() > before) shot_frames.push_back(f);
  }
  EXPECT_EQ(shot_frames, (std::vector<int>{1, 5, 9, 23}));
  const auto shots = ShotsOf(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 4u);
  // The muzzle 128 sine units out along direction 128 (+x).
  EXPECT_EQ(shots[0].x, 100 * kPx + 128 * 4096);
  EXPECT_EQ(shots[0].y, 200 * kPx);
  EXPECT_EQ(shots[0].kind, 19u);
  EXPECT_EQ(shots[0].speed, -4);
  EXPECT_EQ(shots[2].speed, -14);
  EXPECT_EQ(shots[0].angle, 128u);
  EXPECT_EQ(shots[0].shooter, object_);
  EXPECT_EQ(std::vector<uint32_t>(std::begin(shots[0].words), std::end(shots[0].words)),
            (std::vector<uint32_t>{1, 4, 0}));
  // The cycle's end: the next wait from the reload.
  EXPECT_EQ(WorkWord(kShotsLeft), 0u);
  // The wait is reloaded when the burst starts and stands still until the last shot on frame 23.
  // Frames 24 to 29 then take 6 off it, leaving 24.
  EXPECT_EQ(WorkWord(kBurstWait), U(30 - (29 - 23)));
}

TEST_F(CannonTankAttackTest, Mode1BurstHoldsTheTurretUntilItsLastShot) {
  Ready(1, 1);
  SetWorkWord(kShotsPerBurst, 2);
  std::vector<uint32_t> flags;
  // Frame 0 only starts the burst. The first shot on frame 1 sets the flag, and the second, 4
  // frames later on frame 5, clears it, so the turret is free to turn again from there.
  for (int f = 0; f < 8; ++f) {
    Attack(1);
    flags.push_back(WorkWord(kBurstFlag));
  }
  EXPECT_EQ(flags, (std::vector<uint32_t>{0, 1, 1, 1, 1, 0, 0, 0}));
  const auto shots = ShotsOf(sym::FireEnemyBulletChecked);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].kind, 18u);
  EXPECT_EQ(shots[0].speed, 4);
  EXPECT_EQ(shots[0].angle, 128u);
  EXPECT_EQ(shots[0].words[0], 0u);
  // This mode fires through the checked routine alone.
  EXPECT_TRUE(ShotsOf(sym::FireEnemyBullet).empty());
}

// Mode 2: each burst starts its pattern and speed afresh and draws its bit;
// the byte read at each shot picks the pattern's form.
TEST_F(CannonTankAttackTest, Mode2BurstPatternsBySeedAndByte) {
  Ready(2, 1);
  SetWorkWord(kShotsPerBurst, 3);
  // RandomDraw moves this copy of the seed on as the module's own draw does, so the bit is known
  // beforehand, and matching seeds afterwards show that starting a burst makes just this one draw.
  uint32_t seed = Seed();
  const uint32_t bit = RandomDraw(seed, 1);
  Attack(2);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(kRandomBit), bit);
  EXPECT_EQ(WorkWord(kPattern), 8u);
  EXPECT_EQ(WorkWord(kShotSpeed), U(-16));
  for (int f = 0; f < 12; ++f) {
    // Set after the second shot, so only the third one sees the byte 0.
    if (f == 4) Poke<uint8_t>(game_block_ + 144, 0);
    Attack(2);
  }
  const auto shots = ShotsOf(sym::FireEnemyBullet);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].speed, -16);
  EXPECT_EQ(shots[0].words[0], 8 + bit);
  EXPECT_EQ(shots[0].words[1], 24u);
  // The stored speed rises by 8 with each shot, from -16 through -8 to 0.
  EXPECT_EQ(shots[1].speed, -8);
  // The byte 0 takes 10 off the speed of this shot only. The stored speed is not touched by it and
  // ends at -16 + 3 * 8 = 8.
  EXPECT_EQ(shots[2].speed, 0 - 10);
  // The halving drops the random bit: 8 / 2 and 9 / 2 both give 4.
  EXPECT_EQ(shots[2].words[0], (8 + bit) / 2);
  EXPECT_EQ(shots[2].words[1], 39u);
  EXPECT_EQ(WorkWord(kShotSpeed), 8u);
  EXPECT_EQ(WorkWord(kBurstFlag), 0u);
}

// ---- The hits -------------------------------------------------------------------

TEST_F(CannonTankTest, HitsTakeStrengthUntilTheLastPoint) {
  // The handler answers 1 while the tank stands and 0 on the hit that destroys it. Bit 0x400 keeps
  // the strength whole even against 200 points of damage. Damage beyond what is left is not cut
  // off, so 40 less 41 stores -1. A tank already at 0 or below answers 1 and loses nothing more,
  // so it can't be destroyed twice.
  const struct {
    uint32_t flags;
    int32_t strength, damage;
    uint32_t result;
    int32_t left;
  } rows[] = {{0, 100, 40, 1, 60}, {0x400, 100, 40, 1, 100}, {0x401, 100, 200, 1, 100}, {0, 40, 40, 0, 0},
              {0, 40, 41, 0, -1},  {0, 0, 5, 1, 0},          {0, -3, 5, 1, -3}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    ClearLogs();
    SetWorkWord(kStrength, U(r.strength));
    const uint32_t hit = Hit(r.damage);
    Poke<uint32_t>(hit, r.flags);
    EXPECT_EQ(OnHit(hit), r.result) << r.flags << "/" << r.strength;
    EXPECT_EQ(WorkWord(kStrength), U(r.left)) << r.flags << "/" << r.strength;
    // Only the destroying hit enlists the tank.
    EXPECT_EQ(Enlisted(), r.result == 0 ? 1u : 0u);
  }
}

TEST_F(CannonTankTest, DestructionScoresAndBurstsIntoDebris) {
  Init(0, 1);
  // Three depths, each the sum of a base and an offset, place the pieces: 40 + 3 = 43, 60 + 5 =
  // 65, and the 70 set by the init plus 2 = 72. All three differ, so a piece that uses the wrong
  // one shows in the expected depths.
  Poke<int32_t>(object_ + kDepthB, 40);
  Poke<int32_t>(object_ + kOffsetB, 3);
  Poke<int32_t>(object_ + kDepthC, 60);
  Poke<int32_t>(object_ + kOffsetC, 5);
  Poke<int32_t>(object_ + kOffset, 2);
  SetWorkWord(kLayer, 1);
  SetWorkWord(kStrength, 1);
  ClearLogs();
  const uint32_t attacker = NumberedAttacker();
  uint32_t seed = Seed();
  // The draws must be repeated in the order in which the handler makes them, since each one moves
  // the seed on. The hull's angle falls between 508 and 516.
  const uint32_t hull_angle = 508 + InlineDraw(seed) % 9;
  // Declarators are evaluated from left to right, so the speed is drawn before the angle. The
  // speed runs from 12 to 20, and the angle is one of 64 directions, in steps of 8 from 0 to 504.
  const uint32_t spark_speed = 12 + InlineDraw(seed) % 9, spark_angle = (InlineDraw(seed) & 63) * 8;
  const uint32_t turret_speed = 16 + InlineDraw(seed) % 9, turret_angle = (InlineDraw(seed) & 63) * 8;
  const uint32_t hit = Hit(5, attacker);
  EXPECT_EQ(OnHit(hit), 0u);
  // Equal seeds show that the kill made these five draws and no others.
  EXPECT_EQ(Seed(), seed);

  EXPECT_EQ(WorkWord(kKiller), attacker);
  EXPECT_EQ(WorkWord(kKillerWord), 0x1000u + 20);
  ExpectKillWords(kSelaRuzareraBuild);
  EXPECT_EQ(ArgsOf(sym::PushSoundCommandC, 0)[0], 5u);
  EXPECT_EQ(ArgsOf(sym::PushSoundCommandC, 0)[1], 91u);
  EXPECT_EQ(ArgsOf(sym::PushSoundCommandC, 1)[1], 100u);
  EXPECT_EQ(ArgsOf(sym::PushSoundCommandC, 1)[3], 50u);
  const auto score = ArgsOf(sym::AwardKillScore);
  // Only the first three registers are compared: the tank, the hit record and the points.
  EXPECT_EQ(std::vector<uint64_t>(score.begin(), score.begin() + 3), (std::vector<uint64_t>{object_, hit, 7410}));

  // D = 43, E = 65, S = 72.
  const struct {
    // The rows stand in the order of the spawns. The depths follow from the three sums: 46 is D +
    // 3, 44 and 45 are D + 1 and D + 2, 63 is E - 2 and 71 is S - 1.
    CodeSymbol routine;
    uint32_t kind;
    int32_t depth, y;
  } want[] = {{sym::SpawnPooledEffect, 11, 46, 200},  {sym::SpawnPooledEffect, 10, 46, 200},
              {sym::SpawnPooledEffect, 11, 46, 200},  {sym::SpawnPooledEffect, 10, 46, 200},
              {sym::SpawnDelayedEffect, 10, 44, 200}, {sym::SpawnDelayedEffect, 5, 45, 200},
              {sym::SpawnDelayedEffect, 2, 45, 208},  {sym::SpawnLayerSprite, 2, 63, 198},
              {sym::SpawnEffect, 3, 71, 200}};
  // Stops the test on a wrong count, because everything below picks the pieces by their index.
  ASSERT_EQ(effect_spawns_.size(), std::size(want));
  for (size_t k = 0; k < std::size(want); ++k) {
    EXPECT_EQ(effect_spawns_[k].routine, Addr(want[k].routine)) << k;
    EXPECT_EQ(effect_spawns_[k].kind, want[k].kind) << k;
    EXPECT_EQ(effect_spawns_[k].depth, want[k].depth) << k;
    EXPECT_EQ(effect_spawns_[k].x, 100 * kPx) << k;
    EXPECT_EQ(effect_spawns_[k].y, want[k].y * kPx) << k;
  }
  EXPECT_EQ(effect_spawns_[7].kind_word, 2u);
  EXPECT_EQ(effect_spawns_[7].number_word, 63u);
  EXPECT_EQ(effect_spawns_[8].kind_word, 3u);
  EXPECT_EQ(effect_spawns_[8].number_word, 71u);

  // The three delayed effects are the pieces that get thrown, and their records are checked word
  // by word.
  const uint32_t hull = effect_spawns_[4].record, spark = effect_spawns_[5].record, turret = effect_spawns_[6].record;
  EXPECT_EQ(Peek<uint32_t>(hull + 100), 8u);
  EXPECT_EQ(Peek<uint32_t>(hull + 144), 1u);
  // Spark and turret share their settings except for the word at +112, which is 2 for the one and
  // 3 for the other.
  for (const auto& [piece, delay] : {std::pair{spark, 2u}, std::pair{turret, 3u}}) {
    EXPECT_EQ(Peek<uint32_t>(piece + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(piece + 140), 96u);
    EXPECT_EQ(Peek<uint32_t>(piece + 100), 10u);
    EXPECT_EQ(Peek<uint32_t>(piece + 112), delay);
  }
  EXPECT_EQ(Peek<uint8_t>(effect_spawns_[7].record + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(effect_spawns_[8].record + 16), 1u);

  // The hull is thrown at the fixed speed 4 and only its angle is drawn; the other two pieces draw
  // both.
  const struct {
    uint32_t record, speed, angle;
  } throws[] = {{hull, 4, hull_angle}, {spark, spark_speed, spark_angle}, {turret, turret_speed, turret_angle}};
  ASSERT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    const auto v = ArgsOf(sym::SetVelocityFromAngle, k);
    EXPECT_EQ(std::vector<uint64_t>(v.begin(), v.begin() + 3),
              (std::vector<uint64_t>{throws[k].record, throws[k].speed, throws[k].angle}))
        << k;
  }
  // The hull and the turret are linked to the attacker, with the same word that was stored in the
  // work area; the spark gets no link.
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].r[0], hull);
  EXPECT_EQ(links[1].r[0], turret);
  EXPECT_EQ(links[0].r[2], 0x1000u + 20);
  EXPECT_EQ(links[0].r[3], attacker);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// With every ring full the pieces are left out, and their draws are made
// all the same.
TEST_F(CannonTankTest, FullPoolsTakeTheSameDraws) {
  Init(0, 1);
  SetWorkWord(kStrength, 1);
  ClearLogs();
  spawners_full_ = true;
  uint32_t seed = Seed();
  // The same five draws as in a kill with room for every piece. Skipping a draw for a missing
  // piece would make later random numbers depend on how full the pools are.
  for (int k = 0; k < 5; ++k) InlineDraw(seed);
  EXPECT_EQ(OnHit(Hit(5)), 0u);
  EXPECT_EQ(Seed(), seed);
  // No attacker is named for this hit, and both killer words stay 0.
  EXPECT_EQ(WorkWord(kKiller), 0u);
  EXPECT_EQ(WorkWord(kKillerWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

// A chain kill in mode 1 leaves the closing effect out.
TEST_F(CannonTankTest, ClosingEffectUnlessAChainKillInMode1) {
  // A chain kill here is one whose hit comes from a numbered attacker. The first row alone lacks
  // the effect: mode 1 without such an attacker has it, and so do modes 0 and 2 with one.
  const struct {
    uint32_t mode;
    bool chain, effect;
  } rows[] = {{1, true, false}, {1, false, true}, {0, true, true}, {2, true, true}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init(r.mode, 1);
    SetWorkWord(kStrength, 1);
    ClearLogs();
    OnHit(Hit(5, r.chain ? NumberedAttacker() : 0));
    EXPECT_EQ(SpawnsOf(sym::SpawnEffect).size(), r.effect ? 1u : 0u) << r.mode << r.chain;
  }
}

// ---- The libraries --------------------------------------------------------------

class CannonTankBuildTest : public CannonTankTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Runs the checks below once for each library, in place of the single build that the plain tests
  // use.
  CannonTankBuildTest() : CannonTankTest(*GetParam()) {}
};

TEST_P(CannonTankBuildTest, BurstsOfTheByte0InitByLibrary) {
  const BuildDescriptor& b = *GetParam();
  Init(0, 0);
  // Where IsSelaNormal holds, the byte 0 gives the same 3 and 5 shots that the byte 1 gives in the
  // table of the init test. In the other builds it lowers both to 2.
  EXPECT_EQ(WorkWord(kShotsPerBurst), IsSelaNormal(b) ? 3u : 2u);
  FreeHeaps();
  Init(2, 0);
  EXPECT_EQ(WorkWord(kShotsPerBurst), IsSelaNormal(b) ? 5u : 2u);
}

TEST_P(CannonTankBuildTest, KillWordsOfTheLibrary) {
  Init(0, 1);
  SetWorkWord(kStrength, 1);
  // The numbered attacker is needed for there to be a killer to record.
  OnHit(Hit(5, NumberedAttacker()));
  ExpectKillWords(*GetParam());
}

TEST_P(CannonTankBuildTest, SightByTheLibrarysFieldOffset) {
  const uint32_t word = GetParam()->layer_x_offsets;
  Poke<int32_t>(object_ + kVariant, 1);  // layer 0
  Init();
  // A tank not yet seen would stay whatever its position.
  SetWorkWord(kSeen, 1);
  SetWorkWord(kSpeed, 0);
  // 250 pixels alone is well inside the limit of 296. With the layer's offset of 46 the sum is
  // exactly 296, so the tank leaves only if the offset is read from this library's word.
  SetWorkWord(kX, U(250 * kPx));
  Poke<int32_t>(game_block_ + word, 46 * kPx);
  Update();
  EXPECT_EQ(Enlisted(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CannonTankBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::cannon_tank_tests
