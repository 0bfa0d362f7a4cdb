#pragma once
// What the export groups share: reading arguments in the guest's calling
// convention, guest time-outs, and the kernel state they work on.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "xrt/guest/imports.h"
#include "xrt/guest/memory_access.h"
#include "xrt/guest/ppc_context.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xthread.h"
#include "xrt/kit/args.h"

namespace xrt::kernel::exports {

using ExportFunction = void (*)(PPCContext& ctx, uint8_t* base);

struct Export {
  std::string_view name;
  ExportFunction function;
};

// Each export first ends the calling thread when it has been asked to end
// (the title was terminated), and stops it while the guest threads are held.
inline void RegisterAll(std::span<const Export> exports) {
  for (const Export& e : exports) {
    runtime::RegisterImport(e.name, [function = e.function](PPCContext& ctx, uint8_t* base) {
      system::XThread::EndIfAsked();
      system::XThread::StopIfHeld();
      function(ctx, base);
    });
  }
}

// Argument n (from 0) as a 32-bit value: r3+n for the first eight, then the
// low word of the caller's parameter-area doubleword.
inline uint32_t Arg(PPCContext& ctx, uint8_t* base, unsigned n) {
  if (n < kit::kRegisterArguments) return static_cast<uint32_t>(ctx.gpr(3 + n));
  const uint32_t slot =
      static_cast<uint32_t>(ctx.r1) + kit::kParameterAreaOffset + (n - kit::kRegisterArguments) * 8;
  return LoadBE<uint32_t>(base, slot + 4);
}

inline void Return(PPCContext& ctx, uint64_t value) { ctx.r3 = value; }

// Stores to a guest pointer that may be null (then nothing is stored).
template <typename T>
void StoreIf(uint8_t* base, uint32_t address, T value) {
  if (address) StoreBE<T>(base, address, value);
}

// A guest time-out: the 64-bit value at `address`, or none (wait for ever)
// when the pointer is null.
inline std::optional<int64_t> ReadTimeout(uint8_t* base, uint32_t address) {
  if (!address) return std::nullopt;
  return LoadBE<int64_t>(base, address);
}

inline const int64_t* OrNull(const std::optional<int64_t>& value) {
  return value ? &*value : nullptr;
}

// The kernel state the exports work on; stops the guest thread when there is
// none.
system::KernelState& Kernel();

// Creates an event and opens a handle to it.
uint32_t CreateEvent(bool manual_reset, bool initial_state, uint32_t* out_handle);
// Waits for the objects of the handles (kStatusInvalidHandle when one isn't
// open); results as XObject::WaitMultiple gives them.
uint32_t WaitForHandles(std::span<const uint32_t> handles, WaitType wait_type, bool alertable,
                        const int64_t* timeout);

// Creates and starts a kernel thread and opens a handle to it.
uint32_t CreateThread(const system::XThread::Options& options, uint32_t* out_handle,
                      uint32_t* out_thread_id);

// The groups, registered by RegisterKernelExports.
void RegisterObjectExports();
void RegisterThreadExports();
void RegisterLockExports();
void RegisterTimeExports();
void RegisterFileExports();
void RegisterSystemLibraryExports();
void RegisterMemoryExports();
void RegisterRuntimeLibraryExports();
void RegisterTitleExports();
void RegisterDisplayExports();
void RegisterWin32FileExports();
void RegisterTextExports();

}  // namespace xrt::kernel::exports
