// Launches from the owner's mount points. At each launch a mount point
// starts its own swing task and a listed object leaves from it, both given
// random offsets and a direction spread around the aim. The six-point
// launch uses all six mount points once; the repeating pair launch uses the
// first two, burst after burst with ever shorter pauses, until the owner
// asks it to stop (its record is set up by whatever starts it).
#include <cstring>

#include "generated/module/composites/mounted_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace mount_point_spawns {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct SixPointSpawnBlock {
  be<int32_t> countdown;  // +0
  be<int32_t> reload;     // +4
  be<int32_t> unused_8;
  be<int32_t> unused_12;
  be<int32_t> launches_left;  // +16
  be<int32_t> direction;      // +20: of the last launch
  be<int32_t> unused_24;
  be<int32_t> unused_28;
  be<int32_t> offset_b;  // +32: the base of offset word B, 4.0 more per launch
  be<int32_t> unused_36;
  uint8_t unused_40[4];
  be<int32_t> unused_44;
  uint8_t unused_48[8];
  be<int32_t> unused_56;
  be<int32_t> unused_60;
  be<int32_t> unused_64;
  uint8_t unused_68[12];
};
XRT_CHECK_OFFSET(SixPointSpawnBlock, launches_left, 16);
XRT_CHECK_OFFSET(SixPointSpawnBlock, offset_b, 32);
XRT_CHECK_OFFSET(SixPointSpawnBlock, unused_64, 64);
XRT_CHECK_SIZE(SixPointSpawnBlock, 80);

// The repeating pair launch's record, as its starter leaves it.
struct PairSpawnBlock {
  be<int32_t> pause_countdown;   // +0
  be<int32_t> pause;             // +4: 8 shorter after each pause, down to 16
  be<int32_t> launch_countdown;  // +8
  be<int32_t> interval;          // +12
  be<int32_t> launches_left;     // +16
  be<int32_t> launches;          // +20
  uint8_t starter_owned_24[8];
  be<int32_t> direction;  // +32: of the last launch
  uint8_t starter_owned_36[8];
  be<int32_t> offset_b;  // +44
};
XRT_CHECK_OFFSET(PairSpawnBlock, direction, 32);
XRT_CHECK_OFFSET(PairSpawnBlock, offset_b, 44);
XRT_CHECK_SIZE(PairSpawnBlock, 48);

// The words of the listed object's block.
struct SpawnTemplate {
  uint8_t unused_0[12];
  be<int32_t> offset_a;  // +12
  be<int32_t> offset_b;  // +16
  be<int32_t> word_20;
  be<int32_t> direction;  // +24
  be<uint32_t> owner;     // +28
  uint8_t unused_32[12];
};
XRT_CHECK_OFFSET(SpawnTemplate, offset_a, 12);
XRT_CHECK_OFFSET(SpawnTemplate, owner, 28);
XRT_CHECK_SIZE(SpawnTemplate, kSpawnParameterBytes);

// The words of the swing task's parameter block.
struct SwingParameters {
  be<int32_t> offset_a, offset_b;  // +0, +4
  be<int32_t> unused_8;
  be<int32_t> direction;  // +12
  uint8_t unused_16[64];
};
XRT_CHECK_OFFSET(SwingParameters, direction, 12);
XRT_CHECK_SIZE(SwingParameters, kTaskParameterBytes);

constexpr int32_t kPx = 0x10000;
constexpr uint32_t kSixPointKind = 7, kPairKind = 8;
constexpr int32_t kPairDirection = 256;
constexpr int32_t kPauseStep = 8, kShortestPause = 16;
constexpr int32_t kSixPointOffsetBase = 240 * kPx;  // offset word B of the first launch

// The swing task of each mount point.
constexpr CodeSymbol kMountSwings[MountedAttackArea::kMountPoints] = {
    sym::SwingStarterF, sym::SwingStarterE, sym::SwingStarterD,
    sym::SwingStarterC, sym::SwingStarterB, sym::SwingStarterA,
};

// One inline draw of 0..n from the module's generator.
int32_t Draw(const GuestContext& c, uint32_t n) { return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % (n + 1)); }

// The spread around the aim: one of -80, -70, ..., +80.
int32_t Spread(uint32_t aim, int32_t r) { return SubWrap(AddWrap(static_cast<int32_t>(aim), MulWrap(10, r)), 80); }

// Offset word A of mount index i: 35.0 further out per index.
int32_t OffsetA(int32_t draw, int32_t i) { return MulWrap(AddWrap(draw, SubWrap(MulWrap(35, i), 10)), kPx); }

// The two zeroed blocks a launch hands on: the swing task's parameters and
// the listed object's block, reused for every mount point of a launch.
struct LaunchBlocks {
  explicit LaunchBlocks(GuestContext& c)
      : frame(c.ctx, c.base, kTaskParameterBytes + kSpawnParameterBytes),
        swing(frame.Alloc<SwingParameters>()),
        spawn(frame.Alloc<SpawnTemplate>()) {
    std::memset(swing.get(), 0, sizeof(SwingParameters));
    std::memset(spawn.get(), 0, sizeof(SpawnTemplate));
  }
  xrt::kit::StackFrame frame;
  gp<SwingParameters> swing;
  gp<SpawnTemplate> spawn;
};

void Launch(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, const LaunchBlocks& blocks, uint32_t mount,
            uint32_t kind) {
  const MountPoint& point = MountedAreaOf(owner)->mounts[mount];
  c.Call<uint32_t>(sym::StartTask20, manager, c.Address(kMountSwings[mount]), blocks.swing.address());
  c.Call<uint32_t>(sym::StartListedObject, kind, point.x.get(), point.y.get(), blocks.spawn.address());
}

uint32_t SixPointSpawnFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SixPointSpawnBlock& b) {
  if (!CountDown(b.countdown)) return 1;
  b.countdown = b.reload.get();
  const gp<MountedAttackArea> w = MountedAreaOf(owner);
  const int32_t r = Draw(c, 16);
  const int32_t d = Spread(SubTaskAim(c, owner, w->x.get(), w->y.get()), r);
  b.direction = d;
  LaunchBlocks blocks(c);
  for (uint32_t i = 0; i < MountedAttackArea::kMountPoints; ++i) {
    const int32_t u1 = Draw(c, 24);
    const int32_t u2 = Draw(c, 20);
    const int32_t a = OffsetA(u2, static_cast<int32_t>(i));
    const int32_t offset_b = AddWrap(MulWrap(SubWrap(u1, 12), kPx), b.offset_b.get());
    blocks.spawn->offset_a = a;
    blocks.swing->offset_a = a;
    blocks.spawn->offset_b = offset_b;
    blocks.swing->offset_b = offset_b;
    blocks.spawn->direction = d;
    blocks.swing->direction = d;
    blocks.spawn->owner = owner.address();
    Launch(c, owner, run.manager(), blocks, i, kSixPointKind);
  }
  b.offset_b = AddWrap(b.offset_b.get(), 4 * kPx);
  b.launches_left = SubWrap(b.launches_left.get(), 1);
  if (b.launches_left.get() < 1) return run.End();
  return 1;
}

uint32_t PairSpawnFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, PairSpawnBlock& b) {
  if (b.launches_left.get() == 0) {
    if (CountDown(b.pause_countdown)) {
      b.pause_countdown = b.pause.get();
      const int32_t next = SubWrap(b.pause.get(), kPauseStep);
      b.pause = next <= kShortestPause ? kShortestPause : next;
      b.launches_left = b.launches.get();
    }
    return 1;
  }
  if (!CountDown(b.launch_countdown)) return 1;
  b.launch_countdown = b.interval.get();
  const gp<MountedAttackArea> w = MountedAreaOf(owner);
  const uint32_t aim = SubTaskAim(c, owner, w->x.get(), w->y.get());
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  b.direction = Spread(aim, r);
  // The swing tasks get no words of their own here: their block stays zero.
  LaunchBlocks blocks(c);
  blocks.spawn->offset_b = b.offset_b.get();
  blocks.spawn->word_20 = kPairDirection;
  blocks.spawn->direction = kPairDirection;
  blocks.spawn->owner = owner.address();
  for (int32_t i = 0; i < static_cast<int32_t>(MountedAttackArea::kMountPoints); ++i) {
    blocks.spawn->offset_a = OffsetA(Draw(c, 20), i);
    // The first index's offsets go to mount point 0, the last one's to 1.
    if (i == 0) Launch(c, owner, run.manager(), blocks, 0, kPairKind);
    if (i == 5) Launch(c, owner, run.manager(), blocks, 1, kPairKind);
  }
  const int32_t left = SubWrap(b.launches_left.get(), 1);
  if (left < 1) {
    b.launches_left = 0;
    if (SubTaskStopRequested(run)) return run.End();
  } else {
    b.launches_left = left;
  }
  return 1;
}

}  // namespace mount_point_spawns
}  // namespace

using namespace mount_point_spawns;

uint32_t SixPointSpawnStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSubTask<SixPointSpawnBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::SixPointSpawnWorker,
                                          [](gp<SixPointSpawnBlock> b) {
                                            b->countdown = 0;
                                            b->reload = 4;
                                            b->unused_8 = 0;
                                            b->unused_12 = 4;
                                            b->launches_left = 1;
                                            b->unused_24 = 3;
                                            b->unused_28 = 64;
                                            b->offset_b = kSixPointOffsetBase;
                                            b->unused_36 = 4;
                                            b->unused_44 = 0;
                                            b->unused_56 = 64;
                                            b->unused_60 = -16;
                                            b->unused_64 = -16;
                                          });
}
uint32_t SixPointSpawnWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunMountedFrame<SixPointSpawnBlock>(c, object, manager, handle, SixPointSpawnFrame);
}
uint32_t RepeatingPairSpawnWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunMountedFrame<PairSpawnBlock>(c, object, manager, handle, PairSpawnFrame);
}

XRT_GUEST_ROUTINE(sym::SixPointSpawnStarter, SixPointSpawnStarter);
XRT_GUEST_ROUTINE(sym::SixPointSpawnWorker, SixPointSpawnWorker);
XRT_GUEST_ROUTINE(sym::RepeatingPairSpawnWorker, RepeatingPairSpawnWorker);

}  // namespace orvane::module
