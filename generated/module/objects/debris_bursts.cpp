// The debris burst tasks: for a number of steps they throw spawn-ring
// records out of one of the owner's animated pieces, with a random spread,
// particles and, where the owner's request pair says so, aimed at the
// player who hit it. The sway bursts also swing the owner's sway value
// along the sine curve while their pieces burst.
#include "generated/module/build/build_descriptor.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sound/sound_ring.h"

namespace orvane::module {

// One particle of kind 0 and two of kind 24, each turned from the heading
// by up to 32 units; the draw is made whether or not the ring had a
// particle.
void ThrowTurnedParticles(GuestContext& c, int32_t x, int32_t y, int32_t layer, int32_t heading) {
  CreationWords& spawn = Creation(c);
  spawn.kind = 24;
  for (uint32_t k = 0; k < 3; ++k) {
    if (k == 2) spawn.number = layer;
    spawn.x = x;
    spawn.y = y;
    const uint32_t particle = c.Call<uint32_t>(sym::SpawnPooledEffect, k == 0 ? 0u : 24u, layer);
    const int32_t turn = static_cast<int32_t>(DebrisDraw(c, 65));
    if (particle) gp<PooledEffectRecord>(particle)->word_26 = static_cast<uint16_t>(heading + turn - 32);
  }
}

namespace {

struct DebrisTaskBlock {
  be<int32_t> phase;
  be<uint32_t> record;  // the bursting piece's animation record
  be<int32_t> layer;
  be<uint32_t> link;
  be<int32_t> countdown;
  be<int32_t> interval;
  be<int32_t> step;
  be<int32_t> side;  // +1 right, -1 left
  uint8_t unused_32[24];
  be<uint32_t> pair;  // the request pair that aims the debris
};
XRT_CHECK_OFFSET(DebrisTaskBlock, step, 24);
XRT_CHECK_OFFSET(DebrisTaskBlock, pair, 56);
XRT_CHECK_SIZE(DebrisTaskBlock, 60);

constexpr int32_t kDebrisStepInterval = 2;
constexpr uint32_t kAimedMode = 1;

struct DebrisStep {
  const PoolTask& t;
  gp<DebrisTaskBlock> block;
  const DebrisEntry& e;
  int32_t x, y;  // where this step's debris starts
};

void SetVelocity(GuestContext& c, gp<DebrisRecord> r, int32_t speed, int32_t angle) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, r, speed, angle);
}

int32_t DrawInt(GuestContext& c, uint32_t n) { return static_cast<int32_t>(RandomInt(c, n)); }

// Aims a record at the attacker of the step's request pair when the pair
// asks for it; the module whose target routine takes three words gets its
// own form of the call.
void Aim(const DebrisStep& s, gp<DebrisRecord> r) {
  const RequestPair& pair = s.t.work()->pairs[s.block->pair.get()];
  if (pair.mode.get() != kAimedMode) return;
  GuestContext& c = s.t.c;
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    LinkKillByKillerWords(c, r, pair.value.get(), pair.attacker.get());
    return;
  }
  LinkKill(c, r, s.t.owner->class_word.get(), pair.value.get(), pair.attacker.get(),
                   pair.word.get(), pair.power.get());
}

void StepA(const DebrisStep& s) {
  GuestContext& c = s.t.c;
  const int32_t layer = s.block->layer.get() + 1;
  const uint32_t link = s.block->link.get();
  const gp<DebrisRecord> first = SpawnDebrisAt<DebrisRecord>(c, s.e.kind.get(), layer, s.x, s.y);
  if (first) first->value = s.e.value.get() & 0xFFFF;
  const int32_t a = DrawInt(c, 63) * 8;
  if (first) {
    first->alpha = 112;
    first->link = link;
  }
  SetVelocity(c, first, DrawInt(c, 16) + 8, a);
  const gp<DebrisRecord> second = SpawnDebrisAt<DebrisRecord>(c, s.e.kind.get(), layer, s.x, s.y);
  if (second) {
    second->look = 2;
    second->value = s.e.value.get() & 0xFFFF;
  }
  const int32_t speed = DrawInt(c, 16) + 8;
  SetVelocity(c, second, speed, a - 16 + DrawInt(c, 32));
  if (second) {
    second->alpha = 96;
    second->link = link;
  }
  CreationWords& spawn = Creation(c);
  spawn.kind = 0;
  spawn.number = layer;
  for (uint32_t k = 0; k < 3; ++k) {
    spawn.x = s.x;
    spawn.y = s.y;
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, layer);
  }
}

void StepB(const DebrisStep& s) {
  GuestContext& c = s.t.c;
  const int32_t layer = s.block->layer.get() + 1;
  const gp<DebrisRecord> first = SpawnDebrisAt<DebrisRecord>(c, s.e.kind.get(), s.block->layer.get(), s.x, s.y);
  const int32_t a = 240 + DrawInt(c, 32);
  const int32_t speed = 72 + DrawInt(c, 16);
  SetVelocity(c, first, speed, a);
  if (first) first->value = s.e.value.get() & 0xFFFF;
  Aim(s, first);
  const gp<DebrisRecord> second = SpawnDebrisAt<DebrisRecord>(c, s.e.kind.get(), layer, s.x, s.y);
  if (second) second->look = 2;
  const int32_t second_speed = (72 + DrawInt(c, 16)) * 2;
  const int32_t second_angle = a - 16 + DrawInt(c, 32);
  SetVelocity(c, second, second_speed, second_angle);
  if (second) {
    second->alpha = 112;
    second->value = 10;
  }
  Aim(s, second);
  ThrowTurnedParticles(c, s.x, s.y, layer, a);
}

void StepC(const DebrisStep& s) {
  GuestContext& c = s.t.c;
  const int32_t layer = s.block->layer.get() + 1;
  const int32_t d = s.block->side.get();
  const gp<DebrisRecord> r = SpawnDebrisAt<DebrisRecord>(c, s.e.kind.get(), layer, s.x, s.y);
  const int32_t a = DrawInt(c, 16) - 16 * d + 248;
  const int32_t speed = (DrawInt(c, 16) + 72) * 2;
  SetVelocity(c, r, speed, a);
  if (r) {
    r->word_172 = 0;
    r->word_164 = 2;
    r->word_168 = 0;
    r->value = s.e.value.get() & 0xFFFF;
    r->link = s.t.work()->layer_index.get();
  }
  Aim(s, r);
  ThrowTurnedParticles(c, s.x, s.y, layer, a);
}

// A burst task: its table, its step count, its step and set-up.
struct DebrisBurst {
  DataSymbol table;
  int32_t steps;
  void (*step)(const DebrisStep&);
  void (*set_up)(const PoolTask&, gp<DebrisTaskBlock>);
  bool mirrored;  // the x offsets follow the task's side
};

// The piece shows it is bursting.
void MarkBursting(gp<AnimRecord> piece, int32_t mode) {
  piece->burst_flag_a = 1;
  piece->burst_flag_b = 1;
  piece->mode = mode;
}

void SetUpB(const PoolTask& t, gp<DebrisTaskBlock> b) {
  MarkBursting(gp<AnimRecord>(b->record.get()), 4);
  // The first target element's body heads its hit list at +28; without a
  // body or a first node there is nothing to clear.
  const uint32_t body = t.work()->elements[0].entry.get();
  if (body == 0) return;
  const uint32_t node = *gp<be<uint32_t>>(body + 28);
  if (node == 0) return;
  *gp<be<uint32_t>>(node + 24) = 0;
}

void SetUpC(const PoolTask& t, gp<DebrisTaskBlock> b) {
  MarkBursting(gp<AnimRecord>(b->record.get()), 3);
  const gp<PhasedTargetWork> work = t.work();
  work->param_a = 48;
  work->param_b = b->side.get() * 208 + DrawInt(t.c, 16) + 251;
}

constexpr DebrisBurst kBurstA{sym::BurstTaskATable, 6, StepA, nullptr, false};
constexpr DebrisBurst kBurstB{sym::BurstTaskBTable, 12, StepB, SetUpB, false};
constexpr DebrisBurst kBurstC{sym::BurstTaskCTable, 17, StepC, SetUpC, true};

template <const DebrisBurst& B>
uint32_t DebrisBurstTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<DebrisTaskBlock> b = t.Memory<DebrisTaskBlock>();
  if (!b) return t.End();
  if (b->phase.get() == 0) {
    if constexpr (B.set_up != nullptr) B.set_up(t, b);
    b->countdown = 0;
    b->interval = kDebrisStepInterval;
    b->step = 0;
    b->phase = 1;
  }
  if (b->phase.get() != 1) return 1;
  if (!IntervalStepPastZero(b->countdown, b->interval)) return 1;
  const int32_t index = b->step.get();
  const DebrisEntry& e = c.Data<DebrisEntry>(B.table)[index];
  const gp<AnimRecord> piece(b->record.get());
  const int32_t d = B.mirrored ? b->side.get() : 1;
  const DebrisStep s{t, b, e, AddWrap(piece->x.get(), MulWrap(d, e.offset_x.get())),
                     AddWrap(piece->y.get(), e.offset_y.get())};
  B.step(s);
  b->step = index + 1;
  if (index + 1 < B.steps) return 1;
  b->step = 0;
  return t.End();
}

// A starter: the piece that bursts, its layer above the owner and what the
// steps aim by.
struct DebrisStarter {
  uint32_t piece;
  int32_t layer_offset;
  int32_t side;  // 0: the task has no side
  bool links;    // the debris takes the owner's link word from the block
  bool aims;     // the request pair comes from parameter word 0
  uint32_t sound, volume, priority;
  const CodeSymbol* worker;
};

constexpr CodeSymbol kWorkerA = sym::BurstTaskA;
constexpr CodeSymbol kWorkerB = sym::BurstTaskB;
constexpr CodeSymbol kWorkerC = sym::BurstTaskC;
constexpr DebrisStarter kStartA{kOpeningPiece, 8, 0, true, false, 94, 60, 33, &kWorkerA};
constexpr DebrisStarter kStartB{kOpeningPiece, 5, 0, true, true, 94, 60, 33, &kWorkerB};
constexpr DebrisStarter kStartCRight{kRightPiece, 9, 1, false, true, 95, 50, 35, &kWorkerC};
constexpr DebrisStarter kStartCLeft{kLeftPiece, 9, -1, false, true, 95, 50, 35, &kWorkerC};

template <const DebrisStarter& S>
uint32_t StartDebrisBurst(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
                          gp<be<uint32_t>> parameters) {
  const PoolTask t{c, owner, manager, handle};
  const gp<DebrisTaskBlock> b = t.Allocate<DebrisTaskBlock>();
  if (!b) return t.End();
  const gp<PhasedTargetWork> work = t.work();
  b->phase = 0;
  b->record = AnimAt(work, S.piece).address();
  if (S.side != 0) b->side = S.side;
  b->layer = BaseDrawOrder(owner) + S.layer_offset;
  if (S.links) b->link = work->layer_index.get();
  if (S.aims) b->pair = parameters[0].get();
  PushSoundCommandC(c, 5, S.sound, S.volume, S.priority);
  return t.SwitchTo(*S.worker);
}

// The sway bursts.

struct SwayBlock {
  be<int32_t> phase;
  be<int32_t> progress;
  be<int32_t> follow;  // frames the follow pair still follows the view
  be<int32_t> countdown;
  be<int32_t> interval;
};
XRT_CHECK_SIZE(SwayBlock, 20);

constexpr uint32_t kFollowKind = 13;

// Throws debris from both bursting pieces: a record from above each, with a
// pool record just above it.
void SpawnPass(GuestContext& c, gp<ObjectRecord> owner, bool follows) {
  const gp<PhasedTargetWork> work = PhasedTargetWorkOf(owner.address());
  CreationWords& spawn = Creation(c);
  for (uint32_t i = 0; i < 2; ++i) {
    const gp<AnimRecord> piece = AnimAt(work, kBurstPieces + i);
    const int32_t x = piece->x.get();
    const int32_t y = piece->y.get();
    const int32_t spread = static_cast<int32_t>(DebrisDraw(c, 49)) - 24;
    spawn.x = AddWrap(x, spread * kUnit);
    spawn.y = SubWrap(y, 48 * kUnit);
    const uint32_t kind = follows ? kFollowKind : Word(c, sym::SwayBurstKinds, DebrisDraw(c, 4)).get();
    const gp<DebrisRecord> r(c.Call<uint32_t>(sym::SpawnRingRecord, kind, BaseDrawOrder(owner)));
    if (r) r->link = 0;
    const uint32_t angle = 128 + DebrisDraw(c, 257);
    if (r) {
      r->speed = 64;
      r->angle = angle;
      r->velocity_y = MulWrap(64, Sine(c, angle + 128));
      r->velocity_x = MulWrap(64, Sine(c, angle));
    }
    const int32_t look = static_cast<int32_t>(DebrisDraw(c, 3));
    if (r) {
      r->alpha = 112;
      r->look = look;
    }
    const uint32_t mark = Word(c, sym::DebrisMarks, DebrisDraw(c, 4)).get();
    if (r) r->mark = mark;
    SpawnBurstMark(c, x, SubWrap(y, 16 * kUnit));
  }
}

// Runs a spawn pass every second frame, the first at once.
void SpawnEveryOtherFrame(GuestContext& c, gp<ObjectRecord> owner, gp<SwayBlock> b, bool follows) {
  if (IntervalStepPastZero(b->countdown, b->interval)) SpawnPass(c, owner, follows);
}

int32_t Swing(const GuestContext& c, int32_t index, uint32_t shift) {
  return static_cast<int32_t>(static_cast<uint32_t>(Sine(c, static_cast<uint32_t>(index))) << shift);
}

void SwayUpdate(GuestContext& c, gp<PhasedTargetWork> work, gp<SwayBlock> b) {
  const int32_t v = b->progress.get();
  work->sway = Swing(c, v <= 288 ? v - 256 : -192 - v, 14);
  b->progress = v + (v < 129 ? 2 : v < 289 ? 24 : 1);
}

uint32_t StartSwayBurst(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<SwayBlock> b = t.Allocate<SwayBlock>();
  if (!b) return t.End();
  b->phase = 0;
  b->countdown = 0;
  b->interval = 1;
  return t.SwitchTo(sym::SwayBurstTask);
}

uint32_t SwayBurstTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<SwayBlock> b = t.Memory<SwayBlock>();
  if (!b) return t.End();
  if (b->phase.get() == 0) {
    b->phase = 1;
    b->progress = 0;
  }
  switch (b->phase.get()) {
    case 1:
      SpawnEveryOtherFrame(c, owner, b, false);
      SwayUpdate(c, t.work(), b);
      if (b->progress.get() >= 177) {
        b->phase = 2;
        StartEffectPattern(c, 5);
      }
      break;
    case 2:
      SwayUpdate(c, t.work(), b);
      break;
    default:
      return 1;
  }
  if (b->progress.get() >= 289) return t.End();
  return 1;
}

uint32_t StartSwayFollowBurst(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<SwayBlock> b = t.Allocate<SwayBlock>();
  if (!b) return t.End();
  b->phase = 0;
  b->follow = 30;
  b->countdown = 0;
  b->interval = 1;
  StartEffectPattern(c, 4);
  const gp<PhasedTargetWork> work = t.work();
  for (uint32_t i = 0; i < 2; ++i) {
    const gp<AnimRecord> piece = AnimAt(work, kBurstPieces + i);
    StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
    const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
    at->x = piece->x.get();
    at->y = SubWrap(piece->y.get(), 32 * kUnit);
    for (DataSymbol table : {sym::PieceBurstTable, sym::PieceBurstTableB}) {
      BurstEmitterB(c, c.Data<DebrisEntry>(table), at, BaseDrawOrder(owner), work->layer_index);
    }
    SpawnBurstMark(c, at->x, at->y);
  }
  return t.SwitchTo(sym::SwayFollowBurstTask);
}

uint32_t SwayFollowBurstTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PoolTask t{c, owner, manager, handle};
  const gp<SwayBlock> b = t.Memory<SwayBlock>();
  if (!b) return t.End();
  const gp<PhasedTargetWork> work = t.work();
  // The second follow pair follows the view for 30 frames, then rests at 0.
  const GameBlock game(owner->game_block.get());
  work->second_follow_x = SubWrap(0, game.view_x().get());
  work->second_follow_y = SubWrap(0, game.view_y().get());
  const int32_t follow = b->follow.get() - 1;
  b->follow = follow;
  if (follow < 0) {
    work->second_follow_x = 0;
    work->second_follow_y = 0;
  }
  SpawnEveryOtherFrame(c, owner, b, true);
  if (b->phase.get() == 0) {
    b->phase = 1;
    b->progress = 0;
  }
  if (b->phase.get() != 1) return 1;
  const int32_t v = b->progress.get();
  work->sway = v <= 256 ? Swing(c, v - 256, 14) : v <= 272 ? Swing(c, v - 256, 13) : Swing(c, -224 - v, 13);
  const int32_t next = v + (v < 129 ? 24 : v <= 272 ? 2 : 1);
  b->progress = next;
  if (next > 288) return t.End();
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::BurstTaskA, DebrisBurstTask<kBurstA>);
XRT_GUEST_ROUTINE(sym::BurstTaskB, DebrisBurstTask<kBurstB>);
XRT_GUEST_ROUTINE(sym::BurstTaskC, DebrisBurstTask<kBurstC>);
XRT_GUEST_ROUTINE(sym::StartBurstA, StartDebrisBurst<kStartA>);
XRT_GUEST_ROUTINE(sym::StartBurstB, StartDebrisBurst<kStartB>);
XRT_GUEST_ROUTINE(sym::StartBurstCRight, StartDebrisBurst<kStartCRight>);
XRT_GUEST_ROUTINE(sym::StartBurstCLeft, StartDebrisBurst<kStartCLeft>);
XRT_GUEST_ROUTINE(sym::StartSwayBurst, StartSwayBurst);
XRT_GUEST_ROUTINE(sym::SwayBurstTask, SwayBurstTask);
XRT_GUEST_ROUTINE(sym::StartSwayFollowBurst, StartSwayFollowBurst);
XRT_GUEST_ROUTINE(sym::SwayFollowBurstTask, SwayFollowBurstTask);

}  // namespace orvane::module
