// The group-4 composite enemy's spread-and-volley attack C1 as the common
// build carries it. It never ends by itself: a spread phase of bullet
// pairs flying apart at random angles from the body's gun point alternates
// with a volley phase of aimed shots, a six-point volley from two mirrored
// triples of points on every fourth tick; each cycle tightens the timing
// and raises the parameters up to their caps.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g4_common_spread_volleys {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct SpreadVolleyBlock {
  be<int32_t> spread_countdown;  // +0
  be<int32_t> spread_pause;      // +4: the wait before a spread phase
  be<int32_t> pair_reload;       // +8
  be<int32_t> pairs_left;        // +12
  be<int32_t> set_size;          // +16
  be<int32_t> sets_left;         // +20
  be<int32_t> sets;              // +24
  be<int32_t> angle;             // +28: the pair's angle, then the volley's aim
  uint8_t unused_32[4];
  be<int32_t> spread_parameter;  // +36
  be<int32_t> spread_word_18;    // +40
  be<int32_t> volleying;         // +44: 0 spread, 1 volley
  be<int32_t> volley_countdown;  // +48
  be<int32_t> volley_pause;      // +52
  be<int32_t> tick_reload;       // +56
  be<int32_t> next_tick_reload;  // +60
  be<int32_t> ticks_left;        // +64
  be<int32_t> ticks;             // +68
  be<int32_t> volley_parameter;  // +72
  be<int32_t> next_parameter;    // +76
  be<int32_t> extra_level;       // +80
};
XRT_CHECK_OFFSET(SpreadVolleyBlock, angle, 28);
XRT_CHECK_OFFSET(SpreadVolleyBlock, spread_parameter, 36);
XRT_CHECK_OFFSET(SpreadVolleyBlock, volleying, 44);
XRT_CHECK_OFFSET(SpreadVolleyBlock, ticks_left, 64);
XRT_CHECK_OFFSET(SpreadVolleyBlock, extra_level, 80);
XRT_CHECK_SIZE(SpreadVolleyBlock, 84);

constexpr int32_t kPairKind = 46, kVolleyKind = 19;
constexpr int32_t kVolleyGlow = 10;

// One point of the six-point volley: its offset from its base, the
// parameter's offset and the turn off the aim.
struct VolleyPoint {
  bool base_a;
  int32_t dx, dy;
  int32_t parameter;
  int32_t turn;
};
constexpr VolleyPoint kVolley[] = {
    {true, -0x80000, -0x160000, -21, 4},  {true, 0x50000, -0x80000, -11, 0},   {true, 0xF0000, 0x80000, -1, -4},
    {false, 0x80000, -0x160000, -21, -4}, {false, -0x50000, -0x80000, -11, 0}, {false, -0xF0000, 0x80000, -1, 4},
};

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

void SpreadFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& work,
                 SpreadVolleyBlock& b) {
  if (!CountDown(b.spread_countdown)) {
    // Later spread phases show their cue 33 frames before the first pair.
    if (b.spread_countdown.get() == 32 && b.sets_left.get() == b.sets.get()) {
      StartPartAnimation(c, run.manager(), sym::StartPartModeAnimF);
    }
    return;
  }
  b.spread_countdown = b.pair_reload.get();
  const Type1a10Point& g = work.Tail().anchors.part20;
  const int32_t a = MulWrap(4, Draw(c, 127));
  b.angle = a;
  const int32_t parameter = SubWrap(b.spread_parameter.get(), 16);
  for (const int32_t angle : {a, SubWrap(a, 256) & 511}) {
    G4PoolShot(c, owner, {kPairKind, g.x.get(), g.y.get(), parameter, angle}, CarryWords(b.spread_word_18.get(), 12));
  }
  if (!CountDown(b.pairs_left)) return;
  ToggleTargetPlayer(owner);
  b.pairs_left = b.set_size.get();
  b.spread_countdown = 8;
  b.sets_left = SubWrap(b.sets_left.get(), 1);
  if (b.sets_left.get() >= 0) return;
  // The spread phase is over: the next is longer, faster and sooner.
  b.spread_pause = std::max(SubWrap(b.spread_pause.get(), 8), 48);
  b.sets = std::min(AddWrap(b.sets.get(), 4), 79);
  b.spread_countdown = b.spread_pause.get();
  b.spread_parameter = std::min(AddWrap(b.spread_parameter.get(), 10), 50);
  b.sets_left = b.sets.get();
  b.spread_word_18 = std::min(AddWrap(b.spread_word_18.get(), 1), 9);
  work.Tail().glow_switch = 1;
  work.Tail().glow_selector = kVolleyGlow;
  b.volleying = 1;
}

void VolleyFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& work,
                 SpreadVolleyBlock& b) {
  if (!CountDown(b.volley_countdown)) return;
  b.volley_countdown = b.tick_reload.get();
  const Type1a11Anchors& points = work.Tail().anchors;
  const Type1a10Point& g = points.part20;
  b.angle = static_cast<int32_t>(SubTaskAim(c, owner, g.x, g.y));
  const int32_t parameter = b.volley_parameter.get();
  if ((b.ticks_left.get() & 3) == 0) {
    for (const VolleyPoint& v : kVolley) {
      const Type1a10Point& base = v.base_a ? points.part16 : points.part15;
      const int32_t x = AddWrap(base.x.get(), v.dx), y = AddWrap(base.y.get(), v.dy);
      const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
      G4PoolShot(c, owner, {kVolleyKind, x, y, AddWrap(parameter, v.parameter), AddWrap(aim, v.turn)});
    }
  }
  const PoolShot aimed{kVolleyKind, g.x.get(), g.y.get(), SubWrap(parameter, 16), b.angle.get()};
  if (b.extra_level.get() >= 4) G4PoolShot(c, owner, aimed, CarryWords(2, 160));
  if (b.extra_level.get() >= 2) G4PoolShot(c, owner, aimed, CarryWords(2, 80));
  const int32_t r = Draw(c, 24);
  G4PoolShot(c, owner,
             {kVolleyKind, g.x.get(), g.y.get(), SubWrap(parameter, 16), SubWrap(AddWrap(b.angle.get(), r), 12)});
  if (!CountDown(b.ticks_left)) return;
  // The volley phase is over: the next is longer, with heavier shots.
  ToggleTargetPlayer(owner);
  b.volley_pause = std::max(SubWrap(b.volley_pause.get(), 1), 28);
  b.volley_countdown = b.volley_pause.get();
  b.ticks = std::min(AddWrap(b.ticks.get(), 10), 79);
  b.ticks_left = b.ticks.get();
  b.next_parameter = std::min(AddWrap(b.next_parameter.get(), 10), 45);
  b.volley_parameter = b.next_parameter.get();
  const int32_t next = b.next_parameter.get();
  if (next == 45) b.next_tick_reload = std::max(SubWrap(b.next_tick_reload.get(), 1), 2);
  if (next == 15 || next == 25) b.extra_level = AddWrap(b.extra_level.get(), 2);
  b.tick_reload = b.next_tick_reload.get();
  work.Tail().glow_switch = 0;
  StartPartAnimation(c, run.manager(), sym::StartPartModeAnimE);
  b.volleying = 0;
}

}  // namespace g4_common_spread_volleys
}  // namespace

uint32_t CommonSpreadVolleyAttackC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_spread_volleys;
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<SpreadVolleyBlock> block = run.Take<SpreadVolleyBlock>();
  if (!block) return run.End();
  Type1a10Work& work = *Type1a10WorkOf(owner);
  if (block->volleying.get() == 0) {
    SpreadFrame(c, owner, run, work, *block);
  } else {
    VolleyFrame(c, owner, run, work, *block);
  }
  return 1;
}

}  // namespace orvane::module
