// The picture of the composite enemy with the tinted picture A and its
// swell: the creator shows the picture at full level and hands its own task
// over to the fade; the swell raises the enemy's swell value to 192 while it
// steps part 18's frames, flashes the picture once and starts one part
// frame run.
//
// Sections: [creator] [swell]
#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/tinted_unit_a.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::unit_creator_a {
namespace {

// ---- [creator] ----------------------------------------------------------------

constexpr int32_t kFullLevel = 255;
constexpr uint32_t kWhite = 0x00FFFFFF;

// The picture is the owner's draw task again as its overlay instance: the
// same body in white over the base one, at the level the fade lowers. It
// reads the colour and level words through its parameters. A later
// creator's picture takes the overlay's handle word over; a full priority
// list leaves 0 there, which names no picture.
uint32_t TintedUnitCreatorA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
  work->fade_level = kFullLevel;
  work->fade_colour = kWhite;
  Word(c, sym::Type1a11OverlayTaskHandle) =
      StartTintedDrawTask(c, manager, sym::TintedPictureRoutineA, work.address() + offsetof(TintedUnitAWork, fade_colour),
                          work.address() + offsetof(TintedUnitAWork, fade_level));
  return TaskRun(c, owner.address(), manager, handle).SwitchTo(sym::UnitFadeWorkerA);
}

// ---- [swell] ------------------------------------------------------------------

struct SwellBlock {
  be<int32_t> unused_0;
  be<int32_t> swell_countdown;
  be<int32_t> swell_period;
  be<int32_t> swell_phase;
};
XRT_CHECK_SIZE(SwellBlock, 16);

enum SwellPhase : int32_t { kSwellRising = 0, kSwellTurning = 1, kSwellFinishing = 2 };

constexpr uint32_t kSwellPart = 18;
constexpr int32_t kSwellActive = 1;
constexpr int32_t kSwellWait = 16;  // no step on the first 15 frames, and again before the turn
constexpr int32_t kSlowStepLimit = 128;
constexpr int32_t kSwellTurn = 120;
constexpr int32_t kSwellFull = 192;
constexpr int32_t kFlashFrame = 11;
constexpr int32_t kRisingState = 1;
constexpr int32_t kTurnState = 3;

uint32_t SwellStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return StartWorker<SwellBlock>(run, sym::SwellWorker, [&](gp<SwellBlock> b) {
    const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
    work->swell_active = kSwellActive;
    UnitPartRecord& part = *TintedUnitAPart(work, kSwellPart);
    part.anim_state = kRisingState;
    part.anim_frame = 0;
    b->swell_countdown = kSwellWait;
    b->swell_period = 1;
    b->swell_phase = kSwellRising;
  });
}

void StartUnitTask(GuestContext& c, gp<TintedUnitAWork> work, CodeSymbol routine) {
  c.Call<uint32_t>(sym::StartTask20, work->unit_task_manager.get(), c.Address(routine), 0u);
}

// From 0 the value reads 7, 14, ... 126 (+7 a step up to 128), then +4.
uint32_t SwellWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<SwellBlock>(run, [&](gp<SwellBlock> b) -> uint32_t {
    const gp<TintedUnitAWork> work = TintedUnitAWorkOf(owner);
    if (work->swell_active.get() != kSwellActive) return run.End();

    const int32_t countdown = SubWrap(b->swell_countdown.get(), 1);
    b->swell_countdown = countdown;
    if (countdown > 0) return 1;
    b->swell_countdown = b->swell_period.get();

    int32_t value = work->swell_value.get();
    if (value <= kSlowStepLimit) value = AddWrap(value, 3);
    value = AddWrap(value, 4);
    work->swell_value = value;

    UnitPartRecord& part = *TintedUnitAPart(work, kSwellPart);
    switch (b->swell_phase.get()) {
      case kSwellRising:
        if (part.anim_frame.get() < kFlashFrame) {
          part.anim_frame = part.anim_frame.get() + 1;
          // The flash: the picture is shown at full level again and fades.
          if (part.anim_frame.get() == kFlashFrame) StartUnitTask(c, work, sym::UnitFadeStarterA);
        }
        if (value >= kSwellTurn) {
          b->swell_phase = kSwellTurning;
          b->swell_countdown = kSwellWait;
          b->swell_period = 2;
        }
        break;
      case kSwellTurning:
        part.anim_state = kTurnState;
        StartUnitTask(c, work, sym::PartFrameStarterJ);
        b->swell_phase = kSwellFinishing;
        break;
      default:
        break;
    }

    if (value < kSwellFull) return 1;
    work->swell_value = kSwellFull;
    work->swell_active = 0;
    return run.End();
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TintedUnitCreatorA, TintedUnitCreatorA);
XRT_GUEST_ROUTINE(sym::SwellStarter, SwellStarter);
XRT_GUEST_ROUTINE(sym::SwellWorker, SwellWorker);

}  // namespace orvane::module::unit_creator_a
