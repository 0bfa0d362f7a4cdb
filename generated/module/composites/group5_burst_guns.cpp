// The group-5 composite enemy's aimed burst tasks and its relocating part
// gun, as the common-build libraries carry them: the paired burst (two
// shots a volley along the burst's first aim, growing harder burst by
// burst), the tracking burst (one shot a volley that turns slowly toward
// the player), the re-aiming burst (one shot a volley aimed anew), and the
// side part that hops between random spots near the body and fires rings
// and tracking bursts from each.
#include "generated/module/composites/group5_burst_guns.h"

#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace group5_burst_guns {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The words of the owner's work area that these tasks read: the body's
// point, the layer whose scroll carries the side parts along, the two side
// parts and the two points the parts hop around.
struct BurstGunPart {
  uint8_t unused_0[8];
  be<int32_t> x, y;                // +8: where the part is (its muzzle)
  be<int32_t> target_x, target_y;  // +16: where it is heading
  uint8_t unused_24[8];
  be<uint32_t> active;  // +32
  be<uint32_t> moving;  // +36: the part's own routine clears it on arrival
};
XRT_CHECK_OFFSET(BurstGunPart, target_x, 16);
XRT_CHECK_OFFSET(BurstGunPart, moving, 36);

struct BurstGunArea {
  uint8_t unused_0[8];
  be<int32_t> x, y;  // +8: the body
  uint8_t unused_16[16];
  be<int32_t> drift_layer;  // +32
  uint8_t unused_36[28];
  BurstGunPart part_a;  // +64: side 0
  uint8_t unused_104[1268 - 64 - sizeof(BurstGunPart)];
  BurstGunPart part_b;  // +1268: the other side
  uint8_t unused_1308[14452 - 1268 - sizeof(BurstGunPart)];
  be<int32_t> spot_a_x, spot_a_y;  // +14452
  uint8_t unused_14460[14540 - 14460];
  be<int32_t> spot_b_x, spot_b_y;  // +14540
};
XRT_CHECK_OFFSET(BurstGunArea, drift_layer, 32);
XRT_CHECK_OFFSET(BurstGunArea, part_a, 64);
XRT_CHECK_OFFSET(BurstGunArea, part_b, 1268);
XRT_CHECK_OFFSET(BurstGunArea, spot_a_x, 14452);
XRT_CHECK_OFFSET(BurstGunArea, spot_b_y, 14544);

gp<BurstGunArea> AreaOf(gp<ObjectRecord> owner) { return gp<BurstGunArea>(owner->work_address); }

// The bursts fire from 16 pixels below the body's point.
constexpr int32_t kMuzzleDrop = 0x100000;

// A shot that carries two words, taken from the pool unless fire is held.
void CarriedShot(GuestContext& c, gp<ObjectRecord> owner, const PoolShot& shot, int32_t a, int32_t b) {
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, owner.address(), shot, CarryWords(a, b));
}

// ---- the aimed bursts -------------------------------------------------------

struct PairedBurstBlock {
  be<int32_t> wait, pause;            // +0, +4
  be<int32_t> step, interval;         // +8, +12
  be<int32_t> volleys_left, volleys;  // +16, +20: volleys +1 a group, to 7
  uint8_t unused_24[4];
  be<int32_t> sign;        // +28: negated a burst, never read
  be<uint32_t> aim;        // +32: taken at the burst's first volley
  uint8_t unused_36[12];
  be<int32_t> word_20;     // +48: -2 a burst, down to 40
  uint8_t unused_52[24];
  be<int32_t> word_18;     // +76: +1 a burst, up to 7
  be<int32_t> bursts_left, bursts;  // +80, +84
  uint8_t unused_88[4];
  be<int32_t> speed;       // +92
  uint8_t unused_96[12];
};
XRT_CHECK_OFFSET(PairedBurstBlock, aim, 32);
XRT_CHECK_OFFSET(PairedBurstBlock, word_20, 48);
XRT_CHECK_OFFSET(PairedBurstBlock, word_18, 76);
XRT_CHECK_OFFSET(PairedBurstBlock, speed, 92);
XRT_CHECK_SIZE(PairedBurstBlock, 108);

struct TrackingBurstBlock {
  be<int32_t> wait, pause;
  be<int32_t> step, interval;
  be<int32_t> volleys_left, volleys;  // volleys +1 a burst, to 6
  uint8_t unused_24[4];
  be<uint32_t> parity;   // +28: its bit 0 is added to word +18
  uint8_t unused_32[4];
  be<uint32_t> heading;  // +36
  uint8_t unused_40[36];
  be<int32_t> word_18;   // +76: +1 a burst, up to 7
  uint8_t unused_80[8];
  be<int32_t> speed;     // +88: +1 a burst, up to -16
  uint8_t unused_92[12];
};
XRT_CHECK_OFFSET(TrackingBurstBlock, parity, 28);
XRT_CHECK_OFFSET(TrackingBurstBlock, heading, 36);
XRT_CHECK_OFFSET(TrackingBurstBlock, word_18, 76);
XRT_CHECK_OFFSET(TrackingBurstBlock, speed, 88);
XRT_CHECK_SIZE(TrackingBurstBlock, 104);

struct ReaimingBurstBlock {
  be<int32_t> wait, pause;
  be<int32_t> step, interval;
  be<int32_t> volleys_left, volleys;
  be<uint32_t> last_aim;  // +24
  uint8_t unused_28[24];
  be<int32_t> kind;         // +52
  be<int32_t> speed;        // +56
  be<int32_t> burst_speed;  // +60: the speed every burst starts with
};
XRT_CHECK_OFFSET(ReaimingBurstBlock, last_aim, 24);
XRT_CHECK_OFFSET(ReaimingBurstBlock, kind, 52);
XRT_CHECK_SIZE(ReaimingBurstBlock, 64);

// The frame the three bursts share: the pause between bursts (`restart`
// runs as a burst begins), then a volley every interval + 1 frames, aimed
// from the muzzle; `volley` fires it with the aim and the volleys left
// before it is counted.
template <typename Block, typename Restart, typename Volley>
uint32_t BurstFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Restart&& restart,
                    Volley&& volley) {
  return RunWorker<Block>(SubTaskRun(c, owner, manager, handle), [&](gp<Block> bp) -> uint32_t {
    Block& b = *bp;
    if (b.volleys_left.get() == 0) {
      b.wait = SubWrap(b.wait.get(), 1);
      if (b.wait.get() >= 0) return 1;
      b.wait = b.pause.get();
      b.volleys_left = b.volleys.get();
      restart(b);
      return 1;
    }
    b.step = SubWrap(b.step.get(), 1);
    if (b.step.get() >= 0) return 1;
    b.step = b.interval.get();
    const gp<BurstGunArea> area = AreaOf(owner);
    const int32_t x = area->x.get(), y = AddWrap(area->y.get(), kMuzzleDrop);
    const uint32_t d = SubTaskAim(c, owner, x, y);
    volley(b, x, y, d);
    return 1;
  });
}

// ---- the relocating part gun ------------------------------------------------

struct RelocatingGunBlock {
  be<uint32_t> state;  // +0: 0 pick a spot, 1 shoot
  uint8_t unused_4[8];
  be<int32_t> wait, pause;            // +12, +16
  be<int32_t> step, interval;         // +20, +24
  be<int32_t> volleys_left, volleys;  // +28, +32
  uint8_t unused_36[12];
  be<uint32_t> heading;  // +48: the tracking shots' direction
  uint8_t unused_52[4];
  be<int32_t> bursts_left;  // +56
  be<uint32_t> aimed;       // +60: 0 until the heading is taken
  be<int32_t> word_18;      // +64: the tracking shots' base
  uint8_t unused_68[4];
  be<uint32_t> side;          // +72
  be<uint32_t> extra_shots;   // +76
  be<uint32_t> volley_count;  // +80: over the task's whole life
  uint8_t unused_84[12];
  be<int32_t> tracking_kind;         // +96
  be<int32_t> tracking_speed;        // +100
  be<int32_t> burst_tracking_speed;  // +104
  uint8_t unused_108[4];
  be<int32_t> extra_speed;  // +112
  uint8_t unused_116[4];
  be<int32_t> ring_wait, ring_interval;  // +120, +124
  be<int32_t> ring_spacing;              // +128: 192 at a new spot, -4 a ring to 64
  be<int32_t> ring_base;                 // +132: 0 at a new spot, -2 a volley
  be<int32_t> ring_shots;                // +136
};
XRT_CHECK_OFFSET(RelocatingGunBlock, wait, 12);
XRT_CHECK_OFFSET(RelocatingGunBlock, heading, 48);
XRT_CHECK_OFFSET(RelocatingGunBlock, side, 72);
XRT_CHECK_OFFSET(RelocatingGunBlock, tracking_kind, 96);
XRT_CHECK_OFFSET(RelocatingGunBlock, extra_speed, 112);
XRT_CHECK_OFFSET(RelocatingGunBlock, ring_shots, 136);
XRT_CHECK_SIZE(RelocatingGunBlock, 140);

// A draw of the game's random sequence below `n`.
int32_t SpotDraw(const GuestContext& c, uint32_t n) { return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % n); }

// A new spot for the part: 16, 24 or 32 pixels off the side's point,
// away from the body's middle, and 0 to 32 pixels up in steps of 8, never
// the spot the part already heads to.
void PickSpot(const GuestContext& c, BurstGunPart& part, int32_t px, int32_t py, int32_t sign) {
  constexpr int32_t kStep = 0x80000;
  const int32_t old_x = part.target_x.get(), old_y = part.target_y.get();
  do {
    const int32_t a = SpotDraw(c, 3);
    const int32_t b = SpotDraw(c, 5);
    part.target_x = SubWrap(px, sign * (a + 2) * kStep);
    part.target_y = AddWrap(py, (b - 4) * kStep);
  } while (part.target_x.get() == old_x && part.target_y.get() == old_y);
}

}  // namespace group5_burst_guns
}  // namespace

using namespace group5_burst_guns;

uint32_t PairedBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  constexpr int32_t kKind = 18, kSecondSpeedStep = 8, kMostWord18 = 7, kLeastWord20 = 40, kMostVolleys = 7;
  constexpr int32_t kGroupPauseExtra = 20;
  return BurstFrame<PairedBurstBlock>(
      c, owner, manager, handle, [&](PairedBurstBlock&) { ToggleTargetPlayer(owner); },
      [&](PairedBurstBlock& b, int32_t x, int32_t y, uint32_t d) {
        if (b.volleys_left.get() == b.volleys.get()) b.aim = d;
        if (!PoolNoFire(c)) {
          const auto aim = static_cast<int32_t>(b.aim.get());
          const int32_t a = b.word_18.get(), w = b.word_20.get();
          TakeOwnedPoolShot(c, owner.address(), PoolShot{kKind, x, y, b.speed.get(), aim}, CarryWords(a, w));
          TakeOwnedPoolShot(c, owner.address(), PoolShot{kKind, x, y, AddWrap(b.speed.get(), kSecondSpeedStep), aim},
                            CarryWords(AddWrap(a, 1), w));
        }
        b.volleys_left = SubWrap(b.volleys_left.get(), 1);
        if (b.volleys_left.get() > 0) return;
        b.sign = SubWrap(0, b.sign.get());
        b.word_18 = std::min(AddWrap(b.word_18.get(), 1), kMostWord18);
        b.word_20 = std::max(SubWrap(b.word_20.get(), 2), kLeastWord20);
        b.bursts_left = SubWrap(b.bursts_left.get(), 1);
        if (b.bursts_left.get() > 0) return;
        // A group of bursts done: longer bursts, and a longer pause first.
        b.volleys = std::min(AddWrap(b.volleys.get(), 1), kMostVolleys);
        b.bursts_left = b.bursts.get();
        b.wait = AddWrap(b.pause.get(), kGroupPauseExtra);
      });
}

uint32_t TrackingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  constexpr int32_t kKind = 37, kWord20 = 24, kMostWord18 = 7, kMostVolleys = 6, kFastestSpeed = -16;
  constexpr uint32_t kTurn = 2;
  return BurstFrame<TrackingBurstBlock>(
      c, owner, manager, handle, [](TrackingBurstBlock& b) { b.step = 0; },
      [&](TrackingBurstBlock& b, int32_t x, int32_t y, uint32_t d) {
        if (b.volleys_left.get() == b.volleys.get()) b.heading = d;
        b.heading = static_cast<uint32_t>(TurnSubTaskAngle(c, d, static_cast<int32_t>(b.heading.get()), kTurn));
        const int32_t a = AddWrap(b.word_18.get(), static_cast<int32_t>(b.parity.get() & 1));
        CarriedShot(c, owner, PoolShot{kKind, x, y, b.speed.get(), static_cast<int32_t>(b.heading.get())}, a, kWord20);
        b.volleys_left = SubWrap(b.volleys_left.get(), 1);
        if (b.volleys_left.get() > 0) return;
        b.speed = std::min(AddWrap(b.speed.get(), 1), kFastestSpeed);
        b.word_18 = std::min(AddWrap(b.word_18.get(), 1), kMostWord18);
        b.volleys = std::min(AddWrap(b.volleys.get(), 1), kMostVolleys);
      });
}

uint32_t ReaimingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  constexpr int32_t kWord18 = 16, kWord20 = 32, kWays = 5, kWaySpacing = 4;
  return BurstFrame<ReaimingBurstBlock>(
      c, owner, manager, handle, [](ReaimingBurstBlock& b) { b.speed = b.burst_speed.get(); },
      [&](ReaimingBurstBlock& b, int32_t x, int32_t y, uint32_t d) {
        b.last_aim = d;
        if (!PoolNoFire(c)) {
          const PoolShot shot{b.kind.get(), x, y, b.speed.get(), static_cast<int32_t>(d)};
          TakeOwnedPoolShot(c, owner.address(), shot, [](gp<BulletRequest> r) {
            CarryWords(kWord18, kWord20)(r);
            r->ways = kWays;
            r->way_spacing = kWaySpacing;
          });
        }
        b.volleys_left = SubWrap(b.volleys_left.get(), 1);
      });
}

uint32_t RelocatingPartGunTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  constexpr int32_t kRingKind = 37, kRingSpeed = 16, kRingWord18 = 2, kFirstSpacing = 192, kSpacingStep = 4,
                    kLeastSpacing = 64, kFirstStep = 32, kTrackingSpeedDrop = 14, kExtraKind = 18, kExtraWord20 = 12;
  constexpr uint16_t kRingLayer = 0xFFFF;
  constexpr uint32_t kTurn = 2, kTrackingLayer = 1;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<RelocatingGunBlock>(run, [&](gp<RelocatingGunBlock> tp) -> uint32_t {
    RelocatingGunBlock& t = *tp;
    const gp<BurstGunArea> area = AreaOf(owner);
    const bool side_a = t.side.get() == 0;
    BurstGunPart& part = side_a ? area->part_a : area->part_b;

    if (t.state.get() == 0) {
      if (side_a) {
        PickSpot(c, part, area->spot_a_x.get(), area->spot_a_y.get(), 1);
      } else {
        PickSpot(c, part, area->spot_b_x.get(), area->spot_b_y.get(), -1);
      }
      part.active = 1;
      part.moving = 1;
      t.state = 1;
      t.ring_spacing = kFirstSpacing;
      t.ring_base = 0;
      t.step = kFirstStep;
      return 1;
    }

    // The target rides along with the scrolling layer unless the drift is held
    // (the drift hold word is the module's pause word, as in the base task).
    if (Word(c, sym::DriftHoldWord).get() == 0) {
      const int32_t drift = GameBlock::Current(c).layer_step(static_cast<uint32_t>(area->drift_layer.get())).get();
      part.target_x = AddWrap(part.target_x.get(), drift);
    }
    if (part.moving.get() != 0) return 1;
    const int32_t x = part.x.get(), y = part.y.get();

    t.ring_wait = SubWrap(t.ring_wait.get(), 1);
    if (t.ring_wait.get() < 0) {
      t.ring_wait = t.ring_interval.get();
      const auto d = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
      if (!PoolNoFire(c)) {
        for (int32_t k = 1; k <= t.ring_shots.get(); ++k) {
          const int32_t spacing = AddWrap(t.ring_base.get(), MulWrap(t.ring_spacing.get(), k));
          TakeOwnedPoolShot(c, owner.address(), PoolShot{kRingKind, x, y, kRingSpeed, d}, [&](gp<BulletRequest> r) {
            CarryWords(kRingWord18, spacing)(r);
            r->layer_offset = static_cast<int16_t>(kRingLayer);
          });
        }
      }
      t.ring_spacing = std::max(SubWrap(t.ring_spacing.get(), kSpacingStep), kLeastSpacing);
    }

    if (t.volleys_left.get() == 0) {
      t.wait = SubWrap(t.wait.get(), 1);
      if (t.wait.get() < 0) {
        t.wait = t.pause.get();
        t.volleys_left = t.volleys.get();
        t.tracking_speed = t.burst_tracking_speed.get();
      }
      return 1;
    }

    t.step = SubWrap(t.step.get(), 1);
    if (t.step.get() >= 0) return 1;
    t.step = t.interval.get();
    const uint32_t e = SubTaskAim(c, owner, x, y);
    if (t.aimed.get() == 0) {
      t.heading = e;
      t.aimed = 1;
    }
    t.heading = static_cast<uint32_t>(TurnSubTaskAngle(c, e, static_cast<int32_t>(t.heading.get()), kTurn));
    const uint32_t heading = t.heading.get();
    const auto kind = static_cast<uint32_t>(t.tracking_kind.get());
    const int32_t speed = SubWrap(t.tracking_speed.get(), kTrackingSpeedDrop);
    const int32_t half = t.word_18.get() / 2;
    const int32_t word_20 = SubWrap(32, t.ring_base.get() / 2);
    c.Call(sym::FireEnemyBullet, owner.address(), kind, x, y, speed, heading, AddWrap(half, 1), word_20,
           kTrackingLayer);
    c.Call(sym::FireEnemyBullet, owner.address(), kind, x, y, speed, heading, half, word_20, kTrackingLayer);
    if ((t.volley_count.get() & 1) != 0) {
      const int32_t a = AddWrap(t.word_18.get(), static_cast<int32_t>(t.extra_shots.get() & 1));
      CarriedShot(c, owner, PoolShot{kExtraKind, x, y, t.extra_speed.get(), static_cast<int32_t>(heading)}, a,
                  kExtraWord20);
      t.extra_shots = t.extra_shots.get() + 1;
    }
    t.volley_count = t.volley_count.get() + 1;
    t.tracking_speed = AddWrap(t.tracking_speed.get(), 1);
    t.extra_speed = AddWrap(t.extra_speed.get(), 1);
    t.ring_base = SubWrap(t.ring_base.get(), 2);
    t.volleys_left = SubWrap(t.volleys_left.get(), 1);
    if (t.volleys_left.get() >= 1) return 1;

    // The burst is over: the next frame sends the part to a new spot.
    t.state = 0;
    ToggleTargetPlayer(owner);
    t.aimed = 0;
    t.bursts_left = SubWrap(t.bursts_left.get(), 1);
    if (t.bursts_left.get() >= 1) return 1;
    part.active = 0;
    return run.End();
  });
}

}  // namespace orvane::module
