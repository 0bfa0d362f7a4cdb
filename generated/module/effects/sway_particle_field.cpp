// The sway particle field: one object whose work area holds 128 particles.
// A particle is launched along an angle, slows by one unit a frame until its
// speed is 1, then drifts on swaying sideways ever wider; it follows the
// stage's scroll, animates through 16 frames and goes when it leaves a band
// around the screen.
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/object_units.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace sway_field {

enum class SwayMode : uint32_t { kSlowing = 0, kSwaying = 1 };

struct SwayParticle {
  be<uint32_t> state;  // 1 in use, 0 free
  be<uint32_t> hold;   // while not 0 the particle is neither moved nor drawn
  be<uint32_t> mode;   // a SwayMode
  be<int32_t> x, y;
  be<uint32_t> angle;
  be<int32_t> speed;
  be<uint32_t> frame;  // 0 to 15
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  be<uint32_t> alpha;  // low byte used
  be<uint32_t> draw_parameter;
  be<uint32_t> word_48;
  be<uint32_t> sways_left;  // 1 while the sway step is negative
  be<uint32_t> variant;     // 0 to 4
  be<uint32_t> phase;
  be<int32_t> phase_step;   // +2 or -2
  be<int32_t> amplitude;
  be<int32_t> amplitude_countdown;
  be<int32_t> amplitude_reload;
};
XRT_CHECK_OFFSET(SwayParticle, x, 12);
XRT_CHECK_OFFSET(SwayParticle, frame, 28);
XRT_CHECK_OFFSET(SwayParticle, alpha, 40);
XRT_CHECK_OFFSET(SwayParticle, variant, 56);
XRT_CHECK_OFFSET(SwayParticle, amplitude, 68);
XRT_CHECK_SIZE(SwayParticle, 80);

constexpr uint32_t kParticles = 128;

struct SwayFieldWork {
  SwayParticle particles[kParticles];
  be<uint32_t> cursor;  // the record the spawner looked at last
  be<int32_t> count;    // records in use
  uint8_t unused_10248[12];
};
XRT_CHECK_OFFSET(SwayFieldWork, cursor, 10240);
XRT_CHECK_OFFSET(SwayFieldWork, count, 10244);
XRT_CHECK_SIZE(SwayFieldWork, 10260);

constexpr uint32_t kWorkSize = sizeof(SwayFieldWork);
constexpr uint32_t kFrames = 16;
constexpr uint32_t kVariants = 5;
constexpr uint32_t kSpawnAlpha = 255;
constexpr uint32_t kSpawnDrawParameter = 151;
constexpr uint32_t kSpawnWord48 = 30;
constexpr int32_t kSwayStep = 2;
constexpr int32_t kAmplitudePeriod = 4;
constexpr uint32_t kAmplitudes = 9;    // 0 to 8 at spawn
constexpr uint32_t kSwayDirectionModulus = 1235;
// The band around the screen that particles live in.
constexpr int32_t kLeftBound = -0x80000;   // -8 pixels
constexpr int32_t kRightBound = 0xF80000;  // 248 pixels
constexpr int32_t kTopBound = 0;
constexpr int32_t kBottomBound = 0x1400000;  // 320 pixels
// The scroll layer whose drift the particles follow, and the layer whose
// position they keep still against.
constexpr uint32_t kDriftLayer = 1;
constexpr uint32_t kAnchorLayer = 3;

gp<SwayFieldWork> FieldWork(gp<ObjectRecord> object) { return gp<SwayFieldWork>(object->work_address); }

// The upper half of the seed after one more step of the module's generator.
uint32_t Draw(GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

void Fill(GuestContext& c, SwayParticle& p, int32_t x, int32_t y, uint32_t angle, int32_t speed) {
  p.speed = speed;
  p.angle = angle;
  p.hold = 0;
  p.sways_left = 0;
  p.alpha = kSpawnAlpha;
  p.mode = static_cast<uint32_t>(SwayMode::kSlowing);
  p.x = x;
  p.y = y;
  p.frame = Draw(c) % kFrames;
  p.amplitude = static_cast<int32_t>(Draw(c) % kAmplitudes);
  p.phase = Draw(c) % 512;
  p.state = 1;
  p.frame_countdown = 1;
  p.frame_reload = 1;
  p.draw_parameter = kSpawnDrawParameter;
  p.word_48 = kSpawnWord48;
  if ((Draw(c) % kSwayDirectionModulus) & 1) {
    p.phase_step = -kSwayStep;
    p.sways_left = 1;
  } else {
    p.phase_step = kSwayStep;
  }
  p.amplitude_countdown = kAmplitudePeriod;
  p.amplitude_reload = kAmplitudePeriod;
  p.variant = Draw(c) % kVariants;
}

void Move(GuestContext& c, SwayParticle& p, GameBlock stage) {
  p.x = AddWrap(p.x, MulWrap(p.speed, Sine(c, p.angle)));
  p.y = AddWrap(p.y, MulWrap(p.speed, Sine(c, p.angle + 128)));
  p.x = SubWrap(AddWrap(p.x, c.Call<int32_t>(sym::GetLayerStep, kDriftLayer)), stage.layer_x(kAnchorLayer));
  p.y = SubWrap(p.y, MulWrap(2, stage.layer_y(kAnchorLayer).get()));

  switch (static_cast<SwayMode>(p.mode.get())) {
    case SwayMode::kSlowing:
      p.speed = p.speed - 1;
      if (p.speed <= 0) {
        p.speed = 1;
        p.mode = static_cast<uint32_t>(SwayMode::kSwaying);
      }
      break;
    case SwayMode::kSwaying:
      p.x = AddWrap(p.x, MulWrap(Sine(c, p.phase), p.amplitude.get()) / 2);
      p.amplitude_countdown = p.amplitude_countdown - 1;
      if (p.amplitude_countdown < 0) {
        p.amplitude = p.amplitude + 1;
        p.amplitude_countdown = p.amplitude_reload.get();
      }
      p.phase = p.phase + static_cast<uint32_t>(p.phase_step.get());
      break;
    default:
      break;
  }

  p.frame_countdown = p.frame_countdown - 1;
  if (p.frame_countdown < 0) {
    p.frame = p.frame + 1;
    p.frame_countdown = p.frame_reload.get();
    if (p.frame == kFrames) p.frame = 0;
  }
}

bool OutOfBand(const SwayParticle& p) {
  return p.x < kLeftBound || p.x >= kRightBound || p.y < kTopBound || p.y >= kBottomBound;
}

}  // namespace sway_field
}  // namespace

void InitSwayParticleField(GuestContext& c, gp<ObjectRecord> object) {
  using namespace sway_field;
  // Without room in the heap the field is not set up: the object goes with
  // the next frame step, with no routines to run and no field published.
  if (TakeClassWork(c, object, kWorkSize, sym::InitSwayParticleField) == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  SetClassRoutines(c, object, sym::UpdateSwayParticlesForwarder, sym::DrawSwayParticlesForwarder,
                   sym::ForgetSwayParticleField);
  Word(c, sym::ActiveSwayParticleField) = object.address();
}

void ForgetSwayParticleField(GuestContext& c) { Word(c, sym::ActiveSwayParticleField) = 0; }

uint32_t SpawnSwayParticle(GuestContext& c, int32_t x, int32_t y, uint32_t angle, int32_t speed) {
  using namespace sway_field;
  // Callers that reach this directly expect a live field; without one there
  // is no work area to take a record from.
  const gp<ObjectRecord> field(Word(c, sym::ActiveSwayParticleField));
  if (!field) return 0;
  const gp<SwayFieldWork> work = FieldWork(field);
  SwayFieldWork& w = *work;
  if (w.count >= static_cast<int32_t>(kParticles)) return 0;
  const gp<SwayParticle> first = work.at<SwayParticle>(offsetof(SwayFieldWork, particles));
  for (uint32_t k = 0; k < kParticles; ++k) {
    w.cursor = (w.cursor + 1) % kParticles;
    const gp<SwayParticle> p = first + static_cast<int32_t>(w.cursor.get());
    if (p->state != 0) continue;
    Fill(c, *p, x, y, angle, speed);
    w.count = w.count + 1;
    return p.address();
  }
  return 0;
}

uint32_t SpawnSwayParticleIfPresent(GuestContext& c, int32_t x, int32_t y, uint32_t angle, int32_t speed) {
  // Without a field the caller's r3 stands.
  if (Word(c, sym::ActiveSwayParticleField) == 0) return static_cast<uint32_t>(x);
  return SpawnSwayParticle(c, x, y, angle, speed);
}

void UpdateSwayParticles(GuestContext& c, gp<ObjectRecord> object) {
  using namespace sway_field;
  SwayFieldWork& w = *FieldWork(object);
  if (w.count == 0) return;
  const GameBlock stage = GameBlock::Current(c);
  for (SwayParticle& p : w.particles) {
    if (p.state != 1 || p.hold != 0) continue;
    Move(c, p, stage);
    if (OutOfBand(p)) {
      p.state = 0;
      w.count = w.count - 1;
    }
  }
}

void DrawSwayParticles(GuestContext& c, gp<ObjectRecord> object) {
  using namespace sway_field;
  const SwayFieldWork& w = *FieldWork(object);
  if (w.count == 0) return;
  be<uint32_t>& blended = Word(c, sym::FrameTallies, kFlaggedSpriteTally);
  uint32_t tally = blended.get();
  for (const SwayParticle& p : w.particles) {
    if (p.state != 1 || p.hold != 0) continue;
    const uint32_t v = p.variant;
    const uint32_t first = Word(c, sym::SwaySpriteBases, v);
    const uint32_t offsets = Word(c, sym::SwayOffsetTables, v);
    const int32_t dx = *gp<int8_t>(offsets + 2 * p.frame);
    const int32_t dy = *gp<int8_t>(offsets + 2 * p.frame + 1);
    // The offsets are added to the 16.16 position as they stand.
    const gp<SpriteCommand> sprite = DrawSprite(c, first + p.frame, AddWrap(p.x, dx), AddWrap(p.y, dy),
                                                p.draw_parameter);
    if (!sprite) continue;
    sprite->header = sprite->header.get() | kAdditivePatternB | (p.alpha & 0xFF) << kFadeShift;
    ++tally;
  }
  blended = tally;
}

XRT_GUEST_ROUTINE(sym::InitSwayParticleField, InitSwayParticleField);
XRT_GUEST_ROUTINE(sym::UpdateSwayParticles, UpdateSwayParticles);
XRT_GUEST_ROUTINE(sym::UpdateSwayParticlesForwarder, UpdateSwayParticles);
XRT_GUEST_ROUTINE(sym::DrawSwayParticles, DrawSwayParticles);
XRT_GUEST_ROUTINE(sym::DrawSwayParticlesForwarder, DrawSwayParticles);
XRT_GUEST_ROUTINE(sym::ForgetSwayParticleField, ForgetSwayParticleField);
XRT_GUEST_ROUTINE(sym::SpawnSwayParticle, SpawnSwayParticle);
XRT_GUEST_ROUTINE(sym::SpawnSwayParticleIfPresent, SpawnSwayParticleIfPresent);

}  // namespace orvane::module
