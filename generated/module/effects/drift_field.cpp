// The drift field: 65 small particles drifting over the play field, one
// cluster drawn as six sprites around its point and 64 drifters that sway
// sideways as they travel and pulse in shade. Both kinds wrap round the
// field's edges; the first update spawns them all.
#include <cstdint>

#include "generated/module/effects/object_units.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace drift_field {

enum class DriftKind : uint32_t { kDrifter = 0, kCluster = 1 };

struct DriftParticle {
  be<uint32_t> active;  // 1 in use, 0 free
  be<uint32_t> kind;    // a DriftKind
  be<uint32_t> retire;  // a cluster that reads 1 here is freed
  be<int32_t> x, y;
  be<uint32_t> heading;
  be<int32_t> speed;
  be<uint32_t> variant;  // the drifter's sprite, 0 to 3
  be<uint32_t> word_32, word_36;
  be<uint32_t> shown_shade;  // the shade seed at spawn, then the shade drawn last
  be<uint32_t> draw_parameter;
  be<uint32_t> word_48;
  be<uint32_t> cluster_mode;  // shifted into the sprite header at bit 26
  uint8_t unused_56[4];
  be<int32_t> shade;
  be<int32_t> shade_step;
  be<int32_t> shade_countdown;
  be<int32_t> shade_reload;
  be<uint32_t> sway_phase;
  be<int32_t> sway_step;  // +1 or -1
  be<int32_t> amplitude;
  be<int32_t> amplitude_countdown;
  be<int32_t> amplitude_reload;
};
XRT_CHECK_OFFSET(DriftParticle, x, 12);
XRT_CHECK_OFFSET(DriftParticle, variant, 28);
XRT_CHECK_OFFSET(DriftParticle, shown_shade, 40);
XRT_CHECK_OFFSET(DriftParticle, cluster_mode, 52);
XRT_CHECK_OFFSET(DriftParticle, shade, 60);
XRT_CHECK_OFFSET(DriftParticle, sway_phase, 76);
XRT_CHECK_OFFSET(DriftParticle, amplitude_reload, 92);
XRT_CHECK_SIZE(DriftParticle, 96);

constexpr uint32_t kParticles = 65;

struct DriftFieldWork {
  DriftParticle particles[kParticles];
  be<int32_t> cursor;  // the entry taken last
  uint8_t unused_6244[4];
  be<uint32_t> spawned;  // 1 once the first update has spawned the particles
  uint8_t unused_6252[8];
};
XRT_CHECK_OFFSET(DriftFieldWork, cursor, 6240);
XRT_CHECK_OFFSET(DriftFieldWork, spawned, 6248);
XRT_CHECK_SIZE(DriftFieldWork, 6260);

// A pair of the cluster's sprite offsets.
struct ClusterOffset {
  be<int32_t> dx, dy;
};

constexpr uint32_t kWorkSize = sizeof(DriftFieldWork);
constexpr uint32_t kDriftLayer = 1;
constexpr uint32_t kSpawnWord48 = 30;
constexpr uint32_t kAmplitudes = 9;
constexpr uint32_t kSwayDirectionModulus = 1235;
constexpr int32_t kAmplitudePeriod = 4;
constexpr uint32_t kDrifters = 64;
// The cluster wraps round a field of 256 by 256 pixels, the drifters round
// the 240 by 320 play field.
constexpr int32_t kClusterField = 0x01000000;
constexpr int32_t kFieldWidthWrap = 0x00F00000;
constexpr int32_t kFieldHeightWrap = 0x01400000;
// The shade swings between these.
constexpr int32_t kLowShade = 32;
constexpr int32_t kHighShade = 112;
constexpr uint32_t kDrifterSprite = 991;  // + the variant
constexpr uint32_t kClusterSprite = 995;
constexpr uint32_t kClusterSprites = 6;
constexpr uint32_t kDrifterPattern = 0x02130000;
// Where the library fades the field out at the stage's end: the progress from
// which it fades and the stage word from which the drifters are drawn.
constexpr int32_t kFadeProgress = 549;
constexpr int32_t kDrifterShowWord = 80;

gp<DriftFieldWork> FieldWork(gp<ObjectRecord> object) { return gp<DriftFieldWork>(object->work_address); }

uint32_t Draw(GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// Wraps a coordinate into [0, size); true when it moved.
bool WrapBelow(be<int32_t>& v, int32_t size) {
  if (v >= 0) return false;
  v = AddWrap(v, size);
  return true;
}
bool WrapAbove(be<int32_t>& v, int32_t size) {
  if (v < size) return false;
  v = SubWrap(v, size);
  return true;
}

void Move(GuestContext& c, DriftParticle& p) {
  const uint32_t h = p.heading & kAngleMask;
  p.x = AddWrap(p.x, MulWrap(Sine(c, h), p.speed.get()));
  p.y = AddWrap(p.y, MulWrap(Sine(c, h + 128), p.speed.get()));
}

void StepCluster(GuestContext& c, DriftParticle& p) {
  p.x = AddWrap(p.x, c.Call<int32_t>(sym::GetLayerStep, kDriftLayer));
  WrapBelow(p.x, kClusterField);
  WrapBelow(p.y, kClusterField);
  WrapAbove(p.x, kClusterField);
  WrapAbove(p.y, kClusterField);
  if (p.retire == 1) p.active = 0;
}

void StepDrifter(GuestContext& c, DriftParticle& p) {
  const int32_t scroll = c.Call<int32_t>(sym::GetLayerStep, kDriftLayer);
  p.x = AddWrap(AddWrap(p.x, scroll), MulWrap(Sine(c, p.sway_phase), p.amplitude.get()) / 2);
  p.amplitude_countdown = p.amplitude_countdown - 1;
  if (p.amplitude_countdown < 0) {
    p.amplitude = p.amplitude + 1;
    p.amplitude_countdown = p.amplitude_reload.get();
  }
  p.sway_phase = p.sway_phase + static_cast<uint32_t>(p.sway_step.get());

  bool wrapped = WrapBelow(p.x, kFieldWidthWrap);
  wrapped |= WrapBelow(p.y, kFieldHeightWrap);
  wrapped |= WrapAbove(p.x, kFieldWidthWrap);
  wrapped |= WrapAbove(p.y, kFieldHeightWrap);
  if (!wrapped) return;
  // Re-entering on the far side, the drifter sways anew.
  p.sway_step = 1;
  const uint32_t r1 = Draw(c), r2 = Draw(c), r3 = Draw(c);
  p.sway_phase = r2 & kAngleMask;
  p.amplitude = static_cast<int32_t>(r1 % kAmplitudes);
  if ((r3 % kSwayDirectionModulus) & 1) p.sway_step = -1;
}

// The shade's pulse: it moves by its step once every reload + 1 draws and
// turns at the low and high shades. Where the library fades the field at
// the stage's end, a falling shade no longer turns but falls to 0.
void PulseShade(GuestContext& c, DriftParticle& p) {
  p.shade_countdown = p.shade_countdown - 1;
  if (p.shade_countdown >= 0) return;
  const int32_t step = p.shade_step;
  p.shade = AddWrap(p.shade, step);
  p.shade_countdown = p.shade_reload.get();
  if (step <= 0 && Build().drift_field_stage_end &&
      GameBlock::Current(c).stage_progress() >= kFadeProgress) {
    if (p.shade <= 0) p.shade = 0;
    return;
  }
  if ((step <= 0 && p.shade <= kLowShade) || (step > 0 && p.shade >= kHighShade)) p.shade_step = -step;
}

}  // namespace drift_field
}  // namespace

void InitDriftField(GuestContext& c, gp<ObjectRecord> object) {
  using namespace drift_field;
  // Without room in the heap the field is not set up: the object goes with
  // the next frame step, with no routines to run and no field published.
  if (TakeClassWork(c, object, kWorkSize, sym::InitDriftField) == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  SetClassRoutines(c, object, sym::UpdateDriftField, sym::DrawDriftFieldSlot, sym::ForgetDriftField);
  Word(c, sym::ActiveDriftField) = object.address();
}

void ForgetDriftField(GuestContext& c) { Word(c, sym::ActiveDriftField) = 0; }

uint32_t SpawnDriftParticle(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x, int32_t y,
                            uint32_t heading, int32_t speed, uint32_t shade) {
  using namespace drift_field;
  const gp<DriftFieldWork> work = FieldWork(object);
  const gp<DriftParticle> first = work.at<DriftParticle>(0);
  gp<DriftParticle> p;
  for (uint32_t k = 0; k < kParticles && !p; ++k) {
    work->cursor = work->cursor + 1;
    if (work->cursor > static_cast<int32_t>(kParticles - 1)) work->cursor = 0;
    const gp<DriftParticle> probe = first + work->cursor.get();
    if (probe->active == 0) p = probe;
  }
  if (!p) return 0;

  p->kind = kind;
  p->cluster_mode = 0;
  p->active = 1;
  const uint32_t s = shade & 0xFF;
  // The words both kinds start with.
  const auto place = [&] {
    p->x = x;
    p->y = y;
    p->heading = heading;
    p->retire = 0;
    p->word_32 = 0;
    p->word_36 = 0;
    p->shown_shade = s;
    p->draw_parameter = Build().drift_draw_parameter;
    p->word_48 = kSpawnWord48;
  };
  switch (static_cast<DriftKind>(kind)) {
    case DriftKind::kCluster:
      place();
      p->speed = speed;
      p->variant = 0;
      p->shade = static_cast<int32_t>(s / 2);
      p->shade_step = -1;
      p->shade_countdown = 2;
      p->shade_reload = 2;
      break;
    case DriftKind::kDrifter: {
      place();
      const uint32_t variant = Draw(c) & 3;
      p->variant = variant;
      p->speed = AddWrap(speed, static_cast<int32_t>(2 * variant));
      p->amplitude = static_cast<int32_t>(Draw(c) % kAmplitudes);
      p->sway_phase = Draw(c) & kAngleMask;
      p->sway_step = (Draw(c) % kSwayDirectionModulus) & 1 ? -1 : 1;
      p->shade = static_cast<int32_t>(Draw(c) & 31);
      p->shade_step = 1;
      p->shade_countdown = 1;
      p->shade_reload = 1;
      p->amplitude_countdown = kAmplitudePeriod;
      p->amplitude_reload = kAmplitudePeriod;
      break;
    }
    default:
      break;
  }
  return p.address();
}

void StepDriftParticles(GuestContext& c, gp<ObjectRecord> object) {
  using namespace drift_field;
  for (DriftParticle& p : FieldWork(object)->particles) {
    if (p.active != 1) continue;
    Move(c, p);
    switch (static_cast<DriftKind>(p.kind.get())) {
      case DriftKind::kCluster:
        StepCluster(c, p);
        break;
      case DriftKind::kDrifter:
        StepDrifter(c, p);
        break;
      default:
        break;
    }
  }
}

void UpdateDriftField(GuestContext& c, gp<ObjectRecord> object) {
  using namespace drift_field;
  StepDriftParticles(c, object);

  const gp<DriftFieldWork> w = FieldWork(object);
  if (w->spawned == 0) {
    const uint32_t r = Draw(c);
    SpawnDriftParticle(c, object, static_cast<uint32_t>(DriftKind::kCluster), 0, 0, 228 + r % 9, 64, 64);
    for (uint32_t k = 0; k < kDrifters; ++k) {
      const uint32_t r1 = Draw(c), r2 = Draw(c), r3 = Draw(c), r4 = Draw(c), r5 = Draw(c);
      SpawnDriftParticle(c, object, static_cast<uint32_t>(DriftKind::kDrifter),
                         static_cast<int32_t>(r1 % 241) * kUnit, static_cast<int32_t>(r2 % 321) * kUnit,
                         220 + r3 % 9, static_cast<int32_t>(32 + r4 % 9), 128 - r5 % 65);
    }
    w->spawned = 1;
  }

  // Where the library fades the field out, it goes once the stage has run
  // far enough and the first entry's shade is down to 0.
  if (Build().drift_field_stage_end && GameBlock::Current(c).stage_progress() >= kFadeProgress &&
      w->particles[0].shade == 0) {
    c.Call(sym::EnlistObject, object);
  }
}

void DrawDriftField(GuestContext& c, gp<ObjectRecord> object) {
  using namespace drift_field;
  be<uint32_t>& blended = Word(c, sym::FrameTallies, kFlaggedSpriteTally);
  uint32_t tally = blended.get();
  for (DriftParticle& p : FieldWork(object)->particles) {
    if (p.active != 1) continue;
    PulseShade(c, p);
    const uint32_t v = static_cast<uint32_t>(p.shade.get());
    p.shown_shade = v;
    switch (static_cast<DriftKind>(p.kind.get())) {
      case DriftKind::kDrifter: {
        // Where the library fades the field, the drifters show only once the
        // stage word has reached its mark.
        if (Build().drift_field_stage_end && GameBlock::Current(c).stage_word_176() < kDrifterShowWord) break;
        const gp<SpriteCommand> sprite = DrawSprite(c, kDrifterSprite + p.variant, p.x, p.y, p.draw_parameter);
        if (!sprite) break;
        sprite->header = sprite->header.get() | kDrifterPattern | (v & 0xFF) << kFadeShift;
        sprite->colour = v | v << 8 | v << 16;
        ++tally;
        break;
      }
      case DriftKind::kCluster:
        for (uint32_t i = 0; i < kClusterSprites; ++i) {
          const gp<ClusterOffset> offset = c.Data<ClusterOffset>(sym::DriftClusterOffsets) + static_cast<int32_t>(i);
          const gp<SpriteCommand> sprite = DrawSprite(c, kClusterSprite, AddWrap(p.x, offset->dx),
                                                      AddWrap(p.y, offset->dy), p.draw_parameter);
          if (!sprite) continue;
          sprite->header = sprite->header.get() | kAdditivePattern | p.cluster_mode << kTopBitsShift |
                           (v & 0xFF) << kFadeShift;
          ++tally;
        }
        break;
      default:
        break;
    }
  }
  blended = tally;
}

XRT_GUEST_ROUTINE(sym::InitDriftField, InitDriftField);
XRT_GUEST_ROUTINE(sym::UpdateDriftField, UpdateDriftField);
XRT_GUEST_ROUTINE(sym::DrawDriftFieldSlot, DrawDriftField);
XRT_GUEST_ROUTINE(sym::DrawDriftField, DrawDriftField);
XRT_GUEST_ROUTINE(sym::ForgetDriftField, ForgetDriftField);
XRT_GUEST_ROUTINE(sym::SpawnDriftParticle, SpawnDriftParticle);
XRT_GUEST_ROUTINE(sym::StepDriftParticles, StepDriftParticles);

}  // namespace orvane::module
