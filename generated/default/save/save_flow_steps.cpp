// What the save data's load and write flows share: status reports,
// questions and notices, the flow's end, the content tasks on the save
// file and the storage device checks.

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/save/save_flows.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Text widget input kinds: either button ends a question, the accept
// button a notice.
constexpr uint32_t kQuestionInput = 4;
constexpr uint32_t kNoticeInput = 2;
constexpr uint32_t kNoIndicator = 0;

constexpr uint32_t kContentPathTaskSize = 24;
constexpr uint32_t kDeviceDataSize = 80;
constexpr uint32_t kDeviceFreeBytes = 16;  // in the device data
// The display name's room in the image (wide characters, terminator
// included).
constexpr uint32_t kDisplayNameUnits = 32;

uint32_t WideLength(uint32_t text, uint32_t room) {
  uint32_t n = 0;
  while (n < room && gp<be<uint16_t>>(text + 2 * n)->get() != 0) ++n;
  return n;
}

// The content task is made with fresh copies of the save's content name,
// display name and file name, which it releases.
template <typename... A>
void QueueContentTask(GuestContext& c, gp<TaskGroup> flow, CodeSymbol create, const A&... args) {
  const gp<Task> task = GuestNew<Task>(c, kContentPathTaskSize);
  if (!task) return;
  StackFrame frame(c.ctx, c.base, 3 * kFrameStringSize);
  const gp<GuestString> content = frame.Alloc<GuestString>();
  const gp<GuestString> display = frame.Alloc<GuestString>();
  const gp<GuestString> file = frame.Alloc<GuestString>();
  MakeEmpty(content);
  AssignText(c, content, c.Address(sym::SaveDataContentName));
  MakeEmptyWide(display);
  const uint32_t name = c.Address(sym::SaveDataDisplayName);
  AssignWideUnits(c, display, name, WideLength(name, kDisplayNameUnits));
  MakeEmpty(file);
  AssignText(c, file, c.Address(sym::SaveDataFileName));
  c.Call(create, task, content, display, file, args...);
  QueueTask(flow, task);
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
  QueueContentTask(c, flow, sym::ContentPathTaskB_Create, buffer, kSaveFileSize, result, bytes_read);
}

void QueueSaveFileSizeQuery(GuestContext& c, gp<TaskGroup> flow, uint32_t size, uint32_t result) {
  QueueContentTask(c, flow, sym::ContentPathTask_Create, size, result);
}

void QueueSaveFileWrite(GuestContext& c, gp<TaskGroup> flow, uint32_t buffer, uint32_t result) {
  QueueContentTask(c, flow, sym::ContentPathTaskC_Create, buffer, kSaveFileSize, result);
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
