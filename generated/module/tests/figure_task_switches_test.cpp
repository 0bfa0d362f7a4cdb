/*
 * Checks the small routines around the figure drawing tasks: those that create the tasks, switch
 * them, forget their handles and end their satellites, plus two that turn a value into a wrapped
 * index. Each test seeds module words or a work area, calls one routine by its symbol, then reads
 * memory back or inspects what a registered double saw. The doubles stand at the task list's entry
 * points, so no real task is created or switched. Words are seeded with values the routine must
 * change or must leave, which lets a missing write and a stray one both show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/tests/figure_fixture.h"

namespace orvane::module {
namespace {

// One switch routine, the module word holding the handle it acts on, and the state it must
// request: 0 in the stop rows, 1 in the resume row.
struct SwitchCase {
  std::string name;
  CodeSymbol routine;
  DataSymbol handle_word;
  uint32_t state;
};

class FigureSwitchTest : public ModuleTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  FigureSwitchTest() { RegisterRoutine(ThisImage(), sym::SetPriorityTaskState); }
};

// The switch hands the low half of its handle word to the task list.
TEST_P(FigureSwitchTest, SetsTheStateOfTheTaskItsWordNames) {
  const SwitchCase& t = GetParam();
  // The upper half is filled on purpose: a switch passing the whole word would hand over
  // 0x7E570012 instead of 0x12 and fail the second argument's check.
  SetWord(t.handle_word, 0x7E570012);
  const uint32_t manager = Alloc(8848);
  Call(t.routine, manager);
  const auto calls = CallsOf(sym::SetPriorityTaskState);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].r[0], manager);
  EXPECT_EQ(calls[0].r[1], 0x12u);
  EXPECT_EQ(calls[0].r[2], t.state);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, FigureSwitchTest,
    ::testing::Values(
        SwitchCase{"StopTinted", sym::StopTintedFigureTask, sym::FigureTintedTaskHandle, 0},
        SwitchCase{"ResumeTinted", sym::ResumeTintedFigureTask, sym::FigureTintedTaskHandle, 1},
        SwitchCase{"StopPlain", sym::StopFigureTask, sym::FigureDrawTaskHandle, 0}),
    [](const auto& info) { return info.param.name; });

class FigureHandleTest : public ModuleTest {};

TEST_F(FigureHandleTest, ClearFigureTaskHandlesClearsThePosedFiguresThreeWords) {
  // All four words start at 9, so a cleared word differs from an untouched one. The four-arm
  // figure's word is the control and must still hold 9 afterwards.
  for (DataSymbol word : {sym::FigureDrawTaskHandle, sym::FigureTintedTaskHandle,
                          sym::FigureSatelliteTaskHandle, sym::FourArmFigureDrawHandle})
    SetWord(word, 9);
  Call(sym::ClearFigureTaskHandles);
  EXPECT_EQ(WordAt(sym::FigureDrawTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::FigureTintedTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::FigureSatelliteTaskHandle), 0u);
  EXPECT_EQ(WordAt(sym::FourArmFigureDrawHandle), 9u);
}

// One row per library: the common build of the first character keeps its
// satellite table 4 bytes later.
class ClearSatellitesTest : public ModuleTest,
                            public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ClearSatellitesTest() : ModuleTest(*GetParam()) {}
};

TEST_P(ClearSatellitesTest, EndsOnlyTheActiveEntries) {
  const uint32_t owner = Addr(sym::ObjectTable);
  const uint32_t work = Alloc(0xC800);
  Poke<uint32_t>(owner + 2304, work);
  // Entries are 120 bytes apart. Even entry 128, just past the end, starts at 0x89E0 + 0x3C00 =
  // 0xC5E0 before the build's shift, so it still fits in the 0xC800 bytes allocated.
  const uint32_t table = work + 0x89E0 + GetParam()->satellite_area_shift;
  // Only a state of exactly 1 counts as active. The 2 and the 7 must survive, which a plain
  // nonzero test in the routine would break, and the 0 in between must not end the walk early.
  const std::vector<uint32_t> states = {1, 2, 0, 1, 7};
  for (uint32_t i = 0; i < states.size(); ++i) Poke<uint32_t>(table + 120 * i, states[i]);
  // Entry 127 is the last one the walk must reach; with the next entry also set to 1, a loop
  // running one step too far is caught.
  Poke<uint32_t>(table + 120 * 127, 1);
  Poke<uint32_t>(table + 120 * 128, 1);  // the word after the table

  Call(sym::ClearActiveSatellites, owner);

  std::vector<uint32_t> after;
  for (uint32_t i = 0; i < states.size(); ++i) after.push_back(Peek<uint32_t>(table + 120 * i));
  EXPECT_EQ(after, (std::vector<uint32_t>{0, 2, 0, 0, 7}));
  EXPECT_EQ(Peek<uint32_t>(table + 120 * 127), 0u);
  EXPECT_EQ(Peek<uint32_t>(table + 120 * 128), 1u);
}

INSTANTIATE_TEST_SUITE_P(Builds, ClearSatellitesTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

// The rows agree with index = floor((-v - 260) / 8) mod 64 for the first routine and floor((-v -
// 264) / 16) mod 32 for the second. For example, -268 gives 8 / 8 = 1, while -252 gives -8 / 8 =
// -1, which wraps to 63. At INT32_MIN the negation wraps in 32 bits, and the low six bits of the
// quotient still give 31.
struct RingIndexCase {
  std::string name;
  CodeSymbol routine;
  int32_t v;
  int32_t index;
};

class RingIndexTest : public ModuleTest, public ::testing::WithParamInterface<RingIndexCase> {};

TEST_P(RingIndexTest, WritesTheWrappedRowAndTheTwoFixedWords) {
  const RingIndexCase& t = GetParam();
  // Three different fillers, none a valid result, so an output the routine skips cannot pass by
  // chance.
  const uint32_t words = Words({0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC});
  Call(t.routine, t.v, words, words + 4, words + 8);
  EXPECT_EQ(Peek<int32_t>(words), t.index);
  EXPECT_EQ(Peek<int32_t>(words + 4), 0);
  EXPECT_EQ(Peek<int32_t>(words + 8), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RingIndexTest,
    ::testing::Values(RingIndexCase{"By8At260", sym::RingIndexBy8, -260, 0},
                      RingIndexCase{"By8At261", sym::RingIndexBy8, -261, 0},
                      RingIndexCase{"By8At268", sym::RingIndexBy8, -268, 1},
                      RingIndexCase{"By8At252", sym::RingIndexBy8, -252, 63},
                      RingIndexCase{"By8Repeats", sym::RingIndexBy8, -268 - 512, 1},
                      RingIndexCase{"By8AtTheLowestValue", sym::RingIndexBy8, INT32_MIN, 31},
                      RingIndexCase{"By16At264", sym::RingIndexBy16, -264, 0},
                      RingIndexCase{"By16At248", sym::RingIndexBy16, -248, 31},
                      RingIndexCase{"By16At280", sym::RingIndexBy16, -280, 1}),
    [](const auto& info) { return info.param.name; });

// What one creator must do: which task routine it registers, which work-area words its parameter
// block points at, and where it stores the handle.
struct CreatorCase {
  std::string name;
  CodeSymbol creator;
  CodeSymbol task;
  uint32_t colour_word, blend_word;  // work-area offsets, 0 for none
  uint32_t start_colour_word;        // the word the creator sets to white, 0 for none
  AssemblyHandleSlot handle_word;
};

class FigureCreatorTest : public FigureTaskTest,
                          public ::testing::WithParamInterface<CreatorCase> {
 protected:
  FigureCreatorTest() {
    // Stands in for the task list: arguments arrive in r3 to r6 and the result goes back in r3.
    // Results come from handles_ in order; once that is empty the double returns 0, which is how a
    // full list is simulated.
    RegisterRoutine(ThisImage(), sym::CreatePriorityTask, [this](PPCContext& c, uint8_t*) {
      Created made{static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4),
                   static_cast<uint32_t>(c.r5), {}};
      const auto block = static_cast<uint32_t>(c.r6);
      // The block's 20 words are copied during the call, so later checks don't depend on the
      // creator's memory staying intact. A null block leaves the vector empty.
      if (block != 0) {
        for (uint32_t i = 0; i < 20; ++i) made.block.push_back(Peek<uint32_t>(block + 4 * i));
      }
      created_.push_back(made);
      c.r3 = handles_.empty() ? 0 : handles_.front();
      if (!handles_.empty()) handles_.erase(handles_.begin());
    });
  }
  struct Created {
    uint32_t manager, priority, routine;
    std::vector<uint32_t> block;
  };
  std::vector<Created> created_;
  std::vector<uint32_t> handles_;
};

TEST_P(FigureCreatorTest, CreatesTheTaskWithItsWordsAndKeepsTheHandle) {
  const CreatorCase& t = GetParam();
  const uint32_t manager = Alloc(8848);
  SetWorkWord(0x88D4, 0x55);  // the tinted instances' blend words stay as they are
  SetWorkWord(0x2344, 0x55);
  // Two handles are queued because the plain posed creator makes two tasks; the figure's own task
  // must take the first, 0x21.
  handles_ = {0x21, 0x22};
  const uint32_t handle = Call<uint32_t>(t.creator, manager, work_);

  ASSERT_GE(created_.size(), 1u);
  EXPECT_EQ(created_[0].manager, manager);
  EXPECT_EQ(created_[0].priority, 30u);
  EXPECT_EQ(created_[0].routine, Addr(t.task));
  // Everything past the colour and blend addresses must be zero, and so must the blend slot when
  // the creator names no blend word.
  std::vector<uint32_t> block(20, 0);
  block[0] = work_ + t.colour_word;
  if (t.blend_word != 0) block[1] = work_ + t.blend_word;
  EXPECT_EQ(created_[0].block, block);
  if (t.start_colour_word != 0) {
    EXPECT_EQ(WorkWord(t.start_colour_word), 0x00FFFFFF);
  }
  EXPECT_EQ(WorkWord(0x88D4), 0x55);
  EXPECT_EQ(WorkWord(0x2344), 0x55);
  EXPECT_EQ(WordAt(t.handle_word.symbol, t.handle_word.index), 0x21u);
  // The plain posed creator is left out here since it returns its second task's handle, not the
  // 0x21 checked above.
  if (t.creator.index != sym::StartFigureDrawTasks.index) {
    EXPECT_EQ(created_.size(), 1u);
    EXPECT_EQ(handle, 0x21u);
  }
}

TEST_P(FigureCreatorTest, StoresHandle0WhenTheListIsFull) {
  const CreatorCase& t = GetParam();
  // A stale handle is planted and handles_ stays empty, so the creator has to overwrite 0x77 with
  // the failed result rather than keep the old value.
  SetWord(t.handle_word.symbol, 0x77, t.handle_word.index);
  EXPECT_EQ(Call<uint32_t>(t.creator, Alloc(8848), work_), 0u);
  EXPECT_EQ(WordAt(t.handle_word.symbol, t.handle_word.index), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Creators, FigureCreatorTest,
    ::testing::Values(CreatorCase{"FourArmTinted", sym::StartFourArmFigureDrawTinted,
                                  sym::FourArmFigureDrawTask, 0x2348, 0x2344, 0x2348,
                                  AssemblyTableSlot(kAssembly5OverlayHandle)},
                      CreatorCase{"FourArmPlain", sym::StartFourArmFigureDraw,
                                  sym::FourArmFigureDrawTask, 0x229C, 0, 0,
                                  sym::FourArmFigureDrawHandle},
                      CreatorCase{"PosedTinted", sym::StartFigureDrawTaskTinted,
                                  sym::FigureDrawTask, 0x88D8, 0x88D4, 0x88D8,
                                  sym::FigureTintedTaskHandle},
                      CreatorCase{"PosedPlain", sym::StartFigureDrawTasks, sym::FigureDrawTask,
                                  0x867C, 0, 0, sym::FigureDrawTaskHandle}),
    [](const auto& info) { return info.param.name; });

// The plain posed figure brings the satellites' drawing task with it, which
// has no parameters; its handle is the creator's result.
TEST_F(FigureCreatorTest, PlainPosedFigureAlsoStartsTheSatellitesTask) {
  // Distinct handles reveal the order: the figure's task is created first and gets 0x31, the
  // satellites' task second and gets 0x32.
  handles_ = {0x31, 0x32};
  const uint32_t manager = Alloc(8848);
  EXPECT_EQ(Call<uint32_t>(sym::StartFigureDrawTasks, manager, work_), 0x32u);
  ASSERT_EQ(created_.size(), 2u);
  EXPECT_EQ(created_[1].manager, manager);
  EXPECT_EQ(created_[1].priority, 30u);
  EXPECT_EQ(created_[1].routine, Addr(sym::DrawSatellitesTask));
  EXPECT_TRUE(created_[1].block.empty());
  EXPECT_EQ(WordAt(sym::FigureDrawTaskHandle), 0x31u);
  EXPECT_EQ(WordAt(sym::FigureSatelliteTaskHandle), 0x32u);
}

}  // namespace
}  // namespace orvane::module
