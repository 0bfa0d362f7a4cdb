#pragma once
// Host command buffers. The guest library could record calls into a
// command buffer instead of running them (the device's recording word);
// this game never does, so every hook queues its work at once and no
// buffer is ever recorded. What remains is the statistics of the memory
// report.

#include <cstdint>

namespace pavik::gpu {

struct HostCommandBufferStatistics {
  uint64_t recorded_bytes = 0;
  uint64_t recorded_buffers = 0;
  uint64_t spare_bytes = 0;
  uint64_t spare_buffers = 0;
  uint64_t live_buffers = 0;
};

HostCommandBufferStatistics HostCommandBufferStats();

}  // namespace pavik::gpu
