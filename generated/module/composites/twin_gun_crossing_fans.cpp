// The type 1a-10 enemy's crossing-fan spray as the common build has it:
// from its two guns (part 21's and part 22's glow points), waves of fans
// aimed at the target and then swung apart a unit a volley, faster each
// volley, in cycles that grow by two waves and a bullet per fan; beside
// them, every ninth frame, a spray of four-bullet clusters in the spokes of
// the lower half-turn about a base direction that wanders with a turning
// speed drawn anew now and then. The task ends after the third cycle.

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/twin_gun_sub_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace twin_gun_crossing_fans {

using namespace twin_gun_shots;
using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct CrossingFanBlock {
  be<int32_t> fan_countdown;  // +0
  be<int32_t> wave_pause;     // +4
  be<int32_t> fan_interval;   // +8
  be<int32_t> volleys_left;   // +12: 10 on a wave's first volley
  be<int32_t> unread_16;      // 10
  be<int32_t> waves_left;     // +20
  be<int32_t> cycle_waves;    // +24: +2 a cycle
  be<int32_t> cycles_left;    // +28
  be<int32_t> b_angle;        // +32
  be<int32_t> a_angle;        // +36
  be<int32_t> fan_speed;      // +40
  be<int32_t> fan_count;      // +44: +1 a cycle
  be<int32_t> swing;          // +48: per volley, reversed per wave
  be<int32_t> opening;        // +52: +4 a cycle
  be<int32_t> spray_countdown;  // +56
  be<int32_t> redraw_left;      // +60
  be<int32_t> unread_64;
  be<int32_t> spray_speed;      // +68
  be<int32_t> spray_angle;      // +72
  be<int32_t> spray_turn;       // +76
  be<int32_t> target_turn;      // +80
  be<int32_t> unread_84;
};
XRT_CHECK_OFFSET(CrossingFanBlock, b_angle, 32);
XRT_CHECK_OFFSET(CrossingFanBlock, spray_countdown, 56);
XRT_CHECK_OFFSET(CrossingFanBlock, target_turn, 80);
XRT_CHECK_SIZE(CrossingFanBlock, 88);

constexpr int32_t kFanKind = 61, kFanSpacing = 32;
constexpr int32_t kSpokes = 10, kSpokeSpacing = 51;

// A bullet of a spray cluster: kind, offset from the gun and speed offset.
struct ClusterBullet {
  int32_t kind, dx, dy, speed;
};
constexpr ClusterBullet kCluster[4] = {{17, 0, -0x30000, -25},
                                       {15, -0x40000, 0xA0000, -22},
                                       {18, -0xA0000, 0x170000, -19},
                                       {19, -0x100000, 0x240000, -16}};

// Only the spokes of the lower half-turn fire; a spoke below 0 (before it is
// masked) is outside it.
bool SpokeFires(int32_t d) { return d >= 128 && d <= 384; }

void FanRequest(GuestContext& c, gp<ObjectRecord> owner, bool held, FiringPoint at, int32_t speed, int32_t angle,
                int32_t count) {
  if (held) return;
  TakeOwnedPoolShot(c, owner.address(), PoolShot{kFanKind, at.x, at.y, speed, angle},
                    CarryWords(count, kFanSpacing));
}

// The fan volleys; false once the task has ended (the block is then gone).
bool FanVolleys(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, CrossingFanBlock& b, bool held,
                FiringPoint ga, FiringPoint gb) {
  if (!CountDown(b.fan_countdown)) return true;
  b.fan_countdown = b.fan_interval.get();
  if (b.volleys_left.get() == 10) {
    b.b_angle = SubWrap(AimFromGunPoint(c, owner, gb), b.opening.get());
    b.a_angle = AddWrap(AimFromGunPoint(c, owner, ga), b.opening.get());
  }
  FanRequest(c, owner, held, gb, b.fan_speed.get(), b.b_angle.get(), b.fan_count.get());
  FanRequest(c, owner, held, ga, b.fan_speed.get(), b.a_angle.get(), b.fan_count.get());
  b.fan_speed = AddWrap(b.fan_speed.get(), 2);
  b.b_angle = AddWrap(b.b_angle.get(), b.swing.get());
  b.a_angle = SubWrap(b.a_angle.get(), b.swing.get());
  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  if (b.volleys_left.get() >= 0) return true;
  // The wave is over: the swing reverses and the target player changes.
  b.volleys_left = 10;
  b.swing = SubWrap(0, b.swing.get());
  b.fan_countdown = b.wave_pause.get();
  ToggleTargetPlayer(owner);
  b.fan_speed = -10;
  b.waves_left = SubWrap(b.waves_left.get(), 1);
  if (b.waves_left.get() >= 0) return true;
  b.cycles_left = SubWrap(b.cycles_left.get(), 1);
  if (b.cycles_left.get() < 0) {
    // The last cycle is over. The kill releases the block, so the frame
    // ends here: the spray due in it isn't fired.
    run.End();
    return false;
  }
  b.fan_countdown = 96;
  b.fan_count = AddWrap(b.fan_count.get(), 1);
  b.cycle_waves = AddWrap(b.cycle_waves.get(), 2);
  b.waves_left = b.cycle_waves.get();
  b.opening = AddWrap(b.opening.get(), 4);
  return true;
}

void SprayFrom(GuestContext& c, gp<ObjectRecord> owner, bool held, FiringPoint gun, int32_t first, int32_t speed) {
  int32_t d = first;
  for (int32_t k = 0; k < kSpokes; ++k) {
    if (SpokeFires(d) && !held) {
      for (const ClusterBullet& l : kCluster) {
        Single(c, owner, l.kind, ShiftedPoint(gun, l.dx, l.dy), AddWrap(speed, l.speed), d);
      }
    }
    d = AddWrap(d, kSpokeSpacing) & 511;
  }
}

void Spray(GuestContext& c, gp<ObjectRecord> owner, CrossingFanBlock& b, bool held, FiringPoint ga, FiringPoint gb) {
  if (!CountDown(b.spray_countdown)) return;
  b.spray_countdown = 8;
  const int32_t speed = b.spray_speed.get();
  SprayFrom(c, owner, held, ga, SubWrap(b.spray_angle.get(), 8), speed);
  SprayFrom(c, owner, held, gb, AddWrap(b.spray_angle.get(), 8), speed);
  b.spray_angle = AddWrap(b.spray_angle.get(), b.spray_turn.get()) & 511;
  if (b.spray_turn.get() != b.target_turn.get()) {
    b.spray_turn = AddWrap(b.spray_turn.get(), b.spray_turn.get() < b.target_turn.get() ? 1 : -1);
  }
  if (!CountDown(b.redraw_left)) return;
  // A new target turn, always of the other sign (0 counts as positive).
  b.redraw_left = AddWrap(20, Draw(c) % 41);
  const int32_t r = Draw(c) % 11;
  b.target_turn = b.target_turn.get() >= 0 ? -3 - r : 3 + r;
}

uint32_t Starter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<CrossingFanBlock>(
      c, gp<ObjectRecord>(object), manager, handle, sym::AimedPairWheelWorker, [&](CrossingFanBlock& b) {
        b.fan_countdown = 96;
        b.wave_pause = 32;
        b.fan_interval = 1;
        b.volleys_left = 10;
        b.unread_16 = 10;
        b.waves_left = 4;
        b.cycle_waves = 4;
        b.cycles_left = 2;
        b.fan_speed = -10;
        b.fan_count = 2;
        b.swing = 1;
        b.opening = 0;
        b.spray_countdown = 16;
        b.redraw_left = 20 + Draw(c) % 41;
        b.unread_64 = b.redraw_left.get();
        b.spray_speed = 7;
        b.spray_turn = (Draw(c) & 1) != 0 ? -3 : 3;
        b.target_turn = b.spray_turn.get();
        b.spray_angle = Draw(c) & 511;
        b.unread_84 = 0;
      });
}

uint32_t Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<CrossingFanBlock>(run, [&](gp<CrossingFanBlock> block) -> uint32_t {
    CrossingFanBlock& b = *block;
    const gp<Type1a10Work> w = Type1a10WorkOf(owner);
    const FiringPoint ga(w->Tail().anchors.part21), gb(w->Tail().anchors.part22);
    const bool held = PoolNoFire(c);
    if (FanVolleys(c, owner, run, b, held, ga, gb)) Spray(c, owner, b, held, ga, gb);
    return 1;
  });
}

}  // namespace twin_gun_crossing_fans
}  // namespace

uint32_t CrossingFanSprayStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_crossing_fans::Starter(c, object, manager, handle);
}
uint32_t CrossingFanSprayWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_crossing_fans::Worker(c, object, manager, handle);
}

}  // namespace orvane::module
