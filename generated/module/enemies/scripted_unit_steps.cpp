// The steps the hopping gunner and the hatch gunship share
// (scripted_unit_steps.h).
#include "generated/module/enemies/scripted_unit_steps.h"

#include <cstdint>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/particles.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {}  // namespace

// Kind and depth go out twice, in the shared creation words and as arguments, so a change to one
// must reach the other.
void SpawnLayerParticle(GuestContext& c, int32_t x, int32_t y, uint32_t kind, int32_t depth, uint32_t layer) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.value = 0;
  spawn.y = y;
  spawn.number = static_cast<uint32_t>(depth);
  spawn.kind = kind;
  spawn.extra = 0;
  const uint32_t particle = c.Call<uint32_t>(sym::SpawnParticle, kind, depth, 0u, 0u);
  // A result of 0 means no particle was made, so there is no tail to write. The layer is narrowed
  // to a signed byte and must stay within 127.
  if (particle != 0) Particle(particle).tail().anchor = static_cast<int8_t>(layer);
}

// The position travels in shared spawn state, so it is set right before the call. The result is
// not tested here; callers must check it before SetEffectCourse, which writes through it
// unconditionally.
gp<DelayedEffectRecord> SpawnUnitEffect(GuestContext& c, uint32_t kind, int32_t depth, int32_t x, int32_t y) {
  SetSpawnPosition(c, x, y);
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}

void SpawnClosingEffect(GuestContext& c, int32_t x, int32_t y, uint32_t depth) {
  SetSpawnPosition(c, x, y);
  CreationWords& spawn = Creation(c);
  spawn.number = depth;
  spawn.kind = 0;
  c.Call<uint32_t>(sym::SpawnEffect, 0u, depth, 0u);
}

// 512 angle steps make a turn, so adding 128 turns the sine into a cosine: angle 0 gives vx 0,
// angle 128 gives vy 0. A negative angle wraps, -128 acting as 384.
void SetEffectCourse(const GuestContext& c, gp<DelayedEffectRecord> effect, int32_t speed, int32_t angle) {
  const uint32_t a = static_cast<uint32_t>(angle);
  effect->speed1 = speed;
  effect->angle1 = a;
  effect->vx1 = MulWrap(Sine(c, a), speed);
  effect->vy1 = MulWrap(Sine(c, a + 128), speed);
}

void LinkEffectToKill(GuestContext& c, gp<DelayedEffectRecord> effect, gp<ObjectRecord> object, uint32_t killer_word,
                      uint32_t killer) {
  // Free word 0 is passed as word_b and free word 1 as word_a.
  LinkEffectToKillWords(c, effect, object, killer_word, killer, object->free_words[0].get(),
                        object->free_words[1].get());
}

void LinkEffectToKillWords(GuestContext& c, gp<DelayedEffectRecord> effect, gp<ObjectRecord> object,
                           uint32_t killer_word, uint32_t killer, uint32_t word_b, uint32_t word_a) {
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    LinkKillByKillerWords(c, effect, killer_word, killer);
    return;
  }
  // The class word still comes from `object`, even when the caller passes an owner's words.
  LinkKill(c, effect, object->class_word.get(), killer_word, killer, word_b, word_a);
}

}  // namespace orvane::module
