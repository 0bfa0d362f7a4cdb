// The small routines of the composite enemy with the tinted picture A: the
// fade task that lowers the picture's level to 0 and then suspends the
// picture's task, the set-ups that attach and detach the emitters at fixed
// points of its parts, and the drain that drives one side piece's offset
// back to 0 while it throws sparks.
//
// Sections: [fade] [emitters] [side drain]
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/enemies/tinted_unit_a.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module::tinted_unit_a_tasks {
namespace {

// ---- [fade] -------------------------------------------------------------------

constexpr int32_t kFullFade = 255;

uint32_t UnitFadeStarterA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  TintedUnitAWorkOf(owner)->fade_level = kFullFade;
  c.Call(sym::ResumeUnitPriorityTaskA, manager);
  return TaskRun(c, owner.address(), manager, handle).SwitchTo(sym::UnitFadeWorkerA);
}

// From 255 the level reads 247, 239, ... 7 and reaches 0 on the 32nd frame.
uint32_t UnitFadeWorkerA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return FadeOutFrame(TaskRun(c, owner.address(), manager, handle), TintedUnitAWorkOf(owner)->fade_level,
                      sym::SuspendUnitPriorityTaskA);
}

// ---- [emitters] ---------------------------------------------------------------

// One emitter at a part: the slot that keeps its serial, the part it
// follows with its offset, its two depths above the owner's, and its spark
// angle (turned by the part's own angle where it follows it).
struct PartEmitter {
  uint32_t slot;
  uint32_t part;
  int32_t offset_x, offset_y;  // 16.16
  int32_t depth_a, depth_b;
  bool turns_with_part;
  int32_t base_angle;
};

constexpr int32_t kEmitterStyle = 2;

// The two emitters of a pair mirror each other: opposite x offsets and base
// angles placed symmetrically about 256.
constexpr PartEmitter kEmitterSlot8[] = {{8, 5, 0, 0x100000, 4, 8, true, 256}};
constexpr PartEmitter kEmitterSlots45[] = {{4, 13, -0x180000, 0x200000, 2, 4, false, 320},
                                           {5, 14, 0x180000, 0x200000, 2, 4, false, 192}};
constexpr PartEmitter kEmitterSlots01[] = {{0, 11, -0x100000, 0x80000, 3, 5, false, 416},
                                           {1, 12, 0x100000, 0x80000, 3, 5, false, 96}};

// A slot that holds a serial is left alone; one the owner's emitter table
// had no room for stays 0, so a later call tries again.
template <const auto& Emitters>
void StartPartEmitters(GuestContext& c, gp<ObjectRecord> owner) {
  const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
  const int32_t depth = BaseDrawOrder(owner);
  for (const PartEmitter& e : Emitters) {
    StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
    const gp<EmitterParameters> p = frame.Alloc<EmitterParameters>();
    const gp<UnitPartRecord> part = TintedUnitAPart(work, e.part);
    p->sprite_set = kEmitterStyle;
    p->follow = part.address() + offsetof(UnitPartRecord, pos_x);
    p->offset_x = e.offset_x;
    p->offset_y = e.offset_y;
    p->priority = AddWrap(depth, e.depth_a);
    p->particle_priority = AddWrap(depth, e.depth_b);
    p->angle_word = e.turns_with_part ? part.address() + offsetof(UnitPartRecord, turn_angle) : 0;
    p->base_angle = e.base_angle;
    p->effect_lane = 0;
    AddSlotEmitter(c, owner, work->emitter_slots[e.slot], p);
  }
}

template <uint32_t First, uint32_t Count>
void StopPartEmitters(GuestContext& c, gp<ObjectRecord> owner) {
  StopSlotEmitters(c, owner, TintedUnitAWorkOf(owner)->emitter_slots + First, Count);
}

// ---- [side drain] -------------------------------------------------------------

struct SideDrainBlock {
  be<int32_t> unused_0;
  be<int32_t> drain_countdown;
  be<int32_t> drain_period;
  be<int32_t> drain_step;  // n: the offset falls by n/16 of a pixel, and n grows by 3 a step
  be<int32_t> drain_side;  // -1 piece A, +1 piece B
};
XRT_CHECK_SIZE(SideDrainBlock, 20);

constexpr int32_t kDrainStepGrowth = 3;
constexpr int32_t kDrainUnit = 0x1000;  // 1/16 of a pixel
constexpr uint32_t kDrainSparkKind = 2;
constexpr uint32_t kDrainSparkOwner = 88;

struct SideDrain {
  int32_t countdown, side;
};
constexpr SideDrain kSideDrainA{0, -1};
constexpr SideDrain kSideDrainB{24, +1};

template <const SideDrain& D>
uint32_t SideOffsetDrainStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return StartWorker<SideDrainBlock>(run, sym::SideOffsetDrainWorker, [&](gp<SideDrainBlock> b) {
    b->drain_countdown = D.countdown;
    b->drain_period = 0;
    b->drain_step = 1;
    b->drain_side = D.side;
  });
}

// A spark from where the picture drew the piece, upward within 241..272 at
// 4..36. The seed advances three times whether or not the ring had a spark.
void ThrowDrainSpark(GuestContext& c, const TintedUnitAPoint& point) {
  CreationWords& spawn = Creation(c);
  spawn.x = point.x.get();
  spawn.y = point.y.get();
  spawn.number = kDrainSparkOwner;
  const uint32_t variant = (AdvanceRandomSeed(c) >> 16) & 15;
  spawn.extra = variant;
  spawn.kind = kDrainSparkKind;
  const gp<SpriteEffectRecord> spark(
      c.Call<uint32_t>(sym::SpawnSpriteEffect, kDrainSparkKind, kDrainSparkOwner, variant));
  const uint32_t s1 = AdvanceRandomSeed(c) >> 16;
  const uint32_t s2 = AdvanceRandomSeed(c) >> 16;
  const uint32_t direction = (0u - 240u - (s2 & 31)) & kAngleMask;
  const int32_t speed = static_cast<int32_t>(s1 % 33) + 4;
  if (!spark) return;
  spark->angle = direction;
  spark->speed = speed;
  spark->vx = MulWrap(speed, Sine(c, direction + 128));
  spark->vy = MulWrap(speed, Sine(c, direction));
}

// The offset falls by 4096, 16384, 28672, ... (n = 1, 4, 7, ...) a step.
uint32_t SideOffsetDrainWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<SideDrainBlock>(run, [&](gp<SideDrainBlock> b) -> uint32_t {
    const int32_t countdown = SubWrap(b->drain_countdown.get(), 1);
    b->drain_countdown = countdown;
    if (countdown > 0) return 1;

    const int32_t n = b->drain_step.get();
    b->drain_step = AddWrap(n, kDrainStepGrowth);
    b->drain_countdown = b->drain_period.get();

    const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
    const bool piece_a = b->drain_side.get() == -1;
    if ((Word(c, sym::StageTickWord).get() & 3) == 0) {
      ThrowDrainSpark(c, *TintedUnitASidePoint(work, piece_a));
    }

    be<int32_t>& offset = piece_a ? work->side_offset_a : work->side_offset_b;
    const int32_t left = SubWrap(offset.get(), MulWrap(n, kDrainUnit));
    offset = left;
    if (left > 0) return 1;
    offset = 0;
    return run.End();
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::UnitFadeStarterA, UnitFadeStarterA);
XRT_GUEST_ROUTINE(sym::UnitFadeWorkerA, UnitFadeWorkerA);
XRT_GUEST_ROUTINE(sym::StartEmitterSlot8, StartEmitterSlot8);
XRT_GUEST_ROUTINE(sym::StartEmitterSlots45, StartPartEmitters<kEmitterSlots45>);
XRT_GUEST_ROUTINE(sym::StartEmitterSlots01, StartPartEmitters<kEmitterSlots01>);
XRT_GUEST_ROUTINE(sym::StopEmitterSlot8, (StopPartEmitters<8, 1>));
XRT_GUEST_ROUTINE(sym::StopEmitterSlots4567, (StopPartEmitters<4, 4>));
XRT_GUEST_ROUTINE(sym::StopEmitterSlots23, (StopPartEmitters<2, 2>));
XRT_GUEST_ROUTINE(sym::StopEmitterSlots01, (StopPartEmitters<0, 2>));
XRT_GUEST_ROUTINE(sym::SideOffsetDrainStarterA, SideOffsetDrainStarter<kSideDrainA>);
XRT_GUEST_ROUTINE(sym::SideOffsetDrainStarterB, SideOffsetDrainStarter<kSideDrainB>);
XRT_GUEST_ROUTINE(sym::SideOffsetDrainWorker, SideOffsetDrainWorker);

}  // namespace orvane::module::tinted_unit_a_tasks

namespace orvane::module {

void StartEmitterSlot8(GuestContext& c, gp<ObjectRecord> owner) {
  tinted_unit_a_tasks::StartPartEmitters<tinted_unit_a_tasks::kEmitterSlot8>(c, owner);
}

}  // namespace orvane::module
