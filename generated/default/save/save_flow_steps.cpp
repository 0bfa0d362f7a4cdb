// What the save data's load and write flows share: status reports,
// questions and notices, the flow's end, the content tasks on the save
// file and the storage device checks.

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/save/content_tasks.h"
#include "generated/default/save/save_flows.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Text widget input kinds: either button ends a question, the accept
// button a notice.
constexpr uint32_t kQuestionInput = 4;
constexpr uint32_t kNoticeInput = 2;
constexpr uint32_t kNoIndicator = 0;

constexpr uint32_t kDeviceDataSize = 80;
constexpr uint32_t kDeviceFreeBytes = 16;  // in the device data
// The save file's names: the content name, the display name, the file
// name.
template <typename... A>
void QueueSaveFileTask(GuestContext& c, gp<TaskGroup> flow, CodeSymbol create, const A&... args) {
  const auto names = [&c](gp<GuestString> content, gp<GuestString> display, gp<GuestString> file) {
    AssignText(c, content, c.Address(sym::SaveDataContentName));
    const uint32_t name = c.Address(sym::SaveDataDisplayName);
    AssignWideUnits(c, display, name, WideTextLength(name, kDisplayNameUnits));
    AssignText(c, file, c.Address(sym::SaveDataFileName));
  };
  QueueContentTask(c, flow, create, names, args...);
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
  QueueSaveFileTask(c, flow, sym::ContentPathTaskB_Create, buffer, kSaveFileSize, result, bytes_read);
}

void QueueSaveFileSizeQuery(GuestContext& c, gp<TaskGroup> flow, uint32_t size, uint32_t result) {
  QueueSaveFileTask(c, flow, sym::ContentPathTask_Create, size, result);
}

void QueueSaveFileWrite(GuestContext& c, gp<TaskGroup> flow, uint32_t buffer, uint32_t result) {
  QueueSaveFileTask(c, flow, sym::ContentPathTaskC_Create, buffer, kSaveFileSize, result);
}

bool ReadDeviceData(GuestContext& c, uint32_t device, uint64_t* free_bytes) {
  StackFrame frame(c.ctx, c.base, kDeviceDataSize);
  const gp<uint8_t> data = frame.Alloc<uint8_t>(kDeviceDataSize);
  std::memset(data.get(), 0, kDeviceDataSize);
  if (c.Import<uint32_t>("XContentGetDeviceData", device, data) != 0) return false;
  if (free_bytes) *free_bytes = data.at<be<uint64_t>>(kDeviceFreeBytes)->get();
  return true;
}

bool SaveDevicePresent(GuestContext& c) {
  const gp<StorageDevice> device = StorageDeviceObject(c);
  if (device->state != kStorageDeviceChosen || !device->device_id) return false;
  if (ReadDeviceData(c, device->device_id, nullptr)) return true;
  device->device_id = 0;
  return false;
}

void RequestSaveDevice(GuestContext& c, uint32_t flags) {
  const gp<StorageDevice> device = StorageDeviceObject(c);
  if (device->state != kStorageDeviceChosen) return;
  if (device->device_id && !ReadDeviceData(c, device->device_id, nullptr)) device->device_id = 0;
  if (device->device_id) return;
  device->selector_flags = flags;
  device->state = kDeviceRequestPending;
}

}  // namespace orvane::main_image
