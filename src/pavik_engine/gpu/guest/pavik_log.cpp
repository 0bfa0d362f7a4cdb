/*
 * Registers the log category during static initialisation and looks up its logger on each call.
 */
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

namespace {
const xrt::LogCategoryId g_category = xrt::RegisterLogCategory("pavik_gpu");
}

spdlog::logger* GpuLogger() { return xrt::GetLoggerRaw(g_category); }

}  // namespace pavik::gpu
