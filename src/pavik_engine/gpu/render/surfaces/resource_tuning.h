#pragma once
// The renderer tuning values that the surface and texture code reads on the
// render thread: a process-wide copy that the tuning snapshot fills.

#include <cstdint>

namespace pavik::gpu {

struct ResourceTuning {
  bool cpuMemos = true;        // drune_pavik_cpu_memos: per-draw lookups are memoised
  bool keepGpuWritten = true;  // drune_pavik_keep_gpu_written: resolve destinations are never evicted
  uint64_t reserveBytes = 0;   // TexturesReserveBytes: the cold rule's reserve, 0 = no cold rule
  bool deviceSwizzle = true;   // drune_pavik_device_swizzle: a stale header takes the device's constant
  bool frameTrace = false;     // the frame trace of the current frame
};

const ResourceTuning& CurrentResourceTuning();
void SetResourceTuning(const ResourceTuning& tuning);

}  // namespace pavik::gpu
