// The group-5 and group-6 composites' fan workers as the common build has
// them. Group 5 fires from its centre: mirrored fan pairs above it, a
// swinging line with a listed object per volley, and fans from one side gun
// a burst. Group 6 fires from the tip of its arm: fan groups, opening double
// fans and a sweep that steers the arm with the fire, and it launches three
// listed objects a volley from its body. Each worker waits, then fires its
// burst on a volley countdown; the bursts grow until the parameter's count
// is done (the side guns run until asked to stop, the launch trio for good).
#include "generated/module/composites/group56_common_fans.h"

#include <algorithm>
#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/composites/segmented_unit.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace group56_common_fans {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kUnit = 0x10000;
constexpr int32_t kCentreGunUp = 72 * kUnit;  // group 5's guns above its centre
constexpr int32_t kPairOut = 8 * kUnit;       // the fan pair either side of that gun
constexpr int32_t kSideGunOut = 45 * kUnit;   // group 5's side guns
constexpr int32_t kSideGunDown = 41 * kUnit;
constexpr int32_t kTipGunUp = 8 * kUnit;     // group 6's gun above its arm tip
constexpr int32_t kStreamGunUp = 4 * kUnit;  // the sweep's streams
constexpr uint32_t kSwingObjectType = 195;
constexpr uint32_t kTrioObjectType = 10;

int32_t Aim(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y) {
  return static_cast<int32_t>(SubTaskAim(c, owner, x, y));
}
// A draw of 0..n taken as a signed 16-bit value.
int32_t SignedDraw(GuestContext& c, uint32_t n) {
  return static_cast<int16_t>(static_cast<uint16_t>(c.Call<uint32_t>(sym::RandomInt, n)));
}
// The random bits the starters draw inline: bit 16 or bit 24 of the seed
// after one step, as each starter has it.
int32_t SeedBit(const GuestContext& c, int bit) { return static_cast<int32_t>((AdvanceRandomSeed(c) >> bit) & 1); }

// A fan request of the owner (state 2, count at +18, spacing at +20); the
// caller has read the no-fire word.
void Fan(GuestContext& c, gp<ObjectRecord> owner, const PoolShot& shot, int32_t count, int32_t spacing) {
  TakeOwnedPoolShot(c, owner.address(), shot, CarryWords(count, spacing));
}
// The firing service of the common build (it reads the no-fire word itself).
void FireService(GuestContext& c, gp<ObjectRecord> owner, const PoolShot& s, int32_t count, int32_t spacing,
                 int32_t extra) {
  c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(s.kind), s.x, s.y, static_cast<uint32_t>(s.speed),
         static_cast<uint32_t>(s.angle), static_cast<uint32_t>(count), static_cast<uint32_t>(spacing),
         static_cast<uint32_t>(extra));
}

// Group 6's arm tip, read afresh at every use (the arm moves).
G2COrigin ArmTip(gp<ObjectRecord> owner) {
  const SegmentPartRecord& tip = SegmentedUnitOf(owner)->arm_tip();
  return {tip.x.get(), tip.y.get()};
}

// ---- group 5: the mirrored fan pair -----------------------------------------------

struct MirroredPairBlock {
  be<int32_t> word_0;
  be<int32_t> wait, wait_reload;                // +4, +8
  be<int32_t> volley_countdown, volley_reload;  // +12, +16
  be<int32_t> volleys_left, volleys;            // +20 (0 while waiting), +24: one more each burst
  be<int32_t> word_28;
  be<int32_t> bursts_left;  // +32
  be<int32_t> word_36;
  be<int32_t> aim;    // +40: taken as a burst starts
  be<int32_t> kind;   // +44: the extra fan's is one more
  be<int32_t> speed;  // +48: -4 as a burst starts, 4 more each volley
  be<int32_t> word_52;
  be<int32_t> count, spacing;  // +56: one more each burst, +60
  be<int32_t> word_64;
  be<int32_t> extra_on;                       // +68
  be<int32_t> extra_countdown, extra_reload;  // +72, +76: counted in volleys
  be<int32_t> extra_on_too;                   // +80
  be<int32_t> extra_side;                     // +84: even the right point, odd the left
};
XRT_CHECK_OFFSET(MirroredPairBlock, volleys_left, 20);
XRT_CHECK_OFFSET(MirroredPairBlock, bursts_left, 32);
XRT_CHECK_OFFSET(MirroredPairBlock, aim, 40);
XRT_CHECK_OFFSET(MirroredPairBlock, count, 56);
XRT_CHECK_OFFSET(MirroredPairBlock, extra_on, 68);
XRT_CHECK_OFFSET(MirroredPairBlock, extra_side, 84);
XRT_CHECK_SIZE(MirroredPairBlock, 88);

constexpr int32_t kPairStartSpeed = -4, kPairSpeedStep = 4;
constexpr int32_t kExtraSpeed = -10, kExtraCount = 9, kExtraSpacing = 24;

uint32_t MirroredFanPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<MirroredPairBlock>(run, [&](gp<MirroredPairBlock> block) -> uint32_t {
    MirroredPairBlock& b = *block;
    if (b.volleys_left.get() == 0) {
      if (CountDown(b.wait)) {
        b.volleys_left = b.volleys.get();
        b.wait = b.wait_reload.get();
        const G2COrigin o = G2CAttackOrigin(owner);
        b.aim = Aim(c, owner, o.x, SubWrap(o.y, kCentreGunUp));
        b.speed = kPairStartSpeed;
      }
      return 1;
    }
    if (!CountDown(b.volley_countdown)) return 1;
    b.volley_countdown = b.volley_reload.get();
    const int32_t a = b.aim.get();
    const G2COrigin o = G2CAttackOrigin(owner);
    const int32_t y = SubWrap(o.y, kCentreGunUp);
    // The right fan flies the aim's mirror image about the y axis.
    if (!PoolNoFire(c)) {
      Fan(c, owner, {b.kind.get(), AddWrap(o.x, kPairOut), y, b.speed.get(), SubWrap(0, a)}, b.count.get(),
          b.spacing.get());
      Fan(c, owner, {b.kind.get(), SubWrap(o.x, kPairOut), y, b.speed.get(), a}, b.count.get(), b.spacing.get());
    }
    if (b.extra_on.get() != 0 && b.extra_on_too.get() != 0 && CountDown(b.extra_countdown)) {
      b.extra_countdown = b.extra_reload.get();
      const int32_t x = (b.extra_side.get() & 1) == 0 ? AddWrap(o.x, kPairOut) : SubWrap(o.x, kPairOut);
      FireService(c, owner, {AddWrap(b.kind.get(), 1), x, y, kExtraSpeed, a}, kExtraCount, kExtraSpacing, 1);
      b.extra_side = AddWrap(b.extra_side.get(), 1);
    }
    b.speed = AddWrap(b.speed.get(), kPairSpeedStep);
    b.volleys_left = SubWrap(b.volleys_left.get(), 1);
    if (b.volleys_left.get() > 0) return 1;
    b.volleys_left = 0;
    b.volleys = AddWrap(b.volleys.get(), 1);
    b.count = AddWrap(b.count.get(), 1);
    b.bursts_left = SubWrap(b.bursts_left.get(), 1);
    if (b.bursts_left.get() <= 0) run.End();
    return 1;
  });
}

// ---- group 5: the swinging spawns -----------------------------------------------

struct SwingBlock {
  be<int32_t> word_0;
  be<int32_t> wait, wait_reload;                // +4, +8
  be<int32_t> volley_countdown, volley_reload;  // +12, +16: the reload 4 less each burst
  be<int32_t> volleys_left, volleys;            // +20 (0 while waiting), +24: doubled each burst
  be<int32_t> word_28;
  be<int32_t> bursts_left;  // +32
  be<int32_t> word_36, word_40;
  be<int32_t> kind;   // +44
  be<int32_t> speed;  // +48: the line's first bullet
  be<int32_t> word_52;
  be<int32_t> per_line;  // +56
  be<int32_t> side;      // +60: not read
  be<int32_t> phase;     // +64: the swing's, 4 more each frame
};
XRT_CHECK_OFFSET(SwingBlock, volleys_left, 20);
XRT_CHECK_OFFSET(SwingBlock, bursts_left, 32);
XRT_CHECK_OFFSET(SwingBlock, kind, 44);
XRT_CHECK_OFFSET(SwingBlock, per_line, 56);
XRT_CHECK_OFFSET(SwingBlock, phase, 64);
XRT_CHECK_SIZE(SwingBlock, 68);

// The spawned object's block, which then serves as the bullets' template.
struct SwingSpawnBlock {
  be<uint32_t> owner;  // +0: written after the object is started
  be<uint16_t> word_4;
  be<uint16_t> timed_motion;  // +6: 0, written with the owner
  be<int32_t> word_8;
  be<int32_t> word_12;
  be<int32_t> angle;      // +16: near the aim
  be<int32_t> parameter;  // +20: 48 to 72
  be<int32_t> swing;      // +24
  be<uint32_t> launcher;  // +28: the owner
  uint8_t unused_32[40];
};
XRT_CHECK_OFFSET(SwingSpawnBlock, timed_motion, 6);
XRT_CHECK_OFFSET(SwingSpawnBlock, angle, 16);
XRT_CHECK_OFFSET(SwingSpawnBlock, launcher, 28);
XRT_CHECK_SIZE(SwingSpawnBlock, 72);

constexpr int32_t kSwingCentre = 256, kSwingPhaseStep = 4, kSwingScale = 15, kSwingShift = 10;
constexpr int32_t kLineSpeedStep = -4, kMostVolleys = 30;

// What a burst's end does to the two sisters' blocks: the shots' speed
// rises, the volley reload falls to its floor, and the bullets per line
// (a plain counter for the single shot) rise to their cap.
struct SwingForm {
  bool line;  // a line of +56 bullets a volley, else one shot held by the no-fire word
  int32_t speed_rise, reload_fall, shortest_reload, most_per_line;
};
constexpr SwingForm kSwingLine{.line = true, .speed_rise = 16, .reload_fall = 4, .shortest_reload = 0,
                               .most_per_line = 4};
constexpr SwingForm kSwingShot{.line = false, .speed_rise = 8, .reload_fall = 2, .shortest_reload = 4,
                               .most_per_line = 3};

uint32_t SwingSpawnFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         const SwingForm& form) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SwingBlock>(run, [&](gp<SwingBlock> block) -> uint32_t {
    SwingBlock& b = *block;
    b.phase = AddWrap(b.phase.get(), kSwingPhaseStep);
    const int32_t sine = Sine(c, static_cast<uint32_t>(b.phase.get()));
    const int32_t swing = AddWrap(kSwingCentre, MulWrap(kSwingScale, sine) >> kSwingShift);
    if (b.volleys_left.get() == 0) {
      if (CountDown(b.wait)) {
        b.wait = b.wait_reload.get();
        b.volleys_left = b.volleys.get();
      }
      return 1;
    }
    if (!CountDown(b.volley_countdown)) return 1;
    b.volley_countdown = b.volley_reload.get();
    const G2COrigin o = G2CAttackOrigin(owner);
    const int32_t y = SubWrap(o.y, kCentreGunUp);
    const int32_t aim = Aim(c, owner, o.x, y);

    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(SwingSpawnBlock));
    const gp<SwingSpawnBlock> spawn = frame.Alloc<SwingSpawnBlock>();
    const int32_t off = SignedDraw(c, 16);
    spawn->word_12 = 0;
    spawn->angle = AddWrap(aim, MulWrap(2, SubWrap(off, 8)));
    spawn->parameter = AddWrap(SignedDraw(c, 24), 48);
    spawn->swing = swing;
    spawn->launcher = owner.address();
    c.Call<uint32_t>(sym::StartListedObject, kSwingObjectType, o.x, y, spawn.address());
    spawn->owner = owner.address();
    spawn->timed_motion = 0;
    const PoolShot shot{b.kind.get(), o.x, y, b.speed.get(), swing};
    if (form.line) {
      // The line goes out even while fire is held.
      const gp<BulletRequest> r = AttachedPoolShot(c, shot, gp<BulletTemplate>(spawn.address()));
      if (r) {
        r->speed_steps = static_cast<uint16_t>(b.per_line.get());
        r->state = 2;
        r->speed_increment = static_cast<int16_t>(kLineSpeedStep);
      }
    } else if (!PoolNoFire(c)) {
      PlainPoolShot(c, shot, gp<BulletTemplate>(spawn.address()));
    }

    b.volleys_left = SubWrap(b.volleys_left.get(), 1);
    if (b.volleys_left.get() > 0) return 1;
    b.volleys_left = 0;
    b.volley_reload = std::max(SubWrap(b.volley_reload.get(), form.reload_fall), form.shortest_reload);
    b.speed = AddWrap(b.speed.get(), form.speed_rise);
    b.volleys = std::min(MulWrap(2, b.volleys.get()), kMostVolleys);
    b.per_line = std::min(AddWrap(b.per_line.get(), 1), form.most_per_line);
    b.bursts_left = SubWrap(b.bursts_left.get(), 1);
    if (b.bursts_left.get() <= 0) run.End();
    return 1;
  });
}

// The two sisters' blocks: the same layout and timing, the line's shots
// from speed -8 two to a line, the single shot's from speed 0. The swing
// phase starts at 0.
void FillSwingBlock(SwingBlock& b, int32_t bursts, int32_t speed, int32_t per_line, int32_t side) {
  b.wait = 0;
  b.wait_reload = 64;
  b.volley_countdown = 0;
  b.volley_reload = 8;
  b.volleys_left = 0;
  b.volleys = 10;
  b.word_28 = 0;
  b.bursts_left = bursts;
  b.word_36 = bursts;
  b.word_40 = 256;
  b.kind = 19;
  b.speed = speed;
  b.word_52 = 0;
  b.per_line = per_line;
  b.side = side;
  b.phase = 0;
}

uint32_t SwingLineSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> parameters) {
  return StartQuietSubTask<SwingBlock>(c, owner, manager, handle, sym::SwingLineSpawnWorker, [&](SwingBlock& b) {
    FillSwingBlock(b, parameters[0].get(), -8, 2, SeedBit(c, 24) != 0 ? -1 : 1);
  });
}

uint32_t SwingShotSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> parameters) {
  return StartQuietSubTask<SwingBlock>(c, owner, manager, handle, sym::SwingShotSpawnWorker, [&](SwingBlock& b) {
    FillSwingBlock(b, parameters[0].get(), 0, 1, SeedBit(c, 16) != 0 ? -1 : 1);
  });
}

// ---- group 5: the alternating side guns ----------------------------------------------

struct SideFanBlock {
  be<int32_t> word_0;
  be<int32_t> wait, wait_reload;                // +4, +8
  be<int32_t> volley_countdown, volley_reload;  // +12, +16
  be<int32_t> volleys_left, volleys;            // +20 (0 while waiting), +24
  be<int32_t> word_28;
  be<int32_t> bursts_left, bursts_per_step;  // +32, +36: one more each step, up to 6
  be<int32_t> aim;                           // +40: taken at a burst's first volley
  be<int32_t> word_44, word_48;
  be<int32_t> kind, speed;     // +52, +56
  be<int32_t> word_60;         // cleared at a burst's end
  be<int32_t> count, spacing;  // +64: one more each step, up to 3; +68
  be<int32_t> side;            // +72: even the right gun, odd the left
  be<int32_t> word_76, word_80;
};
XRT_CHECK_OFFSET(SideFanBlock, bursts_left, 32);
XRT_CHECK_OFFSET(SideFanBlock, aim, 40);
XRT_CHECK_OFFSET(SideFanBlock, kind, 52);
XRT_CHECK_OFFSET(SideFanBlock, count, 64);
XRT_CHECK_OFFSET(SideFanBlock, side, 72);
XRT_CHECK_SIZE(SideFanBlock, 84);

constexpr int32_t kMostBurstsPerStep = 6, kMostSideCount = 3, kStepEndWait = 32;

// Steps of four one-bullet bursts to begin with, from the side of the
// seed's bit 24.
uint32_t AlternatingSideFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartQuietSubTask<SideFanBlock>(c, owner, manager, handle, sym::AlternatingSideFanWorker,
                                         [&](SideFanBlock& b) {
                                           b.wait = 16;
                                           b.wait_reload = 4;
                                           b.volley_countdown = 0;
                                           b.volley_reload = 4;
                                           b.volleys_left = 0;
                                           b.volleys = 4;
                                           b.word_28 = 1;
                                           b.bursts_left = 4;
                                           b.bursts_per_step = 4;
                                           b.aim = 256;
                                           b.kind = 19;
                                           b.speed = -8;
                                           b.word_60 = 0;
                                           b.count = 1;
                                           b.spacing = 24;
                                           b.side = SeedBit(c, 24);
                                           b.word_80 = 0;
                                         });
}

uint32_t AlternatingSideFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SideFanBlock>(run, [&](gp<SideFanBlock> block) -> uint32_t {
    SideFanBlock& b = *block;
    if (b.volleys_left.get() == 0) {
      if (CountDown(b.wait)) {
        b.wait = b.wait_reload.get();
        b.volleys_left = b.volleys.get();
      }
      return 1;
    }
    if (!CountDown(b.volley_countdown)) return 1;
    b.volley_countdown = b.volley_reload.get();
    const G2COrigin o = G2CAttackOrigin(owner);
    const int32_t x = (b.side.get() & 1) == 0 ? AddWrap(o.x, kSideGunOut) : SubWrap(o.x, kSideGunOut);
    const int32_t y = AddWrap(o.y, kSideGunDown);
    if (b.volleys_left.get() == b.volleys.get()) b.aim = Aim(c, owner, x, y);
    if (!PoolNoFire(c)) Fan(c, owner, {b.kind.get(), x, y, b.speed.get(), b.aim.get()}, b.count.get(), b.spacing.get());
    b.volleys_left = SubWrap(b.volleys_left.get(), 1);
    if (b.volleys_left.get() > 0) return 1;

    b.volleys_left = 0;
    b.word_60 = 0;
    b.side = AddWrap(b.side.get(), 1);
    b.bursts_left = SubWrap(b.bursts_left.get(), 1);
    if (b.bursts_left.get() <= 0) {
      b.bursts_per_step = std::min(AddWrap(b.bursts_per_step.get(), 1), kMostBurstsPerStep);
      b.count = std::min(AddWrap(b.count.get(), 1), kMostSideCount);
      b.bursts_left = b.bursts_per_step.get();
      // The wait already holds its reload: this step's pause is 32 longer.
      b.wait = AddWrap(b.wait.get(), kStepEndWait);
    }
    return SubTaskStopRequested(run) ? run.End() : 1;
  });
}

// ---- group 6: the shot series from the arm tip -------------------------------------

struct SeriesBlock {
  SubTaskSchedule schedule;  // +16: volleys left (0 while waiting), +20 volleys per burst
  be<int32_t> aim;           // +24: taken as a burst starts
  be<int32_t> width;         // +28: n, one more each burst
  be<int32_t> spacing;       // +32
  be<int32_t> word_36;
  be<int32_t> bursts_left;  // +40
  be<int32_t> kind;         // +44
  be<int32_t> speed;        // +48
  be<int32_t> word_52;
};
XRT_CHECK_OFFSET(SeriesBlock, aim, 24);
XRT_CHECK_OFFSET(SeriesBlock, bursts_left, 40);
XRT_CHECK_OFFSET(SeriesBlock, speed, 48);
XRT_CHECK_SIZE(SeriesBlock, 56);

// The series frame: the wait (`begin` takes the aim), a volley on the
// countdown (`fire` gets whether it is the burst's opening one, and isn't
// called while fire is held), and after the burst's last volley the width
// one more and the speed `speed_rise` more. The task ends with its bursts.
template <typename Begin, typename Fire>
uint32_t SeriesFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, int32_t speed_rise,
                     Begin&& begin, Fire&& fire) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SeriesBlock>(run, [&](gp<SeriesBlock> block) -> uint32_t {
    SeriesBlock& b = *block;
    if (ScheduleWaits(b.schedule, [&] { b.aim = begin(); })) return 1;
    if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1;
    const bool opening = b.schedule.steps_left.get() == b.schedule.steps.get();
    if (!PoolNoFire(c)) fire(b, opening);
    if (CountStep(b.schedule)) return 1;
    b.width = AddWrap(b.width.get(), 1);
    b.speed = AddWrap(b.speed.get(), speed_rise);
    b.bursts_left = SubWrap(b.bursts_left.get(), 1);
    if (b.bursts_left.get() <= 0) return run.End();
    return 1;
  });
}

constexpr int32_t kGroupFanCount = 13;
constexpr int32_t kGroupSpeedRise = 3;

// The opening volley spreads n - 1 groups of 13 tightly packed bullets
// (`packing` apart), the burst's spacing between the groups; the later
// volleys are n-way fans.
uint32_t FanGroupBurstFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            int32_t packing) {
  return SeriesFrame(
      c, owner, manager, handle, kGroupSpeedRise,
      [&] {
        const G2COrigin tip = ArmTip(owner);
        return Aim(c, owner, tip.x, tip.y);
      },
      [&](SeriesBlock& b, bool opening) {
        const G2COrigin tip = ArmTip(owner);
        const PoolShot shot{b.kind.get(), tip.x, SubWrap(tip.y, kTipGunUp), b.speed.get(), b.aim.get()};
        const int32_t n = b.width.get(), s = b.spacing.get();
        TakeOwnedPoolShot(c, owner.address(), shot, [&](gp<BulletRequest> r) {
          r->state = 2;
          if (opening) {
            r->ways = static_cast<uint16_t>(SubWrap(n, 1));
            r->way_spacing = static_cast<uint16_t>(s);
            r->fan_count = static_cast<uint16_t>(kGroupFanCount);
            r->fan_spacing = static_cast<uint16_t>(packing);
          } else {
            r->fan_count = static_cast<uint16_t>(n);
            r->fan_spacing = static_cast<uint16_t>(s);
          }
        });
      });
}

constexpr int32_t kOpeningSlower = 12;
constexpr int32_t kDoubleSpeedRise = 4;

// The opening volley adds a fan one bullet wider and 12 slower; the aim has
// a small even error, drawn as each burst starts.
uint32_t OpeningDoubleFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return SeriesFrame(
      c, owner, manager, handle, kDoubleSpeedRise,
      [&] {
        const G2COrigin tip = ArmTip(owner);
        const int32_t a = Aim(c, owner, tip.x, tip.y);
        return AddWrap(a, MulWrap(2, SubWrap(SignedDraw(c, 16), 8)));
      },
      [&](SeriesBlock& b, bool opening) {
        const G2COrigin tip = ArmTip(owner);
        const int32_t y = SubWrap(tip.y, kTipGunUp);
        const int32_t n = b.width.get(), s = b.spacing.get();
        if (opening) {
          Fan(c, owner, {b.kind.get(), tip.x, y, SubWrap(b.speed.get(), kOpeningSlower), b.aim.get()}, AddWrap(n, 1),
              s);
        }
        Fan(c, owner, {b.kind.get(), tip.x, y, b.speed.get(), b.aim.get()}, n, s);
      });
}

// ---- group 6: the sweeping streams ---------------------------------------------------

struct SweepBlock {
  be<int32_t> shot_countdown, shot_reload;  // +0, +4
  be<int32_t> wide_countdown, wide_reload;  // +8, +12
  be<int32_t> sweep, sweep_step;            // +16, +20: the step turned at each reversal
  be<int32_t> aim;                          // +24: taken afresh at each reversal
  be<int32_t> word_28;
  be<int32_t> reversals_left, reversals;  // +32, +36: one more each step
  be<int32_t> steps_left;                 // +40
  be<int32_t> count;                      // +44: the streams' fan width
  uint8_t unused_48[28];
};
XRT_CHECK_OFFSET(SweepBlock, sweep, 16);
XRT_CHECK_OFFSET(SweepBlock, aim, 24);
XRT_CHECK_OFFSET(SweepBlock, reversals_left, 32);
XRT_CHECK_OFFSET(SweepBlock, count, 44);
XRT_CHECK_SIZE(SweepBlock, 76);

constexpr int32_t kSweepReach = 96;
constexpr int32_t kArmTurnMode = 3;
constexpr int32_t kArmLow = 192, kArmHigh = 320;
constexpr int32_t kStreamKind = 59, kWideKind = 15;
constexpr int32_t kWideSpeed = -34, kWideCount = 9, kWideSpacing = 45;

// The streams of one shot: their speeds in firing order and their fans'
// spacing.
struct StreamSet {
  const int32_t* speeds;
  int32_t streams;
  int32_t spacing;
};
constexpr int32_t kCommonStreamSpeeds[] = {-30, -20, -10};
constexpr int32_t kAmbrelStreamSpeeds[] = {-20, -10};
constexpr StreamSet kCommonStreams = {kCommonStreamSpeeds, 3, 4};
constexpr StreamSet kAmbrelStreams = {kAmbrelStreamSpeeds, 2, 2};

uint32_t SweepingTripleStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> parameters) {
  return StartSubTask<SweepBlock>(c, owner, manager, handle, sym::ArmSweepVolleyWorker, [&](gp<SweepBlock> b) {
    b->shot_countdown = 0;
    b->shot_reload = 4;
    b->wide_countdown = 0;
    b->wide_reload = 4;
    b->sweep = 0;
    b->sweep_step = SeedBit(c, 16) != 0 ? -3 : 3;
    b->word_28 = 0;
    const G2COrigin tip = ArmTip(owner);
    b->aim = Aim(c, owner, tip.x, tip.y);
    b->steps_left = 1;
    b->count = 2;
    b->reversals = parameters[0].get();
    b->reversals_left = parameters[0].get();
  });
}

// Turns the linked part (the record at the work area's first word) toward
// the fire, within 192..320. Without a linked part, or one without a work
// area, there is nothing to turn.
void TurnLinkedPart(gp<ObjectRecord> owner, int32_t angle) {
  const uint32_t part = SegmentedUnitOf(owner)->owner.get();
  if (part == 0) return;
  const gp<ObjectRecord> record(part);
  if (record->work_address.get() == 0) return;
  SegmentedUnitWorkArea& w = *SegmentedUnitOf(record);
  w.arm_turn_rate = static_cast<uint32_t>(kArmTurnMode);
  w.arm_request = static_cast<uint32_t>(std::clamp(angle, kArmLow, kArmHigh));
}

uint32_t SweepingTripleStreamFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   const StreamSet& streams) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SweepBlock>(run, [&](gp<SweepBlock> block) -> uint32_t {
    SweepBlock& b = *block;
    if (CountDown(b.shot_countdown)) {
      b.shot_countdown = b.shot_reload.get();
      if (!PoolNoFire(c)) {
        const G2COrigin tip = ArmTip(owner);
        const int32_t angle = AddWrap(b.aim.get(), b.sweep.get());
        for (int32_t i = 0; i < streams.streams; ++i) {
          Fan(c, owner, {kStreamKind, tip.x, SubWrap(tip.y, kStreamGunUp), streams.speeds[i], angle}, b.count.get(),
              streams.spacing);
        }
      }
    }
    if (CountDown(b.wide_countdown)) {
      b.wide_countdown = b.wide_reload.get();
      const G2COrigin tip = ArmTip(owner);
      FireService(c, owner,
                  {kWideKind, tip.x, SubWrap(tip.y, kTipGunUp), kWideSpeed, AddWrap(b.aim.get(), b.sweep.get())},
                  kWideCount, kWideSpacing, 1);
    }
    b.sweep = AddWrap(b.sweep.get(), b.sweep_step.get());
    TurnLinkedPart(owner,
                   static_cast<int32_t>(static_cast<uint32_t>(AddWrap(b.aim.get(), b.sweep.get())) & kAngleMask));
    // Each end of the sweep turns it back about a fresh aim; the task ends
    // at the reversal that uses up its last step.
    const auto reverse = [&] {
      b.sweep_step = SubWrap(0, b.sweep_step.get());
      const G2COrigin tip = ArmTip(owner);
      b.aim = Aim(c, owner, tip.x, tip.y);
      b.reversals_left = SubWrap(b.reversals_left.get(), 1);
      if (b.reversals_left.get() > 0) return false;
      b.reversals = AddWrap(b.reversals.get(), 1);
      b.reversals_left = b.reversals.get();
      b.steps_left = SubWrap(b.steps_left.get(), 1);
      return b.steps_left.get() <= 0;
    };
    if (b.sweep.get() >= kSweepReach && reverse()) return run.End();
    if (b.sweep.get() <= -kSweepReach && reverse()) return run.End();
    return 1;
  });
}

// ---- group 6: the launch trio ------------------------------------------------------

struct TrioBlock {
  be<int32_t> wait, wait_reload;                // +0, +4
  be<int32_t> volley_countdown, volley_reload;  // +8, +12
  be<int32_t> active;                           // +16: 0 while waiting, never cleared
  be<int32_t> active_value;                     // +20
  be<int32_t> word_24;
  be<int32_t> parity;  // +28: one more for every object started
};
XRT_CHECK_OFFSET(TrioBlock, active, 16);
XRT_CHECK_OFFSET(TrioBlock, parity, 28);
XRT_CHECK_SIZE(TrioBlock, 32);

struct TrioSpawnBlock {
  uint8_t unused_0[12];
  be<int32_t> word_12;    // 8
  be<int32_t> angle;      // +16: the aim from the spawn point
  be<int32_t> parity;     // +20
  be<uint32_t> launcher;  // +24: the owner
  be<int32_t> triple[3];  // +28
  uint8_t unused_40[4];
};
XRT_CHECK_OFFSET(TrioSpawnBlock, angle, 16);
XRT_CHECK_OFFSET(TrioSpawnBlock, triple, 28);
XRT_CHECK_SIZE(TrioSpawnBlock, kSpawnParameterBytes);

constexpr int32_t kTrioLeft = 14 * kUnit, kTrioDown = 16 * kUnit;
constexpr int32_t kTrioTriples[3][3] = {{624, 16, 15}, {416, 11, 10}, {208, 6, 5}};

uint32_t TripleObjectVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartSubTask<TrioBlock>(c, owner, manager, handle, sym::BodyLaunchTrioWorker, [&](gp<TrioBlock> b) {
    b->wait = 0;
    b->volley_countdown = 0;
    b->volley_reload = 168;
    b->active = 0;
    b->active_value = 2;
    b->wait_reload = 80;
    b->parity = SeedBit(c, 16);
  });
}

uint32_t TripleObjectVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TrioBlock>(run, [&](gp<TrioBlock> block) -> uint32_t {
    TrioBlock& b = *block;
    if (b.active.get() == 0) {
      if (CountDown(b.wait)) {
        b.wait = b.wait_reload.get();
        b.active = b.active_value.get();
      }
      return 1;
    }
    if (!CountDown(b.volley_countdown)) return 1;
    b.volley_countdown = b.volley_reload.get();
    const SegmentedUnitWorkArea& w = *SegmentedUnitOf(owner);
    const int32_t x = SubWrap(w.x.get(), kTrioLeft), y = AddWrap(w.y.get(), kTrioDown);
    const int32_t aim = Aim(c, owner, x, y);
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(TrioSpawnBlock));
    const gp<TrioSpawnBlock> spawn = frame.Alloc<TrioSpawnBlock>();
    spawn->word_12 = 8;
    spawn->angle = aim;
    spawn->launcher = owner.address();
    for (const auto& triple : kTrioTriples) {
      spawn->parity = b.parity.get() & 1;
      for (int i = 0; i < 3; ++i) spawn->triple[i] = triple[i];
      c.Call<uint32_t>(sym::StartListedObject, kTrioObjectType, x, y, spawn.address());
      b.parity = AddWrap(b.parity.get(), 1);
    }
    return 1;
  });
}

}  // namespace group56_common_fans
}  // namespace

uint32_t CommonMirroredFanPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::MirroredFanPairWorker(c, owner, manager, handle);
}
uint32_t CommonSwingLineSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> parameters) {
  return group56_common_fans::SwingLineSpawnStarter(c, owner, manager, handle, parameters);
}
uint32_t CommonSwingLineSpawnWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::SwingSpawnFrame(c, owner, manager, handle, group56_common_fans::kSwingLine);
}
uint32_t CommonSwingShotSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> parameters) {
  return group56_common_fans::SwingShotSpawnStarter(c, owner, manager, handle, parameters);
}
uint32_t CommonSwingShotSpawnWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::SwingSpawnFrame(c, owner, manager, handle, group56_common_fans::kSwingShot);
}
uint32_t CommonAlternatingSideFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::AlternatingSideFanStarter(c, owner, manager, handle);
}
uint32_t CommonAlternatingSideFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::AlternatingSideFanWorker(c, owner, manager, handle);
}
uint32_t CommonFanGroupBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::FanGroupBurstFrame(c, owner, manager, handle, 3);
}
uint32_t AmbrelFanGroupBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::FanGroupBurstFrame(c, owner, manager, handle, 2);
}
uint32_t CommonSweepingTripleStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>> parameters) {
  return group56_common_fans::SweepingTripleStreamStarter(c, owner, manager, handle, parameters);
}
uint32_t CommonSweepingTripleStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::SweepingTripleStreamFrame(c, owner, manager, handle, group56_common_fans::kCommonStreams);
}
uint32_t AmbrelSweepingTripleStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::SweepingTripleStreamFrame(c, owner, manager, handle, group56_common_fans::kAmbrelStreams);
}
uint32_t CommonTripleObjectVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::TripleObjectVolleyStarter(c, owner, manager, handle);
}
uint32_t CommonTripleObjectVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::TripleObjectVolleyWorker(c, owner, manager, handle);
}
uint32_t CommonOpeningDoubleFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return group56_common_fans::OpeningDoubleFanWorker(c, owner, manager, handle);
}

}  // namespace orvane::module
