// The composite unit's strike-and-deploy programs, one per variant: the unit
// flies to its strike point, and once it holds there a shot task starts;
// later two deployed objects appear beside the unit, one for each side, and
// the program idles until the unit's phase ends it. The three programs share
// one body; they differ in the worker their starter installs and in the shot
// task that worker starts.
#include "generated/module/tasks/attack_programs.h"

namespace orvane::module {
namespace {
namespace strike_deploy {

constexpr uint32_t kStrikeSpeed = 2;
constexpr int32_t kStrikeX = 0x780000;   // 120.0
constexpr int32_t kStrikeY = 0xDC0000;   // 220.0
constexpr int32_t kHoldFrames = 64;      // before the shot task
constexpr int32_t kDeployFrames = 96;    // from the shot task to the objects
constexpr uint32_t kDeployedType = 213;
constexpr int32_t kDeployDx = 0x480000;  // 72.0
constexpr int32_t kDeployDy = 0x200000;  // 32.0

struct StrikeDeployBlock {
  be<int32_t> state;  // 0, 10, 20
  be<int32_t> counter;
  be<uint32_t> shot_task;
};
XRT_CHECK_SIZE(StrikeDeployBlock, 12);

enum StrikeState : int32_t { kHolding = 0, kDeploying = 10, kIdle = 20 };

struct StrikeMember {
  CodeSymbol worker;
  CodeSymbol shot_task;
};
constexpr StrikeMember kMembers[] = {
    {sym::StrikeDeployA, sym::StartStrikeShotTaskA},
    {sym::StrikeDeployB, sym::StartStrikeShotTaskB},
    {sym::StrikeDeployC, sym::StartStrikeShotTaskC},
};

template <size_t kMember>
uint32_t StartStrikeDeploy(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const AttackProgramRun run(c, owner, manager, handle);
  return StartProgramStep<StrikeDeployBlock>(run, kMembers[kMember].worker, [&](gp<StrikeDeployBlock> b) {
    b->state = kHolding;
    b->counter = kHoldFrames;
    run.RequestUnitMove(kStrikeSpeed, kStrikeX, kStrikeY);
  });
}

template <size_t kMember>
uint32_t StrikeDeploy(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const AttackProgramRun run(c, owner, manager, handle);
  return RunProgramStep<StrikeDeployBlock>(run, [&](gp<StrikeDeployBlock> b) {
    switch (b->state.get()) {
      case kHolding:
        // The hold is only counted while the unit holds its place.
        if (!run.UnitHasArrived() || TickDown(b->counter)) return;
        b->shot_task = run.StartSubTask(kMembers[kMember].shot_task);
        b->counter = kDeployFrames;
        b->state = kDeploying;
        return;
      case kDeploying: {
        if (TickDown(b->counter)) return;
        const gp<G2AWorkArea> w = run.Work();
        const int32_t x = xrt::kit::AddWrap(w->origin_x.get(), kDeployDx), y = xrt::kit::AddWrap(w->origin_y.get(), kDeployDy);
        for (uint32_t side : {0u, 1u}) run.PlaceObject(kDeployedType, x, y, {{3, run.owner()}, {4, side}});
        b->state = kIdle;
        return;
      }
      default:
        return;
    }
  });
}

}  // namespace strike_deploy
}  // namespace

XRT_GUEST_ROUTINE(sym::StartStrikeDeployA, strike_deploy::StartStrikeDeploy<0>);
XRT_GUEST_ROUTINE(sym::StartStrikeDeployB, strike_deploy::StartStrikeDeploy<1>);
XRT_GUEST_ROUTINE(sym::StartStrikeDeployC, strike_deploy::StartStrikeDeploy<2>);
XRT_GUEST_ROUTINE(sym::StrikeDeployA, strike_deploy::StrikeDeploy<0>);
XRT_GUEST_ROUTINE(sym::StrikeDeployB, strike_deploy::StrikeDeploy<1>);
XRT_GUEST_ROUTINE(sym::StrikeDeployC, strike_deploy::StrikeDeploy<2>);

}  // namespace orvane::module
