/*
 * Turns queued draw captures back into a device image and draws from it. Apply keeps one image
 * across calls: a chain start overwrites it, a delta patches it, and a whole copy is used in place
 * without touching it, so chain captures must be applied in the order they were made.
 * DeviceForDraw numbers and applies a capture, publishes the change hint for the length of the
 * draw and then gives the capture back. With verification on, the rebuilt image is compared with
 * the copy that the capture carries.
 */
#include "src/pavik_engine/gpu/backend/queued/device_rebuild.h"

#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "src/pavik_engine/gpu/backend/queued/capture_records.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/draw_entry.h"

namespace pavik::gpu {

namespace {

// The byte ranges left out in narrow mode fall on chunk edges: below 1152 are chunks 0-17, and
// 10880 to 11775 are chunks 42-55, since (10880 - 8192) / 64 = 42.
constexpr uint32_t kNarrowSkipLow = 1152;
constexpr uint32_t kNarrowSkipBegin = 10880;
constexpr uint32_t kNarrowSkipEnd = 11776;

uint64_t ReadU64(const uint8_t* in) {
  uint64_t value;
  std::memcpy(&value, in, 8);
  return value;
}

// Copies the groups that the mask names into an area, run by run.
uint32_t ApplyGroups(uint8_t* area, const uint8_t* in, uint64_t mask) {
  uint32_t read = 0;
  while (mask != 0) {
    // The leading zeros give the first group and the ones after them the length of the run. Mask
    // 0x6000000000000000 gives first 1 and run 2, so 128 bytes go to offset 64.
    const uint32_t first = static_cast<uint32_t>(std::countl_zero(mask));
    const uint32_t run = static_cast<uint32_t>(std::countl_one(mask << first));
    std::memcpy(area + first * 64, in + read, run * 64);
    read += run * 64;
    // A run that reaches group 63 has to end the loop here, because shifting a 64-bit value by 64
    // is undefined.
    mask &= run + first >= 64 ? 0 : ~uint64_t{0} >> (first + run);
  }
  return read;
}

bool Compared(uint32_t offset, bool narrow) {
  return !narrow || (offset >= kNarrowSkipLow && (offset < kNarrowSkipBegin || offset >= kNarrowSkipEnd));
}

}  // namespace

DeviceRebuilder::DeviceRebuilder(CaptureOptions options) : options_(options) {
  // The hint points into this object, so later changes to the masks show through it, and it is
  // good only while the rebuilder lives.
  upload_hint_.group_mask0 = &group_masks_[0];
  upload_hint_.group_mask1 = &group_masks_[1];
}

DeviceRebuilder::Draw DeviceRebuilder::Apply(const DrawCapture& capture, uint64_t serial) {
  constexpr uint64_t kAll = ~uint64_t{0};
  switch (capture.kind) {
    case CaptureKind::kWhole:
      // This pointer is into the capture, which must outlive the draw. The rebuilt image and
      // last_serial_ stay as they are, so the chain goes on after it.
      return {capture.image.data(), {}, false};
    case CaptureKind::kChainStart:
      std::memcpy(image_, capture.image.data(), kDeviceImageSize);
      ++chain_counter_;
      upload_hint_.chain_token = chain_counter_ | (uint64_t{1} << 63);
      group_masks_[0] = group_masks_[1] = kAll;
      last_serial_ = serial;
      Verify(capture);
      return {image_, {serial, kAll, kAll}, true};
    case CaptureKind::kDelta: {
      const uint8_t* delta = capture.image.data();
      DrawChangeHint change{serial, kAll, kAll};
      // The delta's masks describe the step from the previous chained draw only if no serial lies
      // between. After serial 2, serial 3 passes them on, while serial 4 reports every chunk as
      // changed.
      if (serial == last_serial_ + 1) change = {serial, ReadU64(delta), ReadU64(delta + 8)};
      last_serial_ = serial;
      // Added rather than assigned, so the groups of earlier deltas in the chain stay marked.
      group_masks_[0] |= ReadU64(delta + 16);
      group_masks_[1] |= ReadU64(delta + 24);
      ApplyDelta(delta);
      Verify(capture);
      return {image_, change, true};
    }
  }
  return {capture.image.data(), {}, false};
}

void DeviceRebuilder::ApplyDelta(const uint8_t* delta) {
  const uint64_t chunks[2] = {ReadU64(delta), ReadU64(delta + 8)};
  const uint8_t* in = delta + kDeltaHeaderSize;
  for (uint32_t word = 0; word < 2; ++word) {
    for (uint64_t mask = chunks[word]; mask != 0; mask &= mask - 1) {
      // Chunks count from the low bit, unlike the groups: bit 9 of word 1 is chunk 73, 24 bytes at
      // offset 12864.
      const uint32_t chunk = word * 64 + static_cast<uint32_t>(std::countr_zero(mask));
      // Sizes known at compile time, so that the copies are inlined.
      if (chunk == kChunkCount - 1) {
        std::memcpy(image_ + ChunkOffset(chunk), in, ChunkSize(kChunkCount - 1));
      } else {
        std::memcpy(image_ + ChunkOffset(chunk), in, ChunkSize(0));
      }
      in += ChunkSize(chunk);
    }
  }
  in += ApplyGroups(image_ + kConstantArea0, in, ReadU64(delta + 16));
  ApplyGroups(image_ + kConstantArea1, in, ReadU64(delta + 24));
}

void DeviceRebuilder::Verify(const DrawCapture& capture) {
  if (capture.verify.size() < kDeviceImageSize) return;
  checked_.fetch_add(1, std::memory_order_relaxed);
  const uint8_t* copy = capture.verify.data();
  uint32_t first = kDeviceImageSize;
  for (uint32_t i = 0; i < kDeviceImageSize; ++i) {
    if (image_[i] != copy[i] && Compared(i, options_.narrow)) {
      first = i;
      break;
    }
  }
  if (first == kDeviceImageSize) return;
  differing_.fetch_add(1, std::memory_order_relaxed);
  // After eight reports the log stays quiet, but the differing count above still grows.
  if (reports_ >= 8) return;
  ++reports_;
  PAVIK_LOG_WARN(
      "Device snapshot delta: the rebuilt device differs from the device at +{} ({} draw): "
      "{:02X}, the device {:02X} (drune_pavik_snapshot_deltas_verify)",
      first, capture.kind == CaptureKind::kChainStart ? "a whole" : "a delta", image_[first],
      copy[first]);
}

std::string DeviceRebuilder::TakeVerifyText() {
  return fmt::format("; verify: {} draws checked, {} differ", checked_.exchange(0),
                     differing_.exchange(0));
}

DeviceRebuilder& RenderDeviceRebuilder() {
  static DeviceRebuilder rebuilder(DeviceCaptureChain().options());
  return rebuilder;
}

void DeviceForDraw(std::unique_ptr<DrawCapture> capture) {
  DrawCall call = capture->call;
  if (!capture->vertices.empty()) call.user_vertex_data = capture->vertices.data();
  if (!capture->indices.empty()) call.user_index_data = capture->indices.data();
  DeviceRebuilder& rebuilder = RenderDeviceRebuilder();
  // Only the draws whose device the rebuilt image holds take a serial: the
  // draw serial numbers the snapshots and deltas applied here, and a whole
  // copy drawn in place has none (its change hint says nothing).
  const uint64_t serial = capture->kind == CaptureKind::kWhole ? 0 : NextDrawSerial();
  const DeviceRebuilder::Draw draw = rebuilder.Apply(*capture, serial);
  DrawChangeHint& change = CurrentDrawChangeHint();
  change = draw.change;
  drune::pavik_gpu::CountDrawSource(0);  // an immediate draw
  const bool hinted = draw.chained && SnapshotDeltaConstantsEnabled();
  DrawStateLocked(draw.image, &call, hinted ? &rebuilder.upload_hint() : nullptr);
  // Cleared so that the hint does not carry over to a later draw that sets none.
  change = {};
  ReleaseCapture(std::move(capture));
}

std::string SnapshotStatsText() {
  if (!SnapshotDeltasEnabled()) return {};
  std::string text = DeviceCaptureChain().StatsText();
  // The verification counts are taken only together with a line of text; without captured draws
  // they stay for a later call.
  if (!text.empty() && DeviceCaptureChain().options().verify) {
    text += RenderDeviceRebuilder().TakeVerifyText();
  }
  return text;
}

}  // namespace pavik::gpu
