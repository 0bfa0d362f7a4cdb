// The group-5 boss's gun-pair and single-point fan sub-tasks as the common
// build has them: the narrowing pair volley (a bullet from each of the two
// lower guns, their offsets from one aim closing by 14 a volley until the
// streams cross), the paired-gun fan (a five-way fan from each gun, bursts
// until the task is asked to end), the aimed seven-way fan from the muzzle
// above the centre, and the side thirteen-way fan, which switches the
// enemy's target player after every volley. Their shots are queued from the
// pool directly, held only by the no-fire word; the player-state byte is
// never read.

#include "generated/module/composites/unit5_gun_fans.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/boss_patterns.h"
#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace unit5_gun_fans {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The words all four keep from +4: a wait and its reload, a volley
// countdown and its reload, the volleys left (0 while waiting) and the
// volleys of a burst.
struct GunVolleyCounters {
  be<int32_t> wait;               // +4
  be<int32_t> pause;              // +8
  be<int32_t> volley_countdown;   // +12
  be<int32_t> volley_interval;    // +16
  be<int32_t> volleys_left;       // +20
  be<int32_t> volleys;            // +24
};
XRT_CHECK_SIZE(GunVolleyCounters, 24);

struct GunPairBlock {
  be<int32_t> unread_0;
  GunVolleyCounters counters;
  be<int32_t> unread_28, unread_32;
  be<int32_t> aim;          // +36: taken at a burst's first volley
  be<int32_t> side_offset;  // +40: the narrowing pair's, 160 at each burst
  be<int32_t> unset_44;
  be<int32_t> kind;         // +48
  be<int32_t> speed;        // +52
  be<int32_t> burst_end;    // +56: cleared as a burst ends
  uint8_t unread_60[12];
};
XRT_CHECK_OFFSET(GunPairBlock, counters, 4);
XRT_CHECK_OFFSET(GunPairBlock, aim, 36);
XRT_CHECK_OFFSET(GunPairBlock, kind, 48);
XRT_CHECK_OFFSET(GunPairBlock, burst_end, 56);
XRT_CHECK_SIZE(GunPairBlock, 72);

struct AimedSevenWayFanBlock {
  be<int32_t> unset_0;
  GunVolleyCounters counters;
  be<int32_t> unread_28, unread_32;
  be<int32_t> kind;   // +36
  be<int32_t> speed;  // +40
  be<int32_t> unread_44;
  uint8_t unset_48[12];
};
XRT_CHECK_OFFSET(AimedSevenWayFanBlock, kind, 36);
XRT_CHECK_SIZE(AimedSevenWayFanBlock, 60);

struct SideThirteenWayFanBlock {
  be<int32_t> unread_0;
  GunVolleyCounters counters;
  be<int32_t> unread_28, unread_32, unread_36;
  be<int32_t> kind;          // +40
  be<int32_t> speed;         // +44
  be<int32_t> speed_offset;  // +48
  be<int32_t> side;          // +52: 1 right, -1 left
};
XRT_CHECK_OFFSET(SideThirteenWayFanBlock, kind, 40);
XRT_CHECK_OFFSET(SideThirteenWayFanBlock, side, 52);
XRT_CHECK_SIZE(SideThirteenWayFanBlock, 56);

constexpr int32_t kUnit = 0x10000;
constexpr int32_t kGunOut = 45 * kUnit, kGunDown = 41 * kUnit;
constexpr int32_t kNarrowingStart = 160, kNarrowingStep = 14;
constexpr int32_t kPairFanWays = 5, kRightFanSpacing = 48, kLeftFanSpacing = 24;
constexpr int32_t kCentreMuzzleUp = 72 * kUnit;
constexpr int32_t kSideMuzzleOut = 24 * kUnit, kSideMuzzleUp = 80 * kUnit;
constexpr int32_t kFanSpacing = 16;

// The wait and the volley countdown; true when a volley is due. `begin`
// runs as a burst starts.
template <typename Begin>
bool VolleyDue(GunVolleyCounters& b, Begin&& begin) {
  if (b.volleys_left.get() == 0) {
    if (CountDown(b.wait)) {
      b.wait = b.pause.get();
      b.volleys_left = b.volleys.get();
      begin();
    }
    return false;
  }
  if (!CountDown(b.volley_countdown)) return false;
  b.volley_countdown = b.volley_interval.get();
  return true;
}

// One volley done; true when it was the burst's last.
bool BurstOver(GunVolleyCounters& b) {
  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  if (b.volleys_left.get() > 0) return false;
  b.volleys_left = 0;
  return true;
}

// The aim from the guns' height, taken at a burst's first volley; the
// guns' y.
int32_t AimGuns(GuestContext& c, gp<ObjectRecord> owner, GunPairBlock& b, const G2COrigin& centre) {
  const int32_t gy = AddWrap(centre.y, kGunDown);
  if (b.counters.volleys_left.get() == b.counters.volleys.get()) {
    b.aim = static_cast<int32_t>(SubTaskAim(c, owner, centre.x, gy));
  }
  return gy;
}

uint32_t NarrowingPairVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<GunPairBlock>(run, [&](gp<GunPairBlock> block) -> uint32_t {
    GunPairBlock& b = *block;
    if (!VolleyDue(b.counters, [&] { b.side_offset = kNarrowingStart; })) return 1;
    const G2COrigin centre = BossReferencePoint(owner);
    const int32_t gy = AimGuns(c, owner, b, centre);
    if (!PoolNoFire(c)) {
      const int32_t aim = b.aim.get(), offset = b.side_offset.get();
      TakeOwnedPoolShot(c, owner.address(),
                        {b.kind.get(), AddWrap(centre.x, kGunOut), gy, b.speed.get(), SubWrap(aim, offset)});
      TakeOwnedPoolShot(c, owner.address(),
                        {b.kind.get(), SubWrap(centre.x, kGunOut), gy, b.speed.get(), AddWrap(aim, offset)});
    }
    b.side_offset = SubWrap(b.side_offset.get(), kNarrowingStep);
    if (!BurstOver(b.counters)) return 1;
    b.burst_end = 0;
    return run.End();
  });
}

uint32_t PairedGunFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<GunPairBlock>(run, [&](gp<GunPairBlock> block) -> uint32_t {
    GunPairBlock& b = *block;
    if (!VolleyDue(b.counters, [] {})) return 1;
    const G2COrigin centre = BossReferencePoint(owner);
    const int32_t gy = AimGuns(c, owner, b, centre);
    // The no-fire word holds the volley's two fans as one.
    if (!PoolNoFire(c)) {
      FanPoolShot(c, owner.address(), {b.kind.get(), AddWrap(centre.x, kGunOut), gy, b.speed.get(), b.aim.get()},
                  kPairFanWays, kRightFanSpacing);
      FanPoolShot(c, owner.address(), {b.kind.get(), SubWrap(centre.x, kGunOut), gy, b.speed.get(), b.aim.get()},
                  kPairFanWays, kLeftFanSpacing);
    }
    if (!BurstOver(b.counters)) return 1;
    b.burst_end = 0;
    if (SubTaskStopRequested(run)) return run.End();
    return 1;
  });
}

uint32_t AimedSevenWayFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<AimedSevenWayFanBlock>(run, [&](gp<AimedSevenWayFanBlock> block) -> uint32_t {
    AimedSevenWayFanBlock& b = *block;
    if (!VolleyDue(b.counters, [] {})) return 1;
    const G2COrigin centre = BossReferencePoint(owner);
    const int32_t gy = SubWrap(centre.y, kCentreMuzzleUp);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, centre.x, gy));
    InlinePoolShot(c, owner.address(), {b.kind.get(), centre.x, gy, b.speed.get(), aim}, 7, kFanSpacing);
    if (BurstOver(b.counters) && SubTaskStopRequested(run)) return run.End();
    return 1;
  });
}

uint32_t SideThirteenWayFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SideThirteenWayFanBlock>(run, [&](gp<SideThirteenWayFanBlock> block) -> uint32_t {
    SideThirteenWayFanBlock& b = *block;
    if (!VolleyDue(b.counters, [] {})) return 1;
    const G2COrigin centre = BossReferencePoint(owner);
    const int32_t gx = AddWrap(centre.x, MulWrap(b.side.get(), kSideMuzzleOut));
    const int32_t gy = SubWrap(centre.y, kSideMuzzleUp);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, gx, gy));
    InlinePoolShot(c, owner.address(), {b.kind.get(), gx, gy, AddWrap(b.speed.get(), b.speed_offset.get()), aim}, 13,
                   kFanSpacing);
    if (BurstOver(b.counters)) run.End();
    // The switch comes after the kill too: the next aim of the enemy falls
    // on the other player.
    ToggleTargetPlayer(owner);
    return 1;
  });
}

}  // namespace unit5_gun_fans
}  // namespace

uint32_t CommonNarrowingPairVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         gp<be<int32_t>> params) {
  return unit5_gun_fans::NarrowingPairVolleyWorker(c, owner, manager, handle, params);
}
uint32_t CommonAimedSevenWayFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>> params) {
  return unit5_gun_fans::AimedSevenWayFanWorker(c, owner, manager, handle, params);
}
uint32_t CommonSideThirteenWayFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> params) {
  return unit5_gun_fans::SideThirteenWayFanWorker(c, owner, manager, handle, params);
}
uint32_t CommonPairedGunFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> params) {
  return unit5_gun_fans::PairedGunFanWorker(c, owner, manager, handle, params);
}

}  // namespace orvane::module
