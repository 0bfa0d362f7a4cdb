/*
 * Computes a draw's viewport record from the device image, the targets and the selected tile.
 * ComputeViewport gathers its inputs into a key and returns the stored record if the key matches
 * the last one. Otherwise it decides whether the host viewport can carry the guest transform or
 * the shader must apply it, then clips the scissor in guest pixels and scales it last. The memo is
 * a single global entry without a lock of its own.
 */
#include "src/pavik_engine/gpu/render/draw/state/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/draw/state/draw_targets.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"

namespace pavik::gpu {
namespace {

using device_words::Float;
using device_words::Word;

// Bit i enables the i-th of the six words that start at kViewportScaleX, which is how the value
// lambda pairs them.
constexpr uint32_t kXScaleEnable = 1u << 0;
constexpr uint32_t kXOffsetEnable = 1u << 1;
constexpr uint32_t kYScaleEnable = 1u << 2;
constexpr uint32_t kYOffsetEnable = 1u << 3;
constexpr uint32_t kZScaleEnable = 1u << 4;
constexpr uint32_t kZOffsetEnable = 1u << 5;
constexpr uint32_t kXYEnables = kXScaleEnable | kXOffsetEnable | kYScaleEnable | kYOffsetEnable;
constexpr uint32_t kWindowOffsetEnable = 1u << 16;

// Compared with memcmp, so it must hold no implicit padding: all members are built from 4-byte
// values. An input that affects the record has to be in here, or the memo would return a record
// made for another value of it.
struct ViewportKey {
  uint32_t control;
  uint32_t viewportWords[6];
  uint32_t mode;
  uint32_t windowOffset;
  uint32_t scissorTL;
  uint32_t scissorBR;
  uint32_t vertexControl;
  uint32_t flags;
  TileRect tile;
  int32_t width, height, requestedWidth, requestedHeight;
  uint32_t scaleIndex;
  uint32_t zero[2];
};
static_assert(sizeof(ViewportKey) == 96);

struct ViewportMemo {
  bool valid = false;
  ViewportKey key;
  ViewportRecord record;
};
ViewportMemo g_viewport_memo;

// Moves bit 14 into the sign bit and shifts back: 0x7FF8 becomes -8, and 16 stays 16.
int32_t SignExtend15(uint32_t value) { return int32_t(value << 17) >> 17; }

// The one tile whose select bits are set, or null when none or several are.
const TileRect* SelectedTile(uint32_t predication, const TileState& tiles) {
  if (tiles.rects == nullptr || tiles.count < 2) return nullptr;
  // A zero predication word means no restriction from the device.
  const uint32_t selection = (predication != 0 ? predication : ~0u) & tiles.select;
  const TileRect* found = nullptr;
  // The 32-bit selection has room for 16 tiles at two bits each; either bit selects the tile.
  for (uint32_t i = 0; i < std::min<uint32_t>(tiles.count, 16); ++i) {
    if (((selection >> (2 * i)) & 3) == 0) continue;
    if (found != nullptr) return nullptr;
    found = &tiles.rects[i];
  }
  return found;
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The scissor of one axis in guest pixels, clipped as the transform and the
// tile ask, within 0..size.
void ClipAxis(int32_t& low, int32_t& high, int32_t size, int32_t requested, bool originUsed, bool clipToTransform,
              float center, float scale, const TileRect* tile, int32_t tileLow, int32_t tileHigh) {
  // A scissor that reaches the requested size is taken to mean the whole surface: with 640
  // requested and 1280 actual, 640 becomes 1280 and 320 stays. This does not apply while a tile's
  // origin is in use.
  if (!originUsed && requested != 0 && requested < size && high >= requested) high = size;
  if (clipToTransform) {
    const float extent = std::fabs(scale);
    // Rounding goes outwards so that partly covered pixels stay inside, and the absolute value
    // lets a flipped scale give the same extent.
    low = std::max(low, int32_t(std::floor(center - extent)));
    high = std::min(high, int32_t(std::ceil(center + extent)));
  }
  if (tile != nullptr) {
    low = std::max(low, tileLow);
    high = std::min(high, tileHigh);
  }
  // low is settled first because high is then held at or above it. A range outside the target,
  // such as 700..8191 in 640, ends as the empty 640..640 and not as an inverted one.
  if (low < 0) low = 0;
  if (low > size) low = size;
  high = high > size ? size : std::max(high, low);
}

}  // namespace

void ComputeViewport(ViewportRecord& record, const uint8_t* image, const DrawTargets& targets,
                     const TileState& tiles) {
  // Read once, so the key and the computation below agree even if the setting changes meanwhile.
  const bool halfPixelSetting = drune::pavik_gpu::Tuning().half_pixel_offset.load(std::memory_order_relaxed);
  const TileRect* tile = SelectedTile(Word(image, device_words::kTilePredication), tiles);

  // Zeroed because the tile is filled in only when one is selected; leftovers would make equal
  // inputs compare unequal.
  ViewportKey key{};
  key.control = Word(image, device_words::kViewportControl);
  for (uint32_t i = 0; i < 6; ++i) key.viewportWords[i] = Word(image, device_words::kViewportScaleX + 4 * i);
  key.mode = Word(image, device_words::kModeControl);
  key.windowOffset = Word(image, device_words::kWindowOffset);
  key.scissorTL = Word(image, device_words::kWindowScissorTL);
  key.scissorBR = Word(image, device_words::kWindowScissorBR);
  key.vertexControl = Word(image, device_words::kVertexControl);
  // Bit 0 tells a selected tile whose rectangle is all zeros from no tile.
  key.flags = (tile != nullptr ? 1u : 0u) + (halfPixelSetting ? 2u : 0u);
  if (tile != nullptr) key.tile = *tile;
  key.width = targets.width;
  key.height = targets.height;
  key.requestedWidth = targets.requestedWidth;
  key.requestedHeight = targets.requestedHeight;
  key.scaleIndex = targets.scaleIndex;
  if (g_viewport_memo.valid && std::memcmp(&g_viewport_memo.key, &key, sizeof(key)) == 0) {
    record = g_viewport_memo.record;
    return;
  }

  const uint32_t control = key.control;
  const auto value = [&](uint32_t index, uint32_t enable, float disabled) {
    return (control & enable) != 0 ? Float(image, device_words::kViewportScaleX + 4 * index) : disabled;
  };
  const float xScale = value(0, kXScaleEnable, 1.0f), xOffset = value(1, kXOffsetEnable, 0.0f);
  const float yScale = value(2, kYScaleEnable, 1.0f), yOffset = value(3, kYOffsetEnable, 0.0f);
  const float zScale = value(4, kZScaleEnable, 1.0f), zOffset = value(5, kZOffsetEnable, 0.0f);
  const bool allXY = (control & kXYEnables) == kXYEnables;
  // The host viewport takes just this orientation, x growing to the right and guest y pointing up;
  // a zero or flipped scale goes to the shader.
  const bool direct = allXY && xScale > 0.0f && yScale < 0.0f;
  const float h = halfPixelSetting && (key.vertexControl & 1) == 0 ? 0.5f : 0.0f;

  const float requestedWidth = float(targets.requestedWidth), requestedHeight = float(targets.requestedHeight);
  // Compares the full extent, twice the scale, with half a pixel of tolerance: a scale of 700
  // gives 1400 and is oversized for 1280.
  const bool oversized = allXY && targets.requestedWidth != 0 && targets.requestedHeight != 0 &&
                         (2.0f * xScale > requestedWidth + 0.5f || -2.0f * yScale > requestedHeight + 0.5f);
  const bool originUsed = tile != nullptr && !oversized;
  const int32_t originX = originUsed ? tile->left : 0, originY = originUsed ? tile->top : 0;
  const bool windowOffset = (key.mode & kWindowOffsetEnable) != 0;
  const int32_t windowX = windowOffset ? SignExtend15(key.windowOffset & 0x7FFF) : 0;
  const int32_t windowY = windowOffset ? SignExtend15((key.windowOffset >> 16) & 0x7FFF) : 0;
  // The centre without the half pixel. The scissor clip uses it as it is, while the viewport and
  // the shader offset add h.
  const float fx = xOffset + float(windowX) + float(originX);
  const float fy = yOffset + float(windowY) + float(originY);

  const ResolutionScale scale = ResolutionScaleFor(targets.scaleIndex);
  const float factor = float(scale.numerator) / float(scale.denominator);
  // The zeros are relied on: the direct branch leaves shaderOffset at 0, the other leaves the
  // viewport's origin at 0, and tileOrigin stays 0 without a tile.
  ViewportRecord r{};
  if (direct) {
    // yScale is negative here, so adding it gives the top edge. The half pixel is scaled as well:
    // at 2x an x of 0.5 becomes 1.
    r.viewport[0] = (fx + h - xScale) * factor;
    r.viewport[1] = (fy + h + yScale) * factor;
    r.viewport[2] = 2.0f * xScale * factor;
    r.viewport[3] = -2.0f * yScale * factor;
    r.guestViewportSize[0] = 2.0f * xScale;
    r.guestViewportSize[1] = -2.0f * yScale;
    r.shaderTransform = 0;
    r.shaderScale[0] = r.shaderScale[1] = 1.0f;
  } else {
    r.viewport[2] = float(targets.width) * factor;
    r.viewport[3] = float(targets.height) * factor;
    r.guestViewportSize[0] = float(targets.width);
    r.guestViewportSize[1] = float(targets.height);
    r.shaderTransform = 1;
    r.shaderScale[0] = xScale;
    r.shaderScale[1] = yScale;
    r.shaderOffset[0] = fx + h;
    r.shaderOffset[1] = fy + h;
  }
  r.depthRange[0] = Clamp01(zOffset);
  r.depthRange[1] = Clamp01(zOffset + zScale);
  if (tile != nullptr) {
    r.tileOrigin[0] = float(tile->left);
    r.tileOrigin[1] = float(tile->top);
  }

  // The scissor follows the same tile origin and window offset as the transform, so the two stay
  // aligned.
  const int32_t moveX = originX + windowX, moveY = originY + windowY;
  int32_t left = int32_t(key.scissorTL & 0x7FFF) + moveX, top = int32_t((key.scissorTL >> 16) & 0x7FFF) + moveY;
  int32_t right = int32_t(key.scissorBR & 0x7FFF) + moveX, bottom = int32_t((key.scissorBR >> 16) & 0x7FFF) + moveY;
  // In the shader case the viewport spans the target and no longer bounds the draw, so the scissor
  // does. With an XY enable off there is no full transform to clip to.
  const bool clipToTransform = allXY && !direct;
  ClipAxis(left, right, targets.width, targets.requestedWidth, originUsed, clipToTransform, fx, xScale, tile,
           tile ? tile->left : 0, tile ? tile->right : 0);
  ClipAxis(top, bottom, targets.height, targets.requestedHeight, originUsed, clipToTransform, fy, yScale, tile,
           tile ? tile->top : 0, tile ? tile->bottom : 0);
  const double scissorFactor = double(scale.numerator) / double(scale.denominator);
  const int32_t guestScissor[4] = {left, top, right, bottom};
  // Each edge is rounded on its own after clamping, so edges that are equal in guest pixels stay
  // equal in host pixels.
  for (uint32_t i = 0; i < 4; ++i) r.scissor[i] = int32_t(std::lround(double(guestScissor[i]) * scissorFactor));

  record = r;
  g_viewport_memo.valid = true;
  g_viewport_memo.key = key;
  g_viewport_memo.record = r;
}

}  // namespace pavik::gpu
