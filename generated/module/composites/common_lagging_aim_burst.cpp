// The common build's lagging aimed burst of a composite enemy of unit
// group 6: once armed, one burst of single bullets from high above the
// enemy; the first takes the fresh aim, the later ones turn toward the
// target a unit a shot, so they trail a moving target. Each shot is faster
// than the last by 3 (slower by 3 in the third character's modules), and
// the speed is restored when the burst ends. The base build aims every
// shot afresh and fires lighter bullets: its first speed-ramp burst, whose
// starter and worker symbols this burst and its starter run at.
//
// The speed-ramp bursts are said to test only the no-fire word before a
// shot in the seven other libraries. Read as the base worker kept there
// with that test alone, the first burst would aim every shot afresh with
// the base build's kind, speeds and words; read as the common build's
// worker in that place, which also tests the no-fire word alone, it is
// this burst. The common build's own account of the unit's three tasks
// holds: they stand in for the base unit's three, so these libraries run
// this burst and its starter there, and the second speed-ramp burst keeps
// the base worker with the no-fire test.
#include <cstdint>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace common_lagging_aim_burst {

struct LaggingAimBlock {
  be<int32_t> wait, pause;
  be<int32_t> shot_countdown, shot_reload;
  be<int32_t> volleys_left;  // shots left; 0 until armed
  be<int32_t> burst_length;
  be<int32_t> word_24;  // 8 from the starter, read by nothing
  be<int32_t> unused_28;
  be<uint32_t> kind;
  be<int32_t> speed;
  be<int32_t> first_speed;  // restored when the burst ends
  be<int32_t> unused_44;
  be<uint32_t> direction;
  uint8_t unused_52[8];
};
XRT_CHECK_OFFSET(LaggingAimBlock, kind, 32);
XRT_CHECK_OFFSET(LaggingAimBlock, direction, 48);
XRT_CHECK_SIZE(LaggingAimBlock, 60);

// The enemy's position in its work area.
struct LaggingAimOwnerWork {
  uint8_t unused_0[8];
  be<int32_t> x, y;
};
XRT_CHECK_OFFSET(LaggingAimOwnerWork, x, 8);

constexpr int32_t kMuzzleRise = 0x680000;
constexpr uint32_t kTurnStep = 1;
constexpr int32_t kWord18 = 15, kWord20 = 16;

}  // namespace common_lagging_aim_burst
}  // namespace

// Shots every word +4 of the parameters + 1 frames, word +0 of them in the
// burst, kind 19 from speed -8.
uint32_t LaggingAimBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> p) {
  using common_lagging_aim_burst::LaggingAimBlock;
  return StartSubTask<LaggingAimBlock>(c, owner, manager, handle, sym::SpeedRampBurstWorker,
                                       [&](gp<LaggingAimBlock> block) {
                                         LaggingAimBlock& b = *block;
                                         b.wait = 0;
                                         b.pause = 0;
                                         b.shot_countdown = 0;
                                         b.shot_reload = p[1].get();
                                         b.volleys_left = 0;
                                         b.burst_length = p[0].get();
                                         b.word_24 = 8;
                                         b.kind = 19;
                                         b.speed = -8;
                                         b.first_speed = -8;
                                       });
}

uint32_t LaggingAimBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  using namespace common_lagging_aim_burst;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<LaggingAimBlock>(run, [&](gp<LaggingAimBlock> b) -> uint32_t {
    if (BurstWaits(*b, [] {})) return 1;
    if (!CommonCountDown(b->shot_countdown)) return 1;
    b->shot_countdown = b->shot_reload.get();
    const LaggingAimOwnerWork& w = *gp<LaggingAimOwnerWork>(owner->work_address.get());
    const int32_t x = w.x.get(), y = SubWrap(w.y.get(), kMuzzleRise);
    const uint32_t aim = SubTaskAim(c, owner, x, y);
    b->direction = b->volleys_left.get() == b->burst_length.get()
                       ? aim
                       : static_cast<uint32_t>(
                             TurnSubTaskAngle(c, aim, static_cast<int32_t>(b->direction.get()), kTurnStep));
    CarriedPoolShot(c, owner, !PoolNoFire(c),
                    {static_cast<int32_t>(b->kind.get()), x, y, b->speed.get(), static_cast<int32_t>(b->direction.get())},
                    kWord18, kWord20);
    b->speed = AddWrap(b->speed.get(), CommonAttackWords().lagging_aim_speed_step);
    if (LastVolleyFired(b->volleys_left)) {
      b->speed = b->first_speed.get();
      run.End();
    }
    return 1;
  });
}

}  // namespace orvane::module
