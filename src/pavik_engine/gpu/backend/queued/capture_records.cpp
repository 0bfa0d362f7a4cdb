/*
 * Allocates and frees the draw records, reserving the image's bytes up front so that filling it
 * needn't allocate again.
 */
#include "src/pavik_engine/gpu/backend/queued/capture_records.h"

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"

namespace pavik::gpu {

static_assert(kMaxDeltaSize >= kDeviceImageSize);

std::unique_ptr<DrawCapture> NewCapture() {
  auto capture = std::make_unique<DrawCapture>();
  capture->image.reserve(kMaxDeltaSize);
  return capture;
}

void ReleaseCapture(std::unique_ptr<DrawCapture> capture) { capture.reset(); }

}  // namespace pavik::gpu
