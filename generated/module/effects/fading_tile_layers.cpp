// The fading tile layers: four layers, each a grid of 3 by 4 tiles of one
// sprite 256 pixels apart, that wake in turn, fade in as they speed up and
// turn, fade out as they slow down, and start over. As the stage nears its
// end the unit speeds every layer up, waits, fades out and leaves.
#include <cstdint>

#include "generated/module/effects/object_units.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace tile_layers {

enum class LayerState : int32_t { kWaiting = 0, kFadingIn = 1, kFadingOut = 2 };
enum class EndState : int32_t { kRunning = 0, kSpeedingUp = 10, kFadingOut = 20 };

struct TileLayer {
  be<int32_t> state;  // a LayerState; 3 and above only move
  be<int32_t> timer;
  be<int32_t> speed;
  be<uint32_t> heading;
  be<int32_t> x, y;
  be<int32_t> alpha;  // 0 to 160
  be<int32_t> steer_countdown;
  be<int32_t> steer_reload;
};
XRT_CHECK_SIZE(TileLayer, 36);

constexpr uint32_t kLayers = 4;

struct TileLayersWork {
  TileLayer layers[kLayers];
  be<int32_t> base_speed;  // added to every layer's speed
  be<int32_t> end_state;   // an EndState
  be<int32_t> end_wait;
  be<int32_t> word_156;
  be<int32_t> word_160;
  uint8_t unused_164[8];
  be<int32_t> word_172;
  be<int32_t> alpha_factor;
};
XRT_CHECK_OFFSET(TileLayersWork, base_speed, 144);
XRT_CHECK_OFFSET(TileLayersWork, end_wait, 152);
XRT_CHECK_OFFSET(TileLayersWork, word_172, 172);
XRT_CHECK_OFFSET(TileLayersWork, alpha_factor, 176);
XRT_CHECK_SIZE(TileLayersWork, 180);

constexpr uint32_t kWorkSize = sizeof(TileLayersWork);
constexpr int32_t kStartBaseSpeed = 48;
constexpr int32_t kTopBaseSpeed = 96;
constexpr int32_t kBaseSpeedStep = 8;
constexpr int32_t kStartEndWait = 64;
constexpr int32_t kFadeEndWait = 32;
constexpr int32_t kStartWord156 = 0x00580000;
constexpr int32_t kFullAlpha = 160;
constexpr int32_t kAlphaFactorStep = 3;
constexpr int32_t kEndProgress = 527;  // the stage progress the unit's end starts at
constexpr int32_t kWakeSpacing = 30;   // steps between the layers' first wakes
constexpr uint32_t kSpeeds = 13;       // a new speed is 4 + 0..12
constexpr int32_t kLeastSpeed = 4;
constexpr uint32_t kTurns = 5;
constexpr uint32_t kEvenHeading = 384;
constexpr uint32_t kOddHeading = 128;
constexpr uint32_t kScrollLayer = 2;
// Positions wrap into [-256, 256) pixels.
constexpr int32_t kWrap = 0x01000000;
constexpr int32_t kTileSpacing = 0x01000000;
constexpr int32_t kGridOffset = 0x00800000;
constexpr uint32_t kColumns = 3, kRows = 4;
constexpr uint32_t kTileSprite = 1221;
constexpr uint32_t kTileLayer = 13;

gp<TileLayersWork> WorkOf(gp<ObjectRecord> object) { return gp<TileLayersWork>(object->work_address); }

uint32_t Draw(GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// Even layers turn toward larger angles, odd ones toward smaller.
void Turn(TileLayer& l, uint32_t i, uint32_t by) {
  l.heading = (i & 1) == 0 ? l.heading + by : l.heading - by;
}

void EndSequence(GuestContext& c, gp<ObjectRecord> object, TileLayersWork& w) {
  switch (static_cast<EndState>(w.end_state.get())) {
    case EndState::kRunning:
      if (GameBlock::Current(c).stage_progress() >= kEndProgress) {
        w.end_state = static_cast<int32_t>(EndState::kSpeedingUp);
      }
      break;
    case EndState::kSpeedingUp:
      w.base_speed = w.base_speed + kBaseSpeedStep;
      if (w.base_speed > kTopBaseSpeed) {
        w.base_speed = kTopBaseSpeed;
        w.end_wait = kFadeEndWait;
        w.end_state = static_cast<int32_t>(EndState::kFadingOut);
      }
      break;
    case EndState::kFadingOut:
      if (w.end_wait != 0) {
        w.end_wait = w.end_wait - 1;
        break;
      }
      w.alpha_factor = w.alpha_factor - kAlphaFactorStep;
      if (w.alpha_factor <= 0) {
        w.alpha_factor = 0;
        c.Call(sym::EnlistObject, object);
      }
      break;
  }
}

// True when the waiting layer wakes this step.
bool Wake(GuestContext& c, TileLayer& l) {
  l.timer = l.timer - 1;
  if (l.timer >= 0) return false;
  l.state = static_cast<int32_t>(LayerState::kFadingIn);
  l.timer = 0;
  l.steer_countdown = 1;
  l.steer_reload = 1;
  l.speed = static_cast<int32_t>(Draw(c) % kSpeeds) + kLeastSpeed;
  return true;
}

void FadeIn(GuestContext& c, TileLayer& l, uint32_t i) {
  l.steer_countdown = l.steer_countdown - 1;
  if (l.steer_countdown < 0) {
    l.steer_countdown = l.steer_reload.get();
    l.speed = AddWrap(l.speed, static_cast<int32_t>(Draw(c) & 1) + 2);
    Turn(l, i, Draw(c) % kTurns + 1);
  }
  l.alpha = AddWrap(l.alpha, static_cast<int32_t>(Draw(c) & 1) + 2);
  if (l.alpha >= kFullAlpha) {
    l.alpha = kFullAlpha;
    l.state = static_cast<int32_t>(LayerState::kFadingOut);
    l.timer = 1;
    l.steer_countdown = 0;
    l.steer_reload = 0;
  }
}

void FadeOut(GuestContext& c, TileLayer& l, uint32_t i) {
  l.steer_countdown = l.steer_countdown - 1;
  if (l.steer_countdown < 0) {
    l.steer_countdown = l.steer_reload.get();
    l.speed = SubWrap(l.speed, static_cast<int32_t>(Draw(c) & 1) + 1);
    Turn(l, i, c.Call<uint32_t>(sym::RandomInt, 4u) + 1);
  }
  l.timer = l.timer - 1;
  if (l.timer < 0) {
    l.timer = 0;
    l.alpha = SubWrap(l.alpha, static_cast<int32_t>(Draw(c) & 1) + 1);
    if (l.alpha <= 0) {
      l.alpha = 0;
      l.state = static_cast<int32_t>(LayerState::kWaiting);
      l.timer = 0;
    }
  }
}

// The layer moves along its heading, drifts with the scroll layer and keeps
// still against the reference's own movement, then wraps.
void Move(GuestContext& c, TileLayer& l, int32_t base_speed, GameBlock reference) {
  const uint32_t h = l.heading & kAngleMask;
  const int32_t v = AddWrap(base_speed, l.speed);
  l.x = AddWrap(l.x, MulWrap(Sine(c, h), v));
  l.y = AddWrap(l.y, MulWrap(Sine(c, h + 128), v));
  l.x = AddWrap(l.x, c.Call<int32_t>(sym::GetLayerStep, kScrollLayer));
  l.x = SubWrap(l.x, reference.layer_x(0));
  l.y = SubWrap(l.y, reference.layer_y(0));
  for (be<int32_t>* p : {&l.x, &l.y}) {
    if (*p <= -kWrap) *p = AddWrap(*p, kWrap);
    if (*p >= kWrap) *p = SubWrap(*p, kWrap);
  }
}

}  // namespace tile_layers
}  // namespace

void InitTileLayers(GuestContext& c, gp<ObjectRecord> object) {
  using namespace tile_layers;
  // Without room in the heap the layers are not set up: the object goes
  // with the next frame step, with no routines to run.
  const gp<TileLayersWork> work(TakeClassWork(c, object, kWorkSize, sym::InitTileLayers));
  if (!work) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  TileLayersWork& w = *work;
  w.word_160 = 0;
  w.word_172 = 0;
  w.base_speed = kStartBaseSpeed;
  w.end_wait = kStartEndWait;
  w.word_156 = kStartWord156;
  w.alpha_factor = kFullAlpha;
  for (uint32_t i = 0; i < kLayers; ++i) {
    TileLayer& l = w.layers[i];
    l.speed = static_cast<int32_t>(Draw(c) % kSpeeds) + kLeastSpeed;
    const uint32_t d = Draw(c) % kTurns;
    l.heading = (i & 1) == 0 ? kEvenHeading + 2 * d : kOddHeading - 2 * d;
    l.timer = kWakeSpacing * static_cast<int32_t>(i);
  }
  SetClassRoutines(c, object, sym::UpdateTileLayers, sym::DrawTileLayers, sym::EmptyRoutineTileLayers);
}

void UpdateTileLayers(GuestContext& c, gp<ObjectRecord> object) {
  using namespace tile_layers;
  TileLayersWork& w = *WorkOf(object);
  EndSequence(c, object, w);

  const GameBlock reference(object->game_block);
  for (uint32_t i = 0; i < kLayers; ++i) {
    TileLayer& l = w.layers[i];
    switch (static_cast<LayerState>(l.state.get())) {
      case LayerState::kWaiting:
        // A layer that wakes fades in from this same step.
        if (Wake(c, l)) FadeIn(c, l, i);
        break;
      case LayerState::kFadingIn:
        FadeIn(c, l, i);
        break;
      case LayerState::kFadingOut:
        FadeOut(c, l, i);
        break;
      default:
        break;
    }
    Move(c, l, w.base_speed, reference);
  }
}

void DrawTileLayers(GuestContext& c, gp<ObjectRecord> object) {
  using namespace tile_layers;
  const TileLayersWork& w = *WorkOf(object);
  be<uint32_t>& blended = Word(c, sym::FrameTallies, kFlaggedSpriteTally);
  uint32_t tally = blended.get();
  for (const TileLayer& l : w.layers) {
    // Every layer is drawn, also at alpha 0.
    const int32_t a = MulWrap(l.alpha.get(), w.alpha_factor.get()) / 255;
    const int32_t x0 = SubWrap(l.x, kGridOffset);
    const int32_t y0 = SubWrap(l.y, kGridOffset);
    for (uint32_t r = 0; r < kRows; ++r) {
      for (uint32_t col = 0; col < kColumns; ++col) {
        const gp<SpriteCommand> sprite =
            DrawSprite(c, kTileSprite, AddWrap(x0, MulWrap(static_cast<int32_t>(col), kTileSpacing)),
                       AddWrap(y0, MulWrap(static_cast<int32_t>(r), kTileSpacing)), kTileLayer);
        if (!sprite) continue;
        sprite->header = sprite->header.get() | kAdditivePattern | (static_cast<uint32_t>(a) & 0xFF) << kFadeShift;
        ++tally;
      }
    }
  }
  blended = tally;
}

XRT_GUEST_ROUTINE(sym::InitTileLayers, InitTileLayers);
XRT_GUEST_ROUTINE(sym::UpdateTileLayers, UpdateTileLayers);
XRT_GUEST_ROUTINE(sym::DrawTileLayers, DrawTileLayers);

}  // namespace orvane::module
