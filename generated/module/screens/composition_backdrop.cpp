// The composition screen's backdrop, drawn before the emblem: a strip of ten
// rows of tiles that scrolls slowly right and darkens as the backdrop level
// rises, and two tiled layers of one large sprite that drift across the
// screen, turn with the wanderer and fade in with the backdrop level. The
// fly-in pieces take their step here first.
#include <algorithm>

#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/composition_screen.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace composition_backdrop {

constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kLayer = 240;
constexpr uint32_t kStripA = 5527, kStripB = 5537;
constexpr uint32_t kStripRows = 10;
constexpr uint32_t kDriftTile = 1221;
constexpr int32_t kScrollStep = 0x5555;     // a third of a pixel
constexpr int32_t kScrollWrap = 0x1DFAAAB;  // 479 2/3 pixels
constexpr int32_t kPushX = 4017, kPushY = 799;
constexpr int32_t kWrap = 256 * kPixel;
constexpr int32_t kTileSpan = 256 * kPixel, kTileHalf = 128 * kPixel;

void WrapDrift(be<int32_t>& v) {
  if (v.get() <= -kWrap) {
    v = v.get() + kWrap;
  } else if (v.get() >= kWrap) {
    v = v.get() - kWrap;
  }
}

// The strip's tiles stand by their top-left corners.
void DrawStrip(GuestContext& c, CompositionState& st) {
  const int32_t shift = Build().composition.sprite_shift;
  const uint32_t grey = static_cast<uint32_t>(255 - st.backdrop_level.get() * 167 / 255);
  const uint32_t colour = grey * 0x010101u;
  const int32_t s = st.strip_scroll.get();
  for (uint32_t j = 0; j < kStripRows; ++j) {
    const int32_t y = PixelsToFixed(288 - 32 * static_cast<int32_t>(j));
    const uint32_t a = static_cast<uint32_t>(static_cast<int32_t>(kStripA + j) + shift);
    const uint32_t b = static_cast<uint32_t>(static_cast<int32_t>(kStripB + j) + shift);
    const struct {
      uint32_t id;
      int32_t x;
    } tiles[] = {{a, -8}, {b, 232}, {a, 472}};
    for (const auto& tile : tiles) {
      const gp<SpriteCommand> sprite = DrawSprite(c, tile.id, AddWrap(s, PixelsToFixed(tile.x)), y, kLayer);
      if (!sprite) continue;
      sprite->colour = colour;
      PlaceByCorner(sprite);
    }
  }
  st.strip_scroll = AddWrap(s, kScrollStep);
  if (st.strip_scroll.get() > 0) st.strip_scroll = st.strip_scroll.get() - kScrollWrap;
}

void StepDrift(GuestContext& c, CompositionScene& s, uint32_t k) {
  DriftLayer& d = s.drift[k];
  d.x = AddWrap(d.x.get(), s.drift_factor.get() << 12);
  if (s.drift_push.get() != 0) {
    d.x = AddWrap(d.x.get(), MulWrap(s.drift_push.get(), kPushX));
    d.y = AddWrap(d.y.get(), MulWrap(s.drift_push.get(), kPushY));
    if (s.drift_level.get() > 128 && (Word(c, sym::StageFrameCounter).get() & 3) == 0) {
      s.drift_push = std::max(s.drift_push.get() - 1, 0);
    }
  }
  MoveCompositionPoint(c, d.x, d.y, d.speed.get(), d.heading.get());
  WrapDrift(d.x);
  WrapDrift(d.y);
  const uint32_t a = c.Call<uint32_t>(sym::AngleStep, PixelsToFixed(120 + 32 * static_cast<int32_t>(k)),
                                      PixelsToFixed(160), s.wanderer.x.get(), s.wanderer.y.get()) &
                     kAngleMask;
  d.heading = TurnAngle(a, d.heading.get(), 2);
}

void DrawDrift(GuestContext& c, CompositionScene& s, uint32_t k) {
  const DriftLayer& d = s.drift[k];
  const int32_t alpha = s.drift_level.get() * d.alpha_factor.get() / 255;
  for (int32_t j = 0; j < 4; ++j) {
    for (int32_t i = 0; i < 3; ++i) {
      const gp<SpriteCommand> tile = DrawSprite(c, kDriftTile, AddWrap(d.x.get(), i * kTileSpan - kTileHalf),
                                                AddWrap(d.y.get(), j * kTileSpan - kTileHalf), kLayer);
      FlagComposition(c, tile, kAdditivePattern, alpha);
    }
  }
}

}  // namespace composition_backdrop
}  // namespace

// Until the backdrop level rises above 0 the drift layers neither move nor
// show.
void CompositionBackdrop(GuestContext& c, uint32_t block) {
  using namespace composition_backdrop;
  Composition b(block);
  CompositionPiecesStep(c, block);
  DrawStrip(c, b.state());
  CompositionScene& s = b.scene();
  s.drift_level = b.state().backdrop_level.get();
  if (s.drift_level.get() == 0) return;
  for (uint32_t k = 0; k < 2; ++k) StepDrift(c, s, k);
  for (uint32_t k = 0; k < 2; ++k) DrawDrift(c, s, k);
}

XRT_GUEST_ROUTINE(sym::CompositionBackdrop, CompositionBackdrop);

}  // namespace orvane::module
