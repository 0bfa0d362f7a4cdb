// The first character's normal style's bullet pool (see common_bullet_pool.h).
//   Pool          - ResetCommonBulletPool, SetCommonRequestWord, SetRequestWordFlagByte
//   Emission      - EmitCommonBullet, CommonBulletMessage
//   Frame         - StepCommonBulletPool, the speed model, StepCommonCancelledBullet
//   Proximity     - TrackBulletClosestApproach, RateBulletProximity
//   Drawing       - DrawCommonPoolEntry

#include "generated/module/bullets/common_bullet_pool.h"

#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/kind_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {
namespace {
namespace common_bullet_pool {

// Runs the bullet pool for builds whose bullet_pool is kCommon; UpdateBullets and CreateBullet
// hand their work to the step and emit routines here. ResetCommonBulletPool has to come first,
// since it fills the free ring that EmitCommonBullet draws records from. Each frame
// StepCommonBulletPool expands queued requests, applies a running cancel, then walks the active
// list and gives ended bullets back through FreeBullet. Hits arrive between those steps through
// CommonBulletMessage, which only sets words in the bullet's record; the next walk reads them and
// either brakes and turns the bullet or slows it for a moment.
constexpr int32_t kFieldRight = 0xF00000;
// Both limits are 16.16: 0xF00000 is 240 and 0x1400000 is 320.
constexpr int32_t kFieldBottom = 0x1400000;
constexpr uint16_t kBaseLayer = 213;
constexpr uint16_t kBurstSprites = 2719;
constexpr uint32_t kBulletHitGroup = 20;
constexpr int32_t kNominalPercent = 100;
constexpr uint32_t kEffectLayer = 125;
constexpr int32_t kBusyFrame = 300;  // running bullets from which mode 2 splinters

// The words beside the block.
be<uint32_t>& RunningCount(const GuestContext& c) { return Word(c, sym::BulletRunningCount); }
be<uint32_t>& OverlayCount(const GuestContext& c) { return Word(c, sym::BulletOverlayCount); }

// The target's speed variant: 1 or 2 by its words +372/+376, or +380/+384
// from selector 2 on; the later word wins.
uint32_t TargetVariant(const GuestContext& c, GameBlock target) {
  const uint32_t first = Word(c, sym::BulletSpeedSelector) >= 2 ? 2 : 0;
  uint32_t v = 0;
  if (target.bullet_variant_word(first) != 0) v = 1;
  if (target.bullet_variant_word(first + 1) != 0) v = 2;
  return v;
}

// A full turn is 512 steps, so adding 128 turns the sine into a cosine: angle 0 moves along y and
// angle 128 along x. Only the velocity changes; b->speed is left to the caller.
void SetVelocity(const GuestContext& c, gp<LiveBullet> b, int32_t v) {
  const uint32_t angle = b->angle.get() & kAngleMask;
  b->vy = MulWrap(v, Sine(c, angle + 128u));
  b->vx = MulWrap(v, Sine(c, angle));
}

// The velocity at the speed percentage.
void ScaledVelocity(const GuestContext& c, gp<LiveBullet> b) {
  // Multiplying before dividing keeps the fraction until the end: 12 percent of speed 50 is 600 /
  // 100 = 6. The stored speed stays whole, so the percentage can climb back to 100 without loss.
  // Slow bullets can truncate to a standstill, as 12 percent of 5 gives 0.
  SetVelocity(c, b, MulWrap(CommonWords(b).speed_percent.get(), b->speed.get()) / kNominalPercent);
}

// The position is not among the call's arguments, so it has to be in the shared creation words
// before SpawnEffect runs.
void SpawnAt(GuestContext& c, gp<LiveBullet> b, int32_t kind, uint32_t argument) {
  CreationWords& spawn = Creation(c);
  spawn.x = b->x.get();
  spawn.y = b->y.get();
  spawn.number = kEffectLayer;
  spawn.kind = static_cast<uint32_t>(kind);
  c.Call(sym::SpawnEffect, static_cast<uint32_t>(kind), kEffectLayer, argument);
}

// --- Frame: the speed model ---------------------------------------------------

// The overlay mode: shed an effect every period, and every turn period brake
// (harder for a boosted target) until the bullet stands, turn it back, and
// then let it speed up again along its new heading.
void StepOverlayBullet(GuestContext& c, gp<LiveBullet> b) {
  CommonBulletWords& w = CommonWords(b);
  OverlayCount(c) = OverlayCount(c) + 1;

  // The counter fires on going below zero, so a period of p gives one effect every p + 1 frames; a
  // period of 27 means every 28th.
  w.effect_count = static_cast<int16_t>(w.effect_count.get() - 1);
  if (w.effect_count.get() < 0) {
    w.effect_count = w.effect_period.get();
    int32_t kind = w.effect_kind.get();
    // A running cycle overrides effect_kind: with the length of 100 set at emission, 99 effects of
    // kind 4 are followed by one of kind 5.
    if (w.cycle_on != 0) {
      kind = 4;
      w.cycle_count = AddWrap(w.cycle_count.get(), 1);
      if (w.cycle_count.get() == w.cycle_length.get()) {
        kind = 5;
        w.cycle_count = 0;
      }
    }
    SpawnAt(c, b, kind, 0);
  }

  // This counts like the effect counter. CommonBulletMessage zeroes both turn words, so braking
  // starts on the next step and then goes on every frame.
  w.turn_count = static_cast<int16_t>(w.turn_count.get() - 1);
  if (w.turn_count.get() >= 0) return;
  w.turn_count = w.turn_period.get();

  // A percentage of 0 marks a bullet that has already stood and turned, so it never brakes again
  // in this mode. Speed rises by 5 a step and reaches the cap of 96 on the 20th. The period of 1
  // left by the turn drops to 0 at the first of these steps; after one idle frame the bullet then
  // accelerates every frame.
  if (w.speed_percent == 0) {
    const int32_t speed = b->speed.get() + 5;
    b->speed = static_cast<int16_t>(speed > 96 ? 96 : speed);
    if (w.turn_period != 0) w.turn_period = static_cast<int16_t>(w.turn_period.get() - 1);
    SetVelocity(c, b, b->speed.get());
    return;
  }
  // The tag is a player record's address and may be 0, so it is tested before the record is read.
  // From 100 percent the bullet stands after 7 steps of 15 (85, 70, 55, 40, 25, 10, then below 0)
  // or after 3 steps of 35.
  const uint32_t tag = b->effect_argument.get();
  const bool boosted = tag != 0 && PlayerBlock(tag).bullet_hit_boost() != 0;
  const int32_t percent = SubWrap(w.speed_percent.get(), boosted ? 35 : 15);
  if (percent > 0) {
    w.speed_percent = percent;
    ScaledVelocity(c, b);
    return;
  }
  // Speed is cleared along with the percentage because the branch above adds to b->speed, and the
  // bullet must start again from rest.
  w.speed_percent = 0;
  b->speed = 0;
  w.turn_period = 1;
  const uint32_t forward = b->angle.get() & kAngleMask;
  const uint32_t back = (forward - 256u) & kAngleMask;
  b->angle = static_cast<uint16_t>(back);
  if (Word(c, sym::TurnedBulletAimFlag) != 0 && tag != 0) {
    const PlayerBlock player(tag);
    const uint32_t entry = player->current_sub_entry.get();
    const uint32_t aim = c.Call<uint32_t>(sym::AngleStep, player.sub_entry_x(entry).get(),
                                          player.sub_entry_y(entry).get(), b->x.get(), b->y.get()) &
                         kAngleMask;
    // The difference is folded into 0 to 256, so 500 counts as 12. When the reversed heading lies
    // within 96 steps (67.5 degrees) of the computed angle, the bullet keeps its old heading
    // instead. Otherwise the reversal stands and flags 0 to 3 are mirrored, 0 with 3 and 1 with 2;
    // larger values are left alone, as the subtraction would go negative.
    const uint32_t d = (aim - back) & kAngleMask;
    if ((d < 256 ? d : 512 - d) < 96) {
      b->angle = static_cast<uint16_t>(forward);
    } else if (b->flags <= 3) {
      b->flags = static_cast<uint8_t>(3 - b->flags);
    }
  }
  b->vx = 0;
  b->vy = 0;
}

// The normal mode: a hit slows the bullet to a floor for a few frames, then
// it returns to its nominal speed by 2 percent a frame.
void StepSlowedBullet(GuestContext& c, gp<LiveBullet> b, GameBlock target) {
  CommonBulletWords& w = CommonWords(b);
  // This must come before the return below: CommonBulletMessage sheds fragments only once the
  // timer is 0, and bullets in timed motion need it to run out too.
  if (w.hit_timer != 0) w.hit_timer = SubWrap(w.hit_timer.get(), 1);
  if (b->timed_motion != 0) return;

  int32_t p = w.speed_percent.get();
  if (w.slow_frames != 0) {
    struct Slowing {
      int32_t step, floor;
    };
    // A step of 0 means no slowing. A mode or variant without a case keeps its percentage but
    // still uses up its slow frames.
    Slowing s{0, 0};
    switch (Word(c, sym::BulletModeWord).get()) {
      case 0:
        switch (TargetVariant(c, target)) {
          case 0:
            s = {12, 12};
            break;
          case 1:
            s = {11, 12};
            break;
          case 2:
            s = {10, 12};
            break;
          default:
            break;
        }
        break;
      case 1:
        s = {15, 25};
        break;
      case 2:
        s = {15, 20};
        break;
      default:
        break;
    }
    if (s.step != 0) {
      // A hit grants two slow frames, so in mode 0 with variant 0 a bullet at 100 percent goes to
      // 88 and then 76. Further hits renew the two frames and push it on to the floor of 12.
      p = SubWrap(p, s.step);
      if (p < s.floor) p = s.floor;
    }
    w.speed_percent = p;
    ScaledVelocity(c, b);
    const int32_t n = SubWrap(w.slow_frames.get(), 1);
    w.slow_frames = n > 0 ? n : 0;
    return;
  }
  // The clamps keep the step of 2 from jumping over 100, so 99 becomes 100 and not 101. From 76
  // the return takes 12 frames.
  if (p > kNominalPercent) {
    p = p - 2 < kNominalPercent ? kNominalPercent : p - 2;
  } else if (p < kNominalPercent) {
    p = p + 2 > kNominalPercent ? kNominalPercent : p + 2;
  }
  w.speed_percent = p;
  ScaledVelocity(c, b);
}

// Signed below the field, unsigned above it.
bool InField(gp<LiveBullet> b) {
  const int32_t x = b->x, y = b->y;
  // Both edges belong to the field: a bullet at exactly 240 or 320 stays. The sign test comes
  // first, so the unsigned comparison sees no negative value.
  return x >= 0 && static_cast<uint32_t>(x) <= kFieldRight && y >= 0 && static_cast<uint32_t>(y) <= kFieldBottom;
}

// The octagonal distance from the bullet to the source's current element.
int32_t SourceDistance(uint32_t source, gp<LiveBullet> b) {
  const PlayerBlock s(source);
  const uint32_t entry = s->current_sub_entry.get();
  return EstimatedDistance(b->x.get(), b->y.get(), s.sub_entry_x(entry).get(), s.sub_entry_y(entry).get());
}

// --- Pool -----------------------------------------------------------------------

void SetRequestWordFlagByte(GuestContext& c, uint32_t value, uint32_t flag_byte) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  manager->cancel_countdown = static_cast<int32_t>(value);
  // The low byte is taken as signed, so 0xFF is stored as -1. Unlike SetCommonRequestWord, the
  // caller chooses the value directly.
  manager->cancel_value = static_cast<int8_t>(flag_byte & 0xFF);
  ApplyRequestWord(c, static_cast<uint32_t>(manager->cancel_value.get()), 0);
}

}  // namespace common_bullet_pool
}  // namespace

using namespace common_bullet_pool;

// Clears the manager and puts all records into the free ring in record order, with both ring
// indexes at 0. Equal indexes therefore mean a full ring here, though they would look the same
// once every record was taken. The owner is written into every record because EmitCommonBullet
// reads it from there and does not set it.
void ResetCommonBulletPool(GuestContext& c, uint32_t owner) {
  const uint32_t block = c.Address(sym::BulletManagerBlock);
  Word(c, sym::BulletManagerPtr) = block;
  const BulletManager manager(block);
  c.Call(sym::memset, block, 0u, BulletManager::Size());

  manager->head = 0;
  manager->tail = 0;
  manager->cancel_value = 0;
  manager->cancel_countdown = 0;
  manager->count = 0;
  manager->game_block = owner;
  for (uint32_t k = 0; k < kBullets; ++k) {
    const gp<LiveBullet> b = manager.record(k);
    b->state = kBulletFree;
    b->game_block = owner;
    b->previous = 0;
  }
  for (uint32_t k = 0; k < kBullets; ++k) Word(c, sym::BulletFreeRing, k) = manager.record(k).address();
  Word(c, sym::BulletRingTake) = 0;
  Word(c, sym::BulletRingReturn) = 0;

  c.Call(sym::SetBulletPoolLimits);

  Word(c, sym::BulletNumberCount) = 0;
  RunningCount(c) = 0;
  OverlayCount(c) = 0;
  // The three draws advance the shared random seed one after another, so their order decides the
  // values. The masks give 0 to 3 for the first and 0 to 7 for the other two.
  Word(c, sym::BulletAnimPhase) = (AdvanceRandomSeed(c) >> 16) & 3;
  Word(c, sym::BulletStartFrame) = (AdvanceRandomSeed(c) >> 16) & 7;
  Word(c, sym::BulletStartWord) = (AdvanceRandomSeed(c) >> 16) & 7;
}

// Applies the cancel at once and then leaves it running: with a value of 3, StepCommonBulletPool
// applies it again on each of the next three frames. The tag goes only to the immediate call, as
// the repeats pass 0. A missing tag or a set force stores 1, otherwise 0.
void SetCommonRequestWord(GuestContext& c, uint32_t value, uint32_t tag, uint32_t force) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  manager->cancel_countdown = static_cast<int32_t>(value);
  manager->cancel_value = (tag == 0 || force != 0) ? 1 : 0;
  ApplyRequestWord(c, static_cast<uint32_t>(manager->cancel_value.get()), tag);
}

// Returns the new record's address, or 0 when BulletMayStart refuses, which CreatePattern takes as
// the end of its pattern. The check has to come before the ring is touched, because taking a
// record does not test whether one is left.
uint32_t EmitCommonBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int16_t speed, uint16_t angle,
                          uint32_t bullet_template, uint16_t attribute) {
  kind &= 0xFF;
  const BulletManager manager = BulletManager::Current(c);
  if (!BulletMayStart(c, manager, kind)) return 0;

  be<uint32_t>& take = Word(c, sym::BulletRingTake);
  const gp<LiveBullet> b(Word(c, sym::BulletFreeRing, take));
  take = take + 1 == kBullets ? 0 : take + 1;

  const GameBlock target(b->game_block);
  CommonBulletWords& w = CommonWords(b);
  b->state = kBulletNew;
  b->kind = static_cast<uint8_t>(kind);
  b->frame = 0;
  b->sprite_mode = kBurstSprites;
  // The layer wraps in 9 bits, which also makes negative offsets work: -1 arrives as 65535, and
  // 65535 + 213 masked with 511 is 212.
  b->layer = static_cast<int16_t>((attribute + kBaseLayer) & 511);
  // The walk adds the frame's drift to a new bullet before its start routine runs. Taking it off
  // here lets the bullet start at the requested x when the stage is not 0, where both places use
  // the same drift word.
  b->x = SubWrap(x, target.bullet_drift(false).get());
  b->y = y;

  // The requested speed is stored with the pool's bonus but before the floor of 2 and the
  // variant's increase, which go into b->speed alone.
  const auto requested =
      static_cast<int16_t>(AddWrap(speed, static_cast<int32_t>(Word(c, sym::BulletSpeedBonus).get())));
  b->requested_speed = requested;
  int32_t s = requested > 2 ? requested : 2;
  if (Word(c, sym::BulletModeWord) == 0) {
    const uint32_t r = Word(c, sym::BulletSpeedUpWord);
    // With a speed-up word of 64, variant 1 adds (4 + 2 + 8) / 2 = 7 and variant 2 adds 4 + 8 =
    // 12; variant 0 adds nothing.
    switch (TargetVariant(c, target)) {
      case 1:
        s += static_cast<int32_t>(((r >> 4) + (r >> 5) + 8) >> 1);
        break;
      case 2:
        s += static_cast<int32_t>((r >> 4) + 8);
        break;
      default:
        break;
    }
  }
  b->speed = static_cast<int16_t>(s);
  b->angle = static_cast<uint16_t>(angle & kAngleMask);
  SetVelocity(c, b, b->speed.get());

  b->timer = 0;
  b->timer_reload = 1;
  b->trail_length = 3;
  b->created = 1;
  b->number_mode = 0;
  b->bounded = 1;
  bullet_update::TakeTemplate(b, bullet_template);
  b->base_layer = kBaseLayer;
  b->priority = attribute;
  std::memset(b->unknown_148, 0, 4);  // the word before the longer record's own
  w.slow_frames = 0;
  w.overlay = 0;
  w.speed_percent = kNominalPercent;
  w.cycle_count = 0;
  w.cycle_length = 100;
  w.cycle_on = 0;
  w.hits = 0;
  w.hit_timer = 0;
  // The cooldown counts hits, not frames: a bullet starting at 0 splinters on its first slowing
  // hit, and each count above that costs one more hit.
  w.splinter_cooldown = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 2u));

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddSpriteToList, 1u, kBulletHitGroup));
  // The address may be 0, in which case the bullet flies without an entry. CommonBulletMessage and
  // FreeBullet test this word before they use it.
  b->hit_entry = entry.address();
  if (entry) {
    entry->context = b.address();
    entry->handler = c.Address(sym::BulletHitRoutine);
    entry->enabled = 1;
  }
  // Linking comes last, so the list holds only finished records. Joining at the tail puts a bullet
  // made from a request in reach of the same frame's walk.
  bullet_update::LinkBullet(manager, b);
  return b.address();
}

// Every hit shortens the period by one frame, down to 2, or 3 from selector 2 on. In mode 0, 10
// hits give 18, or 19 with such a selector.
int32_t OverlayEffectPeriod(uint32_t mode, uint32_t selector, int32_t hits) {
  const int32_t base = mode == 0 ? 28 : mode == 1 ? 25 : 20;
  int32_t period = base - hits;
  if (period < 2) period = 2;
  return selector >= 2 ? period + 1 : period;
}

// The more hits a bullet has taken, the fewer it needs for the next splinter. In mode 2, 5 hits
// give 25, cut to the limit of 16, and 20 hits give 10; from 30 hits on every slowing hit
// splinters.
int32_t SplinterCooldown(uint32_t mode, int32_t hits) {
  const int32_t limit = mode == 0 ? 30 : mode == 1 ? 24 : 16;
  int32_t cooldown = 30 - hits;
  if (cooldown > limit) cooldown = limit;
  return cooldown > 0 ? cooldown : 0;
}

// Handles a hit message: its first word holds flags and the word at +8 the effect argument. With
// bit 0 clear the bullet starts dying. With it set the hit is counted, and player 0's chain_hold
// decides between the overlay mode and a short slowdown. The result is 1 on every path.
uint32_t CommonBulletMessage(GuestContext& c, uint32_t message, gp<LiveBullet> b) {
  const uint32_t flags = gp<be<uint32_t>>(message)->get();
  if ((flags & 1) == 0) {
    // A dying bullet keeps drifting at half its velocity, so it stays in place only if the
    // velocity is cleared here.
    if ((flags & 0x400) != 0) {
      b->vx = 0;
      b->vy = 0;
    }
    SetBulletDying(c, b, static_cast<uint32_t>(-1), 0);
    return 1;
  }

  CommonBulletWords& w = CommonWords(b);
  b->effect_argument = gp<be<uint32_t>>(message + 8)->get();
  w.hits = w.hits.get() >= 100 ? 100 : w.hits.get() + 1;
  const uint32_t mode = Word(c, sym::BulletModeWord);
  const uint32_t running = RunningCount(c);
  const auto reversed = static_cast<uint32_t>((b->angle.get() - 256u) & kAngleMask);
  const auto attribute = static_cast<uint32_t>(static_cast<int32_t>(b->layer.get()) + 1);

  // The timer limits the fragment burst. StepSlowedBullet takes 128 frames to run it down, and
  // hits within that time shed nothing; in the overlay mode it does not run.
  if (w.hit_timer == 0) {
    w.hit_timer = 128;
    // Modes above 2 shed no fragments.
    const uint32_t fragments = mode == 0 ? 21 : mode == 1 ? 8 : (mode == 2 && running >= kBusyFrame) ? 1 : 0;
    CreationWords& spawn = Creation(c);
    spawn.number = attribute;
    spawn.kind = 21;
    spawn.extra = 8;
    for (uint32_t k = 0; k < fragments; ++k) {
      // Fragments appear five frames of travel ahead of the bullet.
      spawn.x = AddWrap(b->x.get(), MulWrap(5, b->vx.get()));
      spawn.y = AddWrap(b->y.get(), MulWrap(5, b->vy.get()));
      spawn.value = reversed;
      const uint32_t object = c.Call<uint32_t>(sym::ObjectCommonStepB, 21u, attribute, reversed, 8u);
      // The first draw sets a fragment's speed, 8 to 48, and the second its angle, up to 32 steps
      // either side of the reversed heading in steps of 2.
      const uint32_t first = AdvanceRandomSeed(c) >> 16;
      const uint32_t second = AdvanceRandomSeed(c) >> 16;
      const uint32_t spread = (reversed + 2 * ((second % 33) - 16)) & kAngleMask;
      c.Call(sym::SetObjectVelocityB, object, first % 41 + 8, spread);
    }
  }

  const GameBlock target(b->game_block);
  const PlayerBlock player = target.player(0);
  // This replaces the argument taken from the message. StepOverlayBullet later reads it as the
  // player whose boost and position it uses.
  b->effect_argument = player.address();
  if (player->chain_hold != 0) {
    // The overlay mode lasts until the record is used for a new bullet, where EmitCommonBullet
    // clears the word.
    w.overlay = 1;
    if (player.bullet_hit_boost() != 0) {
      // A count of 100 brings the effect period straight down to its minimum.
      w.hits = 100;
      w.cycle_on = 1;
    }
    const int32_t period = OverlayEffectPeriod(mode, Word(c, sym::BulletSpeedSelector), w.hits.get());
    const bool held = player.bullet_overlay_hold() != 0;
    w.effect_period = static_cast<int16_t>(held ? 0x7FFF : period);
    // Starting at half the period brings the first effect early. A hold sets 0x7FFF in both words,
    // which puts it off for 32768 frames.
    w.effect_count = static_cast<int16_t>(held ? 0x7FFF : period / 2);
    w.effect_kind = 4;
    w.cycle_count = 0;
    b->timed_motion = 0;
    w.slow_frames = 0;
    w.turn_count = 0;
    w.turn_period = 0;
    return 1;
  }

  w.slow_frames = 2;
  if (const gp<HitEntry> entry(b->hit_entry.get()); entry) {
    // The shapes form a list linked through their first word and ended by 0.
    for (uint32_t node = entry->first_shape.get(); node != 0; node = gp<be<uint32_t>>(node)->get()) {
      gp<be<uint32_t>>(node + 20)->set(0);
    }
  }
  if (w.splinter_cooldown != 0) {
    w.splinter_cooldown = SubWrap(w.splinter_cooldown.get(), 1);
    return 1;
  }
  w.splinter_cooldown = SplinterCooldown(mode, w.hits.get());
  if (mode == 0 || mode == 1 || (mode == 2 && running >= kBusyFrame)) {
    CreationWords& spawn = Creation(c);
    spawn.x = AddWrap(b->x.get(), b->vx.get());
    spawn.y = AddWrap(b->y.get(), b->vy.get());
    spawn.kind = 20;
    spawn.number = 160;
    spawn.extra = 8;
    spawn.value = reversed;
    const uint32_t object = c.Call<uint32_t>(sym::ObjectCommonStepB, 20u, 160u, reversed, 8u);
    const uint32_t r = c.Call<uint32_t>(sym::RandomInt, 32u);
    // The sum of r and 240 runs from 240 to 271 for r from 0 to 31, so the splinter flies back
    // within 16 steps of the exact half turn of 256.
    c.Call(sym::SetObjectVelocityB, object, 20u, (b->angle.get() + r + 240u) & kAngleMask);
  }
  return 1;
}

void StepCommonBulletPool(GuestContext& c) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  Word(c, sym::BulletNumberCount) = 0;
  ProcessShotRequests(c, manager.address());

  if (manager->cancel_countdown != 0) {
    ApplyRequestWord(c, static_cast<uint32_t>(manager->cancel_value.get()), 0);
    manager->cancel_countdown = SubWrap(manager->cancel_countdown.get(), 1);
  }
  // The tally is written before the early return, so an empty pool reports 0.
  Word(c, sym::FrameTallies, kLiveBulletTally) = static_cast<uint32_t>(manager->count.get());
  if (manager->count == 0) return;

  const GameBlock target(manager->game_block);
  const int32_t shift = target->stage != 0 ? target.bullet_drift(false).get() : target.bullet_drift(true).get();
  // Both counts are rebuilt during the walk. A hit that arrives between frames sees the total of
  // the last walk, which decides whether mode 2 splinters.
  RunningCount(c) = 0;
  OverlayCount(c) = 0;

  gp<LiveBullet> b(manager->head);
  while (b) {
    b->x = AddWrap(b->x.get(), shift);
    switch (static_cast<int8_t>(b->state)) {
      case kBulletDying:
        if (StepCommonCancelledBullet(c, b) == 0) {
          // FreeBullet returns the following bullet, so the walk goes on from its result and does
          // not read the freed record's link.
          b = gp<LiveBullet>(FreeBullet(c, manager.address(), b));
          continue;
        }
        break;
      case kBulletNew:
        c.Call(BulletKindOf(c, b->kind)->start.get(), b);
        b->state = kBulletLive;
        break;
      case kBulletLive:
        if (c.Call<uint32_t>(BulletKindOf(c, b->kind)->update.get(), b) == 0) {
          b = gp<LiveBullet>(FreeBullet(c, manager.address(), b));
          continue;
        }
        // Only live bullets that survive their update are counted, not new or dying ones.
        RunningCount(c) = RunningCount(c) + 1;
        if (CommonWords(b).overlay != 0) {
          StepOverlayBullet(c, b);
        } else {
          StepSlowedBullet(c, b, target);
        }
        break;
      default:
        break;
    }
    // The field test applies in every state, so a dying bullet that drifts out is freed before its
    // animation ends.
    if (b->bounded != 0 && !InField(b)) {
      b = gp<LiveBullet>(FreeBullet(c, manager.address(), b));
    } else {
      b = gp<LiveBullet>(b->next);
    }
  }
}

// A result of 0 tells the walk to free the bullet. With number_mode set the bullet is a drifting
// number with a life of its own; otherwise it plays its dying frames.
uint32_t StepCommonCancelledBullet(GuestContext& c, gp<LiveBullet> b) {
  if (b->number_mode != 0) {
    b->x = AddWrap(b->x.get(), b->vx.get());
    b->y = AddWrap(b->y.get(), b->vy.get());
    // +60 item countdown, +64 item life, +56 graze timer.
    if (b->step_reload != 0) {
      b->step_reload = SubWrap(b->step_reload.get(), 1);
      // The countdown stays at 0 afterwards, so the effect appears once.
      if (b->step_reload == 0) SpawnAt(c, b, b->effect_kind, 0);
    }
    if (b->speed_limit == 0) return 0;
    // The life holds while the graze timer runs, and TrackBulletClosestApproach can end that wait
    // early. Life that reaches 0 here is noticed on the next frame, so the number is drawn one
    // last time.
    if (b->step_counter != 0) {
      b->step_counter = SubWrap(b->step_counter.get(), 1);
    } else {
      const auto level = static_cast<int32_t>(c.Call<uint32_t>(sym::GetNumberFadeStep, b.address()));
      const int32_t life = SubWrap(b->speed_limit.get(), level);
      b->speed_limit = life > 0 ? life : 0;
    }
    c.Call(sym::DrawBulletNumber, b.address());
    return 1;
  }

  b->x = AddWrap(b->x.get(), b->vx.get() / 2);
  b->y = AddWrap(b->y.get(), b->vy.get() / 2);
  // With a reload of 1 the animation advances every second frame.
  b->timer = static_cast<int8_t>(b->timer - 1);
  if (b->timer < 0) {
    b->timer = static_cast<int8_t>(b->timer_reload);
    b->frame = static_cast<int8_t>(b->frame + 1);
    const auto frame = static_cast<int32_t>(b->frame);
    const int32_t spawn_frame = b->dying_mark;
    const GameBlock target(b->game_block);
    bool spawn = false;
    // Once either player's end_signal is set, the effect appears only at the marked frame and
    // keeps its kind. Otherwise it appears on each new frame from the mark on, as kind 1 at the
    // mark and kind 0 after it. A negative kind stays negative and suppresses all of them.
    if (target.player(0)->end_signal != 0 || target.player(1)->end_signal != 0) {
      spawn = frame == spawn_frame;
    } else if (frame >= spawn_frame) {
      if (b->effect_kind >= 0) b->effect_kind = frame == spawn_frame ? 1 : 0;
      spawn = true;
    }
    if (spawn && b->effect_kind >= 0) SpawnAt(c, b, b->effect_kind, b->effect_argument.get());
    // Leaving before the draw makes 15 the last frame shown.
    if (frame > 15) return 0;
  }
  DrawSprite(c, b->sprite.get() + static_cast<uint32_t>(b->frame), b->x, b->y,
             static_cast<uint32_t>(static_cast<int32_t>(b->layer.get())));
  return 1;
}

// --- Proximity ----------------------------------------------------------------

void TrackBulletClosestApproach(GuestContext&, uint32_t source, gp<LiveBullet> b) {
  const int32_t d = SourceDistance(source, b);
  if (d < 0x800000) b->step_counter = 0;  // +56, the graze timer of the item mode
  // Distances below 256 in 16.16 all count as the raw value 256. The limit is only ever lowered,
  // so it keeps the closest approach seen so far.
  const int32_t near = d < 0x1000000 ? 256 : d;
  if (near < b->speed_limit.get()) b->speed_limit = near;
}

void RateBulletProximity(GuestContext& c, uint32_t source, gp<LiveBullet> b) {
  const int32_t d = SourceDistance(source, b);
  be<uint32_t>& level = Word(c, sym::BulletProximityLevel);
  // The bands end at 64, 128, 192 and 256 in 16.16; a distance of 100 gives 28. Beyond the last
  // band the level is left as it was, and a later bullet in range overwrites an earlier one's
  // level even with a lower value.
  if (d < 0x400000) {
    level = 32;
  } else if (d < 0x800000) {
    level = 28;
  } else if (d < 0xC00000) {
    level = 24;
  } else if (d < 0x1000000) {
    level = 20;
  }
}

uint32_t DrawCommonPoolEntry(GuestContext& c, gp<LiveBullet> b, uint32_t id, bool flagged) {
  const uint32_t layer = static_cast<uint32_t>(static_cast<int32_t>(b->layer.get()));
  const gp<SpriteCommand> sprite = DrawSprite(c, id, b->x.get(), b->y.get(), layer);
  // Bit 0 of the flags lands in bit 26 of the header, so flags of 3 set bits 26 and 27. DrawSprite
  // can return no command, hence the test.
  if (flagged && sprite) sprite->header = sprite->header.get() | ((static_cast<uint32_t>(b->flags) << 26) & ~3u);
  DrawHighlightOverlay(c, b, sprite);
  return sprite.address();
}

// Only the second of the four slots, chosen by bullet_pool, has a routine here.
ORVANE_ROUTINE_VERSIONS(sym::SetRequestWordFlagByte, &BuildDescriptor::bullet_pool, kNotBuilt,
                        &common_bullet_pool::SetRequestWordFlagByte, kNotBuilt, kNotBuilt);

}  // namespace orvane::module
