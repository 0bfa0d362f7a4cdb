// The content path tasks: construction of the size query, the read and the
// write, the shared update and the destructors of all four classes.
//
//   Life    ContentPathTask::Create, ContentPathTaskB::Create,
//           ContentPathTaskC::Create, the four destructors and deleting
//           destructors
//   Update  ContentPathTask::Update (every class's update)

#include "generated/default/services/content_path_task.h"

#include "generated/default/crt_calls.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Room for the three by-value strings the operation is built from.
constexpr uint32_t kArgumentCopies = 3 * sizeof(GuestString);

// The task base and the operation built from copies of the creator's
// strings; the creator's strings are released here. Without room for the
// operation there is nothing to set up.
gp<ContentTask> ConstructPathTask(GuestContext& c, gp<ContentPathTask> task, DataSymbol vtable, uint32_t result_out,
                                  gp<GuestString> file_name, gp<GuestString> display_name, gp<GuestString> path) {
  task->result_out = result_out;
  task->task.vtable = c.Address(vtable);
  task->task.state = kTaskRunning;
  task->task.hidden = 0;

  const gp<ContentTask> content = GuestNew<ContentTask>(c, sizeof(ContentTask));
  // Stored even when the allocation gave 0, because the update and the destructor test this field.
  task->content = content;
  if (content) {
    StackFrame frame(c.ctx, c.base, kArgumentCopies);
    const gp<GuestString> name_copy = frame.Alloc<GuestString>(3);
    // The three strings lie side by side in one frame: at 28 bytes each they start at 0, 28 and
    // 56.
    const gp<GuestString> display_copy(name_copy.address() + sizeof(GuestString));
    const gp<GuestString> path_copy(display_copy.address() + sizeof(GuestString));
    // Working on copies keeps the creator's strings intact for FinishConstruction to release. The
    // copies go to ContentTaskConstructor and are not released here.
    MakeEmpty(name_copy);
    AssignString(c, name_copy, file_name);
    MakeEmptyWide(display_copy);
    // The display name is the wide one of the three, so its length is passed in 16-bit units
    // rather than bytes.
    AssignWideUnits(c, display_copy, WideTextOf(display_name), display_name->size);
    MakeEmpty(path_copy);
    AssignString(c, path_copy, path);
    ContentTaskConstructor(c, content, name_copy, display_copy, path_copy);
  }
  return content;
}

// Runs last in each of the three creators, with or without an operation, so the creator's strings
// are used up either way and the caller must not release them again. The pending value is in place
// before the first update can replace it; a result_out of 0 means that no result is reported.
void FinishConstruction(GuestContext& c, gp<ContentPathTask> task, gp<GuestString> file_name,
                        gp<GuestString> display_name, gp<GuestString> path) {
  if (task->result_out) *gp<be<uint32_t>>(task->result_out) = kContentPending;
  ReleaseString(c, file_name);
  ReleaseWideString(c, display_name);
  ReleaseString(c, path);
}

// Shared by the plain and the deleting destructors of the four classes, which differ here only in
// the virtual table they pass. The operation belongs to the task and goes with it, finished or
// not, while the task's own memory is left alone.
void DestroyPathTask(GuestContext& c, gp<ContentPathTask> task, DataSymbol vtable) {
  task->task.vtable = c.Address(vtable);
  // The operation's deleting destructor is the shared pool's.
  if (task->content.address()) c.Call(sym::ContentTask_DeletingDestructor, task->content.address());
  task->task.vtable = c.Address(sym::Task_vtable);
}

// Frees the task only when flags has the kDeleteObject bit, so a task can also be destroyed in
// place. The old address is returned even after the memory was freed and must not be dereferenced
// then.
gp<ContentPathTask> DeletePathTask(GuestContext& c, gp<ContentPathTask> task, DataSymbol vtable, uint32_t flags) {
  DestroyPathTask(c, task, vtable);
  if (flags & kDeleteObject) GuestDelete(c, task.address());
  return task;
}

}  // namespace

// The three creators keep one order: build the operation, set it up for its kind of work, then
// finish. The setup is skipped when there is no operation, which leaves the failure to be reported
// by the first update.
gp<ContentPathTask> CreateSizeQueryTask(GuestContext& c, gp<ContentPathTask> task, gp<GuestString> file_name,
                                        gp<GuestString> display_name, gp<GuestString> path, uint32_t size_out,
                                        uint32_t result_out) {
  const gp<ContentTask> content =
      ConstructPathTask(c, task, sym::ContentPathTask_vtable, result_out, file_name, display_name, path);
  if (content) SetupContentSizeQuery(c, content, size_out);
  FinishConstruction(c, task, file_name, display_name, path);
  return task;
}

// Two addresses report back: result_out is kept by the task and written by its update, while
// bytes_read_out goes to the operation.
gp<ContentPathTask> CreateReadTask(GuestContext& c, gp<ContentPathTask> task, gp<GuestString> file_name,
                                   gp<GuestString> display_name, gp<GuestString> path, uint32_t buffer,
                                   int32_t capacity, uint32_t result_out, uint32_t bytes_read_out) {
  const gp<ContentTask> content =
      ConstructPathTask(c, task, sym::ContentPathTaskB_vtable, result_out, file_name, display_name, path);
  if (content) SetupContentRead(c, content, buffer, capacity, bytes_read_out);
  FinishConstruction(c, task, file_name, display_name, path);
  return task;
}

// Unlike the read, the write takes no address for a byte count, so result_out is the only word
// reported to the creator.
gp<ContentPathTask> CreateWriteTask(GuestContext& c, gp<ContentPathTask> task, gp<GuestString> file_name,
                                    gp<GuestString> display_name, gp<GuestString> path, uint32_t buffer,
                                    int32_t size, uint32_t result_out) {
  const gp<ContentTask> content =
      ConstructPathTask(c, task, sym::ContentPathTaskC_vtable, result_out, file_name, display_name, path);
  if (content) SetupContentWrite(c, content, buffer, size);
  FinishConstruction(c, task, file_name, display_name, path);
  return task;
}

// A task without its operation reports a failed system call at once, so
// that its creator never waits for a result that can't come.
void UpdateContentPathTask(GuestContext& c, gp<ContentPathTask> task) {
  const gp<ContentTask> content = task->content;
  uint32_t result = kContentCallFailed;
  if (content) {
    // The operation is advanced first and tested right after, so one that finishes in this update
    // is reported in the same call.
    UpdateContentTask(c, content);
    if (!ContentTaskIsFinished(c, content)) return;
    result = ContentTaskResult(c, content);
  }
  // The result is written before the task is marked finished, so whoever sees the finished state
  // finds the result already there. The word behind result_out must stay valid until then.
  if (task->result_out) *gp<be<uint32_t>>(task->result_out) = result;
  task->task.state = kTaskFinished;
}

void ContentPathTaskDestructor(GuestContext& c, gp<ContentPathTask> task) {
  DestroyPathTask(c, task, sym::ContentPathTask_vtable);
}
void ContentPathTaskBDestructor(GuestContext& c, gp<ContentPathTask> task) {
  DestroyPathTask(c, task, sym::ContentPathTaskB_vtable);
}
void ContentPathTaskCDestructor(GuestContext& c, gp<ContentPathTask> task) {
  DestroyPathTask(c, task, sym::ContentPathTaskC_vtable);
}
void ContentPathTaskDDestructor(GuestContext& c, gp<ContentPathTask> task) {
  DestroyPathTask(c, task, sym::ContentPathTaskD_vtable);
}

gp<ContentPathTask> DeleteContentPathTask(GuestContext& c, gp<ContentPathTask> task, uint32_t flags) {
  return DeletePathTask(c, task, sym::ContentPathTask_vtable, flags);
}
gp<ContentPathTask> DeleteContentPathTaskB(GuestContext& c, gp<ContentPathTask> task, uint32_t flags) {
  return DeletePathTask(c, task, sym::ContentPathTaskB_vtable, flags);
}
gp<ContentPathTask> DeleteContentPathTaskC(GuestContext& c, gp<ContentPathTask> task, uint32_t flags) {
  return DeletePathTask(c, task, sym::ContentPathTaskC_vtable, flags);
}
gp<ContentPathTask> DeleteContentPathTaskD(GuestContext& c, gp<ContentPathTask> task, uint32_t flags) {
  return DeletePathTask(c, task, sym::ContentPathTaskD_vtable, flags);
}

XRT_GUEST_ROUTINE(sym::ContentPathTask_Create, CreateSizeQueryTask);
XRT_GUEST_ROUTINE(sym::ContentPathTaskB_Create, CreateReadTask);
XRT_GUEST_ROUTINE(sym::ContentPathTaskC_Create, CreateWriteTask);
// One update serves the four classes because the kind of work is fixed when the operation is set
// up; the update only drives it and passes on its result.
XRT_GUEST_ROUTINE(sym::ContentPathTask_Update, UpdateContentPathTask);
XRT_GUEST_ROUTINE(sym::ContentPathTaskB_Update, UpdateContentPathTask);
XRT_GUEST_ROUTINE(sym::ContentPathTaskC_Update, UpdateContentPathTask);
XRT_GUEST_ROUTINE(sym::ContentPathTaskD_Update, UpdateContentPathTask);
XRT_GUEST_ROUTINE(sym::ContentPathTask_Destructor, ContentPathTaskDestructor);
XRT_GUEST_ROUTINE(sym::ContentPathTaskB_Destructor, ContentPathTaskBDestructor);
XRT_GUEST_ROUTINE(sym::ContentPathTaskC_Destructor, ContentPathTaskCDestructor);
XRT_GUEST_ROUTINE(sym::ContentPathTaskD_Destructor, ContentPathTaskDDestructor);
XRT_GUEST_ROUTINE(sym::ContentPathTask_DeletingDestructor, DeleteContentPathTask);
XRT_GUEST_ROUTINE(sym::ContentPathTaskB_DeletingDestructor, DeleteContentPathTaskB);
XRT_GUEST_ROUTINE(sym::ContentPathTaskC_DeletingDestructor, DeleteContentPathTaskC);
XRT_GUEST_ROUTINE(sym::ContentPathTaskD_DeletingDestructor, DeleteContentPathTaskD);

}  // namespace orvane::main_image
