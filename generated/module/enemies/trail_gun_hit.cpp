// The trail-gun enemy's hit callback, in the base build's form and in the
// first character's normal module's (`wreck_hit_forms.h`): hits do nothing
// while its hit points are gone or it still ignores hits; the killing hit
// records who made it, raises the stage's trail-gun expiry flag when the
// unit had outlived its time, and breaks the unit up into smoke, sparks and
// debris linked to the attacker before scoring and removing it.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/enemies/wreck_hit_forms.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace trail_gun_hit {

// The words of the unit's work area that the hit callback uses.
struct TrailGunHitWork {
  be<uint32_t> object;
  be<int32_t> x, y;  // 16.16
  uint8_t unit_owned_12[8];
  be<int32_t> hit_points;
  be<int32_t> expiry_countdown;
  uint8_t unit_owned_28[140];
  be<int32_t> ignore_hits;
  be<uint32_t> attacker_kind;
  be<uint32_t> attacker;
  be<uint32_t> hit_entry;
};
XRT_CHECK_OFFSET(TrailGunHitWork, hit_points, 20);
XRT_CHECK_OFFSET(TrailGunHitWork, expiry_countdown, 24);
XRT_CHECK_OFFSET(TrailGunHitWork, ignore_hits, 168);
XRT_CHECK_OFFSET(TrailGunHitWork, attacker, 176);
XRT_CHECK_OFFSET(TrailGunHitWork, hit_entry, 180);

constexpr int32_t kUnitPx = 0x10000;
constexpr uint32_t kKillScore = 1800;
constexpr int32_t kNoSpeed = -1;

// A debris particle: kind, layer off L, offset from the centre (pixels),
// speed (kNoSpeed: none given) along a random angle or a fixed one, and its
// words +100, +112 (-1: left alone) and +140.
struct TrailGunDebris {
  uint32_t kind;
  int32_t layer_step;
  int32_t dx, dy;
  int32_t speed;
  bool random_angle;
  int32_t angle;
  int32_t word_100, word_112, word_140;
};
constexpr TrailGunDebris kDebris[] = {
    {4, 2, 16, -20, 6, true, 0, 10, 6, 192},   {5, 2, -16, -18, 6, true, 0, 2, 6, 192},
    {5, 1, 18, -44, 6, true, 0, 10, 3, 176},   {2, 1, 32, -4, 5, false, 96, 2, 3, 160},
    {2, 1, -32, -32, 3, false, 432, 2, -1, 128}, {6, 0, 0, -8, kNoSpeed, false, 0, 10, -1, 192},
};

int32_t RandomBitInline(const GuestContext& c) { return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 1); }

void SetSpawnAt(CreationWords& spawn, int32_t x, int32_t y) {
  spawn.x = x;
  spawn.y = y;
}

template <WingAndTrailGunHitVersion Form>
uint32_t TrailGunEnemyHit(GuestContext& c, gp<HitRecord> hit, uint32_t, uint32_t work_address) {
  TrailGunHitWork& w = *gp<TrailGunHitWork>(work_address);
  if (w.hit_points <= 0 || w.ignore_hits != 0) return 1;
  w.hit_points = SubWrap(w.hit_points.get(), hit->damage.get());
  if (w.hit_points > 0) return 1;

  const gp<ObjectRecord> object(w.object);
  const uint32_t attacker = hit->source;
  const HitSource source = HitSourceOf(attacker);
  w.attacker_kind = source.value;
  w.attacker = attacker;
  object->free_words[1] = source.c;  // attacker values B and A, kept for the wreck's credit
  object->free_words[0] = source.b;
  if (w.expiry_countdown == 0) *c.Data<be<uint32_t>>(sym::TrailGunExpiryFlag) = 1;

  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 102u, 60u, 50u);

  const int32_t x = w.x, y = w.y;
  const int32_t top = DrawOrderOverride(object, 0), base = BaseDrawOrder(object);
  CreationWords& spawn = Creation(c);
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 4; ++i) {
      SetSpawnAt(spawn, x, y);
      const int32_t kind = i < 2 ? RandomBitInline(c) : 0;
      const int32_t layer = AddWrap(i < 2 ? base : top, 1);
      c.Call<uint32_t>(sym::SpawnPooledEffect, static_cast<uint32_t>(kind) & 0xFF, static_cast<uint32_t>(layer) & 0xFFFF);
    }
  }

  for (const TrailGunDebris& d : kDebris) {
    const int32_t layer = AddWrap(top, d.layer_step);
    if (d.speed == kNoSpeed) {
      spawn.number = static_cast<uint32_t>(layer);
      spawn.kind = d.kind;
    }
    SetSpawnAt(spawn, AddWrap(x, d.dx * kUnitPx), AddWrap(y, d.dy * kUnitPx));
    const uint32_t entry = c.Call<uint32_t>(sym::SpawnDelayedEffect, d.kind, static_cast<uint32_t>(layer));
    const int32_t angle = d.random_angle ? static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 31) - 16 : d.angle;
    if (entry != 0) {
      *gp<be<int32_t>>(entry + 100) = d.word_100;
      if (d.word_112 >= 0) *gp<be<int32_t>>(entry + 112) = d.word_112;
      *gp<be<int32_t>>(entry + 140) = d.word_140;
    }
    if (d.speed != kNoSpeed) c.Call(sym::SetVelocityFromAngle, entry, d.speed, angle);
    LinkWreckParticle(c, Form, entry, object, w.attacker_kind.get(), w.attacker.get());
  }

  AwardUnitKillScore(c, object.address(), hit.address(), kKillScore);
  if (const gp<HitEntry> entry{w.hit_entry.get()}) entry->enabled = 0;
  if (w.attacker_kind == 0) {
    SetSpawnAt(spawn, x, y);
    spawn.number = WreckBlastValue(Form);
    spawn.kind = 0;
    c.Call<uint32_t>(sym::SpawnEffect, 0u, WreckBlastValue(Form), 0u);
  }
  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace trail_gun_hit
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::TrailGunEnemyHit, &BuildDescriptor::wing_and_trail_gun_hits,
                        &trail_gun_hit::TrailGunEnemyHit<WingAndTrailGunHitVersion::kBase>,
                        &trail_gun_hit::TrailGunEnemyHit<WingAndTrailGunHitVersion::kCommon>);

}  // namespace orvane::module
