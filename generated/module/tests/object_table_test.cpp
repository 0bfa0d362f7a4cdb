/*
 * Checks the frame step over the object table, and the starting, enlisting and releasing of
 * objects. A step first releases what was enlisted before it, then takes the active objects
 * through script, task tick, update, second update and draw, and at the end starts a requested
 * stage segment. The tests set up records by writing words at fixed offsets, call Step and read
 * the log through CallsFor, which names an object's calls in the order they ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The object table with a game block, routines that log which slot of which
// object ran, a task manager for each running object with one task that
// logs its runs, and a script interpreter that keeps every object (or
// removes the ones the test names).
class ObjectTableTest : public ModuleTest {
 protected:
  explicit ObjectTableTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : ModuleTest(build) {
    game_block_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_block_);
    // RunCallbackSlotD gets no body here, so the routine passed to it isn't run and no target
    // player is found. A test that needs one registers its own double.
    for (CodeSymbol symbol : {sym::RunCallbackSlotD, sym::DrawSpriteEntriesA, sym::DrawSpriteEntriesB,
                              sym::StartStageSegment}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
      // A result of 0 tells the step that the object is gone. The default of removed_by_script_ is
      // no object's address, so all are kept until a test names one.
      c.r3 = removed_by_script_ == c.r3 ? 0 : 1;
    });
    update_ = NewRoutine();
    draw_ = NewRoutine();
    second_ = NewRoutine();
    task_ = NewRoutine();
  }

  uint32_t ObjectAt(uint32_t index) { return Addr(sym::ObjectTable) + index * kObjectRecordSize; }
  // An active object whose first step has run, with the three routines.
  uint32_t Running(uint32_t index) {
    // Word 0 marks the record as in use and word 24 the first step as done; with 24 at 0 only the
    // update would run. The routine at 72 runs before the one at 68.
    const uint32_t object = ObjectAt(index);
    Poke<uint32_t>(object + 0, 1);
    Poke<uint32_t>(object + 24, 1);
    Poke<uint32_t>(object + 64, update_);
    Poke<uint32_t>(object + 68, draw_);
    Poke<uint32_t>(object + 72, second_);
    // A priority task runs at every tick, paused or not.
    const uint32_t manager = Call<uint32_t>(sym::InitTaskManager, object, 0u);
    EXPECT_NE(manager, 0u);
    Call(sym::CreatePriorityTask, manager, 0u, task_, 0u);
    return object;
  }
  uint32_t ManagerOf(uint32_t object) { return Peek<uint32_t>(object + 2296); }
  // The calls made for `object`, by name.
  std::vector<std::string> CallsFor(uint32_t object) {
    std::vector<std::string> out;
    for (const auto& call : calls()) {
      // These routines take the object as their first argument, which is what assigns a call to
      // it. Calls to other addresses are passed over.
      if (call.r[0] != object) continue;
      if (call.address == update_) out.push_back("update");
      if (call.address == draw_) out.push_back("draw");
      if (call.address == second_) out.push_back("second");
      if (call.address == Addr(sym::ScriptInterpreter)) out.push_back("script");
      if (call.address == task_) out.push_back("tasks");
      if (call.address == Addr(sym::DrawSpriteEntriesA)) out.push_back("sprites A");
    }
    return out;
  }
  void Step() { Call(sym::RunFrameStep); }

  uint32_t game_block_ = 0;
  uint64_t removed_by_script_ = 0;
  uint32_t update_ = 0, draw_ = 0, second_ = 0, task_ = 0;
  uint32_t running_seen_ = 0;
};

TEST_F(ObjectTableTest, StepsEachObjectsRoutinesInOrder) {
  const uint32_t first = Running(3);
  Poke<uint32_t>(first + 1800, 2);
  const uint32_t fresh = ObjectAt(7);
  Poke<uint32_t>(fresh + 0, 1);
  Poke<uint32_t>(fresh + 64, update_);
  Poke<uint32_t>(fresh + 68, draw_);
  // A nonzero manager word shows that the task tick is left out because this is the first step,
  // not for want of a manager.
  Poke<uint32_t>(fresh + 2296, 0x7000);
  Step();
  using V = std::vector<std::string>;
  EXPECT_EQ(CallsFor(first), (V{"script", "tasks", "update", "second", "draw", "sprites A"}));
  // An object's first frame runs only its update routine.
  EXPECT_EQ(CallsFor(fresh), V{"update"});
  EXPECT_EQ(Peek<uint32_t>(fresh + 24), 1u);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::SteppedObjectCount)), 2u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kSteppedObjectTally), 2u);
}

TEST_F(ObjectTableTest, WhilePausedOnlyTheTaskTickAndTheDrawRun) {
  const uint32_t object = Running(0);
  const uint32_t fresh = ObjectAt(1);
  Poke<uint32_t>(fresh + 0, 1);
  Poke<uint32_t>(fresh + 64, update_);
  // The pause takes script, update and second update from an object that has run before, while a
  // fresh one still gets its first update.
  SetWord(sym::ModulePauseWord, 1);
  Step();
  EXPECT_EQ(CallsFor(object), (std::vector<std::string>{"tasks", "draw"}));
  EXPECT_EQ(CallsFor(fresh), std::vector<std::string>{"update"});
}

TEST_F(ObjectTableTest, AnObjectRemovedByItsScriptEndsItsStepUncounted) {
  const uint32_t object = Running(0);
  Running(1);
  removed_by_script_ = object;
  Step();
  EXPECT_EQ(CallsFor(object), std::vector<std::string>{"script"});
  // Two objects were active, but the one whose script returned 0 isn't counted.
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::SteppedObjectCount)), 1u);
}

TEST_F(ObjectTableTest, EnlistedObjectsStopDrawingAndAreReleasedOnceAtTheNextStep) {
  const uint32_t object = Running(2);
  const uint32_t other = Running(5);
  GuestContext c = Guest();
  // The object's release routine enlists the other: it goes in the same pass.
  const uint32_t release = NewRoutine([&](PPCContext& ctx, uint8_t* base) {
    GuestContext inner{ctx, base, ThisImage()};
    EnlistObject(inner, gp<ObjectRecord>(other));
  });
  Poke<uint32_t>(object + 84, release);
  // Read before the step, because the release clears the object's own pointer.
  const uint32_t managers[] = {ManagerOf(object), ManagerOf(other)};
  EnlistObject(c, gp<ObjectRecord>(object));
  EnlistObject(c, gp<ObjectRecord>(object));
  // The first request set word 112, and the second, finding the object enlisted, added nothing.
  EXPECT_EQ(WordAt(sym::RemovalCount), 1u);
  EXPECT_EQ(Peek<uint32_t>(object + 112), 1u);
  ClearCalls();
  Step();
  EXPECT_EQ(Peek<uint32_t>(object), 0u);
  EXPECT_EQ(Peek<uint32_t>(other), 0u);
  EXPECT_EQ(WordAt(sym::RemovalCount), 0u);
  EXPECT_EQ(CallsTo(release), 1u);
  // Both task managers are given back, and the object forgets its own.
  for (uint32_t manager : managers) EXPECT_EQ(gp<TaskManager>(manager)->in_use.get(), 0u);
  EXPECT_EQ(ManagerOf(object), 0u);
  EXPECT_TRUE(CallsFor(object).empty());
  // A second release of a free record does nothing.
  Call(sym::ReleaseObject, object);
  EXPECT_EQ(CallsTo(release), 1u);
}

TEST_F(ObjectTableTest, AnEnlistedObjectStillUpdatesButNoLongerDraws) {
  const uint32_t object = Running(0);
  // Enlisted during its own update: its second update and draw are left out.
  RegisterRoutine(update_, [&](PPCContext& ctx, uint8_t* base) {
    GuestContext inner{ctx, base, ThisImage()};
    EnlistObject(inner, gp<ObjectRecord>(static_cast<uint32_t>(ctx.r3)));
  });
  Step();
  EXPECT_EQ(CallsFor(object), (std::vector<std::string>{"script", "tasks", "update"}));
  // Still 1 after the step: the list is worked off before the objects run, so this object stays in
  // the table until the next step.
  EXPECT_EQ(WordAt(sym::RemovalCount), 1u);
}

TEST_F(ObjectTableTest, AFullRemovalListIgnoresTheRequest) {
  // At 128 entries the list is full. A refused request leaves the object's mark at word 112 clear,
  // so it doesn't pass for enlisted.
  SetWord(sym::RemovalCount, 128);
  const uint32_t object = Running(0);
  GuestContext c = Guest();
  EnlistObject(c, gp<ObjectRecord>(object));
  EXPECT_EQ(Peek<uint32_t>(object + 112), 0u);
  EXPECT_EQ(WordAt(sym::RemovalCount), 128u);
}

TEST_F(ObjectTableTest, StartsListedObjectsInTheFirstFreeRecord) {
  const uint32_t setup = NewRoutine();
  SetWord(sym::ObjectTypeTable, setup, 9);
  const uint32_t parameters = Words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  // Occupies record 0, so the search has to go on to record 1.
  Running(0);
  const uint32_t object =
      Call<uint32_t>(sym::StartListedObject, 9u, 0x10000, 0x20000, parameters);
  EXPECT_EQ(object, ObjectAt(1));
  EXPECT_EQ(Peek<uint32_t>(object + 2324), object);
  EXPECT_EQ(Peek<uint32_t>(object + 64), setup);
  EXPECT_EQ(Peek<uint32_t>(object + 4), 9u);
  EXPECT_EQ(Peek<int32_t>(object + 36), 0x20000);
  // The eleven parameter words are copied to offset 120 onward, the last one 40 bytes in.
  EXPECT_EQ(Peek<uint32_t>(object + 120 + 40), 11u);
  EXPECT_EQ(Peek<int32_t>(object + 100), 2);
  EXPECT_EQ(Peek<int32_t>(object + 168), 130);
  EXPECT_EQ(Peek<int32_t>(object + 172), -1);

  // Type 256 and type 10, which was given no routine, are refused without using up a record. Once
  // the loop below has filled the table, even type 9 fails.
  EXPECT_EQ(Call<uint32_t>(sym::StartListedObject, 256u, 0, 0, 0u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::StartListedObject, 10u, 0, 0, 0u), 0u);
  EXPECT_EQ(Peek<uint32_t>(ObjectAt(2)), 0u);
  for (uint32_t i = 2; i < kObjectCount; ++i) Poke<uint32_t>(ObjectAt(i), 1);
  EXPECT_EQ(Call<uint32_t>(sym::StartListedObject, 9u, 0, 0, 0u), 0u);
}

TEST_F(ObjectTableTest, AStageSegmentRequestStartsTheNextSegmentAfterTheStep) {
  Poke<uint32_t>(game_block_ + 88, 3);
  EXPECT_EQ(Call<uint32_t>(sym::RequestStageSegment), 1u);
  Step();
  ASSERT_EQ(CallsTo(Addr(sym::StartStageSegment)), 1u);
  // Word 88 of the game block held 3, and the step passes on 3 + 1 = 4. It is the last call in the
  // log, and the request byte is cleared afterwards.
  EXPECT_EQ(calls().back().r[1], 4u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StageSegmentRequest)), 0u);
}

// The player blocks and layer words lie at each build's own offsets.
class ObjectTableBuildTest : public ObjectTableTest,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ObjectTableBuildTest() : ObjectTableTest(*GetParam()) {}
};

TEST_P(ObjectTableBuildTest, FallsBackToThePreferredPlayersBlockAndCopiesTheLayers) {
  const BuildDescriptor& build = *GetParam();
  const uint32_t for_a = Running(0);
  // Word 8 picks the fallback: 1 leads to player_block_a, 0 to player_block_b.
  Poke<uint32_t>(for_a + 8, 1);
  const uint32_t for_b = Running(1);
  Poke<uint32_t>(for_b + 8, 0);
  for (uint32_t i = 0; i < 4; ++i) {
    Poke<uint32_t>(game_block_ + build.layer_step_words + 4 * i, 0x100 + i);
    // Positions are pairs of words 8 bytes apart, and this fills the second word of each. Pair 3
    // therefore lands in word 2 * 3 + 1 = 7 of the copy.
    Poke<uint32_t>(game_block_ + build.layer_positions + 8 * i + 4, 0x200 + i);
  }
  Step();
  EXPECT_EQ(Peek<uint32_t>(for_a + 16), game_block_ + build.player_block_a);
  EXPECT_EQ(Peek<uint32_t>(for_b + 16), game_block_ + build.player_block_b);
  EXPECT_EQ(Peek<uint32_t>(for_a + 20), 0u);
  EXPECT_EQ(WordAt(sym::LayerStepCopy, 3), 0x103u);
  EXPECT_EQ(WordAt(sym::LayerPositionCopy, 7), 0x203u);
}

TEST_P(ObjectTableBuildTest, ATargetPlayerInPlayIsTheOneWithTheObjectsPlayerNumber) {
  const uint32_t object = Running(0);
  Poke<uint32_t>(object + 8, 1);
  const uint32_t blocks[] = {game_block_ + 1000, game_block_ + 2000};
  // Byte 1 of a block is its player number, and only the second block matches the object's word 8.
  Poke<uint8_t>(blocks[0] + 1, 0);
  Poke<uint8_t>(blocks[1] + 1, 1);
  // Runs the routine given in r4 on each block and hands r5 on as its second argument, which the
  // fixture's double leaves out.
  RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [&](PPCContext& c, uint8_t* base) {
    GuestContext inner{c, base, ThisImage()};
    const auto routine = static_cast<uint32_t>(c.r4);
    const auto target = static_cast<uint32_t>(c.r5);
    for (uint32_t block : blocks) inner.Call(routine, block, target);
  });
  Step();
  EXPECT_EQ(Peek<uint32_t>(object + 16), blocks[1]);
  // Word 20 is 2 for a player found this way and 0 after the fallback.
  EXPECT_EQ(Peek<uint32_t>(object + 20), 2u);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, ObjectTableBuildTest, ::testing::ValuesIn(AllBuilds()),
                         BuildName);

TEST_F(ObjectTableTest, TheStepRunningWordIsTheBaseBuildsOnly) {
  // The word is 0 again by the time Step returns, so it has to be sampled from inside the step. As
  // a TEST_F this runs on the fixture's default build alone.
  RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this](PPCContext& c, uint8_t*) {
    running_seen_ = WordAt(sym::StepRunningWord);
    c.r3 = 1;
  });
  Running(0);
  Step();
  EXPECT_EQ(running_seen_, 1u);
  EXPECT_EQ(WordAt(sym::StepRunningWord), 0u);
}

}  // namespace
}  // namespace orvane::module
