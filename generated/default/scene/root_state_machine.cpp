// The game run and the root state machine with its scenes.
//
//   Game run    RunGame
//   Set-up      StateMachineTask, InitState, CreateServicesState,
//               WaitLoadedState
//   Scenes      HubState, EnterSceneState
//   Notices     StorageNoticeState, DeviceNoticeState, NoticeDoneState
//   Removal     ~StateMachineTask

#include "generated/default/scene/root_state_machine.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/storage_task.h"
#include "generated/default/scene/title_task.h"
#include "generated/default/sound/sound_system.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kRootNameLength = 7;
constexpr uint32_t kRootExtraObjectSize = 4;
constexpr uint32_t kScreenListSize = 28;
constexpr uint32_t kStorageTaskSize = 128;
constexpr uint32_t kBackdropLayerSize = 136;
constexpr uint32_t kOpeningSceneSize = 108;
constexpr uint32_t kUserLabelSize = 80;
constexpr uint32_t kPlaySelectScreenSize = 240;
constexpr uint32_t kStageSetupSize = 192;

constexpr uint32_t kTitleMusicFade = 60;
constexpr uint32_t kStageMusicFade = 120;
constexpr uint32_t kMusicSlot = 0;
constexpr uint32_t kMusicSound = 0;

// The requests of the backdrop: -1 defers changes, 0 ends the deferral.
constexpr int32_t kDeferBackdrop = -1;
constexpr int32_t kEndBackdropDeferral = 0;

gp<StateMachineTask> RootMachine(gp<RootStateMachine> root) { return root.at<StateMachineTask>(); }
gp<TaskGroup> GroupOf(gp<RootStateMachine> root) { return root.at<TaskGroup>(); }

void NextRootState(GuestContext& c, gp<RootStateMachine> root, CodeSymbol state) {
  SetFlowState(c, RootMachine(root), state);
}

bool MusicPlaying(GuestContext& c) {
  const gp<SoundSystem> sound = TheSoundSystem(c);
  return sound && sound->slots[kMusicSlot].active != 0u;
}

bool PlayMusic(GuestContext& c) { return c.Call<uint32_t>(sym::PlaySoundById, kMusicSlot, kMusicSound) != 0; }

uint32_t BackdropLayer(GuestContext& c) { return c.Data<be<uint32_t>>(sym::BackdropLayerPtr)->get(); }

void CreateBackdropLayerIfMissing(GuestContext& c, gp<RootStateMachine> root) {
  if (BackdropLayer(c)) return;
  const gp<Task> layer = NewFlowStep(c, kBackdropLayerSize, sym::BackdropLayer_BackdropLayer);
  if (!layer) return;
  LinkAtTail(ParallelOf(GroupOf(root)), layer);
  *c.Data<be<uint32_t>>(sym::BackdropLayerPtr) = layer.address();
}

// A scene's screen in the screen list; false when it could not be
// allocated.
template <typename... A>
bool ShowScreen(GuestContext& c, gp<RootStateMachine> root, uint32_t size, CodeSymbol constructor, const A&... args) {
  const gp<Task> screen = NewFlowStep(c, size, constructor, args...);
  if (!screen) return false;
  LinkAtTail(root->screen_list, screen);
  return true;
}

// Both notices clear the scene's screens first, fade the loading item out
// and hide item 4 of the panel.
void ShowNotice(GuestContext& c, gp<RootStateMachine> root, DataSymbol key, DataSymbol text_group,
                bool storage_changed) {
  const gp<StorageTask> storage = TheStorageTask(c);
  QueueTask(RootMachine(root).at<TaskGroup>(), c.Call<gp<Task>>(sym::NewDeleteAllTask, root->screen_list.get()));
  if (storage_changed) {
    storage->storage_changed = 0;
    storage->past_title = 0;
    ResetStorageDevice(StorageDeviceObject(c));
  }
  c.Call(sym::ContentTask_ReleaseContent, storage);
  if (const gp<StageOverlay> panel = TheStageOverlay(c)) {
    SetFadeOptionAndRefresh(c, panel, 0);
    HidePanelItem4(c, panel);
  }
  QueueTask(RootMachine(root).at<TaskGroup>(), NewFlowTextWidget(c, key, text_group, kConfirmNotice, 0, 0));
  NextRootState(c, root, sym::StateMachineTask_NoticeDoneState);
}

}  // namespace

gp<RootStateMachine> StateMachineConstructor(GuestContext& c, gp<RootStateMachine> root) {
  ConstructTaskGroup(c, GroupOf(root));
  root->machine.group.task.vtable = c.Address(sym::StateMachineTask_vtable);
  root->machine.state_routine = c.Address(sym::StateMachineTask_InitState);
  root->current_scene = 0;
  root->requested_scene = 0;
  return root;
}

// Without the state machine or the root task the game has nothing to run:
// the loop is not entered.
uint32_t RunGame(GuestContext& c) {
  const gp<RootStateMachine> root = GuestNew<RootStateMachine>(c, sizeof(RootStateMachine));
  if (!root) return 0;
  StateMachineConstructor(c, root);
  const gp<be<uint32_t>> extra = GuestNew<be<uint32_t>>(c, kRootExtraObjectSize);
  if (extra) *extra = c.Address(sym::RootExtraObject_vtable);

  gp<Task> named;
  {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> name = frame.Alloc<GuestString>();
    MakeEmpty(name);
    AssignChars(c, name, c.Address(sym::RootTaskName), kRootNameLength);
    named = c.Call<gp<Task>>(sym::CreateNamedTask, name, extra, root);
  }
  if (named) c.Call(sym::RunMainLoop, named);
  return 0;
}

void StateMachineInitState(GuestContext& c, gp<RootStateMachine> root) {
  NextRootState(c, root, sym::StateMachineTask_CreateServicesState);
}

// Each service is made while it is missing; a failed allocation leaves the
// state to try again at the next step, so nothing runs without them.
void StateMachineCreateServicesState(GuestContext& c, gp<RootStateMachine> root) {
  const gp<TaskList> services = ParallelOf(GroupOf(root));
  if (!root->screen_list.get()) {
    const gp<TaskList> list = GuestNew<TaskList>(c, kScreenListSize);
    if (!list) return;
    ConstructList(c, list, sym::SequenceList_vtable);
    root->screen_list = list;
    LinkAtTail(services, list.at<Task>());
  }
  if (!TheStorageTask(c)) {
    const gp<Task> storage = NewFlowStep(c, kStorageTaskSize, sym::StorageTask_StorageTask, root->screen_list.get());
    if (!storage) return;
    LinkAtTail(services, storage);
    *c.Data<be<uint32_t>>(sym::StorageTaskPtr) = storage.address();
  }
  if (!TheFrontEndRoot(c)) {
    const gp<FrontEndRoot> table = GuestNew<FrontEndRoot>(c, sizeof(FrontEndRoot));
    if (!table) return;
    TextTableConstructor(c, table);
    LinkAtTail(services, table.at<Task>());
    *c.Data<be<uint32_t>>(sym::TextTablePtr) = table.address();
  }
  root->requested_scene = kBackdropScene;
  NextRootState(c, root, sym::StateMachineTask_WaitLoadedState);
}

// The sound set-up task is 92 bytes with its ready word at +88, as the task
// itself lays out its words after the task group (the record view of the
// loading screen's side once put a 96-byte task's ready word at +92): this
// reads the word the task writes.
void StateMachineWaitLoadedState(GuestContext& c, gp<RootStateMachine> root) {
  const gp<SoundSetupTask> sound_setup = TheStorageTask(c)->sound_setup;
  if (!TheFrontEndRoot(c)->ready || !sound_setup || !sound_setup->ready) return;
  if (const gp<StageOverlay> panel = TheStageOverlay(c)) SetFadeOptionAndRefresh(c, panel, 0);
  NextRootState(c, root, sym::StateMachineTask_HubState);
}

void StateMachineHubState(GuestContext& c, gp<RootStateMachine> root) {
  const gp<StorageTask> storage = TheStorageTask(c);
  if (storage->storage_changed) {
    NextRootState(c, root, sym::StateMachineTask_StorageNoticeState);
    return;
  }
  if (c.Call<uint32_t>(sym::CheckContentChanged)) {
    NextRootState(c, root, sym::StateMachineTask_DeviceNoticeState);
    return;
  }
  if (root->screen_list->head.get()) return;
  const int32_t requested = root->requested_scene;
  if (root->current_scene == requested) return;
  storage->past_title = (requested >= kProfileScene && requested <= kStageScene) ? 1 : 0;
  NextRootState(c, root, sym::StateMachineTask_EnterSceneState);
}

// A scene whose screen could not be allocated is entered again at the next
// step, the way the profile scene repeats after a failed music start.
void StateMachineEnterSceneState(GuestContext& c, gp<RootStateMachine> root) {
  const int32_t scene = root->requested_scene;
  root->current_scene = scene;
  const gp<StorageTask> storage = TheStorageTask(c);

  switch (scene) {
    case kBackdropScene:
      CreateBackdropLayerIfMissing(c, root);
      root->requested_scene = kOpeningScene;
      break;

    case kOpeningScene: {
      const gp<Task> opening = NewFlowStep(c, kOpeningSceneSize, sym::OpeningSceneTask_OpeningSceneTask);
      if (!opening) return;
      QueueTask(RootMachine(root).at<TaskGroup>(), opening);
      root->requested_scene = kTitleScene;
      break;
    }

    case kTitleScene: {
      if (BackdropLayer(c)) c.Call(sym::RequestBackdrop, kDeferBackdrop, int32_t{0});
      c.Call(sym::ContentTask_ReleaseContent, storage);
      c.Call(sym::StartMusicFade, kTitleMusicFade);
      const gp<TitleTask> title = GuestNew<TitleTask>(c, sizeof(TitleTask));
      if (!title) return;
      TitleTaskConstructor(c, title);
      LinkAtTail(root->screen_list, title.at<Task>());
      root->requested_scene = kProfileScene;
      break;
    }

    case kProfileScene:
      if (BackdropLayer(c)) c.Call(sym::RequestBackdrop, kEndBackdropDeferral, int32_t{0});
      c.Call(sym::SaveInfoPanel_Create, storage);
      CreateBackdropLayerIfMissing(c, root);
      QueueTask(RootMachine(root).at<TaskGroup>(), NewFlowStep(c, kUserLabelSize, sym::UserLabel_UserLabel));
      if (MusicPlaying(c)) ResetSoundSlot(c, kMusicSlot);
      // Without the music the whole entry runs again once the label has gone.
      if (!PlayMusic(c)) return;
      root->requested_scene = kMenuScene;
      break;

    case kMenuScene:
      if (!MusicPlaying(c)) PlayMusic(c);
      // The menu writes the next scene and the stage's parameter.
      if (!ShowScreen(c, root, kPlaySelectScreenSize, sym::PlaySelectScreen_PlaySelectScreen,
                      root.address() + uint32_t(offsetof(RootStateMachine, requested_scene)),
                      root.address() + uint32_t(offsetof(RootStateMachine, scene_parameter)))) {
        return;
      }
      break;

    case kStageScene:
      c.Call(sym::StartMusicFade, kStageMusicFade);
      if (!ShowScreen(c, root, kStageSetupSize, sym::StageSetupTask_StageSetupTask, root->scene_parameter.get())) {
        return;
      }
      root->requested_scene = kMenuScene;
      break;

    default:
      break;
  }
  NextRootState(c, root, sym::StateMachineTask_HubState);
}

void StateMachineStorageNoticeState(GuestContext& c, gp<RootStateMachine> root) {
  ShowNotice(c, root, sym::StorageNoticeKey, sym::StorageNoticeGroup, true);
}

void StateMachineDeviceNoticeState(GuestContext& c, gp<RootStateMachine> root) {
  ShowNotice(c, root, sym::DeviceNoticeKey, sym::DeviceNoticeGroup, false);
}

// Once the notice has gone the title follows.
void StateMachineNoticeDoneState(GuestContext& c, gp<RootStateMachine> root) {
  root->current_scene = kOpeningScene;
  root->requested_scene = kTitleScene;
  NextRootState(c, root, sym::StateMachineTask_HubState);
}

void StateMachineDestructor(GuestContext& c, gp<RootStateMachine> root) {
  root->machine.group.task.vtable = c.Address(sym::StateMachineTask_vtable);
  const gp<FrontEndRoot> table = TheFrontEndRoot(c);
  // The text table outlives the lists: it goes last.
  if (table) c.Call(sym::TaskList_Remove, ParallelOf(GroupOf(root)), table);
  c.Call(sym::TaskList_DeleteAll, SequenceOf(GroupOf(root)));
  c.Call(sym::TaskList_DeleteAll, ParallelOf(GroupOf(root)));
  if (table) DeleteTask(c, table.at<Task>());
  DestroyFlow(c, RootMachine(root));
}

XRT_GUEST_ROUTINE(sym::RunGame, RunGame);
XRT_GUEST_ROUTINE(sym::StateMachineTask_StateMachineTask, StateMachineConstructor);
XRT_GUEST_ROUTINE(sym::StateMachineTask_InitState, StateMachineInitState);
XRT_GUEST_ROUTINE(sym::StateMachineTask_CreateServicesState, StateMachineCreateServicesState);
XRT_GUEST_ROUTINE(sym::StateMachineTask_WaitLoadedState, StateMachineWaitLoadedState);
XRT_GUEST_ROUTINE(sym::StateMachineTask_HubState, StateMachineHubState);
XRT_GUEST_ROUTINE(sym::StateMachineTask_EnterSceneState, StateMachineEnterSceneState);
XRT_GUEST_ROUTINE(sym::StateMachineTask_StorageNoticeState, StateMachineStorageNoticeState);
XRT_GUEST_ROUTINE(sym::StateMachineTask_DeviceNoticeState, StateMachineDeviceNoticeState);
XRT_GUEST_ROUTINE(sym::StateMachineTask_NoticeDoneState, StateMachineNoticeDoneState);
XRT_GUEST_ROUTINE(sym::StateMachineTask_Destructor, StateMachineDestructor);
XRT_GUEST_ROUTINE(sym::StateMachineTask_DeletingDestructor, DeleteWithBody<StateMachineDestructor>);

}  // namespace orvane::main_image
