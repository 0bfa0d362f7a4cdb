// The chain-hook enemy's frame: the tint of body and core, the death
// sequence once the body's hit points have run out (two blast phases with
// their flying pieces, the hook's burst and the debris that loosens its
// segments, the final burst and the removal), then the body, the screen
// bounds, the body's parts and the hook (chain_hook_body.cpp,
// chain_hook_hook.cpp).
//
// Index:
//   [tint]    the body's and the core's colour words
//   [pieces]  the pieces and chips the death throws out
//   [death]   the start, the blast phases and the final burst
//   [debris]  the hook's burst and the segment bursts
//   [update]  the frame in order

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/enemies/chain_hook_steps.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace chain_hook_update {

constexpr int32_t kPx = 0x10000;

// ---- [tint] ------------------------------------------------------------------

constexpr uint32_t kTouchBits = 0x83F;
constexpr int32_t kCoreLowHitPoints = 6656;
constexpr uint32_t kBlinkFrameBits = 0xE;
constexpr uint32_t kDyingTint = 0xFFFFFF;

// The body flashes when its count of touched frames was odd before this
// one, the core when it is odd after it: the two flash a frame apart. An
// entry word of 0 counts as an entry without boxes.
void TintChainHook(const GuestContext& c, ChainHookEnemyWork& w) {
  const uint32_t body_hits = TakeHitContactFlags(gp<HitEntry>(w.hit_entry_b));
  w.body_tint = kChainHookNormalTint;
  if ((body_hits & kTouchBits) != 0) {
    const uint32_t before = w.body_flash_count;
    w.body_flash_count = before + 1;
    if ((before & 1) != 0) w.body_tint = kHitFlashColour;
  }

  const uint32_t core_hits = TakeHitContactFlags(gp<HitEntry>(w.hit_entry_a));
  w.core_tint = kChainHookNormalTint;
  if ((core_hits & kTouchBits) == 0) {
    if (w.core_hit_points < kCoreLowHitPoints && (Word(c, sym::StageFrameCounter).get() & kBlinkFrameBits) == 0) {
      w.core_tint = kLowHealthColour;
    }
  } else {
    w.core_flash_count = w.core_flash_count + 1;
    if ((w.core_flash_count & 1) != 0) w.core_tint = kHitFlashColour;
  }

  if (w.death_state > 0) w.body_tint = kDyingTint;
}

// ---- [pieces] ----------------------------------------------------------------

// A row of the debris burst table.
struct DebrisRow {
  be<uint32_t> kind;
  be<uint32_t> value;  // its low half goes to the piece
  be<int32_t> dx, dy;
  uint8_t unused_16[20];
};
XRT_CHECK_SIZE(DebrisRow, 36);

constexpr uint32_t kBlastSpots = 16, kBlastPieces = 8, kFinalBurstRows = 45, kDebrisRows = 6;
constexpr uint32_t kSmokeKind = 6, kSlabKind = 3, kSparkKind = 11, kDebrisChipKind = 24;

void Launch(GuestContext& c, gp<DelayedEffectRecord> piece, int32_t speed, int32_t direction) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, direction);
}
int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// Hands the killer to a piece, in the library's form of the call.
void Credit(GuestContext& c, gp<ObjectRecord> object, const ChainHookEnemyWork& w, gp<DelayedEffectRecord> piece) {
  LinkKill(c, piece, object->class_word.get(), w.killer_word.get(), w.killer.get(), object->free_words[0].get(),
           object->free_words[1].get());
}

// ---- [death] -----------------------------------------------------------------

enum DeathState : int32_t { kAlive = 0, kStart = 1, kFirstPhase = 2, kSecondPhase = 3, kFinalBurst = 4, kInert = 7 };
enum DebrisStage : int32_t { kDebrisArmed = 1, kDebrisWaiting = 5, kDebrisBursting = 10, kDebrisStopped = 20 };

constexpr int32_t kDriftLeftOf = 0x780000;  // 120.0: a body at or left of it drifts right
constexpr int32_t kDenseBlasts = 33;        // from this death timer on, a blast every second frame
constexpr uint32_t kWreckEffectPattern = 4;

// The body drifts at a slant, slowing down with every blast.
void Drift(ChainHookEnemyWork& w) {
  w.anim_value = w.drift_speed.get() / 16;
  w.anim_cell = static_cast<uint32_t>(MulWrap(AddWrap(w.drift_side.get(), 16), 16));
}

void Boom(GuestContext& c, ChainHookEnemyWork& w) {
  w.boom_timer = SubWrap(w.boom_timer.get(), 1);
  if (w.boom_timer >= 0) return;
  w.boom_timer = w.boom_interval.get();
  PlayDeathCrackle(c);
}

// The bullets go: through the killer's chain request for a chain kill,
// else cancelled outright.
void RequestCancel(GuestContext& c, gp<ObjectRecord> object, const ChainHookEnemyWork& w) {
  const ChainHookDeathRequest& request = Build().chain_hook_death_request;
  if (!IsChainKill(c, w.killer_word)) {
    ApplyBulletRequest(c, request.value, Build().unit_cancel_flag);
  } else {
    RequestBulletCancel(c, request.value, w.killer.get(), w.killer_word.get(), object->free_words[1].get());
  }
}

// A blast phase of `frames` + 1 frames begins, with a blast in its first
// frame from the piece table's first row at a spot drawn among the first
// eight.
void BeginBlastPhase(GuestContext& c, ChainHookEnemyWork& w, int32_t state, int32_t frames) {
  w.death_state = state;
  w.death_timer = frames;
  w.piece_index = 0;
  w.blast_spot_index = static_cast<uint32_t>(Draw(c, 7));
  w.blast_timer = 0;
  w.blast_interval = 4;
}

void StartDeath(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  w.debris_stage = kDebrisArmed;
  RequestCancel(c, object, w);
  w.drift_side = w.anchor_x <= kDriftLeftOf ? 1 : -1;
  BeginBlastPhase(c, w, kFirstPhase, 128);
  w.drift_speed = 384;
  w.boom_timer = 4;
  w.boom_interval = 8;
  w.wreck = 1;
  c.Call(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);
}

// A blast of the first phase: two chips at the anchor and a piece of the
// table at the spot; while the phase is young the piece takes the table's
// value as well.
void FirstPhaseBlast(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w, const ChainHookBurstRow& row,
                     int32_t x, int32_t y) {
  const int32_t depth = DrawOrderOverride(object, 0);
  SetSpawnPosition(c, w.anchor_x, w.anchor_y);
  ChainHookTakeChip(c, 1, AddWrap(depth, 1));
  ChainHookTakeChip(c, 1, AddWrap(depth, 1));

  const int32_t level = AddWrap(BaseDrawOrder(object), 1);
  SetSpawnWords(c, x, y, level, row.kind);
  const gp<DelayedEffectRecord> p = ChainHookTakePiece(c, row.kind, level);
  if (p) p->alpha = 192;
  Launch(c, p, MulWrap(row.speed.get(), 4), row.direction);
  if (p) p->mirror = row.mirror.get();
  Credit(c, object, w, p);
  if (w.death_timer >= kDenseBlasts && p) p->flags = row.value.get() & 0xFFFF;
  if (p) p->anchor = w.debris_tag.get();
}

// A blast of the second phase: a piece of the table and a puff of smoke
// flung anywhere from the spot, and the row's chips.
void SecondPhaseBlast(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w, const ChainHookBurstRow& row,
                      int32_t x, int32_t y) {
  const int32_t base = BaseDrawOrder(object);
  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> p = ChainHookTakePiece(c, row.kind, AddWrap(base, 1));
  if (p) p->alpha = 192;
  int32_t speed = AddWrap(Draw(c, 16), 16);
  Launch(c, p, speed, Draw(c, 511));
  if (p) {
    p->mirror = row.mirror.get();
    p->anchor = w.debris_tag.get();
  }
  Credit(c, object, w, p);

  SetSpawnWords(c, x, y, base, kSmokeKind);
  const gp<DelayedEffectRecord> smoke = ChainHookTakePiece(c, kSmokeKind, base);
  speed = AddWrap(Draw(c, 16), 16);
  Launch(c, smoke, speed, Draw(c, 511));
  if (smoke) smoke->anchor = w.debris_tag.get();

  if (row.chips <= 0) return;
  SetSpawnPosition(c, x, y);
  for (int32_t n = 0; n < row.chips; ++n) {
    Creation(c).kind = row.chip_kind.get();
    const int32_t depth = AddWrap(DrawOrderOverride(object, 0), Draw(c, 2));
    Creation(c).number = static_cast<uint32_t>(depth);
    const gp<PooledEffectRecord> chip = ChainHookTakeChip(c, row.chip_kind, depth);
    const int32_t life = Draw(c, 268);
    if (chip) chip->word_26 = static_cast<uint16_t>(life);
  }
}

void BlastPhase(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  const bool first = w.death_state == kFirstPhase;
  Drift(w);
  Boom(c, w);

  w.blast_timer = SubWrap(w.blast_timer.get(), 1);
  if (w.blast_timer < 0) {
    w.blast_timer = w.death_timer >= kDenseBlasts ? 1 : w.blast_interval.get();
    const uint32_t i = w.blast_spot_index, j = w.piece_index;
    const ChainHookPoint& spot = c.Data<ChainHookPoint>(sym::ChainHookBlastSpots)[i];
    const ChainHookBurstRow& row = c.Data<ChainHookBurstRow>(sym::ChainHookBlastPieces)[j];
    const int32_t x = AddWrap(w.anchor_x.get(), spot.x.get());
    const int32_t y = AddWrap(w.anchor_y.get(), spot.y.get());
    if (first) {
      FirstPhaseBlast(c, object, w, row, x, y);
    } else {
      SecondPhaseBlast(c, object, w, row, x, y);
    }
    w.blast_spot_index = i + 1 == kBlastSpots ? 0 : i + 1;
    w.piece_index = j + 1 == kBlastPieces ? 0 : j + 1;
    w.drift_speed = SubWrap(w.drift_speed.get(), first ? 2 : 8);
  }

  w.death_timer = SubWrap(w.death_timer.get(), 1);
  if (w.death_timer >= 0) return;
  if (first) {
    BeginBlastPhase(c, w, kSecondPhase, 16);
    w.debris_stage = kDebrisStopped;
  } else {
    w.death_timer = 0;
    w.death_state = kFinalBurst;
  }
}

// One of the two slabs of the final burst, thrown left and right.
void ThrowSlab(GuestContext& c, gp<ObjectRecord> object, const ChainHookEnemyWork& w, int32_t side) {
  const int32_t depth = DrawOrderOverride(object, 0);
  SetSpawnPosition(c, AddWrap(w.anchor_x.get(), side * 0x200000), AddWrap(w.anchor_y.get(), 0x180000));
  const gp<DelayedEffectRecord> p = ChainHookTakePiece(c, kSlabKind, depth);
  Launch(c, p, 10, AddWrap(Draw(c, 15), side * 24));
  if (p) {
    p->alpha = 192;
    p->flags = 10;
    if (side < 0) {
      p->mirror = 1;
    } else {
      p->start_delay = 6;
    }
  }
  Credit(c, object, w, p);
}

// Row i of the final burst table: its piece (every fourth credited), a
// spark from the anchor on every third row, and the row's chips.
void ThrowFinalRow(GuestContext& c, gp<ObjectRecord> object, const ChainHookEnemyWork& w, uint32_t i) {
  const ChainHookBurstRow& row = c.Data<ChainHookBurstRow>(sym::ChainHookFinalBurst)[i];
  const int32_t depth = DrawOrderOverride(object, 0);
  const int32_t x = AddWrap(w.anchor_x.get(), row.dx.get());
  const int32_t y = AddWrap(w.anchor_y.get(), row.dy.get());
  SetSpawnWords(c, x, y, depth, row.kind);
  const gp<DelayedEffectRecord> p = ChainHookTakePiece(c, row.kind, depth);
  if (p) p->flags = row.value.get() & 0xFFFF;
  const int32_t t = MulWrap(3, row.speed.get()) / 2;
  Launch(c, p, AddWrap(t, 80) / 4, AddWrap(row.direction.get(), 480));
  if (p) {
    p->start_delay = row.start_delay.get();
    p->alpha = 112;
    p->mirror = row.mirror.get();
  }
  if ((i & 3) == 0) Credit(c, object, w, p);

  if (i % 3 == 0) {
    const int32_t spark_depth = AddWrap(DrawOrderOverride(object, 0), 1);
    SetSpawnWords(c, w.anchor_x, w.anchor_y, spark_depth, kSparkKind);
    const gp<DelayedEffectRecord> spark = ChainHookTakePiece(c, kSparkKind, spark_depth);
    if (spark) spark->flags = 4;
    Launch(c, spark, 48, Draw(c, 511));
    if (spark) {
      spark->start_delay = 0;
      spark->alpha = 160;
    }
  }

  if (row.chips <= 0) return;
  const int32_t chip_depth = AddWrap(DrawOrderOverride(object, 0), 1);
  Creation(c).number = static_cast<uint32_t>(chip_depth);
  for (int32_t n = 0; n < row.chips; ++n) {
    SetSpawnPosition(c, x, y);
    Creation(c).kind = row.chip_kind.get();
    const gp<PooledEffectRecord> chip = ChainHookTakeChip(c, row.chip_kind, chip_depth);
    const uint32_t h = StepUnitSeed(c);
    if (chip) chip->word_26 = static_cast<uint16_t>(480 + (h & 63));
  }
}

// The final burst: chips, two slabs, the final burst table, the screen
// effect, two sounds and the removal.
void FinalBurst(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  Drift(w);
  for (int n = 0; n < 4; ++n) {
    SetSpawnPosition(c, w.anchor_x, w.anchor_y);
    const uint32_t kind = n < 2 ? static_cast<uint32_t>(Draw(c, 1)) : 0;
    ChainHookTakeChip(c, kind, AddWrap(DrawOrderOverride(object, 0), 1));
  }
  ThrowSlab(c, object, w, -1);
  ThrowSlab(c, object, w, 1);
  for (uint32_t i = 0; i < kFinalBurstRows; ++i) ThrowFinalRow(c, object, w, i);
  StartEffectPattern(c, kWreckEffectPattern);
  c.Call(sym::PushSoundCommandC, 5u, 96u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, 6u, 133u, 100u, 50u);
  c.Call(sym::EnlistObject, w.owner.get());
}

// The death step of the frame; true when the frame ends here (the final
// burst, or an inert unit).
bool StepDeath(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  switch (w.death_state.get()) {
    case kStart:
      StartDeath(c, object, w);
      [[fallthrough]];
    case kFirstPhase:
    case kSecondPhase:
      BlastPhase(c, object, w);
      return false;
    case kFinalBurst:
      FinalBurst(c, object, w);
      return true;
    case kInert:
      return true;
    default:
      return false;
  }
}

// ---- [debris] ----------------------------------------------------------------

constexpr int32_t kHookBurstDelay = 16, kFirstSegmentBurst = 36;
constexpr int32_t kLooseSegments = 8;

void BurstHook(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  w.hook_burst = 1;
  StackFrame frame(c.ctx, c.base, sizeof(ChainHookPoint));
  const gp<ChainHookPoint> pair = frame.Alloc<ChainHookPoint>();
  pair->x = w.hook_x.get();
  pair->y = w.hook_y.get();
  c.Call(sym::ChainHookEnemy_BurstHook, pair.address(), AddWrap(DrawOrderOverride(object, 0), 11));
}

// A burst at hook segment 8 - n (segment 0 once all are loose): three
// pieces, then three chips whose lives scatter about one drawn value.
void BurstSegment(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  w.debris_timer = AddWrap(Draw(c, 2), 6);
  const int32_t n = w.debris_count;
  ChainHookHookSegment& segment = w.hook_segment[kLooseSegments - n];
  segment.loose = 1;
  const DebrisRow& row = c.Data<DebrisRow>(sym::ChainHookDebrisBurst)[static_cast<uint32_t>(n) % kDebrisRows];
  SetSpawnPosition(c, AddWrap(segment.x.get(), row.dx.get()), AddWrap(segment.y.get(), row.dy.get()));
  const int32_t depth = AddWrap(SubWrap(DrawOrderOverride(object, 0), n), 12);

  gp<DelayedEffectRecord> p = ChainHookTakePiece(c, row.kind, depth);
  if (p) p->alpha = 192;
  int32_t speed = AddWrap(Draw(c, 16), 16);
  Launch(c, p, speed, Draw(c, 511));
  if (p) p->flags = row.value.get() & 0xFFFF;

  p = ChainHookTakePiece(c, row.kind, depth);
  if (p) p->start_delay = 2;
  speed = MulWrap(AddWrap(Draw(c, 16), 72), 2);
  Launch(c, p, speed, AddWrap(Draw(c, 32), 240));
  if (p) {
    p->flags = 10;
    p->alpha = 112;
  }

  p = ChainHookTakePiece(c, 0, depth);
  if (p) p->flags = 10;
  Launch(c, p, 20, MulWrap(Draw(c, 63), 8));
  if (p) {
    p->start_delay = 1;
    p->alpha = 64;
  }

  const auto life = static_cast<int32_t>(StepUnitSeed(c) % 269);
  Creation(c).kind = kDebrisChipKind;
  constexpr uint32_t kChipKinds[] = {0, kDebrisChipKind, kDebrisChipKind};
  for (uint32_t k = 0; k < std::size(kChipKinds); ++k) {
    if (k == 2) Creation(c).number = static_cast<uint32_t>(depth);
    const gp<PooledEffectRecord> chip = ChainHookTakeChip(c, kChipKinds[k], depth);
    const auto spread = static_cast<int32_t>(StepUnitSeed(c) % 65);
    if (chip) chip->word_26 = static_cast<uint16_t>(life + spread - 32);
  }

  w.debris_count = std::min(AddWrap(n, 1), kLooseSegments);
}

void StepDebris(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w) {
  switch (w.debris_stage.get()) {
    case kDebrisArmed:
      w.debris_timer = kHookBurstDelay;
      w.debris_stage = kDebrisWaiting;
      [[fallthrough]];
    case kDebrisWaiting:
      w.debris_timer = SubWrap(w.debris_timer.get(), 1);
      if (w.debris_timer >= 0) return;
      BurstHook(c, object, w);
      w.debris_stage = kDebrisBursting;
      w.debris_timer = kFirstSegmentBurst;
      w.debris_count = 0;
      return;
    case kDebrisBursting:
      w.debris_timer = SubWrap(w.debris_timer.get(), 1);
      if (w.debris_timer >= 0) return;
      BurstSegment(c, object, w);
      return;
    default:
      return;
  }
}

// ---- [update] ----------------------------------------------------------------

void ChainHookUpdate(GuestContext& c, gp<ObjectRecord> object) {
  ChainHookEnemyWork& w = *ChainHookWorkOf(object);
  TintChainHook(c, w);
  if (StepDeath(c, object, w)) return;
  StepDebris(c, object, w);

  const int32_t scroll = ChainHookFieldScroll(c, w);
  MoveChainHookBody(c, w, scroll);
  if (ChainHookLeavesScreen(c, object, w)) return;
  PlaceChainHookParts(c, object, w);
  StepChainHook(c, object, w, scroll);
}

}  // namespace chain_hook_update

XRT_GUEST_ROUTINE(sym::ChainHookEnemy_Update, chain_hook_update::ChainHookUpdate);

}  // namespace orvane::module
