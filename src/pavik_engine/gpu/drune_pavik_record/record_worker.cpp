/*
 * Registers two settings and gives fixed answers to the record worker's callers: no list is a
 * recorder, and stopping and reporting have no effect.
 */
#include "src/pavik_engine/gpu/drune_pavik_record/record_worker.h"

#include "xrt/base/setting.h"

namespace drune::pavik_gpu::record {

// Nothing here reads either value, so IsRecorder, Stop and Report behave the same whatever is set.
XRT_DEFINE_SETTING(bool, drune_pavik_record_worker, true, "Drune/Enhancements",
                   "Pavik's renderer: accepted for compatibility; every command list is recorded "
                   "on the render thread",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(int32_t, drune_pavik_record_worker_core, 0, "Drune",
                   "Pavik's renderer: accepted for compatibility; no recording thread runs",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))

bool IsRecorder(const rhi::RenderCommandList*) { return false; }

void Stop() {}

void Report() {}

}  // namespace drune::pavik_gpu::record
