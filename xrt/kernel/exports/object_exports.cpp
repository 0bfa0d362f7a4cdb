// Events, waits and handles.

#include <vector>

#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/status.h"
#include "xrt/kernel/xevent.h"
#include "xrt/kernel/xthread.h"

namespace xrt::kernel::exports {

uint32_t CreateEvent(bool manual_reset, bool initial_state, uint32_t* out_handle) {
  object_ref<XEvent> event = MakeObject<XEvent>(manual_reset, initial_state);
  // The local reference ends on return; from then on the event depends on what the handle table
  // holds.
  return Kernel().object_table().AddHandle(event.get(), out_handle);
}

uint32_t WaitForHandles(std::span<const uint32_t> handles, WaitType wait_type, bool alertable,
                        const int64_t* timeout) {
  // Checked before the table is touched, since host callers can come here without the checks of
  // the exports below.
  if (handles.empty() || handles.size() > kMaximumWaitObjects) return kStatusInvalidParameter;
  ObjectTable& table = Kernel().object_table();
  // The references keep every object alive while the wait runs, whatever
  // another thread closes meanwhile.
  std::vector<object_ref<system::XObject>> refs;
  // Borrowed pointers in the order of the handles: objects[i] belongs to handles[i], and a handle
  // given twice appears twice. They are valid only as long as refs holds its references.
  std::vector<system::XObject*> objects;
  refs.reserve(handles.size());
  objects.reserve(handles.size());
  for (uint32_t handle : handles) {
    refs.push_back(table.LookupObject(handle));
    // One bad handle fails the whole call before any waiting starts, and the references gathered
    // so far are released with the vector.
    if (!refs.back()) return kStatusInvalidHandle;
    objects.push_back(refs.back().get());
  }
  return system::XObject::WaitMultiple(objects, wait_type, 0, 0, alertable, timeout);
}

namespace {

// The console's event types.
constexpr uint32_t kNotificationEvent = 0;     // manual reset
constexpr uint32_t kSynchronizationEvent = 1;  // auto reset

// Waits of NtWaitForMultipleObjectsEx.
constexpr uint32_t kWaitAll = 0;
constexpr uint32_t kWaitAny = 1;

constexpr uint32_t kDuplicateCloseSource = 1;

// NtCreateEvent(handle out, object attributes, event type, initial state)
void NtCreateEvent(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle_out = Arg(ctx, base, 0);
  const uint32_t type = Arg(ctx, base, 2);
  // Only the low byte of the argument counts: 0x01 means signaled, while 0x100 means not signaled.
  const bool initial_state = (Arg(ctx, base, 3) & 0xFF) != 0;
  if (!handle_out || (type != kNotificationEvent && type != kSynchronizationEvent)) {
    return Return(ctx, kStatusInvalidParameter);
  }
  uint32_t handle = 0;
  const uint32_t status = CreateEvent(type == kNotificationEvent, initial_state, &handle);
  // On failure the guest's handle variable keeps its old value.
  if (status == kStatusSuccess) StoreBE<uint32_t>(base, handle_out, handle);
  Return(ctx, status);
}

// NtSetEvent(handle, previous state out)
void NtSetEvent(PPCContext& ctx, uint8_t* base) {
  object_ref<XEvent> event = Kernel().object_table().LookupObject<XEvent>(Arg(ctx, base, 0));
  if (!event) return Return(ctx, kStatusInvalidHandle);
  const int32_t previous = event->Set();
  StoreIf<int32_t>(base, Arg(ctx, base, 1), previous);
  Return(ctx, kStatusSuccess);
}

// NtClearEvent(handle)
void NtClearEvent(PPCContext& ctx, uint8_t* base) {
  object_ref<XEvent> event = Kernel().object_table().LookupObject<XEvent>(Arg(ctx, base, 0));
  if (!event) return Return(ctx, kStatusInvalidHandle);
  event->Reset();
  Return(ctx, kStatusSuccess);
}

// NtWaitForSingleObjectEx(handle, wait mode, alertable, time-out)
void NtWaitForSingleObjectEx(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle = Arg(ctx, base, 0);
  const bool alertable = (Arg(ctx, base, 2) & 0xFF) != 0;
  // The optional stays in a local because the wait takes its time-out by pointer, which has to
  // remain valid until the wait ends.
  const std::optional<int64_t> timeout = ReadTimeout(base, Arg(ctx, base, 3));
  // A single wait is a wait for any of a list of one, so both services share the lookup and its
  // error results. The wait mode, argument 1, is not read.
  Return(ctx, WaitForHandles({&handle, 1}, WaitType::kAny, alertable, OrNull(timeout)));
}

// NtWaitForMultipleObjectsEx(count, handles, wait type, wait mode, alertable, time-out)
void NtWaitForMultipleObjectsEx(PPCContext& ctx, uint8_t* base) {
  const uint32_t count = Arg(ctx, base, 0);
  const uint32_t handles_address = Arg(ctx, base, 1);
  const uint32_t wait_type = Arg(ctx, base, 2);
  const bool alertable = (Arg(ctx, base, 4) & 0xFF) != 0;
  const std::optional<int64_t> timeout = ReadTimeout(base, Arg(ctx, base, 5));
  // The count is limited here as well as in WaitForHandles, because it sizes the vector below and
  // drives the reads from guest memory; a count of 0xFFFFFFFF must not get that far.
  if (!handles_address || count == 0 || count > kMaximumWaitObjects ||
      (wait_type != kWaitAll && wait_type != kWaitAny)) {
    return Return(ctx, kStatusInvalidParameter);
  }
  std::vector<uint32_t> handles(count);
  // The guest's array is big-endian, four bytes a handle, so handle 2 is read at offset 8. Working
  // on a copy means later guest writes to the array don't change a running wait.
  for (uint32_t i = 0; i < count; ++i) handles[i] = LoadBE<uint32_t>(base, handles_address + i * 4);
  // The check above leaves only 0 and 1, so anything but kWaitAll is kWaitAny here.
  Return(ctx, WaitForHandles(handles, wait_type == kWaitAll ? WaitType::kAll : WaitType::kAny,
                             alertable, OrNull(timeout)));
}

// NtClose(handle)
void NtClose(PPCContext& ctx, uint8_t* base) {
  Return(ctx, Kernel().object_table().RemoveHandle(Arg(ctx, base, 0)));
}

// NtDuplicateObject(handle, new handle out, options)
void NtDuplicateObject(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle = Arg(ctx, base, 0);
  const uint32_t new_handle_out = Arg(ctx, base, 1);
  ObjectTable& table = Kernel().object_table();
  uint32_t new_handle = 0;
  const uint32_t status = table.DuplicateHandle(handle, &new_handle);
  if (status != kStatusSuccess) return Return(ctx, status);
  StoreIf<uint32_t>(base, new_handle_out, new_handle);
  // The source is closed only after the duplicate exists, so a failed duplication leaves the
  // caller's handle usable. The option is tested as a bit: 3 closes the source too, 2 does not.
  if (Arg(ctx, base, 2) & kDuplicateCloseSource) table.RemoveHandle(handle);
  Return(ctx, kStatusSuccess);
}

// ObReferenceObjectByHandle(handle, object type, object out). Guest code
// reaches kernel objects by pointer only for threads (their priority and
// processor); the pointer is the thread's guest object, and it carries a
// reference that ObDereferenceObject gives back.
void ObReferenceObjectByHandle(PPCContext& ctx, uint8_t* base) {
  const uint32_t object_out = Arg(ctx, base, 2);
  object_ref<system::XObject> object;
  // The guest's object type, argument 1, is not read; no type is asked for here, and the test
  // below accepts threads alone.
  const uint32_t status =
      Kernel().object_table().ReferenceObjectByHandle(Arg(ctx, base, 0), nullptr, &object);
  if (status != kStatusSuccess) return Return(ctx, status);
  // This must come before the cast, which does no checking of its own, and before the guest
  // reference, so that a rejected object gains none.
  if (object->type() != ObjectType::kThread) return Return(ctx, kStatusObjectTypeMismatch);
  auto* thread = static_cast<system::XThread*>(object.get());
  // The local reference ends with this call, so the guest's pointer needs a reference of its own,
  // taken before the pointer is handed out.
  thread->AddGuestReference();
  StoreIf<uint32_t>(base, object_out, thread->guest_object());
  Return(ctx, kStatusSuccess);
}

// ObDereferenceObject(object)
void ObDereferenceObject(PPCContext& ctx, uint8_t* base) {
  // A pointer that matches no thread is ignored, and the guest gets no status either way. The
  // local reference keeps the thread alive until DropGuestReference has returned.
  if (object_ref<system::XThread> thread = Kernel().FindThreadByGuestObject(Arg(ctx, base, 0))) {
    thread->DropGuestReference();
  }
}

// CreateEvent and WaitForHandles are absent because they are host functions with ordinary
// parameters; the handlers listed here unpack the guest's registers for them.
const Export kObjectExports[] = {
    {"NtCreateEvent", &NtCreateEvent},
    {"NtSetEvent", &NtSetEvent},
    {"NtClearEvent", &NtClearEvent},
    {"NtWaitForSingleObjectEx", &NtWaitForSingleObjectEx},
    {"NtWaitForMultipleObjectsEx", &NtWaitForMultipleObjectsEx},
    {"NtClose", &NtClose},
    {"NtDuplicateObject", &NtDuplicateObject},
    {"ObReferenceObjectByHandle", &ObReferenceObjectByHandle},
    {"ObDereferenceObject", &ObDereferenceObject},
};

}  // namespace

void RegisterObjectExports() { RegisterAll(kObjectExports); }

}  // namespace xrt::kernel::exports
