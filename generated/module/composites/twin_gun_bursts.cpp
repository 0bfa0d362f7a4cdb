// The twin guns beside the owner's main position. The fan burst opens its
// two streams shot by shot and closes with an aimed volley from each side;
// the converging streams start wide either side of the aim and close in,
// burst after burst, until the owner asks them to stop. The converging
// streams are held three times in the game's tables under their own
// addresses, each with the same steps; their records are set up by whatever
// starts them. The common build's libraries fire the streams' bullets
// themselves, held back only by the no-fire word.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/common_sub_task_starters.h"
#include "generated/module/composites/group6_common_fire.h"
#include "generated/module/composites/mounted_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace twin_gun_bursts {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// pairs_left doubles as the task's state: at 0 a frame only waits for or sets up the burst,
// otherwise it fires. TwinGunFanStarter fills the block and TwinGunFanFrame changes it from frame
// to frame. aim and term are not set by the starter; the set-up frame writes them before the first
// pair reads them.
struct TwinGunFanBlock {
  be<int32_t> wait;            // +0
  be<int32_t> pause;           // +4
  be<int32_t> shot_countdown;  // +8
  be<int32_t> interval;        // +12
  be<int32_t> pairs_left;      // +16: 0 until the burst starts
  be<int32_t> pairs;           // +20
  be<int32_t> unused_24;
  be<int32_t> unused_28;
  be<int32_t> left_offset;   // +32
  be<int32_t> right_offset;  // +36
  be<int32_t> aim;           // +40: the burst's aim
  be<int32_t> unused_44;
  be<int32_t> unused_48;
  be<int32_t> unused_52;
  be<int32_t> unused_56;
  be<int32_t> volley_count;  // +60: of the closing volleys
  be<int32_t> unused_64;
  be<int32_t> unused_68;
  be<int32_t> unused_72;
  uint8_t unused_76[8];
  be<int32_t> kind;          // +84
  be<int32_t> term;          // +88
  be<int32_t> term_base;     // +92
  be<int32_t> volley_term;   // +96: of the closing volleys, and added to the burst's
  be<int32_t> close_layout;  // +100: non-zero starts the streams close together
  uint8_t unused_104[8];
};
// The fields are big-endian words at fixed offsets, so a field added or resized without taking the
// same space from the padding trips these checks.
XRT_CHECK_OFFSET(TwinGunFanBlock, left_offset, 32);
XRT_CHECK_OFFSET(TwinGunFanBlock, volley_count, 60);
XRT_CHECK_OFFSET(TwinGunFanBlock, kind, 84);
XRT_CHECK_OFFSET(TwinGunFanBlock, close_layout, 100);
XRT_CHECK_SIZE(TwinGunFanBlock, 112);

// The converging streams' record, as their starter leaves it.
struct ConvergingStreamBlock {
  // Counted down only while pairs_left is 0 and reloaded from pause as a burst starts, so the
  // pause runs from the end of one burst to the start of the next.
  be<int32_t> wait;            // +0
  be<int32_t> pause;           // +4
  be<int32_t> shot_countdown;  // +8
  be<int32_t> interval;        // +12
  be<int32_t> pairs_left;      // +16
  // Must be above 0: with 0 the frame would set up burst after burst without firing, and would
  // never reach the stop check, which follows a shot.
  be<int32_t> pairs;           // +20
  uint8_t starter_owned_24[8];
  be<int32_t> left_offset;   // +32
  be<int32_t> right_offset;  // +36
  be<int32_t> aim;           // +40
  uint8_t starter_owned_44[32];
  be<int32_t> kind;  // +76
  be<int32_t> term;  // +80
};
XRT_CHECK_OFFSET(ConvergingStreamBlock, left_offset, 32);
XRT_CHECK_OFFSET(ConvergingStreamBlock, kind, 76);
XRT_CHECK_SIZE(ConvergingStreamBlock, 84);

// 1.0 in the 16.16 fixed point of the positions, so 16 * kPx is sixteen units.
constexpr int32_t kPx = 0x10000;
constexpr uint32_t kVolleyKind = 19;

void Checked(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t term,
             int32_t direction) {
  c.Call(sym::FireEnemyBulletChecked, owner.address(), kind, x, y, term, direction, 0u);
}

// The closing volley from one side: aimed from where it leaves.
void ClosingVolley(GuestContext& c, gp<ObjectRecord> owner, const TwinGunFanBlock& b, int32_t x, int32_t y, bool set) {
  // Each side takes its own aim, so the two volleys, which leave 64 units apart, both point at the
  // target instead of running parallel.
  const uint32_t aim = SubTaskAim(c, owner, x, y);
  // With the player-state byte set the volley has a higher term and a narrower spread. A
  // volley_term of 10 gives 14 and spread 48 with the byte set, -1 and spread 68 with it clear.
  c.Call(sym::FireEnemyBullet, owner.address(), kVolleyKind, x, y,
         set ? AddWrap(b.volley_term.get(), 4) : SubWrap(b.volley_term.get(), 11), aim, b.volley_count.get(),
         set ? 48u : 68u, 0xFFFFFFFFu);
}

// Runs the burst once: one frame sets it up, later frames fire a pair whenever shot_countdown is
// due, and the frame of the last pair also fires both closing volleys and ends the task.
uint32_t TwinGunFanFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, TwinGunFanBlock& b) {
  const gp<MountedAttackArea> w = MountedAreaOf(owner);
  const int32_t x = w->x.get(), y = w->y.get();
  if (b.pairs_left.get() == 0) {
    if (CountDown(b.wait)) {
      b.wait = b.pause.get();
      b.pairs_left = b.pairs.get();
      const bool close = b.close_layout.get() != 0;
      // Either layout starts the streams 16 apart: 8 and -8 about the aim when close, 24 and 8
      // otherwise. Directions count 512 to the full circle.
      b.left_offset = close ? 8 : 24;
      b.right_offset = close ? -8 : 8;
      // Taken once, from midway between the guns at their height, and kept for the whole burst, so
      // the streams open about a fixed line even if the target moves.
      b.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, AddWrap(y, 16 * kPx)));
      b.term = AddWrap(b.term_base.get(), b.volley_term.get());
    }
    return 1;
  }
  if (!CountDown(b.shot_countdown)) return 1;
  // Read anew on each firing frame, while interval and pairs keep what the starter chose, so a
  // change of the byte during the burst alters only the delay, term and spread.
  const bool set = PlayerStateSet(c);
  // A burst started with the byte clear has interval 4 and so reloads 19; one started with it set
  // reloads 2.
  b.shot_countdown = set ? b.interval.get() : AddWrap(b.interval.get(), 15);
  const int32_t term = set ? b.term.get() : SubWrap(b.term.get(), 10);
  const int32_t spread = set ? 0 : 25;
  const int32_t gun_y = AddWrap(y, 16 * kPx);
  // The extra spread pushes the two streams apart by 25 each when the byte is clear. In the close
  // layout the pairs then leave at +33 and -33, then +65 and -65; with the byte set they leave at
  // 8, 40 and 72 either side.
  Checked(c, owner, b.kind.get(), SubWrap(x, 14 * kPx), gun_y, term,
          AddWrap(AddWrap(b.aim.get(), b.left_offset.get()), spread));
  Checked(c, owner, b.kind.get(), AddWrap(x, 14 * kPx), gun_y, term,
          SubWrap(AddWrap(b.aim.get(), b.right_offset.get()), spread));
  b.left_offset = AddWrap(b.left_offset.get(), 32);
  b.right_offset = SubWrap(b.right_offset.get(), 32);
  b.pairs_left = SubWrap(b.pairs_left.get(), 1);
  if (b.pairs_left.get() >= 1) return 1;
  b.pairs_left = 0;
  const int32_t volley_y = AddWrap(y, 32 * kPx);
  // Both volleys must go out before run.End(), which releases the block they read volley_term and
  // volley_count from.
  ClosingVolley(c, owner, b, AddWrap(x, 32 * kPx), volley_y, set);
  ClosingVolley(c, owner, b, SubWrap(x, 32 * kPx), volley_y, set);
  return run.End();
}

// Repeats bursts until a stop is requested; unlike the fan, it has no count of bursts that would
// end it.
uint32_t ConvergingStreamFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, ConvergingStreamBlock& b) {
  const gp<MountedAttackArea> w = MountedAreaOf(owner);
  const int32_t x = w->x.get(), y = w->y.get();
  const int32_t gun_y = AddWrap(y, 32 * kPx);
  if (b.pairs_left.get() == 0) {
    if (CountDown(b.wait)) {
      b.wait = b.pause.get();
      b.pairs_left = b.pairs.get();
      // The streams start a quarter turn either side of the aim and close by 12 a pair: the
      // eleventh pair leaves at -8 and +8, and from the twelfth, at +4 and -4, they have crossed.
      b.left_offset = -128;
      b.right_offset = 128;
      b.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, gun_y));
    }
    return 1;
  }
  if (CountDown(b.shot_countdown)) {
    b.shot_countdown = b.interval.get();
    Checked(c, owner, b.kind.get(), SubWrap(x, 4 * kPx), gun_y, b.term.get(),
            AddWrap(b.aim.get(), b.left_offset.get()));
    Checked(c, owner, b.kind.get(), AddWrap(x, 4 * kPx), gun_y, b.term.get(),
            AddWrap(b.aim.get(), b.right_offset.get()));
    b.left_offset = AddWrap(b.left_offset.get(), 12);
    b.right_offset = SubWrap(b.right_offset.get(), 12);
    // Looked at only after a pair has been fired, so a request made during the pause takes effect
    // after the next burst's first pair. The block is gone once the task ends, hence the return
    // before pairs_left is written.
    if (SubTaskStopRequested(run)) return run.End();
    const int32_t left = SubWrap(b.pairs_left.get(), 1);
    b.pairs_left = left < 1 ? 0 : left;
  }
  return 1;
}

// The common build's streams: the same steps, each volley's two bullets
// taken from the pool unless fire is held (the volley counts all the same).
uint32_t CommonConvergingStreamFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run,
                                     ConvergingStreamBlock& b) {
  const gp<MountedAttackArea> w = MountedAreaOf(owner);
  const int32_t x = w->x.get(), y = w->y.get();
  const int32_t gun_y = AddWrap(y, 32 * kPx);
  if (b.pairs_left.get() == 0) {
    if (CountDown(b.wait)) {
      b.left_offset = -128;
      b.right_offset = 128;
      b.wait = b.pause.get();
      b.pairs_left = b.pairs.get();
      b.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, gun_y));
    }
    return 1;
  }
  if (!CountDown(b.shot_countdown)) return 1;
  b.shot_countdown = b.interval.get();
  // Only the bullets depend on this check. The countdown and offsets move on regardless, so a
  // burst held for its first three pairs resumes at -92 and +92, not at -128 and +128.
  if (!PoolNoFire(c)) {
    Group6Shot(c, owner.address(),
               {b.kind.get(), SubWrap(x, 4 * kPx), gun_y, b.term.get(), AddWrap(b.left_offset.get(), b.aim.get())});
    Group6Shot(c, owner.address(),
               {b.kind.get(), AddWrap(x, 4 * kPx), gun_y, b.term.get(), AddWrap(b.right_offset.get(), b.aim.get())});
  }
  b.right_offset = SubWrap(b.right_offset.get(), 12);
  b.left_offset = AddWrap(b.left_offset.get(), 12);
  if (SubTaskStopRequested(run)) return run.End();
  const int32_t left = SubWrap(b.pairs_left.get(), 1);
  b.pairs_left = left < 1 ? 0 : left;
  return 1;
}

}  // namespace twin_gun_bursts
}  // namespace

using namespace twin_gun_bursts;

// Parameter 0 is the bullet count of the closing volleys, parameter 1 their term, which also
// raises the streams' term, and parameter 2 picks the close layout.
uint32_t TwinGunFanStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  const gp<ObjectRecord> owner(object);
  return StartSubTask<TwinGunFanBlock>(c, owner, manager, handle, sym::TwinGunFanWorker, [&](gp<TwinGunFanBlock> b) {
    const bool set = PlayerStateSet(c);
    b->wait = 0;
    b->pause = set ? 16 : 32;
    b->shot_countdown = 0;
    b->interval = set ? 2 : 4;
    // Zero sends the worker's first frames through the set-up branch, which replaces the two
    // offsets below before a shot uses them.
    b->pairs_left = 0;
    b->pairs = set ? 3 : 2;
    b->unused_24 = 6;
    b->left_offset = 128;
    b->right_offset = 384;
    b->unused_44 = 0;
    b->unused_48 = 4;
    const gp<MountedAttackArea> w = MountedAreaOf(owner);
    b->unused_52 = static_cast<int32_t>(SubTaskAim(c, owner, w->emitter_x.get(), w->emitter_y.get()));
    b->unused_56 = 0;
    b->volley_count = StarterParameter(parameters, 0);
    b->unused_64 = 2;
    b->unused_68 = 2;
    b->unused_72 = 3;
    b->kind = 59;
    // Added to volley_term at set-up: a parameter of 10 gives the streams a term of -2, or -12
    // when the byte is clear as they fire.
    b->term_base = -12;
    b->volley_term = StarterParameter(parameters, 1);
    b->close_layout = StarterParameter(parameters, 2);
  });
}
uint32_t TwinGunFanWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunMountedFrame<TwinGunFanBlock>(c, object, manager, handle, TwinGunFanFrame);
}
// No starter here fills this block; the worker relies on whatever starts it having written the
// ConvergingStreamBlock layout.
uint32_t ConvergingTwinStreamWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunMountedFrame<ConvergingStreamBlock>(c, object, manager, handle, ConvergingStreamFrame);
}

// The common build's twin streams take the place of the twin-gun fan.
ORVANE_ROUTINE_VERSIONS(sym::TwinGunFanStarter, &BuildDescriptor::common_sub_tasks, &TwinGunFanStarter,
                        &StartTwinStreamShotTask, &StartTwinStreamShotTask);
// Starter and worker are chosen by the same descriptor field and must stay so, since each worker
// has to find the block its own starter laid out.
ORVANE_ROUTINE_VERSIONS(sym::TwinGunFanWorker, &BuildDescriptor::common_sub_tasks, &TwinGunFanWorker,
                        &TwinStreamShotTask, &TwinStreamShotTask);
// Takes the same block layout as ConvergingTwinStreamWorker, so a record set up for one suits the
// other; only the frame function differs.
uint32_t CommonConvergingTwinStreamWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunMountedFrame<ConvergingStreamBlock>(c, object, manager, handle, CommonConvergingStreamFrame);
}

// The three members share one body in each library.
ORVANE_ROUTINE_VERSIONS(sym::ConvergingTwinStreamWorker, &BuildDescriptor::group6_sub_tasks,
                        &ConvergingTwinStreamWorker, &CommonConvergingTwinStreamWorker,
                        &CommonConvergingTwinStreamWorker);
ORVANE_ROUTINE_VERSIONS(sym::ConvergingTwinStreamWorkerB, &BuildDescriptor::group6_sub_tasks,
                        &ConvergingTwinStreamWorker, &CommonConvergingTwinStreamWorker,
                        &CommonConvergingTwinStreamWorker);
ORVANE_ROUTINE_VERSIONS(sym::ConvergingTwinStreamWorkerC, &BuildDescriptor::group6_sub_tasks,
                        &ConvergingTwinStreamWorker, &CommonConvergingTwinStreamWorker,
                        &CommonConvergingTwinStreamWorker);

}  // namespace orvane::module
