#pragma once
// How the content and online services start their requests on the
// overlapped queue (overlapped.h), and the errors they end with. A request
// that fails completes with 1627 (ERROR_FUNCTION_FAILED) as its result and
// the failure, as an HRESULT, in the record's extended error, as the
// system's overlapped calls do; the same request made without a record runs
// at once and returns its Win32 error.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "xrt/guest/ppc_context.h"
#include "xrt/xam/system_errors.h"
#include "xrt/xam/overlapped.h"

namespace xrt::system::xam {

// HRESULT_FROM_WIN32.
constexpr uint32_t HresultFromWin32(uint32_t error) {
  return error == 0 ? 0 : 0x80070000u | (error & 0xFFFF);
}

struct RequestResult {
  uint32_t error = kErrorSuccess;  // a Win32 error
  uint32_t length = 0;             // the record's length word: item count and the like
};

using RequestWork = std::function<RequestResult()>;

// With an overlapped record (a guest address) the work is queued and 997
// returned; without one the work runs at once and its error is returned.
uint32_t StartRequest(OverlappedQueue& queue, uint32_t overlapped, RequestWork work);

// An export that starts requests on the queue it was registered with.
using QueuedExport = void (*)(PPCContext& ctx, uint8_t* base, OverlappedQueue& queue);
struct QueuedExportEntry {
  std::string_view name;
  QueuedExport function;
};

// Registers the exports with runtime::RegisterImport on `queue`, each first
// ending the calling thread when it has been asked to end; with a null
// queue removes them.
void RegisterQueuedExports(std::span<const QueuedExportEntry> exports, OverlappedQueue* queue);

}  // namespace xrt::system::xam
