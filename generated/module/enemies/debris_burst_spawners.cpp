// The debris burst spawners: a fixed burst of moving debris pieces and smoke
// puffs around a point, thrown when a target is destroyed. Every row of a
// burst table makes one piece with a jittered angle and its row's smoke; the
// random draws are taken whether or not a pool had a record, so the seed
// never depends on how full the pools are.
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// One row of a burst table in module data.
struct DebrisBurstEntry {
  be<uint32_t> piece_word;  // the piece's routine word
  be<uint32_t> piece_tag;   // its low half becomes the piece's word +100
  be<int32_t> dx, dy;       // offset from the burst point
  be<int32_t> speed;        // half the piece's speed
  be<int32_t> angle;
  be<int32_t> timer_base;   // the credited burst's piece timer, halved
  be<uint32_t> smoke_kind;
  be<int32_t> smoke_count;  // half the number of puffs
  be<uint32_t> piece_extra_word;
};
XRT_CHECK_OFFSET(DebrisBurstEntry, timer_base, 24);
XRT_CHECK_OFFSET(DebrisBurstEntry, piece_extra_word, 36);
XRT_CHECK_SIZE(DebrisBurstEntry, 40);

// The one word of an effect pool record a burst sets: a random 8 .. 88 that
// the effect's kind reads. (The pool's record view shares its name with this
// folder's effect arrays, so the burst names only the word it writes.)
struct SmokePuff {
  uint8_t pool_owned_0[26];
  be<uint16_t> word_26;
};
XRT_CHECK_OFFSET(SmokePuff, word_26, 26);

constexpr uint32_t kCreditedBurstRows = 11;
constexpr uint32_t kPlainBurstRows = 8;
constexpr uint32_t kAngleJitter = 17;  // -8 .. +8
constexpr int32_t kAngleJitterBase = 8;
constexpr uint32_t kPositionJitter = 9;  // -4 .. +4 pixels
constexpr int32_t kPositionJitterBase = 4;
constexpr int32_t kPieceAlpha = 112;
constexpr uint32_t kSmokeWordSpread = 81;  // 8 .. 88
constexpr uint32_t kSmokeWordBase = 8;

uint32_t RandomHalf(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

gp<DebrisBurstEntry> BurstRow(const GuestContext& c, DataSymbol table, uint32_t i) {
  return gp<DebrisBurstEntry>(c.Address(table) + i * static_cast<uint32_t>(sizeof(DebrisBurstEntry)));
}

// The row's piece from the pool at the creation words' position.
gp<DelayedEffectRecord> SpawnPiece(GuestContext& c, const DebrisBurstEntry& row, uint32_t priority) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, row.piece_word.get(), priority));
}

// The jittered angle, always drawn; the piece's motion along it, when there
// is a piece (the speed is twice the row's, the velocity as
// SetVelocityFromAngle makes it).
void AimPiece(GuestContext& c, gp<DelayedEffectRecord> piece, const DebrisBurstEntry& row) {
  const int32_t angle = AddWrap(row.angle.get(), static_cast<int32_t>(RandomHalf(c) % kAngleJitter) - kAngleJitterBase);
  if (!piece) return;
  piece->angle1 = static_cast<uint32_t>(angle);
  const int32_t speed = MulWrap(row.speed.get(), 2);
  piece->speed1 = speed;
  piece->vy1 = MulWrap(Sine(c, static_cast<uint32_t>(angle) + 128), speed);
  piece->vx1 = MulWrap(Sine(c, static_cast<uint32_t>(angle)), speed);
}

// The row's smoke at its offset: twice its count of puffs, each with a
// random word drawn whether or not the ring had a record.
void ThrowSmoke(GuestContext& c, const DebrisBurstEntry& row, int32_t x, int32_t y, uint32_t priority) {
  const int32_t puffs = MulWrap(row.smoke_count.get(), 2);
  if (puffs <= 0) return;
  CreationWords& spawn = Creation(c);
  spawn.number = priority + 1;
  for (int32_t n = 0; n < puffs; ++n) {
    spawn.x = x;
    spawn.y = y;
    spawn.kind = row.smoke_kind.get();
    const gp<SmokePuff> puff(
        c.Call<uint32_t>(sym::SpawnPooledEffect, row.smoke_kind.get() & 0xFF, (priority + 1) & 0xFFFF));
    const uint32_t value = RandomHalf(c) % kSmokeWordSpread + kSmokeWordBase;
    if (puff) puff->word_26 = static_cast<uint16_t>(value);
  }
}

struct BurstPoint {
  int32_t x, y;
};
BurstPoint ReadPoint(uint32_t point) {
  const gp<be<int32_t>> pair(point);
  return {pair[0].get(), pair[1].get()};
}

}  // namespace

void ThrowCreditedDebris(GuestContext& c, DataSymbol table, uint32_t point, uint32_t priority, uint32_t layer,
                         const DebrisCredit& credit, int32_t delay) {
  const BurstPoint at = ReadPoint(point);
  CreationWords& spawn = Creation(c);
  for (uint32_t i = 0; i < kCreditedBurstRows; ++i) {
    const DebrisBurstEntry& row = *BurstRow(c, table, i);
    const int32_t x = AddWrap(at.x, row.dx.get()), y = AddWrap(at.y, row.dy.get());
    spawn.x = x;
    spawn.y = y;
    spawn.number = priority;
    spawn.kind = row.piece_word.get();
    const gp<DelayedEffectRecord> piece = SpawnPiece(c, row, priority);
    AimPiece(c, piece, row);
    if (piece) piece->mirror = row.piece_extra_word.get();

    const int32_t timer_step = static_cast<int32_t>(RandomHalf(c) & 1);
    if (piece) {
      piece->anchor = static_cast<int32_t>(layer);
      piece->alpha = kPieceAlpha;
      piece->start_delay = AddWrap(MulWrap(AddWrap(row.timer_base.get(), timer_step), 2), delay);
      piece->flags = row.piece_tag.get() & 0xFFFF;
    }
    // The link is asked for also without a piece: the target routine then
    // does nothing.
    if (credit.two_words) {
      LinkKillByKillerWords(c, piece.address(), credit.words[1], credit.words[2]);
    } else {
      LinkKill(c, piece.address(), credit.words[0], credit.words[1], credit.words[2],
                       credit.words[3], credit.words[4]);
    }
    ThrowSmoke(c, row, x, y, priority);
  }
}

void SpawnDebrisBurst(GuestContext& c, uint32_t point, uint32_t priority, uint32_t layer, uint32_t credit_a,
                      uint32_t credit_b, uint32_t credit_c, uint32_t credit_d, uint32_t credit_e, int32_t delay) {
  ThrowCreditedDebris(c, sym::DebrisBurstRows, point, priority, layer,
                      {{credit_a, credit_b, credit_c, credit_d, credit_e}, false}, delay);
}

void SpawnDebrisBurstB(GuestContext& c, uint32_t point, uint32_t priority, uint32_t layer) {
  const BurstPoint at = ReadPoint(point);
  CreationWords& spawn = Creation(c);
  for (uint32_t i = 0; i < kPlainBurstRows; ++i) {
    const DebrisBurstEntry& row = *BurstRow(c, sym::DebrisBurstRowsB, i);
    spawn.number = priority;
    spawn.kind = row.piece_word.get();
    const int32_t jx = static_cast<int32_t>(RandomHalf(c) % kPositionJitter) - kPositionJitterBase;
    const int32_t jy = static_cast<int32_t>(RandomHalf(c) % kPositionJitter) - kPositionJitterBase;
    const int32_t x = AddWrap(at.x, row.dx.get()), y = AddWrap(at.y, row.dy.get());
    spawn.x = AddWrap(x, jx * kUnit);
    spawn.y = AddWrap(y, jy * kUnit);
    const gp<DelayedEffectRecord> piece = SpawnPiece(c, row, priority);
    AimPiece(c, piece, row);
    if (piece) {
      piece->alpha = kPieceAlpha;
      piece->mirror = row.piece_extra_word.get();
      piece->anchor = static_cast<int32_t>(layer);
      piece->flags = row.piece_tag.get() & 0xFFFF;
    }
    // The smoke stands at the row's offset, without the jitter.
    ThrowSmoke(c, row, x, y, priority);
  }
}

XRT_GUEST_ROUTINE(sym::SpawnDebrisBurst, SpawnDebrisBurst);
XRT_GUEST_ROUTINE(sym::SpawnDebrisBurstB, SpawnDebrisBurstB);

}  // namespace orvane::module
