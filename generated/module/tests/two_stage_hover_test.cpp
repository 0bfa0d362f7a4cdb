// The two-stage gunner and the hover gunship: their inits by game mode,
// player-state byte and pattern, the updates and the sight rule, the firing
// routines' timelines, the two-stage and one-stage hits, the draws and the
// release, with the seed order, a row per library where the libraries
// differ, and the mends: a full heap or hit list, a script index past the
// attached form's table, an attached form without a carrier pair, a gunship
// type without a pattern and a full release stack.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/facing_shot_motions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/scripted_unit_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module::two_stage_hover_tests {
namespace {

// Runs the module's routines for two enemy units by symbol and checks what they leave behind:
// words at fixed byte offsets, logged calls with their arguments, spawned records, drawn sprites
// and the random seed. A typical test pokes the object record, runs the unit's init so that work_
// and entry_ refer to live memory, clears the logs, pokes a few work words and calls one routine.
// Expected random values come from replaying the draws on a local copy of the seed, so the replay
// must keep the routine's order of draws. The build suites repeat selected checks for the other
// libraries. Positions are fixed point with 16 fraction bits, so 100 pixels are 0x640000.
constexpr int32_t kPx = 0x10000;

// Object record words.
constexpr uint32_t kType = 4, kClassWord = 12, kSpawnX = 32, kSpawnY = 36, kScript = 52, kScriptIndex = 56,
                   kUpdate = 64, kDraw = 68, kSecond = 72, kEvent = 76, kScriptWord = 80, kRelease = 84, kRunning = 96,
                   kVariant = 100, kRegisters = 132, kDepth = 168, kDepthB = 172, kDepthC = 176, kLastHitB = 2328,
                   kLastHitA = 2332, kRemoval = 112;

// The two-stage gunner's work area.
namespace ts {
// These are byte offsets from the start of the work area, whose word 0 holds the object's address.
// The last word starts at 132 and so ends at 136, the number the init test expects at offset 2304
// + 12 of the object.
constexpr uint32_t kX = 4, kY = 8, kTypeCopy = 12, kFollow = 16, kGunX = 20, kGunY = 24, kSpeed = 28, kDirection = 32,
                   kGunAngle = 36, kGunDelay = 40, kGunPeriod = 44, kAnimDelay = 52, kAnimPeriod = 56, kAnimFrame = 60,
                   kFireDelay = 64, kBurstLeft = 80, kGunLost = 88, kStrength = 92, kHull = 96, kMax = 100,
                   kColour = 104, kHitCount = 108, kSeen = 112, kLayer = 116, kKillerWord = 120, kKiller = 124,
                   kHitTarget = 128, kLinkKey = 132;
}  // namespace ts

// The hover gunship's work area.
namespace hg {
// Some offsets match the gunner's and some do not: 92 is the strength there but the fire delay
// here, and 88 is the lost gun there but the mode here. Both sets are plain integers, so a
// constant taken from the other namespace compiles and pokes a different word.
constexpr uint32_t kX = 4, kY = 8, kKind = 12, kSpeed = 16, kDirection = 20, kCruiseState = 24, kCruiseDelay = 28,
                   kCruisePeriod = 32, kHoldTime = 36, kHomingDelay = 40, kHomingTurns = 48, kShotSpeed = 52, kRow = 56,
                   kRowDelay = 60, kRowPeriod = 64, kColumnDelay = 68, kColumnPeriod = 72, kColumn = 76, kBobY = 80,
                   kBobX = 84, kMode = 88, kFireDelay = 92, kStrength = 96, kMax = 100, kColour = 104, kSeen = 112,
                   kLayer = 116, kKillerWord = 120, kKiller = 124, kHitTarget = 148;
}  // namespace hg

using scripted_unit_tests::InlineDraw;
using scripted_unit_tests::RandomDraw;
using scripted_unit_tests::U;

// Carries the build descriptor through to the shared fixture, so that the parameterised suites can
// reuse a unit's helpers on another library. Without an argument the base library is used.
class UnitTest : public scripted_unit_tests::ScriptedUnitTest {
 protected:
  explicit UnitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedUnitTest(build) {}
};

// ============================================================================
// The two-stage gunner
// ============================================================================

class TwoStageTest : public UnitTest {
 protected:
  explicit TwoStageTest(const BuildDescriptor& build = kSelaRuzareraBuild) : UnitTest(build) {}

  // The defaults are game mode 0 with the player-state byte set. Tests of the byte-clear rules
  // have to pass the state themselves.
  void Init(uint32_t mode = 0, uint8_t state = 1) { RunInit(sym::TwoStageGunner_Init, mode, state); }
  void Update() { Call(sym::TwoStageGunner_Update, object_); }
  // Picks the firing routine by index instead of going through the object's second-routine word,
  // so a test can call it whatever the init stored there. The mode must be 0, 1 or 2: the table
  // has three entries and no bounds check.
  void Fire(uint32_t mode) {
    const CodeSymbol routines[] = {sym::TwoStageGunner_AltMotionMode0, sym::TwoStageGunner_AltMotionMode1,
                                   sym::TwoStageGunner_AltMotionMode2};
    Call(routines[mode], object_);
  }
  // Hands the routine the hit record, the box at +24 and the work area. The tests expect 1 back
  // while the unit lives on, including the hit that costs it the gun, and 0 once it is destroyed.
  uint32_t OnHit(uint32_t hit) { return Call<uint32_t>(sym::TwoStageGunner_OnHit, hit, Box() + 24, work_); }
};

TEST_F(TwoStageTest, InitSetsUpTheUnitItsTargetAndScript) {
  // The script's angle and speed have to be in place before Init, because the init already runs
  // the script's first event. Values other than zero show that the course came from there.
  script_.angle = 40;
  script_.speed = 3;
  Init(0, 1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 136u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(ts::kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(ts::kY), U(200 * kPx));
  EXPECT_EQ(WorkWord(ts::kGunX), U(100 * kPx));
  // The init places the gun at the unit's y plus 4 pixels, while the update test expects y minus
  // 8, so the start position holds only until the first update.
  EXPECT_EQ(WorkWord(ts::kGunY), U(204 * kPx));
  // The script's first event set the course the gun starts along.
  EXPECT_EQ(WorkWord(ts::kDirection), 40u);
  EXPECT_EQ(WorkWord(ts::kSpeed), 3u);
  EXPECT_EQ(WorkWord(ts::kGunAngle), 40u);
  EXPECT_EQ(WorkWord(ts::kAnimPeriod), 2u);
  EXPECT_EQ(WorkWord(ts::kGunPeriod), 1u);
  EXPECT_EQ(WorkWord(ts::kGunDelay), 1u);
  EXPECT_EQ(WorkWord(ts::kTypeCopy), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kScriptWord), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::TwoStageGunner_AnimEvent));

  EXPECT_EQ(WorkWord(ts::kHitTarget), entry_);
  ExpectHitTarget(sym::TwoStageGunner_OnHit);

  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::TwoStageGunner_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::TwoStageGunner_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::TwoStageGunner_OnRelease));
  // Zero here means that the object was not queued to leave. The tests in which a unit leaves
  // expect 1.
  EXPECT_EQ(Enlisted(), 0u);
}

TEST_F(TwoStageTest, InitByGameModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    uint32_t level;
    int32_t burst, strength, hull;
    int32_t base;  // the first delay less the draw
    int draws;     // RandomInt(15) draws; the last one gives the delay
    uint32_t routine;
  };
  // The amounts 10 and 15 taken off the delays belong to level 80, which these rows set, so
  // another level would need other bases. With a draw of 7 the mode 0 delay is 70 + 7 = 77 and the
  // mode 1 delay is 49 + 7 = 56. Mode 3 has no setup of its own: strength, burst and delay stay 0
  // and no routine is stored.
  const Row rows[] = {
      {0, 1, 80, 2, 84, 80, 80 - 10, 1, Addr(sym::TwoStageGunner_AltMotionMode0)},
      {0, 0, 80, 2, 84, 80, 80 - 10, 1, Addr(sym::TwoStageGunner_AltMotionMode0)},
      {1, 1, 80, 2, 84, 80, 64 - 15, 1, Addr(sym::TwoStageGunner_AltMotionMode1)},
      {2, 1, 80, 2, 84, 80, 64 - 15, 1, Addr(sym::TwoStageGunner_AltMotionMode2)},
      // The second draw replaces the delay.
      {2, 0, 80, 2, 84, 80, 64, 2, Addr(sym::TwoStageGunner_AltMotionMode2)},
      {3, 1, 80, 0, 0, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    FreeHeaps();
    // Cleared for each row, since the object record is reused. Otherwise the routine stored by the
    // mode 2 rows would still be there when the mode 3 row expects 0.
    Poke<uint32_t>(object_ + kSecond, 0);
    SetWord(sym::DifficultyLevel, r.level);
    uint32_t seed = Seed();
    uint32_t draw = 0;
    // The loop keeps just the last draw, yet advances the local seed for each one. In the row with
    // two draws the first value is thrown away but still has to be consumed for the seeds to
    // agree.
    for (int k = 0; k < r.draws; ++k) draw = RandomDraw(seed, 15);
    Init(r.mode, r.state);
    EXPECT_EQ(WorkWord(ts::kBurstLeft), U(r.burst)) << r.mode << "/" << int(r.state);
    EXPECT_EQ(WorkWord(ts::kStrength), U(r.strength)) << r.mode;
    // The hull is stored apart from the strength because it is the second stage's supply: when the
    // gun is lost, strength and maximum are both reloaded with 80.
    EXPECT_EQ(WorkWord(ts::kHull), U(r.hull)) << r.mode;
    EXPECT_EQ(WorkWord(ts::kMax), U(r.strength)) << r.mode;
    EXPECT_EQ(WorkWord(ts::kFireDelay), r.draws ? U(r.base + static_cast<int32_t>(draw)) : 0u)
        << r.mode << "/" << int(r.state);
    EXPECT_EQ(Seed(), seed) << r.mode << "/" << int(r.state);
    EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), r.routine) << r.mode;
  }
}

TEST_F(TwoStageTest, InitLayerAndDepthBySpawnVariant) {
  // Variants 0 and 1 give the same result, variant 2 changes the layer alone, and variant 3
  // changes both layer and depth. The second-stage test relies on variant 3 to get a depth of 120.
  const struct {
    int32_t variant;
    uint32_t layer, depth;
  } rows[] = {{0, 0, 90}, {1, 0, 90}, {2, 1, 90}, {3, 2, 120}};
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<int32_t>(object_ + kVariant, r.variant);
    Init();
    EXPECT_EQ(WorkWord(ts::kLayer), r.layer) << r.variant;
    EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), r.depth) << r.variant;
  }
}

// The attached form takes its script from the table by its first register
// and follows the pair its second register names; an index past the table
// starts no script of its own.
TEST_F(TwoStageTest, AttachedFormScriptAndCarrier) {
  // Fills the nine entries with distinct addresses 16 bytes apart, so index 8 must yield
  // 0x8A000080. A lookup that is off by one would show as a different address.
  for (uint32_t k = 0; k < 9; ++k) SetWord(sym::TwoStageGunnerScripts, 0x8A000000 + 16 * k, k);
  const uint32_t pair = Alloc(8);
  // Index 8 is the last valid entry and 9 the first outside. 0xFFFFFFFF guards against a signed
  // comparison, in which it would count as -1 and pass a plain test for being below 9.
  const struct {
    uint32_t index;
    bool started;
  } rows[] = {{0, true}, {8, true}, {9, false}, {0xFFFFFFFF, false}};
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + kType, 89);
    // This address and the script index 33 below are markers. They survive if the init leaves the
    // object's script alone, and are replaced by the table entry and 0 if it starts one from the
    // table.
    Poke<uint32_t>(object_ + kScript, 0x12345678);
    Poke<uint32_t>(object_ + kScriptIndex, 33);
    Poke<uint32_t>(object_ + kRegisters, r.index);
    Poke<uint32_t>(object_ + kRegisters + 4, pair);
    Init();
    EXPECT_EQ(WorkWord(ts::kTypeCopy), 89u);
    EXPECT_EQ(WorkWord(ts::kLayer), 1u);
    EXPECT_EQ(WorkWord(ts::kFollow), pair);
    EXPECT_EQ(Peek<uint32_t>(object_ + kScript), r.started ? 0x8A000000 + 16 * r.index : 0x12345678u) << r.index;
    EXPECT_EQ(Peek<uint32_t>(object_ + kScriptIndex), r.started ? 0u : 33u) << r.index;
    // The running word is 1 in the rejected rows too, so an index outside the table does not stop
    // the script that the object already had.
    EXPECT_EQ(Peek<uint32_t>(object_ + kRunning), 1u) << r.index;
  }
}

// Without room in the heap or a hit target the object leaves before its
// routines are set.
TEST_F(TwoStageTest, InitWithoutWorkAreaOrTargetLeaves) {
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

TEST_F(TwoStageTest, AnimEventSetsTheCourseAndHittable) {
  Init();
  // The rows run in order on one unit, and the third depends on that: event 5 switches the target
  // off, event 0 leaves it as it was, so it is still 0, and event 4 switches it on again. Angles
  // up to 511 are courses. An angle of 512 is stored like the others but sets the speed to 0,
  // although the event passes 6.
  const struct {
    uint32_t event;
    int32_t speed, angle;
    uint32_t want_speed, hittable;
  } rows[] = {{0, 5, 100, 5, 1}, {5, 6, 511, 6, 0}, {0, 6, 512, 0, 0}, {4, 7, 20, 7, 1}};
  for (const auto& r : rows) {
    EXPECT_EQ(Call<uint32_t>(sym::TwoStageGunner_AnimEvent, r.event, U(r.speed), U(r.angle), 0u, object_), 1u);
    EXPECT_EQ(WorkWord(ts::kDirection), U(r.angle));
    EXPECT_EQ(WorkWord(ts::kSpeed), r.want_speed) << r.angle;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.hittable) << r.event;
  }
}

// ---- update ------------------------------------------------------------------

TEST_F(TwoStageTest, UpdateMovesTurnsTheGunAndAnimates) {
  Init();
  SetWorkWord(ts::kDirection, 128);  // along +x
  // Speed counts sixteenths of a pixel: 16 * 4096 is 0x10000, one pixel a frame, so six updates
  // take x from 100 to 106.
  SetWorkWord(ts::kSpeed, 16);
  // The init left the gun's delay and period both at 1. The first update therefore only counts
  // down and the second one turns, which gives the series 0, 4, 4, 8 on the way to the aim of 100.
  SetWorkWord(ts::kGunAngle, 0);
  aim_ = 100;
  std::vector<uint32_t> angles, frames;
  for (int f = 0; f < 6; ++f) {
    Update();
    angles.push_back(WorkWord(ts::kGunAngle));
    frames.push_back(WorkWord(ts::kAnimFrame));
  }
  EXPECT_EQ(WorkWord(ts::kX), U(100 * kPx + 6 * 16 * 4096));
  EXPECT_EQ(WorkWord(ts::kY), U(200 * kPx));
  EXPECT_EQ(WorkWord(ts::kGunX), WorkWord(ts::kX));
  EXPECT_EQ(WorkWord(ts::kGunY), WorkWord(ts::kY) - 8 * kPx);
  // A turn of 4 every second frame, the first on the second frame.
  EXPECT_EQ(angles, (std::vector<uint32_t>{0, 4, 4, 8, 8, 12}));
  // A frame every third update, the first at once.
  EXPECT_EQ(frames, (std::vector<uint32_t>{1, 1, 1, 2, 2, 2}));
  // One call per update is expected. Its second to fourth arguments are addresses inside the work
  // area, x twice and then y, rather than the coordinates themselves.
  const auto scroll = CallsOf(sym::ApplyLayerScroll);
  ASSERT_EQ(scroll.size(), 6u);
  EXPECT_EQ(scroll[0].r[0], 1u);
  EXPECT_EQ(scroll[0].r[1], work_ + ts::kX);
  EXPECT_EQ(scroll[0].r[2], work_ + ts::kX);
  EXPECT_EQ(scroll[0].r[3], work_ + ts::kY);
  // A stopped unit keeps its frame; the frames wrap at 6.
  SetWorkWord(ts::kAnimFrame, 5);
  // A delay of 0 makes the very next update take an animation step, so the wrap from 5 to 0 can be
  // seen without waiting out the period.
  SetWorkWord(ts::kAnimDelay, 0);
  Update();
  EXPECT_EQ(WorkWord(ts::kAnimFrame), 0u);
  // The delay is 0 again, so a moving unit would step from frame 0 to 1 here. With speed 0 the
  // frame has to stay.
  SetWorkWord(ts::kSpeed, 0);
  SetWorkWord(ts::kAnimDelay, 0);
  Update();
  EXPECT_EQ(WorkWord(ts::kAnimFrame), 0u);
}

// The attached form rides its carrier's pair; without one it only moves.
TEST_F(TwoStageTest, AttachedFormFollowsItsCarrierPair) {
  const uint32_t pair = Alloc(8);
  // The pair holds an x and a y offset to be added to the position, here +3 and -2 pixels. One
  // update takes the unit from (100, 200) to (103, 198).
  Poke<int32_t>(pair, 3 * kPx);
  Poke<int32_t>(pair + 4, -2 * kPx);
  for (uint32_t carrier : {pair, 0u}) {
    FreeHeaps();
    Poke<uint32_t>(object_ + kType, 89);
    Poke<uint32_t>(object_ + kRegisters, 0);
    // The second pass stores 0 as the pair's address. The update has to notice this and leave the
    // position at (100, 200) instead of reading an offset through address 0.
    Poke<uint32_t>(object_ + kRegisters + 4, carrier);
    Init();
    Update();
    EXPECT_EQ(WorkWord(ts::kX), U(carrier ? 103 * kPx : 100 * kPx));
    EXPECT_EQ(WorkWord(ts::kY), U(carrier ? 198 * kPx : 200 * kPx));
  }
}

// The unit leaves once it is out of sight after having been seen; the
// bounds are exclusive.
TEST_F(TwoStageTest, UpdateLeavesOutOfSightOnceSeen) {
  // The fixture gets this unit's offsets for x, the seen word and the gun's x, together with its
  // init and update. The same sight check can so serve units whose work areas are laid out
  // differently.
  ExpectLeavesOutOfSight(
      ts::kX, ts::kSeen, ts::kGunX, [this] { Init(); }, [this] { Update(); });
}

// The flash on hit frames, and the red blink only once the gun is lost.
TEST_F(TwoStageTest, UpdateFlashAndLowStrengthBlink) {
  Init();
  // The five offsets are matched by position and share one integer type, so two of them swapped
  // would still compile and test other words.
  ExpectTints({ts::kGunLost, ts::kStrength, ts::kMax, ts::kHitCount, ts::kColour}, [this] { Update(); });
}

// ---- firing --------------------------------------------------------------------

// Mode 1 with the player-state byte set: three shots 6 frames apart, then
// single shots a burst pause apart.
TEST_F(TwoStageTest, Mode1FiresAThreeShotBurstThenSingleShots) {
  SetWord(sym::DifficultyLevel, 32);  // pause 56 - 6 = 50
  Init(1, 1);
  SetWorkWord(ts::kFireDelay, 0);
  // 0x31 shows that the angle is rounded and not cut: 49 + 16 = 65, taken down to a multiple of
  // 32, is 64 or 0x40, while cutting 49 straight away would give 0x20.
  SetWorkWord(ts::kGunAngle, 0x31);
  SetWorkWord(ts::kGunY, U(100 * kPx));
  std::vector<int> frames;
  // A gap is one frame longer than the delay stored, because the delay has to count down to 0
  // before the next frame fires. A delay of 5 gives shots at 0, 6 and 12, and the pause of 50
  // gives 63 and 114. The next shot would come at 165, beyond the 130 frames.
  for (int f = 0; f < 130; ++f) {
    // The shot log keeps growing over the frames, so a frame counts as firing when the log is
    // longer after the call than before it.
    const size_t before = ShotsOf(sym::AllocBullet).size();
    Fire(1);
    if (ShotsOf(sym::AllocBullet).size() != before) frames.push_back(f);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 6, 12, 63, 114}));
  const Shot s = ShotsOf(sym::AllocBullet)[0];
  EXPECT_EQ(s.kind, 18u);
  EXPECT_EQ(s.speed, -8);
  EXPECT_EQ(s.angle, 0x40u);  // (0x31 + 16) of 16 directions
  ASSERT_FALSE(templates_.empty());
  EXPECT_EQ(templates_[0].owner, object_);
  EXPECT_EQ(templates_[0].word_4, 0u);
  EXPECT_EQ(templates_[0].word_68, 0u);
}

// The hold words re-arm the burst every frame; a lost gun or an unhittable
// unit fires nothing and counts nothing.
TEST_F(TwoStageTest, FiringHoldsAndStops) {
  // The first two rows are holds: a veto of exactly 2, or the second hold word, sets the delay to
  // the full pause of 56 and the burst to 0. A veto of 1 is no hold, so the routine goes on as
  // usual with delay 5 and one burst shot used. In the last two rows the gun is gone or the unit
  // cannot be hit, and both words keep the values set before the call.
  const struct {
    uint32_t veto, hold_b, gun_lost, hittable;
    int32_t delay_after;
    uint32_t burst_after;
  } rows[] = {
      {2, 0, 0, 1, 56, 0}, {0, 1, 0, 1, 56, 0}, {1, 0, 0, 1, 5, 1}, {0, 0, 1, 1, 0, 2}, {0, 0, 0, 0, 0, 2},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Init(0, 1);
    SetWorkWord(ts::kFireDelay, 0);
    SetWord(sym::SpawnVetoWord, r.veto);
    SetWord(sym::Unit29_132Word, r.hold_b);
    SetWorkWord(ts::kGunLost, r.gun_lost);
    Poke<uint32_t>(entry_ + 8, r.hittable);
    Fire(0);
    EXPECT_EQ(WorkWord(ts::kFireDelay), U(r.delay_after)) << r.veto << r.hold_b << r.gun_lost << r.hittable;
    EXPECT_EQ(WorkWord(ts::kBurstLeft), r.burst_after) << r.veto << r.hold_b << r.gun_lost << r.hittable;
  }
  SetWord(sym::SpawnVetoWord, 0);
  SetWord(sym::Unit29_132Word, 0);
}

// The firing tests: the area first, the players only inside it.
TEST_F(TwoStageTest, FiringNeedsTheAreaAndClearPlayers) {
  // The call counts pin the order of the tests: outside the area the players are not asked about
  // at all. The delay is 5 afterwards in these three rows, so a shot that is blocked is given up
  // and not tried again on the next frame.
  const struct {
    uint32_t window, clear;
    size_t area_calls, player_calls, shots;
  } rows[] = {{1, 1, 1, 1, 1}, {0, 1, 1, 0, 0}, {1, 0, 1, 1, 0}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init(0, 1);
    // Calls made during the init must not be counted, because the expectations below are exact
    // numbers for a single firing call.
    ClearLogs();
    window_ = r.window;
    clear_ = r.clear;
    SetWorkWord(ts::kFireDelay, 0);
    SetWorkWord(ts::kGunY, U(100 * kPx));
    Fire(0);
    EXPECT_EQ(CallsOf(sym::IsInActiveArea).size(), r.area_calls);
    EXPECT_EQ(CallsOf(sym::IsAwayFromPlayers).size(), r.player_calls);
    EXPECT_EQ(ShotsOf(sym::AllocBullet).size(), r.shots);
    EXPECT_EQ(WorkWord(ts::kFireDelay), 5u);
  }
}

// The shots of each mode by the player-state byte, with the random draw of
// mode 1 and the height rule of the single shot.
TEST_F(TwoStageTest, ShotsByModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    int32_t gun_y;
    size_t aimed;  // FireEnemyBullet
    int32_t aimed_speed;
    size_t singles;
    int32_t single_speed;
    uint32_t single_angle;
    int draws;
  };
  // With the byte clear, mode 0 fires nothing. Mode 2 fires its aimed shot at either height but
  // drops the single one at y 100, which is below the limit of 160. Mode 0 passes the gun's angle
  // 0x47 on unrounded, whereas the others round it to 0x40. The 99 in the last row marks a count
  // that depends on the draw.
  const Row rows[] = {
      {0, 1, 100, 0, 0, 1, 4, 0x47, 0},   {0, 0, 200, 0, 0, 0, 0, 0, 0},        {1, 1, 100, 0, 0, 1, -8, 0x40, 0},
      {2, 1, 100, 1, -8, 1, -6, 0x40, 0}, {2, 0, 200, 1, -18, 1, -16, 0x40, 0}, {2, 0, 100, 1, -18, 0, 0, 0, 0},
      {1, 0, 200, 0, 0, 99, -8, 0x40, 1},
  };
  for (const Row& r : rows) {
    FreeHeaps();
    Init(r.mode, r.state);
    ClearLogs();
    SetWorkWord(ts::kFireDelay, 0);
    SetWorkWord(ts::kGunAngle, 0x47);
    SetWorkWord(ts::kGunX, U(50 * kPx));
    SetWorkWord(ts::kGunY, U(r.gun_y * kPx));
    uint32_t seed = Seed();
    // The order of the two conditions matters. When no draw is expected, the short circuit leaves
    // the local seed untouched, so the comparison after the call also shows that the routine drew
    // nothing.
    const bool drawn_hit = r.draws == 0 || RandomDraw(seed, 4) == 0;
    Fire(r.mode);
    EXPECT_EQ(Seed(), seed) << r.mode << "/" << int(r.state);
    const auto aimed = ShotsOf(sym::FireEnemyBullet);
    ASSERT_EQ(aimed.size(), r.aimed) << r.mode << "/" << int(r.state);
    if (r.aimed) {
      EXPECT_EQ(aimed[0].kind, 17u);
      EXPECT_EQ(aimed[0].speed, r.aimed_speed);
      EXPECT_EQ(aimed[0].angle, 0x40u);
      EXPECT_EQ(aimed[0].shooter, object_);
      EXPECT_EQ(aimed[0].words[0], 2u);
      EXPECT_EQ(aimed[0].words[1], 8u);
      EXPECT_EQ(aimed[0].words[2], 0u);
    }
    const auto singles = ShotsOf(sym::AllocBullet);
    // Resolves the marker 99: one single shot if the replayed draw of 4 came out 0, otherwise
    // none. The row's y of 200 keeps the height rule from stopping the shot as well.
    const size_t want = r.singles == 99 ? (drawn_hit ? 1 : 0) : r.singles;
    ASSERT_EQ(singles.size(), want) << r.mode << "/" << int(r.state);
    if (want) {
      EXPECT_EQ(singles[0].kind, 18u);
      EXPECT_EQ(singles[0].x, 50 * kPx);
      EXPECT_EQ(singles[0].speed, r.single_speed);
      EXPECT_EQ(singles[0].angle, r.single_angle);
    }
  }
}

TEST_F(TwoStageTest, SingleShotRules) {
  // The no-fire timer stops the shot even with the byte set. With the byte clear the limit is
  // inclusive: 160 pixels fires, and one fixed-point unit less does not. A full pool still
  // produces the allocation call and one template copy, whose bullet is then 0.
  const struct {
    uint32_t no_fire;
    uint8_t state;
    int32_t y;
    bool pool_full;
    size_t bullets, copies;
  } rows[] = {
      {0, 1, 0, false, 1, 1},         {1, 1, 0, false, 0, 0}, {0, 0, 160 * kPx - 1, false, 0, 0},
      {0, 0, 160 * kPx, false, 1, 1}, {0, 1, 0, true, 1, 1},
  };
  for (const auto& r : rows) {
    ClearLogs();
    SetWord(sym::NoFireTimer, r.no_fire);
    Poke<uint8_t>(game_block_ + 144, r.state);
    bullets_full_ = r.pool_full;
    // With the stack dirtied first, the zeros expected in word_4 and word_68 have to be written by
    // the routine and cannot come from memory that happened to be zero.
    DirtyStack();
    // Speed and angle carry extra high bits on purpose. The routine should take the low 16 bits:
    // 0x1FFF8 becomes 0xFFF8, which is -8 when signed, and 0x12345 becomes 0x2345.
    Call(sym::TwoStageGunner_FireSingle, object_, U(5 * kPx), U(r.y), 0x1FFF8u, 0x12345u);
    ASSERT_EQ(ShotsOf(sym::AllocBullet).size(), r.bullets) << r.y;
    ASSERT_EQ(templates_.size(), r.copies);
    if (r.bullets) {
      EXPECT_EQ(ShotsOf(sym::AllocBullet)[0].speed, -8);  // the low 16 bits, signed
      EXPECT_EQ(ShotsOf(sym::AllocBullet)[0].angle, 0x2345u);
      EXPECT_EQ(templates_[0].bullet, r.pool_full ? 0u : templates_[0].bullet);
      EXPECT_EQ(templates_[0].owner, object_);
      EXPECT_EQ(templates_[0].word_4, 0u);
      EXPECT_EQ(templates_[0].word_68, 0u);
    }
  }
  SetWord(sym::NoFireTimer, 0);
}

// ---- hits -------------------------------------------------------------------------

TEST_F(TwoStageTest, HitsWithoutEffectWhileStrengthLasts) {
  Init(0, 1);
  // A strength that is already 0 or negative is left as it is, so a late hit can neither push it
  // lower nor trigger the kill again. In the last row 84 - 83 leaves 1, the smallest value that
  // still counts as alive.
  const struct { int32_t strength, damage, after; } rows[] = {{0, 5, 0}, {-3, 5, -3}, {84, 83, 1}};
  for (const auto& r : rows) {
    SetWorkWord(ts::kStrength, U(r.strength));
    EXPECT_EQ(OnHit(Hit(r.damage)), 1u);
    EXPECT_EQ(WorkWord(ts::kStrength), U(r.after));
  }
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  EXPECT_EQ(WorkWord(ts::kGunLost), 0u);
}

TEST_F(TwoStageTest, FirstStageLosesTheGun) {
  Init(0, 1);
  // Depth 50 plus the offset 4 makes 54. The pieces are expected 3 above that, at 57, and the
  // sparks 1 above, at 55.
  Poke<int32_t>(object_ + kDepthB, 50);
  Poke<int32_t>(object_ + 188, 4);  // its offset
  SetWorkWord(ts::kGunX, U(70 * kPx));
  SetWorkWord(ts::kGunY, U(60 * kPx));
  const uint32_t attacker = Alloc(256);
  // The attacker's words get different values, so that a word copied into another's place would
  // show in the killer words and last-hit words checked below.
  Poke<uint32_t>(attacker + 20, 0x77);
  Poke<uint32_t>(attacker + 164, 0x164);
  Poke<uint32_t>(attacker + 176, 0x176);
  ClearLogs();
  uint32_t seed = Seed();
  // The replayed draw becomes the second piece's course: the velocity call below expects 8 times
  // this value, which spreads 63 steps over the 512 units of a circle.
  const uint32_t r = RandomDraw(seed, 63);
  const uint32_t hit = Hit(100, attacker);
  EXPECT_EQ(OnHit(hit), 1u);
  EXPECT_EQ(Seed(), seed);

  EXPECT_EQ(WorkWord(ts::kGunLost), 1u);
  // The hit of 100 exceeds the strength of 84 by 16, and the excess is not carried over: the
  // second stage starts with the full hull of 80 and not with 64.
  EXPECT_EQ(WorkWord(ts::kStrength), 80u);
  EXPECT_EQ(WorkWord(ts::kMax), 80u);
  // The box keeps its own copy of the strength, which has to be reloaded together with the work
  // area's words.
  EXPECT_EQ(Peek<uint32_t>(Box() + 48), 80u);
  EXPECT_EQ(WorkWord(ts::kKillerWord), 0x77u);
  EXPECT_EQ(WorkWord(ts::kKiller), attacker);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitA), 0x176u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kLastHitB), 0x164u);
  ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 220u);
  ASSERT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandB)[0].r[2], 30u);

  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 2u);
  for (const EffectSpawn& p : pieces) {
    EXPECT_EQ(p.depth, 57);
    EXPECT_EQ(p.x, 70 * kPx);
    EXPECT_EQ(p.y, 60 * kPx);
  }
  EXPECT_EQ(pieces[0].kind, 1u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 100), 8u);
  EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 144), 1u);
  EXPECT_EQ(pieces[1].kind, 4u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 144), 1u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 112), 2u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 100), 2u);
  EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 140), 112u);
  const auto velocity = CallsOf(sym::SetVelocityFromAngle);
  ASSERT_EQ(velocity.size(), 1u);
  EXPECT_EQ(velocity[0].r[1], 12u);
  EXPECT_EQ(velocity[0].r[2], 8 * r);
  const auto targets = CallsOf(sym::SetObjectTarget);
  // Both pieces receive the attacker's words, and the checks on the first call cover the whole
  // argument list. The gunship, by contrast, passes them to one piece out of four.
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].r[0], pieces[0].record);
  EXPECT_EQ(targets[1].r[0], pieces[1].record);
  EXPECT_EQ(targets[0].r[2], 0x77u);
  EXPECT_EQ(targets[0].r[3], attacker);
  EXPECT_EQ(targets[0].r[4], 0x164u);
  EXPECT_EQ(targets[0].r[5], 0x176u);

  const auto sparks = SpawnsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(sparks.size(), 4u);
  for (const EffectSpawn& s : sparks) {
    EXPECT_EQ(s.kind, 0u);
    EXPECT_EQ(s.depth, 55);
    EXPECT_EQ(s.number_word, 55u);
    EXPECT_EQ(s.kind_word, 0u);
  }
  EXPECT_EQ(block_, (std::vector<uint32_t>{0, 0, 0, work_ + ts::kX, 0, 0xC0000, 101}));
  // The key has to be kept in the work area because the release looks for the effect slot with
  // this key when the unit goes.
  EXPECT_EQ(WorkWord(ts::kLinkKey), 5u);
  EXPECT_EQ(Enlisted(), 0u);
  // Losing the gun does not retire the unit, so the target must still accept hits for the second
  // stage.
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
}

TEST_F(TwoStageTest, SecondStageDestroysTheUnit) {
  struct Row {
    uint32_t mode;
    uint32_t killer_word;
    bool pools_full;
    size_t blasts;
  };
  // The blast is expected in mode 0 whatever the killer word is, and in mode 1 when the killer
  // word is 0. The row with mode 1 and 0x77 is the one without it. The last row fills the pools,
  // where the spawners are still called but give no record to inspect.
  const Row rows[] = {{0, 0x77, false, 1}, {1, 0x77, false, 0}, {1, 0, false, 1}, {0, 0, true, 1}};
  for (const Row& r : rows) {
    FreeHeaps();
    // Variant 3 gives layer 2 and depth 120, values that differ from the default, so the depths
    // 122 and 119 and the layer words of 2 below must have been taken from the unit.
    Poke<int32_t>(object_ + kVariant, 3);
    Init(r.mode, 1);
    // Sets the first stage as already done, so that the hit goes straight to the destruction
    // branch. Strength 10 against damage 10 tests the boundary, since reaching exactly 0 has to
    // destroy the unit.
    SetWorkWord(ts::kGunLost, 1);
    SetWorkWord(ts::kStrength, 10);
    // The ground mark uses this separate depth and is expected 2 under it, at 68.
    Poke<int32_t>(object_ + kDepthC, 70);
    const uint32_t attacker = Alloc(256);
    Poke<uint32_t>(attacker + 20, r.killer_word);
    spawners_full_ = r.pools_full;
    ClearLogs();
    uint32_t seed = Seed();
    // This draw is taken from the seed inline and masked to 0..63, unlike the first stage, which
    // draws with a limit of 63. The two must not be exchanged, or the seed and the course would no
    // longer match.
    const uint32_t dir = InlineDraw(seed) & 63;
    EXPECT_EQ(OnHit(Hit(10, attacker)), 0u);
    EXPECT_EQ(Seed(), seed);

    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
    ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 450u);
    EXPECT_EQ(SpawnsOf(sym::SpawnPooledEffect).size(), 4u);
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].kind, 5u);
    EXPECT_EQ(pieces[0].depth, 120 + 2);
    ASSERT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 1u);
    EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle)[0].r[2], 8 * dir);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 2u);
    // With the pools full the spawners return no records, so the fields written into the pieces
    // can be checked in the other rows only.
    if (!r.pools_full) {
      EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 144), 2u);
      EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 140), 96u);
    }
    const auto marks = SpawnsOf(sym::SpawnLayerSprite);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].kind, 17u);
    EXPECT_EQ(marks[0].depth, 68);
    EXPECT_EQ(marks[0].kind_word, 17u);
    if (!r.pools_full) {
      EXPECT_EQ(Peek<uint8_t>(marks[0].record + 24), 2u);
    }
    const auto blasts = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(blasts.size(), r.blasts) << r.mode << "/" << r.killer_word;
    if (r.blasts) {
      EXPECT_EQ(blasts[0].kind, 3u);
      EXPECT_EQ(blasts[0].depth, 119);
      EXPECT_EQ(blasts[0].kind_word, 3u);
      EXPECT_EQ(blasts[0].number_word, 119u);
      if (!r.pools_full) {
        EXPECT_EQ(Peek<uint32_t>(blasts[0].record + 16), 2u);
      }
    }
    // A destroyed unit has to stop taking hits at once and be queued to leave. The hit routine
    // does both itself.
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(Enlisted(), 1u);
  }
  spawners_full_ = false;
}

// The release ends the smoke overlay of its key and gives the target back;
// with the release stack full the target is switched off all the same.
TEST_F(TwoStageTest, ReleaseEndsTheOverlayAndTheTarget) {
  // A key of 0 stands for no overlay, so the slot must stay in use. A count of 3000 is a full
  // release stack: the number must not grow, but the target's word at +8 still has to become 0.
  const struct { uint32_t key, queued; } rows[] = {{5, 0}, {0, 0}, {5, 3000}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init();
    SetWorkWord(ts::kLinkKey, r.key);
    // Prepares three slots of 48 bytes, each with an in-use word and a key at +16. Only the middle
    // one has key 5, so the test sees both that it is ended and that the first slot, with key 9,
    // is left alone.
    for (uint32_t k = 0; k < 3; ++k) {
      Poke<uint32_t>(object_ + 1808 + 48 * k, 1);
      Poke<uint32_t>(object_ + 1808 + 48 * k + 16, k == 1 ? 5 : 9);
    }
    SetWord(sym::HitRemovalCount, r.queued);
    Call(sym::TwoStageGunner_OnRelease, object_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 1808 + 48), r.key ? 0u : 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 1808), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), r.queued == 0 ? 1u : r.queued);
  }
  SetWord(sym::HitRemovalCount, 0);
}

TEST_F(TwoStageTest, DrawShadowBodyAndGun) {
  Init();
  // An offset entry packs two signed bytes, x in the high one and y in the low one: 0x01FE is (+1,
  // -2). The tables are poked so that the expected positions do not depend on the library's own
  // data.
  for (uint32_t i = 0; i < 16; ++i) Poke<uint16_t>(Addr(sym::HeavyCrawlerShadowOffsets) + 2 * i, 0x01FE);
  // The body table has six frames per direction, so direction 1 with frame 2 reads entry 8, and
  // the sprite number is likewise 11682 + 8. The value 0x0304 moves the body by (+3, +4).
  Poke<uint16_t>(Addr(sym::TwoStageGunnerBodyOffsets) + 2 * (6 * 1 + 2), 0x0304);
  // 0xFF02 has a negative high byte, which makes the offset (-1, +2). Reading the bytes as
  // unsigned would put the gun 255 pixels to the side.
  Poke<uint16_t>(Addr(sym::TwoStageGunnerGunOffsets) + 2 * 1, 0xFF02);
  // The extra 5 units check how the view is cut to whole pixels. It has to be toward zero, giving
  // 3 and -2, since rounding down would make the second one -3 and shift the sprites by a pixel.
  Game().view_x() = 3 * kPx + 5;
  Game().view_y() = -2 * kPx - 5;
  // This word adds to the depth: 90 + 2 puts the body on layer 92, and the shadow is expected one
  // layer lower, on 91.
  Poke<int32_t>(object_ + 184, 2);
  SetWorkWord(ts::kDirection, 264);  // direction 1 of 32
  SetWorkWord(ts::kAnimFrame, 2);
  SetWorkWord(ts::kColour, 0xC0C000);
  SetWorkWord(ts::kGunX, U(50 * kPx));
  SetWorkWord(ts::kGunY, U(40 * kPx));
  // The tally is read before drawing because just its growth matters. The two draws should add 2,
  // one flagged sprite each.
  const uint32_t tallies = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  for (uint32_t lost : {0u, 1u}) {
    drawn_.clear();
    SetWorkWord(ts::kGunLost, lost);
    Call(sym::TwoStageGunner_Draw, object_);
    // Losing the gun removes the third sprite alone. Shadow and body keep their numbers, places
    // and order.
    ASSERT_EQ(drawn_.size(), lost ? 2u : 3u);
    EXPECT_EQ(drawn_[0].id, 15754u);
    EXPECT_EQ(drawn_[0].x, (100 + 1 - 3 + 2) * kPx);
    EXPECT_EQ(drawn_[0].y, (200 - 2 + 2 - 5) * kPx);
    EXPECT_EQ(drawn_[0].layer, 91u);
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02060000u);
    EXPECT_EQ(drawn_[1].id, 11682u + 8);
    EXPECT_EQ(drawn_[1].x, (100 + 3 - 3) * kPx);
    EXPECT_EQ(drawn_[1].y, (200 + 4 + 2) * kPx);
    EXPECT_EQ(drawn_[1].layer, 92u);
    EXPECT_EQ(Colour(drawn_[1]), 0xC0C000u);
    if (!lost) {
      EXPECT_EQ(drawn_[2].id, 11875u);
      EXPECT_EQ(drawn_[2].x, (50 - 1 - 3) * kPx);
      EXPECT_EQ(drawn_[2].y, (40 + 2 + 2) * kPx);
      EXPECT_EQ(Colour(drawn_[2]), 0xC0C000u);
    }
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tallies + 2);
}

// ---- the other libraries -------------------------------------------------------

class TwoStageBuildTest : public TwoStageTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TwoStageBuildTest() : TwoStageTest(*GetParam()) {}
  // Compares addresses, so the base library is recognised only if the suite hands over the very
  // descriptor object named here.
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
};

// Only the base library reads the player-state byte: elsewhere mode 2 draws
// one delay, and the common build's facing shots fire in its place: mode 0
// fires, the plain shot has no height rule and the full shot is placed by
// the library's bullet routine.
TEST_P(TwoStageBuildTest, PlayerStateRulesOnlyInTheBase) {
  uint32_t seed = Seed();
  // The first draw is consumed and ignored, because with the byte clear the base library replaces
  // its first delay by a second one.
  RandomDraw(seed, 15);
  const uint32_t second = RandomDraw(seed, 15);
  Init(2, 0);
  // Comparing two truth values tests both directions: the base library must have used the second
  // draw, and the others must end with a different delay.
  EXPECT_EQ(WorkWord(ts::kFireDelay) == 64 + second, Base());

  FreeHeaps();
  Init(0, 0);
  ClearLogs();
  SetWorkWord(ts::kFireDelay, 0);
  SetWorkWord(ts::kGunY, U(100 * kPx));
  Fire(0);
  EXPECT_EQ(ShotsOf(sym::AllocBullet).size(), Base() ? 0u : 1u);

  ClearLogs();
  // The previous shot left a new delay behind, which would otherwise keep this call from firing.
  SetWorkWord(ts::kFireDelay, 0);
  Fire(2);
  const auto full = ShotsOf(sym::FireEnemyBullet);
  ASSERT_EQ(full.size(), 1u);
  const auto direct = ShotsOf(sym::AllocBullet);
  // The state byte is 0 and the gun stands at y 100, so the base library's height rule holds the
  // plain shot back. The others have no such rule, and their speeds of -8 and -6 are those the
  // base library uses with the byte set.
  ASSERT_EQ(direct.size(), Base() ? 0u : 1u);
  if (!Base()) {
    EXPECT_EQ(full[0].kind, 17u);
    EXPECT_EQ(full[0].speed, -8);
    EXPECT_EQ(direct[0].kind, 18u);
    EXPECT_EQ(direct[0].speed, -6);
    EXPECT_EQ(WorkWord(ts::kFireDelay), 5u);
  }
}

TEST_P(TwoStageBuildTest, KillWordsAndSpriteIds) {
  Init();
  // Strength 1 against damage 1 ends the first stage exactly at 0.
  SetWorkWord(ts::kStrength, 1);
  Poke<uint32_t>(object_ + kClassWord, 0x31);
  const uint32_t attacker = NumberedAttacker();
  ClearLogs();
  OnHit(Hit(1, attacker));
  ExpectKillWords(*GetParam());
  // The gun's two pieces take the kill in the library's form of the link.
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 2u);
  ExpectKillLinks({NumberedKillLink(pieces[0].record, attacker), NumberedKillLink(pieces[1].record, attacker)});

  // A direction of 248 gives picture number 0, and the 264 used in the draw test gives 1, so a
  // step is 16 units wide.
  SetWorkWord(ts::kDirection, 248);
  SetWorkWord(ts::kAnimFrame, 0);
  drawn_.clear();
  Call(sym::TwoStageGunner_Draw, object_);
  const int32_t shift = SpriteShift(*GetParam());
  // The hit above has cost the unit its gun, which leaves the shadow and the body. Both sprite
  // numbers move by the library's shift.
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, U(15753 + shift));
  EXPECT_EQ(drawn_[1].id, U(11682 + shift));
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, TwoStageBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ============================================================================
// The hover gunship
// ============================================================================

class HoverTest : public UnitTest {
 protected:
  // The init chooses the flight pattern from the type, so the type has to be set before any Init.
  // Type 25 is the straight flyer, and tests of the other patterns overwrite it.
  explicit HoverTest(const BuildDescriptor& build = kSelaRuzareraBuild) : UnitTest(build) {
    Poke<uint32_t>(object_ + kType, 25);
  }

  void Init(uint32_t mode = 0, uint8_t state = 1) { RunInit(sym::HoverGunship_Init, mode, state); }
  void Update(CodeSymbol routine) { Call(routine, object_); }
  // Calls the spread directly from a fixed place, (10, 20) in pixels, so that the tests depend on
  // neither the flight nor the reload.
  void Spread(int32_t speed, uint32_t angle) {
    Call(sym::HoverGunship_FireSpread, work_, object_, U(10 * kPx), U(20 * kPx), U(speed), angle);
  }
};

TEST_F(HoverTest, InitSetsUpTheUnit) {
  // The init takes four inline draws in this order: row out of 8, column out of 16, then the two
  // bob phases out of 512. Initialisers in one declaration run from left to right, so the pairs on
  // a line keep that order.
  uint32_t seed = Seed();
  const uint32_t row = InlineDraw(seed) & 7, column = InlineDraw(seed) & 15;
  const uint32_t bob_y = InlineDraw(seed) & 511, bob_x = InlineDraw(seed) & 511;
  Poke<int32_t>(object_ + 184, 3);
  Init(0, 1);
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 156u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  EXPECT_EQ(WorkWord(0), object_);
  EXPECT_EQ(WorkWord(hg::kKind), 25u);
  EXPECT_EQ(WorkWord(hg::kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(hg::kY), U(200 * kPx));
  EXPECT_EQ(WorkWord(hg::kRow), row);
  EXPECT_EQ(WorkWord(hg::kColumn), column);
  EXPECT_EQ(WorkWord(hg::kBobY), bob_y);
  EXPECT_EQ(WorkWord(hg::kBobX), bob_x);
  EXPECT_EQ(WorkWord(hg::kRowPeriod), 2u);
  EXPECT_EQ(WorkWord(hg::kColumnPeriod), 2u);
  EXPECT_EQ(WorkWord(hg::kLayer), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kDepth), 130u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kEvent), Addr(sym::HoverGunship_AnimEvent));

  EXPECT_EQ(WorkWord(hg::kHitTarget), entry_);
  ExpectHitTarget(sym::HoverGunship_OnHit);
  EXPECT_EQ(Peek<uint32_t>(Box() + 24), 1u);
  EXPECT_EQ(Peek<uint32_t>(Box() + 48), 0x7FFFu);

  EXPECT_EQ(block_, (std::vector<uint32_t>{0, work_ + hg::kX, 0, 0, 132, 0, 0, 0, 0}));
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::HoverGunship_UpdateStraight));
  EXPECT_EQ(Peek<uint32_t>(object_ + kDraw), Addr(sym::HoverGunship_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::HoverGunship_OnRelease));
  // Two symbols name the same routine here, so a change made under one name also affects the
  // other.
  EXPECT_EQ(Addr(sym::HoverGunship_OnRelease), Addr(sym::Unit29_120_ReleaseTwin));
  EXPECT_EQ(Peek<uint32_t>(object_ + kSecond), 0u);
  EXPECT_EQ(Enlisted(), 0u);
}

// The pattern by type, and the mend: a type without a pattern leaves after
// its first run instead of starting again every frame.
TEST_F(HoverTest, InitByPattern) {
  SetWord(sym::DifficultyLevel, 64);
  // Type 27 has no pattern. The init gives it no cruise, hold or homing words and no delay, keeps
  // its own address as the update and queues the object to leave. The other three get the same
  // delay of 32 at this level.
  const struct {
    uint32_t type;
    CodeSymbol update;
    uint32_t cruise_period, hold, turns, enlisted;
  } rows[] = {
      {16, sym::HoverGunship_UpdateCruise, 1, 128, 0, 0},
      {25, sym::HoverGunship_UpdateStraight, 0, 0, 0, 0},
      {26, sym::HoverGunship_UpdateHoming, 0, 0, 80, 0},
      {27, sym::HoverGunship_Init, 0, 0, 0, 1},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    Poke<uint32_t>(object_ + kType, r.type);
    // Puts the init's own address back before each row. Without it the type 27 row could not tell
    // an update word left alone from one that an earlier row had set.
    Poke<uint32_t>(object_ + kUpdate, Addr(sym::HoverGunship_Init));
    Init(0, 1);
    EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(r.update)) << r.type;
    EXPECT_EQ(WorkWord(hg::kCruisePeriod), r.cruise_period) << r.type;
    EXPECT_EQ(WorkWord(hg::kHoldTime), r.hold) << r.type;
    EXPECT_EQ(WorkWord(hg::kHomingTurns), r.turns) << r.type;
    EXPECT_EQ(WorkWord(hg::kFireDelay), r.enlisted ? 0u : 32u) << r.type;
    EXPECT_EQ(Enlisted(), r.enlisted) << r.type;
    EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::HoverGunship_OnRelease)) << r.type;
  }
}

TEST_F(HoverTest, InitByGameModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
    uint32_t type;
    int32_t base;   // the delay less the draw; -1: no draw
    int32_t fixed;  // or a fixed delay
    int32_t shot_speed, strength;
  };
  // In mode 2 with the byte clear a draw is made in both rows. Type 25 ends with the fixed 32 all
  // the same, while type 27, which has no pattern, keeps 16 plus the draw. Mode 3 has no shot
  // speed or strength, yet its delay is still the 36 of mode 0.
  const Row rows[] = {
      {0, 1, 25, -1, 36, -12, 84}, {0, 0, 25, -1, 36, -12, 84}, {1, 0, 25, 8, 0, -12, 84}, {2, 1, 25, 4, 0, -6, 84},
      {2, 0, 25, -1, 32, -34, 84}, {2, 0, 27, 16, 0, -34, 84},  {3, 1, 25, -1, 36, 0, 0},
  };
  for (const Row& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + kType, r.type);
    uint32_t seed = Seed();
    // Steps over the four draws for row, column and bob, so that the next draw on the local seed
    // is the one for the delay.
    for (int k = 0; k < 4; ++k) InlineDraw(seed);
    const bool draws = r.base >= 0 || (r.mode == 2 && r.state == 0);
    const uint32_t draw = draws ? RandomDraw(seed, 15) : 0;
    Init(r.mode, r.state);
    EXPECT_EQ(Seed(), seed) << r.mode << "/" << int(r.state) << "/" << r.type;
    EXPECT_EQ(WorkWord(hg::kFireDelay), r.base >= 0 ? U(r.base + static_cast<int32_t>(draw)) : U(r.fixed))
        << r.mode << "/" << int(r.state) << "/" << r.type;
    EXPECT_EQ(WorkWord(hg::kShotSpeed), U(r.shot_speed)) << r.mode;
    EXPECT_EQ(WorkWord(hg::kStrength), U(r.strength)) << r.mode;
    EXPECT_EQ(WorkWord(hg::kMax), U(r.strength)) << r.mode;
    EXPECT_EQ(WorkWord(hg::kMode), r.mode);
  }
}

TEST_F(HoverTest, InitLeavesWhileFireIsHeldOrWithoutRoom) {
  const struct {
    uint32_t veto;
    bool heap_full, list_full;
    size_t entries;
  } rows[] = {{2, false, false, 0}, {0, true, false, 0}, {0, false, true, 1}};
  // The rows follow the init's steps. A veto of 2 or a full heap ends it before a work area is
  // attached. A full hit list ends it after one attempt to register, with the work area already
  // attached to the object.
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    SetWord(sym::SpawnVetoWord, r.veto);
    // Marks the blocks of the work heap as taken, so that the allocation finds nothing free.
    if (r.heap_full) std::memset(HostOf(Addr(sym::WorkBlockMap)), 1, 1500);
    list_full_ = r.list_full;
    Poke<uint32_t>(object_ + kUpdate, Addr(sym::HoverGunship_Init));
    Init();
    EXPECT_EQ(Enlisted(), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304), r.veto == 2 || r.heap_full ? 0u : work_);
    EXPECT_EQ(CallsOf(sym::RegisterHitEntry).size(), r.entries);
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
    EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::HoverGunship_Init));
    // Neither the update word nor the release word may change when the init gives up, and no
    // script may have run.
    EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), 0u);
  }
  SetWord(sym::SpawnVetoWord, 0);
  list_full_ = false;
}

// Pattern 16: slows by one every second frame to 4, then hovers at 2 for
// 128 frames, then speeds up by one every third frame to 12.
TEST_F(HoverTest, CruiseTimeline) {
  Poke<uint32_t>(object_ + kType, 16);
  Init();
  // With the area test answering no, the cruiser does not fire, which keeps the timeline to its
  // speed alone.
  window_ = 0;
  // Starting from 8, frames 0, 2 and 4 give 7, 6 and 5. Frame 6 would give 4, and there the speed
  // of 2 for the hover shows up instead.
  SetWorkWord(hg::kSpeed, 8);
  std::vector<uint32_t> speeds;
  for (int f = 0; f < 150; ++f) {
    Update(sym::HoverGunship_UpdateCruise);
    speeds.push_back(WorkWord(hg::kSpeed));
  }
  EXPECT_EQ((std::vector<uint32_t>(speeds.begin(), speeds.begin() + 8)),
            (std::vector<uint32_t>{7, 7, 6, 6, 5, 5, 2, 2}));
  EXPECT_EQ(WorkWord(hg::kCruiseState), 2u);
  // 128 frames of hovering from frame 7 on: the state turns at frame 134.
  EXPECT_EQ(speeds[134], 2u);
  EXPECT_EQ(speeds[137], 3u);
  EXPECT_EQ(speeds[140], 4u);
  // Speed 12 with the delay at 0 is a frame on which the cruiser would speed up. It must stay at
  // 12, the upper limit.
  SetWorkWord(hg::kSpeed, 12);
  SetWorkWord(hg::kCruiseDelay, 0);
  Update(sym::HoverGunship_UpdateCruise);
  EXPECT_EQ(WorkWord(hg::kSpeed), 12u);
}

// When each pattern counts to its shot and what it passes on: the cruiser
// only inside the window once seen; the others reload before the window
// test; the homing unit fires along 16 directions.
TEST_F(HoverTest, FiringByPattern) {
  struct Row {
    uint32_t type;
    CodeSymbol update;
    uint32_t seen, window;
    uint32_t delay_after;
    size_t shots;
    uint32_t angle;
  };
  // The rows differ in what a closed window costs. The cruiser keeps its delay at 0 and can fire
  // as soon as it may, whereas the straight flyer has already reloaded to 28 and loses the shot.
  // In the last row 0x4B is rounded to 16 directions: 75 + 16 = 91, taken down to a multiple of
  // 32, is 0x40.
  const Row rows[] = {
      {16, sym::HoverGunship_UpdateCruise, 1, 1, 28, 1, 0x4B},
      {16, sym::HoverGunship_UpdateCruise, 0, 1, 0, 0, 0},
      {16, sym::HoverGunship_UpdateCruise, 1, 0, 0, 0, 0},
      {25, sym::HoverGunship_UpdateStraight, 0, 1, 28, 1, 0x4B},
      {25, sym::HoverGunship_UpdateStraight, 0, 0, 28, 0, 0},
      {26, sym::HoverGunship_UpdateHoming, 0, 1, 28, 1, 0x40},
  };
  SetWord(sym::DifficultyLevel, 80);  // reload 38 - 10
  for (const Row& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + kType, r.type);
    Init(0, 1);
    ClearLogs();
    SetWorkWord(hg::kSeen, r.seen);
    SetWorkWord(hg::kFireDelay, 0);
    SetWorkWord(hg::kHomingTurns, 0);
    window_ = r.window;
    aim_ = 0x4B;
    Update(r.update);
    EXPECT_EQ(WorkWord(hg::kFireDelay), r.delay_after) << r.type << "/" << r.seen << r.window;
    const auto shots = ShotsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), r.shots) << r.type << "/" << r.seen << r.window;
    if (r.shots) {
      EXPECT_EQ(shots[0].kind, 17u);
      EXPECT_EQ(shots[0].speed, -12);
      EXPECT_EQ(shots[0].angle, r.angle);
      EXPECT_EQ(shots[0].shooter, object_);
    }
  }
}

// The reload by mode and player-state byte.
TEST_F(HoverTest, ReloadByModeAndPlayerState) {
  SetWord(sym::DifficultyLevel, 80);
  const struct {
    uint32_t mode;
    uint8_t state;
    uint32_t reload;
  } rows[] = {{0, 1, 28}, {2, 1, 28}, {0, 0, 192}, {1, 0, 72}, {2, 0, 72}};
  for (const auto& r : rows) {
    FreeHeaps();
    Init(r.mode, r.state);
    // The reload is stored before the window test, so it can be checked without a shot being
    // fired.
    window_ = 0;
    SetWorkWord(hg::kFireDelay, 0);
    Update(sym::HoverGunship_UpdateStraight);
    EXPECT_EQ(WorkWord(hg::kFireDelay), r.reload) << r.mode << "/" << int(r.state);
  }
}

// The homing unit turns 8 units a frame toward its aim while it has turns.
TEST_F(HoverTest, HomingTurnsTowardTheTarget) {
  Poke<uint32_t>(object_ + kType, 26);
  Init();
  window_ = 0;
  aim_ = 100;
  // Three turns of 8 lead to 24. The aim of 100 is too far to reach, so the direction stops there
  // because the turns are used up.
  SetWorkWord(hg::kDirection, 0);
  SetWorkWord(hg::kHomingTurns, 3);
  std::vector<uint32_t> directions;
  for (int f = 0; f < 5; ++f) {
    Update(sym::HoverGunship_UpdateHoming);
    directions.push_back(WorkWord(hg::kDirection));
  }
  EXPECT_EQ(directions, (std::vector<uint32_t>{8, 16, 24, 24, 24}));
  EXPECT_EQ(WorkWord(hg::kHomingTurns), 0u);
}

// The travel and the layer's drift (none while paused), then the bob.
TEST_F(HoverTest, TravelDriftAndHover) {
  Init();
  // The step is set for layer 1, the layer that the init gives this unit.
  Game().layer_step(1) = 3 * kPx;
  for (uint32_t paused : {0u, 1u}) {
    SetWorkWord(hg::kX, U(100 * kPx));
    SetWorkWord(hg::kY, U(200 * kPx));
    SetWorkWord(hg::kDirection, 128);
    SetWorkWord(hg::kSpeed, 16);
    // Both phases advance before they are used and land on 128, where the sine is 4096 and the
    // cosine 0. The bob then adds 4 * 4096, a quarter pixel, to x and nothing to y.
    SetWorkWord(hg::kBobY, 124);  // +4: cosine of 128 is 0
    SetWorkWord(hg::kBobX, 126);  // +2: sine of 128 is 4096
    SetWord(sym::ModulePauseWord, paused);
    window_ = 0;
    Update(sym::HoverGunship_UpdateStraight);
    // Unpaused, x is 100 + 1 + 3 + 0.25 = 104.25 pixels. Paused, just the 3 pixels of drift fall
    // away, giving 101.25, because travel and bob go on.
    EXPECT_EQ(WorkWord(hg::kX), U(100 * kPx + 16 * 4096 + (paused ? 0 : 3 * kPx) + 4 * 4096)) << paused;
    EXPECT_EQ(WorkWord(hg::kY), U(200 * kPx)) << paused;
  }
  SetWord(sym::ModulePauseWord, 0);
}

// A fast unit runs through its 16 columns, pausing 4 periods at the wrap;
// a slow one runs on to column 8 and rests there, with its rows every
// second frame.
TEST_F(HoverTest, HoverColumnsAndRows) {
  Init();
  // Speed 5 counts as fast and 4 as slow. The fast wrap from 15 stores 8, four times the column
  // period of 2, while the slow unit stores 3 after a step. At column 8 the slow unit stays put
  // with its delay at 0. A row step stores 2 when fast and 1 when slow.
  const struct {
    int32_t speed;
    uint32_t column, column_delay, row_delay;
    uint32_t column_after, column_delay_after, row_delay_after, row_after;
  } rows[] = {
      {5, 3, 0, 0, 4, 2, 2, 1}, {5, 15, 0, 1, 0, 8, 0, 0}, {4, 7, 0, 0, 8, 3, 1, 1},
      {4, 8, 0, 0, 8, 0, 1, 1}, {3, 15, 0, 0, 0, 3, 1, 1}, {4, 2, 1, 0, 2, 0, 1, 1},
  };
  for (const auto& r : rows) {
    SetWorkWord(hg::kSpeed, U(r.speed));
    SetWorkWord(hg::kColumn, r.column);
    SetWorkWord(hg::kColumnDelay, r.column_delay);
    SetWorkWord(hg::kRowDelay, r.row_delay);
    // Starting on the last row makes a row step visible as the wrap from 7 to 0. In the row with a
    // delay of 1 nothing is due yet and the 7 stays.
    SetWorkWord(hg::kRow, 7);
    // This routine takes the work area itself, not the object as the update routines do.
    Call(sym::HoverGunship_Hover, work_);
    EXPECT_EQ(WorkWord(hg::kColumn), r.column_after) << r.speed << "/" << r.column;
    EXPECT_EQ(WorkWord(hg::kColumnDelay), r.column_delay_after) << r.speed << "/" << r.column;
    EXPECT_EQ(WorkWord(hg::kRowDelay), r.row_delay_after) << r.speed << "/" << r.column;
    EXPECT_EQ(WorkWord(hg::kRow), r.row_delay == 0 ? 0u : 7u) << r.speed;
  }
}

// The spread by mode and player-state byte, with its random draws in order.
TEST_F(HoverTest, SpreadByModeAndPlayerState) {
  struct Row {
    uint32_t mode;
    uint8_t state;
  };
  const Row rows[] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}, {3, 1}};
  for (const Row& r : rows) {
    FreeHeaps();
    Init(r.mode, r.state);
    ClearLogs();
    uint32_t seed = Seed();
    struct Want {
      int32_t speed;
      uint32_t angle;
    };
    std::vector<Want> want;
    const uint32_t a = 0x47;
    if (r.mode < 2) {
      // With the byte set no draw is made and the shot is certain. With it clear the shot depends
      // on a draw of 3 in mode 0 or of 4 in mode 1 coming out 0.
      if (r.state || RandomDraw(seed, r.mode == 0 ? 3 : 4) == 0) want.push_back({-12, a});
    } else if (r.mode == 2 && r.state) {
      // The first shot is rounded: 0x47 + 8 = 0x4F, masked to 0x40. The next two add twice a draw
      // instead of 8 before the mask, so a draw of 4 still gives 0x40 and a draw of 5 gives 0x50.
      // They are built in separate statements to keep the draws in order.
      want.push_back({-12, (a + 8) & 0x1F0});
      want.push_back({-10, (a + 2 * RandomDraw(seed, 8)) & 0x1F0});
      want.push_back({-8, (a + 2 * RandomDraw(seed, 8)) & 0x1F0});
    } else if (r.mode == 2 && RandomDraw(seed, 3) == 0) {
      want.push_back({-12, (a + 8) & 0x1F0});
      want.push_back({-11, (a + 8) & 0x1F0});
    }
    Spread(-12, a);
    EXPECT_EQ(Seed(), seed) << r.mode << "/" << int(r.state);
    const auto shots = ShotsOf(sym::FireEnemyBulletChecked);
    ASSERT_EQ(shots.size(), want.size()) << r.mode << "/" << int(r.state);
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(shots[k].speed, want[k].speed) << r.mode << "/" << k;
      EXPECT_EQ(shots[k].angle, want[k].angle) << r.mode << "/" << k;
      EXPECT_EQ(shots[k].kind, 17u);
      EXPECT_EQ(shots[k].x, 10 * kPx);
      EXPECT_EQ(shots[k].y, 20 * kPx);
      EXPECT_EQ(shots[k].shooter, object_);
      EXPECT_EQ(shots[k].words[0], 0u);
    }
  }
}

TEST_F(HoverTest, DrawShadowAndBody) {
  Init();
  Poke<int32_t>(object_ + 184, 2);
  SetWorkWord(hg::kRow, 3);
  SetWorkWord(hg::kColumn, 5);
  SetWorkWord(hg::kColour, 0xFF1010);
  // The view is moved by 7 pixels, yet the body is expected at x 100, so this unit is drawn at its
  // own coordinates without subtracting the view, unlike the gunner.
  Game().view_x() = 7 * kPx;
  const uint32_t tallies = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  drawn_.clear();
  Call(sym::HoverGunship_Draw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(drawn_[0].id, 389u);
  // The shadow stands 24 pixels further in x and 88 less in y than the body at (100, 200).
  EXPECT_EQ(drawn_[0].x, 124 * kPx);
  EXPECT_EQ(drawn_[0].y, 112 * kPx);
  EXPECT_EQ(drawn_[0].layer, 131u);
  EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02070000u);
  EXPECT_EQ(Colour(drawn_[0]), 0x404040u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tallies + 1);
  // The sprites are laid out with 16 columns to a row, so row 3 and column 5 give 11038 + 53 =
  // 11091.
  EXPECT_EQ(drawn_[1].id, 11038u + 16 * 3 + 5);
  EXPECT_EQ(drawn_[1].x, 100 * kPx);
  EXPECT_EQ(drawn_[1].y, 200 * kPx);
  EXPECT_EQ(drawn_[1].layer, 132u);
  EXPECT_EQ(Colour(drawn_[1]), 0xFF1010u);
}

TEST_F(HoverTest, HitsThatLeaveStrength) {
  Init();
  // As with the gunner, a strength of 0 or below is not touched again, and 1 is enough to live on.
  const struct { int32_t strength, damage, after; } rows[] = {{0, 5, 0}, {-1, 5, -1}, {84, 83, 1}};
  for (const auto& r : rows) {
    SetWorkWord(hg::kStrength, U(r.strength));
    EXPECT_EQ(Call<uint32_t>(sym::HoverGunship_OnHit, Hit(r.damage), Box() + 24, work_), 1u);
    EXPECT_EQ(WorkWord(hg::kStrength), U(r.after));
  }
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
}

TEST_F(HoverTest, DestructionPiecesAndSeedOrder) {
  for (uint32_t killer_word : {0u, 0x55u}) {
    FreeHeaps();
    Init();
    Poke<int32_t>(object_ + kDepthB, 60);
    SetWorkWord(hg::kDirection, 200);
    SetWorkWord(hg::kStrength, 4);
    const uint32_t attacker = Alloc(256);
    Poke<uint32_t>(attacker + 20, killer_word);
    ClearLogs();
    uint32_t seed = Seed();
    const int32_t o = static_cast<int32_t>(RandomDraw(seed, 14));
    // Leaves a gap around the unit's own course. A draw of 6 gives -5 and one of 7 gives 4, so the
    // lead piece flies off at 200 - 20 = 180 or 200 + 16 = 216 and not close to 200.
    const int32_t spread = o < 7 ? o - 11 : o - 3;
    // Twice the draw less 64 spreads this piece to both sides of the course: a draw of 0 gives
    // 136, and 32 gives exactly 200. The trail below starts from this result, so the two draws
    // cannot be swapped.
    const uint32_t side = 200 + 2 * RandomDraw(seed, 63) - 64;
    const uint32_t trail = side + 4 * RandomDraw(seed, 16);
    // The spark's two shifts have different ranges, 8 steps for x and 7 for y, and x is drawn
    // first.
    const int32_t dx = static_cast<int32_t>(RandomDraw(seed, 8)) - 4;
    const int32_t dy = static_cast<int32_t>(RandomDraw(seed, 7)) - 4;
    EXPECT_EQ(Call<uint32_t>(sym::HoverGunship_OnHit, Hit(9, attacker), Box() + 24, work_), 0u);
    EXPECT_EQ(Seed(), seed);

    ASSERT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
    EXPECT_EQ(CallsOf(sym::AwardKillScore)[0].r[2], 10000u);
    ASSERT_EQ(CallsOf(sym::PushSoundCommandB).size(), 1u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB)[0].r[2], 40u);
    const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(pieces.size(), 4u);
    const uint32_t kinds[] = {8, 0, 0, 0};
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(pieces[k].kind, kinds[k]);
      EXPECT_EQ(pieces[k].depth, 59);
      EXPECT_EQ(pieces[k].x, 100 * kPx);
    }
    const auto v = CallsOf(sym::SetVelocityFromAngle);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].r[1], 22u);
    EXPECT_EQ(v[0].r[2], U(200 + 4 * spread));
    EXPECT_EQ(v[1].r[2], 200u);
    EXPECT_EQ(v[2].r[1], 16u);
    EXPECT_EQ(v[2].r[2], side);
    EXPECT_EQ(v[3].r[1], 24u);
    EXPECT_EQ(v[3].r[2], trail);
    EXPECT_EQ(Peek<uint32_t>(pieces[0].record + 100), 8u);
    EXPECT_EQ(Peek<uint32_t>(pieces[1].record + 112), 2u);
    EXPECT_EQ(Peek<uint32_t>(pieces[2].record + 140), 80u);
    EXPECT_EQ(Peek<uint32_t>(pieces[2].record + 148), 1u);
    EXPECT_EQ(Peek<uint32_t>(pieces[3].record + 140), 48u);
    // Only the lead piece carries the kill. The three others are spawned without a target.
    ASSERT_EQ(CallsOf(sym::SetObjectTarget).size(), 1u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], pieces[0].record);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[2], killer_word);

    const auto sparks = SpawnsOf(sym::SpawnPooledEffect);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0].kind, 36u);
    EXPECT_EQ(sparks[0].depth, 61);
    EXPECT_EQ(sparks[0].x, (100 + dx) * kPx);
    EXPECT_EQ(sparks[0].y, (200 + dy) * kPx);
    // The spark takes the side piece's course, stored as a 16-bit value.
    EXPECT_EQ(Peek<uint16_t>(sparks[0].record + 26), side & 0xFFFF);
    const auto blasts = SpawnsOf(sym::SpawnEffect);
    // The blast here depends on the killer word even in mode 0. The gunner's second stage differs,
    // as it expects a blast in mode 0 with a killer word set.
    ASSERT_EQ(blasts.size(), killer_word ? 0u : 1u);
    if (!killer_word) {
      EXPECT_EQ(blasts[0].kind, 0u);
      EXPECT_EQ(blasts[0].depth, 140);
      EXPECT_EQ(blasts[0].x, 100 * kPx);
    }
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
    EXPECT_EQ(Enlisted(), 1u);
  }
}

// With every pool full the draws still happen and nothing is written.
TEST_F(HoverTest, DestructionWithFullPools) {
  Init();
  SetWorkWord(hg::kStrength, 1);
  spawners_full_ = true;
  uint32_t seed = Seed();
  // These are the limits of the five draws from the test above, in the same order. A draw skipped
  // because its piece could not be spawned would leave another seed.
  for (uint32_t n : {14u, 63u, 16u, 8u, 7u}) RandomDraw(seed, n);
  EXPECT_EQ(Call<uint32_t>(sym::HoverGunship_OnHit, Hit(1), Box() + 24, work_), 0u);
  EXPECT_EQ(Seed(), seed);
  // The velocity is still set four times with no pieces to receive it, and the unit leaves as
  // usual.
  EXPECT_EQ(CallsOf(sym::SetVelocityFromAngle).size(), 4u);
  EXPECT_EQ(Enlisted(), 1u);
}

// ---- the other libraries -------------------------------------------------------

class HoverBuildTest : public HoverTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  HoverBuildTest() : HoverTest(*GetParam()) {}
  bool Base() const { return GetParam() == &kSelaRuzareraBuild; }
};

// Every library registers the gunship's routines. The others' spread is the
// common build's kind-17 volley, which reads the mode copy at +100 and makes
// its bullets itself; their reload is the short one, and their init keeps
// the base values as with the byte set (in mode 2 the short random wait and
// shot speed -6), the mode copy at +100 and the maximum strength at +88.
TEST_P(HoverBuildTest, VersionsAndPlayerStateRules) {
  for (CodeSymbol s :
       {sym::HoverGunship_Init, sym::HoverGunship_Hover, sym::HoverGunship_FireSpread, sym::HoverGunship_AnimEvent,
        sym::HoverGunship_UpdateHoming, sym::HoverGunship_UpdateStraight, sym::HoverGunship_UpdateCruise,
        sym::HoverGunship_Draw, sym::HoverGunship_OnHit, sym::HoverGunship_OnRelease}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }

  const RecompiledFunction volley = &xrt::kit::Entry<&FireKind17Volley, &ThisImage>;
  // The equality has to hold in both directions: the base library must not have the shared volley
  // registered, and each of the others must.
  EXPECT_EQ(ThisImage().RoutineOf(sym::HoverGunship_FireSpread) == volley, !Base());
  // The two words trade places between the libraries: +100 is the maximum in the base and the mode
  // elsewhere, and +88 is the reverse. Reading them through the hg constants alone would mix them
  // up for the other builds.
  const uint32_t mode_word = Base() ? hg::kMode : 100, max_word = Base() ? hg::kMax : 88;

  // A work area laid out by hand, as the init would leave it.
  const uint32_t entry = NewHitArea(1);
  Poke<uint32_t>(object_ + 2304, work_);
  SetWorkWord(0, object_);
  SetWorkWord(hg::kHitTarget, entry);
  SetWorkWord(hg::kX, U(100 * kPx));
  SetWorkWord(hg::kY, U(200 * kPx));
  SetWorkWord(hg::kKind, 16);
  SetWorkWord(mode_word, 2);
  SetWorkWord(max_word, 84);
  SetWorkWord(hg::kShotSpeed, U(-34));
  // Clears the player-state byte, the case in which the base library differs from the others.
  Poke<uint8_t>(game_block_ + 144, 0);
  SetWord(sym::DifficultyLevel, 80);
  uint32_t seed = Seed();
  Spread(-34, 0x40);
  const auto checked = ShotsOf(sym::FireEnemyBulletChecked);
  const auto direct = ShotsOf(sym::AllocBullet);
  // In the base library the volley hangs on a draw of 3 and has two shots or none. The others fire
  // three directly, with speeds that run from -34 to -30.
  const size_t base_shots = RandomDraw(seed, 3) == 0 ? 2 : 0;
  EXPECT_EQ(checked.size(), Base() ? base_shots : 0u);
  ASSERT_EQ(direct.size(), Base() ? 0u : 3u);
  if (!Base()) {
    EXPECT_EQ(direct[0].kind, 17u);
    EXPECT_EQ(direct[0].speed, -34);
    EXPECT_EQ(direct[0].angle, 0x40u);
    EXPECT_EQ(direct[2].speed, -30);
  }

  SetWorkWord(hg::kFireDelay, 0);
  window_ = 0;
  Call(sym::HoverGunship_UpdateStraight, object_);
  // The window is closed, so this is the reload alone: mode 2 with the byte clear takes 72 in the
  // base, and the others use their short 28.
  EXPECT_EQ(WorkWord(hg::kFireDelay), Base() ? 72u : 28u);
  // The flight patterns fire through the spread's symbol, so that each
  // library runs its own spread.
  UseModuleRoutine(sym::HoverGunship_FireSpread);
  // The update above left a new delay, so it is set back to 0 to make the next call fire.
  SetWorkWord(hg::kFireDelay, 0);
  window_ = 1;
  Call(sym::HoverGunship_UpdateStraight, object_);
  const auto spreads = CallsOf(sym::HoverGunship_FireSpread);
  // From here on the spread is recorded and not run, so the call itself can be checked whichever
  // library is loaded.
  ASSERT_EQ(spreads.size(), 1u);
  EXPECT_EQ(spreads[0].r[0], work_);
  EXPECT_EQ(spreads[0].r[1], object_);

  // Drops the work area laid out by hand, so that the real init below builds its own.
  FreeHeaps();
  ClearLogs();
  seed = Seed();
  for (int k = 0; k < 4; ++k) InlineDraw(seed);
  // Each library consumes this draw, which is why the seed check holds for all of them, but the
  // base ends with its fixed 32 where the others wait 4 plus the draw.
  const uint32_t draw = RandomDraw(seed, 15);
  Init(2, 0);
  EXPECT_EQ(Seed(), seed);
  EXPECT_EQ(WorkWord(hg::kFireDelay), Base() ? 32u : 4 + draw);
  EXPECT_EQ(WorkWord(hg::kShotSpeed), U(Base() ? -34 : -6));
  EXPECT_EQ(WorkWord(hg::kStrength), 84u);
  EXPECT_EQ(WorkWord(max_word), 84u);
  EXPECT_EQ(WorkWord(mode_word), 2u);
  EXPECT_EQ(Peek<uint32_t>(object_ + kUpdate), Addr(sym::HoverGunship_UpdateStraight));
  EXPECT_EQ(Peek<uint32_t>(object_ + kRelease), Addr(sym::HoverGunship_OnRelease));
}

TEST_P(HoverBuildTest, KillWordsAndSpriteIds) {
  // No init is run here. The words that the hit and draw routines need are set directly, which
  // keeps the test independent of each library's init.
  const uint32_t entry = NewHitArea(1);
  SetWorkWord(0, object_);
  SetWorkWord(hg::kHitTarget, entry);
  SetWorkWord(hg::kStrength, 1);
  Poke<uint32_t>(object_ + kClassWord, 0x31);
  const uint32_t attacker = NumberedAttacker();
  // The test made its own hit entry, so it takes the box from that entry's word at +28 instead of
  // using Box().
  Call<uint32_t>(sym::HoverGunship_OnHit, Hit(1, attacker), Peek<uint32_t>(entry + 28) + 24, work_);
  ExpectKillWords(*GetParam());
  // The lead piece alone takes the kill, in the library's form of the link.
  const auto pieces = SpawnsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 4u);
  ExpectKillLinks({NumberedKillLink(pieces[0].record, attacker)});

  Call(sym::HoverGunship_Draw, object_);
  ASSERT_EQ(drawn_.size(), 2u);
  // The shadow's number is the same in each library, and only the body's moves by the shift. For
  // the gunner both numbers move.
  EXPECT_EQ(drawn_[0].id, 389u);
  EXPECT_EQ(drawn_[1].id, U(11038 + SpriteShift(*GetParam())));
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, HoverBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::two_stage_hover_tests
