// The fade scenes and the emblem scene: a full-screen picture shown between
// fades (fade in, hold, fade out, end). The two fade scenes show their
// picture on a white grid; the emblem scene runs the mode state machine
// every frame and draws an animated emblem whose outer sprites pass through
// its centre.
#include <algorithm>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/emblem_scene.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/screens/tile_grid.h"
#include "generated/module/stage/demo_input.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace fade_scenes {

enum SceneMode : uint32_t { kFadingIn = 0, kHolding = 1, kFadingOut = 2, kEnded = 3 };

struct FadeSceneWords {
  be<uint32_t> mode;
  be<int32_t> level;  // the screen fade level: 255 covered, 0 clear
  be<int32_t> countdown;
};
XRT_CHECK_SIZE(FadeSceneWords, 12);

constexpr int32_t kUnit = 0x10000;
constexpr int32_t kCovered = 255;
constexpr int32_t kFadeStep = 4;
constexpr uint32_t kSceneLayer = 240;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kFadeHold = 256, kEmblemHold = 1800;
constexpr uint32_t kEmblemSprite = 5400;
constexpr int32_t kEmblemX = 120 * kUnit, kEmblemY = 188 * kUnit;
constexpr uint32_t kOuterPattern = 0x02210000, kCentrePattern = 0x0223C000;

// A scene's words, picture and the empty routine its end request names.
struct FadeScene {
  DataSymbol words;
  uint32_t picture;
  int32_t picture_x, picture_y;
  CodeSymbol end_routine;
};
const FadeScene kSceneA = {sym::FadeSceneAWords, 421, 120 * kUnit, 168 * kUnit, sym::EmptyRoutineFadeSceneA};
const FadeScene kSceneB = {sym::FadeSceneBWords, 420, 120 * kUnit, 160 * kUnit, sym::EmptyRoutineFadeSceneB};

// Ends the scene's event: one end request, through the one append of the
// event end queue.
void QueueSceneEnd(GuestContext& c, uint32_t key, CodeSymbol end_routine) {
  if (EventRequest* request = QueueStop(c, key, c.Address(end_routine)); request) request->argument = 0;
}

// One frame of a scene's modes: the fade-in (after a pre-delay where the
// scene has one) down to 0, the hold, and the fade-out to 255, which ends
// the scene's event with one end request.
void StepScene(GuestContext& c, uint32_t key, be<uint32_t>& mode, be<int32_t>& level, be<int32_t>& countdown,
               int32_t hold, bool pre_delay, CodeSymbol end_routine) {
  switch (mode.get()) {
    case kFadingIn:
      if (pre_delay && countdown != 0) {
        countdown = SubWrap(countdown, 1);
        break;
      }
      level = SubWrap(level, kFadeStep);
      if (level <= 0) {
        level = 0;
        countdown = hold;
        mode = kHolding;
      }
      break;
    case kHolding:
      countdown = SubWrap(countdown, 1);
      if (countdown < 0) mode = kFadingOut;
      break;
    case kFadingOut:
      level = AddWrap(level, kFadeStep);
      if (level >= kCovered) {
        level = kCovered;
        mode = kEnded;
        QueueSceneEnd(c, key, end_routine);
      }
      break;
    default:
      break;
  }
}

void InitFadeSceneA(GuestContext& c, uint32_t key) {
  const gp<FadeSceneWords> w = c.Data<FadeSceneWords>(kSceneA.words);
  w->mode = 0;
  w->level = 0;
  w->countdown = 0;
  w->level = kCovered;
  SetScreenFade(c, kCovered, 0);
  if (const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, key)); node) {
    node->routine = c.Address(sym::UpdateFadeSceneA);
  }
}

void UpdateFadeScene(GuestContext& c, uint32_t key, const FadeScene& scene) {
  const gp<FadeSceneWords> w = c.Data<FadeSceneWords>(scene.words);
  StepScene(c, key, w->mode, w->level, w->countdown, kFadeHold, false, scene.end_routine);
  DrawTileGrid(c, kSceneLayer, [](gp<SpriteCommand> tile) { tile->colour = kWhite; });
  DrawSprite(c, scene.picture, scene.picture_x, scene.picture_y, kSceneLayer);
  SetScreenFade(c, w->level, 0);
}

void UpdateFadeSceneA(GuestContext& c, uint32_t key) { UpdateFadeScene(c, key, kSceneA); }
void UpdateFadeSceneB(GuestContext& c, uint32_t key) { UpdateFadeScene(c, key, kSceneB); }

// The emblem: four pairs of outer sprites that start 16 pixels out, pass
// through the centre and fade as they move out on the other side, and the
// centre sprite with its four frames.
void DrawEmblem(GuestContext& c, uint32_t frame) {
  const uint32_t u = Word(c, sym::StageFrameCounter);
  const int32_t s = Sine(c, u), cs = Sine(c, u + 128);
  for (uint32_t j = 0; j < 4; ++j) {
    const auto k = static_cast<int32_t>((u + 2 * j) & 15);
    const int32_t m = 16 * (1 - k);
    const uint32_t pattern = kOuterPattern | (static_cast<uint32_t>((705 - 47 * k) / 15) & 0xFF) << kFadeShift;
    const int32_t dx = MulWrap(s, m), dy = MulWrap(cs, m);
    FlagSprite(c, DrawSprite(c, kEmblemSprite, AddWrap(kEmblemX, dx), AddWrap(kEmblemY, dy), kSceneLayer),
               pattern);
    FlagSprite(c, DrawSprite(c, kEmblemSprite, SubWrap(kEmblemX, dx), SubWrap(kEmblemY, dy), kSceneLayer),
               pattern);
  }
  FlagSprite(c, DrawSprite(c, kEmblemSprite + (frame & 3), kEmblemX, kEmblemY, kSceneLayer), kCentrePattern);
}

void UpdateEmblemScene(GuestContext& c, uint32_t key) {
  const gp<EmblemSceneWords> w = TransitionWords(c);
  StepScene(c, key, w->mode, w->level, w->countdown, kEmblemHold, true, sym::EmptyRoutineEmblemScene);
  c.Call(sym::RunModeStateMachine);

  w->frame_countdown = SubWrap(w->frame_countdown, 1);
  if (w->frame_countdown < 0) {
    w->frame = w->frame + 1;
    w->frame_countdown = w->frame_reload.get();
  }
  // No emblem while the game plays itself.
  if (!DemoInputActive(c)) DrawEmblem(c, w->frame);
  SetScreenFade(c, w->level, w->mode < kFadingOut ? kWhite : 0);
}

}  // namespace fade_scenes
}  // namespace

XRT_GUEST_ROUTINE(sym::InitFadeSceneA, fade_scenes::InitFadeSceneA);
XRT_GUEST_ROUTINE(sym::UpdateFadeSceneA, fade_scenes::UpdateFadeSceneA);
XRT_GUEST_ROUTINE(sym::UpdateFadeSceneB, fade_scenes::UpdateFadeSceneB);
XRT_GUEST_ROUTINE(sym::UpdateEmblemScene, fade_scenes::UpdateEmblemScene);

}  // namespace orvane::module
