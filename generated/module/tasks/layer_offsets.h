#pragma once
// The module's layer offset block: polar offsets (angle, radius and the
// offset they give) that the layer drawing displaces its layers by, and the
// address of the sink block into which each record's offset is also written
// as a pair (sine part, negated cosine part). The records lie 212 bytes
// apart; the composite enemies' tasks set the four from byte 160 on and the
// pairs from the sink's byte 240 on.

#include <cstddef>
#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

struct LayerOffsetRecord {
  be<int32_t> polar_angle;  // 512 units per turn
  be<int32_t> polar_radius;
  be<int32_t> offset_sin;  // radius x sine(angle)
  be<int32_t> offset_cos;  // radius x cosine(angle)
  be<uint32_t> word_16, word_20, word_24, word_28;
  uint8_t others_32[180];
};
XRT_CHECK_OFFSET(LayerOffsetRecord, word_28, 28);
XRT_CHECK_SIZE(LayerOffsetRecord, 212);

struct LayerOffsetBlock {
  static constexpr uint32_t kRecords = 4;

  uint8_t others_0[32];
  be<uint32_t> offset_sink;  // the sink block
  uint8_t others_36[124];
  LayerOffsetRecord records[kRecords];
};
XRT_CHECK_OFFSET(LayerOffsetBlock, offset_sink, 32);
XRT_CHECK_OFFSET(LayerOffsetBlock, records, 160);
XRT_CHECK_SIZE(LayerOffsetBlock, 1008);

struct LayerOffsetPair {
  be<int32_t> offset_sin;
  be<int32_t> negated_cos;
};

struct LayerOffsetSink {
  uint8_t others_0[240];
  LayerOffsetPair pairs[LayerOffsetBlock::kRecords];
};
XRT_CHECK_OFFSET(LayerOffsetSink, pairs, 240);
XRT_CHECK_SIZE(LayerOffsetSink, 272);

inline gp<LayerOffsetBlock> LayerOffsets(const GuestContext& c) {
  return c.Data<LayerOffsetBlock>(sym::LayerOffsetBlock);
}

// Sets record `index` and writes its offset into its sink pair. The sink's
// address is module data that the game sets: a sink of 0, or one whose
// pairs don't lie in the module image, takes no write.
inline void SetLayerOffset(const GuestContext& c, uint32_t index, int32_t angle, int32_t radius, int32_t offset_sin,
                           int32_t offset_cos) {
  LayerOffsetBlock& block = *LayerOffsets(c);
  LayerOffsetRecord& record = block.records[index];
  record.polar_angle = angle;
  record.polar_radius = radius;
  record.offset_sin = offset_sin;
  record.offset_cos = offset_cos;

  const uint32_t sink = block.offset_sink.get();
  const uint64_t pairs = uint64_t{sink} + offsetof(LayerOffsetSink, pairs);
  if (sink == 0 || pairs > UINT32_MAX || !c.image.Holds(static_cast<uint32_t>(pairs), sizeof(LayerOffsetSink::pairs))) {
    return;
  }
  LayerOffsetPair& pair = gp<LayerOffsetSink>(sink)->pairs[index];
  pair.offset_sin = offset_sin;
  pair.negated_cos = SubWrap(0, offset_cos);
}

}  // namespace orvane::module
