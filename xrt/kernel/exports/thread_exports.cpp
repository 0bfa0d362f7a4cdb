// Threads, thread-local slots, delays, exceptions and bug checks.

#include <thread>

#include "xrt/kernel/dispatcher.h"
#include "xrt/kernel/exceptions.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/status.h"

namespace xrt::kernel::exports {

// Serves guest calls on threads, thread-local slots, delays and fatal errors by turning guest
// arguments into operations on kernel objects. A typical handler reads its arguments with Arg,
// finds the thread by handle, by guest object or as the current one, acts on it and passes the
// result to Return. Creation runs through CreateThread, which sits outside the unnamed namespace
// because the system library's thread call shares it. The handlers become reachable by name once
// RegisterThreadExports has handed their table to RegisterAll.
uint32_t CreateThread(const system::XThread::Options& options, uint32_t* out_handle,
                      uint32_t* out_thread_id) {
  system::KernelState& kernel = Kernel();
  object_ref<system::XThread> thread = MakeObject<system::XThread>(&kernel, options);
  const uint32_t status = thread->Create();
  // A failed Create leaves both outputs untouched and adds no handle.
  if (status != kStatusSuccess) return status;
  // The id is stored before the handle exists, so callers go by the returned status, not by a
  // nonzero id.
  if (out_thread_id) *out_thread_id = thread->thread_id();
  return kernel.object_table().AddHandle(thread.get(), out_handle);
}

namespace {

// The process type of a title's threads (the system's own would be 2).
constexpr uint32_t kTitleProcess = 1;

// ExCreateThread(handle out, stack size, thread id out, startup routine,
// start routine, start context, creation flags)
void ExCreateThread(PPCContext& ctx, uint8_t* base) {
  // Arguments 0 and 2 are output addresses, so the options come from 1 and 3 to 6.
  system::XThread::Options options;
  options.stack_size = Arg(ctx, base, 1);
  options.startup_routine = Arg(ctx, base, 3);
  options.start_address = Arg(ctx, base, 4);
  options.start_context = Arg(ctx, base, 5);
  options.creation_flags = Arg(ctx, base, 6);
  uint32_t handle = 0, thread_id = 0;
  const uint32_t status = CreateThread(options, &handle, &thread_id);
  // Guest memory is written only after full success; on failure the guest's output variables keep
  // their old contents.
  if (status == kStatusSuccess) {
    StoreIf<uint32_t>(base, Arg(ctx, base, 0), handle);
    StoreIf<uint32_t>(base, Arg(ctx, base, 2), thread_id);
  }
  Return(ctx, status);
}

// ExTerminateThread(exit code)
void ExTerminateThread(PPCContext& ctx, uint8_t* base) {
  system::XThread::ExitCurrentThread(Arg(ctx, base, 0));
}

// NtResumeThread(handle, previous suspend count out)
void NtResumeThread(PPCContext& ctx, uint8_t* base) {
  object_ref<system::XThread> thread =
      Kernel().object_table().LookupObject<system::XThread>(Arg(ctx, base, 0));
  if (!thread) return Return(ctx, kStatusInvalidHandle);
  uint32_t previous = 0;
  const uint32_t status = thread->Resume(&previous);
  // The count is stored whatever status Resume gave; it is 0 if Resume did not set it.
  StoreIf<uint32_t>(base, Arg(ctx, base, 1), previous);
  Return(ctx, status);
}

// KeSetAffinityThread(thread object, affinity, previous affinity out)
void KeSetAffinityThread(PPCContext& ctx, uint8_t* base) {
  // The argument is the address of a guest thread object, not a handle, so the object table is not
  // consulted.
  object_ref<system::XThread> thread = Kernel().FindThreadByGuestObject(Arg(ctx, base, 0));
  if (!thread) return Return(ctx, kStatusInvalidHandle);
  const uint32_t affinity = Arg(ctx, base, 1);
  // SetAffinity runs while the arguments are evaluated, so the new mask applies whatever output
  // address was passed.
  StoreIf<uint32_t>(base, Arg(ctx, base, 2), thread->SetAffinity(affinity));
  Return(ctx, kStatusSuccess);
}

// KeSetBasePriorityThread(thread object, priority) -> the priority before
void KeSetBasePriorityThread(PPCContext& ctx, uint8_t* base) {
  object_ref<system::XThread> thread = Kernel().FindThreadByGuestObject(Arg(ctx, base, 0));
  // The result here is a priority and not a status, so an unknown thread object gives 0.
  if (!thread) return Return(ctx, 0);
  // Priorities are signed: an argument of 0xFFFFFFFE sets -2, and a previous -2 goes back as the
  // same bits.
  const int32_t previous = thread->SetPriority(static_cast<int32_t>(Arg(ctx, base, 1)));
  Return(ctx, static_cast<uint32_t>(previous));
}

// KeGetCurrentProcessType() -> the process type
void KeGetCurrentProcessType(PPCContext& ctx, uint8_t*) { Return(ctx, kTitleProcess); }

// KeTlsAlloc() -> a slot, or 0xFFFFFFFF when all are taken
void KeTlsAlloc(PPCContext& ctx, uint8_t*) { Return(ctx, Kernel().AllocateTlsSlot()); }

// KeTlsFree(slot) -> BOOL
void KeTlsFree(PPCContext& ctx, uint8_t* base) {
  Return(ctx, Kernel().FreeTlsSlot(Arg(ctx, base, 0)) ? 1 : 0);
}

// KeTlsGetValue(slot) -> the calling thread's value, 0 when there is none
void KeTlsGetValue(PPCContext& ctx, uint8_t* base) {
  uint32_t value = 0;
  // A caller without a current XThread reads 0, as value is never touched.
  if (system::XThread* thread = system::XThread::GetCurrentThread()) {
    thread->GetTlsValue(Arg(ctx, base, 0), &value);
  }
  Return(ctx, value);
}

// KeTlsSetValue(slot, value) -> BOOL
void KeTlsSetValue(PPCContext& ctx, uint8_t* base) {
  system::XThread* thread = system::XThread::GetCurrentThread();
  Return(ctx, thread && thread->SetTlsValue(Arg(ctx, base, 0), Arg(ctx, base, 1)) ? 1 : 0);
}

// KeDelayExecutionThread(processor mode, alertable, interval)
void KeDelayExecutionThread(PPCContext& ctx, uint8_t* base) {
  // Only the low byte counts: 0x100 is not alertable, 0x101 is.
  const bool alertable = (Arg(ctx, base, 1) & 0xFF) != 0;
  const std::optional<int64_t> interval = ReadTimeout(base, Arg(ctx, base, 2));
  // An absent interval differs from a zero one: zero just yields and skips the alertable wait,
  // while an absent one goes on to Wait without a time-out.
  if (interval && *interval == 0) {
    std::this_thread::yield();
    return Return(ctx, kStatusSuccess);
  }
  const uint32_t status = Dispatcher::Wait({}, WaitType::kAny, alertable, OrNull(interval));
  // With no objects to wait for, running out of time is the normal end of a delay, so it is
  // reported as success; any other status reaches the guest unchanged.
  Return(ctx, status == kStatusTimeout ? kStatusSuccess : status);
}

// RtlRaiseException(exception record)
void RtlRaiseException(PPCContext& ctx, uint8_t* base) { RaiseException(base, Arg(ctx, base, 0)); }

// KeBugCheck(code)
void KeBugCheck(PPCContext& ctx, uint8_t* base) { BugCheck(Arg(ctx, base, 0), {}); }

// KeBugCheckEx(code, four parameters)
void KeBugCheckEx(PPCContext& ctx, uint8_t* base) {
  const uint32_t parameters[] = {Arg(ctx, base, 1), Arg(ctx, base, 2), Arg(ctx, base, 3),
                                 Arg(ctx, base, 4)};
  BugCheck(Arg(ctx, base, 0), parameters);
}

const Export kThreadExports[] = {
    {"ExCreateThread", &ExCreateThread},
    {"ExTerminateThread", &ExTerminateThread},
    {"NtResumeThread", &NtResumeThread},
    {"KeSetAffinityThread", &KeSetAffinityThread},
    {"KeSetBasePriorityThread", &KeSetBasePriorityThread},
    {"KeGetCurrentProcessType", &KeGetCurrentProcessType},
    {"KeTlsAlloc", &KeTlsAlloc},
    {"KeTlsFree", &KeTlsFree},
    {"KeTlsGetValue", &KeTlsGetValue},
    {"KeTlsSetValue", &KeTlsSetValue},
    {"KeDelayExecutionThread", &KeDelayExecutionThread},
    {"RtlRaiseException", &RtlRaiseException},
    {"KeBugCheck", &KeBugCheck},
    {"KeBugCheckEx", &KeBugCheckEx},
};

}  // namespace

void RegisterThreadExports() { RegisterAll(kThreadExports); }

}  // namespace xrt::kernel::exports
