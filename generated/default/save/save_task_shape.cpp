// What the save tasks share: construction, the package's names, the
// device slot, the content tasks on the container, the end and the
// teardown.

#include <cstring>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/save/content_tasks.h"
#include "generated/default/save/save_tasks.h"

namespace orvane::main_image {
namespace {

// The three names of a content task on the container: the package's file
// name, its display name and the file's path, which is the file name again.
auto CopiedNames(GuestContext& c, gp<GuestString> file_name, gp<GuestString> display_name) {
  // The returned callable holds the context by reference and the two names as guest pointers, so
  // it must run while both still exist.
  return [&c, file_name, display_name](gp<GuestString> file, gp<GuestString> display, gp<GuestString> path) {
    AssignString(c, file, file_name);
    AssignWideUnits(c, display, WideTextOf(display_name), display_name->size);
    AssignString(c, path, file_name);
  };
}

}  // namespace

// The task's own vtable goes in after the group's construction, so it is the one that stays. The
// name strings are left to the caller, which makes them empty before BuildSaveTaskNames fills
// them.
void ConstructSaveTask(GuestContext& c, gp<TaskGroup> task, DataSymbol vtable) {
  ConstructTaskGroup(c, task);
  task->task.vtable = c.Address(vtable);
}

// The head replaces whatever the file name held and the tail is appended to it, so a second call
// rebuilds the name instead of lengthening it.
void BuildSaveTaskNames(GuestContext& c, gp<GuestString> file_name, gp<GuestString> display_name,
                        SaveTaskTexts texts) {
  AssignText(c, file_name, c.Address(texts.file_head));
  const uint32_t tail = c.Address(texts.file_tail);
  c.Call(sym::std_string_append_chars, file_name, tail,
         uint32_t(std::strlen(reinterpret_cast<const char*>(HostOf(tail)))));
  const uint32_t display = c.Address(texts.display);
  AssignWideUnits(c, display_name, display, WideTextLength(display, kDisplayNameUnits));
}

// The choice is made on the shared storage device object and lasts beyond this call, until
// DestroySaveTask selects slot 0 again.
void SelectSaveDataSlot(GuestContext& c) { SelectStorageSlot(StorageDeviceObject(c), 1, true); }

// A task's own buffers must be released before this call, as the list load does with its file
// buffer. The task's memory itself is not freed here.
void DestroySaveTask(GuestContext& c, gp<TaskGroup> task, gp<GuestString> file_name, gp<GuestString> display_name) {
  SelectStorageSlot(StorageDeviceObject(c), 0, false);
  ReleaseWideString(c, display_name);
  ReleaseString(c, file_name);
  DestroyGroupLists(c, task);
  task->task.vtable = c.Address(sym::Task_vtable);
}

void QueueContainerWrite(GuestContext& c, gp<TaskGroup> task, gp<GuestString> file_name, gp<GuestString> display_name,
                         uint32_t result) {
  // The data address and size are taken now, at queueing, so a container put in its place later
  // does not reach this write.
  const gp<SaveContainer> container = TheSaveContainer(c);
  QueueContentTask(c, task, sym::ContentPathTaskC_Create, result, CopiedNames(c, file_name, display_name),
                   container->data.get(), container->data_size.get(), result);
}

void QueueContainerSizeQuery(GuestContext& c, gp<TaskGroup> task, gp<GuestString> file_name,
                             gp<GuestString> display_name, uint32_t size, uint32_t result) {
  QueueContentTask(c, task, sym::ContentPathTask_Create, result, CopiedNames(c, file_name, display_name), size,
                   result);
}

// The buffer must outlive the queued read. The list load sizes it from the earlier size query and
// frees it only in its destructor.
void QueueContainerRead(GuestContext& c, gp<TaskGroup> task, gp<GuestString> file_name, gp<GuestString> display_name,
                        uint32_t buffer, uint32_t capacity, uint32_t result) {
  QueueContentTask(c, task, sym::ContentPathTaskB_Create, result, CopiedNames(c, file_name, display_name), buffer,
                   capacity, result, uint32_t{0});
}

}  // namespace orvane::main_image
