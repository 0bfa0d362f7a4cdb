// The delayed-frame windows: up to four picture-in-picture windows, each
// showing the frame captured a set number of frames ago, cut out round a
// fixed rectangle or round a tracked point as it was in that frame. A
// window's cut-out glides towards its target, its fade rises while it is
// closed and falls while it is open, and a followed point is only followed
// once it has been present for 90 frames in a row.

#include <cmath>

#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/drawing_resources.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/rounded_outline.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "generated/default/graphics/texture_stages.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kWindows = 4;
// Rows of the window rectangle and tracked-point tables: mode 0 and three
// zoom steps for each of the two tracked points.
constexpr uint32_t kWindowModes = 7;
constexpr uint32_t kTrackedPoints = 2;
constexpr uint32_t kSlotWindow = 17;
constexpr uint32_t kFollowFrames = 90;
constexpr uint32_t kZoomSteps = 3;
constexpr int32_t kNotTracked = -1;

struct WindowRectangle {
  be<float> a;
  be<float> b;
  be<float> c;
  be<float> d;
};
XRT_CHECK_SIZE(WindowRectangle, 16);

struct TrackedCoordinates {
  uint8_t pad0[12];
  be<int32_t> vertical[kTrackedPoints];
  be<int32_t> horizontal[kTrackedPoints];
};
XRT_CHECK_OFFSET(TrackedCoordinates, vertical, 12);
XRT_CHECK_OFFSET(TrackedCoordinates, horizontal, 20);

struct Target {
  float u, v, w, h;
};

void RecordTrackedPoints(gp<EffectLayer> layer, gp<ScreenSettings> s) {
  const uint32_t slot = layer->history_index;
  for (uint32_t j = 0; j < kTrackedPoints; ++j) {
    const gp<TrackedCoordinates> tracked(s->module_status);
    const bool present = tracked.address() != 0;
    layer->history_y[slot][j] = present ? tracked->vertical[j].get() : kNotTracked;
    layer->history_x[slot][j] = present ? tracked->horizontal[j].get() : kNotTracked;
  }
}

// The cut-out's centre, held R pixels inside the edges of the quad area.
float ClampCentre(float centre, float r, float extent) {
  if (r > centre) return r;
  if (centre > extent - r) return extent - r;
  return centre;
}

Target TargetOf(GuestContext& c, gp<EffectLayer> layer, int32_t mode, uint32_t window, uint32_t slot) {
  const gp<WindowRectangle> rectangles = c.Data<WindowRectangle>(sym::WindowRectangleTable);
  const float texel_width = ImageFloat(c, sym::CaptureTexelWidth);
  const float texel_height = ImageFloat(c, sym::CaptureTexelHeight);
  if (mode <= 0) return {rectangles[0].a, rectangles[0].b, rectangles[0].c, rectangles[0].d};

  const WindowRectangle& rectangle = rectangles[static_cast<uint32_t>(mode)];
  const int32_t point = c.Data<be<int32_t>>(sym::WindowTrackedPointTable)[static_cast<uint32_t>(mode)];
  be<uint32_t>& counter = layer->window_follow[window];
  // A row naming no tracked point (negative, or past the two the layer
  // records) cuts out its fixed rectangle.
  if (point < 0 || point >= static_cast<int32_t>(kTrackedPoints)) {
    counter = kFollowFrames;
    const float right = rectangle.a + rectangle.c;
    return {FusedMulAdd(-right, texel_width, ImageFloat(c, sym::OneFloat)), rectangle.b * texel_height,
            rectangle.c, rectangle.d};
  }

  const uint32_t j = static_cast<uint32_t>(point);
  const float r = c.Data<be<float>>(sym::WindowZoomTable)[static_cast<uint32_t>(mode - 1) % kZoomSteps];
  const float size = r * ImageFloat(c, sym::OrthoScale);
  float cy = ImageFloat(c, sym::PresentationPivotY);
  float cx = ImageFloat(c, sym::PresentationPivotX);
  const int32_t y = layer->history_y[slot][j];
  if (y < 0) {
    counter = 0;
  } else if (counter.get() < kFollowFrames) {
    counter = counter.get() + 1;
  } else {
    const float scale = ImageFloat(c, sym::TrackedCoordinateScale);
    cy = static_cast<float>(y) * scale;
    cx = static_cast<float>(layer->history_x[slot][j].get()) * scale;
  }
  cy = ClampCentre(cy, r, ImageFloat(c, sym::ScreenQuadHeight));
  cx = ClampCentre(cx, r, ImageFloat(c, sym::ScreenQuadWidth));
  return {(cx - r) * texel_width, (cy - r) * texel_height, size, size};
}

void DrawWindow(GuestContext& c, gp<EffectLayer> layer, gp<ScreenSettings> s, uint32_t i) {
  const DerivedLayoutItem& config = s->items[i];
  int32_t mode = config.value_a;
  // The mode tables serve modes up to the last row; a mode past them is
  // shown as a closed window rather than read from beyond the tables.
  if (mode >= static_cast<int32_t>(kWindowModes)) mode = 0;

  const float rate = ImageFloat(c, sym::WindowEasingRate);
  const float one = ImageFloat(c, sym::OneFloat);
  be<float>& fade = layer->window_fade[i];
  fade = mode > 0 ? FusedMulAdd(-fade.get(), rate, fade.get()) : FusedMulAdd(one - fade.get(), rate, fade.get());
  if (mode <= 0 && fade.get() < ImageFloat(c, sym::WindowHideThreshold)) return;

  const uint32_t slot = (layer->history_index.get() - uint32_t(config.interval.get()) + kHistoryFrames) % kHistoryFrames;
  const Target target = TargetOf(c, layer, mode, i, slot);

  const float keep = ImageFloat(c, sym::WindowKeepFactor);
  WindowSource& source = layer->window_source[i];
  source.h = FusedMulAdd(source.h, keep, target.h * rate);
  source.w = FusedMulAdd(source.w, keep, target.w * rate);
  source.u = FusedMulAdd(source.u, keep, target.u * rate);
  source.v = FusedMulAdd(source.v, keep, target.v * rate);
  const float u = source.u, v = source.v, w = source.w, h = source.h;

  const WindowPlacement& placement = layer->windows[i];
  const float pw = std::nearbyint(w * placement.scale.get());
  const float ph = std::nearbyint(h * placement.scale.get());
  const float uf = FusedMulAdd(w, ImageFloat(c, sym::CaptureTexelWidth), u);
  const float vf = FusedMulAdd(h, ImageFloat(c, sym::CaptureTexelHeight), v);

  StackFrame frame(c.ctx, c.base, sizeof(Matrix44) + sizeof(ScreenQuad));
  const gp<Matrix44> model = frame.Alloc<Matrix44>();
  const float half = ImageFloat(c, sym::OneHalf);
  LoadModelTemplate(c, model);
  model->m[3] = FusedMulAdd(-pw, half, model->m[3]);
  model->m[7] = FusedMulAdd(-ph, half, model->m[7]);
  UploadPresentationTransform(c, model, ImageFloat(c, sym::ScreenWidth), ImageFloat(c, sym::ScreenHeight),
                              placement.x, placement.y, s->angle_a_now);

  const float zero = ImageFloat(c, sym::ZeroFloat);
  const gp<ScreenQuad> quad = frame.Alloc<ScreenQuad>();
  SetQuadVertex(quad->vertex[0], zero, zero, u, v);
  SetQuadVertex(quad->vertex[1], pw, zero, uf, v);
  SetQuadVertex(quad->vertex[2], zero, ph, u, vf);
  SetQuadVertex(quad->vertex[3], pw, ph, uf, vf);

  const float alpha = FusedMulAdd(-fade.get(), ImageFloat(c, sym::WindowFadeDepth), layer->tint[3]);
  if (!(alpha > zero)) return;
  SetPixelConstantValues(c, kTintRegister, layer->tint[0], layer->tint[1], layer->tint[2], alpha);
  DrawRoundedOutline(c, quad);
  BindShaderSlot(c, kSlotWindow);
  const gp<TextureStageRecord> history = HistoryRecord(layer, slot);
  const uint32_t filter = config.value_b.get() ? 1 : 0;
  history->mag_filter = filter;
  history->min_filter = filter;
  SetTextureStage(c, history, 0);
  DrawQuadOfKind(c, layer, quad);
  if (config.counter.get() && mode > 0) {
    DrawBorderFrame(c, layer, quad);
    SetBlendControl(c, kBlendSourceAlpha);  // the frame leaves blending opaque
  }
}

}  // namespace

void DrawDelayedFrameWindows(GuestContext& c, gp<EffectLayer> layer) {
  const gp<ScreenSettings> s = TheScreenEffectSettings(c);
  if (!s->flag_b.get()) return;

  ResetBlendAndTint(c);
  SetBlendControl(c, kBlendSourceAlpha);
  RecordTrackedPoints(layer, s);
  for (uint32_t i = 0; i < kWindows; ++i) DrawWindow(c, layer, s, i);
}

XRT_GUEST_ROUTINE(sym::DrawDelayedFrameWindows, DrawDelayedFrameWindows);

}  // namespace orvane::main_image
