// The large swaying gunship's hit routine and its destruction: the fatal
// hit keeps the scoring player and scores, the next frame cancels the enemy
// bullets and starts two dying phases of 65 and 17 frames in which the wreck
// sinks and drifts among explosions and debris, and a final burst of
// eighteen pieces ends it (enemy_42a.h).
//
//   [hits]         HitRoutine
//   [destruction]  the start, the two dying phases, the final burst
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/enemies/enemy_42a.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace enemy_42a {
namespace {

// ---- [hits] ------------------------------------------------------------------

constexpr int32_t kKillScore = 21840;
constexpr uint32_t kExitDestroyed = 1;

uint32_t Enemy42AHitRoutine(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  Enemy42AWork& w = Enemy42AWorkOf(object);
  if (w.hit_points <= 0) return 1;
  // Damage during the grace period is dropped.
  if (w.grace == 0) w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points > 0) return 1;

  TakeKillAttribution(object, hit, w.scorer_word, w.scorer);
  w.scorer_chain = object->free_words[0].get();
  w.scorer_level = object->free_words[1].get();
  w.life_state = kEnemy42ADestroyed;
  if (const gp<HitEntry> entry{w.hit_entry}) entry->enabled = 0;
  AwardKill(c, object, hit, kKillScore);
  w.exit_word = kExitDestroyed;
  w.exit_countdown = 0;
  return 1;
}

// ---- [destruction] -----------------------------------------------------------

constexpr uint32_t kCancelValue = 96;
constexpr int32_t kWreckHeading = 256;
constexpr int32_t kFirstPhaseFrames = 64, kSecondPhaseFrames = 16;
constexpr int32_t kQuickBursts = 33;  // bursts come every second frame while the countdown is this high
constexpr uint32_t kDyingEntries = 4, kFinalEntries = 18;
constexpr uint32_t kEndPattern = 6;

// An entry of the debris tables: the piece's kind and words, its place and
// launch, and the sparks around it (the dying entries use the kind, the
// words and the launch alone).
struct Enemy42ADebris {
  be<uint32_t> kind;
  be<int32_t> flags;
  be<int32_t> x, y;
  be<int32_t> speed, angle;
  be<int32_t> start_delay;
  be<uint32_t> spark_kind;
  be<int32_t> sparks;
  be<uint32_t> mirror;
};
XRT_CHECK_SIZE(Enemy42ADebris, 40);

const Enemy42ADebris& DebrisEntry(const GuestContext& c, DataSymbol table, uint32_t i) {
  return c.Data<Enemy42ADebris>(table)[i];
}

uint32_t Roll(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }
int32_t RollSigned(GuestContext& c, uint32_t n) { return static_cast<int32_t>(Roll(c, n)); }

// The layer of the effects: the first drawing group's, else the unit's.
int32_t EffectLayer(gp<ObjectRecord> object) { return DrawOrderOverride(object, 0); }

// The kind and layer words the spawners read beside the position.
void SetEffectWords(const GuestContext& c, uint32_t kind, int32_t layer) {
  CreationWords& words = Creation(c);
  words.kind = kind;
  words.number = static_cast<uint32_t>(layer);
}

uint32_t Spark(GuestContext& c, uint32_t kind, int32_t layer) {
  return c.Call<uint32_t>(sym::SpawnPooledEffect, kind, layer);
}
void Launch(GuestContext& c, gp<DelayedEffectRecord> piece, int32_t speed, int32_t angle) {
  c.Call(sym::SetVelocityFromAngle, piece, speed, angle);
}
// The enemy bullets go with the unit: through the request word when a
// chaining player scored it in the chain's modes, else cancelled outright.
void CancelBullets(GuestContext& c, const Enemy42AWork& w) {
  if (w.scorer_word != 0 && IsChainMode(GameBlock::Current(c)->mode)) {
    RequestBulletCancel(c, kCancelValue, w.scorer.get(), w.scorer_word.get(), w.scorer_level.get());
    return;
  }
  ApplyBulletRequest(c, kCancelValue, Build().unit_cancel_flag, 0);
}

void StartDestruction(GuestContext& c, Enemy42AWork& w) {
  SetEnemy42APresence(c, 0);
  CancelBullets(c, w);
  w.life_state = kEnemy42ADying;
  w.debris_index = 0;
  w.phase_countdown = kFirstPhaseFrames;
  w.burst_delay = 0;
  w.burst_period = 4;
  w.sink = 256;
  w.crackle_delay = 4;
  w.crackle_period = 8;
  w.drift_speed = 48;
  w.drift_heading = 504 + RollSigned(c, 16);
  c.Call(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);
}

// What every dying frame starts with: the wreck sinks along the heading
// the script had no say in, and crackles.
void SinkAndCrackle(GuestContext& c, Enemy42AWork& w) {
  w.heading = kWreckHeading;
  w.speed = w.sink / 16;
  if (w.crackle_delay = SubWrap(w.crackle_delay, 1); w.crackle_delay >= 0) return;
  w.crackle_delay = w.crackle_period.get();
  PlayDeathCrackle(c);
}

// The burst countdown of a dying phase: true when a burst is due. Bursts
// come every second frame in the first half of the first phase.
bool BurstDue(Enemy42AWork& w) {
  w.burst_delay = SubWrap(w.burst_delay, 1);
  if (w.burst_delay >= 0) return false;
  w.burst_delay = w.phase_countdown >= kQuickBursts ? 1 : w.burst_period.get();
  return true;
}

// A burst's two explosions on the wreck, then the place of its piece
// around it and the entry it takes.
struct Enemy42ABurst {
  const Enemy42ADebris& entry;
  int32_t x, y;
};
Enemy42ABurst StartBurst(GuestContext& c, gp<ObjectRecord> object, const Enemy42AWork& w) {
  const int32_t p = EffectLayer(object);
  for (int i = 0; i < 2; ++i) {
    SetSpawnPosition(c, w.head.x, w.head.y);
    Spark(c, 0, p + 1);
  }
  const Enemy42ADebris& entry = DebrisEntry(c, sym::Enemy42ADyingDebris, static_cast<uint32_t>(w.debris_index.get()));
  const int32_t x = AddWrap(w.head.x, MulWrap(RollSigned(c, 128) - 64, kUnit));
  const int32_t y = AddWrap(w.head.y, MulWrap(RollSigned(c, 64) - 24, kUnit));
  return {entry, x, y};
}

void NextDebrisEntry(Enemy42AWork& w, int32_t sink_drop) {
  const int32_t next = w.debris_index + 1;
  w.debris_index = next == static_cast<int32_t>(kDyingEntries) ? 0 : next;
  w.sink = SubWrap(w.sink, sink_drop);
}

void FirstDyingPhase(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w) {
  SinkAndCrackle(c, w);
  if (BurstDue(w)) {
    const Enemy42ABurst burst = StartBurst(c, object, w);
    const Enemy42ADebris& t = burst.entry;
    const int32_t q = BaseDrawOrder(object);
    SetEffectWords(c, t.kind, q + 1);
    const gp<DelayedEffectRecord> e = SpawnUnitEffect(c, t.kind, q + 1, burst.x, burst.y);
    if (e) e->alpha = 192;
    Launch(c, e, MulWrap(4, t.speed), t.angle);
    if (e) e->mirror = t.mirror.get();
    LinkEffectToKill(c, e, object, w.scorer_word, w.scorer);
    if (e) {
      if (w.phase_countdown >= kQuickBursts) e->flags = static_cast<uint32_t>(t.flags.get());
      e->anchor = static_cast<int32_t>(w.scroll_index.get());
    }
    NextDebrisEntry(w, 2);
  }
  w.phase_countdown = SubWrap(w.phase_countdown, 1);
  if (w.phase_countdown >= 0) return;
  w.phase_countdown = kSecondPhaseFrames;
  w.debris_index = 0;
  w.life_state = kEnemy42ASinking;
  w.burst_delay = 0;
  w.burst_period = 4;
}

// A loose piece thrown at a random speed and angle.
void ThrowLoose(GuestContext& c, gp<DelayedEffectRecord> e) {
  const int32_t speed = 16 + RollSigned(c, 16);
  Launch(c, e, speed, RollSigned(c, 511));
}

void SecondDyingPhase(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w) {
  SinkAndCrackle(c, w);
  if (BurstDue(w)) {
    const Enemy42ABurst burst = StartBurst(c, object, w);
    const Enemy42ADebris& t = burst.entry;
    const int32_t q = BaseDrawOrder(object);
    const gp<DelayedEffectRecord> e = SpawnUnitEffect(c, t.kind, q + 1, burst.x, burst.y);
    if (e) e->alpha = 192;
    ThrowLoose(c, e);
    if (e) {
      e->mirror = t.mirror.get();
      e->anchor = static_cast<int32_t>(w.scroll_index.get());
    }
    LinkEffectToKill(c, e, object, w.scorer_word, w.scorer);

    SetEffectWords(c, 6, q);
    const gp<DelayedEffectRecord> e2 = SpawnUnitEffect(c, 6, q, burst.x, burst.y);
    ThrowLoose(c, e2);
    if (e2) e2->anchor = static_cast<int32_t>(w.scroll_index.get());
    NextDebrisEntry(w, 8);
  }
  w.phase_countdown = SubWrap(w.phase_countdown, 1);
  if (w.phase_countdown >= 0) return;
  w.phase_countdown = 0;
  w.life_state = kEnemy42AFinalBurst;
}

// A heavy piece of the final burst, thrown out from under the wreck.
void ThrowHeavyPiece(GuestContext& c, gp<ObjectRecord> object, const Enemy42AWork& w, int32_t dx, int32_t angle_base,
                     bool right) {
  const int32_t p = EffectLayer(object);
  const gp<DelayedEffectRecord> e = SpawnUnitEffect(c, 3, p, AddWrap(w.head.x, dx), AddWrap(w.head.y, 24 * kUnit));
  Launch(c, e, 10, RollSigned(c, 15) + angle_base);
  if (e) {
    e->alpha = 192;
    e->flags = 10;
    if (right) {
      e->start_delay = 6;
    } else {
      e->mirror = 1;
    }
  }
  LinkEffectToKill(c, e, object, w.scorer_word, w.scorer);
}

void FinalBurst(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w) {
  w.heading = kWreckHeading;
  w.speed = w.sink / 16;
  const int32_t p = EffectLayer(object);
  const int32_t x = w.head.x;
  for (int i = 0; i < 2; ++i) {
    SetSpawnPosition(c, x, w.head.y);
    Spark(c, Roll(c, 1), p + 1);
  }
  for (int i = 0; i < 2; ++i) {
    SetSpawnPosition(c, x, w.head.y);
    Spark(c, 0, p + 1);
  }
  ThrowHeavyPiece(c, object, w, -32 * kUnit, -24, false);
  ThrowHeavyPiece(c, object, w, 32 * kUnit, 24, true);

  const int32_t y0 = w.head.y;
  for (uint32_t i = 0; i < kFinalEntries; ++i) {
    const Enemy42ADebris& d = DebrisEntry(c, sym::Enemy42AFinalDebris, i);
    const int32_t px = AddWrap(x, d.x);
    // The piece flies from a quarter of the entry's drop, its sparks from
    // all of it.
    SetEffectWords(c, d.kind, p);
    const gp<DelayedEffectRecord> e = SpawnUnitEffect(c, d.kind, p, px, AddWrap(y0, d.y / 4));
    if (e) e->flags = static_cast<uint32_t>(d.flags.get());
    const int32_t speed = MulWrap(9, d.speed) / 10 + RollSigned(c, 16);
    Launch(c, e, speed, d.angle + RollSigned(c, 16) - 40);
    const int32_t start = AddWrap(d.start_delay, RollSigned(c, 1));
    if (e) {
      e->start_delay = start;
      e->alpha = 112;
      e->mirror = d.mirror.get();
    }
    LinkEffectToKill(c, e, object, w.scorer_word, w.scorer);

    if (i % 3 == 0) {
      SetEffectWords(c, 11, p + 1);
      const gp<DelayedEffectRecord> shard = SpawnUnitEffect(c, 11, p + 1, x, y0);
      if (shard) shard->flags = 4;
      Launch(c, shard, 48, RollSigned(c, 511));
      if (shard) {
        shard->start_delay = 0;
        shard->alpha = 160;
      }
    }

    for (int32_t n = 0; n < d.sparks; ++n) {
      SetEffectWords(c, d.spark_kind, p + 1);
      SetSpawnPosition(c, px, AddWrap(y0, d.y));
      const gp<PooledEffectRecord> s(Spark(c, d.spark_kind, p + 1));
      // The spark's life comes from the seed stepped in place, drawn or not.
      const uint32_t seed = AdvanceRandomSeed(c);
      if (s) s->word_26 = static_cast<uint16_t>(((seed >> 16) & 63) + 480);
    }
  }

  StartEffectPattern(c, kEndPattern);
  c.Call(sym::PushSoundCommandC, 5u, 96u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, 6u, 133u, 100u, 50u);
  c.Call(sym::EnlistObject, object);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42AHitRoutine, Enemy42AHitRoutine);

}  // namespace enemy_42a

bool StepEnemy42ADestruction(GuestContext& c, gp<ObjectRecord> object, Enemy42AWork& w) {
  using namespace enemy_42a;
  switch (w.life_state.get()) {
    case kEnemy42ADestroyed:
      StartDestruction(c, w);
      FirstDyingPhase(c, object, w);
      return true;
    case kEnemy42ADying:
      FirstDyingPhase(c, object, w);
      return true;
    case kEnemy42ASinking:
      SecondDyingPhase(c, object, w);
      return true;
    case kEnemy42AFinalBurst:
      FinalBurst(c, object, w);
      return false;
    default:
      return true;
  }
}

}  // namespace orvane::module
