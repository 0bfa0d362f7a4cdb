// Composite enemy G5B's steps that start listed objects: bursts from the six
// gun offsets of its muzzle table, each opened by a muzzle object that
// follows the body, and fans of three launched objects from beside the body
// that close in on straight down.
#include <algorithm>
#include <cstdint>

#include "generated/module/composites/g5b_steps.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5b_launches {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct MuzzleBlock {
  G5BStepHead schedule;
  be<int32_t> muzzle;         // +24: the table entry of this burst
  be<int32_t> firing_bursts;  // +28: bursts that still fire bullets
  uint8_t unused_32[12];
  be<int32_t> word_b, word_b_start;  // +44, +48: +2 for every burst
  be<int32_t> word_c, word_c_start;  // +52, +56
  be<int32_t> kind;                  // +60
  be<int32_t> speed, start_speed;    // +64, +68
};
XRT_CHECK_OFFSET(MuzzleBlock, muzzle, 24);
XRT_CHECK_OFFSET(MuzzleBlock, word_b, 44);
XRT_CHECK_OFFSET(MuzzleBlock, kind, 60);
XRT_CHECK_SIZE(MuzzleBlock, 72);

struct TripleBlock {
  G5BStepHead schedule;
  be<int32_t> side;  // +24: 0 launches from the right of the body
  uint8_t unused_28[8];
  be<int32_t> base_heading;  // +36
  uint8_t unused_40[4];
  be<int32_t> spread;  // +44: of the fan's middle from the base, 4 less a volley
  uint8_t unused_48[56];
};
XRT_CHECK_OFFSET(TripleBlock, side, 24);
XRT_CHECK_OFFSET(TripleBlock, base_heading, 36);
XRT_CHECK_OFFSET(TripleBlock, spread, 44);
XRT_CHECK_SIZE(TripleBlock, 104);

// One gun offset of the muzzle table.
struct MuzzleOffset {
  be<int32_t> dx, dy;  // 16.16
};
XRT_CHECK_SIZE(MuzzleOffset, 8);

constexpr int32_t kMuzzles = 6;
constexpr int32_t kMuzzleType = 211, kLaunchType = 210;
constexpr int32_t kLaunchSide = 0x3C0000, kLaunchRise = 0x200000;
constexpr int32_t kLeastSpread = 24;

uint32_t StartMuzzleTableBurstG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartG5BStep<MuzzleBlock>(c, object, manager, handle, sym::MuzzleTableBurstG5BWorker, [](MuzzleBlock& b) {
    FillSubTaskCounters(b.schedule, 16, 16, 2);
    b.muzzle = 0;
    b.firing_bursts = 2;
    b.word_b_start = 11;
    b.word_c_start = 4;
    b.kind = 19;
    b.start_speed = -4;
  });
}

// Six bursts of two shots, one from each gun offset in turn, each opened by
// a muzzle object at that offset; only the first two bursts fire bullets,
// four a shot with the mode byte and two without.
uint32_t MuzzleTableBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<MuzzleBlock>(
      c, object, manager, handle,
      [](MuzzleBlock& b) {
        b.word_b = b.word_b_start.get();
        b.word_b_start = AddWrap(b.word_b_start.get(), 2);
        b.speed = b.start_speed.get();
        b.word_c = b.word_c_start.get();
      },
      [&](const MuzzleBlock& b) { return AddWrap(b.schedule.step_interval.get(), G5BByMode(PlayerStateSet(c), 0, 25)); },
      [&](const TaskRun& run, MuzzleBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        // The entry stays within the table: the step ends once it has used
        // the last.
        const uint32_t i = static_cast<uint32_t>(std::clamp(b.muzzle.get(), 0, kMuzzles - 1));
        const MuzzleOffset& offset = gp<MuzzleOffset>(c.Address(sym::MuzzleOffsetsG5B))[i];
        const G2APoint gun{AddWrap(w->origin_x.get(), offset.dx.get()), AddWrap(w->origin_y.get(), offset.dy.get())};
        const int32_t d = G5BAim(c, owner, gun);
        if (b.firing_bursts.get() != 0) {
          const int32_t bullets = G5BByMode(hard, 4, 2);
          for (int32_t j = 0; j < bullets; ++j) {
            const int32_t speed = SubWrap(b.speed.get(), 4 * j);
            if (hard) {
              FireG5B(c, owner, b.kind.get(), gun, speed, d, b.word_b.get(), b.word_c.get(), 0);
            } else {
              FireG5B(c, owner, b.kind.get(), gun, SubWrap(speed, 25), d, b.word_b.get() / 2, b.word_c.get() / 2, 0);
            }
          }
          b.speed = AddWrap(b.speed.get(), 20);
          b.word_b = AddWrap(b.word_b.get(), 6);
          b.word_c = AddWrap(b.word_c.get(), 6);
        }
        if (G5BFirstShot(b.schedule)) {
          WithParameterBlock(
              c, kSpawnParameterBytes,
              [&](gp<be<int32_t>> p) {
                p[3] = static_cast<int32_t>(owner.address());
                p[4] = offset.dx.get();
                p[5] = offset.dy.get();
                p[6] = gp<int8_t>(c.Address(sym::MuzzleBytesG5B))[i];
                p[7] = gp<be<int16_t>>(c.Address(sym::MuzzleHalfwordsG5B))[i].get();
              },
              [&](gp<be<int32_t>> p) {
                return c.Call<uint32_t>(sym::StartListedObject, kMuzzleType, w->origin_x.get(), w->origin_y.get(),
                                        p.address());
              });
        }
        if (CountStep(b.schedule)) return 1;
        b.firing_bursts = std::max(SubWrap(b.firing_bursts.get(), 1), 0);
        b.muzzle = AddWrap(b.muzzle.get(), 1);
        return b.muzzle.get() >= kMuzzles ? run.End() : 1;
      });
}

uint32_t StartSideTripleLaunchG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  const gp<be<int32_t>> p(parameters);
  return StartG5BStep<TripleBlock>(c, object, manager, handle, sym::SideTripleLaunchG5BWorker, [&](TripleBlock& b) {
    FillSubTaskCounters(b.schedule, 16, 32, 10);
    b.side = p[0].get();
    b.base_heading = 256;
    b.spread = 64;
    G5BRandomValue(c);
  });
}

// Volleys of three launched objects from 60 pixels beside the body, fanned
// around a middle that closes in on the base direction by 4 a volley, until
// the owner asks the step to stop. Outside the base library the hard values
// hold whatever the mode byte holds.
uint32_t SideTripleLaunchG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<TripleBlock>(
      c, object, manager, handle, [](TripleBlock&) {},
      [&](const TripleBlock& b) {
        return AddWrap(b.schedule.step_interval.get(), G5BByMode(StepPlayerStateSet(c), 0, 30));
      },
      [&](const TaskRun& run, TripleBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = StepPlayerStateSet(c);
        const bool right = b.side.get() == 0;
        const int32_t x = right ? AddWrap(w->origin_x.get(), kLaunchSide) : SubWrap(w->origin_x.get(), kLaunchSide);
        const int32_t y = SubWrap(w->origin_y.get(), kLaunchRise);
        const int32_t middle = AddWrap(b.base_heading.get(), right ? SubWrap(0, b.spread.get()) : b.spread.get());
        const int32_t step = G5BByMode(hard, 48, 78);
        for (int32_t heading : {middle, AddWrap(middle, step), SubWrap(middle, step)}) {
          WithParameterBlock(
              c, kSpawnParameterBytes,
              [&](gp<be<int32_t>> p) {
                p[3] = 32;
                p[4] = heading;
                p[5] = static_cast<int32_t>(owner.address());
              },
              [&](gp<be<int32_t>> p) {
                return c.Call<uint32_t>(sym::StartListedObject, kLaunchType, x, y, p.address());
              });
        }
        b.spread = std::max(SubWrap(b.spread.get(), 4), kLeastSpread);
        return G2AEndOnStop(run);
      });
}

}  // namespace g5b_launches
}  // namespace

using namespace g5b_launches;

XRT_GUEST_ROUTINE(sym::StartMuzzleTableBurstG5B, StartMuzzleTableBurstG5B);
XRT_GUEST_ROUTINE(sym::MuzzleTableBurstG5BWorker, MuzzleTableBurstG5BWorker);
XRT_GUEST_ROUTINE(sym::StartSideTripleLaunchG5B, StartSideTripleLaunchG5B);
XRT_GUEST_ROUTINE(sym::SideTripleLaunchG5BWorker, SideTripleLaunchG5BWorker);

}  // namespace orvane::module
