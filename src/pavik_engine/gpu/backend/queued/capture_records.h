#pragma once
// Capture records: each draw, clear and resolve gets a fresh one on the
// game's thread, and the render thread frees it once it has run.

#include <memory>

#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"

namespace pavik::gpu {

// A new record, every field zero; its image has room for a whole device
// image or the largest delta.
std::unique_ptr<DrawCapture> NewCapture();
// Frees a record and its byte arrays once nothing reads it any more.
void ReleaseCapture(std::unique_ptr<DrawCapture> capture);

}  // namespace pavik::gpu
