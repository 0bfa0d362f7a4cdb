// The module stage's construction, its state routines and its destruction.
// A screen appended to the stage's first list holds the state machine until
// it has deleted itself; the state routine after it then reads the choice
// the screen wrote.

#include "generated/default/play/module_stage.h"

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/render_target.h"
#include "generated/default/play/module_loader.h"
#include "generated/default/widgets/data_load_task.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kModuleFrameSize = 96;
constexpr uint32_t kFrameQuadSize = 120;
constexpr uint32_t kDisplayListSize = 28;
constexpr uint32_t kDisplayNodeSize = 72;
constexpr uint32_t kPauseScreenSize = 188;
constexpr uint32_t kPlayEndScreenSize = 192;
constexpr uint32_t kPlaySavePanelSize = 228;
constexpr uint32_t kChoiceTaskSize = 104;

constexpr uint32_t kTintGrey = 0xFF808080;
constexpr uint32_t kTintWhite = 0xFFFFFFFF;

// The choice the stage stores before it opens the choice task.
constexpr int32_t kChoicePending = 9;

// The rich-presence value of each character and style index 0 to 7.
constexpr uint32_t kPresenceValues[kModuleIndices] = {1, 1, 2, 3, 4, 4, 5, 5};
// The stage is made with indices 0 to 7; another value gets index 0's
// value, as it gets index 0's loader class.
uint32_t PresenceValue(int32_t index) {
  return index >= 0 && index < int32_t(kModuleIndices) ? kPresenceValues[index] : kPresenceValues[0];
}

// The characters whose picture quad is drawn with the flag.
bool QuadFlag(int32_t index) { return index == 0 || index == 4 || index == 6; }

using StageRef = gp<ModuleStage>;

LoaderRef LoaderOf(StageRef stage) { return LoaderRef(stage->loader.get()); }
gp<TaskList> ScreensOf(StageRef stage) { return SequenceOf(stage.at<TaskGroup>()); }

void SetState(GuestContext& c, StageRef stage, CodeSymbol routine) { stage->state_routine = c.Address(routine); }

void Tint(StageRef stage, uint32_t colour) {
  if (const gp<TintTarget> target{stage->tint_target.get()}) target->colour = colour;
}

// Appends a task to the stage's first list; one whose allocation failed is
// left out.
void QueueOnStage(StageRef stage, gp<Task> task) {
  if (task) LinkAtTail(ScreensOf(stage), task);
}

// The stage ends itself once its first list reaches the queued task.
void QueueDeletion(GuestContext& c, StageRef stage) {
  QueueOnStage(stage, NewCallback(c, stage.address(), sym::Task_Finish));
}

void HidePanel(GuestContext& c, LoaderRef loader) {
  if (loader->panel) c.Call(sym::StepValueWidget_Show, loader->panel.get(), uint32_t{0});
}

uint32_t ChoiceAddress(StageRef stage) { return stage.address() + uint32_t(offsetof(ModuleStage, choice)); }
uint32_t ParametersAddress(StageRef stage) { return stage.address() + uint32_t(offsetof(ModuleStage, parameters)); }

// A screen of `size` bytes built by `constructor` (the screen, then `args`),
// queued when its memory could be had.
template <typename... A>
void OpenScreen(GuestContext& c, StageRef stage, uint32_t size, CodeSymbol constructor, const A&... args) {
  const gp<Task> screen = GuestNew<Task>(c, size);
  if (screen) c.Call(constructor, screen, args...);
  QueueOnStage(stage, screen);
}

// The player set-up of a new start: the starting slot drives the main
// controller and the pad events forget the last controller found.
void StartWithPlayer(GuestContext& c, LoaderRef loader, int32_t player) {
  loader->current_player = player;
  ResetPlayers(c, loader);
  loader->signed_in = ActiveUser(c) < kNoUser ? 1 : 0;
  ClearPressingPad(c);
}

void EndPlayWith(GuestContext& c, LoaderRef loader, uint32_t flag, int32_t mode) {
  c.CallVirtual(loader, kLoaderSlotEndPlay, flag, mode);
}

bool RestartPending(GuestContext& c, LoaderRef loader) {
  return (c.CallVirtual<uint32_t>(loader, kLoaderSlotPollRestart) & 0xFF) != 0;
}

void StageConstructor(GuestContext& c, StageRef stage, int32_t index) {
  ConstructTaskGroup(c, stage.at<TaskGroup>());
  stage->group.task.vtable = c.Address(sym::ModuleStage_vtable);
  stage->index = index;
  stage->tint_target = 0;
  std::memset(c.base + ParametersAddress(stage), 0, sizeof(PlayParameters));
  SetState(c, stage, sym::CreateModuleLoader);
}

// A play whose objects could not all be made is given up: what was made and
// is not yet owned by the stage is deleted, and the stage ends.
void AbandonPlay(GuestContext& c, StageRef stage, std::initializer_list<gp<Task>> made) {
  for (const gp<Task>& task : made) {
    if (task) DeleteTask(c, task);
  }
  stage->group.task.state = kTaskFinished;
}

void CreateModuleLoader(GuestContext& c, StageRef stage) {
  const int32_t index = stage->index;
  const LoaderRef loader = NewModuleLoader(c, index);
  stage->loader = loader.address();
  // The presence is the play's whether its loader could be made or not:
  // the play is given up only where the loader would first be used.
  c.Call(sym::PresenceContext_Set, FrontEndServiceHub(c), PresenceValue(index));
  if (!loader) return AbandonPlay(c, stage, {});

  // The frame owns the loader from here on.
  const gp<RenderTarget> frame = GuestNew<RenderTarget>(c, kModuleFrameSize);
  if (!frame) return AbandonPlay(c, stage, {loader.at<Task>()});
  c.Call(sym::ModuleFrame_ModuleFrame, frame, loader);

  const gp<Task> quad = GuestNew<Task>(c, kFrameQuadSize);
  if (!quad) return AbandonPlay(c, stage, {frame.at<Task>()});
  c.Call(sym::FrameQuad_FrameQuad, quad, frame, uint32_t{QuadFlag(index) ? 1u : 0u});

  // A frame without its surface hands the module no surface words.
  if (const gp<TextureRecord> surface = frame->texture.get()) {
    loader->frame_words[0] = surface->texture;
    loader->frame_words[1] = surface->surface;
  }

  const gp<TaskList> list = GuestNew<TaskList>(c, kDisplayListSize);
  if (!list) return AbandonPlay(c, stage, {quad, frame.at<Task>()});
  c.Call(sym::CameraList_CameraList, list);
  stage->display_list = list;

  const gp<TransformList> node = GuestNew<TransformList>(c, kDisplayNodeSize);
  if (!node) return AbandonPlay(c, stage, {quad, frame.at<Task>(), list.at<Task>()});
  c.Call(sym::TransformList_TransformList, node);
  stage->display_node = node;

  quad->hidden = 0;
  LinkAtTail(node.at<TaskList>(), quad);
  LinkAtTail(list, node.at<Task>());
  LinkAtTail(ParallelOf(stage.at<TaskGroup>()), frame.at<Task>());
  LinkAtTail(ParallelOf(stage.at<TaskGroup>()), list.at<Task>());

  SetState(c, stage, sym::ModuleStage_WatchPlay);
}

void WatchPlay(GuestContext& c, StageRef stage) {
  const LoaderRef loader = LoaderOf(stage);
  const int32_t request = loader->request;
  if (request == kRequestPause) {
    HidePanel(c, loader);
    Tint(stage, kTintGrey);
    OpenScreen(c, stage, kPauseScreenSize, sym::PauseScreen_PauseScreen, ChoiceAddress(stage), loader);
    SetState(c, stage, sym::ModuleStage_AfterPauseScreen);
  } else if (request == kRequestEnd || request == kModeRestarted || request == kModeStepped) {
    HidePanel(c, loader);
    stage->parameters.end_request = request;
    Tint(stage, kTintGrey);
    OpenScreen(c, stage, kPlayEndScreenSize, sym::PlayEndScreen_PlayEndScreen, ChoiceAddress(stage), loader,
               ParametersAddress(stage));
    SetState(c, stage, sym::ModuleStage_AfterEndScreen);
  } else if (request == kRequestHold) {
    HidePanel(c, loader);
    Tint(stage, kTintGrey);
    OpenScreen(c, stage, kPlaySavePanelSize, sym::PlaySavePanel_PlaySavePanel, stage->index.get(), loader);
    SetState(c, stage, sym::ModuleStage_ResumeFromHold);
  }

  // The deletion runs in this same update: the first list is updated after
  // the state routine.
  if (loader->close_request) QueueDeletion(c, stage);
}

void ResumeFromHold(GuestContext& c, StageRef stage) {
  c.CallVirtual(LoaderOf(stage), kLoaderSlotSendCommand10, uint32_t{0});
  Tint(stage, kTintWhite);
  SetState(c, stage, sym::ModuleStage_WatchPlay);
}

void AfterPauseScreen(GuestContext& c, StageRef stage) {
  const LoaderRef loader = LoaderOf(stage);
  const int32_t choice = stage->choice;
  c.CallVirtual(loader, kLoaderSlotSetPause, uint32_t{0}, uint32_t{0}, uint32_t{0});
  if (choice == 1) {
    c.CallVirtual(loader, kLoaderSlotAfterPauseChoiceOne);
    loader->signed_in = 0;
  } else if (choice == 3) {
    c.CallVirtual(loader, kLoaderSlotBeforeQuit);
    EndPlayWith(c, loader, 1, loader->mode);
  }
  Tint(stage, kTintWhite);
  SetState(c, stage, sym::ModuleStage_WatchPlay);
}

void AfterEndScreen(GuestContext& c, StageRef stage) {
  const LoaderRef loader = LoaderOf(stage);
  PlayParameters& parameters = stage->parameters;
  switch (stage->choice.get()) {
    case -1:
    case 6:
      c.CallVirtual(loader, kLoaderSlotBeforeQuit);
      QueueDeletion(c, stage);
      break;
    case 0: {
      const int32_t player = parameters.start_player;
      StartWithPlayer(c, loader, player);
      c.CallVirtual(loader, kLoaderSlotStartWithPlayer, player);
      EndPlayWith(c, loader, 0, 0);
      loader->mode = 1;
      break;
    }
    case 1: {
      std::memcpy(parameters.start_block, c.base + TheSaveData(c)->block.get().address(), kStartBlockSize);
      const int32_t player = parameters.start_player;
      StartWithPlayer(c, loader, player);
      c.CallVirtual(loader, kLoaderSlotSendCommand15Value,
                    ParametersAddress(stage) + uint32_t(offsetof(PlayParameters, start_block)), player);
      EndPlayWith(c, loader, 0, 0);
      loader->mode = 2;
      break;
    }
    case 2:
      loader->current_player = parameters.second_start_player;
      ResetPlayers(c, loader);
      loader->signed_in = 0;
      c.CallVirtual(loader, kLoaderSlotSendCommand18,
                    ParametersAddress(stage) + uint32_t(offsetof(PlayParameters, parameter_block)));
      EndPlayWith(c, loader, 0, 0);
      Tint(stage, kTintWhite);
      return SetState(c, stage, sym::ModuleStage_WaitModuleReady);
    case 3:
      stage->choice = kChoicePending;
      OpenScreen(c, stage, kChoiceTaskSize, sym::ChoiceTask_ChoiceTask, parameters.choice_task_word.get(),
                 stage->index.get(), loader, ChoiceAddress(stage));
      EndPlayWith(c, loader, 0, 0);
      Tint(stage, kTintWhite);
      return SetState(c, stage, sym::ModuleStage_AfterSubScreen);
    default:  // 4, 5 and any value outside -1 to 6
      EndPlayWith(c, loader, 0, 0);
      c.CallVirtual(loader, kLoaderSlotAfterEndChoice);
      break;
  }
  Tint(stage, kTintWhite);
  SetState(c, stage, sym::ModuleStage_WatchPlay);
}

void WaitModuleReady(GuestContext& c, StageRef stage) {
  const LoaderRef loader = LoaderOf(stage);
  if (RestartPending(c, loader)) return;
  loader->mode = kModeRestarted;
  Tint(stage, kTintWhite);
  SetState(c, stage, sym::ModuleStage_WatchPlay);
}

// After choice 3 the word is the choice task's to fill, and the choice task
// is the data load: it leaves 1 once it has handed the stored play to the
// loader, a failed read's own result (0 among them), or 3 when the loader
// refused the play. So 1, not 0, is the go-ahead here: stepping on 0 would
// run on a play whose data never arrived and end one whose data did. Any
// other word, the 9 left from before included, ends the play.
void AfterSubScreen(GuestContext& c, StageRef stage) {
  const LoaderRef loader = LoaderOf(stage);
  if (stage->choice == kPlayDataLoaded) {
    if (RestartPending(c, loader)) return;
    loader->mode = kModeStepped;
    Tint(stage, kTintWhite);
    if (loader->panel) c.Call(sym::StepValueWidget_Show, loader->panel.get(), uint32_t{1});
  } else {
    EndPlayWith(c, loader, 1, kModeStepped);
  }
  SetState(c, stage, sym::ModuleStage_WatchPlay);
}

void StageDestructor(GuestContext& c, StageRef stage) {
  stage->group.task.vtable = c.Address(sym::ModuleStage_vtable);
  c.Call(sym::PresenceContext_Set, FrontEndServiceHub(c), uint32_t{0});
  // The second list holds the frame, which deletes the loader and so the
  // module.
  DestroyGroupLists(c, stage.at<TaskGroup>());
  stage->group.task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ModuleStage_ModuleStage, StageConstructor);
XRT_GUEST_ROUTINE(sym::CreateModuleLoader, CreateModuleLoader);
XRT_GUEST_ROUTINE(sym::ModuleStage_WatchPlay, WatchPlay);
XRT_GUEST_ROUTINE(sym::ModuleStage_ResumeFromHold, ResumeFromHold);
XRT_GUEST_ROUTINE(sym::ModuleStage_AfterPauseScreen, AfterPauseScreen);
XRT_GUEST_ROUTINE(sym::ModuleStage_AfterEndScreen, AfterEndScreen);
XRT_GUEST_ROUTINE(sym::ModuleStage_WaitModuleReady, WaitModuleReady);
XRT_GUEST_ROUTINE(sym::ModuleStage_AfterSubScreen, AfterSubScreen);
XRT_GUEST_ROUTINE(sym::ModuleStage_Destructor, StageDestructor);
XRT_GUEST_ROUTINE(sym::ModuleStage_DeletingDestructor, DeleteWithBody<StageDestructor>);

}  // namespace orvane::main_image
