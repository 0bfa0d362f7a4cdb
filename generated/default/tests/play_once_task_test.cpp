// The play-once task: the block start, the wait for its end, the hiding
// block, a model already on the block, and a block the model lacks.

#include <gtest/gtest.h>

#include "generated/default/tests/screens_test.h"
#include "generated/default/widgets/play_once_task.h"

namespace orvane::main_image {
namespace {

using Events = std::vector<std::string>;

class PlayOnceTaskTest : public ScreensTest {
 protected:
  PlayOnceTaskTest() {
    SeedTable(sym::PlayOnceTask_vtable, {Addr(sym::PlayOnceTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                         Addr(sym::TaskGroup_Draw), Addr(sym::Widget_RunState)});
    PokeText(sym::PlayOnceTask_HideName, "close");
    model_ = NewModel("model");
    Poke<uint8_t>(PartAt(model_, 0) + kItemEntryShown, 1);
    Carry(ListOf(model_), "close", 12);
    Carry(ListOf(model_), "closed", 12);
    Carry(ListOf(model_), "wave", 12);
  }

  uint32_t NewTask(const std::string& block) {
    const uint32_t task = HeapAlloc(sizeof(PlayOnceTask));
    const uint32_t name = NewString(block);
    Call(sym::PlayOnceTask_PlayOnceTask, task, model_, name);
    EXPECT_EQ(ReadString(name), "") << "the caller's copy is freed";
    LinkAtTail(gp<TaskList>(parent_), gp<Task>(task));
    return task;
  }

  uint32_t model_ = 0;
};

TEST_F(PlayOnceTaskTest, PlaysTheBlockOnceAndEndsWhenItStops) {
  struct Case {
    const char* block;
    bool hides;
  };
  // The name comparison is exact: "closed" only begins with the hiding name.
  for (const Case& row : {Case{"wave", false}, Case{"close", true}, Case{"closed", false}}) {
    SCOPED_TRACE(row.block);
    StandOn(ListOf(model_), "idle");
    Poke<uint8_t>(model_ + offsetof(NamedItemEntries, hidden), 0);
    const uint32_t task = NewTask(row.block);
    EXPECT_EQ(ReadString(task + offsetof(PlayOnceTask, block_name)), row.block);

    UpdateParent();  // Start
    EXPECT_TRUE(TakeEvents().empty());
    UpdateParent();  // the block starts
    EXPECT_EQ(TakeEvents(), (Events{std::string("block model ") + row.block + " 0"}));
    UpdateParent();  // still playing: nothing
    UpdateParent();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(IsLiveBlock(task));

    SetPlaying(ListOf(model_), false);
    UpdateParent();  // ended: the finish state is selected
    EXPECT_TRUE(IsLiveBlock(task));
    UpdateParent();  // the end is queued, runs at once and the task goes
    EXPECT_FALSE(IsLiveBlock(task));
    EXPECT_EQ(ModelHiddenByte(model_), row.hides ? 1 : 0);
    EXPECT_EQ(PartVisible(model_, 0), row.hides ? 0 : 1);
    EXPECT_TRUE(TakeEvents().empty()) << "the block is never started again";
    Poke<uint8_t>(PartAt(model_, 0) + kItemEntryShown, 1);
  }
}

TEST_F(PlayOnceTaskTest, AModelThatStandsOnTheEndedBlockFinishesWithoutARestart) {
  StandOn(ListOf(model_), "wave");
  SetPlaying(ListOf(model_), false);
  const uint32_t task = NewTask("wave");
  for (int frame = 0; frame < 4; ++frame) UpdateParent();
  EXPECT_FALSE(IsLiveBlock(task));
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(PlayOnceTaskTest, AnotherBlockStartedMeanwhileMakesTheTaskStartItsOwnAgain) {
  StandOn(ListOf(model_), "idle");
  NewTask("wave");
  UpdateParent();
  UpdateParent();
  StandOn(ListOf(model_), "other");
  UpdateParent();
  EXPECT_EQ(TakeEvents(), (Events{"block model wave 0", "block model wave 0"}));
}

// A name the model has no block for is started again every update: the
// task never finishes, and hides nothing.
TEST_F(PlayOnceTaskTest, ABlockTheModelLacksIsStartedEveryUpdate) {
  PokeText(sym::PlayOnceTask_HideName, "missing");
  StandOn(ListOf(model_), "idle");
  const uint32_t task = NewTask("missing");
  for (int frame = 0; frame < 5; ++frame) UpdateParent();
  EXPECT_TRUE(IsLiveBlock(task));
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(PlayOnceTask, state_routine)), Addr(sym::PlayOnceTask_Wait));
  EXPECT_EQ(TakeEvents(), Events(4, "block model missing 0"));
  EXPECT_EQ(ModelHiddenByte(model_), 0);
  EXPECT_EQ(PartVisible(model_, 0), 1);
}

TEST_F(PlayOnceTaskTest, DeletingTheTaskFreesItsNameAndItsLists) {
  const uint32_t task = NewTask("a block name longer than fifteen");
  const uint32_t text = Peek<uint32_t>(task + offsetof(PlayOnceTask, block_name) + 4);
  ASSERT_TRUE(IsLiveBlock(text));
  QueueTask(gp<TaskGroup>(task), gp<Task>(NewBlocker()));
  Call(sym::PlayOnceTask_DeletingDestructor, task, uint32_t{1});
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_FALSE(IsLiveBlock(task));
}

}  // namespace
}  // namespace orvane::main_image
