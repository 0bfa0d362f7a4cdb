#pragma once
// The frame capture that the program's capture reads (src/main): a request
// is counted, and the next present that shows a game image draws it at its
// own size into an off-screen target, reads it back and hands the pixels to
// the waiting requester.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "src/pavik_engine/gpu/backend/present/captured_frame.h"
#include "src/pavik_engine/gpu/backend/present/present_source.h"

namespace pavik::gpu {

class Video;

// Rows top to bottom, 4 bytes a pixel as red, green, blue, alpha (255), no
// padding.
using FrameCaptureRequest = CapturedFrame;

class FrameCaptureQueue {
 public:
  // Requests a capture and waits up to `timeoutMs` (none for 0 or less) for
  // a present to serve it; true with the frame when the service produced
  // pixels.
  bool Wait(FrameCaptureRequest& out, int32_t timeoutMs);
  // The request count; a service is due while it differs from the served
  // count.
  uint64_t Requests() const { return requests_.load(std::memory_order_acquire); }
  bool Pending() const;
  // Ends the service of the requests counted up to `requests`, waking every
  // waiter.
  void Serve(uint64_t requests, FrameCaptureRequest result, bool ok);

 private:
  std::atomic<uint64_t> requests_{0};
  mutable std::mutex mutex_;
  std::condition_variable served_condition_;
  uint64_t served_ = 0;
  bool ok_ = false;
  FrameCaptureRequest result_;
};

FrameCaptureQueue& ProcessFrameCaptures();

// The program's frame source (orvane::FrameSource).
bool WaitForFrameCapture(FrameCaptureRequest& out, int32_t timeoutMs);

// Step 6 of a present with a game image: serves a pending request. Device
// mutex held.
void ServeFrameCaptureLocked(Video& video, const PresentSource& source);

// The readback's B8G8R8A8 rows of `paddedWidth` pixels as the capture's
// packed red, green, blue, 255.
FrameCaptureRequest UnpackCapture(const uint8_t* bgra, uint32_t width, uint32_t height, uint32_t paddedWidth);

}  // namespace pavik::gpu
