/*
 * Runs a piece of request work either directly or through the overlapped queue, and binds exports
 * to the queue their requests use.
 */
#include "xrt/xam/content_requests.h"

#include "xrt/guest/imports.h"
#include "xrt/kernel/xthread.h"

namespace xrt::system::xam {

uint32_t StartRequest(OverlappedQueue& queue, uint32_t overlapped, RequestWork work) {
  if (!overlapped) return work().error;
  return queue.Start(overlapped, [work = std::move(work)]() -> OverlappedOutcome {
    const RequestResult done = work();
    if (done.error == kErrorSuccess) return {kErrorSuccess, done.length, 0};
    // The cause moves to the extended error: 87 becomes 0x80070057 here, whereas a call without a
    // record returns 87 itself.
    return {kErrorFunctionFailed, done.length, HresultFromWin32(done.error)};
  });
}

void RegisterQueuedExports(std::span<const QueuedExportEntry> exports, OverlappedQueue* queue) {
  for (const QueuedExportEntry& e : exports) {
    if (!queue) {
      runtime::RegisterImport(e.name, {});
      continue;
    }
    runtime::RegisterImport(e.name, [function = e.function, queue](PPCContext& ctx, uint8_t* base) {
      XThread::EndIfAsked();
      function(ctx, base, *queue);
    });
  }
}

}  // namespace xrt::system::xam
