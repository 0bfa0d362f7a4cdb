#pragma once
// The achievement task: drains the achievement queue one key per frame,
// checks that the active user made the game's save package on the current
// storage device, and writes the achievement, queueing a failed write again.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/services/system_records.h"

namespace orvane::main_image {

struct XUserAchievement {
  be<uint32_t> user_index;
  be<uint32_t> achievement_id;
};
XRT_CHECK_SIZE(XUserAchievement, 8);

struct AchievementTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> current_id;   // the achievement being written; 0 for none
  GuestVector retry_queue;   // ids whose write failed, oldest first
  ContentData content_data;  // the save package, for the creator check
  XUserAchievement achievement;
  Overlapped overlapped;     // the creator check's or the write's, never both
  be<uint32_t> user_is_creator;
};
XRT_CHECK_OFFSET(AchievementTask, state_routine, 72);
XRT_CHECK_OFFSET(AchievementTask, current_id, 76);
XRT_CHECK_OFFSET(AchievementTask, retry_queue, 80);
XRT_CHECK_OFFSET(AchievementTask, content_data, 104);
XRT_CHECK_OFFSET(AchievementTask, achievement, 412);
XRT_CHECK_OFFSET(AchievementTask, overlapped, 420);
XRT_CHECK_OFFSET(AchievementTask, user_is_creator, 448);
XRT_CHECK_SIZE(AchievementTask, 452);

// The achievement table of the game image: key, then the console's id.
inline constexpr uint32_t kAchievementEntries = 61;
struct AchievementEntry {
  be<uint32_t> key;
  be<uint32_t> id;
};
XRT_CHECK_SIZE(AchievementEntry, 8);

void QueueAchievement(GuestContext& c, uint32_t key);
gp<AchievementTask> AchievementTaskConstructor(GuestContext& c, gp<AchievementTask> task);
void AchievementTaskDestructor(GuestContext& c, gp<AchievementTask> task);

}  // namespace orvane::main_image
