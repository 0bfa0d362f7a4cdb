// The common build's beam pools: the segment beams' eight-pass frame with its
// steering and countdown, and the long and clip beams' hits with the cut
// point and the near flag they hand to the score.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/stage/beam_pools.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// One unit in 16.16 fixed point. Multiplying whole units by it gives a position, and shifting a
// position right by 16 gives the whole units back, so 160 * kPx is 0xA00000.
constexpr int32_t kPx = 0x10000;
constexpr uint32_t kShipSize = 1928;  // the common build's owner records
constexpr uint32_t kSpreadOffset = 162;

// The owner's targeting record as the clip beam's hit fills it.
struct ClipBeamTarget {
  // The filler arrays hold the named words at their byte offsets: targeting at 520, the two
  // targets at 620 and the two timers at 628. Changing a filler's size moves everything after it,
  // and the test for an owner beyond the two also writes to offset 520 by hand.
  uint8_t record_owned_0[520];
  be<uint32_t> targeting;
  uint8_t record_owned_524[96];
  be<uint32_t> targets[2];
  be<uint32_t> timers[2];
};

// Base fixture of the beam tests. It puts a recorder in place of the score routine, so a hit's
// outcome can be read from awards_ instead of from score state. The build is a constructor
// parameter because the per-library test at the end runs the same fixture against other builds.
class BeamPoolTest : public ModuleTest {
 protected:
  explicit BeamPoolTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    RegisterRoutine(ThisImage(), sym::AwardScoreWithEffect, [this](PPCContext& ctx, uint8_t*) {
      // The initialiser is positional, so it depends on the member order of Award: hit, owner,
      // level, x, y, near. The position starts at zero here and is filled below from the pointer
      // in r6.
      Award a{static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5), 0, 0,
              static_cast<uint32_t>(ctx.r7)};
      // r6 points to two consecutive 32-bit words, x and then y. A null pointer leaves both at 0
      // instead of reading guest address zero.
      if (ctx.r6 != 0) {
        a.x = static_cast<int32_t>(Peek<uint32_t>(static_cast<uint32_t>(ctx.r6)));
        a.y = static_cast<int32_t>(Peek<uint32_t>(static_cast<uint32_t>(ctx.r6) + 4));
      }
      awards_.push_back(a);
    });
    // Registered without a handler. The countdown test reads the recorded calls back through
    // CallsOf.
    RegisterRoutine(ThisImage(), sym::PushSoundCommandE);
  }

  struct Award {
    uint32_t hit, owner, level;
    int32_t x, y;
    uint32_t near;
  };

  // A hit record whose other party is `entry`.
  uint32_t HitRecord(uint32_t entry) {
    // Fills in nothing but the other party, which the clip beam's hit follows to find the entry it
    // may mark as a target.
    const uint32_t hit = Alloc(sizeof(HitReport));
    gp<HitReport>(hit)->other_entry = entry;
    return hit;
  }
  // A nonzero `enabled` makes an entry markable as a target. Finishing a segment beam sets the
  // same word back to 0.
  uint32_t Entry(uint32_t enabled) {
    const uint32_t entry = Alloc(sizeof(HitEntry));
    gp<HitEntry>(entry)->enabled = enabled;
    return entry;
  }

  // Grows by one for each score call, so a test that hits repeatedly in a loop has to clear it
  // before each round.
  std::vector<Award> awards_;
};

// ---- Clip beam -------------------------------------------------------------

constexpr int32_t kOwnerY = 100 * kPx;

// Sets up a kind 3 beam at x 40 that belongs to owner 1 of two. Owner 0 stands at y 50 and owner 1
// at y 100, so reading the wrong owner shows: a cut at y 160 is 60 units below owner 1 but 110
// below owner 0.
class ClipBeamHitTest : public BeamPoolTest {
 protected:
  ClipBeamHitTest() {
    // Two owner records of 312 bytes each, with the y position at offset 224. The beam's side
    // selects the record, while head.owner holds the base of the pair and reaches the score
    // unchanged.
    owners_ = Alloc(2 * 312);
    Poke<uint32_t>(owners_ + 224, 50 * kPx);
    Poke<uint32_t>(owners_ + 312 + 224, kOwnerY);
    beam_->head.side = 1;
    beam_->head.kind = 3;
    beam_->head.x = 40 * kPx;
    beam_->head.owner = owners_;
  }
  // The targeting records lie 2352 bytes apart, far more than the part ClipBeamTarget describes,
  // so the step is written out instead of taken from its size.
  gp<ClipBeamTarget> Target(uint32_t owner) { return gp<ClipBeamTarget>(Addr(sym::ClipBeamTargetRecords) + 2352 * owner); }
  // The two arguments use different scales: box_top is in whole units and end_y is 16.16. For this
  // beam chain_points carries the y of the beam's end, which a hit replaces with the cut point;
  // the long beam's tests use the same field as a point count.
  uint32_t Hit(uint32_t hit, int32_t box_top, int32_t end_y) {
    params_->recorded_box[1] = static_cast<uint32_t>(box_top);
    params_->chain_points = end_y;
    return Call<uint32_t>(sym::SceneGroup4Hit, hit, params_.address(), beam_.address());
  }

  uint32_t owners_ = 0;
  // Allocated in the member initialiser, so the element already exists when the constructor body
  // writes through it.
  gp<SceneGroup4Element> beam_{Alloc(sizeof(SceneGroup4Element))};
  gp<HitShapeParams> params_{Alloc(sizeof(HitShapeParams))};
};

struct ClipCase {
  const char* name;
  int32_t top_below_owner;  // the box top's distance below the owner, 16.16 (whole units)
  uint32_t near;
};

class ClipBeamNearTest : public ClipBeamHitTest, public ::testing::WithParamInterface<ClipCase> {};

// Takes the beam's end 5 units past the box top, so the cut has to move it. With 0x3C0000 the top
// is at 100 + 60 = 160 and the end at 165; the hit pulls the end back to 160 and hands that same
// point to the score.
TEST_P(ClipBeamNearTest, CutsAtTheBoxTopAndScoresWithItsNearFlag) {
  const ClipCase& row = GetParam();
  const int32_t top = kOwnerY + row.top_below_owner;
  const uint32_t hit = HitRecord(Entry(1));
  ASSERT_EQ(Hit(hit, top >> 16, top + 5 * kPx), 1u);
  EXPECT_EQ(params_->chain_points.get(), top);
  ASSERT_EQ(awards_.size(), 1u);
  EXPECT_EQ(awards_[0].hit, hit);
  EXPECT_EQ(awards_[0].owner, owners_);
  EXPECT_EQ(awards_[0].level, 3u);
  EXPECT_EQ(awards_[0].x, 40 * kPx);
  EXPECT_EQ(awards_[0].y, top);
  EXPECT_EQ(awards_[0].near, row.near);
}

// Exactly 60 units below the owner is still near and 61 is not. A cut 16 units above the owner, at
// y 84, is near as well.
INSTANTIATE_TEST_SUITE_P(Distances, ClipBeamNearTest,
                         ::testing::Values(ClipCase{"SixtyUnitsBelow", 0x3C0000, 1},
                                           ClipCase{"JustBeyondSixty", 0x3D0000, 0},
                                           ClipCase{"AboveTheOwner", -0x100000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box top lies on whole units: a cut 0x3C0001 below the owner needs an
// owner off the unit grid.
TEST_F(ClipBeamHitTest, ACutOneStepBeyondSixtyUnitsIsNotNear) {
  // Moves the owner up by 1/65536 of a unit. The cut stays at 160 units, so the distance becomes
  // 0x3C0001, which shows that the limit of 0x3C0000 is inclusive to the last step.
  Poke<uint32_t>(owners_ + 312 + 224, kOwnerY - 1);
  Hit(HitRecord(Entry(1)), (kOwnerY + 0x3C0000) >> 16, kOwnerY + 0x400000);
  ASSERT_EQ(awards_.size(), 1u);
  EXPECT_EQ(awards_[0].near, 0u);
}

// The end must reach the box top, with equality counting as a hit. At 119 against a top of 120 the
// call returns 0, leaves the end where it was and awards nothing.
TEST_F(ClipBeamHitTest, AnEndAboveTheBoxIsNoHitAndAnEndOnItIsOne) {
  EXPECT_EQ(Hit(HitRecord(Entry(1)), 120, 119 * kPx), 0u);
  EXPECT_EQ(params_->chain_points.get(), 119 * kPx);
  EXPECT_TRUE(awards_.empty());
  EXPECT_EQ(Hit(HitRecord(Entry(1)), 120, 120 * kPx), 1u);
  EXPECT_EQ(params_->chain_points.get(), 120 * kPx);
  EXPECT_EQ(awards_.size(), 1u);
}

struct TargetCase {
  const char* name;
  uint32_t targeting;
  uint32_t enabled;
  uint32_t first, second;  // slots before: 0 free, 1 taken
  // What the hit should change. `timed` is separate from the two marks, because the timers are set
  // even when the struck entry is switched off and no slot is filled.
  bool marks_first, marks_second, timed;
};

class ClipBeamTargetTest : public ClipBeamHitTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ClipBeamTargetTest, MarksTheStruckEntryInTheOwnersFreeSlots) {
  const TargetCase& row = GetParam();
  // Any nonzero address will do for a taken slot. It differs from the struck entry, so an
  // overwritten slot can be told from one that was kept.
  const uint32_t other = Alloc(4);
  const uint32_t struck = Entry(row.enabled);
  const gp<ClipBeamTarget> r = Target(1);
  r->targeting = row.targeting;
  r->targets[0] = row.first ? other : 0;
  r->targets[1] = row.second ? other : 0;
  Hit(HitRecord(struck), 120, 130 * kPx);
  // Reads as three outcomes: the struck entry where the slot is marked, the earlier occupant where
  // it was taken, and otherwise 0. When both slots are free, the same entry goes into both.
  EXPECT_EQ(r->targets[0].get(), row.marks_first ? struck : row.first ? other : 0);
  EXPECT_EQ(r->targets[1].get(), row.marks_second ? struck : row.second ? other : 0);
  EXPECT_EQ(r->timers[0].get(), row.timed ? 16u : 0u);
  EXPECT_EQ(r->timers[1].get(), row.timed ? 16u : 0u);
  // The beam is owner 1's, so owner 0's record must stay as it was.
  EXPECT_EQ(Target(0)->timers[0].get(), 0u);
}

// Marking happens with a targeting word of 1 and not with 0 or 2, so the word is a mode to compare
// with 1 and not a plain on/off flag.
INSTANTIATE_TEST_SUITE_P(
    Slots, ClipBeamTargetTest,
    ::testing::Values(TargetCase{"BothFree", 1, 1, 0, 0, true, true, true},
                      TargetCase{"FirstTaken", 1, 1, 1, 0, false, true, true},
                      TargetCase{"SwitchedOffEntry", 1, 0, 0, 0, false, false, true},
                      TargetCase{"NotTargeting", 0, 1, 0, 0, false, false, false},
                      TargetCase{"OtherMode", 2, 1, 0, 0, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An owner index beyond the two owners has no entry and no targeting record:
// the beam is still cut and scores, as not near, and nothing is marked.
TEST_F(ClipBeamHitTest, AnOwnerBeyondTheTwoCutsAndScoresButReadsAndMarksNothing) {
  beam_->head.side = 2;
  // Both real records have targeting switched on, so an index that was clamped or wrapped into
  // range would show up in their timers.
  for (uint32_t k = 0; k < 2; ++k) Target(k)->targeting = 1;
  Poke<uint32_t>(Addr(sym::ClipBeamTargetRecords) + 2 * 2352 + 520, 1);
  EXPECT_EQ(Hit(HitRecord(Entry(1)), 120, 130 * kPx), 1u);
  EXPECT_EQ(params_->chain_points.get(), 120 * kPx);
  ASSERT_EQ(awards_.size(), 1u);
  // The cut at 120 is 20 units below owner 1, which would count as near if that owner were used in
  // place of the one that doesn't exist.
  EXPECT_EQ(awards_[0].near, 0u);
  for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(Target(k)->timers[0].get(), 0u);
}

// ---- Long beam ---------------------------------------------------------------

class LongBeamHitTest : public BeamPoolTest {
 protected:
  // Sets up a kind 2 beam with its origin at (30, 20). Point i lies at y 20 + 2 * i, so 100 points
  // reach y 218, and the distance from the origin to a cut is twice the index of the point that
  // made it. The build is passed on for the per-library test.
  explicit LongBeamHitTest(const BuildDescriptor& build = kSelaNormalBuild) : BeamPoolTest(build) {
    beam_->head.x = 30 * kPx;
    beam_->head.y = 20 * kPx;
    beam_->head.kind = 2;
    // An arbitrary value, not the address of a record. It is compared with the owner in the award
    // to show that it is passed through unchanged.
    beam_->head.owner = 0x1234;
    // The beam runs straight down from its origin, a point per 2 units.
    for (uint32_t i = 0; i < kGroup3Points; ++i) beam_->points[i].Set(30 * kPx, (20 + 2 * static_cast<int32_t>(i)) * kPx);
    Box(40, 20, 100, 60);
    params_->chain_points = 100;
    params_->chain_length = 200 * kPx;
  }
  // Takes whole units and stores them in the payload's own order, which is bottom, top, right,
  // left. Index 1 is the top, the same word the clip beam's tests fill.
  void Box(uint32_t left, uint32_t right, uint32_t top, uint32_t bottom) {
    params_->recorded_box[0] = bottom;
    params_->recorded_box[1] = top;
    params_->recorded_box[2] = right;
    params_->recorded_box[3] = left;
  }
  uint32_t Hit() { return Call<uint32_t>(sym::SceneGroup3Hit, hit_, params_.address(), beam_.address()); }

  uint32_t hit_ = Alloc(sizeof(HitReport));
  gp<SceneGroup3Element> beam_{Alloc(sizeof(SceneGroup3Element))};
  gp<HitShapeParams> params_{Alloc(sizeof(HitShapeParams))};
};

// The cut is reported in two forms: chain_length gets the distance from the origin, 60 - 20 = 40
// units, while the award gets the point itself at (30, 60).
TEST_F(LongBeamHitTest, CutsAtTheHighestPointInsideTheBoxAndScoresThere) {
  Box(20, 40, 60, 100);
  ASSERT_EQ(Hit(), 1u);
  // Point 20 at y 60 is the first inside (the box's 1-unit margin takes in
  // y 59 too, which no point has).
  EXPECT_EQ(params_->chain_length.get(), 40 * kPx);
  ASSERT_EQ(awards_.size(), 1u);
  EXPECT_EQ(awards_[0].hit, hit_);
  EXPECT_EQ(awards_[0].owner, 0x1234u);
  EXPECT_EQ(awards_[0].level, 2u);
  EXPECT_EQ(awards_[0].x, 30 * kPx);
  EXPECT_EQ(awards_[0].y, 60 * kPx);
  EXPECT_EQ(awards_[0].near, 1u);
}

// Covers the limits of the long beam's hit. The beam runs at x 30 and the box reaches 8 units to
// the side: a left edge of 38 is hit and 39 is missed. The cut lies 40 units down, so a length of
// 40 just reaches it and 39 does not.
TEST_F(LongBeamHitTest, MissesCountsAndReach) {
  struct Row {
    const char* name;
    int32_t count;
    uint32_t left, right, top, bottom;
    int32_t length;
    uint32_t result;
  };
  const Row rows[] = {
      {"NoPoints", 0, 20, 40, 60, 100, 200 * kPx, 0},
      {"NegativeCount", -3, 20, 40, 60, 100, 200 * kPx, 0},
      {"BoxBesideTheBeam", 100, 39, 60, 60, 100, 200 * kPx, 0},
      {"EightUnitsBesideStillCounts", 100, 38, 60, 60, 100, 200 * kPx, 1},
      {"CutBelowTheBeamsEnd", 100, 20, 40, 60, 100, 39 * kPx, 0},
      {"CutExactlyAtTheEnd", 100, 20, 40, 60, 100, 40 * kPx, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    awards_.clear();
    // Count and length are set again for each row, because a hit overwrites the length with its
    // cut and would otherwise shorten the beam for the rows after it.
    params_->chain_points = row.count;
    params_->chain_length = row.length;
    Box(row.left, row.right, row.top, row.bottom);
    EXPECT_EQ(Hit(), row.result);
    // The result is 0 or 1, so it also serves as the expected number of awards.
    EXPECT_EQ(awards_.size(), row.result);
    // A miss must leave the length exactly as it was handed in.
    EXPECT_EQ(params_->chain_length.get(), row.result ? 40 * kPx : row.length);
  }
}

// The payload's point count comes from the beam: a count beyond the list's
// 192 points reads no further than the list.
TEST_F(LongBeamHitTest, ACountBeyondTheListReadsOnlyTheList) {
  params_->chain_points = 100000;
  // The cut at point 190 lies 380 units below the origin, so the fixture's length of 200 would
  // turn this into a miss.
  params_->chain_length = 500 * kPx;
  // What lies after the list would be a point higher up in the box.
  beam_->history[0] = 30 * kPx;
  // y 399 falls in the box's 1-unit margin above its top of 400. If the routine read past the
  // list, it would take this as the highest point and the award's y would be 399.
  beam_->history[1] = 399 * kPx;
  Box(20, 40, 400, 410);
  ASSERT_EQ(Hit(), 1u);
  ASSERT_EQ(awards_.size(), 1u);
  EXPECT_EQ(awards_[0].y, 400 * kPx);  // point 190
}

// ---- Segment beams -----------------------------------------------------------

class SegmentBeamTest : public BeamPoolTest {
 protected:
  // The two owners get different angles, so a steering result shows whose record was read.
  SegmentBeamTest() {
    // Owner 0's angle 100, owner 1's 300.
    Poke<uint16_t>(Addr(sym::PlayerShipRecords) + kSpreadOffset, 100);
    Poke<uint16_t>(Addr(sym::PlayerShipRecords) + kShipSize + kSpreadOffset, 300);
  }
  // Pool records are 668 bytes apart and begin with a word of their own. The element starts 4
  // bytes in, which is why LiveCount reads the word just in front of it.
  gp<SceneGroup1Element> Beam(uint32_t k) { return gp<SceneGroup1Element>(Addr(sym::SceneGroup1Pool) + 668 * k + 4); }
  uint32_t LiveCount(uint32_t k) { return Peek<uint32_t>(Beam(k).address() - 4); }
  // A live beam in `state` whose routine is `routine`.
  gp<SceneGroup1Element> Live(uint32_t k, uint8_t state, uint32_t routine) {
    // Marks the record live in both places, the word in front of the element and its own
    // live_count. The countdown starts at 10, so after one Update a 9 means it ran and a 10 means
    // it was held.
    const gp<SceneGroup1Element> o = Beam(k);
    Poke<uint32_t>(o.address() - 4, 1);
    o->live_count = 1;
    o->head.state = state;
    o->head.routine = routine;
    o->head.entry = Entry(1);
    o->linger = 10;
    return o;
  }
  // The value a beam's routine returns decides whether the beam goes on: the tests use 1 for a
  // beam that keeps running and 0 for one that ends.
  uint32_t Returning(uint32_t value) {
    return NewRoutine([value](PPCContext& ctx, uint8_t*) { ctx.r3 = value; });
  }
  void Update() { Call(sym::SceneGroup1Update); }
};

// For a record that isn't live the pass clears keep_alive and ran but goes no further: keep_x
// isn't copied to the reference point and no frame is counted.
TEST_F(SegmentBeamTest, AnIdleRecordOnlyLosesItsHoldWord) {
  const gp<SceneGroup1Element> o = Beam(2);
  o->keep_alive = 1;
  o->keep_x = 5;
  o->ran = 1;
  Update();
  EXPECT_EQ(o->keep_alive.get(), 0u);
  EXPECT_EQ(o->ran.get(), 0u);
  EXPECT_EQ(o->head.reference_x.get(), 0);
  EXPECT_EQ(o->spawn_frames.get(), 0u);
}

TEST_F(SegmentBeamTest, ALiveBeamFollowsItsRecordAndCountsItsFrameUpTo180) {
  const uint32_t routine = Returning(1);
  // Two live records with different counts show both sides of the limit, 180 staying put and 6
  // becoming 7. Record 5 comes later in the walk, so its 7 is what remains in the mirror word.
  const gp<SceneGroup1Element> a = Live(1, 2, routine);
  const gp<SceneGroup1Element> b = Live(5, 2, routine);
  a->keep_x = 11 * kPx;
  a->keep_y = 12 * kPx;
  a->spawn_frames = 180;
  b->spawn_frames = 6;
  a->keep_alive = 1;
  a->linger_frames = 33;
  Update();
  EXPECT_EQ(a->head.reference_x.get(), 11 * kPx);
  EXPECT_EQ(a->head.reference_y.get(), 12 * kPx);
  EXPECT_EQ(a->spawn_frames.get(), 180u);
  EXPECT_EQ(b->spawn_frames.get(), 7u);
  // The mirror word has the last processed record's count.
  EXPECT_EQ(WordAt(sym::SceneGroup1SpawnFrames), 7u);
  EXPECT_EQ(a->ran.get(), 1u);
  // The hold word refreshed the countdown and was cleared by the pass.
  EXPECT_EQ(a->linger.get(), 33);
  EXPECT_EQ(a->keep_alive.get(), 0u);
  EXPECT_EQ(b->linger.get(), 9);
  EXPECT_EQ(CallsTo(routine), 2u);
}

TEST_F(SegmentBeamTest, AnOwnerValueThatChangedDropsTheHold) {
  const gp<SceneGroup1Element> o = Live(0, 2, Returning(1));
  o->keep_alive = 1;
  o->linger_frames = 33;
  // With kind and latest_kind different, the hold word is ignored and the countdown goes from 10
  // to 9 instead of being refreshed to 33.
  o->head.kind = 4;
  o->latest_kind = 5;
  Update();
  EXPECT_EQ(o->linger.get(), 9);
}

TEST_F(SegmentBeamTest, StatesOneAndBelowRunTheirRoutineTwiceTheSecondTimeFromTheWordAgain) {
  const uint32_t second = Returning(1);
  // Declared empty first because the routine below captures it by reference and has to exist
  // before Live can store its address. It is assigned before Update makes the call.
  gp<SceneGroup1Element> o{0};
  const uint32_t first = NewRoutine([&](PPCContext& ctx, uint8_t*) {
    // Replaces the routine word during the first call. The second call then goes to the new
    // routine, which shows that the word is read again and not kept from before.
    o->head.routine = second;
    ctx.r3 = 1;
  });
  o = Live(0, 1, first);
  Update();
  EXPECT_EQ(CallsTo(first), 1u);
  EXPECT_EQ(CallsTo(second), 1u);
  // States 1 and 4 don't run the countdown down.
  EXPECT_EQ(o->linger.get(), 10);
  const gp<SceneGroup1Element> held = Live(3, 4, Returning(1));
  Update();
  EXPECT_EQ(held->linger.get(), 10);
}

TEST_F(SegmentBeamTest, ACountdownRunningOutStopsTheBeamInTheSameFrame) {
  const uint32_t routine = Returning(1);
  const gp<SceneGroup1Element> o = Live(0, 2, routine);
  // A countdown already at 0 stops the beam before its routine is called. The finish routine takes
  // over the routine word, and its effects are visible after this one Update: state 0, the hit
  // entry disabled and both live counts at 0.
  o->linger = 0;
  o->head.sub_state = 1;
  o->head.side = 1;
  o->head.length = 50;
  Update();
  EXPECT_EQ(CallsTo(routine), 0u);
  EXPECT_EQ(o->head.routine.get(), Addr(sym::SceneGroup1Finish));
  EXPECT_EQ(o->head.length.get(), 0);
  ASSERT_EQ(CallsOf(sym::PushSoundCommandE).size(), 1u);
  EXPECT_EQ(CallsOf(sym::PushSoundCommandE)[0].r[0], 1u);
  EXPECT_EQ(o->head.state, 0);
  EXPECT_EQ(gp<HitEntry>(o->head.entry)->enabled.get(), 0u);
  EXPECT_EQ(LiveCount(0), 0u);
  EXPECT_EQ(o->live_count.get(), 0u);
}

// A beam that ends costs the walk a pass: the next pass looks at the same
// record again, so the eighth record goes unexamined that frame.
TEST_F(SegmentBeamTest, TheWalkMakesEightPassesSoABeamEndingLeavesTheLastRecordOut) {
  // Passes one and two both go to record 0, so passes three to eight cover records 1 to 6 and
  // record 7 isn't reached. In the next frame nothing ends, and the eight passes get as far as
  // record 7.
  const uint32_t ends = Returning(0), runs = Returning(1);
  const gp<SceneGroup1Element> first = Live(0, 2, ends);
  first->live_count = 2;  // still active after it ends
  const gp<SceneGroup1Element> last = Live(7, 2, runs);
  last->spawn_frames = 20;
  Update();
  EXPECT_EQ(CallsTo(ends), 1u);
  EXPECT_EQ(first->head.state, 0);
  // The second pass over record 0 counted its frame once more.
  EXPECT_EQ(first->spawn_frames.get(), 2u);
  EXPECT_EQ(CallsTo(runs), 0u);
  EXPECT_EQ(last->spawn_frames.get(), 20u);
  Update();
  EXPECT_EQ(CallsTo(runs), 1u);
  EXPECT_EQ(last->spawn_frames.get(), 21u);
}

// The steering: the owner's angle turned by the pattern of the followed
// record and the beam's mode, pulled out of the band it must not enter.
struct SteerCase {
  // Angles run 512 to a full turn, so 4 - 8 comes out as 508. The first angle is the owner's
  // before the update, the second the steering the beam should have after it.
  const char* name;
  uint32_t owner;
  uint16_t pattern;
  uint32_t mode;
  int16_t owner_angle;
  int16_t angle;
};

class SegmentBeamSteerTest : public SegmentBeamTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SegmentBeamSteerTest, TurnsTheOwnersAngleByPatternAndMode) {
  const SteerCase& row = GetParam();
  // Masking the owner with 1 keeps this write inside the two owner records.
  Poke<uint16_t>(Addr(sym::PlayerShipRecords) + kShipSize * (row.owner & 1) + kSpreadOffset,
                 static_cast<uint16_t>(row.owner_angle));
  // Stands for the followed record. The byte at offset 7 is the index into the pattern table, here
  // 9, and the word at offset 20 is a hold that the next test sets.
  const uint32_t link = Alloc(24);
  Poke<uint8_t>(link + 7, 9);
  Poke<uint16_t>(Addr(sym::SegmentBeamSteeringPatterns) + 2 * 9, row.pattern);
  // State 0 with no routine, so the update's own steering is what sets the angle.
  const gp<SceneGroup1Element> o = Live(0, 0, 0);
  o->side = row.owner;
  o->steering_flags = row.mode;
  o->head.owner = link;
  Update();
  EXPECT_EQ(o->head.steering.get(), row.angle);
}

// Each pattern adds or takes its turn first and is then pulled back to the edge of its band. With
// pattern 2, 41 + 8 = 49 goes back to 48 in mode 0, and 470 - 8 = 462 goes up to 464 in mode 1.
// Where no turn applies the angle isn't even reduced to 512, so 700 stays 700.
INSTANTIATE_TEST_SUITE_P(
    Patterns, SegmentBeamSteerTest,
    ::testing::Values(SteerCase{"TwoModeZeroAdds8", 0, 2, 0, 30, 38},
                      SteerCase{"TwoModeZeroPulledTo48", 0, 2, 0, 41, 48},
                      SteerCase{"TwoOtherModeTakes8", 0, 2, 3, 30, 22},
                      SteerCase{"TwoOtherModePulledTo464", 0, 2, 1, 470, 464},
                      SteerCase{"TwoWrapsBelowZero", 0, 2, 1, 4, 508},
                      SteerCase{"ThreeModeOnePulledTo456", 0, 3, 1, 460, 456},
                      SteerCase{"ThreeModeTwoPulledTo56", 0, 3, 2, 50, 56},
                      SteerCase{"ThreeModeZeroKeeps", 0, 3, 0, 50, 50},
                      SteerCase{"FourModeZeroAdds4", 0, 4, 0, 10, 14},
                      SteerCase{"FourModeOneTakes4", 0, 4, 1, 500, 496},
                      SteerCase{"FourModeTwoPulledTo64", 0, 4, 2, 60, 64},
                      SteerCase{"FourModeThreePulledTo448", 0, 4, 3, 455, 448},
                      SteerCase{"OtherPatternKeeps", 1, 7, 0, 300, 300},
                      SteerCase{"UnreducedOwnerAngleKept", 0, 5, 0, 700, 700}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SegmentBeamTest, WhatLeavesTheOwnersAngleAlone) {
  // Index 9 holds a pattern that does turn the angle, so a row that was steered by mistake would
  // not end at 100.
  Poke<uint16_t>(Addr(sym::SegmentBeamSteeringPatterns) + 2 * 9, 2);
  struct Row {
    const char* name;
    bool linked;
    uint32_t hold;
    int8_t pattern;
    uint32_t owner;
    int16_t angle;
  };
  const Row rows[] = {
      {"NoLinkedRecord", false, 0, 9, 0, 100},
      {"LinkedRecordHolds", true, 1, 9, 0, 100},
      {"NegativePatternIndex", true, 0, -1, 0, 100},
      {"PatternIndexBeyondTheTable", true, 0, 120, 0, 100},
      // An owner index beyond the two owner records keeps the beam's angle.
      {"NoSuchOwner", true, 0, 9, 2, 77},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t link = Alloc(24);
    // An index of -1 is stored as the byte 0xFF, so the routine has to read it as signed to reject
    // it. 120 stays positive and has to be rejected by the table's upper bound.
    Poke<uint8_t>(link + 7, static_cast<uint8_t>(row.pattern));
    Poke<uint32_t>(link + 20, row.hold);
    const gp<SceneGroup1Element> o = Live(0, 0, 0);
    o->side = row.owner;
    o->head.owner = row.linked ? link : 0;
    // The preset differs from the owner's 100, which separates two outcomes: 100 means the owner's
    // angle was copied without a turn, and 77 means the steering wasn't written at all.
    o->head.steering = 77;
    Update();
    EXPECT_EQ(o->head.steering.get(), row.angle);
  }
}


// ---- Draws -------------------------------------------------------------------

struct Sprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t entry;
};

class BeamDrawTest : public BeamPoolTest {
 protected:
  BeamDrawTest() {
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      // Each draw gets an entry of its own, so what the drawer writes afterwards stays with its
      // sprite. The 52 bytes just cover the header word at 0 and the colour word at 48.
      const uint32_t entry = Alloc(52);
      sprites_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                          static_cast<uint32_t>(ctx.r6), entry});
      ctx.r3 = entry;
    });
    // Returns a fixed direction whatever the points are, so a test picks the sprite frame through
    // direction_ and checks the points in the recorded calls.
    RegisterRoutine(ThisImage(), sym::PointDirection, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = direction_; });
    RegisterRoutine(ThisImage(), sym::SpawnRingEffect);
  }
  uint32_t Header(const Sprite& s) { return Peek<uint32_t>(s.entry); }
  uint32_t Colour(const Sprite& s) { return Peek<uint32_t>(s.entry + 48); }
  uint32_t Flagged() { return Peek<uint32_t>(Addr(sym::FrameTallies) + 4 * 9); }
  // A live beam's first cell, as the collision list leaves it.
  gp<HitShape> Cell(SceneElement& head, uint32_t live_at) {
    // Builds the chain the drawers follow from a beam to its extent: element, hit entry, first
    // shape. live_at is the address of the element's live count, passed in because it lies
    // elsewhere in each pool's element.
    Poke<uint32_t>(live_at, 1);
    const uint32_t entry = Entry(1);
    const uint32_t cell = Alloc(sizeof(HitShape));
    gp<HitEntry>(entry)->first_shape = cell;
    head.entry = entry;
    return gp<HitShape>(cell);
  }

  std::vector<Sprite> sprites_;
  uint32_t direction_ = 4;
};

class SegmentBeamDrawTest : public BeamDrawTest {
 protected:
  SegmentBeamDrawTest() {
    for (uint32_t i = 0; i < 8; ++i) {
      // The tables get widely spaced values, so a sprite id can be taken apart: 32004 is base
      // 30000 for set 3, plus 2000 for frame 2, plus 4 for the direction frame.
      Poke<uint16_t>(Addr(sym::SceneGroup1FrameOffsets) + 2 * i, static_cast<uint16_t>(1000 * i));
      Poke<uint16_t>(Addr(sym::SceneGroup1GlowOffsets) + 2 * i, static_cast<uint16_t>(100 * i));
    }
    Poke<uint16_t>(Addr(sym::SceneGroup1SegmentBases) + 2 * 3, 30000);
    Poke<uint16_t>(Addr(sym::SceneGroup1HeadBases) + 2 * 3, 40000);
    Poke<uint16_t>(Addr(sym::SceneGroup1GlowBases) + 2 * 3, 50000);
    beam_->head.frame = 2;
    beam_->head.sprite_set = 3;
    beam_->head.layer_offset = -10;
    // Points lie 16 units apart, the same step by which the drawer turns a length into a point
    // count. Point 1 is at y 21 and point 2 at y 37.
    for (uint32_t i = 0; i < kGroup1Points; ++i) beam_->points[i].Set(10 * kPx, static_cast<int32_t>(16 * i + 5) * kPx);
    cell_ = Cell(beam_->head, beam_.address() + offsetof(SceneGroup1Element, live_count));
  }
  void Draw() { Call(sym::SceneGroup1Draw, 1u); }

  gp<SceneGroup1Element> beam_{Addr(sym::SceneGroup1Pool) + 668 * 5 + 4};  // group 1's second beam
  gp<HitShape> cell_{0};
};

TEST_F(SegmentBeamDrawTest, DrawsSegmentsWithOverlaysAndTheHeadAtTheLastPoint) {
  cell_->params.extent_down = 40;  // 40 / 16 + 1 = 3 points, 2 while not stopped
  cell_->params.accepted = 0;
  Draw();
  // Two points give one segment, so the list is the segment, its overlay and the head. Segment 0
  // is drawn at point 1, which is also the last point, so the head shares its y of 21.
  ASSERT_EQ(sprites_.size(), 3u);
  // Segment 0 at point 1, frame 1 for direction 4.
  EXPECT_EQ(sprites_[0].id, 30000u + 2000 + 4);
  EXPECT_EQ(sprites_[0].y, 21 * kPx);
  EXPECT_EQ(sprites_[0].layer, 140u);
  EXPECT_EQ(Header(sprites_[0]), 0x0221E000u);
  EXPECT_EQ(Colour(sprites_[0]), 0x00202080u);
  EXPECT_EQ(sprites_[1].id, 50000u + 200 + 4);
  EXPECT_EQ(Header(sprites_[1]), 0x0221FF00u);
  EXPECT_EQ(Colour(sprites_[1]), 0x000000F0u);
  EXPECT_EQ(sprites_[2].id, 40000u + 2000 + 4);
  EXPECT_EQ(sprites_[2].layer, 155u);
  EXPECT_EQ(sprites_[2].y, 21 * kPx);
  EXPECT_EQ(Flagged(), 2u);
  EXPECT_TRUE(CallsOf(sym::SpawnRingEffect).empty());
}

// A length of 400 gives 400 / 16 + 1 = 26 points, capped at 22; a running beam draws one fewer. A
// length of 100 gives 7 points and so 6 segments. Directions above 256 use a mirrored frame, shown
// by bit 26 of the header.
TEST_F(SegmentBeamDrawTest, PointCountsAndFrames) {
  struct Row {
    const char* name;
    int32_t length;
    uint32_t stopped;
    uint32_t direction;
    size_t segments;
    uint32_t frame, mirror;
  };
  const Row rows[] = {
      {"LongStoppedBeamDraws22Points", 400, 1, 4, 21, 1, 0},
      {"LongRunningBeamDraws21", 400, 0, 4, 20, 1, 0},
      {"HalfTurn", 100, 1, 256, 6, 6, 0},
      {"JustPastHalfTurnIsMirrored", 100, 1, 257, 6, 6, 1},
      {"Backward", 100, 1, 480, 6, 5, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sprites_.clear();
    direction_ = row.direction;
    cell_->params.accepted = row.stopped;
    // The hit's length is 16.16 and extent_down is in whole units. Both are set, because a stopped
    // beam takes the first and a running one the second.
    cell_->params.chain_length = row.length * kPx;
    cell_->params.extent_down = row.length;
    Draw();
    const size_t glows = row.stopped ? 2 : 0;
    // Two sprites per segment and then the head, which puts the head at index 2 * segments. A
    // stopped beam adds a glow and a core after it.
    ASSERT_EQ(sprites_.size(), 2 * row.segments + 1 + glows);
    EXPECT_EQ(sprites_[0].id, 32000u + 4 * row.frame);
    EXPECT_EQ(Header(sprites_[0]) >> 26 & 1, row.mirror);
    EXPECT_EQ(sprites_[2 * row.segments].id, 42000u + 4 * row.frame);
  }
}

TEST_F(SegmentBeamDrawTest, AStoppedBeamTakesItsLengthFromTheHitAndGlowsWithARingAtItsEnd) {
  cell_->params.accepted = 1;
  cell_->params.chain_length = 0x280000;  // 40 units
  // Differs from the fixture's 4, so the direction can be recognised in the ring call and in the
  // effect block.
  direction_ = 9;
  Draw();
  EXPECT_EQ(beam_->head.length.get(), 40);
  EXPECT_EQ(cell_->params.extent_down.get(), 40);
  // 40 / 16 + 1 = 3 points, and a stopped beam draws all of them: two segments with overlays, the
  // head at index 4, then the glow and the core. The last point is point 2, hence the y of 37.
  ASSERT_EQ(sprites_.size(), 2u * 2 + 1 + 2);  // 3 points
  const Sprite& glow = sprites_[5];
  const Sprite& core = sprites_[6];
  EXPECT_EQ(glow.id, 403u);
  EXPECT_EQ(core.id, 388u);
  EXPECT_EQ(glow.y, 37 * kPx);
  EXPECT_EQ(glow.layer, 155u);
  EXPECT_EQ(Header(glow), 0x02218000u);
  EXPECT_EQ(Colour(glow), 0x00000080u);
  EXPECT_EQ(Colour(core), 0x00808080u);
  ASSERT_EQ(CallsOf(sym::SpawnRingEffect).size(), 1u);
  const auto ring = CallsOf(sym::SpawnRingEffect)[0];
  EXPECT_EQ(ring.r[0], 17u);
  EXPECT_EQ(ring.r[1], 153u);
  EXPECT_EQ(ring.r[2], 9u);
  EXPECT_EQ(ring.r[3], 16u);
  const uint32_t block = Addr(sym::EffectSpawnBlock);
  EXPECT_EQ(Peek<uint32_t>(block), static_cast<uint32_t>(10 * kPx));
  EXPECT_EQ(Peek<uint32_t>(block + 4), 9u);
  EXPECT_EQ(Peek<uint32_t>(block + 8), static_cast<uint32_t>(37 * kPx));
  EXPECT_EQ(Peek<uint32_t>(block + 12), 153u);
  EXPECT_EQ(Peek<uint32_t>(block + 16), 17u);
  EXPECT_EQ(Peek<uint32_t>(block + 20), 16u);
}

TEST_F(SegmentBeamDrawTest, TheGroupDrawerDrawsTheSegmentBeamsThenTheLongBeamsOfItsRecordsGroup) {
  // Replaces the two drawers with plain recorders, so the test sees the calls and their order
  // without drawing anything.
  RegisterRoutine(ThisImage(), sym::SceneGroup1Draw);
  RegisterRoutine(ThisImage(), sym::SceneGroup3Draw);
  const uint32_t record = Alloc(8);
  Poke<uint8_t>(record + 1, 1);
  Call(sym::BeamGroupDraw, record);
  const std::vector<uint32_t> called = CalledAddresses();
  const std::vector<uint32_t> draws = {Addr(sym::SceneGroup1Draw), Addr(sym::SceneGroup3Draw)};
  // Compares the last two calls, so calls recorded earlier don't matter. The group passed to both
  // drawers is the byte at offset 1 of the record.
  EXPECT_EQ(std::vector<uint32_t>(called.end() - 2, called.end()), draws);
  EXPECT_EQ(CallsOf(sym::SceneGroup1Draw)[0].r[0], 1u);
  EXPECT_EQ(CallsOf(sym::SceneGroup3Draw)[0].r[0], 1u);
}

TEST_F(SegmentBeamDrawTest, OnlyTheGroupsLiveBeamsAreDrawn) {
  cell_->params.extent_down = 40;
  Call(sym::SceneGroup1Draw, 0u);
  Call(sym::SceneGroup1Draw, 2u);  // no such group
  EXPECT_TRUE(sprites_.empty());
  beam_->live_count = 0;
  Draw();
  EXPECT_TRUE(sprites_.empty());
}

// Sets up a live long beam in group 0, with sprite set 1 and frame 1. Point i lies at (i, i + 40),
// so an x in a recorded call names the point it came from. Frame counter 3 isn't a multiple of 8,
// which keeps the ring out unless a test asks for it.
class LongBeamDrawTest : public BeamDrawTest {
 protected:
  LongBeamDrawTest() {
    const uint32_t t = Addr(sym::SceneGroup3HeadSprites);
    Poke<uint16_t>(t + 2 * 1, 7000);                              // end table
    Poke<uint16_t>(Addr(sym::SceneGroup3ChainSprites) + 2, 8000);  // point table
    Poke<uint16_t>(Addr(sym::SceneGroup3GlowSprites) + 2, 9000);   // overlay kinds
    for (uint32_t i = 0; i < 4; ++i) Poke<uint16_t>(Addr(sym::SceneGroup3GlowOffsets) + 2 * i, static_cast<uint16_t>(10 * i));
    beam_->head.sprite_set = 1;
    beam_->head.frame = 1;
    for (uint32_t i = 0; i < kGroup3Points; ++i) beam_->points[i].Set(static_cast<int32_t>(i) * kPx, static_cast<int32_t>(i + 40) * kPx);
    cell_ = Cell(beam_->head, beam_.address() + offsetof(SceneGroup3Element, live_count));
    SetWord(sym::StageFrameCounter, 3);
  }
  void Draw() { Call(sym::SceneGroup3Draw, 0u); }

  gp<SceneGroup3Element> beam_{Addr(sym::SceneGroup3Pool) + 2528 * 2 + 4};
  gp<HitShape> cell_{0};
};

TEST_F(LongBeamDrawTest, ASpritePairAtEveryEighthPointLookingFromTheOneBefore) {
  // One point per 2 units plus one gives 40 / 2 + 1 = 21 points. Each of the three pairs is a
  // sprite and its overlay, and the end adds three more sprites.
  cell_->params.extent_down = 40;  // 21 points: k = 0, 8, 16
  Draw();
  ASSERT_EQ(sprites_.size(), 3u * 2 + 3);
  const auto directions = CallsOf(sym::PointDirection);
  ASSERT_EQ(directions.size(), 3u);
  // From point k - 8 (point 0 for k = 0) toward point k + 8.
  const uint32_t from[] = {0, 0, 8}, to[] = {8, 16, 24};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(directions[i].r[0], static_cast<uint64_t>(to[i] * kPx));
    EXPECT_EQ(directions[i].r[2], static_cast<uint64_t>(from[i] * kPx));
  }
  EXPECT_EQ(sprites_[0].id, 8000u + 4);
  EXPECT_EQ(sprites_[0].layer, 152u);
  EXPECT_EQ(sprites_[1].id, 9000u + 10 + 4);
  EXPECT_EQ(Header(sprites_[1]), 0x02219000u);
  EXPECT_EQ(Colour(sprites_[1]), 0x000000FFu);
  // The end at point 21: its sprite, its glow and its core.
  EXPECT_EQ(sprites_[6].id, 7001u);
  EXPECT_EQ(sprites_[6].y, 61 * kPx);
  EXPECT_EQ(sprites_[6].layer, 154u);
  EXPECT_EQ(sprites_[7].id, 403u - 10);
  EXPECT_EQ(Colour(sprites_[7]), 0x00101080u);
  EXPECT_EQ(sprites_[8].id, 393u - 10);
  EXPECT_EQ(Header(sprites_[8]), 0x0221FF00u);
  EXPECT_TRUE(CallsOf(sym::SpawnRingEffect).empty());
}

// A length of 10 gives 6 points, one pair and an end at y 46. A length of 400 would give 201
// points and is capped at 192: 24 pairs, with the end at point 184, y 224. An end below the field
// also suppresses the ring, even when the frame counter is a multiple of 8.
TEST_F(LongBeamDrawTest, CountsEndsAndTheRing) {
  struct Row {
    const char* name;
    int32_t length;
    uint32_t frame_counter;
    int32_t lowest_point;  // points from here on lie below the field
    size_t pairs;
    int32_t end_y;  // 0: no end sprites
    bool ring;
  };
  const Row rows[] = {
      {"TenUnitsGiveOnePair", 10, 3, 1000, 1, 46, false},
      {"CappedAt192EndsAtPoint184", 400, 3, 1000, 24, 224, false},
      {"PointsBelowTheFieldAreSkipped", 40, 3, 10, 2, 0, false},
      {"EndBelowTheFieldDrawsNoEnd", 40, 16, 21, 3, 0, false},
      {"EveryEighthFrameARing", 40, 16, 1000, 3, 61, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sprites_.clear();
    ClearCalls();
    for (uint32_t i = 0; i < kGroup3Points; ++i) {
      // One fixed-point step beyond 336 units, so these points lie just past the field's lower
      // limit. x is unchanged.
      const int32_t y = static_cast<int32_t>(i) >= row.lowest_point ? 0x1500001 : static_cast<int32_t>(i + 40) * kPx;
      beam_->points[i].Set(static_cast<int32_t>(i) * kPx, y);
    }
    cell_->params.extent_down = row.length;
    SetWord(sym::StageFrameCounter, row.frame_counter);
    Draw();
    const size_t ends = row.end_y != 0 ? 3 : 0;
    ASSERT_EQ(sprites_.size(), 2 * row.pairs + ends);
    if (ends != 0) {
      EXPECT_EQ(sprites_[2 * row.pairs].y, row.end_y * kPx);
    }
    EXPECT_EQ(CallsOf(sym::SpawnRingEffect).size(), row.ring ? 1u : 0u);
  }
}


// ---- Composite one's phase starter --------------------------------------------

class CompositeOnePhaseStartTest : public ModuleTest {
 protected:
  CompositeOnePhaseStartTest() : ModuleTest(kSelaNormalBuild) {
    // Hands out memory_ as it is at the time of the call, so a test can make the allocation fail
    // by setting it to 0. The size asked for is 60 bytes, which the 64 allocated here cover.
    RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r5, 60u);
      ctx.r3 = memory_;
    });
    RegisterRoutine(ThisImage(), sym::SetTaskRoutine5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::KillTask5);
    owner_->work_address = work_;
    // A nonzero start value, so both the clearing on success and the untouched word on failure can
    // be seen.
    owner_->script_running = 7;
  }
  uint32_t Start() { return Call<uint32_t>(sym::StartCompositeBEndPhase, owner_.address(), 0x5000u, 9u); }
  uint32_t Work(uint32_t offset) { return Peek<uint32_t>(work_ + offset); }

  uint32_t memory_ = Alloc(64);
  uint32_t work_ = Alloc(10240);
  gp<ObjectRecord> owner_{Alloc(sizeof(ObjectRecord))};
};

// The mode is at work offset 28 and the counter at 16. Mode 2 brings the counter from 5 to 1,
// stores route 1 and switches to the alternative routine; modes 0 and 1 leave the counter alone,
// even at -4, and store route 0.
TEST_F(CompositeOnePhaseStartTest, ModeTwoAlwaysTakesTheSecondMainRoutine) {
  struct Row {
    uint32_t mode;
    int32_t counter, counter_after;
    CodeSymbol routine;
    uint32_t route;
  };
  const Row rows[] = {{2, 5, 1, sym::CompositeBEndPhaseAlt, 1},
                      {0, 0, 0, sym::CompositeBEndPhase, 0},
                      {1, -4, -4, sym::CompositeBEndPhase, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    ClearCalls();
    Poke<uint32_t>(work_ + 28, row.mode);
    Poke<uint32_t>(work_ + 16, static_cast<uint32_t>(row.counter));
    // Filled with a value that is no route, so a stored 0 can be told from a word that was never
    // written.
    Poke<uint32_t>(memory_ + 56, 0xAAAA);
    EXPECT_EQ(Start(), 1u);
    EXPECT_EQ(Peek<uint32_t>(memory_ + 56), row.route);
    EXPECT_EQ(static_cast<int32_t>(Work(16)), row.counter_after);
    EXPECT_EQ(Work(20), 256u);
    EXPECT_EQ(owner_->script_running.get(), 0u);
    EXPECT_EQ(WordAt(sym::EnemyDefeatWordB), 1u);
    const auto switched = CallsOf(sym::SetTaskRoutine5);
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0].r[2], Addr(row.routine));
  }
}

// Without task memory the starter writes nothing, doesn't switch and ends
// its task.
TEST_F(CompositeOnePhaseStartTest, WithoutTaskMemoryItEndsItsTaskWithoutSwitching) {
  memory_ = 0;
  // A successful start writes 256 here, so a 3 afterwards shows that the starter gave up before
  // touching the work area.
  Poke<uint32_t>(work_ + 20, 3);
  EXPECT_EQ(Start(), 0u);
  EXPECT_TRUE(CallsOf(sym::SetTaskRoutine5).empty());
  const auto killed = CallsOf(sym::KillTask5);
  ASSERT_EQ(killed.size(), 1u);
  // The second and third arguments of the start call identify the task to end, and they are passed
  // on unchanged.
  EXPECT_EQ(killed[0].r[0], 0x5000u);
  EXPECT_EQ(killed[0].r[1], 9u);
  EXPECT_EQ(Work(20), 3u);
  EXPECT_EQ(owner_->script_running.get(), 7u);
}

// ---- A row per library -------------------------------------------------------

class BeamPoolBuildTest : public LongBeamHitTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() can be used this early because gtest sets the parameter before it constructs the
  // fixture.
  BeamPoolBuildTest() : LongBeamHitTest(*GetParam()) {}
};

TEST_P(BeamPoolBuildTest, EachLibraryCarriesItsFormOfTheBeamPools) {
  const std::string library = GetParam()->library;
  const bool ambrel = library.find("ambrel") != std::string::npos;
  const bool common = library == "orvane_sela_normal";
  // Every library has an update, draws and a clip beam hit of its own form;
  // ambrel keeps the common long beam hit with its own near reach.
  for (CodeSymbol symbol : {sym::SceneGroup1Update, sym::SceneGroup1Draw, sym::SceneGroup3Draw, sym::SceneGroup4Hit}) {
    EXPECT_NE(ThisImage().RoutineOf(symbol), nullptr);
  }
  EXPECT_NE(ThisImage().RoutineOf(sym::SceneGroup3Hit), nullptr);
  EXPECT_EQ(ThisImage().RoutineOf(sym::BeamGroupDraw) != nullptr, common);
  // The near reach is checked for the common library and for ambrel. For the others the test ends
  // with the routine lookups above.
  if (!common && !ambrel) return;

  // A cut 0x580000 and one 0x5A0000 below the origin.
  const int32_t reach = ambrel ? 0x580000 : 0xA00000;
  // The second cut is 2 units further because the beam's points lie 2 units apart, so it is the
  // very next point. For ambrel the cuts are at y 108 and 110, points 44 and 45; for the common
  // build they are at 180 and 182, points 80 and 81.
  for (const int32_t below : {reach, reach + 2 * kPx}) {
    awards_.clear();
    // Restored for each round: the first hit shortens the beam to its own cut, and the second cut,
    // 2 units further down, would then be out of reach.
    params_->chain_length = 200 * kPx;
    const uint32_t top = static_cast<uint32_t>((20 * kPx + below) >> 16);
    Box(20, 40, top, top + 10);
    ASSERT_EQ(Hit(), 1u);
    ASSERT_EQ(awards_.size(), 1u);
    EXPECT_EQ(awards_[0].y, 20 * kPx + below);
    EXPECT_EQ(awards_[0].near, below == reach ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, BeamPoolBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
