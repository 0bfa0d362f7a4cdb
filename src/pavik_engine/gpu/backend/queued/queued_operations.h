#pragma once
// The game-thread side of every draw, clear and resolve: the device is
// captured into a record and queued to the render thread. A Begin*Vertices
// draw is captured when the game asks for its vertex area, but the game
// writes the vertices afterwards, so that capture waits (one per device)
// until the device's next capture-related call; every such call therefore
// starts with PrepareGuestDeviceCapture, which keeps the device's
// operations in the order the game issued them.

#include <cstdint>
#include <memory>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"

namespace pavik::gpu {

// Queues the device's pending Begin*Vertices capture, if any.
void PrepareGuestDeviceCapture(uint32_t device);
// A draw whose vertices (and indices) come from the call's pointers; the
// bytes are copied at once.
void QueueDrawUserData(uint32_t device, const DrawCall& call, uint32_t vertex_bytes,
                       uint32_t index_bytes);
// A Begin*Vertices draw: `vertex_data` is where the game is about to write
// `byte_count` bytes, copied when the capture is sent.
void QueueDraw(uint32_t device, const DrawCall& call, const uint8_t* vertex_data,
               uint32_t byte_count);
void QueueClear(uint32_t device, uint32_t flags, const ClearRect* rect, const float colour[4],
                float depth, uint32_t stencil);
void QueueResolve(uint32_t device, uint32_t flags, const ClearRect* rect, uint32_t dest_texture,
                  int32_t x, int32_t y, uint32_t level, uint32_t slice, const float* colour,
                  float depth, uint32_t stencil);

// Runs a queued draw, clear or resolve on the render thread (the Video's
// device mutex held) by its operation, and hands it back for reuse.
void RunCapture(std::unique_ptr<DrawCapture> capture);

// The number of devices with a pending capture.
uint32_t PendingCaptureCount();

}  // namespace pavik::gpu
