// The title after the start press: the sign-in with its notice loop, going
// on without a profile, the saved-data load, the storage room check and the
// title's own removal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/scene/title_task.h"
#include "generated/default/tests/game_flow_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

class TitleSignInTest : public GameFlowTest {
 protected:
  TitleSignInTest() {
    task_ = HeapAlloc(sizeof(TitleTask));
    Call(sym::TitleTask_TitleTask, task_);
    Poke<int32_t>(task_ + offsetof(TitleTask, pressing_controller), 1);
  }
  // Puts a state in place by hand and gives the task one update, so a test can start at any state
  // without playing through those before it.
  void Run(CodeSymbol state) {
    SetStateRoutine(task_, state);
    Update(task_);
  }
  uint32_t HubWord(size_t field) { return Peek<uint32_t>(hub_ + field); }

  uint32_t task_ = 0;
};

TEST_F(TitleSignInTest, ASignedInPlayerGoesStraightToTheSavedData) {
  signed_in_controller_ = 1;
  Run(sym::TitleTask_SignInState);
  EXPECT_EQ(Arguments(sym::UserState_CheckSignIn).at(0).at(1), 1u) << "the controller that pressed start";
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_ProfileLoadState));
  EXPECT_TRUE(widget_kinds_.empty());
}

TEST_F(TitleSignInTest, WithoutAUserTheSystemsRequestIsWaitedFor) {
  signed_in_controller_ = -1;
  Run(sym::TitleTask_SignInState);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_WaitSignInState));
  struct Row {
    std::string name;
    uint32_t state;
    int32_t signed_in;
    CodeSymbol next;
  };
  // The active user counts only once the state word is 1: the first row already holds user 1 but
  // still waits, because its state is 2. With the state at 1, user 3 leads to the load and -1 to
  // the notice.
  const Row rows[] = {
      {"the request still runs", 2, 1, sym::TitleTask_WaitSignInState},
      {"signed in by the request", 1, 3, sym::TitleTask_ProfileLoadState},
      {"nobody signed in", 1, -1, sym::TitleTask_SignInNoticeState},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(user_state_ + offsetof(UserState, state), row.state);
    Poke<int32_t>(user_state_ + offsetof(UserState, active_user), row.signed_in);
    Run(sym::TitleTask_WaitSignInState);
    EXPECT_EQ(StateRoutine(task_), Addr(row.next));
  }
}

// A null part must neither be called nor keep the title waiting. The sign-in state moves on to the
// wait state as usual, and the wait state treats the missing part as nobody signed in.
TEST_F(TitleSignInTest, WithoutASignInPartNobodyIsSignedIn) {
  Poke<uint32_t>(console_ + offsetof(ConsoleServices, user_state), 0);
  Run(sym::TitleTask_SignInState);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_WaitSignInState));
  EXPECT_TRUE(Arguments(sym::UserState_CheckSignIn).empty());
  Run(sym::TitleTask_WaitSignInState);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_SignInNoticeState));
}

TEST_F(TitleSignInTest, TheSignInNoticeLoopsUntilThePlayerGoesOnWithoutAProfile) {
  notices_stay_ = true;
  Run(sym::TitleTask_SignInNoticeState);
  EXPECT_THAT(widget_kinds_, ElementsAre(kChoiceNotice));
  // The state word names the answer state as soon as the notice is up, so only the notice's hold
  // on the task keeps the answer from being read too early.
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_SignInAnswerState));
  Update(task_);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_SignInAnswerState)) << "held by the notice";

  // The notice writes its answer when it closes.
  notices_stay_ = false;
  notice_answer_ = 1;
  // The first update lets the open notice close, and the second runs the answer state on what it
  // wrote.
  Update(task_);
  Update(task_);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_SignInState)) << "answer 1 tries again";

  notice_answer_ = 2;
  Run(sym::TitleTask_SignInNoticeState);
  // This notice was made with notices_stay_ already off, so one update is enough to reach the
  // answer.
  Update(task_);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_UnsignedNoticeState));
  Update(task_);
  EXPECT_EQ(HubWord(offsetof(ServiceHub, past_title)), 1u);
  EXPECT_EQ(Peek<uint32_t>(save_data_ + offsetof(SaveDataObject, without_profile)), 1u);
  EXPECT_THAT(widget_kinds_, ElementsAre(kChoiceNotice, kChoiceNotice, kConfirmNotice));
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_CloseState));
  EXPECT_EQ(CallCount(sym::SaveLoadTask_SaveLoadTask), 0u) << "no saved data without a profile";
}

// The load task gets the address of the title's load_result and hangs in the title's first list,
// where it holds back the next state. Without that hold the storage check would run before the
// load is through. Here notices_stay_ keeps the load in place too.
TEST_F(TitleSignInTest, TheProfileLoadsItsSavedDataBeforeTheStorageCheck) {
  notices_stay_ = true;
  Run(sym::TitleTask_ProfileLoadState);
  EXPECT_EQ(HubWord(offsetof(ServiceHub, past_title)), 1u);
  EXPECT_EQ(Arguments(sym::SaveLoadTask_SaveLoadTask).at(0).at(1), task_ + offsetof(TitleTask, load_result));
  EXPECT_EQ(Children(First(task_)).size(), 1u);
  Update(task_);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_StorageCheckState)) << "held by the load";
}

TEST_F(TitleSignInTest, TheStorageCheckAsksOnlyAChosenDeviceForRoom) {
  struct Row {
    std::string name;
    uint32_t state;
    uint32_t device;
    uint32_t query;
    uint64_t need;
    uint64_t free;
    CodeSymbol next;
    uint32_t device_after;
    bool part = true;  // the hub has its storage-device part
  };
  // The rows that skip the comparison need 300 bytes with 200 free, so reaching the finish state
  // shows that the check was passed over and not met. The need of 0x100000000 calls for a 64-bit
  // comparison: its low 32 bits are 0 and would seem to fit. A failed query also clears the device
  // id, from 5 to 0.
  const Row rows[] = {
      {"room to spare", 1, 5, 0, 100, 200, sym::TitleTask_FinishState, 5},
      {"exactly enough room", 1, 5, 0, 200, 200, sym::TitleTask_FinishState, 5},
      {"too little room", 1, 5, 0, 0x100000000ull, 0xFFFFFFFFull, sym::TitleTask_NoSpaceNoticeState, 5},
      {"a device that cannot be queried is forgotten", 1, 5, 1167, 300, 200, sym::TitleTask_FinishState, 0},
      {"no device chosen", 1, 0, 0, 300, 200, sym::TitleTask_FinishState, 0},
      {"no choice in place", 2, 5, 0, 300, 200, sym::TitleTask_FinishState, 5},
      {"no storage-device part", 1, 5, 0, 300, 200, sym::TitleTask_FinishState, 5, false},
  };
  uint64_t asked_bytes = 0;
  uint32_t asked_items = 0;
  // The import takes its arguments in r3 and r4 and returns its result in r3, so the bytes asked
  // for must be saved before r3 is overwritten.
  FakeImport("XContentCalculateSize", [&](PPCContext& ctx, uint8_t*) {
    asked_bytes = ctx.r3;
    asked_items = uint32_t(ctx.r4);
    ctx.r3 = needed_bytes_;
  });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearCalls();
    Poke<uint32_t>(device_ + offsetof(StorageDevice, state), row.state);
    Poke<uint32_t>(device_ + offsetof(StorageDevice, device_id), row.device);
    // Written again for each row, so that a row without the part does not leave it missing for a
    // later one.
    Poke<uint32_t>(console_ + offsetof(ConsoleServices, storage_device), row.part ? device_ : 0);
    device_data_result_ = row.query;
    needed_bytes_ = row.need;
    free_bytes_ = row.free;
    Run(sym::TitleTask_StorageCheckState);
    EXPECT_EQ(StateRoutine(task_), Addr(row.next));
    EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, device_id)), row.device_after);
    const bool asked = row.part && row.state == 1 && row.device != 0 && row.query == 0;
    EXPECT_EQ(CallCount(sym::StorageDevice_GetFreeBytes), asked ? 1u : 0u);
  }
  EXPECT_EQ(asked_bytes, 864448u);
  EXPECT_EQ(asked_items, 1u);
}

TEST_F(TitleSignInTest, TheNoSpaceNoticeIsShownBeforeTheTitleCloses) {
  notices_stay_ = true;
  Run(sym::TitleTask_NoSpaceNoticeState);
  EXPECT_THAT(widget_kinds_, ElementsAre(kConfirmNotice));
  // As with the sign-in notice, the next state is set at once but runs only after the notice has
  // gone, so the title does not close under an unread notice.
  Update(task_);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_FinishState));
  notices_stay_ = false;
  Update(task_);
  Update(task_);
  EXPECT_EQ(StateRoutine(task_), Addr(sym::TitleTask_CloseState));
}

TEST_F(TitleSignInTest, EachNoticeShowsTheTextOfItsOwnKeyAndGroup) {
  // Each key and group gets its own text, so a notice that used another one's key, or swapped key
  // and group, would show up.
  PokeText(sym::SignInNoticeKey, "sign-in key");
  PokeText(sym::SignInNoticeGroup, "sign-in group");
  PokeText(sym::UnsignedNoticeKey, "unsigned key");
  PokeText(sym::UnsignedNoticeGroup, "unsigned group");
  PokeText(sym::NoSpaceNoticeKey, "no-space key");
  PokeText(sym::NoSpaceNoticeGroup, "no-space group");
  struct Row {
    CodeSymbol state;
    std::string key;
    std::string group;
    uint32_t kind;
  };
  const Row rows[] = {
      {sym::TitleTask_SignInNoticeState, "sign-in key", "sign-in group", kChoiceNotice},
      {sym::TitleTask_UnsignedNoticeState, "unsigned key", "unsigned group", kConfirmNotice},
      {sym::TitleTask_NoSpaceNoticeState, "no-space key", "no-space group", kConfirmNotice},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    looked_up_.clear();
    widget_kinds_.clear();
    // Called directly and not through Update, so a notice left over from an earlier row cannot
    // hold the routine back.
    Call(row.state, task_);
    ASSERT_EQ(looked_up_.size(), 1u);
    EXPECT_EQ(looked_up_[0].first, row.key);
    EXPECT_EQ(looked_up_[0].second, row.group);
    EXPECT_THAT(widget_kinds_, ElementsAre(row.kind));
  }
}

TEST_F(TitleSignInTest, TheClosingCallbackRemovesTheTitleInTheSameUpdate) {
  // The parent list's virtual calls go through this table, so it has to be filled before the list
  // is built and updated.
  SeedTable(sym::SequenceList_vtable, {FreeingDestructor(), Addr(sym::SequenceList_Update),
                                       Addr(sym::SequenceList_DrawFirst)});
  // The title hangs in a parent list here because that list's update must cope with a child that
  // goes away during its own turn. After a single update the title's block has to be freed and the
  // list empty.
  const uint32_t screens = HeapAlloc(sizeof(TaskList));
  GuestContext c = Guest();
  ConstructList(c, gp<TaskList>(screens), sym::SequenceList_vtable);
  LinkAtTail(gp<TaskList>(screens), gp<Task>(task_));
  SetStateRoutine(task_, sym::TitleTask_CloseState);
  Update(screens);
  EXPECT_FALSE(IsLiveBlock(task_));
  EXPECT_TRUE(Children(screens).empty());
}

}  // namespace
}  // namespace orvane::main_image
