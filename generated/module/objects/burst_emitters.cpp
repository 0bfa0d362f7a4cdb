// The debris emitters: each throws one burst from a table of entries at a
// position, a spawn-ring record per entry with a second one at the burst's
// centre, the entry's particles and, for the heavier bursts, a spark of the
// owner's spark ring. Every random draw is made whether or not the ring had
// a record for it, so the seed never depends on how full the rings are.
// Beside them the part and piece bursts and the final burst task.
#include "generated/module/build/build_descriptor.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/stage_control.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCentreKind = 13;
constexpr int32_t kDebrisAlpha = 112;
constexpr int32_t kCentreSpeed = 64;
constexpr uint32_t kMarkValue = 11;

int32_t WholePixels(int32_t value) { return value / kUnit; }

// What sets the emitters apart.
enum class Spark : uint8_t { kNone, kHeavy, kLight };
struct EmitterStyle {
  bool narrow_spread;       // direction u x 8 +- 8 + 0..8 and one and a half times the speed
  uint32_t first_look;      // the first entry whose first record gets a look word
  bool marks;               // both records get a mark from the table of four
  bool particle_direction;  // each particle gets a direction of its own
  bool layer_by_height;     // the layer rises by the entry's height over 64 pixels
  Spark spark;
  bool layer_word_first = true;  // the creation words take the layer before the first entry
};

constexpr EmitterStyle kEmitterA{true, 2, true, true, false, Spark::kNone};
constexpr EmitterStyle kEmitterB{false, 1, true, false, false, Spark::kNone};
constexpr EmitterStyle kEmitterC{false, 0, false, false, true, Spark::kHeavy};
constexpr EmitterStyle kEmitterD{false, 0, false, false, false, Spark::kLight};
// The table shot bursts; the raised one sets the layer word only per entry.
constexpr EmitterStyle kShotTableRaised{false, 0, false, false, true, Spark::kNone, false};
constexpr EmitterStyle kShotTableFlat{false, 0, false, false, false, Spark::kNone};
constexpr uint32_t kEmitterAEntries = 5;
constexpr uint32_t kEmitterBEntries = 4;
constexpr uint32_t kEmitterCEntries = 6;

void MarkRecord(GuestContext& c, gp<DebrisRecord> r) {
  const uint32_t mark = Word(c, sym::DebrisMarks, DebrisDraw(c, 4));
  if (r) r->mark = mark;
}

// A spark of the owner's ring below an entry at p, thrown back toward the
// burst's centre.
void ThrowSpark(GuestContext& c, gp<ObjectRecord> owner, const DebrisEntry& e, Spark kind, int32_t centre_x, int32_t px,
                int32_t py, int32_t layer) {
  const bool heavy = kind == Spark::kHeavy;
  const int32_t x = AddWrap(px, (static_cast<int32_t>(DebrisDraw(c, 17)) - 8) * kUnit);
  const int32_t y = AddWrap(py, (static_cast<int32_t>(DebrisDraw(c, 17)) + (heavy ? 64 : 32)) * kUnit);
  const int32_t height = WholePixels(e.offset_y.get());
  const int32_t side = e.offset_x.get();
  const int32_t reach = WholePixels(side < 0 ? SubWrap(0, side) : side);
  const int32_t base = heavy ? height / 6 + 16 - reach / 12 : height / 4;
  int32_t angle;
  int32_t speed;
  if (centre_x > x) {
    angle = 260 + static_cast<int32_t>(DebrisDraw(c, 33));
    speed = base + static_cast<int32_t>(DebrisDraw(c, 49)) + 56;
  } else if (centre_x == x) {
    angle = 252 + static_cast<int32_t>(DebrisDraw(c, 9));
    speed = base + static_cast<int32_t>(DebrisDraw(c, 65)) + 64;
  } else {
    angle = 252 - static_cast<int32_t>(DebrisDraw(c, 33));
    speed = base + static_cast<int32_t>(DebrisDraw(c, 49)) + 56;
  }
  const uint32_t word_28 = heavy ? 13 + DebrisBit(c) : DebrisDraw(c, 15);
  c.Call(sym::SparkRingAdd, owner, x, y, layer - 1, angle, speed, word_28);
}

void Emit(GuestContext& c, gp<ObjectRecord> owner, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> at,
          int32_t layer, uint32_t link, const EmitterStyle& style) {
  CreationWords& spawn = Creation(c);
  if (style.layer_word_first) spawn.number = layer;
  const int32_t x = at->x.get();
  const int32_t y = at->y.get();
  for (int32_t i = 0; i < count; ++i) {
    const DebrisEntry& e = table[i];
    const int32_t px = AddWrap(x, e.offset_x.get());
    const int32_t py = AddWrap(y, e.offset_y.get());
    const int32_t entry_layer = style.layer_by_height ? layer + WholePixels(e.offset_y.get()) / 64 : layer;
    const gp<DebrisRecord> first = SpawnDebrisAt<DebrisRecord>(c, e.kind.get(), entry_layer, px, py);
    const int32_t u = e.direction.get();
    int32_t direction;
    int32_t speed = e.speed.get();
    if (style.narrow_spread) {
      const int32_t spread = static_cast<int32_t>(DebrisDraw(c, 9));
      direction = u <= 32 ? MulWrap(u, 8) + 8 + spread : MulWrap(u, 8) - 8 - spread;
      speed = MulWrap(speed, 3) / 2;
    } else {
      direction = static_cast<int32_t>(DebrisDraw(c, 17)) + MulWrap(AddWrap(u, 1), 8);
    }
    if (first) SetDebrisMotion(first, c, speed, static_cast<uint32_t>(direction));
    if (static_cast<uint32_t>(i) >= style.first_look) {
      const int32_t bit = static_cast<int32_t>(DebrisBit(c));
      if (first) first->look = AddWrap(e.look.get(), 2 * bit);
    }
    if (first) {
      first->link = link;
      first->alpha = kDebrisAlpha;
    }
    if (style.marks) MarkRecord(c, first);

    if (style.layer_by_height) spawn.number = entry_layer;
    spawn.kind = kCentreKind;
    const gp<DebrisRecord> centre = SpawnDebrisAt<DebrisRecord>(c, kCentreKind, entry_layer, x, y);
    if (centre) centre->link = link;
    const uint32_t centre_angle = DebrisDraw(c, 512);
    if (centre) SetDebrisMotion(centre, c, kCentreSpeed, centre_angle);
    const int32_t bit = static_cast<int32_t>(DebrisBit(c));
    if (centre) {
      centre->alpha = kDebrisAlpha;
      centre->look = AddWrap(e.look.get(), 2 + 2 * bit);
    }
    if (style.marks) MarkRecord(c, centre);

    const int32_t particles = e.particle_count.get();
    const uint32_t particle_kind = e.particle_kind.get();
    for (int32_t k = 0; k < particles; ++k) {
      spawn.x = px;
      spawn.y = py;
      spawn.kind = particle_kind;
      const uint32_t particle = c.Call<uint32_t>(sym::SpawnPooledEffect, particle_kind, entry_layer);
      if (!style.particle_direction) continue;
      const int32_t turn = static_cast<int32_t>(DebrisDraw(c, 17)) + 8 * (u >= 33 ? u + 11 : u - 9);
      if (particle) *gp<be<uint16_t>>(particle + 26) = static_cast<uint16_t>(turn);
    }
    if (style.spark != Spark::kNone) ThrowSpark(c, owner, e, style.spark, x, px, py, entry_layer);
  }
}

}  // namespace

void SetDebrisMotion(gp<DebrisRecord> r, const GuestContext& c, int32_t speed, uint32_t angle) {
  r->angle = angle;
  r->speed = speed;
  r->velocity_y = MulWrap(speed, Sine(c, angle + 128));
  r->velocity_x = MulWrap(speed, Sine(c, angle));
}

void SpawnBurstMark(GuestContext& c, int32_t x, int32_t y, uint32_t kind) {
  CreationWords& spawn = Creation(c);
  spawn.kind = kind;
  spawn.number = kMarkValue;
  spawn.x = x;
  spawn.y = y;
  if (const uint32_t mark = c.Call<uint32_t>(sym::SpawnPoolRecord, kind, kMarkValue)) {
    *gp<uint8_t>(mark + 24) = 0;
  }
}

void BurstEmitterA(GuestContext& c, gp<DebrisEntry> table, gp<BurstPosition> at, int32_t layer, uint32_t link) {
  Emit(c, gp<ObjectRecord>(0u), table, kEmitterAEntries, at, layer, link, kEmitterA);
}
void BurstEmitterB(GuestContext& c, gp<DebrisEntry> table, gp<BurstPosition> at, int32_t layer, uint32_t link) {
  Emit(c, gp<ObjectRecord>(0u), table, kEmitterBEntries, at, layer, link, kEmitterB);
}
void BurstEmitterC(GuestContext& c, gp<ObjectRecord> owner, gp<BurstPosition> at, int32_t layer, uint32_t link) {
  Emit(c, owner, c.Data<DebrisEntry>(sym::EmitterCTable), kEmitterCEntries, at, layer, link, kEmitterC);
}
void BurstEmitterD(GuestContext& c, gp<ObjectRecord> owner, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> at,
                   int32_t layer, uint32_t link) {
  Emit(c, owner, table, count, at, layer, link, kEmitterD);
}

void EmitShotTable(GuestContext& c, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> at, int32_t layer,
                   uint32_t link, bool layer_by_height) {
  Emit(c, gp<ObjectRecord>(0u), table, count, at, layer, link, layer_by_height ? kShotTableRaised : kShotTableFlat);
}

namespace {

constexpr int32_t kScreenMiddle = 120 * kUnit;
constexpr int32_t kFinalBurstY = 192 * kUnit;

// Throws a part's burst from above it, toward the screen's nearer side.
void UnitHelperC(GuestContext& c, gp<ObjectRecord> owner, uint32_t index) {
  const gp<PhasedTargetWork> work = PhasedTargetWorkOf(owner.address());
  const gp<PartRecord> part = PartAt(work, index);
  StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
  at->x = part->x.get();
  at->y = SubWrap(part->y.get(), 32 * kUnit);
  const DataSymbol table = part->x.get() > kScreenMiddle ? sym::PartBurstTableRight : sym::PartBurstTableLeft;
  BurstEmitterA(c, c.Data<DebrisEntry>(table), at, BaseDrawOrder(owner) + 5, work->layer_index);
}

// Throws a bursting piece's debris and marks the place.
void AnimPieceBurst(GuestContext& c, gp<ObjectRecord> owner, uint32_t index) {
  const gp<PhasedTargetWork> work = PhasedTargetWorkOf(owner.address());
  const gp<AnimRecord> piece = AnimAt(work, kBurstPieces + index);
  StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
  at->x = piece->x.get();
  at->y = SubWrap(piece->y.get(), 16 * kUnit);
  BurstEmitterB(c, c.Data<DebrisEntry>(sym::PieceBurstTable), at, BaseDrawOrder(owner), work->layer_index);
  SpawnBurstMark(c, at->x, at->y);
}

struct FinalBurstBlock {
  be<int32_t> phase;
  be<int32_t> countdown;
  be<int32_t> word_8;
  uint8_t unused_12[12];
};
XRT_CHECK_SIZE(FinalBurstBlock, 24);

// The phased target's entry starts this as its first entry task and waits
// for it to end: the entry holds the body's drawing task at state 0 when it
// starts the task, and the burst's second phase is the one routine that sets
// that task's state back to 1, so without it the body would never be drawn
// in the fight; the burst's level request (15 at once) also comes before the
// entry's own level 8.
uint32_t StartFinalBurst(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<FinalBurstBlock> b = t.Allocate<FinalBurstBlock>();
  if (!b) return t.End();
  b->phase = 0;
  b->countdown = 1;
  const gp<PhasedTargetWork> work = t.work();
  work->word_28 = 0;
  work->word_32 = 0;
  work->x = kScreenMiddle;
  work->y = 372 * kUnit;
  work->param_a = 64;
  work->param_b = 256;
  // The level steps up to 15, one step a frame.
  RequestLevelStep(c, owner.address(), 15, 0);
  {
    StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
    const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
    at->x = kScreenMiddle;
    at->y = kFinalBurstY;
    BurstEmitterD(c, owner, c.Data<DebrisEntry>(sym::FinalBurstOpenTable), 4, at, BaseDrawOrder(owner) + 9,
                  work->layer_index);
  }
  StartEffectPattern(c, 4);
  RequestAnimOpen(c, owner, 320, 1);
  return t.SwitchTo(sym::FinalBurstTask);
}

bool Waits(gp<FinalBurstBlock> b) {
  const int32_t left = SubWrap(b->countdown.get(), 1);
  b->countdown = left;
  return left >= 0;
}

uint32_t FinalBurstTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<FinalBurstBlock> b = t.Memory<FinalBurstBlock>();
  if (!b) return t.End();
  const gp<PhasedTargetWork> work = t.work();
  const int32_t layer = BaseDrawOrder(owner) + 7;
  switch (b->phase.get()) {
    case 0: {
      if (Waits(b)) return 1;
      b->phase = 1;
      b->word_8 = 0;
      b->countdown = 20;
      // The first scroll layer turns to face down at a slow speed, and the
      // stage flow takes its new step.
      StageControlBlock& control = *c.Data<StageControlBlock>(sym::StageControlBlock);
      StageLayer& scrolled = control.layers[0];
      scrolled.direction = 256;
      scrolled.speed = 80;
      scrolled.step_x = 0;
      scrolled.step_y = -5 * kUnit;
      scrolled.words_112[0] = 0;
      scrolled.words_112[1] = 0;
      scrolled.x = 0;
      scrolled.y = 0x0A000000;
      const GameBlock flow(control.flow.get());
      flow.scroll_y(0) = 5 * kUnit;
      flow.scroll_x(0) = layer + 1;
      StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
      const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
      at->x = kScreenMiddle;
      at->y = kFinalBurstY;
      BurstEmitterD(c, owner, c.Data<DebrisEntry>(sym::FinalBurstTable), 12, at, layer + 1, work->layer_index);
      BurstEmitterC(c, owner, at, layer, work->layer_index);
      return 1;
    }
    case 1:
      if (Waits(b)) return 1;
      c.Call(sym::SetOwnTaskStateG, work->manager.get(), 1u);
      b->phase = 10;
      b->countdown = 12;
      work->param_a = 80;
      work->param_b = 256;
      return 1;
    case 10:
      if (Waits(b)) return 1;
      StartTask20(c, gp<TaskManager>(work->manager.get()), c.Address(sym::StartAnimClose), 0);
      return t.End();
    default:
      return 1;
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::BurstEmitterA, BurstEmitterA);
XRT_GUEST_ROUTINE(sym::BurstEmitterB, BurstEmitterB);
XRT_GUEST_ROUTINE(sym::BurstEmitterC, BurstEmitterC);
XRT_GUEST_ROUTINE(sym::BurstEmitterD, BurstEmitterD);
XRT_GUEST_ROUTINE(sym::UnitHelperC, UnitHelperC);
XRT_GUEST_ROUTINE(sym::AnimPieceBurst, AnimPieceBurst);
XRT_GUEST_ROUTINE(sym::StartFinalBurst, StartFinalBurst);
XRT_GUEST_ROUTINE(sym::FinalBurstTask, FinalBurstTask);

}  // namespace orvane::module
