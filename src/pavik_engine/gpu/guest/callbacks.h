#pragma once
// Guest callbacks that the guest library can ask to run once the GPU has
// reached a point of the command stream. Every draw, clear, resolve, fence
// and swap hook runs the ready ones first. Nothing in this game queues one,
// so the queue stays empty; with drune_pavik_callbacks_fast on (the
// default) finding that out costs two unlocked reads.

#include <cstdint>

namespace pavik::gpu {

void RunReadyCallbacks();
// The marker that inserted fences carry to the render thread.
uint64_t CurrentCallbackMarker();
// The setting's value, kept for the run from the first call.
bool CallbacksFastEnabled();

}  // namespace pavik::gpu
