// The tinted unit A's picture creator and its swell through their entries on
// the task manager: the picture task with its colour and level words, the
// type's handle (a later picture's, none with a full list), the hand-over to
// the fade; the swell's set-up, its timeline from 0 (steps, the flash, the
// turn, the part frame run, the end at 192), the values at or past 192, the
// swell that is not active, and starters without task memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/tinted_unit_a_fixture.h"

namespace orvane::module {
namespace {

class UnitCreatorATest : public TintedUnitATest {
 protected:
  UnitCreatorATest() {
    RegisterRoutine(ThisImage(), sym::TintedPictureRoutineA);
    unit_manager_ = Call<uint32_t>(sym::InitTaskManager, object_ + sizeof(ObjectRecord), 0u);
    W()->unit_task_manager = unit_manager_;
  }
  const TaskManager& Manager() { return At<TaskManager>(manager_); }
  uint32_t TypeHandle() { return WordAt(sym::Type1a11OverlayTaskHandle); }
  // The owner's work area as the owner and its draw task see it.
  gp<Type1a10Work> Owner() { return gp<Type1a10Work>(work_); }

  uint32_t unit_manager_ = 0;
};

// ---- creator ------------------------------------------------------------------

// The picture is the owner's draw task as its overlay instance: it draws
// with the owner's overlay colour and fade words, which the creator sets
// and the fade then lowers.
TEST_F(UnitCreatorATest, TheCreatorShowsThePictureAndHandsItsTaskToTheFade) {
  Owner()->overlay_fade = 3;
  const uint32_t handle = Start(sym::TintedUnitCreatorA);
  Frame();
  EXPECT_EQ(Owner()->overlay_fade.get(), 255u);
  EXPECT_EQ(Owner()->overlay_colour.get(), 0x00FFFFFFu);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::UnitFadeWorkerA));

  ASSERT_EQ(Manager().priority_count.get(), 1);
  const PriorityTask& picture = Manager().entries[0];
  EXPECT_EQ(picture.routine.get(), Addr(sym::TintedPictureRoutineA));
  EXPECT_EQ(picture.priority.get(), 30);
  EXPECT_EQ(picture.state.get(), 1);
  EXPECT_EQ(TypeHandle(), picture.handle.get());
  const uint32_t parameters = manager_ + offsetof(TaskManager, entries) + offsetof(PriorityTask, parameters);
  EXPECT_EQ(Peek<uint32_t>(parameters), work_ + offsetof(Type1a10Work, overlay_colour));
  EXPECT_EQ(Peek<uint32_t>(parameters + 4), work_ + offsetof(Type1a10Work, overlay_fade));
  Frame();
  EXPECT_EQ(Owner()->overlay_fade.get(), 247u);
}

TEST_F(UnitCreatorATest, TheTypeHandleNamesTheNewestPictureAndNoneWhenTheListIsFull) {
  Start(sym::TintedUnitCreatorA);
  Frame();
  const uint32_t first = TypeHandle();
  Start(sym::TintedUnitCreatorA);
  Frame();
  EXPECT_NE(TypeHandle(), first);
  EXPECT_EQ(TypeHandle(), Manager().entries[1].handle.get());

  while (Manager().priority_count.get() < kPriorityTaskCount) {
    ASSERT_NE(Call<uint32_t>(sym::CreatePriorityTask, manager_, 40u, Addr(sym::GuestReturnOne), 0u), 0u);
  }
  const uint32_t handle = Start(sym::TintedUnitCreatorA);
  Frame();
  EXPECT_EQ(TypeHandle(), 0u);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::UnitFadeWorkerA));
}

// ---- swell --------------------------------------------------------------------

TEST_F(UnitCreatorATest, TheSwellStarterSetsUpPart18AndSwitches) {
  P(18).anim_state = 6;
  P(18).anim_frame = 9;
  const uint32_t handle = Start(sym::SwellStarter);
  Frame();
  EXPECT_EQ(RoutineOf(handle), Addr(sym::SwellWorker));
  EXPECT_EQ(W()->swell_active.get(), 1);
  EXPECT_EQ(P(18).anim_state.get(), 1);
  EXPECT_EQ(P(18).anim_frame.get(), 0);
}

TEST_F(UnitCreatorATest, TheSwellStarterWithoutTaskMemoryEndsAndWritesNothing) {
  FillTaskMemory();
  P(18).anim_state = 6;
  const uint32_t handle = Start(sym::SwellStarter);
  Frame();
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(W()->swell_active.get(), 0);
  EXPECT_EQ(P(18).anim_state.get(), 6);
}

// One frame of the swell's timeline from 0 (the starter runs on frame 0):
// the value, part 18's frame and state, the tasks started in the enemy's
// own manager so far, and whether the swell still runs.
struct SwellMark {
  int frame;
  int32_t value;
  int32_t part_frame, part_state;
  size_t fades, frame_runs;
  bool running;
};

const SwellMark kSwellMarks[] = {
    {15, 0, 0, 1, 0, 0, true},                                    // the first 15 frames wait
    {16, 7, 1, 1, 0, 0, true},                                    // step 1, then one a frame
    {25, 70, 10, 1, 0, 0, true},                                  // step 10
    {26, 77, 11, 1, 1, 0, true},                                  // step 11: part 18 at 11 flashes the picture
    {32, 119, 11, 1, 1, 0, true},                                 // step 17
    {33, 126, 11, 1, 1, 0, true},                                 // step 18: past 120, the turn waits 16 frames
    {48, 126, 11, 1, 1, 0, true},  {49, 133, 11, 3, 1, 1, true},  // the turn: part 18's state 3 and its frame run
    {50, 133, 11, 3, 1, 1, true},                                 // then a step every second frame, +4
    {51, 137, 11, 3, 1, 1, true},  {77, 189, 11, 3, 1, 1, true},
    {79, 192, 11, 3, 1, 1, false},  // 193 is held at 192 and the swell ends
};

TEST_F(UnitCreatorATest, TheSwellRisesFlashesTurnsAndEndsAt192) {
  W()->swell_value = 0;
  const uint32_t handle = Start(sym::SwellStarter);
  Frame();
  int frame = 0;
  for (const SwellMark& mark : kSwellMarks) {
    while (frame < mark.frame) {
      Frame();
      ++frame;
    }
    SCOPED_TRACE(mark.frame);
    EXPECT_EQ(W()->swell_value.get(), mark.value);
    EXPECT_EQ(P(18).anim_frame.get(), mark.part_frame);
    EXPECT_EQ(P(18).anim_state.get(), mark.part_state);
    EXPECT_EQ(TasksAt(sym::UnitFadeStarterA, unit_manager_), mark.fades);
    EXPECT_EQ(TasksAt(sym::PartFrameStarterJ, unit_manager_), mark.frame_runs);
    EXPECT_EQ(Running(handle), mark.running);
  }
  EXPECT_EQ(W()->swell_active.get(), 0);
  EXPECT_EQ(TasksAt(sym::UnitFadeStarterA), 0u);
  EXPECT_EQ(TasksAt(sym::PartFrameStarterJ), 0u);
}

struct SwellEndRow {
  const char* name;
  int32_t active, value;
  int ends_on;  // the frame the worker ends on, counted from its first
};

class SwellEndTest : public UnitCreatorATest, public ::testing::WithParamInterface<SwellEndRow> {};

TEST_P(SwellEndTest, EndsWhereTheValueOrTheActiveWordSays) {
  const SwellEndRow& row = GetParam();
  const uint32_t handle = Start(sym::SwellStarter);
  Frame();
  W()->swell_active = row.active;
  W()->swell_value = row.value;
  EXPECT_EQ(FramesToEnd(handle, 20), row.ends_on);
  EXPECT_EQ(W()->swell_value.get(), row.active == 1 ? 192 : row.value);
  EXPECT_EQ(W()->swell_active.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, SwellEndTest,
                         ::testing::Values(SwellEndRow{"At192", 1, 192, 16}, SwellEndRow{"Past192", 1, 500, 16},
                                           SwellEndRow{"JustBelow", 1, 189, 16}, SwellEndRow{"NotActive", 0, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
