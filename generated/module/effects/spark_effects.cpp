// Short-lived spark sprites: four set-ups that give a spark its sprite,
// speed, direction jitter, delay and alpha, two frame steps that slow, move,
// animate, fade and draw it (1 while it lives, 0 once faded out), and two
// readers of the table that follows the spark kinds. Their owners reach them
// through the module's data: they place the sparks, call a step every frame
// and let a spark go when its step returns 0.
#include <algorithm>

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace spark_effects {

struct SparkRecord {
  uint8_t unused0;
  uint8_t kind;  // taken modulo the kind count
  uint8_t unused2[2];
  be<int32_t> x;  // 16.16
  be<int32_t> y;
  be<int16_t> priority;
  uint8_t unused14[10];
  be<int16_t> speed;
  be<uint16_t> direction;  // low 9 bits used
  be<uint32_t> sprite_base;
  be<int16_t> frame;  // 0..31
  uint8_t unused34[4];
  be<int16_t> slow_timer;
  be<int16_t> one;
  be<int16_t> alpha;
  uint8_t unused44[2];
  be<int16_t> delay;     // frames before the fade starts
  be<uint16_t> variant;  // flag bits 26-27
  uint8_t unused50[2];
  be<uint32_t> offsets;  // signed (dx, dy) byte pairs per frame, or 0
};
XRT_CHECK_OFFSET(SparkRecord, kind, 1);
XRT_CHECK_OFFSET(SparkRecord, priority, 12);
XRT_CHECK_OFFSET(SparkRecord, speed, 24);
XRT_CHECK_OFFSET(SparkRecord, direction, 26);
XRT_CHECK_OFFSET(SparkRecord, sprite_base, 28);
XRT_CHECK_OFFSET(SparkRecord, frame, 32);
XRT_CHECK_OFFSET(SparkRecord, slow_timer, 38);
XRT_CHECK_OFFSET(SparkRecord, alpha, 42);
XRT_CHECK_OFFSET(SparkRecord, delay, 46);
XRT_CHECK_OFFSET(SparkRecord, variant, 48);
XRT_CHECK_OFFSET(SparkRecord, offsets, 52);
XRT_CHECK_SIZE(SparkRecord, 56);

struct SparkKind {
  be<uint16_t> sprite_base;
  be<uint16_t> frames;
  be<uint32_t> offsets;
};
XRT_CHECK_SIZE(SparkKind, 8);

struct SparkKindPair {
  be<uint32_t> first, second;
};
XRT_CHECK_SIZE(SparkKindPair, 8);

constexpr uint32_t kSparkKinds = 12;
constexpr uint32_t kSparkFrames = 32;
constexpr int16_t kStartAlpha = 255, kFadeStep = 8;
constexpr uint16_t kLeftHalf = 256, kLeftVariant = 2;
constexpr int32_t kRise = 0x8000;  // half a pixel up per frame
constexpr uint32_t kSparkPattern = kAdditivePatternB;

uint32_t SparkDraw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// What every set-up does first: the kind's sprite, a random start frame
// when it has more than one, its offsets, full alpha and the timers.
void SetUpKind(const GuestContext& c, gp<SparkRecord> s) {
  const SparkKind& kind = c.Data<SparkKind>(sym::SparkKindTable)[s->kind % kSparkKinds];
  s->sprite_base = kind.sprite_base.get();
  const uint32_t frames = kind.frames.get();
  s->frame = static_cast<int16_t>(frames > 1 ? SparkDraw(c) % frames : 0);
  s->offsets = kind.offsets.get();
  s->alpha = kStartAlpha;
  s->one = 1;
  s->slow_timer = 1;
}

void SetDirection(gp<SparkRecord> s, int32_t direction) {
  s->direction = static_cast<uint16_t>(direction);
  if (s->direction.get() >= kLeftHalf) s->variant = kLeftVariant;
}

// A and B jitter the owner's direction by -1 to +1 and wait half their
// speed plus 32 frames before fading.
void SetUpJittered(const GuestContext& c, gp<SparkRecord> s, int32_t base_speed, int32_t b_factor) {
  SetUpKind(c, s);
  const int32_t a = static_cast<int32_t>(SparkDraw(c) & 15);
  const int32_t b = static_cast<int32_t>(SparkDraw(c) & 15);
  const int32_t m = static_cast<int32_t>(SparkDraw(c) % 15);
  s->speed = static_cast<int16_t>(base_speed + a + b_factor * b);
  SetDirection(s, s->direction.get() + (m - 7) / 4);
  s->delay = static_cast<int16_t>(s->speed.get() / 2 + 32);
}

// C and D spread over a fixed fan of 43 directions, 4 or 8 units apart.
void SetUpFan(const GuestContext& c, gp<SparkRecord> s, int32_t spacing, int32_t first) {
  SetUpKind(c, s);
  const int32_t a = static_cast<int32_t>(SparkDraw(c) & 15);
  const int32_t b = static_cast<int32_t>(SparkDraw(c) & 15);
  const int32_t m = static_cast<int32_t>(SparkDraw(c) % 43);
  s->speed = static_cast<int16_t>(2 * (26 + a));
  SetDirection(s, spacing * m + first);
  s->delay = static_cast<int16_t>(4 * (5 + b));
}

void SparkInitA(GuestContext& c, gp<SparkRecord> s) { SetUpJittered(c, s, 36, 1); }
void SparkInitB(GuestContext& c, gp<SparkRecord> s) { SetUpJittered(c, s, 52, 2); }
void SparkInitC(GuestContext& c, gp<SparkRecord> s) { SetUpFan(c, s, 4, 172); }
void SparkInitD(GuestContext& c, gp<SparkRecord> s) { SetUpFan(c, s, 8, -168); }

// `floor` is the speed at or below which the spark no longer slows (0 for
// step A, whose speed stops at 0).
uint32_t StepSpark(GuestContext& c, gp<SparkRecord> s, int32_t floor) {
  s->slow_timer = static_cast<int16_t>(s->slow_timer.get() - 1);
  if (s->slow_timer.get() < 0 && s->speed.get() > floor) {
    s->slow_timer = static_cast<int16_t>(s->speed.get() >= 17 ? 1 : 3);
    s->speed = static_cast<int16_t>(std::max(s->speed.get() - 2, 0));
  }

  if (s->delay.get() != 0) {
    s->delay = static_cast<int16_t>(s->delay.get() - 1);
  } else {
    s->alpha = static_cast<int16_t>(s->alpha.get() - kFadeStep);
    if (s->alpha.get() < 0) return 0;
  }

  const int32_t speed = s->speed.get();
  s->x = AddWrap(s->x.get(), MulWrap(Sine(c, s->direction.get()), speed));
  s->y = SubWrap(AddWrap(s->y.get(), MulWrap(Sine(c, s->direction.get() + 128u), speed)), kRise);

  // Faster sparks run through their frames faster; speeds 19 and 27 hold
  // the frame, as the game's ranges leave them out.
  int32_t advance = 0;
  if (speed >= 28) {
    advance = 4;
  } else if (speed >= 20 && speed <= 26) {
    advance = 2;
  } else if (speed <= 18) {
    advance = 1;
  }
  s->frame = static_cast<int16_t>((s->frame.get() + advance) % static_cast<int32_t>(kSparkFrames));

  int32_t dx = 0, dy = 0;
  if (s->offsets.get() != 0) {
    const gp<int8_t> pair(s->offsets.get() + 2u * static_cast<uint16_t>(s->frame.get()));
    dx = pair[0];
    dy = pair[1];
  }
  const gp<SpriteCommand> sprite =
      DrawSprite(c, s->sprite_base.get() + static_cast<uint32_t>(s->frame.get()), AddWrap(s->x.get(), dx << 16),
                 AddWrap(s->y.get(), dy << 16), static_cast<uint32_t>(int32_t{s->priority.get()}));
  FlagSprite(c, sprite,
             kSparkPattern | (static_cast<uint32_t>(s->alpha.get()) & 0xFF) << kFadeShift |
                 (s->variant.get() & 3u) << kTopBitsShift);
  return 1;
}

uint32_t SparkStepA(GuestContext& c, gp<SparkRecord> s) { return StepSpark(c, s, 0); }
uint32_t SparkStepB(GuestContext& c, gp<SparkRecord> s) { return StepSpark(c, s, 10); }

uint32_t SparkKindWordA(GuestContext& c, uint32_t i) { return c.Data<SparkKindPair>(sym::SparkKindWords)[i].first; }
uint32_t SparkKindWordB(GuestContext& c, uint32_t i) { return c.Data<SparkKindPair>(sym::SparkKindWords)[i].second; }

}  // namespace spark_effects
}  // namespace

XRT_GUEST_ROUTINE(sym::SparkInitA, spark_effects::SparkInitA);
XRT_GUEST_ROUTINE(sym::SparkInitB, spark_effects::SparkInitB);
XRT_GUEST_ROUTINE(sym::SparkInitC, spark_effects::SparkInitC);
XRT_GUEST_ROUTINE(sym::SparkInitD, spark_effects::SparkInitD);
XRT_GUEST_ROUTINE(sym::SparkStepA, spark_effects::SparkStepA);
XRT_GUEST_ROUTINE(sym::SparkStepB, spark_effects::SparkStepB);
XRT_GUEST_ROUTINE(sym::SparkKindWordA, spark_effects::SparkKindWordA);
XRT_GUEST_ROUTINE(sym::SparkKindWordB, spark_effects::SparkKindWordB);

}  // namespace orvane::module
