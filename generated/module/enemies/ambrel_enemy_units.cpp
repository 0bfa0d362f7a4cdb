// The third character's versions of two enemy-unit routines: the damage
// routine of a ring-firing unit (its kill credit reads the attacker's
// gauge word, and its second ring is a dense one of 64 bullets), and the
// destruction of an object that an enemy unit throws, whose wreck flies on
// with the object's motion and takes the kill credit through the third
// character's link.

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/launched_pod_enemy.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/kill_score.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_enemy_units {

// The ring unit's work area: the fields its damage routine uses.
struct RingUnitWork {
  uint8_t owned_0[4];
  be<uint32_t> object;
  be<int32_t> x;
  be<int32_t> y;
  uint8_t owned_16[112];
  be<int32_t> hit_points;
  uint8_t owned_132[92];
  be<uint32_t> killer_word;  // the attacker's chain word
  be<uint32_t> killer;       // the attacker's record
  be<uint32_t> invulnerable;
  be<uint32_t> ring_kind;    // 1 or 2: the ring fired at the kill
};
XRT_CHECK_OFFSET(RingUnitWork, object, 4);
XRT_CHECK_OFFSET(RingUnitWork, hit_points, 128);
XRT_CHECK_OFFSET(RingUnitWork, killer_word, 224);
XRT_CHECK_OFFSET(RingUnitWork, ring_kind, 236);
XRT_CHECK_SIZE(RingUnitWork, 240);

// A bullet request's head, as AllocBullet hands it out.
struct BulletRequestHead {
  uint8_t owned_0[16];
  be<uint16_t> spin;
};
XRT_CHECK_OFFSET(BulletRequestHead, spin, 16);

constexpr uint32_t kKillScore = 370;
constexpr int32_t kRingClearance = 64 * kUnit;
constexpr int32_t kRingLowestY = 96 * kUnit;
constexpr uint32_t kVanishEffectLayer = 125;

// One ring: per step an inner bullet and an outer one a step further round,
// every bullet aimed from its own start point.
struct RingShot {
  uint32_t kind;
  int32_t parameter, radius;
  uint16_t spin;
};
struct RingForm {
  uint32_t step;
  RingShot inner, outer;
};
constexpr RingForm kRings[2] = {
    {32, {45, -16, 192, 0xFFFF}, {20, -10, 384, 0xFFFE}},
    {16, {45, -16, 128, 0xFFFF}, {20, -6, 384, 0xFFFE}},
};

void FireRingBullet(GuestContext& c, gp<ObjectRecord> object, const RingUnitWork& w, const RingShot& shot,
                    uint32_t angle) {
  const int32_t x = AddWrap(w.x, MulWrap(Sine(c, angle), shot.radius));
  const int32_t y = AddWrap(w.y, MulWrap(Sine(c, angle + 128), shot.radius));
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
  if (Word(c, sym::NoFireTimer) != 0) return;
  const gp<BulletRequestHead> bullet(c.Call<uint32_t>(sym::AllocBullet, shot.kind, x, y,
                                                      static_cast<uint32_t>(shot.parameter), aim & 0xFFFF));
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> bullet_template = frame.Alloc<BulletTemplate>();
  bullet_template->owner = object.address();
  c.Call<uint32_t>(sym::CopyBulletTemplate, bullet, bullet_template.address());
  if (bullet) bullet->spin = shot.spin;
}

void SpawnVanishEffect(GuestContext& c, int32_t x, int32_t y) {
  SetSpawnWords(c, x, y, kVanishEffectLayer, 0);
  c.Call(sym::SpawnEffect, 0u, kVanishEffectLayer, 0u);
}

void AmbrelDamageHandlerA(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<RingUnitWork> work) {
  RingUnitWork& w = *work;
  if (w.hit_points <= 0 || w.invulnerable.get() != 0) return;
  w.hit_points = SubWrap(w.hit_points, hit->damage.get());
  if (w.hit_points > 0) return;

  const gp<ObjectRecord> object(w.object.get());
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  c.Call(sym::KillEnemyUnitA, work);
  AwardKill(c, object, hit, kKillScore);

  const uint32_t ring = w.ring_kind.get();
  const bool ring_kind = ring == 1 || ring == 2;
  if (ring_kind && c.Call<uint32_t>(sym::GetPlayerTargetPositionB, w.x.get(), w.y.get(), kRingClearance) != 0 &&
      w.y >= kRingLowestY) {
    const RingForm& form = kRings[ring - 1];
    for (uint32_t a = 0; a < 512; a += form.step) {
      FireRingBullet(c, object, w, form.inner, a);
      FireRingBullet(c, object, w, form.outer, a + form.step);
    }
  }
  if (w.killer_word.get() == 0) SpawnVanishEffect(c, w.x, w.y);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  c.Call(sym::EnlistObject, object);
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

ORVANE_ROUTINE_VERSIONS(sym::AmbrelDamageHandlerA, &BuildDescriptor::ambrel_unit_variants, kNotBuilt,
                        &ambrel_enemy_units::AmbrelDamageHandlerA);

}  // namespace orvane::module
