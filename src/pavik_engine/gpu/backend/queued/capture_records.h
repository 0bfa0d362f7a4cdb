#pragma once
// Capture records kept for reuse between the game's threads and the render
// thread: once the render thread has run a record it hands it back, and the
// next capture takes it with its byte arrays as they were allocated, so a
// steady stream of draws allocates nothing per draw.

#include <memory>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"

namespace pavik::gpu {

// A record as a new one stands, from the kept ones when there is one; its
// image has room for a whole device image or the largest delta.
std::unique_ptr<DrawCapture> TakeDrawCapture();
// Hands a record back once nothing reads it any more. Records beyond the
// number kept, and user vertex or index arrays beyond the size kept, are
// freed.
void RecycleDrawCapture(std::unique_ptr<DrawCapture> capture);

}  // namespace pavik::gpu
