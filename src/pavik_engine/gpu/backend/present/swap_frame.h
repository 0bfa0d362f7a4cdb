#pragma once
// The render thread's half of a game swap: the per-frame steps of the
// texture cache, the stream cache and the resolution scale, then the
// present of the swap's front buffer. The render thread runs it for every
// frame closure once the renderer has started.

#include <cstdint>

namespace pavik::gpu {

// `front_buffer`: guest address of the texture object to show; `serial`:
// the swap's latency serial.
void RunSwapFrame(uint32_t front_buffer, uint64_t serial);

}  // namespace pavik::gpu
