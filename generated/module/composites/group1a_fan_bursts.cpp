// Enemy type 1a-10's turning bursts and swept fans. Four-shot bursts come
// from below its lower right gun, the first shot aimed and each further one
// turned a fixed step, the sense changing burst by burst. Fans come from its
// upper left gun, each aimed at its first shot and swept shot by shot onto
// the player, in sets that widen the fan; after six sets the fans stop and
// the task ends with its next burst.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/group1a_volleys.h"

namespace orvane::module {
namespace {
namespace group1a_fan_bursts {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct FanBurstBlock {
  be<int32_t> fan_countdown, fan_period;  // +0, +4
  be<int32_t> fan_pause;                  // +8: after a fan
  uint8_t unused_12[4];
  be<int32_t> fan_index, fan_shots;       // +16 (counting down), +20
  be<int32_t> fans_left, fans;            // +24, +28: of the set
  be<int32_t> sets_left;                  // +32
  be<int32_t> fan_aim;                    // +36
  be<int32_t> fan_kind;                   // +40
  be<int32_t> fan_speed, next_fan_speed;  // +44, +48
  be<int32_t> fan_p18, fan_p20;           // +52, +56
  be<int32_t> fan_step, widening;         // +60, +64
  uint8_t fans_done;                      // +68
  uint8_t unused_69[3];
  be<int32_t> burst_countdown;  // +72
  uint8_t unused_76[4];
  be<int32_t> burst_shots_left;             // +80
  be<int32_t> burst_direction, burst_turn;  // +84, +88
};
XRT_CHECK_OFFSET(FanBurstBlock, fan_index, 16);
XRT_CHECK_OFFSET(FanBurstBlock, fan_aim, 36);
XRT_CHECK_OFFSET(FanBurstBlock, widening, 64);
XRT_CHECK_OFFSET(FanBurstBlock, burst_countdown, 72);
XRT_CHECK_OFFSET(FanBurstBlock, burst_shots_left, 80);
XRT_CHECK_SIZE(FanBurstBlock, 92);

constexpr int32_t kBurstKind = 58;
constexpr int32_t kBurstShots = 3;  // a burst's shots less one
// The bursts come from 24 pixels below the gun.
constexpr int32_t kBurstDrop = 0x180000;

// One burst shot; false once the task has ended with it.
bool BurstEmitter(const Type1a10Volley& v, FanBurstBlock& b) {
  if (!CountDown(b.burst_countdown)) return true;
  b.burst_countdown = 3;
  const FiringPoint g = ShiftedPoint(v.work.Tail().anchors.part6, 0, kBurstDrop);
  if (b.burst_shots_left.get() == kBurstShots) {
    b.burst_direction = v.Aim(g);
  } else {
    b.burst_direction = AddWrap(b.burst_direction.get(), b.burst_turn.get());
  }
  const int32_t speed = SubWrap(v.Pick(-23, -28), MulWrap(3, b.burst_shots_left.get()));
  v.FireChecked(kBurstKind, g, speed, b.burst_direction.get(), 1);
  if (!CountDown(b.burst_shots_left)) return true;
  if (b.sets_left.get() < 0) {
    v.run.End();
    return false;
  }
  b.burst_shots_left = kBurstShots;
  b.burst_countdown = v.Pick(16, 31);
  b.burst_turn = SubWrap(0, b.burst_turn.get());
  return true;
}

void FanEmitter(const Type1a10Volley& v, FanBurstBlock& b) {
  if (b.sets_left.get() < 0) return;
  if (!CountDown(b.fan_countdown)) return;
  b.fan_countdown = AddWrap(b.fan_period.get(), v.Pick(0, 10));
  const Type1a10Point& gun = v.work.Tail().anchors.part5_tip;
  if (b.fan_index.get() == b.fan_shots.get()) b.fan_aim = v.Aim(gun);
  // The fan sweeps from the aim plus its shots' steps down to the aim.
  v.Fire(b.fan_kind.get(), gun, SubWrap(b.fan_speed.get(), v.Pick(16, 21)),
         AddWrap(MulWrap(b.fan_index.get(), b.fan_step.get()), b.fan_aim.get()), b.fan_p18.get(),
         AddWrap(b.fan_p20.get(), v.Pick(0, 15)), 0);
  if (!CountDown(b.fan_index)) return;
  // The fan is done; the next sweeps from the other side. The thinned
  // pattern's second fan starts two shots in, on the same aim.
  ToggleTargetPlayer(v.owner);
  if (v.full()) {
    b.next_fan_speed = AddWrap(b.next_fan_speed.get(), 1);
    b.fan_index = b.fan_shots.get();
    b.fan_countdown = b.fan_pause.get();
  } else {
    b.fan_index = SubWrap(b.fan_shots.get(), 2);
    b.fan_countdown = MulWrap(2, b.fan_pause.get());
  }
  b.fan_step = SubWrap(0, b.fan_step.get());
  b.widening = SubWrap(0, b.widening.get());
  b.fans_left = SubWrap(b.fans_left.get(), 1);
  b.fan_speed = b.next_fan_speed.get();
  if (b.fans_left.get() >= 0) return;
  // The set is done: the next set's fans are longer and wider.
  b.fan_shots = RaiseCapped(b.fan_shots.get(), 1, 8);
  b.sets_left = SubWrap(b.sets_left.get(), 1);
  b.fan_step = AddWrap(b.fan_step.get(), b.widening.get());
  b.widening = b.widening.get() > 0 ? 2 : -2;
  b.fan_countdown = 16;
  b.fan_p18 = RaiseCapped(b.fan_p18.get(), 1, 6);
  b.fan_index = b.fan_shots.get();
  b.fans_left = b.fans.get();
  b.fan_p20 = SubWrap(b.fan_p20.get(), 2);
}

uint32_t StartSweepingFanBursts(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartType1a10Volley<FanBurstBlock>(c, object, manager, handle, sym::SweepingFanBurstsWorker,
                                            [&](const Type1a10Volley& v, FanBurstBlock& b) {
                                              // The common build takes the set byte's values
                                              // without reading it, and clears the fan count;
                                              // the base build's starter leaves that byte as
                                              // the task memory held it.
                                              const bool common = CommonG4Attacks();
                                              const bool full = common || v.full();
                                              const bool b1 = SubTaskRandomBit(c) == 1;
                                              b.fan_countdown = 48;
                                              b.fan_period = Build().g4_sweep_c_period;
                                              b.fan_pause = full ? 16 : 32;
                                              b.fan_index = full ? 3 : 1;
                                              if (common) b.fans_done = 0;
                                              b.fan_shots = b.fan_index.get();
                                              b.fans_left = 1;
                                              b.fans = 1;
                                              b.sets_left = 5;
                                              b.fan_kind = 19;
                                              b.fan_speed = -10;
                                              b.next_fan_speed = -10;
                                              b.fan_p18 = 3;
                                              b.fan_p20 = 48;
                                              b.fan_step = b1 ? -4 : 4;
                                              b.widening = b1 ? -1 : 1;
                                              const bool b2 = SubTaskRandomBit(c) == 1;
                                              b.burst_countdown = 0;
                                              b.burst_shots_left = kBurstShots;
                                              b.burst_turn = b2 ? -4 : 4;
                                              v.StartPartAnimation(sym::StartPartModeAnimC);
                                              ToggleTargetPlayer(v.owner);
                                              v.EnableLinkedPart();
                                            });
}

uint32_t SweepingFanBurstsWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunType1a10Volley<FanBurstBlock>(c, object, manager, handle, false,
                                          [](const Type1a10Volley& v, FanBurstBlock& b) {
                                            if (BurstEmitter(v, b)) FanEmitter(v, b);
                                            return 1u;
                                          });
}

}  // namespace group1a_fan_bursts
}  // namespace

XRT_GUEST_ROUTINE(sym::StartSweepingFanBursts, group1a_fan_bursts::StartSweepingFanBursts);
ORVANE_ROUTINE_VERSIONS(sym::SweepingFanBurstsWorker, &BuildDescriptor::g4_attacks,
                        &group1a_fan_bursts::SweepingFanBurstsWorker, &CommonSweepBurstAttackC,
                        &CommonSweepBurstAttackC);

}  // namespace orvane::module
