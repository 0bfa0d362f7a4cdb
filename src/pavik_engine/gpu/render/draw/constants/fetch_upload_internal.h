#pragma once
// What the fetch upload and the memory-export code share: the pending-copy
// queue and the device image's vertex fetch and stream-source words.

#include <cstddef>
#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"

namespace pavik::gpu {

// Queues `length` bytes from `source` to `destination` for the next kick or
// frame submit.
void QueuePendingCopy(const uint8_t* source, uint8_t* destination, uint64_t length);

// The vertex fetch constant of stream 0; stream n reads fetch constant
// kLastVertexFetch - n.
constexpr uint32_t kLastVertexFetch = 95;

// Word 0 or 1 of vertex fetch constant `fetch` (0 to 95), byte-swapped.
inline uint32_t FetchWord(const uint8_t* device, uint32_t fetch, uint32_t word) {
  return device_words::Word(device, offsetof(GuestDeviceState, fetch_constants) + 8 * fetch + 4 * word);
}
inline uint32_t StreamSourceObject(const uint8_t* device, uint32_t stream) {
  return device_words::Word(device, offsetof(GuestDeviceState, vertex_buffers) + 4 * stream);
}
// The stream source's stride in 32-bit units.
inline uint32_t StreamSourceStrideWords(const uint8_t* device, uint32_t stream) {
  return device[offsetof(GuestDeviceState, stream_strides) + stream];
}

constexpr uint64_t RoundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace pavik::gpu
