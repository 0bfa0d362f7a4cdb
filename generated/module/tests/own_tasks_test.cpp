#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// An object with a claimed task manager and three priority tasks made by the
// task manager itself.
class OwnTaskTest : public ModuleTest {
 protected:
  OwnTaskTest() {
    object_ = Addr(sym::ObjectTable);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    routine_ = NewRoutine();
    for (uint32_t priority : {10u, 30u, 50u}) {
      const uint32_t parameters = Words({priority, 0xC0FFEE});
      handles_.push_back(
          Call<uint32_t>(sym::CreatePriorityTask, manager_, priority, routine_, parameters));
    }
  }
  // The tasks of the priority list in list order, as (handle, state, first
  // parameter word).
  std::vector<std::vector<uint32_t>> List() {
    std::vector<std::vector<uint32_t>> out;
    for (uint32_t at = Peek<uint32_t>(manager_ + 8840); at != 0; at = Peek<uint32_t>(at)) {
      out.push_back({Peek<uint16_t>(at + 92), Peek<uint16_t>(at + 96), Peek<uint32_t>(at + 12)});
    }
    return out;
  }
  std::vector<uint32_t> States() {
    std::vector<uint32_t> out;
    for (const auto& task : List()) out.push_back(task[1]);
    return out;
  }
  void SetStates(uint32_t state) {
    for (uint32_t at = Peek<uint32_t>(manager_ + 8840); at != 0; at = Peek<uint32_t>(at)) {
      Poke<uint16_t>(at + 96, static_cast<uint16_t>(state));
    }
  }

  uint32_t object_ = 0, manager_ = 0, routine_ = 0;
  std::vector<uint32_t> handles_;
};

struct AccessorCase {
  std::string name;
  CodeSymbol accessor;
  DataSymbol handle_word;
  uint32_t state;  // the state it writes
};

class OwnTaskAccessorTest : public OwnTaskTest,
                            public ::testing::WithParamInterface<AccessorCase> {};

TEST_P(OwnTaskAccessorTest, WritesTheStateOfTheTaskItsWordNames) {
  const AccessorCase& p = GetParam();
  const uint32_t before = p.state == 0 ? 1 : 0;
  SetStates(before);
  // Only the low 16 bits of the word are the handle.
  SetWord(p.handle_word, 0xABCD0000 | handles_[1]);
  Call(p.accessor, manager_, p.state);
  EXPECT_EQ(States(), (std::vector<uint32_t>{before, p.state, before}));
}

TEST_P(OwnTaskAccessorTest, ChangesNothingWithoutItsTask) {
  const AccessorCase& p = GetParam();
  const uint32_t before = p.state == 0 ? 1 : 0;
  SetStates(before);
  const std::vector<uint32_t> unchanged = {before, before, before};
  // Never made (or cleared), no longer in the list, and a list whose count
  // says it is empty.
  SetWord(p.handle_word, 0);
  Call(p.accessor, manager_, p.state);
  EXPECT_EQ(States(), unchanged);
  SetWord(p.handle_word, handles_[2] + 100);
  Call(p.accessor, manager_, p.state);
  EXPECT_EQ(States(), unchanged);
  SetWord(p.handle_word, handles_[0]);
  Poke<uint16_t>(manager_ + 5836, 0);
  Call(p.accessor, manager_, p.state);
  EXPECT_EQ(States(), unchanged);
}

INSTANTIATE_TEST_SUITE_P(
    Accessors, OwnTaskAccessorTest,
    ::testing::Values(
        AccessorCase{"SuspendType1a1Overlay", sym::SuspendType1a1OverlayTask,
                     sym::Type1a1OverlayTaskHandle, 0},
        AccessorCase{"SetType1a1BaseRunning", sym::SetOwnTaskStateA, sym::Type1a1BaseTaskHandle, 1},
        AccessorCase{"SetType1a1BaseSuspended", sym::SetOwnTaskStateA, sym::Type1a1BaseTaskHandle,
                     0},
        AccessorCase{"SuspendType1a8Overlay", sym::SuspendType1a8OverlayTask,
                     sym::Type1a8OverlayTaskHandle, 0},
        AccessorCase{"ResumeType1a8Overlay", sym::ResumeType1a8OverlayTask,
                     sym::Type1a8OverlayTaskHandle, 1},
        AccessorCase{"SuspendType1a8Base", sym::SuspendType1a8BaseTask, sym::Type1a8BaseTaskHandle,
                     0},
        AccessorCase{"SuspendType1a11Overlay", sym::SuspendType1a11OverlayTask,
                     sym::Type1a11OverlayTaskHandle, 0},
        AccessorCase{"ResumeType1a11Overlay", sym::ResumeType1a11OverlayTask,
                     sym::Type1a11OverlayTaskHandle, 1},
        AccessorCase{"SuspendType1a11Base", sym::SetOwnTaskStateB, sym::Type1a11BaseTaskHandle, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(OwnTaskTest, StateTakesTheLowHalfOfItsArgument) {
  SetWord(sym::Type1a1BaseTaskHandle, handles_[0]);
  Call(sym::SetOwnTaskStateA, manager_, 0x00010002u);
  EXPECT_EQ(States(), (std::vector<uint32_t>{2, 1, 1}));
}

TEST_F(OwnTaskTest, SuspendedInstanceSkipsFramesAndResumesInPlace) {
  SetWord(sym::Type1a11OverlayTaskHandle, handles_[1]);
  const std::vector<std::vector<uint32_t>> list = List();
  Call(sym::SuspendType1a11OverlayTask, manager_);
  Call(sym::RunTasks, object_, manager_);
  EXPECT_EQ(CallsTo(routine_), 2u);
  Call(sym::ResumeType1a11OverlayTask, manager_);
  EXPECT_EQ(List(), list);
  Call(sym::RunTasks, object_, manager_);
  EXPECT_EQ(CallsTo(routine_), 5u);
}

}  // namespace
}  // namespace orvane::module
