// The friends enumeration: a plain task that reads the active user's
// friends list in batches into its creator's records, counting them in the
// creator's word, and ends itself when the list is through or a call
// fails. Its own six steps run once per frame.
//
//   Life     FriendsEnumTask::FriendsEnumTask, ::~FriendsEnumTask
//   Update   FriendsEnumTask::Update

#include <algorithm>
#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/services/console_parts.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kNoMoreItems = 18;

enum EnumState : uint32_t {
  kCreateEnumerator = 0,
  kBufferReady = 1,
  kEnumerate = 2,
  kWaitForBatch = 3,
  kFinished = 4,
  kFailed = 5,
};

struct FriendsEnumTask {
  Task task;
  be<uint32_t> start_index;
  be<uint32_t> max_count;  // per enumeration and in all
  be<uint32_t> destination;  // the creator's records
  be_gp<be<uint32_t>> count_out;  // the creator's count of records, or 0
  be<uint32_t> enum_state;
  be<uint32_t> buffer;
  be<uint32_t> buffer_size;
  be<uint32_t> user_index;
  be<uint32_t> enum_handle;
  Overlapped overlapped;
};
XRT_CHECK_OFFSET(FriendsEnumTask, enum_state, 32);
XRT_CHECK_OFFSET(FriendsEnumTask, enum_handle, 48);
XRT_CHECK_OFFSET(FriendsEnumTask, overlapped, 52);
XRT_CHECK_SIZE(FriendsEnumTask, 80);

void CreateEnumerator(GuestContext& c, gp<FriendsEnumTask> task) {
  task->user_index = ActiveUser(c);
  if (task->user_index >= kNoUser) {
    task->enum_state = kFailed;
    return;
  }
  const uint32_t created = c.Import<uint32_t>(
      "XFriendsCreateEnumerator", task->user_index.get(), task->start_index.get(), task->max_count.get(),
      task.address() + uint32_t(offsetof(FriendsEnumTask, buffer_size)),
      task.address() + uint32_t(offsetof(FriendsEnumTask, enum_handle)));
  if (created != 0) {
    task->enum_state = kFailed;
    return;
  }
  // Without room for the buffer the enumeration ends as a failed one.
  task->buffer = GuestNewArray<uint8_t>(c, task->buffer_size).address();
  task->enum_state = task->buffer ? kBufferReady : kFailed;
}

void Enumerate(GuestContext& c, gp<FriendsEnumTask> task) {
  task->overlapped = Overlapped{};
  c.Import("XEnumerate", task->enum_handle.get(), task->buffer.get(), task->buffer_size.get(), uint32_t{0},
           task.address() + uint32_t(offsetof(FriendsEnumTask, overlapped)));
  task->enum_state = kWaitForBatch;
}

// A batch is cut at the room left in the creator's records (maxCount in
// all), so a batch larger than asked for writes nothing past them; without
// a count word the records are counted from 0 here.
void TakeBatch(gp<FriendsEnumTask> task, uint32_t items) {
  const gp<be<uint32_t>> count_out = task->count_out;
  uint32_t count = count_out ? count_out->get() : 0;
  const uint32_t room = count < task->max_count ? task->max_count - count : 0;
  for (uint32_t i = 0; i < std::min(items, room); ++i) {
    std::memmove(HostOf(task->destination + kFriendRecordSize * count), HostOf(task->buffer + kFriendRecordSize * i),
                 kFriendRecordSize);
    ++count;
  }
  if (count_out) *count_out = count;
  task->enum_state = count >= task->max_count ? kFinished : kEnumerate;
}

void WaitForBatch(GuestContext& c, gp<FriendsEnumTask> task) {
  StackFrame frame(c.ctx, c.base, 4);
  const gp<be<uint32_t>> items = frame.Alloc<be<uint32_t>>(1, 4);
  const uint32_t result = c.Import<uint32_t>(
      "XGetOverlappedResult", task.address() + uint32_t(offsetof(FriendsEnumTask, overlapped)), items.address(),
      uint32_t{0});
  switch (result) {
    case kCallIncomplete:
      break;
    case 0:
      if (*items == 0) {
        task->enum_state = kFinished;
      } else {
        TakeBatch(task, *items);
      }
      break;
    case kNoMoreItems:
    case kEnumerationFailed:
      task->enum_state = kFinished;
      break;
    default:
      task->enum_state = kFailed;
      break;
  }
}

gp<FriendsEnumTask> FriendsEnumTaskConstructor(GuestContext& c, gp<FriendsEnumTask> task, uint32_t destination,
                                               gp<be<uint32_t>> count_out) {
  StartPart(c, task.at<Task>(), sym::FriendsEnumTask_vtable);
  task->start_index = 0;
  task->max_count = kMostFriends;
  task->destination = destination;
  task->count_out = count_out;
  task->enum_state = kCreateEnumerator;
  task->buffer = 0;
  task->buffer_size = 0;
  task->user_index = 0;
  task->enum_handle = 0;
  if (count_out) *count_out = 0;
  task->overlapped = Overlapped{};
  return task;
}

void UpdateFriendsEnumTask(GuestContext& c, gp<FriendsEnumTask> task) {
  switch (task->enum_state) {
    case kCreateEnumerator:
      CreateEnumerator(c, task);
      break;
    case kBufferReady:
      task->enum_state = kEnumerate;
      Enumerate(c, task);
      break;
    case kEnumerate:
      Enumerate(c, task);
      break;
    case kWaitForBatch:
      WaitForBatch(c, task);
      break;
    case kFinished:
    case kFailed:
      task->task.state = kTaskFinished;
      break;
    default:
      break;
  }
}

// A pending call is cancelled before its buffer goes; the enumerator is
// closed once nothing runs on it any more.
void FriendsEnumTaskDestructor(GuestContext& c, gp<FriendsEnumTask> task) {
  const uint32_t overlapped = task.address() + uint32_t(offsetof(FriendsEnumTask, overlapped));
  if (task->overlapped.result == kCallPending) c.Import("XCancelOverlapped", overlapped);
  if (task->buffer) {
    GuestDeleteArray(c, task->buffer);
    task->buffer = 0;
  }
  if (task->enum_handle) {
    c.Import("CloseHandle", task->enum_handle.get());
    task->enum_handle = 0;
  }
  task->task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FriendsEnumTask_FriendsEnumTask, FriendsEnumTaskConstructor);
XRT_GUEST_ROUTINE(sym::FriendsEnumTask_Update, UpdateFriendsEnumTask);
XRT_GUEST_ROUTINE(sym::FriendsEnumTask_Destructor, FriendsEnumTaskDestructor);
XRT_GUEST_ROUTINE(sym::FriendsEnumTask_DeletingDestructor, DeleteWithBody<FriendsEnumTaskDestructor>);

}  // namespace orvane::main_image
