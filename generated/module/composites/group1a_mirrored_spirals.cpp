// Enemy type 1a-10's mirrored spiral pairs, in two versions. A long spiral
// phase fires a pair of bullets mirrored about straight down from the
// enemy's head, the pair winding on a fixed step per shot and slowly
// speeding up; a short closing phase fires two volleys at the player, and
// between them the enemy starts wandering in a new box. While the task
// runs the enemy's grey switch is on.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/group1a_volleys.h"

namespace orvane::module {
namespace {
namespace group1a_mirrored_spirals {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct SpiralBlock {
  be<int32_t> countdown, period;         // +0, +4
  be<int32_t> shots_left;                // +8
  be<int32_t> growth_countdown;          // +12
  be<int32_t> direction;                 // +16: the spiral's, later the closing aim
  be<int32_t> speed;                     // +20
  be<int32_t> closing_p18, closing_p20;  // +24, +28
  be<int32_t> closing;                   // +32
};
XRT_CHECK_OFFSET(SpiralBlock, direction, 16);
XRT_CHECK_OFFSET(SpiralBlock, closing, 32);
XRT_CHECK_SIZE(SpiralBlock, 36);

// What the two versions differ in.
struct SpiralVersion {
  bool winding;  // version A: winding bullets and a templated fan to close
  int32_t first_wait;
  int32_t full_shots, thinned_shots;
  int32_t growth_period;
  bool links_part;
  CodeSymbol worker;
  int32_t closing_p18, closing_p20;
  // After the first closing volley: the new words, the speed's raise, the
  // aim's turn and the wander's speed.
  int32_t second_p18, second_p20, second_raise, second_turn, wander_speed;
};
const SpiralVersion kSpiralsA{true, 60, 310, 120, 13, true, sym::MirroredSpiralsWorkerA, 39, 10, 43, 6, 0, 5, 8};
const SpiralVersion kSpiralsB{false, 32, 313, 163, 2, false, sym::MirroredSpiralsWorkerB, 31, 16, 35, 8, 30, 8, 16};

constexpr int32_t kWindingKind = 61, kPlainKind = 37;
constexpr int32_t kSpeedCap = 45, kThinnedSpeedCapB = 25;
constexpr int32_t kLastShotDirection = 256;

uint32_t StartSpirals(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, const SpiralVersion& k) {
  return StartType1a10Volley<SpiralBlock>(c, object, manager, handle, k.worker,
                                          [&](const Type1a10Volley& v, SpiralBlock& b) {
                                            b.countdown = k.first_wait;
                                            b.period = 1;
                                            // The common build takes the set byte's
                                            // length without reading it.
                                            b.shots_left = CommonG4Attacks() || v.full() ? k.full_shots
                                                                                         : k.thinned_shots;
                                            b.growth_countdown = k.growth_period;
                                            b.direction = 4;
                                            b.speed = -25;
                                            b.closing = 0;
                                            v.work.Tail().grey_switch = 1;
                                            ToggleTargetPlayer(v.owner);
                                            if (k.links_part) v.EnableLinkedPart();
                                          });
}

// The pair of a spiral shot, or on the phase's last shot one bullet
// straight down.
void SpiralShotA(const Type1a10Volley& v, const SpiralBlock& b) {
  const Type1a10Point& w = v.work.Tail().anchors.head;
  const int32_t d = b.direction.get();
  if (b.shots_left.get() == 0) {
    v.FireChecked(kWindingKind, w, b.speed.get(), kLastShotDirection, 0);
    return;
  }
  v.FireWinding(kWindingKind, w, b.speed.get(), d, 4, 128, 2, -4, 0);
  v.FireWinding(kWindingKind, w, b.speed.get(), SubWrap(0, d), 4, 128, 2, -4, 0);
}
void SpiralShotB(const Type1a10Volley& v, const SpiralBlock& b) {
  const Type1a10Point& w = v.work.Tail().anchors.head;
  const int32_t speed = SubWrap(b.speed.get(), 16);
  const int32_t d = b.direction.get();
  if (b.shots_left.get() == 0) {
    v.FireChecked(kPlainKind, w, speed, kLastShotDirection, 0);
    return;
  }
  v.FireChecked(kPlainKind, w, speed, d, 0);
  v.FireChecked(kPlainKind, w, speed, SubWrap(0, d), 0);
}

// Version A closes with a winding shot at the player, then a fan of ten
// (four thinned) templated bullets, each slower and shorter-lived, the
// module's shot level taken off their speed.
void ClosingVolleyA(const Type1a10Volley& v, SpiralBlock& b) {
  const Type1a10Point& w = v.work.Tail().anchors.head;
  if (b.shots_left.get() == 1) {
    b.direction = v.Aim(w);
    v.FireWinding(kWindingKind, w, b.speed.get(), b.direction.get(), b.closing_p18.get(), b.closing_p20.get(), 5, -4,
                  0);
  }
  if (b.shots_left.get() != 0) return;
  const int32_t level = static_cast<int32_t>(Word(v.c, sym::EmitterShotSpeed).get());
  const bool full = v.full();
  const int32_t count = full ? 10 : 4;
  const int32_t base_speed = full ? 27 : 9, base_w8 = full ? 11 : 5, base_w12 = full ? 100 : 40;
  for (int32_t j = 0; j < count; ++j) {
    v.FireTemplated(kWindingKind, w, SubWrap(SubWrap(base_speed, level), MulWrap(3, j)), b.direction.get(),
                    b.closing_p18.get(), b.closing_p20.get(), SubWrap(base_w8, j), SubWrap(base_w12, MulWrap(10, j)),
                    2);
  }
}
// Version B closes with two plain shots, only the first newly aimed.
void ClosingVolleyB(const Type1a10Volley& v, SpiralBlock& b) {
  const Type1a10Point& w = v.work.Tail().anchors.head;
  if (b.shots_left.get() == 1) b.direction = v.Aim(w);
  const bool full = v.full();
  v.Fire(kPlainKind, w, SubWrap(b.speed.get(), full ? 16 : 21), b.direction.get(),
         full ? b.closing_p18.get() : SubWrap(b.closing_p18.get(), 5),
         full ? b.closing_p20.get() : AddWrap(b.closing_p20.get(), 2), 0);
}

// The wander the enemy takes up between the two closing volleys: a box
// 32 pixels wide and 8 high around (120, 270).
void RestartWander(const Type1a10Volley& v, int32_t speed) {
  constexpr int32_t kBox[] = {0x780000, 0x10E0000, 0x100000, -0x100000, 0x40000, -0x40000};
  // The mover copies a whole parameter block: the words past the seven it
  // reads stay zero rather than stack leftovers.
  WithParameterBlock(
      v.c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = speed;
        for (uint32_t i = 0; i < 6; ++i) p[1 + i] = kBox[i];
      },
      [&](gp<be<int32_t>> p) {
        return v.c.Call<uint32_t>(sym::InitMainTaskRecord, v.run.manager(), v.c.Address(sym::StartWanderInBox),
                                  p.address());
      });
}

uint32_t SpiralFrame(const Type1a10Volley& v, SpiralBlock& b, const SpiralVersion& k) {
  const bool version_a = k.winding;
  if (!CountDown(b.countdown)) return 1;
  if (b.closing.get() == 0) {
    b.countdown = version_a ? AddWrap(b.period.get(), v.Pick(0, 3)) : MulWrap(b.period.get(), v.Pick(1, 3));
    if (version_a) {
      SpiralShotA(v, b);
    } else {
      SpiralShotB(v, b);
    }
    if (CountDown(b.growth_countdown)) {
      b.growth_countdown = k.growth_period;
      const int32_t cap = version_a ? kSpeedCap : v.Pick(kSpeedCap, kThinnedSpeedCapB);
      b.speed = RaiseCapped(b.speed.get(), 1, cap);
    }
    b.direction = AddWrap(b.direction.get(), v.Pick(9, 11));
    if (CountDown(b.shots_left)) {
      // The closing phase: two volleys, 41 and then 17 frames on.
      b.shots_left = 1;
      b.speed = 10;
      b.countdown = 40;
      b.period = 16;
      b.closing_p18 = k.closing_p18;
      b.closing_p20 = k.closing_p20;
      b.closing = 1;
    }
    return 1;
  }
  b.countdown = version_a ? b.period.get() : MulWrap(b.period.get(), v.Pick(1, 2));
  if (version_a) {
    ClosingVolleyA(v, b);
  } else {
    ClosingVolleyB(v, b);
  }
  if (CountDown(b.shots_left)) {
    v.work.Tail().grey_switch = 0;
    v.run.End();
    return 1;
  }
  b.closing_p18 = k.second_p18;
  b.closing_p20 = k.second_p20;
  b.speed = AddWrap(b.speed.get(), k.second_raise);
  b.direction = AddWrap(b.direction.get(), k.second_turn);
  RestartWander(v, k.wander_speed);
  return 1;
}

uint32_t StartMirroredSpiralsA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSpirals(c, object, manager, handle, kSpiralsA);
}
uint32_t MirroredSpiralsWorkerA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunType1a10Volley<SpiralBlock>(c, object, manager, handle, true, [](const Type1a10Volley& v, SpiralBlock& b) {
    return SpiralFrame(v, b, kSpiralsA);
  });
}

uint32_t StartMirroredSpiralsB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSpirals(c, object, manager, handle, kSpiralsB);
}
uint32_t MirroredSpiralsWorkerB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunType1a10Volley<SpiralBlock>(c, object, manager, handle, true, [](const Type1a10Volley& v, SpiralBlock& b) {
    return SpiralFrame(v, b, kSpiralsB);
  });
}

}  // namespace group1a_mirrored_spirals
}  // namespace

XRT_GUEST_ROUTINE(sym::StartMirroredSpiralsA, group1a_mirrored_spirals::StartMirroredSpiralsA);
ORVANE_ROUTINE_VERSIONS(sym::MirroredSpiralsWorkerA, &BuildDescriptor::g4_attacks,
                        &group1a_mirrored_spirals::MirroredSpiralsWorkerA, &CommonMirrorPairAttackB,
                        &CommonMirrorPairAttackB);
XRT_GUEST_ROUTINE(sym::StartMirroredSpiralsB, group1a_mirrored_spirals::StartMirroredSpiralsB);
ORVANE_ROUTINE_VERSIONS(sym::MirroredSpiralsWorkerB, &BuildDescriptor::g4_attacks,
                        &group1a_mirrored_spirals::MirroredSpiralsWorkerB, &CommonMirrorPairAttackC,
                        &CommonMirrorPairAttackC);

}  // namespace orvane::module
