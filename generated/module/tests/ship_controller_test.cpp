/*
 * Runs the player ship's frame step against fixture-built guest memory and checks the state and
 * calls it leaves behind. A test sets the held and pressed keys, the ship and the game words,
 * calls Step, then reads the ship, its status block, its pose and its shape. A normal frame reads
 * the controls, moves and clamps the ship, publishes its position, leaves exhaust particles and
 * hands the input to the fire control; a special state passes the frame to another routine. Random
 * draws and spawned particles come from queues in the fixture, so they must be set before Step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/player_ship_fixture.h"

namespace orvane::module::ship_controller_test {
namespace {

// (112.0, 144.0) in 16.16 fixed point, far enough from the edges at x 8.0 and 232.0 and y 26.0 and
// 280.0 that one frame's move is not clamped.
constexpr int32_t kCentreX = 0x700000, kCentreY = 0x900000;

// Direction i of the test's table: none for 0 and 5 (5 with a tilt class
// that the lack of movement ignores), else angle 32 * i with tilt class
// i % 3.
uint16_t DirectionWord(uint32_t i) { return i == 0 || i == 5 ? 0 : static_cast<uint16_t>(0x200 | (32 * i)); }
// Class 1 tilts right and class 2 left: direction 4 gives 1, direction 2 gives 2 and direction 3
// gives 0.
uint16_t TiltClass(uint32_t i) { return i == 0 ? 0 : static_cast<uint16_t>(i % 3); }

class ShipControllerTest : public PlayerShipTest {
 protected:
  // Overwrites the direction table with known values, four bytes per direction: the direction
  // word, then the tilt class.
  explicit ShipControllerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PlayerShipTest(build) {
    for (uint32_t i = 0; i < 16; ++i) {
      Poke<uint16_t>(Addr(sym::ShipDirections) + 4 * i, DirectionWord(i));
      Poke<uint16_t>(Addr(sym::ShipDirections) + 4 * i + 2, TiltClass(i));
    }
    Place(kCentreX, kCentreY);
    // Made equal to the setup byte because a difference would count as a formation change and make
    // the first Step reapply the ship type.
    Ship()->formation = Status()->setup_byte;
  }
  // The status block's published ship positions, which the main image reads.
  FlowStatusBlock& Published() { return StatusBytes(Guest()); }
  // The routines called, in order. RandomInt is left out, since the exhaust draws would otherwise
  // clutter the sequences compared.
  std::vector<uint32_t> Called() {
    std::vector<uint32_t> order;
    for (uint32_t address : CalledAddresses()) {
      if (address != Addr(sym::RandomInt)) order.push_back(address);
    }
    return order;
  }
};

// ---- Movement ---------------------------------------------------------------

class ShipDirectionTest : public ShipControllerTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(ShipDirectionTest, TheHeldDirectionSetsTheVelocityTiltAndPublishedPosition) {
  const uint32_t i = GetParam();
  // The low four bits are the direction; 0x10 is a button bit that must not disturb the table
  // lookup.
  held = i | 0x10;
  Ship()->speed = 5;
  Ship()->left_tilt = -10;
  Ship()->right_tilt = 10;

  Step();

  int32_t vx = 0, vy = 0;
  if (DirectionWord(i) != 0) {
    // The low nine bits are the angle, 512 to a turn. Direction 4 is angle 128, so vx is 5 times
    // the sine's peak and vy is 5 * Sine(256).
    const uint32_t a = DirectionWord(i) & 511;
    vx = 5 * Sine(a);
    vy = 5 * Sine((a + 128) & 511);
  }
  EXPECT_EQ(Ship()->vx.get(), vx);
  EXPECT_EQ(Ship()->vy.get(), vy);
  EXPECT_EQ(Ship()->x.get(), kCentreX + vx);
  EXPECT_EQ(Ship()->y.get(), kCentreY + vy);
  // The status position is that of the hit shape, with the shape's offset added, while the
  // published slots below hold the ship's bare position.
  EXPECT_EQ(Status().x().get(), kCentreX + vx + kShapeX);
  EXPECT_EQ(Status().y().get(), kCentreY + vy + kShapeY);
  EXPECT_EQ(Status().own_move_x().get(), vx);
  EXPECT_EQ(Status().own_move_y().get(), vy);
  EXPECT_EQ(Published().x[0].get(), static_cast<uint32_t>(kCentreX + vx));
  EXPECT_EQ(Published().y[0].get(), static_cast<uint32_t>(kCentreY + vy));

  // Direction 5 has tilt class 2 in the table but no movement, so the class must be dropped.
  const uint16_t tilt = DirectionWord(i) == 0 ? 0 : TiltClass(i);
  EXPECT_EQ(Pose()->requested.get(), tilt);
  // The first frame of a tilt's growth only runs its timer down.
  EXPECT_EQ(Ship()->left_tilt.get(), tilt == 2 ? -10 : -6);
  // A side that is not held relaxes by 4 in the same frame, from 10 to 6.
  EXPECT_EQ(Ship()->right_tilt.get(), tilt == 1 ? 10 : 6);
}

INSTANTIATE_TEST_SUITE_P(Directions, ShipDirectionTest, ::testing::Range(0u, 16u));

TEST_F(ShipControllerTest, TiltsGrowEverySecondFrameToTheirLimitAndRelaxEveryFrame) {
  held = 2;  // tilt class 2 (left)
  Ship()->right_tilt = 9;
  std::vector<int16_t> left, right;
  for (int i = 0; i < 70; ++i) {
    // Put back at the centre each frame, or 70 frames of movement could carry the ship into an
    // edge.
    Place(kCentreX, kCentreY);
    Step();
    left.push_back(Ship()->left_tilt);
    right.push_back(Ship()->right_tilt);
  }
  // Growth is 2 every second frame, so the limit of -64 is reached on frame 64 and the remaining
  // frames show that it holds.
  EXPECT_EQ(std::vector<int16_t>(left.begin(), left.begin() + 5), (std::vector<int16_t>{0, -2, -2, -4, -4}));
  // Relaxing takes 4 a frame and stops at 0: 9, 5, 1, then 0 rather than -3.
  EXPECT_EQ(std::vector<int16_t>(right.begin(), right.begin() + 4), (std::vector<int16_t>{5, 1, 0, 0}));
  EXPECT_EQ(left.back(), -64);

  held = 0;
  Step();
  // Relaxing has no timer: the first frame without the tilt already takes 4 off -64.
  EXPECT_EQ(Ship()->left_tilt.get(), -60);
  EXPECT_EQ(Pose()->requested.get(), kPoseIdle);
}

TEST_F(ShipControllerTest, HoldFireRequestsIdleThenTheTiltAndLeavesTheTiltsAlone) {
  held = 4;  // tilt class 1 (right)
  Ship()->hold_fire_mode = 1;
  Ship()->left_tilt = -20;
  Ship()->right_tilt = 20;
  Step(3);
  EXPECT_EQ(Pose()->requested.get(), kPoseTiltRight);
  EXPECT_EQ(Ship()->left_tilt.get(), -20);
  EXPECT_EQ(Ship()->right_tilt.get(), 20);
  // The chain is held while this mode is on; an ordinary frame leaves the word 0.
  EXPECT_EQ(Status()->chain_hold.get(), 1u);
}

TEST_F(ShipControllerTest, ThePoseIsNotRequestedDuringItsDestruction) {
  held = 4;
  // Holding direction 4 would normally request the right tilt, so an unchanged pose shows the
  // request was skipped.
  Pose()->requested = kPoseDestruction;
  Step();
  EXPECT_EQ(Pose()->requested.get(), kPoseDestruction);
}

struct EdgeCase {
  const char* name;
  int32_t x, y, vx_sign, vy_sign;  // the start and whether the edge stops x or y
  uint32_t held;
  int32_t want_x, want_y;
  bool stops_x, stops_y;
};
// Direction 4 (angle 128) moves right, 12 (angle 384) left, 8 (angle 256) up
// and 14 (angle 448) up and left.
const EdgeCase kEdges[] = {
    {"Right", 0xE7FFFF, kCentreY, 0, 0, 4, 0xE80000, kCentreY, true, false},
    {"Left", 0x80001, kCentreY, 0, 0, 12, 0x80000, kCentreY, true, false},
    {"Top", kCentreX, 0x1A0001, 0, 0, 8, kCentreX, 0x1A0000, false, true},
    {"Bottom", kCentreX, 0x117FFFF, 0, 0, 1, kCentreX, 0x1180000, false, true},
};

class ShipEdgeTest : public ShipControllerTest, public ::testing::WithParamInterface<EdgeCase> {};

// The ship starts one fixed-point unit inside a limit, so the frame's move would overshoot it.
// Right goes from 0xE7FFFF to exactly 0xE80000, with vx zeroed.
TEST_P(ShipEdgeTest, AnEdgeStopsTheShipOnItWithThatVelocityZero) {
  const EdgeCase& e = GetParam();
  // The shared table has no angle 0, because its direction 0 means none; bit 0x200 is what marks
  // angle 0 as a real direction.
  Poke<uint16_t>(Addr(sym::ShipDirections) + 4 * 1, 0x200);  // angle 0: down
  held = e.held;
  Place(e.x, e.y);
  Step();
  EXPECT_EQ(Ship()->x.get(), e.want_x);
  EXPECT_EQ(Ship()->y.get(), e.want_y);
  if (e.stops_x) {
    EXPECT_EQ(Ship()->vx.get(), 0);
  }
  if (e.stops_y) {
    EXPECT_EQ(Ship()->vy.get(), 0);
  }
  EXPECT_EQ(Status().x().get(), e.want_x + kShapeX);
  EXPECT_EQ(Status().y().get(), e.want_y + kShapeY);
  // The published move is taken after the edge has stopped the ship, so a blocked direction
  // reports 0 and not the speed asked for.
  EXPECT_EQ(Status().own_move_x().get(), Ship()->vx.get());
}

INSTANTIATE_TEST_SUITE_P(Edges, ShipEdgeTest, ::testing::ValuesIn(kEdges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipControllerTest, TheFreezeWordLetsTheShipPastTheEdges) {
  // The start and direction are those of the Right edge case, so the freeze word alone accounts
  // for the different result.
  Game()->flow_word_136 = 1;
  held = 4;
  Place(0xE7FFFF, kCentreY);
  Step();
  EXPECT_GT(Ship()->x.get(), 0xE80000);
  EXPECT_NE(Ship()->vx.get(), 0);
}

TEST_F(ShipControllerTest, TheSecondPlayerPublishesInTheSecondSlot) {
  // The player's number picks the slot, and slot 0 must stay untouched.
  Status(0)->number = 1;
  held = 4;
  Step();
  EXPECT_EQ(Published().x[1].get(), static_cast<uint32_t>(Ship()->x.get()));
  EXPECT_EQ(Published().y[1].get(), static_cast<uint32_t>(Ship()->y.get()));
  EXPECT_EQ(Published().x[0].get(), 0u);
}

TEST_F(ShipControllerTest, TheStepPublishesOverTheSlotsTheFlowsResetLeftInTheStatusBlock) {
  for (uint32_t k = 0; k < 2; ++k) {
    Published().x[k] = 0xFFFFFFFF;
    Published().y[k] = 0xFFFFFFFF;
  }
  held = 4;
  Step();
  // Read by raw offset to pin the layout: the two x words start at +12 and the two y words at +20.
  // The other player's slot must keep its reset value of all ones.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::FlowStatusBlock) + 12), static_cast<uint32_t>(Ship()->x.get()));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::FlowStatusBlock) + 20), static_cast<uint32_t>(Ship()->y.get()));
  EXPECT_EQ(Published().x[1].get(), 0xFFFFFFFFu);
  EXPECT_EQ(Published().y[1].get(), 0xFFFFFFFFu);
}

// ---- The frame's calls and words ---------------------------------------------

// The shot word and the pulse the frame starts by clearing lie where the
// library's status layout keeps them: +44 and +48 in the base layout, +64
// and +68 in the third character's.
struct FrameWordsRow {
  const BuildDescriptor* build;
  uint32_t shot_word;
};

class ShipFrameWordsTest : public ShipControllerTest, public ::testing::WithParamInterface<FrameWordsRow> {
 protected:
  // The build has to reach the base constructor, because the status layout follows from it;
  // GetParam is static and can be called this early.
  ShipFrameWordsTest() : ShipControllerTest(*GetParam().build) {}
};

TEST_P(ShipFrameWordsTest, InputIsReadThenHandedToTheFireControlAndTheFrameWordsPublished) {
  const uint32_t shot_word = Status().address() + GetParam().shot_word;
  held = 0x14;
  pressed = 0x20;
  Ship()->auto_fire_pulse = 1;
  // The counter is 16 bits wide and goes up by 4 a frame, so 0xFFFE wraps to 2.
  Ship()->frame_counter = 0xFFFE;
  // Nonzero values, so that the zeros expected after the step show both words being cleared.
  Poke<uint32_t>(shot_word, 7);
  Poke<uint32_t>(shot_word + 4, 8);
  Step();
  // The controls must be read first, since the fire control receives the words they give: 0x14
  // held and 0x20 pressed.
  EXPECT_EQ(Called(), (std::vector<uint32_t>{Addr(sym::ReadPlayerControls), Addr(sym::PlayerInputAndFire)}));
  const auto fire = CallsOf(sym::PlayerInputAndFire);
  ASSERT_EQ(fire.size(), 1u);
  EXPECT_EQ(fire[0].r[0], Ship().address());
  EXPECT_EQ(fire[0].r[1], 0x14u);
  EXPECT_EQ(fire[0].r[2], 0x20u);
  EXPECT_EQ(CallsOf(sym::ReadPlayerControls)[0].r[0], Status().address());
  EXPECT_EQ(Ship()->key.get(), kKey);
  EXPECT_EQ(Ship()->frame_counter.get(), 2);
  EXPECT_EQ(Peek<uint32_t>(shot_word), 0u);
  EXPECT_EQ(Peek<uint32_t>(shot_word + 4), 0u);
  EXPECT_EQ(Status().frame_flag().get(), 1u);
  EXPECT_EQ(Status()->chain_hold.get(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, ShipFrameWordsTest,
                         ::testing::Values(FrameWordsRow{&kSelaRuzareraBuild, 44},
                                           FrameWordsRow{&kTamoRuzareraBuild, 44}, FrameWordsRow{&kTamoNormalBuild, 44},
                                           FrameWordsRow{&kAmbrelRuzareraBuild, 64},
                                           FrameWordsRow{&kAmbrelNormalBuild, 64},
                                           FrameWordsRow{&kVostikRuzareraBuild, 44},
                                           FrameWordsRow{&kVostikNormalBuild, 44}),
                         [](const auto& info) { return std::string(info.param.build->library); });

TEST_F(ShipControllerTest, TheEntrysCopyWordReachesTheShapeEachFrame) {
  Entry()->copy_word = 0x99;
  Step();
  EXPECT_EQ(Shape()->params.copy_word.get(), 0x99u);
  Entry()->copy_word = 0;
  // An entry word of 0 means there is nothing to copy, so the shape keeps its 5 instead of being
  // cleared.
  Shape()->params.copy_word = 5;
  Step();
  EXPECT_EQ(Shape()->params.copy_word.get(), 5u);
}

TEST_F(ShipControllerTest, AFormationChangeReappliesTheShipTypeKeepingTheSpeed) {
  Step();
  EXPECT_TRUE(CallsOf(sym::ApplyShipType).empty());
  // A negative value, so the formation must be compared and stored as a signed byte.
  Status()->setup_byte = -2;
  Step();
  const auto apply = CallsOf(sym::ApplyShipType);
  ASSERT_EQ(apply.size(), 1u);
  EXPECT_EQ(apply[0].r[0], Ship().address());
  // The second argument is 0 when the type is reapplied in play, which is the form that keeps the
  // speed.
  EXPECT_EQ(apply[0].r[1], 0u);
  EXPECT_EQ(Ship()->formation.get(), -2);
  Step();
  // The step stores the new formation, so the next frame sees no change and the count stays at 1.
  EXPECT_EQ(CallsOf(sym::ApplyShipType).size(), 1u);
}

TEST_F(ShipControllerTest, ASpecialStateHandsTheFrameToTheSpecialStep) {
  Ship()->special_state = kShipDestroyed;
  Ship()->vx = 0x1234;
  Ship()->idle_frames = 50;
  // Stands in for the special step and moves y by a whole pixel while setting vy to just -0x200,
  // so position and velocity can be told apart afterwards.
  RegisterRoutine(ThisImage(), sym::PlayerSpecialStep, [this](PPCContext&, uint8_t*) {
    Ship()->vx = 0x100;
    Ship()->vy = -0x200;
    Ship()->y = Ship()->y.get() - 0x10000;
  });
  Step();
  // Neither the controls nor the fire control may run in such a frame.
  EXPECT_EQ(Called(), (std::vector<uint32_t>{Addr(sym::PlayerSpecialStep)}));
  EXPECT_EQ(CallsOf(sym::PlayerSpecialStep)[0].r[0], Ship().address());
  EXPECT_EQ(Status().own_move_x().get(), 0x100);
  EXPECT_EQ(Status().own_move_y().get(), -0x200);
  // The status follows the position the special step left. The ship's step must not add the
  // velocity itself, which is why x stays at the centre though vx is 0x100.
  EXPECT_EQ(Status().y().get(), kCentreY - 0x10000 + kShapeY);
  EXPECT_EQ(Status().x().get(), kCentreX + kShapeX);
  EXPECT_EQ(Ship()->idle_frames.get(), 0u);
}

// ---- Exhaust and cycles -------------------------------------------------------

TEST_F(ShipControllerTest, TheExhaustLeavesTwoParticlesAtEachExpiryOfItsTimer) {
  // A timer at 0 fires and reloads in the same step. With a reload of 2, two steps count it down
  // and the next one fires, so pairs come on steps 1, 4 and 7.
  Ship()->exhaust_timer = 0;
  Ship()->exhaust_reload = 2;
  std::vector<size_t> counts;
  for (int i = 0; i < 7; ++i) {
    Step();
    counts.push_back(particles.size());
  }
  EXPECT_EQ(counts, (std::vector<size_t>{2, 2, 2, 4, 4, 4, 6}));
}

struct ExhaustCase {
  const char* name;
  int8_t ship_type;
  // progress matters on stage 0 alone: up to 525 the lane is 3, from 526 it is 0, and the other
  // stages use lane 2.
  int32_t stage, progress;
  uint32_t kind_random;  // RandomInt(1)'s answer
  uint32_t want_kind;
  int32_t want_dy;
  int32_t want_lane;
};
const ExhaustCase kExhausts[] = {
    {"Type0Small", 0, 2, 0, 0, 11, -5, 2},          {"Type1SmallB", 1, 2, 0, 1, 12, -5, 2},
    {"Type2Large", 2, 2, 0, 0, 14, -9, 2},          {"Type3Large", 3, 1, 0, 0, 14, -9, 2},
    {"FirstStageEarlyIsCold", 0, 0, 525, 0, 11, -5, 3}, {"FirstStageLateIsWarm", 2, 0, 526, 0, 14, -9, 0},
};

class ShipExhaustTest : public ShipControllerTest, public ::testing::WithParamInterface<ExhaustCase> {};

// Feeds chosen random answers to one exhaust and follows them into both particles. The left one
// sits at x + 3 - 16 and the right one at x + 4 + 8, with angles turned to opposite sides of 256.
TEST_P(ShipExhaustTest, BothParticlesMirrorEachOtherWithTheCyclesParameter) {
  const ExhaustCase& e = GetParam();
  Ship()->ship_type = e.ship_type;
  Game()->stage = e.stage;
  Game().progress_word() = e.progress;
  Ship()->exhaust_timer = 0;
  Ship()->exhaust_speed = 0x18000;
  Ship()->exhaust_angle = 40;
  Ship()->exhaust_attribute = 0x00ABCDEF;
  Ship()->cycle_index = 6;
  SetWord(sym::SidePairFrames, 0x777, 6);
  // The last draw of each particle indexes this table: 1 for the first particle, 2 for the second.
  SetWord(sym::ShipExhaustAttributes, 0x02000000, 1);
  SetWord(sym::ShipExhaustAttributes, 0, 2);
  const bool small = e.ship_type < 2;
  // Per particle: (kind), x spread, y spread, angle spread, attribute.
  for (uint32_t k = 0; k < 2; ++k) {
    // The large exhaust has a fixed kind and draws no number for it. An extra entry here would
    // shift the answers that follow.
    if (small) randoms.push_back(e.kind_random);
    randoms.insert(randoms.end(), {3 + k, 1 + k, 10 * (k + 1), 1 + k});
  }
  CreationWords& spawn = Creation(Guest());
  std::vector<CreationWords> seen;
  // Replaces the fixture's spawn routine, so it must also allocate the record, log it and return
  // its address in r3.
  RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect, [&](PPCContext& ctx, uint8_t*) {
    // Copied at the moment of the call, because both spawns share the same creation words and the
    // second overwrites the first.
    seen.push_back(spawn);
    EXPECT_EQ(ctx.r3, e.want_kind);
    EXPECT_EQ(ctx.r4, 158u);
    EXPECT_EQ(ctx.r5, 0x777u);
    particles.push_back(Alloc(84));
    ctx.r3 = particles.back();
  });
  // Marker values, which show that the parameter words are not yet written when the first spawn
  // runs but are in place for the second.
  spawn.number = 1;
  spawn.kind = 2;
  spawn.extra = 3;

  Step();

  ASSERT_EQ(seen.size(), 2u);
  const int32_t x = Ship()->x.get(), y = Ship()->y.get();
  EXPECT_EQ(seen[0].x.get(), x + (3 - 16) * 0x10000);
  EXPECT_EQ(seen[0].y.get(), y + (1 + e.want_dy) * 0x10000);
  EXPECT_EQ(seen[0].number.get(), 1u) << "the first particle leaves the parameter words";
  EXPECT_EQ(seen[1].x.get(), x + (4 + 8) * 0x10000);
  EXPECT_EQ(seen[1].y.get(), y + (2 + e.want_dy) * 0x10000);
  EXPECT_EQ(seen[1].number.get(), 158u);
  EXPECT_EQ(seen[1].kind.get(), e.want_kind);
  EXPECT_EQ(seen[1].extra.get(), 0x777u);

  const auto velocities = CallsOf(sym::SetVelocityFromAngleB);
  ASSERT_EQ(velocities.size(), 2u);
  EXPECT_EQ(velocities[0].r[0], particles[0]);
  EXPECT_EQ(velocities[0].r[1], 0x18000u);
  // 40 + 10 - 256 is -206, which wraps to 306, 50 past 256. The second angle, -316, wraps to 196,
  // 60 short of 256.
  EXPECT_EQ(velocities[0].r[2], static_cast<uint32_t>(40 + 10 - 256) & 511);
  EXPECT_EQ(velocities[1].r[2], static_cast<uint32_t>(-256 - 40 - 20) & 511);
  for (uint32_t k = 0; k < 2; ++k) {
    const gp<SpriteEffectRecord> p(particles[k]);
    EXPECT_EQ(p->lane.get(), e.want_lane);
    EXPECT_EQ(p->colour.get(), 0x00ABCDEFu);
  }
  EXPECT_EQ(gp<SpriteEffectRecord>(particles[0])->mode_bits.get(), 0x02000000u);
  EXPECT_EQ(gp<SpriteEffectRecord>(particles[1])->mode_bits.get(), 0u) << "attribute 0 is not stored";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShipExhaustTest, ::testing::ValuesIn(kExhausts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipControllerTest, AParticleThePoolCannotGiveIsSkipped) {
  Ship()->exhaust_timer = 0;
  // Both spawns are still tried, but a particle that was not given must not have its velocity set.
  particles_left = 0;
  Step();
  EXPECT_TRUE(CallsOf(sym::SetVelocityFromAngleB).empty());
  EXPECT_EQ(CallsOf(sym::SpawnSpriteEffect).size(), 2u);
}

TEST_F(ShipControllerTest, TheCyclesWrapAtSixteenAndFortyFour) {
  Ship()->cycle_timer = 0;
  // A reload of 0 steps the first cycle on every frame: 14, 15, then 0.
  Ship()->cycle_reload = 0;
  Ship()->cycle_index = 14;
  Ship()->second_cycle_timer = 0;
  Ship()->second_cycle_index = 42;
  std::vector<uint32_t> first, second;
  for (int i = 0; i < 9; ++i) {
    Step();
    first.push_back(Ship()->cycle_index);
    second.push_back(Ship()->second_cycle_index);
  }
  EXPECT_EQ(std::vector<uint32_t>(first.begin(), first.begin() + 4), (std::vector<uint32_t>{15, 0, 1, 2}));
  // The second cycle holds an index for four frames and has no reload set here; it runs to 43
  // before it wraps.
  EXPECT_EQ(second, (std::vector<uint32_t>{43, 43, 43, 43, 0, 0, 0, 0, 1}));
}

// ---- Idle frames and event 41 ---------------------------------------------------

class ShipIdleTest : public ShipControllerTest {
 protected:
  explicit ShipIdleTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShipControllerTest(build) {
    SetWord(sym::OneShotEnabled, 1);
    // Event 41 needs a count above its own index, so 42 is the smallest that lets it through.
    SetWord(sym::OneShotCount, 42);
  }
};

TEST_F(ShipIdleTest, ThreeHundredIdleFramesRaiseEvent41Once) {
  Step(299);
  EXPECT_EQ(Ship()->idle_frames.get(), 299u);
  EXPECT_TRUE(CallsOf(sym::SignalOneShotEvent).empty());
  Step();
  ASSERT_EQ(CallsOf(sym::SignalOneShotEvent).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SignalOneShotEvent)[0].r[0], 41u);
  // The count stops at 300 instead of running on, and the signal belongs to the frame that reaches
  // 300, so further idle frames do not repeat it.
  Step(5);
  EXPECT_EQ(Ship()->idle_frames.get(), 300u);
  EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size(), 1u);
  // A held button with no direction is enough to end the idle time.
  held = 0x10;
  Step();
  EXPECT_EQ(Ship()->idle_frames.get(), 0u);
}

TEST_F(ShipIdleTest, AClosedGateLeavesTheEventPending) {
  // The key table has two words per event, the key and then the armed flag, so event 41 uses words
  // 82 and 83. A nonzero key makes the step set the flag instead of signalling.
  SetWord(sym::OneShotKeys, 1, 2 * 41);  // event 41's key
  Ship()->idle_frames = 299;
  Step();
  EXPECT_TRUE(CallsOf(sym::SignalOneShotEvent).empty());
  EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 41 + 1), 1u);  // armed
}

struct IdleGate {
  const char* name;
  uint32_t enabled, armed;
  bool raises;
};
const IdleGate kIdleGates[] = {
    {"Raised", 1, 42, true}, {"EventsOff", 0, 42, false}, {"TooFewArmed", 1, 41, false}};

class ShipIdleGateTest : public ShipIdleTest, public ::testing::WithParamInterface<IdleGate> {};

TEST_P(ShipIdleGateTest, TheEventNeedsTheOneShotEventsOnAndArmed) {
  SetWord(sym::OneShotEnabled, GetParam().enabled);
  SetWord(sym::OneShotCount, GetParam().armed);
  Ship()->idle_frames = 299;
  Step();
  // The gates stop the signal, not the count, which still reaches 300.
  EXPECT_EQ(Ship()->idle_frames.get(), 300u);
  EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size(), GetParam().raises ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Gates, ShipIdleGateTest, ::testing::ValuesIn(kIdleGates),
                         [](const auto& info) { return std::string(info.param.name); });

struct IdleHold {
  const char* name;
  // Measured against 0, 1, 0, each row below changes a single word, so the holds are tested one at
  // a time.
  uint32_t segment_word, input_enable, freeze;
};
const IdleHold kIdleHolds[] = {
    {"StageWord", 1, 1, 0}, {"InputOff", 0, 0, 0}, {"Frozen", 0, 1, 1}};

class ShipIdleHoldTest : public ShipIdleTest, public ::testing::WithParamInterface<IdleHold> {};

TEST_P(ShipIdleHoldTest, PlayHeldClearsTheCount) {
  Game()->segment_word_104 = GetParam().segment_word;
  Game()->flow_word_128 = GetParam().input_enable;
  Game()->flow_word_136 = GetParam().freeze;
  // One frame short of the event, so a count that was not cleared would signal it in this step.
  Ship()->idle_frames = 299;
  Step();
  EXPECT_EQ(Ship()->idle_frames.get(), 0u);
  EXPECT_TRUE(CallsOf(sym::SignalOneShotEvent).empty());
}

INSTANTIATE_TEST_SUITE_P(Holds, ShipIdleHoldTest, ::testing::ValuesIn(kIdleHolds),
                         [](const auto& info) { return std::string(info.param.name); });

class ShipIdleBuildTest : public ShipIdleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ShipIdleBuildTest() : ShipIdleTest(*GetParam()) {}
};

TEST_P(ShipIdleBuildTest, OnlyTheBuildsWithTheIdleEventCountIdleFrames) {
  // The first character's normal module steps slot units here, which keep
  // no idle count (slot_units_test.cpp).
  if (Build().player_units == PlayerUnitVersion::kSlotUnits) GTEST_SKIP() << "slot units";
  Ship()->idle_frames = 299;
  Step();
  const bool counts = GetParam()->ship_idle_event;
  // Builds without the event leave the word as the test set it, neither counting nor clearing.
  EXPECT_EQ(Ship()->idle_frames.get(), counts ? 300u : 299u);
  EXPECT_EQ(CallsOf(sym::SignalOneShotEvent).size(), counts ? 1u : 0u);
  held = 1;
  // The special state takes the other path through the step, which must clear the count too where
  // the build keeps one.
  Ship()->special_state = kShipDestroyed;
  Step();
  EXPECT_EQ(Ship()->idle_frames.get(), counts ? 0u : 299u);
}

// With a key on event 41 the idle count arms the event's entry of the
// one-shot key table, and the keyed signal then fires it.
TEST_P(ShipIdleBuildTest, AKeyedIdleEventFiresWithItsKeyedSignal) {
  if (Build().player_units == PlayerUnitVersion::kSlotUnits) GTEST_SKIP() << "slot units";
  if (!GetParam()->ship_idle_event) GTEST_SKIP() << "no idle event";
  // Key 7 on event 41, matching the key signalled below.
  SetWord(sym::OneShotKeys, 7, 2 * 41);
  Ship()->idle_frames = 299;
  Step();
  EXPECT_TRUE(CallsOf(sym::SignalOneShotEvent).empty());
  Call(sym::SignalKeyedEvents, 7u);
  // Firing clears the armed flag, so the event is no longer pending.
  EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 41 + 1), 0u);
  // The done bits are packed eight to a byte: event 41 is bit 1 of byte 5.
  EXPECT_NE(Peek<uint8_t>(Addr(sym::OneShotDoneBits) + 41 / 8) & (1u << 41 % 8), 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, ShipIdleBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- Mends ---------------------------------------------------------------------

TEST_F(ShipControllerTest, AShipWithoutAHitEntryMovesWithoutShapeOffsets) {
  // The shape offsets come through the hit entry. Without one the status must equal the ship's own
  // position, and the fire control must still be called.
  Ship()->hit_entry = 0;
  Status().x() = kCentreX;
  Status().y() = kCentreY;
  held = 4;
  Step();
  EXPECT_EQ(Status().x().get(), Ship()->x.get());
  EXPECT_EQ(Status().y().get(), kCentreY);
  EXPECT_EQ(Ship()->x.get(), kCentreX + Ship()->vx.get());
  EXPECT_EQ(CallsOf(sym::PlayerInputAndFire).size(), 1u);
}

TEST_F(ShipControllerTest, AKeyNoNodeCarriesStepsNothing) {
  // The step finds its ship by key, so an unknown key must return before a call is made or the
  // ship's key word, still 0, is written.
  Call(sym::PlayerShipStep, kKey + 7);
  EXPECT_TRUE(Called().empty());
  EXPECT_EQ(Ship()->key.get(), 0u);
}

}  // namespace
}  // namespace orvane::module::ship_controller_test
