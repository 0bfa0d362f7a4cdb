// The task routines of the composite enemy with the tinted picture B: the
// creator of its picture task and the fade that takes the picture away and
// brings it back, the emitter pair the enemy carries, and the tasks that
// animate, burst and collapse its main part.
//
// Sections: [picture and fade] [emitter pair] [frame runs] [part bursts]
// [collapse]
#include <cstddef>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/tinted_unit_b.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace tinted_unit_b_tasks {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

gp<TintedUnitBWork> WorkOf(const TaskRun& run) { return TintedUnitBOf(run.owner()); }

// Task blocks keep the main part as a 32-bit guest address, so a worker can find the part again on
// later frames without going through the owner.
uint32_t MainPartAddress(gp<TintedUnitBWork> w) { return w.address() + offsetof(TintedUnitBWork, main_part); }

// ---------------------------------------------------------------------------
// [picture and fade]

constexpr uint32_t kPictureColour = 0x00FFFFFF;
// Both the picture's fade level and the body level of the collapse start from this value.
constexpr int32_t kFullLevel = 255;

// Starts the picture's draw task and then turns this same task into the fade worker. A new picture
// therefore begins to fade from 255 straight away, with no call to UnitFadeStarterB.
uint32_t TintedUnitCreatorB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  const gp<TintedUnitBWork> w = WorkOf(run);
  // Both words are filled before the draw task is given their addresses, so it cannot read values
  // left over from earlier use of the block.
  w->fade_colour = kPictureColour;
  w->fade_level = kFullLevel;

  // The picture reads its colour and level through the first two words of
  // its block. A full priority list gives handle 0; it is kept all the same,
  // and the suspend and resume then find nothing.
  Word(c, sym::TypeTaskHandleB) =
      StartTintedDrawTask(c, manager, sym::TintedPictureRoutineB, w.address() + offsetof(TintedUnitBWork, fade_colour),
                          w.address() + offsetof(TintedUnitBWork, fade_level));
  return run.SwitchTo(sym::UnitFadeWorkerB);
}

// The level is lowered in place in the word the draw task was pointed at, so the picture follows
// the fade without being told. With the same helper and the same start as the fade of unit A, 255
// reaches 0 on the 32nd frame, after which the draw task is suspended.
uint32_t UnitFadeWorkerB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return FadeOutFrame(run, WorkOf(run)->fade_level, sym::SuspendUnitPriorityTaskB);
}

uint32_t UnitFadeStarterB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  // The last fade left the level at 0, so it is raised before the draw task resumes. In the other
  // order the picture could come back with nothing to show.
  WorkOf(run)->fade_level = kFullLevel;
  c.Call(sym::ResumeUnitPriorityTaskB, manager);
  return run.SwitchTo(sym::UnitFadeWorkerB);
}

// ---------------------------------------------------------------------------
// [emitter pair]

// The pair follows the origin and turns with the heading: A 16 below on the
// owner's depth, B 32 above one layer nearer.
void StartEmitterSlotsAB(GuestContext& c, gp<ObjectRecord> owner) {
  const gp<TintedUnitBWork> w = TintedUnitBOf(owner.address());
  // Origin and heading are handed over as addresses rather than values, which is what lets the
  // pair move with the enemy after this call.
  AttachCompanionPair(c, owner, w->emitter_slots, w.address() + offsetof(TintedUnitBWork, origin_x),
                      w.address() + offsetof(TintedUnitBWork, origin_angle), BaseDrawOrder(owner));
}

void StopEmitterSlotsAB(GuestContext& c, gp<ObjectRecord> owner) {
  // The count covers the pair that StartEmitterSlotsAB put in these slots; the two routines have
  // to agree on it.
  StopSlotEmitters(c, owner, TintedUnitBOf(owner.address())->emitter_slots, 2);
}

// ---------------------------------------------------------------------------
// [frame runs]

struct FrameRunBlock {
  be<uint32_t> unused_0;
  be<uint32_t> part;  // the main part
  be<int32_t> countdown;
  be<int32_t> period;
  // Pads the block to its fixed size: four words take 16 bytes, and these 8 make 24.
  uint8_t unused_16[8];
};
XRT_CHECK_SIZE(FrameRunBlock, 24);

// A run owns the part while the part is in its state: it steps the frame
// every `period` frames and, after `frames` steps, hands the part to `next`.
struct FrameRun {
  // `state` is both the claim on the part and the test that the claim still stands. `frames`
  // counts animation steps, not game frames, so a full run lasts period times frames: 3 x 8 = 24
  // game frames for A.
  int32_t state, period, frames, next;
};
// The four states differ, so starting one run over another is enough to end the earlier one. The
// `next` values 7, 0 and 2 belong to no run in this group, so a finished run does not lead
// straight into another.
constexpr FrameRun kFrameRunA{6, 3, 8, 7};
constexpr FrameRun kFrameRunC{4, 2, 16, 0};
constexpr FrameRun kFrameRunD{3, 3, 4, 0};
constexpr FrameRun kFrameRunE{1, 2, 8, 2};

// Claims the part for the run and sets up the worker's block. The part's state is compared before
// it is overwritten, since afterwards a restart could not be told from a fresh start.
uint32_t StartFrameRun(const TaskRun& run, const FrameRun& r, CodeSymbol worker) {
  return StartWorker<FrameRunBlock>(run, worker, [&](gp<FrameRunBlock> b) {
    const gp<TintedUnitBWork> w = WorkOf(run);
    b->part = MainPartAddress(w);
    // Restarted in its own state, the run keeps the frame it has reached.
    if (w->main_part.anim_state != r.state) w->main_part.anim_frame = 0;
    // This write also dismisses a different run that held the part: its worker finds a foreign
    // state at its next step and ends without touching the frame.
    w->main_part.anim_state = r.state;
    // Starting from a full period keeps the current frame on show for a whole interval before the
    // first step.
    b->countdown = r.period;
    b->period = r.period;
  });
}

// One game frame of a run. Returning 1 keeps the task alive; run.End() finishes it.
uint32_t StepFrameRun(const TaskRun& run, const FrameRun& r) {
  return RunWorker<FrameRunBlock>(run, [&](gp<FrameRunBlock> b) {
    const gp<UnitPartRecord> part(b->part.get());
    // Another run or routine has taken the part over.
    if (part->anim_state != r.state) return run.End();
    if (!IntervalStep(b->countdown, b->period)) return 1u;
    part->anim_frame = AddWrap(part->anim_frame, 1);
    // Frames 0 to frames - 1 are shown. In run D the step from 3 gives 4, which is not below 4, so
    // the frame returns to 0 and the part passes to state 0 in the same call.
    if (part->anim_frame < r.frames) return 1u;
    part->anim_frame = 0;
    part->anim_state = r.next;
    return run.End();
  });
}

// A starter and its worker must use the same FrameRun. The starter writes that rule's state into
// the part, and a worker holding another rule would end on its first step.
uint32_t MainPartFrameStarterA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartFrameRun(TaskRun(c, owner, manager, handle), kFrameRunA, sym::MainPartFrameRunA);
}
uint32_t MainPartFrameRunA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StepFrameRun(TaskRun(c, owner, manager, handle), kFrameRunA);
}
uint32_t MainPartFrameStarterC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartFrameRun(TaskRun(c, owner, manager, handle), kFrameRunC, sym::MainPartFrameRunC);
}
uint32_t MainPartFrameRunC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StepFrameRun(TaskRun(c, owner, manager, handle), kFrameRunC);
}
uint32_t MainPartFrameStarterD(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartFrameRun(TaskRun(c, owner, manager, handle), kFrameRunD, sym::MainPartFrameRunD);
}
uint32_t MainPartFrameRunD(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StepFrameRun(TaskRun(c, owner, manager, handle), kFrameRunD);
}
uint32_t MainPartFrameStarterE(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartFrameRun(TaskRun(c, owner, manager, handle), kFrameRunE, sym::MainPartFrameRunE);
}
uint32_t MainPartFrameRunE(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StepFrameRun(TaskRun(c, owner, manager, handle), kFrameRunE);
}

// ---------------------------------------------------------------------------
// [part bursts]

struct BurstBlock {
  be<int32_t> phase;  // 0 before the first frame, 1 running
  be<uint32_t> part;  // the main part
  be<int32_t> depth;
  be<uint32_t> copy_word;
  be<int32_t> countdown;
  be<int32_t> period;
  be<int32_t> burst_index;
  be<int32_t> side;  // -1, 0 or +1
  // Holds link_index at offset 56: `side` ends at byte 32 and these 24 bytes follow it.
  uint8_t unused_32[24];
  be<uint32_t> link_index;
  be<int32_t> extra_x, extra_y;  // 16.16
};
XRT_CHECK_OFFSET(BurstBlock, side, 28);
XRT_CHECK_OFFSET(BurstBlock, link_index, 56);
XRT_CHECK_SIZE(BurstBlock, 68);

// The values index kBurstRules, so the order here and the order of the rows there must change
// together.
enum class Burst : uint8_t { kX, kY, kZ };

struct BurstRule {
  DataSymbol table;
  // The number of table entries a burst uses, one per phase. The table must hold at least this
  // many, because the entry address is computed without a check against its end.
  int32_t phases;
};
constexpr BurstRule kBurstRules[] = {
    {sym::BurstTableX, 6},
    {sym::BurstTableY, 12},
    {sym::BurstTableZ, 14},
};
const BurstRule& RuleOf(Burst kind) { return kBurstRules[static_cast<int>(kind)]; }

constexpr int32_t kBurstPeriod = 2;
// In 16.16, as the positions are: 24 x 0x10000 = 0x180000.
constexpr int32_t kZShift = 0x180000;  // 24 pixels to the burst's side
constexpr int32_t kPushFrames = 48;
constexpr uint32_t kLinked = 1;

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

void SetVelocity(GuestContext& c, gp<DelayedEffectRecord> r, int32_t speed, int32_t heading) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, r, speed, heading);
}

// Links a debris record to the target that the owner's link record names,
// when that record is enabled for linking.
void LinkDebris(const TaskRun& run, gp<TintedUnitBWork> w, uint32_t index, gp<DelayedEffectRecord> r) {
  const ParentLinkRecord& link = TintedUnitBLink(w, index)->link;
  // Debris stays unlinked unless the record holds exactly 1; other nonzero values do not count as
  // enabled.
  if (link.enabled != kLinked) return;
  LinkKill(run.c(), r, gp<ObjectRecord>(w->owner.get())->class_word.get(),
                         link.link_value.get(), link.link_a.get(), link.link_b.get(), link.link_c.get());
}

// Prepares the block for StepBurst. `params` is the guest address of the caller's words, of which
// Y and Z read the first and X reads none. `side` matters only to Z, where +1 and -1 mirror the
// burst.
uint32_t StartBurst(const TaskRun& run, Burst kind, uint32_t params, int32_t side, CodeSymbol worker) {
  return StartWorker<BurstBlock>(run, worker, [&](gp<BurstBlock> b) {
    const gp<TintedUnitBWork> w = WorkOf(run);
    b->phase = 0;
    b->part = MainPartAddress(w);
    // The depth is taken once, so later phases keep the layer the owner had when the burst began.
    b->depth = AddWrap(BaseDrawOrder(gp<ObjectRecord>(run.owner())), kind == Burst::kX ? 2 : 6);
    if (kind != Burst::kZ) b->copy_word = w->burst_copy_word.get();
    if (kind != Burst::kX) {
      b->side = side;
      b->link_index = gp<be<uint32_t>>(params)[0].get();
      // Copied now because the burst workers ignore their own parameter word; the block is their
      // only source for it.
      b->extra_x = 0;
      b->extra_y = 0;
    }
    // The sound is sent from the starter, so it is heard once per burst and not once per phase.
    if (kind == Burst::kZ) {
      run.c().Call<uint32_t>(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
    } else {
      run.c().Call<uint32_t>(sym::PushSoundCommandC, 5u, 94u, 60u, 33u);
    }
  });
}

// One burst phase: debris from the table's entry, then three sparks.
void FireBurstPhase(const TaskRun& run, Burst kind, gp<BurstBlock> b) {
  GuestContext& c = run.c();
  const gp<TintedUnitBWork> w = WorkOf(run);
  const gp<UnitPartRecord> part(b->part.get());
  // burst_index picks the entry. StepBurst raises it only after this call, so the first phase uses
  // entry 0.
  const gp<DebrisEntry> e(c.Address(RuleOf(kind).table) + sizeof(DebrisEntry) * b->burst_index);
  const int32_t depth = b->depth;
  const int32_t side = b->side;

  int32_t x, y;
  if (kind == Burst::kX) {
    x = AddWrap(part->pos_x, e->offset_x);
    y = AddWrap(part->pos_y, e->offset_y);
  } else {
    // Y and Z use a quarter of the table's offsets. For Z the 24 pixels are added before the side
    // is applied, so both sides mirror exactly: an offset_x of 0x40000 gives 1 + 24 = 25 pixels,
    // to be added for side +1 and subtracted for side -1.
    const int32_t dx = kind == Burst::kZ ? MulWrap(side, AddWrap(e->offset_x / 4, kZShift)) : e->offset_x / 4;
    x = AddWrap(AddWrap(part->pos_x, dx), b->extra_x);
    y = AddWrap(AddWrap(part->pos_y, e->offset_y / 4), b->extra_y);
  }

  const gp<DelayedEffectRecord> d1 = SpawnDebrisAt(c, e->kind, kind == Burst::kZ ? AddWrap(depth, 1) : depth, x, y);
  int32_t a = 0;
  switch (kind) {
    case Burst::kX:
      // X draws from a span of 32 and starts 16 below 256, while Y draws from 16 and starts 8
      // below it. Both spread around the same heading, X twice as widely.
      a = 240 + Draw(c, 32);
      break;
    case Burst::kY:
      a = 248 + Draw(c, 16);
      break;
    case Burst::kZ:
      // The side turns the heading by 40: the range starts at 208 for side +1 and at 288 for side
      // -1.
      a = 248 + Draw(c, 16) - 40 * side;
      break;
  }
  // The speed is drawn whether or not a record was obtained, so a failed spawn does not change how
  // many random numbers the phase uses.
  SetVelocity(c, d1, 72 + Draw(c, 16), a);
  if (d1) d1->flags = e->value & 0xFFFF;
  if (kind == Burst::kZ && d1) d1->anchor = static_cast<int32_t>(w->burst_copy_word.get());
  if (kind != Burst::kX) LinkDebris(run, w, b->link_index, d1);

  // X and Y add a second piece at the same point, one layer higher, started 2 later and with alpha
  // 112. Z has only the first piece, which is already on that higher layer.
  if (kind != Burst::kZ) {
    const gp<DelayedEffectRecord> d2 = SpawnDebrisAt(c, e->kind, AddWrap(depth, 1), x, y);
    if (d2) d2->start_delay = 2;
    // Drawn in a statement of its own, because C++ does not fix the order in which arguments are
    // evaluated. Two draws inside the call below could swap their random numbers.
    const int32_t speed = 2 * (72 + Draw(c, 16));
    // Stays close to the first piece: the random part has a span of 32 and starts 16 below that
    // piece's heading.
    SetVelocity(c, d2, speed, a + Draw(c, 32) - 16);
    if (d2) {
      d2->alpha = 112;
      d2->flags = kind == Burst::kX ? 10 : 4;
    }
  }

  ThrowTurnedParticles(c, x, y, AddWrap(depth, 1), a);
}

// One frame of a burst. The first call sets up the timing and then goes on to the interval step in
// the same frame, so setting up costs no frame.
uint32_t StepBurst(const TaskRun& run, Burst kind) {
  return RunWorker<BurstBlock>(run, [&](gp<BurstBlock> b) {
    if (b->phase == 0) {
      b->phase = 1;
      // Zero rather than a full period, so the first phase does not have to wait out an interval.
      b->countdown = 0;
      b->period = kBurstPeriod;
      b->burst_index = 0;
      if (kind == Burst::kZ) {
        const gp<TintedUnitBWork> w = WorkOf(run);
        // Only Z pushes the enemy. The count and angle go into the work record, not the task's
        // block, so they outlast this task.
        w->push_count = kPushFrames;
        // The side moves the start of the range far apart: 251 + 208 = 459 for side +1 and 251 -
        // 208 = 43 for side -1.
        w->push_angle = 251 + Draw(run.c(), 16) + 208 * b->side;
      }
    } else if (b->phase != 1) {
      return 1u;
    }
    if (!IntervalStepPastZero(b->countdown, b->period)) return 1u;

    FireBurstPhase(run, kind, b);
    b->burst_index = b->burst_index + 1;
    // For X the entries 0 to 5 are fired; after the sixth the index is 6, no longer below 6, and
    // the task ends in that same frame.
    if (b->burst_index < RuleOf(kind).phases) return 1u;
    b->burst_index = 0;
    return run.End();
  });
}

uint32_t PartBurstStarterX(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params) {
  return StartBurst(TaskRun(c, owner, manager, handle), Burst::kX, params, 0, sym::PartBurstX);
}
uint32_t PartBurstStarterY(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params) {
  return StartBurst(TaskRun(c, owner, manager, handle), Burst::kY, params, 0, sym::PartBurstY);
}
uint32_t PartBurstStarterZPlus(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params) {
  // Both Z starters share the worker PartBurstZ. The side they store in the block is the only
  // thing that tells the two bursts apart.
  return StartBurst(TaskRun(c, owner, manager, handle), Burst::kZ, params, 1, sym::PartBurstZ);
}
uint32_t PartBurstStarterZMinus(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params) {
  return StartBurst(TaskRun(c, owner, manager, handle), Burst::kZ, params, -1, sym::PartBurstZ);
}
uint32_t PartBurstX(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StepBurst(TaskRun(c, owner, manager, handle), Burst::kX);
}
uint32_t PartBurstY(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StepBurst(TaskRun(c, owner, manager, handle), Burst::kY);
}
uint32_t PartBurstZ(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StepBurst(TaskRun(c, owner, manager, handle), Burst::kZ);
}

// ---------------------------------------------------------------------------
// [collapse]

struct CollapseBlock {
  be<int32_t> phase;  // 0, 10, 30
  be<int32_t> countdown;
  uint8_t unused_8[20];
};
XRT_CHECK_SIZE(CollapseBlock, 28);

// No frame run uses this state, so setting it makes a run still active on the main part end at its
// next step instead of animating through the collapse.
constexpr int32_t kCollapseState = 5;
constexpr int32_t kBlasted = 10;
constexpr int32_t kReleasing = 30;
constexpr int32_t kFadeFrames = 32;
// The body goes from 255 to 5 in 25 frames and to 0 on the 26th, before the countdown of
// kFadeFrames is over, so it has vanished by the time the part is released.
constexpr int32_t kBodyFadeStep = 10;
constexpr uint32_t kBlastSparks = 64;
constexpr uint32_t kFragmentPairs = 8;
constexpr int32_t kTwoPixels = 0x20000;
constexpr int32_t kEightPixels = 0x80000;

// A whole-pixel offset of -16..16 from one draw.
int32_t Scatter(GuestContext& c) { return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 33) - 16; }

// Throws 64 particles and then 16 fragments around the origin. Positions go through the shared
// creation words, so they must be written before each creating call.
void Blast(GuestContext& c, gp<TintedUnitBWork> w, int32_t depth) {
  CreationWords& at = Creation(c);
  const int32_t layer = AddWrap(depth, 2);
  for (uint32_t k = 0; k < kBlastSparks; ++k) {
    // Declarators in one declaration are evaluated from left to right, so dx takes the first
    // random number and dy the second.
    const int32_t dx = Scatter(c), dy = Scatter(c);
    const uint32_t heading = (AdvanceRandomSeed(c) >> 16) & kAngleMask;
    at.x = AddWrap(SubWrap(w->origin_x, kTwoPixels), dx * kUnit);
    at.y = AddWrap(w->origin_y, dy * kUnit);
    at.value = heading;
    c.Call<uint32_t>(sym::NewParticleB, 11u, layer, heading, 8u);
  }

  // Set once for all the fragments below; only the position and variant words change from one to
  // the next.
  at.kind = 2;
  at.number = layer;
  for (uint32_t pair = 0; pair < kFragmentPairs; ++pair) {
    for (uint32_t k = 0; k < 2; ++k) {
      const int32_t dx = Scatter(c), dy = Scatter(c);
      const uint32_t variant = (AdvanceRandomSeed(c) >> 16) & 15;
      at.x = AddWrap(SubWrap(w->origin_x, kTwoPixels), dx * kUnit);
      at.y = AddWrap(SubWrap(w->origin_y, kEightPixels), dy * kUnit);
      if (k == 1) at.extra = variant;
      const gp<SpriteEffectRecord> f(c.Call<uint32_t>(sym::NewSpark, 2u, layer, variant));
      const int32_t speed = 4 + static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 33);
      const uint32_t b = (AdvanceRandomSeed(c) >> 24) & 31;
      // The test comes after the speed and angle draws. Each fragment thus advances the seed five
      // times whether or not a record was free, and the later ones do not depend on it.
      if (!f) continue;
      // With b in 0..31 the first of a pair gets 105..136 and the second 377..408. The sine used
      // for vx is positive in the first range and negative in the second, so the two fly to
      // opposite sides.
      const uint32_t heading = k == 0 ? 136 - b : (408 - b) & kAngleMask;
      f->angle = heading;
      f->speed = speed;
      // An eighth... of no use here: 128 is a quarter of the 512-step turn, so the second sine
      // acts as the cosine of the same heading.
      f->vx = MulWrap(speed, Sine(c, heading));
      f->vy = MulWrap(speed, Sine(c, heading + 128));
    }
  }
}

uint32_t PartCollapseStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<CollapseBlock>(run, sym::PartCollapseWorker, [&](gp<CollapseBlock> b) {
    const gp<TintedUnitBWork> w = WorkOf(run);
    b->phase = 0;
    // The worker subtracts before it tests, so 0 becomes -1 and the blast comes on its first
    // frame.
    b->countdown = 0;
    w->body_level = kFullLevel;
    w->main_part.anim_state = kCollapseState;
  });
}

// Runs blast, fade and release as phases 0, 10 and 30, at most one phase a frame. The countdown is
// reused by each, and a phase ends when it drops below 0, one frame later than the number stored.
uint32_t PartCollapseWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<CollapseBlock>(run, [&](gp<CollapseBlock> b) {
    const gp<TintedUnitBWork> w = WorkOf(run);
    switch (b->phase.get()) {
      case 0:
        b->countdown = SubWrap(b->countdown, 1);
        if (b->countdown >= 0) break;
        b->phase = kBlasted;
        b->countdown = kFadeFrames;
        Blast(c, w, BaseDrawOrder(gp<ObjectRecord>(owner)));
        break;
      case kBlasted:
        // The comparison stops the level at 0; a plain subtraction would take 5 to -5.
        w->body_level = w->body_level > kBodyFadeStep ? w->body_level - kBodyFadeStep : 0;
        b->countdown = SubWrap(b->countdown, 1);
        if (b->countdown >= 0) break;
        // The release phase subtracts first as well, so it finishes on the next frame.
        b->countdown = 0;
        b->phase = kReleasing;
        break;
      case kReleasing:
        b->countdown = SubWrap(b->countdown, 1);
        if (b->countdown >= 0) break;
        // Gives the main part back in state 0, the same state in which frame runs C and D leave
        // it.
        w->main_part.anim_state = 0;
        return run.End();
      default:
        break;
    }
    return 1u;
  });
}

}  // namespace tinted_unit_b_tasks

// Starters name their workers by symbol and not by C++ function, so these lines are what ties each
// symbol to its routine. A new worker needs its own entry as well as its starter's.
XRT_GUEST_ROUTINE(sym::TintedUnitCreatorB, tinted_unit_b_tasks::TintedUnitCreatorB);
XRT_GUEST_ROUTINE(sym::UnitFadeWorkerB, tinted_unit_b_tasks::UnitFadeWorkerB);
XRT_GUEST_ROUTINE(sym::UnitFadeStarterB, tinted_unit_b_tasks::UnitFadeStarterB);
XRT_GUEST_ROUTINE(sym::StartEmitterSlotsAB, tinted_unit_b_tasks::StartEmitterSlotsAB);
XRT_GUEST_ROUTINE(sym::StopEmitterSlotsAB, tinted_unit_b_tasks::StopEmitterSlotsAB);
XRT_GUEST_ROUTINE(sym::MainPartFrameStarterA, tinted_unit_b_tasks::MainPartFrameStarterA);
XRT_GUEST_ROUTINE(sym::MainPartFrameRunA, tinted_unit_b_tasks::MainPartFrameRunA);
XRT_GUEST_ROUTINE(sym::MainPartFrameStarterC, tinted_unit_b_tasks::MainPartFrameStarterC);
XRT_GUEST_ROUTINE(sym::MainPartFrameRunC, tinted_unit_b_tasks::MainPartFrameRunC);
XRT_GUEST_ROUTINE(sym::MainPartFrameStarterD, tinted_unit_b_tasks::MainPartFrameStarterD);
XRT_GUEST_ROUTINE(sym::MainPartFrameRunD, tinted_unit_b_tasks::MainPartFrameRunD);
XRT_GUEST_ROUTINE(sym::MainPartFrameStarterE, tinted_unit_b_tasks::MainPartFrameStarterE);
XRT_GUEST_ROUTINE(sym::MainPartFrameRunE, tinted_unit_b_tasks::MainPartFrameRunE);
XRT_GUEST_ROUTINE(sym::PartBurstStarterX, tinted_unit_b_tasks::PartBurstStarterX);
XRT_GUEST_ROUTINE(sym::PartBurstX, tinted_unit_b_tasks::PartBurstX);
XRT_GUEST_ROUTINE(sym::PartBurstStarterY, tinted_unit_b_tasks::PartBurstStarterY);
XRT_GUEST_ROUTINE(sym::PartBurstY, tinted_unit_b_tasks::PartBurstY);
XRT_GUEST_ROUTINE(sym::PartBurstStarterZPlus, tinted_unit_b_tasks::PartBurstStarterZPlus);
XRT_GUEST_ROUTINE(sym::PartBurstStarterZMinus, tinted_unit_b_tasks::PartBurstStarterZMinus);
XRT_GUEST_ROUTINE(sym::PartBurstZ, tinted_unit_b_tasks::PartBurstZ);
XRT_GUEST_ROUTINE(sym::PartCollapseStarter, tinted_unit_b_tasks::PartCollapseStarter);
XRT_GUEST_ROUTINE(sym::PartCollapseWorker, tinted_unit_b_tasks::PartCollapseWorker);

}  // namespace orvane::module
