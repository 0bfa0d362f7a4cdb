// The common build's cone launcher of a composite enemy of unit group 6:
// it aims a launcher inside a downward cone (192 to 320) a unit a frame
// until the first volley of each burst, launches three objects a volley
// from a circle round its point, and fires bullet pairs on its own timer.
// The third character's modules keep to the first pair pattern. It runs in
// the place of the tracking turret's first worker, whose starter fills its
// block (boss_turrets.cpp); the base build's turret launches one object a
// volley and fires slower, lighter pairs.
#include <cstdint>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace common_cone_launcher {

struct ConeOwnerWork {
  uint8_t unused_0[36];
  be<uint32_t> sequence_manager;  // the part sequence's task manager
  uint8_t unused_40[36];
  be<uint32_t> direction;  // published for the unit's drawing
  be<uint32_t> published;
  uint8_t unused_84[6728];
  be<int32_t> x, y;  // the launcher point
  uint8_t unused_6820[44];
  be<uint32_t> sequence_state;  // 0 or 2 while idle
};
XRT_CHECK_OFFSET(ConeOwnerWork, direction, 76);
XRT_CHECK_OFFSET(ConeOwnerWork, x, 6812);
XRT_CHECK_OFFSET(ConeOwnerWork, sequence_state, 6864);

struct ConeBlock {
  be<int32_t> volley_countdown, volley_reload;
  uint8_t unused_8[8];
  be<int32_t> volleys_left, burst_length;
  be<int32_t> volleys_fired;
  be<int32_t> pair_countdown, pair_reload;
  be<int32_t> bursts_left;
  be<int32_t> unused_40;
  be<uint32_t> direction;  // kept to 16 bits
  be<int32_t> unused_48;
  be<int32_t> offset;
  be<uint32_t> kind;
  be<int32_t> speed;
  be<int32_t> launch_speed;  // +4 a volley, at most 144; 48 after a burst
  be<int32_t> late_speed;    // after the 24th volley, +4 a volley, at most 128
  be<uint32_t> locked;       // 0 while the launcher aims
  be<int32_t> unused_76;
  be<uint32_t> pairs;  // bit 0 picks the pair pattern
  uint8_t unused_84[8];
};
XRT_CHECK_OFFSET(ConeBlock, direction, 44);
XRT_CHECK_OFFSET(ConeBlock, launch_speed, 64);
XRT_CHECK_OFFSET(ConeBlock, pairs, 80);
XRT_CHECK_SIZE(ConeBlock, 92);

constexpr uint32_t kLaunchedType = 162;
constexpr int32_t kConeLow = 192, kConeHigh = 320;
constexpr int32_t kLaunchSide = 80, kLaunchRadiusShift = 9;
constexpr int32_t kLaunchSpeedCap = 144, kLaunchSpeedReset = 48, kLateSpeedCap = 128;
constexpr int32_t kLateAfter = 23;
constexpr int32_t kBurstGrowth = 4, kBurstPause = 32;
constexpr int32_t kPairDrop = 0x180000;

int32_t Capped(int32_t value, int32_t cap) { return value > cap - 1 ? cap : value; }

void Launch(GuestContext& c, gp<ConeOwnerWork> w, const ConeBlock& b, uint32_t a) {
  const int32_t x = AddWrap(w->x.get(), static_cast<int32_t>(static_cast<uint32_t>(Sine(c, a)) << kLaunchRadiusShift));
  const int32_t y =
      AddWrap(w->y.get(), static_cast<int32_t>(static_cast<uint32_t>(Sine(c, a + 128)) << kLaunchRadiusShift));
  for (int32_t turn : {kLaunchSide, -kLaunchSide, 0}) {
    WithParameterBlock(
        c, kSpawnParameterBytes,
        [&](gp<be<int32_t>> p) {
          p[3] = static_cast<int32_t>(w.address());
          p[4] = AddWrap(static_cast<int32_t>(a), turn);
          p[5] = b.launch_speed.get();
          p[6] = 0;
        },
        [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartListedObject, kLaunchedType, x, y, p.address()); });
  }
}

}  // namespace common_cone_launcher
}  // namespace

uint32_t ConeLauncherTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>>) {
  using namespace common_cone_launcher;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<ConeBlock>(run, [&](gp<ConeBlock> b) -> uint32_t {
    const gp<ConeOwnerWork> w(owner->work_address.get());
    if (b->locked.get() == 0) {
      int32_t d = static_cast<int32_t>(SubTaskAim(c, owner, w->x.get(), w->y.get()));
      d = d >= kConeHigh ? kConeHigh : d <= kConeLow ? kConeLow : d;
      b->direction = static_cast<uint32_t>(TurnSubTaskAngle(c, static_cast<uint32_t>(d),
                                                            static_cast<int32_t>(b->direction.get()), 1)) &
                     0xFFFF;
      w->direction = b->direction.get() + static_cast<uint32_t>(b->offset.get());
      w->published = 1;
      const uint32_t state = w->sequence_state.get();
      if (state == 0 || state == 2) {
        c.Call<uint32_t>(sym::StartTask20, w->sequence_manager.get(), c.Address(sym::StartPartSequenceTask), 0u);
      }
    }
    const uint32_t a = b->direction.get() + static_cast<uint32_t>(b->offset.get());
    bool spent = false;
    if (CommonCountDown(b->volley_countdown)) {
      b->volley_countdown = b->volley_reload.get();
      Launch(c, w, *b, a);
      b->launch_speed = Capped(AddWrap(b->launch_speed.get(), 4), kLaunchSpeedCap);
      if (b->volleys_fired.get() > kLateAfter) b->late_speed = Capped(AddWrap(b->late_speed.get(), 4), kLateSpeedCap);
      // The launcher stops aiming at the burst's first volley.
      b->locked = 1;
      b->volleys_fired = AddWrap(b->volleys_fired.get(), 1);
      if (LastVolleyFired(b->volleys_left)) {
        b->volleys_fired = 0;
        b->launch_speed = kLaunchSpeedReset;
        b->burst_length = AddWrap(b->burst_length.get(), kBurstGrowth);
        b->volleys_left = b->burst_length.get();
        b->volley_countdown = kBurstPause;
        b->locked = 0;
        b->bursts_left = SubWrap(b->bursts_left.get(), 1);
        spent = b->bursts_left.get() < 1;
      }
    }
    // The pairs go on in the frame the last burst ends; the task ends after
    // them, so they never read or write the block once it is freed.
    if (CommonCountDown(b->pair_countdown)) {
      b->pair_countdown = b->pair_reload.get();
      const int32_t px = w->x.get(), py = AddWrap(w->y.get(), kPairDrop);
      const bool first = CommonAttackWords().cone_first_pairs_only || (b->pairs.get() & 1) != 0;
      const int32_t speed = first ? b->speed.get() : AddWrap(b->speed.get(), 1);
      const int32_t word_18 = first ? 13 : 12;
      for (int32_t turn : {kLaunchSide, -kLaunchSide}) {
        CarriedPoolShot(c, owner, !PoolNoFire(c),
                        {static_cast<int32_t>(b->kind.get()), px, py, speed, AddWrap(static_cast<int32_t>(a), turn)},
                        word_18, 12);
      }
      b->pairs = b->pairs.get() + 1;
    }
    if (spent) run.End();
    return 1;
  });
}

}  // namespace orvane::module
