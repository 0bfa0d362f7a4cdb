/*
 * Checks the task, ring, angle and layout helpers the assembly types share by running the module's
 * routines on guest memory and reading that memory back. The fixture builds a task manager and a
 * work area; creators put tasks in the manager's list and their handles in handle words, and the
 * run-state accessors later find those tasks through the same words. The ring tests use the work
 * area alone, with a cursor word naming the element filled last. The fold and layout tests need
 * neither tasks nor ring. Parameterised suites carry the addresses and offsets, so a changed
 * layout shows up as a changed row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// An owner with a claimed task manager and a zeroed work area big enough for
// every assembly type's words.
class AssemblyFrameTest : public ModuleTest {
 protected:
  explicit AssemblyFrameTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : ModuleTest(build) {
    // The ring routines are handed the object and not the work area, so the pointer stored at 2304
    // must be in place before they are called. The task creators get work_ as an argument.
    object_ = Addr(sym::ObjectTable);
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    work_ = Alloc(kWorkSize);
    Poke<uint32_t>(object_ + 2304, work_);
  }
  struct Task {
    uint32_t routine, priority, handle, state;
    std::vector<uint32_t> block;  // the first three parameter words
    // Memberwise equality lets a test compare whole lists, so a difference in order, handle, state
    // or parameter word fails the same check.
    bool operator==(const Task&) const = default;
  };
  // The manager's priority list in list order.
  std::vector<Task> List() {
    std::vector<Task> out;
    // The list head is the word at manager_ + 8840 and each task's first word links to the next,
    // with 0 ending the walk. The result is a snapshot, so tests call List() again after each
    // change they want to see.
    for (uint32_t at = Peek<uint32_t>(manager_ + 8840); at != 0; at = Peek<uint32_t>(at)) {
      out.push_back({Peek<uint32_t>(at + 8), Peek<uint16_t>(at + 94), Peek<uint16_t>(at + 92),
                     Peek<uint16_t>(at + 96),
                     {Peek<uint32_t>(at + 12), Peek<uint32_t>(at + 16), Peek<uint32_t>(at + 20)}});
    }
    return out;
  }
  uint32_t Handle(uint32_t which) { return WordAt(sym::AssemblyHandleWords, which); }
  // Type 0 keeps its handles under symbols of their own, outside the shared table, so a slot
  // carries both a symbol and an index.
  uint32_t Handle(AssemblyHandleSlot slot) { return WordAt(slot.symbol, slot.index); }
  // Fills the manager's list with tasks that take the given serials' handles.
  void FillList(uint32_t count) {
    // Priority 10 sorts these ahead of the creators' tasks at 30 and 40, which lets a test drop
    // them from the front. The routine address 0x1234 is a dummy, so a list filled this way must
    // not be run.
    for (uint32_t i = 0; i < count; ++i)
      Call<uint32_t>(sym::CreatePriorityTask, manager_, 10u, 0x1234u, 0u);
  }

  // The ring takes 128 * 80 bytes from 15784 and so ends at 26024, where its cursor lies. Type
  // 4A's words follow, up to 26056 for instance 1, and one build moves all of these up by 4.
  static constexpr uint32_t kWorkSize = 26200;
  uint32_t object_ = 0, manager_ = 0, work_ = 0;
};

// ---- Creators ------------------------------------------------------------------

struct TaskMade {
  CodeSymbol routine;
  uint32_t priority;
  uint32_t colour, alpha, third;  // offsets in the work area, 0 = none
  // The word where the creator must leave this task's handle.
  AssemblyHandleSlot handle_word;
};

struct CreatorCase {
  std::string name;
  CodeSymbol creator;
  std::vector<TaskMade> made;  // in list order
  uint32_t preset_word;        // the overlay colour word set to white, 0 = none
  // Stays -1 for creators that take no instance number; 0 is a real instance.
  int32_t instance = -1;       // type 4A's n
};

class AssemblyCreatorTest : public AssemblyFrameTest,
                            public ::testing::WithParamInterface<CreatorCase> {
 protected:
  void Create(const CreatorCase& p) {
    // Type 4A's creator takes its instance as a third argument; the others get the manager and
    // work area alone.
    if (p.instance >= 0) {
      Call(p.creator, manager_, work_, static_cast<uint32_t>(p.instance));
    } else {
      Call(p.creator, manager_, work_);
    }
  }
  // An offset of 0 stays 0 instead of becoming work_, because a parameter the task does not use is
  // expected as a zero word in its block.
  uint32_t At(uint32_t offset) { return offset == 0 ? 0 : work_ + offset; }
};

TEST_P(AssemblyCreatorTest, StartsItsTasksAndKeepsTheirHandles) {
  const CreatorCase& p = GetParam();
  // An alpha word the owner set stays; the colour word of an overlay turns white.
  for (const TaskMade& m : p.made) {
    // 207 is neither zero nor white, so a creator that reset the alpha word would be noticed in
    // the check at the end.
    if (m.alpha != 0) Poke<uint32_t>(work_ + m.alpha, 207);
  }
  FillList(2);  // handles 1 and 2
  Create(p);

  std::vector<Task> list = List();
  // Must stop the test on a short list, since erasing two entries from fewer than two would be
  // undefined behaviour.
  ASSERT_EQ(list.size(), 2 + p.made.size());
  list.erase(list.begin(), list.begin() + 2);
  std::vector<Task> expected;
  // The fillers took handles 1 and 2, so the creator's first task gets 3 and a companion task gets
  // 4.
  uint32_t handle = 3;
  for (const TaskMade& m : p.made) {
    expected.push_back(
        {Addr(m.routine), m.priority, handle, 1, {At(m.colour), At(m.alpha), At(m.third)}});
    EXPECT_EQ(Handle(m.handle_word), handle) << m.handle_word.index;
    ++handle;
  }
  // Besides routine and priority this pins the starting state, 1, and the parameter words, which
  // are addresses in the work area and not the values stored there.
  EXPECT_EQ(list, expected);
  if (p.preset_word != 0) {
    EXPECT_EQ(Peek<uint32_t>(work_ + p.preset_word), 0x00FFFFFFu);
  }
  for (const TaskMade& m : p.made) {
    if (m.alpha != 0) {
      EXPECT_EQ(Peek<uint32_t>(work_ + m.alpha), 207u);
    }
    // Without a preset the colour word must still hold the zero the work area began with: the
    // creator passes its address on and leaves the value to the owner.
    if (p.preset_word == 0 && m.colour != 0) {
      EXPECT_EQ(Peek<uint32_t>(work_ + m.colour), 0u);
    }
  }
}

// A full list gives handle 0 to every task of the creator, the extra task
// included, and no task is made.
TEST_P(AssemblyCreatorTest, FullListLeavesHandleWordsZero) {
  const CreatorCase& p = GetParam();
  // A non-zero filler in the handle words proves that the creator itself writes the 0, and that
  // the 0 is not just what was there before.
  for (const TaskMade& m : p.made) SetWord(m.handle_word.symbol, 0xDEAD, m.handle_word.index);
  // Thirty tasks fill the list, so the creator's attempt must leave the count at 30.
  FillList(30);
  Create(p);
  EXPECT_EQ(List().size(), 30u);
  for (const TaskMade& m : p.made) EXPECT_EQ(Handle(m.handle_word), 0u) << m.handle_word.index;
}

// Type 0 is draw task 1a-11, whose handle words and idle task it uses.
const TaskMade kBase0 = {sym::DrawAssembly0, 30, 9856, 0, 0, {sym::Type1a11BaseTaskHandle}};
const TaskMade kBase2 = {sym::DrawAssembly2, 30, 15320, 0, 0, AssemblyTableSlot(kAssembly2BaseHandle)};
const TaskMade kBase4 = {sym::DrawAssembly4, 30, 15272, 0, 0, AssemblyTableSlot(kAssembly4BaseHandle)};

// The base rows of types 0, 2 and 4 list two tasks, the second with no parameter words. In overlay
// rows the last number repeats the colour offset of the task, because that is the word the creator
// turns white.
INSTANTIATE_TEST_SUITE_P(
    Creators, AssemblyCreatorTest,
    ::testing::Values(
        CreatorCase{"Type0Base",
                    sym::StartAssembly0Base,
                    {kBase0,
                     {sym::GuestReturnOneIdleTask, 30, 0, 0, 0, {sym::Type1a11CompanionTaskHandle}}},
                    0},
        CreatorCase{"Type0Overlay",
                    sym::StartAssembly0Overlay,
                    {{sym::DrawAssembly0, 30, 9884, 9880, 0, {sym::Type1a11OverlayTaskHandle}}},
                    9884},
        CreatorCase{"Type1Base",
                    sym::StartAssembly1Base,
                    {{sym::DrawAssembly1, 30, 6884, 0, 0, AssemblyTableSlot(kAssembly1BaseHandle)}},
                    0},
        CreatorCase{"Type1Overlay",
                    sym::StartAssembly1Overlay,
                    {{sym::DrawAssembly1, 30, 7056, 7052, 0, AssemblyTableSlot(kAssembly1OverlayHandle)}},
                    7056},
        CreatorCase{"Type2Base",
                    sym::StartAssembly2Base,
                    {kBase2,
                     {sym::GuestReturnOneAssembly2IdleTask, 30, 0, 0, 0, AssemblyTableSlot(kAssembly2ExtraHandle)}},
                    0},
        CreatorCase{"Type2Overlay",
                    sym::StartAssembly2Overlay,
                    {{sym::DrawAssembly2, 30, 15348, 15344, 0, AssemblyTableSlot(kAssembly2OverlayHandle)}},
                    15348},
        CreatorCase{"Type3Base",
                    sym::StartAssembly3Base,
                    {{sym::DrawAssembly3, 30, 7452, 0, 0, AssemblyTableSlot(kAssembly3BaseHandle)}},
                    0},
        CreatorCase{"Type3Overlay",
                    sym::StartAssembly3Overlay,
                    {{sym::DrawAssembly3, 30, 7624, 7620, 0, AssemblyTableSlot(kAssembly3OverlayHandle)}},
                    7624},
        CreatorCase{"Type4Base",
                    sym::StartAssembly4Base,
                    {kBase4, {sym::RingElementTask, 30, 0, 0, 0, AssemblyTableSlot(kAssembly4ExtraHandle)}},
                    0},
        CreatorCase{"Type4Overlay",
                    sym::StartAssembly4Overlay,
                    {{sym::DrawAssembly4, 30, 15588, 15584, 0, AssemblyTableSlot(kAssembly4OverlayHandle)}},
                    15588},
        // Instance 1 of type 4A, at priority 40.
        CreatorCase{"Type4AInstance1",
                    sym::StartAssembly4A,
                    {{sym::DrawAssembly4A, 40, 26044, 26032, 26056, AssemblyTableSlot(kAssembly4AHandle0 + 1)}},
                    0,
                    1}),
    [](const auto& info) { return info.param.name; });

TEST_F(AssemblyFrameTest, Type4AInstancesDrawAfterThePriority30Tasks) {
  // Type 4A is started first on purpose: it still ends up last, since its priority 40 sorts behind
  // the two tasks at 30.
  Call(sym::StartAssembly4A, manager_, work_, 0u);
  Call(sym::StartAssembly4Base, manager_, work_);
  const std::vector<Task> list = List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].routine, Addr(sym::DrawAssembly4));
  EXPECT_EQ(list[1].routine, Addr(sym::RingElementTask));
  EXPECT_EQ(list[2].routine, Addr(sym::DrawAssembly4A));
  // Instance 0's words lie 4 bytes below those of instance 1 in the table above: 26040 against
  // 26044, 26028 against 26032 and 26052 against 26056.
  EXPECT_EQ(list[2].block, (std::vector<uint32_t>{work_ + 26040, work_ + 26028, work_ + 26052}));
}

// The first character's normal-style module keeps the ring and its cursor
// 4 bytes later.
class ShiftedRingTest : public AssemblyFrameTest {
 protected:
  ShiftedRingTest() : AssemblyFrameTest(kSelaNormalBuild) {}
};

TEST_F(ShiftedRingTest, RingAndCursorLieFourBytesLater) {
  // With the cursor at 9 the search starts at element 10, which is taken, and so fills element 11.
  Poke<int32_t>(work_ + 26028, 9);
  Poke<uint32_t>(work_ + 15788 + 80 * 10, 7);  // taken: neither free nor active
  Call(sym::AddRingElement, object_, 1, 2, 3u, 4u, 5u);
  EXPECT_EQ(Peek<int32_t>(work_ + 26028), 11);
  EXPECT_EQ(Peek<uint32_t>(work_ + 15788 + 80 * 11), 1u);
  EXPECT_EQ(Peek<int32_t>(work_ + 15788 + 80 * 11 + 12), 1);
  // In this build 26024 is the last word of element 127 (15788 + 80 * 127 + 76), so a cursor
  // written at the usual place would corrupt the ring.
  EXPECT_EQ(Peek<int32_t>(work_ + 26024), 0);
  Call(sym::ClearRingElements, object_);
  EXPECT_EQ(Peek<uint32_t>(work_ + 15788 + 80 * 11), 0u);
  // Clearing frees elements whose first word is 1, so the 7 stays.
  EXPECT_EQ(Peek<uint32_t>(work_ + 15788 + 80 * 10), 7u);
}

// A row per library: only the first character's normal-style module moves
// the ring, its cursor and the type-4A words.
class RingShiftBuildTest : public AssemblyFrameTest,
                           public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  RingShiftBuildTest() : AssemblyFrameTest(*GetParam()) {}
};

TEST_P(RingShiftBuildTest, RingAndType4AWordsLieWhereTheLibraryKeepsThem) {
  // Wrapping the name in std::string compares its characters; two bare char pointers would be
  // compared by address.
  const uint32_t shift = std::string(GetParam()->library) == "orvane_sela_normal" ? 4 : 0;
  Call(sym::StartAssembly4A, manager_, work_, 0u);
  ASSERT_EQ(List().size(), 1u);
  EXPECT_EQ(List()[0].block, (std::vector<uint32_t>{work_ + 26040 + shift, work_ + 26028 + shift,
                                                    work_ + 26052 + shift}));
  // Starting from 126 makes the routine fill element 127, the last one, so a wrong ring base or
  // cursor address shows at the far end of the ring as well.
  Poke<int32_t>(work_ + 26024 + shift, 126);
  Call(sym::AddRingElement, object_, 1, 2, 3u, 4u, 5u);
  EXPECT_EQ(Peek<int32_t>(work_ + 26024 + shift), 127);
  EXPECT_EQ(Peek<uint32_t>(work_ + 15784 + shift + 80 * 127), 1u);
  // The word at 64 holds the last argument, 5, which shows the element was filled in and not just
  // marked as active.
  EXPECT_EQ(Peek<uint32_t>(work_ + 15784 + shift + 80 * 127 + 64), 5u);
}

INSTANTIATE_TEST_SUITE_P(Builds, RingShiftBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- Run states ------------------------------------------------------------------

struct AccessorCase {
  std::string name;
  CodeSymbol accessor;
  uint32_t handle_word;
  int32_t state;     // the state a fixed accessor writes, -1 for a setter
  int32_t instance;  // type 4A's n, -1 for none
};

class AssemblyAccessorTest : public AssemblyFrameTest,
                             public ::testing::WithParamInterface<AccessorCase> {
 protected:
  AssemblyAccessorTest() {
    // Three tasks at rising priorities give list positions that match handles_. The tests aim at
    // the middle one, so a write to the first or last task shows.
    for (uint32_t priority : {10u, 30u, 50u}) {
      handles_.push_back(Call<uint32_t>(sym::CreatePriorityTask, manager_, priority, 0x1234u, 0u));
    }
  }
  // Calls the accessor so that it writes `state`.
  void Apply(const AccessorCase& p, uint32_t state) {
    // The instance has to be tested first: the type 4A rows also carry state 0 and would otherwise
    // be called without their instance number.
    if (p.instance >= 0) {
      Call(p.accessor, manager_, static_cast<uint32_t>(p.instance));
    } else if (p.state < 0) {
      Call(p.accessor, manager_, state);
    } else {
      Call(p.accessor, manager_);
    }
  }
  // Setters are tried with state 0; fixed accessors have the state in their row.
  uint32_t Written(const AccessorCase& p) { return p.state < 0 ? 0 : static_cast<uint32_t>(p.state); }
  void SetStates(uint32_t state) {
    // Writes the state halfword of each linked task directly, so the starting point does not
    // depend on the accessors under test.
    for (uint32_t at = Peek<uint32_t>(manager_ + 8840); at != 0; at = Peek<uint32_t>(at))
      Poke<uint16_t>(at + 96, static_cast<uint16_t>(state));
  }
  std::vector<uint32_t> States() {
    std::vector<uint32_t> out;
    for (const Task& t : List()) out.push_back(t.state);
    return out;
  }
  std::vector<uint32_t> handles_;
};

TEST_P(AssemblyAccessorTest, WritesTheStateOfTheTaskItsWordNames) {
  const AccessorCase& p = GetParam();
  const uint32_t state = Written(p);
  // The starting state must differ from the one to be written, or a missing write would pass: 2
  // when the accessor writes 0, and 0 when it writes 1.
  const uint32_t before = state == 0 ? 2 : 0;
  SetStates(before);
  // Only the low half of the word is the handle.
  SetWord(sym::AssemblyHandleWords, 0xABCD0000 | handles_[1], p.handle_word);
  Apply(p, state);
  // The middle task alone changes, which also rules out a lookup that uses the whole word with its
  // 0xABCD upper half.
  EXPECT_EQ(States(), (std::vector<uint32_t>{before, state, before}));
}

// A stale word: 0, a handle the list no longer holds, a list whose count
// says it is empty. A word that still holds a handle an unrelated task of
// the manager now has changes that task.
TEST_P(AssemblyAccessorTest, StaleHandleChangesNothingOrTheTaskThatTookIt) {
  const AccessorCase& p = GetParam();
  const uint32_t state = Written(p);
  const uint32_t before = state == 0 ? 2 : 0;
  SetStates(before);
  const std::vector<uint32_t> unchanged = {before, before, before};
  // handles_[2] + 1 is the handle the next task will be given, so at this point no task in the
  // list has it.
  for (uint32_t word : {0u, handles_[2] + 1}) {
    SetWord(sym::AssemblyHandleWords, word, p.handle_word);
    Apply(p, state);
    EXPECT_EQ(States(), unchanged) << word;
  }
  SetWord(sym::AssemblyHandleWords, handles_[2] + 1, p.handle_word);
  // This task receives that very handle, and its priority of 60 puts it fourth in the list. The
  // same stale word now names a live task.
  Call<uint32_t>(sym::CreatePriorityTask, manager_, 60u, 0x1234u, 0u);
  // Needed again because the new task did not exist when the states were last set.
  SetStates(before);
  Apply(p, state);
  EXPECT_EQ(States(), (std::vector<uint32_t>{before, before, before, state}));

  SetStates(before);
  // Zeroes the manager's 16-bit task count but leaves the links intact. States() still sees four
  // tasks, as List() follows the links and does not read the count, while the accessor must treat
  // the list as empty.
  Poke<uint16_t>(manager_ + 5836, 0);
  Apply(p, state);
  EXPECT_EQ(States(), (std::vector<uint32_t>{before, before, before, before}));
}

// Rows with state -1 are setters that take the state as an argument. For type 4A the handle word
// is kAssembly4AHandle0 plus the instance, so instance 2 must reach the third of those words.
INSTANTIATE_TEST_SUITE_P(
    Accessors, AssemblyAccessorTest,
    ::testing::Values(
        AccessorCase{"SetType1Base", sym::SetOwnTaskStateC, kAssembly1BaseHandle, -1, -1},
        AccessorCase{"SetType2Base", sym::SetOwnTaskStateD, kAssembly2BaseHandle, -1, -1},
        AccessorCase{"SetType3Base", sym::SetOwnTaskStateE, kAssembly3BaseHandle, -1, -1},
        AccessorCase{"SetType5Base", sym::SetOwnTaskStateF, kAssembly5BaseHandle, -1, -1},
        AccessorCase{"SuspendType1Overlay", sym::SuspendAssembly1Overlay, kAssembly1OverlayHandle,
                     0, -1},
        AccessorCase{"SuspendType2Overlay", sym::SuspendAssembly2Overlay, kAssembly2OverlayHandle,
                     0, -1},
        AccessorCase{"ResumeType2Overlay", sym::ResumeAssembly2Overlay, kAssembly2OverlayHandle, 1,
                     -1},
        AccessorCase{"SuspendType3Overlay", sym::SuspendAssembly3Overlay, kAssembly3OverlayHandle,
                     0, -1},
        AccessorCase{"SuspendType4AInstance0", sym::SuspendAssembly4A, kAssembly4AHandle0, 0, 0},
        AccessorCase{"SuspendType4AInstance2", sym::SuspendAssembly4A, kAssembly4AHandle0 + 2, 0,
                     2},
        AccessorCase{"SuspendType4Overlay", sym::SuspendAssembly4Overlay, kAssembly4OverlayHandle,
                     0, -1},
        AccessorCase{"ResumeType4Overlay", sym::ResumeAssembly4Overlay, kAssembly4OverlayHandle, 1,
                     -1},
        AccessorCase{"SuspendType4Base", sym::SuspendAssembly4Base, kAssembly4BaseHandle, 0, -1},
        AccessorCase{"SuspendType5Overlay", sym::SuspendAssembly5Overlay, kAssembly5OverlayHandle,
                     0, -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(AssemblyFrameTest, SuspendedBaseFigureSkipsFramesAndComesBackUnchanged) {
  const uint32_t figure = NewRoutine();
  // This task gets a callable routine, not the 0x1234 dummy, because RunTasks below really calls
  // what is in the list.
  Call<uint32_t>(sym::CreatePriorityTask, manager_, 10u, NewRoutine(), 0u);
  const uint32_t base = Call<uint32_t>(sym::CreatePriorityTask, manager_, 30u, figure, 0u);
  SetWord(sym::AssemblyHandleWords, base, kAssembly1BaseHandle);
  // The snapshot holds the figure in state 1, so writing 1 back later must make the whole list
  // equal to it again.
  const std::vector<Task> list = List();
  Call(sym::SetOwnTaskStateC, manager_, 0u);
  // Two passes show that state 0 lasts beyond one frame: the figure is not called in either, and
  // its task stays in the list.
  Call(sym::RunTasks, object_, manager_);
  Call(sym::RunTasks, object_, manager_);
  EXPECT_EQ(CallsTo(figure), 0u);
  Call(sym::SetOwnTaskStateC, manager_, 1u);
  EXPECT_EQ(List(), list);
  Call(sym::RunTasks, object_, manager_);
  EXPECT_EQ(CallsTo(figure), 1u);
}

// ---- Handle clearers ---------------------------------------------------------------

struct ClearerCase {
  std::string name;
  CodeSymbol clearer;
  std::vector<uint32_t> cleared;
};

class AssemblyClearerTest : public AssemblyFrameTest,
                            public ::testing::WithParamInterface<ClearerCase> {};

TEST_P(AssemblyClearerTest, ClearsItsWordsOnly) {
  const ClearerCase& p = GetParam();
  // Each word gets its own non-zero value, such as 113 for word 13, so a cleared word and a word
  // overwritten by its neighbour's value both show.
  for (uint32_t i = 0; i < kAssemblyHandleCount; ++i) SetWord(sym::AssemblyHandleWords, 100 + i, i);
  Call(p.clearer);
  for (uint32_t i = 0; i < kAssemblyHandleCount; ++i) {
    const bool cleared = std::find(p.cleared.begin(), p.cleared.end(), i) != p.cleared.end();
    EXPECT_EQ(Handle(i), cleared ? 0u : 100 + i) << i;
  }
}

// Together the rows name words 0 to 14 once each, so no two clearers touch the same word.
INSTANTIATE_TEST_SUITE_P(
    Clearers, AssemblyClearerTest,
    ::testing::Values(
        ClearerCase{"Type1", sym::ClearAssembly1Handles, {13, 14}},
        ClearerCase{"Type2", sym::ClearAssembly2Handles, {10, 11, 12}},
        ClearerCase{"Type3", sym::ClearAssembly3Handles, {8, 9}},
        ClearerCase{"Type4And4A", sym::ClearAssembly4Handles, {2, 3, 4, 5, 6, 7}},
        ClearerCase{"Type5", sym::ClearAssembly5Handles, {0, 1}}),
    [](const auto& info) { return info.param.name; });

// ---- The element ring ----------------------------------------------------------------

uint32_t Element(uint32_t work, uint32_t i) { return work + 15784 + 80 * i; }

// The four-arm figure's own base creator keeps its handle in handle word 0
// of the table (FourArmFigureDrawHandle is that word's other name), where
// the type-5 run-state setter looks for it.
TEST_F(AssemblyFrameTest, TheType5SetterFindsTheFourArmFiguresBaseInstance) {
  Call<uint32_t>(sym::StartFourArmFigureDraw, manager_, work_);
  // Reads the list anew on each call, so the checks see the effect of the setter just before them.
  const auto states = [&] {
    std::vector<uint32_t> out;
    for (const Task& t : List()) out.push_back(t.state);
    return out;
  };
  ASSERT_EQ(states(), (std::vector<uint32_t>{1}));
  // If the setter looked at a different word it would find no task, and the state would stay 1.
  Call(sym::SetOwnTaskStateF, manager_, 0u);
  EXPECT_EQ(states(), (std::vector<uint32_t>{0}));
  Call(sym::SetOwnTaskStateF, manager_, 1u);
  EXPECT_EQ(states(), (std::vector<uint32_t>{1}));
  Call(sym::ClearAssembly5Handles);
  // The clearer works on the table, yet the word read under the figure's symbol becomes 0, which
  // confirms that both names mean one address.
  EXPECT_EQ(WordAt(sym::FourArmFigureDrawHandle), 0u);
}

// In every library the four-arm figure's tinted instance is the type-5
// assembly's overlay: its creator keeps the handle in handle word 1, where
// the overlay's run-state accessor finds it.
class FourArmTintedLibraryTest : public AssemblyFrameTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FourArmTintedLibraryTest() : AssemblyFrameTest(*GetParam()) {}
};

TEST_P(FourArmTintedLibraryTest, TheType5OverlayAccessorFindsTheTintedInstance) {
  const uint32_t handle = Call<uint32_t>(sym::StartFourArmFigureDrawTinted, manager_, work_);
  // A handle of 0 means that no task was made, and the accessor would then have nothing to find.
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(List().size(), 1u);
  Call(sym::SuspendAssembly5Overlay, manager_);
  EXPECT_EQ(List()[0].state, 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, FourArmTintedLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(AssemblyFrameTest, AddRingElementFillsTheNextFreeElement) {
  const uint32_t e = Element(work_, 4);
  // Marks all 20 words so that those the routine leaves alone can be told apart from those it sets
  // to 0. The first word is then zeroed, as a free element must have 0 there.
  for (uint32_t offset = 0; offset < 80; offset += 4) Poke<uint32_t>(e + offset, 0xEEEEEEEE);
  Poke<uint32_t>(e, 0);
  Poke<int32_t>(work_ + 26024, 3);
  Call(sym::AddRingElement, object_, 0x123456, -0x10000, 300u, 0xFFFFFFF0u, 77u);
  EXPECT_EQ(Peek<int32_t>(work_ + 26024), 4);
  // The five arguments land in words 3, 4, 7, 8 and 16; -0x10000 appears as 0xFFFF0000. Words 5,
  // 6, 14 and 17 to 19 keep the marker, so a reused element still has its old contents there.
  const std::vector<uint32_t> expected = {
      1, 0, 0, 0x123456, 0xFFFF0000, 0xEEEEEEEE, 0xEEEEEEEE, 300, 0xFFFFFFF0, 0, 1, 1, 0, 220,
      0xEEEEEEEE, 0, 77, 0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE};
  std::vector<uint32_t> words;
  for (uint32_t offset = 0; offset < 80; offset += 4) words.push_back(Peek<uint32_t>(e + offset));
  EXPECT_EQ(words, expected);
}

struct RingWrapCase {
  std::string name;
  int32_t cursor;
  std::vector<uint32_t> free;  // the other elements are active
  int32_t cursor_after;
  int32_t filled;  // -1 for none
};

class RingWrapTest : public AssemblyFrameTest, public ::testing::WithParamInterface<RingWrapCase> {};

TEST_P(RingWrapTest, WalksRoundFromTheCursor) {
  const RingWrapCase& p = GetParam();
  // The ring has 128 elements; all start active and the row then frees the ones it names.
  for (uint32_t i = 0; i < 128; ++i) Poke<uint32_t>(Element(work_, i), 1);
  for (uint32_t i : p.free) Poke<uint32_t>(Element(work_, i), 0);
  Poke<int32_t>(work_ + 26024, p.cursor);
  Call(sym::AddRingElement, object_, 1, 2, 3u, 4u, 5u);
  EXPECT_EQ(Peek<int32_t>(work_ + 26024), p.cursor_after);
  for (uint32_t i : p.free) {
    // Checks each element that was free, so taking a second one, or one further from the cursor,
    // fails too.
    EXPECT_EQ(Peek<uint32_t>(Element(work_, i)), static_cast<int32_t>(i) == p.filled ? 1u : 0u);
  }
  if (p.filled >= 0) {
    EXPECT_EQ(Peek<uint32_t>(Element(work_, p.filled) + 64), 5u);
  }
}

// The search starts one past the cursor and tries the cursor's own element last. From 126 it
// passes 127, wraps to 0 and stops there although 126 is free as well; from 10 it passes 11 and
// takes 12, not 3 or 20. A full ring leaves the cursor where it was.
INSTANTIATE_TEST_SUITE_P(
    Wraps, RingWrapTest,
    ::testing::Values(RingWrapCase{"OnlyTheCursorsOwnElementFree", 5, {5}, 5, 5},
                      RingWrapCase{"PastTheEnd", 126, {0, 126}, 0, 0},
                      RingWrapCase{"NearestAfterTheCursor", 10, {3, 12, 20}, 12, 12},
                      RingWrapCase{"FullRingAddsNothing", 77, {}, 77, -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(AssemblyFrameTest, ClearRingElementsFreesActiveElementsOnly) {
  // Only the value 1 counts as active: 2 and 0xFFFFFFFF survive the clearing, so the test in the
  // routine is for equality and not for non-zero.
  const std::vector<uint32_t> before = {1, 0, 2, 0xFFFFFFFF, 1};
  for (uint32_t i = 0; i < before.size(); ++i) Poke<uint32_t>(Element(work_, 120 + i), before[i]);
  Poke<uint32_t>(Element(work_, 0), 1);
  Call(sym::ClearRingElements, object_);
  std::vector<uint32_t> after;
  for (uint32_t i = 0; i < before.size(); ++i) after.push_back(Peek<uint32_t>(Element(work_, 120 + i)));
  EXPECT_EQ(after, (std::vector<uint32_t>{0, 0, 2, 0xFFFFFFFF, 0}));
  EXPECT_EQ(Peek<uint32_t>(Element(work_, 0)), 0u);
}

// ---- The angle fold -------------------------------------------------------------------

struct FoldCase {
  int32_t v;
  int32_t frame, side, sign;
};

class AngleFoldTest : public AssemblyFrameTest, public ::testing::WithParamInterface<FoldCase> {};

TEST_P(AngleFoldTest, WritesFrameSideAndSign) {
  const FoldCase& p = GetParam();
  // None of the expected results is 0xAAAA, so each of the three outputs has to be written,
  // including those that are 0.
  const uint32_t out = Words({0xAAAA, 0xAAAA, 0xAAAA});
  Call(sym::AngleToFrameAndSide, p.v, out, out + 4, out + 8);
  EXPECT_EQ((std::vector<int32_t>{Peek<int32_t>(out), Peek<int32_t>(out + 4), Peek<int32_t>(out + 8)}),
            (std::vector<int32_t>{p.frame, p.side, p.sign}));
}

// The rows fit one rule: take v modulo 512, divide by 4 rounding down, and the frame is the
// distance from 64, at most 16. For 196 that is 49, so frame 15; for 316 it is 79, frame 15 on
// side 1. Side 1 and sign -1 begin at 260, as 256 to 259 still give 64. -4 becomes 508 and 768
// becomes 256.
INSTANTIATE_TEST_SUITE_P(Angles, AngleFoldTest,
                         ::testing::Values(FoldCase{0, 16, 0, 1}, FoldCase{191, 16, 0, 1},
                                           FoldCase{192, 16, 0, 1}, FoldCase{196, 15, 0, 1},
                                           FoldCase{255, 1, 0, 1}, FoldCase{256, 0, 0, 1},
                                           FoldCase{259, 0, 0, 1}, FoldCase{260, 1, 1, -1},
                                           FoldCase{316, 15, 1, -1}, FoldCase{320, 16, 1, -1},
                                           FoldCase{511, 16, 1, -1}, FoldCase{-4, 16, 1, -1},
                                           FoldCase{768, 0, 0, 1}));

// ---- Layout tables ----------------------------------------------------------------------

struct LayoutReadCase {
  std::string name;
  bool in_data;    // the table in the image's data, else at the image's end (which
                   // only the refused reads may use: the tests map no image there)
  int64_t offset;  // of the table from there
  uint32_t i;
  uint32_t entry_size;  // 2, 4 or 8
  // Whether the reader should return a pair or refuse with an empty optional.
  bool read;
};

class LayoutReadTest : public AssemblyFrameTest,
                       public ::testing::WithParamInterface<LayoutReadCase> {};

TEST_P(LayoutReadTest, ReadsOnlyInsideTheModuleImage) {
  const LayoutReadCase& p = GetParam();
  const BuildDescriptor& build = Build();
  // Worked out in 64 bits, so that adding the image size to its base cannot overflow before the
  // offset is applied.
  const int64_t origin = p.in_data ? Addr(sym::AssemblyHandleWords)
                                   : int64_t{build.image_base} + build.image_size;
  const auto table = static_cast<uint32_t>(origin + p.offset);
  GuestContext c = Guest();
  // The entry size picks the reader: two bytes, two halfwords or two words per pair.
  const std::optional<LayoutPair> pair = p.entry_size == 2   ? BytePair(c, table, p.i)
                                         : p.entry_size == 4 ? HalfPair(c, table, p.i)
                                                             : WordPair(c, table, p.i);
  EXPECT_EQ(pair.has_value(), p.read);
}

// The byte pair starts at -4 + 2 * 2 = 0, right at the image's end, and the halfword pair at -2,
// so half of it lies outside. Index 0x80000000 times 2 is 2^32: in 32-bit arithmetic it would
// vanish and leave an address 8 bytes before the end, so the range check must not wrap. The
// accepted row reads 48 bytes into the handle words.
INSTANTIATE_TEST_SUITE_P(
    Reads, LayoutReadTest,
    ::testing::Values(LayoutReadCase{"BytePairPastTheImage", false, -4, 2, 2, false},
                      LayoutReadCase{"HalfPairAcrossTheEnd", false, -6, 1, 4, false},
                      LayoutReadCase{"WordPairAcrossTheEnd", false, -8, 1, 8, false},
                      LayoutReadCase{"IndexWrappingTheSpace", false, -8, 0x80000000u, 2, false},
                      LayoutReadCase{"InTheImagesData", true, 0, 6, 8, true},
                      LayoutReadCase{"BelowTheImage", false, -int64_t{0x20000000}, 0, 2, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(AssemblyFrameTest, LayoutPairsKeepTheirSigns) {
  const uint32_t table = Addr(sym::AssemblyHandleWords);
  // Guest memory is big-endian, so the bytes in order are FF, 80, FF, FE, and byte pair 0 takes
  // the first two.
  Poke<uint32_t>(table, 0xFF80FFFE);
  Poke<uint32_t>(table + 4, 0xFFFFFFF0);
  GuestContext c = Guest();
  EXPECT_EQ(BytePair(c, table, 0)->x, -1);
  EXPECT_EQ(BytePair(c, table, 0)->y, -128);
  // Halfwords come back zero-extended, 0xFF80 as 65408, unlike the bytes and words, which are
  // signed. Code that moves from one reader to another must allow for this.
  EXPECT_EQ(HalfPair(c, table, 0)->x, 0xFF80);
  EXPECT_EQ(HalfPair(c, table, 0)->y, 0xFFFE);
  EXPECT_EQ(WordPair(c, table, 0)->x, static_cast<int32_t>(0xFF80FFFE));
  EXPECT_EQ(WordPair(c, table, 0)->y, -16);
}

}  // namespace
}  // namespace orvane::module
