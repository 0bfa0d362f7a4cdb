#pragma once
// The content tasks of the console services as the save code queues them:
// made with fresh copies of three names (the package's file name, its
// display name and the file's path inside it), which the task releases.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/services/content_path_task.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

// A display name's room in the image (wide characters, terminator
// included).
inline constexpr uint32_t kDisplayNameUnits = 32;

// The length of a zero-terminated wide text of the image, within `room`.
inline uint32_t WideTextLength(uint32_t text, uint32_t room) {
  uint32_t n = 0;
  while (n < room && gp<be<uint16_t>>(text + 2 * n)->get() != 0) ++n;
  return n;
}

// `fill` (file name, display name, path) fills the three empty strings;
// `result` is the operation's result word, the one among `args` that the
// task writes. Without room for the task nothing is queued, and the result
// word says the operation failed: the caller must not read an earlier
// operation's result there (a size query's success) as this one's.
template <typename Fill, typename... A>
void QueueContentTask(GuestContext& c, gp<TaskGroup> owner, CodeSymbol create, uint32_t result, Fill fill,
                      const A&... args) {
  const gp<Task> task = GuestNew<Task>(c, sizeof(ContentPathTask));
  if (!task) {
    if (result) *gp<be<uint32_t>>(result) = kContentCallFailed;
    return;
  }
  StackFrame frame(c.ctx, c.base, 3 * kFrameStringSize);
  const gp<GuestString> file_name = frame.Alloc<GuestString>();
  const gp<GuestString> display_name = frame.Alloc<GuestString>();
  const gp<GuestString> path = frame.Alloc<GuestString>();
  MakeEmpty(file_name);
  MakeEmptyWide(display_name);
  MakeEmpty(path);
  fill(file_name, display_name, path);
  c.Call(create, task, file_name, display_name, path, args...);
  QueueTask(owner, task);
}

}  // namespace orvane::main_image
