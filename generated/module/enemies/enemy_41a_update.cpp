// The hatch enemy's frame: the damage its two boxes took, its life states
// (alive, destroyed, dying, final burst), its move along the script's
// course, its exit once it has been seen and left the screen, its tint and
// its animation; and its destruction, a dying stage that drifts, crackles
// and throws debris, then a final burst of 28 pieces in a fixed, mirrored
// pattern.
//
//   [frame]     Update
//   [dying]     the dying stage
//   [burst]     the final burst and its pieces

#include <cstdint>

#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/articulated_body.h"
#include "generated/module/enemies/drifters.h"
#include "generated/module/enemies/enemy_41a.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace enemy_41a {
namespace {

// The countdowns reload once they drop below 0.
using articulated::CountDown;

// Life states.
constexpr int32_t kAlive = 0, kDestroyed = 1, kDying = 2, kFinalBurst = 3;
constexpr uint32_t kLeaving = 2;

constexpr uint32_t kChainMode = 1;
constexpr uint32_t kCancelValue = 96;
constexpr uint32_t kKillScore = 13980;
constexpr uint32_t kDestroyedTint = 0x00FFFFFF;

// Hands the kill's scorer to a thrown piece (nothing for none).
void CreditPiece(GuestContext& c, const Enemy41A& u, uint32_t piece) {
  const Enemy41AState& w = *u.state;
  LinkKill(c, piece, u.object->class_word.get(), w.scorer_word.get(), w.scorer.get(), u.object->free_words[0].get(),
           u.object->free_words[1].get());
}

// ---- [dying] ---------------------------------------------------------------

// One entry of the debris table the dying stage throws from, in turn.
struct Enemy41ADebrisEntry {
  be<uint32_t> kind;
  be<uint32_t> variant;  // its low half goes to the piece's flags
  uint8_t unused_8[8];
  be<int32_t> speed;  // a quarter of the throw's
  be<uint32_t> angle;
  uint8_t unused_24[12];
  be<uint32_t> mirror;
};
XRT_CHECK_OFFSET(Enemy41ADebrisEntry, speed, 16);
XRT_CHECK_OFFSET(Enemy41ADebrisEntry, mirror, 36);
XRT_CHECK_SIZE(Enemy41ADebrisEntry, 40);
constexpr int32_t kDebrisEntries = 4;

// While the dying timer is above this, ticks come every second frame and
// the pieces take the table's flags.
constexpr int32_t kFastTicks = 32;

void DyingStep(GuestContext& c, const Enemy41A& u) {
  Enemy41AState& w = *u.state;
  w.heading = 256;
  w.speed = w.drift / 16;

  if (CountDown(w.crackle_countdown, w.crackle_interval)) PlayDeathCrackle(c);

  const bool fast = w.dying_timer > kFastTicks;
  if (CountDown(w.tick_countdown, fast ? 1 : w.tick_interval.get())) {
    const int32_t x = u.head->x, y = u.head->y;
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, AddWrap(DrawOrderOverride(u.object, 0), 1));

    const Enemy41ADebrisEntry& t =
        c.Data<Enemy41ADebrisEntry>(sym::Enemy41ADebris)[static_cast<uint32_t>(w.debris_index.get())];
    const auto dx = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 128u)) - 64;
    const auto dy = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 64u)) - 24;
    const int32_t depth = AddWrap(BaseDrawOrder(u.object), 1);
    SetSpawnWords(c, AddWrap(x, dx * kUnit), AddWrap(y, dy * kUnit), depth, t.kind);
    const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, t.kind.get(), depth));
    if (piece) piece->alpha = 192;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, MulWrap(4, t.speed.get()), t.angle.get());
    if (piece) {
      piece->mirror = t.mirror.get();
      if (fast) piece->flags = t.variant.get() & 0xFFFF;
      piece->anchor = w.plane.get();
    }
    CreditPiece(c, u, piece.address());

    w.debris_index = AddWrap(w.debris_index.get(), 1);
    if (w.debris_index == kDebrisEntries) w.debris_index = 0;
    w.drift = SubWrap(w.drift.get(), 8);
  }

  w.dying_timer = SubWrap(w.dying_timer.get(), 1);
  if (w.dying_timer < 0) {
    w.dying_timer = 0;
    w.life_state = kFinalBurst;
  }
}

// ---- [burst] ---------------------------------------------------------------

// A value of a piece: `add`, plus `times` × RandomInt(`roll`) when `roll`
// is not 0.
struct Enemy41ARoll {
  int32_t times;
  uint32_t roll;
  int32_t add;
};
constexpr Enemy41ARoll Fixed(int32_t v) { return {0, 0, v}; }
constexpr Enemy41ARoll D(uint32_t roll, int32_t add, int32_t times = 1) { return {times, roll, add}; }

int32_t RollOf(GuestContext& c, const Enemy41ARoll& r) {
  if (r.roll == 0) return r.add;
  return AddWrap(MulWrap(r.times, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, r.roll))), r.add);
}

// The kind of a piece: its own, one of the eight item kinds at random, or
// the one final item kind.
enum class PieceKind : uint8_t { kOwn, kRandomItem, kFinalItem };
constexpr int32_t kUnset = -1;  // a piece word left as the spawner set it

struct Enemy41APiece {
  PieceKind from;
  uint32_t kind;
  Enemy41ARoll dx, dy;
  int32_t layer;  // above E
  Enemy41ARoll speed, angle;
  int32_t start_delay, alpha, flags, mirror;
  bool credited;
};

constexpr Enemy41ARoll kScatterY = D(16, -16, 2);
constexpr PieceKind O = PieceKind::kOwn, A = PieceKind::kRandomItem, K = PieceKind::kFinalItem;

// The 28 pieces, right half first, then the left half and the two from the
// top.
constexpr Enemy41APiece kPieces[] = {
    {O, 3, Fixed(-32), Fixed(24), 2, Fixed(5), D(15, -16), kUnset, 192, 10, 1, true},
    {O, 3, Fixed(32), Fixed(24), 2, Fixed(5), D(15, 16), 6, 192, 10, kUnset, false},
    {O, 2, Fixed(40), Fixed(0), 2, Fixed(10), Fixed(48), kUnset, 160, 10, kUnset, true},
    {O, 2, Fixed(40), Fixed(0), 2, Fixed(10), Fixed(48), 3, 160, 10, kUnset, false},
    {A, 0, D(16, 32), kScatterY, 2, D(4, 8), D(8, 40, 2), 3, 160, 10, kUnset, true},
    {K, 0, D(16, 32), kScatterY, 2, D(16, 32), D(8, 204), 3, 160, 10, kUnset, false},
    {O, 5, Fixed(80), Fixed(0), 2, Fixed(5), Fixed(64), 6, 160, 10, kUnset, true},
    {O, 5, Fixed(80), Fixed(0), 1, Fixed(20), Fixed(96), 6, 144, 10, kUnset, false},
    {O, 5, Fixed(80), Fixed(0), 1, Fixed(20), Fixed(144), 6, 144, 10, kUnset, false},
    {A, 0, D(16, 72), kScatterY, 2, D(4, 16), D(8, 56, 2), 6, 160, 10, kUnset, true},
    {A, 0, D(16, 72), kScatterY, 2, D(16, 4), D(8, 248, 2), 6, 160, 10, kUnset, false},
    {O, 1, Fixed(120), Fixed(0), 2, Fixed(5), Fixed(80), 9, 160, 10, kUnset, true},
    {A, 0, D(16, 112), kScatterY, 2, D(4, 16), D(8, 72, 2), 9, 160, 10, kUnset, true},
    {A, 0, D(16, 112), kScatterY, 2, D(16, 4), D(8, 248, 2), 9, 160, 10, kUnset, false},
    {O, 2, Fixed(-40), Fixed(0), 2, Fixed(10), Fixed(464), kUnset, 160, 10, kUnset, true},
    {O, 2, Fixed(-40), Fixed(0), 2, Fixed(10), Fixed(464), 3, 160, 10, kUnset, false},
    {A, 0, D(16, -48), kScatterY, 2, D(4, 8), D(8, -56, 2), 3, 160, 10, kUnset, true},
    {K, 0, D(16, -48), kScatterY, 2, D(16, 32), D(8, 300), 3, 160, 10, kUnset, false},
    {O, 5, Fixed(-80), Fixed(0), 2, Fixed(5), Fixed(448), 6, 160, 10, kUnset, true},
    {O, 5, Fixed(-80), Fixed(0), 1, Fixed(20), Fixed(416), 6, 144, 10, kUnset, false},
    {O, 5, Fixed(-80), Fixed(0), 1, Fixed(20), Fixed(368), 6, 144, 10, kUnset, false},
    {A, 0, D(16, -88), kScatterY, 2, D(4, 16), D(8, -72, 2), 6, 160, 10, kUnset, true},
    {A, 0, D(16, -88), kScatterY, 2, D(16, 4), D(8, 248, 2), 6, 160, 10, kUnset, false},
    {O, 1, Fixed(-120), Fixed(0), 2, Fixed(5), Fixed(432), 9, 160, 10, kUnset, true},
    {A, 0, D(16, -128), kScatterY, 2, D(4, 16), D(8, -88, 2), 9, 160, 10, kUnset, true},
    {A, 0, D(16, -128), kScatterY, 2, D(16, 4), D(8, 248, 2), 9, 160, 10, kUnset, false},
    {O, 3, Fixed(0), Fixed(-32), 2, Fixed(3), Fixed(80), kUnset, kUnset, 10, kUnset, true},
    {O, 6, Fixed(-4), Fixed(-32), 2, Fixed(3), Fixed(432), kUnset, kUnset, kUnset, kUnset, true},
};
constexpr uint32_t kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);
constexpr uint32_t kRandomItemKinds = 7;  // RandomInt's bound: eight kinds

void SetPieceWord(be<int32_t>& word, int32_t value) {
  if (value != kUnset) word = value;
}
void SetPieceWord(be<uint32_t>& word, int32_t value) {
  if (value != kUnset) word = static_cast<uint32_t>(value);
}

void ThrowPiece(GuestContext& c, const Enemy41A& u, const Enemy41APiece& p, int32_t e) {
  const int32_t dx = RollOf(c, p.dx), dy = RollOf(c, p.dy);
  SetSpawnPosition(c, AddWrap(u.head->x.get(), dx * kUnit), AddWrap(u.head->y.get(), dy * kUnit));
  uint32_t kind = p.kind;
  if (p.from == PieceKind::kRandomItem) {
    kind = Word(c, sym::Enemy41AItemKinds, c.Call<uint32_t>(sym::RandomInt, kRandomItemKinds)).get();
  } else if (p.from == PieceKind::kFinalItem) {
    kind = Word(c, sym::Enemy41AFinalItemKind).get();
  }
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, AddWrap(e, p.layer)));
  const int32_t speed = RollOf(c, p.speed), angle = RollOf(c, p.angle);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, angle);
  if (piece) {
    SetPieceWord(piece->start_delay, p.start_delay);
    SetPieceWord(piece->alpha, p.alpha);
    SetPieceWord(piece->flags, p.flags);
    SetPieceWord(piece->mirror, p.mirror);
  }
  if (p.credited) CreditPiece(c, u, piece.address());
}

void FinalBurst(GuestContext& c, const Enemy41A& u) {
  const Enemy41AState& w = *u.state;
  const int32_t e = DrawOrderOverride(u.object, 0);
  c.Call(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);
  c.Call(sym::PushSoundCommandC, 6u, 102u, 60u, 50u);

  SetSpawnPosition(c, u.head->x, u.head->y);
  c.Call<uint32_t>(sym::SpawnPooledEffect, c.Call<uint32_t>(sym::RandomInt, 1u), AddWrap(e, 1));
  c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, AddWrap(e, 1));

  for (uint32_t i = 0; i < kPieceCount; ++i) {
    // The last piece takes its depth and kind from the spawn words as well.
    if (i == kPieceCount - 1) {
      CreationWords& words = Creation(c);
      words.number = static_cast<uint32_t>(AddWrap(e, 2));
      words.kind = kPieces[i].kind;
    }
    ThrowPiece(c, u, kPieces[i], e);
  }

  // The closing effect goes only with a kill that no chaining scorer made.
  if (w.scorer_word == 0) {
    const uint32_t value = Build().end_effect_value;
    SetSpawnWords(c, u.head->x, u.head->y, static_cast<int32_t>(value), 0);
    c.Call<uint32_t>(sym::SpawnEffect, 0u, value, 0u, w.scorer.get());
  }
  c.Call(sym::EnlistObject, u.object);
}

// ---- [frame] ---------------------------------------------------------------

// The damage of both hit copies: the hit points it takes and, at the fatal
// hit, the cancel of the bullets, the sound, the score and the end of the
// boxes' hits.
void TakeDamage(GuestContext& c, const Enemy41A& u) {
  Enemy41AState& w = *u.state;
  const auto d0 = static_cast<uint32_t>(u.hit_copy(0)->damage.get());
  const auto d1 = static_cast<uint32_t>(u.hit_copy(1)->damage.get());
  const int32_t total = AddWrap(static_cast<int32_t>(d0), static_cast<int32_t>(d1));
  // The copy with the larger damage (box 0 on a tie) speaks for the hit.
  const uint32_t k = (d1 != 0 && (d0 == 0 || d1 > d0)) ? 1 : 0;
  if (w.grace != 0 || total == 0) return;
  w.hit_points = SubWrap(w.hit_points.get(), total);
  if (w.hit_points > 0) return;

  if (GameBlock::Current(c)->mode == kChainMode && w.scorer_word != 0) {
    RequestBulletCancel(c, kCancelValue, w.scorer.get(), w.scorer_word.get(), w.scorer_level.get());
  } else {
    ApplyBulletRequest(c, kCancelValue, Build().unit_cancel_flag);
  }
  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  AwardKill(c, u.object, u.hit_copy(k), kKillScore);
  w.life_state = kDestroyed;
  SetEntryActive(u.hit_entry(), 0);
}

void StartDying(GuestContext& c, Enemy41AState& w) {
  w.life_state = kDying;
  w.dying_timer = 64;
  w.tick_countdown = 0;
  w.tick_interval = 4;
  w.debris_index = 0;
  w.drift = 256;
  w.crackle_countdown = 4;
  w.crackle_interval = 8;
  c.Call(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);
}

// The area the unit is in sight in, its x moved by its layer's offset.
bool InEnemy41ASight(const GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  const auto p = static_cast<uint32_t>(LayerIndex(object));
  const int32_t shifted = AddWrap(x, GameBlock::Current(c).layer_x_offset(p).get());
  return AddWrap(y, 48 * kUnit) > 0 && SubWrap(y, 48 * kUnit) < 320 * kUnit &&
         AddWrap(shifted, 64 * kUnit) > -40 * kUnit && SubWrap(shifted, 64 * kUnit) < 280 * kUnit;
}

void Enemy41AUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41A u = Enemy41A::Of(object);
  Enemy41AState& w = *u.state;

  // Once it has left the screen it only waits for its removal.
  if (w.exit_state == kLeaving) {
    w.exit_countdown = SubWrap(w.exit_countdown.get(), 1);
    if (w.exit_countdown > 0) return;
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (w.hit_points > 0) TakeDamage(c, u);
  if (w.grace != 0) w.grace = SubWrap(w.grace.get(), 1);

  if (w.life_state == kDestroyed) StartDying(c, w);
  if (w.life_state == kDying) {
    DyingStep(c, u);
  } else if (w.life_state == kFinalBurst) {
    FinalBurst(c, u);
    return;
  }

  u.hit_copy(0)->damage = 0;
  u.hit_copy(1)->damage = 0;
  // A hit flashes only once the grace is over; the low-strength blink
  // shows in frames without a counted hit.
  const uint32_t counted = w.grace == 0 ? kCellHitFlags : 0;
  const uint32_t hits = UnitHitFlash(u.hit_entry(), w.tint, w.flash_count, counted);
  if ((hits & counted) == 0 && UnitLowStrengthBlink(c, w.hit_points, w.full_hit_points)) w.tint = kLowHealthColour;
  if (w.life_state > kAlive) w.tint = kDestroyedTint;

  DriftAlongHeading(c, u.head->x, u.head->y, static_cast<uint32_t>(w.heading.get()), w.speed,
                    static_cast<uint32_t>(w.plane.get()));

  if (InEnemy41ASight(c, object, u.head->x, u.head->y)) {
    w.seen = 1;
  } else if (w.seen != 0) {
    SetEntryActive(u.hit_entry(), 0);
    w.exit_state = kLeaving;
    w.exit_countdown = 16;
    object->draw = 0;
    object->second_update = 0;
    return;
  }

  if (CountDown(w.frame_countdown, w.frame_period)) w.frame = AddWrap(w.frame.get(), 1);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy41AUpdate, Enemy41AUpdate);

}  // namespace enemy_41a
}  // namespace orvane::module
