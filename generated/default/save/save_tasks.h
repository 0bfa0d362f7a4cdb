#pragma once
// The save tasks on the save container: listing the entries, deleting one.
// Each is a task group driven by a state routine; a state that queues a
// content task or a message names the next state, which runs once those
// have gone. While a task lives the save-data device slot is current.

#include <cstdint>

#include "generated/default/engine/task_group.h"
#include "generated/default/save/save_container.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

inline constexpr uint32_t kSaveSlots = 99;

// The save package's names of one task class, literals of the image: the
// file name in two parts and the display name.
struct SaveTaskTexts {
  DataSymbol file_head;
  DataSymbol file_tail;
  DataSymbol display;
};

struct SaveDeleteTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<int32_t> entry_index;
  be<int32_t> status;       // the write's result code
  be<uint32_t> result_out;  // the creator's result word, 0 for none
  GuestString file_name;
  GuestString display_name;  // wide
};
XRT_CHECK_OFFSET(SaveDeleteTask, state_routine, 72);
XRT_CHECK_OFFSET(SaveDeleteTask, result_out, 84);
XRT_CHECK_OFFSET(SaveDeleteTask, file_name, 88);
XRT_CHECK_OFFSET(SaveDeleteTask, display_name, 116);
XRT_CHECK_SIZE(SaveDeleteTask, 144);

struct SaveListLoadTask {
  TaskGroup group;
  be<uint32_t> wait_widget;  // the wait message, 0 once done with
  be<uint32_t> summaries;    // the creator's 99 slot summaries
  GuestString file_name;
  GuestString display_name;  // wide
  be<int32_t> status;
  be<uint32_t> result_out;
  be<uint32_t> file_buffer;  // new[], owned
  be<uint32_t> file_size;
  SaveRecord record;  // one entry at a time
  be<uint32_t> state_routine;
};
XRT_CHECK_OFFSET(SaveListLoadTask, summaries, 76);
XRT_CHECK_OFFSET(SaveListLoadTask, file_name, 80);
XRT_CHECK_OFFSET(SaveListLoadTask, status, 136);
XRT_CHECK_OFFSET(SaveListLoadTask, file_size, 148);
XRT_CHECK_OFFSET(SaveListLoadTask, record, 152);
XRT_CHECK_OFFSET(SaveListLoadTask, state_routine, 864600);
XRT_CHECK_SIZE(SaveListLoadTask, 864604);

struct SaveReadTask {
  TaskGroup group;
  be<uint32_t> dest_body;  // the creator's body buffer, 0 for none
  be<int32_t> entry_index;
  GuestString file_name;
  GuestString display_name;  // wide
  SaveRecord record;  // the entry as stored, then expanded
  be<int32_t> status;  // 1 the entry was copied, 3 it was not
  be<uint32_t> result_out;
  be<int32_t> answer;  // of the error messages
  be<uint32_t> state_routine;
  be<uint32_t> entry_size;
  be<uint32_t> unpacked;  // new[] output of the decompression, 0 for none
  be<uint32_t> unpacked_size;
  be<int32_t> unpack_result;  // 0 for success
};
XRT_CHECK_OFFSET(SaveReadTask, file_name, 80);
XRT_CHECK_OFFSET(SaveReadTask, record, 136);
XRT_CHECK_OFFSET(SaveReadTask, status, 864584);
XRT_CHECK_OFFSET(SaveReadTask, state_routine, 864596);
XRT_CHECK_OFFSET(SaveReadTask, unpack_result, 864612);
XRT_CHECK_SIZE(SaveReadTask, 864616);

// Saving an entry: the write flow of one entry of the container (the save
// flows' write task is the save data's own file).
struct SaveEntryWriteTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> wait_widget;  // the saving message
  be<uint32_t> source_body;  // the creator's body
  be<int32_t> entry_index;
  GuestString file_name;
  GuestString display_name;  // wide
  SaveRecord record;  // the existing entry while it is examined, then the one saved
  // The existing entry (1 present, 2 empty, 3 unreadable), then the
  // current content task's result.
  be<int32_t> status;
  be<uint32_t> result_out;
  be<uint32_t> stamp_identity;  // not 0: stamp name, XUID and time into the record
  be<int32_t> answer;
  be<uint32_t> existing_size;  // the save file already on the device, 0 for none
};
XRT_CHECK_OFFSET(SaveEntryWriteTask, file_name, 88);
XRT_CHECK_OFFSET(SaveEntryWriteTask, record, 144);
XRT_CHECK_OFFSET(SaveEntryWriteTask, status, 864592);
XRT_CHECK_OFFSET(SaveEntryWriteTask, existing_size, 864608);
XRT_CHECK_SIZE(SaveEntryWriteTask, 864612);

// What the save tasks share.
// The task group part with the class's virtual table.
void ConstructSaveTask(GuestContext& c, gp<TaskGroup> task, DataSymbol vtable);
// The package's names from the class's texts.
void BuildSaveTaskNames(GuestContext& c, gp<GuestString> file_name, gp<GuestString> display_name,
                        SaveTaskTexts texts);
// While a save task lives the save data's device slot (1) is current; a
// slot without a device keeps the current one.
void SelectSaveDataSlot(GuestContext& c);
// The teardown every save task ends with: slot 0 current again, the names
// released, both lists' tasks deleted.
void DestroySaveTask(GuestContext& c, gp<TaskGroup> task, gp<GuestString> file_name, gp<GuestString> display_name);
// Queues the content task that writes the container's whole data block.
void QueueContainerWrite(GuestContext& c, gp<TaskGroup> task, gp<GuestString> file_name, gp<GuestString> display_name,
                         uint32_t result);
// Queues the content tasks on the package: the size query and the read.
void QueueContainerSizeQuery(GuestContext& c, gp<TaskGroup> task, gp<GuestString> file_name,
                             gp<GuestString> display_name, uint32_t size, uint32_t result);
void QueueContainerRead(GuestContext& c, gp<TaskGroup> task, gp<GuestString> file_name, gp<GuestString> display_name,
                        uint32_t buffer, uint32_t capacity, uint32_t result);

}  // namespace orvane::main_image
