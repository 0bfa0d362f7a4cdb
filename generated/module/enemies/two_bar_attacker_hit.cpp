// The two-bar attacker's hit routine: damage comes off the current bar;
// the first bar emptied brings the second with a grace period, a score, a
// sound and a burst of debris and effects from both sides; the second bar
// emptied scores, sounds and hands the destruction to the update.
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/two_bar_attacker.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/kill_score.h"

namespace orvane::module {
namespace {

constexpr int32_t kSecondBarGrace = 96;
constexpr uint32_t kFirstBarScore = 11130, kSecondBarScore = 16450;
constexpr uint32_t kSecondBarSound[] = {5, 90, 30, 32};
constexpr uint32_t kDestroyedSound[] = {5, 93, 40, 32};
constexpr int32_t kBurstSideX = 48 * kUnit;

enum BarBurstSide : uint8_t { kLeft, kRight };

// A debris piece of the bar burst: its side, kind and speed, the spread of
// its angle, and the words it gets when it is made (0 = left alone).
struct BarDebris {
  BarBurstSide side;
  uint32_t kind;
  int32_t order_add;  // to the draw order
  int32_t speed;
  int32_t angle;      // base angle
  int32_t spread;     // the angle's random part: + RandomInt(spread), - for a left turn
  int32_t start_delay, alpha, flags;
  bool mirrored;      // the left side's pieces
};

// clang-format off
constexpr BarDebris kBarDebris[] = {
    {kLeft,  6, 0, 16, 352,  8, 0,   0,  8, true},
    {kRight, 6, 0, 16, 160, -8, 0,   0,  8, false},
    {kLeft,  3, 1, 16, 352,  8, 0,   0,  8, true},
    {kRight, 3, 1, 16, 160, -8, 0,   0,  8, false},
    {kLeft,  5, 1, 32, 224, 64, 3, 144, 10, true},
    {kRight, 5, 1, 32, 224, 64, 3, 144, 10, false},
    {kLeft,  0, 1, 48, 224, 64, 6, 128, 10, true},
    {kRight, 0, 1, 48, 224, 64, 6, 128, 10, false},
    {kLeft,  4, 1, 64, 224, 64, 9, 112, 10, true},
    {kRight, 4, 1, 64, 224, 64, 9, 112, 10, true},  // the game mirrors this right piece too
};
// clang-format on

// The smoke of each side: two turned puffs and a plain one.
struct BarPuff {
  uint32_t kind;
  bool turned;  // its +26 word takes 224 + RandomInt(64)
};
constexpr BarPuff kBarPuffs[] = {{25, true}, {24, true}, {0, false}};
constexpr int32_t kPuffTurn = 224;
// The word of a pooled effect that takes its turn.
constexpr uint32_t kPuffTurnWord = 26;
constexpr uint32_t kPuffSpread = 64;

int32_t BarDraw(GuestContext& c, int32_t n) {
  return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, static_cast<uint32_t>(n)));
}

void PlaceSpawn(GuestContext& c, gp<Unit29_132Work> w, BarBurstSide side) {
  CreationWords& spawn = Creation(c);
  spawn.x = side == kLeft ? SubWrap(w->pos_x, kBurstSideX) : AddWrap(w->pos_x, kBurstSideX);
  spawn.y = w->pos_y.get();
}

// The burst of the first bar's end: ten debris pieces, then three puffs on
// each side. Every random number is drawn whether or not its record was made.
void BarBurst(GuestContext& c, gp<Unit29_132Work> w, int32_t order) {
  for (const BarDebris& d : kBarDebris) {
    PlaceSpawn(c, w, d.side);
    const gp<DelayedEffectRecord> e(
        c.Call<uint32_t>(sym::SpawnListObject, d.kind, static_cast<uint32_t>(AddWrap(order, d.order_add))));
    const int32_t turn = BarDraw(c, d.spread < 0 ? -d.spread : d.spread);
    const int32_t angle = d.spread < 0 ? d.angle - turn : d.angle + turn;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, e, d.speed, angle);
    if (!e) continue;
    if (d.start_delay != 0) {
      e->start_delay = d.start_delay;
      e->alpha = d.alpha;
    }
    e->flags = static_cast<uint32_t>(d.flags);
    if (d.mirrored) e->mirror = 1;
  }
  const auto puff_order = static_cast<uint32_t>(AddWrap(order, 1));
  for (BarBurstSide side : {kLeft, kRight}) {
    for (const BarPuff& p : kBarPuffs) {
      PlaceSpawn(c, w, side);
      if (side == kRight && !p.turned) {
        Creation(c).number = puff_order;
        Creation(c).kind = 0;
      }
      const uint32_t puff = c.Call<uint32_t>(sym::SpawnPooledEffect, p.kind, puff_order);
      if (!p.turned) continue;
      const int32_t turn = BarDraw(c, kPuffSpread);
      if (puff != 0) *gp<be<uint16_t>>(puff + kPuffTurnWord) = static_cast<uint16_t>(kPuffTurn + turn);
    }
  }
}

void PushSound(GuestContext& c, CodeSymbol push, const uint32_t (&s)[4]) {
  c.Call<uint32_t>(push, s[0], s[1], s[2], s[3]);
}

}  // namespace

uint32_t Unit29_132OnHit(GuestContext& c, gp<HitRecord> hit, uint32_t box, gp<ObjectRecord> object) {
  const gp<Unit29_132Work> w = TwoBarWorkOf(object);
  if (w->hit_points <= 0 || w->grace_timer != 0) return 1;
  w->hit_points = SubWrap(w->hit_points, hit->damage);
  if (w->hit_points >= 1) return 1;

  const int32_t order = DrawOrderOverride(object, 0);

  // The attacker's words, read on its library's own player record (all 0
  // without an attacker).
  const uint32_t a = hit->source;
  const HitSource from = HitSourceOf(a);
  w->killer_word = from.value;
  w->killer = a;
  object->free_words[1] = from.c;
  object->free_words[0] = from.b;
  w->killer_copy_a = from.b;
  w->killer_copy_b = from.c;

  if (w->second_bar == 0) {
    w->hit_points = w->second_bar_hit_points.get();
    // The hit box's value word shows the second bar.
    gp<HitShapeParams>(box)->value = static_cast<uint32_t>(w->second_bar_hit_points.get());
    w->grace_timer = kSecondBarGrace;
    w->second_bar = 1;
    w->bar_full = w->hit_points.get();
    AwardKill(c, object, hit, kFirstBarScore);
    PushSound(c, sym::PushSoundCommandB, kSecondBarSound);
    BarBurst(c, w, order);
    return 1;
  }

  PushSound(c, sym::PushSoundCommandC, kDestroyedSound);
  AwardKill(c, object, hit, kSecondBarScore);
  w->death_state = Unit29_132Work::kDeathStart;
  // Without a hit entry there is nothing to switch off.
  if (const gp<HitEntry> entry(w->hit_entry); entry) entry->enabled = 0;
  w->final_hit = 1;
  w->kill_flag = 1;
  w->kill_clear = 0;
  return 1;
}

XRT_GUEST_ROUTINE(sym::Unit29_132_OnHit, Unit29_132OnHit);

}  // namespace orvane::module
