/*
 * Drives the stage that runs a play by calling its compiled routines on objects built in guest
 * memory, then reading back what they changed. Most tests plant a request, a choice or a poll
 * answer in the stage or its loader, call one state routine directly and check the next
 * state_routine, the loader slots called and the log. Two groups replace the allocator for a
 * single call to see how the stage copes when an object cannot be made. The last test lets real
 * updates carry a stage from making its loader to shutdown, once with a module entry and once
 * without.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/play/module_stage.h"
#include "generated/default/tests/play_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// WatchPlay puts this tint on the target when it opens a screen; AfterEndScreen puts kWhite back
// whatever the choice was.
constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Fails every allocation of one size: the play objects' sizes are apart.
class SizeFailingAllocator final : public xrt::crt::GuestAllocator {
 public:
  // Members initialise in declaration order, so inner_ takes the allocator active beforehand and
  // only then does installed_ put this one in its place. With installed_ declared first, inner_
  // could end up pointing at this object and Allocate would call itself without end.
  explicit SizeFailingAllocator(uint32_t size) : inner_(xrt::crt::ActiveAllocator()), size_(size) {}
  uint32_t Allocate(uint32_t size, uint32_t alignment) override {
    // Address 0 is the failure answer. Each request of exactly size_ fails, whatever its alignment
    // and however often it is repeated, while other sizes reach inner_, which therefore also owns
    // the blocks that Free and BlockContaining deal with.
    return size == size_ ? 0 : inner_->Allocate(size, alignment);
  }
  void Free(uint32_t address) override { inner_->Free(address); }
  std::optional<xrt::crt::Block> BlockContaining(uint32_t address) const override {
    return inner_->BlockContaining(address);
  }

 private:
  xrt::crt::GuestAllocator* inner_;
  uint32_t size_;
  xrt::crt::ScopedActiveAllocator installed_{*this};
};

class ModuleStageTest : public PlayTest {
 protected:
  // The memory is taken first and the guest constructor is then run on it by hand, so the caller
  // has a finished stage that it must delete itself if the test needs the deletion.
  uint32_t NewStage(int32_t index) {
    const uint32_t stage = HeapAlloc(kModuleStageSize);
    Call(sym::ModuleStage_ModuleStage, stage, index);
    return stage;
  }
  // A stage watching over a probe loader, with a tint target.
  uint32_t WatchingStage(uint32_t loader) {
    // The loader is written straight into the stage, which skips CreateModuleLoader and the
    // objects it would make. Each call also replaces tint_, so Tint() reads the target of the
    // newest watching stage.
    const uint32_t stage = NewStage(3);
    Poke<uint32_t>(stage + offsetof(ModuleStage, loader), loader);
    tint_ = Alloc(sizeof(TintTarget));
    Poke<uint32_t>(stage + offsetof(ModuleStage, tint_target), tint_);
    Poke<uint32_t>(stage + offsetof(ModuleStage, state_routine), Addr(sym::ModuleStage_WatchPlay));
    return stage;
  }
  // Goes through the task's update slot as a running program would. Tests that use Call on a state
  // routine instead see the effects of that routine alone.
  void Update(uint32_t stage) { CallSlot(stage, kTaskSlotUpdate); }
  uint32_t State(uint32_t stage) { return Peek<uint32_t>(stage + offsetof(ModuleStage, state_routine)); }
  int32_t TaskState(uint32_t task) { return Peek<int32_t>(task + offsetof(Task, state)); }
  // Zero means that nothing waits in the stage's sequence.
  uint32_t FirstQueued(uint32_t stage) { return Peek<uint32_t>(stage + offsetof(TaskGroup, sequence) + 16); }
  uint32_t Tint() { return Peek<uint32_t>(tint_ + offsetof(TintTarget, colour)); }
  // The queued task deletes the stage when it runs.
  bool DeletionQueued(uint32_t stage) {
    // Looks at the first queued task only. The test for zero comes first so that address 0 is not
    // read, and the vtable is matched before target and routine are read as CallbackTask fields.
    const uint32_t task = FirstQueued(stage);
    return task && Peek<uint32_t>(task) == Addr(sym::CallbackTask_vtable) &&
           Peek<uint32_t>(task + offsetof(CallbackTask, target)) == stage &&
           Peek<uint32_t>(task + offsetof(CallbackTask, routine)) == Addr(sym::Task_Finish);
  }
  template <typename T>
  T LoaderField(uint32_t loader, size_t offset) {
    return Peek<T>(loader + uint32_t(offset));
  }

  uint32_t tint_ = 0;
};

// offsetof needs the member's name itself, not a value, hence a macro. The result is a byte offset
// to add to the loader's guest address.
#define LOADER_FIELD(name) offsetof(ModuleLoaderWords, name)

// Requests 1 to 5 open a screen and move the stage to the routine that will handle its outcome.
// The rows for 0 and 6 sit just outside that range and must leave the stage watching.
TEST_F(ModuleStageTest, WatchingAnswersEachRequestWithItsScreen) {
  struct Case {
    int32_t request;
    const char* screen;  // nullptr: none
    CodeSymbol next;
  };
  const Case cases[] = {{0, nullptr, sym::ModuleStage_WatchPlay},
                        {1, "pause screen", sym::ModuleStage_AfterPauseScreen},
                        {2, "end screen", sym::ModuleStage_AfterEndScreen},
                        {3, "end screen", sym::ModuleStage_AfterEndScreen},
                        {4, "end screen", sym::ModuleStage_AfterEndScreen},
                        {5, "save panel", sym::ModuleStage_ResumeFromHold},
                        {6, nullptr, sym::ModuleStage_WatchPlay}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.request);
    const uint32_t loader = ProbeLoader();
    Poke<uint32_t>(loader + LOADER_FIELD(panel), 0x4242);
    Poke<int32_t>(loader + LOADER_FIELD(request), test.request);
    const uint32_t stage = WatchingStage(loader);
    // Cleared after the set-up, so the log holds only what the routine does.
    log_.clear();
    Call(sym::ModuleStage_WatchPlay, stage);
    EXPECT_EQ(State(stage), Addr(test.next));
    // Without a screen nothing may change: no show call on the panel, no queued task and no colour
    // written to the tint target.
    if (!test.screen) {
      EXPECT_THAT(log_, IsEmpty());
      EXPECT_EQ(FirstQueued(stage), 0u);
      EXPECT_EQ(Tint(), 0u);
      continue;
    }
    EXPECT_THAT(log_, ElementsAre("panel show 0", test.screen));
    EXPECT_NE(FirstQueued(stage), 0u);
    EXPECT_EQ(Tint(), kGrey);
    // Requests 2, 3 and 4 share one screen and one next routine, so the stored end_request is what
    // still tells them apart: request 3 leaves 3 there.
    if (test.request >= 2 && test.request <= 4) {
      EXPECT_EQ(Peek<int32_t>(stage + offsetof(ModuleStage, parameters) + offsetof(PlayParameters, end_request)),
                test.request);
    }
  }
}

// The sizes pick out the screen of each request: 188 for the pause screen, 192 for the end screen,
// 228 for the save panel. They must follow the objects' real sizes, or nothing fails and the empty
// log is no longer met.
TEST_F(ModuleStageTest, AScreenThatCannotBeMadeIsLeftOutAndTheStageMovesOn) {
  struct Case {
    int32_t request;
    uint32_t size;
    CodeSymbol next;
  };
  for (const Case& test : {Case{1, 188, sym::ModuleStage_AfterPauseScreen}, Case{2, 192, sym::ModuleStage_AfterEndScreen},
                           Case{5, 228, sym::ModuleStage_ResumeFromHold}}) {
    SCOPED_TRACE(test.request);
    const uint32_t loader = ProbeLoader();
    Poke<int32_t>(loader + LOADER_FIELD(request), test.request);
    const uint32_t stage = WatchingStage(loader);
    log_.clear();
    {
      // The block limits the failure to this one call.
      SizeFailingAllocator fail(test.size);
      Call(sym::ModuleStage_WatchPlay, stage);
    }
    EXPECT_THAT(log_, IsEmpty());
    EXPECT_EQ(FirstQueued(stage), 0u);
    // The state advances even though no screen was queued, so the following routine runs with
    // whatever choice the stage already holds.
    EXPECT_EQ(State(stage), Addr(test.next));
  }
}

// Uses the update slot because the task state has to reach finished within that one update; a
// direct call of AfterEndScreen, by contrast, only queues the deletion.
TEST_F(ModuleStageTest, ACloseRequestDeletesTheStageInTheSameUpdate) {
  const uint32_t loader = ProbeLoader();
  const uint32_t stage = WatchingStage(loader);
  Update(stage);
  EXPECT_EQ(TaskState(stage), kTaskRunning) << "no request, no change";
  EXPECT_EQ(FirstQueued(stage), 0u);
  Poke<int32_t>(loader + LOADER_FIELD(close_request), 1);
  Update(stage);
  EXPECT_EQ(TaskState(stage), kTaskFinished);
}

TEST_F(ModuleStageTest, TheEndScreensChoiceStartsEndsOrLeavesThePlay) {
  struct Case {
    int32_t choice;
    std::vector<int> slots;  // the loader's slots called, in order
    CodeSymbol next;
    int32_t mode;            // the loader's mode after
    bool deleted;
    // Rows that leave this out get 5, and a new start then writes 0 to signed_in; the row with
    // user 2 expects 1.
    int32_t user = 5;        // the active user index: 4 or more is none
  };
  const Case cases[] = {
      {-1, {16}, sym::ModuleStage_WatchPlay, 9, true},
      {6, {16}, sym::ModuleStage_WatchPlay, 9, true},
      {0, {9, 6}, sym::ModuleStage_WatchPlay, 1, false},
      {0, {9, 6}, sym::ModuleStage_WatchPlay, 1, false, 2},
      {1, {8, 6}, sym::ModuleStage_WatchPlay, 2, false},
      {2, {11, 6}, sym::ModuleStage_WaitModuleReady, 9, false},
      {3, {6}, sym::ModuleStage_AfterSubScreen, 9, false},
      {4, {6, 15}, sym::ModuleStage_WatchPlay, 9, false},
      {5, {6, 15}, sym::ModuleStage_WatchPlay, 9, false},
      {7, {6, 15}, sym::ModuleStage_WatchPlay, 9, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.choice << " user " << test.user);
    const uint32_t loader = ProbeLoader();
    // Mode 9 is no mode that a start sets here, so a 9 afterwards means it was left alone. In the
    // same way 7 in signed_in differs from both 0 and 1, so either result proves a write.
    Poke<int32_t>(loader + LOADER_FIELD(mode), 9);
    Poke<uint32_t>(loader + LOADER_FIELD(signed_in), 7);
    const uint32_t stage = WatchingStage(loader);
    const uint32_t parameters = stage + offsetof(ModuleStage, parameters);
    // The two start players differ, so current_player shows which one was used: 1 for choices 0
    // and 1, 0 for choice 2.
    Poke<int32_t>(parameters + offsetof(PlayParameters, start_player), 1);
    Poke<int32_t>(parameters + offsetof(PlayParameters, second_start_player), 0);
    Poke<int32_t>(stage + offsetof(ModuleStage, choice), test.choice);
    Poke<int32_t>(user_state_ + 40, test.user);
    Poke<int32_t>(pads_ + offsetof(InputMapping, pressing_pad), 3);
    // Building the loader and stage may record calls of its own, and the slot lists below must
    // match exactly.
    ClearCalls();
    log_.clear();
    Call(sym::ModuleStage_AfterEndScreen, stage);

    EXPECT_THAT(Slots(loader), ElementsAreArray(test.slots));
    EXPECT_EQ(State(stage), Addr(test.next));
    EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(mode)), test.mode);
    EXPECT_EQ(DeletionQueued(stage), test.deleted);
    EXPECT_EQ(Tint(), kWhite);
    // The loop checks nothing when the slot was not called; the exact slot list above is what
    // proves which calls took place.
    for (const auto& args : SlotArguments(loader, int(kLoaderSlotEndPlay))) {
      EXPECT_THAT(args, ElementsAre(0u, 0u, testing::_));
    }
    switch (test.choice) {
      case 0:
      case 1:
        // The controllers are 4-byte entries indexed by player. With start_player 1 the active
        // controller 2 lands at offset 4, and the entry of player 0 is set to -1.
        EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(current_player)), 1);
        EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(player_controllers) + 4), 2) << "the active controller";
        EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(player_controllers)), -1);
        EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(signed_in)), test.user < 4 ? 1u : 0u);
        // The pad found earlier, 3 in the set-up, is forgotten, so a new start does not carry it
        // over.
        EXPECT_EQ(Peek<int32_t>(pads_ + offsetof(InputMapping, pressing_pad)), -1);
        if (test.choice == 0) {
          EXPECT_EQ(SlotArguments(loader, 9)[0][0], 1u);
        } else {
          EXPECT_EQ(SlotArguments(loader, 8)[0][0], parameters);
          EXPECT_EQ(SlotArguments(loader, 8)[0][1], 1u);
          EXPECT_EQ(Peek<uint32_t>(parameters), 0xB0B1B2B3u) << "the save data's start block";
        }
        break;
      case 2:
        // Choice 2 hands over the address 16 bytes into the parameters, where choice 1 passes
        // their beginning. It also clears signed_in, whoever the active user is.
        EXPECT_EQ(SlotArguments(loader, 11)[0][0], parameters + 16);
        EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(current_player)), 0);
        EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(signed_in)), 0u);
        break;
      case 3:
        // The choice is reset before the sub screen runs. AfterSubScreen treats 9 as no load and
        // ends the play, so a sub screen that leaves without setting a choice does not act on the
        // old 3.
        EXPECT_EQ(Peek<int32_t>(stage + offsetof(ModuleStage, choice)), 9);
        EXPECT_THAT(log_, ElementsAre("choice task"));
        break;
      default:
        break;
    }
  }
}

// A hub without its pad part: a new start gives the starting slot no
// controller and has no found pad to forget.
TEST_F(ModuleStageTest, WithoutAPadPartANewStartGivesTheSlotNoController) {
  // Both choices that begin a new start are run, as each must cope with the absent part.
  for (const int32_t choice : {0, 1}) {
    SCOPED_TRACE(choice);
    const uint32_t loader = ProbeLoader();
    const uint32_t stage = WatchingStage(loader);
    const uint32_t parameters = stage + offsetof(ModuleStage, parameters);
    Poke<int32_t>(parameters + offsetof(PlayParameters, start_player), 1);
    Poke<int32_t>(stage + offsetof(ModuleStage, choice), choice);
    Poke<int32_t>(pads_ + offsetof(InputMapping, pressing_pad), 3);
    // Dropped only after pressing_pad is set. The memory at pads_ can still be read, which lets
    // the last check show that the 3 was not touched.
    DropInputMapping();
    Call(sym::ModuleStage_AfterEndScreen, stage);
    EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(current_player)), 1);
    // The same entry receives controller 2 when the pad part is there. The start itself still goes
    // ahead, as current_player shows.
    EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(player_controllers) + 4), -1);
    EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(player_controllers)), -1);
    EXPECT_EQ(Peek<int32_t>(pads_ + offsetof(InputMapping, pressing_pad)), 3);
  }
}

// Slot 5 is called first with zero arguments for each choice. Choice 1 adds slot 18 and clears
// signed_in, choice 3 adds slots 16 and 6, and 9 behaves like 0. The stage goes back to watching
// in each case.
TEST_F(ModuleStageTest, ThePauseScreensChoiceResumesSignsOutOrEnds) {
  struct Case {
    int32_t choice;
    std::vector<int> slots;
    uint32_t signed_in;
  };
  for (const Case& test : {Case{0, {5}, 7}, Case{1, {5, 18}, 0}, Case{3, {5, 16, 6}, 7}, Case{9, {5}, 7}}) {
    SCOPED_TRACE(test.choice);
    const uint32_t loader = ProbeLoader();
    Poke<uint32_t>(loader + LOADER_FIELD(signed_in), 7);
    Poke<int32_t>(loader + LOADER_FIELD(mode), 2);
    const uint32_t stage = WatchingStage(loader);
    Poke<int32_t>(stage + offsetof(ModuleStage, choice), test.choice);
    ClearCalls();
    Call(sym::ModuleStage_AfterPauseScreen, stage);
    EXPECT_THAT(Slots(loader), ElementsAreArray(test.slots));
    EXPECT_THAT(SlotArguments(loader, 5)[0], ElementsAre(0u, 0u, 0u));
    if (test.choice == 3) {
      // Ending from the pause screen passes 1 and 2 to slot 6, while a sub screen without a
      // successful load passes 1 and 4.
      EXPECT_THAT(SlotArguments(loader, 6)[0], ElementsAre(1u, 2u, testing::_));
    }
    EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(signed_in)), test.signed_in);
    EXPECT_EQ(State(stage), Addr(sym::ModuleStage_WatchPlay));
  }
}

// WaitModuleReady sets mode 3 once the poll answers 0. AfterSubScreen polls only matter for choice
// 1, which gives mode 4 and shows the panel again; other choices end the play at once, even with a
// busy answer of 1.
TEST_F(ModuleStageTest, RestartsWaitForTheModule) {
  struct Case {
    const char* name;
    CodeSymbol routine;
    int32_t choice;
    uint32_t poll;
    bool waits;
    int32_t mode;
    std::vector<std::string> log;
  };
  // An answer of 0x100 does not hold AfterSubScreen back although the word is not zero, whereas 1
  // does. Testing the whole word for zero there would make the 0x100 row wait.
  const Case cases[] = {
      {"ready: mode 3", sym::ModuleStage_WaitModuleReady, 0, 0, false, 3, {}},
      {"not ready", sym::ModuleStage_WaitModuleReady, 0, 1, true, 9, {}},
      {"the load handed the play over: mode 4", sym::ModuleStage_AfterSubScreen, 1, 0, false, 4, {"panel show 1"}},
      {"handed over, not ready", sym::ModuleStage_AfterSubScreen, 1, 0x100, false, 4, {"panel show 1"}},
      {"handed over, still busy", sym::ModuleStage_AfterSubScreen, 1, 1, true, 9, {}},
      {"a failed load (0): the play ends", sym::ModuleStage_AfterSubScreen, 0, 0, false, 9, {}},
      {"a refused load (3): the play ends", sym::ModuleStage_AfterSubScreen, 3, 0, false, 9, {}},
      {"no load (9): the play ends", sym::ModuleStage_AfterSubScreen, 9, 1, false, 9, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t loader = ProbeLoader();
    poll_answer_ = test.poll;
    Poke<int32_t>(loader + LOADER_FIELD(mode), 9);
    Poke<uint32_t>(loader + LOADER_FIELD(panel), 0x4242);
    const uint32_t stage = WatchingStage(loader);
    // A waiting routine leaves the state as it finds it. WatchingStage has set WatchPlay, so the
    // routine under test must be put here first for the waiting rows to mean anything.
    Poke<uint32_t>(stage + offsetof(ModuleStage, state_routine), Addr(test.routine));
    Poke<int32_t>(stage + offsetof(ModuleStage, choice), test.choice);
    log_.clear();
    ClearCalls();
    Call(test.routine, stage);
    EXPECT_EQ(State(stage), Addr(test.waits ? test.routine : sym::ModuleStage_WatchPlay));
    EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(mode)), test.mode);
    EXPECT_EQ(log_, test.log);
    if (Addr(test.routine) == Addr(sym::ModuleStage_AfterSubScreen) && test.choice != 1) {
      EXPECT_THAT(SlotArguments(loader, 6)[0], ElementsAre(1u, 4u, testing::_));
    }
  }
}

// Each row fails one object, and the log shows how far the making got. Without a loader there is
// nothing to undo; from the frame on, the loader is deleted, which logs 3 and then unload. The
// quad's own entry appears only in the rows where a later object fails.
TEST_F(ModuleStageTest, APlayWhoseObjectsCannotBeMadeEndsTheStage) {
  struct Case {
    const char* name;
    uint32_t size;
    std::vector<std::string> log;  // the loader is deleted with its module
  };
  const Case cases[] = {
      {"loader", kModuleLoaderSize, {}},     {"frame", 96, {"3", "unload"}},
      {"quad", 120, {"3", "unload"}},        {"display list", 28, {"quad", "3", "unload"}},
      {"display node", 72, {"quad", "3", "unload"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t stage = NewStage(2);
    log_.clear();
    presence_.clear();
    {
      SizeFailingAllocator fail(test.size);
      Call(sym::CreateModuleLoader, stage);
    }
    EXPECT_EQ(TaskState(stage), kTaskFinished);
    EXPECT_EQ(log_, test.log);
    EXPECT_THAT(presence_, ElementsAre(2u)) << "the presence of index 2, set before the play is given up";
    // An empty parallel list means the stage kept no link to the deleted loader. Deleting the
    // stage must then log nothing; a second 3 or unload would mean the loader was torn down twice.
    EXPECT_EQ(Peek<uint32_t>(stage + offsetof(TaskGroup, parallel) + 16), 0u) << "nothing owned by the stage";
    log_.clear();
    Delete(stage);
    EXPECT_THAT(log_, IsEmpty());
  }
}

// The whole life of a play: the stage makes the loader, the loader starts
// the module, the module holds the play for the save panel, the stage
// resumes it and is closed, which shuts the module down and unloads it.
TEST_F(ModuleStageTest, APlayRunsFromTheStageToTheModuleAndBack) {
  // Both rounds share one fixture, so the logs, the calls and the module's words are reset by
  // hand; otherwise values from the round with an entry could satisfy or spoil the checks of the
  // next.
  for (bool entry : {true, false}) {
    SCOPED_TRACE(entry ? "with an entry" : "without an entry");
    entry_present_ = entry;
    log_.clear();
    ClearCalls();
    Poke<uint32_t>(module_words_, 0);
    Poke<uint32_t>(module_words_ + 4, 0);
    const uint32_t stage = NewStage(3);

    // One update from the constructed state makes the loader, starts the module and leaves the
    // stage watching.
    Update(stage);
    const uint32_t loader = Peek<uint32_t>(stage + offsetof(ModuleStage, loader));
    // Stops the test here, because the loader is used as an address in what follows.
    ASSERT_NE(loader, 0u);
    EXPECT_EQ(paths_.back(), ExpectedPath(1));
    EXPECT_EQ(State(stage), Addr(sym::ModuleStage_WatchPlay));
    EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(state_routine)), Addr(sym::ModuleLoader_CallStep));
    const uint32_t panel = LoaderField<uint32_t>(loader, LOADER_FIELD(panel));
    // The list's tail link holds the address of the last task's next field, not of the task
    // itself, so this value means the panel is the last task in the overlay.
    EXPECT_EQ(Peek<uint32_t>(overlay_ + offsetof(TaskGroup, parallel) + offsetof(TaskList, tail_link)),
              panel + offsetof(Task, next))
        << "the panel joins the overlay";
    // The slot after the start is called once in both rounds, entry or not.
    EXPECT_EQ(CallCount(recorder_[kLoaderSlotAfterStart]), 1u);
    if (!entry) {
      EXPECT_THAT(log_, ElementsAre("quad", "panel"));
      EXPECT_EQ(Peek<uint32_t>(module_words_), 0u);
      EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(status_address)), 0u);
      // With no module, pad events make no request.
      Poke<uint32_t>(pads_ + offsetof(InputMapping, event_flag), 1);
      Poke<uint32_t>(pads_ + offsetof(InputMapping, event_mask), 0xF);
      Update(stage);
      EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(request)), 0);
    } else {
      // The order is part of the check. The final 5 also closes the log of both later updates
      // checked below, so it is the module's step in an update, and the first one comes in the
      // same update as the start.
      EXPECT_THAT(log_, ElementsAre("quad", "panel", "6", "7", "1", "2", "8", "9", "5"));
      EXPECT_EQ(Peek<uint32_t>(module_words_), kFrameTexture);
      EXPECT_EQ(Peek<uint32_t>(module_words_ + 4), kFrameSurface);
      EXPECT_EQ(start_block_[0], 0xD0u);
      EXPECT_EQ(start_block_[1], kDevice);
      EXPECT_EQ(capabilities_seen_, 0xCAFE0001u) << "a copy of the capabilities";
      // The word must not point into the graphics object, so the module reads the capabilities
      // from separate memory.
      EXPECT_NE(start_block_[2], graphics_ + 152);
      EXPECT_EQ(start_block_[3], 0xE0u);
      // Words 4 to 7 form two pairs, each a sound routine followed by an address in the sound
      // system.
      EXPECT_EQ(start_block_[4], Addr(sym::SoundSystemLock));
      EXPECT_EQ(start_block_[5], sound_ + 12);
      EXPECT_EQ(start_block_[6], Addr(sym::SoundSystem_SetModuleValue));
      EXPECT_EQ(start_block_[7], sound_);
      EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(status_address)), status_);
      // Four pairs of a routine and the loader it is to be called with; the hold below is made
      // through the first pair.
      EXPECT_THAT(callbacks_, ElementsAre(Addr(sym::ModuleLoader_OnModuleHold), loader,
                                          Addr(sym::ModuleLoader_QueueModuleEvent), loader,
                                          Addr(sym::ModuleLoader_ReadPlayerInput), loader,
                                          Addr(sym::ModuleLoader_OnPlayerJoin), loader));

      // The module holds the play from its worker: the stage opens the save
      // panel, which holds the stage until it has left.
      log_.clear();
      const uint32_t result = Alloc(64);
      const uint32_t entry_copy = Alloc(720);
      {
        GuestContext c = Guest();
        // Called with the loader first, as the module would do it. The three remaining arguments
        // are kept in the loader as result_address, second_slot_address and saved_word.
        c.Call(callbacks_[0], callbacks_[1], result, entry_copy, 0x99u);
      }
      // The callback only leaves request 5 behind. No screen appears until the stage's next update
      // reads it, which keeps the making of the panel out of the module's call.
      EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(request)), 5);
      EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(result_address)), result);
      EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(second_slot_address)), entry_copy);
      EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(saved_word)), 0x99u);
      EXPECT_THAT(log_, ElementsAre("10(1)"));
      log_.clear();
      Update(stage);
      EXPECT_EQ(State(stage), Addr(sym::ModuleStage_ResumeFromHold));
      // The module still gets its step 5 while the play is held.
      EXPECT_THAT(log_, ElementsAre("panel show 0", "save panel", "5"));
      log_.clear();
      Update(stage);
      EXPECT_EQ(State(stage), Addr(sym::ModuleStage_WatchPlay));
      // The request has to be cleared on resuming, since WatchPlay would answer a remaining 5 by
      // opening the save panel again.
      EXPECT_EQ(LoaderField<int32_t>(loader, LOADER_FIELD(request)), 0);
      EXPECT_EQ(LoaderField<uint32_t>(loader, LOADER_FIELD(input_blocked)), 0u);
      // The hold is lifted with 10(0) before the module's step, the counterpart of the 10(1)
      // logged when it began.
      EXPECT_THAT(log_, ElementsAre("10(0)", "5"));
    }

    // Closing: the stage finishes in the update, and its deletion shuts the
    // module down before the image goes.
    Poke<int32_t>(loader + LOADER_FIELD(close_request), 1);
    Update(stage);
    EXPECT_EQ(TaskState(stage), kTaskFinished);
    log_.clear();
    Delete(stage);
    // Without an entry no module was started, so there is no shutdown call 3 and only the image is
    // unloaded.
    const std::vector<std::string> shut_down = entry ? std::vector<std::string>{"3", "unload"} : std::vector<std::string>{"unload"};
    EXPECT_EQ(log_, shut_down);
    EXPECT_EQ(presence_.back(), 0u);
  }
}

}  // namespace
}  // namespace orvane::main_image
