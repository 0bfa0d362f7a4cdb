// Enemy42B's hit routine: the shake and the hit flag a hit it survives
// leaves for the update, and the destruction that the fatal one plays:
// score, sparks, debris thrown up and sideways, the large blast, the bullet
// cancel with its blasts, and the wreck's state.

#include <cstdint>

#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/enemy_42b.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/part_slot_unit.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kEnemy42BPx = 0x10000;
constexpr int32_t kEnemy42BBlastSpread = 0x130000;

// One draw of the shared seed, taken in place: 0 to n - 1.
int32_t Enemy42BSeedDraw(const GuestContext& c, uint32_t n) { return static_cast<int32_t>(StepUnitSeed(c) % n); }

struct Enemy42BKill {
  GuestContext& c;
  gp<ObjectRecord> object;
  Enemy42BWork& w;
  int32_t base;    // the unit's draw order
  int32_t pair_b;  // its second drawing group's order

  gp<DelayedEffectRecord> Piece(uint32_t kind, int32_t order, int32_t x, int32_t y) const {
    SetSpawnPosition(c, x, y);
    const gp<DelayedEffectRecord> r(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, order));
    if (r) r->anchor = static_cast<int32_t>(w.layer.get());
    return r;
  }
  // The piece's flight, from a draw taken whether or not there is a piece.
  void Course(gp<DelayedEffectRecord> r, int32_t speed, int32_t angle) const {
    if (!r) return;
    r->speed1 = speed;
    r->angle1 = static_cast<uint32_t>(angle);
    const CourseStep v = StepAlong(c, angle, speed);
    r->vy1 = v.y;
    r->vx1 = v.x;
  }
  void Bonus(gp<DelayedEffectRecord> r) const {
    LinkKill(c, r, object->class_word.get(), w.killer_word.get(), w.killer.get(),
                     object->free_words[0].get(), object->free_words[1].get());
  }
};

void ThrowEnemy42BDebris(const Enemy42BKill& k) {
  const int32_t x = k.w.x, y = k.w.y;
  const int32_t above = SubWrap(y, 8 * kEnemy42BPx);

  gp<DelayedEffectRecord> r = k.Piece(6, AddWrap(k.pair_b, 7), x, above);
  if (r) r->flags = 8;
  k.Bonus(r);

  r = k.Piece(6, AddWrap(k.base, 52), x, above);
  if (r) r->flags = 8;
  k.Course(r, 4, 508 + Enemy42BSeedDraw(k.c, 9));

  r = k.Piece(1, AddWrap(k.base, 52), x, SubWrap(y, 24 * kEnemy42BPx));
  if (r) {
    r->flags = 2;
    r->alpha = 128;
    r->start_delay = 5;
  }
  k.Course(r, 2, 252 + Enemy42BSeedDraw(k.c, 9));
  k.Bonus(r);

  for (int32_t pass = 1; pass <= 3; ++pass) {
    const int32_t s = 10 + 2 * pass;
    r = k.Piece(6, AddWrap(k.base, 51), x, y);
    k.Course(r, s - 2, Enemy42BSeedDraw(k.c, 33) * 8 - 128);
    if (r) {
      r->alpha = 96;
      r->flags = 2;
      r->start_delay = pass;
    }
    k.Bonus(r);

    r = k.Piece(5, AddWrap(k.base, 52), x, y);
    k.Course(r, s, Enemy42BSeedDraw(k.c, 33) * 8 - 128);
    if (r) {
      r->start_delay = pass + 1;
      r->alpha = 96;
      r->flags = 10;
    }
  }
}

// The bullet cancel: with blast effects round the wreck, or, for a mode-1
// kill by a scorer with a chain word, through the scorer's request.
void CancelEnemy42BBullets(const Enemy42BKill& k) {
  GuestContext& c = k.c;
  const Enemy42BWork& w = k.w;
  const uint32_t value = w.mode == 2 ? 32 : 16;
  if (w.mode == 1 && w.killer_word != 0) {
    RequestBulletCancel(c, 16, w.killer.get(), w.killer_word.get(), w.killer_words[1].get());
    return;
  }
  RequestBulletCancel(c, value, 0, 0, 0);
  const int32_t x = w.x, y = w.y, d = kEnemy42BBlastSpread;
  const int32_t order = SubWrap(k.base, 1);
  const struct {
    int32_t x, y;
  } blasts[] = {{x, y},
                {SubWrap(x, d), AddWrap(y, d)},
                {SubWrap(x, d), SubWrap(y, d)},
                {AddWrap(x, d), AddWrap(y, d)},
                {AddWrap(x, d), SubWrap(y, d)}};
  for (size_t i = 0; i < std::size(blasts); ++i) {
    SetSpawnPosition(c, blasts[i].x, blasts[i].y);
    if (i == 4) {
      Creation(c).number = static_cast<uint32_t>(order);
      Creation(c).kind = 3;
    }
    if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, 3u, order, 0u)) EffectRecord(e)->shift_index = w.layer;
  }
}

void DestroyEnemy42B(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, Enemy42BWork& w) {
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  w.killer_words[0] = object->free_words[0].get();
  w.killer_words[1] = object->free_words[1].get();
  c.Call(sym::PushSoundCommandC, 5u, 94u, 60u, 33u);
  AwardPartSlotScore(c, object.address(), hit.address(), static_cast<uint32_t>(Build().enemy_42b_points));

  const Enemy42BKill k{c, object, w, BaseDrawOrder(object), DrawOrderOverride(object, 0)};
  for (int i = 0; i < 4; ++i) {
    SetSpawnPosition(c, w.x, w.y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, AddWrap(k.base, 51));
  }
  ThrowEnemy42BDebris(k);

  SetSpawnPosition(c, w.x, SubWrap(w.y.get(), 8 * kEnemy42BPx));
  Creation(c).kind = 2;
  Creation(c).number = static_cast<uint32_t>(k.base);
  if (const gp<LayerSpriteEntry> blast{c.Call<uint32_t>(sym::SpawnLayerSprite, 2u, k.base)}) {
    blast->layer = static_cast<uint8_t>(w.layer.get());
    const uint32_t kind = w.spawn_word & 15;
    if (kind == kEnemy42AttachLeft) blast->follow = Enemy42ChannelStep(c, kEnemy42LeftChannel);
    if (kind == kEnemy42AttachRight) blast->follow = Enemy42ChannelStep(c, kEnemy42RightChannel);
  }

  CancelEnemy42BBullets(k);
  w.volley_countdown = w.mode == 1 ? 18 : w.mode == 2 ? 34 : 0;
  SetEntryActive(gp<HitEntry>(w.hit_target), 0);
  w.reaction = kEnemy42BPassive;
  w.destroyed = 1;
  w.life = kEnemy42BDestroyed;
  w.leave_countdown = 0;
}

uint32_t Enemy42BHitRoutine(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams>, gp<Enemy42BWork> work) {
  Enemy42BWork& w = *work;
  // A wreck, or a unit without strength (mode 3 and above), takes no hits.
  if (w.hit_points <= 0) return 1;
  w.hit_flag = 1;
  w.next_shake_x = (Enemy42BSeedDraw(c, 5) - 2) * kEnemy42BPx;
  w.next_shake_y = (Enemy42BSeedDraw(c, 5) - 2) * kEnemy42BPx;
  w.hit_points = SubWrap(w.hit_points.get(), hit->damage.get());
  if (w.hit_points >= 1) return 1;
  DestroyEnemy42B(c, gp<ObjectRecord>(w.owner), hit, w);
  return 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42BHitRoutine, Enemy42BHitRoutine);

}  // namespace orvane::module
