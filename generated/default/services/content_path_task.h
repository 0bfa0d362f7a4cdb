#pragma once
// The content path tasks: a task of the task model that owns one saved-game
// package operation, steps it once a frame, writes its result code into the
// creator's result word and then ends. One class per operation: the size
// query (ContentPathTask), the read (B), the write (C) and the delete (D).

#include "generated/default/engine/task_list.h"
#include "generated/default/services/content_task.h"

namespace orvane::main_image {

struct ContentPathTask {
  Task task;
  be_gp<ContentTask> content;  // 0 when there was no room for it
  be<uint32_t> result_out;     // the creator's result word, 0 = no report wanted
};
XRT_CHECK_OFFSET(ContentPathTask, content, 16);
XRT_CHECK_OFFSET(ContentPathTask, result_out, 20);
XRT_CHECK_SIZE(ContentPathTask, 24);

}  // namespace orvane::main_image
