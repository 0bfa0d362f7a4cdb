// The game run and the root state machine: its services, its scenes in
// order, the hub's checks, the profile scene waiting for the music, the
// notices and its removal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/scene/root_state_machine.h"
#include "generated/default/scene/title_task.h"
#include "generated/default/sound/sound_system.h"
#include "generated/default/tests/game_flow_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// Drives the machine in root_ in three ways: Call runs one state routine by itself, Enter prepares
// and runs the scene entry, and Update runs a whole pass in which child tasks take part. Tests
// about waiting or closing notices need Update, because a direct call does not let a notice hold
// the machine.
class RootStateMachineTest : public GameFlowTest {
 protected:
  RootStateMachineTest() {
    SeedTable(sym::SequenceList_vtable, {FreeingDestructor(), Addr(sym::SequenceList_Update),
                                         Addr(sym::SequenceList_DrawFirst)});
    // The machine starts without services. A test either lets it create them or calls GiveServices
    // first.
    root_ = HeapAlloc(sizeof(RootStateMachine));
    Call(sym::StateMachineTask_StateMachineTask, root_);
  }
  // A machine whose services exist: a screen list and a loaded text table
  // without a panel.
  void GiveServices() {
    screens_ = HeapAlloc(sizeof(TaskList));
    GuestContext c = Guest();
    ConstructList(c, gp<TaskList>(screens_), sym::SequenceList_vtable);
    // The list is stored in the root's field but not linked among the children of Second(root_),
    // which is why the backdrop test finds the layer alone there.
    Poke<uint32_t>(root_ + offsetof(RootStateMachine, screen_list), screens_);
    NewLoadedTextTable();
  }
  void Scenes(int32_t current, int32_t requested) {
    Poke<int32_t>(root_ + offsetof(RootStateMachine, current_scene), current);
    Poke<int32_t>(root_ + offsetof(RootStateMachine, requested_scene), requested);
  }
  int32_t Current() { return Peek<int32_t>(root_ + offsetof(RootStateMachine, current_scene)); }
  int32_t Requested() { return Peek<int32_t>(root_ + offsetof(RootStateMachine, requested_scene)); }
  void Enter(int32_t scene) {
    // Current is set to 0 so that it differs from the scene to enter, and a check of Current()
    // afterwards shows that the entry wrote it.
    Scenes(0, scene);
    // Set before the call, because a scene that has to be tried again leaves the routine as it is.
    // The later checks tell a retry from a return to the hub by this word.
    SetStateRoutine(root_, sym::StateMachineTask_EnterSceneState);
    Call(sym::StateMachineTask_EnterSceneState, root_);
  }
  uint32_t SlotWord(uint32_t slot, size_t field) {
    // Slots lie one after another inside the sound system, so the address is the array's offset
    // plus slot times the slot size plus the field's offset.
    return Peek<uint32_t>(sound_ + offsetof(SoundSystem, slots) + sizeof(SoundSlot) * slot + field);
  }

  uint32_t root_ = 0;
  uint32_t screens_ = 0;
};

TEST_F(RootStateMachineTest, RunGameBuildsTheRootAndRunsTheLoopOnIt) {
  std::string name;
  uint32_t extra = 0;
  uint32_t machine = 0;
  RegisterRoutine(ThisImage(), sym::CreateNamedTask, [&](PPCContext& ctx, uint8_t*) {
    name = ReadString(uint32_t(ctx.r3));
    extra = uint32_t(ctx.r4);
    machine = uint32_t(ctx.r5);
    // An arbitrary marker for the root task. It has to come back as the first argument of
    // RunMainLoop, which proves that the loop runs on what CreateNamedTask returned.
    ctx.r3 = 0x7E00A000;
  });
  RegisterRoutine(ThisImage(), sym::RunMainLoop);
  const uint32_t root_name = Addr(sym::RootTaskName);
  // Eight bytes without a terminator are written, and the name must arrive as the first seven. The
  // X would appear in it if one character too many were copied.
  for (uint32_t i = 0; i < 8; ++i) Poke<uint8_t>(root_name + i, "orvane!X"[i]);

  EXPECT_EQ(Call<uint32_t>(sym::RunGame), 0u);
  EXPECT_EQ(name, "orvane!") << "seven characters of the image's name";
  EXPECT_EQ(Peek<uint32_t>(extra), Addr(sym::RootExtraObject_vtable));
  EXPECT_EQ(Peek<uint32_t>(machine), Addr(sym::StateMachineTask_vtable));
  EXPECT_EQ(StateRoutine(machine), Addr(sym::StateMachineTask_InitState));
  EXPECT_EQ(Arguments(sym::RunMainLoop).at(0).at(0), 0x7E00A000u);
}

TEST_F(RootStateMachineTest, RunGameWithoutItsStateMachineOrRootRunsNoLoop) {
  RegisterRoutine(ThisImage(), sym::RunMainLoop);
  {
    RegisterRoutine(ThisImage(), sym::CreateNamedTask);
    // The first allocation is the state machine. Without it RunGame returns before it asks for the
    // root task.
    xrt::testkit::FailingAllocator fail(1);
    EXPECT_EQ(Call<uint32_t>(sym::RunGame), 0u);
    EXPECT_EQ(CallCount(sym::CreateNamedTask), 0u);
  }
  // Here the state machine is made but the root task comes back null, so the loop must not start.
  // The single counted call belongs to this second run.
  RegisterRoutine(ThisImage(), sym::CreateNamedTask, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  EXPECT_EQ(Call<uint32_t>(sym::RunGame), 0u);
  EXPECT_EQ(CallCount(sym::CreateNamedTask), 1u);
  EXPECT_EQ(CallCount(sym::RunMainLoop), 0u);
}

TEST_F(RootStateMachineTest, TheServicesAreMadeOnceAndTheFirstSceneIsRequested) {
  Poke<uint32_t>(Addr(sym::ServiceHubPointer), 0);
  // The first update leaves the initial state and the second creates the services, so two passes
  // lead to the wait for loading.
  Update(root_);
  EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_CreateServicesState));
  Update(root_);
  EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_WaitLoadedState));

  const uint32_t screens = Peek<uint32_t>(root_ + offsetof(RootStateMachine, screen_list));
  const uint32_t storage = Peek<uint32_t>(Addr(sym::StorageTaskPtr));
  const uint32_t table = Peek<uint32_t>(Addr(sym::TextTablePtr));
  // The order of creation matters: the storage task receives the screen list as a constructor
  // argument, so the list has to exist first.
  EXPECT_THAT(Children(Second(root_)), ElementsAre(screens, storage, table));
  EXPECT_EQ(Peek<uint32_t>(screens), Addr(sym::SequenceList_vtable));
  EXPECT_EQ(Arguments(sym::StorageTask_StorageTask).at(0).at(1), screens);
  EXPECT_EQ(Peek<uint32_t>(table), Addr(sym::TextTable_vtable));
  EXPECT_EQ(Current(), 0);
  // The first scene is requested before loading is over; the machine enters it after the wait and
  // the hub have let it through.
  EXPECT_EQ(Requested(), kBackdropScene);
}

TEST_F(RootStateMachineTest, AServiceThatCouldNotBeAllocatedIsMadeAtTheNextStep) {
  Poke<uint32_t>(Addr(sym::ServiceHubPointer), 0);
  SetStateRoutine(root_, sym::StateMachineTask_CreateServicesState);
  // Each row fails one allocation of the step: the ones before it stay made.
  struct Row {
    uint32_t failing;
    size_t made;
  };
  // The step goes on where it stopped. Failing allocation 1 makes nothing. Failing allocation 2
  // then leaves the screen list made. In the third row the list exists already, so allocation 1 is
  // the storage task and allocation 2, the text table, fails, which leaves two services.
  for (const Row& row : {Row{1, 0}, Row{2, 1}, Row{2, 2}}) {
    SCOPED_TRACE(row.made);
    {
      xrt::testkit::FailingAllocator fail(row.failing);
      Call(sym::StateMachineTask_CreateServicesState, root_);
    }
    EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_CreateServicesState));
    EXPECT_EQ(Children(Second(root_)).size(), row.made);
  }
  // With memory available again, one call adds the missing text table and moves on. A second
  // construction of the storage task would show in the count below.
  Call(sym::StateMachineTask_CreateServicesState, root_);
  EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_WaitLoadedState));
  EXPECT_EQ(Children(Second(root_)).size(), 3u) << "each service once";
  EXPECT_EQ(CallCount(sym::StorageTask_StorageTask), 1u);
}

TEST_F(RootStateMachineTest, TheHubWaitsForTheTextsAndTheSoundBanks) {
  GiveServices();
  const uint32_t table = Peek<uint32_t>(Addr(sym::TextTablePtr));
  struct Row {
    uint8_t texts_ready;
    uint32_t banks_ready;
    bool moves_on;
  };
  for (const Row& row : {Row{0, 0, false}, Row{1, 0, false}, Row{0, 1, false}, Row{1, 1, true}}) {
    SCOPED_TRACE(testing::Message() << int(row.texts_ready) << row.banks_ready);
    // Set again for each row, so that every combination starts from the wait. One ready flag alone
    // must not move the machine on.
    SetStateRoutine(root_, sym::StateMachineTask_WaitLoadedState);
    Poke<uint8_t>(table + offsetof(FrontEndRoot, ready), row.texts_ready);
    Poke<uint32_t>(sound_setup_ + offsetof(SoundSetupTask, ready), row.banks_ready);
    Call(sym::StateMachineTask_WaitLoadedState, root_);
    EXPECT_EQ(StateRoutine(root_), Addr(row.moves_on ? sym::StateMachineTask_HubState
                                                     : sym::StateMachineTask_WaitLoadedState));
  }
}

TEST_F(RootStateMachineTest, TheHubChecksStorageThenDeviceThenScreensThenScenes) {
  GiveServices();
  const uint32_t screen = NewTask(screen_class_);
  struct Row {
    std::string name;
    uint32_t storage_changed;
    uint32_t content_changed;
    bool screen_up;
    int32_t current;
    CodeSymbol next;
  };
  // The rows leave the later conditions true as well, which is what proves the order. In the first
  // row a storage change, a device change and a raised screen compete, and the storage notice
  // wins; removing one cause at a time uncovers the next.
  const Row rows[] = {
      {"storage change first", 1, 1, true, 3, sym::StateMachineTask_StorageNoticeState},
      {"device change before the screens", 0, 1, true, 3, sym::StateMachineTask_DeviceNoticeState},
      {"a screen is up", 0, 0, true, 3, sym::StateMachineTask_HubState},
      {"the scene is entered already", 0, 0, false, 4, sym::StateMachineTask_HubState},
      {"the requested scene follows", 0, 0, false, 3, sym::StateMachineTask_EnterSceneState},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(hub_ + offsetof(ServiceHub, storage_changed), row.storage_changed);
    content_changed_ = row.content_changed;
    // The hub judges by the head of the list, so writing that word is enough to raise or remove a
    // screen without linking a task.
    Poke<uint32_t>(screens_ + offsetof(TaskList, head), row.screen_up ? screen : 0);
    Scenes(row.current, kProfileScene);
    SetStateRoutine(root_, sym::StateMachineTask_HubState);
    Call(sym::StateMachineTask_HubState, root_);
    EXPECT_EQ(StateRoutine(root_), Addr(row.next));
  }
}

TEST_F(RootStateMachineTest, EnteringAScenePastTheTitleRaisesTheServicesFlag) {
  GiveServices();
  for (int32_t scene : {-1, 0, 1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(scene);
    // The 7 is neither of the two results, so a hub that left the word alone would fail for scenes
    // on both sides of the range.
    Poke<uint32_t>(hub_ + offsetof(ServiceHub, past_title), 7);
    // The current scene 99 matches none of the requests, so the hub finds a scene to enter in each
    // round. Scenes 4, 5 and 6 raise the flag; the neighbours 3 and 7 clear it.
    Scenes(99, scene);
    Call(sym::StateMachineTask_HubState, root_);
    EXPECT_EQ(Peek<uint32_t>(hub_ + offsetof(ServiceHub, past_title)), scene >= 4 && scene <= 6 ? 1u : 0u);
  }
}

TEST_F(RootStateMachineTest, EachSceneBuildsItsScreenAndRequestsTheNext) {
  GiveServices();
  struct Row {
    int32_t scene;
    int32_t next;
    size_t screens;
    size_t queued;
    std::vector<std::string> calls;
  };
  const std::vector<std::pair<CodeSymbol, std::string>> watched = {
      {sym::BackdropLayer_BackdropLayer, "backdrop layer"},
      {sym::OpeningSceneTask_OpeningSceneTask, "opening"},
      {sym::RequestBackdrop, "backdrop request"},
      {sym::ContentTask_ReleaseContent, "release content"},
      {sym::StartMusicFade, "music fade"},
      {sym::SaveInfoPanel_Create, "save panel"},
      {sym::UserLabel_UserLabel, "user label"},
      {sym::PlaySoundById, "music"},
      {sym::PlaySelectScreen_PlaySelectScreen, "menu"},
      {sym::StageSetupTask_StageSetupTask, "stage"},
  };
  // The counts separate tasks put on the screen list from those put on the machine's own first
  // list, where they hold it until they finish. The menu and the unknown scene 8 leave the request
  // equal to themselves, so the hub stays with them until another scene is requested.
  const Row rows[] = {
      {kBackdropScene, kOpeningScene, 0, 0, {"backdrop layer"}},
      {kOpeningScene, kTitleScene, 0, 1, {"opening"}},
      {kTitleScene, kProfileScene, 1, 0, {"release content", "music fade"}},
      {kProfileScene, kMenuScene, 0, 1, {"save panel", "backdrop layer", "user label", "music"}},
      {kMenuScene, kMenuScene, 1, 0, {"music", "menu"}},
      {kStageScene, kMenuScene, 1, 0, {"music fade", "stage"}},
      {8, 8, 0, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scene);
    ClearCalls();
    Poke<uint32_t>(screens_ + offsetof(TaskList, head), 0);
    // An empty list has its tail link on its own head word. Clearing the head without this would
    // append the next task behind one from the previous row, and the list would still look empty.
    Poke<uint32_t>(screens_ + offsetof(TaskList, tail_link), screens_ + offsetof(TaskList, head));
    Poke<uint32_t>(First(root_) + offsetof(TaskList, head), 0);
    Poke<uint32_t>(First(root_) + offsetof(TaskList, tail_link), First(root_) + offsetof(TaskList, head));
    // With no layer present, the backdrop and profile scenes both have to make one, and the title
    // scene has none to send a request to.
    Poke<uint32_t>(Addr(sym::BackdropLayerPtr), 0);
    Poke<uint32_t>(Addr(sym::SoundSystemPointer), 0);
    Enter(row.scene);
    EXPECT_EQ(Current(), row.scene);
    EXPECT_EQ(Requested(), row.next);
    EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_HubState));
    EXPECT_EQ(Children(screens_).size(), row.screens);
    EXPECT_EQ(Children(First(root_)).size(), row.queued);
    EXPECT_EQ(Order(watched), row.calls);
  }
}

TEST_F(RootStateMachineTest, TheTitleSceneDefersTheBackdropAndFadesTheMusicOverSixtyFrames) {
  GiveServices();
  // A layer has to exist for this check: with the pointer at zero the title scene makes no
  // backdrop request, as its row in the scene table shows.
  Poke<uint32_t>(Addr(sym::BackdropLayerPtr), 0x7E00BACC);
  Enter(kTitleScene);
  const auto request = Arguments(sym::RequestBackdrop).at(0);
  EXPECT_EQ(int32_t(request.at(0)), -1) << "changes deferred";
  EXPECT_EQ(request.at(1), 0u);
  EXPECT_EQ(Arguments(sym::StartMusicFade).at(0).at(0), 60u);
  const uint32_t title = Children(screens_).at(0);
  EXPECT_EQ(Peek<uint32_t>(title), Addr(sym::TitleTask_vtable));
  EXPECT_EQ(StateRoutine(title), Addr(sym::TitleTask_LoadState));
}

TEST_F(RootStateMachineTest, TheBackdropLayerIsMadeOnlyWhileThereIsNone) {
  GiveServices();
  Enter(kBackdropScene);
  const uint32_t layer = Peek<uint32_t>(Addr(sym::BackdropLayerPtr));
  ASSERT_NE(layer, 0u);
  EXPECT_THAT(Children(Second(root_)), ElementsAre(layer));
  // The layer from the first entry is kept, so neither this entry nor the profile scene constructs
  // another.
  Enter(kBackdropScene);
  Enter(kProfileScene);
  EXPECT_EQ(CallCount(sym::BackdropLayer_BackdropLayer), 1u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::BackdropLayerPtr)), layer);
  // The backdrop scene sends no request, so the first recorded one comes from the profile scene.
  // Its 0 takes back the -1 that the title scene sends.
  EXPECT_THAT(Arguments(sym::RequestBackdrop).at(0).at(0), 0u) << "the profile scene ends the deferral";
}

TEST_F(RootStateMachineTest, TheProfileSceneWaitsForTheMusicAndRunsAgainAfterTheLabel) {
  GiveServices();
  SetSoundSystem({0}, 1);
  // A play result of 0 means that the music did not start, which keeps the machine in the entry
  // state. The staying notice then stops the entry from running again in each pass.
  play_result_ = 0;
  notices_stay_ = true;
  Scenes(3, kProfileScene);
  SetStateRoutine(root_, sym::StateMachineTask_EnterSceneState);
  Update(root_);
  EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_EnterSceneState));
  EXPECT_EQ(Requested(), kProfileScene);
  // The slot was set active above, so the 0 shows that the entry cleared it before it tried to
  // play.
  EXPECT_EQ(SlotWord(0, offsetof(SoundSlot, active)), 0u) << "the music slot is reset first";

  // The label holds the machine: the entry does not run while it is up.
  Update(root_);
  Update(root_);
  EXPECT_EQ(CallCount(sym::SaveInfoPanel_Create), 1u);

  notices_stay_ = false;
  // Changed before the label leaves, so that the repeated entry finds the music starting and can
  // go on to the menu.
  play_result_ = 1;
  Update(root_);  // the label finishes and leaves
  Update(root_);
  // The entry is repeated as a whole: the panel and the label are made a second time, not just the
  // music tried again.
  EXPECT_EQ(CallCount(sym::SaveInfoPanel_Create), 2u);
  EXPECT_EQ(CallCount(sym::UserLabel_UserLabel), 2u);
  EXPECT_EQ(Requested(), kMenuScene);
  EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_HubState));
}

TEST_F(RootStateMachineTest, TheMenuStartsTheMusicOnlyWhenItIsNotPlaying) {
  GiveServices();
  for (uint32_t active : {0u, 1u}) {
    SCOPED_TRACE(active);
    ClearCalls();
    // The loop covers both cases: an idle slot makes the scene start the music, an active one lets
    // it play on untouched.
    SetSoundSystem({0}, active);
    Enter(kMenuScene);
    EXPECT_EQ(CallCount(sym::PlaySoundById), active ? 0u : 1u);
    const auto menu = Arguments(sym::PlaySelectScreen_PlaySelectScreen).at(0);
    // The menu gets the addresses of the machine's own words, so its choice takes effect by
    // writing the next scene and the parameter there. The parameter is what the stage scene later
    // reads.
    EXPECT_EQ(menu.at(1), root_ + offsetof(RootStateMachine, requested_scene));
    EXPECT_EQ(menu.at(2), root_ + offsetof(RootStateMachine, scene_parameter));
  }
}

TEST_F(RootStateMachineTest, TheStageGetsTheMenusChoiceAndTheMusicFadesOverTwoSeconds) {
  GiveServices();
  Poke<uint32_t>(root_ + offsetof(RootStateMachine, scene_parameter), 5);
  Enter(kStageScene);
  // 120 frames are two seconds at sixty frames a second, twice the length of the title's fade.
  EXPECT_EQ(Arguments(sym::StartMusicFade).at(0).at(0), 120u);
  EXPECT_EQ(Arguments(sym::StageSetupTask_StageSetupTask).at(0).at(1), 5u);
}

TEST_F(RootStateMachineTest, ASceneWhoseScreenCouldNotBeAllocatedIsEnteredAgain) {
  GiveServices();
  for (int32_t scene : {kOpeningScene, kTitleScene, kMenuScene, kStageScene}) {
    SCOPED_TRACE(scene);
    {
      // Later allocations fail as well, so nothing made after the missing screen can hide the
      // failure.
      xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
      Enter(scene);
    }
    // Staying in the entry state is what makes the retry happen. Current and requested are equal
    // by now, and the hub would take that for a scene already entered and wait.
    EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_EnterSceneState));
    EXPECT_EQ(Current(), scene);
    EXPECT_EQ(Requested(), scene);
    EXPECT_TRUE(Children(screens_).empty());
    EXPECT_TRUE(Children(First(root_)).empty());
  }
}

TEST_F(RootStateMachineTest, AStorageNoticeClearsTheSceneAndLeadsBackToTheTitle) {
  GiveServices();
  const uint32_t screen = NewTask(screen_class_);
  // A raised screen normally keeps the hub where it is; the storage check comes first, so the
  // notice gets through all the same.
  LinkAtTail(gp<TaskList>(screens_), gp<Task>(screen));
  Scenes(kMenuScene, kMenuScene);
  Poke<uint32_t>(hub_ + offsetof(ServiceHub, storage_changed), 1);
  Poke<uint32_t>(hub_ + offsetof(ServiceHub, past_title), 1);
  // The words are given values other than the expected ones, so the checks after the notice show
  // that each was really rewritten.
  Poke<uint32_t>(device_ + offsetof(StorageDevice, device_id), 9);
  Poke<uint32_t>(device_ + offsetof(StorageDevice, slot), 9);
  Poke<uint32_t>(device_ + offsetof(StorageDevice, slot_devices), 9);
  Poke<uint32_t>(device_ + offsetof(StorageDevice, slot_devices) + 4, 9);
  Poke<uint32_t>(device_ + offsetof(StorageDevice, state), 3);
  notices_stay_ = true;
  SetStateRoutine(root_, sym::StateMachineTask_HubState);

  Update(root_);  // the hub sees the change
  Update(root_);  // the notice: the scene's screens go, the text comes up
  EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_NoticeDoneState));
  EXPECT_FALSE(IsLiveBlock(screen)) << "the queued delete-all ran in the same pass";
  EXPECT_TRUE(Children(screens_).empty());
  EXPECT_EQ(Children(First(root_)).size(), 1u) << "only the notice text is left";
  EXPECT_THAT(widget_kinds_, ElementsAre(kConfirmNotice));
  EXPECT_EQ(Peek<uint32_t>(hub_ + offsetof(ServiceHub, storage_changed)), 0u);
  EXPECT_EQ(Peek<uint32_t>(hub_ + offsetof(ServiceHub, past_title)), 0u);
  EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, device_id)), 0u);
  EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, slot)), 0u);
  EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, slot_devices)), 0u);
  EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, slot_devices) + 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, state)), kStorageDeviceChosen);
  // The one release comes from the notice. The title scene releases content too, so this count has
  // to be taken before it is entered again.
  EXPECT_EQ(CallCount(sym::ContentTask_ReleaseContent), 1u);

  Update(root_);
  EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_NoticeDoneState)) << "held by the notice";
  notices_stay_ = false;
  Update(root_);  // the notice closes
  Update(root_);
  // The scene words are set as if the opening had just been entered. The hub then sees a request
  // that differs from the current scene and goes straight to the title, one pass for the hub and
  // one for the entry.
  EXPECT_EQ(Current(), kOpeningScene);
  EXPECT_EQ(Requested(), kTitleScene);
  Update(root_);
  Update(root_);
  EXPECT_EQ(Current(), kTitleScene);
}

// A hub without its storage-device part: the storage notice clears the
// services' words and shows its text, with no device to forget.
TEST_F(RootStateMachineTest, AStorageNoticeWithoutAStorageDevicePartForgetsNoDevice) {
  GiveServices();
  // The machine reaches the device through this pointer in the console services, so it has to cope
  // with a null here when it clears the device's words.
  Poke<uint32_t>(console_ + offsetof(ConsoleServices, storage_device), 0);
  Scenes(kMenuScene, kMenuScene);
  Poke<uint32_t>(hub_ + offsetof(ServiceHub, storage_changed), 1);
  Poke<uint32_t>(hub_ + offsetof(ServiceHub, past_title), 1);
  notices_stay_ = true;
  SetStateRoutine(root_, sym::StateMachineTask_HubState);
  Update(root_);
  Update(root_);
  EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_NoticeDoneState));
  EXPECT_THAT(widget_kinds_, ElementsAre(kConfirmNotice));
  EXPECT_EQ(Peek<uint32_t>(hub_ + offsetof(ServiceHub, storage_changed)), 0u);
  EXPECT_EQ(Peek<uint32_t>(hub_ + offsetof(ServiceHub, past_title)), 0u);
}

TEST_F(RootStateMachineTest, ADeviceNoticeLeavesTheStorageDeviceAsItIs) {
  GiveServices();
  Poke<uint32_t>(device_ + offsetof(StorageDevice, device_id), 9);
  Poke<uint32_t>(hub_ + offsetof(ServiceHub, past_title), 1);
  // The state is called directly, without the hub. Unlike the storage notice it keeps the device
  // and the flag for scenes past the title, but it releases the content in the same way.
  Call(sym::StateMachineTask_DeviceNoticeState, root_);
  EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, device_id)), 9u);
  EXPECT_EQ(Peek<uint32_t>(hub_ + offsetof(ServiceHub, past_title)), 1u);
  EXPECT_EQ(CallCount(sym::ContentTask_ReleaseContent), 1u);
  EXPECT_EQ(StateRoutine(root_), Addr(sym::StateMachineTask_NoticeDoneState));
}

TEST_F(RootStateMachineTest, EachNoticeShowsTheTextOfItsOwnKeyAndGroup) {
  GiveServices();
  PokeText(sym::StorageNoticeKey, "storage key");
  PokeText(sym::StorageNoticeGroup, "storage group");
  PokeText(sym::DeviceNoticeKey, "device key");
  PokeText(sym::DeviceNoticeGroup, "device group");
  struct Row {
    CodeSymbol state;
    std::string key;
    std::string group;
  };
  for (const Row& row : {Row{sym::StateMachineTask_StorageNoticeState, "storage key", "storage group"},
                         Row{sym::StateMachineTask_DeviceNoticeState, "device key", "device group"}}) {
    SCOPED_TRACE(row.key);
    // Both records are cleared for each row, so that the single lookup and the single notice
    // counted below belong to the state under test.
    looked_up_.clear();
    widget_kinds_.clear();
    Call(row.state, root_);
    ASSERT_EQ(looked_up_.size(), 1u);
    EXPECT_EQ(looked_up_[0].first, row.key);
    EXPECT_EQ(looked_up_[0].second, row.group);
    EXPECT_THAT(widget_kinds_, ElementsAre(kConfirmNotice));
  }
}

TEST_F(RootStateMachineTest, RemovalDeletesTheListsAndTheTextTableLast) {
  GiveServices();
  const uint32_t table = HeapAlloc(sizeof(FrontEndRoot));
  // Replaces the table from GiveServices with one whose deletion can be observed. It is both a
  // child of the machine and reachable through this pointer, so the order list also shows that it
  // is deleted just once.
  Poke<uint32_t>(Addr(sym::TextTablePtr), table);
  std::vector<std::string> order;
  const uint32_t table_class = Alloc(4);
  Poke<uint32_t>(table, table_class);
  // The class has one slot, the deleting destructor, and that slot records the call without
  // freeing anything.
  Poke<uint32_t>(table_class, NewRoutine([&](PPCContext&, uint8_t*) { order.push_back("text table"); }));
  const uint32_t lasting = Alloc(4);
  Poke<uint32_t>(lasting, NewRoutine([&](PPCContext&, uint8_t*) { order.push_back("service"); }));
  const uint32_t service = NewTask(lasting);
  LinkAtTail(gp<TaskList>(Second(root_)), gp<Task>(service));
  LinkAtTail(gp<TaskList>(Second(root_)), gp<Task>(table));

  GuestContext c = Guest();
  // With kDeleteObject the machine also gives back its own block, which the last check confirms.
  c.CallVirtual(gp<Task>(root_), kTaskSlotDeletingDestructor, kDeleteObject);
  EXPECT_THAT(order, ElementsAre("service", "text table"));
  EXPECT_FALSE(IsLiveBlock(root_));
}

}  // namespace
}  // namespace orvane::main_image
