// Composite unit 1C's barrage in the common build. Three emitters run side
// by side: bursts of single aimed shots from four corner points of the
// owner's two guns, each burst two shots longer; after every burst a short
// aimed stream from below the owner (its first shot straight down), and
// after every stream a part-state task; and throughout a ten-shot double
// fan from the two guns. It ends with its third stream. Shots are queued
// inline and held back by the no-fire word alone.

#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit1c_common_tasks.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit1c_barrage {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// Per-task state kept between frames. Each emitter runs on its own counters, but the burst also
// arms the stream through stream_countdown and stream_left, and the stream in turn arms
// part_countdown, so the worker's call order matters.
struct BarrageBlock {
  be<int32_t> fan_countdown;      // +0
  be<int32_t> unused_4;           // 128
  be<int32_t> fan_reload;         // +8
  be<int32_t> fan_left;           // +12
  be<int32_t> fan_series;         // +16
  be<int32_t> stream_countdown;   // +20: 0 idle
  be<int32_t> stream_left;        // +24: minus 1
  be<int32_t> streams_left;       // +28: minus 1
  be<int32_t> stream_speed;       // +32
  be<int32_t> stream_p18;         // +36
  be<int32_t> next_stream_p18;    // +40
  be<int32_t> stream_p20;         // +44
  be<int32_t> part_countdown;     // +48: 0 idle
  be<int32_t> right_base;         // +52
  be<int32_t> left_base;          // +56
  be<int32_t> tracked;            // +60: kept, not read here
  be<int32_t> burst_p18;          // +64
  be<int32_t> burst_p20;          // +68
  be<int32_t> burst_speed;        // +72
  be<int32_t> corner_order;       // +76
  be<int32_t> unused_80;          // 15
  be<int32_t> fan_speed;          // +84
  be<int32_t> fan_speed_reload;   // +88
  be<int32_t> unused_92;          // 0
  be<int32_t> burst_countdown;    // +96
  be<int32_t> burst_pause;        // +100
  be<int32_t> burst_interval;     // +104
  be<int32_t> shot_index;         // +108
  be<int32_t> first_index;        // +112
  be<int32_t> last_index;         // +116
};
XRT_CHECK_OFFSET(BarrageBlock, part_countdown, 48);
XRT_CHECK_OFFSET(BarrageBlock, fan_speed, 84);
XRT_CHECK_OFFSET(BarrageBlock, last_index, 116);
XRT_CHECK_SIZE(BarrageBlock, 120);

struct Point {
  int32_t x, y;
};

// Adding to y moves a point down, as the stream's drop below the owner shows, so taking kCornerY
// away moves it up.
constexpr int32_t kCornerX = 0x180000, kCornerY = 0xE0000, kStreamDrop = 0x340000;

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
Point Offset(Point p, int32_t dx, int32_t dy) { return {AddWrap(p.x, dx), AddWrap(p.y, dy)}; }

// One frame's view of the no-fire word: read at the start and again after
// every aim.
struct FireGate {
  GuestContext& c;
  // Shots test this cached value, not the word itself, so an emitter that does not aim goes by
  // whatever the last refresh in the same frame found.
  bool held;
  void Refresh() { held = Word(c, sym::NoFireTimer).get() != 0; }
  uint32_t Aim(gp<ObjectRecord> owner, Point p) {
    const uint32_t aim = SubTaskAim(c, owner, p.x, p.y);
    Refresh();
    return aim;
  }
};

// The inline shot: state 2 with its p18 and p20; `p16` set when non-zero.
void Shoot(FireGate& gate, gp<ObjectRecord> owner, int32_t kind, Point at, int32_t speed, int32_t angle, int32_t p18,
           int32_t p20, int32_t p16 = 0) {
  // A held shot is dropped, not postponed: the callers advance their counters either way, so a
  // pattern resumes partway through once the word clears.
  if (gate.held) return;
  GuestContext& c = gate.c;
  // The template sits in a guest stack frame because the copy routine is given its guest address.
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot_template = frame.Alloc<BulletTemplate>();
  std::memset(shot_template.get(), 0, sizeof(BulletTemplate));
  shot_template->owner = owner.address();
  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, at.x, at.y,
                       static_cast<int32_t>(static_cast<int16_t>(speed)), static_cast<uint32_t>(angle) & 0xFFFF);
  // Zero means there is no request to fill in, so the fields are written only for a real entry,
  // and before the template is copied.
  if (entry != 0) {
    BulletRequest& r = *gp<BulletRequest>(entry);
    r.state = 2;
    r.fan_count = static_cast<uint16_t>(p18);
    r.fan_spacing = static_cast<uint16_t>(p20);
    if (p16 != 0) r.layer_offset = static_cast<int16_t>(p16);
  }
  c.Call(sym::CopyBulletTemplate, entry, shot_template.address());
}

void StartGroup3aTask(GuestContext& c, uint32_t manager, CodeSymbol routine) {
  c.Call(sym::StartTask20, manager, c.Address(routine), 0u);
}

void BurstEmitter(FireGate& gate, gp<ObjectRecord> owner, uint32_t manager, BarrageBlock& b, Point left,
                  Point right) {
  if (!CountDown(b.burst_countdown)) return;
  // The normal gap between shots is set first; the last shot of a burst replaces it below with
  // burst_pause.
  b.burst_countdown = b.burst_interval.get();
  // The unsigned cast keeps the remainder in 0 to 3 even for a negative index. Unswapped, indexes
  // 0 to 3 give the right offset point, the left offset point, the right gun and the left gun; a
  // swap exchanges the sides but keeps the offset points first.
  const uint32_t corner = static_cast<uint32_t>(b.shot_index.get()) % 4;
  const bool swapped = b.corner_order.get() != 0;
  // Despite their names these two points lie above the guns, since kCornerY is subtracted.
  const Point right_low = Offset(right, -kCornerX, -kCornerY), left_low = Offset(left, kCornerX, -kCornerY);
  Point at;
  switch (corner) {
    case 0: at = swapped ? left_low : right_low; break;
    case 1: at = swapped ? right_low : left_low; break;
    case 2: at = swapped ? left : right; break;
    default: at = swapped ? right : left; break;
  }
  const int32_t aim = static_cast<int32_t>(gate.Aim(owner, at));
  Shoot(gate, owner, 61, at, b.burst_speed.get(), aim, b.burst_p18.get(), b.burst_p20.get(), 1);
  b.shot_index = AddWrap(b.shot_index.get(), 1);
  // The range includes both ends. With first_index 0 and last_index 7 a burst is eight shots;
  // adding 2 to last_index below makes the next one ten.
  if (b.shot_index.get() <= b.last_index.get()) return;
  // The interval, p18, p20 and speed set here are constants, so values the block arrived with
  // affect the first burst only.
  b.burst_interval = 28;
  b.burst_p18 = 5;
  b.burst_p20 = 2;
  b.shot_index = b.first_index.get();
  b.burst_countdown = b.burst_pause.get();
  b.burst_speed = -24;
  b.corner_order = static_cast<int32_t>(gate.c.Call<uint32_t>(sym::RandomInt, 1u));
  // The stream emitter runs later in this same frame and already takes this to 31, so the first
  // stream shot comes 31 frames from now.
  b.stream_countdown = 32;
  b.last_index = AddWrap(b.last_index.get(), 2);
  // Counting 3, 2, 1, 0 gives four shots. Writing this while a stream was still running would
  // start that stream over.
  b.stream_left = 3;
  StartGroup3aTask(gate.c, manager, sym::Group3aSoundCueTask);
}

// False once the task has ended.
bool StreamEmitter(FireGate& gate, const TaskRun& run, gp<ObjectRecord> owner, BarrageBlock& b, Point body) {
  if (b.stream_countdown.get() == 0) return true;
  b.stream_countdown = b.stream_countdown.get() - 1;
  if (b.stream_countdown.get() != 0) return true;
  const Point at{body.x, AddWrap(body.y, kStreamDrop)};
  const int32_t left = b.stream_left.get();
  // The opening shot skips the aim and so also skips the gate refresh that comes with it.
  const int32_t angle = left == 3 ? 256 : static_cast<int32_t>(gate.Aim(owner, at));
  // As left falls from 3 to 0, the speed rises from 3 below stream_speed to stream_speed itself,
  // and p20 falls from 9 above its base to the base.
  Shoot(gate, owner, 37, at, SubWrap(b.stream_speed.get(), left), angle, b.stream_p18.get(),
        AddWrap(b.stream_p20.get(), MulWrap(3, left)));
  b.stream_p18 = Min(AddWrap(b.stream_p18.get(), 1), 15);
  b.stream_left = left - 1;
  if (b.stream_left.get() >= 0) {
    b.stream_countdown = 16;
    return true;
  }
  // The count is tested after the stream's last shot, so a stored 2 allows three full streams.
  b.streams_left = b.streams_left.get() - 1;
  if (b.streams_left.get() < 0) {
    run.End();
    return false;
  }
  // stream_p18 climbs with each shot, so the start value is kept apart: each stream opens 2 higher
  // than the one before, up to 15, while the p20 base narrows by 2 down to 6.
  b.next_stream_p18 = Min(AddWrap(b.next_stream_p18.get(), 2), 15);
  b.stream_p20 = Max(SubWrap(b.stream_p20.get(), 2), 6);
  b.stream_p18 = b.next_stream_p18.get();
  // The part-state emitter runs next in this frame, so its task starts 31 frames later.
  b.part_countdown = 32;
  return true;
}

void PartStateEmitter(GuestContext& c, uint32_t manager, BarrageBlock& b) {
  if (b.part_countdown.get() == 0) return;
  b.part_countdown = b.part_countdown.get() - 1;
  // Zero is both the trigger and the idle state, so the task starts once per arming.
  if (b.part_countdown.get() == 0) StartGroup3aTask(c, manager, sym::Group3aPartStateTask);
}

void FanEmitter(FireGate& gate, gp<ObjectRecord> owner, BarrageBlock& b, Point body, Point left, Point right) {
  if (!CountDown(b.fan_countdown)) return;
  b.fan_countdown = b.fan_reload.get();
  // The turned angle steers no shot here, but the aim still refreshes the gate for this volley.
  if (b.fan_left.get() == 2) {
    const uint32_t aim = gate.Aim(owner, body);
    b.tracked = TurnSubTaskAngle(gate.c, aim, b.tracked.get(), 4);
  }
  // The bases sit 12 either side of 256, straight down, which makes the two guns' shots mirror
  // images.
  b.right_base = 244;
  b.left_base = 268;
  const int32_t r = b.right_base.get(), l = b.left_base.get(), sp = b.fan_speed.get();
  struct FanShot {
    Point at;
    int32_t angle, speed;
  };
  // Each right shot has a left partner whose angle adds up with it to 512: the first pair is 244 +
  // 48 = 292 and 268 - 48 = 220. Changing one side alone breaks the symmetry. The array order is
  // also the order in which requests are taken from the pool.
  const FanShot shots[] = {
      {Offset(right, -kCornerX, -kCornerY), r + 48, sp},
      {Offset(left, kCornerX, -kCornerY), l - 48, sp},
      {right, r + 35, sp + 2},
      {right, r + 15, sp + 3},
      {left, l - 35, sp + 2},
      {left, l - 15, sp + 3},
      {Offset(right, kCornerX, kCornerY), r + 9, sp},
      {Offset(right, kCornerX, kCornerY), r - 9, sp + 2},
      {Offset(left, -kCornerX, kCornerY), l - 9, sp},
      {Offset(left, -kCornerX, kCornerY), l + 9, sp + 2},
  };
  for (const FanShot& s : shots) Shoot(gate, owner, 15, s.at, s.speed, s.angle, 1, 16);
  b.fan_left = b.fan_left.get() - 1;
  // A series has fan_series + 1 volleys, because the volley at zero still fires.
  if (b.fan_left.get() >= 0) return;
  ToggleTargetPlayer(owner);
  b.fan_countdown = 20;
  b.fan_speed = b.fan_speed_reload.get();
  b.fan_left = b.fan_series.get();
}

}  // namespace unit1c_barrage
}  // namespace

uint32_t CompositeUnit1CBarrageTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  using namespace unit1c_barrage;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<BarrageBlock>(run, [&](gp<BarrageBlock> block) -> uint32_t {
    BarrageBlock& b = *block;
    const uint32_t area = owner->work_address;
    const uint32_t guns = area + Build().unit1c_barrage_guns;
    const Point body{gp<be<int32_t>>(area + 8)->get(), gp<be<int32_t>>(area + 12)->get()};
    const Point left{gp<be<int32_t>>(guns)->get(), gp<be<int32_t>>(guns + 4)->get()};
    const Point right{gp<be<int32_t>>(guns + 8)->get(), gp<be<int32_t>>(guns + 12)->get()};
    FireGate gate{c, false};
    // This first read covers shots fired before any aim in the frame.
    gate.Refresh();
    BurstEmitter(gate, owner, manager, b, left, right);
    // The task has ended at this point, so the worker leaves without running the emitters that
    // would still use the block.
    if (!StreamEmitter(gate, run, owner, b, body)) return 1;
    PartStateEmitter(c, manager, b);
    FanEmitter(gate, owner, b, body, left, right);
    return 1;
  });
}

}  // namespace orvane::module
