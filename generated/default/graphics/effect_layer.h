#pragma once
// The effect layer: the state of the screen-effect chain. It keeps the
// values the effect kinds animate (pulse, fade-in, tint, presentation
// offset and margins, the four delayed-frame windows, the screen quad's
// primitive kind) and a history of the last 91 captured frames.
// `EffectLayerPtr` holds the current layer while its task lives.

#include "generated/default/graphics/screen_effect_settings.h"
#include "generated/default/graphics/texture_stages.h"

namespace orvane::main_image {

inline constexpr uint32_t kHistoryFrames = 91;

// Where a delayed-frame window is drawn; the rest of its slot is unused.
struct WindowPlacement {
  be<float> x;
  be<float> y;
  be<float> scale;
  uint8_t pad12[20];
};
XRT_CHECK_SIZE(WindowPlacement, 32);

struct WindowSource {
  be<float> u;
  be<float> v;
  be<float> w;
  be<float> h;
};
XRT_CHECK_SIZE(WindowSource, 16);

struct EffectLayer {
  be<float> phase;
  be<uint32_t> half_size;  // 320 x 240 history and the half surface
  be<float> fade_in;
  uint8_t pad12[4];
  be<float> tint[4];
  be<uint32_t> history_y[kHistoryFrames][2];
  be<uint32_t> history_x[kHistoryFrames][2];
  TextureStageRecord history[kHistoryFrames];
  be<uint32_t> history_index;
  be<uint32_t> current_history;  // guest pointer to a history record
  uint8_t pad6956[4];
  be<float> offset_x;
  be<float> offset_y;
  be<float> margin_x;
  be<float> margin_y;
  WindowPlacement windows[kEffectWindows];
  WindowSource window_source[kEffectWindows];
  be<float> window_fade[kEffectWindows];
  be<uint32_t> window_follow[kEffectWindows];
  be<uint32_t> primitive_kind;  // of the screen quad: kQuadSettled or kQuadMoving
  uint8_t pad7204[12];
};
XRT_CHECK_OFFSET(EffectLayer, tint, 16);
XRT_CHECK_OFFSET(EffectLayer, history_y, 32);
XRT_CHECK_OFFSET(EffectLayer, history_x, 760);
XRT_CHECK_OFFSET(EffectLayer, history, 1488);
XRT_CHECK_OFFSET(EffectLayer, history_index, 6948);
XRT_CHECK_OFFSET(EffectLayer, current_history, 6952);
XRT_CHECK_OFFSET(EffectLayer, offset_x, 6960);
XRT_CHECK_OFFSET(EffectLayer, margin_y, 6972);
XRT_CHECK_OFFSET(EffectLayer, windows, 6976);
XRT_CHECK_OFFSET(EffectLayer, window_source, 7104);
XRT_CHECK_OFFSET(EffectLayer, window_fade, 7168);
XRT_CHECK_OFFSET(EffectLayer, window_follow, 7184);
XRT_CHECK_OFFSET(EffectLayer, primitive_kind, 7200);
XRT_CHECK_SIZE(EffectLayer, 7216);

// Primitive kinds of the screen quad: settled, or still easing this frame.
inline constexpr uint32_t kQuadSettled = 4;
inline constexpr uint32_t kQuadMoving = 6;

gp<EffectLayer> EffectLayerConstructor(GuestContext& c, gp<EffectLayer> layer, uint32_t half_size);
void UpdateEffectLayer(GuestContext& c);
void EffectLayerDestructor(GuestContext& c, gp<EffectLayer> layer);

// History record i of a layer.
inline gp<TextureStageRecord> HistoryRecord(gp<EffectLayer> layer, uint32_t i) {
  return layer.at<TextureStageRecord>(static_cast<int32_t>(offsetof(EffectLayer, history) + i * sizeof(TextureStageRecord)));
}

// The current layer, 0 while no screen-effect task has one.
inline gp<EffectLayer> TheEffectLayer(GuestContext& c) {
  return c.Data<be_gp<EffectLayer>>(sym::EffectLayerPtr)->get();
}

}  // namespace orvane::main_image
