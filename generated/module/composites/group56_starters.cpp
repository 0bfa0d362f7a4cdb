// The common build's starters of four attacks of the composite enemies of
// unit groups 5 and 6: each takes its task's block once, writes the
// attack's tuning and hands the task to its worker, which runs from the
// next frame. The cycling fan, the double-fan lattice and the paired-gun
// fan leave the owner's target alone; the locked twin fans hand it to the
// other player. The cycling fan and the double-fan lattice run at the
// accelerating burst's and aimed triple volley's symbols
// (group56_starters.h).
#include "generated/module/composites/group56_starters.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/sub_task_model.h"

namespace orvane::module {
namespace {
namespace group56_starters {

XRT_CHECK_SIZE(StarterWords<92>, 92);
XRT_CHECK_SIZE(StarterWords<72>, 72);

// The side the pair's sweep starts on: 1 when the word is set, else -1.
int32_t SideOf(const be<int32_t>& word) { return word.get() != 0 ? 1 : -1; }

uint32_t PairedGunFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartQuietSubTask<StarterWords<72>>(c, owner, manager, handle, sym::PairedGunFanWorker,
                                             [&](StarterWords<72>& b) {
                                               const int32_t side = SideOf(p[1]);
                                               b.SetRun(0, {p[0].get(), 0, 16, 0, 4, 0, 3, 1, 1, 256});
                                               b.SetRun(48, {19, 0, 0, side, side, 0});
                                             });
}

uint32_t LockedTwinFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartFlippingSubTask<80>(c, owner, manager, handle, sym::LockedTwinFanWorker, [&](StarterWords<80>& b) {
    b.SetRun(0, {0, 32, 0, 3, 0, 8});
    b.SetRun(40, {19, 10});
  });
}

}  // namespace group56_starters
}  // namespace

using namespace group56_starters;

uint32_t CyclingFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> p) {
  return StartQuietSubTask<StarterWords<92>>(c, owner, manager, handle, sym::CyclingFanWorker,
                                             [&](StarterWords<92>& b) {
                                               b.SetRun(4, {32, 40, 0, 28, 0, p[0].get(), 0, 0, 256, 19, 0, 0, 3, 6});
                                               b.SetRun(72, {256, 0, 3, 38, 0});
                                             });
}

uint32_t DoubleFanLatticeStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartQuietSubTask<StarterWords<64>>(
      c, owner, manager, handle, sym::DoubleFanLatticeWorker, [&](StarterWords<64>& b) {
        const int32_t side = SideOf(p[1]);
        b.SetRun(4, {32, 40, 0, 12, 0, p[0].get(), 0, 0, 256, 17, -20, -40, 0, side, side});
      });
}

// Each starter is carried where its worker is.
ORVANE_ROUTINE_VERSIONS(sym::PairedGunFanStarter, &BuildDescriptor::unit5_fan_tasks, kNotBuilt,
                        &group56_starters::PairedGunFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::LockedTwinFanStarter, &BuildDescriptor::group6_sub_tasks, kNotBuilt,
                        &group56_starters::LockedTwinFanStarter, &group56_starters::LockedTwinFanStarter);

}  // namespace orvane::module
