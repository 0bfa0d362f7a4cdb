// The particle kinds: the first-frame routines that give a new particle its
// speed, direction, timers, lifetime and frame table, and the per-frame
// routines that age, animate and draw it and say whether it lives on.
//
// Sections: [draws and choices] [first-frame routines] [per-frame steps]
// [per-frame routines] [registration]
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/particles.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [draws and choices] ---------------------------------------------------

// One inline step of the module's generator: its upper half.
uint32_t Draw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// The particle's angle within its spread: one draw picks an offset in
// 0..spread (no draw for a spread of 0) around the angle it was given.
uint32_t SpreadAngle(const GuestContext& c, const Particle& p) {
  const int32_t spread = p.tail().spread.get();
  uint32_t offset = 0;
  if (spread != 0) {
    // A spread of -1 would divide by zero: the draw is then taken whole,
    // as the module's random routine does.
    const uint32_t divisor = static_cast<uint32_t>(spread) + 1;
    const uint32_t r = Draw(c);
    offset = divisor != 0 ? r % divisor : r;
  }
  return (p.tail().angle.get() - static_cast<uint32_t>(spread / 2) + offset) & kAngleMask;
}

void SetVelocity(const GuestContext& c, const Particle& p, uint32_t angle, int32_t m) {
  p->vy = MulWrap(Sine(c, angle + 128), m);
  p->vx = MulWrap(Sine(c, angle), m);
}

bool VelocityGiven(const Particle& p) { return (p->in_use & kParticleVelocityGiven) != 0; }

void SetTimer(const Particle& p, uint8_t frames) {
  p->timer = static_cast<int8_t>(frames);
  p->reload = frames;
}

void ChooseFrames(const GuestContext& c, const Particle& p, DataSymbol tables, uint32_t stride) {
  p->frames = c.Address(tables) + stride * (Draw(c) % 3);
}

void ChooseLook(const GuestContext& c, const Particle& p, DataSymbol table) {
  const uint8_t* look = HostOf(c.Address(table) + 4 * (Draw(c) & 15));
  p->phase = look[1];
  p.tail().frame = look[2];
  p.tail().frame_limit = look[3];
}

void ChooseMirror(const GuestContext& c, const Particle& p) {
  if ((Draw(c) & 1) != 0) p.tail().mirror = 1;
}

int16_t LevelBelow(const GuestContext& c, int32_t top) { return static_cast<int16_t>(top - Draw(c) % 17); }

// Frame tables of three sizes, three of the first two.
constexpr uint32_t kShortFrames = 24;
constexpr uint32_t kLongFrames = 48;

// ---- [first-frame routines] -----------------------------------------------

uint32_t ParticleStartA(GuestContext& c, uint32_t record) {
  const Particle p(record);
  p->phase = 0;
  const int32_t m = 4 + static_cast<int32_t>(Draw(c) & 63);
  SetVelocity(c, p, p.tail().angle & kAngleMask, m);
  p.tail().level = 0;
  return 1;
}

uint32_t ParticleStartB(GuestContext& c, uint32_t record) {
  const Particle p(record);
  SetTimer(p, 3);
  p->phase = 0;
  p.tail().speed = static_cast<uint16_t>(4 + (Draw(c) & 31));
  const int32_t m = 4 + static_cast<int32_t>(Draw(c) & 63);
  SetVelocity(c, p, p.tail().angle & kAngleMask, m);
  p.tail().level = 0;
  p.tail().frame = 0;
  return 1;
}

uint32_t ParticleStartC(GuestContext& c, uint32_t record) {
  const Particle p(record);
  SetTimer(p, 2);
  if (!VelocityGiven(p)) {
    const int32_t m = 8 + static_cast<int32_t>(Draw(c) & 31);
    p.tail().speed = static_cast<uint16_t>(m * 256);
    SetVelocity(c, p, SpreadAngle(c, p), m);
  }
  ChooseLook(c, p, sym::ParticleLooksB);
  ChooseFrames(c, p, sym::ParticleFramesLong, kLongFrames);
  ChooseMirror(c, p);
  p.tail().level = 192;
  return 1;
}

// D and E: a frame timer and a lifetime drawn just below `top`.
uint32_t StartLifetime(GuestContext& c, const Particle& p, uint8_t timer, int32_t top) {
  SetTimer(p, timer);
  p->phase = 0;
  p.tail().level = LevelBelow(c, top);
  return 1;
}

uint32_t ParticleStartD(GuestContext& c, uint32_t record) { return StartLifetime(c, Particle(record), 4, 47); }
uint32_t ParticleStartE(GuestContext& c, uint32_t record) { return StartLifetime(c, Particle(record), 2, 79); }

uint32_t ParticleStartF(GuestContext&, uint32_t record) {
  const Particle p(record);
  p.tail().level = 127;
  p->vy = static_cast<int32_t>(p.tail().angle.get());
  p->vx = 0;
  return 1;
}

// G, H, L and M: a long life, and unless the velocity is given a speed of
// `base` plus `scale` times a draw within the spread.
void StartLongLived(GuestContext& c, const Particle& p, uint8_t timer, int32_t base, int32_t scale) {
  SetTimer(p, timer);
  p.tail().level = LevelBelow(c, 255);
  if (!VelocityGiven(p)) {
    const int32_t m = base + scale * static_cast<int32_t>(Draw(c) & 63);
    SetVelocity(c, p, SpreadAngle(c, p), m);
  }
}

// G and H: a random first frame from `first_frame`.
void StartFromFrame(GuestContext& c, const Particle& p, uint8_t first_frame) {
  StartLongLived(c, p, 20, 4, 1);
  p->phase = static_cast<uint8_t>(first_frame + Draw(c) % 3);
}

uint32_t ParticleStartG(GuestContext& c, uint32_t record) {
  StartFromFrame(c, Particle(record), 16);
  return 1;
}

uint32_t ParticleStartH(GuestContext& c, uint32_t record) {
  StartFromFrame(c, Particle(record), 24);
  return 1;
}

uint32_t ParticleStartI(GuestContext& c, uint32_t record) {
  const Particle p(record);
  SetTimer(p, 3);
  p.tail().level = static_cast<int16_t>(255 - (Draw(c) & 15));
  const int32_t m = 8 + static_cast<int32_t>(Draw(c) & 63);
  SetVelocity(c, p, SpreadAngle(c, p), m);
  ChooseFrames(c, p, sym::ParticleFramesShort, kShortFrames);
  ChooseMirror(c, p);
  return 1;
}

// J and K: a speed of `base` plus a draw of `mask`, held at `most`, in
// 8.8; the multiplier is that speed as a signed halfword.
void StartSpeedCapped(GuestContext& c, const Particle& p, uint32_t mask, uint32_t most) {
  uint32_t s = 16 + (Draw(c) & mask);
  if (s >= most) s = most;
  p.tail().speed = static_cast<uint16_t>(s * 256);
  const int32_t m = static_cast<int16_t>(p.tail().speed.get());
  SetVelocity(c, p, SpreadAngle(c, p), m);
}

uint32_t ParticleStartJ(GuestContext& c, uint32_t record) {
  const Particle p(record);
  p->timer = 1;
  p->reload = static_cast<uint8_t>(1 + (Draw(c) & 1));
  StartSpeedCapped(c, p, 127, 72);
  p->frames = c.Address(sym::ParticleFramesSingle);
  ChooseMirror(c, p);
  p.tail().flash = static_cast<uint8_t>(Draw(c) & 3);
  return 1;
}

uint32_t ParticleStartK(GuestContext& c, uint32_t record) {
  const Particle p(record);
  SetTimer(p, 2);
  StartSpeedCapped(c, p, 63, 52);
  ChooseLook(c, p, sym::ParticleLooksA);
  p.tail().flash = static_cast<uint8_t>(Draw(c) & 3);
  ChooseFrames(c, p, sym::ParticleFramesLong, kLongFrames);
  ChooseMirror(c, p);
  return 1;
}

// L and M: a faster speed, a short frame table and first frame 6.
void StartFastLived(GuestContext& c, const Particle& p, uint8_t timer) {
  StartLongLived(c, p, timer, 8, 2);
  ChooseFrames(c, p, sym::ParticleFramesShort, kShortFrames);
  ChooseMirror(c, p);
  p->phase = 6;
}

uint32_t ParticleStartL(GuestContext& c, uint32_t record) {
  StartFastLived(c, Particle(record), 20);
  return 1;
}

uint32_t ParticleStartM(GuestContext& c, uint32_t record) {
  StartFastLived(c, Particle(record), 3);
  return 1;
}

// ---- [per-frame steps] -----------------------------------------------------

// The level rises by `rise` to `peak`, then falls by `fall`; false once it
// falls below 0.
bool Fade(const Particle& p, int32_t peak, int32_t rise, int32_t fall) {
  be<int16_t>& level = p.tail().level;
  if (p->phase == 0) {
    level = static_cast<int16_t>(level.get() + rise);
    if (level.get() >= peak) {
      level = static_cast<int16_t>(peak);
      p->phase = 1;
    }
    return true;
  }
  level = static_cast<int16_t>(level.get() - fall);
  if (level.get() >= 0) return true;
  level = 0;
  return false;
}

// False once the level counts below 0.
bool Countdown(const Particle& p, int32_t step) {
  be<int16_t>& level = p.tail().level;
  level = static_cast<int16_t>(level.get() - step);
  if (level.get() >= 0) return true;
  level = 0;
  return false;
}

// True when the frame timer has run out (it is then reloaded).
bool TimerRunsOut(const Particle& p) {
  p->timer = static_cast<int8_t>(p->timer - 1);
  if (p->timer >= 0) return false;
  p->timer = static_cast<int8_t>(p->reload);
  return true;
}

void ClampedFrame(uint8_t& frame, uint8_t limit) {
  frame = static_cast<uint8_t>(frame + 1);
  if (frame >= limit) frame = static_cast<uint8_t>(limit - 1);
}

// The frames run to 11; false past it.
constexpr uint8_t kEndFrame = 12;
bool EndingFrame(const Particle& p) {
  if (!TimerRunsOut(p)) return true;
  p->phase = static_cast<uint8_t>(p->phase + 1);
  return p->phase < kEndFrame;
}

// The frame steps through its look's rounds; false once the rounds run out.
bool CyclingFrame(const Particle& p) {
  if (!TimerRunsOut(p)) return true;
  ParticleTail& t = p.tail();
  t.frame = static_cast<uint8_t>(t.frame - 1);
  if (static_cast<int8_t>(t.frame) >= 0) {
    p->phase = static_cast<uint8_t>(p->phase + 1);
    return true;
  }
  t.frame = 3;
  t.frame_limit = static_cast<uint8_t>(t.frame_limit - 1);
  return static_cast<int8_t>(t.frame_limit) >= 0;
}

uint32_t LevelAlpha(const Particle& p) { return static_cast<uint32_t>(p.tail().level.get()) & 0xFF; }
uint32_t HalfLevelAlpha(const Particle& p) { return static_cast<uint32_t>(p.tail().level.get() / 2) & 0xFF; }

// The sprite of the particle's frame table at its phase.
uint32_t FrameSprite(const Particle& p) { return gp<be<uint16_t>>(p->frames.get() + 2u * p->phase)->get(); }

gp<SpriteCommand> DrawAt(GuestContext& c, const Particle& p, uint32_t id, int32_t x, int32_t y) {
  return DrawSprite(c, id, x, y, static_cast<uint32_t>(static_cast<int16_t>(p->parameter.get())));
}
gp<SpriteCommand> DrawHere(GuestContext& c, const Particle& p, uint32_t id) {
  return DrawAt(c, p, id, p->x, p->y);
}

void Colour(gp<SpriteCommand> sprite, uint32_t colour) {
  if (sprite) sprite->colour = colour;
}
void Mirror(const Particle& p, gp<SpriteCommand> sprite) { MirrorSprite(sprite, p.tail().mirror); }
void Blend(GuestContext& c, gp<SpriteCommand> sprite, uint32_t alpha, uint32_t mode = kAdditivePattern) {
  FlagSprite(c, sprite, mode | alpha << kFadeShift);
}

// ---- [per-frame routines] --------------------------------------------------

const ParticleSpriteIds& Sprites() { return Build().particle_sprites; }

uint32_t ParticleStepA(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!Fade(p, 192, 12, 3)) return 0;
  const gp<SpriteCommand> sprite = DrawHere(c, p, Sprites().steps_a_c);
  Colour(sprite, 0x008080C0);
  Blend(c, sprite, LevelAlpha(p));
  return 1;
}

uint32_t ParticleStepB(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!Fade(p, 160, 16, 2)) return 0;
  if (TimerRunsOut(p)) ClampedFrame(p.tail().frame, 16);
  ParticleTail& t = p.tail();
  p->vy = MulWrap(-static_cast<int32_t>(static_cast<int16_t>(t.speed.get())), 4096);
  t.speed = static_cast<uint16_t>(t.speed - 1);
  const uint32_t f = t.frame;
  gp<SpriteCommand> sprite = DrawHere(c, p, 403 - f);
  Colour(sprite, 0x00FF4040);
  Blend(c, sprite, HalfLevelAlpha(p));
  sprite = DrawHere(c, p, Sprites().step_b_second + f);
  Colour(sprite, 0x00FFFFFF);
  Blend(c, sprite, LevelAlpha(p));
  return 1;
}

uint32_t ParticleStepC(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!Fade(p, 192, 12, 2)) return 0;
  Blend(c, DrawHere(c, p, Sprites().steps_a_c), LevelAlpha(p));
  return 1;
}

// D, H and the red kind: a countdown of 4 through the look's rounds, each
// frame from the frame table, coloured, mirrored and blended.
uint32_t StepCycling(GuestContext& c, const Particle& p, uint32_t colour, uint32_t mode) {
  if (!Countdown(p, 4)) return 0;
  if (!CyclingFrame(p)) return 0;
  const gp<SpriteCommand> sprite = DrawHere(c, p, FrameSprite(p));
  Colour(sprite, colour);
  Mirror(p, sprite);
  Blend(c, sprite, LevelAlpha(p), mode);
  return 1;
}

uint32_t ParticleStepD(GuestContext& c, uint32_t record) {
  return StepCycling(c, Particle(record), 0x00FFFFFF, kAdditivePattern);
}

uint32_t ParticleStepRed(GuestContext& c, uint32_t record) {
  return StepCycling(c, Particle(record), 0x00FF0000, kAdditivePatternB);
}

uint32_t ParticleStepE(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!Countdown(p, 1)) return 0;
  if (TimerRunsOut(p)) ClampedFrame(p->phase, 16);
  const uint32_t f = p->phase;
  const int8_t* offset = reinterpret_cast<const int8_t*>(HostOf(c.Address(sym::ParticleFrameOffsets) + 2 * f));
  const int32_t x = AddWrap(p->x.get(), MulWrap(static_cast<int32_t>(offset[0]), kUnit));
  const int32_t y = AddWrap(p->y.get(), MulWrap(static_cast<int32_t>(offset[1]), kUnit));
  // The opacity is the countdown's low byte, as for the other kinds, in
  // every library: the larger ring's copy of this step is the same routine,
  // and a countdown that starts below 256 would leave a high byte of 0,
  // drawing every frame fully transparent.
  Blend(c, DrawAt(c, p, Sprites().step_e_first + f, x, y), LevelAlpha(p));
  return 1;
}

uint32_t ParticleStepF(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!Countdown(p, 16)) return 0;
  Blend(c, DrawHere(c, p, Sprites().step_f), LevelAlpha(p));
  return 1;
}

uint32_t ParticleStepG(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!Countdown(p, 8)) return 0;
  if (TimerRunsOut(p)) ClampedFrame(p->phase, 32);
  const uint32_t f = p->phase;
  gp<SpriteCommand> sprite = DrawHere(c, p, 372 + 3 * f / 4);
  Colour(sprite, 0x00008000);
  Blend(c, sprite, HalfLevelAlpha(p));
  Blend(c, DrawHere(c, p, 372 + f), LevelAlpha(p));
  return 1;
}

uint32_t ParticleStepH(GuestContext& c, uint32_t record) {
  return StepCycling(c, Particle(record), 0x0040FFFF, kAdditivePattern);
}

uint32_t ParticleStepI(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!EndingFrame(p)) return 0;
  const gp<SpriteCommand> sprite = DrawHere(c, p, FrameSprite(p));
  Colour(sprite, 0x00FF0000);
  Mirror(p, sprite);
  Blend(c, sprite, LevelAlpha(p));
  return 1;
}

// J and K: grey frames that flash in `flash_colour` every eighth frame,
// drawn without a blend.
void DrawFlashing(GuestContext& c, const Particle& p, uint32_t flash_colour) {
  constexpr uint8_t kFlashPeriod = 8;
  const gp<SpriteCommand> sprite = DrawHere(c, p, FrameSprite(p));
  uint32_t colour = 0x00505050;
  ParticleTail& t = p.tail();
  t.flash = static_cast<uint8_t>(t.flash + 1);
  if (t.flash == kFlashPeriod) {
    t.flash = 0;
    colour = flash_colour;
  }
  Colour(sprite, colour);
  Mirror(p, sprite);
}

uint32_t ParticleStepJ(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!EndingFrame(p)) return 0;
  DrawFlashing(c, p, 0x00FF0000);
  return 1;
}

uint32_t ParticleStepK(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!CyclingFrame(p)) return 0;
  DrawFlashing(c, p, 0x00FFFFFF);
  return 1;
}

uint32_t DrawParticleSprite(GuestContext& c, uint32_t record, uint32_t id) {
  const Particle p(record);
  const gp<SpriteCommand> sprite = DrawHere(c, p, id);
  Mirror(p, sprite);
  Blend(c, sprite, LevelAlpha(p));
  return sprite.address();
}

uint32_t ParticleStepL(GuestContext& c, uint32_t record) {
  const Particle p(record);
  if (!Countdown(p, 4)) return 0;
  if (!EndingFrame(p)) return 0;
  DrawParticleSprite(c, record, FrameSprite(p));
  return 1;
}

}  // namespace

// ---- [registration] ---------------------------------------------------------
// The image holds two copies of some routines: one body serves both.

XRT_GUEST_ROUTINE(sym::ParticleStartA, ParticleStartA);
XRT_GUEST_ROUTINE(sym::ParticleStartATwin, ParticleStartA);
XRT_GUEST_ROUTINE(sym::ParticleStartB, ParticleStartB);
XRT_GUEST_ROUTINE(sym::ParticleStartC, ParticleStartC);
XRT_GUEST_ROUTINE(sym::ParticleStartCTwin, ParticleStartC);
XRT_GUEST_ROUTINE(sym::ParticleStartD, ParticleStartD);
XRT_GUEST_ROUTINE(sym::ParticleStartE, ParticleStartE);
XRT_GUEST_ROUTINE(sym::ParticleStartF, ParticleStartF);
XRT_GUEST_ROUTINE(sym::ParticleStartG, ParticleStartG);
XRT_GUEST_ROUTINE(sym::ParticleStartH, ParticleStartH);
XRT_GUEST_ROUTINE(sym::ParticleStartI, ParticleStartI);
XRT_GUEST_ROUTINE(sym::ParticleStartJ, ParticleStartJ);
XRT_GUEST_ROUTINE(sym::ParticleStartK, ParticleStartK);
XRT_GUEST_ROUTINE(sym::ParticleStartL, ParticleStartL);
XRT_GUEST_ROUTINE(sym::ParticleStartM, ParticleStartM);
XRT_GUEST_ROUTINE(sym::ParticleStepA, ParticleStepA);
XRT_GUEST_ROUTINE(sym::ParticleStepB, ParticleStepB);
XRT_GUEST_ROUTINE(sym::ParticleStepC, ParticleStepC);
XRT_GUEST_ROUTINE(sym::ParticleStepD, ParticleStepD);
XRT_GUEST_ROUTINE(sym::ParticleStepE, ParticleStepE);
XRT_GUEST_ROUTINE(sym::ParticleStepETwin, ParticleStepE);
XRT_GUEST_ROUTINE(sym::ParticleStepF, ParticleStepF);
XRT_GUEST_ROUTINE(sym::ParticleStepG, ParticleStepG);
XRT_GUEST_ROUTINE(sym::ParticleStepH, ParticleStepH);
XRT_GUEST_ROUTINE(sym::ParticleStepI, ParticleStepI);
XRT_GUEST_ROUTINE(sym::ParticleStepJ, ParticleStepJ);
XRT_GUEST_ROUTINE(sym::ParticleStepK, ParticleStepK);
XRT_GUEST_ROUTINE(sym::ParticleStepL, ParticleStepL);
XRT_GUEST_ROUTINE(sym::DrawParticleSprite, DrawParticleSprite);
// Only one library has the red kind.
ORVANE_ROUTINE_VERSIONS(sym::ParticleStepRed, &BuildDescriptor::particle_red_step, kNotBuilt,
                        &ParticleStepRed);

}  // namespace orvane::module
