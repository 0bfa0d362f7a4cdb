// The class tables that binding the image fills: every slot holds the
// routine that the class puts there, and an object of such a class runs its
// virtual operations through the table with no slot written by the test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/engine/task_group.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

// One expected table: entry i of the slots belongs at byte 4 * i of the guest table. Slots beyond
// the listed ones are not checked.
struct ClassTable {
  std::string name;
  DataSymbol table;
  std::vector<CodeSymbol> slots;
};

// A state-machine task group: its deleting destructor, the group's update
// and draw, and the step that runs the state routine kept after the lists.
std::vector<CodeSymbol> StateMachine(CodeSymbol destructor) {
  // The order is the slot order, so the step sits in slot 3, at byte 12. All classes listed this
  // way share one step and differ only in their destructor.
  return {destructor, sym::TaskGroup_Update, sym::TaskGroup_Draw, sym::RunStateRoutine};
}
// A task group with a step of its own.
std::vector<CodeSymbol> Group(CodeSymbol destructor, CodeSymbol step) {
  // The first three slots match the state machine's layout; only slot 3 differs, holding the
  // class's own routine in place of the shared one.
  return {destructor, sym::TaskGroup_Update, sym::TaskGroup_Draw, step};
}

// Each row pairs a table with the routines expected in it. SaveLoadTask is the one row whose
// destructor is the plain group's, so its table differs from a group's only in the step. A class
// that gains a destructor or a step of its own needs its row changed here too.
std::vector<ClassTable> FilledTables() {
  return {
      {"SaveListLoadTask", sym::SaveListLoadTask_vtable,
       Group(sym::SaveListLoadTask_DeletingDestructor, sym::SaveListLoadTask_Step)},
      {"SaveDeleteTask", sym::SaveDeleteTask_vtable, StateMachine(sym::SaveDeleteTask_DeletingDestructor)},
      {"SaveReadTask", sym::SaveReadTask_vtable, Group(sym::SaveReadTask_DeletingDestructor, sym::SaveReadTask_Step)},
      {"SaveEntryWriteTask", sym::SaveEntryWriteTask_vtable, StateMachine(sym::SaveEntryWriteTask_DeletingDestructor)},
      {"SaveLoadTask", sym::SaveLoadTask_vtable, Group(sym::TaskGroup_DeletingDestructor, sym::SaveLoadTask_RunState)},
      {"ContentCheckTask", sym::ContentCheckTask_vtable, StateMachine(sym::ContentCheckTask_DeletingDestructor)},
      {"FileLoader", sym::FileLoader_vtable, StateMachine(sym::FileLoader_DeletingDestructor)},
      {"CompressTask", sym::CompressTask_vtable, StateMachine(sym::CompressTask_DeletingDestructor)},
      {"DecompressTask", sym::DecompressTask_vtable, StateMachine(sym::DecompressTask_DeletingDestructor)},
      {"StatsEnumTask", sym::StatsEnumTask_vtable, StateMachine(sym::StatsEnumTask_DeletingDestructor)},
      {"StatsReadTask", sym::StatsReadTask_vtable, StateMachine(sym::StatsReadTask_DeletingDestructor)},
      {"StatsWriteTask", sym::StatsWriteTask_vtable, StateMachine(sym::StatsWriteTask_DeletingDestructor)},
      {"RankEstimateTask", sym::RankEstimateTask_vtable, StateMachine(sym::RankEstimateTask_DeletingDestructor)},
      {"ClipDownloadTask", sym::ClipDownloadTask_vtable, StateMachine(sym::ClipDownloadTask_DeletingDestructor)},
      {"ClipUploadTask", sym::ClipUploadTask_vtable, StateMachine(sym::ClipUploadTask_DeletingDestructor)},
      {"LeaderboardReadFlow", sym::LeaderboardReadFlow_vtable,
       StateMachine(sym::LeaderboardReadFlow_DeletingDestructor)},
      {"EntryDownloadFlow", sym::EntryDownloadFlow_vtable, StateMachine(sym::EntryDownloadFlow_DeletingDestructor)},
      {"TextTable", sym::TextTable_vtable, StateMachine(sym::TextTable_DeletingDestructor)},
      {"FrontEndPanelTask", sym::FrontEndPanelTask_vtable, StateMachine(sym::FrontEndPanelTask_DeletingDestructor)},
      {"TitleTask", sym::TitleTask_vtable, StateMachine(sym::TitleTask_DeletingDestructor)},
      {"WidgetGroup", sym::WidgetGroup_vtable, StateMachine(sym::WidgetGroup_DeletingDestructor)},
      {"SlideTask", sym::SlideTask_vtable, Group(sym::SlideTask_DeletingDestructor, sym::SlideTask_Update)},
      {"DataLoadTask", sym::DataLoadTask_vtable, StateMachine(sym::DataLoadTask_DeletingDestructor)},
      {"DeferredCallTask", sym::DeferredCallTask_vtable, StateMachine(sym::DeferredCallTask_DeletingDestructor)},
      {"EntryPulseTask", sym::EntryPulseTask_vtable, StateMachine(sym::EntryPulseTask_DeletingDestructor)},
      {"EntryTransitionTask", sym::EntryTransitionTask_vtable,
       Group(sym::EntryTransitionTask_DeletingDestructor, sym::EntryTransitionTask_Update)},
      {"PlayResultTask", sym::PlayResultTask_vtable, StateMachine(sym::PlayResultTask_DeletingDestructor)},
      {"ButtonAssignScreen", sym::ButtonAssignScreen_vtable, StateMachine(sym::ButtonAssignScreen_DeletingDestructor)},
      {"NameFillTask", sym::NameFillTask_vtable, StateMachine(sym::NameFillTask_DeletingDestructor)},
      {"PromptTask", sym::PromptTask_vtable, StateMachine(sym::PromptTask_DeletingDestructor)},
      {"ServicesRoot", sym::ServicesRoot_vtable, StateMachine(sym::ServicesRoot_DeletingDestructor)},
      {"SoundLoadTask", sym::SoundLoadTask_vtable, StateMachine(sym::SoundLoadTask_DeletingDestructor)},
      {"AchievementTask", sym::AchievementTask_vtable, StateMachine(sym::AchievementTask_DeletingDestructor)},
      {"StorageCheckTask", sym::StorageCheckTask_vtable, StateMachine(sym::StorageCheckTask_DeletingDestructor)},
  };
}

using ClassTablesTest = MainImageTest;

// The test writes no slot before reading, so whatever it finds was put there when the image was
// bound.
TEST_F(ClassTablesTest, EverySlotOfAFilledTableHoldsItsClassRoutine) {
  for (const ClassTable& row : FilledTables()) {
    SCOPED_TRACE(row.name);
    const uint32_t table = Addr(row.table);
    for (uint32_t slot = 0; slot < row.slots.size(); ++slot) {
      // Guest pointers are 4 bytes wide, hence the stride.
      EXPECT_EQ(Peek<uint32_t>(table + 4 * slot), Addr(row.slots[slot])) << "slot " << slot;
      // A slot can hold the right address while nothing is registered to run for that symbol, so
      // the routine is looked up separately.
      EXPECT_NE(ThisImage().RoutineOf(row.slots[slot]), nullptr) << "slot " << slot << " has no routine";
    }
  }
}

// The loader's update is the group's: with its first list empty it runs the
// step, which runs the state routine.
TEST_F(ClassTablesTest, AFileLoaderRunsItsStateRoutineThroughItsOwnTable) {
  SeedTaskClasses();  // the two list classes, the game's data
  GuestContext c = Guest();
  // The block has to hold the task group and, right behind it, the word with the state routine.
  const gp<TaskGroup> loader(Alloc(96));
  ConstructTaskGroup(c, loader);
  // Set after the construction, so that the loader's table is the one in place when the virtual
  // call is made.
  loader->task.vtable = Addr(sym::FileLoader_vtable);
  uint32_t ran_with = 0;
  // Capturing by reference is fine here because the routine runs only within this test, while the
  // local is still alive.
  const uint32_t state = NewRoutine([&](PPCContext& ctx, uint8_t*) { ran_with = uint32_t(ctx.r3); });
  // The shared step reads the state routine from the word just after the group's lists, which is
  // where the group's own size ends.
  Poke<uint32_t>(loader.address() + sizeof(TaskGroup), state);

  // Goes through the object's table twice: the update slot leads to the group's update, and that
  // reaches the step in slot 3 because the first list is empty.
  c.CallVirtual(loader.at<Task>(), kTaskSlotUpdate);
  // The state routine receives the loader itself as its argument. The value would still be 0 if
  // the step had never been reached.
  EXPECT_EQ(ran_with, loader.address());
  // Also covers the calls made on the way, such as those into the two embedded lists: none of them
  // may have reported an empty slot.
  EXPECT_FALSE(log().Contains("empty slot"));
}

}  // namespace
}  // namespace orvane::main_image
