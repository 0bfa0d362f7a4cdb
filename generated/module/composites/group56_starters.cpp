// The common build's starter of the double-fan lattice of the composite
// enemies of unit group 5: it takes its task's block once, writes the
// attack's tuning and hands the task to its worker, which runs from the
// next frame. It leaves the owner's target alone and runs at the aimed
// triple volley's symbol (group56_starters.h).
#include "generated/module/composites/group56_starters.h"

#include <cstdint>

#include "generated/module/composites/sub_task_model.h"

namespace orvane::module {
namespace {
namespace group56_starters {

// The side the pair's sweep starts on: 1 when the word is set, else -1.
int32_t SideOf(const be<int32_t>& word) { return word.get() != 0 ? 1 : -1; }

}  // namespace group56_starters
}  // namespace

using namespace group56_starters;

uint32_t DoubleFanLatticeStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartQuietSubTask<StarterWords<64>>(
      c, owner, manager, handle, sym::DoubleFanLatticeWorker, [&](StarterWords<64>& b) {
        const int32_t side = SideOf(p[1]);
        b.SetRun(4, {32, 40, 0, 12, 0, p[0].get(), 0, 0, 256, 17, -20, -40, 0, side, side});
      });
}

}  // namespace orvane::module
