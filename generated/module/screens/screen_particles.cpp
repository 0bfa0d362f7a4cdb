// The full-screen sequence's particles: the 200 records of its work block,
// started by the two spawners (the moving particle of the sparkle trail and
// the styled particle of the captions), and the frame pass that moves,
// animates and draws them and the ghosts the styled particles leave behind.
#include <algorithm>

#include "generated/module/math/random_angles.h"
#include "generated/module/screens/screen_work_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace screen_particles {

constexpr uint32_t kBaseLayer = 251;
constexpr uint32_t kMovingParticleSprite = 39456;
// The styled particles' two sprite strips whose frames are drawn off
// centre, each with its table of offsets by frame step.
constexpr uint32_t kOffsetStripA = 39448, kOffsetStripB = 39452;
constexpr uint32_t kStripOffsets = 4;
constexpr uint32_t kMovingColour = 0x00404080, kFlashColour = 0x00FFFFFF;
constexpr uint32_t kStartColour = 0x00808080;
constexpr int32_t kMovingFadeStep = 4;
constexpr int32_t kFlashInterval = 8;
constexpr uint32_t kFlashFrame = 3, kMovingFrames = 3;
constexpr uint32_t kStyledFrameMask = 7;
constexpr int32_t kFadeInStep = 4, kFadeOutStep = 2, kGhostFadeStep = 4;
constexpr int32_t kOpaque = 255;
constexpr int32_t kFadingIn = 1, kFadingOut = 2;

struct ParticleStyle {
  be<uint32_t> sprite_base;
  be<int32_t> speed;
  be<uint32_t> unused;
};
XRT_CHECK_SIZE(ParticleStyle, 12);

struct StripOffset {
  be<int32_t> dx, dy;
};
XRT_CHECK_SIZE(StripOffset, 8);

// The first free particle, null when all are in use.
ScreenParticle* FreeParticle(ScreenWorkBlock& block) {
  for (ScreenParticle& p : block.particles) {
    if (p.state == 0) return &p;
  }
  return nullptr;
}

// One inline draw of the module's generator: its upper half.
uint32_t Draw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

uint32_t Layer(int32_t offset) { return static_cast<uint32_t>(AddWrap(static_cast<int32_t>(kBaseLayer), offset)); }

void Step(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, uint32_t angle) {
  x = AddWrap(x, MulWrap(speed, Sine(c, angle)));
  y = AddWrap(y, MulWrap(speed, Sine(c, angle + 128)));
}

// A countdown that reloads when it runs below 0; true on that frame.
bool CountDown(be<int32_t>& countdown, int32_t reload) {
  countdown = SubWrap(countdown, 1);
  if (countdown >= 0) return false;
  countdown = reload;
  return true;
}

// A moving particle fades out as it goes and flashes white every ninth
// frame.
void UpdateMovingParticle(GuestContext& c, ScreenParticle& p) {
  p.alpha = SubWrap(p.alpha, kMovingFadeStep);
  Step(c, p.x, p.y, p.speed, p.angle);
  if (p.alpha < 0) {
    // Freed, yet still drawn once more this frame at alpha 0.
    p.alpha = 0;
    p.state = 0;
  }

  if (CountDown(p.frame_countdown, p.frame_reload)) {
    p.frame = p.frame + 1;
    if (p.frame >= kMovingFrames) p.frame = 0;
  }

  const uint32_t step = Word(c, sym::ScreenParticleFrames, p.frame).get();
  const gp<SpriteCommand> sprite =
      DrawSprite(c, SequenceSprite(kMovingParticleSprite) + step, p.x, p.y, Layer(p.layer_offset));
  FlagSprite(c, sprite, BlendMode(kAdditivePattern, p.alpha), kMovingColour);

  p.flash_countdown = SubWrap(p.flash_countdown, 1);
  if (p.flash_countdown < 0) {
    p.flash_countdown = kFlashInterval;
    p.frame = kFlashFrame;
    if (sprite) sprite->colour = kFlashColour;
  }
}

// The first free ghost, null when all are in use.
ParticleGhost* FreeGhost(ScreenWorkBlock& block) {
  for (ParticleGhost& g : block.ghosts) {
    if (g.alpha == 0) return &g;
  }
  return nullptr;
}

// A styled particle drifts along its angle with a sideways wobble that
// widens over time, fades in and out by its state and drops a ghost of
// its sprite every few frames.
void UpdateStyledParticle(GuestContext& c, ScreenWorkBlock& block, ScreenParticle& p) {
  Step(c, p.x, p.y, p.speed, p.angle);

  // This frame's wobble still uses the amplitude from before the step.
  const int32_t amplitude = p.wobble_amplitude;
  if (CountDown(p.amplitude_countdown, p.amplitude_reload)) p.wobble_amplitude = AddWrap(amplitude, 1);
  p.x = AddWrap(p.x, MulWrap(amplitude, Sine(c, p.wobble_angle)) / 2);
  p.wobble_angle = p.wobble_angle + static_cast<uint32_t>(p.wobble_step.get());

  if (CountDown(p.frame_countdown, p.frame_reload)) p.frame = (p.frame + 1) & kStyledFrameMask;

  const uint32_t step = Word(c, sym::ScreenParticleFrames, p.frame).get();
  int32_t x = p.x, y = p.y;
  const uint32_t base = p.sprite_base;
  const bool strip_a = base == SequenceSprite(kOffsetStripA);
  // The step comes from the image's frame table; a step past the four
  // offsets of the strip's table moves nothing.
  if ((strip_a || base == SequenceSprite(kOffsetStripB)) && step < kStripOffsets) {
    const gp<StripOffset> offsets(c.Address(strip_a ? sym::ScreenParticleOffsetsA : sym::ScreenParticleOffsetsB));
    x = AddWrap(x, offsets[step].dx);
    y = AddWrap(y, offsets[step].dy);
  }

  const uint32_t id = base + step;
  const uint32_t layer = Layer(p.layer_offset);
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, layer);
  FlagSprite(c, sprite, BlendMode(kAdditivePattern, p.alpha) | p.flag_bits << kTopBitsShift, p.colour);

  if (p.state == kFadingIn) {
    p.alpha = AddWrap(p.alpha, kFadeInStep);
    if (p.alpha >= kOpaque) {
      p.alpha = kOpaque;
      p.state = kFadingOut;
    }
  }
  if (p.state == kFadingOut) p.alpha = SubWrap(p.alpha, kFadeOutStep);
  if (p.alpha <= 0) {
    p.state = 0;
    return;
  }
  if (!CountDown(p.trail_countdown, p.trail_reload)) return;
  ParticleGhost* ghost = FreeGhost(block);
  if (ghost == nullptr) return;
  ghost->alpha = p.alpha.get();
  ghost->x = x;
  ghost->y = y;
  ghost->sprite = id;
  ghost->layer_offset = p.layer_offset.get();
  ghost->flag_bits = p.flag_bits.get();
  ghost->speed = p.speed.get();
  ghost->angle = p.angle.get();
  ghost->colour = p.colour.get();
}

// A ghost slows to a crawl and fades out.
void UpdateGhost(GuestContext& c, ParticleGhost& g) {
  g.speed = std::max(SubWrap(g.speed, 1), 1);
  Step(c, g.x, g.y, g.speed, g.angle);
  const gp<SpriteCommand> sprite = DrawSprite(c, g.sprite, g.x, g.y, Layer(g.layer_offset));
  FlagSprite(c, sprite, BlendMode(kAdditivePattern, g.alpha) | g.flag_bits << kTopBitsShift, g.colour);
  g.alpha = std::max(SubWrap(g.alpha, kGhostFadeStep), 0);
}

}  // namespace screen_particles
}  // namespace

// Starts a moving particle from (x, y) along `angle`; 1 when a record was
// free, else the block's address as it came.
uint32_t SpawnParticleA(GuestContext& c, gp<ScreenWorkBlock> block, int32_t x, int32_t y, int32_t speed,
                        uint32_t angle) {
  ScreenParticle* p = screen_particles::FreeParticle(*block);
  if (p == nullptr) return block.address();
  p->x = x;
  p->y = y;
  p->speed = speed;
  p->angle = angle;

  p->frame = screen_particles::Draw(c) % 3;
  const int32_t countdown = static_cast<int32_t>(screen_particles::Draw(c) % 3) + 2;
  p->frame_countdown = countdown;
  p->frame_reload = countdown;
  p->flash_countdown = static_cast<int32_t>(screen_particles::Draw(c) % 9);
  p->state = 1;
  p->sprite_base = 0;
  p->alpha = screen_particles::kOpaque;
  p->layer_offset = 3;
  p->colour = screen_particles::kStartColour;
  p->kind = 1;
  return 1;
}

// Starts a styled particle from (x, y) with the sprite strip and speed of
// style row `style`, its motion and wobble drawn at random; -1 when a record
// was free, else the block's address as it came.
uint32_t SpawnScreenParticleB(GuestContext& c, gp<ScreenWorkBlock> block, int32_t x, int32_t y, uint32_t style) {
  ScreenParticle* p = screen_particles::FreeParticle(*block);
  if (p == nullptr) return block.address();
  const screen_particles::ParticleStyle& row =
      gp<screen_particles::ParticleStyle>(c.Address(sym::ScreenParticleStyles))[style];
  p->x = x;
  p->y = y;

  p->angle = static_cast<uint32_t>(static_cast<int32_t>(screen_particles::Draw(c) % 17) - 8);
  p->frame = screen_particles::Draw(c) & 3;
  p->speed = AddWrap(row.speed, static_cast<int32_t>(screen_particles::Draw(c) % 7) - 3);
  p->flag_bits = screen_particles::Draw(c) & 3;
  p->wobble_angle = screen_particles::Draw(c) & kAngleMask;
  p->wobble_step = screen_particles::Draw(c) % 1235 % 2 == 0 ? 2 : -2;
  p->sprite_base = row.sprite_base.get();
  p->state = screen_particles::kFadingIn;
  p->frame_countdown = 1;
  p->frame_reload = 1;
  p->alpha = 0;
  p->layer_offset = -1;
  p->wobble_amplitude = 0;
  p->amplitude_countdown = 2;
  p->amplitude_reload = 2;
  p->trail_countdown = 16;
  p->trail_reload = 16;
  p->colour = Build().styled_particle_colour;
  p->kind = 0;
  return 0xFFFFFFFFu;
}

// The frame pass: every particle in use, then every live ghost, in record
// order.
void UpdateScreenParticles(GuestContext& c, gp<ScreenWorkBlock> block) {
  for (ScreenParticle& p : block->particles) {
    if (p.state == 0) continue;
    if (p.kind != 0) {
      screen_particles::UpdateMovingParticle(c, p);
    } else {
      screen_particles::UpdateStyledParticle(c, *block, p);
    }
  }
  for (ParticleGhost& g : block->ghosts) {
    if (g.alpha != 0) screen_particles::UpdateGhost(c, g);
  }
}

XRT_GUEST_ROUTINE(sym::SpawnParticleA, SpawnParticleA);
XRT_GUEST_ROUTINE(sym::SpawnScreenParticleB, SpawnScreenParticleB);
XRT_GUEST_ROUTINE(sym::UpdateScreenParticles, UpdateScreenParticles);

}  // namespace orvane::module
