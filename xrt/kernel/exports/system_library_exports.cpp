// The system library's calls for events, waits, threads and time, built on
// the kernel's services: BOOL and handle results, waits in milliseconds, and
// a last error for each failure.

#include <thread>

#include "xrt/kernel/clock.h"
#include "xrt/kernel/dispatcher.h"
#include "xrt/kernel/dos_error.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/exports/last_error.h"
#include "xrt/kernel/status.h"
#include "xrt/kernel/time_fields.h"
#include "xrt/kernel/xevent.h"

namespace xrt::kernel::exports {
namespace {

// The 100-ns relative time-out of a millisecond count; none for INFINITE.
std::optional<int64_t> MillisecondTimeout(uint32_t milliseconds) {
  if (milliseconds == 0xFFFFFFFF) return std::nullopt;
  return -static_cast<int64_t>(milliseconds) * 10'000;
}

constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kInvalidCount = 0xFFFFFFFF;
constexpr uint32_t kHardwareThreads = 6;

// A wait's result: the index, WAIT_TIMEOUT (0x102) or WAIT_IO_COMPLETION
// (0xC0) as the kernel gives them, WAIT_FAILED with the last error for a
// failure.
uint32_t WaitResult(uint32_t status) {
  if (vfs::IsSuccess(status)) return status;
  SetLastError(NtStatusToDosError(status));
  return kWaitFailed;
}

object_ref<system::XThread> ThreadOfHandle(uint32_t handle) {
  object_ref<system::XThread> thread =
      Kernel().object_table().LookupObject<system::XThread>(handle);
  if (!thread) SetLastError(NtStatusToDosError(kStatusInvalidHandle));
  return thread;
}

// CreateEvent(attributes, manual reset, initial state, name) -> handle or 0
void CreateEventExport(PPCContext& ctx, uint8_t* base) {
  uint32_t handle = 0;
  const uint32_t status = CreateEvent(Arg(ctx, base, 1) != 0, Arg(ctx, base, 2) != 0, &handle);
  Return(ctx, BoolResult(status) ? handle : 0);
}

// SetEvent(handle) -> BOOL
void SetEvent(PPCContext& ctx, uint8_t* base) {
  object_ref<XEvent> event = Kernel().object_table().LookupObject<XEvent>(Arg(ctx, base, 0));
  if (event) event->Set();
  Return(ctx, BoolResult(event ? kStatusSuccess : kStatusInvalidHandle));
}

// ResetEvent(handle) -> BOOL
void ResetEvent(PPCContext& ctx, uint8_t* base) {
  object_ref<XEvent> event = Kernel().object_table().LookupObject<XEvent>(Arg(ctx, base, 0));
  if (event) event->Reset();
  Return(ctx, BoolResult(event ? kStatusSuccess : kStatusInvalidHandle));
}

// WaitForSingleObject(handle, milliseconds)
void WaitForSingleObject(PPCContext& ctx, uint8_t* base) {
  const uint32_t handle = Arg(ctx, base, 0);
  const std::optional<int64_t> timeout = MillisecondTimeout(Arg(ctx, base, 1));
  Return(ctx, WaitResult(WaitForHandles({&handle, 1}, WaitType::kAny, false, OrNull(timeout))));
}

// WaitForMultipleObjects(count, handles, wait for all, milliseconds)
void WaitForMultipleObjects(PPCContext& ctx, uint8_t* base) {
  const uint32_t count = Arg(ctx, base, 0);
  const uint32_t handles_address = Arg(ctx, base, 1);
  const WaitType type = Arg(ctx, base, 2) ? WaitType::kAll : WaitType::kAny;
  const std::optional<int64_t> timeout = MillisecondTimeout(Arg(ctx, base, 3));
  if (!handles_address || count == 0 || count > kMaximumWaitObjects) {
    return Return(ctx, WaitResult(kStatusInvalidParameter));
  }
  std::vector<uint32_t> handles(count);
  for (uint32_t i = 0; i < count; ++i) handles[i] = LoadBE<uint32_t>(base, handles_address + i * 4);
  Return(ctx, WaitResult(WaitForHandles(handles, type, false, OrNull(timeout))));
}

// CloseHandle(handle) -> BOOL
void CloseHandle(PPCContext& ctx, uint8_t* base) {
  Return(ctx, BoolResult(Kernel().object_table().RemoveHandle(Arg(ctx, base, 0))));
}

// CreateThread(attributes, stack size, start routine, parameter, flags,
// thread id out) -> handle or 0
void CreateThreadExport(PPCContext& ctx, uint8_t* base) {
  system::XThread::Options options;
  options.stack_size = Arg(ctx, base, 1);
  options.start_address = Arg(ctx, base, 2);
  options.start_context = Arg(ctx, base, 3);
  options.creation_flags = Arg(ctx, base, 4);
  uint32_t handle = 0, thread_id = 0;
  if (!BoolResult(CreateThread(options, &handle, &thread_id))) return Return(ctx, 0);
  StoreIf<uint32_t>(base, Arg(ctx, base, 5), thread_id);
  Return(ctx, handle);
}

// ResumeThread(handle) -> the suspend count before, or 0xFFFFFFFF
void ResumeThread(PPCContext& ctx, uint8_t* base) {
  object_ref<system::XThread> thread = ThreadOfHandle(Arg(ctx, base, 0));
  if (!thread) return Return(ctx, kInvalidCount);
  uint32_t previous = 0;
  thread->Resume(&previous);
  Return(ctx, previous);
}

// SetThreadPriority(handle, priority) -> BOOL
void SetThreadPriority(PPCContext& ctx, uint8_t* base) {
  object_ref<system::XThread> thread = ThreadOfHandle(Arg(ctx, base, 0));
  if (thread) thread->SetPriority(static_cast<int32_t>(Arg(ctx, base, 1)));
  Return(ctx, thread ? 1 : 0);
}

// XSetThreadProcessor(handle, hardware thread) -> the hardware thread
// before, or 0xFFFFFFFF
void XSetThreadProcessor(PPCContext& ctx, uint8_t* base) {
  const uint32_t processor = Arg(ctx, base, 1);
  if (processor >= kHardwareThreads) {
    SetLastError(NtStatusToDosError(kStatusInvalidParameter));
    return Return(ctx, kInvalidCount);
  }
  object_ref<system::XThread> thread = ThreadOfHandle(Arg(ctx, base, 0));
  if (!thread) return Return(ctx, kInvalidCount);
  const uint32_t previous = thread->active_cpu();
  thread->SetAffinity(1u << processor);
  thread->SetActiveCpu(processor);
  Return(ctx, previous);
}

// ExitThread(exit code)
void ExitThread(PPCContext& ctx, uint8_t* base) {
  system::XThread::ExitCurrentThread(Arg(ctx, base, 0));
}

// Sleep(milliseconds)
void Sleep(PPCContext& ctx, uint8_t* base) {
  const uint32_t milliseconds = Arg(ctx, base, 0);
  if (milliseconds == 0) return std::this_thread::yield();
  const std::optional<int64_t> timeout = MillisecondTimeout(milliseconds);
  Dispatcher::Wait({}, WaitType::kAny, false, OrNull(timeout));
}

// GetTickCount() -> milliseconds
void GetTickCount(PPCContext& ctx, uint8_t*) { Return(ctx, TickCountMilliseconds()); }

// GetLocalTime(SYSTEMTIME out): year, month, weekday, day, hour, minute,
// second, milliseconds (16 bits each)
void GetLocalTime(PPCContext& ctx, uint8_t* base) {
  const uint32_t out = Arg(ctx, base, 0);
  if (!out) return;
  const TimeFields t = LocalTimeFields();
  const int16_t fields[] = {t.year, t.month,  t.weekday, t.day,
                            t.hour, t.minute, t.second,  t.milliseconds};
  for (uint32_t i = 0; i < 8; ++i) StoreBE<int16_t>(base, out + i * 2, fields[i]);
}

// QueryPerformanceCounter(count out) -> BOOL
void QueryPerformanceCounterExport(PPCContext& ctx, uint8_t* base) {
  StoreIf<uint64_t>(base, Arg(ctx, base, 0), QueryPerformanceCounter());
  Return(ctx, 1);
}

// QueryPerformanceFrequency(frequency out) -> BOOL
void QueryPerformanceFrequencyExport(PPCContext& ctx, uint8_t* base) {
  StoreIf<uint64_t>(base, Arg(ctx, base, 0), QueryPerformanceFrequency());
  Return(ctx, 1);
}

// GetLastError() -> the calling thread's last error
void GetLastError(PPCContext& ctx, uint8_t*) { Return(ctx, LastError()); }

const Export kSystemLibraryExports[] = {
    {"CreateEvent", &CreateEventExport},
    {"SetEvent", &SetEvent},
    {"ResetEvent", &ResetEvent},
    {"WaitForSingleObject", &WaitForSingleObject},
    {"WaitForMultipleObjects", &WaitForMultipleObjects},
    {"CloseHandle", &CloseHandle},
    {"CreateThread", &CreateThreadExport},
    {"ResumeThread", &ResumeThread},
    {"SetThreadPriority", &SetThreadPriority},
    {"XSetThreadProcessor", &XSetThreadProcessor},
    {"ExitThread", &ExitThread},
    {"Sleep", &Sleep},
    {"GetTickCount", &GetTickCount},
    {"GetLocalTime", &GetLocalTime},
    {"QueryPerformanceCounter", &QueryPerformanceCounterExport},
    {"QueryPerformanceFrequency", &QueryPerformanceFrequencyExport},
    {"GetLastError", &GetLastError},
};

}  // namespace

void RegisterSystemLibraryExports() { RegisterAll(kSystemLibraryExports); }

}  // namespace xrt::kernel::exports
