// The large composite's drop: a short task that launches one listed object
// from 56.0 above the core, with a random word and the caller's values in
// its block, and ends. The pair is held twice in the game's tables with the
// same steps.
#include <cstring>

#include "generated/module/composites/mounted_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/tasks/large_composite.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace listed_object_launches {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// Two nested counts: a pause that arms a run of launches, and an interval between the launches of
// that run. The starter asks for a run of one, so the task arms on one frame, launches on a later
// one and ends there.
struct DropLaunchBlock {
  uint8_t unused_0[4];
  be<int32_t> pause_countdown;   // +4
  be<int32_t> pause;             // +8
  be<int32_t> launch_countdown;  // +12
  be<int32_t> interval;          // +16
  be<int32_t> launches_left;     // +20: 0 until the run starts
  be<int32_t> launches;          // +24
  be<int32_t> unused_28;
  be<int32_t> unused_32;
  be<int32_t> unused_36;
  be<int32_t> object_word_20;  // +40
  be<int32_t> unused_44;
  be<int32_t> object_word_28;  // +48
  be<int32_t> side;            // +52: +1 or -1, flipped after each launch
  be<int32_t> unused_56;
};
XRT_CHECK_OFFSET(DropLaunchBlock, pause_countdown, 4);
XRT_CHECK_OFFSET(DropLaunchBlock, object_word_20, 40);
XRT_CHECK_OFFSET(DropLaunchBlock, side, 52);
XRT_CHECK_SIZE(DropLaunchBlock, 60);

// The listed object's block.
struct DropTemplate {
  uint8_t unused_0[12];
  be<int32_t> look;  // +12: 232 + 3 r
  be<int32_t> side;  // +16
  be<int32_t> word_20;
  be<uint32_t> owner;  // +24
  be<int32_t> word_28;
  uint8_t unused_32[12];
};
XRT_CHECK_OFFSET(DropTemplate, look, 12);
XRT_CHECK_OFFSET(DropTemplate, owner, 24);
XRT_CHECK_SIZE(DropTemplate, kSpawnParameterBytes);

constexpr uint32_t kDropKind = 185;
constexpr int32_t kDropRise = 0x380000;  // 56.0
constexpr int32_t kLookBase = 232, kLookStep = 3;

uint32_t DropLaunchFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, DropLaunchBlock& b) {
  // Zero means no run is armed. The arming frame returns without launching, so the first object
  // leaves on the following frame at the earliest.
  if (b.launches_left.get() == 0) {
    if (CountDown(b.pause_countdown)) {
      b.pause_countdown = b.pause.get();
      b.launches_left = b.launches.get();
    }
    return 1;
  }
  if (!CountDown(b.launch_countdown)) return 1;
  b.launch_countdown = b.interval.get();
  // Drawn only on a frame that launches, so waiting frames do not call the random routine. A draw
  // of 5 gives a look word of 232 + 15 = 247.
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  const LargeComposite core = LargeComposite::Of(owner);
  // The block lives in the guest's stack space because the called routine takes a guest address.
  // The frame must outlive the call, so it is held until this function returns.
  xrt::kit::StackFrame frame(c.ctx, c.base, kSpawnParameterBytes);
  const gp<DropTemplate> t = frame.Alloc<DropTemplate>();
  // Clears the words that are not filled in below, which would otherwise carry leftovers from
  // earlier stack use.
  std::memset(t.get(), 0, sizeof(DropTemplate));
  t->look = AddWrap(kLookBase, MulWrap(kLookStep, r));
  t->side = b.side.get();
  t->word_20 = b.object_word_20.get();
  t->owner = owner.address();
  t->word_28 = b.object_word_28.get();
  // The core's position is read at launch time, so the object leaves from where the core is now.
  // Screen y grows downward, so subtracting puts it above.
  c.Call<uint32_t>(sym::StartListedObject, kDropKind, core.x().get(), SubWrap(core.y().get(), kDropRise), t.address());
  b.side = SubWrap(0, b.side.get());
  b.launches_left = SubWrap(b.launches_left.get(), 1);
  // All writes to the block come before the task is ended. The ending frame returns 1 like every
  // other frame here.
  if (b.launches_left.get() < 1) run.End();
  return 1;
}

// Both starters share this body and differ only in the worker symbol they pass.
uint32_t StartDropLaunch(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters,
                         CodeSymbol worker) {
  const gp<ObjectRecord> owner(object);
  return StartQuietSubTask<DropLaunchBlock>(c, owner, manager, handle, worker, [&](DropLaunchBlock& b) {
    b.pause_countdown = 0;
    b.pause = 8;
    b.launch_countdown = 0;
    b.interval = 0;
    b.launches_left = 0;
    b.launches = 1;
    b.unused_28 = 0;
    b.unused_32 = 1;
    b.unused_36 = 256;
    // The parameters are crossed over: number 3 goes to word 20 and number 2 to word 28.
    b.object_word_20 = StarterParameter(parameters, 3);
    b.unused_44 = 0;
    b.object_word_28 = StarterParameter(parameters, 2);
    // Any nonzero parameter becomes +1 and zero becomes -1, so negating the word after a launch
    // always gives the other side.
    b.side = StarterParameter(parameters, 1) != 0 ? 1 : -1;
    b.unused_56 = 0;
    // Clears the word on the owner's core as part of the start, before the worker has launched
    // anything.
    LargeComposite::Of(owner).core()->drop_word = 0;
  });
}

}  // namespace listed_object_launches
}  // namespace

using namespace listed_object_launches;

uint32_t ListedObjectLaunchStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                   uint32_t parameters) {
  return StartDropLaunch(c, object, manager, handle, parameters, sym::ListedObjectLaunchWorker);
}
uint32_t ListedObjectLaunchStarterB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                    uint32_t parameters) {
  return StartDropLaunch(c, object, manager, handle, parameters, sym::ListedObjectLaunchWorkerB);
}
uint32_t ListedObjectLaunchWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<DropLaunchBlock>(run, [&](gp<DropLaunchBlock> b) { return DropLaunchFrame(c, owner, run, *b); });
}

XRT_GUEST_ROUTINE(sym::ListedObjectLaunchStarter, ListedObjectLaunchStarter);
XRT_GUEST_ROUTINE(sym::ListedObjectLaunchWorker, ListedObjectLaunchWorker);
XRT_GUEST_ROUTINE(sym::ListedObjectLaunchStarterB, ListedObjectLaunchStarterB);
// The second worker symbol is bound to the same function as the first. That works because the
// worker takes all its state from the block and never needs to know which symbol started it.
XRT_GUEST_ROUTINE(sym::ListedObjectLaunchWorkerB, ListedObjectLaunchWorker);

}  // namespace orvane::module
