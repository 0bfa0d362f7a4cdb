// The third character's version of an enemy-unit routine: the destruction
// of an object that an enemy unit throws, whose wreck flies on with the
// object's motion and takes the kill credit through the third character's
// link.

#include <cstdint>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/launched_pod_enemy.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ambrel_enemy_units {

constexpr uint32_t kVanishEffectLayer = 125;

void SpawnVanishEffect(GuestContext& c, int32_t x, int32_t y) {
  SetSpawnWords(c, x, y, kVanishEffectLayer, 0);
  c.Call(sym::SpawnEffect, 0u, kVanishEffectLayer, 0u);
}

// The owner's credit words that a destruction in mode 1 hands on: its
// switch (1: hand on), the hit kind and attacker, and the two values.
struct ThrowerCredit {
  uint8_t owned_0[456];
  be<uint32_t> credit_switch;
  uint8_t owned_460[4];
  be<uint32_t> hit_kind;
  be<uint32_t> attacker;
  uint8_t owned_472[36];
  be<uint32_t> values[2];
};
XRT_CHECK_OFFSET(ThrowerCredit, credit_switch, 456);
XRT_CHECK_OFFSET(ThrowerCredit, hit_kind, 464);
XRT_CHECK_OFFSET(ThrowerCredit, values, 508);

// The wreck: an effect record flying on with the object's speed and
// direction.
struct WreckRecord {
  uint8_t owned_0[36];
  be<int32_t> vx;
  be<int32_t> vy;
  uint8_t owned_44[56];
  be<uint32_t> life;
  be<int32_t> speed;
  be<uint32_t> direction;
  uint8_t owned_112[28];
  be<uint32_t> fade;
};
XRT_CHECK_OFFSET(WreckRecord, vx, 36);
XRT_CHECK_OFFSET(WreckRecord, life, 100);
XRT_CHECK_OFFSET(WreckRecord, direction, 108);
XRT_CHECK_OFFSET(WreckRecord, fade, 140);

constexpr uint32_t kWreckKind = 22, kWreckLayer = 208;
constexpr uint32_t kWreckLife = 10, kWreckFade = 224;

}  // namespace ambrel_enemy_units
}  // namespace

using namespace ambrel_enemy_units;

// The launched pod's destruction in the third character's libraries: the
// wreck flies on, and the kill is credited from the launcher (mode 1) or
// from the pod's own latest hit (mode 0).
void AmbrelDestroyObjectC(GuestContext& c, gp<LaunchedPodEnemyWork> work, uint32_t mode) {
  const LaunchedPodEnemyWork& w = *work;
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);

  SetSpawnWords(c, w.x, w.y, kWreckLayer, kWreckKind);
  const gp<WreckRecord> wreck(c.Call<uint32_t>(sym::AllocEffectRecord, kWreckKind, kWreckLayer));
  if (wreck) {
    const int32_t speed = w.speed;
    const uint32_t direction = w.direction.get();
    wreck->life = kWreckLife;
    wreck->direction = direction;
    wreck->speed = speed;
    wreck->vy = MulWrap(speed, Sine(c, direction + 128));
    wreck->vx = MulWrap(speed, Sine(c, direction));
    wreck->fade = kWreckFade;
  }

  // The credit goes on even without a wreck: the link takes no record.
  const gp<ObjectRecord> object(w.object.get());
  const uint32_t type_flag = object->class_word.get();
  if (mode != 0) {
    // The owner's credit, while the owner is still the object that threw
    // this one: one that has gone hands on nothing.
    const gp<ThrowerCredit> owner(LiveParentWork(object, w.parent_work.get()));
    if (owner && owner->credit_switch.get() == 1) {
      LinkKill(c, wreck, type_flag, owner->hit_kind.get(), owner->attacker.get(),
                       owner->values[0].get(), owner->values[1].get());
      if (owner->hit_kind.get() == 0) SpawnVanishEffect(c, w.x, w.y);
    }
  } else {
    LinkKill(c, wreck, type_flag, w.killer_word.get(), w.killer.get(),
                     object->free_words[0].get(), object->free_words[1].get());
    if (w.killer_word.get() == 0) SpawnVanishEffect(c, w.x, w.y);
  }
  // The linked record lets go of the object; an object linked to none has
  // nothing to release.
  if (const uint32_t linked = w.hit_entry.get()) *gp<be<uint32_t>>(linked + 8) = 0;
}

}  // namespace orvane::module
