// The segmented neck unit's destruction, one stage a frame once its hit
// points are gone: a first burst of pieces, a long run of random debris
// with rumbling sounds while the body whitens, a second burst, the two
// fixed piece tables with an effect pattern, five explosions with a ring of
// effects, and removal; and the piece thrower its arrival also uses.
//
// Every random step is taken whether or not a pool had a record, so the
// seed never depends on how full the pools are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/neck_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Breaks the beaten body apart over many frames, driven by the state in the work block. The hit
// handler sets the first stage; RunNeckDestruction then runs one step a call, and a stage that
// ends writes the next state. The debris stage counts on timers of its own, while the later ones
// share state_timer. Most pieces are made by writing the shared creation words and then calling a
// spawn routine, so the position has to go in first. Unit28_201BurstPieces takes no part in the
// states and works from the table and point it is given.
constexpr int32_t kNeckFadeStep = 6;
constexpr int32_t kNeckFullFade = 255;

// Stage 1.
constexpr int32_t kNeckDebrisPeriod = 2;
// The counters fire on falling below zero, so a period of n means n + 1 calls between: the first
// rumble comes on the fifth debris call and the next ones nine calls apart, and debris flies every
// third call.
constexpr int32_t kNeckFirstSoundTimer = 4, kNeckSoundPeriod = 8;
// The stage ends when the count falls below zero, so 28 gives 29 throws. Three calls apart, they
// take 85 calls.
constexpr int32_t kNeckDebrisBursts = 28;
constexpr uint32_t kNeckFirstBurstRowCount = 9, kNeckSecondBurstRowCount = 5;
constexpr int32_t kNeckPieceAlpha = 192;
// This wait ends on the call after the timer reaches 0, the 23rd. The two below end when it falls
// under 0, so on the 9th and the 5th call.
constexpr int32_t kNeckSecondBurstWait = 22;
constexpr int32_t kNeckPieceTablesWait = 8;
constexpr int32_t kNeckExplosionsWait = 4;

// The sounds of the stages: command and three arguments each.
struct NeckSound {
  uint32_t command, a, b, c;
};
constexpr NeckSound kNeckBreakSound{5, 92, 70, 34};
constexpr NeckSound kNeckRumbleOdd{5, 91, 30, 33};
constexpr NeckSound kNeckRumbleEven{5, 94, 50, 33};
constexpr NeckSound kNeckSecondBurstSound{5, 95, 50, 35};
constexpr NeckSound kNeckPieceTablesSounds[] = {{5, 96, 70, 37}, {6, 100, 95, 50}};

// The random debris: a kind table entry.
struct NeckDebrisKind {
  be<uint32_t> kind;
  be<uint32_t> tag;
};
XRT_CHECK_SIZE(NeckDebrisKind, 8);
constexpr int32_t kNeckDebrisAlphaA = 192, kNeckDebrisAlphaB = 112;
constexpr int32_t kNeckDebrisDelayB = 2;
constexpr uint32_t kNeckDebrisSpark = 0;

constexpr uint32_t kNeckPiecesPattern = 4;

// The explosions: kind and offset in pixels.
struct NeckExplosion {
  uint32_t kind;
  int32_t dx, dy;
};
constexpr NeckExplosion kNeckBlasts[] = {
    {2, 32, 16}, {3, -32, 8}, {3, 0, -56}, {3, -48, -40}, {3, 40, -24},
};
// The ring of effects around the base, then ten scattered ones.
constexpr uint32_t kNeckRingEffect = 3, kNeckScatterEffect = 2;
constexpr int32_t kNeckRing[][2] = {{0, 0}, {-19, 19}, {-19, -19}, {19, 19}, {19, -19}};
constexpr uint32_t kNeckScatterEffects = 10;

// The piece thrower: each row's spark.
constexpr uint32_t kNeckSparkKind = 14;
constexpr int32_t kNeckSparkSpeed = 64;
constexpr int32_t kNeckThrownAlpha = 112;

void PushNeckSound(GuestContext& c, const NeckSound& s) {
  c.Call<uint32_t>(sym::PushSoundCommandC, s.command, s.a, s.b, s.c);
}

// Each call moves the shared seed, so the number and order of the calls are part of the behaviour.
uint32_t NeckStep(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

gp<DelayedEffectRecord> SpawnNeckPiece(GuestContext& c, uint32_t kind, uint32_t priority) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnListObject, kind, priority));
}

void LinkNeckPiece(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w, gp<DelayedEffectRecord> p) {
  LinkKill(c, p, o->class_word.get(), w->killer_word.get(), w->killer.get(),
                   o->free_words[0].get(), o->free_words[1].get());
}

// From 0 the level rises by 6 a call and stops at 255 on the 43rd. Half of it plus 128 goes into
// all three colour bytes: level 6 gives 0x838383 and level 255 gives 0xFFFFFF.
void FadeNeck(gp<NeckWork> w) {
  const int32_t level = std::min(AddWrap(w->fade_level, kNeckFadeStep), kNeckFullFade);
  w->fade_level = level;
  const uint32_t g = static_cast<uint32_t>(level / 2 + 128);
  w->tint = g << 16 | g << 8 | g;
}

// A burst of the fixed piece rows around the base.
void ThrowNeckPieceRows(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w, DataSymbol table, uint32_t count) {
  CreationWords& spawn = Creation(c);
  const uint32_t priority = static_cast<uint32_t>(BaseDrawOrder(o) + 1);
  spawn.number = priority;
  const gp<NeckPieceRow> rows(c.Address(table));
  for (uint32_t i = 0; i < count; ++i) {
    const NeckPieceRow& r = rows[i];
    spawn.x = AddWrap(w->pos_x, r.dx);
    spawn.y = AddWrap(w->pos_y, r.dy);
    spawn.kind = r.kind.get();
    const gp<DelayedEffectRecord> p = SpawnNeckPiece(c, r.kind, priority);
    if (p) {
      p->alpha = kNeckPieceAlpha;
      p->angle1 = static_cast<uint32_t>(r.angle.get());
      p->speed1 = r.speed.get();
      SetDelayedEffectVelocity(c, p->vx1, p->vy1, r.speed, static_cast<uint32_t>(r.angle.get()));
      p->mirror = r.mirror.get();
      p->flags = r.tag.get() & 0xFFFF;
      p->start_delay = r.timer.get();
      p->anchor = w->layer.get();
    }
    LinkNeckPiece(c, o, w, p);
  }
}

void StartNeckDestruction(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  w->tint = kNeckNeutralTint;
  w->state = kNeckDebris;
  w->debris_period = kNeckDebrisPeriod;
  w->sound_timer = kNeckFirstSoundTimer;
  w->sound_period = kNeckSoundPeriod;
  w->debris_left = kNeckDebrisBursts;
  // Zero makes the first throw fall in this same call, because RunNeckDestruction goes straight on
  // to RunNeckDebris.
  w->debris_timer = 0;
  ThrowNeckPieceRows(c, o, w, sym::NeckFirstBurstRows, kNeckFirstBurstRowCount);
  PushNeckSound(c, kNeckBreakSound);
}

void ThrowNeckDebris(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  CreationWords& spawn = Creation(c);
  // The declarators are evaluated from left to right, which fixes what each step is used for.
  // Calls moved into one argument list would lose that order.
  const uint32_t w1 = NeckStep(c), w2 = NeckStep(c), w3 = NeckStep(c), w4 = NeckStep(c);
  const uint32_t pair = c.Address(sym::NeckDebrisOffsets) + 2 * (w1 & 15);
  const int32_t dx = *gp<int8_t>(pair), dy = *gp<int8_t>(pair + 1);
  // The table offset is scaled by 8 and spread by -27 to 27 pixels: dx 3 with the largest spread
  // gives 24 + 27 = 51.
  const int32_t x = AddWrap(w->pos_x, (8 * dx + static_cast<int32_t>(w2 % 55) - 27) * kUnit);
  // The result is 8 * dy less 0 to 32 pixels, in steps of 2: dy 2 with w3 % 17 = 4 gives (8 - 16 +
  // 4) * 2 = -8.
  const int32_t y = AddWrap(w->pos_y, (4 * dy - 16 + static_cast<int32_t>(w3 % 17)) * 2 * kUnit);
  spawn.x = x;
  spawn.y = y;

  // The tables take turns, starting with the second.
  const bool first_table = (w->debris_left.get() & 1) != 0;
  const int32_t q2 = DrawOrderOverride(o, 0);
  const gp<NeckDebrisKind> kinds(c.Address(first_table ? sym::NeckDebrisKindsA : sym::NeckDebrisKindsB));
  const NeckDebrisKind& k = kinds[w4 & 7];
  const gp<DelayedEffectRecord> p =
      SpawnNeckPiece(c, k.kind, static_cast<uint32_t>(q2 + (first_table ? 2 : 3)));

  // Speed is 8 to 20 and angle -10 to 10. Both steps are taken before p is tested, which keeps the
  // seed independent of the pool.
  const int32_t speed = static_cast<int32_t>(NeckStep(c) % 13) + 8;
  const int32_t angle = static_cast<int32_t>(NeckStep(c) % 21) - 10;
  if (p) {
    p->speed1 = speed;
    p->angle1 = static_cast<uint32_t>(angle);
    SetDelayedEffectVelocity(c, p->vx1, p->vy1, speed, static_cast<uint32_t>(angle));
    if (first_table) {
      p->alpha = kNeckDebrisAlphaA;
    } else {
      p->alpha = kNeckDebrisAlphaB;
      p->start_delay = kNeckDebrisDelayB;
    }
    p->flags = k.tag.get() & 0xFFFF;
  }
  // The seed step has to stand on the left of the &&. The other way round it would be skipped when
  // no piece was made.
  if ((NeckStep(c) & 1) != 0 && p) p->mirror = 1;
  LinkNeckPiece(c, o, w, p);
  if (p) p->anchor = w->layer.get();

  const uint32_t spark_priority = static_cast<uint32_t>(q2 + 1);
  // The position is written again before each spark, so neither depends on what an earlier spawn
  // left in the creation words.
  spawn.x = x;
  spawn.y = y;
  c.Call<uint32_t>(sym::SpawnPooledEffect, kNeckDebrisSpark, spark_priority);
  spawn.x = x;
  spawn.y = y;
  spawn.number = spark_priority;
  spawn.kind = kNeckDebrisSpark;
  c.Call<uint32_t>(sym::SpawnPooledEffect, kNeckDebrisSpark, spark_priority);
}

void RunNeckDebris(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  FadeNeck(w);
  w->sound_timer = SubWrap(w->sound_timer, 1);
  if (w->sound_timer.get() < 0) {
    w->sound_timer = w->sound_period.get();
    // This random step is taken only when a rumble is due, so changing the sound timers also
    // changes the debris that follows.
    PushNeckSound(c, (NeckStep(c) & 1) != 0 ? kNeckRumbleOdd : kNeckRumbleEven);
  }
  w->debris_timer = SubWrap(w->debris_timer, 1);
  if (w->debris_timer.get() >= 0) return;
  w->debris_timer = w->debris_period.get();
  ThrowNeckDebris(c, o, w);
  w->debris_left = SubWrap(w->debris_left, 1);
  if (w->debris_left.get() < 0) {
    w->state_timer = kNeckSecondBurstWait;
    w->state = kNeckSecondBurst;
  }
}

void RunNeckSecondBurst(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  if (w->state_timer.get() != 0) {
    const int32_t t = SubWrap(w->state_timer, 1);
    // Held at 0, so the next call passes the test above and throws the burst. The tint does not
    // change while waiting.
    w->state_timer = t < 1 ? 0 : t;
    return;
  }
  FadeNeck(w);
  ThrowNeckPieceRows(c, o, w, sym::NeckSecondBurstRows, kNeckSecondBurstRowCount);
  PushNeckSound(c, kNeckSecondBurstSound);
  w->state = kNeckPieceTables;
  w->state_timer = kNeckPieceTablesWait;
}

void RunNeckPieceTables(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  FadeNeck(w);
  w->state_timer = SubWrap(w->state_timer, 1);
  if (w->state_timer.get() >= 0) return;
  const uint32_t base = w.address() + static_cast<uint32_t>(offsetof(NeckWork, pos_x));
  const uint32_t q2 = static_cast<uint32_t>(DrawOrderOverride(o, 0));
  const uint32_t layer = static_cast<uint32_t>(w->layer.get());
  c.Call(sym::SpawnTablePiecesB, base, q2, layer);
  c.Call(sym::SpawnTablePiecesA, base, q2, layer);
  StartEffectPattern(c, kNeckPiecesPattern);
  w->state_timer = kNeckExplosionsWait;
  w->state = kNeckExplosions;
  for (const NeckSound& s : kNeckPieceTablesSounds) PushNeckSound(c, s);
}

void SpawnNeckEffect(GuestContext& c, gp<NeckWork> w, uint32_t kind, uint32_t priority, int32_t x, int32_t y) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  const uint32_t effect = c.Call<uint32_t>(sym::SpawnEffect, kind, priority, 0u);
  // The layer is written into the new effect by its raw offset, and only when the routine returned
  // one.
  if (effect != 0) *gp<be<uint32_t>>(effect + 16) = static_cast<uint32_t>(w->layer.get());
}

void RunNeckExplosions(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  w->state_timer = SubWrap(w->state_timer, 1);
  if (w->state_timer.get() >= 0) return;
  w->state = kNeckFinished;

  CreationWords& spawn = Creation(c);
  const uint32_t q3 = static_cast<uint32_t>(SubWrap(DrawOrderOverride(o, 1), 2));
  const size_t last = std::size(kNeckBlasts) - 1;
  for (size_t i = 0; i <= last; ++i) {
    const NeckExplosion& e = kNeckBlasts[i];
    spawn.x = AddWrap(w->pos_x, e.dx * kUnit);
    spawn.y = AddWrap(w->pos_y, e.dy * kUnit);
    if (i == last) {
      spawn.kind = e.kind;
      spawn.number = q3;
    }
    const gp<LayerSpriteEntry> unit(c.Call<uint32_t>(sym::SpawnExplosion, e.kind, q3));
    if (unit) unit->layer = static_cast<uint8_t>(w->layer.get());
  }

  // A kill that feeds the chain in mode 1 leaves no ring of effects.
  if (!(w->mode.get() == 1 && w->killer_word.get() != 0)) {
    const uint32_t s = static_cast<uint32_t>(SubWrap(BaseDrawOrder(o), 1));
    for (const auto& d : kNeckRing) {
      SpawnNeckEffect(c, w, kNeckRingEffect, s, AddWrap(w->pos_x, d[0] * kUnit), AddWrap(w->pos_y, d[1] * kUnit));
    }
    spawn.number = s;
    spawn.kind = kNeckScatterEffect;
    for (uint32_t i = 0; i < kNeckScatterEffects; ++i) {
      // Each offset is -32 to 31 pixels, with x drawn before y. These 20 seed steps are skipped
      // together with the ring, so the seed does depend on the mode and on who made the kill.
      const int32_t w1 = static_cast<int32_t>(NeckStep(c) & 63), w2 = static_cast<int32_t>(NeckStep(c) & 63);
      SpawnNeckEffect(c, w, kNeckScatterEffect, s, AddWrap(w->pos_x, (w1 - 32) * kUnit),
                      AddWrap(w->pos_y, (w2 - 32) * kUnit));
    }
  }

  // OnHit already turned the box off, but a script event of code 4 can turn it on again during the
  // destruction.
  SetEntryActive(NeckHitEntry(w), 0);
  c.Call(sym::EnlistObject, o);
}

}  // namespace

void RunNeckDestruction(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  switch (w->state.get()) {
    case kNeckFirstBurst:
      StartNeckDestruction(c, o, w);
      // The first stage goes on into the debris in the same call, so it never lasts a frame of its
      // own. The alive and finished states reach the default and do nothing.
      RunNeckDebris(c, o, w);
      return;
    case kNeckDebris:
      RunNeckDebris(c, o, w);
      return;
    case kNeckSecondBurst:
      RunNeckSecondBurst(c, o, w);
      return;
    case kNeckPieceTables:
      RunNeckPieceTables(c, o, w);
      return;
    case kNeckExplosions:
      RunNeckExplosions(c, o, w);
      return;
    default:
      return;
  }
}

void Unit28_201BurstPieces(GuestContext& c, gp<NeckBurstRow> table, uint32_t rows, gp<BurstPosition> point,
                           uint32_t priority, uint32_t layer_word) {
  if (rows == 0) return;
  CreationWords& spawn = Creation(c);
  spawn.number = priority;
  for (uint32_t i = 0; i < rows; ++i) {
    const NeckBurstRow& r = table[i];
    spawn.x = AddWrap(point->x, r.dx);
    spawn.y = AddWrap(point->y, r.dy);
    const gp<DelayedEffectRecord> p = SpawnNeckPiece(c, r.kind, priority);
    // An angle base of 7 gives 8 * 8 = 64 plus 0 to 16, so 64 to 80. Each row takes four seed
    // steps, two for the piece and two for the spark, whether or not either was made.
    const int32_t a = AddWrap(MulWrap(8, AddWrap(r.angle_base, 1)), static_cast<int32_t>(NeckStep(c) % 17));
    if (p) {
      p->angle1 = static_cast<uint32_t>(a);
      p->speed1 = r.speed.get();
      SetDelayedEffectVelocity(c, p->vx1, p->vy1, r.speed, static_cast<uint32_t>(a));
    }
    const int32_t delay = AddWrap(r.timer_base, 2 * static_cast<int32_t>(NeckStep(c) & 1));
    if (p) {
      p->anchor = static_cast<int32_t>(layer_word);
      p->alpha = kNeckThrownAlpha;
      p->start_delay = delay;
    }

    spawn.kind = kNeckSparkKind;
    // The spark leaves from the point itself, without the row's offset.
    spawn.x = point->x.get();
    spawn.y = point->y.get();
    const gp<DelayedEffectRecord> spark = SpawnNeckPiece(c, kNeckSparkKind, priority);
    if (spark) spark->anchor = static_cast<int32_t>(layer_word);
    const int32_t b = static_cast<int32_t>(NeckStep(c) % 257) - 128;
    if (spark) {
      spark->speed1 = kNeckSparkSpeed;
      spark->angle1 = static_cast<uint32_t>(b);
      SetDelayedEffectVelocity(c, spark->vx1, spark->vy1, kNeckSparkSpeed, static_cast<uint32_t>(b));
    }
    // The spark waits 2 or 4 beyond the row's base, the piece 0 or 2: with a base of 6 that is 8
    // or 10 against 6 or 8.
    const int32_t spark_delay = AddWrap(r.timer_base, 2 * static_cast<int32_t>(NeckStep(c) & 1) + 2);
    if (spark) {
      spark->alpha = kNeckThrownAlpha;
      spark->start_delay = spark_delay;
    }

    if (r.effect_count.get() > 0) {
      // The spark moved the creation position back to the bare point, so the row's offset has to
      // be added again for the effects.
      spawn.x = AddWrap(point->x, r.dx);
      spawn.y = AddWrap(point->y, r.dy);
      for (int32_t k = 0; k < r.effect_count.get(); ++k) {
        spawn.kind = r.effect_kind.get();
        c.Call<uint32_t>(sym::SpawnPooledEffect, r.effect_kind.get(), priority);
      }
    }
  }
}

// Only the piece thrower gets a guest name here; the stages are reached through RunNeckDestruction
// as a plain call.
XRT_GUEST_ROUTINE(sym::Unit28_201_BurstPieces, Unit28_201BurstPieces);

}  // namespace orvane::module
