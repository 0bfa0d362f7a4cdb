/*
 * Replaces the routines that the composite owner's tasks call with doubles, so a test sees what
 * was asked for without the real services; the three spawns answer 0 while ring_full_ is set,
 * which is how a test plays an exhausted pool.
 */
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
    // Byte 24 starts at a known non-zero value, so a caller's store of 0 shows; this record is in
    // neither list and is reachable only through r3.
    Poke<uint8_t>(record + 24, 0xAA);
    ctx.r3 = record;
  });
  for (CodeSymbol s : {sym::SetVelocityFromAngle, sym::SetObjectTarget, sym::SetObjectTargetTwoWords,
                       sym::SparkRingAdd, sym::SetOwnTaskStateG}) {
    RegisterRoutine(ThisImage(), s, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  }
}

}  // namespace orvane::module
