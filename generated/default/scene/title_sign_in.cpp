// The title task after the start press: the pressing player signs in or
// goes on without a profile; with a profile the saved data load and the
// chosen storage device is checked for room; then the title removes
// itself so that the root state machine moves on.

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/scene/title_task.h"
#include "generated/default/services/console_parts.h"
#include "generated/default/services/content_task.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kSaveLoadTaskSize = 8288;
// The room the game's content takes: its data in one content item.
constexpr uint64_t kContentBytes = 864448;
constexpr uint32_t kContentItems = 1;
constexpr uint32_t kRetrySignIn = 1;

void ShowTitleNotice(GuestContext& c, gp<TitleTask> task, DataSymbol key, DataSymbol text_group, uint32_t kind,
                     uint32_t answer) {
  QueueTask(TitleMachine(task).at<TaskGroup>(), NewFlowTextWidget(c, key, text_group, kind, answer, 0));
}

}  // namespace

// Without a sign-in part nobody can sign in: the wait for the system's
// request ends at once, with nobody signed in.
void TitleSignInState(GuestContext& c, gp<TitleTask> task) {
  const gp<UserState> signin = TheSigninState(c);
  const uint32_t user =
      signin ? c.Call<uint32_t>(sym::UserState_CheckSignIn, signin, task->pressing_controller.get()) : kNoUser;
  NextTitleState(c, task, user < kTitleControllers ? sym::TitleTask_ProfileLoadState : sym::TitleTask_WaitSignInState);
}

void TitleWaitSignInState(GuestContext& c, gp<TitleTask> task) {
  const gp<UserState> signin = TheSigninState(c);
  if (signin && signin->state != kNoSignInPending) return;
  NextTitleState(
      c, task, ActiveUser(c) < kTitleControllers ? sym::TitleTask_ProfileLoadState : sym::TitleTask_SignInNoticeState);
}

void TitleSignInNoticeState(GuestContext& c, gp<TitleTask> task) {
  ShowTitleNotice(c, task, sym::SignInNoticeKey, sym::SignInNoticeGroup, kChoiceNotice,
                  task.address() + uint32_t(offsetof(TitleTask, sign_in_answer)));
  NextTitleState(c, task, sym::TitleTask_SignInAnswerState);
}

void TitleSignInAnswerState(GuestContext& c, gp<TitleTask> task) {
  NextTitleState(c, task, task->sign_in_answer == kRetrySignIn ? sym::TitleTask_SignInState : sym::TitleTask_UnsignedNoticeState);
}

void TitleUnsignedNoticeState(GuestContext& c, gp<TitleTask> task) {
  FrontEndServiceHub(c)->past_title = 1;
  TheSaveData(c)->without_profile = 1;
  ShowTitleNotice(c, task, sym::UnsignedNoticeKey, sym::UnsignedNoticeGroup, kConfirmNotice, 0);
  NextTitleState(c, task, sym::TitleTask_CloseState);
}

void TitleProfileLoadState(GuestContext& c, gp<TitleTask> task) {
  FrontEndServiceHub(c)->past_title = 1;
  QueueTask(TitleMachine(task).at<TaskGroup>(), NewFlowStep(c, kSaveLoadTaskSize, sym::SaveLoadTask_SaveLoadTask,
                                             task.address() + uint32_t(offsetof(TitleTask, load_result))));
  NextTitleState(c, task, sym::TitleTask_StorageCheckState);
}

// Only a chosen device is checked; one that cannot be queried is
// forgotten, and the title closes as if there were room.
void TitleStorageCheckState(GuestContext& c, gp<TitleTask> task) {
  NextTitleState(c, task, sym::TitleTask_FinishState);
  const gp<StorageDevice> device = StorageDeviceObject(c);
  if (!device || device->state != kStorageDeviceChosen || !device->device_id) return;

  if (!ReadDeviceData(c, device->device_id.get())) {
    device->device_id = 0;
    return;
  }
  const uint64_t need = c.Import<uint64_t>("XContentCalculateSize", kContentBytes, kContentItems);
  const uint64_t free = c.Call<uint64_t>(sym::StorageDevice_GetFreeBytes, device);
  if (need > free) NextTitleState(c, task, sym::TitleTask_NoSpaceNoticeState);
}

void TitleNoSpaceNoticeState(GuestContext& c, gp<TitleTask> task) {
  ShowTitleNotice(c, task, sym::NoSpaceNoticeKey, sym::NoSpaceNoticeGroup, kConfirmNotice, 0);
  NextTitleState(c, task, sym::TitleTask_FinishState);
}

void TitleFinishState(GuestContext& c, gp<TitleTask> task) { NextTitleState(c, task, sym::TitleTask_CloseState); }

// The closing callback is the first list's only task: it runs in this
// very update, and the screen list deletes the title right after its turn.
void TitleCloseState(GuestContext& c, gp<TitleTask> task) { EndFlow(c, TitleMachine(task)); }

XRT_GUEST_ROUTINE(sym::TitleTask_SignInState, TitleSignInState);
XRT_GUEST_ROUTINE(sym::TitleTask_WaitSignInState, TitleWaitSignInState);
XRT_GUEST_ROUTINE(sym::TitleTask_SignInNoticeState, TitleSignInNoticeState);
XRT_GUEST_ROUTINE(sym::TitleTask_SignInAnswerState, TitleSignInAnswerState);
XRT_GUEST_ROUTINE(sym::TitleTask_UnsignedNoticeState, TitleUnsignedNoticeState);
XRT_GUEST_ROUTINE(sym::TitleTask_ProfileLoadState, TitleProfileLoadState);
XRT_GUEST_ROUTINE(sym::TitleTask_StorageCheckState, TitleStorageCheckState);
XRT_GUEST_ROUTINE(sym::TitleTask_NoSpaceNoticeState, TitleNoSpaceNoticeState);
XRT_GUEST_ROUTINE(sym::TitleTask_FinishState, TitleFinishState);
XRT_GUEST_ROUTINE(sym::TitleTask_CloseState, TitleCloseState);

}  // namespace orvane::main_image
