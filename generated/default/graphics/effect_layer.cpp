// The effect layer: construction with its frame history, the per-frame
// easing of its values toward the screen-effect settings, and the release
// of the layer with its task.

#include "generated/default/graphics/effect_layer.h"

#include <cmath>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/screen_effect_kinds.h"
#include "generated/default/graphics/screen_effect_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kClearTarget = 1;
constexpr uint32_t kClearBlack = 0x00000000;

struct HistorySize {
  uint32_t width;
  uint32_t height;
};
constexpr HistorySize kFullHistory{640, 480};
constexpr HistorySize kHalfHistory{320, 240};

// Margin modes: the two bases, a swing that follows the angle, the bases
// swapped; 3 and above keep the bases as they are.
constexpr uint32_t kMarginRatioMode = 0;
constexpr uint32_t kMarginSwingMode = 1;
constexpr uint32_t kMarginSwappedMode = 2;

float Constant(GuestContext& c, DataSymbol symbol) { return ImageFloat(c, symbol); }

gp<be<uint32_t>> SavedRenderTarget(GuestContext& c) { return c.Data<be<uint32_t>>(sym::SavedRenderTarget); }

// value + rate x (target - value), as the single-precision multiply and add
// the game uses for offsets, margins and window positions.
float Ease(float value, float target, float rate) { return Single(value + Single(rate * Single(target - value))); }

// A value closer to its target than the epsilon is set to it; any other
// (a NaN distance too) is still moving.
void Snap(be<float>& value, float target, float epsilon, bool& moving) {
  if (std::fabs(Single(value.get() - target)) < epsilon) {
    value = target;
  } else {
    moving = true;
  }
}

struct MarginTarget {
  float x;
  float y;
};

// The swing: margin base a turned round with the target angle, the angle
// folded into the swing's range first.
MarginTarget SwingMargin(GuestContext& c, const ScreenSettings& s, float a) {
  const float fold_high = Constant(c, sym::FoldHighBound);
  const double period = c.Data<be<double>>(sym::FoldPeriod)->get();
  float g = Single(s.angle_a.get() - Constant(c, sym::SwingAngleOffset));
  if (g > fold_high) {
    g = Single(Single(c.Call<double>(sym::fmod, static_cast<double>(Single(g + fold_high)), period)) - fold_high);
  } else if (g < Constant(c, sym::FoldLowBound)) {
    g = Single(fold_high + Single(c.Call<double>(sym::fmod, static_cast<double>(Single(g - fold_high)), period)));
  }
  float t = -std::fabs(g);
  if (std::fabs(g) > Constant(c, sym::FoldThreshold)) t = Single(Constant(c, sym::FoldLowBound) + std::fabs(g));

  const bool wide = c.Data<be<uint32_t>>(sym::WideScreenFlag)->get() != 0;
  const float len = Single(Constant(c, sym::ScreenQuadHeight) *
                           Constant(c, wide ? sym::SwingFactorWide : sym::SwingFactor));
  const float co = Single(c.Call<double>(sym::cos, static_cast<double>(t)));
  const float n = Single(c.Call<double>(sym::sin, static_cast<double>(t)));
  const float zero = Constant(c, sym::ZeroFloat);
  // (zero, len) turned by t.
  const float dx = FusedMulAdd(co, zero, -Single(len * n));
  const float dy = FusedMulAdd(len, co, Single(zero * n));
  return {Single(a + dx), Single(Single(a * Constant(c, sym::MarginRatio)) + dy)};
}

MarginTarget MarginTargetOf(GuestContext& c, const ScreenSettings& s) {
  const float a = s.origin_x;
  const float b = s.origin_y;
  switch (s.origin_mode.get()) {
    case kMarginRatioMode:
      return {a, Single(a * Constant(c, sym::MarginRatio))};
    case kMarginSwingMode:
      return SwingMargin(c, s, a);
    case kMarginSwappedMode:
      return {b, a};
    default:
      return {a, b};
  }
}

// Brings the current angle within the wrap bounds of the target by whole
// turns. A turn that no longer changes the angle (an infinite or huge
// angle from the settings) ends the search rather than looping forever.
void WrapAngle(GuestContext& c, ScreenSettings& s) {
  const float turn = Constant(c, sym::EffectFullTurn);
  const float high = Constant(c, sym::AngleWrapHighBound);
  const float low = Constant(c, sym::AngleWrapLowBound);
  while (Single(s.angle_a_now.get() - s.angle_a.get()) > high) {
    const float turned = Single(s.angle_a_now.get() - turn);
    if (turned == s.angle_a_now.get()) break;
    s.angle_a_now = turned;
  }
  while (low > Single(s.angle_a_now.get() - s.angle_a.get())) {
    const float turned = Single(s.angle_a_now.get() + turn);
    if (turned == s.angle_a_now.get()) break;
    s.angle_a_now = turned;
  }
}

}  // namespace

gp<EffectLayer> EffectLayerConstructor(GuestContext& c, gp<EffectLayer> layer, uint32_t half_size) {
  const float zero = Constant(c, sym::ZeroFloat);
  const float one = Constant(c, sym::OneFloat);
  EffectLayer& l = *layer;
  l.half_size = half_size;
  l.phase = zero;
  l.fade_in = zero;
  l.tint[0] = one;
  l.tint[1] = one;
  l.tint[2] = one;
  l.tint[3] = zero;

  const gp<ScreenSettings> settings = StoredScreenEffectSettings(c);
  *c.Data<be<uint32_t>>(sym::ScreenEffectSettingsPtr) = settings.address() + kEffectSettingsOffset;
  ScreenSettings& s = *settings;

  // The eased values start at their targets, the margins at the two bases
  // whatever the mode.
  l.offset_x = s.offset_x.get();
  l.offset_y = s.offset_y.get();
  s.module_status = 0;
  l.margin_x = s.origin_x.get();
  l.margin_y = s.origin_y.get();
  s.angle_a_now = s.angle_a.get();

  for (uint32_t i = 0; i < kEffectWindows; ++i) {
    l.window_source[i].u = Constant(c, sym::InitialWindowU);
    l.window_source[i].v = Constant(c, sym::InitialWindowV);
    l.window_source[i].w = zero;
    l.window_source[i].h = zero;
    l.windows[i].x = s.items[i].pos_x.get();
    l.windows[i].y = s.items[i].pos_y.get();
    l.windows[i].scale = s.items[i].size.get();
    l.window_fade[i] = zero;
    l.window_follow[i] = 0;
  }

  *SavedRenderTarget(c) = c.Call<uint32_t>(sym::D3DDevice_GetRenderTarget, DrawingDevice(c), kRenderTarget0);
  const uint32_t surface = c.Data<be<uint32_t>>(half_size ? sym::HalfSurface : sym::FullSurface)->get();
  c.Call(sym::D3DDevice_SetRenderTarget, DrawingDevice(c), kRenderTarget0, surface);
  c.Call(sym::D3DDevice_Clear, DrawingDevice(c), uint32_t{0}, uint32_t{0}, kClearTarget, kClearBlack, zero,
         uint32_t{0}, uint32_t{0});

  // Every history texture starts as a copy of the cleared surface:
  // transparent black. A record whose texture was not made has nothing to
  // resolve into.
  l.history_index = 0;
  l.current_history = 0;
  const HistorySize size = half_size ? kHalfHistory : kFullHistory;
  for (uint32_t i = 0; i < kHistoryFrames; ++i) {
    const gp<TextureStageRecord> record = HistoryRecord(layer, i);
    InitTextureStageRecord(c, record, size.width, size.height);
    if (record->texture.get()) ResolveToTexture(c, record->texture);
  }

  c.Call(sym::D3DDevice_SetRenderTarget, DrawingDevice(c), kRenderTarget0, SavedRenderTarget(c)->get());
  ReleaseHeldWord(c, *SavedRenderTarget(c));

  CreateGlowRecords(c);
  return layer;
}

// Without a layer (its allocation failed) there is nothing to ease.
void UpdateEffectLayer(GuestContext& c) {
  const gp<EffectLayer> layer = TheEffectLayer(c);
  if (!layer) return;
  EffectLayer& l = *layer;
  ScreenSettings& s = *TheScreenEffectSettings(c);
  const float one = Constant(c, sym::OneFloat);
  const float r = Constant(c, sym::EffectEasingRate);
  const float epsilon = Constant(c, sym::SnapEpsilon);
  bool moving = false;

  // The fade-in starts once the pulse has passed one.
  l.phase = Single(l.phase.get() + Constant(c, sym::EffectPhaseStep));
  if (l.phase.get() > one) {
    l.fade_in = Single(l.fade_in.get() + Constant(c, sym::EffectFadeInStep));
    if (l.fade_in.get() > one) l.fade_in = one;
  }
  l.tint[0] = one;
  l.tint[1] = one;
  l.tint[2] = one;
  l.tint[3] = l.fade_in.get();

  l.offset_y = Ease(l.offset_y, s.offset_y, r);
  l.offset_x = Single(l.offset_x.get() + Single(Single(s.offset_x.get() - l.offset_x.get()) * r));

  WrapAngle(c, s);
  const float d = Single(s.angle_a_now.get() - s.angle_a.get());
  s.angle_a_now = FusedMulAdd(-d, Constant(c, sym::EffectAngleEasingRate), s.angle_a_now.get());

  const MarginTarget target = MarginTargetOf(c, s);
  l.margin_y = Ease(l.margin_y, target.y, r);
  l.margin_x = Ease(l.margin_x, target.x, r);

  for (uint32_t i = 0; i < kEffectWindows; ++i) {
    WindowPlacement& p = l.windows[i];
    const DerivedLayoutItem& t = s.items[i];
    p.scale = FusedMulAdd(Single(t.size.get() - p.scale.get()), r, p.scale.get());
    p.y = Single(p.y.get() + Single(Single(t.pos_y.get() - p.y.get()) * r));
    p.x = Ease(p.x, t.pos_x, r);
    Snap(p.scale, t.size, epsilon, moving);
    Snap(p.x, t.pos_x, epsilon, moving);
    Snap(p.y, t.pos_y, epsilon, moving);
  }

  Snap(s.angle_a_now, s.angle_a, epsilon, moving);
  Snap(l.margin_x, target.x, epsilon, moving);
  Snap(l.margin_y, target.y, epsilon, moving);
  Snap(l.offset_x, s.offset_x, epsilon, moving);
  Snap(l.offset_y, s.offset_y, epsilon, moving);

  l.primitive_kind = moving ? kQuadMoving : kQuadSettled;
}

void EffectLayerDestructor(GuestContext& c, gp<EffectLayer> layer) {
  ReleaseGlowRecords(c);
  for (uint32_t i = 0; i < kHistoryFrames; ++i) {
    ReleaseTextureStageRecord(c, HistoryRecord(layer, i));
  }
}

// The layer goes with its task. `EffectLayerPtr` is cleared with it, so
// that no update or dispatch reaches the freed layer before the next task
// makes its own.
void ScreenEffectTaskDestructor(GuestContext& c, gp<ScreenEffectTask> task) {
  be_gp<EffectLayer>& current = *c.Data<be_gp<EffectLayer>>(sym::EffectLayerPtr);
  if (const gp<EffectLayer> layer = current.get()) {
    EffectLayerDestructor(c, layer);
    GuestDelete(c, layer.address());
    current = gp<EffectLayer>(0);
  }
  DestroyVector(c, task.at<GuestVector>(offsetof(ScreenEffectTask, views)));
  c.Call(sym::TaskList_DeleteAll, ParallelOf(task.at<TaskGroup>(0)));
  c.Call(sym::TaskList_DeleteAll, SequenceOf(task.at<TaskGroup>(0)));
}

XRT_GUEST_ROUTINE(sym::EffectLayer_EffectLayer, EffectLayerConstructor);
XRT_GUEST_ROUTINE(sym::UpdateEffectLayer, UpdateEffectLayer);
XRT_GUEST_ROUTINE(sym::EffectLayer_Destructor, EffectLayerDestructor);
XRT_GUEST_ROUTINE(sym::ScreenEffectTask_Destructor, ScreenEffectTaskDestructor);
XRT_GUEST_ROUTINE(sym::ScreenEffectTask_DeletingDestructor, DeleteWithBody<ScreenEffectTaskDestructor>);

}  // namespace orvane::main_image
