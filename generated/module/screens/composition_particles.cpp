// The composition screen's particles: up to 180 sprites that start above
// the top edge, fall while they wobble, turn away from the wanderer once
// below the top 64 pixels, glow with a flickering halo and fade out over
// about 100 frames, each dropping a trail image every 10 frames (up to 90,
// which slow down and fade four times as fast). Records come from two
// pointer rings in module data.
#include <algorithm>

#include "generated/module/math/random_angles.h"
#include "generated/module/screens/composition_screen.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace composition_particles {

constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kBaseLayer = 240;
constexpr uint32_t kHaloSprite = 388;
constexpr int32_t kSteerBelow = 64 * kPixel, kHaloBelow = 16 * kPixel;
constexpr int32_t kHaloStep = 2, kHaloTop = 112;
constexpr int32_t kLifeFall = 2, kTrailLifeFall = 4;
constexpr int32_t kTrailInterval = 10;
constexpr uint32_t kFrames = 32;
constexpr uint32_t kFixedHaloColour = 0xC0C010, kFixedBodyColour = 0xC0C070;

struct ParticleKind {
  be<int32_t> sprite_base;
  be<int32_t> speed;
  be<int32_t> variant;
};
XRT_CHECK_SIZE(ParticleKind, 12);

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }
uint32_t Layer(int32_t variant) { return static_cast<uint32_t>(static_cast<int32_t>(kBaseLayer) + variant); }

uint32_t HaloColour(int32_t halo) {
  if (Build().composition.fixed_particle_colours) return kFixedHaloColour;
  return 0x100000u | static_cast<uint32_t>(2 * (120 - halo)) << 8 | static_cast<uint32_t>(2 * (halo + 8));
}
uint32_t BodyColour(int32_t halo) {
  if (Build().composition.fixed_particle_colours) return kFixedBodyColour;
  return 0x700000u | static_cast<uint32_t>(191 - halo / 2) << 8 | static_cast<uint32_t>(0x70 + halo / 2);
}
uint32_t BodyPattern(int32_t life, int32_t drawing_variant) {
  return kAdditivePattern | (static_cast<uint32_t>(life) & 0xFF) << kFadeShift |
         (static_cast<uint32_t>(drawing_variant) & 3) << kTopBitsShift;
}

// The draws come in this order: column, heading, frame, kind, speed, life,
// drawing variant, wobble angle, wobble direction.
void Spawn(GuestContext& c, CompositionParticle& p) {
  p.active = 1;
  p.x = Draw(c, 240) << 16;
  p.y = -48 * kPixel;
  p.heading = Draw(c, 16) - 8;
  p.frame = Draw(c, 31);
  const ParticleKind& kind = c.Data<ParticleKind>(sym::CompositionParticleKinds)[static_cast<uint32_t>(Draw(c, 4))];
  p.speed = AddWrap(kind.speed.get(), Draw(c, 4));
  p.life = Draw(c, 16) + 207;
  p.drawing_variant = Draw(c, 3);
  p.wobble_angle = Draw(c, 511);
  p.wobble_step = (Draw(c, 1234) & 1) != 0 ? -2 : 2;
  p.sprite_base = kind.sprite_base.get();
  p.frame_countdown = 1;
  p.frame_interval = 1;
  p.variant = kind.variant.get();
  p.wobble_amplitude = 0;
  p.wobble_countdown = 1;
  p.wobble_reload = 1;
  p.trail_countdown = kTrailInterval;
  p.trail_interval = kTrailInterval;
  p.halo = 0;
}

void Move(GuestContext& c, CompositionScene& s, CompositionParticle& p) {
  if (p.y.get() > kSteerBelow) {
    const uint32_t a = c.Call<uint32_t>(sym::AngleStep, p.x.get(), p.y.get(), s.wanderer.x.get(), s.wanderer.y.get());
    p.heading = static_cast<int32_t>(TurnAngle(a, static_cast<uint32_t>(p.heading.get()), 3));
  }
  MoveCompositionPoint(c, p.x, p.y, p.speed.get(), static_cast<uint32_t>(p.heading.get()));
  const int32_t amplitude = p.wobble_amplitude.get();
  p.wobble_countdown = p.wobble_countdown.get() - 1;
  if (p.wobble_countdown.get() < 0) {
    p.wobble_amplitude = amplitude + 1;
    p.wobble_countdown = p.wobble_reload.get();
  }
  p.x = AddWrap(p.x.get(), MulWrap(amplitude, Sine(c, static_cast<uint32_t>(p.wobble_angle.get()))));
  p.wobble_angle = AddWrap(p.wobble_angle.get(), p.wobble_step.get());

  p.frame_countdown = p.frame_countdown.get() - 1;
  if (p.frame_countdown.get() < 0) {
    p.frame_countdown = p.frame_interval.get();
    p.frame = static_cast<int32_t>((static_cast<uint32_t>(p.frame.get()) + 1) % kFrames);
  }
}

void DrawParticle(GuestContext& c, CompositionParticle& p) {
  const uint32_t flicker = Word(c, sym::StageFrameCounter).get() & 3;
  const uint32_t halo_id = static_cast<uint32_t>(static_cast<int32_t>(kHaloSprite) + 6 * p.variant.get()) - flicker;
  const gp<SpriteCommand> halo = DrawSprite(c, halo_id, p.x.get(), p.y.get(), Layer(p.variant.get()));
  if (p.y.get() >= kHaloBelow) p.halo = std::min(p.halo.get() + kHaloStep, kHaloTop);
  FlagSprite(c, halo, kAdditivePattern | (static_cast<uint32_t>(p.life.get()) & 0xFF) << kFadeShift,
             HaloColour(p.halo.get()));

  const gp<SpriteCommand> body = DrawSprite(c, static_cast<uint32_t>(AddWrap(p.sprite_base.get(), p.frame.get())),
                                            p.x.get(), p.y.get(), Layer(p.variant.get()));
  FlagSprite(c, body, BodyPattern(p.life.get(), p.drawing_variant.get()), BodyColour(p.halo.get()));
}

// Every trail interval the particle leaves an image of itself, while fewer
// than 90 are shown.
void DropTrail(GuestContext& c, Composition b, CompositionParticle& p) {
  p.trail_countdown = p.trail_countdown.get() - 1;
  if (p.trail_countdown.get() >= 0) return;
  p.trail_countdown = p.trail_interval.get();
  const gp<CompositionTrail> taken(b.trail_ring(c).Take());
  if (!taken) return;
  CompositionTrail& t = *taken;
  t.life = p.life.get();
  t.x = p.x.get();
  t.y = p.y.get();
  t.sprite = static_cast<uint32_t>(AddWrap(p.sprite_base.get(), p.frame.get()));
  t.variant = p.variant.get();
  t.drawing_variant = p.drawing_variant.get();
  t.speed = p.speed.get();
  t.heading = p.heading.get();
  t.halo = p.halo.get();
}

// A trail that has faded is given back with its life at 0, so that it is
// neither drawn nor given back again in later frames.
void StepTrail(GuestContext& c, Composition b, uint32_t i) {
  CompositionTrail& t = b.scene().trails[i];
  t.speed = std::max(t.speed.get() - 1, 0);
  MoveCompositionPoint(c, t.x, t.y, t.speed.get(), static_cast<uint32_t>(t.heading.get()));
  const gp<SpriteCommand> image = DrawSprite(c, t.sprite.get(), t.x.get(), t.y.get(), Layer(t.variant.get()));
  FlagSprite(c, image, BodyPattern(t.life.get(), t.drawing_variant.get()), BodyColour(t.halo.get()));
  t.life = t.life.get() - kTrailLifeFall;
  if (t.life.get() > 0) return;
  t.life = 0;
  b.trail_ring(c).Return(b.trail_address(i));
}

}  // namespace composition_particles
}  // namespace

void CompositionParticles(GuestContext& c, uint32_t block) {
  using namespace composition_particles;
  Composition b(block);
  CompositionScene& s = b.scene();

  // With interval 1 a particle starts every second frame, the first on the
  // first call; a full pool skips the start but keeps the rhythm.
  s.spawn_countdown = s.spawn_countdown.get() - 1;
  if (s.spawn_countdown.get() < 0) {
    s.spawn_countdown = s.spawn_interval.get();
    if (const gp<CompositionParticle> taken(b.particle_ring(c).Take()); taken) Spawn(c, *taken);
  }

  for (uint32_t i = 0; i < kCompositionParticles; ++i) {
    CompositionParticle& p = s.particles[i];
    if (p.active.get() == 0) continue;
    Move(c, s, p);
    DrawParticle(c, p);
    p.life = p.life.get() - kLifeFall;
    if (p.life.get() <= 0) {
      b.particle_ring(c).Return(b.particle_address(i));
      p.active = 0;
      continue;
    }
    DropTrail(c, b, p);
  }

  for (uint32_t i = 0; i < kCompositionTrails; ++i) {
    if (s.trails[i].life.get() != 0) StepTrail(c, b, i);
  }
}

XRT_GUEST_ROUTINE(sym::CompositionParticles, CompositionParticles);

}  // namespace orvane::module
