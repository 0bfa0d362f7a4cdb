// The steps the composite enemies' attack sub-tasks share.
#include "generated/module/composites/sub_task_model.h"

#include "generated/module/math/random_angles.h"

namespace orvane::module {

// The heading is taken from the point passed in, not the owner's position, so each gun of a volley
// can aim on its own.
uint32_t SubTaskAim(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, owner.address(), x, y);
}

void FireSubTaskFan(GuestContext& c, gp<ObjectRecord> owner, const SubTaskFan& fan) {
  // The casts leave only plain words, so the compiler can't catch a swap such as ways with
  // spacing.
  c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(fan.kind), fan.x, fan.y,
         static_cast<uint32_t>(fan.speed), static_cast<uint32_t>(fan.angle), static_cast<uint32_t>(fan.ways),
         static_cast<uint32_t>(fan.spacing), static_cast<uint32_t>(fan.extra));
}

uint32_t StartChainedSubTask(GuestContext& c, uint32_t manager, CodeSymbol starter,
                             std::initializer_list<int32_t> words) {
  return WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        uint32_t w = 0;
        // Word i lands at byte offset 4 * i, so {5, 7} fills +0 and +4; nothing bounds the loop,
        // so the list must fit the 80-byte block, 20 words at most.
        for (int32_t word : words) p[w++] = word;
      },
      [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartTask30, manager, c.Address(starter), p); });
}

int32_t TurnSubTaskAngle(GuestContext& c, uint32_t aim, int32_t current, uint32_t step) {
  // The goal angle goes before the current one.
  return static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, aim, current, step));
}

bool SubTaskStopRequested(const TaskRun& run) {
  // A zero handle counts as no stop request and skips the record lookup.
  return run.handle() != 0 && run.c().Call<uint32_t>(sym::GetTaskWord30, run.manager(), run.handle()) != 0;
}

// The result is bit 16 of the advanced seed: 0x10000 gives 1, 0xFFFF gives 0.
uint32_t SubTaskRandomBit(const GuestContext& c) { return (AdvanceRandomSeed(c) >> 16) % 2; }

}  // namespace orvane::module
