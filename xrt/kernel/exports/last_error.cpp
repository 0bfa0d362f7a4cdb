/*
 * Keeps one error code per thread and turns kernel statuses into BOOL results; a success leaves
 * the thread's earlier error code untouched.
 */
#include "xrt/kernel/exports/last_error.h"

#include "xrt/kernel/dos_error.h"
#include "xrt/vfs/status.h"

namespace xrt::kernel::exports {
namespace {

thread_local uint32_t t_last_error = 0;

}  // namespace

void SetLastError(uint32_t error) { t_last_error = error; }
uint32_t LastError() { return t_last_error; }

uint32_t BoolResult(uint32_t status) {
  if (vfs::IsSuccess(status)) return 1;
  SetLastError(NtStatusToDosError(status));
  return 0;
}

}  // namespace xrt::kernel::exports
