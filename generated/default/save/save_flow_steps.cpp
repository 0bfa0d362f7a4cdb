// What the save data's load and write flows share: status reports,
// questions and notices, the flow's end, the content tasks on the save
// file and the storage device checks.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/save/content_tasks.h"
#include "generated/default/save/save_flows.h"

namespace orvane::main_image {
namespace {

// Text widget input kinds: either button ends a question, the accept
// button a notice.
constexpr uint32_t kQuestionInput = 4;
constexpr uint32_t kNoticeInput = 2;
constexpr uint32_t kNoIndicator = 0;

// The save file's names: the content name, the display name, the file
// name.
template <typename... A>
void QueueSaveFileTask(GuestContext& c, gp<TaskGroup> flow, CodeSymbol create, uint32_t result, const A&... args) {
  const auto names = [&c](gp<GuestString> content, gp<GuestString> display, gp<GuestString> file) {
    AssignText(c, content, c.Address(sym::SaveDataContentName));
    const uint32_t name = c.Address(sym::SaveDataDisplayName);
    AssignWideUnits(c, display, name, WideTextLength(name, kDisplayNameUnits));
    AssignText(c, file, c.Address(sym::SaveDataFileName));
  };
  QueueContentTask(c, flow, create, result, names, args...);
}

}  // namespace

void ReportSaveStatus(uint32_t status_word, int32_t status) {
  if (status_word) *gp<be<int32_t>>(status_word) = status;
}

void AskSaveQuestion(GuestContext& c, gp<TaskGroup> flow, FlowText text, uint32_t answer) {
  *gp<be<int32_t>>(answer) = kAnswerBack;
  QueueTask(flow, NewFlowTextWidget(c, text.key, text.section, kQuestionInput, answer, kNoIndicator));
}

void ShowSaveNotice(GuestContext& c, gp<TaskGroup> flow, FlowText text, uint32_t answer) {
  QueueTask(flow, NewFlowTextWidget(c, text.key, text.section, kNoticeInput, answer, kNoIndicator));
}

void FinishSaveFlow(GuestContext& c, gp<TaskGroup> flow) {
  QueueTask(flow, NewCallback(c, flow.address(), sym::DeleteTargetRoutine));
}

void QueueSaveFileRead(GuestContext& c, gp<TaskGroup> flow, uint32_t buffer, uint32_t result, uint32_t bytes_read) {
  QueueSaveFileTask(c, flow, sym::ContentPathTaskB_Create, result, buffer, kSaveFileSize, result, bytes_read);
}

void QueueSaveFileSizeQuery(GuestContext& c, gp<TaskGroup> flow, uint32_t size, uint32_t result) {
  QueueSaveFileTask(c, flow, sym::ContentPathTask_Create, result, size, result);
}

void QueueSaveFileWrite(GuestContext& c, gp<TaskGroup> flow, uint32_t buffer, uint32_t result) {
  QueueSaveFileTask(c, flow, sym::ContentPathTaskC_Create, result, buffer, kSaveFileSize, result);
}

// The device checks are the storage-device part's own; without the part
// there is no device and nothing to ask.
bool SaveDevicePresent(GuestContext& c) {
  const gp<StorageDevice> device = StorageDeviceObject(c);
  return device && c.Call<uint32_t>(sym::DeviceSelect_CheckDevice, device, uint32_t{0}) == 1;
}

void RequestSaveDevice(GuestContext& c, uint32_t flags) {
  if (const gp<StorageDevice> device = StorageDeviceObject(c)) {
    c.Call(sym::DeviceSelect_RequestDevice, device, uint32_t{0}, flags);
  }
}

}  // namespace orvane::main_image
