// Achievements: keys queued by the game and by the gameplay modules become
// console achievements, one per frame, written only for the creator of the
// game's save package on the current storage device (or without a device).
// A write that completes with an error is queued again and retried once
// every newer key has been served.
//
//   Queue   QueueAchievement
//   Life    AchievementTask::AchievementTask, AchievementTask::~AchievementTask
//   Steps   StartState, IdleState, CreatorCheckState, CreatorWaitState,
//           WriteState, WriteWaitState

#include "generated/default/services/achievement_task.h"

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kPopupPosition = 9;  // where the console shows its pop-ups
constexpr uint32_t kLastUser = 3;

void NextStep(GuestContext& c, gp<AchievementTask> task, CodeSymbol step) { task->state_routine = c.Address(step); }

gp<GuestVector> Queue(GuestContext& c) { return c.Data<GuestVector>(sym::AchievementQueue); }

// A running module queues keys from its worker thread: every use of the
// queue holds its lock.
class QueueLock {
 public:
  explicit QueueLock(GuestContext& c) : c_(c), lock_(c.Address(sym::AchievementQueueLock)) {
    c_.Import("RtlEnterCriticalSection", lock_);
  }
  ~QueueLock() { c_.Import("RtlLeaveCriticalSection", lock_); }
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;

 private:
  GuestContext& c_;
  uint32_t lock_;
};

// A vector whose proxy could not be allocated is left alone: the library's
// clear would trap on it.
void ClearIfUsable(GuestContext& c, gp<GuestVector> vector) {
  if (vector->proxy != 0) xrt::containers::ClearVector(c, vector);
}

// Takes the first word of a non-empty vector.
bool TakeFirst(GuestContext& c, gp<GuestVector> vector, uint32_t& word) {
  if (VectorCount(vector, sizeof(uint32_t)) == 0) return false;
  const uint32_t first = vector->first;
  word = *gp<be<uint32_t>>(first);
  EraseElements(c, vector, first, first + sizeof(uint32_t));
  return true;
}

uint32_t AchievementIdOf(GuestContext& c, uint32_t key) {
  const gp<AchievementEntry> table = c.Data<AchievementEntry>(sym::AchievementTable);
  for (uint32_t i = 0; i < kAchievementEntries; ++i) {
    if (table[i].key == key) return table[i].id;
  }
  return 0;
}

// The bounded copies of the save package's names: at most `room` units with
// the terminator.
void CopyName(uint32_t from, char* to, uint32_t room) {
  const char* text = reinterpret_cast<const char*>(HostOf(from));
  uint32_t i = 0;
  for (; i + 1 < room && text[i] != 0; ++i) to[i] = text[i];
  to[i] = 0;
}
void CopyWideName(uint32_t from, be<uint16_t>* to, uint32_t room) {
  const gp<be<uint16_t>> text(from);
  uint32_t i = 0;
  for (; i + 1 < room && text[i] != 0; ++i) to[i] = text[i];
  to[i] = 0;
}

}  // namespace

void QueueAchievement(GuestContext& c, uint32_t key) {
  QueueLock lock(c);
  PushBackWord(c, Queue(c), key);
}

gp<AchievementTask> AchievementTaskConstructor(GuestContext& c, gp<AchievementTask> task) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->group.task.vtable = c.Address(sym::AchievementTask_vtable);
  const gp<GuestVector> retry = task.at<GuestVector>(offsetof(AchievementTask, retry_queue));
  ConstructVector(c, retry);
  // Written only by a creator check; cleared so that no heap garbage decides.
  task->user_is_creator = 0;

  // Keys queued before the task existed are dropped.
  {
    QueueLock lock(c);
    ClearIfUsable(c, Queue(c));
  }
  ClearIfUsable(c, retry);

  c.Import("XNotifyPositionUI", kPopupPosition);
  NextStep(c, task, sym::AchievementTask_StartState);
  return task;
}

// The first real step comes a frame after construction.
void StartState(GuestContext& c, gp<AchievementTask> task) { NextStep(c, task, sym::AchievementTask_IdleState); }

// New keys come before retries. An id already written is not written again
// while nothing new is queued, so the id is cleared whenever nothing was
// taken.
void IdleState(GuestContext& c, gp<AchievementTask> task) {
  task->current_id = 0;
  uint32_t key = 0;
  bool taken;
  {
    QueueLock lock(c);
    taken = TakeFirst(c, Queue(c), key);
  }
  if (taken) {
    // A key missing from the table, or one mapped to 0, is consumed.
    task->current_id = AchievementIdOf(c, key);
  } else {
    uint32_t id = 0;
    if (TakeFirst(c, task.at<GuestVector>(offsetof(AchievementTask, retry_queue)), id)) task->current_id = id;
  }
  if (task->current_id != 0) NextStep(c, task, sym::AchievementTask_CreatorCheckState);
}

void CreatorCheckState(GuestContext& c, gp<AchievementTask> task) {
  const uint32_t user = ActiveUser(c);
  if (user > kLastUser) {
    NextStep(c, task, sym::AchievementTask_IdleState);
    return;
  }
  task->achievement.user_index = user;
  task->achievement.achievement_id = task->current_id;
  const gp<Overlapped> overlapped = task.at<Overlapped>(offsetof(AchievementTask, overlapped));
  *overlapped = Overlapped{};

  const gp<ContentData> data = task.at<ContentData>(offsetof(AchievementTask, content_data));
  CopyName(c.Address(sym::SavePackageFileName), data->file_name, kContentFileNameChars);
  CopyWideName(c.Address(sym::SavePackageDisplayName), data->display_name, kContentDisplayNameUnits);
  if (const gp<StorageDevice> device = StorageDeviceObject(c)) {
    c.Call<uint32_t>(sym::DeviceSelect_CheckDevice, device, data.address() + uint32_t(offsetof(ContentData, device_id)));
  } else {
    data->device_id = 0;
  }
  data->content_type = kSavedGameContent;

  // Without a device there is no package whose creator could be asked.
  if (data->device_id == 0) {
    NextStep(c, task, sym::AchievementTask_WriteState);
    return;
  }
  const uint32_t started =
      c.Import<uint32_t>("XContentGetCreator", user, data,
                         task.address() + uint32_t(offsetof(AchievementTask, user_is_creator)), uint32_t{0},
                         overlapped);
  NextStep(c, task,
           started == kCallPending ? sym::AchievementTask_CreatorWaitState : sym::AchievementTask_IdleState);
}

// Only the flag decides, not the check's own result.
void CreatorWaitState(GuestContext& c, gp<AchievementTask> task) {
  if (task->overlapped.result == kCallPending) return;
  NextStep(c, task, task->user_is_creator != 0 ? sym::AchievementTask_WriteState : sym::AchievementTask_IdleState);
}

// A write that cannot start is not retried.
void WriteState(GuestContext& c, gp<AchievementTask> task) {
  const uint32_t started =
      c.Import<uint32_t>("XUserWriteAchievements", uint32_t{1},
                         task.address() + uint32_t(offsetof(AchievementTask, achievement)),
                         task.address() + uint32_t(offsetof(AchievementTask, overlapped)));
  NextStep(c, task,
           started == kCallPending ? sym::AchievementTask_WriteWaitState : sym::AchievementTask_IdleState);
}

void WriteWaitState(GuestContext& c, gp<AchievementTask> task) {
  if (task->overlapped.result == kCallPending) return;
  const uint32_t failed = c.Import<uint32_t>("XGetOverlappedResult",
                                             task.address() + uint32_t(offsetof(AchievementTask, overlapped)),
                                             uint32_t{0}, uint32_t{0});
  if (failed != 0) {
    PushBackWord(c, task.at<GuestVector>(offsetof(AchievementTask, retry_queue)), task->current_id);
  }
  NextStep(c, task, sym::AchievementTask_IdleState);
}

void AchievementTaskDestructor(GuestContext& c, gp<AchievementTask> task) {
  task->group.task.vtable = c.Address(sym::AchievementTask_vtable);
  // A check or write still running would write into the freed task: it is
  // cancelled first (the call returns once nothing more can be written).
  if (task->overlapped.result == kCallPending) {
    c.Import("XCancelOverlapped", task.address() + uint32_t(offsetof(AchievementTask, overlapped)));
  }
  DestroyVector(c, task.at<GuestVector>(offsetof(AchievementTask, retry_queue)));
  DestroyGroupLists(c, task.at<TaskGroup>());
}

XRT_GUEST_ROUTINE(sym::QueueAchievement, QueueAchievement);
XRT_GUEST_ROUTINE(sym::AchievementTask_AchievementTask, AchievementTaskConstructor);
XRT_GUEST_ROUTINE(sym::AchievementTask_Destructor, AchievementTaskDestructor);
XRT_GUEST_ROUTINE(sym::AchievementTask_DeletingDestructor, DeleteWithBody<AchievementTaskDestructor>);
XRT_GUEST_ROUTINE(sym::AchievementTask_StartState, StartState);
XRT_GUEST_ROUTINE(sym::AchievementTask_IdleState, IdleState);
XRT_GUEST_ROUTINE(sym::AchievementTask_CreatorCheckState, CreatorCheckState);
XRT_GUEST_ROUTINE(sym::AchievementTask_CreatorWaitState, CreatorWaitState);
XRT_GUEST_ROUTINE(sym::AchievementTask_WriteState, WriteState);
XRT_GUEST_ROUTINE(sym::AchievementTask_WriteWaitState, WriteWaitState);

constexpr auto kAchievementTaskTable = TaskGroupTable(sym::AchievementTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::AchievementTask_vtable, FillRoutineTable<kAchievementTaskTable>);

}  // namespace orvane::main_image
