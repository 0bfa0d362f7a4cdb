// Composite unit 1C's spiral and stream in the common build: from two guns
// of the owner, a mirrored double spiral (the guns' angles turn opposite
// ways by a fixed step a volley), then aimed double streams that follow the
// player by a unit a volley and speed up; after its last cycle it ends. The
// spiral guns never stop: in the stream phase they keep firing without
// turning. Shots are queued inline and held back by the no-fire word alone.

#include "generated/module/composites/unit1c_common_tasks.h"

#include <cstring>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit1c_spiral_stream {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// State shared by the two emitters. phase decides whether the spiral turns and whether the stream
// counts at all; each emitter hands over to the other by writing it and resets its own counters
// for its next turn in the same step.
struct SpiralStreamBlock {
  be<int32_t> cycle;              // +0: bit 0 picks the spiral's direction
  be<int32_t> phase;              // +4: 0 spiral, 1 stream
  be<int32_t> spiral_countdown;   // +8
  be<int32_t> later_countdown;    // +12: the spiral countdown of a later series
  be<int32_t> spiral_left;        // +16
  be<int32_t> spiral_volleys;     // +20
  be<int32_t> cycles_left;        // +24: minus 1
  be<int32_t> turn;               // +28: 10 or -10
  be<int32_t> spiral_speed;       // +32
  be<int32_t> next_spiral_speed;  // +36
  be<int32_t> spiral_p18;         // +40: also the divisor of the p20 step
  be<int32_t> next_spiral_p18;    // +44
  be<int32_t> gun2_spiral;        // +48
  // The two spiral angles are kept as negatives of each other modulo 512, which is what mirrors
  // the guns.
  be<int32_t> gun1_spiral;        // +52
  be<int32_t> stream_countdown;   // +56
  be<int32_t> stream_left;        // +60
  be<int32_t> stream_volleys;     // +64
  be<int32_t> stream_speed;       // +68
  be<int32_t> stream_start;       // +72
  be<int32_t> gun1_stream;        // +76
  be<int32_t> gun2_stream;        // +80
  uint8_t unused_84[36];
};
XRT_CHECK_OFFSET(SpiralStreamBlock, spiral_p18, 40);
XRT_CHECK_OFFSET(SpiralStreamBlock, stream_countdown, 56);
XRT_CHECK_OFFSET(SpiralStreamBlock, gun2_stream, 80);
XRT_CHECK_SIZE(SpiralStreamBlock, 120);

struct Point {
  int32_t x, y;
};

int32_t Draw(const GuestContext& c) { return static_cast<int32_t>(AdvanceRandomSeed(c) >> 16); }
int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }

// The gun points are consecutive x, y pairs of 32-bit words, hence the 8-byte stride; gun 0 takes
// the first angle of a pair and gun 1 the second.
Point GunOf(gp<ObjectRecord> owner, uint32_t gun) {
  const uint32_t at = owner->work_address + Build().unit1c_spiral_rules.guns + 8 * gun;
  return {gp<be<int32_t>>(at)->get(), gp<be<int32_t>>(at + 4)->get()};
}

// Two shots of a volley, one from each gun; the no-fire word is read once
// for both.
void FirePair(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t speed, const int32_t angles[2],
              int32_t p18, int32_t p20) {
  // Only the shots are skipped. Angles, speeds and counters in the callers still move on, so a
  // held pattern does not wait.
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  for (uint32_t gun = 0; gun < 2; ++gun) {
    const Point at = GunOf(owner, gun);
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> shot_template = frame.Alloc<BulletTemplate>();
    std::memset(shot_template.get(), 0, sizeof(BulletTemplate));
    shot_template->owner = owner.address();
    const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, at.x, at.y,
                                            static_cast<int32_t>(static_cast<int16_t>(speed)),
                                            static_cast<uint32_t>(angles[gun]) & 0xFFFF);
    if (entry != 0) {
      BulletRequest& r = *gp<BulletRequest>(entry);
      r.state = 2;
      r.fan_count = static_cast<uint16_t>(p18);
      r.fan_spacing = static_cast<uint16_t>(p20);
    }
    c.Call(sym::CopyBulletTemplate, entry, shot_template.address());
  }
}

void SpiralEmitter(GuestContext& c, gp<ObjectRecord> owner, SpiralStreamBlock& b) {
  const Unit1CSpiralRules& rules = Build().unit1c_spiral_rules;
  if (!CountDown(b.spiral_countdown)) return;
  // The spiral fires less often while the stream is running.
  b.spiral_countdown = b.phase.get() == 0 ? 3 : 5;
  // Equality marks the first volley of a series. The starter leaves turn unset, so spiral_left and
  // spiral_volleys must start out equal.
  if (b.spiral_left.get() == b.spiral_volleys.get()) b.turn = (b.cycle.get() & 1) != 0 ? 10 : -10;
  // Odd counts fly 3 slower, so successive volleys alternate: a base of -17 gives -17 and -20.
  const int32_t speed = SubWrap(b.spiral_speed.get(), 3 * (b.spiral_left.get() & 1));
  const int32_t divisor = b.spiral_p18.get();
  // Divides a full turn of 512 by p18: 5 gives 102, with the remainder dropped. A zero p18 gives a
  // zero step instead of a division by zero.
  const int32_t step = divisor != 0 ? 512 / divisor : 0;
  const int32_t angles[2] = {b.gun1_spiral.get(), b.gun2_spiral.get()};
  FirePair(c, owner, 46, speed, angles, divisor, step);
  // In the stream phase the angles and spiral_left stay frozen, so the same two directions and the
  // same speed repeat.
  if (b.phase.get() != 0) return;
  // The opposite signs keep the mirror, and the mask wraps negatives: from 412 and 100, a turn of
  // 10 gives 402 and 110, and 5 - 10 becomes 507.
  b.gun1_spiral = SubWrap(b.gun1_spiral.get(), b.turn.get()) & 511;
  b.gun2_spiral = AddWrap(b.gun2_spiral.get(), b.turn.get()) & 511;
  b.spiral_left = b.spiral_left.get() - 1;
  if (b.spiral_left.get() >= 0) return;
  ToggleTargetPlayer(owner);
  b.spiral_p18 = b.next_spiral_p18.get();
  // The cap is on the stored count; as the volley at zero also fires, a series never exceeds 81
  // volleys through this growth.
  b.spiral_volleys = Min(AddWrap(b.spiral_volleys.get(), rules.spiral_growth), 80);
  b.spiral_countdown = b.later_countdown.get();
  b.spiral_left = b.spiral_volleys.get();
  if (b.later_countdown.get() < 4) b.later_countdown = 3;
  b.next_spiral_speed = AddWrap(b.next_spiral_speed.get(), rules.spiral_speed_growth);
  // The raised speed applies at once, so the volleys fired beside the coming stream already use
  // it.
  b.spiral_speed = b.next_spiral_speed.get();
  b.phase = 1;
  // Flipping bit 0 makes the next series turn the other way.
  b.cycle = AddWrap(b.cycle.get(), 1);
}

// False once the task has ended.
bool StreamEmitter(GuestContext& c, const TaskRun& run, gp<ObjectRecord> owner, SpiralStreamBlock& b) {
  const Unit1CSpiralRules& rules = Build().unit1c_spiral_rules;
  // The phase test comes first so that the countdown stands still during the spiral; its wait
  // begins only when the spiral hands over.
  if (b.phase.get() != 1 || !CountDown(b.stream_countdown)) return true;
  b.stream_countdown = 2;
  const Point gun1 = GunOf(owner, 0), gun2 = GunOf(owner, 1);
  const int32_t aim1 = static_cast<int32_t>(SubTaskAim(c, owner, gun1.x, gun1.y));
  const int32_t aim2 = static_cast<int32_t>(SubTaskAim(c, owner, gun2.x, gun2.y));
  // The first volley snaps straight to the aim. This also gives the stream angles their first
  // values, as the starter does not set them.
  if (b.stream_left.get() == b.stream_volleys.get()) {
    b.gun1_stream = aim1;
    b.gun2_stream = aim2;
  } else {
    // Later volleys turn from the previous angle by a limit of 1, so a player who moves quickly
    // can get away from the stream.
    b.gun1_stream = TurnSubTaskAngle(c, static_cast<uint32_t>(aim1), b.gun1_stream.get(), 1);
    b.gun2_stream = TurnSubTaskAngle(c, static_cast<uint32_t>(aim2), b.gun2_stream.get(), 1);
  }
  const int32_t angles[2] = {b.gun1_stream.get(), b.gun2_stream.get()};
  FirePair(c, owner, 19, b.stream_speed.get(), angles, 5, 24);
  // From -5 the speeds run -1, 3, 7 and so on; the fourteenth step would give 51 and is held at
  // 50.
  b.stream_speed = Min(AddWrap(b.stream_speed.get(), 4), 50);
  b.stream_left = b.stream_left.get() - 1;
  if (b.stream_left.get() >= 0) return true;
  b.cycles_left = b.cycles_left.get() - 1;
  // Tested after the last volley and before any reset, so a stored count of n allows n + 1 cycles.
  if (b.cycles_left.get() < 0) {
    run.End();
    return false;
  }
  ToggleTargetPlayer(owner);
  // This wait is used only after the next spiral, since the countdown does not run in phase 0.
  b.stream_countdown = 80;
  b.phase = 0;
  b.stream_volleys = AddWrap(b.stream_volleys.get(), rules.stream_growth);
  // Making the two counts equal again is what lets the next stream snap to its aim.
  b.stream_left = b.stream_volleys.get();
  b.stream_start = AddWrap(b.stream_start.get(), rules.stream_speed_growth);
  b.stream_speed = b.stream_start.get();
  return true;
}

}  // namespace unit1c_spiral_stream
}  // namespace

uint32_t CompositeUnit1CSpiralStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  using namespace unit1c_spiral_stream;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<SpiralStreamBlock> block = run.Take<SpiralStreamBlock>();
  // Without a block the task ends here, before any random number is drawn.
  if (!block) return run.End();
  SpiralStreamBlock& b = *block;
  // The three draws are separate statements because each advances the seed; reordering them would
  // change which value goes where.
  const int32_t q = Draw(c) % 5;
  const int32_t a = Draw(c) & 511;
  b.cycle = Draw(c) & 1;
  b.phase = 0;
  b.spiral_countdown = 64;
  b.later_countdown = 3;
  // Both counts take the same number, as the first-volley test needs; q = 4 gives 44, which is 45
  // volleys.
  b.spiral_left = 40 + q;
  b.spiral_volleys = 40 + q;
  b.cycles_left = Build().unit1c_spiral_rules.cycles;
  b.spiral_speed = -17;
  b.next_spiral_speed = -17;
  b.spiral_p18 = 5;
  b.next_spiral_p18 = 5;
  b.gun2_spiral = a;
  // Starts the mirror: a = 100 gives 412 here.
  b.gun1_spiral = (-a) & 511;
  b.stream_countdown = 96;
  b.stream_left = 24;
  b.stream_volleys = 24;
  b.stream_speed = -5;
  b.stream_start = -5;
  c.Call(sym::StartTask20, manager, c.Address(sym::Group3aSoundCueTask), 0u);
  // The worker goes on with the block filled in above.
  return run.SwitchTo(sym::CompositeUnit1CSpiralStreamTask);
}

uint32_t CompositeUnit1CSpiralStreamTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>>) {
  using namespace unit1c_spiral_stream;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SpiralStreamBlock>(run, [&](gp<SpiralStreamBlock> block) -> uint32_t {
    SpiralEmitter(c, owner, *block);
    // The result can be dropped only because nothing after this call uses the block; an emitter
    // added below would have to check it.
    StreamEmitter(c, run, owner, *block);
    return 1;
  });
}

}  // namespace orvane::module
