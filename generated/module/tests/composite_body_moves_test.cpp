#include "generated/module/composites/composite_bodies.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// One whole unit of a position in 16.16 fixed point; speeds are plain integers that get multiplied
// by a sine table value.
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kPlayer = 1;

// A small sine table that tells the angles apart: sin(a) = 1000 + a.
int32_t SineOf(uint32_t a) { return 1000 + static_cast<int32_t>(a & 511); }
// A quarter turn ahead in a circle of 512 steps, wrapping like the sine: CosOf(0) is 1128 and
// CosOf(400) is 1000 + (528 & 511) = 1016. These are not real cosines, so expected values must
// come from these two functions and not from geometry.
int32_t CosOf(uint32_t a) { return SineOf(a + 128); }

// A body object with a task manager of the landed task system, a game
// block with player 1's shift and offset, the image's lists pointing at
// unused entries, and doubles at the direction routine (returns `aim_`),
// the tally (logs its words) and the wobble and spin starters.
class CompositeBodyTest : public ModuleTest {
 protected:
  // The order matters here: A() follows the owner's work address, so that is set before any body
  // word is written, and the manager's address must exist before it is stored in the body. The
  // area has the size of body B because both views are used on it.
  explicit CompositeBodyTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, static_cast<uint32_t>(SineOf(i)), i);
    game_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, game_);
    owner_ = gp<ObjectRecord>(Addr(sym::ObjectTable));
    manager_ = gp<TaskManager>(Call<uint32_t>(sym::InitTaskManager, owner_.address(), 0u));
    owner_->work_address = Alloc(sizeof(CompositeBodyB));
    A().player = kPlayer;
    A().sub_manager = manager_.address();
    // Spin and frame lists name entry 16 (A) / 42 (B) unless a test says
    // otherwise; frame counts large, periods long.
    for (uint32_t k = 0; k < kBodySpinListLength; ++k) {
      // Every list element names the same entry, so one update visits that entry
      // kBodySpinListLength times unless a test rewrites the list.
      SetWord(sym::BodyASpinList, 16, k);
      SetWord(sym::BodyBSpinList, 42, k);
    }
    for (uint32_t k = 0; k < kBodyBFrameTriples; ++k) SetTriple(sym::BodyBFrameList, k, 41, 100, 1000);
    for (uint32_t k = 0; k < kBodyAFrameTriples; ++k) SetTriple(sym::BodyAFrameList, k, 15, 100, 1000);
    // Logs the target and the body's position as the routine received them, and answers with
    // whatever aim_ holds at the time of the call, so a test can change the answer between frames.
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6)});
      ctx.r3 = aim_;
    });
    RegisterRoutine(ThisImage(), sym::TallyKillCounters, [this](PPCContext& ctx, uint8_t*) {
      tallies_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                          static_cast<uint32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)});
    });
    // The doubles only report success, so a started task keeps its starter as its routine and
    // Started can recognise it.
    for (CodeSymbol s : {sym::StartSpinRampA, sym::StartSpinRampB, sym::StartPartWobbleA})
      RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1; });
  }

  // Body B's words overlap body A's: a body B test starts with this.
  void AsBodyB() {
    // The constructor wrote the player and manager through body A's layout, so both are written
    // again at body B's offsets, and the push is cleared so that no leftover word moves the body.
    B().player = kPlayer;
    B().push_speed = 0;
    B().sub_manager = manager_.address();
  }
  // Body B, at the origin heading 0 at speed 12, installs a move-to
  // (0, target_y) on timing entry 0: a step of 2 every frame.
  void MoveBodyBFromOrigin(int32_t target_y) {
    AsBodyB();
    // A timing entry is a pair of words, the wait between speed changes and the size of a change;
    // here no wait and steps of 2.
    SetWord(sym::BodyBMoveTimings, 0, 0);
    SetWord(sym::BodyBMoveTimings, 2, 1);
    B().x = 0;
    B().y = 0;
    B().speed = 12;
    B().heading = 0;
    Install(sym::StartMainTaskMoveToBodyB, {0, 0, target_y});
  }
  // Both accessors look up the work address on each call and return the same memory, so a write
  // through one view can change a field of the other.
  CompositeBodyA& A() { return *gp<CompositeBodyA>(owner_->work_address.get()); }
  CompositeBodyB& B() { return *gp<CompositeBodyB>(owner_->work_address.get()); }
  uint32_t Area() { return owner_->work_address.get(); }
  MainTaskRecord& Record() { return manager_->main; }
  uint32_t RecordAddress() { return manager_.address() + offsetof(TaskManager, main); }
  // The record's block as words.
  gp<be<int32_t>> Block() {
    // The address is filled in when a set-up obtains its task memory, so this is meaningful only
    // after a set-up has run successfully.
    return gp<be<int32_t>>(Record().memory.address.get());
  }
  // Element k takes words 3k to 3k + 2, in the order entry, frame count, period.
  void SetTriple(DataSymbol list, uint32_t k, uint32_t entry, uint32_t count, uint32_t period) {
    SetWord(list, entry, 3 * k);
    SetWord(list, count, 3 * k + 1);
    SetWord(list, period, 3 * k + 2);
  }
  void SetShift(int32_t d) { GameBlock(game_).layer_step(kPlayer) = d; }
  void SetOffset(int32_t d) { GameBlock(game_).layer_x_offset(kPlayer) = d; }
  // The pool-20 tasks started at `starter`.
  size_t Started(CodeSymbol starter) {
    // A slot counts as live while its state is nonzero, so clearing the states, as the spin target
    // test does, empties the count.
    size_t n = 0;
    for (const TaskRecord& r : manager_->pool20) n += r.state.get() != 0 && r.routine.get() == Addr(starter);
    return n;
  }
  // Parameter n goes to the word at 4n of a new block. This only prepares the record with the
  // starter as its routine; nothing executes until Run.
  void Install(CodeSymbol starter, std::vector<int32_t> parameters = {}) {
    const uint32_t p = Alloc(kTaskParameterSize);
    for (size_t n = 0; n < parameters.size(); ++n) Poke<int32_t>(p + 4 * static_cast<uint32_t>(n), parameters[n]);
    Call(sym::InitMainTaskRecord, manager_, Addr(starter), p);
  }
  // Runs the record's routine once, as the task runner does.
  void Run() {
    // The routine address is read before the call, so a hand-over made during this run takes
    // effect in the next Run. Tests rely on that to see the set-up and the first frame separately.
    GuestContext c = Guest();
    c.Call<uint32_t>(Record().routine.get(), owner_.address(), manager_, RecordAddress(),
                     RecordAddress() + offsetof(MainTaskRecord, parameters));
  }
  void FillTaskMemory() {
    // Takes each unit under its own descriptor and never gives it back, so a later set-up finds no
    // memory.
    for (uint32_t n = 0; n < kTaskMemoryUnits; ++n)
      Call<uint32_t>(sym::AllocTaskMemoryUnits, Alloc(sizeof(TaskMemoryDescriptor)), 0u);
  }

  // The direction routine's arguments in register order: target first, then the body's position.
  struct Aim {
    int32_t tx, ty, x, y;
  };
  struct Tally {
    uint32_t i, r4, r5, r6;
  };
  uint32_t game_ = 0;
  gp<ObjectRecord> owner_;
  gp<TaskManager> manager_;
  uint32_t aim_ = 64;
  std::vector<Aim> aims_;
  std::vector<Tally> tallies_;
};

// ---- the frame update ------------------------------------------------------

TEST_F(CompositeBodyTest, StepAMovesAlongTheHeadingAndAPushDiesAwayByTwo) {
  struct Row {
    int32_t push;
    std::vector<int32_t> moves;  // the push moves of the frames that follow
  };
  // The push is used at full strength first, then lowered by 2 with a floor of zero: 4 moves by 4,
  // 2, 0, while 1 goes to 0 and not to -1. A negative push acts for one frame and is cleared by
  // the same floor, so -3 moves by -3 and then 0.
  for (const Row& row : {Row{1, {1, 0}}, Row{2, {2, 0}}, Row{4, {4, 2, 0}}, Row{-3, {-3, 0}}}) {
    SCOPED_TRACE(row.push);
    A().push_speed = row.push;
    A().push_heading = 0;
    A().lifted = 1;  // keeps the tally out of the way
    for (int32_t move : row.moves) {
      A().x = 0;
      A().y = 0;
      A().speed = 2;
      A().heading = 128;
      EXPECT_EQ(Call<uint32_t>(sym::StepCompositeBodyA, Area()), 1u);
      // The body's own speed and the push add up along separate headings. With push 4 the first x
      // is 2 * 1128 + 4 * 1000 = 6256.
      EXPECT_EQ(A().x.get(), 2 * SineOf(128) + move * SineOf(0));
      EXPECT_EQ(A().y.get(), 2 * CosOf(128) + move * CosOf(0));
    }
    EXPECT_EQ(A().push_speed.get(), 0);
  }
}

TEST_F(CompositeBodyTest, OnTheGroundBodyARidesTheTallyAndSpinsLiftedItTakesTheShiftOnly) {
  // The shift is set for both halves of the test, but x stays at 10 units on the ground, where the
  // tally double changes nothing; only the lifted body is moved by the update itself, to 15 units.
  SetShift(5 * kUnit);
  A().x = 10 * kUnit;
  A().speed = 0;
  A().heading = 200;
  A().spin_speed = 3;
  A().entries[16].frame = 510;
  Call(sym::UpdateCompositeBodyA, Area());
  ASSERT_EQ(tallies_.size(), 1u);
  EXPECT_EQ(tallies_[0].i, static_cast<uint32_t>(kPlayer));
  EXPECT_EQ(tallies_[0].r4, Area() + 8);
  EXPECT_EQ(tallies_[0].r5, Area() + 8);
  EXPECT_EQ(tallies_[0].r6, Area() + 12);
  EXPECT_EQ(A().x.get(), 10 * kUnit);
  // Each list element names entry 16, so the spin speed of 3 is added once per element, with the
  // sum wrapped at 512.
  EXPECT_EQ(A().entries[16].frame.get(), (510 + 3 * kBodySpinListLength) % 512);

  A().lifted = 1;
  A().entries[16].frame = 7;
  // 99 is not a target the update would compute for speed 0, so finding it unchanged shows that a
  // lifted body skips the spin target as well as the spins.
  A().spin_target = 99;
  Call(sym::UpdateCompositeBodyA, Area());
  EXPECT_EQ(tallies_.size(), 1u);
  EXPECT_EQ(A().x.get(), 15 * kUnit);
  EXPECT_EQ(A().entries[16].frame.get(), 7);
  EXPECT_EQ(A().spin_target.get(), 99);
}

TEST_F(CompositeBodyTest, TheTrailScrollsWithThePlayerAndTakesTheNewestPoint) {
  AsBodyB();
  // Distinct values per point show where each one ends up. Point 5 must receive old point 4 with
  // the shift added to x, so (104, 1004); the old last point drops out.
  for (uint32_t k = 0; k < BodyTrail::kPoints; ++k) {
    B().trail.point[k].x = static_cast<int32_t>(k);
    B().trail.point[k].y = static_cast<int32_t>(1000 + k);
  }
  SetShift(100);
  B().x = 50000;
  B().y = 60000;
  Call(sym::UpdateCompositeBodyB, Area());
  // The body is shifted before its position enters the trail: 50000 + 100. The shift applies to x
  // alone, so y stays 60000.
  EXPECT_EQ(B().trail.point[0].x.get(), 50100);
  EXPECT_EQ(B().trail.point[0].y.get(), 60000);
  for (uint32_t k = 1; k < BodyTrail::kPoints; ++k) {
    EXPECT_EQ(B().trail.point[k].x.get(), static_cast<int32_t>(k - 1 + 100)) << k;
    EXPECT_EQ(B().trail.point[k].y.get(), static_cast<int32_t>(1000 + k - 1)) << k;
  }
}

TEST_F(CompositeBodyTest, HistoryAgesAndTheListedGroupsSwing) {
  struct Row {
    bool body_b;
    uint32_t group;
    int32_t dx, dy;  // from angle 0 + 8
  };
  // The swing angle advances by 8 before it is used, so a group that starts at 0 is placed from
  // angle 8, where s is 1008 and c is 1136.
  const int32_t s = SineOf(8), c = CosOf(8);
  // The divisions follow the multiplications, as in 46 * 1008 / 4 = 11592 for group 13 of body A.
  // Rows with two zeros are groups that do not swing; their history must still age.
  std::vector<Row> rows = {
      Row{false, 0, 0, 48 * c},      Row{false, 9, 0, 44 * c},       Row{false, 10, 0, 52 * c},
      Row{false, 11, 11 * s, 22 * c}, Row{false, 12, -11 * s, 22 * c}, Row{false, 13, -(46 * s / 4), 23 * c},
      Row{false, 14, 46 * s / 4, 23 * c}, Row{false, 15, 0, 0},      Row{false, 1, 0, 0},
      Row{true, 8, 14 * s, 56 * c},  Row{true, 9, -14 * s, 56 * c},  Row{true, 10, 56 * s / 6, 28 * c},
      Row{true, 11, -(56 * s / 6), 28 * c}, Row{true, 12, 0, 48 * c}, Row{true, 13, 0, 48 * c},
      Row{true, 14, 12 * s, 24 * c}, Row{true, 15, -12 * s, 24 * c},  Row{true, 16, 0, 64 * c},
      Row{true, 17, 0, 56 * c},      Row{true, 18, 0, 56 * c},        Row{true, 19, 14 * s, 28 * c},
      Row{true, 20, -14 * s, 28 * c}, Row{true, 21, 0, 48 * c},       Row{true, 36, 0, 0},
      Row{true, 7, 0, 0}};
  // The side pairs 22 to 31 swing out and back alike; 32 to 35 only along.
  for (uint32_t g = 22; g <= 31; ++g) rows.push_back(Row{true, g, (g % 2 == 0 ? 24 : -24) * s, 48 * c});
  for (uint32_t g = 32; g <= 35; ++g) rows.push_back(Row{true, g, 0, 48 * c});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.group);
    PartHistory& h = row.body_b ? B().groups[row.group] : A().groups[row.group];
    // Numbering the frames by offset_x makes the ageing visible: after one update frame f holds f
    // - 1, and frame 0 holds the new placement.
    for (uint32_t f = 0; f < PartHistory::kFrames; ++f) h.frame[f].offset_x = static_cast<int32_t>(f);
    h.frame[0].swing = 0;
    h.frame[0].offset_y = 0;
    A().lifted = 1;
    Call(row.body_b ? sym::UpdateCompositeBodyB : sym::UpdateCompositeBodyA, Area());
    EXPECT_EQ(h.frame[0].offset_x.get(), row.dx);
    EXPECT_EQ(h.frame[0].offset_y.get(), row.dy);
    // A group that does not swing keeps its angle at 0 as well as its offsets.
    EXPECT_EQ(h.frame[0].swing.get(), row.dx == 0 && row.dy == 0 ? 0 : 8);
    for (uint32_t f = 2; f < PartHistory::kFrames; ++f) EXPECT_EQ(h.frame[f].offset_x.get(), static_cast<int32_t>(f - 1));
    EXPECT_EQ(h.frame[1].offset_x.get(), 0);
  }
}

TEST_F(CompositeBodyTest, TheSpinTargetIsHalfTheSpeedSignedByTheWholeHeading) {
  struct Row {
    int32_t speed, heading, target;
  };
  // Halving drops the fraction toward zero, so -7 gives -3 or 3. Headings 200 and 383 keep the
  // sign of the speed, while 100 and 400 reverse it. 641 is 129 plus a full turn and is reversed
  // like 400, because the heading is not reduced to one turn first.
  for (const Row row : {Row{10, 200, 5}, Row{10, 100, -5}, Row{10, 400, -5}, Row{-7, 200, -3}, Row{-7, 100, 3},
                        Row{10, 129 + 512, -5}, Row{10, 383, 5}}) {
    SCOPED_TRACE(row.heading);
    A().speed = row.speed;
    A().heading = row.heading;
    // 77 matches none of the expected targets, so the first update is bound to see a change and
    // start a ramp.
    A().spin_target = 77;
    const size_t before = Started(sym::StartSpinRampA);
    Call(sym::UpdateCompositeBodyA, Area());
    EXPECT_EQ(A().spin_target.get(), row.target);
    EXPECT_EQ(Started(sym::StartSpinRampA), before + 1);
    // The same target again starts nothing; a restart word starts anew.
    Call(sym::UpdateCompositeBodyA, Area());
    EXPECT_EQ(Started(sym::StartSpinRampA), before + 1);
    A().spin_restart = 1;
    Call(sym::UpdateCompositeBodyA, Area());
    EXPECT_EQ(A().spin_restart.get(), 0);
    EXPECT_EQ(Started(sym::StartSpinRampA), before + 2);
    // Frees the slots used by this row, so the pool does not fill up as the rows go on.
    for (TaskRecord& r : manager_->pool20) r.state = 0;
  }
}

TEST_F(CompositeBodyTest, SpinsWrapBothWaysAndHeldOrOutOfRangeEntriesAreSkipped) {
  AsBodyB();
  struct Row {
    int32_t speed, from, to;
  };
  // Only element 0 still names entry 42, so each update advances it exactly once; the other
  // elements must be skipped rather than written past the end.
  for (uint32_t k = 1; k < kBodySpinListLength; ++k) SetWord(sym::BodyBSpinList, 43 + k, k);  // past the area
  // 510 + 3 = 513 wraps to 1 and 1 - 3 = -2 wraps to 510. With a negative speed only the lower end
  // is tested, so 600 becomes 597 and is not brought below 512.
  for (const Row row : {Row{3, 510, 1}, Row{-3, 1, 510}, Row{0, 5, 5}, Row{-3, 600, 597}}) {
    SCOPED_TRACE(row.from);
    B().spin_speed = row.speed;
    B().entries[42].frame = row.from;
    B().entries[42].hold = 0;
    Call(sym::UpdateCompositeBodyB, Area());
    EXPECT_EQ(B().entries[42].frame.get(), row.to);
    // A held entry keeps its frame through a further update although the spin speed is still set.
    B().entries[42].hold = 1;
    Call(sym::UpdateCompositeBodyB, Area());
    EXPECT_EQ(B().entries[42].frame.get(), row.to);
  }
}

TEST_F(CompositeBodyTest, FramesAdvanceAfterTheirPeriodAndWrapAtTheCount) {
  struct Row {
    uint32_t count, period;
    std::vector<int32_t> frames;  // after each update
  };
  // A frame lasts one update more than its period: with period 2 it changes on the first update
  // and then every third, giving 1, 1, 1, 2, 2, 2. Count 3 wraps 2 back to 0, and count 1 never
  // leaves 0.
  for (const Row& row : {Row{1, 0, {0, 0, 0}}, Row{3, 0, {1, 2, 0, 1}}, Row{4, 2, {1, 1, 1, 2, 2, 2}}}) {
    SCOPED_TRACE(row.count * 100 + row.period);
    SetTriple(sym::BodyAFrameList, 0, 3, row.count, row.period);
    SetTriple(sym::BodyAFrameList, 1, 17, 2, 0);  // past the entry area: skipped
    A().entries[3].frame = 0;
    // With no time left the first update advances at once; a leftover count would delay the whole
    // sequence.
    A().entries[3].left = 0;
    A().lifted = 1;
    for (int32_t f : row.frames) {
      Call(sym::UpdateCompositeBodyA, Area());
      EXPECT_EQ(A().entries[3].frame.get(), f);
    }
    // The update copies the period from the list into the entry.
    EXPECT_EQ(A().entries[3].period.get(), static_cast<int32_t>(row.period));
  }
}

TEST_F(CompositeBodyTest, BodyBLinksFramesThroughItsTablesWithinTheirExtents) {
  AsBodyB();
  // Each table has its own hundred, so the result names both the table and the index read: 103 is
  // word 3 of L1 and 229 is word 29 of L2.
  for (uint32_t n = 0; n < kBodyBLinkL2Words; ++n) SetWord(sym::BodyBLinkL2, 200 + n, n);
  for (uint32_t n = 0; n < kBodyBLinkL1Words; ++n) {
    SetWord(sym::BodyBLinkL1, 100 + n, n);
    SetWord(sym::BodyBLinkL3, 300 + n, n);
    SetWord(sym::BodyBLinkL4, 400 + n, n);
  }
  PartFrameEntryB* e = B().entries;
  e[16].frame = 3;
  e[17].frame = 14;  // past L1: entry 13 keeps its frame
  // The meaning of hold differs between entries: 12 takes its linked frame with hold 0 and keeps
  // its own with hold 1, while 29 and 1 take theirs with hold 2, and 30 with hold 0 stays as it
  // is.
  e[12].hold = 0;
  e[13].frame = -1;
  e[18].frame = 29;
  e[19].frame = 0;
  e[1].hold = 1;
  e[29].hold = 2;
  e[30].hold = 0;
  e[31].frame = 5;
  e[32].frame = 6;
  Call(sym::UpdateCompositeBodyB, Area());
  EXPECT_EQ(e[12].frame.get(), 103);
  EXPECT_EQ(e[13].frame.get(), -1);
  EXPECT_EQ(e[14].frame.get(), 229);
  EXPECT_EQ(e[15].frame.get(), 200);
  EXPECT_EQ(e[29].frame.get(), 305);
  EXPECT_EQ(e[30].frame.get(), 0);
  e[1].hold = 2;
  e[3].frame = 13;
  e[12].hold = 1;
  e[12].frame = 0;
  Call(sym::UpdateCompositeBodyB, Area());
  // 13 is inside the four-hundred table, so entry 1 gets 400 + 13 from the frame of entry 3.
  EXPECT_EQ(e[1].frame.get(), 413);
  EXPECT_EQ(e[12].frame.get(), 0);
}

TEST_F(CompositeBodyTest, BodyBOffsetReturnsAndSnapsOnlyStrictlyInsideOneUnit) {
  AsBodyB();
  struct Row {
    int32_t x, y;
    bool snaps;
  };
  aim_ = 256;  // straight back along -y
  // The offset must be closer than one unit: 0x10000 on either side stays, while -0xFFFF snaps to
  // zero.
  for (const Row row : {Row{0x8000, 0x8100, true}, Row{kUnit, 0, false},
                        Row{-kUnit, 0, false}, Row{-0xFFFF, 0x7FFF - 8 * CosOf(256), true}}) {
    SCOPED_TRACE(row.x);
    B().offset_moving = 1;
    B().push_speed = 0;
    // The update moves the offset back at speed 8 before testing it, so that step is taken off
    // beforehand. Here it is 8 * 1256 = 10048 in x, and the offset tested is then exactly row.x.
    B().offset_x = row.x - 8 * SineOf(256);
    B().offset_y = row.y - 8 * CosOf(256);
    Call(sym::UpdateCompositeBodyB, Area());
    EXPECT_EQ(B().return_heading.get(), 256);
    EXPECT_EQ(B().offset_moving.get(), row.snaps ? 0 : 1);
    EXPECT_EQ(B().offset_x.get(), row.snaps ? 0 : row.x);
  }
}

TEST_F(CompositeBodyTest, StepBTakesThePlayerPairOffAndDriftsTheOffset) {
  AsBodyB();
  // The copy holds an x and y pair per player, so player 1's pair is words 2 and 3.
  SetWord(sym::LayerPositionCopy, 7, 2 * kPlayer);
  SetWord(sym::LayerPositionCopy, 9, 2 * kPlayer + 1);
  B().x = 1000;
  B().y = 2000;
  B().speed = 0;
  B().drift_speed = 2;
  B().drift_heading = 3;
  EXPECT_EQ(Call<uint32_t>(sym::StepCompositeBodyB, Area()), 1u);
  EXPECT_EQ(B().x.get(), 993);
  EXPECT_EQ(B().y.get(), 1991);
  // The drift moves the offset and not the position. Unlike body A's push it does not fade, so the
  // speed is still 2 after the step.
  EXPECT_EQ(B().offset_x.get(), 2 * SineOf(3));
  EXPECT_EQ(B().offset_y.get(), 2 * CosOf(3));
  EXPECT_EQ(B().drift_speed.get(), 2);
}

// ---- body A's moves ----------------------------------------------------------

TEST_F(CompositeBodyTest, ASeekCloseByTurnsAtOnceOnTheSideOfItsTarget) {
  struct Row {
    int32_t target_x;
    int32_t heading, step;
  };
  // The side is decided at x = 120 units: exactly there the turn starts at 288 with steps of +3,
  // and one fraction less gives 224 and -3. The body already stands on its target, so the approach
  // ends in its first frame.
  for (const Row row : {Row{0x00780000, 288, 3}, Row{0x00780000 - 1, 224, -3}}) {
    SCOPED_TRACE(row.heading);
    A().x = row.target_x;
    A().y = 50 * kUnit;
    A().speed = 9;
    Install(sym::StartMainTaskSeekBodyA, {row.target_x, 50 * kUnit});
    Run();
    EXPECT_EQ(A().speed.get(), 0);
    EXPECT_EQ(Record().routine.get(), Addr(sym::MainTaskSeekBodyA));
    Run();
    EXPECT_EQ(Block()[0].get(), 1);
    EXPECT_EQ(A().heading.get(), row.heading);
    EXPECT_EQ(Block()[10].get(), row.step);
    EXPECT_EQ(A().lifted.get(), 1);
  }
}

// Far from its target the seek's speed is the whole number of units the
// distance estimate leaves (the larger difference plus half the smaller),
// and the lift grows by the speed the frame began with.
TEST_F(CompositeBodyTest, TheSeekApproachesAtTheDistanceLeftAndLiftsByTheSpeedItHad) {
  // For the remaining 28 by 40 units this gives 40 + 14 = 54, which becomes the speed.
  const auto estimate = [](int32_t dx, int32_t dy) {
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
  };
  SetOffset(2 * kUnit);
  A().x = 0;
  A().y = 0;
  A().speed = 5;
  A().lift = 0;
  A().lifted = 1;
  aim_ = 100;
  Install(sym::StartMainTaskSeekBodyA, {30 * kUnit, 40 * kUnit});
  Run();
  EXPECT_EQ(A().speed.get(), 0);
  EXPECT_EQ(A().heading.get(), 100);
  ASSERT_FALSE(aims_.empty());
  EXPECT_EQ(aims_.back().tx, 28 * kUnit);  // the player's offset taken off
  EXPECT_EQ(aims_.back().ty, 40 * kUnit);
  EXPECT_EQ(Block()[12].get(), -1);  // left of the middle
  // The first approach frame starts at rest: 40 + 28 / 2 units to go.
  aim_ = 120;
  Run();
  EXPECT_EQ(Block()[0].get(), 0);
  EXPECT_EQ(A().x.get(), 0);
  EXPECT_EQ(A().speed.get(), 54);
  EXPECT_EQ(A().lift.get(), 0);
  EXPECT_EQ(A().heading.get(), 120);
  // The next one moves at 54 first, then takes the new estimate.
  Run();
  // The lift gains 2048 per unit of speed, using the 54 left by the previous frame and not the
  // speed computed in this one.
  EXPECT_EQ(A().lift.get(), 54 * 2048);
  EXPECT_EQ(A().speed.get(), estimate(28 * kUnit - A().x.get(), 40 * kUnit - A().y.get()) >> 16);
  // One step at 54 along heading 120 leaves an estimate of about 52 units, so a speed still at 54
  // would mean the distance was measured before the move.
  EXPECT_NE(A().speed.get(), 54);
}

TEST_F(CompositeBodyTest, TheSeekTurns48TimesOver96FramesThenHopsAndRests) {
  A().x = 120 * kUnit;
  A().y = 50 * kUnit;
  A().lift = 5 * kUnit;
  A().lifted = 1;
  Install(sym::StartMainTaskSeekBodyA, {120 * kUnit, 50 * kUnit});
  Run();
  Run();  // the approach ends at once
  int frames = 0;
  // Block word 0 is the phase of the seek. The frame limit ends the loop if the phase never
  // changes, and the count below then fails.
  while (Block()[0].get() == 1 && frames < 200) {
    Run();
    ++frames;
  }
  EXPECT_EQ(frames, 96);
  EXPECT_EQ(Block()[9].get(), 48);
  // Two frames per turn make 48 turns of 3, so the heading gains 144 and is not wrapped at 512
  // along the way.
  EXPECT_EQ(A().heading.get(), 288 + 144);
  EXPECT_EQ(A().speed.get(), 48);
  EXPECT_EQ(A().lift.get(), 0);
  EXPECT_EQ(A().hopped.get(), 1);
  EXPECT_EQ(Block()[1].get(), -0x20000);
  // The hop: y moves by +2.0 first, 0x1555 less each frame; it ends in the
  // first frame whose velocity reaches 4.0.
  A().heading = 0;
  // With no speed of its own the body moves in y by the hop alone, so each difference below is
  // exactly the hop velocity.
  A().speed = 0;
  std::vector<int32_t> moves;
  int32_t velocity = -0x20000;
  int hop_frames = 0;
  while (Record().routine.get() == Addr(sym::MainTaskSeekBodyA) && hop_frames < 200) {
    const int32_t y = A().y.get();
    Run();
    EXPECT_EQ(y - A().y.get(), velocity);
    velocity += 0x1555;
    ++hop_frames;
  }
  // Rounds 0x60000 / 0x1555 up. After 72 frames the velocity is 262120, just short of 4.0
  // (262144), so a 73rd frame is needed.
  EXPECT_EQ(hop_frames, (0x40000 + 0x20000 + 0x1554) / 0x1555);
  EXPECT_EQ(A().lifted.get(), 0);
  EXPECT_EQ(Started(sym::StartPartWobbleA), 1u);
  EXPECT_EQ(Record().routine.get(), Addr(sym::StartMainTaskRestBodyA));
  Run();
  EXPECT_EQ(Record().routine.get(), Addr(sym::MainTaskRestBodyA));
}

TEST_F(CompositeBodyTest, ADashClampsItsTimingAndStopsHalfWay) {
  struct Row {
    int32_t index;
    uint32_t entry;
  };
  for (uint32_t k = 0; k < 16; ++k) {
    SetWord(sym::BodyADashTimings, 10 + k, 2 * k);
    SetWord(sym::BodyADashTimings, 50 + k, 2 * k + 1);
  }
  // The index is clamped to the sixteen entries: -5 uses entry 0 and 20 uses entry 15.
  for (const Row row : {Row{-5, 0}, Row{20, 15}, Row{7, 7}}) {
    SCOPED_TRACE(row.index);
    // Setting the seed again for each row makes every set-up draw the same number.
    SetWord(sym::RandomSeed, 1);
    A().x = 0;
    A().y = 0;
    Install(sym::StartMainTaskDashBodyA, {row.index, 0, 100 * kUnit});
    Run();
    EXPECT_EQ(Block()[6].get(), static_cast<int32_t>(10 + row.entry));
    EXPECT_EQ(Block()[7].get(), static_cast<int32_t>(10 + row.entry));
    EXPECT_EQ(Block()[8].get(), static_cast<int32_t>(50 + row.entry));
    // Half of the first distance, here 100 units along y.
    EXPECT_EQ(Block()[11].get(), 50 * kUnit);
    const uint32_t seed = 1u * 1103515245u + 12345u;
    // The speed is 16 plus a draw from 0 to 8. Seed 1 becomes 1103527590, whose upper half 16838
    // leaves 8 when divided by 9, so the speed is 24.
    EXPECT_EQ(A().speed.get(), 16 + static_cast<int32_t>((seed >> 16) % 9));
  }
  // Within 8 of the target the dash stops and rests in its first frame.
  SetOffset(2 * kUnit);
  A().x = 0;
  A().y = 0;
  A().heading = 0;
  Install(sym::StartMainTaskDashBodyA, {0, 10 * kUnit, 0});
  Run();
  // The set-up has turned the body toward aim_, so heading and speed are replaced before the
  // frame. The frame steps before it measures, and the target at 10 - 2 = 8 units shows that a
  // distance of exactly 8 already counts as arrived.
  A().heading = 0;
  A().speed = 1;  // one step puts the body at (0, 0), 8 units off the target
  A().x = -SineOf(0);
  A().y = -CosOf(0);
  Run();
  EXPECT_EQ(A().speed.get(), 0);
  EXPECT_EQ(Record().routine.get(), Addr(sym::StartMainTaskRestBodyA));
}

TEST_F(CompositeBodyTest, AMoveEndingOnItsFollowUpDoesNotRestartTheRecord) {
  Install(sym::StartMainTaskDashBodyA, {0, 0, 0});
  Run();
  // The dash is at its target and would hand over to the rest set-up. As the record already names
  // that set-up as its initial routine, the hand-over is left out and the dash stays installed.
  Record().initial = Addr(sym::StartMainTaskRestBodyA);
  Run();
  EXPECT_EQ(Record().routine.get(), Addr(sym::MainTaskDashBodyA));
}

TEST_F(CompositeBodyTest, RestAndCruiseAreOneRoutineAndTheSetUpsHandOver) {
  struct Row {
    CodeSymbol setup, routine;
    bool stops;
  };
  for (const Row row : {Row{sym::StartMainTaskCruiseBodyA, sym::MainTaskCruiseBodyA, false},
                        Row{sym::StartMainTaskRestBodyA, sym::MainTaskRestBodyA, true},
                        Row{sym::StartMainTaskGlideBodyA, sym::MainTaskGlideBodyA, false}}) {
    A().speed = 3;
    A().heading = 0;
    A().y = 0;
    Install(row.setup);
    Run();
    EXPECT_EQ(A().y.get(), 0);  // a set-up does not step the body
    EXPECT_EQ(Record().routine.get(), Addr(row.routine));
    EXPECT_EQ(A().speed.get(), row.stops ? 0 : 3);
    Run();
    // The rest has its speed cleared by the set-up and stays put; the other two move by 3 * 1128 =
    // 3384.
    EXPECT_EQ(A().y.get(), A().speed.get() * CosOf(0));
  }
}

// ---- body B's moves ----------------------------------------------------------

TEST_F(CompositeBodyTest, AMoveToStartsAtSpeedOneOrKeepsItsSpeed) {
  AsBodyB();
  // A standing body is given speed 1, while a moving one carries its speed into the new move.
  for (const int32_t speed : {0, 12}) {
    B().speed = speed;
    B().x = 0;
    B().y = 0;
    Install(sym::StartMainTaskMoveToBodyB, {0, 100 * kUnit, 84 * kUnit});
    Run();
    EXPECT_EQ(B().speed.get(), speed == 0 ? 1 : speed);
    EXPECT_EQ(Block()[4].get(), 100 * kUnit);
    EXPECT_EQ(Block()[5].get(), 100 * kUnit);  // 16 below the target y
  }
}

TEST_F(CompositeBodyTest, AMoveToArrivesAndWandersWithTopSpeedEight) {
  AsBodyB();
  B().x = 0;
  B().y = 0;
  B().speed = 0;
  // The routine adds 16 units to the target y, so -16 lands on the body's own y of 0.
  Install(sym::StartMainTaskMoveToBodyB, {0, 0, -16 * kUnit});  // the target is the body's own point
  Run();
  // The second run is the first frame of the move and arrives at once; the wander set-up it
  // installs needs the third run.
  Run();
  EXPECT_EQ(B().speed.get(), 0);
  EXPECT_EQ(Record().routine.get(), Addr(sym::StartMainTaskWanderBodyB));
  Run();
  EXPECT_EQ(Record().routine.get(), Addr(sym::MainTaskWanderBodyB));
  EXPECT_EQ(B().speed.get(), 8);
  EXPECT_EQ(Block()[8].get(), 8);
}

TEST_F(CompositeBodyTest, TheWanderCoastsFor47FramesAfterReachingItsPoint) {
  AsBodyB();
  B().x = 0;
  B().y = 0;
  Install(sym::StartMainTaskWanderBodyB, {0});
  Run();
  // A fixed seed makes the choice of the next point repeatable; the checks below still only ask
  // for a range of 24 units either side of the home x in block word 2.
  SetWord(sym::RandomSeed, 5);
  Run();  // on its target: picks the next point and counts 48
  EXPECT_EQ(Block()[11].get(), 48);
  const int32_t home_x = Block()[2].get();
  EXPECT_LE(Block()[4].get() - home_x, 24 * kUnit);
  EXPECT_GE(Block()[4].get() - home_x, -24 * kUnit);
  B().speed = 100;
  int coasting = 0;
  while (Block()[11].get() != 0 && coasting < 100) {
    Run();
    // The loop runs 48 frames, but the last one leaves the count at 0 and is not added, hence 47.
    coasting += Block()[11].get() > 0;
  }
  EXPECT_EQ(coasting, 47);
  EXPECT_EQ(B().speed.get(), 4);  // 47 frames slower, then back up to the top speed
}

TEST_F(CompositeBodyTest, TheMoveToRampsItsSpeedOnItsTimingsPeriod) {
  AsBodyB();
  struct Row {
    int32_t index, period, step;
    std::vector<int32_t> speeds;  // after each frame
  };
  // The speed starts at 1 and rises once per period plus one frames. With period 3 it waits three
  // frames, rises to 3 on the fourth and to 5 on the eighth; with period 0 it rises every frame.
  for (const Row& row : {Row{0, 0, 2, {3, 5, 7, 9}}, Row{3, 3, 2, {1, 1, 1, 3, 3, 3, 3, 5}}}) {
    SCOPED_TRACE(row.period);
    SetWord(sym::BodyBMoveTimings, static_cast<uint32_t>(row.period), 2 * static_cast<uint32_t>(row.index));
    SetWord(sym::BodyBMoveTimings, static_cast<uint32_t>(row.step), 2 * static_cast<uint32_t>(row.index) + 1);
    B().x = 0;
    B().y = 0;
    B().speed = 0;
    // The target is far enough away that the move is still speeding up at the end, which the phase
    // check after the loop confirms.
    Install(sym::StartMainTaskMoveToBodyB, {row.index, 0, 1000 * kUnit});
    Run();
    for (int32_t speed : row.speeds) {
      Run();
      EXPECT_EQ(B().speed.get(), speed);
    }
    EXPECT_EQ(Block()[0].get(), 0);
  }
}

TEST_F(CompositeBodyTest, AMoveToWithinEightSlowsDownInTheFrameItTurnsToIt) {
  MoveBodyBFromOrigin(-10 * kUnit);  // 6 units off once 16 is added
  Run();
  Run();
  EXPECT_EQ(Block()[0].get(), 1);
  EXPECT_EQ(B().speed.get(), 12);  // up by the step and down again in the same frame
  // The number of direction calls so far, compared below to show that the next frame makes none.
  const uint32_t turns = static_cast<uint32_t>(aims_.size());
  Run();
  EXPECT_EQ(B().speed.get(), 10);
  EXPECT_EQ(aims_.size(), turns);  // no steering while slowing down
}

// The move-to keeps half its first distance estimate (taken with the 16
// added to y); once the estimate has come down to it, it slows down in that
// frame without first speeding up.
TEST_F(CompositeBodyTest, AMoveToSlowsDownFromHalfItsFirstDistance) {
  // 84 + 16 makes 100 units to go, so slowing down starts at 50.
  MoveBodyBFromOrigin(84 * kUnit);
  Run();
  EXPECT_EQ(Block()[9].get(), 50 * kUnit);
  B().y = 40 * kUnit;  // about 60 to go: still speeding up
  Run();
  EXPECT_EQ(Block()[0].get(), 0);
  EXPECT_EQ(B().speed.get(), 14);
  B().y = 52 * kUnit;  // about 48 to go
  Run();
  EXPECT_EQ(Block()[0].get(), 1);
  EXPECT_EQ(B().speed.get(), 12);
}

// The wander takes the player's offset off its target only while the
// body's target frame flag is clear.
TEST_F(CompositeBodyTest, TheWanderTargetsInTheBodysFrameOnlyWhileItsFlagIsClear) {
  AsBodyB();
  SetOffset(40 * kUnit);
  for (const int32_t flag : {0, 1}) {
    SCOPED_TRACE(flag);
    B().x = 0;
    B().y = 0;
    B().fixed_target = flag;
    Install(sym::StartMainTaskWanderBodyB, {0});
    Run();
    // Drops the calls made by the set-up, so the target checked below comes from the wander's own
    // frame.
    aims_.clear();
    Run();
    ASSERT_FALSE(aims_.empty());
    EXPECT_EQ(aims_.back().tx, flag == 0 ? -40 * kUnit : 0);
    // Only the flagged body stands on its target and picks the next one.
    EXPECT_EQ(Block()[11].get(), flag == 0 ? 0 : 48);
  }
}

TEST_F(CompositeBodyTest, BodyBsCruiseAndGlideStepTheBodyEveryFrame) {
  AsBodyB();
  for (CodeSymbol routine : {sym::MainTaskCruiseBodyB, sym::MainTaskGlideBodyB}) {
    B().y = 0;
    B().speed = 2;
    B().heading = 0;
    // The routine is put in the record directly, without a set-up and so without a task memory
    // block; these two routines need only the body.
    Record().routine = Addr(routine);
    Run();
    EXPECT_EQ(B().y.get(), 2 * CosOf(0));
    EXPECT_EQ(Record().routine.get(), Addr(routine));
  }
}

// ---- what a full task memory does --------------------------------------------

TEST_F(CompositeBodyTest, EverySetUpKeepsItsRoutineWhileTheHeapIsFull) {
  FillTaskMemory();
  for (CodeSymbol setup : {sym::StartMainTaskCruiseBodyA, sym::StartMainTaskRestBodyA, sym::StartMainTaskSeekBodyA,
                           sym::StartMainTaskDashBodyA, sym::StartMainTaskCruiseBodyB, sym::StartMainTaskWanderBodyB,
                           sym::StartMainTaskMoveToBodyB}) {
    Install(setup, {0, 5 * kUnit, 5 * kUnit});
    // Written after the installation, so both values are in place when the set-up runs. A set-up
    // that got through could replace them; body B's cruise, for one, leaves speed 1 and heading 0.
    B().speed = 7;
    B().heading = 3;
    Run();
    // The second run is the retry in the next frame, which must fail in the same way and leave the
    // body alone.
    Run();
    EXPECT_EQ(Record().routine.get(), Addr(setup));
    EXPECT_EQ(B().speed.get(), 7);
    EXPECT_EQ(B().heading.get(), 3);
  }
}

// ---- a row per build -------------------------------------------------------

class CompositeBodyBuildTest : public CompositeBodyTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is a static member, so it can be used here although the parameter interface is
  // constructed after CompositeBodyTest.
  CompositeBodyBuildTest() : CompositeBodyTest(*GetParam()) {}
};

TEST_P(CompositeBodyBuildTest, TheCruiseStartFlingsBothRecordsIntoThisLibrarysWords) {
  AsBodyB();
  struct Row {
    const BuildDescriptor* build;
    uint32_t first;
  };
  // Where the first copied pair lies in the copy record: byte 240 for two of the builds and 236
  // for the other six.
  const std::vector<Row> rows = {{&kSelaRuzareraBuild, 240}, {&kSelaNormalBuild, 240}, {&kTamoRuzareraBuild, 236},
                                 {&kTamoNormalBuild, 236},   {&kAmbrelRuzareraBuild, 236}, {&kAmbrelNormalBuild, 236},
                                 {&kVostikRuzareraBuild, 236}, {&kVostikNormalBuild, 236}};
  const Row& row = LibraryRow(rows, GetParam());
  const uint32_t block = Addr(sym::SegmentState);
  const uint32_t copies = Alloc(512);
  // The segment state holds the address of the copy record at byte 32; the next test sets it to
  // zero.
  Poke<uint32_t>(block + 32, copies);
  // Two records, angle then speed, at bytes 160 and 584. The start wraps the angle (522 becomes
  // 10) and adds 6 to the speed, so 1 becomes 7 and -2 becomes 4.
  Poke<int32_t>(block + 160, 512 + 10);
  Poke<int32_t>(block + 164, 1);
  Poke<int32_t>(block + 584, 3);
  Poke<int32_t>(block + 588, -2);
  Install(sym::StartMainTaskCruiseBodyB);
  Run();
  EXPECT_EQ(Peek<int32_t>(block + 160), 10);
  EXPECT_EQ(Peek<int32_t>(block + 164), 7);
  EXPECT_EQ(Peek<int32_t>(block + 168), 7 * SineOf(10));
  EXPECT_EQ(Peek<int32_t>(block + 172), 7 * CosOf(10));
  EXPECT_EQ(Peek<int32_t>(copies + row.first), 7 * SineOf(10));
  // The copy has y negated, unlike the state's own word: -7 * 1138 = -7966 against 7966. The
  // second record's pair follows 16 bytes after the first.
  EXPECT_EQ(Peek<int32_t>(copies + row.first + 4), -7 * CosOf(10));
  EXPECT_EQ(Peek<int32_t>(copies + row.first + 16), 4 * SineOf(3));
  EXPECT_EQ(Peek<int32_t>(copies + row.first + 20), -4 * CosOf(3));
  EXPECT_EQ(B().heading.get(), 0);
  EXPECT_EQ(B().speed.get(), 1);
  EXPECT_EQ(Record().routine.get(), Addr(sym::MainTaskCruiseBodyB));
}

TEST_P(CompositeBodyBuildTest, TargetsAndShiftsUseThisLibrarysPlayerWords) {
  AsBodyB();
  const uint32_t step = GetParam()->layer_step_words, offset = GetParam()->layer_x_offsets;
  // Written at the raw offsets from the build descriptor instead of through SetShift and
  // SetOffset, so the routines are checked against this build's layout.
  Poke<int32_t>(game_ + step + 4 * kPlayer, 3);
  Poke<int32_t>(game_ + offset + 4 * kPlayer, 40 * kUnit);
  B().x = 100;
  B().speed = 0;
  Call(sym::UpdateCompositeBodyB, Area());
  EXPECT_EQ(B().x.get(), 103);
  B().x = 0;
  B().y = 0;
  Install(sym::StartMainTaskMoveToBodyB, {0, 50 * kUnit, 0});
  Run();
  ASSERT_FALSE(aims_.empty());
  // 50 units less the player's offset of 40; y gets the 16 units that the move-to adds.
  EXPECT_EQ(aims_.back().tx, 10 * kUnit);
  EXPECT_EQ(aims_.back().ty, 16 * kUnit);
}

TEST_P(CompositeBodyBuildTest, ACruiseStartWithoutACopyRecordWritesNoCopies) {
  AsBodyB();
  Poke<uint32_t>(Addr(sym::SegmentState) + 32, 0);
  Install(sym::StartMainTaskCruiseBodyB);
  Run();
  EXPECT_EQ(Record().routine.get(), Addr(sym::MainTaskCruiseBodyB));
  // With no copy record the start still updates the state itself: the speed goes from 0 to 6 and
  // the hand-over takes place.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::SegmentState) + 164), 6);
}

// Runs each test of the build suite once for every descriptor in AllBuilds.
INSTANTIATE_TEST_SUITE_P(Libraries, CompositeBodyBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
