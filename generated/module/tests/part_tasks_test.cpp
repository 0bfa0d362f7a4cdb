/*
 * Checks small step routines that turn, pulse or drop a part or start the overlay, by calling them
 * directly one frame at a time. The task manager supplies the handle, the task memory and the
 * running state, but it doesn't choose what runs: the test names the routine on each call. Results
 * are read from the 372-byte part records in the work area, from the task's record and from global
 * words.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// An object with a work area and a claimed task manager whose 20-pool task
// runs the routine under test.
class PartTaskTest : public ModuleTest {
 protected:
  PartTaskTest() {
    RegisterRoutine(ThisImage(), sym::PlaySoundInSlot);
    object_ = Addr(sym::ObjectTable);
    work_ = Alloc(10000);
    Poke<uint32_t>(object_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
  }
  // The parameter block has 80 bytes, room for 20 words. Starting a task doesn't run its routine;
  // the tests do that themselves.
  uint32_t Start(CodeSymbol routine, std::vector<uint32_t> parameters = {}) {
    const uint32_t block = Alloc(80);
    for (uint32_t i = 0; i < parameters.size(); ++i) Poke<uint32_t>(block + 4 * i, parameters[i]);
    return Call<uint32_t>(sym::StartTask20, manager_, Addr(routine), block);
  }
  uint32_t Run(CodeSymbol routine, uint32_t handle) {
    return Call<uint32_t>(routine, object_, manager_, handle, 0u);
  }
  uint32_t Running(uint32_t handle) {
    return Call<uint32_t>(sym::HasRunningTask20, manager_, handle);
  }
  uint32_t PartWord(uint32_t part, uint32_t offset) {
    return Peek<uint32_t>(work_ + 372 * part + offset);
  }

  uint32_t object_ = 0, work_ = 0, manager_ = 0;
};

// The angle wraps at 512. From 500 to 8 the short way is 20 units upward through 0, so five steps
// of 4 arrive exactly, and the fifth ends the task.
TEST_F(PartTaskTest, TurnsAPartFourUnitsAFrameAcrossZero) {
  Poke<uint32_t>(work_ + 372 * 2 + 188, 500);
  const uint32_t handle = Start(sym::StartPartTurnTask);
  const uint32_t parameters = Alloc(8);
  Poke<uint32_t>(parameters, 2);
  Poke<uint32_t>(parameters + 4, 8);
  EXPECT_EQ(Call<uint32_t>(sym::StartPartTurnTask, object_, manager_, handle, parameters), 1u);
  std::vector<uint32_t> angles;
  uint32_t result = 1;
  while (result == 1 && angles.size() < 10) {
    result = Run(sym::PartTurnStep, handle);
    angles.push_back(PartWord(2, 188));
  }
  EXPECT_EQ(angles, (std::vector<uint32_t>{504, 508, 0, 4, 8}));
  EXPECT_EQ(Running(handle), 0u);
}

// Part 0 also turns by one unit instead of four. On the odd counter the step returns 1 and leaves
// the angle; on the even one it goes from 0 to 1.
TEST_F(PartTaskTest, PartZeroTurnsOnlyOnEvenFrames) {
  const uint32_t handle = Start(sym::StartPartTurnTask);
  const uint32_t parameters = Alloc(8);
  Poke<uint32_t>(parameters + 4, 3);
  Call<uint32_t>(sym::StartPartTurnTask, object_, manager_, handle, parameters);
  SetWord(sym::StageFrameCounter, 1);
  EXPECT_EQ(Run(sym::PartTurnStep, handle), 1u);
  EXPECT_EQ(PartWord(0, 188), 0u);
  SetWord(sym::StageFrameCounter, 2);
  Run(sym::PartTurnStep, handle);
  EXPECT_EQ(PartWord(0, 188), 1u);
}

TEST_F(PartTaskTest, PulsesSixTimesThenEnds) {
  const uint32_t handle = Start(sym::PartPulseStep);
  // The step reads its state from task memory, so the block is filled by hand before the first
  // call, with the part number at +4. The rises come three calls apart, the sixth on call 1 + 5 *
  // 3 = 16.
  const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory20, manager_, handle, 16u);
  Poke<uint32_t>(block + 4, 1);
  Poke<uint32_t>(block + 8, 0);
  Poke<uint32_t>(block + 12, 2);
  Poke<uint32_t>(work_ + 372 + 224, 7);
  std::vector<int> rises;
  for (int call = 1; call <= 20 && Running(handle); ++call) {
    const uint32_t before = PartWord(1, 220);
    Run(sym::PartPulseStep, handle);
    if (PartWord(1, 220) != before) rises.push_back(call);
  }
  EXPECT_EQ(rises, (std::vector<int>{1, 4, 7, 10, 13, 16}));
  EXPECT_EQ(PartWord(1, 224), 0u);
  EXPECT_EQ(Running(handle), 0u);
}

// The height at +16 is 16.16 fixed point, 5.0 at first, and the speed at +20 changes after the
// move. If 6553 is added to the speed on every call, ten calls drop 45 * 6553 = 294885 and the
// eleventh passes zero, where the height is held at exactly 0.
TEST_F(PartTaskTest, FallsFasterAndLandsOnce) {
  const uint32_t m = Alloc(40);
  Poke<int32_t>(m + 16, 0x50000);
  Poke<uint32_t>(m + 24, 1);
  Poke<uint32_t>(m + 36, manager_);
  Call(sym::FallAndLandStep, m);
  EXPECT_EQ(Peek<int32_t>(m + 16), 0x50000);  // speed 0 first, then lowered
  Call(sym::FallAndLandStep, m);
  EXPECT_EQ(Peek<int32_t>(m + 16), 0x50000 - 6553);
  int steps = 2;
  while (Peek<uint32_t>(m + 24) != 0 && steps < 100) {
    Call(sym::FallAndLandStep, m);
    ++steps;
  }
  EXPECT_EQ(Peek<int32_t>(m + 16), 0);
  // Landing leaves one sound command in the ring and starts the manager's first task. The further
  // call below must not change the speed, since word +24 is 0 by then.
  EXPECT_EQ(WordAt(sym::SoundRingWriteIndex), 1u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::SoundCommandRing)), 122u);
  EXPECT_NE(Call<uint32_t>(sym::FindTaskRecord20, manager_, 1u), 0u);
  const int32_t speed = Peek<int32_t>(m + 20);
  Call(sym::FallAndLandStep, m);
  EXPECT_EQ(Peek<int32_t>(m + 20), speed);
}

TEST_F(PartTaskTest, StartsTheOverlayAndTurnsItselfIntoTheFade) {
  const uint32_t handle = Start(sym::StartOverlayTasks);
  // With these thirty tasks in place the overlay's handle comes back as 0. The 99 stored
  // beforehand proves that the word is really written.
  for (int i = 0; i < 30; ++i) Call<uint32_t>(sym::CreatePriorityTask, manager_, 1u, 0x1000u, 0u);
  SetWord(sym::OverlayTaskHandle, 99);
  EXPECT_EQ(Run(sym::StartOverlayTasks, handle), 1u);
  EXPECT_EQ(WordAt(sym::OverlayTaskHandle), 0u);
  EXPECT_EQ(Peek<uint32_t>(work_ + 9008), 0x00FFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(work_ + 9004), 255u);
  // The handle still finds its record, but the routine word at +12 now names the fade: the task is
  // reused, not replaced.
  const uint32_t record = Call<uint32_t>(sym::FindTaskRecord20, manager_, handle);
  EXPECT_EQ(Peek<uint32_t>(record + 12), Addr(sym::UnitLevelFadeStep));
}

}  // namespace
}  // namespace orvane::module
