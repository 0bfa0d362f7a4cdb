// The common build's scatter drops and object fans of the composite enemies
// of unit group 3. Neither places pool bullets: the scatter task drops
// sub-shots into the owner's own unit-entry ring at random points above it,
// the fan task starts rows of listed objects fanned round the direction of
// the owner's target. The base build reloads the drops more slowly and
// fans narrower while the player-state byte is clear; these never look.
#include <cstdint>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace common_scatter_fan_tasks {

// ---- the scatter drops ------------------------------------------------------------------

struct ScatterSpawnBlock {
  be<int32_t> wait;
  be<int32_t> wait_length;  // 4 shorter after each wait, not below 16
  be<int32_t> drop_countdown, drop_interval;
  be<int32_t> drops_left;  // 0 while waiting
  be<int32_t> burst_length;
  be<int32_t> burst_growth;
  uint8_t unused_28[8];
  be<int32_t> shot_kind;
  be<int32_t> speed_base, speed_extra;  // summed into the drop's speed
  be<int32_t> unused_48;
  be<int32_t> heading;  // +2 after each burst
  be<int32_t> waits_done;
};
XRT_CHECK_OFFSET(ScatterSpawnBlock, shot_kind, 36);
XRT_CHECK_OFFSET(ScatterSpawnBlock, heading, 52);
XRT_CHECK_SIZE(ScatterSpawnBlock, 60);

constexpr uint32_t kDropEntryKind = 9;
constexpr int32_t kDropDisplayWord = 130;
constexpr int32_t kShortestWait = 16, kWaitShortening = 4;
// The third wait ends in the final burst: 16 drops on consecutive frames
// after a 32-frame delay, the burst no longer growing.
constexpr int32_t kWaitsBeforeFinalBurst = 3, kFinalBurst = 16, kFinalBurstDelay = 32;
// Drops land up to 32 units either side of the owner and 56 to 72 units
// toward smaller Y.
constexpr uint32_t kDropSpread = 64, kDropRiseRange = 16;
constexpr int32_t kDropHalfSpread = 32, kDropRise = 56;

// ---- the object fans --------------------------------------------------------------------

struct ObjectFanBlock {
  be<int32_t> object_word_12;
  be<int32_t> wait, pause;
  be<int32_t> volley_countdown, volley_interval;
  be<int32_t> volleys_left;  // 0 while waiting
  be<int32_t> burst_length;
  be<int32_t> unused_28;
  be<int32_t> aim_offset;  // subtracted from the aim
  be<int32_t> object_word_20;
  be<int32_t> unused_40;
  be<int32_t> spawn_dx, spawn_dy;
  be<int32_t> rows;
};
XRT_CHECK_OFFSET(ObjectFanBlock, aim_offset, 32);
XRT_CHECK_OFFSET(ObjectFanBlock, spawn_dx, 44);
XRT_CHECK_SIZE(ObjectFanBlock, 56);

// The words of the fanned objects' spawn block.
struct FanObjectWords {
  uint8_t unset_0[12];
  be<int32_t> word_12;
  be<int32_t> direction;
  be<int32_t> word_20;
  be<uint32_t> owner;
  be<int32_t> row_word;  // 32 + 4 a row
  be<int32_t> aim;
  be<int32_t> row;
  uint8_t unset_40[4];
};
XRT_CHECK_OFFSET(FanObjectWords, direction, 16);
XRT_CHECK_OFFSET(FanObjectWords, row, 36);
XRT_CHECK_SIZE(FanObjectWords, kSpawnParameterBytes);

constexpr uint32_t kFanObjectType = 180;
// Each row's five objects, in the order they are started.
constexpr int32_t kFanTurns[] = {0, 64, -64, 128, -128};
constexpr int32_t kFirstRowWord = 32, kRowWordStep = 4;

}  // namespace common_scatter_fan_tasks
}  // namespace

// The scatter drops, the common build's version of the 3B6 emitter burst's
// worker: the same block, dropping on every drop frame.
uint32_t ScatterSpawnTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>>) {
  using namespace common_scatter_fan_tasks;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<ScatterSpawnBlock>(run, [&](gp<ScatterSpawnBlock> b) -> uint32_t {
    if (b->drops_left.get() == 0) {
      if (CommonCountDown(b->wait)) {
        const int32_t h = b->wait_length.get();
        b->wait = h;
        const int32_t shorter = SubWrap(h, kWaitShortening);
        b->wait_length = shorter <= kShortestWait ? kShortestWait : shorter;
        b->drops_left = b->burst_length.get();
        b->waits_done = AddWrap(b->waits_done.get(), 1);
        if (b->waits_done.get() == kWaitsBeforeFinalBurst) {
          b->burst_length = kFinalBurst;
          b->drops_left = kFinalBurst;
          b->drop_interval = 0;
          b->drop_countdown = kFinalBurstDelay;
          b->burst_growth = 0;
        }
      }
      return 1;
    }
    if (!CommonCountDown(b->drop_countdown)) return 1;
    b->drop_countdown = b->drop_interval.get();

    const LargeComposite w = LargeComposite::Of(owner);
    const int32_t dx = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kDropSpread)) - kDropHalfSpread;
    const int32_t x = AddWrap(w.x().get(), static_cast<int32_t>(static_cast<uint32_t>(dx) << 16));
    const int32_t rise = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kDropRiseRange)) + kDropRise;
    const int32_t y = SubWrap(w.y().get(), static_cast<int32_t>(static_cast<uint32_t>(rise) << 16));
    c.Call(sym::AddWorkRingRecordB, owner.address(), kDropEntryKind, x, y, kDropDisplayWord, b->heading.get(),
           AddWrap(b->speed_base.get(), b->speed_extra.get()), b->shot_kind.get());
    // The owner's stop request is seen on drop frames only.
    if (SubTaskStopRequested(run)) return run.End();

    if (LastVolleyFired(b->drops_left)) {
      b->heading = AddWrap(b->heading.get(), 2);
      b->burst_length = AddWrap(b->burst_length.get(), b->burst_growth.get());
    }
    return 1;
  });
}

// The object fans, the common build's version of the 3B7 launcher's
// worker: rows fanned at 0, 64 and 128 either way.
uint32_t ObjectFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>>) {
  using namespace common_scatter_fan_tasks;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<ObjectFanBlock>(run, [&](gp<ObjectFanBlock> b) -> uint32_t {
    const LargeComposite w = LargeComposite::Of(owner);
    const int32_t x = w.x().get(), y = w.y().get();
    // The target is sought on every frame, waiting or not.
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    if (BurstWaits(*b, [] {})) return 1;
    if (!CommonCountDown(b->volley_countdown)) return 1;
    b->volley_countdown = b->volley_interval.get();

    const int32_t centre = SubWrap(aim, b->aim_offset.get());
    const int32_t sx = AddWrap(x, b->spawn_dx.get()), sy = AddWrap(y, b->spawn_dy.get());
    WithParameterBlock(
        c, kSpawnParameterBytes,
        [&](gp<be<int32_t>> words) {
          FanObjectWords& o = *gp<FanObjectWords>(words.address());
          o.word_12 = b->object_word_12.get();
          o.word_20 = b->object_word_20.get();
          o.owner = owner.address();
          o.aim = aim;
        },
        [&](gp<be<int32_t>> words) {
          FanObjectWords& o = *gp<FanObjectWords>(words.address());
          for (int32_t row = 0; row < b->rows.get(); ++row) {
            o.row_word = kFirstRowWord + kRowWordStep * row;
            o.row = row;
            for (int32_t turn : kFanTurns) {
              o.direction = AddWrap(centre, turn);
              c.Call<uint32_t>(sym::StartListedObject, kFanObjectType, sx, sy, words.address());
            }
          }
          return 0u;
        });

    if (LastVolleyFired(b->volleys_left)) run.End();
    return 1;
  });
}


}  // namespace orvane::module
