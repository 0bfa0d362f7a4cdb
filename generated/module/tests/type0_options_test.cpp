// The ship-type-0 option unit: the start with its random draws, the slot
// clearing, the hold words and resets, the steering bands, the option
// states with the ramp and the fade, the offsets per formation, the free
// wobble and the hold-mode circle with its arrival, the links, the drift,
// the shots, the body sprites with their mirroring and layers, the
// rotation speed, the four-option bound, each library's versions and the
// owner block that one library reads the player through.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::type0_options_test {
namespace {

// Runs the option routines of one library against hand-written guest memory and compares the
// results with values worked out in the tests. The shared fixture fills small, easily told-apart
// tables and replaces the direction and shot routines with doubles that log their arguments. A
// test then starts a side and steps it frame by frame. Positions and states are read back from the
// side's block, while draws and shots come from the logs. The order matters: a started option
// needs two steps to become active, and those steps already move it and fill the logs, so most
// tests begin by running them and clearing the logs. Derived fixtures change the library or the
// record that the options read the player from.
constexpr int32_t kPx = kUnit;
constexpr int8_t kFormation = 2;
// Side 1 rather than 0, so that a routine using the wrong side would write into block 0, which
// several tests expect to stay empty.
constexpr uint32_t kSide = 1;
constexpr int32_t kShipX = 100 * kPx, kShipY = 200 * kPx;
constexpr uint32_t kAngle = 40;  // what the direction double answers
// The player block's segment job word picks which layer step of the game block is the drift, so
// both are written with this same index.
constexpr uint32_t kDriftIndex = 3;
constexpr int32_t kDrift = 3 * kPx;
// First ids of three sprite runs in the default library; a frame number is added to them, and
// BuildSpriteId turns them into another library's ids.
constexpr uint32_t kIdleSprite = 42683, kTurnSprite = 42720, kCircleSprite = 42687;

// Option k's circle angle offset for every count.
constexpr int32_t kCircleOffset[4] = {0, 128, 600, 384};

// Common ground for the suites below: one bound player on side 1, formation 2 with three options,
// known tables and logging doubles. The parameterised suites add a case type to it and others pass
// a different build.
class Type0OptionsTest : public ShotUnitTest {
 protected:
  explicit Type0OptionsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    Call(sym::ResetType0Blocks);
    SetCount(kFormation, 3);
    // Formation 2: radius steps 2, 3, 4, 5 at offset angles 0, 100, 200, 300;
    // formation 5: steps 6, 7, 8, 9 at 50, 150, 250, 350.
    SetWord(sym::Type0FormationRecords, Words({2u << 16 | 0, 3u << 16 | 100, 4u << 16 | 200, 5u << 16 | 300}), 2);
    // Each word packs the radius step in the high half and the offset angle in the low half: 7 <<
    // 16 | 150 lets option 1 of formation 5 move out 7 per ramp frame at angle 150.
    SetWord(sym::Type0FormationRecords, Words({6u << 16 | 50, 7u << 16 | 150, 8u << 16 | 250, 9u << 16 | 350}), 5);
    // Every count from 0 to 4 gets the same four offsets, so a test may change the option count
    // without changing any expected circle angle.
    for (uint32_t n = 0; n <= 4; ++n) {
      SetWord(sym::Type0CircleRecords,
              Words({static_cast<uint32_t>(kCircleOffset[0]), static_cast<uint32_t>(kCircleOffset[1]),
                     static_cast<uint32_t>(kCircleOffset[2]), static_cast<uint32_t>(kCircleOffset[3])}),
              n);
    }
    // Both offset tables hold signed (x, y) byte pairs that differ for each index, so the place
    // where a body is drawn shows which table and which entry were used.
    for (uint32_t i = 0; i < 33; ++i) {
      Poke<int8_t>(Addr(sym::OptionDirectionOffsets) + 2 * i, static_cast<int8_t>(i));
      Poke<int8_t>(Addr(sym::OptionDirectionOffsets) + 2 * i + 1, static_cast<int8_t>(2 * i - 40));
      Poke<int8_t>(Addr(sym::Type0HoldOffsets) + 2 * i, static_cast<int8_t>(-static_cast<int32_t>(i)));
      Poke<int8_t>(Addr(sym::Type0HoldOffsets) + 2 * i + 1, static_cast<int8_t>(i + 3));
    }
    // The animation position runs from 0 to 5 and looks up the sprite frame here, so the pictures
    // swing 0 to 3 and back without repeating the ends.
    const int8_t idle[6] = {0, 1, 2, 3, 2, 1};
    for (uint32_t i = 0; i < 6; ++i) Poke<int8_t>(Addr(sym::OptionIdleFrames) + i, idle[i]);
    // Pairs of distance threshold and speed, with the speed in the high half of the word, closed
    // by a threshold of -1. The middle band is the fastest, so a search that picks a neighbouring
    // band gives a visibly different speed.
    SetBands({{16 * kPx, 2 << 16}, {64 * kPx, 5 << 16}, {128 * kPx, 3 << 16}, {-1, 0}});

    // The formation stands both in this byte and in the start request; tests that use another
    // formation set the two alike.
    Poke<int8_t>(player_ + 7, kFormation);
    Owner().x() = kShipX;
    Owner().y() = kShipY;
    Owner().game_block() = game_;
    GameBlock(Addr(sym::PlayerBlock)).segment_job_word() = kDriftIndex;
    GameBlock(game_).layer_step(kDriftIndex) = kDrift;

    // Answers one fixed angle whatever it is asked, so each steered move is SineAt(40) times the
    // speed across and SineAt(168) times the speed down. The logged arguments are what shows the
    // real target.
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      aims.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                      static_cast<int32_t>(ctx.r6)});
      ctx.r3 = kAngle;
    });
    // Copies the request's fields out of guest memory during the call, so the checks after the
    // step don't depend on what that memory holds later. The 1 in r3 is the routine's answer to
    // its caller.
    RegisterRoutine(ThisImage(), sym::SpawnType0OptionShots, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t r = static_cast<uint32_t>(ctx.r3);
      shots.push_back({Peek<uint32_t>(r), Peek<uint16_t>(r + 4), Peek<int16_t>(r + 6), Peek<int16_t>(r + 8),
                       Peek<uint16_t>(r + 10), Peek<uint16_t>(r + 12), Peek<int32_t>(r + 16), Peek<int32_t>(r + 20),
                       Peek<uint32_t>(r + 32), Peek<uint32_t>(r + 36), static_cast<uint32_t>(ctx.r4)});
      ctx.r3 = 1;
    });
  }

  // One direction question, with the target first and the option's own position second, in the
  // order of the argument registers.
  struct Aim {
    int32_t to_x, to_y, from_x, from_y;
  };
  // One logged shot request. The word kept as link is the option's link address in the common
  // layout; in the owner-block library it is the side, and word_36 carries the link address
  // instead.
  struct Shot {
    uint32_t owner;
    uint16_t formation;
    int16_t pattern, option;
    uint16_t one, hold;
    int32_t x, y;
    uint32_t link, word_36, r4;
  };
  struct Band {
    int32_t threshold, value;
  };

  void SetCount(int8_t formation, int16_t n) {
    Poke<int16_t>(Addr(sym::Type0OptionCounts) + 2 * static_cast<uint32_t>(formation), n);
  }
  // Writes only the pairs it is given and leaves older ones behind them in place, so each list has
  // to bring its own closing pair with threshold -1.
  void SetBands(std::initializer_list<Band> bands) {
    uint32_t i = 0;
    for (const Band& b : bands) {
      SetWord(sym::Type0SteerBands, static_cast<uint32_t>(b.threshold), 2 * i);
      SetWord(sym::Type0SteerBands, static_cast<uint32_t>(b.value), 2 * i + 1);
      ++i;
    }
  }
  PlayerBlock Owner() { return PlayerBlock(player_); }
  // The block of a side is four entries of 128 bytes, then 20 bytes of the block's own words up to
  // 532, then four links of 24 bytes: 532 + 96 = 628 bytes in all.
  gp<Type0OptionBlock> Block(uint32_t side = kSide) { return Type0BlockOf(Guest(), side); }
  gp<OptionEntry> Entry(uint32_t k) { return gp<OptionEntry>(Block().address() + 128 * k); }
  OptionLink& Link(uint32_t k) { return Block()->links[k]; }
  uint32_t LinkAddress(uint32_t k) { return Block().address() + 532 + 24 * k; }
  // The spread belongs to the ship record, not to the player or the option block; a step reads it
  // from there and keeps a copy in the block.
  void SetSpread(int16_t spread) { ShipOf(Guest(), kSide)->spread_offset = spread; }
  // Any own movement switches the stage drift off, leaving only the steering in the positions.
  // Being to the right, it also raises the rotation speed by one per step, up to 8.
  void Moving() { Owner().own_move_x() = 2 * kPx; }

  // Builds the start request with the owner in its first word and the formation at byte 8. No side
  // is written, since this layout finds it through the player record.
  uint32_t Start(int16_t formation = kFormation) {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<int16_t>(request + 8, formation);
    return Call<uint32_t>(sym::StartType0Options, request);
  }
  void Step() { Call(sym::StepType0Options); }
  // Started and stepped into state 3 (two frames), the records cleared.
  void Active() {
    // The two steps leave more than the state behind: the options have flown two frames and the
    // rotation has moved on by 4 each time, while the ramp still stands at 16. Tests that depend
    // on the rotation or a position set it or read it afterwards.
    Start();
    Step();
    Step();
    aims.clear();
    shots.clear();
    sprites.clear();
  }
  uint32_t Header(const Sprite& s) { return Peek<uint32_t>(s.command); }

  std::vector<Aim> aims;
  std::vector<Shot> shots;
};

// ---- Start, clearing, hold words and resets ----------------------------------

TEST_F(Type0OptionsTest, StartBindsTheSideAndStartsAllFourOptionsFromFourDrawsEach) {
  // Leftovers in the block and all four entries, so the zeros and the speed of 4 checked below
  // must have been written by the start.
  Block()->rotation_speed = -7;
  Block()->spread_copy = 9;
  for (uint32_t k = 0; k < 4; ++k) {
    Entry(k)->state = 4;
    Entry(k)->speed = 5;
    Entry(k)->lock_target = 0x1234;
    Entry(k)->arrived = 1;
    Entry(k)->alpha = 99;
  }
  EXPECT_EQ(Start(), 1u);
  EXPECT_EQ(Block()->owner.get(), player_);
  EXPECT_EQ(Block()->rotation_speed.get(), 4);
  EXPECT_EQ(Block()->spread_copy.get(), 0);
  EXPECT_EQ(Type0BlockOf(Guest(), 0)->owner.get(), 0u);

  // Replays the generator from the fixture's seed. A draw advances the seed first and then takes
  // its upper 16 bits.
  uint32_t seed = kSeed;
  auto draw = [&] {
    seed = NextSeed(seed);
    return seed >> 16;
  };
  const int16_t steps[4] = {2, 3, 4, 5}, angles[4] = {0, 100, 200, 300};
  // Four entries are expected although the formation has three options: the count limits what a
  // step flies, not what the start fills.
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // The names follow the order of the draws, and declarators in one statement are evaluated left
    // to right, so this order is fixed. The idle frame uses the first draw and the orbit angle the
    // second.
    const uint32_t r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw();
    const gp<OptionEntry> e = Entry(k);
    EXPECT_EQ(e->state, kOptionStarted);
    EXPECT_EQ(e->index, k);
    EXPECT_EQ(e->formation, static_cast<uint8_t>(kFormation));
    EXPECT_EQ(e->owner.get(), player_);
    EXPECT_EQ(e->ramp_countdown.get(), 16);
    EXPECT_EQ(e->radius_step.get(), steps[k]);
    EXPECT_EQ(e->offset_angle.get(), angles[k]);
    EXPECT_EQ(e->x.get(), kShipX);
    EXPECT_EQ(e->y.get(), kShipY);
    EXPECT_EQ(e->idle_countdown.get(), 1);
    EXPECT_EQ(e->idle_reload.get(), 1);
    EXPECT_EQ(e->speed.get(), 0);
    EXPECT_EQ(e->alpha.get(), 0);
    EXPECT_EQ(e->arrived.get(), 0);
    EXPECT_EQ(e->lock_target.get(), 0u);
    EXPECT_EQ(e->orbit_angle.get(), static_cast<int16_t>(r2 & 511));
    EXPECT_EQ(e->idle_frame.get(), static_cast<int16_t>(r1 % 6));
    // The speed lies between 3 and 6, and the fourth draw's lowest bit gives its sign: a third
    // draw ending in binary 10 with an odd fourth one gives -5.
    const int16_t orbit = static_cast<int16_t>((r3 & 3) + 3);
    EXPECT_EQ(e->orbit_speed.get(), (r4 & 1) ? -orbit : orbit);
  }
  // The equal end seed proves that exactly sixteen numbers were drawn, none more for the side as a
  // whole.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_F(Type0OptionsTest, ClearingEndsTheHoldAndFadesEveryLiveOption) {
  Start();
  Block()->hold = 1;
  // One option in each state the clearing can meet. The free one must stay free, because fading it
  // would bring an unused option back.
  const uint8_t before[4] = {kOptionFree, kOptionStarted, kOptionActive, kOptionFading};
  const uint8_t after[4] = {kOptionFree, kOptionFading, kOptionFading, kOptionFading};
  for (uint32_t k = 0; k < 4; ++k) {
    Entry(k)->state = before[k];
    Entry(k)->lock_target = 0x5000 + k;
  }
  // The clearing takes the address of a record whose first word is the owner, unlike the hold
  // routines, which take the player itself.
  EXPECT_EQ(Call<uint32_t>(sym::ClearType0Options, Words({player_})), 1u);
  EXPECT_EQ(Block()->hold.get(), 0);
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(Entry(k)->state, after[k]) << k;
    // A free entry is skipped altogether and so keeps even its lock target, while the three live
    // ones lose theirs, the already fading one included.
    EXPECT_EQ(Entry(k)->lock_target.get(), k == 0 ? 0x5000u : 0u) << k;
  }
}

TEST_F(Type0OptionsTest, HoldStartTurnsTheCircleToZeroAndHoldEndLeavesIt) {
  Start();
  // Any value other than zero will do here; the hold start has to bring it back to 0 so that the
  // circle begins from the same place each time.
  Block()->rotation = 300;
  Call(sym::StartType0Hold, player_);
  EXPECT_EQ(Block()->hold.get(), 1);
  EXPECT_EQ(Block()->rotation.get(), 0u);
  Block()->rotation = 20;
  Call(sym::EndType0Hold, player_);
  EXPECT_EQ(Block()->hold.get(), 0);
  EXPECT_EQ(Block()->rotation.get(), 20u);
}

TEST_F(Type0OptionsTest, ResetsClearOneSideOrBoth) {
  for (uint32_t side = 0; side < 2; ++side) Type0BlockOf(Guest(), side)->owner = 0x1000 + side;
  // The word directly behind the two blocks of 628 bytes. It must survive both resets, which shows
  // that neither clears past the end.
  const uint32_t after = Addr(sym::Type0OptionBlock) + 2 * 628;
  Poke<uint32_t>(after, 0xABCD);
  Call(sym::ResetType0Block, 1u);
  EXPECT_EQ(Type0BlockOf(Guest(), 0)->owner.get(), 0x1000u);
  EXPECT_EQ(Type0BlockOf(Guest(), 1)->owner.get(), 0u);
  // Dirties the last link of the second block, so a full reset that stops short is noticed.
  Type0BlockOf(Guest(), 1)->links[3].y = 7;
  Call(sym::ResetType0Blocks);
  EXPECT_EQ(Type0BlockOf(Guest(), 0)->owner.get(), 0u);
  EXPECT_EQ(Type0BlockOf(Guest(), 1)->links[3].y.get(), 0);
  EXPECT_EQ(Peek<uint32_t>(after), 0xABCDu);
}

// ---- Steering ---------------------------------------------------------------

struct SteerCase {
  const char* name;
  int32_t dx, dy;  // target from the option, pixels
  int16_t speed;   // after
  // The routine's answer, which follows the speed that results: 1 with the speeds 5 and 6 used
  // here, 0 with 2 and 3.
  uint32_t fast;
};

class Type0SteerTest : public Type0OptionsTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(Type0SteerTest, TheDistanceBandGivesTheSpeed) {
  const SteerCase& t = GetParam();
  const gp<OptionEntry> e = Entry(0);
  e->x = 50 * kPx;
  e->y = 60 * kPx;
  // No band holds 9, so a speed left unchanged can't pass for a looked-up one.
  e->speed = 9;
  const int32_t x = 50 * kPx + t.dx * kPx, y = 60 * kPx + t.dy * kPx;
  // With (-12, 8) the distance is 12 + 8 / 2 = 16, which still takes the first band. (0, 17) gives
  // 17 and the second one. (100, 100) gives 150, past the last threshold, and keeps the last
  // band's speed of 3.
  EXPECT_EQ(Call<uint32_t>(sym::SteerType0Option, e.address(), x, y), t.fast);
  EXPECT_EQ(e->speed.get(), t.speed);
  EXPECT_EQ(e->direction.get(), static_cast<int16_t>(kAngle));
  ASSERT_EQ(aims.size(), 1u);
  EXPECT_EQ(aims[0].to_x, x);
  EXPECT_EQ(aims[0].to_y, y);
  EXPECT_EQ(aims[0].from_x, 50 * kPx);
  EXPECT_EQ(aims[0].from_y, 60 * kPx);
}

// Distance = larger + half the smaller: bands up to 16 px (2), 64 px (5) and
// 128 px (3); a distance at a threshold takes that band.
INSTANTIATE_TEST_SUITE_P(
    Bands, Type0SteerTest,
    ::testing::Values(SteerCase{"Near", 4, -2, 2, 0}, SteerCase{"AtTheFirstThreshold", -12, 8, 2, 0},
                      SteerCase{"PastTheFirst", 0, 17, 5, 1}, SteerCase{"AtTheSecondThreshold", 64, 0, 5, 1},
                      SteerCase{"PastTheSecond", -100, 0, 3, 0}, SteerCase{"PastEveryBand", 100, 100, 3, 0}),
    [](const ::testing::TestParamInfo<SteerCase>& info) { return std::string(info.param.name); });

TEST_F(Type0OptionsTest, AnEmptyBandTableKeepsTheSpeed) {
  // The closing pair comes first, so no band is available and the speed of 6 stays; the answer is
  // still worked out from it and is 1.
  SetBands({{-1, 0}});
  const gp<OptionEntry> e = Entry(0);
  e->speed = 6;
  EXPECT_EQ(Call<uint32_t>(sym::SteerType0Option, e.address(), 10 * kPx, 0), 1u);
  EXPECT_EQ(e->speed.get(), 6);
}

// ---- Option states ----------------------------------------------------------

TEST_F(Type0OptionsTest, StartedOptionsAppearAtOnceAndAreActiveTheNextFrame) {
  Start();
  // A leftover offset, which the first step has to clear; otherwise the option would appear away
  // from the ship.
  Entry(0)->offset_x = 5 * kPx;
  Moving();
  Step();
  EXPECT_EQ(Entry(0)->state, kOptionAppearing);
  EXPECT_EQ(Entry(0)->offset_x.get(), 0);
  ASSERT_GE(aims.size(), 1u);
  // The orbit angle is advanced before the aim, so its value after the step is the one that was
  // used. The ship's position enters without an offset, because the radius hasn't begun to grow.
  EXPECT_EQ(aims[0].to_x, kShipX + 40 * SineAt(static_cast<uint32_t>(Entry(0)->orbit_angle.get()) & 511));
  EXPECT_EQ(Link(0).took_part.get(), 1);
  // One body for each of the formation's three options, drawn already in the frame in which they
  // appear.
  EXPECT_EQ(sprites.size(), 3u);
  EXPECT_EQ(Entry(0)->ramp_countdown.get(), 16);
  Step();
  EXPECT_EQ(Entry(0)->state, kOptionActive);
  EXPECT_EQ(Link(0).took_part.get(), 1);
  EXPECT_EQ(Entry(0)->ramp_countdown.get(), 16);  // the ramp starts with the next frame
}

struct RampCase {
  const char* name;
  int8_t formation;
  int16_t spread;
  uint32_t frames;
};

class Type0RampTest : public Type0OptionsTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(Type0RampTest, TheRadiusGrowsByTheRecordsStepForSixteenFramesAndTheSpreadTurnsTheOffset) {
  const RampCase& t = GetParam();
  // Raises the count to four, so that all the entries of the formation record are covered and not
  // just the first three.
  SetCount(t.formation, 4);
  Poke<int8_t>(player_ + 7, t.formation);
  Start(t.formation);
  Step();
  Step();
  // Set only after the options are active, so the spread first takes effect in the same frame as
  // the ramp.
  SetSpread(t.spread);
  for (uint32_t i = 0; i < t.frames; ++i) Step();
  const int16_t steps[2][4] = {{2, 3, 4, 5}, {6, 7, 8, 9}}, angles[2][4] = {{0, 100, 200, 300}, {50, 150, 250, 350}};
  const uint32_t set = t.formation == 2 ? 0 : 1;
  // After sixteen frames the growth stops. In the twenty-frame case option 0 of formation 5 ends
  // at radius 16 * 6 = 96 and alpha 7 * 16 = 112, with the countdown at 0.
  const uint32_t ramped = t.frames < 16 ? t.frames : 16;
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const gp<OptionEntry> e = Entry(k);
    const int32_t radius = static_cast<int32_t>(ramped) * steps[set][k];
    EXPECT_EQ(e->offset_radius.get(), radius);
    EXPECT_EQ(e->alpha.get(), static_cast<int16_t>(7 * ramped));
    EXPECT_EQ(e->ramp_countdown.get(), static_cast<int16_t>(16 - ramped));
    // The spread is signed, and the mask brings the sum back into one turn of 512: -24 + 0 becomes
    // 488, and 31 + 350 stays 381.
    const uint32_t a = static_cast<uint32_t>(t.spread + angles[set][k]) & 511;
    EXPECT_EQ(e->offset_x.get(), radius * SineAt(a));
    // A quarter turn is 128 steps, so the same table gives the cosine for the vertical part.
    EXPECT_EQ(e->offset_y.get(), radius * SineAt(a + 128));
    EXPECT_EQ(Block()->spread_copy.get(), t.spread);
  }
}

INSTANTIATE_TEST_SUITE_P(Formations, Type0RampTest,
                         ::testing::Values(RampCase{"FormationTwoOneFrame", 2, 0, 1},
                                           RampCase{"FormationTwoSpreadLeft", 2, -24, 5},
                                           RampCase{"FormationFiveRampDone", 5, 31, 20}),
                         [](const ::testing::TestParamInfo<RampCase>& info) { return std::string(info.param.name); });

TEST_F(Type0OptionsTest, AFadingOptionIsPulledInAndFreedAfterEightFrames) {
  Active();
  const gp<OptionEntry> e = Entry(1);
  e->state = kOptionFading;
  // Fading counts this field upwards from 0 and frees the option at 8, while the ramp counts it
  // down from 16.
  e->ramp_countdown = 0;
  e->offset_radius = 10;
  e->offset_angle = 100;
  e->offset_x = 1000000;
  e->offset_y = -30000;
  e->alpha = 40;
  e->heading = 20;
  e->cleared_62 = 5;
  Step();
  EXPECT_EQ(e->cleared_62.get(), 0);
  EXPECT_EQ(e->heading.get(), 12);
  // The offset is drawn back along its own angle, across and down, with no stop at zero: the
  // vertical part starts negative and is reduced all the same.
  EXPECT_EQ(e->offset_x.get(), 1000000 - 20 * SineAt(100));
  EXPECT_EQ(e->offset_y.get(), -30000 - 20 * SineAt(228));
  // Alpha falls by 16 a frame and stops at 0: 40, 24, 8, 0. The heading falls by 8 in the same
  // way: 20, 12, 4, 0.
  EXPECT_EQ(e->alpha.get(), 24);
  EXPECT_EQ(e->ramp_countdown.get(), 1);
  EXPECT_EQ(e->state, kOptionFading);
  EXPECT_EQ(Link(1).took_part.get(), 1);
  // These six bring the count to 7. Alpha and heading reached zero well before that, yet the
  // option lives on, so the count alone ends the fade.
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_EQ(e->alpha.get(), 0);
  EXPECT_EQ(e->heading.get(), 0);
  EXPECT_EQ(e->state, kOptionFading);
  Step();
  EXPECT_EQ(e->state, kOptionFree);
  // In the frame that frees it the option no longer publishes its link, so nothing goes on using a
  // position that isn't kept up.
  EXPECT_EQ(Link(1).took_part.get(), 0);
}

// ---- Movement, links and drift --------------------------------------------

TEST_F(Type0OptionsTest, OutsideTheHoldTheOptionsSteerToAnEllipseTwiceAsTallAsWide) {
  Active();
  const gp<OptionEntry> e = Entry(0);
  e->x = 80 * kPx;
  e->y = 190 * kPx;
  // Chosen to pass a full turn: the entry stores 500 + 20 = 520 as it is, and only the table
  // lookup masks it to 8.
  e->orbit_angle = 500;
  e->orbit_speed = 20;
  // As if the option had just left the hold; steering freely must drop the flag, or the next hold
  // would put it on the circle at once.
  e->arrived = 1;
  Moving();  // no drift
  Step();
  EXPECT_EQ(e->orbit_angle.get(), 520);
  const uint32_t o = 520 & 511;
  ASSERT_GE(aims.size(), 1u);
  // The ramp's first frame moved the offset before the steering.
  const uint32_t a = static_cast<uint32_t>(Entry(0)->offset_angle.get()) & 511;
  // The offset from the ramp is worked out anew here, so the aim is checked against the table and
  // not against the entry's own offset fields.
  const int32_t nx = e->offset_radius * SineAt(a), ny = e->offset_radius * SineAt(a + 128);
  EXPECT_EQ(aims[0].to_x, kShipX + nx + 40 * SineAt(o));
  EXPECT_EQ(aims[0].to_y, kShipY + ny + 80 * SineAt(o + 128));
  EXPECT_EQ(e->arrived.get(), 0);
  EXPECT_EQ(e->direction.get(), static_cast<int16_t>(kAngle));
  // Read after the step, because the steering sets the speed from the distance before the move
  // uses it.
  const int32_t v = e->speed;
  EXPECT_EQ(e->x.get(), 80 * kPx + SineAt(kAngle) * v);
  EXPECT_EQ(e->y.get(), 190 * kPx + SineAt(kAngle + 128) * v);
}

TEST_F(Type0OptionsTest, LinksArePublishedEveryFrameWithTheDriftAndOnlyForTheFormationsOptions) {
  Active();
  Link(3).took_part = 1;  // beyond the formation's three options
  // A marker that shows how little is done for an option beyond the count: its flag is cleared,
  // but the old position in the link stays.
  Link(3).x = 77;
  const int32_t x0 = Entry(0)->x;
  Step();
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Link(k).took_part.get(), 1);
    // Equal to the entry's position after the whole step, so the link already contains the move
    // and the drift of this frame.
    EXPECT_EQ(Link(k).x.get(), Entry(k)->x.get());
    EXPECT_EQ(Link(k).y.get(), Entry(k)->y.get());
    EXPECT_EQ(Link(k).circle_angle.get(), 0);
  }
  EXPECT_EQ(Link(3).took_part.get(), 0);
  EXPECT_EQ(Link(3).x.get(), 77);
  EXPECT_EQ(Entry(3)->state, kOptionStarted);  // it keeps its state
  // Standing still, the side drifts with the stage.
  EXPECT_EQ(Entry(0)->x.get(), x0 + SineAt(kAngle) * Entry(0)->speed + kDrift);
}

TEST_F(Type0OptionsTest, InTheHoldTheOptionsFlyToTheirCircleAndThenStayOnIt) {
  Active();
  Moving();
  // Sideways movement is taken back to zero so that the rotation speed rests at 4, while the
  // vertical movement alone is enough to stop the drift.
  Owner().own_move_x() = 0;
  Owner().own_move_y() = kPx;  // still moving: no drift
  Block()->hold = 1;
  Block()->rotation = 10;
  Block()->rotation_speed = 4;
  const gp<OptionEntry> e = Entry(2);
  e->x = 0;
  e->y = 0;
  Step();
  // 600 + 10 = 610 goes into the link as it is, while the sine lookup uses 610 & 511 = 98. The
  // step uses the rotation from before its own advance, hence 10 and not 14.
  const int32_t angle = kCircleOffset[2] + 10;  // unmasked in the link
  const uint32_t a = static_cast<uint32_t>(angle) & 511;
  // The circle is seen flat: its vertical reach is an eighth of the sideways one. The shift comes
  // after the multiplication, which keeps the lower bits of the sine.
  const int32_t tx = kShipX + SineAt(a) * 512, ty = kShipY + ((SineAt(a + 128) * 512) >> 3) + 0x260000;
  ASSERT_EQ(aims.size(), 3u);
  EXPECT_EQ(aims[2].to_x, tx);
  EXPECT_EQ(aims[2].to_y, ty);
  EXPECT_EQ(aims[2].from_x, 0);
  // On the way to the circle the speed is a fixed 128 and not taken from the distance bands.
  EXPECT_EQ(e->x.get(), SineAt(kAngle) * 128);
  EXPECT_EQ(e->y.get(), SineAt(kAngle + 128) * 128);
  EXPECT_EQ(e->arrived.get(), 0);
  EXPECT_EQ(Link(2).circle_angle.get(), angle);

  // Within 4 pixels (larger + half the smaller) it has arrived.
  const uint32_t a2 = static_cast<uint32_t>(angle + 4) & 511;
  const int32_t tx2 = kShipX + SineAt(a2) * 512, ty2 = kShipY + ((SineAt(a2 + 128) * 512) >> 3) + 0x260000;
  // Placed so that this frame's move ends 3 pixels across and 2 down from the point: 3 + 2 / 2 =
  // 4, just on the limit. The move is subtracted first because the distance is measured after it.
  e->x = tx2 - SineAt(kAngle) * 128 + 3 * kPx;
  e->y = ty2 - SineAt(kAngle + 128) * 128 + 2 * kPx;
  Step();
  EXPECT_EQ(e->arrived.get(), 1);
  EXPECT_EQ(Link(2).circle_angle.get(), angle + 4);
  // Arrived, it sits on its circle point and asks no direction.
  Entry(0)->arrived = 1;
  // The other two options must be on their circle as well, or their own questions would land in
  // the log that has to stay empty.
  Entry(1)->arrived = 1;
  aims.clear();
  Step();
  // The rotation has now advanced twice by 4, so the angle is 618, or 106 within one turn.
  const uint32_t a3 = static_cast<uint32_t>(angle + 8) & 511;
  EXPECT_EQ(e->x.get(), kShipX + SineAt(a3) * 512);
  EXPECT_EQ(e->y.get(), kShipY + ((SineAt(a3 + 128) * 512) >> 3) + 0x260000);
  EXPECT_TRUE(aims.empty());
  // Leaving the hold clears the flag.
  Block()->hold = 0;
  Step();
  EXPECT_EQ(e->arrived.get(), 0);
  EXPECT_EQ(Link(2).circle_angle.get(), 0);
}

// ---- Shots ------------------------------------------------------------------

struct ShotCase {
  const char* name;
  int32_t hold;
  uint32_t pulse;
  // Pattern 1 belongs to a pulse word of exactly 1; the cases with 0 and 2 both give 16.
  int16_t pattern;
};

class Type0ShotTest : public Type0OptionsTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(Type0ShotTest, EveryActiveOptionFiresFromWhereItStands) {
  const ShotCase& t = GetParam();
  Active();
  Entry(1)->state = kOptionFading;  // fading options don't fire
  Block()->hold = t.hold;
  // Non-zero lets the options fire and zero stops them, as the end of the test shows; the next
  // word, the pulse, selects just the pattern.
  Poke<uint32_t>(player_ + 44, 1);
  Poke<uint32_t>(player_ + 48, t.pulse);
  const int32_t x0 = Entry(2)->x, y0 = Entry(2)->y;
  Step();
  ASSERT_EQ(shots.size(), 2u);
  const uint32_t fired[2] = {0, 2};
  for (uint32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const Shot& s = shots[i];
    EXPECT_EQ(s.owner, player_);
    EXPECT_EQ(s.formation, static_cast<uint16_t>(kFormation));
    EXPECT_EQ(s.pattern, t.pattern);
    EXPECT_EQ(s.option, static_cast<int16_t>(fired[i]));
    EXPECT_EQ(s.one, 1u);
    // Only the hold word 1 counts as the hold here: with 2 the options still fire, but as if they
    // were flying freely.
    EXPECT_EQ(s.hold, t.hold == 1 ? 1u : 0u);
    EXPECT_EQ(s.r4, t.hold == 1 ? 1u : 0u);
    EXPECT_EQ(s.link, LinkAddress(fired[i]));
  }
  // Before its move.
  EXPECT_EQ(shots[1].x, x0);
  EXPECT_EQ(shots[1].y, y0);
  // Shows that the position kept above really is the earlier one. With the hold word 2 there is no
  // steering, and the drift alone moves the option, which is why this test doesn't call Moving().
  EXPECT_NE(Entry(2)->x.get(), x0);

  shots.clear();
  Poke<uint32_t>(player_ + 44, 0);
  Step();
  EXPECT_TRUE(shots.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, Type0ShotTest,
                         ::testing::Values(ShotCase{"FreeOnThePulse", 0, 1, 1}, ShotCase{"FreeOffThePulse", 0, 0, 16},
                                           ShotCase{"HoldOnThePulse", 1, 1, 1}, ShotCase{"HoldOffThePulse", 1, 2, 16},
                                           ShotCase{"OtherHoldWord", 2, 0, 16}),
                         [](const ::testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

// ---- Drawing ----------------------------------------------------------------

TEST_F(Type0OptionsTest, AClosedSpreadDrawsTheIdleAnimation) {
  SetCount(kFormation, 1);
  Active();
  const gp<OptionEntry> e = Entry(0);
  // The last position with its time used up, so the first step must wrap from 5 to 0.
  e->idle_frame = 5;
  e->idle_countdown = 0;
  e->idle_reload = 2;
  const int8_t idle[6] = {0, 1, 2, 3, 2, 1};
  // With a reload of 2 each position lasts three steps: one that switches and reloads, then two
  // that count 2 down to 0. The fourth step switches to 1.
  const int16_t frames[] = {0, 0, 0, 1};
  for (int16_t frame : frames) {
    sprites.clear();
    Step();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(e->idle_frame.get(), frame);
    EXPECT_EQ(sprites[0].id, kIdleSprite + static_cast<uint32_t>(idle[frame]));
    EXPECT_EQ(sprites[0].x, e->x.get());
    EXPECT_EQ(sprites[0].y, e->y.get());
    EXPECT_EQ(sprites[0].layer, 155u);
    EXPECT_EQ(Header(sprites[0]) & kMirrorBit, 0u);
  }
}

// One facing and the body expected for it. The offsets are already as drawn, so the mirrored cases
// carry the table's x with its sign turned.
struct BodyCase {
  const char* name;
  int32_t hold;
  int32_t angle;   // the spread outside the hold, the circle angle in it
  uint32_t first;  // the sprite run
  uint32_t frame;  // added to it
  int32_t dx, dy;  // pixels
  uint32_t layer;
  bool mirrored;
};

class Type0BodyTest : public Type0OptionsTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(Type0BodyTest, TheBodyFacesItsDirection) {
  const BodyCase& t = GetParam();
  SetCount(kFormation, 1);
  Active();
  Moving();
  if (t.hold == 0) {
    // Even a spread of -4 or 3 leaves the idle animation and draws frame 0 of the turned body.
    SetSpread(static_cast<int16_t>(t.angle));
  } else {
    Block()->hold = 1;
    Block()->rotation = static_cast<uint32_t>(t.angle);
    // Moving() raises this to 1 during the step, but the rotation advances after the options are
    // drawn, so the body still sees the case's angle. Option 0 has a circle offset of 0, which
    // makes the rotation its whole angle.
    Block()->rotation_speed = 0;
    Entry(0)->arrived = 1;
  }
  Step();
  ASSERT_EQ(sprites.size(), 1u);
  const gp<OptionEntry> e = Entry(0);
  // All cases fit a rounding to steps of 8 on the signed angle, (angle + 4) / 8: 20 gives 3 and
  // -20 gives -2, drawn as frame 2 mirrored. 380 stands for -132 and gives -16.
  EXPECT_EQ(sprites[0].id, t.first + t.frame);
  EXPECT_EQ(sprites[0].x, e->x.get() + t.dx * kPx);
  EXPECT_EQ(sprites[0].y, e->y.get() + t.dy * kPx);
  // The far side of the circle goes behind: 116 and 388 are still on layer 155, while 124 and 380
  // are on 145.
  EXPECT_EQ(sprites[0].layer, t.layer);
  EXPECT_EQ((Header(sprites[0]) & kMirrorBit) != 0, t.mirrored);
  // Mirroring a body doesn't count it as a flagged sprite.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 0u);
}

// Direction offsets (i, 2i - 40) outside the hold, (-i, i + 3) in it.
INSTANTIATE_TEST_SUITE_P(
    Directions, Type0BodyTest,
    ::testing::Values(BodyCase{"SpreadMinusFour", 0, -4, kTurnSprite, 0, 0, -40, 155, false},
                      BodyCase{"SpreadThree", 0, 3, kTurnSprite, 0, 0, -40, 155, false},
                      BodyCase{"SpreadRight", 0, 20, kTurnSprite, 3, 3, -34, 155, false},
                      BodyCase{"SpreadLeft", 0, -20, kTurnSprite, 2, -2, -36, 155, true},
                      BodyCase{"CircleFront", 1, 116, kCircleSprite, 15, -15, 18, 155, false},
                      BodyCase{"CircleBehindFrom", 1, 124, kCircleSprite, 16, -16, 19, 145, false},
                      BodyCase{"CircleBehindMirrored", 1, 380, kCircleSprite, 16, 16, 19, 145, true},
                      BodyCase{"CircleFrontMirrored", 1, 388, kCircleSprite, 15, 15, 18, 155, true}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

TEST_F(Type0OptionsTest, AMirroredBodyThatWasNotMadeIsLeftAlone) {
  SetCount(kFormation, 1);
  Active();
  Moving();
  SetSpread(-20);
  std::vector<uint32_t> ids;
  // Answers 0, as when no sprite could be made. A spread of -20 needs a mirrored body, so the step
  // would set the bit in a sprite that doesn't exist unless it looks at the answer first.
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [&ids](PPCContext& ctx, uint8_t*) {
    ids.push_back(static_cast<uint32_t>(ctx.r3));
    ctx.r3 = 0;
  });
  Step();
  EXPECT_EQ(ids, std::vector<uint32_t>{kTurnSprite + 2});
  EXPECT_EQ(Link(0).took_part.get(), 1);
}

TEST_F(Type0OptionsTest, OtherHoldWordsNeitherMoveNorDraw) {
  Active();
  Block()->hold = 2;
  const int32_t x = Entry(0)->x;
  Moving();
  Step();
  EXPECT_TRUE(sprites.empty());
  EXPECT_TRUE(aims.empty());
  EXPECT_EQ(Entry(0)->x.get(), x);
  // The option still takes part: its link is published although it is neither steered nor drawn.
  EXPECT_EQ(Link(0).took_part.get(), 1);
}

// ---- Rotation speed ---------------------------------------------------------

struct RotationCase {
  const char* name;
  int32_t speed;
  int32_t vx;
  // Moving right adds 1 up to 8 and moving left takes 1 off down to -8. At rest the speed keeps
  // its direction and goes to the nearer of 4 and 5 in size; 0 counts as turning forwards and
  // rises to 4.
  std::vector<int32_t> speeds;  // after each frame
};

class Type0RotationTest : public Type0OptionsTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(Type0RotationTest, TheSpeedFollowsTheShipsSidewaysMotion) {
  const RotationCase& t = GetParam();
  // The rotation belongs to the block and not to an option, so it must turn even when there is
  // none to fly.
  SetCount(kFormation, 0);  // also without options
  Start();
  Block()->rotation = 500;
  Block()->rotation_speed = t.speed;
  Owner().own_move_x() = t.vx;
  uint32_t rotation = 500;
  for (size_t i = 0; i < t.speeds.size(); ++i) {
    SCOPED_TRACE(i);
    Step();
    EXPECT_EQ(Block()->rotation_speed.get(), t.speeds[i]);
    // The new speed is added in the same frame and the sum wraps at 512: 500 + 7 = 507, then 507 +
    // 8 = 515 becomes 3. The unsigned conversion lets negative speeds wrap the same way.
    rotation = (rotation + static_cast<uint32_t>(t.speeds[i])) & 511;
    EXPECT_EQ(Block()->rotation.get(), rotation);
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, Type0RotationTest,
                         ::testing::Values(RotationCase{"RightUpToEight", 6, kPx, {7, 8, 8}},
                                           RotationCase{"LeftDownToMinusEight", -6, -1, {-7, -8, -8}},
                                           RotationCase{"LeftFromEight", 8, -kPx, {7, 6}},
                                           RotationCase{"StillFromEightSettlesAtFive", 8, 0, {7, 6, 5, 5}},
                                           RotationCase{"StillFromZeroRisesToFour", 0, 0, {1, 2, 3, 4, 4}},
                                           RotationCase{"StillFromMinusEight", -8, 0, {-7, -6, -5, -5}},
                                           RotationCase{"StillFromMinusOne", -1, 0, {-2, -3, -4, -4}}),
                         [](const ::testing::TestParamInfo<RotationCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- The four-option bound --------------------------------------------------

TEST_F(Type0OptionsTest, ACountAboveFourFliesTheBlocksFourOptions) {
  // Seven is more than the block can hold. A fifth entry would begin at byte 512, on the block's
  // own words, and the following ones would run over the links.
  SetCount(kFormation, 7);
  Start();
  Step();
  Step();
  Poke<uint32_t>(player_ + 44, 1);
  Step();
  // The owner is one of the block's own words, so it shows whether a start or step ran past the
  // fourth entry.
  EXPECT_EQ(Block()->owner.get(), player_);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Link(k).took_part.get(), 1) << k;
  EXPECT_EQ(shots.size(), 4u);
  EXPECT_EQ(Type0BlockOf(Guest(), 0)->owner.get(), 0u);
}

TEST_F(Type0OptionsTest, AnUnboundSideIsSkipped) {
  // A speed that would settle towards 5 in any step that handled this side; it stays at 8 because
  // a side without an owner is passed over before the rotation.
  Type0BlockOf(Guest(), 0)->rotation_speed = 8;
  Step();
  EXPECT_EQ(Type0BlockOf(Guest(), 0)->rotation_speed.get(), 8);
  EXPECT_EQ(Type0BlockOf(Guest(), 0)->rotation.get(), 0u);
  EXPECT_TRUE(sprites.empty());
}

// ---- Per library ------------------------------------------------------------

class Type0LibraryTest : public Type0OptionsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Type0LibraryTest() : Type0OptionsTest(*GetParam()) {}
};

TEST_P(Type0LibraryTest, EachLibraryRegistersItsVersionsAndDrawsItsSprites) {
  const std::string library = GetParam()->library;
  const bool owner_block = library == "orvane_sela_normal";
  // These libraries don't register the start and the two hold routines, so the rest of this test
  // may not call them.
  const bool unbound = library.find("ambrel") != std::string::npos;
  for (CodeSymbol bound : {sym::StartType0Options, sym::StartType0Hold, sym::EndType0Hold}) {
    EXPECT_EQ(ThisImage().RoutineOf(bound) != nullptr, !unbound);
  }
  for (CodeSymbol common : {sym::ClearType0Options, sym::ResetType0Block, sym::ResetType0Blocks, sym::SteerType0Option,
                            sym::StepType0Options}) {
    EXPECT_NE(ThisImage().RoutineOf(common), nullptr);
  }

  uint32_t idle = kIdleSprite, turn = kTurnSprite, circle = kCircleSprite;
  // The three runs move together: by -2 in this family and by 207 in the one below.
  if (library.find("vostik") != std::string::npos) {
    idle = 42681, turn = 42718, circle = 42685;
  } else if (unbound) {
    idle = 42890, turn = 42927, circle = 42894;
  }
  EXPECT_EQ(BuildSpriteId(kIdleSprite), idle);
  EXPECT_EQ(BuildSpriteId(kTurnSprite), turn);
  EXPECT_EQ(BuildSpriteId(kCircleSprite), circle);
  // Here the options read the player through the owner block, which this fixture doesn't set up;
  // the Type0OwnerBlockTest suites cover that library.
  if (owner_block) return;

  // The library's own layouts: the ship record's spread and the drift.
  for (uint32_t k = 0; k < 4; ++k) {
    const gp<OptionEntry> e = Entry(k);
    // The state is written directly, since not every library has a start to call. The ramp
    // countdown stays at 0, so the offsets don't grow.
    e->state = kOptionActive;
    e->owner = player_;
  }
  // Without an owner in the block the step would skip the whole side.
  Block()->owner = player_;
  SetCount(kFormation, 3);
  // Time left on the counter keeps the animation at position 3, which shows frame 3, so the drawn
  // id tells the library's run without a switch in between.
  Entry(0)->idle_countdown = 5;
  Entry(0)->idle_frame = 3;
  SetSpread(0);
  const int32_t x = Entry(2)->x;
  Step();
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].id, idle + 3u);
  EXPECT_EQ(Entry(2)->x.get(), x + SineAt(kAngle) * Entry(2)->speed + kDrift);
  sprites.clear();
  SetSpread(20);
  Step();
  EXPECT_EQ(sprites[0].id, turn + 3u);
  sprites.clear();
  Block()->hold = 1;
  Block()->rotation = 0;
  Block()->rotation_speed = 0;
  Step();
  EXPECT_EQ(sprites[0].id, circle + 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, Type0LibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The owner block --------------------------------------------------------

// The first character's normal module: the options reach the player through
// its owner block, the position in the side's sub-entry.
class Type0OwnerBlockTest : public Type0OptionsTest {
 protected:
  Type0OwnerBlockTest() : Type0OptionsTest(kSelaNormalBuild) {
    // A second record beside the common player_. Tests give the two different values, so reading
    // the wrong one shows in the result.
    block_ = Alloc(1024);
    Poke<int8_t>(block_ + 7, kFormation);
    for (uint32_t side = 0; side < 2; ++side) {
      // The sides stand apart: side 0 at (100, 200) and side 1 at (130, 180) pixels, so the
      // position tells which sub-entry was read.
      Status().sub_entry_x(side) = kShipX + static_cast<int32_t>(side) * 30 * kPx;
      Status().sub_entry_y(side) = kShipY - static_cast<int32_t>(side) * 20 * kPx;
    }
    Status().owner_game_block() = game_;
    Status()->current_sub_entry = kSide;
  }
  PlayerBlock Status() { return PlayerBlock(block_); }
  uint32_t StartSide(uint32_t side) {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, block_);
    Poke<int16_t>(request + 8, kFormation);
    // This library takes the side from the request, at byte 12.
    Poke<uint32_t>(request + 12, side);
    return Call<uint32_t>(sym::StartType0Options, request);
  }
  void ActiveSide() {
    StartSide(kSide);
    Step();
    Step();
    aims.clear();
    shots.clear();
    sprites.clear();
  }

  uint32_t block_ = 0;
};

TEST_F(Type0OwnerBlockTest, TheStartTakesTheSideFromTheRequestAndThePositionFromItsSubEntry) {
  Poke<uint8_t>(block_ + 1, 0);  // the block's own number names no side
  EXPECT_EQ(StartSide(kSide), 1u);
  EXPECT_EQ(Block()->owner.get(), block_);
  EXPECT_EQ(Type0BlockOf(Guest(), 0)->owner.get(), 0u);
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Entry(k)->owner.get(), block_);
    EXPECT_EQ(Entry(k)->x.get(), kShipX + 30 * kPx);
    EXPECT_EQ(Entry(k)->y.get(), kShipY - 20 * kPx);
  }
}

TEST_F(Type0OwnerBlockTest, AStartForASidePastTheTwoBlocksStartsNothing) {
  // Both blocks and what would be a third block's place after them.
  std::memset(Type0BlockOf(Guest(), 0).operator->(), 0xEE, 3 * sizeof(Type0OptionBlock));
  // An unchanged seed shows that the side is turned down before the first random draw, not just
  // before the entries are written.
  const uint32_t seed = WordAt(sym::RandomSeed);
  // The answer is 1 here too, so a caller can't tell from it whether anything was started.
  EXPECT_EQ(StartSide(2), 1u);
  for (uint32_t i = 0; i < 3 * sizeof(Type0OptionBlock); ++i) {
    ASSERT_EQ(Peek<uint8_t>(Type0BlockOf(Guest(), 0).address() + i), 0xEE) << i;
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

// The side's word is at 516 and the block's at 204; together with the current sub-entry they
// decide whether the side may fire.
struct GateCase {
  const char* name;
  int32_t hold;
  uint32_t current;  // the sub-entry the owner block names as current
  uint32_t word_516, word_204;
  bool fires;
};

class Type0ShotGateTest : public Type0OwnerBlockTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Type0ShotGateTest, ShotsCarryTheSideAndTheLinkAfterItUnlessTheBlockHoldsThemBack) {
  const GateCase& t = GetParam();
  ActiveSide();
  Block()->hold = t.hold;
  Status()->current_sub_entry = t.current;
  Status().sub_entry_shot_gate(kSide) = t.word_516;
  Status().owner_shot_gate() = t.word_204;
  Status().owner_shot_word() = 1;
  Status().owner_fire_pulse() = 1;
  // Cleared so that the shots expected below can only come from the owner block's shot word and
  // pulse.
  Poke<uint32_t>(player_ + 44, 0);  // the common record's shot words play no part
  Poke<uint32_t>(player_ + 48, 0);
  Step();
  if (!t.fires) {
    EXPECT_TRUE(shots.empty());
    // Holding the shots back doesn't stop the options: they still take part and publish their
    // links.
    EXPECT_EQ(Link(0).took_part.get(), 1);
    return;
  }
  ASSERT_EQ(shots.size(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(shots[k].owner, block_);
    EXPECT_EQ(shots[k].formation, static_cast<uint16_t>(kFormation));
    EXPECT_EQ(shots[k].pattern, 1);
    EXPECT_EQ(shots[k].hold, t.hold == 1 ? 1u : 0u);
    EXPECT_EQ(shots[k].r4, t.hold == 1 ? 1u : 0u);
    EXPECT_EQ(shots[k].link, kSide);
    EXPECT_EQ(shots[k].word_36, LinkAddress(k));
  }
}

// Held back only while another sub-entry is current, the side's word is set
// and the block's word is clear; in and outside the hold alike.
INSTANTIATE_TEST_SUITE_P(Gates, Type0ShotGateTest,
                         ::testing::Values(GateCase{"OwnSubEntryCurrent", 0, kSide, 1, 0, true},
                                           GateCase{"OtherCurrentSideWordClear", 0, 0, 0, 0, true},
                                           GateCase{"OtherCurrentBlockWordSet", 0, 0, 1, 1, true},
                                           GateCase{"HeldBack", 0, 0, 1, 0, false},
                                           GateCase{"HeldBackInTheHold", 1, 0, 7, 0, false},
                                           GateCase{"InTheHold", 1, kSide, 7, 0, true}),
                         [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(Type0OwnerBlockTest, TheOptionsFollowTheSubEntryAndDriftByTheBlocksOwnWords) {
  ActiveSide();
  const int32_t x0 = Entry(0)->x;
  // In the common layout this would stop the drift; here the drift must still be in the position
  // checked below.
  Owner().own_move_x() = kPx;  // the common record's movement plays no part
  Step();
  ASSERT_GE(aims.size(), 1u);
  const uint32_t o = static_cast<uint32_t>(Entry(0)->orbit_angle.get()) & 511;
  EXPECT_EQ(aims[0].to_x, kShipX + 30 * kPx + Entry(0)->offset_x + 40 * SineAt(o));
  EXPECT_EQ(aims[0].to_y, kShipY - 20 * kPx + Entry(0)->offset_y + 80 * SineAt(o + 128));
  EXPECT_EQ(Entry(0)->x.get(), x0 + SineAt(kAngle) * Entry(0)->speed + kDrift);

  const int32_t x1 = Entry(0)->x;
  // The owner block's own movement does stop it, and the vertical part alone is enough.
  Status().owner_move_y() = kPx;
  Step();
  EXPECT_EQ(Entry(0)->x.get(), x1 + SineAt(kAngle) * Entry(0)->speed);
}

TEST_F(Type0OwnerBlockTest, TheRotationFollowsTheCurrentSubEntrysVelocity) {
  ActiveSide();
  Block()->rotation_speed = 4;
  Owner().own_move_x() = -kPx;  // the common record's velocity plays no part
  Status().sub_entry_move_x(kSide) = -kPx;
  Status()->current_sub_entry = 0;
  // The two sub-entries move in opposite directions, so the sign of the change tells which one was
  // read: 4 rises to 5 while sub-entry 0 is current and falls back to 4 once the side's own is.
  Status().sub_entry_move_x(0) = kPx;
  Step();
  EXPECT_EQ(Block()->rotation_speed.get(), 5);
  Status()->current_sub_entry = kSide;
  Step();
  EXPECT_EQ(Block()->rotation_speed.get(), 4);
}

}  // namespace
}  // namespace orvane::module::type0_options_test
