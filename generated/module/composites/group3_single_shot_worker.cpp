// The gun worker of a composite enemy of unit group 3 as the fourth
// character's modules have it: bursts of single aimed shots from 64 pixels
// above the unit, the burst's first aim kept for its later shots.
#include <cstdint>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace group3_single_shot_worker {

// The block the unit's starter filled (52 bytes).
struct SingleShotBlock {
  be<int32_t> unused_0;
  be<int32_t> wait;              // runs below 0 to start a burst
  be<int32_t> pause;             // reloads the wait
  be<int32_t> volley_countdown;
  be<int32_t> volley_interval;   // reloads the countdown
  be<int32_t> volleys_left;      // 0 while waiting
  be<int32_t> burst_length;
  be<int32_t> unused_28;
  be<int32_t> aim;               // taken on a burst's first volley
  be<int32_t> unused_36;
  be<int32_t> shot_speed;
  be<int32_t> word_18, word_20;  // the shots' +18 and +20
};
XRT_CHECK_OFFSET(SingleShotBlock, volleys_left, 20);
XRT_CHECK_OFFSET(SingleShotBlock, aim, 32);
XRT_CHECK_OFFSET(SingleShotBlock, shot_speed, 40);
XRT_CHECK_SIZE(SingleShotBlock, 52);

// The unit's work area: its shot word and its position.
struct Group3GunOwnerWork {
  be<uint32_t> shot_word;
  be<uint32_t> unused_4;
  be<int32_t> x, y;
};
XRT_CHECK_OFFSET(Group3GunOwnerWork, x, 8);

constexpr int32_t kShotKind = 52;
constexpr int32_t kMuzzleRise = 64 * 0x10000;

uint32_t Group3AttackWorkerC(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<SingleShotBlock>(run, [&](gp<SingleShotBlock> b) -> uint32_t {
    if (BurstWaits(*b, [] {})) return 1;
    if (!CommonCountDown(b->volley_countdown)) return 1;
    b->volley_countdown = b->volley_interval.get();
    const Group3GunOwnerWork& w = *gp<Group3GunOwnerWork>(owner->work_address.get());
    const int32_t x = w.x.get(), y = SubWrap(w.y.get(), kMuzzleRise);
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, owner.address(), x, y);
    if (b->volleys_left.get() == b->burst_length.get()) b->aim = static_cast<int32_t>(aim);
    if (!PoolNoFire(c)) {
      TakeOwnedPoolShot(c, w.shot_word.get(), {kShotKind, x, y, b->shot_speed.get(), b->aim.get()},
                        CarryWords(b->word_18.get(), b->word_20.get()));
    }
    if (LastVolleyFired(b->volleys_left)) run.End();
    return 1;
  });
}

}  // namespace group3_single_shot_worker
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::Group3AttackWorkerC, &BuildDescriptor::fourth_character_objects, kNotBuilt,
                        &group3_single_shot_worker::Group3AttackWorkerC);

}  // namespace orvane::module
