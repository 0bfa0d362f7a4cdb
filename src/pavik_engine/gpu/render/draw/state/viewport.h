#pragma once
// The host viewport, depth range and scissor of a draw, computed from the
// guest's viewport transform, window offset, window scissor, pixel-centre
// convention and predicated tile, at the targets' render scale; and the
// values the shaders need when the host viewport cannot express the guest
// transform. Render thread under the Video's device mutex.

#include <cstddef>
#include <cstdint>

namespace pavik::gpu {

struct DrawTargets;

// The draw path copies bytes 40 to 75 of the record into the shared
// constant block, so the layout is fixed.
struct ViewportRecord {
  float viewport[4];          // x, y, width, height in host pixels
  float depthRange[2];        // minimum, maximum, each within 0..1
  int32_t scissor[4];         // left, top, right, bottom in host pixels
  float guestViewportSize[2];
  uint8_t shaderTransform;    // 1: the shader applies the guest transform
  uint8_t zero[3];
  float shaderScale[2];
  float shaderOffset[2];
  float tileOrigin[2];
};
static_assert(sizeof(ViewportRecord) == 76);
static_assert(offsetof(ViewportRecord, scissor) == 24);
static_assert(offsetof(ViewportRecord, guestViewportSize) == 40);
static_assert(offsetof(ViewportRecord, shaderTransform) == 48);
static_assert(offsetof(ViewportRecord, shaderScale) == 52);
static_assert(offsetof(ViewportRecord, shaderOffset) == 60);
static_assert(offsetof(ViewportRecord, tileOrigin) == 68);

struct TileRect {
  int32_t left, top, right, bottom;
};

// The predicated-tiling state the draw path holds: two select bits per tile
// (tile i in bits 2i and 2i + 1) and the tile rectangles.
struct TileState {
  uint32_t select = ~0u;
  const TileRect* rects = nullptr;
  uint32_t count = 0;
};

// `image`: the captured device image (big-endian words). The last input and
// record are memoised: an equal input returns the stored record.
void ComputeViewport(ViewportRecord& record, const uint8_t* image, const DrawTargets& targets,
                     const TileState& tiles);

}  // namespace pavik::gpu
