#include "generated/module/tests/composite_task_fixture.h"

#include "generated/module/objects/task_manager.h"

namespace orvane::module {

CompositeTaskTest::CompositeTaskTest(const BuildDescriptor& build) : CompositeOwnerTest(build) {
  RegisterRoutine(ThisImage(), sym::PlaySoundInSlot);
  RegisterRoutine(ThisImage(), sym::SpawnRingRecord, [this](PPCContext& ctx, uint8_t*) {
    ctx.r3 = 0;
    if (ring_full_) return;
    records_.push_back(Alloc(176));
    ctx.r3 = records_.back();
  });
  RegisterRoutine(ThisImage(), sym::SpawnPooledEffect, [this](PPCContext& ctx, uint8_t*) {
    ctx.r3 = 0;
    if (ring_full_) return;
    particles_.push_back(Alloc(32));
    ctx.r3 = particles_.back();
  });
  RegisterRoutine(ThisImage(), sym::SpawnPoolRecord, [this](PPCContext& ctx, uint8_t*) {
    ctx.r3 = 0;
    if (ring_full_) return;
    const uint32_t record = Alloc(40);
    Poke<uint8_t>(record + 24, 0xAA);
    ctx.r3 = record;
  });
  for (CodeSymbol s : {sym::SetVelocityFromAngle, sym::SetObjectTarget, sym::SetObjectTargetTwoWords, sym::SparkRingAdd,
                       sym::SetOwnTaskStateG}) {
    RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  }
}

uint32_t CompositeTaskTest::RunTask(uint32_t handle) {
  const uint32_t record = Call<uint32_t>(sym::FindTaskRecord20, manager_, handle);
  EXPECT_NE(record, 0u);
  if (record == 0) return 0;
  GuestContext c = Guest();
  return c.Call<uint32_t>(Peek<uint32_t>(record + offsetof(TaskRecord, routine)), object_, manager_, handle,
                          record + offsetof(TaskRecord, parameters));
}

uint32_t CompositeTaskTest::RoutineOf(uint32_t handle) {
  const uint32_t record = Call<uint32_t>(sym::FindTaskRecord20, manager_, handle);
  return record ? Peek<uint32_t>(record + offsetof(TaskRecord, routine)) : 0;
}

size_t CompositeTaskTest::TasksAt(CodeSymbol routine, uint32_t manager) {
  if (manager == 0) manager = manager_;
  size_t count = 0;
  for (uint32_t i = 0; i < 20; ++i) {
    const uint32_t record = manager + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
    if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) == 0) continue;
    if (Peek<uint32_t>(record + offsetof(TaskRecord, routine)) == Addr(routine)) ++count;
  }
  return count;
}

}  // namespace orvane::module
