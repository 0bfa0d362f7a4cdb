// The particle pool: its reset at a scene start, the spawn, the per-frame
// update, and the small routines that adjust a new particle or read the kind
// table.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/kind_table.h"
#include "generated/module/effects/particles.h"
#include "generated/module/effects/spawn_load_limit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The frame tally that keeps the pool's count as the frame began.
constexpr uint32_t kParticleTally = 6;
constexpr uint32_t kAnchors = 4;

// The field a particle may stay in, edges inside (16.16).
constexpr int32_t kFieldRight = 0xF00000;
constexpr int32_t kFieldBottom = 0x1400000;

void ResetManagerD(GuestContext& c, uint32_t stage_block) {
  Word(c, sym::ParticlePoolStage) = stage_block;
  const uint32_t records = c.Address(sym::ParticlePoolRecords);
  const uint32_t size = Particle::Size();
  // Only the in-use and kind bytes: the rest of each record stays.
  for (uint32_t k = 0; k < Build().particle_pool_size; ++k) {
    const Particle p(records + size * k);
    p->in_use = 0;
    p->kind = 0;
  }
  ParticleRing(c).Reset(records, size);
}

// The fourth character's modules refuse a particle whenever the module's
// load word is above 14, whatever the game block's hold word says.
bool FourthCharacterLoadLimitHolds(const GuestContext& c) {
  constexpr int32_t kHighestLoad = 14;
  return static_cast<int32_t>(Word(c, sym::SpawnLoadWord).get()) > kHighestLoad;
}

using LoadLimit = bool (*)(const GuestContext&);

uint32_t SpawnParticleUnder(GuestContext& c, LoadLimit load_limit, uint32_t kind, uint32_t parameter,
                            uint32_t angle, uint32_t spread) {
  const FreeRing ring = ParticleRing(c);
  if (*ring.count >= ring.size) return 0;
  if (load_limit(c)) return 0;
  const Particle p(ring.Take());

  // Everything else keeps what the record's last user left, the longer
  // record's flag word included: the spawn leaves the six bytes after
  // parameter A as they were rather than clearing the flag word, and the
  // callers that use the flag word write it after the spawn.
  const CreationWords& spawn = Creation(c);
  ParticleTail& t = p.tail();
  p->kind = static_cast<uint8_t>(kind);
  p->in_use = 1;
  p->started = 0;
  p->x = spawn.x.get();
  p->y = spawn.y.get();
  p->parameter = static_cast<uint16_t>(parameter);
  p->vx = 0;
  p->vy = 0;
  t.speed = 0;
  t.angle = static_cast<uint16_t>(angle);
  t.mirror = 0;
  p->phase = 0;
  p->timer = 0;
  t.spread = static_cast<int16_t>(spread);
  t.anchor = kNoAnchor;
  return p.address();
}

uint32_t SpawnParticle(GuestContext& c, uint32_t kind, uint32_t parameter, uint32_t angle, uint32_t spread) {
  return SpawnParticleUnder(c, &SpawnLoadLimitHolds, kind, parameter, angle, spread);
}

uint32_t SpawnParticleFourth(GuestContext& c, uint32_t kind, uint32_t parameter, uint32_t angle,
                             uint32_t spread) {
  return SpawnParticleUnder(c, &FourthCharacterLoadLimitHolds, kind, parameter, angle, spread);
}

bool OnField(const Particle& p) {
  const int32_t x = p->x.get();
  const int32_t y = p->y.get();
  return x >= 0 && x <= kFieldRight && y >= 0 && y <= kFieldBottom;
}

// The frame's walk. `kPassOverCleared`: a record that its first-frame routine
// freed is counted and passed over, neither moved nor put back into the free
// ring (it stays out of the ring until the next reset). The walk never goes
// past the last record, also while such a lost record keeps the count above
// the records in use.
template <bool kPassOverCleared>
void UpdateParticleRecords(GuestContext& c) {
  const FreeRing ring = ParticleRing(c);
  const uint32_t live = *ring.count;
  Word(c, sym::FrameTallies, kParticleTally) = live;
  if (live == 0) return;

  // The drift and the anchors are read once a frame.
  const GameBlock stage(Word(c, sym::ParticlePoolStage));
  const int32_t drift = stage->stage != 0 ? stage.layer_step(1) : stage.layer_step(2);
  int32_t anchor_dx[kAnchors], anchor_dy[kAnchors];
  for (uint32_t n = 0; n < kAnchors; ++n) {
    anchor_dx[n] = stage.layer_x(n);
    anchor_dy[n] = stage.layer_y(n);
  }

  WalkLiveRecords(
      c.Address(sym::ParticlePoolRecords), Particle::Size(), ring.size, live,
      [](uint32_t record) { return Particle(record)->in_use != 0; },
      [&](uint32_t record) {
        const Particle p(record);
        if (p->started == 0) {
          c.Call<uint32_t>(KindRow(c, sym::ParticleKindTable, p->kind).start.get(), record);
          p->started = 1;
          if (kPassOverCleared && p->in_use == 0) return;
        }
        if (const int8_t n = p.tail().anchor; n >= 0 && static_cast<uint32_t>(n) < kAnchors) {
          p->x = SubWrap(p->x.get(), anchor_dx[n]);
          p->y = SubWrap(p->y.get(), anchor_dy[n]);
        }
        p->x = AddWrap(AddWrap(p->x.get(), p->vx.get()), drift);
        p->y = AddWrap(p->y.get(), p->vy.get());

        if (OnField(p) &&
            c.Call<uint32_t>(KindRow(c, sym::ParticleKindTable, p->kind).step.get(), record) != 0) {
          return;
        }
        p->in_use = 0;
        ring.Return(record);
      });
}

void UpdateParticles(GuestContext& c) { UpdateParticleRecords<false>(c); }
void UpdateEffectRing(GuestContext& c) { UpdateParticleRecords<true>(c); }

uint32_t GetParticleStepRoutine(GuestContext& c, uint32_t kind) {
  return KindRow(c, sym::ParticleKindTable, kind).step;
}

uint32_t GetParticleStartRoutine(GuestContext& c, uint32_t kind) {
  return KindRow(c, sym::ParticleKindTable, kind).start;
}

uint32_t SetParticleVelocity(GuestContext& c, uint32_t record, int32_t speed, uint32_t angle) {
  if (record == 0) return 0;
  const Particle p(record);
  const uint32_t a = angle & kAngleMask;
  p->vy = MulWrap(Sine(c, a + 128), speed);
  p->vx = MulWrap(Sine(c, a), speed);
  p.tail().speed = static_cast<uint16_t>(speed);
  p.tail().angle = static_cast<uint16_t>(angle);
  p->in_use = p->in_use | kParticleVelocityGiven;
  return 1;
}

uint32_t SetParticleAnchor(GuestContext&, uint32_t record, uint32_t anchor) {
  if (record == 0) return 0;
  Particle(record).tail().anchor = static_cast<int8_t>(anchor);
  return 1;
}

uint32_t SetEffectFlagWord(GuestContext&, uint32_t record, uint32_t flags) {
  if (record == 0) return 0;
  Particle(record).extension().flag_word = flags;
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ResetManagerD, ResetManagerD);
// The fourth character's modules spawn under a load limit of their own.
// Every library but the base one steps its pool with the common walk, which
// passes over a record its first-frame routine freed: the first character's
// normal module over its larger pool, the six others over the base pool of
// 64 records of 52 bytes (their walker is the same as the other modules',
// only on that layout).
ORVANE_ROUTINE_VERSIONS(sym::SpawnParticle, &BuildDescriptor::particle_spawn, &SpawnParticle, &SpawnParticleFourth);
ORVANE_ROUTINE_VERSIONS(sym::UpdateParticles, &BuildDescriptor::particle_update, &UpdateParticles,
                        &UpdateEffectRing);
XRT_GUEST_ROUTINE(sym::GetParticleStepRoutine, GetParticleStepRoutine);
XRT_GUEST_ROUTINE(sym::GetParticleStartRoutine, GetParticleStartRoutine);
XRT_GUEST_ROUTINE(sym::SetParticleVelocity, SetParticleVelocity);
XRT_GUEST_ROUTINE(sym::SetParticleAnchor, SetParticleAnchor);
// Only the longer record has the flag word, and only its library the setter.
ORVANE_ROUTINE_VERSIONS(sym::SetEffectFlagWord, &BuildDescriptor::particle_flag_word, kNotBuilt,
                        &SetEffectFlagWord);

}  // namespace orvane::module
