#pragma once
// The module's layer offset block: polar offsets (an angle and a radius with
// the two products they give) that the layer drawing moves layers by, and the
// address of the sink block that takes each offset's pair as the drawing
// reads it.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct LayerOffsetRecord {
  be<uint32_t> polar_angle;  // 512 units per turn
  be<int32_t> polar_radius;
  be<int32_t> offset_sin;  // radius x sine of the angle
  be<int32_t> offset_cos;  // radius x cosine of the angle
  be<uint32_t> word_16, word_20, word_24, word_28;
  uint8_t users_owned_32[180];
};
XRT_CHECK_OFFSET(LayerOffsetRecord, word_28, 28);
XRT_CHECK_SIZE(LayerOffsetRecord, 212);

struct LayerOffsetBlock {
  static constexpr uint32_t kLayers = 3;

  uint8_t users_owned_0[32];
  be<uint32_t> offset_sink;  // the sink block, 0 for none
  uint8_t users_owned_36[124];
  // The record that the table bursts' scene sets, just before the three of
  // the layers.
  LayerOffsetRecord burst_record;
  LayerOffsetRecord layers[kLayers];
};
XRT_CHECK_OFFSET(LayerOffsetBlock, offset_sink, 32);
XRT_CHECK_OFFSET(LayerOffsetBlock, burst_record, 160);
XRT_CHECK_OFFSET(LayerOffsetBlock, layers, 372);
XRT_CHECK_SIZE(LayerOffsetBlock, 1008);

// A record's pair in the sink block: its sine product and its cosine
// product negated.
struct LayerOffsetPair {
  be<int32_t> offset_sin;
  be<int32_t> offset_cos_negated;
};
struct LayerOffsetSink {
  uint8_t users_owned_0[240];
  LayerOffsetPair burst_pair;
  LayerOffsetPair layers[LayerOffsetBlock::kLayers];
};
XRT_CHECK_OFFSET(LayerOffsetSink, burst_pair, 240);
XRT_CHECK_OFFSET(LayerOffsetSink, layers, 248);
XRT_CHECK_SIZE(LayerOffsetSink, 272);

inline gp<LayerOffsetBlock> LayerOffsets(const GuestContext& c) {
  return c.Data<LayerOffsetBlock>(sym::LayerOffsetBlock);
}

// The sink block, while its address lies inside the module's data; 0 for a
// sink of 0 or one elsewhere, which takes no writes.
inline gp<LayerOffsetSink> LayerOffsetSinkOf(const GuestContext& c) {
  const uint32_t sink = LayerOffsets(c)->offset_sink;
  if (sink == 0 || !c.image.Holds(sink, sizeof(LayerOffsetSink))) return gp<LayerOffsetSink>(0);
  return gp<LayerOffsetSink>(sink);
}

}  // namespace orvane::module
