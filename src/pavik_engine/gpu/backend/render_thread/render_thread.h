#pragma once
// The process's render thread "pavik render" and its queue. Every host GPU
// operation of the renderer runs on it, in the order in which it was
// queued. The game's threads reach it through the render link (see
// src/pavik_engine/gpu/guest/render_link.h), which Start installs:
// captured draws, clears and resolves, fence completions, kicks, tasks and
// the frame closure of every swap.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/pavik_engine/gpu/backend/render_thread/render_queue.h"

namespace pavik::gpu {
struct DrawCapture;
}  // namespace pavik::gpu

namespace pavik::gpu::render_thread {

// The process's queue, on the Video's device mutex.
RenderQueue& ProcessRenderQueue();

// Starts the render thread once per process and installs the render link;
// with late input on, hands LateInputDelay to the input system.
void Start();
// Appends one item (starting the thread on the first call).
void Enqueue(std::function<void()> closure, bool under_device_lock, const void* prefetch_a,
             const void* prefetch_b);
// A captured draw: run under the device mutex, `capture` and `image`
// prefetched while the item before it runs.
void QueueDrawWork(std::function<void()> closure, const void* capture, const void* image);
// Ends the render thread once it has run everything queued and waits for
// it, then removes the render link. Called by the Video's shutdown, without
// the device mutex. It waits because the shutdown goes straight on to
// retire the frames and save the pipeline cache, and the process then ends:
// a thread still draining its queue would submit work after the frames were
// retired and run on a device and statics already being torn down.
void Stop();

// The work of a frame closure on the render thread: end-of-frame steps and
// the present of `front_buffer` (guest texture address) for the swap
// `serial`. Installed by the present side before the first swap; without it
// a frame closure only counts the frame.
using FrameWork = void (*)(uint32_t front_buffer, uint64_t serial);
void SetFrameWork(FrameWork work);

// What runs a captured draw, clear or resolve on the render thread, device
// mutex held (the capture hand-off's RunCapture). Installed with the frame
// work; without it a queued capture is dropped.
using CaptureWork = void (*)(std::unique_ptr<DrawCapture> capture);
void SetCaptureWork(CaptureWork work);

// The delay in µs of the game's first controller read of a frame.
uint32_t LateInputDelay();
// The late-input part of the periodic statistics line.
std::string LateInputSummary();

}  // namespace pavik::gpu::render_thread
