#pragma once
// The scenery pieces: three object types of one family that place a group
// of sprites in the scene, chosen by their kind, ride with their scroll
// layer and leave once it has carried them far enough up. The sequence
// controller's channels move parts of their groups; pieces of the first two
// types publish their positions as anchors.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// The first type: plain groups at half parallax.
struct SceneryPieceAWork {
  be<int32_t> x, y;  // 16.16 world position
  uint8_t unused_8[8];
  be<int32_t> layer;
  be<uint32_t> kind;
};
XRT_CHECK_OFFSET(SceneryPieceAWork, layer, 16);
XRT_CHECK_OFFSET(SceneryPieceAWork, kind, 20);
XRT_CHECK_SIZE(SceneryPieceAWork, 24);

// The second type: cross-faded groups that face one way or the other.
struct SceneryPieceBWork {
  be<int32_t> x, y;
  be<int32_t> speed;   // its own motion; nothing sets it
  be<uint32_t> angle;
  be<uint32_t> facing;  // 0 or 1
  be<int32_t> layer;
  be<uint32_t> kind;
  be<uint32_t> anchor;  // 0, 6, 7 or 8
};
XRT_CHECK_OFFSET(SceneryPieceBWork, speed, 8);
XRT_CHECK_OFFSET(SceneryPieceBWork, facing, 16);
XRT_CHECK_OFFSET(SceneryPieceBWork, kind, 24);
XRT_CHECK_OFFSET(SceneryPieceBWork, anchor, 28);
XRT_CHECK_SIZE(SceneryPieceBWork, 32);

// The third type: groups at the world position.
struct SceneryPieceCWork {
  be<int32_t> x, y;
  be<int32_t> layer;
  be<uint32_t> kind;
};
XRT_CHECK_OFFSET(SceneryPieceCWork, layer, 8);
XRT_CHECK_SIZE(SceneryPieceCWork, 16);

}  // namespace orvane::module
