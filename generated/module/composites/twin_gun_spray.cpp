// The type 1a-10 enemy's twin-gun spray as the common build has it, from
// its two guns (part 21's and part 22's glow points): a turning spray of
// kind-46 pairs in opposite directions from each gun throughout; aimed
// volleys of kind-19 bullets, first five-bullet streams, then three- and
// two-bullet bursts; at the end a double fan of 19 pairs of kind-37
// bullets, after which the task ends.

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/twin_gun_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace twin_gun_spray {

using namespace twin_gun_shots;
using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct TwinGunSprayBlock {
  be<int32_t> spray_countdown;  // +0
  be<int32_t> unread_4;         // 112
  be<int32_t> spray_interval;   // +8: down 1 a turn change, not below 3
  be<int32_t> turn_left;        // +12: shots to the next turn change
  be<int32_t> unread_16;        // 59
  be<int32_t> unread_20;        // 3
  be<int32_t> b_angle;          // +24
  be<int32_t> a_angle;          // +28
  be<int32_t> unread_32;        // 46
  be<int32_t> b_speed;          // +36: at most -4
  be<int32_t> a_speed;          // +40
  be<int32_t> unread_44;        // -20
  uint8_t unused_48[12];
  be<int32_t> b_turn;           // +60: added to +24
  be<int32_t> a_turn;           // +64: taken from +28
  be<int32_t> drawn_bit;        // +68: written, never read
  be<int32_t> volley_countdown;  // +72
  be<int32_t> volleys_left;      // +76
  be<int32_t> stream_volleys;    // +80
  be<int32_t> cycles_left;       // +84
  be<int32_t> stream_speed;      // +88
  be<int32_t> stream_speed_reload;  // +92
  be<int32_t> stream_step;          // +96
  be<int32_t> burst_interval;       // +100
  be<int32_t> unread_104;           // 5
  be<int32_t> burst_volleys;        // +108
  be<int32_t> series_left;          // +112
  be<int32_t> burst_speed;          // +116
  be<int32_t> burst_speed_reload;   // +120
  be<int32_t> burst_step;           // +124
  be<int32_t> bursting;             // +128: 0 streams, otherwise bursts
  be<int32_t> unread_132;
};
XRT_CHECK_OFFSET(TwinGunSprayBlock, b_angle, 24);
XRT_CHECK_OFFSET(TwinGunSprayBlock, b_turn, 60);
XRT_CHECK_OFFSET(TwinGunSprayBlock, volley_countdown, 72);
XRT_CHECK_OFFSET(TwinGunSprayBlock, burst_interval, 100);
XRT_CHECK_OFFSET(TwinGunSprayBlock, bursting, 128);
XRT_CHECK_SIZE(TwinGunSprayBlock, 136);

constexpr int32_t kSprayKind = 46, kAimedKind = 19, kFanKind = 37;

bool InLowerHalf(int32_t d) { return d >= 128 && d <= 384; }

// The last volley of the last series is due: no volleys, series or cycles
// are left.
bool LastVolley(const TwinGunSprayBlock& b) {
  return b.volleys_left.get() == 0 && b.series_left.get() == 0 && b.cycles_left.get() == 0;
}

void Bullet(GuestContext& c, gp<ObjectRecord> owner, bool held, int32_t kind, FiringPoint at, int32_t speed,
            int32_t angle) {
  if (!held) Single(c, owner, kind, at, speed, angle);
}

void Spray(GuestContext& c, gp<ObjectRecord> owner, TwinGunSprayBlock& b, FiringPoint ga, FiringPoint gb) {
  if (!CountDown(b.spray_countdown)) return;
  b.spray_countdown = b.spray_interval.get();
  const bool held = PoolNoFire(c);
  // Near the end only the bullets headed into the lower half-turn fire:
  // each bullet of a pair by its own direction, the second's being the
  // angle word half a turn round.
  const bool window = LastVolley(b);
  auto pair = [&](FiringPoint gun, int32_t speed, int32_t angle) {
    if (!window || InLowerHalf(angle)) Bullet(c, owner, held, kSprayKind, gun, speed, angle);
    if (!window || InLowerHalf(SubWrap(angle, 256) & 511)) {
      Bullet(c, owner, held, kSprayKind, gun, speed, AddWrap(angle, 256));
    }
  };
  pair(gb, SubWrap(b.b_speed.get(), 16), b.b_angle.get());
  pair(ga, SubWrap(b.a_speed.get(), 16), b.a_angle.get());
  b.b_angle = AddWrap(b.b_angle.get(), b.b_turn.get()) & 511;
  b.a_angle = SubWrap(b.a_angle.get(), b.a_turn.get()) & 511;
  b.turn_left = SubWrap(b.turn_left.get(), 1);
  if (b.turn_left.get() >= 0) return;
  // The turn changes: faster and quicker, the other way round.
  b.spray_interval = Max(SubWrap(b.spray_interval.get(), 1), 3);
  b.b_speed = Min(AddWrap(b.b_speed.get(), 3), -4);
  b.a_speed = Min(AddWrap(b.a_speed.get(), 3), -4);
  b.turn_left = AddWrap(59, MulWrap(2, RandomUpTo(c, 19)));
  const int32_t ta = AddWrap(6, RandomUpTo(c, 6)), tb = AddWrap(6, RandomUpTo(c, 6));
  const bool positive = b.b_turn.get() > 0;
  b.b_turn = positive ? SubWrap(0, ta) : ta;
  b.a_turn = positive ? SubWrap(0, tb) : tb;
  b.spray_countdown = 6;
}

// An aimed volley of n kind-19 bullets from a gun, speeds base + k step.
void AimedLine(GuestContext& c, gp<ObjectRecord> owner, FiringPoint gun, int32_t angle, int32_t n, int32_t base,
               int32_t step) {
  const bool held = PoolNoFire(c);
  for (int32_t k = 0; k < n; ++k) {
    Bullet(c, owner, held, kAimedKind, gun, SubWrap(AddWrap(base, MulWrap(k, step)), 16), angle);
  }
}

void Streams(GuestContext& c, gp<ObjectRecord> owner, TwinGunSprayBlock& b, FiringPoint ga, FiringPoint gb) {
  b.volley_countdown = 64;
  for (const FiringPoint& gun : {ga, gb}) {
    AimedLine(c, owner, gun, AimFromGunPoint(c, owner, gun), 5, b.stream_speed.get(), b.stream_step.get());
  }
  ToggleTargetPlayer(owner);
  b.stream_speed = AddWrap(b.stream_speed.get(), 6);
  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  if (b.volleys_left.get() >= 0) return;
  // On to the bursts.
  b.stream_speed_reload = AddWrap(b.stream_speed_reload.get(), 4);
  b.stream_speed = b.stream_speed_reload.get();
  b.volley_countdown = 80;
  b.bursting = 1;
  b.volleys_left = b.burst_volleys.get();
  b.stream_volleys = AddWrap(b.stream_volleys.get(), 2);
  b.stream_step = SubWrap(b.stream_step.get(), 1);
  b.drawn_bit = RandomUpTo(c, 1);
}

// The closing double fan: 19 pairs spreading from the aims, each bullet
// placed 640 sine units out along its own direction turned half a turn.
void FinalFan(GuestContext& c, gp<ObjectRecord> owner, FiringPoint ga, FiringPoint gb) {
  const int32_t aim_a = SubWrap(AimFromGunPoint(c, owner, ga), 2);
  const int32_t aim_b = AddWrap(AimFromGunPoint(c, owner, gb), 2);
  const bool held_a = PoolNoFire(c), held_b = PoolNoFire(c);
  auto placed = [&](FiringPoint gun, int32_t angle) {
    const uint32_t back = static_cast<uint32_t>(SubWrap(angle, 256));
    return FiringPoint{AddWrap(gun.x, MulWrap(640, Sine(c, back & 511))),
                       AddWrap(gun.y, MulWrap(640, Sine(c, (back + 128) & 511)))};
  };
  for (int32_t i = 0; i < 19; ++i) {
    const int32_t a = AddWrap(aim_a, 4 * i), bb = SubWrap(aim_b, 4 * i);
    Bullet(c, owner, held_a, kFanKind, placed(ga, a), -48, a);
    Bullet(c, owner, held_b, kFanKind, placed(gb, bb), -48, bb);
  }
}

// A burst volley; false once the task has ended.
bool Bursts(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, TwinGunSprayBlock& b, FiringPoint ga,
            FiringPoint gb) {
  if (b.volleys_left.get() == 1 && b.series_left.get() == 0 && b.cycles_left.get() == 0) {
    b.volley_countdown = AddWrap(b.burst_interval.get(), 48);
  } else if (!LastVolley(b)) {
    b.volley_countdown = b.burst_interval.get();
  } else {
    FinalFan(c, owner, ga, gb);
    run.End();
    return false;
  }
  const int32_t n = b.series_left.get() != 0 ? 3 : 2;
  for (const FiringPoint& gun : {ga, gb}) {
    const int32_t aim = AimFromGunPoint(c, owner, gun);
    const int32_t angle = SubWrap(AddWrap(aim, MulWrap(4, RandomUpTo(c, 3))), 8);
    AimedLine(c, owner, gun, angle, n, b.burst_speed.get(), b.burst_step.get());
  }
  ToggleTargetPlayer(owner);
  b.burst_speed = AddWrap(b.burst_speed.get(), b.series_left.get() == 0 ? 3 : 2);
  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  if (b.volleys_left.get() >= 0) return true;
  b.series_left = SubWrap(b.series_left.get(), 1);
  if (b.series_left.get() >= 0) {
    // The next series: two-bullet bursts, close together and two more.
    b.volley_countdown = 40;
    b.burst_interval = 8;
    b.burst_volleys = AddWrap(b.burst_volleys.get(), 2);
    b.volleys_left = b.burst_volleys.get();
    return true;
  }
  b.cycles_left = SubWrap(b.cycles_left.get(), 1);
  if (b.cycles_left.get() < 0) {
    run.End();
    return false;
  }
  // Another cycle: the streams start again.
  b.bursting = 0;
  b.series_left = 1;
  b.volleys_left = b.stream_volleys.get();
  b.burst_speed_reload = AddWrap(b.burst_speed_reload.get(), 1);
  b.burst_speed = b.burst_speed_reload.get();
  b.volley_countdown = 96;
  b.burst_interval = 20;
  b.burst_step = SubWrap(b.burst_step.get(), 1);
  b.drawn_bit = RandomUpTo(c, 1);
  return true;
}

uint32_t Starter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<TwinGunSprayBlock>(
      c, gp<ObjectRecord>(object), manager, handle, sym::TwinPointBarrageWorker, [&](TwinGunSprayBlock& b) {
        b.b_speed = RandomUpTo(c, 3) - 20;
        b.a_speed = RandomUpTo(c, 3) - 20;
        const int32_t tb = 6 + RandomUpTo(c, 6), ta = 6 + RandomUpTo(c, 6);
        const bool negative = RandomUpTo(c, 1) == 1;
        b.b_turn = negative ? -tb : tb;
        b.a_turn = negative ? -ta : ta;
        b.a_angle = RandomUpTo(c, 511);
        // A bitwise AND of the two values, as the game has it.
        b.b_angle = AddWrap(RandomUpTo(c, 63), 479) & AddWrap(b.a_angle.get(), 128);
        b.drawn_bit = RandomUpTo(c, 1);
        b.spray_countdown = 32;
        b.unread_4 = 112;
        b.spray_interval = 6;
        b.turn_left = 59;
        b.unread_16 = 59;
        b.unread_20 = 3;
        b.unread_32 = 46;
        b.unread_44 = -20;
        b.volley_countdown = 96;
        b.volleys_left = 3;
        b.stream_volleys = 3;
        b.cycles_left = 0;
        b.stream_speed = 0;
        b.stream_speed_reload = 0;
        b.stream_step = -5;
        b.burst_interval = 20;
        b.unread_104 = 5;
        b.burst_volleys = 5;
        b.series_left = 1;
        b.burst_speed = 4;
        b.burst_speed_reload = 4;
        b.burst_step = -7;
        b.bursting = 0;
        b.unread_132 = 0;
      });
}

uint32_t Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TwinGunSprayBlock>(run, [&](gp<TwinGunSprayBlock> block) -> uint32_t {
    TwinGunSprayBlock& b = *block;
    const gp<Type1a10Work> w = Type1a10WorkOf(owner);
    const FiringPoint ga(w->Tail().anchors.part21), gb(w->Tail().anchors.part22);
    Spray(c, owner, b, ga, gb);
    if (!CountDown(b.volley_countdown)) return 1;
    if (b.bursting.get() == 0) {
      Streams(c, owner, b, ga, gb);
    } else {
      Bursts(c, owner, run, b, ga, gb);
    }
    return 1;
  });
}

}  // namespace twin_gun_spray
}  // namespace

uint32_t TwinGunSprayStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_spray::Starter(c, object, manager, handle);
}
uint32_t TwinGunSprayWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return twin_gun_spray::Worker(c, object, manager, handle);
}

}  // namespace orvane::module
