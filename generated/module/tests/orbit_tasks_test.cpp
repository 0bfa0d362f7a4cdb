// The orbiting unit's task routines on the landed task manager: the picture
// and its fade, the level's rise and fall with the take-over by a newer
// target, the fade slots' drain and fill, the orbit's timeline with its
// window points, the window's shrink, the bounce, and the starters' end
// without task memory.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/orbiting_unit.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/composite_owner_fixture.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module::orbit_task_tests {
namespace {

// Drives the unit's task routines frame by frame against a hand-built work area and checks the
// fields, task memory and task counts they leave behind. A test seeds the work area, starts a
// starter routine or calls a setter, and lets Frame run the manager. The starter's first frame
// sets up its task memory and the same task then carries on as its worker under the same handle,
// so one handle can be followed to the end. Frame counts therefore depend on whether the starter's
// frame was run before counting began. Positions are 16.16 fixed point, with kPx as one whole
// unit.
constexpr int32_t kPx = 0x10000;
// Byte offsets in the work area, so a test row can name a slot without holding a pointer. The
// second follows from the slots lying back to back in the array.
constexpr uint32_t kSlot0 = offsetof(OrbitingUnitWork, fade_slots);
constexpr uint32_t kSlot1 = kSlot0 + sizeof(FadeSlot);

// Shared setup: the object points to the work area, and the work area points back to the object
// and on to the task manager. The sine table is filled from GameSine, the same function the
// expected values use, so table and expectation agree to the last digit. The picture routine and
// the suspend call are doubles.
class OrbitTaskTest : public CompositeOwnerTest {
 protected:
  OrbitTaskTest() {
    // The owner's work area laid out as the orbiting unit's.
    work_ = Alloc(sizeof(OrbitingUnitWork));
    Poke<uint32_t>(object_ + 2304, work_);
    Poke<uint32_t>(work_, object_);
    Poke<uint32_t>(work_ + offsetof(OrbitingUnitWork, task_manager), manager_);
    SetWord(sym::GameBlockPointer, game_block_);
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(GameSine(a)), a);
    RegisterRoutine(ThisImage(), sym::TintedPictureRoutineD, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::SuspendUnitPriorityTaskD);
  }

  OrbitingUnitWork& W() { return *gp<OrbitingUnitWork>(work_); }
  // Runs frames until the task ends (at most `limit`); the frames it ran.
  int RunUntilEnded(uint32_t handle, int limit) {
    // A frame runs before the first check, so the result is at least 1, even for a task that had
    // already ended. The value -1 means the limit was reached with the task still running.
    for (int frame = 1; frame <= limit; ++frame) {
      Frame();
      if (!Running(handle)) return frame;
    }
    return -1;
  }
  // Asks for memory with size 0, which the tests rely on to get the block the task already holds.
  // Call it only after the starter's frame has set that block up.
  uint32_t BlockOf(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 0u); }
  // Counts live records by the routine they currently run. A task moves from its starter to its
  // worker in place, so the same task is counted under one symbol before its first frame and under
  // the other afterwards.
  size_t TasksAt(CodeSymbol routine) {
    size_t n = 0;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t r = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(r + offsetof(TaskRecord, state)) != 0 &&
          Peek<uint32_t>(r + offsetof(TaskRecord, routine)) == Addr(routine)) {
        ++n;
      }
    }
    return n;
  }
};

// ---- picture -----------------------------------------------------------------

TEST_F(OrbitTaskTest, PictureIsCreatedAtFullLevelAndFadesOutInThirtyTwoFrames) {
  const uint32_t handle = Start(sym::TintedUnitCreatorD);
  Frame();
  EXPECT_EQ(W().fade_level.get(), 255);
  EXPECT_EQ(W().fade_colour.get(), 0x00FFFFFFu);
  const gp<TaskManager> m(manager_);
  ASSERT_EQ(m->priority_count.get(), 1u);
  const PriorityTask& picture = m->entries[0];
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly1OverlayHandle), picture.handle.get());
  EXPECT_EQ(picture.routine.get(), Addr(sym::TintedPictureRoutineD));
  EXPECT_EQ(picture.priority.get(), 30u);
  // The parameters are the addresses of the colour and level fields, not their values, so one
  // picture entry can follow the fade without being rewritten.
  EXPECT_EQ(Peek<uint32_t>(m.address() + offsetof(TaskManager, entries) + offsetof(PriorityTask, parameters)),
            work_ + offsetof(OrbitingUnitWork, fade_colour));
  EXPECT_EQ(Peek<uint32_t>(m.address() + offsetof(TaskManager, entries) + offsetof(PriorityTask, parameters) + 4),
            work_ + offsetof(OrbitingUnitWork, fade_level));

  // The creator's frame has already run, so the 32 counts fade frames only.
  EXPECT_EQ(RunUntilEnded(handle, 40), 32);
  EXPECT_EQ(W().fade_level.get(), 0);
  const auto suspends = CallsOf(sym::SuspendUnitPriorityTaskD);
  ASSERT_EQ(suspends.size(), 1u);
  EXPECT_EQ(suspends[0].r[0], manager_);
}

TEST_F(OrbitTaskTest, FullPriorityListKeepsHandleZero) {
  // A leftover value of 77 makes the later zero meaningful: the creator must have overwritten the
  // word when no entry could be made.
  SetWord(sym::AssemblyHandleWords, 77, kAssembly1OverlayHandle);
  for (uint32_t i = 0; i < kPriorityTaskCount; ++i) {
    Call<uint32_t>(sym::CreatePriorityTask, manager_, 1u, Addr(sym::TintedPictureRoutineD), 0u);
  }
  const uint32_t handle = Start(sym::TintedUnitCreatorD);
  Frame();
  EXPECT_EQ(WordAt(sym::AssemblyHandleWords, kAssembly1OverlayHandle), 0u);
  // The task goes on with its fade even though it has no picture.
  EXPECT_TRUE(Running(handle));
}

// ---- level -------------------------------------------------------------------

struct LevelRow {
  const char* name;
  int32_t level, target, period;  // a period other than 0 starts the starter directly
  // One starter frame plus the level steps times the period. Rising from 3 to 6 takes 1 + 3 = 4
  // frames; rising from 0 to 3 with period 2 takes 1 + 3 * 2 = 7.
  int frames;                     // frames of the task, the starter's included
  int32_t final_level;
};

class LevelSteps : public OrbitTaskTest, public ::testing::WithParamInterface<LevelRow> {};

TEST_P(LevelSteps, LevelMovesToItsTargetAndTheTaskEnds) {
  const LevelRow& row = GetParam();
  W().level = row.level;
  uint32_t handle = 0;
  // The setter clears the period, so a row that needs one must write target and period itself and
  // start the starter directly.
  if (row.period == 0) {
    Call(sym::SetUnitLevelTarget, object_, row.target);
    ASSERT_EQ(TasksAt(sym::LevelStepStarter), 1u);
    // The setter hands back no handle here, so it is read from the pool's first record. That holds
    // only while the new task is the only one in the pool.
    handle = Peek<uint16_t>(manager_ + offsetof(TaskManager, pool20) + offsetof(TaskRecord, handle));
  } else {
    W().level_target = row.target;
    W().level_period = row.period;
    handle = Start(sym::LevelStepStarter);
  }
  EXPECT_EQ(RunUntilEnded(handle, 100), row.frames);
  EXPECT_EQ(W().level.get(), row.final_level);
}

INSTANTIATE_TEST_SUITE_P(Orbit, LevelSteps,
                         ::testing::Values(LevelRow{"RiseStopsAt31", 0, 40, 0, 32, 31},
                                           LevelRow{"RiseToTarget", 3, 6, 0, 4, 6},
                                           LevelRow{"FallToTarget", 10, 7, 0, 4, 7},
                                           // Equal levels take the fall: one step down, then back to the target.
                                           LevelRow{"EqualTakesOneFallStep", 5, 5, 0, 2, 5},
                                           // With period 2 the level steps every second frame.
                                           LevelRow{"RiseWithPeriod", 0, 3, 2, 7, 3},
                                           LevelRow{"FallWithPeriod", 4, 2, 2, 5, 2}),
                         [](const ::testing::TestParamInfo<LevelRow>& info) { return std::string(info.param.name); });

TEST_F(OrbitTaskTest, NewerTargetTakesOverFromTheRunningLevelTask) {
  Call(sym::SetUnitLevelTarget, object_, 20);
  for (int i = 0; i < 4; ++i) Frame();
  // Four frames are one for the starter and three steps of one level each.
  EXPECT_EQ(W().level.get(), 3);
  Call(sym::SetUnitLevelTarget, object_, 1);
  Frame();  // the rise sees the new target and ends; the new task starts
  EXPECT_EQ(TasksAt(sym::LevelRiseWorker), 0u);
  EXPECT_EQ(TasksAt(sym::LevelFallWorker), 1u);
  // The take-over frame moves nothing: the old rise ends without a step and the new task only runs
  // its starter. The two frames after it bring the level from 3 to 1.
  EXPECT_EQ(W().level.get(), 3);
  Frame();
  Frame();
  EXPECT_EQ(W().level.get(), 1);
}

TEST_F(OrbitTaskTest, SameTargetWithoutPeriodStartsNothing) {
  W().level_target = 9;
  Call(sym::SetUnitLevelTarget, object_, 9);
  EXPECT_EQ(TasksAt(sym::LevelStepStarter), 0u);
  // With a period set the same target restarts the level task.
  W().level_period = 3;
  Call(sym::SetUnitLevelTarget, object_, 9);
  EXPECT_EQ(TasksAt(sym::LevelStepStarter), 1u);
  // The setter resets the period, so a later call with the same target would again start nothing.
  EXPECT_EQ(W().level_period.get(), 0);
}

// The rise watches the period as well as the target; the fall only the
// target.
TEST_F(OrbitTaskTest, ChangedPeriodEndsTheRiseButNotTheFall) {
  struct Row {
    int32_t level, target;
    bool ends;
  };
  for (const Row& row : {Row{0, 10, true}, Row{10, 0, false}}) {
    SCOPED_TRACE(row.level);
    W().level = row.level;
    Call(sym::SetUnitLevelTarget, object_, row.target);
    const uint32_t handle = Peek<uint16_t>(manager_ + offsetof(TaskManager, pool20) + offsetof(TaskRecord, handle));
    Frame();
    Frame();
    // The setter left the period at 0, so 5 counts as a change while the target stays as it was.
    W().level_period = 5;
    Frame();
    EXPECT_EQ(Running(handle), !row.ends);
    // The fall is still running here. Clearing the pool lets the next row find its task in the
    // first record again.
    Call<uint32_t>(sym::KillAllTasks20, manager_);
    W().level_period = 0;
  }
}

// ---- slots -------------------------------------------------------------------

struct DrainRow {
  const char* name;
  CodeSymbol starter;
  uint32_t slot;  // its offset in the work area
  uint32_t state;
  int32_t level;
  // Unlike LevelRow's count, this leaves out the starter's frame, which the test runs before it
  // counts.
  int frames;  // worker frames until the task ends
};

class SlotDrains : public OrbitTaskTest, public ::testing::WithParamInterface<DrainRow> {};

TEST_P(SlotDrains, DrainRunsTheSlotDownToIdle) {
  const DrainRow& row = GetParam();
  const uint32_t other = row.slot == kSlot0 ? kSlot1 : kSlot0;
  const gp<FadeSlot> slot(work_ + row.slot);
  slot->state = row.state;
  slot->level = row.level;
  // A marker in a neighbouring slot, checked at the end to show that the drain touches only its
  // own slot.
  gp<FadeSlot>(work_ + other)->level = 7;
  const uint32_t handle = Start(row.starter);
  Frame();
  EXPECT_EQ(slot->state.get(), kFadeSlotDraining);
  // The starter marks the slot draining in either case, but an idle slot's leftover level is
  // dropped to 0. Its worker then has nothing to step down and ends on its first frame, while a
  // filling slot at 15 needs 15.
  EXPECT_EQ(slot->level.get(), row.state == kFadeSlotIdle ? 0 : row.level);
  const uint32_t block = BlockOf(handle);
  EXPECT_EQ(Peek<uint32_t>(block + 4), work_ + row.slot);
  EXPECT_EQ(Peek<int32_t>(block + 8), 1);
  EXPECT_EQ(Peek<int32_t>(block + 12), 1);

  EXPECT_EQ(RunUntilEnded(handle, 40), row.frames);
  EXPECT_EQ(slot->level.get(), 0);
  EXPECT_EQ(slot->state.get(), kFadeSlotIdle);
  EXPECT_EQ(gp<FadeSlot>(work_ + other)->level.get(), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Orbit, SlotDrains,
    ::testing::Values(DrainRow{"IdleSecondSlotEndsAtOnce", sym::SlotDrainStarterA, kSlot1, kFadeSlotIdle, 9, 1},
                      DrainRow{"IdleFirstSlotEndsAtOnce", sym::SlotDrainStarterB, kSlot0, kFadeSlotIdle, 9, 1},
                      // A filling slot drains from where it stands, one step a frame.
                      DrainRow{"FillingSlotDrainsFrom15", sym::SlotDrainStarterB, kSlot0, kFadeSlotFilling, 15, 15},
                      // The unit's main tasks start the same drains on its
                      // closing part records at +6104 and +6020.
                      DrainRow{"ClosingPartAtItsPlace", sym::StartPartModeAnimA, 6104, kFadeSlotFilling, 3, 3},
                      DrainRow{"OtherClosingPartAtItsPlace", sym::StartPartModeAnimB, 6020, kFadeSlotFilling, 3, 3}),
    [](const ::testing::TestParamInfo<DrainRow>& info) { return std::string(info.param.name); });

// A fill or drain whose slot has been given another state ends at once.
TEST_F(OrbitTaskTest, SlotWorkersEndOnAnotherState) {
  struct Row {
    CodeSymbol worker;
    uint32_t state;
    int32_t level, period;
    int frames;
    int32_t final_level;
  };
  // The fill stops at 15, so 10 takes 5 frames at period 1, and 12 takes 3 * 2 = 6 at period 2. In
  // the last two rows the state does not match the worker, which ends on its first frame with the
  // level untouched.
  for (const Row& row : {Row{sym::SlotFillWorker, kFadeSlotFilling, 10, 1, 5, 15},
                         Row{sym::SlotFillWorker, kFadeSlotFilling, 12, 2, 6, 15},
                         Row{sym::SlotFillWorker, kFadeSlotDraining, 10, 1, 1, 10},
                         Row{sym::SlotDrainWorker, kFadeSlotFilling, 10, 1, 1, 10}}) {
    const gp<FadeSlot> slot(work_ + kSlot1);
    slot->state = row.state;
    slot->level = row.level;
    const uint32_t handle = Start(row.worker);
    // The worker is started without its starter, so the test must supply the block before the
    // first frame: the slot's address at +4 and the period in both words after it.
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 16u);
    Poke<uint32_t>(block + 4, slot.address());
    Poke<int32_t>(block + 8, row.period);
    Poke<int32_t>(block + 12, row.period);
    EXPECT_EQ(RunUntilEnded(handle, 40), row.frames);
    EXPECT_EQ(slot->level.get(), row.final_level);
    EXPECT_EQ(slot->state.get(), row.state);  // a full fill stays filling
  }
}

// ---- orbit -------------------------------------------------------------------

struct HostWindow {
  int32_t x0, y0, x1, y1, x2, y2;
};

HostWindow OrbitWindow(uint32_t a, int32_t layer_step, int32_t correction) {
  const int32_t x = (GameSine(a) + 7680) * 2048 + layer_step;
  const int32_t y0 = 160 * kPx + (GameSine(a + 128) + 5120) * 2048 + 72 * kPx + correction;
  const int32_t s = GameSine(a + 256), c = GameSine(a + 384);
  return {x / kPx, y0 / kPx, (x + 682 * s) / kPx, (y0 + 682 * c) / kPx, (x + 1364 * s) / kPx, (y0 + 1364 * c) / kPx};
}

// The unit's controller starts the orbit as its entry movement: the unit
// stands at (408.0, 320.0) with the mover's speed and direction cleared and
// its offset words in use.
TEST_F(OrbitTaskTest, TheEntryMovePlacesTheUnitInItsOwnWords) {
  // Nonzero leftovers, so the zeros checked below show that the entry move really clears these
  // words.
  for (uint32_t offset : {20u, 24u}) Poke<int32_t>(work_ + offset, 16);
  Start(sym::StartUnitEntryMove);
  Frame();
  EXPECT_EQ(Peek<int32_t>(work_ + 8), 408 * kPx);
  EXPECT_EQ(Peek<int32_t>(work_ + 12), 320 * kPx);
  EXPECT_EQ(Peek<int32_t>(work_ + 20), 0);
  EXPECT_EQ(Peek<int32_t>(work_ + 24), 0);
  EXPECT_EQ(Peek<uint32_t>(work_ + 52), 1u);
}

TEST_F(OrbitTaskTest, OrbitFliesOffOnThe88thFrameAndEndsAfterTheBounceStarts) {
  const int32_t step = 3 * kPx;
  // The second step word, matching the layer index of 1 set next; the orbit's x is carried by this
  // layer's step.
  Poke<int32_t>(game_block_ + Build().layer_step_words + 4, step);
  W().layer_index = 1;
  W().sway = 25 * kPx;            // a tenth: 2.5, so 2 whole units
  W().bounce_offset = -45 * kPx;  // a thirtieth: -1.5, so -1
  W().pivot_x = 240 * kPx;
  // A wrong size on purpose, so the 128 checked later must come from the orbit.
  W().window.size = 5;
  const uint32_t handle = Start(sym::OrbitStarter);
  Frame();
  EXPECT_EQ(W().origin_x.get(), 408 * kPx);
  EXPECT_EQ(W().origin_y.get(), 320 * kPx);
  EXPECT_EQ(W().orbit_active.get(), 1u);

  // The orbit's first frame at angle 144.
  Frame();
  const HostWindow expect = OrbitWindow(144, step, 2 - 1);
  const WindowPoints& p = W().window;
  EXPECT_EQ(p.size.get(), 128);
  EXPECT_EQ(p.x0.get(), expect.x0);
  EXPECT_EQ(p.y0.get(), expect.y0);
  EXPECT_EQ(p.x1.get(), expect.x1);
  EXPECT_EQ(p.y1.get(), expect.y1);
  EXPECT_EQ(p.x2.get(), expect.x2);
  EXPECT_EQ(p.y2.get(), expect.y2);
  EXPECT_EQ(p.width.get(), 240);
  EXPECT_EQ(p.height.get(), 320);
  EXPECT_EQ(W().origin_y.get(), 160 * kPx);

  // The frame at angle 144 has already run and counts as the first. The block's first word stays 0
  // while orbiting and turns nonzero when the fly-off begins; the bound of 200 keeps a stuck task
  // from looping forever.
  int orbit_frames = 1;
  while (Peek<int32_t>(BlockOf(handle)) == 0 && orbit_frames < 200) {
    Frame();
    ++orbit_frames;
  }
  EXPECT_EQ(orbit_frames, 88);
  const uint32_t block = BlockOf(handle);
  // Angle 299 plus a quarter turn of 128 gives 427; the mask keeps the angle within a turn of 512.
  EXPECT_EQ(Peek<int32_t>(block + 28), (299 + 128) & 511);
  // The new task may or may not have had its first frame yet, so either routine is accepted, but
  // exactly one task.
  EXPECT_EQ(TasksAt(sym::WindowShrinkStarter) + TasksAt(sym::WindowShrinkWorker), 1u);
  const int32_t dx = W().origin_x - W().pivot_x;
  // The fly-off's starting speed grows with the horizontal distance from the pivot, whichever side
  // the unit is on: 10 units away is 655360 / 4096 = 160.
  EXPECT_EQ(Peek<int32_t>(block + 16), std::abs(dx) / 4096);

  int fly_frames = 0;
  while (W().orbit_active.get() != 0 && fly_frames < 400) {
    Frame();
    ++fly_frames;
  }
  EXPECT_EQ(W().orbit_offset_y.get(), 0);
  EXPECT_EQ(TasksAt(sym::BounceStarter) + TasksAt(sym::BounceWorker), 1u);
  EXPECT_EQ(Peek<int32_t>(block), 10);
  // Clearing orbit_active does not end the task. It moves to phase 10 and runs 17 more frames, so
  // its handle and memory stay in use after the bounce has started.
  EXPECT_EQ(RunUntilEnded(handle, 40), 17);
}

// While the game is paused the orbit's piece is not carried by its layer.
TEST_F(OrbitTaskTest, PausedOrbitIsNotCarriedByItsLayer) {
  Poke<int32_t>(game_block_ + Build().layer_step_words, 7 * kPx);
  const uint32_t handle = Start(sym::OrbitStarter);
  Frame();
  SetWord(sym::ModulePauseWord, 1);
  const uint32_t record = Call<uint32_t>(sym::FindTaskRecord20, manager_, handle);
  // The worker is called by hand with its own record's parameters, for a single step at angle 144.
  // The expected x lacks the layer's 7 units.
  Call<uint32_t>(sym::OrbitWorker, object_, manager_, handle, record + offsetof(TaskRecord, parameters));
  EXPECT_EQ(W().origin_x.get(), (GameSine(144) + 7680) * 2048);
}

TEST_F(OrbitTaskTest, FlyOffBrakesByFourEveryThirdFrameDownToZero) {
  const uint32_t handle = Start(sym::OrbitStarter);
  Frame();
  const uint32_t block = BlockOf(handle);
  Poke<int32_t>(block, 1);  // flying off
  // Together with the next word this sets the brake's wait to 2, so two frames pass and the third
  // brakes.
  Poke<int32_t>(block + 8, 2);
  Poke<int32_t>(block + 12, 2);
  Poke<int32_t>(block + 16, 9);
  Poke<int32_t>(block + 28, 0);
  Poke<int32_t>(block + 32, 0);
  // Starts far from the 0 at which the fly-off ended in the full orbit test, so the task is still
  // flying off for all ten frames.
  W().orbit_offset_y = 10000 * kPx;
  std::vector<int32_t> speeds;
  for (int i = 0; i < 10; ++i) {
    Frame();
    speeds.push_back(Peek<int32_t>(block + 16));
  }
  // The speed drops 9, 5, 1 and then to 0, not to -3: the last brake stops at zero.
  EXPECT_EQ(speeds, (std::vector<int32_t>{9, 9, 5, 5, 5, 1, 1, 1, 0, 0}));
}

// ---- window and bounce ---------------------------------------------------------

TEST_F(OrbitTaskTest, WindowShrinksOverFiftyFramesWithCorrectionsInWholeUnits) {
  WindowPoints& p = W().window;
  p.size = 128;
  p.x1 = 100;
  p.y1 = 50;
  p.x2 = 10;
  p.y2 = 20;
  // The extra 5 is a tiny fraction of a unit and must vanish, leaving x0 at 200.
  W().origin_x = 200 * kPx + 5;
  W().origin_y = 160 * kPx;
  W().orbit_offset_y = 3 * kPx + 0x8000;
  W().sway = -25 * kPx;          // -2
  W().bounce_offset = 95 * kPx;  // 3
  const uint32_t handle = Start(sym::WindowShrinkStarter);
  Frame();
  std::vector<int32_t> sizes;
  for (int frame = 1; frame <= 60 && Running(handle); ++frame) {
    Frame();
    sizes.push_back(p.size.get());
  }
  ASSERT_EQ(sizes.size(), 50u);
  // Index 8 is the ninth frame. The size loses 36 over nine frames, 30 over the next ten and the
  // last 62 over the remaining 31, on average 4, then 3, then 2 a frame.
  EXPECT_EQ(sizes[8], 128 - 36);
  EXPECT_EQ(sizes[18], 128 - 36 - 30);
  EXPECT_EQ(sizes.back(), 0);
  EXPECT_EQ(p.x0.get(), 200);
  // 160 + 3.5 + 72 is 235.5, cut to 235. Sway and bounce are each cut to whole units on their own
  // before they are added, giving 236.
  EXPECT_EQ(p.y0.get(), 235 - 2 + 3);
  // The other two points drift at a steady rate for all 50 frames: the first by -5 and -1 a frame,
  // the second by +2 and -1.
  EXPECT_EQ(p.x1.get(), 100 - 5 * 50);
  EXPECT_EQ(p.y1.get(), 50 - 50);
  EXPECT_EQ(p.x2.get(), 10 + 2 * 50);
  EXPECT_EQ(p.y2.get(), 20 - 50);
  EXPECT_EQ(p.width.get(), 240);
  EXPECT_EQ(p.height.get(), 320);
}

TEST_F(OrbitTaskTest, BounceDipsAndOvershootsOverNinetySevenFrames) {
  // The orbit's end starts the bounce by its own name, the body's hop by
  // the other; the bounce swings the body's part group 15 either way.
  for (CodeSymbol starter : {sym::BounceStarter, sym::StartPartWobbleA}) {
    SCOPED_TRACE(Addr(starter));
    const uint32_t handle = Start(starter);
    Frame();
    const uint32_t block = BlockOf(handle);
    EXPECT_EQ(Peek<int32_t>(block + 8), 30);
    EXPECT_EQ(Peek<int32_t>(block + 12), 0);
    EXPECT_EQ(Peek<int32_t>(block + 16), 1);
    std::vector<int32_t> offsets;
    for (int frame = 1; frame <= 120 && Running(handle); ++frame) {
      Frame();
      offsets.push_back(Peek<int32_t>(work_ + 4508));
    }
    ASSERT_EQ(offsets.size(), 97u);
    EXPECT_EQ(offsets[0], 0);
    // The swing reads the sine half a turn on, at 130 + 256 = 386, so the first half of the phase
    // is a dip: 5 * -4096 * 1024 is about -320 units.
    EXPECT_EQ(offsets[10], 5 * GameSine(386) * 1024);  // phase 130, near the dip's bottom
    EXPECT_NEAR(offsets[10] / double(kPx), -320.0, 0.5);
    EXPECT_EQ(offsets[10 + 63], 0);                       // phase 256
    // Past phase 256 the sign turns and the scale halves from 1024 to 512, so the overshoot is
    // much smaller than the dip: about 31 units at phase 272.
    EXPECT_EQ(offsets[10 + 71], 5 * GameSine(16) * 512);  // phase 272
    EXPECT_EQ(offsets.back(), 0);                         // phase 288
  }
}

// ---- without task memory ---------------------------------------------------------

TEST_F(OrbitTaskTest, StartersWithoutTaskMemoryEndAndWriteNothing) {
  for (CodeSymbol starter : {sym::LevelStepStarter, sym::SlotDrainStarterA, sym::SlotDrainStarterB, sym::OrbitStarter,
                             sym::WindowShrinkStarter, sym::BounceStarter}) {
    SCOPED_TRACE(Addr(starter));
    FillTaskMemory();
    // Nonzero levels make a stray write visible, since a drain starter that went ahead could set a
    // slot's level to 0.
    gp<FadeSlot>(work_ + kSlot0)->level = 6;
    gp<FadeSlot>(work_ + kSlot1)->level = 6;
    std::vector<uint8_t> before(sizeof(OrbitingUnitWork));
    std::memcpy(before.data(), HostOf(work_), before.size());
    const uint32_t handle = Start(starter);
    Frame();
    // The starter does get a handle; it gives up within its first frame, when it finds no memory
    // for its block. Comparing the whole work area shows that it stops before its first write
    // there.
    EXPECT_FALSE(Running(handle));
    EXPECT_EQ(std::memcmp(before.data(), HostOf(work_), before.size()), 0);
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
}

}  // namespace
}  // namespace orvane::module::orbit_task_tests
