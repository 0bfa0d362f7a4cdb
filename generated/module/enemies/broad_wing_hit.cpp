// The broad-wing enemy's hit callback, in the base build's form and in the
// first character's normal module's (`wreck_hit_forms.h`): hits do nothing
// while its hit points are gone or it still ignores hits; the killing hit
// records who made it and breaks the unit into smoke and a wide, mirrored
// spray of wing debris linked to the attacker before scoring and removing
// it.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/enemies/wreck_hit_forms.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace broad_wing_hit {

// The words of the unit's work area that the hit callback uses.
struct BroadWingHitWork {
  be<uint32_t> object;
  be<int32_t> x, y;  // 16.16
  uint8_t unit_owned_12[16];
  be<int32_t> hit_points;
  uint8_t unit_owned_32[204];
  be<int32_t> ignore_hits;
  be<uint32_t> attacker_kind;
  be<uint32_t> attacker;
  be<uint32_t> hit_entry;
};
XRT_CHECK_OFFSET(BroadWingHitWork, hit_points, 28);
XRT_CHECK_OFFSET(BroadWingHitWork, ignore_hits, 236);
XRT_CHECK_OFFSET(BroadWingHitWork, attacker, 244);
XRT_CHECK_OFFSET(BroadWingHitWork, hit_entry, 248);

constexpr int32_t kUnitPx = 0x10000;
constexpr uint32_t kKillScore = 4800, kDebrisKinds = 8;

// A particle of the spray. A fixed one has its kind, offset, speed and
// angle (or a random angle drawn after the spawn); a debris one takes a
// random kind of the debris table at a random offset of up to 16 pixels
// from (dx, -8), a speed of RandomInt(speed_range) + speed and an angle of
// 2 * (RandomInt(8) + angle) + angle_extra. Its words +100, +112 and +140
// are set unless `fields` is clear.
struct WingParticle {
  bool debris;
  uint32_t kind;
  int32_t dx, dy;
  uint32_t speed_range;
  int32_t speed;
  bool random_angle;
  int32_t angle, angle_extra;
  bool fields;
  int32_t word_100, word_112, word_140;
};
constexpr WingParticle Fixed(uint32_t kind, int32_t dx, int32_t dy, int32_t speed, int32_t angle, int32_t w112) {
  return {false, kind, dx, dy, 0, speed, false, angle, 0, true, 10, w112, 160};
}
constexpr WingParticle Debris(int32_t dx, uint32_t speed_range, int32_t speed, int32_t angle, int32_t extra,
                              int32_t w112) {
  return {true, 0, dx, -8, speed_range, speed, false, angle, extra, true, 2, w112, 160};
}
constexpr WingParticle kSpray[] = {
    {false, 3, 0, 24, 0, 0, true, 0, 0, true, 10, 6, 192},
    Fixed(2, 20, 0, 5, 48, 3),
    Debris(12, 4, 8, 20, 0, 3),
    Debris(12, 16, 24, 124, 0, 3),
    Fixed(5, 40, 0, 5, 64, 6),
    Debris(32, 4, 8, 28, 0, 6),
    Debris(32, 16, 24, 124, 0, 6),
    Fixed(1, 60, 0, 5, 80, 9),
    Debris(52, 4, 8, 36, 0, 9),
    Debris(52, 16, 24, 124, 0, 9),
    Fixed(2, -20, 0, 5, 464, 3),
    Debris(-28, 8, 4, -4, -48, 3),
    Debris(-28, 24, 16, 124, 0, 3),
    Fixed(5, -40, 0, 5, 448, 6),
    Debris(-48, 8, 4, -4, -64, 6),
    Debris(-48, 24, 16, 124, 0, 6),
    Fixed(1, -60, 0, 5, 432, 9),
    Debris(-68, 8, 4, -4, -80, 9),
    Debris(-68, 24, 16, 124, 0, 9),
    {false, 5, -4, -32, 0, 3, false, 432, 0, false, 0, 0, 0},
};

int32_t Random(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

void SetSpawnAt(CreationWords& spawn, int32_t x, int32_t y) {
  spawn.x = x;
  spawn.y = y;
}

template <WingAndTrailGunHitVersion Form>
uint32_t BroadWingEnemyHit(GuestContext& c, gp<HitRecord> hit, uint32_t, uint32_t work_address) {
  BroadWingHitWork& w = *gp<BroadWingHitWork>(work_address);
  if (w.hit_points <= 0 || w.ignore_hits != 0) return 1;
  w.hit_points = SubWrap(w.hit_points.get(), hit->damage.get());
  if (w.hit_points > 0) return 1;

  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 103u, 70u, 50u);
  const gp<ObjectRecord> object(w.object);
  const uint32_t attacker = hit->source;
  const HitSource source = HitSourceOf(attacker);
  w.attacker_kind = source.value;
  w.attacker = attacker;
  object->free_words[0] = source.b;  // attacker values A and B, kept for the wreck's credit
  object->free_words[1] = source.c;

  const int32_t x = w.x, y = w.y;
  const int32_t top = DrawOrderOverride(object, 0), base = BaseDrawOrder(object);
  CreationWords& spawn = Creation(c);
  for (int i = 0; i < 4; ++i) {
    SetSpawnAt(spawn, x, y);
    const int32_t kind = i < 2 ? Random(c, 1) : 0;
    const int32_t layer = AddWrap(i < 2 ? base : top, 1);
    c.Call<uint32_t>(sym::SpawnPooledEffect, static_cast<uint32_t>(kind) & 0xFF, static_cast<uint32_t>(layer) & 0xFFFF);
  }

  const auto layer = static_cast<uint32_t>(AddWrap(top, 2));
  const gp<be<uint32_t>> debris_kinds = c.Data<be<uint32_t>>(sym::BroadWingDebrisKinds);
  for (const WingParticle& p : kSpray) {
    uint32_t kind = p.kind;
    int32_t px = AddWrap(x, p.dx * kUnitPx), py = AddWrap(y, p.dy * kUnitPx);
    if (p.debris) {
      px = AddWrap(px, Random(c, 16) * kUnitPx);
      py = AddWrap(py, Random(c, 16) * kUnitPx);
      // RandomInt(7) gives 0 to 7: always inside the eight-entry table.
      kind = debris_kinds[static_cast<uint32_t>(Random(c, 7)) % kDebrisKinds];
    }
    if (!p.fields) {
      spawn.number = layer;
      spawn.kind = 5;
    }
    SetSpawnAt(spawn, px, py);
    const uint32_t entry = c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, layer);
    int32_t speed = p.speed, angle = p.angle;
    if (p.debris) {
      speed = AddWrap(Random(c, p.speed_range), p.speed);
      angle = AddWrap(2 * AddWrap(Random(c, 8), p.angle), p.angle_extra);
    } else if (p.random_angle) {
      angle = SubWrap(Random(c, 31), 16);
    }
    if (entry != 0 && p.fields) {
      *gp<be<int32_t>>(entry + 100) = p.word_100;
      *gp<be<int32_t>>(entry + 112) = p.word_112;
      *gp<be<int32_t>>(entry + 140) = p.word_140;
    }
    c.Call(sym::SetVelocityFromAngle, entry, speed, angle);
    LinkWreckParticle(c, Form, entry, object, w.attacker_kind.get(), w.attacker.get());
  }

  AwardUnitKillScore(c, object.address(), hit.address(), kKillScore);
  if (w.attacker_kind == 0) {
    SetSpawnAt(spawn, x, y);
    spawn.number = WreckBlastValue(Form);
    spawn.kind = 0;
    c.Call<uint32_t>(sym::SpawnEffect, 0u, WreckBlastValue(Form), 0u);
  }
  if (const gp<HitEntry> entry{w.hit_entry.get()}) entry->enabled = 0;
  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace broad_wing_hit
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::BroadWingEnemyHit, &BuildDescriptor::wing_and_trail_gun_hits,
                        &broad_wing_hit::BroadWingEnemyHit<WingAndTrailGunHitVersion::kBase>,
                        &broad_wing_hit::BroadWingEnemyHit<WingAndTrailGunHitVersion::kCommon>);

}  // namespace orvane::module
