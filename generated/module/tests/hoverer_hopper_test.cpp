// The rising hoverer (init, launch and hover, steering, drawing, the kill
// and its parting shots), the trail hopper (init by direction, layer and
// game mode, its hops, firing routines, drawing and kill) and the pair
// shooter's firing routines, with the seed after each routine that draws, a
// row per library where the libraries differ, and the mends: a full heap or
// hit list, and a launch speed below 0 that would grow the hoverer past its
// frame table.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module::scripted_unit_tests::hoverer_hopper {
namespace {

// The fixture of the two units' tests: a kill by a numbered attacker,
// taken in the library's form.
class HovererHopperTest : public ScriptedUnitTest {
 protected:
  explicit HovererHopperTest(const BuildDescriptor& build) : ScriptedUnitTest(build) {
    RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
  }
  // The library's attacker words in the record, its form of the score call
  // and its form of the link of the first fragment to the kill, for the last
  // hit of `on_hit` on a unit of strength 1.
  void ExpectLibraryKill(const BuildDescriptor& b, CodeSymbol on_hit, uint32_t strength, uint32_t points) {
    SetWorkWord(strength, 1);
    const uint32_t attacker = NumberedAttacker();
    const uint32_t hit = Hit(1, attacker);
    ClearLogs();
    EXPECT_EQ(Call<uint32_t>(on_hit, hit, Box() + 24, work_), 0u);
    ExpectKillWords(b);
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].r[0], IsSelaNormal(b) ? hit : object_);
    EXPECT_EQ(score[0].r[IsSelaNormal(b) ? 1 : 2], points);
    // The normal style links by the attacker's word +20 and the attacker
    // alone; the others also hand on the record's link word and the two
    // attacker words the record keeps.
    const auto links = CallsOf(IsSelaNormal(b) ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget);
    ASSERT_FALSE(links.empty());
    const size_t first = IsSelaNormal(b) ? 1 : 2;
    EXPECT_EQ(links[0].r[first], 0x1014u);
    EXPECT_EQ(links[0].r[first + 1], attacker);
    if (!IsSelaNormal(b)) {
      EXPECT_EQ(links[0].r[1], Peek<uint32_t>(object_ + 12));
      EXPECT_EQ(links[0].r[4], Peek<uint32_t>(object_ + kLastHitB));
      EXPECT_EQ(links[0].r[5], Peek<uint32_t>(object_ + kLastHitA));
    }
  }
};

// ---- the rising hoverer ----------------------------------------------------

constexpr uint32_t kX = 4, kY = 8, kAnchorX = 12, kAnchorY = 16, kWaypointX = 20, kWaypointY = 24, kPhase = 28,
                   kWanderSpeed = 32, kLaunchSpeed = 36, kLaunchDirection = 40, kDrift = 44, kDriftTarget = 48,
                   kWanderCountdown = 52, kWaypointMode = 56, kAnimCountdown = 64, kAnimReload = 68, kAnimFrame = 72,
                   kSlowCountdown = 76, kSlowReload = 80, kStrength = 112, kMax = 116, kColour = 120, kHitCount = 124,
                   kSeen = 128, kLayer = 132, kStage = 136, kEntry = 140, kKillerWord = 144, kKiller = 148,
                   kModeCopy = 152, kGlow = 156;

class HovererTest : public HovererHopperTest {
 protected:
  explicit HovererTest(const BuildDescriptor& build = kSelaRuzareraBuild) : HovererHopperTest(build) {
    RegisterRoutine(ThisImage(), sym::SetObjectEmitterPriority);
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletVariant5);
  }
  void Init(uint32_t mode = 0, uint8_t state = 1) { RunInit(sym::RisingHovererInit, mode, state); }
  void Update() { Call(sym::RisingHovererUpdate, object_); }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::RisingHovererOnHit, hit, Box() + 24, work_); }
  // A hovering hoverer standing still at its anchor, no wander roll due.
  void Hover() {
    SetWorkWord(kPhase, 1);
    SetWorkWord(kLaunchSpeed, 0);
    SetWorkWord(kWanderSpeed, 0);
    SetWorkWord(kAnchorX, WorkWord(kX));
    SetWorkWord(kAnchorY, WorkWord(kY));
    SetWorkWord(kWanderCountdown, 100);
  }
  // The seed after the three draws of a wander roll.
  static void Roll(uint32_t& seed, int32_t& speed, int32_t& target, int32_t& countdown) {
    speed = static_cast<int32_t>(12 + InlineDraw(seed) % 5);
    target = 16 * (static_cast<int32_t>(InlineDraw(seed) % 65) - 32);
    countdown = static_cast<int32_t>(32 + InlineDraw(seed) % 17);
  }
};

TEST_F(HovererTest, InitThrowsItOutUnhittableAtTheScriptsCourse) {
  script_.speed = 3;
  script_.angle = 40;
  uint32_t seed = Seed();
  const uint32_t frame = InlineDraw(seed) % 6;
  const int32_t speed = 3 + static_cast<int32_t>(InlineDraw(seed) % 5) + 6;
  const int32_t direction = 40 + 2 * (static_cast<int32_t>(InlineDraw(seed) % 17) - 8);
  int32_t wander = 0, target = 0, countdown = 0;
  Roll(seed, wander, target, countdown);
  Init(1, 1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkTag), 0xFEDCBA98u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkSize), 160u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kY), U(200 * kPx));
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(kAnimFrame), frame);
  EXPECT_EQ(WorkWord(kLaunchSpeed), U(speed));
  EXPECT_EQ(WorkWord(kLaunchDirection), U(direction));
  EXPECT_EQ(WorkWord(kDrift), 40u);
  EXPECT_EQ(WorkWord(kWanderSpeed), U(wander));
  EXPECT_EQ(WorkWord(kDriftTarget), U(target));
  EXPECT_EQ(WorkWord(kWanderCountdown), U(countdown));
  EXPECT_EQ(WorkWord(kLayer), 1u);
  EXPECT_EQ(WorkWord(kSlowCountdown), 4u);
  EXPECT_EQ(WorkWord(kSlowReload), 4u);
  EXPECT_EQ(WorkWord(kAnimReload), 2u);
  EXPECT_EQ(WorkWord(kModeCopy), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), 30u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::Unit29_132_AnimEventTwin));

  // Its box: flags 1, hit word 1, 12 pixels each way, on the position; not
  // hittable yet.
  EXPECT_EQ(WorkWord(kEntry), entry_);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::RisingHovererOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * k), 12u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kX);

  // The glow emitter follows it a level below.
  ASSERT_EQ(block_.size(), 9u);
  EXPECT_EQ(block_[0], 3u);
  EXPECT_EQ(block_[1], work_ + kX);
  EXPECT_EQ(block_[4], U(30 - 1));
  for (uint32_t k : {2u, 3u, 5u, 6u, 7u, 8u}) EXPECT_EQ(block_[k], 0u) << k;
  EXPECT_EQ(WorkWord(kGlow), 7u);

  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::RisingHovererUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::RisingHovererDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::EscortDroneReleaseTwin));
}

TEST_F(HovererTest, InitByGameMode) {
  const struct {
    uint32_t mode;
    uint32_t strength;
    CodeSymbol routine;
    bool stored;
  } rows[] = {{0, 80, sym::EmptyRoutineHovererMode0, true},
              {1, 80, sym::EmptyRoutineHovererMode1, true},
              {2, 80, sym::EmptyRoutineHovererMode2, true},
              {3, 0, sym::RisingHovererInit, false}};
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + kSecond, 0);
    Init(r.mode, 0);
    EXPECT_EQ(WorkWord(kStrength), r.strength) << r.mode;
    EXPECT_EQ(WorkWord(kMax), r.strength) << r.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.stored ? Addr(r.routine) : 0u) << r.mode;
  }
}

TEST_F(HovererTest, InitLeavesWhenSpawnsAreBlockedOrWithoutRoom) {
  SetWord(sym::ShotHoldWordB, 1);
  Poke<uint32_t>(object_ + kUpdate, 0x1234);
  Init();
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), 0x1234u);
  EXPECT_TRUE(CallsOf(sym::RegisterHitEntry).empty());
  SetWord(sym::ShotHoldWordB, 0);
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

// The launch speed before the frame's slow-down sets the growth stage, the
// risen priority (the glow told each such frame) and the hittable box. A
// speed below 0 still grows the hoverer no further than stage 8.
TEST_F(HovererTest, LaunchGrowsRisesAndBecomesHittable) {
  const struct {
    int32_t speed;
    uint32_t stage, depth, told, hittable;
  } rows[] = {
      {17, 0, 30, 0, 0}, {16, 0, 30, 0, 0}, {14, 1, 30, 0, 0}, {9, 3, 30, 0, 0},   {8, 4, 130, 1, 0},
      {3, 6, 130, 1, 0}, {2, 7, 130, 1, 1}, {0, 8, 130, 1, 1}, {-2, 8, 130, 1, 1}, {-40, 8, 130, 1, 1},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    ClearLogs();
    SetWorkWord(kLaunchSpeed, U(r.speed));
    SetWorkWord(kSlowCountdown, 3);
    Update();
    EXPECT_EQ(WorkWord(kStage), r.stage) << r.speed;
    EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), r.depth) << r.speed;
    EXPECT_EQ(CallsOf(sym::SetObjectEmitterPriority).size(), r.told) << r.speed;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.hittable) << r.speed;
    EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 0u);
    EXPECT_EQ(WorkWord(kAnchorX), WorkWord(kX));
    EXPECT_EQ(WorkWord(kLaunchSpeed), U(r.speed)) << "slowed too soon";
  }
}

// A speed unit every fifth update; at 0 it hovers with a fresh roll, and the
// anchor sinks an eighth of a pixel a frame from then on.
TEST_F(HovererTest, LaunchRunsDownIntoTheHover) {
  Init();
  SetWorkWord(kLaunchSpeed, 1);
  std::vector<uint32_t> phases;
  uint32_t seed = 0;
  for (int frame = 0; frame < 6; ++frame) {
    seed = Seed();
    Update();
    phases.push_back(WorkWord(kPhase));
  }
  EXPECT_EQ(phases, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1}));
  EXPECT_EQ(WorkWord(kLaunchSpeed), 0u);
  EXPECT_EQ(Seed(), seed);  // no draw in the last frame
  const uint32_t y = WorkWord(kAnchorY);
  SetWorkWord(kWanderCountdown, 100);
  Update();
  EXPECT_EQ(WorkWord(kAnchorY), y + 0x2000);
}

// The launch and the drift, whose speed is divided by a third of the launch
// speed; then the layer's drift (not while paused) less its displacement, on
// the position and the anchor.
TEST_F(HovererTest, MovesByLaunchDriftAndLayer) {
  const struct {
    int32_t launch, wander;
    uint32_t paused;
    int32_t dx, dy;
  } rows[] = {
      {0, 12, 0, 12 * 4096 + 3 * kPx - kPx, 0},
      {9, 12, 0, 9 * 4096 + 4 * 4096 + 3 * kPx - kPx, 0},
      {2, 12, 1, 12 * 4096 + 2 * 4096 - kPx, 0},
  };
  SetWord(sym::LayerStepCopy, U(3 * kPx), 1);
  SetWord(sym::LayerPositionCopy, U(kPx), 2);
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    SetWorkWord(kLaunchDirection, 128);  // along +x
    SetWorkWord(kDrift, 128);
    SetWorkWord(kDriftTarget, 128);
    SetWorkWord(kLaunchSpeed, U(r.launch));
    SetWorkWord(kWanderSpeed, U(r.wander));
    SetWorkWord(kAnchorX, U(100 * kPx));
    SetWorkWord(kPhase, 1);
    SetWord(sym::ModulePauseWord, r.paused);
    Update();
    EXPECT_EQ(WorkWord(kX), U(100 * kPx + r.dx)) << r.launch;
    EXPECT_EQ(WorkWord(kY), U(200 * kPx + r.dy)) << r.launch;
    EXPECT_EQ(WorkWord(kAnchorX), U(100 * kPx + (r.paused ? 0 : 3 * kPx) - kPx)) << r.launch;
  }
  SetWord(sym::ModulePauseWord, 0);
}

TEST_F(HovererTest, LeavesOnlyAfterHavingBeenSeen) {
  ExpectLeavesOutOfSight(
      kX, kSeen, kAnchorX,
      [this] {
        Init();
        SetWorkWord(kWanderSpeed, 0);
        SetWorkWord(kLaunchSpeed, 0);
        SetWorkWord(kSlowCountdown, 9);
      },
      [this] { Update(); });
}

TEST_F(HovererTest, TintsByHitsAndStrength) {
  Init();
  Hover();
  ExpectTints({0, kStrength, kMax, kHitCount, kColour, FlashCount::kAfter}, [this] { Update(); });
}

// The drift turns toward its target by up to 4 units the short way round.
TEST_F(HovererTest, DriftTurnsTowardItsTarget) {
  const struct {
    int32_t drift, target, want;
  } rows[] = {{100, 100, 100}, {100, 103, 103}, {100, 110, 104}, {100, 90, 96},
              {100, 97, 97},   {0, 300, 508},   {2, -496, 6},    {0, 255, 4}};
  Init();
  for (const auto& r : rows) {
    Hover();
    SetWorkWord(kDrift, U(r.drift));
    SetWorkWord(kDriftTarget, U(r.target));
    Update();
    EXPECT_EQ(WorkWord(kDrift), U(r.want)) << r.drift << " to " << r.target;
  }
}

// Once outside the box of 48 pixels about the anchor (its edges inside; the
// anchor sinks before the test) it steers for a waypoint near the anchor
// until the next roll; while steering the target is the direction to the
// waypoint.
TEST_F(HovererTest, StraysOutOfItsBoxToAWaypoint) {
  const struct {
    int32_t dx, dy;
    bool strays;
  } rows[] = {{48 * kPx, 0, false}, {-48 * kPx, 0, false}, {48 * kPx + 1, 0, true}, {0, -48 * kPx - 1, true}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    Hover();
    SetWorkWord(kAnchorX, U(100 * kPx - r.dx));
    SetWorkWord(kAnchorY, U(200 * kPx - r.dy));
    uint32_t seed = Seed();
    const uint32_t wx = RandomDraw(seed, 6), wy = RandomDraw(seed, 6);
    int32_t wander = 0, target = 0, countdown = 0;
    Roll(seed, wander, target, countdown);
    Update();
    EXPECT_EQ(WorkWord(kWaypointMode), r.strays ? 1u : 0u) << r.dx;
    if (!r.strays) continue;
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(kWaypointX), U(100 * kPx - r.dx + static_cast<int32_t>(wx) * 8 * kPx));
    EXPECT_EQ(WorkWord(kWaypointY), U(200 * kPx - r.dy + 0x2000 + static_cast<int32_t>(wy) * 8 * kPx));
    EXPECT_EQ(WorkWord(kWanderCountdown), U(countdown));
  }
  // Steering: the target points at the waypoint (straight along +x here);
  // the roll that runs out ends it.
  Hover();
  SetWorkWord(kWaypointX, U(150 * kPx));
  SetWorkWord(kWaypointY, WorkWord(kY));
  SetWorkWord(kWanderCountdown, 1);
  Update();
  EXPECT_EQ(WorkWord(kDriftTarget), 128u);
  EXPECT_EQ(WorkWord(kWaypointMode), 1u);
  Update();
  EXPECT_EQ(WorkWord(kWaypointMode), 0u);
}

// The init's frame 3 to 5 becomes 0 at the first update; later a frame
// lasts 3 updates.
TEST_F(HovererTest, AnimatesFourFrames) {
  Init();
  Hover();
  SetWorkWord(kAnimFrame, 5);
  std::vector<uint32_t> frames;
  for (int k = 0; k < 8; ++k) {
    Update();
    frames.push_back(WorkWord(kAnimFrame));
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{0, 0, 0, 1, 1, 1, 2, 2}));
}

// Stage k draws frames 4k - 4 to 4k - 1 (stages 0 and 1 frames 0 to 3) at
// the frame's offset, y upward; the glow is drawn where the body is.
TEST_F(HovererTest, DrawsBodyByStageAndGlow) {
  for (uint32_t k = 0; k < 32; ++k) {
    Poke<int8_t>(Addr(sym::RisingHovererFrameOffsets) + 2 * k, static_cast<int8_t>(k));
    Poke<int8_t>(Addr(sym::RisingHovererFrameOffsets) + 2 * k + 1, static_cast<int8_t>(-2));
    Poke<int16_t>(Addr(sym::RisingHovererFrameSprites) + 2 * k, static_cast<int16_t>(3000 + k));
  }
  Init();
  Poke<int32_t>(object_ + kOffset, 5);
  SetWorkWord(kColour, 0xC0C000);
  const struct { uint32_t stage, frame, index; } rows[] = {{0, 2, 2}, {1, 3, 3}, {2, 1, 5}, {8, 3, 31}};
  for (const auto& r : rows) {
    drawn_.clear();
    const uint32_t flagged = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
    SetWorkWord(kStage, r.stage);
    SetWorkWord(kAnimFrame, r.frame);
    Call(sym::RisingHovererDraw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    const auto i = static_cast<int32_t>(r.index);
    EXPECT_EQ(drawn_[0].id, 3000 + r.index) << r.stage;
    EXPECT_EQ(drawn_[0].x, (100 + i) * kPx) << r.stage;
    EXPECT_EQ(drawn_[0].y, 202 * kPx);
    EXPECT_EQ(drawn_[0].layer, 35u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x08000000u);
    EXPECT_EQ(Colour(drawn_[0]), 0xC0C000u);
    EXPECT_EQ(drawn_[1].id, 402u);
    EXPECT_EQ(drawn_[1].x, drawn_[0].x);
    EXPECT_EQ(drawn_[1].y, drawn_[0].y);
    EXPECT_EQ(drawn_[1].layer, 34u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x0221C000u);
    EXPECT_EQ(Colour(drawn_[1]), 0x8080FFu);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged + 1);
  }
}

TEST_F(HovererTest, HitsTakeStrengthUntilTheKill) {
  Init();
  const struct {
    int32_t strength, damage;
    uint32_t result;
    int32_t left;
  } rows[] = {{0, 5, 1, 0}, {10, 9, 1, 1}, {10, 10, 0, 0}, {10, 30, 0, -20}};
  for (const auto& r : rows) {
    ClearLogs();
    SetWorkWord(kStrength, U(r.strength));
    EXPECT_EQ(OnHit(Hit(r.damage)), r.result) << r.strength << "/" << r.damage;
    EXPECT_EQ(WorkWord(kStrength), U(r.left));
    EXPECT_EQ(Enlisted(), r.result == 0 ? 1u : 0u);
  }
}

// The kill: sound, score, the ring, three fragments (the first spread at
// random and credited to the attacker), the box off, and the closing effect
// only without a chain word.
TEST_F(HovererTest, KillThrowsFragmentsAndTheEffect) {
  for (bool attacker : {false, true}) {
    FreeHeaps();
    Init(3, 1);  // no parting shots
    ClearLogs();
    SetWorkWord(kStrength, 5);
    SetWorkWord(kWanderSpeed, 14);
    SetWorkWord(kDrift, 100);
    Poke<int32_t>(object_ + kDepthB, 40);
    Poke<int32_t>(object_ + kOffsetB, 2);
    const uint32_t who = attacker ? NumberedAttacker() : 0;
    uint32_t seed = Seed();
    const auto o = static_cast<int32_t>(RandomDraw(seed, 14));
    const int32_t k = o <= 6 ? o - 11 : o - 3;
    const auto side = static_cast<int32_t>(RandomDraw(seed, 63));
    const uint32_t hit = Hit(9, who);
    EXPECT_EQ(OnHit(hit), 0u);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(kKillerWord), attacker ? 0x1014u : 0u);
    EXPECT_EQ(WorkWord(kKiller), who);

    const auto sound = CallsOf(sym::PushSoundCommandB);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].r[1], 90u);
    const auto score = CallsOf(sym::AwardKillScore);
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0].r[0], object_);
    EXPECT_EQ(score[0].r[1], hit);
    EXPECT_EQ(score[0].r[2], 180u);

    ASSERT_EQ(effect_spawns_.size(), attacker ? 4u : 5u);
    EXPECT_EQ(effect_spawns_[0].routine, Addr(sym::SpawnPooledEffect));
    EXPECT_EQ(effect_spawns_[0].depth, 43);
    const uint32_t kinds[] = {8, 0, 0};
    for (uint32_t f = 0; f < 3; ++f) {
      EXPECT_EQ(effect_spawns_[1 + f].routine, Addr(sym::SpawnDelayedEffect));
      EXPECT_EQ(effect_spawns_[1 + f].kind, kinds[f]);
      EXPECT_EQ(effect_spawns_[1 + f].depth, 41);
      EXPECT_EQ(effect_spawns_[1 + f].x, 100 * kPx);
      EXPECT_EQ(effect_spawns_[1 + f].y, 200 * kPx);
    }
    const auto velocity = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocity.size(), 3u);
    EXPECT_EQ(velocity[0].r[1], 14u);
    EXPECT_EQ(velocity[0].r[2], U(100 + 4 * k));
    EXPECT_EQ(velocity[1].r[1], U(3 * 14 / 4));
    EXPECT_EQ(velocity[1].r[2], 100u);
    EXPECT_EQ(velocity[2].r[1], 16u);
    EXPECT_EQ(velocity[2].r[2], U(100 + 2 * (side - 32)));
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[1].record + 100), 8u);
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[2].record + 100), 8u);
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[2].record + 112), 2u);
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[3].record + 112), 1u);
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[3].record + 148), 1u);
    const auto link = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0].r[0], effect_spawns_[1].record);
    EXPECT_EQ(link[0].r[2], attacker ? 0x1014u : 0u);
    EXPECT_EQ(link[0].r[3], who);
    EXPECT_EQ(link[0].r[4], attacker ? 0x1000u + 164 : 0u);
    EXPECT_EQ(link[0].r[5], attacker ? 0x1000u + 176 : 0u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    if (!attacker) {
      EXPECT_EQ(effect_spawns_[4].routine, Addr(sym::SpawnEffect));
      EXPECT_EQ(effect_spawns_[4].kind, 0u);
      EXPECT_EQ(effect_spawns_[4].depth, 140);
    }
  }
}

// The parting shots by the game mode kept at the init, only inside the
// firing area, clear of the players, with the player-state byte set.
TEST_F(HovererTest, PartingShotsByMode) {
  const struct {
    uint32_t mode;
    uint8_t state;
    uint32_t window, clear;
    size_t checked, fans, bursts;
  } rows[] = {
      {0, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 0, 0, 1}, {2, 1, 1, 1, 0, 6, 0}, {3, 1, 1, 1, 0, 0, 0},
      {0, 0, 1, 1, 0, 0, 0}, {2, 1, 0, 1, 0, 0, 0}, {2, 1, 1, 0, 0, 0, 0},
  };
  aim_ = 200;
  for (const auto& r : rows) {
    FreeHeaps();
    Init(r.mode, r.state);
    ClearLogs();
    window_ = r.window;
    clear_ = r.clear;
    SetWorkWord(kStrength, 1);
    OnHit(Hit(1));
    const auto checked = ShotsOf(sym::FireEnemyBulletChecked);
    const auto fans = ShotsOf(sym::FireEnemyBullet);
    const auto bursts = CallsOf(sym::FireEnemyBulletVariant5);
    ASSERT_EQ(checked.size(), r.checked) << r.mode << "/" << int(r.state);
    ASSERT_EQ(fans.size(), r.fans) << r.mode;
    ASSERT_EQ(bursts.size(), r.bursts) << r.mode;
    for (const auto& s : checked) {
      EXPECT_EQ(s.kind, 61u);
      EXPECT_EQ(s.speed, -19);
      EXPECT_EQ(s.angle, 200u);
    }
    for (size_t i = 0; i < fans.size(); ++i) {
      EXPECT_EQ(fans[i].speed, -6 - static_cast<int32_t>(i));
      EXPECT_EQ(fans[i].angle, 232 + i);
      EXPECT_EQ(fans[i].words[0], 8u);
      EXPECT_EQ(fans[i].words[1], 64u);
      EXPECT_EQ(fans[i].words[2], 0u);
    }
    for (const auto& s : bursts) {
      EXPECT_EQ(s.r[1], 61u);
      EXPECT_EQ(static_cast<int32_t>(s.r[4]), -10);
      EXPECT_EQ(s.r[5], 200u);
      EXPECT_EQ(s.r[6], 3u);
      EXPECT_EQ(static_cast<int32_t>(s.r[7]), -2);
    }
  }
  window_ = clear_ = 1;
}

// ---- per library -----------------------------------------------------------

class HovererBuildTest : public HovererTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  HovererBuildTest() : HovererTest(*GetParam()) {}
};

// The game block's per-layer horizontal offsets start at word 56, one word
// earlier in the second to fourth characters' libraries.
bool LateWordsShifted(const BuildDescriptor& b) {
  return IsAmbrel(b) || IsVostik(b) || &b == &kTamoRuzareraBuild || &b == &kTamoNormalBuild;
}

TEST_P(HovererBuildTest, SightByTheLibrarysLayerOffset) {
  const uint32_t word = LateWordsShifted(*GetParam()) ? 55 : 56;
  for (int32_t offset : {5 * kPx, 7 * kPx}) {
    FreeHeaps();
    ClearLogs();
    Init();
    Hover();
    SetWorkWord(kX, U(290 * kPx));
    SetWorkWord(kSeen, 1);
    SetGameWord(4 * (word + 1), U(offset));  // the layer index is 1
    Update();
    EXPECT_EQ(Enlisted(), offset > 6 * kPx ? 1u : 0u) << offset;
  }
}

TEST_P(HovererBuildTest, KillOfTheLibrary) {
  // The common build's libraries run the batch-6 enemy E's destruction at
  // the hit's symbol (its own tests); only the base library kills the hoverer
  // there.
  if (GetParam()->batch6_enemy_e_hit == Batch6EnemyEHitVersion::kBuilt) return;
  Init(3, 1);
  ExpectLibraryKill(*GetParam(), sym::RisingHovererOnHit, kStrength, 180);
}

INSTANTIATE_TEST_SUITE_P(Libraries, HovererBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- the trail hopper ------------------------------------------------------

constexpr uint32_t kLeaderX = 4, kLeaderY = 8, kHopperX = 12, kHopperY = 16, kHeight = 24, kSpeed = 28, kDirection = 32,
                   kHopSpeed = 36, kHopDirection = 40, kFacing = 48, kState = 52, kRest = 56, kStepCountdown = 64,
                   kStepReload = 68, kStep = 72, kShotCountdown = 76, kShotReload = 80, kShotsLeft = 84,
                   kShotsPerHop = 88, kShotSpeed = 92, kHopStrength = 96, kHopMax = 100, kTint = 104, kFlashes = 108,
                   kEntered = 112, kHopLayer = 116, kHopEntry = 120, kHopKillerWord = 128, kHopKiller = 132;

class HopperTest : public HovererHopperTest {
 protected:
  explicit HopperTest(const BuildDescriptor& build = kSelaRuzareraBuild) : HovererHopperTest(build) {}
  void Init(uint32_t mode = 0, uint8_t state = 1) { RunInit(sym::TrailHopperInit, mode, state); }
  void Update() { Call(sym::TrailHopperUpdate, object_); }
  void Fire(uint32_t mode) {
    const CodeSymbol routines[] = {sym::TrailHopperFireMode0, sym::TrailHopperFireMode1, sym::TrailHopperFireMode2};
    Call(routines[mode], object_);
  }
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::TrailHopperOnHit, hit, Box() + 24, work_); }
};

TEST_F(HopperTest, InitSetsUpBothPointsAndItsFacing) {
  const struct {
    int32_t direction;
    uint32_t facing;
  } rows[] = {{159, 128}, {160, 192}, {224, 192}, {225, 256}, {287, 256},
              {288, 320}, {352, 320}, {353, 384}, {-5, 128}};
  script_.speed = 4;
  for (const auto& r : rows) {
    FreeHeaps();
    script_.angle = r.direction;
    Init(1, 1);
    EXPECT_EQ(WorkWord(kFacing), r.facing) << r.direction;
    EXPECT_EQ(WorkWord(kHopDirection), U(r.direction));
  }
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + kWorkSize), 136u);
  EXPECT_EQ(WorkWord(kSpeed), 4u);
  EXPECT_EQ(WorkWord(kHopperX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kHopperY), U(200 * kPx));
  EXPECT_EQ(WorkWord(kLeaderX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kStepCountdown), 1u);
  EXPECT_EQ(WorkWord(kStepReload), 1u);
  EXPECT_EQ(WorkWord(kRest), 0u);
  EXPECT_EQ(WorkWord(kHopEntry), entry_);
  // Its box: flags 0, hit word 1, 18 pixels each way, on the hopper.
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::TrailHopperOnHit));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  EXPECT_EQ(Peek<uint32_t>(Box() + 24), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 28), 1u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(Box() + 32 + 4 * k), 18u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 60), work_ + kHopperX);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::Enemy41CAnimEventTwin));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::TrailHopperUpdate));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::TrailHopperDraw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::Enemy41CReleaseTwin));
}

TEST_F(HopperTest, InitByLayerAndGameMode) {
  const struct {
    int32_t variant;
    uint32_t depth;
  } layers[] = {{0, 70}, {2, 70}, {3, 100}, {4, 120}, {5, 70}};
  for (const auto& r : layers) {
    FreeHeaps();
    Poke<int32_t>(object_ + kVariant, r.variant);
    Init();
    EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), r.depth) << r.variant;
  }
  const struct {
    uint32_t mode;
    uint8_t state;
    uint32_t per_hop, speed, strength;
    CodeSymbol routine;
    bool stored;
  } modes[] = {
      {0, 1, 3, 0, 84, sym::TrailHopperFireMode0, true}, {0, 0, 1, 0, 84, sym::TrailHopperFireMode0, true},
      {1, 1, 3, 0, 84, sym::TrailHopperFireMode1, true}, {1, 0, 1, 0, 84, sym::TrailHopperFireMode1, true},
      {2, 0, 3, 6, 84, sym::TrailHopperFireMode2, true}, {3, 1, 0, 0, 0, sym::TrailHopperInit, false},
  };
  for (const auto& r : modes) {
    FreeHeaps();
    Poke<uint32_t>(object_ + kSecond, 0);
    Init(r.mode, r.state);
    EXPECT_EQ(WorkWord(kShotsPerHop), r.per_hop) << r.mode << "/" << int(r.state);
    EXPECT_EQ(WorkWord(kShotSpeed), r.speed) << r.mode;
    EXPECT_EQ(WorkWord(kShotReload), r.stored ? 3u : 0u) << r.mode;
    EXPECT_EQ(WorkWord(kHopStrength), r.strength) << r.mode;
    EXPECT_EQ(WorkWord(kHopMax), r.strength) << r.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.stored ? Addr(r.routine) : 0u) << r.mode;
  }
}

TEST_F(HopperTest, InitWithoutWorkAreaOrTargetLeaves) {
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

// The first update aims at once; a hop moves its step every second frame
// on the sine arc for 32 frames, the rest lasts 8 frames, then it aims
// again. A leader that has stopped halts the hopper for good.
TEST_F(HopperTest, HopsAfterTheLeader) {
  script_.speed = 2;
  script_.angle = 128;
  Init();
  SetWorkWord(kShotsPerHop, 3);
  SetWorkWord(kLeaderX, U(150 * kPx));
  Update();
  EXPECT_EQ(WorkWord(kState), 1u);
  EXPECT_EQ(WorkWord(kHopSpeed), 16u);
  EXPECT_EQ(WorkWord(kShotsLeft), 3u);
  EXPECT_EQ(WorkWord(kHopDirection), 128u);  // toward the leader, along +x
  std::vector<uint32_t> steps;
  std::vector<int32_t> heights;
  uint32_t frames = 1;
  while (WorkWord(kState) == 1 && frames < 100) {
    Update();
    ++frames;
    steps.push_back(WorkWord(kStep));
    heights.push_back(static_cast<int32_t>(WorkWord(kHeight)));
  }
  EXPECT_EQ(frames, 1u + 32u);
  EXPECT_EQ(steps[0], 0u);
  EXPECT_EQ(steps[1], 1u);
  EXPECT_EQ(heights[1], 384 * GameSine(16));
  EXPECT_EQ(heights.back(), 0);
  EXPECT_EQ(WorkWord(kRest), 8u);
  EXPECT_EQ(WorkWord(kHopSpeed), 0u);
  for (int k = 0; k < 8; ++k) Update();
  EXPECT_EQ(WorkWord(kState), 0u);
  EXPECT_EQ(WorkWord(kRest), 0u);
  Poke<uint32_t>(work_ + kSpeed, 0);
  Update();
  EXPECT_EQ(WorkWord(kState), 2u);
  EXPECT_EQ(WorkWord(kHopSpeed), 0u);
  EXPECT_EQ(WorkWord(kShotsLeft), 0u);
  Update();
  EXPECT_EQ(WorkWord(kState), 2u);
}

// Both points move on their courses and ride the layer through the scroll
// routine; the leader's sight decides the exit.
TEST_F(HopperTest, MovesBothPointsAndLeavesByTheLeader) {
  Init();
  SetWorkWord(kSpeed, 2);
  SetWorkWord(kDirection, 128);
  SetWorkWord(kHopSpeed, 16);
  SetWorkWord(kHopDirection, 0);
  SetWorkWord(kState, 2);
  Update();
  EXPECT_EQ(WorkWord(kLeaderX), U(100 * kPx + 2 * 4096));
  EXPECT_EQ(WorkWord(kHopperY), U(200 * kPx + 16 * 4096));
  const auto scroll = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scroll.size(), 2u);
  EXPECT_EQ(scroll[0].r[1], work_ + kLeaderX);
  EXPECT_EQ(scroll[0].r[3], work_ + kLeaderY);
  EXPECT_EQ(scroll[1].r[1], work_ + kHopperX);
  EXPECT_EQ(scroll[1].r[2], work_ + kHopperX);
  EXPECT_EQ(scroll[1].r[3], work_ + kHopperY);

  const struct {
    int32_t x, y;
    uint32_t seen;
    bool leaves;
  } rows[] = {{100 * kPx, 336 * kPx, 1, true}, {100 * kPx, 336 * kPx - 1, 1, false}, {100 * kPx, 336 * kPx, 0, false}};
  for (const auto& r : rows) {
    ClearLogs();
    SetWorkWord(kSpeed, 0);
    SetWorkWord(kHopSpeed, 0);
    SetWorkWord(kState, 0);
    SetWorkWord(kRest, 5);
    SetWorkWord(kLeaderX, U(r.x));
    SetWorkWord(kLeaderY, U(r.y));
    SetWorkWord(kEntered, r.seen);
    Poke<uint32_t>(entry_ + 8, 1);
    Update();
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u) << r.y;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.leaves ? 0u : 1u);
    EXPECT_EQ(WorkWord(kRest), r.leaves ? 5u : 4u);
  }
}

TEST_F(HopperTest, TintsByHitsAndStrength) {
  Init();
  SetWorkWord(kState, 2);
  ExpectTints({0, kHopStrength, kHopMax, kFlashes, kTint, FlashCount::kAfter}, [this] { Update(); });
}

// The shots of a hop: every 4 frames (9 in mode 1 with the player-state
// byte 0), from the hopper as lifted by its hop, aimed; a shot the area
// tests refuse, or that mode 0 or 1 with the byte 0 draws against, still
// uses up one of the hop's.
TEST_F(HopperTest, FiresTheShotsOfAHop) {
  const struct {
    uint32_t mode;
    uint8_t state;
    uint32_t window;
    uint32_t kind;
    int32_t speed;
    bool draws;
    int32_t reload;
  } rows[] = {
      {0, 1, 1, 44, 7, false, 3}, {0, 0, 1, 44, 7 - 15, true, 3},  {1, 1, 1, 44, 7, false, 3},
      {1, 0, 1, 44, 7, true, 8},  {2, 1, 1, 34, 7, false, 3},      {2, 0, 1, 34, -30, false, 3},
      {2, 1, 0, 34, 7, false, 3}, {0, 0, 0, 44, 7 - 15, false, 3},
  };
  aim_ = 300;
  for (const auto& r : rows) {
    FreeHeaps();
    Init(r.mode, r.state);
    ClearLogs();
    window_ = r.window;
    SetWorkWord(kShotsLeft, 2);
    SetWorkWord(kShotSpeed, 7);
    SetWorkWord(kHeight, U(-5 * kPx));
    uint32_t seed = Seed();
    std::vector<int> fired;
    for (int frame = 0; frame < 30; ++frame) {
      const size_t before = ShotsOf(sym::FireEnemyBulletChecked).size();
      const bool due = static_cast<int32_t>(WorkWord(kShotCountdown)) <= 0 && WorkWord(kShotsLeft) != 0;
      const bool shoots = due && r.window && (!r.draws || RandomDraw(seed, 3) == 0);
      Fire(r.mode);
      if (ShotsOf(sym::FireEnemyBulletChecked).size() != before) fired.push_back(frame);
      EXPECT_EQ(ShotsOf(sym::FireEnemyBulletChecked).size() != before, shoots) << r.mode << "/" << frame;
    }
    EXPECT_EQ(Seed(), seed) << r.mode << "/" << int(r.state);
    EXPECT_EQ(WorkWord(kShotsLeft), 0u) << r.mode;
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 2u) << r.mode;
    const auto aims = CallsOf(sym::AimAtTargetPlayer);
    EXPECT_EQ(aims[1].r[2], U(195 * kPx));
    for (const auto& s : ShotsOf(sym::FireEnemyBulletChecked)) {
      EXPECT_EQ(s.kind, r.kind) << r.mode;
      EXPECT_EQ(s.speed, r.speed) << r.mode << "/" << int(r.state);
      EXPECT_EQ(s.angle, 300u);
      EXPECT_EQ(s.x, 100 * kPx);
      EXPECT_EQ(s.y, 195 * kPx);
    }
    EXPECT_EQ(WorkWord(kShotCountdown), U(r.reload)) << r.mode << "/" << int(r.state);
  }
  window_ = 1;
}

// The shadow by facing; the hopper from the front facing down, from the
// side facing right, mirrored facing left, and not at all straight across.
TEST_F(HopperTest, DrawsShadowAndHopperByFacing) {
  for (uint32_t k = 0; k < 32; ++k) {
    Poke<int8_t>(Addr(sym::CrawlerShadowOffsets) + 2 * k, static_cast<int8_t>(k));
    Poke<int8_t>(Addr(sym::CrawlerShadowOffsets) + 2 * k + 1, 2);
  }
  for (uint32_t k = 0; k < 16; ++k) {
    Poke<int8_t>(Addr(sym::TrailHopperHopOffsets) + 2 * k, 3);
    Poke<int8_t>(Addr(sym::TrailHopperHopOffsets) + 2 * k + 1, static_cast<int8_t>(-static_cast<int32_t>(k)));
  }
  Init();
  Game().view_x() = 10 * kPx + 0x8000;
  Game().view_y() = 20 * kPx;
  Poke<int32_t>(object_ + kOffset, 5);
  SetWorkWord(kStep, 4);
  SetWorkWord(kHeight, U(-6 * kPx));
  SetWorkWord(kTint, 0xC0C000);
  const struct {
    uint32_t facing, shadow;
    uint32_t sprite;  // 0: none
    int32_t dx;
    bool mirrored;
  } rows[] = {{128, 8, 0, 0, false},
              {192, 12, 13587, -3, true},
              {256, 16, 13571, 3, false},
              {320, 20, 13587, 3, false},
              {384, 24, 0, 0, false}};
  for (const auto& r : rows) {
    drawn_.clear();
    const uint32_t flagged = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
    SetWorkWord(kFacing, r.facing);
    Call(sym::TrailHopperDraw, object_);
    ASSERT_EQ(drawn_.size(), r.sprite ? 2u : 1u) << r.facing;
    EXPECT_EQ(drawn_[0].id, 15721 + r.shadow) << r.facing;
    EXPECT_EQ(drawn_[0].x, (90 + static_cast<int32_t>(r.shadow)) * kPx);
    EXPECT_EQ(drawn_[0].y, 182 * kPx);
    EXPECT_EQ(drawn_[0].layer, 74u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), flagged + 1);
    if (!r.sprite) continue;
    EXPECT_EQ(drawn_[1].id, r.sprite + 4) << r.facing;
    EXPECT_EQ(drawn_[1].x, (90 + r.dx) * kPx) << r.facing;
    EXPECT_EQ(drawn_[1].y, (180 - 4 - 6) * kPx);
    EXPECT_EQ(drawn_[1].layer, 75u);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | (r.mirrored ? 0x04000000u : 0u));
    EXPECT_EQ(Colour(drawn_[1]), 0xC0C000u);
  }
}

TEST_F(HopperTest, HitsTakeStrengthUntilTheKill) {
  Init();
  const struct {
    int32_t strength, damage;
    uint32_t result;
  } rows[] = {{0, 5, 1}, {10, 9, 1}, {10, 10, 0}};
  for (const auto& r : rows) {
    ClearLogs();
    SetWorkWord(kHopStrength, U(r.strength));
    EXPECT_EQ(OnHit(Hit(r.damage)), r.result) << r.strength << "/" << r.damage;
    EXPECT_EQ(Enlisted(), r.result == 0 ? 1u : 0u);
  }
}

// The kill: sound, score, the ring, two fragments on the hopper's layer
// (the first credited), the explosion, the box off and the closing effect,
// which game mode 1 leaves out for a kill through a chain.
TEST_F(HopperTest, KillThrowsFragmentsExplosionAndEffect) {
  const struct {
    uint32_t mode;
    bool attacker, effect;
  } rows[] = {{0, true, true}, {1, false, true}, {1, true, false}, {2, true, true}};
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<int32_t>(object_ + kDepthC, 50);
    Poke<int32_t>(object_ + kOffsetC, 1);
    Init(r.mode, 1);
    ClearLogs();
    SetWorkWord(kHopStrength, 1);
    SetWorkWord(kHopperX, U(60 * kPx));
    const uint32_t who = r.attacker ? NumberedAttacker() : 0;
    uint32_t seed = Seed();
    const uint32_t spin = RandomDraw(seed, 63);
    const uint32_t hit = Hit(3, who);
    EXPECT_EQ(OnHit(hit), 0u);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(WorkWord(kHopKillerWord), r.attacker ? 0x1014u : 0u);
    EXPECT_EQ(WorkWord(kHopKiller), who);
    const auto sound = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].r[1], 93u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 210u);

    ASSERT_EQ(effect_spawns_.size(), r.effect ? 5u : 4u) << r.mode;
    const CodeSymbol routines[] = {sym::SpawnPooledEffect, sym::SpawnDelayedEffect, sym::SpawnDelayedEffect,
                                   sym::SpawnLayerSprite, sym::SpawnEffect};
    const uint32_t kinds[] = {8, 0, 4, 1, 2};
    const int32_t depths[] = {71, 72, 72, 49, 69};
    for (size_t k = 0; k < effect_spawns_.size(); ++k) {
      EXPECT_EQ(effect_spawns_[k].routine, Addr(routines[k])) << k;
      EXPECT_EQ(effect_spawns_[k].kind, kinds[k]) << k;
      EXPECT_EQ(effect_spawns_[k].depth, depths[k]) << k;
      EXPECT_EQ(effect_spawns_[k].x, 60 * kPx) << k;
      EXPECT_EQ(effect_spawns_[k].y, 200 * kPx) << k;
    }
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[1].record + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[2].record + 144), 1u);
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[2].record + 112), 2u);
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[2].record + 100), 2u);
    EXPECT_EQ(Peek<uint32_t>(effect_spawns_[2].record + 140), 96u);
    EXPECT_EQ(Peek<uint8_t>(effect_spawns_[3].record + 24), 1u);
    const auto velocity = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(velocity.size(), 1u);
    EXPECT_EQ(velocity[0].r[0], effect_spawns_[2].record);
    EXPECT_EQ(velocity[0].r[1], 12u);
    EXPECT_EQ(velocity[0].r[2], 8 * spin);
    const auto link = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0].r[0], effect_spawns_[1].record);
    EXPECT_EQ(link[0].r[3], who);
    if (r.effect) {
      EXPECT_EQ(Peek<uint32_t>(effect_spawns_[4].record + 16), 1u);
    }
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  }
}

// Full pools: nothing is written into a record that was not given.
TEST_F(HopperTest, KillWithFullPools) {
  Init();
  SetWorkWord(kHopStrength, 1);
  spawners_full_ = true;
  EXPECT_EQ(OnHit(Hit(1)), 0u);
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle)[0].r[0], 0u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], 0u);
  EXPECT_EQ(Enlisted(), 1u);
  spawners_full_ = false;
}

class HopperBuildTest : public HopperTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  HopperBuildTest() : HopperTest(*GetParam()) {}
};

// Only the first library holds modes 0 and 1 to one shot a hop while the
// player-state byte is 0.
TEST_P(HopperBuildTest, InitShotsOfTheLibrary) {
  for (uint32_t mode : {0u, 1u}) {
    FreeHeaps();
    Init(mode, 0);
    EXPECT_EQ(WorkWord(kShotsPerHop), IsBase(*GetParam()) ? 1u : 3u) << mode;
  }
}

TEST_P(HopperBuildTest, DrawsTheLibrarysSpritesAtItsView) {
  const BuildDescriptor& b = *GetParam();
  Init();
  const uint32_t view = LateWordsShifted(b) ? 156 : 160;
  SetGameWord(view, U(10 * kPx));
  SetGameWord(view + 4, U(20 * kPx));
  SetWorkWord(kFacing, 256);
  SetWorkWord(kStep, 2);
  Call(sym::TrailHopperDraw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  const auto shift = static_cast<uint32_t>(SpriteShift(b));
  EXPECT_EQ(drawn_[0].id, 15721 + shift + 16);
  EXPECT_EQ(drawn_[1].id, 13571 + shift + 2);
  EXPECT_EQ(drawn_[1].x, 90 * kPx);
  EXPECT_EQ(drawn_[1].y, 180 * kPx);
}

TEST_P(HopperBuildTest, KillOfTheLibrary) {
  Init();
  ExpectLibraryKill(*GetParam(), sym::TrailHopperOnHit, kHopStrength, 210);
}

INSTANTIATE_TEST_SUITE_P(Libraries, HopperBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- the pair shooter ------------------------------------------------------

constexpr uint32_t kPodY = 12, kRestCountdown = 100, kRestReload = 104, kStepDue = 108, kStepDueReload = 112,
                   kStepsLeft = 116, kStepsPerBurst = 120, kHeading = 128, kSpread = 132, kSpreadStart = 136,
                   kPodSpeed = 172, kPodSpeedStart = 176;

class PairShooterTest : public ScriptedUnitTest {
 protected:
  PairShooterTest() : ScriptedUnitTest(kSelaRuzareraBuild) {
    work_ = Alloc(192);
    Poke<uint32_t>(object_ + 2304, work_);
    SetWorkWord(8, U(120 * kPx));
    SetWorkWord(kPodY, U(200 * kPx));
    SetWorkWord(kHeading, 256);
  }
  // The words the init gives in game mode 1 or 2.
  void SetUpMode(uint32_t mode) {
    SetWorkWord(kRestCountdown, 16);
    SetWorkWord(kRestReload, mode == 1 ? 16 : 8);
    SetWorkWord(kStepDueReload, mode == 1 ? 0 : 1);
    SetWorkWord(kStepsPerBurst, mode == 1 ? 1 : 6);
    SetWorkWord(kSpread, 16);
    SetWorkWord(kSpreadStart, 16);
    SetWorkWord(kPodSpeed, U(mode == 1 ? -16 : -24));
    SetWorkWord(kPodSpeedStart, U(mode == 1 ? -16 : -24));
  }
  // Runs `frames` frames of the mode's routine; the frames (from 1) on
  // which anything was fired.
  std::vector<int> Run(uint32_t mode, int frames) {
    std::vector<int> out;
    for (int f = 1; f <= frames; ++f) {
      const size_t before = shots_.size();
      SetWord(sym::StageFrameCounter, U(f));
      Call(mode == 1 ? sym::PairShooterFireMode1 : sym::PairShooterFireMode2, object_);
      if (shots_.size() != before) out.push_back(f);
    }
    return out;
  }
};

// Mode 2: a first rest of 17 frames and later ones of 9; 6 steps 2 frames
// apart, the first 1 frame after the first burst starts and 2 after later
// ones; the pair opens by 12 a step from 16 and speeds up by 1 from -24,
// both back at the next burst.
TEST_F(PairShooterTest, Mode2BurstsOfWideningPairs) {
  SetUpMode(2);
  SetMode(2, 1);
  const std::vector<int> frames = Run(2, 50);
  EXPECT_EQ(frames, (std::vector<int>{18, 20, 22, 24, 26, 28, 39, 41, 43, 45, 47, 49}));
  ASSERT_EQ(shots_.size(), 24u);
  for (uint32_t j = 0; j < 6; ++j) {
    const Shot& a = shots_[2 * j];
    const Shot& b = shots_[2 * j + 1];
    EXPECT_EQ(a.routine, Addr(sym::FireEnemyBulletChecked));
    EXPECT_EQ(a.kind, 34u);
    EXPECT_EQ(a.speed, -24 + static_cast<int32_t>(j)) << j;
    EXPECT_EQ(a.angle, 256 + 16 + 12 * j) << j;
    EXPECT_EQ(b.angle, 256 - 16 - 12 * j) << j;
    EXPECT_EQ(a.x, 120 * kPx);
    EXPECT_EQ(a.y, 200 * kPx);
    EXPECT_EQ(shots_[12 + 2 * j].speed, a.speed);
    EXPECT_EQ(shots_[12 + 2 * j].angle, a.angle);
  }
  EXPECT_EQ(WorkWord(kSpread), 16u);
}

// With the player-state byte 0 only steps on frames whose counter is a
// multiple of 5 fire, slower and 20 wider.
TEST_F(PairShooterTest, Mode2WithTheStateByteClear) {
  SetUpMode(2);
  SetMode(2, 0);
  const std::vector<int> frames = Run(2, 30);
  EXPECT_EQ(frames, (std::vector<int>{20}));
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[0].speed, -24 + 1 - 10);
  EXPECT_EQ(shots_[0].angle, 256u + 28 + 20);
  EXPECT_EQ(shots_[1].angle, 256u - 28 - 20);
  EXPECT_EQ(WorkWord(kStepsLeft), 0u);
}

// Mode 1: a volley every 18 frames, the side shots always, the pattern shot
// along the heading while the byte is set.
TEST_F(PairShooterTest, Mode1VolleysAtRightAngles) {
  for (uint8_t state : {1, 0}) {
    ClearLogs();
    SetUpMode(1);
    SetWorkWord(kPodSpeedStart, U(-13));  // the heading shot's fifth value, unlike the side shots' -16
    SetMode(1, state);
    const std::vector<int> frames = Run(1, 40);
    EXPECT_EQ(frames, (std::vector<int>{18, 36})) << int(state);
    ASSERT_EQ(shots_.size(), state ? 6u : 4u);
    EXPECT_EQ(shots_[0].routine, Addr(sym::FireEnemyBulletChecked));
    EXPECT_EQ(shots_[0].kind, 40u);
    EXPECT_EQ(shots_[0].speed, -16);
    EXPECT_EQ(shots_[0].angle, 256u + 128);
    EXPECT_EQ(shots_[1].angle, 256u - 128);
    if (state) {
      EXPECT_EQ(shots_[2].routine, Addr(sym::FireEnemyBullet));
      EXPECT_EQ(shots_[2].angle, 256u);
      EXPECT_EQ(shots_[2].speed, -13);
      EXPECT_EQ(shots_[2].words[0], 5u);
      EXPECT_EQ(shots_[2].words[1], 16u);
      EXPECT_EQ(shots_[2].words[2], 0u);
    }
    EXPECT_EQ(WorkWord(kSpread), 16u);
  }
}

// Above 160 pixels the steps count down and advance without a shot.
TEST_F(PairShooterTest, NoShotsAbove160Pixels) {
  for (uint32_t mode : {1u, 2u}) {
    for (int32_t y : {0xA00000, 0x9FFFFF}) {
      ClearLogs();
      SetUpMode(mode);
      SetMode(mode, 1);
      SetWorkWord(kPodY, U(y));
      Run(mode, 30);
      EXPECT_EQ(shots_.empty(), y < 0xA00000) << mode << "/" << y;
      EXPECT_EQ(WorkWord(kStepsLeft), 0u);
    }
  }
}

}  // namespace
}  // namespace orvane::module::scripted_unit_tests::hoverer_hopper
