// Unit C's picture and entrance. The creator puts up the picture's priority
// task (drawn at the unit's colour and level) and the fade starter shows it
// again at full level; both then hand their task to the fade worker, which
// lowers the level. The entrance sequence raises the unit's entrance level,
// turns the unit toward the side away from the player and starts nine part
// animations on a fixed timeline.
#include <algorithm>
#include <cstddef>

#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/enemies/own_tasks.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/part_steps.h"

namespace orvane::module {
namespace {
namespace unit_c_picture {

constexpr int32_t kFullLevel = 255;
constexpr uint32_t kPictureColour = 0x00FFFFFF;

uint32_t TintedUnitCreatorC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(owner);
  work->fade_level = kFullLevel;
  work->fade_colour = kPictureColour;

  AssemblyHandleWord(c, kUnitCPictureHandle) = StartTintedDrawTask(
      c, manager, sym::TintedPictureRoutineC, work.address() + static_cast<uint32_t>(offsetof(G2AWorkArea, fade_colour)),
      work.address() + static_cast<uint32_t>(offsetof(G2AWorkArea, fade_level)));
  return TaskRun(c, owner, manager, handle).SwitchTo(sym::UnitFadeWorkerC);
}

uint32_t UnitFadeStarterC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  G2AWorkAreaOf(owner)->fade_level = kFullLevel;
  c.Call(sym::ResumeUnitPriorityTaskC, manager);
  return TaskRun(c, owner, manager, handle).SwitchTo(sym::UnitFadeWorkerC);
}

struct EntranceBlock {
  be<int32_t> state;
  be<int32_t> countdown;  // a state acts on the run it drops below 0
  uint8_t unused_8[12];
  be<int32_t> side;  // +1 or -1
};
XRT_CHECK_SIZE(EntranceBlock, 24);

constexpr int32_t kLevelStep = 8;
constexpr int32_t kLevelTurning = 127;  // the unit turns while its level is this or less
constexpr int32_t kPlayerSide = 257;    // directions from here on lie on the other side

// Without task memory for its block the sequence ends at once.
uint32_t EntranceSequenceStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return StartWorker<EntranceBlock>(TaskRun(c, owner, manager, handle), sym::EntranceSequencer,
                                    [](gp<EntranceBlock> b) {
                                      b->state = 0;
                                      b->countdown = 0;
                                      b->side = 1;
                                    });
}

void StartPartTask(GuestContext& c, gp<G2AWorkArea> work, CodeSymbol starter) {
  c.Call<uint32_t>(sym::StartTask20, work->unit_task_manager.get(), c.Address(starter), 0u);
}

uint32_t EntranceSequencer(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<EntranceBlock>(run, [&](gp<EntranceBlock> b) -> uint32_t {
    const gp<G2AWorkArea> work = G2AWorkAreaOf(owner);
    const int32_t state = b->state.get();
    if (state >= 11) {
      work->entrance_level = std::min(AddWrap(work->entrance_level.get(), kLevelStep), kFullLevel);
      if (work->entrance_level.get() <= kLevelTurning) work->move_heading = (b->side.get() + 4) * 64;
    }

    switch (static_cast<uint32_t>(state)) {
      case 0:
      case 10:
      case 11:
      case 12:
      case 13:
      case 20:
      case 21:
      case 22:
        break;
      default:
        return 1;
    }
    b->countdown = SubWrap(b->countdown.get(), 1);
    if (b->countdown.get() >= 0) return 1;

    const auto next = [&](int32_t countdown, int32_t to) {
      b->countdown = countdown;
      b->state = to;
      return 1u;
    };
    switch (state) {
      case 0:
        return next(64, 10);
      case 10: {
        StartPartTask(c, work, sym::PartStepSprayStarter16);
        StartEmitterSlots47C(c, gp<ObjectRecord>(owner));
        const int32_t direction = c.Call<int32_t>(sym::AimAtPlayer, owner, work->origin_x.get(), work->origin_y.get());
        b->side = direction >= kPlayerSide ? -1 : 1;
        return next(2, 11);
      }
      case 11:
        StartPartTask(c, work, sym::PartStepSprayStarter18);
        return next(2, 12);
      case 12:
        StartPartTask(c, work, sym::PartStepSprayStarter17);
        return next(2, 13);
      case 13:
        StartPartTask(c, work, sym::PartStepSprayStarter19);
        return next(16, 20);
      case 20:
        StartPartTask(c, work, sym::PartStepStarterE4);
        return next(4, 21);
      case 21:
        StartPartTask(c, work, sym::PartStepStarterE5);
        return next(8, 22);
      default:
        StartPartTask(c, work, sym::PartStepStarterB0);
        StartPartTask(c, work, sym::PartStepStarterF8);
        StartPartTask(c, work, sym::PartStepStarterF9);
        return run.End();
    }
  });
}

XRT_GUEST_ROUTINE(sym::TintedUnitCreatorC, TintedUnitCreatorC);
XRT_GUEST_ROUTINE(sym::UnitFadeStarterC, UnitFadeStarterC);
XRT_GUEST_ROUTINE(sym::EntranceSequenceStarter, EntranceSequenceStarter);
XRT_GUEST_ROUTINE(sym::EntranceSequencer, EntranceSequencer);

}  // namespace unit_c_picture
}  // namespace
}  // namespace orvane::module
