// The type-2 figure's curve chains: sprites laid along the cubic curve
// through the owner's four control points, each turned along the curve, and
// an end piece that turns toward the curve's last stretch a little each
// frame.

#include <algorithm>
#include <optional>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/assembly2_figure.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/bezier_point.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kChainSprite = 34960;
constexpr uint32_t kChainRootSprite = 34977;
constexpr uint32_t kChainEndSprite = 34943;

// The chain hangs within a quarter turn either side of straight down.
constexpr int32_t kChainAngleLow = 192, kChainAngleHigh = 320;
constexpr int32_t kChainDown = 256;
constexpr int32_t kChainEndTurn = 4;
// Samples are spread over 127 of the curve's 128 steps.
constexpr int32_t kChainSampleSpan = 127;
constexpr int32_t kChainSpriteRaise = 2;  // pixels, above the samples past the root
// The chain sprites' frames start 4 units before the end piece's.
constexpr int32_t kChainFrameOrigin = 188;
// The end piece's offsets are measured from this pixel of its sprite.
constexpr int32_t kChainEndOriginX = 7, kChainEndOriginY = 6;

int32_t ChainAngle(int32_t a) { return std::clamp(a, kChainAngleLow, kChainAngleHigh); }

// The frame of a clamped angle: the right chain reads the left chain's
// frames backwards.
uint32_t ChainFrame(int32_t angle, bool left, int32_t origin) {
  const int32_t v = left ? angle : -angle;
  return static_cast<uint32_t>((v - origin) >> 3) & 63;
}

int32_t Direction(GuestContext& c, int32_t to_x, int32_t to_y, int32_t from_x, int32_t from_y) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::AngleBetweenPoints, to_x, to_y, from_x, from_y));
}

// The end piece turns at most 4 units a frame along the shorter way, the
// negative way when the target lies exactly opposite.
uint32_t TurnEndPiece(uint32_t angle, int32_t target) {
  const uint32_t s = angle & kAngleMask;
  const uint32_t d = (static_cast<uint32_t>(target) - s) & kAngleMask;
  if (d == 0) return s;
  if (d <= kChainEndTurn || d >= 512 - kChainEndTurn) return static_cast<uint32_t>(target);
  return (d < 256 ? s + kChainEndTurn : s - kChainEndTurn) & kAngleMask;
}

// Side -1 negates a whole-pixel offset.
int32_t Sided(bool left, int32_t pixels) {
  return PixelsToFixed(left ? -pixels : pixels);
}

}  // namespace

void DrawCurveChain(GuestContext& c, uint32_t index, uint32_t work, uint32_t layer,
                    uint32_t colour, uint32_t alpha) {
  const gp<CurveChainRecord> chain = Assembly2Owner(work).chain(index);
  const bool left = index == 0;
  const auto draw_layer = static_cast<int32_t>(layer);
  const uint32_t root_table = Assembly2TableAddress(c, Assembly2Table::kChainRoot);
  const uint32_t end_table = Assembly2TableAddress(c, Assembly2Table::kChainEnd);

  // The owner keeps at most seven points; a count outside that is held to
  // it so the samples stay inside their buffer.
  const int32_t n = std::clamp(chain->points.get(), 0, kCurveChainMaxPoints);
  BezierControls controls;
  for (int j = 0; j < 4; ++j) {
    controls.x[j] = chain->controls[j][0];
    controls.y[j] = chain->controls[j][1];
  }
  BezierPoint points[kCurveChainMaxPoints];
  for (int32_t k = 0; k < n; ++k)
    points[k] = BezierCurvePoint(static_cast<uint32_t>(kChainSampleSpan * k / n), controls);
  const BezierPoint end = {chain->end_x, chain->end_y};

  for (int32_t k = 0; k < n; ++k) {
    const BezierPoint to = k + 1 < n ? points[k + 1] : end;
    const int32_t angle = ChainAngle(Direction(c, to.x, to.y, points[k].x, points[k].y));
    const uint32_t f = ChainFrame(angle, left, kChainFrameOrigin);
    if (k == 0) {
      const std::optional<LayoutPair> root = BytePair(c, root_table, f);
      if (!root) continue;
      DrawAssemblySprite(c, BuildSpriteId(kChainRootSprite) + f,
                         AddWrap(points[0].x, Sided(left, root->x)),
                         AddWrap(points[0].y, PixelsToFixed(root->y)), draw_layer, colour, alpha,
                         left);
    } else {
      DrawAssemblySprite(c, BuildSpriteId(kChainSprite) + f, points[k].x,
                         SubWrap(points[k].y, PixelsToFixed(kChainSpriteRaise)), draw_layer,
                         colour, alpha, left);
    }
  }

  const int32_t target =
      n == 0 ? kChainDown
             : ChainAngle(Direction(c, end.x, end.y, points[n - 1].x, points[n - 1].y));
  const uint32_t angle = TurnEndPiece(chain->end_angle, target);
  chain->end_angle = angle;
  const uint32_t f = ChainFrame(ChainAngle(static_cast<int32_t>(angle)), left, kChainAngleLow);
  const std::optional<LayoutPair> offset = BytePair(c, end_table, f);
  if (!offset) return;
  DrawAssemblySprite(c, BuildSpriteId(kChainEndSprite) + f,
                     AddWrap(end.x, Sided(left, SubWrap(offset->x, kChainEndOriginX))),
                     AddWrap(end.y, PixelsToFixed(SubWrap(offset->y, kChainEndOriginY))),
                     draw_layer, colour, alpha, left);
}

XRT_GUEST_ROUTINE(sym::DrawCurveChain, DrawCurveChain);

}  // namespace orvane::module
