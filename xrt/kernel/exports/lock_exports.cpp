// Critical sections and spin locks.

#include "xrt/kernel/critical_section.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/spin_lock.h"
#include "xrt/kernel/status.h"

namespace xrt::kernel::exports {
namespace {

// RtlInitializeCriticalSection(section)
void RtlInitializeCriticalSection(PPCContext& ctx, uint8_t* base) {
  // No Return here, nor in the enter, leave and spin lock release calls: these services hand the
  // guest no result.
  InitializeCriticalSection(base, Arg(ctx, base, 0));
}

// RtlInitializeCriticalSectionAndSpinCount(section, spin count)
void RtlInitializeCriticalSectionAndSpinCount(PPCContext& ctx, uint8_t* base) {
  InitializeCriticalSection(base, Arg(ctx, base, 0), Arg(ctx, base, 1));
  // The status is fixed, so a caller that tests it sees success whatever spin count it passed.
  Return(ctx, kStatusSuccess);
}

// RtlEnterCriticalSection(section)
void RtlEnterCriticalSection(PPCContext& ctx, uint8_t* base) {
  EnterCriticalSection(base, Arg(ctx, base, 0));
}

// RtlLeaveCriticalSection(section)
void RtlLeaveCriticalSection(PPCContext& ctx, uint8_t* base) {
  LeaveCriticalSection(base, Arg(ctx, base, 0));
}

// KfAcquireSpinLock(lock) -> the level before
void KfAcquireSpinLock(PPCContext& ctx, uint8_t* base) {
  // The previous level is not stored in this handler; the guest has to keep it and pass it to
  // KfReleaseSpinLock.
  Return(ctx, AcquireSpinLock(base, Arg(ctx, base, 0)));
}

// KfReleaseSpinLock(lock, level before)
void KfReleaseSpinLock(PPCContext& ctx, uint8_t* base) {
  // The cast keeps the low eight bits of the argument, so 0x102 arrives as level 2.
  ReleaseSpinLock(base, Arg(ctx, base, 0), static_cast<uint8_t>(Arg(ctx, base, 1)));
}

// The strings must equal the names in XRT_MODULE_IMPORTS, because import calls pass the service's
// name.
const Export kLockExports[] = {
    {"RtlInitializeCriticalSection", &RtlInitializeCriticalSection},
    {"RtlInitializeCriticalSectionAndSpinCount", &RtlInitializeCriticalSectionAndSpinCount},
    {"RtlEnterCriticalSection", &RtlEnterCriticalSection},
    {"RtlLeaveCriticalSection", &RtlLeaveCriticalSection},
    {"KfAcquireSpinLock", &KfAcquireSpinLock},
    {"KfReleaseSpinLock", &KfReleaseSpinLock},
};

}  // namespace

void RegisterLockExports() { RegisterAll(kLockExports); }

}  // namespace xrt::kernel::exports
