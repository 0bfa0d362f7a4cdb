// Bullets that shoot while they fly, and the aiming at a random live player
// that the aimed fans (and the decelerating burst) use.
//   aimed fan    - a fan of three at a random live player on a countdown,
//                  a fixed number of fans
//   side stream  - single bullets to one side of its flight, each one a
//                  little faster than the one before
//   pair drop    - pairs of bullets that start still, along its flight
//   signal pair  - pairs at right angles to its flight on every frame of the
//                  burst signal
// None of them ends by itself; their counters run on whether or not a
// bullet went out (fire held, reduced fire, pool full).

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/kind_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace shooter_bullets {

// The players found live in the current aim: the record of player 0 and of
// player 1 (0 while not found), and how many were found.
struct AimCandidateWords {
  be<uint32_t> players[2];
  be<int32_t> count;
};
XRT_CHECK_SIZE(AimCandidateWords, 12);

gp<AimCandidateWords> AimCandidates(const GuestContext& c) {
  return gp<AimCandidateWords>(c.Address(sym::AimCandidates));
}

// The direction of an aim that finds nobody: straight down the screen.
constexpr uint32_t kNoPlayerDirection = 256;
// Where the build keeps the position in sub-entries, a player has two.
constexpr uint32_t kSubEntries = 2;

constexpr uint32_t kFanKind = 18;
constexpr int32_t kFanSpeed = -32;
constexpr uint32_t kFanCount = 3;
constexpr uint32_t kFanSpacing = 64;
constexpr int32_t kFanLayer = -4;

constexpr uint32_t kStreamKind = 30;
constexpr int32_t kStreamSide = 24;
constexpr int32_t kStreamReducedSlowdown = 5;
constexpr uint32_t kStreamGlowSprite = 45190;
constexpr uint32_t kStreamGlowLayer = 218;
constexpr uint32_t kStreamGlowLevel = 255;

constexpr uint32_t kDropKind = 69;

constexpr uint32_t kSignalKind = 17;
constexpr int32_t kSignalFullSpeed = -46;
constexpr int32_t kSignalReducedSpeed = -48;
constexpr int32_t kSignalFullSpread = 128;     // at right angles to the flight
constexpr int32_t kSignalReducedSpread = 144;

constexpr int32_t kShotLayer = 1;

// The player record's number says which candidate slot it fills.
void CollectAimCandidate(GuestContext& c, uint32_t status) {
  const gp<AimCandidateWords> found = AimCandidates(c);
  found->count = AddWrap(found->count.get(), 1);
  const int8_t player = PlayerBlock(status)->number;
  // Only players 0 and 1 have a slot.
  if (player != 0 && player != 1) return;
  found->players[player] = status;
}

// The direction from (x, y) toward a live player, the one the seed's bit
// picks where both are live.
uint32_t AimAtRandomPlayer(GuestContext& c, gp<LiveBullet> b, int32_t x, int32_t y) {
  const gp<AimCandidateWords> found = AimCandidates(c);
  found->players[0] = 0;
  found->players[1] = 0;
  found->count = 0;

  const uint32_t pick = (AdvanceRandomSeed(c) >> 16) & 1;
  c.Call(sym::RunCallbackSlotD, b->game_block.get(), c.Address(sym::CollectAimCandidate), b.address());
  if (found->count.get() == 0) return kNoPlayerDirection;

  uint32_t chosen = found->players[pick].get();
  if (chosen == 0) chosen = found->players[pick ^ 1].get();
  if (chosen == 0) return kNoPlayerDirection;

  const PlayerBlock player(chosen);
  int32_t px = player.x().get();
  int32_t py = player.y().get();
  if (Build().target_position == TargetPositionVersion::kSubEntry) {
    // The sub-entry number is the player code's word: a number past the
    // player's sub-entries names no position to aim at.
    const uint32_t entry = player->current_sub_entry.get();
    if (entry >= kSubEntries) return kNoPlayerDirection;
    px = player.sub_entry_x(entry).get();
    py = player.sub_entry_y(entry).get();
  }
  return c.Call<uint32_t>(sym::AngleStep, px, py, x, y);
}

// Kind words: +68 countdown, +72 reload, +76 fans left.
uint32_t AimedFanShooterUpdate(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);

  const gp<BulletKindWords> w = KindWordsOf(b);
  if (w->word_76.get() != 0 && CountdownFallsBelowZero(w->word_68, w->word_72.get())) {
    const int32_t x = b->x.get();
    const int32_t y = b->y.get();
    const uint32_t direction = AimAtRandomPlayer(c, b, x, y);
    if (!Build().aimed_fan_by_mode || FullEnemyFire(c)) {
      c.Call(sym::FireEnemyBullet, b->owner.get(), kFanKind, x, y, static_cast<uint32_t>(kFanSpeed), direction,
             kFanCount, kFanSpacing, static_cast<uint32_t>(kFanLayer));
    }
    w->word_76 = SubWrap(w->word_76.get(), 1);
  }

  AnimateMasked(b);
  c.Call(sym::DrawPoolEntrySprite, b.address());
  return 1;
}

// Kind words: +68 countdown, +72 reload, +76 the next bullet's speed. The
// template's first word (+52) picks the side: 0 or above fires to the left
// of the flight, below 0 to the right. Where the kinds fire in full (every
// library but the base one) each shot goes out as with the player-state
// byte set, straight from the pool with the no-fire word its only check.
uint32_t SideStreamShooterUpdate(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);

  const gp<BulletKindWords> w = KindWordsOf(b);
  if (CountdownFallsBelowZero(w->word_68, w->word_72.get())) {
    const uint32_t direction = Beside(b, b->speed_step.get() >= 0 ? -kStreamSide : kStreamSide);
    const bool full = KindFiresInFull(GameBlock::Current(c));
    if (full || ReducedFireAllows(c)) {
      // Reduced fire sends the bullet a little slower.
      const int32_t speed = full ? w->word_76.get() : SubWrap(w->word_76.get(), kStreamReducedSlowdown);
      FireKindShot(c, b, kStreamKind, speed, direction, kShotLayer);
    }
    w->word_76 = AddWrap(w->word_76.get(), 1);
  }

  AnimateMasked(b);
  // The bullet without its flip code (through the pool's drawer, which adds
  // the overlay of a marked bullet where the pool highlights them), and its
  // glow on top.
  kind_steps::DrawPoolEntrySpriteNoFlags(c, b);
  FlagSprite(c, DrawSprite(c, kStreamGlowSprite, b->x.get(), b->y.get(), kStreamGlowLayer),
             kAdditivePattern | kStreamGlowLevel << kFadeShift);
  return 1;
}

// Kind words: +68 countdown, +72 reload. The two bullets of a pair start
// still and differ only in their first template word (0 and 1), which their
// kind reads.
uint32_t PairDropShooterUpdate(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);

  const gp<BulletKindWords> w = KindWordsOf(b);
  if (CountdownFallsBelowZero(w->word_68, w->word_72.get())) {
    // The template is zeroed first: the bullets get none of the words the
    // shooter doesn't set from stale stack contents.
    StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
    t->speed_step = 0;
    t->step_counter = 0;
    c.Call(sym::FireEnemyBulletBasic, b->owner.get(), kDropKind, b->x.get(), b->y.get(), 0u,
           uint32_t{b->angle.get()}, t.address());
    t->speed_step = 1;
    c.Call(sym::FireEnemyBulletBasic, b->owner.get(), kDropKind, b->x.get(), b->y.get(), 0u,
           uint32_t{b->angle.get()}, t.address());
  }

  AnimateCapped(b, 4);
  DrawWithSpeedTrail(c, b);
  return 1;
}

// The common build's pair drop: the same pairs straight from the pool,
// held back only by the no-fire word (the countdown reloads all the same),
// the entry drawn by the library's drawer with the library's afterimages.
uint32_t TrailShooterStep(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);

  const gp<BulletKindWords> w = KindWordsOf(b);
  if (CountdownFallsBelowZero(w->word_68, w->word_72.get()) && Word(c, sym::NoFireWord).get() == 0) {
    StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
    t->owner = b->owner.get();
    for (const int32_t second : {0, 1}) {
      t->speed_step = second;
      const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, kDropKind, b->x.get(), b->y.get(), 0u,
                                              uint32_t{b->angle.get()});
      c.Call(sym::CopyBulletTemplate, entry, t.address());
    }
  }

  AnimateCapped(b, 4);
  DrawWithAfterimages(c, b);
  return 1;
}

// A pair on every frame of the burst signal, set by the task routines'
// drivers; reduced fire (by the bullet's own game block, in the one library
// whose kinds read it) spreads it wider and a little faster.
uint32_t SignalPairShooterUpdate(GuestContext& c, gp<LiveBullet> b) {
  MoveKindBullet(b);

  if (Word(c, sym::BulletBurstSignal).get() != 0) {
    const bool full = KindFiresInFull(GameBlock(b->game_block.get()));
    const int32_t speed = full ? kSignalFullSpeed : kSignalReducedSpeed;
    const int32_t spread = full ? kSignalFullSpread : kSignalReducedSpread;
    for (const int32_t side : {spread, -spread}) {
      FireKindShot(c, b, kSignalKind, speed, Beside(b, side), kShotLayer);
    }
  }

  AnimateCapped(b, 4);
  DrawWithAfterimages(c, b);
  return 1;
}

}  // namespace shooter_bullets

XRT_GUEST_ROUTINE(sym::CollectAimCandidate, shooter_bullets::CollectAimCandidate);
XRT_GUEST_ROUTINE(sym::AimAtRandomPlayer, shooter_bullets::AimAtRandomPlayer);
XRT_GUEST_ROUTINE(sym::AimedFanShooterUpdate, shooter_bullets::AimedFanShooterUpdate);
ORVANE_ROUTINE_VERSIONS(sym::SideStreamShooterUpdate, &BuildDescriptor::shooter_updates,
                        &shooter_bullets::SideStreamShooterUpdate, &shooter_bullets::SideStreamShooterUpdate);
ORVANE_ROUTINE_VERSIONS(sym::PairDropShooterUpdate, &BuildDescriptor::shooter_updates,
                        &shooter_bullets::PairDropShooterUpdate, &shooter_bullets::TrailShooterStep);
ORVANE_ROUTINE_VERSIONS(sym::SignalPairShooterUpdate, &BuildDescriptor::shooter_updates,
                        &shooter_bullets::SignalPairShooterUpdate, &shooter_bullets::SignalPairShooterUpdate);

}  // namespace orvane::module
