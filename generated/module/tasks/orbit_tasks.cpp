// The task routines of the orbiting unit: its picture and the picture's
// fade, the level that steps toward a target, the fade slots that drain or
// fill, the orbit of its piece with the window points the drawing spans,
// the window's shrink and the bounce of the piece back on its base line.
//
// Index:
//   [records]  the tasks' blocks and the shared countdowns
//   [picture]  TintedUnitCreatorD, UnitFadeWorkerD
//   [level]    SetUnitLevelTarget, LevelStepStarter, the rise and fall workers
//   [slots]    the drain starters, SlotDrainWorker, SlotFillWorker
//   [orbit]    OrbitStarter, OrbitWorker
//   [window]   WindowShrinkStarter, WindowShrinkWorker
//   [bounce]   BounceStarter, BounceWorker

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/orbiting_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------

struct OrbitLevelBlock {
  uint8_t unused_0[4];
  be<int32_t> countdown;
  be<int32_t> period_copy;
  be<int32_t> target_copy;
};
XRT_CHECK_SIZE(OrbitLevelBlock, 16);

struct OrbitSlotBlock {
  uint8_t unused_0[4];
  be<uint32_t> slot;  // the FadeSlot
  be<int32_t> countdown;
  be<int32_t> period;
};
XRT_CHECK_SIZE(OrbitSlotBlock, 16);

enum OrbitState : int32_t { kOrbitCircling = 0, kOrbitFlyingOff = 1, kOrbitLingering = 10 };

struct OrbitTaskBlock {
  be<int32_t> state;  // OrbitState
  be<int32_t> delay;
  be<int32_t> speed_up_countdown;
  be<int32_t> speed_up_period;
  be<int32_t> speed;
  uint8_t unused_20[8];
  be<int32_t> angle;  // compared unmasked
  be<int32_t> rise_step;
  be<int32_t> step_countdown;
  be<int32_t> step_period;
};
XRT_CHECK_OFFSET(OrbitTaskBlock, angle, 28);
XRT_CHECK_SIZE(OrbitTaskBlock, 44);

struct OrbitWindowBlock {
  be<int32_t> state;  // always 0
  be<int32_t> countdown;
  be<int32_t> period;
  be<int32_t> step;
};
XRT_CHECK_SIZE(OrbitWindowBlock, 16);

struct OrbitBounceBlock {
  be<int32_t> state;
  be<int32_t> phase;
  be<int32_t> unread_8, unread_12, unread_16;  // set by the starter, never read by the worker
};
XRT_CHECK_SIZE(OrbitBounceBlock, 20);

gp<OrbitingUnitWork> OrbitingUnitOf(uint32_t owner) {
  return gp<OrbitingUnitWork>(gp<ObjectRecord>(owner)->work_address);
}

// Counts down and, when the count is no longer above 0, reloads it: true
// on the frames that act.
bool OrbitCountdownDue(be<int32_t>& countdown, int32_t reload) {
  countdown = SubWrap(countdown, 1);
  if (countdown > 0) return false;
  countdown = reload;
  return true;
}

// Counts down: true once the count has dropped below 0.
bool OrbitCountdownBelowZero(be<int32_t>& countdown) {
  countdown = SubWrap(countdown, 1);
  return countdown < 0;
}

int32_t OrbitWhole(int32_t fixed) { return fixed / 0x10000; }

}  // namespace

// ---- [picture] -------------------------------------------------------------

namespace {

constexpr int32_t kUnitDPictureFullLevel = 255;
constexpr uint32_t kUnitDPictureColour = 0x00FFFFFF;

}  // namespace

uint32_t TintedUnitCreatorD(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  const gp<OrbitingUnitWork> w = OrbitingUnitOf(owner);
  w->fade_level = kUnitDPictureFullLevel;
  w->fade_colour = kUnitDPictureColour;
  // The picture is the type-1 assembly's overlay (the flash of composite
  // G5A, whose area this is): its handle goes to that overlay's word of the
  // assembly handle table. A full priority list gives handle 0, which no
  // picture task has.
  AssemblyHandleWord(c, kAssembly1OverlayHandle) =
      StartTintedDrawTask(c, manager, sym::TintedPictureRoutineD,
                          w.address() + static_cast<uint32_t>(offsetof(OrbitingUnitWork, fade_colour)),
                          w.address() + static_cast<uint32_t>(offsetof(OrbitingUnitWork, fade_level)));
  return run.SwitchTo(sym::UnitFadeWorkerD);
}

// From 255 the picture is gone on the 32nd frame; its task then stays
// suspended.
uint32_t UnitFadeWorkerD(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return FadeOutFrame(TaskRun(c, owner, manager, handle), OrbitingUnitOf(owner)->fade_level,
                      sym::SuspendUnitPriorityTaskD);
}

// ---- [level] ---------------------------------------------------------------

namespace {

constexpr int32_t kOrbitLevelRiseLimit = 31;

}  // namespace

// A new target (or any target while a period is set) starts a level task;
// a running one sees the change and ends itself on its next frame.
void SetUnitLevelTarget(GuestContext& c, gp<ObjectRecord> object, int32_t target) {
  const gp<OrbitingUnitWork> w(object->work_address);
  if (w->level_target == target && w->level_period == 0) return;
  w->level_target = target;
  w->level_period = 0;
  c.Call<uint32_t>(sym::StartTask20, w->task_manager.get(), c.Address(sym::LevelStepStarter), 0u);
}

uint32_t LevelStepStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  const gp<OrbitLevelBlock> block = run.Take<OrbitLevelBlock>();
  if (!block) return run.End();
  const gp<OrbitingUnitWork> w = OrbitingUnitOf(owner);
  block->countdown = w->level_period.get();
  block->period_copy = w->level_period.get();
  block->target_copy = w->level_target.get();
  // Equal levels take the fall worker.
  return run.SwitchTo(w->level < w->level_target ? sym::LevelRiseWorker : sym::LevelFallWorker);
}

uint32_t LevelRiseWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<OrbitLevelBlock>(run, [&](gp<OrbitLevelBlock> block) -> uint32_t {
    const gp<OrbitingUnitWork> w = OrbitingUnitOf(owner);
    if (w->level_target != block->target_copy || w->level_period != block->period_copy) return run.End();
    if (!OrbitCountdownDue(block->countdown, block->period_copy)) return 1;

    w->level = AddWrap(w->level, 1);
    if (w->level < w->level_target) {
      if (w->level < kOrbitLevelRiseLimit) return 1;
      w->level = kOrbitLevelRiseLimit;
      return run.End();
    }
    w->level = w->level_target.get();
    return run.End();
  });
}

// The fall watches the target only, not the period.
uint32_t LevelFallWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<OrbitLevelBlock>(run, [&](gp<OrbitLevelBlock> block) -> uint32_t {
    const gp<OrbitingUnitWork> w = OrbitingUnitOf(owner);
    if (w->level_target != block->target_copy) return run.End();
    if (!OrbitCountdownDue(block->countdown, block->period_copy)) return 1;

    w->level = SubWrap(w->level, 1);
    if (w->level > w->level_target) return 1;
    w->level = w->level_target.get();
    return run.End();
  });
}

// ---- [slots] ---------------------------------------------------------------

namespace {

constexpr int32_t kOrbitSlotFull = 15;

// A drain from an idle slot starts at level 0; one that takes over a
// filling slot goes on from its level.
template <uint32_t kSlot>
uint32_t OrbitSlotDrainStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<OrbitSlotBlock>(run, sym::SlotDrainWorker, [&](gp<OrbitSlotBlock> block) {
    const gp<FadeSlot> slot(OrbitingUnitOf(owner).address() +
                            static_cast<uint32_t>(offsetof(OrbitingUnitWork, fade_slots) + sizeof(FadeSlot) * kSlot));
    block->slot = slot.address();
    if (slot->state == kFadeSlotIdle) slot->level = 0;
    slot->state = kFadeSlotDraining;
    block->period = 1;
    block->countdown = 1;
  });
}

}  // namespace

uint32_t SlotDrainStarterA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t p) {
  return OrbitSlotDrainStarter<1>(c, owner, manager, handle, p);
}
uint32_t SlotDrainStarterB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t p) {
  return OrbitSlotDrainStarter<0>(c, owner, manager, handle, p);
}

uint32_t SlotDrainWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<OrbitSlotBlock>(run, [&](gp<OrbitSlotBlock> block) -> uint32_t {
    const gp<FadeSlot> slot(block->slot);
    if (slot->state != kFadeSlotDraining) return run.End();
    if (!OrbitCountdownDue(block->countdown, block->period)) return 1;

    slot->level = SubWrap(slot->level, 1);
    if (slot->level > 0) return 1;
    slot->level = 0;
    slot->state = kFadeSlotIdle;
    return run.End();
  });
}

// Whoever installs the fill sets its block's slot, countdown and period and
// the slot's state to filling first; a full slot stays filling.
uint32_t SlotFillWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<OrbitSlotBlock>(run, [&](gp<OrbitSlotBlock> block) -> uint32_t {
    const gp<FadeSlot> slot(block->slot);
    if (slot->state != kFadeSlotFilling) return run.End();
    if (!OrbitCountdownDue(block->countdown, block->period)) return 1;

    slot->level = AddWrap(slot->level, 1);
    if (slot->level < kOrbitSlotFull) return 1;
    slot->level = kOrbitSlotFull;
    return run.End();
  });
}

// ---- [orbit] ---------------------------------------------------------------

namespace {

constexpr int32_t kOrbitSpeedUpPeriod = 36;
constexpr int32_t kOrbitStartAngle = 144;
constexpr int32_t kOrbitLastAngle = 296;  // past it the piece flies off
constexpr int32_t kOrbitTurnAway = 128;
constexpr int32_t kOrbitStartX = 408 * kUnit;
constexpr int32_t kOrbitStartY = 320 * kUnit;
constexpr int32_t kOrbitY = 160 * kUnit;
// The circle: centre x 240.0 and offset 160.0, radius 128.0, as sine-table
// values (4096 = 1.0) scaled by 2048.
constexpr int32_t kOrbitCentreX = 7680;
constexpr int32_t kOrbitCentreOffset = 5120;
constexpr int32_t kOrbitScale = 2048;
constexpr int32_t kOrbitWindowDrop = 72 * kUnit;
constexpr int32_t kOrbitWindowSize = 128;
constexpr int32_t kOrbitWindowWidth = 240;
constexpr int32_t kOrbitWindowHeight = 320;
// The two inner points lie a third and two thirds of the way toward the
// circle's centre.
constexpr int32_t kOrbitWindowThird = 682;
constexpr int32_t kOrbitWindowTwoThirds = 1364;
constexpr int32_t kOrbitFlyOffSpeedDivisor = 4096;
constexpr int32_t kOrbitFlyOffBrake = 4;
constexpr int32_t kOrbitFlyOffBrakePeriod = 2;
constexpr int32_t kOrbitRiseStep = 2;
constexpr int32_t kOrbitRiseScale = 4096;
constexpr int32_t kOrbitLingerFrames = 16;

// The window's two small corrections: a tenth of the sway and a thirtieth
// of the bounce, in whole units.
int32_t OrbitWindowCorrection(const OrbitingUnitWork& w) {
  return OrbitWhole(w.sway / 10) + OrbitWhole(w.bounce_offset / 30);
}

// One frame of the orbit: the piece on its circle, carried by its layer,
// and the window points from it.
void PlaceOrbitingPiece(GuestContext& c, OrbitingUnitWork& w, uint32_t a) {
  w.origin_y = kOrbitY;
  w.origin_x = MulWrap(AddWrap(Sine(c, a), kOrbitCentreX), kOrbitScale);
  w.orbit_offset_y = MulWrap(AddWrap(Sine(c, a + 128), kOrbitCentreOffset), kOrbitScale);
  if (!ModulePaused(c)) {
    const GameBlock game = GameBlock::Current(c);
    w.origin_x = AddWrap(w.origin_x, game.layer_step(static_cast<uint32_t>(w.layer_index.get())).get());
  }

  // The corrections go into the 16.16 value before it becomes whole units,
  // as the game has it, where they amount to less than a unit.
  WindowPoints& p = w.window;
  p.size = kOrbitWindowSize;
  const int32_t x0 = w.origin_x;
  const int32_t y0 =
      AddWrap(AddWrap(AddWrap(w.origin_y, w.orbit_offset_y), kOrbitWindowDrop), OrbitWindowCorrection(w));
  const int32_t s = Sine(c, a + 256), co = Sine(c, a + 256 + 128);
  p.x0 = OrbitWhole(x0);
  p.y0 = OrbitWhole(y0);
  p.x1 = OrbitWhole(AddWrap(x0, MulWrap(kOrbitWindowThird, s)));
  p.y1 = OrbitWhole(AddWrap(y0, MulWrap(kOrbitWindowThird, co)));
  p.x2 = OrbitWhole(AddWrap(x0, MulWrap(kOrbitWindowTwoThirds, s)));
  p.y2 = OrbitWhole(AddWrap(y0, MulWrap(kOrbitWindowTwoThirds, co)));
  p.width = kOrbitWindowWidth;
  p.height = kOrbitWindowHeight;
}

uint32_t OrbitCircleStep(GuestContext& c, OrbitTaskBlock& b, OrbitingUnitWork& w) {
  if (!OrbitCountdownBelowZero(b.delay)) return 1;
  PlaceOrbitingPiece(c, w, static_cast<uint32_t>(b.angle.get()) & kAngleMask);

  if (OrbitCountdownBelowZero(b.step_countdown)) {
    b.step_countdown = b.step_period.get();
    if (OrbitCountdownBelowZero(b.speed_up_countdown)) {
      b.speed = AddWrap(b.speed, 1);
      b.speed_up_countdown = b.speed_up_period.get();
    }
    b.angle = AddWrap(b.angle, b.speed);
  }

  if (b.angle > kOrbitLastAngle) {
    c.Call<uint32_t>(sym::StartTask20, w.task_manager.get(), c.Address(sym::WindowShrinkStarter), 0u);
    const int32_t dx = SubWrap(w.origin_x, w.pivot_x);
    const uint32_t distance = dx < 0 ? 0u - static_cast<uint32_t>(dx) : static_cast<uint32_t>(dx);
    b.speed = static_cast<int32_t>(distance / kOrbitFlyOffSpeedDivisor);
    b.rise_step = 0;
    b.speed_up_countdown = kOrbitFlyOffBrakePeriod;
    b.speed_up_period = kOrbitFlyOffBrakePeriod;
    b.angle = (AddWrap(b.angle, kOrbitTurnAway)) & static_cast<int32_t>(kAngleMask);
    b.state = kOrbitFlyingOff;
  }
  return 1;
}

// Out along the fly-off angle, braking, while the rise that speeds up
// brings the piece back to its base line.
uint32_t OrbitFlyOff(GuestContext& c, OrbitTaskBlock& b, OrbitingUnitWork& w) {
  const uint32_t a = static_cast<uint32_t>(b.angle.get()) & kAngleMask;
  w.origin_x = AddWrap(w.origin_x, MulWrap(b.speed, Sine(c, a)));
  w.orbit_offset_y = AddWrap(w.orbit_offset_y, MulWrap(b.speed, Sine(c, a + 128)));
  if (OrbitCountdownBelowZero(b.speed_up_countdown)) {
    b.speed = SubWrap(b.speed, kOrbitFlyOffBrake) < 0 ? 0 : SubWrap(b.speed, kOrbitFlyOffBrake);
    b.speed_up_countdown = b.speed_up_period.get();
  }
  b.rise_step = AddWrap(b.rise_step, kOrbitRiseStep);
  w.orbit_offset_y = SubWrap(w.orbit_offset_y, MulWrap(b.rise_step, kOrbitRiseScale));

  if (w.orbit_offset_y < 1) {
    w.orbit_offset_y = 0;
    w.orbit_active = 0;
    c.Call<uint32_t>(sym::StartTask20, w.task_manager.get(), c.Address(sym::BounceStarter), 0u);
    b.state = kOrbitLingering;
    b.delay = kOrbitLingerFrames;
  }
  return 1;
}

}  // namespace

uint32_t OrbitStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<OrbitTaskBlock>(run, sym::OrbitWorker, [&](gp<OrbitTaskBlock> b) {
    b->state = kOrbitCircling;
    b->delay = 0;
    b->speed_up_countdown = kOrbitSpeedUpPeriod;
    b->speed_up_period = kOrbitSpeedUpPeriod;
    b->speed = 1;
    b->angle = kOrbitStartAngle;
    b->step_countdown = 0;
    b->step_period = 0;
    const gp<OrbitingUnitWork> w = OrbitingUnitOf(owner);
    w->origin_x = kOrbitStartX;
    w->origin_y = kOrbitStartY;
    w->orbit_clear_a = 0;
    w->orbit_clear_b = 0;
    w->orbit_active = 1;
  });
}

uint32_t OrbitWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<OrbitTaskBlock>(run, [&](gp<OrbitTaskBlock> block) -> uint32_t {
    OrbitingUnitWork& w = *OrbitingUnitOf(owner);
    switch (block->state.get()) {
      case kOrbitCircling:
        return OrbitCircleStep(c, *block, w);
      case kOrbitFlyingOff:
        return OrbitFlyOff(c, *block, w);
      case kOrbitLingering:
        if (OrbitCountdownBelowZero(block->delay)) return run.End();
        return 1;
      default:
        return 1;
    }
  });
}

// ---- [window] --------------------------------------------------------------

namespace {

constexpr int32_t kOrbitShrinkPeriod = 9;
constexpr int32_t kOrbitShrinkFirstStep = 4;
constexpr int32_t kOrbitShrinkLastStep = 2;

}  // namespace

uint32_t WindowShrinkStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<OrbitWindowBlock>(run, sym::WindowShrinkWorker, [&](gp<OrbitWindowBlock> b) {
    b->state = 0;
    b->countdown = kOrbitShrinkPeriod;
    b->period = kOrbitShrinkPeriod;
    b->step = kOrbitShrinkFirstStep;
  });
}

// The inner points drift from where the orbit left them while the size
// shrinks by 4, then 3, then 2 a frame; two shrinks started together both
// take from it.
uint32_t WindowShrinkWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<OrbitWindowBlock>(run, [&](gp<OrbitWindowBlock> b) -> uint32_t {
    if (b->state != 0) return 1;
    OrbitingUnitWork& w = *OrbitingUnitOf(owner);
    WindowPoints& p = w.window;
    p.x0 = OrbitWhole(w.origin_x);
    p.y0 =
        AddWrap(OrbitWhole(AddWrap(AddWrap(w.origin_y, w.orbit_offset_y), kOrbitWindowDrop)), OrbitWindowCorrection(w));
    p.x1 = SubWrap(p.x1, 5);
    p.y1 = SubWrap(p.y1, 1);
    p.x2 = AddWrap(p.x2, 2);
    p.y2 = SubWrap(p.y2, 1);
    p.width = kOrbitWindowWidth;
    p.height = kOrbitWindowHeight;

    if (OrbitCountdownBelowZero(b->countdown)) {
      b->step = b->step - 1 < kOrbitShrinkLastStep ? kOrbitShrinkLastStep : b->step - 1;
      b->countdown = b->period.get();
    }
    p.size = SubWrap(p.size, b->step);
    if (p.size >= 1) return 1;
    p.size = 0;
    return run.End();
  });
}

// ---- [bounce] --------------------------------------------------------------

namespace {

enum OrbitBounceState : int32_t { kOrbitBounceStart = 0, kOrbitBouncing = 1 };
constexpr int32_t kOrbitBounceLastPhase = 288;

// The offset at phase p: a dip of 320.0 to phase 256, then a small overshoot
// that is back at 0 by phase 288.
int32_t OrbitBounceOffsetAt(const GuestContext& c, int32_t p) {
  if (p <= 256) return MulWrap(MulWrap(5, Sine(c, static_cast<uint32_t>(p - 256))), 1024);
  if (p <= 272) return MulWrap(MulWrap(5, Sine(c, static_cast<uint32_t>(p - 256))), 512);
  return MulWrap(MulWrap(5, Sine(c, static_cast<uint32_t>(-224 - p))), 512);
}

int32_t OrbitBounceAdvance(int32_t p) {
  if (p <= 128) return 13;
  if (p <= 272) return 2;
  return 1;
}

}  // namespace

// The orbit's end starts the bounce, and so does the body's seek at the end
// of its hop (there under the name StartPartWobbleA): the unit is body A, its
// orbit offset and flag are the body's lift and lift flag, and both ends
// clear those two and start this task on the body's sub-task manager. The
// hop's starter is known to set the block's three last words to 30, 0 and
// 1 as well; the worker never reads them.
uint32_t BounceStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return StartWorker<OrbitBounceBlock>(run, sym::BounceWorker, [](gp<OrbitBounceBlock> b) {
    b->state = kOrbitBounceStart;
    b->unread_8 = 30;
    b->unread_12 = 0;
    b->unread_16 = 1;
  });
}

uint32_t BounceWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<OrbitBounceBlock>(run, [&](gp<OrbitBounceBlock> b) -> uint32_t {
    if (b->state == kOrbitBounceStart) {
      b->phase = 0;
      b->state = kOrbitBouncing;
    } else if (b->state != kOrbitBouncing) {
      return 1;
    }
    const int32_t p = b->phase;
    OrbitingUnitOf(owner)->bounce_offset = OrbitBounceOffsetAt(c, p);
    b->phase = AddWrap(p, OrbitBounceAdvance(p));
    if (b->phase > kOrbitBounceLastPhase) return run.End();
    return 1;
  });
}

XRT_GUEST_ROUTINE(sym::TintedUnitCreatorD, TintedUnitCreatorD);
XRT_GUEST_ROUTINE(sym::UnitFadeWorkerD, UnitFadeWorkerD);
XRT_GUEST_ROUTINE(sym::SetUnitLevelTarget, SetUnitLevelTarget);
XRT_GUEST_ROUTINE(sym::LevelStepStarter, LevelStepStarter);
XRT_GUEST_ROUTINE(sym::LevelRiseWorker, LevelRiseWorker);
XRT_GUEST_ROUTINE(sym::LevelFallWorker, LevelFallWorker);
XRT_GUEST_ROUTINE(sym::SlotDrainStarterA, SlotDrainStarterA);
XRT_GUEST_ROUTINE(sym::SlotDrainStarterB, SlotDrainStarterB);
XRT_GUEST_ROUTINE(sym::SlotDrainWorker, SlotDrainWorker);
XRT_GUEST_ROUTINE(sym::SlotFillWorker, SlotFillWorker);
XRT_GUEST_ROUTINE(sym::OrbitStarter, OrbitStarter);
XRT_GUEST_ROUTINE(sym::OrbitWorker, OrbitWorker);
XRT_GUEST_ROUTINE(sym::WindowShrinkStarter, WindowShrinkStarter);
XRT_GUEST_ROUTINE(sym::WindowShrinkWorker, WindowShrinkWorker);
XRT_GUEST_ROUTINE(sym::BounceStarter, BounceStarter);
XRT_GUEST_ROUTINE(sym::BounceWorker, BounceWorker);

}  // namespace orvane::module
