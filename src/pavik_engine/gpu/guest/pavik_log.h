#pragma once
// Log lines of the renderer's guest layer, in the "pavik_gpu" category, with
// their source location.

#include "xrt/base/logging.h"

namespace pavik::gpu {

spdlog::logger* GpuLogger();

}  // namespace pavik::gpu

#define PAVIK_LOG_INFO(...) XRT_LOG_INFO(::pavik::gpu::GpuLogger(), __VA_ARGS__)
#define PAVIK_LOG_WARN(...) XRT_LOG_WARN(::pavik::gpu::GpuLogger(), __VA_ARGS__)
#define PAVIK_LOG_ERROR(...) XRT_LOG_ERROR(::pavik::gpu::GpuLogger(), __VA_ARGS__)
