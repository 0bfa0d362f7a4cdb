#include "generated/module/enemies/parent_pods.h"

#include <cstring>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPodHitKey = 0;

// The burst: a sound, four small particles of pool B, one of pool A on the
// scroll layer, and on a linked end without a first target word the end
// effect.
constexpr uint32_t kPodBurstSound = 5;
constexpr uint32_t kPodBurstSoundArguments[3] = {93, 40, 32};
constexpr uint32_t kPodBurstSparks = 4;
constexpr uint32_t kPodBurstSparkKind = 0;
constexpr uint32_t kPodBurstParticleKind = 4;
constexpr uint32_t kPodEndEffectKind = 0;
// The pool-A particle's scroll layer word.
constexpr uint32_t kPodParticleScrollLayer = 144;

// The bullet words the pods' own shots fill: the enemy-bullet mark, the two
// spread words and the template.
constexpr uint32_t kPodBulletTemplateSize = 72;
constexpr uint32_t kPodBulletSpreadA = 18;
constexpr uint32_t kPodBulletSpreadB = 20;
constexpr uint8_t kPodEnemyBullet = 2;

// The depth the burst's particles take from the owner's draw words.
int32_t PodBurstDepth(gp<ObjectRecord> owner) {
  if (owner->draw_order_overrides[0] >= 0) {
    return AddWrap(owner->draw_order_overrides[0], owner->draw_order_offsets[0]);
  }
  return AddWrap(owner->draw_order_offset, owner->draw_order);
}

void SetPodSpawnPosition(GuestContext& c, uint32_t work, const PodMember& m) {
  CreationWords& spawn = Creation(c);
  spawn.x = PodWord(work, m.position);
  spawn.y = PodWord(work, m.position + 4);
}

// A 72-byte template with the shooting object in its first word and
// nothing else set (the frame's block comes zeroed, so no stack contents
// reach the bullet).
uint32_t PodBulletTemplate(StackFrame& frame, gp<ObjectRecord> object) {
  const uint32_t bytes = frame.Alloc<uint8_t>(kPodBulletTemplateSize).address();
  *gp<be<uint32_t>>(bytes) = object.address();
  return bytes;
}

uint32_t AllocPodBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed,
                        uint32_t angle) {
  return c.Call<uint32_t>(sym::AllocBullet, kind & 0xFF, x, y,
                          static_cast<int32_t>(static_cast<int16_t>(speed)), angle & 0xFFFF);
}

}  // namespace

// ---- [parent] --------------------------------------------------------------

uint32_t PodParentAtSetUp(uint32_t parent_record) {
  // A pod spawned without a parent has none: nothing is read through
  // record 0.
  return parent_record ? gp<ObjectRecord>(parent_record)->work_address.get() : 0;
}

gp<PodParentWords> LivePodParent(uint32_t work, const PodMember& m) {
  // The pod reads and writes its parent's work area every frame; the
  // parent may have been freed (and its record or blocks handed to another
  // object) since.
  const uint32_t parent = static_cast<uint32_t>(PodWord(work, m.parent).get());
  const uint32_t record = static_cast<uint32_t>(PodWord(work, m.parent + 4).get());
  return gp<PodParentWords>(LiveParentWork(record, parent));
}

PodEndRecord PodEnd(uint32_t work, const PodMember& m) {
  const gp<PodParentWords> parent = LivePodParent(work, m);
  if (!parent) {
    PodEndRecord gone{};
    gone.code = kPodEndPlain;
    return gone;
  }
  return *gp<PodEndRecord>(parent.address() + m.end_record);
}

// ---- [hit area] ------------------------------------------------------------

gp<HitEntry> SetUpPodHitArea(GuestContext& c, uint32_t work, const PodMember& m,
                                    uint32_t nodes, CodeSymbol hit) {
  // A full list gives no entry: the pod lives on without hit areas.
  const gp<HitEntry> entry = TakeHittableEntry(c, work, nodes, kPodHitKey, hit);
  PodWord(work, m.entry) = static_cast<int32_t>(entry.address());
  return entry;
}

void LayOutPodNode(gp<HitShape> node, const PodNodeLayout& layout, uint32_t anchor) {
  if (!node) return;
  node->params.flags = layout.node_word;
  node->params.extent_right = layout.extents[0];
  node->params.extent_left = layout.extents[1];
  node->params.extent_down = layout.extents[2];
  node->params.extent_up = layout.extents[3];
  node->params.position = anchor;
}

gp<HitEntry> PodEntry(uint32_t work, const PodMember& m) {
  return gp<HitEntry>(static_cast<uint32_t>(PodWord(work, m.entry).get()));
}

uint32_t PodHit(GuestContext&, gp<HitRecord> hit, uint32_t work, const PodMember& m) {
  if (m.may_skip_reduced && Build().chain_ring_ignore_flagged_hits &&
      (hit->flags.get() & kReducedScoreHit) != 0) {
    return 1;
  }
  // A parent that has gone takes no more damage.
  const gp<PodParentWords> parent = LivePodParent(work, m);
  if (!parent) return 1;
  parent->damage = AddWrap(parent->damage, hit->damage);
  std::memcpy(&parent->last_hit, HostOf(hit.address()), sizeof(HitRecord));
  // Where the hit messages carry a ninth word, it is the guest word after
  // the 32-byte record, read from guest memory like the rest.
  if (Build().long_hit_messages) {
    parent->last_hit_tail = gp<be<uint32_t>>(hit.address() + sizeof(HitRecord))->get();
  }
  return 1;
}

// With the release list full, an entry left as it was would go on taking
// hits and calling the class's hit routine with this work area after the
// record has gone to the next object: it is switched off instead.
void PodRelease(GuestContext& c, gp<ObjectRecord> object, const PodMember& m) {
  RetireHitEntry(c, PodEntry(object->work_address, m));
}

// ---- [burst] ---------------------------------------------------------------

void PodBurst(GuestContext& c, uint32_t work, const PodMember& m) {
  const gp<ObjectRecord> owner(static_cast<uint32_t>(PodWord(work, m.own_record).get()));
  const int32_t depth = PodBurstDepth(owner);
  const PodEndRecord end = PodEnd(work, m);

  c.Call<uint32_t>(sym::PushSoundCommandC, kPodBurstSound, kPodBurstSoundArguments[0],
                   kPodBurstSoundArguments[1], kPodBurstSoundArguments[2]);
  for (uint32_t i = 0; i < kPodBurstSparks; ++i) {
    SetPodSpawnPosition(c, work, m);
    c.Call(sym::AllocParticleB, kPodBurstSparkKind, AddWrap(depth, 1));
  }

  SetPodSpawnPosition(c, work, m);
  Creation(c).number = static_cast<uint32_t>(AddWrap(depth, 2));
  Creation(c).kind = kPodBurstParticleKind;
  const uint32_t particle =
      c.Call<uint32_t>(sym::AllocParticleA, kPodBurstParticleKind, AddWrap(depth, 2));
  if (particle != 0) {
    PodWord(particle, kPodParticleScrollLayer) = PodWord(work, m.scroll_layer).get();
  }

  if (end.code.get() == kPodEndLinked) {
    LinkParticleToTarget(c, particle, owner->class_word.get(), end.target[0].get(), end.target[1].get(),
                         end.target[2].get(), end.target[3].get());
    if (end.target[0].get() == 0) {
      const uint32_t effect = Build().end_effect_value;
      SetPodSpawnPosition(c, work, m);
      Creation(c).number = effect;
      Creation(c).kind = kPodEndEffectKind;
      c.Call(sym::SpawnEffect, kPodEndEffectKind, effect, 0u);
    }
  }

  SetEntryActive(PodEntry(work, m), 0);
}

bool PodParentEnded(uint32_t work, const PodMember& m) { return PodEnd(work, m).code.get() != 0; }

void EndPodFlight(GuestContext& c, gp<ObjectRecord> object, uint32_t work, const PodMember& m) {
  SetEntryActive(PodEntry(work, m), 0);
  c.Call(sym::EnlistObject, object);
}

void DriftWithLayer(GuestContext& c, be<int32_t>& x, uint32_t work, const PodMember& m) {
  if (ModulePaused(c)) return;
  const uint32_t layer = static_cast<uint32_t>(PodWord(work, m.scroll_layer).get());
  x = AddWrap(x, static_cast<int32_t>(Word(c, sym::LayerStepCopy, layer).get()));
}

// ---- [drawing] -------------------------------------------------------------

namespace {

constexpr int32_t kPodOpened = 47;
constexpr int32_t kPodOpeningFrames = 31;
constexpr uint32_t kPodOpeningSprite = 34440;
constexpr uint32_t kPodGlowSprite = 419;
constexpr uint32_t kPodGlowColour = 0x00800040;
constexpr int32_t kPodGlowOffset = 4 * kUnit;

}  // namespace

void DrawOpeningBody(GuestContext& c, uint32_t work, const PodMember& m, int32_t opening,
                     int32_t x, int32_t y, uint32_t layer) {
  const int32_t f = kPodOpeningFrames * opening / kPodOpened;
  const uint32_t pair = static_cast<uint32_t>(kPodOpeningFrames - f);
  const gp<int8_t> offsets(c.Address(sym::PodOpeningOffsets) + 2 * pair);
  const gp<SpriteCommand> sprite =
      DrawSprite(c, BuildSpriteId(kPodOpeningSprite) - static_cast<uint32_t>(f),
                 AddWrap(x, offsets[0] * kUnit), AddWrap(y, offsets[1] * kUnit), layer);
  if (!sprite) return;
  if (const gp<PodParentWords> parent = LivePodParent(work, m)) {
    sprite->colour = parent->colour.get();
  }
}

void DrawPodGlow(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer,
                 uint32_t level) {
  FlagSprite(c, DrawSprite(c, id, x, y, layer), kAdditivePattern | level << kFadeShift,
             kPodGlowColour);
}

void DrawGlowCross(GuestContext& c, int32_t x, int32_t y, uint32_t layer, uint32_t level) {
  DrawPodGlow(c, kPodGlowSprite, x, AddWrap(y, kPodGlowOffset), layer, level);
  DrawPodGlow(c, kPodGlowSprite, x, SubWrap(y, kPodGlowOffset), layer, level);
  DrawPodGlow(c, kPodGlowSprite, AddWrap(x, kPodGlowOffset), y, layer, level);
  DrawPodGlow(c, kPodGlowSprite, SubWrap(x, kPodGlowOffset), y, layer, level);
}

// ---- [firing] --------------------------------------------------------------

void FirePodBullet(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x, int32_t y,
                   int32_t speed, uint32_t angle, uint32_t spread_a, uint32_t spread_b) {
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  StackFrame frame(c.ctx, c.base, kPodBulletTemplateSize);
  const uint32_t bullet_template = PodBulletTemplate(frame, object);
  const uint32_t bullet = AllocPodBullet(c, kind, x, y, speed, angle);
  if (bullet != 0) {
    *gp<be<uint16_t>>(bullet + kPodBulletSpreadA) = static_cast<uint16_t>(spread_a);
    *gp<be<uint16_t>>(bullet + kPodBulletSpreadB) = static_cast<uint16_t>(spread_b);
    *HostOf(bullet) = kPodEnemyBullet;
  }
  c.Call(sym::CopyBulletTemplate, bullet, bullet_template);
}

void TakePodBullet(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x, int32_t y,
                   int32_t speed, uint32_t angle) {
  TakeBullet(c, object, kind & 0xFF, x, y, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(speed))),
             angle & 0xFFFF);
}

// ---- the family's routines, class by class ---------------------------------

namespace {

uint32_t SweepPodHit(GuestContext& c, gp<HitRecord> hit, uint32_t, uint32_t work) {
  return PodHit(c, hit, work, kSweepPodMember);
}
uint32_t GrappleChainHit(GuestContext& c, gp<HitRecord> hit, uint32_t, uint32_t work) {
  return PodHit(c, hit, work, kGrappleChainMember);
}
uint32_t SatelliteRingHit(GuestContext& c, gp<HitRecord> hit, uint32_t, uint32_t work) {
  return PodHit(c, hit, work, kSatelliteRingMember);
}

void SweepPodRelease(GuestContext& c, gp<ObjectRecord> object) {
  PodRelease(c, object, kSweepPodMember);
}
void GrappleChainRelease(GuestContext& c, gp<ObjectRecord> object) {
  PodRelease(c, object, kGrappleChainMember);
}
void SatelliteRingRelease(GuestContext& c, gp<ObjectRecord> object) {
  PodRelease(c, object, kSatelliteRingMember);
}

}  // namespace

void SweepPodBurst(GuestContext& c, uint32_t work) { PodBurst(c, work, kSweepPodMember); }
void GrappleChainBurst(GuestContext& c, uint32_t work) { PodBurst(c, work, kGrappleChainMember); }
void SatelliteRingBurst(GuestContext& c, uint32_t work) { PodBurst(c, work, kSatelliteRingMember); }

XRT_GUEST_ROUTINE(sym::SweepPodHit, SweepPodHit);
XRT_GUEST_ROUTINE(sym::GrappleChainHit, GrappleChainHit);
XRT_GUEST_ROUTINE(sym::SatelliteRingHit, SatelliteRingHit);
XRT_GUEST_ROUTINE(sym::SweepPodRelease, SweepPodRelease);
XRT_GUEST_ROUTINE(sym::GrappleChainRelease, GrappleChainRelease);
XRT_GUEST_ROUTINE(sym::SatelliteRingRelease, SatelliteRingRelease);
XRT_GUEST_ROUTINE(sym::SweepPodBurst, SweepPodBurst);
XRT_GUEST_ROUTINE(sym::GrappleChainBurst, GrappleChainBurst);
XRT_GUEST_ROUTINE(sym::SatelliteRingBurst, SatelliteRingBurst);

}  // namespace orvane::module
