/*
 * Translates Win32-style calls made by guest code into kernel imports, converting arguments on the
 * way in and NTSTATUS results on the way out. Calls that yield a handle, an old value or a
 * time-out use a StackFrame in guest memory for them, because the kernel takes guest addresses;
 * the frame must live until the result has been read. Status codes become handles, TRUE/FALSE or
 * -1, except in the waits, which hand the kernel's status straight back. No state is kept between
 * calls here, and the table at the end binds each handler to the symbol guest code calls.
 */
#include "generated/module/system/system_library.h"

#include <algorithm>

#include "generated/module/module_image.h"
#include "xrt/kernel/clock.h"

namespace orvane::module {
namespace {

// A notification event stays signalled until it is reset; a synchronization event releases one
// waiter and then resets itself.
constexpr uint32_t kNotificationEvent = 0;
constexpr uint32_t kSynchronizationEvent = 1;
constexpr uint32_t kUserMode = 1;
// The kernel's wait type runs opposite to the library's flag: wait-all is 0 here, while callers
// ask for it with a nonzero wait_all.
constexpr uint32_t kWaitAll = 0;
constexpr uint32_t kWaitAny = 1;
// Sizes the argument array of ExceptionRecord as well as the copy loop, so changing it also
// changes the checked record size.
constexpr uint32_t kMaximumExceptionArguments = 15;
// 100-ns units per millisecond, for relative time-outs.
constexpr int64_t kUnitsPerMillisecond = 10'000;

// An NTSTATUS is an error or warning when its top bit is set, so the signed test accepts
// informative codes: 0x102 (time-out) passes, 0xC0000008 (invalid handle) does not.
bool Succeeded(uint32_t status) { return static_cast<int32_t>(status) >= 0; }

// A relative time-out in `frame`, or 0 (none) for kInfinite.
uint32_t Timeout(StackFrame& frame, uint32_t milliseconds) {
  // A null time-out pointer means waiting forever. A time-out of 0 ms must not take this path: it
  // gets a pointer to the value 0, which makes the wait a poll.
  if (milliseconds == kInfinite) return 0;
  // Negative values are relative to now, positive ones absolute dates. 16 ms becomes -160,000;
  // widening to 64 bits before multiplying keeps large time-outs from overflowing.
  gp<be<int64_t>> timeout = frame.Alloc<be<int64_t>>();
  *timeout = -static_cast<int64_t>(milliseconds) * kUnitsPerMillisecond;
  // The address points into the caller's frame, so that frame has to outlive the wait call.
  return timeout.address();
}

// The security attributes and the name are ignored, so events made here are unnamed.
uint32_t CreateEventRoutine(GuestContext& c, uint32_t, uint32_t manual_reset,
                            uint32_t initial_state, uint32_t) {
  StackFrame frame(c.ctx, c.base, 8);
  gp<be<uint32_t>> handle = frame.Alloc<be<uint32_t>>();
  const uint32_t status =
      c.Import<uint32_t>("NtCreateEvent", handle, 0u,
                         manual_reset ? kNotificationEvent : kSynchronizationEvent,
                         initial_state ? 1u : 0u);
  // The handle slot is read only after success; on failure the caller gets 0, not an error code.
  return Succeeded(status) ? handle->get() : 0;
}

uint32_t SetEventRoutine(GuestContext& c, uint32_t handle) {
  // The 0 is the optional pointer for the event's previous state, which is not wanted.
  return Succeeded(c.Import<uint32_t>("NtSetEvent", handle, 0u)) ? 1 : 0;
}

uint32_t ResetEventRoutine(GuestContext& c, uint32_t handle) {
  return Succeeded(c.Import<uint32_t>("NtClearEvent", handle)) ? 1 : 0;
}

// WaitForSingleObjectEx(handle, milliseconds, alertable): an alertable
// wait ends early with WAIT_IO_COMPLETION (0xC0) once queued calls ran.
uint32_t WaitForSingleObjectExRoutine(GuestContext& c, uint32_t handle, uint32_t milliseconds,
                                      uint32_t alertable) {
  StackFrame frame(c.ctx, c.base, 8);
  return c.Import<uint32_t>("NtWaitForSingleObjectEx", handle, kUserMode, alertable ? 1u : 0u,
                            Timeout(frame, milliseconds));
}

uint32_t WaitForSingleObjectRoutine(GuestContext& c, uint32_t handle, uint32_t milliseconds) {
  // Goes through the symbol with alertable 0, so queued calls do not end this wait and the
  // time-out conversion stays in one place.
  return c.Call<uint32_t>(sym::WaitForSingleObjectEx, handle, milliseconds, 0u);
}

uint32_t WaitForMultipleObjectsRoutine(GuestContext& c, uint32_t count, uint32_t handles,
                                       uint32_t wait_all, uint32_t milliseconds) {
  StackFrame frame(c.ctx, c.base, 8);
  // The 0 after the processor mode makes the wait non-alertable. The handles stay in the caller's
  // guest array, which is passed on by address.
  return c.Import<uint32_t>("NtWaitForMultipleObjectsEx", count, handles,
                            wait_all ? kWaitAll : kWaitAny, kUserMode, 0u,
                            Timeout(frame, milliseconds));
}

// CreateThread(attributes, stack size, start routine, parameter, flags,
// thread id out) -> handle or 0.
uint32_t CreateThreadRoutine(GuestContext& c, uint32_t, uint32_t stack_size, uint32_t start,
                             uint32_t parameter, uint32_t flags, uint32_t thread_id_out) {
  StackFrame frame(c.ctx, c.base, 8);
  gp<be<uint32_t>> handle = frame.Alloc<be<uint32_t>>();
  // The kernel's argument order differs from the library's: the thread id pointer comes before the
  // start routine, and the creation flags go last, passed on unchanged.
  const uint32_t status = c.Import<uint32_t>("ExCreateThread", handle, stack_size, thread_id_out,
                                             0u, start, parameter, flags);
  return Succeeded(status) ? handle->get() : 0;
}

// XSetThreadProcessor(handle, hardware thread) -> the hardware thread before,
// or -1 when the handle is not a thread's.
uint32_t SetThreadProcessorRoutine(GuestContext& c, uint32_t handle, uint32_t processor) {
  StackFrame frame(c.ctx, c.base, 8);
  gp<be<uint32_t>> object = frame.Alloc<be<uint32_t>>();
  // The 8-byte frame holds two words: the object pointer at 0 and the previous affinity mask at 4.
  gp<be<uint32_t>> previous = object.at<be<uint32_t>>(4);
  if (!Succeeded(c.Import<uint32_t>("ObReferenceObjectByHandle", handle, 0u, object))) {
    // Same bit pattern as the -1 of the library's interface; no time-out is meant.
    return kInfinite;
  }
  // The kernel wants a mask, not an index: hardware thread 2 becomes 1 << 2 = 4. Masking with 31
  // keeps the shift count in range.
  c.Import("KeSetAffinityThread", object->get(), 1u << (processor & 31), previous);
  // Balances the reference taken above; without it the thread object could never be freed.
  c.Import("ObDereferenceObject", object->get());
  const uint32_t affinity = previous->get();
  // Turns the old mask back into an index by its lowest set bit, so 4 gives 2. The zero test is
  // needed because __builtin_ctz is undefined for 0.
  return affinity ? static_cast<uint32_t>(__builtin_ctz(affinity)) : 0;
}

// SetThreadPriority(handle, priority) -> TRUE, or FALSE when the handle is
// not a thread's.
uint32_t SetThreadPriorityRoutine(GuestContext& c, uint32_t handle, uint32_t priority) {
  StackFrame frame(c.ctx, c.base, 8);
  gp<be<uint32_t>> object = frame.Alloc<be<uint32_t>>();
  if (!Succeeded(c.Import<uint32_t>("ObReferenceObjectByHandle", handle, 0u, object))) return 0;
  // The priority call's own result is dropped, so a return of 1 says that the handle resolved to
  // an object.
  c.Import("KeSetBasePriorityThread", object->get(), priority);
  c.Import("ObDereferenceObject", object->get());
  return 1;
}

// ResumeThread(handle) -> the suspend count before, or -1.
uint32_t ResumeThreadRoutine(GuestContext& c, uint32_t handle) {
  StackFrame frame(c.ctx, c.base, 8);
  gp<be<uint32_t>> count = frame.Alloc<be<uint32_t>>();
  if (!Succeeded(c.Import<uint32_t>("NtResumeThread", handle, count))) return kInfinite;
  return count->get();
}

void ExitThreadRoutine(GuestContext& c, uint32_t exit_code) {
  // Ends the calling thread, so guest code after this call does not run.
  c.Import("ExTerminateThread", exit_code);
}

uint32_t CloseHandleRoutine(GuestContext& c, uint32_t handle) {
  return Succeeded(c.Import<uint32_t>("NtClose", handle)) ? 1 : 0;
}

// The result is 32 bits wide, so a millisecond count wraps after about 49.7 days; compare two
// ticks by unsigned subtraction.
uint32_t GetTickCountRoutine(GuestContext&) { return xrt::kernel::TickCountMilliseconds(); }

// The exception record the kernel reads: code, flags, chained record,
// address, argument count, arguments.
struct ExceptionRecord {
  be<uint32_t> code;
  be<uint32_t> flags;
  be<uint32_t> record;
  be<uint32_t> address;
  be<uint32_t> count;
  // Starts at 20, after five 4-byte words; fifteen more words bring the record to 20 + 60 = 80
  // bytes.
  be<uint32_t> arguments[kMaximumExceptionArguments];
};
XRT_CHECK_OFFSET(ExceptionRecord, address, 12);
XRT_CHECK_OFFSET(ExceptionRecord, arguments, 20);
XRT_CHECK_SIZE(ExceptionRecord, 80);

// RaiseException(code, flags, argument count, arguments); returns when the
// exception is continued.
void RaiseExceptionRoutine(GuestContext& c, uint32_t code, uint32_t flags, uint32_t count,
                           gp<be<uint32_t>> arguments) {
  StackFrame frame(c.ctx, c.base, sizeof(ExceptionRecord));
  gp<ExceptionRecord> record = frame.Alloc<ExceptionRecord>();
  record->code = code;
  record->flags = flags;
  // Reports the guest address of the RaiseException routine itself, not that of its caller.
  record->address = c.Address(sym::RaiseException);
  // The record holds at most its fifteen arguments.
  const uint32_t kept = arguments ? std::min(count, kMaximumExceptionArguments) : 0;
  // A null argument pointer gives 0 whatever the caller's count says; a count of 20 with a valid
  // pointer is stored as 15, matching what the loop copies.
  record->count = kept;
  for (uint32_t i = 0; i < kept; ++i) record->arguments[i] = arguments[i].get();
  c.Import("RtlRaiseException", record);
}

uint32_t PhysicalAllocRoutine(GuestContext& c, uint32_t size, uint32_t highest, uint32_t alignment,
                              uint32_t protect) {
  // Reorders the arguments for the kernel: flags 0, size, protection, lowest address 0, highest
  // address, alignment.
  return c.Import<uint32_t>("MmAllocatePhysicalMemoryEx", 0u, size, protect, 0u, highest,
                            alignment);
}

void PhysicalFreeRoutine(GuestContext& c, uint32_t address) {
  c.Import("MmFreePhysicalMemory", 0u, address);
}

}  // namespace

// Handler and symbol names need not match, as with XSetThreadProcessor and XPhysicalAlloc.
// WaitForSingleObject depends on the WaitForSingleObjectEx symbol, since it calls through it.
XRT_GUEST_ROUTINE(sym::CreateEvent, CreateEventRoutine);
XRT_GUEST_ROUTINE(sym::SetEvent, SetEventRoutine);
XRT_GUEST_ROUTINE(sym::ResetEvent, ResetEventRoutine);
XRT_GUEST_ROUTINE(sym::WaitForSingleObject, WaitForSingleObjectRoutine);
XRT_GUEST_ROUTINE(sym::WaitForSingleObjectEx, WaitForSingleObjectExRoutine);
XRT_GUEST_ROUTINE(sym::WaitForMultipleObjects, WaitForMultipleObjectsRoutine);
XRT_GUEST_ROUTINE(sym::CreateThread, CreateThreadRoutine);
XRT_GUEST_ROUTINE(sym::XSetThreadProcessor, SetThreadProcessorRoutine);
XRT_GUEST_ROUTINE(sym::SetThreadPriority, SetThreadPriorityRoutine);
XRT_GUEST_ROUTINE(sym::ResumeThread, ResumeThreadRoutine);
XRT_GUEST_ROUTINE(sym::ExitThread, ExitThreadRoutine);
XRT_GUEST_ROUTINE(sym::CloseHandle, CloseHandleRoutine);
XRT_GUEST_ROUTINE(sym::GetTickCount, GetTickCountRoutine);
XRT_GUEST_ROUTINE(sym::RaiseException, RaiseExceptionRoutine);
XRT_GUEST_ROUTINE(sym::XPhysicalAlloc, PhysicalAllocRoutine);
XRT_GUEST_ROUTINE(sym::XPhysicalFree, PhysicalFreeRoutine);

}  // namespace orvane::module
