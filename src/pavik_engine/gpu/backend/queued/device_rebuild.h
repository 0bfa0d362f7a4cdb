#pragma once
// The render side of draw capture: the device image rebuilt from the chain
// in queue order, the hints it gives the draw path (which chunks and
// constant groups may have changed since the previous draw), and the
// optional check of the rebuilt image against a whole copy.

#include <atomic>
#include <cstdint>
#include <string>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"

namespace pavik::gpu {

// Which chunks may have changed since the previous draw; serial 0 and
// zero masks say nothing.
struct DrawChangeHint {
  uint64_t serial = 0;
  uint64_t chunks_low = 0;   // chunks 0-63
  uint64_t chunks_high = 0;  // chunks 64-127
};

// What the constant upload compares: the render-side group masks (group g
// of an area is bit 63 - g) and the chain's token.
struct ConstantUploadHint {
  uint64_t zero = 0;
  uint64_t all_ones_a = ~uint64_t{0};
  uint64_t all_ones_b = ~uint64_t{0};
  const uint64_t* group_mask0 = nullptr;
  const uint64_t* group_mask1 = nullptr;
  uint64_t chain_token = 0;
};

class DeviceRebuilder {
 public:
  explicit DeviceRebuilder(CaptureOptions options);

  struct Draw {
    const uint8_t* image;  // kDeviceImageSize bytes
    DrawChangeHint change;
    bool chained;          // kinds 1 and 2, which may take the upload hint
  };
  // Applies a capture taken with draw serial `serial`; the image stays valid
  // until the next call.
  Draw Apply(const DrawCapture& capture, uint64_t serial);

  const ConstantUploadHint& upload_hint() const { return upload_hint_; }
  const uint8_t* image() const { return image_; }

  // Draws checked and draws that differed since the previous call.
  std::string TakeVerifyText();

 private:
  void ApplyDelta(const uint8_t* delta);
  void Verify(const DrawCapture& capture);

  CaptureOptions options_;
  uint8_t image_[kDeviceImageSize] = {};
  uint64_t chain_counter_ = 0;
  uint64_t last_serial_ = 0;
  uint64_t group_masks_[2] = {~uint64_t{0}, ~uint64_t{0}};
  ConstantUploadHint upload_hint_;
  std::atomic<uint64_t> checked_{0};
  std::atomic<uint64_t> differing_{0};
  uint32_t reports_ = 0;
};

}  // namespace pavik::gpu
