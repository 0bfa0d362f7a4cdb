#pragma once
// Log lines of the renderer's guest layer, in the "pavik_gpu" category, with
// their source location.

#include <atomic>
#include <cstdint>

#include "xrt/base/logging.h"

namespace pavik::gpu {

spdlog::logger* GpuLogger();

// True for the first `limit` occurrences counted by `count`: a failure that
// repeats every frame is written a few times, not for every call.
inline bool WithinLogLimit(std::atomic<uint32_t>& count, uint32_t limit) {
  return count.fetch_add(1, std::memory_order_relaxed) < limit;
}

}  // namespace pavik::gpu

#define PAVIK_LOG_INFO(...) XRT_LOG_INFO(::pavik::gpu::GpuLogger(), __VA_ARGS__)
#define PAVIK_LOG_WARN(...) XRT_LOG_WARN(::pavik::gpu::GpuLogger(), __VA_ARGS__)
#define PAVIK_LOG_ERROR(...) XRT_LOG_ERROR(::pavik::gpu::GpuLogger(), __VA_ARGS__)

// An error line written only for its first `limit` occurrences at this place.
#define PAVIK_LOG_ERROR_LIMITED(limit, ...)                              \
  do {                                                                  \
    static std::atomic<uint32_t> pavik_log_count{0};                    \
    if (::pavik::gpu::WithinLogLimit(pavik_log_count, (limit))) {       \
      XRT_LOG_ERROR(::pavik::gpu::GpuLogger(), __VA_ARGS__);            \
    }                                                                   \
  } while (false)
