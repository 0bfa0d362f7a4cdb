// The type 1a-10 enemy's twin-ring spin as the common build has it: full
// rings from its two guns (part 8's two glow points), one per gun a volley.
// In phase A the rings turn fast in opposite directions, the kind changing
// from volley to volley; in phase B they go on slowly, turning a unit a
// volley, while each gun also fires aimed double fans every second frame.
// Two cycles of the two phases make the pattern (one in the fourth
// character's modules); the task ends after the last phase B.

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/twin_gun_sub_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace twin_gun_ring_spin {

using namespace twin_gun_shots;
using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct RingSpinBlock {
  be<int32_t> sense;             // +0: odd turns +5, even -5
  be<int32_t> phase;             // +4: 0 phase A, 1 phase B
  be<int32_t> ring_countdown;    // +8
  be<int32_t> b_reload;          // +12: the ring clock as phase B starts
  be<int32_t> rings_left;        // +16
  be<int32_t> a_length;          // +20: at most 240
  be<int32_t> cycles_left;       // +24
  be<int32_t> turn;              // +28: 5 or -5
  be<int32_t> ring_speed;        // +32
  be<int32_t> next_ring_speed;   // +36
  be<int32_t> ring_count;        // +40
  be<int32_t> b_ring_count;      // +44
  be<int32_t> b_angle;           // +48: gun B's ring
  be<int32_t> a_angle;           // +52: gun A's ring
  be<int32_t> fan_countdown;     // +56
  be<int32_t> fans_left;         // +60
  be<int32_t> b_length;          // +64
  be<int32_t> fan_speed;         // +68: at most 20
  be<int32_t> fan_start_speed;   // +72
  be<int32_t> a_aim, b_aim;      // +76, +80
  uint8_t unused_84[40];
};
XRT_CHECK_OFFSET(RingSpinBlock, turn, 28);
XRT_CHECK_OFFSET(RingSpinBlock, b_angle, 48);
XRT_CHECK_OFFSET(RingSpinBlock, fan_countdown, 56);
XRT_CHECK_OFFSET(RingSpinBlock, a_aim, 76);
XRT_CHECK_SIZE(RingSpinBlock, 124);

constexpr int32_t kMask = 511;
constexpr int32_t kLongestPhaseA = 240;

// The rings of a volley: odd counts kind 20, even ones kind 45 through the
// firing family, turned by half a spacing.
void Rings(GuestContext& c, gp<ObjectRecord> owner, const RingSpinBlock& b, FiringPoint ga, FiringPoint gb) {
  const int32_t n = b.ring_count.get();
  // A ring of no bullets has no spacing (and no division by 0).
  const int32_t s = n != 0 ? 512 / n : 0;
  if ((b.rings_left.get() & 1) != 0) {
    Fan(c, owner, 20, ga, b.ring_speed.get(), b.a_angle.get() & kMask, n, s);
    Fan(c, owner, 20, gb, b.ring_speed.get(), b.b_angle.get() & kMask, n, s);
    return;
  }
  const int32_t speed = SubWrap(b.ring_speed.get(), 9);
  c.Call(sym::FireEnemyBullet, owner.address(), 45, ga.x, ga.y, speed, SubWrap(b.a_angle.get(), s / 2) & kMask, n, s,
         1);
  c.Call(sym::FireEnemyBullet, owner.address(), 45, gb.x, gb.y, speed, AddWrap(b.b_angle.get(), s / 2) & kMask, n, s,
         1);
}

void RingClock(GuestContext& c, gp<ObjectRecord> owner, RingSpinBlock& b, FiringPoint ga, FiringPoint gb) {
  if (!CountDown(b.ring_countdown)) return;
  const TwinGunSubTaskRules& rules = Build().twin_gun_sub_task_rules;
  const bool phase_b = b.phase.get() != 0;
  b.ring_countdown = phase_b ? rules.ring_spin_b_interval : 1;
  // The first volley of a phase A picks the turn.
  if (b.rings_left.get() == b.a_length.get()) b.turn = (b.sense.get() & 1) != 0 ? 5 : -5;
  Rings(c, owner, b, ga, gb);
  b.rings_left = SubWrap(b.rings_left.get(), 1);
  if (phase_b) {
    const int32_t g = b.turn.get() <= 0 ? 1 : -1;
    b.a_angle = AddWrap(b.a_angle.get(), g) & kMask;
    b.b_angle = SubWrap(b.b_angle.get(), g) & kMask;
    return;
  }
  b.a_angle = SubWrap(b.a_angle.get(), b.turn.get()) & kMask;
  b.b_angle = AddWrap(b.b_angle.get(), b.turn.get()) & kMask;
  if (b.rings_left.get() >= 0) return;
  // Phase A is over: on to phase B.
  ToggleTargetPlayer(owner);
  b.ring_count = b.b_ring_count.get();
  b.a_length = Min(AddWrap(b.a_length.get(), rules.ring_spin_sweep_growth), kLongestPhaseA);
  b.ring_countdown = b.b_reload.get();
  if (b.b_reload.get() < 2) b.b_reload = 1;
  b.phase = 1;
  b.next_ring_speed = AddWrap(b.next_ring_speed.get(), 1);
  b.ring_speed = b.next_ring_speed.get();
  b.sense = AddWrap(b.sense.get(), 1);
}

// The aimed fans of phase B; true once the task's last phase B is over.
bool AimedFans(GuestContext& c, gp<ObjectRecord> owner, RingSpinBlock& b, FiringPoint ga, FiringPoint gb) {
  if (!CountDown(b.fan_countdown)) return false;
  b.fan_countdown = 1;
  if (b.fans_left.get() != b.b_length.get()) {
    b.a_aim = TurnSubTaskAngle(c, static_cast<uint32_t>(AimFromGunPoint(c, owner, ga)), b.a_aim.get(), 1) & kMask;
    b.b_aim = TurnSubTaskAngle(c, static_cast<uint32_t>(AimFromGunPoint(c, owner, gb)), b.b_aim.get(), 1) & kMask;
  } else {
    // The first fans of a phase B are aimed outright.
    b.a_aim = AimFromGunPoint(c, owner, ga) & kMask;
    b.b_aim = AimFromGunPoint(c, owner, gb) & kMask;
  }
  const TwinGunSubTaskRules& rules = Build().twin_gun_sub_task_rules;
  const int32_t spacing = rules.ring_spin_fan_spacing, speed = b.fan_speed.get();
  Fan(c, owner, 19, ga, speed, b.a_aim.get(), 7, spacing);
  Fan(c, owner, 18, ga, SubWrap(speed, 10), b.a_aim.get(), 6, spacing);
  Fan(c, owner, 19, gb, speed, b.b_aim.get(), 7, spacing);
  Fan(c, owner, 18, gb, SubWrap(speed, 10), b.b_aim.get(), 6, spacing);
  b.fan_speed = Min(AddWrap(speed, rules.ring_spin_fan_speed_step), 20);
  b.fans_left = SubWrap(b.fans_left.get(), 1);
  if (b.fans_left.get() >= 0) return false;
  b.cycles_left = SubWrap(b.cycles_left.get(), 1);
  if (b.cycles_left.get() < 0) return true;
  // Back to phase A, the next phase B longer and its fans faster.
  ToggleTargetPlayer(owner);
  b.fan_countdown = 80;
  b.b_length = AddWrap(b.b_length.get(), 8);
  b.fans_left = b.b_length.get();
  b.phase = 0;
  b.fan_start_speed = AddWrap(b.fan_start_speed.get(), 10);
  b.fan_speed = b.fan_start_speed.get();
  b.rings_left = b.a_length.get();
  return false;
}

uint32_t Starter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return StartQuietSubTask<RingSpinBlock>(c, owner, manager, handle, sym::SpiralPairBurstWorker, [&](RingSpinBlock& b) {
    const TwinGunSubTaskRules& rules = Build().twin_gun_sub_task_rules;
    const int32_t r = Draw(c) % 5;
    const int32_t a = Draw(c) & kMask;
    b.sense = Draw(c) & 1;
    b.phase = 0;
    b.ring_countdown = 64;
    b.b_reload = rules.ring_spin_b_reload;
    b.rings_left = AddWrap(rules.ring_spin_sweep, r);
    b.a_length = b.rings_left.get();
    b.cycles_left = rules.ring_spin_cycles;
    b.ring_speed = -23;
    b.next_ring_speed = -23;
    b.ring_count = 12;
    b.b_ring_count = 12;
    b.b_angle = a;
    b.a_angle = (512 - a) & kMask;
    b.fan_countdown = 96;
    b.fans_left = 72;
    b.b_length = 72;
    b.fan_speed = -5;
    b.fan_start_speed = -5;
    StartPartAnimation(c, manager, sym::PartModeOneStarter);
  });
}

uint32_t Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<RingSpinBlock>(run, [&](gp<RingSpinBlock> block) -> uint32_t {
    RingSpinBlock& b = *block;
    const gp<Type1a10Work> w = Type1a10WorkOf(owner);
    const FiringPoint ga(w->Tail().anchors.part8_left), gb(w->Tail().anchors.part8_right);
    RingClock(c, owner, b, ga, gb);
    // The fans run in phase B, from the frame the phase starts in.
    if (b.phase.get() == 1 && AimedFans(c, owner, b, ga, gb)) run.End();
    return 1;
  });
}

}  // namespace twin_gun_ring_spin
}  // namespace

uint32_t TwinRingSpinStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_ring_spin::Starter(c, object, manager, handle);
}
uint32_t TwinRingSpinWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_ring_spin::Worker(c, object, manager, handle);
}

}  // namespace orvane::module
