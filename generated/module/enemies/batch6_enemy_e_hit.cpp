// Batch-6 enemy E's destruction: a hit wears its durability down; the hit
// that ends it plays the burst sound, scores the kill, throws out debris
// and three fragments, fires a last aimed shot by the enemy's attack
// variant when a player target is reported, leaves an explosion unless the
// kill carried a chain, and lists the enemy for removal.

#include <cstddef>
#include <cstdint>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/batch6_enemy_e_hit.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace batch6_enemy_e_hit {
namespace {

// The enemy's work area, as its init builds it (the words read here).
struct EnemyEWork {
  be<uint32_t> owner;
  be<int32_t> x, y;
  uint8_t unknown_12[20];
  be<int32_t> fragment_speed;
  uint8_t unknown_36[8];
  be<int32_t> fragment_angle;
  uint8_t unknown_48[64];
  be<int32_t> durability;
  uint8_t unknown_116[24];
  be<uint32_t> entry;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> mode;
};
XRT_CHECK_OFFSET(EnemyEWork, fragment_speed, 32);
XRT_CHECK_OFFSET(EnemyEWork, fragment_angle, 44);
XRT_CHECK_OFFSET(EnemyEWork, durability, 112);
XRT_CHECK_OFFSET(EnemyEWork, entry, 140);
XRT_CHECK_OFFSET(EnemyEWork, killer_word, 144);
XRT_CHECK_OFFSET(EnemyEWork, mode, 152);

constexpr uint32_t kKillPoints = 180;
constexpr uint32_t kLastShotKind = 61;

uint32_t TakeBullet(GuestContext& c, int32_t x, int32_t y, int32_t speed, uint32_t angle) {
  return c.Call<uint32_t>(sym::AllocBullet, kLastShotKind, x, y,
                          static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(speed))), angle);
}

// The link of a fragment to the killer: the common link, or the library's
// target link with the enemy's class word and the two kept attacker words.
void LinkFragment(GuestContext& c, gp<ObjectRecord> object, uint32_t fragment, const EnemyEWork& w) {
  if (Build().batch6_enemy_e_common_forms) {
    LinkKillByKillerWords(c, fragment, w.killer_word.get(), w.killer.get());
  } else {
    LinkKill(c, fragment, object->class_word.get(), w.killer_word.get(), w.killer.get(), object->free_words[0].get(),
             object->free_words[1].get());
  }
}

bool TargetReported(GuestContext& c, int32_t x, int32_t y) {
  if (c.Call<uint32_t>(sym::GetPlayerTargetPositionC, x, y) == 0) return false;
  // The proximity test measures from the point to both players' positions,
  // so it takes the point's x and y in every library: the first character's
  // normal module's own test is the same routine over its slot records, not
  // one that reads x alone.
  return c.Call<uint32_t>(sym::GetPlayerTargetPosition, x, y) != 0;
}

// The last aimed shot, by attack variant: one plain bullet (held back by
// the no-fire word), one two-way speed-step bullet filled in place (taken
// whatever the no-fire word says), or a fan of six slowing bullets.
void FireLastShot(GuestContext& c, gp<ObjectRecord> object, const EnemyEWork& w, uint32_t a) {
  const int32_t x = w.x, y = w.y;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
  shot->owner = object.address();
  const bool no_fire = Word(c, sym::NoFireTimer).get() != 0;
  switch (w.mode.get()) {
    case 0:
      if (!no_fire) c.Call(sym::CopyBulletTemplate, TakeBullet(c, x, y, -19, a), shot);
      break;
    case 1:
      if (const gp<BulletRequest> bullet(TakeBullet(c, x, y, -10, a)); bullet) {
        bullet->state = 2;
        bullet->has_template = 1;
        bullet->speed_steps = 3;
        bullet->speed_increment = -2;
        bullet->bullet_template = *shot;
      }
      break;
    case 2:
      if (no_fire) break;
      for (int32_t k = 0; k < 6; ++k) {
        const gp<BulletRequest> bullet(TakeBullet(c, x, y, -6 - k, a + 32 + static_cast<uint32_t>(k)));
        if (bullet) {
          bullet->state = 2;
          bullet->fan_count = 8;
          bullet->fan_spacing = 64;
        }
        c.Call(sym::CopyBulletTemplate, bullet, shot);
      }
      break;
    default:
      break;
  }
}

}  // namespace

uint32_t Batch6EnemyEBehaviour(GuestContext& c, gp<HitRecord> hit, uint32_t, uint32_t work_address) {
  EnemyEWork& w = *gp<EnemyEWork>(work_address);
  const gp<ObjectRecord> object(w.owner);
  if (w.durability <= 0) return 1;
  w.durability = SubWrap(w.durability, hit->damage.get());
  if (w.durability > 0) return 1;

  const int32_t n = object->draw_order_overrides[0] >= 0
                        ? AddWrap(object->draw_order_overrides[0].get(), object->draw_order_offsets[0].get())
                        : AddWrap(object->draw_order.get(), object->draw_order_offset.get());
  TakeKillAttribution(object, hit, w.killer_word, w.killer);

  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  AwardKill(c, object.address(), hit.address(), kKillPoints);

  const int32_t x = w.x, y = w.y;
  SetSpawnPosition(c, x, y);
  c.Call(sym::ObjectCommonStep, 0u, AddWrap(n, 1));

  // The first fragment flies off 5 to 11 steps of 4 to either side. A
  // fragment the spawner could not start gets no course and no words (its
  // random turn is drawn all the same); the link is still called.
  int32_t d = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 14u)) - 7;
  d += d < 0 ? -4 : 4;
  const int32_t below = SubWrap(n, 1);
  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> first(c.Call<uint32_t>(sym::ObjectHitTest, 8u, below));
  if (first) {
    c.Call(sym::SetVelocityFromAngle, first, w.fragment_speed.get(), AddWrap(w.fragment_angle, 4 * d));
    first->flags = 8;
  }
  LinkFragment(c, object, first.address(), w);

  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> trail(c.Call<uint32_t>(sym::ObjectHitTest, 0u, below));
  if (trail) {
    c.Call(sym::SetVelocityFromAngle, trail, static_cast<int32_t>(MulWrap(3, w.fragment_speed)) / 4,
           w.fragment_angle.get());
    trail->start_delay = 2;
    trail->flags = 8;
  }

  const int32_t v = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 63u)) - 32;
  SetSpawnPosition(c, x, y);
  Creation(c).kind = 0;
  Creation(c).number = static_cast<uint32_t>(below);
  const gp<DelayedEffectRecord> smoke(c.Call<uint32_t>(sym::ObjectHitTest, 0u, below));
  if (smoke) {
    c.Call(sym::SetVelocityFromAngle, smoke, 16, AddWrap(w.fragment_angle, 2 * v));
    smoke->start_delay = 1;
    smoke->mirror = 1;
  }

  if (const gp<HitEntry> entry(w.entry); entry) entry->enabled = 0;

  const uint32_t a = c.Call<uint32_t>(sym::StartObjectMotion, object, x, y);
  if (TargetReported(c, x, y)) FireLastShot(c, object, w, a);

  if (w.killer_word == 0) SpawnClosingEffect(c, x, y, Build().end_effect_value);
  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace batch6_enemy_e_hit
}  // namespace orvane::module
