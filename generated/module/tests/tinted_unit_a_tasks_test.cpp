// The tinted unit A's fade task, emitter set-ups and side drain through their
// entries: the fade's 32 frames and its restart, the emitter blocks and
// their slots (a full table, a taken slot, the stops in order), and the
// drain's steps, wait, sparks and seed, and its starters without task memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/tests/tinted_unit_a_fixture.h"

namespace orvane::module {
namespace {

class TintedUnitATaskTest : public TintedUnitATest {
 protected:
  // The sum of these two words, 10 + 2 = 12, is the base to which the emitter tests add each
  // depth.
  TintedUnitATaskTest() {
    Poke<int32_t>(object_ + 168, 10);
    Poke<int32_t>(object_ + 184, 2);
  }
};

// ---- fade ---------------------------------------------------------------------

TEST_F(TintedUnitATaskTest, TheFadeRunsThirtyTwoFramesAndSuspendsThePicture) {
  // Neither 0 nor 255, so the full level checked below must have been written by the starter.
  W()->fade_level = 3;
  const uint32_t handle = Start(sym::UnitFadeStarterA);
  // The starter's frame sets the level and resumes the picture without a fade step. The worker
  // then takes over under the same handle.
  EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(W()->fade_level.get(), 255);
  EXPECT_EQ(Args(sym::ResumeUnitPriorityTaskA, 1), (std::vector<std::vector<uint32_t>>{{manager_}}));
  EXPECT_EQ(RoutineOf(handle), Addr(sym::UnitFadeWorkerA));

  std::vector<int32_t> levels;
  // Each frame takes off 8: 255 - 8 = 247 after the first and 255 - 31 * 8 = 7 after the 31st. The
  // 32nd would give -1, so the level becomes 0, the picture is suspended and the task ends.
  for (int frame = 1; frame <= 31; ++frame) {
    ASSERT_EQ(RunTask(handle), 1u) << frame;
    levels.push_back(W()->fade_level.get());
  }
  EXPECT_EQ(levels.front(), 247);
  EXPECT_EQ(levels.back(), 7);
  EXPECT_TRUE(CallsOf(sym::SuspendUnitPriorityTaskA).empty());
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_EQ(W()->fade_level.get(), 0);
  EXPECT_EQ(Args(sym::SuspendUnitPriorityTaskA, 1), (std::vector<std::vector<uint32_t>>{{manager_}}));
  EXPECT_FALSE(Running(handle));
}

TEST_F(TintedUnitATaskTest, AFadeStartedAgainResumesThePictureAtFullLevel) {
  const uint32_t first = Start(sym::UnitFadeStarterA);
  for (int frame = 0; frame < 6; ++frame) Frame();
  EXPECT_EQ(W()->fade_level.get(), 255 - 5 * 8);
  // The second start does not end the first fade. Six frames brought the level to 215; the step to
  // 207 is overwritten with 255, and the first task keeps running on the same level.
  Start(sym::UnitFadeStarterA);
  Frame();  // the first fade steps, then the new starter puts the level back
  EXPECT_EQ(W()->fade_level.get(), 255);
  EXPECT_EQ(CallsOf(sym::ResumeUnitPriorityTaskA).size(), 2u);
  EXPECT_TRUE(Running(first));
}

// ---- emitters -----------------------------------------------------------------

struct EmitterRow {
  const char* name;
  CodeSymbol start;
  // Entry k names the slot for the emitter of blocks[k], so both lists need the same length and
  // order.
  std::vector<uint32_t> slots;
  // The block of each slot with the part's address for the anchor word and,
  // where the emitter turns with the part, for the angle word.
  struct Block {
    uint32_t part;
    int32_t offset_x, offset_y, depth_a, depth_b;
    bool turns;
    uint32_t base_angle;
  };
  std::vector<Block> blocks;
};

class EmitterStartTest : public TintedUnitATaskTest, public ::testing::WithParamInterface<EmitterRow> {
 protected:
  // Builds the nine words the double should have copied. The anchor and angle words are addresses
  // inside the part, at +12 and +48, with 0 for an emitter that does not turn. For Slot8 the
  // depths are 12 + 4 = 16 and 12 + 8 = 20.
  std::vector<std::vector<uint32_t>> Expected() {
    std::vector<std::vector<uint32_t>> out;
    for (const EmitterRow::Block& b : GetParam().blocks) {
      out.push_back({2, PartAt(b.part) + 12, static_cast<uint32_t>(b.offset_x), static_cast<uint32_t>(b.offset_y),
                     static_cast<uint32_t>(12 + b.depth_a), static_cast<uint32_t>(12 + b.depth_b),
                     b.turns ? PartAt(b.part) + 48 : 0, b.base_angle, 0});
    }
    return out;
  }
  std::vector<uint32_t> Slots() {
    std::vector<uint32_t> out;
    for (uint32_t slot : GetParam().slots) out.push_back(W()->emitter_slots[slot].get());
    return out;
  }
};

TEST_P(EmitterStartTest, AddsEachEmitterOnceAtItsPart) {
  Call(GetParam().start, object_);
  EXPECT_EQ(emitter_parameters_, Expected());
  for (const auto& call : CallsOf(sym::AddObjectEmitter)) EXPECT_EQ(call.r[0], object_);
  // The double counts up from 0x40, so the slots must hold 0x41, 0x42 and so on in the order of
  // adding.
  std::vector<uint32_t> serials;
  for (uint32_t k = 0; k < GetParam().slots.size(); ++k) serials.push_back(0x41 + k);
  EXPECT_EQ(Slots(), serials);

  // A second start finds the slots taken and adds nothing, so no serial is overwritten and lost to
  // the stop routines.
  Call(GetParam().start, object_);
  EXPECT_EQ(emitter_parameters_.size(), GetParam().slots.size());
  EXPECT_EQ(Slots(), serials);
}

// A full table answers 0, which is also the mark of a free slot, so a later start tries again. A
// refusal uses up no serial in the double, hence 0x41 for the first slot.
TEST_P(EmitterStartTest, AFullTableLeavesTheSlotsFreeForALaterCall) {
  emitter_table_full_ = true;
  Call(GetParam().start, object_);
  EXPECT_EQ(Slots(), std::vector<uint32_t>(GetParam().slots.size(), 0));
  emitter_table_full_ = false;
  Call(GetParam().start, object_);
  EXPECT_EQ(Slots().front(), 0x41u);
}

// The paired emitters mirror each other: the x offsets differ in sign, and the angles lie evenly
// about 256, as 320 and 192 at 64 to either side, or 416 and 96 at 160.
INSTANTIATE_TEST_SUITE_P(
    Starts, EmitterStartTest,
    ::testing::Values(
        EmitterRow{"Slot8", sym::StartEmitterSlot8, {8}, {{5, 0, 0x100000, 4, 8, true, 256}}},
        EmitterRow{"Slots45",
                   sym::StartEmitterSlots45,
                   {4, 5},
                   {{13, -0x180000, 0x200000, 2, 4, false, 320}, {14, 0x180000, 0x200000, 2, 4, false, 192}}},
        EmitterRow{"Slots01",
                   sym::StartEmitterSlots01,
                   {0, 1},
                   {{11, -0x100000, 0x80000, 3, 5, false, 416}, {12, 0x100000, 0x80000, 3, 5, false, 96}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TintedUnitATaskTest, ATakenSlotKeepsItsEmitter) {
  W()->emitter_slots[4] = 0x99;
  Call(sym::StartEmitterSlots45, object_);
  ASSERT_EQ(emitter_parameters_.size(), 1u);
  // Base angle 192 belongs to the second emitter of the pair, which shows that the one for slot 5
  // was added.
  EXPECT_EQ(emitter_parameters_[0][7], 192u);
  EXPECT_EQ(W()->emitter_slots[4].get(), 0x99u);
  EXPECT_EQ(W()->emitter_slots[5].get(), 0x41u);
}

struct StopRow {
  const char* name;
  CodeSymbol stop;
  // The set runs from slot first to first + count - 1. Slots4567 covers two slots more than
  // StartEmitterSlots45 fills.
  uint32_t first, count;
};

class EmitterStopTest : public TintedUnitATaskTest, public ::testing::WithParamInterface<StopRow> {};

TEST_P(EmitterStopTest, RemovesTheSetsEmittersInOrderAndFreesItsSlots) {
  const StopRow& row = GetParam();
  for (uint32_t slot = 0; slot < 9; ++slot) W()->emitter_slots[slot] = 0x100 + slot;
  W()->emitter_slots[row.first + row.count - 1] = 0;  // a free slot calls nothing
  Call(row.stop, object_);
  std::vector<std::vector<uint32_t>> removed;
  // Ends one slot early because the last slot of the set was emptied. For Slot8, a set of one, no
  // removal is expected at all.
  for (uint32_t slot = row.first; slot + 1 < row.first + row.count; ++slot) removed.push_back({object_, 0x100 + slot});
  EXPECT_EQ(Args(sym::RemoveObjectEmitter, 2), removed);
  // Goes over all nine slots, so a stop that reaches beyond its set is noticed.
  for (uint32_t slot = 0; slot < 9; ++slot) {
    const bool in_set = slot >= row.first && slot < row.first + row.count;
    EXPECT_EQ(W()->emitter_slots[slot].get(), in_set ? 0u : 0x100 + slot) << slot;
  }
  ClearCalls();
  Call(row.stop, object_);
  EXPECT_TRUE(CallsOf(sym::RemoveObjectEmitter).empty());
}

INSTANTIATE_TEST_SUITE_P(Stops, EmitterStopTest,
                         ::testing::Values(StopRow{"Slot8", sym::StopEmitterSlot8, 8, 1},
                                           StopRow{"Slots4567", sym::StopEmitterSlots4567, 4, 4},
                                           StopRow{"Slots23", sym::StopEmitterSlots23, 2, 2},
                                           StopRow{"Slots01", sym::StopEmitterSlots01, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- side drain ---------------------------------------------------------------

class SideDrainTest : public TintedUnitATaskTest {
 protected:
  // Sparks come on ticks divisible by 4, so a tick of 1 keeps them out of tests that do not set
  // their own.
  SideDrainTest() { SetWord(sym::StageTickWord, 1); }
};

TEST_F(SideDrainTest, DrainsTheOffsetByGrowingStepsAndEnds) {
  W()->side_offset_a = 0x100000;
  W()->side_offset_b = 0x77;
  const uint32_t handle = Start(sym::SideOffsetDrainStarterA);
  Frame();
  std::vector<int32_t> offsets;
  // The limit of 20 ends the loop even if the task does not.
  while (Running(handle) && offsets.size() < 20) {
    Frame();
    offsets.push_back(W()->side_offset_a.get());
  }
  // Steps start at 0x1000 and grow by 0x3000: 0x1000, 0x4000, 0x7000, 0xA000. Thirteen of them
  // take off 0xF7000 and leave 0x9000; the 14th, 0x28000, is more than is left, so the offset
  // stops at 0 and the task ends.
  ASSERT_EQ(offsets.size(), 14u);
  EXPECT_EQ(std::vector<int32_t>(offsets.begin(), offsets.begin() + 4),
            (std::vector<int32_t>{0xFF000, 0xFB000, 0xF4000, 0xEA000}));
  EXPECT_EQ(offsets[12], 0x9000);
  EXPECT_EQ(offsets[13], 0);
  EXPECT_EQ(W()->side_offset_b.get(), 0x77);
  EXPECT_TRUE(sparks_.empty());
}

TEST_F(SideDrainTest, StarterBWaitsTwentyThreeFramesForPieceB) {
  W()->side_offset_b = 0x100000;
  Start(sym::SideOffsetDrainStarterB);
  Frame();
  // With the starter's frame this makes 24 frames without a step; the next one takes off the first
  // 0x1000.
  for (int frame = 1; frame <= 23; ++frame) Frame();
  EXPECT_EQ(W()->side_offset_b.get(), 0x100000);
  Frame();
  EXPECT_EQ(W()->side_offset_b.get(), 0xFF000);
}

TEST_F(SideDrainTest, AnOffsetAlreadyDownIsClearedAndTheTaskEnds) {
  W()->side_offset_a = -5;
  const uint32_t handle = Start(sym::SideOffsetDrainStarterA);
  // Frame 1 is the starter's. On frame 2 the drain finds nothing left to lower, sets the offset to
  // 0 and ends.
  EXPECT_EQ(FramesToEnd(handle, 5), 2);
  EXPECT_EQ(W()->side_offset_a.get(), 0);
}

TEST_F(SideDrainTest, ASparkComesOnOneFrameInFour) {
  // Large enough to outlast the loop, as twelve steps take off only 0xD2000 in all. Ticks 0, 4 and
  // 8 each bring a spark.
  W()->side_offset_a = 0x7FFFFFFF;
  Start(sym::SideOffsetDrainStarterA);
  Frame();
  for (uint32_t tick = 0; tick < 12; ++tick) {
    SetWord(sym::StageTickWord, tick);
    Frame();
  }
  EXPECT_EQ(sparks_.size(), 3u);
}

class SideDrainSparkTest : public SideDrainTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SideDrainSparkTest, TheSparkLeavesWherePieceAWasDrawnUpward) {
  spark_ring_full_ = GetParam();
  W()->side_offset_a = 0x100000;
  TintedUnitASidePoint(W(), true)->x = 0x123456;
  TintedUnitASidePoint(W(), true)->y = 0x654321;
  // Piece B's point gets another x, so a spark thrown from the wrong piece would fail the check.
  TintedUnitASidePoint(W(), false)->x = 0x777;
  Start(sym::SideOffsetDrainStarterA);
  Frame();
  SetWord(sym::StageTickWord, 8);
  SetSeed(0x1357);
  // A host copy of the generator starts from the same seed. The draws must come in this order:
  // variant, speed, direction. The seed is compared before the return for a full ring, so all
  // three are drawn even when no spark results.
  HostSeed h{0x1357};
  Frame();
  const uint32_t variant = h.Next() & 15;
  const uint32_t s1 = h.Next();
  const uint32_t s2 = h.Next();
  EXPECT_EQ(Seed(), h.seed);
  EXPECT_EQ(Args(sym::SpawnSpriteEffect, 3), (std::vector<std::vector<uint32_t>>{{2, 88, variant}}));
  const CreationWords& at = Creation(Guest());
  EXPECT_EQ(at.x.get(), 0x123456);
  EXPECT_EQ(at.y.get(), 0x654321);
  EXPECT_EQ(at.number.get(), 88u);
  EXPECT_EQ(at.kind.get(), 2u);
  EXPECT_EQ(at.extra.get(), variant);
  if (spark_ring_full_) return;
  // The low five bits of s2 turn the direction down from 272, when they are 0, to 241, when they
  // are 31. The speed runs from 0 + 4 = 4 to 32 + 4 = 36.
  const uint32_t direction = (0u - 240u - (s2 & 31)) & 511;
  const int32_t speed = static_cast<int32_t>(s1 % 33) + 4;
  EXPECT_GE(direction, 241u);
  EXPECT_LE(direction, 272u);
  const SpriteEffectRecord& spark = At<SpriteEffectRecord>(sparks_.at(0));
  EXPECT_EQ(spark.angle.get(), direction);
  EXPECT_EQ(spark.speed.get(), speed);
  // vx reads the sine table 128 entries, a quarter of its 512, ahead of vy.
  EXPECT_EQ(spark.vx.get(), speed * TableSine(direction + 128));
  EXPECT_EQ(spark.vy.get(), speed * TableSine(direction));
}

INSTANTIATE_TEST_SUITE_P(Rings, SideDrainSparkTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "RingFull" : "Room"); });

// The side pieces are the owner's draw parts 5 and 6: the drain lowers the
// offset the draw task adds to the piece's y (64 pixels from the owner's
// set-up) and throws its sparks from where the draw task drew the piece.
struct SidePieceRow {
  const char* name;
  CodeSymbol starter;
  int frames;  // the starter's frame and the wait before the first step
  bool piece_a;
};

class SidePieceTest : public SideDrainTest, public ::testing::WithParamInterface<SidePieceRow> {};

TEST_P(SidePieceTest, TheDrainWorksOnTheOwnersOffsetAndThePointItsPieceWasDrawnAt) {
  const SidePieceRow& row = GetParam();
  // Views the same work area through the owner's type, so the test fails if the two layouts
  // disagree on where the offsets and the drawn points lie.
  const gp<Type1a10Work> owner(work_);
  owner->offset_256 = 0x400000;
  owner->offset_260 = 0x400000;
  Type1a11Anchors& drawn = owner->Tail().anchors;
  drawn.part5_tip.x = 0x111111;
  drawn.part5_tip.y = 0x222222;
  drawn.part6.x = 0x333333;
  drawn.part6.y = 0x444444;
  SetWord(sym::StageTickWord, 0);
  Start(row.starter);
  // Runs one frame past the wait, so exactly one step is made: 0x400000 - 0x1000 = 0x3FF000. The
  // tick stays at 0 throughout, yet a single spark is expected, as the waiting frames throw none.
  for (int frame = 0; frame < row.frames + 1; ++frame) Frame();
  EXPECT_EQ(owner->offset_256.get(), row.piece_a ? 0x3FF000 : 0x400000);
  EXPECT_EQ(owner->offset_260.get(), row.piece_a ? 0x400000 : 0x3FF000);
  const Type1a10Point& point = row.piece_a ? drawn.part5_tip : drawn.part6;
  ASSERT_EQ(Args(sym::SpawnSpriteEffect, 2).size(), 1u);
  EXPECT_EQ(Creation(Guest()).x.get(), point.x.get());
  EXPECT_EQ(Creation(Guest()).y.get(), point.y.get());
}

INSTANTIATE_TEST_SUITE_P(Pieces, SidePieceTest,
                         ::testing::Values(SidePieceRow{"A", sym::SideOffsetDrainStarterA, 1, true},
                                           SidePieceRow{"B", sym::SideOffsetDrainStarterB, 24, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SideDrainTest, AStarterWithoutTaskMemoryEndsAndDrainsNothing) {
  FillTaskMemory();
  W()->side_offset_a = 0x100000;
  for (CodeSymbol starter : {sym::SideOffsetDrainStarterA, sym::SideOffsetDrainStarterB}) {
    // Refused a block for the drain, the starter ends on its first frame.
    const uint32_t handle = Start(starter);
    Frame();
    EXPECT_FALSE(Running(handle));
  }
  // One more frame, in which a drain started after all would lower the offset.
  Frame();
  EXPECT_EQ(W()->side_offset_a.get(), 0x100000);
}

}  // namespace
}  // namespace orvane::module
