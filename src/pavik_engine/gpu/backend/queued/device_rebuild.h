#pragma once
// The render side of draw capture: the device image rebuilt from the chain
// in queue order, the hints it gives the draw path (which chunks and
// constant groups may have changed since the previous draw), and the
// optional check of the rebuilt image against a whole copy.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/backend/queued/draw_capture.h"
#include "src/pavik_engine/gpu/render/draw/draw_call.h"

namespace pavik::gpu {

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

// The render thread's rebuilder, with the options of the process's chain.
DeviceRebuilder& RenderDeviceRebuilder();

// The render-thread closure of a queued draw: rebuilds or takes the device
// image, points the call at the capture's vertex and index bytes, draws
// with the change hint set, and hands the capture back for reuse. Runs with the Video's
// device mutex held.
void DeviceForDraw(std::unique_ptr<DrawCapture> capture);

// The snapshot statistics since the previous call, with the verification
// counts when verification is on; empty with snapshot deltas off or when
// no draw was captured.
std::string SnapshotStatsText();

}  // namespace pavik::gpu
