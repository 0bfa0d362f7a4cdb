#pragma once
// The save data's load and write flows: state machines that read or write
// the 8,192-byte save file through the content tasks, with the questions
// and notices the console asks for on the way. Each step runs only while
// the flow's first list is empty, so a step that queues a read, a write or
// a question names the next step, which runs once that task has gone.

#include <cstdint>

#include "generated/default/engine/task_group.h"
#include "generated/default/save/save_data_store.h"
#include "generated/default/services/console_parts.h"
#include "generated/default/services/content_task.h"

namespace orvane::main_image {

// Status codes of the flows beside the content tasks' result codes.
inline constexpr int32_t kSaveDeclined = 7;
inline constexpr int32_t kNoSpaceGivenUp = 9;

// A question's answer word: 1 accept, 2 back.
inline constexpr int32_t kAnswerAccept = 1;
inline constexpr int32_t kAnswerBack = 2;

// The save buffer lies on an 8-byte boundary and the task is a multiple of
// 8 bytes long (0x2070), as the menus that make it allocate it and find its
// status word at +8276 and its flag at +8284.
struct SaveWriteTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  uint8_t unused_76[4];
  uint8_t save_buffer[kSaveFileSize];
  be<int32_t> task_result;  // the last content task's result code
  be<uint32_t> status;      // the creator's status word, 0 for none
  be<int32_t> answer;
  // Save unchanged data too, check the file on the device first, and offer
  // a new device when space is short.
  uint8_t force_save;
  uint8_t unused_8281[3];
  be<uint32_t> existing_size;  // the save file already on the device, 0 for none
  be<uint32_t> bytes_read;
  be<uint32_t> notice;  // the saving notice, a text widget
  uint8_t unused_8300[4];
};
XRT_CHECK_OFFSET(SaveWriteTask, state_routine, 72);
XRT_CHECK_OFFSET(SaveWriteTask, save_buffer, 80);
XRT_CHECK_OFFSET(SaveWriteTask, task_result, 8272);
XRT_CHECK_OFFSET(SaveWriteTask, status, 8276);
XRT_CHECK_OFFSET(SaveWriteTask, force_save, 8284);
XRT_CHECK_OFFSET(SaveWriteTask, existing_size, 8288);
XRT_CHECK_OFFSET(SaveWriteTask, notice, 8296);
XRT_CHECK_SIZE(SaveWriteTask, 0x2070);

struct SaveLoadTask {
  TaskGroup group;
  uint8_t save_buffer[kSaveFileSize];
  be<int32_t> task_result;  // the read's result code, later the write flow's status
  be<uint32_t> status;      // the creator's status word, 0 for none
  uint8_t offer_create;     // offer a new save when the file can't be used
  uint8_t keep_live_data;   // a good save only gives the comparison image
  uint8_t unused_8274[2];
  be<int32_t> answer;
  be<uint32_t> bytes_read;
  be<uint32_t> state_routine;
};
XRT_CHECK_OFFSET(SaveLoadTask, save_buffer, 72);
XRT_CHECK_OFFSET(SaveLoadTask, task_result, 8264);
XRT_CHECK_OFFSET(SaveLoadTask, offer_create, 8272);
XRT_CHECK_OFFSET(SaveLoadTask, answer, 8276);
XRT_CHECK_OFFSET(SaveLoadTask, state_routine, 8284);
XRT_CHECK_SIZE(SaveLoadTask, 8288);

// A question or notice: its text's key and section in the image.
struct FlowText {
  DataSymbol key;
  DataSymbol section;
};

// What both flows do.
// Writes the creator's status word, when it gave one.
void ReportSaveStatus(uint32_t status_word, int32_t status);
// Queues a question (either button ends it) answering into `answer`. A
// question that could not be shown answers "back", so the next step never
// waits for it nor takes an earlier answer.
void AskSaveQuestion(GuestContext& c, gp<TaskGroup> flow, FlowText text, uint32_t answer);
// Queues a notice that the accept button closes.
void ShowSaveNotice(GuestContext& c, gp<TaskGroup> flow, FlowText text, uint32_t answer);
// The end of a flow or save task: a callback that deletes it after what
// was queued before.
void FinishSaveFlow(GuestContext& c, gp<TaskGroup> flow);
// The content tasks on the save file, queued on the flow's first list:
// a read into `buffer` of 8,192 bytes at most, a size query, and a write
// of the 8,192 bytes of `buffer`. Each reports into the word `result`.
void QueueSaveFileRead(GuestContext& c, gp<TaskGroup> flow, uint32_t buffer, uint32_t result, uint32_t bytes_read);
void QueueSaveFileSizeQuery(GuestContext& c, gp<TaskGroup> flow, uint32_t size, uint32_t result);
void QueueSaveFileWrite(GuestContext& c, gp<TaskGroup> flow, uint32_t buffer, uint32_t result);
// The chosen device is there; a device the system no longer finds is
// forgotten first (DeviceSelect::CheckDevice).
bool SaveDevicePresent(GuestContext& c);
// Asks for the system's device selector with `flags` when no usable device
// is chosen (DeviceSelect::RequestDevice without force).
void RequestSaveDevice(GuestContext& c, uint32_t flags);

gp<SaveWriteTask> SaveWriteTaskConstructor(GuestContext& c, gp<SaveWriteTask> task, uint32_t status,
                                           uint8_t force_save);
gp<SaveLoadTask> SaveLoadTaskConstructor(GuestContext& c, gp<SaveLoadTask> task, uint32_t status);

}  // namespace orvane::main_image
