// The ring tower's hit and destruction: its hits take strength once the
// damage lock has fallen; the fatal one keeps the killer, scores, throws out
// effect pieces and a credited debris burst, starts the break pattern, an
// explosion and (outside the chained kill) a closing effect, and cancels the
// enemy bullets, through the killer's request where the kill was chained.
#include <cstdint>

#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/enemies/ring_tower.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace ring_tower_hit {

constexpr uint32_t kKillScore = 15720;
constexpr uint32_t kBreakPattern = 6;
constexpr uint32_t kExplosionKind = 2, kClosingEffectKind = 3;
constexpr uint32_t kCancelCountdown = 16;

// The effect pieces round the wreck: two of kind 1, three of kind 0, the
// spawn words' kind and priority set only before the last.
void ThrowRingTowerPieces(GuestContext& c, int32_t x, int32_t y, int32_t priority) {
  for (const uint32_t kind : {1u, 1u, 0u, 0u}) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, kind, priority);
  }
  CreationWords& spawn = Creation(c);
  spawn.kind = 0;
  spawn.number = static_cast<uint32_t>(priority);
  SetSpawnPosition(c, x, y);
  c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, priority);
}

}  // namespace ring_tower_hit

void RingTowerDebrisBurst(GuestContext& c, gp<RingTowerWork> w, uint32_t point, uint32_t priority, uint32_t layer) {
  const gp<ObjectRecord> object(w->owner);
  const DebrisCredit credit{{object->class_word.get(), w->killer_word.get(), w->killer.get(),
                             object->free_words[0].get(), object->free_words[1].get()},
                            Build().target_link == TargetLinkVersion::kTwoWords};
  ThrowCreditedDebris(c, sym::RingTowerDebrisRows, point, priority, layer, credit, 0);
}

uint32_t RingTowerOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*shape*/, gp<RingTowerWork> w) {
  using namespace ring_tower_hit;
  if (w->strength.get() <= 0) return 1;
  if (w->damage_lock.get() == 0) w->strength = SubWrap(w->strength.get(), hit->damage.get());
  if (w->strength.get() > 0) return 1;

  const gp<ObjectRecord> object(w->owner);
  const int32_t pieces = DrawOrderOverride(object, 0);
  TakeKillAttribution(object, hit, w->killer_word, w->killer);
  c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardPartSlotScore(c, object.address(), hit.address(), kKillScore);

  const int32_t x = w->pos_x, y = w->pos_y;
  const uint32_t layer = w->layer;
  ThrowRingTowerPieces(c, x, y, AddWrap(pieces, 1));
  {
    StackFrame frame(c.ctx, c.base, 8);
    const gp<be<int32_t>> point = frame.Alloc<be<int32_t>>(2);
    point[0] = x;
    point[1] = y;
    RingTowerDebrisBurst(c, w, point.address(), static_cast<uint32_t>(AddWrap(pieces, 2)), layer);
  }
  StartEffectPattern(c, kBreakPattern);

  const int32_t blast = DrawOrderOverride(object, 1);
  CreationWords& spawn = Creation(c);
  spawn.kind = kExplosionKind;
  SetSpawnPosition(c, x, y);
  spawn.number = static_cast<uint32_t>(SubWrap(blast, 2));
  if (const gp<LayerSpriteEntry> e{c.Call<uint32_t>(sym::SpawnLayerSprite, kExplosionKind, SubWrap(blast, 2))}) {
    e->layer = static_cast<uint8_t>(layer);
  }

  gp<HitEntry>(w->hit_target)->enabled = 0;

  // A chained kill cancels the bullets through the killer's request; the
  // other kills leave a closing effect (an unchained kill in the request's
  // modes does not) and cancel them directly.
  const RingTowerCancel& rule = Build().ring_tower_cancel;
  const uint32_t mode = w->mode;
  bool cancel = true;
  if (IsChainMode(mode)) {
    if (w->killer_word.get() != 0) {
      RequestBulletCancel(c, kCancelCountdown, w->killer.get(), w->killer_word.get(), object->free_words[1].get());
      cancel = false;
    }
  } else {
    spawn.kind = kClosingEffectKind;
    SetSpawnPosition(c, x, y);
    spawn.number = static_cast<uint32_t>(SubWrap(blast, 1));
    if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, kClosingEffectKind, SubWrap(blast, 1), 0u)) {
      EffectRecord(e)->shift_index = layer;
    }
    cancel = !rule.mode_2_cancel_only || mode == 2;
  }
  if (cancel) ApplyBulletRequest(c, kCancelCountdown, rule.cancel_flag);

  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::RingTowerDebrisBurst, RingTowerDebrisBurst);
XRT_GUEST_ROUTINE(sym::RingTowerOnHit, RingTowerOnHit);

}  // namespace orvane::module
