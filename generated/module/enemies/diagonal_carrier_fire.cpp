// The diagonal carrier's firing routines, one stage machine in three game
// modes: it waits until its script has halted it, fires a series of volleys
// from a point behind it whose spread widens from volley to volley, then
// launches 32 listed objects in front of it while a pulse counter ticks. The
// modes differ in a volley's shots, the spread step and whether the origin
// moves back; mode 0 also raises two module counters every frame.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/diagonal_carrier.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr uint32_t kCarrierShotKind = 37;
constexpr uint32_t kCarrierLaunchKind = 12;
constexpr int32_t kFirstSpread = 32;
constexpr int32_t kOriginDistance = 224, kOriginStep = 8, kLaunchReach = 256;
constexpr uint32_t kMode0CounterRise = 100000;
constexpr int32_t kPulseGroupPause = 24;

// The block a launched object is started with.
struct CarrierLaunchBlock {
  uint8_t unused_0[12];
  be<uint32_t> carrier;
  be<int32_t> facing;
  be<int32_t> index;
  be<int32_t> priority;
  uint8_t unused_28[16];
};
XRT_CHECK_OFFSET(CarrierLaunchBlock, carrier, 12);
XRT_CHECK_OFFSET(CarrierLaunchBlock, priority, 24);
XRT_CHECK_SIZE(CarrierLaunchBlock, 44);

bool PlayerStateByteSet(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

// Mode 2: four shots a volley, on each side and straight back; with the
// player-state byte clear slower ones, on every fifth frame only.
struct CarrierMode2 {
  static int32_t SpreadStep(const GuestContext&) { return 6; }
  static constexpr bool kOriginMoves = true;
  static void Volley(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t a, int32_t b) {
    const bool set = PlayerStateByteSet(c);
    if (!set && Word(c, sym::StageFrameCounter).get() % 5 != 0) return;
    for (const int32_t aim : {a + b, a + b + 256, a - b, a - b + 256}) {
      c.Call(sym::FireEnemyBullet, object, kCarrierShotKind, x, y, set ? -18 : -28, aim, 6u, 32u, 0u);
    }
  }
};

// Mode 1: the same four shots whatever the byte.
struct CarrierMode1 {
  static int32_t SpreadStep(const GuestContext&) { return 12; }
  static constexpr bool kOriginMoves = true;
  static void Volley(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t a, int32_t b) {
    for (const int32_t aim : {a + b, a + b + 256, a - b, a - b + 256}) {
      c.Call(sym::FireEnemyBullet, object, kCarrierShotKind, x, y, -18, aim, 2u, 48u, 0u);
    }
  }
};

// Mode 0: two checked shots straight back, faster with the byte set; the
// spread widens more while it is clear.
struct CarrierMode0 {
  static constexpr bool kOriginMoves = false;
  static int32_t SpreadStep(const GuestContext& c) { return PlayerStateByteSet(c) ? 16 : 21; }
  static void Volley(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t a, int32_t b) {
    const int32_t speed = PlayerStateByteSet(c) ? -10 : -20;
    for (const int32_t aim : {a + b + 256, a - b + 256}) {
      c.Call(sym::FireEnemyBulletChecked, object, kCarrierShotKind, x, y, speed, aim, 0u);
    }
  }
};

// The common build's volleys: the bullets are taken from the pool by the
// carrier itself, the no-fire word read once a volley; the third
// character's carrier takes none once it is dead. Modes 1 and 2 carry two
// words on each bullet.
template <int32_t Speed, int32_t Step, bool Moves, int32_t Word18, int32_t Word20, size_t Count>
struct CarrierPoolMode {
  static int32_t SpreadStep(const GuestContext&) { return Step; }
  static constexpr bool kOriginMoves = Moves;
  static void Volley(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t a, int32_t b) {
    if (PoolNoFire(c)) return;
    if (Build().diagonal_carrier_set_up == DiagonalCarrierVersion::kAmbrel && CarrierWorkOf(object).back->dead != 0) {
      return;
    }
    const int32_t four[] = {a + b, a + b + 256, a - b, a - b + 256};
    const int32_t two[] = {a + b + 256, a - b + 256};
    const int32_t* aims = Count == 4 ? four : two;
    for (size_t k = 0; k < Count; ++k) {
      const PoolShot shot{static_cast<int32_t>(kCarrierShotKind), x, y, Speed, aims[k]};
      if constexpr (Word18 != 0) {
        TakeOwnedPoolShot(c, object.address(), shot, CarryWords(Word18, Word20));
      } else {
        TakeOwnedPoolShot(c, object.address(), shot);
      }
    }
  }
};
using CarrierPoolMode0 = CarrierPoolMode<-10, 16, false, 0, 0, 2>;
using CarrierPoolMode1 = CarrierPoolMode<-18, 12, true, 2, 48, 4>;
using CarrierPoolMode2 = CarrierPoolMode<-18, 6, true, 6, 32, 4>;

template <typename Mode>
void FireCarrierVolleys(GuestContext& c, gp<ObjectRecord> object, const CarrierWork& work) {
  CarrierWorkBack& w = *work.back;
  if (w.volleys_left == 0) {
    w.series_delay = SubWrap(w.series_delay.get(), 1);
    if (w.series_delay < 0) {
      w.series_delay = w.series_reload.get();
      w.spread = kFirstSpread;
      w.origin_extra = 0;
      w.volleys_left = w.volleys_per_series.get();
    }
    return;
  }
  w.volley_countdown = SubWrap(w.volley_countdown.get(), 1);
  if (w.volley_countdown >= 0) return;
  w.volley_countdown = w.volley_reload.get();

  const uint32_t a = static_cast<uint32_t>(w.facing.get()) & kAngleMask;
  const int32_t reach = MulWrap(4, AddWrap(kOriginDistance, w.origin_extra));
  const int32_t x = SubWrap(work.front->head.x, MulWrap(Sine(c, a), reach));
  const int32_t y = SubWrap(work.front->head.y, MulWrap(Sine(c, a + 128), reach));
  Mode::Volley(c, object, x, y, static_cast<int32_t>(a), w.spread);

  if (Mode::kOriginMoves) w.origin_extra = AddWrap(w.origin_extra.get(), kOriginStep);
  w.spread = AddWrap(w.spread.get(), Mode::SpreadStep(c));
  w.volleys_left = SubWrap(w.volleys_left.get(), 1);
  if (w.volleys_left <= 0) w.fire_stage = 2;
}

// One launch in front of the carrier. A launch the list refuses reports
// back at once, so that the carrier does not wait for it.
void LaunchFromCarrier(GuestContext& c, gp<ObjectRecord> object, const CarrierWork& work) {
  CarrierWorkBack& w = *work.back;
  const uint32_t a = static_cast<uint32_t>(w.facing.get()) & kAngleMask;
  const int32_t index = w.launches_made;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(CarrierLaunchBlock));
  const gp<CarrierLaunchBlock> block = frame.Alloc<CarrierLaunchBlock>();
  std::memset(block.get(), 0, sizeof(CarrierLaunchBlock));
  block->carrier = object.address();
  block->facing = w.facing.get();
  block->index = index;
  block->priority = BaseDrawOrder(object);
  const uint32_t started = c.Call<uint32_t>(
      sym::StartListedObject, kCarrierLaunchKind, AddWrap(work.front->head.x, MulWrap(kLaunchReach, Sine(c, a))),
      AddWrap(work.front->head.y, MulWrap(kLaunchReach, Sine(c, a + 128))), block);
  if (started == 0 && index >= 0 && static_cast<uint32_t>(index) < kCarrierLaunches) w.done[index] = 1;
  w.launches_left = SubWrap(w.launches_left.get(), 1);
  w.launches_made = AddWrap(index, 1);
}

// Mode 0 of the common build paces its pulses in groups: the swing starts
// at -40 with a group and rises by 3 a pulse up to 5; after the group's last
// pulse the next comes 25 frames later.
void StepCarrierPulseGroup(CarrierWorkBack& w) {
  if (w.mode0_words[0] == w.mode0_words[1]) w.pulse_swing = -40;
  w.pulse_swing = std::min(AddWrap(w.pulse_swing.get(), 3), 5);
  w.mode0_words[0] = SubWrap(w.mode0_words[0].get(), 1);
  if (w.mode0_words[0] <= 0) {
    w.mode0_words[0] = w.mode0_words[1].get();
    w.pulse_countdown = kPulseGroupPause;
  }
}

void StepCarrierLaunches(GuestContext& c, gp<ObjectRecord> object, const CarrierWork& work, bool pulse_groups) {
  CarrierWorkBack& w = *work.back;
  if (w.launches_left != 0) {
    w.launch_countdown = SubWrap(w.launch_countdown.get(), 1);
    if (w.launch_countdown < 0) {
      w.launch_countdown = w.launch_reload.get();
      LaunchFromCarrier(c, object, work);
    }
  }
  w.pulse = 0;
  w.pulse_countdown = SubWrap(w.pulse_countdown.get(), 1);
  if (w.pulse_countdown < 0) {
    w.pulse = 1;
    w.pulse_count = AddWrap(w.pulse_count.get(), 1);
    w.pulse_countdown = w.pulse_reload.get();
    if (pulse_groups) StepCarrierPulseGroup(w);
  }
}

template <typename Mode>
void DiagonalCarrierFire(GuestContext& c, gp<ObjectRecord> object) {
  constexpr bool kModeZero = std::is_same_v<Mode, CarrierMode0> || std::is_same_v<Mode, CarrierPoolMode0>;
  if constexpr (kModeZero) {
    for (const DataSymbol counter : {sym::ChainModeCounter, sym::ArrivalMarkerCounter}) {
      be<uint32_t>& word = Word(c, counter);
      word = word.get() + kMode0CounterRise;
    }
  }
  const CarrierWork work = CarrierWorkOf(object);
  CarrierWorkBack& w = *work.back;
  switch (w.fire_stage.get()) {
    case 0:
      if (w.speed != 0) return;
      w.anim_a_state = 1;
      w.anim_b_state = 1;
      w.fire_stage = 1;
      return;
    case 1:
      FireCarrierVolleys<Mode>(c, object, work);
      return;
    case 2:
      StepCarrierLaunches(c, object, work, std::is_same_v<Mode, CarrierPoolMode0>);
      return;
    default:
      return;
  }
}

}  // namespace

// The common build and the third character share one body of each mode;
// the third character's carrier takes no bullets once it is dead.
ORVANE_ROUTINE_VERSIONS(sym::DiagonalCarrierFireMode2, &BuildDescriptor::diagonal_carrier_set_up,
                        &DiagonalCarrierFire<CarrierMode2>, &DiagonalCarrierFire<CarrierPoolMode2>,
                        &DiagonalCarrierFire<CarrierPoolMode2>);
ORVANE_ROUTINE_VERSIONS(sym::DiagonalCarrierFireMode1, &BuildDescriptor::diagonal_carrier_set_up,
                        &DiagonalCarrierFire<CarrierMode1>, &DiagonalCarrierFire<CarrierPoolMode1>,
                        &DiagonalCarrierFire<CarrierPoolMode1>);
ORVANE_ROUTINE_VERSIONS(sym::DiagonalCarrierFireMode0, &BuildDescriptor::diagonal_carrier_set_up,
                        &DiagonalCarrierFire<CarrierMode0>, &DiagonalCarrierFire<CarrierPoolMode0>,
                        &DiagonalCarrierFire<CarrierPoolMode0>);

}  // namespace orvane::module
