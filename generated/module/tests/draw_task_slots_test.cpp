/*
 * Tests routines that take a task handle from a fixed word, look for that handle in the task
 * manager's list and change the state of the task they find. The fixture builds a manager with
 * three running tasks, and the tests compare the states in list order before and after a call. Two
 * further groups check which handle words the clearing routines zero and how a value is folded
 * about its middle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// A task manager with three priority tasks, the middle one given twice the
// handle of the first so that only the first match is changed.
class DrawTaskSlotTest : public ModuleTest {
 protected:
  DrawTaskSlotTest() {
    manager_ = Call<uint32_t>(sym::InitTaskManager, Addr(sym::ObjectTable), 0u);
    const uint32_t routine = NewRoutine();
    // Equal priorities, so no task differs from the others by its priority.
    for (uint32_t priority : {30u, 30u, 30u}) {
      handles_.push_back(Call<uint32_t>(sym::CreatePriorityTask, manager_, priority, routine,
                                        Words({0, 0})));
    }
  }
  std::vector<uint32_t> States() {
    std::vector<uint32_t> out;
    // The manager holds the list head at 8840, and the first word of each task links to the next,
    // with 0 at the end. The state is the halfword at 96.
    for (uint32_t at = Peek<uint32_t>(manager_ + 8840); at != 0; at = Peek<uint32_t>(at))
      out.push_back(Peek<uint16_t>(at + 96));
    return out;
  }
  // Counts by place in the list, not by order of creation, so that it agrees with States(). There
  // is no check for the end: i must be below the number of tasks.
  uint32_t Task(size_t i) {
    uint32_t at = Peek<uint32_t>(manager_ + 8840);
    for (; i > 0; --i) at = Peek<uint32_t>(at);
    return at;
  }

  uint32_t manager_ = 0;
  std::vector<uint32_t> handles_;
};

struct StopCase {
  std::string name;
  CodeSymbol routine;
  DataSymbol slot;
};

// Gets the task list from one base and the pairing of routine and handle word from the other; each
// case starts with a new manager.
class DrawTaskStopTest : public DrawTaskSlotTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DrawTaskStopTest, StopsTheFirstTaskWithTheSlotsHandle) {
  const std::vector<uint32_t> running = States();
  ASSERT_EQ(running, (std::vector<uint32_t>{1, 1, 1}));
  const uint32_t handle = Peek<uint16_t>(Task(1) + 92);
  // Tasks 1 and 2 now share a handle. The expected 1, 0, 1 shows that the search stops at its
  // first match.
  Poke<uint16_t>(Task(2) + 92, static_cast<uint16_t>(handle));
  // The upper half is filled with other bits, because only the low 16 bits may take part in the
  // comparison.
  SetWord(GetParam().slot, 0x55550000 | handle);
  Call(GetParam().routine, manager_);
  EXPECT_EQ(States(), (std::vector<uint32_t>{1, 0, 1}));
}

TEST_P(DrawTaskStopTest, FindsNothingWithoutItsTask) {
  // A cleared slot, a handle no longer listed, and a list whose count is 0.
  for (uint32_t word : {0u, handles_.back() + 50}) {
    // The second word is 50 past the last handle created, a number that none of the three tasks
    // was given.
    SetWord(GetParam().slot, word);
    Call(GetParam().routine, manager_);
  }
  SetWord(GetParam().slot, Peek<uint16_t>(Task(0) + 92));
  // The slot holds a valid handle and the links still lead to all three tasks, but a count of 0 in
  // this halfword ends the search before it looks at one.
  Poke<uint16_t>(manager_ + 5836, 0);
  Call(GetParam().routine, manager_);
  EXPECT_EQ(States(), (std::vector<uint32_t>{1, 1, 1}));
}

// Each test fills a single handle word, so a routine listed with two of them must find its task
// through either one.
INSTANTIATE_TEST_SUITE_P(
    Slots, DrawTaskStopTest,
    ::testing::Values(StopCase{"MirroredLit", sym::StopMirroredDrawLit, sym::MirroredBodyDrawLitHandle},
                      StopCase{"Mirrored", sym::StopMirroredDraw, sym::MirroredBodyDrawHandle},
                      StopCase{"CompositeLit", sym::StopCompositeDrawLit,
                               sym::CompositeBodyDrawHandle},
                      // The overlay start keeps the body task's handle.
                      StopCase{"OverlayByTheCompositeLitStop", sym::StopCompositeDrawLit, sym::OverlayTaskHandle},
                      // The fade B task's colour effect is the lit copy.
                      StopCase{"FadeBByTheLitStop", sym::StopMirroredDrawLit, sym::PriorityEffectHandleB},
                      StopCase{"LitByTheFadeBStop", sym::SetPriorityEffectOffB, sym::MirroredBodyDrawLitHandle}),
    [](const auto& info) { return info.param.name; });

TEST_F(DrawTaskSlotTest, PairTaskStateTakesTheLowHalfOfItsArgument) {
  SetWord(sym::CompositeBodyPairDrawHandle, Peek<uint16_t>(Task(2) + 92));
  // The state becomes 3; the 7 in the upper half is dropped.
  Call(sym::SetOwnTaskStateG, manager_, 0x00070003u);
  EXPECT_EQ(States(), (std::vector<uint32_t>{1, 1, 3}));
}

TEST_F(DrawTaskSlotTest, ClearRoutinesClearTheirOwnSlotsOnly) {
  // The two groups get different markers, so a failed check shows which group's value was found.
  const std::vector<DataSymbol> mirrored = {sym::MirroredBodyDrawHandle,
                                            sym::MirroredBodyDrawLitHandle};
  const std::vector<DataSymbol> composite = {sym::CompositeBodyPairDrawHandle,
                                             sym::CompositeBodyDrawHandle, sym::SparkRingDrawHandle};
  auto fill = [&] {
    for (DataSymbol s : mirrored) SetWord(s, 0xA1);
    for (DataSymbol s : composite) SetWord(s, 0xB2);
  };
  fill();
  Call(sym::ClearMirroredDrawSlots);
  for (DataSymbol s : mirrored) EXPECT_EQ(WordAt(s), 0u);
  for (DataSymbol s : composite) EXPECT_EQ(WordAt(s), 0xB2u);
  // Sets the mirrored slots again after the first clear; otherwise the second check could not tell
  // whether they had been left alone.
  fill();
  Call(sym::ClearCompositeDrawSlots);
  for (DataSymbol s : mirrored) EXPECT_EQ(WordAt(s), 0xA1u);
  for (DataSymbol s : composite) EXPECT_EQ(WordAt(s), 0u);
}

// An input and the three results expected from it.
struct FoldCase {
  uint32_t value;
  int32_t step, side, direction;
};

class FoldHalfValueTest : public ModuleTest, public ::testing::WithParamInterface<FoldCase> {};

// With a as bits 1 to 8 of the value, step is the distance of a from 128, held to at most 32. Up
// to 128 the side is 0 and the direction 1; above it they are 1 and -1. For 0x200 + 200, a is 100,
// so the step is 28.
TEST_P(FoldHalfValueTest, FoldsBitsOneToEightAboutTheMiddle) {
  // None of the expected results is 0xDEAD, so an output that is never written fails the test.
  const uint32_t out = Words({0xDEAD, 0xDEAD, 0xDEAD});
  Call(sym::FoldHalfValue, GetParam().value, out, out + 4, out + 8);
  EXPECT_EQ(Peek<int32_t>(out), GetParam().step);
  EXPECT_EQ(Peek<int32_t>(out + 4), GetParam().side);
  EXPECT_EQ(Peek<int32_t>(out + 8), GetParam().direction);
}

// Values are twice the folded a; bit 0 and bits above 8 are dropped.
INSTANTIATE_TEST_SUITE_P(Values, FoldHalfValueTest,
                         ::testing::Values(FoldCase{0, 32, 0, 1}, FoldCase{2 * 95 + 1, 32, 0, 1},
                                           FoldCase{2 * 96, 32, 0, 1}, FoldCase{2 * 97, 31, 0, 1},
                                           FoldCase{2 * 128, 0, 0, 1},
                                           FoldCase{2 * 129, 1, 1, -1},
                                           FoldCase{2 * 160, 32, 1, -1},
                                           FoldCase{2 * 161, 32, 1, -1},
                                           FoldCase{2 * 255 + 1, 32, 1, -1},
                                           FoldCase{0x200 + 2 * 100, 28, 0, 1}));

}  // namespace
}  // namespace orvane::module
