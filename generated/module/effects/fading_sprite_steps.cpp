// The fading sprite effects: short-lived effects of one to three sprites
// whose alpha follows the entry's fade level, with frame counters that
// pick their animation frames. Each step draws and advances its entry and
// returns 0 once the effect is over, so that its owner frees the entry.
//
// Members A and B fade in and then out (the level rising past 128 folds
// back), C and D fade out, E, F and G fade out and count their main
// counter down on a delay, H and I count down without fading.

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {
namespace fading_sprite_steps {

struct FadingSpriteEntry {
  uint8_t entry_owned_0[3];
  int8_t main;
  int8_t delay;
  int8_t reload;
  uint8_t entry_owned_6[6];
  be<int32_t> x;  // 16.16
  be<int32_t> y;
  uint8_t entry_owned_20[8];
  be<int16_t> layer;
  uint8_t entry_owned_30[2];
  be<uint32_t> colour;
  uint8_t entry_owned_36[4];
  be<int16_t> fade;  // in the first character's normal module
  be<uint16_t> top_bits;
  uint8_t entry_owned_44[2];
  int8_t frame_2;
  int8_t frame_1;
};
XRT_CHECK_OFFSET(FadingSpriteEntry, main, 3);
XRT_CHECK_OFFSET(FadingSpriteEntry, reload, 5);
XRT_CHECK_OFFSET(FadingSpriteEntry, x, 12);
XRT_CHECK_OFFSET(FadingSpriteEntry, layer, 28);
XRT_CHECK_OFFSET(FadingSpriteEntry, colour, 32);
XRT_CHECK_OFFSET(FadingSpriteEntry, fade, 40);
XRT_CHECK_OFFSET(FadingSpriteEntry, top_bits, 42);
XRT_CHECK_OFFSET(FadingSpriteEntry, frame_2, 46);
XRT_CHECK_OFFSET(FadingSpriteEntry, frame_1, 47);

constexpr uint32_t kGlow = kAdditivePattern;      // 0x02210000
constexpr uint32_t kSoft = 0x02130000;
constexpr uint32_t kGlowB = kAdditivePatternB;    // 0x02230000
constexpr uint32_t kFrameSprite = 0x174;
constexpr int16_t kFadeTop = 255;

// The fade level, where the library in force keeps it.
be<int16_t>& Fade(gp<FadingSpriteEntry> e) { return *gp<be<int16_t>>(e.address() + Build().fading_sprite_fade_level); }

uint32_t Grey(int32_t v) {
  const uint32_t g = static_cast<uint32_t>(v) & 0xFF;
  return g << 16 | g << 8 | g;
}

// One sprite of the effect at the entry's place. A sprite that is not
// made is skipped (and not counted).
void Draw(GuestContext& c, gp<FadingSpriteEntry> e, int32_t id, uint32_t pattern, int32_t alpha,
          const uint32_t* colour = nullptr, uint32_t extra = 0) {
  const gp<SpriteCommand> sprite = DrawSprite(c, static_cast<uint32_t>(id), e->x, e->y,
                                              static_cast<uint32_t>(static_cast<int32_t>(e->layer.get())));
  if (!sprite) return;
  if (colour != nullptr) sprite->colour = *colour;
  FlagSprite(c, sprite, pattern | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift | extra);
}
void Draw(GuestContext& c, gp<FadingSpriteEntry> e, int32_t id, uint32_t pattern, int32_t alpha, uint32_t colour,
          uint32_t extra = 0) {
  Draw(c, e, id, pattern, alpha, &colour, extra);
}

// Counts a frame counter on, back to 0 at `wrap`.
void Wrap(int8_t& counter, int32_t wrap) {
  counter = static_cast<int8_t>(counter + 1 >= wrap ? 0 : counter + 1);
}
// The delay: true when it ran out (and was reloaded).
bool DelayRanOut(FadingSpriteEntry& e) {
  e.delay = static_cast<int8_t>(e.delay - 1);
  if (e.delay >= 0) return false;
  e.delay = e.reload;
  return true;
}
// Lowers the fade level by `step`; false once it is below 0 (then 0).
bool FadeOut(gp<FadingSpriteEntry> e, int16_t step) {
  be<int16_t>& fade = Fade(e);
  const int32_t level = fade.get() - step;
  if (level < 0) {
    fade = 0;
    return false;
  }
  fade = static_cast<int16_t>(level);
  return true;
}
uint32_t EntryColour(gp<FadingSpriteEntry> e) { return e->colour.get(); }
uint32_t TopBits(gp<FadingSpriteEntry> e) { return static_cast<uint32_t>(e->top_bits.get()) << kTopBitsShift; }

// A and B: fade in, then out.
uint32_t FadeInOut(GuestContext& c, gp<FadingSpriteEntry> e, int32_t wrap_1, int32_t wrap_2) {
  int32_t a = Fade(e).get();
  if (a >= 128) a = 256 - a;
  Draw(c, e, 0x145C + e->frame_1, kGlow, a);
  Draw(c, e, 0x147C + e->frame_2, kSoft, a, Grey(a));
  Draw(c, e, static_cast<int32_t>(kFrameSprite) + std::max<int32_t>(e->main, 0), kGlow, std::min(a, 64), EntryColour(e));
  Fade(e) = static_cast<int16_t>(std::min<int32_t>(Fade(e).get() + 6, kFadeTop));
  e->main = static_cast<int8_t>(e->main - 1);
  if (e->main <= -15) {
    e->main = -15;
    return 0;
  }
  if (DelayRanOut(*e)) {
    Wrap(e->frame_1, wrap_1);
    Wrap(e->frame_2, wrap_2);
  }
  return 1;
}

// C and D: fade out, the frame sprite counting up to its last frame.
uint32_t FadeOutFrames(GuestContext& c, gp<FadingSpriteEntry> e, int32_t id_1, int32_t id_2, bool half_3,
                       int32_t wrap_1, int32_t wrap_2) {
  const int32_t a = Fade(e).get();
  const int32_t half = a / 2, low = a & 0xFF;
  const int32_t frame = e->main < 32 ? e->main + 15 : 47;
  Draw(c, e, static_cast<int32_t>(kFrameSprite) + frame, kGlow, half, EntryColour(e));
  Draw(c, e, id_1 + e->frame_1, kGlow, low);
  Draw(c, e, id_2 + e->frame_2, kSoft, half_3 ? half : low, Grey(a));
  if (!FadeOut(e, 6)) return 0;
  e->main = static_cast<int8_t>(std::min(e->main + 1, 47));
  if (DelayRanOut(*e)) {
    Wrap(e->frame_1, wrap_1);
    Wrap(e->frame_2, wrap_2);
  }
  return 1;
}

uint32_t FadingSpriteStepA(GuestContext& c, gp<FadingSpriteEntry> e) { return FadeInOut(c, e, 64, 64); }
uint32_t FadingSpriteStepB(GuestContext& c, gp<FadingSpriteEntry> e) { return FadeInOut(c, e, 32, 16); }
uint32_t FadingSpriteStepC(GuestContext& c, gp<FadingSpriteEntry> e) {
  return FadeOutFrames(c, e, 0x14AC, 0x148C, true, 64, 64);
}
uint32_t FadingSpriteStepD(GuestContext& c, gp<FadingSpriteEntry> e) {
  return FadeOutFrames(c, e, 0x145C, 0x147C, false, 32, 16);
}

uint32_t FadingSpriteStepE(GuestContext& c, gp<FadingSpriteEntry> e) {
  if (!FadeOut(e, 4)) return 0;
  if (DelayRanOut(*e)) e->main = static_cast<int8_t>(e->main - 1);
  if (e->main <= 0) return 0;
  const int32_t a = Fade(e).get();
  Draw(c, e, static_cast<int32_t>(kFrameSprite) + 3 * e->main, kGlow, a / 2, 0x00FF0080u);
  Draw(c, e, static_cast<int32_t>(kFrameSprite) + e->main, kGlow, a & 0xFF, nullptr, TopBits(e));
  return 1;
}

uint32_t FadingSpriteStepF(GuestContext& c, gp<FadingSpriteEntry> e) {
  if (!FadeOut(e, 4)) return 0;
  if (DelayRanOut(*e)) {
    e->frame_2 = static_cast<int8_t>(e->frame_2 - 1);
    if (e->frame_2 < 0) {
      e->frame_2 = 3;
      e->frame_1 = static_cast<int8_t>(e->frame_1 - 1);
    } else {
      e->main = static_cast<int8_t>(e->main + 1);
    }
  }
  if (e->frame_1 < 0) return 0;
  const int32_t a = Fade(e).get();
  Draw(c, e, 0x180, kGlow, a / 2, 0x00800000u);
  Draw(c, e, 0x176, kGlow, a & 0xFF, nullptr, TopBits(e));
  return 1;
}

uint32_t FadingSpriteStepG(GuestContext& c, gp<FadingSpriteEntry> e) {
  if (!FadeOut(e, 4)) return 0;
  Draw(c, e, static_cast<int32_t>(kFrameSprite) + e->main, kGlowB, Fade(e).get() & 0xFF, 0x00800000u);
  if (DelayRanOut(*e)) e->main = static_cast<int8_t>(e->main - 1);
  if (e->main <= 0) {
    e->main = 0;
    return 0;
  }
  return 1;
}

// H and I: two sprites a frame apart, counted down without fading.
uint32_t CountDown(GuestContext& c, gp<FadingSpriteEntry> e, uint32_t colour_1, uint32_t colour_2) {
  const int32_t a = Fade(e).get();
  Draw(c, e, 0x183 + e->main, kGlow, a / 2, colour_1);
  Draw(c, e, static_cast<int32_t>(kFrameSprite) + e->main, kGlow, a & 0xFF, colour_2);
  e->main = static_cast<int8_t>(e->main - 1);
  if (e->main <= 0) {
    e->main = 0;
    return 0;
  }
  return 1;
}
uint32_t FadingSpriteStepH(GuestContext& c, gp<FadingSpriteEntry> e) { return CountDown(c, e, 0x00080880, 0x00606080); }
uint32_t FadingSpriteStepI(GuestContext& c, gp<FadingSpriteEntry> e) { return CountDown(c, e, 0x00801020, 0x00101050); }

}  // namespace fading_sprite_steps
}  // namespace

#define ORVANE_FADING_SPRITE_STEP(name, field)                                                 \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::field, kNotBuilt, &fading_sprite_steps::name)
ORVANE_FADING_SPRITE_STEP(FadingSpriteStepA, fading_sprite_steps);
ORVANE_FADING_SPRITE_STEP(FadingSpriteStepB, fading_sprite_steps);
ORVANE_FADING_SPRITE_STEP(FadingSpriteStepC, fading_sprite_steps);
ORVANE_FADING_SPRITE_STEP(FadingSpriteStepD, fading_sprite_steps);
ORVANE_FADING_SPRITE_STEP(FadingSpriteStepE, fading_sprite_steps);
ORVANE_FADING_SPRITE_STEP(FadingSpriteStepF, fading_sprite_steps);
ORVANE_FADING_SPRITE_STEP(FadingSpriteStepG, fading_sprite_steps);
ORVANE_FADING_SPRITE_STEP(FadingSpriteStepH, fading_countdown_steps);
ORVANE_FADING_SPRITE_STEP(FadingSpriteStepI, fading_countdown_steps);
#undef ORVANE_FADING_SPRITE_STEP

}  // namespace orvane::module
