// The starters of the phased target's barrage cycle fire tasks (the cycle's
// third set): each takes its task's block on the owner's 30-record pool,
// keeps what its parameter block gives, and hands the task to its firing
// routine. Most of them also flip the owner's target player.
#include "generated/module/composites/attack3c.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/phased_target_work.h"

namespace orvane::module {
namespace {
namespace barrage_fire_starters {

// The cover fire's block: its two counters start at 0.
struct CoverFireBlock {
  be<int32_t> word_0;
  be<int32_t> word_4;
  uint8_t worker_owned_8[52];
};
XRT_CHECK_SIZE(CoverFireBlock, 60);

struct StreamFireBlock {
  uint8_t worker_owned_0[64];
};
XRT_CHECK_SIZE(StreamFireBlock, 64);

// The burst's block: its two parameter words, the second first.
struct BurstBlock {
  uint8_t worker_owned_0[12];
  be<int32_t> word_1;  // +12
  uint8_t worker_owned_16[4];
  be<int32_t> word_0;  // +20
  uint8_t worker_owned_24[36];
};
XRT_CHECK_OFFSET(BurstBlock, word_1, 12);
XRT_CHECK_OFFSET(BurstBlock, word_0, 20);
XRT_CHECK_SIZE(BurstBlock, 60);

// The shift fire's block: the rounds left, which the firing routine counts
// down.
struct ShiftFireBlock {
  uint8_t worker_owned_0[24];
  be<int32_t> rounds;  // +24
  uint8_t worker_owned_28[52];
};
XRT_CHECK_OFFSET(ShiftFireBlock, rounds, 24);
XRT_CHECK_SIZE(ShiftFireBlock, 80);

struct FinaleFireBlockA {
  uint8_t worker_owned_0[92];
};
XRT_CHECK_SIZE(FinaleFireBlockA, 92);

// The second finale fire's block: where its sweep starts and which way it
// turns. The words it writes end at +56; the task memory comes in 64-byte
// units, so any size below 64 takes the same one unit.
struct FinaleFireBlockB {
  uint8_t worker_owned_0[48];
  be<int32_t> start_angle;  // +48
  be<int32_t> turn;         // +52: +1 or -1
};
XRT_CHECK_OFFSET(FinaleFireBlockB, start_angle, 48);
XRT_CHECK_SIZE(FinaleFireBlockB, 56);

constexpr int32_t kFinaleStartAngles[2] = {216, 296};  // side word 0, side word not 0
constexpr int32_t kFinaleTurns[2] = {1, -1};

uint32_t CycleCoverFire2(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartSubTask<CoverFireBlock>(c, owner, manager, handle, sym::CycleCoverFire2Worker,
                                      [](gp<CoverFireBlock> b) {
                                        b->word_0 = 0;
                                        b->word_4 = 0;
                                      });
}

uint32_t CycleStreamFire2(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartSubTask<StreamFireBlock>(c, owner, manager, handle, sym::CycleStreamFire2Worker,
                                       [](gp<StreamFireBlock>) {});
}

uint32_t CycleBurst2(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                     gp<be<int32_t>> p) {
  return StartSubTask<BurstBlock>(c, owner, manager, handle, sym::CycleBurst2Worker, [&](gp<BurstBlock> b) {
    b->word_0 = p[0].get();
    b->word_1 = p[1].get();
  });
}

uint32_t CycleShiftFire2(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> p) {
  return StartSubTask<ShiftFireBlock>(c, owner, manager, handle, sym::CycleShiftFire2Worker,
                                      [&](gp<ShiftFireBlock> b) { b->rounds = p[0].get(); });
}

// The same drops from the top edge as the second set's spawn, with its own
// routine.
uint32_t CycleShiftSpawn2(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> p) {
  return StartTopEdgeDrops(c, owner, manager, handle, p, sym::CycleShiftSpawn2Worker);
}

// Opens the first animation record again, unless it is opening or open
// already, before the fire starts; the target player stays.
uint32_t CycleFinaleFire2A(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  if (!run.Take<FinaleFireBlockA>()) return run.End();
  const PhasedTargetWork& w = *PhasedTargetWorkOf(owner.address());
  const int32_t mode = w.anims[0].mode.get();
  if (mode == kAnimIdle || mode == kAnimFalling) {
    c.Call<uint32_t>(sym::StartTask20, w.manager.get(), c.Address(sym::StartAnimOpen), 0u);
  }
  return run.SwitchTo(sym::CycleFinaleFire2AWorker);
}

uint32_t CycleFinaleFire2B(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> p) {
  const size_t side = p[0].get() != 0 ? 1 : 0;
  return StartQuietSubTask<FinaleFireBlockB>(c, owner, manager, handle, sym::CycleFinaleFire2BWorker,
                                             [&](FinaleFireBlockB& b) {
                                               b.start_angle = kFinaleStartAngles[side];
                                               b.turn = kFinaleTurns[side];
                                             });
}

}  // namespace barrage_fire_starters
}  // namespace

XRT_GUEST_ROUTINE(sym::CycleCoverFire2, barrage_fire_starters::CycleCoverFire2);
XRT_GUEST_ROUTINE(sym::CycleStreamFire2, barrage_fire_starters::CycleStreamFire2);
XRT_GUEST_ROUTINE(sym::CycleBurst2, barrage_fire_starters::CycleBurst2);
XRT_GUEST_ROUTINE(sym::CycleShiftFire2, barrage_fire_starters::CycleShiftFire2);
XRT_GUEST_ROUTINE(sym::CycleShiftSpawn2, barrage_fire_starters::CycleShiftSpawn2);
XRT_GUEST_ROUTINE(sym::CycleFinaleFire2A, barrage_fire_starters::CycleFinaleFire2A);
XRT_GUEST_ROUTINE(sym::CycleFinaleFire2B, barrage_fire_starters::CycleFinaleFire2B);

}  // namespace orvane::module
