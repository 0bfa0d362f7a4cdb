// The shadowed drifters' hit routines: the damage comes off the hit points;
// the hit that ends them records the killer, scores, throws debris with
// random speeds and angles, adds an effect when nobody is credited and
// removes the drifter. B's debris follows its own flight and the stage's
// sequence clock; in mode 2 it also leaves a death volley aimed at the
// player. The third character's B never fires as it dies and marks an
// uncredited kill with the bullets' vanish effect.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/shadowed_drifters.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module::shadowed_drifter_hits {
namespace {

constexpr uint32_t kKillScore = 75;

// Debris pieces: the near piece takes parameter 135, its far twin 127
// (B's late debris throws near pieces only).
constexpr uint32_t kNearPiece = 135;
constexpr uint32_t kFarPiece = 127;
constexpr uint32_t kShardKind = 18;       // 18, or 19 on a coin
constexpr uint32_t kFragmentKind = 21;    // 21, or 20 on a coin
constexpr int32_t kPieceAlpha = 128;
constexpr int32_t kLatePieceAlpha = 160;
constexpr uint32_t kPieceFlags = 10;
constexpr uint32_t kFragmentFlagsB = 2;
constexpr uint32_t kFarShardFlagsB = 8;
constexpr int32_t kLateDebrisClock = 344;

constexpr uint32_t kEndEffectKind = 0;
constexpr uint32_t kEndEffectParameter = 140;
// The third character's uncredited kill: the bullets' vanish effect.
constexpr uint32_t kAmbrelEndEffectParameter = 125;
constexpr uint32_t kEndSound = 5;
constexpr uint32_t kEndSoundArguments[3] = {93, 40, 32};

// B's death volleys in mode 2: five slow bullets from a wide ring without
// the fire-anywhere byte, else a sixteen-shot double ring.
constexpr uint32_t kVolleyKind = 26;
constexpr uint32_t kRingKind = 59;
constexpr int32_t kVolleyRadius = 320;
constexpr int32_t kFiveShotRange = 176 * kUnit;
constexpr int32_t kRingRange = 96 * kUnit;
constexpr uint32_t kFiveShots = 5;
constexpr uint32_t kFiveShotStep = 102;
constexpr int32_t kFiveShotSpeed = -30;
constexpr uint32_t kRingShots = 16;
constexpr uint32_t kRingStep = 32;
constexpr int32_t kRingSpeed = -45;
constexpr int32_t kLowestShot = 160 * kUnit;

// What a ring bullet copies from its template: the shooter and the words
// of its second stage (the other bytes stay zero).
struct RingBulletTemplate {
  be<uint32_t> shooter;
  uint8_t unused_4[2];
  be<uint16_t> stage;
  be<int32_t> word_8;
  be<int32_t> word_12;
  be<int32_t> word_16;
  be<int32_t> word_20;
  uint8_t unused_24[48];
};
XRT_CHECK_OFFSET(RingBulletTemplate, stage, 6);
XRT_CHECK_OFFSET(RingBulletTemplate, word_20, 20);
XRT_CHECK_SIZE(RingBulletTemplate, 72);

uint32_t Draw(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }
// 1 when a coin comes up 0.
uint32_t Coin(GuestContext& c) { return Draw(c, 1) == 0 ? 1 : 0; }
uint32_t ShardKind(GuestContext& c) { return Draw(c, 1) == 0 ? kShardKind + 1 : kShardKind; }
uint32_t FragmentKind(GuestContext& c) { return Draw(c, 1) == 0 ? kFragmentKind - 1 : kFragmentKind; }

void SetSpawnPoint(GuestContext& c, const DrifterWork& w) {
  CreationWords& spawn = Creation(c);
  spawn.x = w.x.get();
  spawn.y = w.y.get();
}

// A debris piece at the drifter, flying at speed s along angle a, with its
// mirror coin, its fade and its flags when the pool had one.
gp<DelayedEffectRecord> ThrowPiece(GuestContext& c, const DrifterWork& w, uint32_t kind, uint32_t parameter,
                                   int32_t s, uint32_t a) {
  SetSpawnPoint(c, w);
  const gp<DelayedEffectRecord> q(c.Call<uint32_t>(sym::SpawnListObject, kind, parameter));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, q.address(), s, a);
  return q;
}
void MarkPiece(gp<DelayedEffectRecord> q, uint32_t mirror, int32_t alpha, uint32_t flags) {
  if (!q) return;
  q->mirror = mirror;
  q->alpha = alpha;
  q->flags = flags;
}

// Credits a piece to the drifter's killer.
void TargetPiece(GuestContext& c, gp<ObjectRecord> object, const DrifterWork& w, gp<DelayedEffectRecord> q) {
  LinkKill(c, q.address(), object->class_word.get(), w.killer_word.get(),
                   w.killer.get(), object->free_words[0].get(), object->free_words[1].get());
}

// A pair of pieces along one flight: the near one with its fade and flags
// (credited when `targeted`), then its far twin with the same coin.
struct PiecePair {
  uint32_t kind;
  int32_t s;
  uint32_t a;
  uint32_t mirror;
  int32_t alpha;
  uint32_t flags;
};
gp<DelayedEffectRecord> ThrowPair(GuestContext& c, gp<ObjectRecord> object, const DrifterWork& w,
                                  const PiecePair& p, bool targeted, bool far_words_set) {
  const gp<DelayedEffectRecord> q = ThrowPiece(c, w, p.kind, kNearPiece, p.s, p.a);
  MarkPiece(q, p.mirror, p.alpha, p.flags);
  if (targeted) TargetPiece(c, object, w, q);
  if (far_words_set) {
    Creation(c).kind = p.kind;
    Creation(c).number = kFarPiece;
  }
  const gp<DelayedEffectRecord> far = ThrowPiece(c, w, p.kind, kFarPiece, p.s, p.a);
  if (far) far->mirror = p.mirror;
  return far;
}

// The steps every hit begins with; true when this hit ends the drifter. The
// killer's two words go to the record's credit words: the phase word and
// tally total, or with the third character's player records its gauge and
// counter A.
bool TakeDamage(GuestContext& c, gp<HitRecord> hit, gp<ObjectRecord> object, DrifterWork& w,
                bool ambrel_records = false) {
  if (w.hit_points.get() <= 0) return false;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points.get() > 0) return false;

  const uint32_t k = hit->source;
  if (k != 0) {
    const PlayerBlock killer(k);
    w.killer_word = killer->chain_hold.get();
    object->free_words[1] =
        ambrel_records ? static_cast<uint32_t>(killer.gauge().get()) : killer.phase_end_word_b().get();
    object->free_words[0] =
        ambrel_records ? killer.counter_a().get() : static_cast<uint32_t>(killer.tally_total().get());
  } else {
    w.killer_word = 0;
    object->free_words[1] = 0;
    object->free_words[0] = 0;
  }
  w.killer = k;
  if (w.killer != 0) AwardKill(c, object, hit, kKillScore);
  return true;
}

// The effect that marks a drifter nobody is credited with.
void EndEffect(GuestContext& c, const DrifterWork& w, uint32_t parameter = kEndEffectParameter) {
  if (w.killer_word != 0) return;
  CreationWords& spawn = Creation(c);
  spawn.kind = kEndEffectKind;
  spawn.number = parameter;
  SetSpawnPoint(c, w);
  c.Call<uint32_t>(sym::SpawnEffect, kEndEffectKind, parameter, 0u);
}

// ---- type A -----------------------------------------------------------------

uint32_t OnHitA(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  DrifterWork& w = *DrifterWorkOf(object);
  if (!TakeDamage(c, hit, object, w)) return 1;

  // Two pairs of shards, the first credited to the killer, then a pair of
  // fragments.
  for (int32_t base : {64, 96}) {
    PiecePair p{};
    p.kind = ShardKind(c);
    p.s = static_cast<int32_t>(Draw(c, 16)) + base;
    p.a = (Draw(c, 15) + 48) * 4;
    p.mirror = Coin(c);
    p.alpha = kPieceAlpha;
    p.flags = kPieceFlags;
    ThrowPair(c, object, w, p, base == 64, false);
  }
  PiecePair p{};
  p.kind = FragmentKind(c);
  p.s = static_cast<int32_t>(Draw(c, 16)) + 112;
  p.a = (Draw(c, 31) + 40) * 4;
  p.mirror = Coin(c);
  p.alpha = kPieceAlpha;
  p.flags = kPieceFlags;
  ThrowPair(c, object, w, p, false, true);

  EndEffect(c, w);
  SetEntryActive(gp<HitEntry>(w.hit_entry_a), 0);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// ---- type B -----------------------------------------------------------------

uint32_t FragmentAngle(GuestContext& c, const DrifterWork& w) {
  return w.heading.get() + (Draw(c, 15) - 8) * 4;
}

void DebrisB(GuestContext& c, gp<ObjectRecord> object, const DrifterWork& w) {
  const int32_t fast = MulWrap(w.speed, 3) / 2;
  if (GameBlock::Current(c).sequence_clock() < kLateDebrisClock) {
    PiecePair shard{kShardKind, w.speed, w.heading, Coin(c), kPieceAlpha, kPieceFlags};
    if (const gp<DelayedEffectRecord> far = ThrowPair(c, object, w, shard, true, false)) {
      far->flags = kFarShardFlagsB;
    }
    PiecePair fragment{};
    fragment.kind = FragmentKind(c);
    fragment.a = FragmentAngle(c, w);
    fragment.mirror = Coin(c);
    fragment.s = fast;
    fragment.alpha = kPieceAlpha;
    fragment.flags = kFragmentFlagsB;
    ThrowPair(c, object, w, fragment, false, true);
    return;
  }
  // Late in the stage only the near pieces fly.
  const uint32_t shard_mirror = Coin(c);
  const gp<DelayedEffectRecord> shard = ThrowPiece(c, w, kShardKind, kNearPiece, w.speed, w.heading);
  MarkPiece(shard, shard_mirror, kLatePieceAlpha, kPieceFlags);
  TargetPiece(c, object, w, shard);

  const uint32_t kind = FragmentKind(c);
  const uint32_t a = FragmentAngle(c, w);
  const uint32_t mirror = Coin(c);
  Creation(c).kind = kind;
  Creation(c).number = kNearPiece;
  MarkPiece(ThrowPiece(c, w, kind, kNearPiece, fast, a), mirror, kLatePieceAlpha, kFragmentFlagsB);
}

int32_t Rim(GuestContext& c, int32_t at, uint32_t p) {
  return AddWrap(at, MulWrap(Sine(c, p), kVolleyRadius));
}

void FiveShotVolley(GuestContext& c, gp<ObjectRecord> object, const DrifterWork& w) {
  if (c.Call<uint32_t>(sym::PlayersOutsideRadius, w.x.get(), w.y.get(), kFiveShotRange) == 0) return;
  uint32_t b = c.Call<uint32_t>(sym::AimAngleToPlayer, object, w.x.get(), w.y.get()) + Draw(c, 16) - 8;
  for (uint32_t i = 0; i < kFiveShots; ++i) {
    const uint32_t p = b & kAngleMask;
    c.Call(sym::FireEnemyBulletChecked, object, kVolleyKind, Rim(c, w.x, p), Rim(c, w.y, p + 128),
           kFiveShotSpeed, (b - 256) & kAngleMask, 0u);
    b += kFiveShotStep;
  }
}

void RingVolley(GuestContext& c, gp<ObjectRecord> object, const DrifterWork& w) {
  if (c.Call<uint32_t>(sym::PlayersOutsideRadius, w.x.get(), w.y.get(), kRingRange) == 0) return;
  const GameBlock game = GameBlock::Current(c);
  uint32_t r = c.Call<uint32_t>(sym::AimAngleToPlayer, object, w.x.get(), w.y.get()) + Draw(c, 16) - 264;
  for (uint32_t i = 0; i < kRingShots; ++i) {
    const uint32_t p = (r - 256) & kAngleMask;
    const int32_t x = Rim(c, w.x, p);
    const int32_t y = Rim(c, w.y, p + 128);
    const bool held = Word(c, sym::NoFireTimer) != 0 || (game->fire_anywhere == 0 && y < kLowestShot);
    if (!held) {
      // The template is zeroed first, so no stack contents reach the bullet.
      StackFrame frame(c.ctx, c.base, sizeof(RingBulletTemplate));
      const gp<RingBulletTemplate> t = frame.Alloc<RingBulletTemplate>();
      t->shooter = object.address();
      t->stage = 1;
      t->word_8 = 2;
      t->word_12 = 48;
      t->word_16 = 3;
      t->word_20 = -1;
      const uint32_t bullet = c.Call<uint32_t>(sym::AllocBullet, kVolleyKind, x, y, kRingSpeed, r & kAngleMask);
      c.Call<uint32_t>(sym::CopyBulletTemplate, bullet, t.address());
    }
    const int32_t ox = MulWrap(MulWrap(Sine(c, p), 3), kVolleyRadius) / 2;
    const int32_t oy = MulWrap(MulWrap(Sine(c, p + 128), 3), kVolleyRadius) / 2;
    c.Call(sym::FireEnemyBulletVariant3, object, kRingKind, AddWrap(w.x, ox), AddWrap(w.y, oy), kRingSpeed,
           r & kAngleMask, 3u, 64u, 3u, static_cast<uint32_t>(-1));
    r += kRingStep;
  }
}

uint32_t OnHitB(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  DrifterWork& w = *DrifterWorkOf(object);
  if (!TakeDamage(c, hit, object, w)) return 1;

  DebrisB(c, object, w);
  if (w.mode == 2) {
    if (GameBlock::Current(c)->fire_anywhere == 0) {
      FiveShotVolley(c, object, w);
    } else {
      RingVolley(c, object, w);
    }
  }
  EndEffect(c, w);

  SetEntryActive(gp<HitEntry>(w.hit_entry_b), 0);
  c.Call<uint32_t>(sym::PushSoundCommandC, kEndSound, kEndSoundArguments[0], kEndSoundArguments[1],
                   kEndSoundArguments[2]);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// ---- the third character's B -------------------------------------------------

// B's debris is the common one, each credited piece linked through the
// library's kill-credit link; no volley follows.
uint32_t AmbrelUnitDamageHandler(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  DrifterWork& w = *DrifterWorkOf(object);
  if (!TakeDamage(c, hit, object, w, true)) return 1;

  DebrisB(c, object, w);
  EndEffect(c, w, kAmbrelEndEffectParameter);

  SetEntryActive(gp<HitEntry>(w.hit_entry_b), 0);
  c.Call<uint32_t>(sym::PushSoundCommandC, kEndSound, kEndSoundArguments[0], kEndSoundArguments[1],
                   kEndSoundArguments[2]);
  c.Call(sym::EnlistObject, object);
  return 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Unit28_209A_OnHit, OnHitA);
ORVANE_ROUTINE_VERSIONS(sym::Unit28_209B_OnHit, &BuildDescriptor::ambrel_unit_forms, &OnHitB,
                        &AmbrelUnitDamageHandler);

}  // namespace orvane::module::shadowed_drifter_hits
