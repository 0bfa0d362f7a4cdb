// The group-4 composite enemy's alternating attack A3 as the common build
// carries it. It never ends by itself: a spread phase of rotating three-way
// volleys from the body's gun point alternates with an aimed phase, in
// which a fan of nine shots follows a slowly turning aim and, every other
// pair of volleys, two mirrored triples of points fire aimed shots. Each
// cycle of both phases lengthens the spreads and the aimed phase and
// raises their speeds up to their caps.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/group1a_gun_points.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace g4_common_alternating_spreads {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct AlternatingSpreadBlock {
  be<int32_t> spread_countdown;  // +0
  be<int32_t> spread_pause;      // +4: the wait before a spread phase
  be<int32_t> volley_reload;     // +8: 3 or 7
  be<int32_t> volleys_left;      // +12
  be<int32_t> volleys;           // +16: a cycle's volleys
  be<int32_t> cycles_left;       // +20
  be<int32_t> cycles;            // +24: a spread phase's cycles
  be<int32_t> direction;         // +28: the spread's, then the fan's aim
  be<int32_t> word_20;           // +32: the spread shots' word +20
  be<int32_t> turn;              // +36: the spread's turn per volley
  uint8_t unused_40[4];
  be<int32_t> speed;             // +44
  be<int32_t> speed_offset;      // +48
  be<int32_t> word_18;           // +52
  be<int32_t> word_18_offset;    // +56
  be<int32_t> aiming;            // +60: 0 spread, else aimed
  be<int32_t> aimed_countdown;   // +64
  be<int32_t> aimed_pause;       // +68
  be<int32_t> aimed_reload;      // +72
  be<int32_t> next_aimed_reload; // +76
  be<int32_t> aimed_left;        // +80
  be<int32_t> aimed_volleys;     // +84
  be<int32_t> aimed_speed;       // +88
  be<int32_t> next_aimed_speed;  // +92
  uint8_t unused_96[4];
  be<int32_t> pair_spread;       // +100
};
XRT_CHECK_OFFSET(AlternatingSpreadBlock, direction, 28);
XRT_CHECK_OFFSET(AlternatingSpreadBlock, speed, 44);
XRT_CHECK_OFFSET(AlternatingSpreadBlock, aiming, 60);
XRT_CHECK_OFFSET(AlternatingSpreadBlock, aimed_left, 80);
XRT_CHECK_OFFSET(AlternatingSpreadBlock, pair_spread, 100);
XRT_CHECK_SIZE(AlternatingSpreadBlock, 104);

constexpr int32_t kSpreadKind = 20, kAimedKind = 18, kFanKind = 37;
constexpr int32_t kSpreadWay = 170;  // the spread's side shots, a third of a turn off
constexpr int32_t kFanShots = 8;     // and a ninth with the pool's words
constexpr int32_t kFanWord20Step = 44;
constexpr uint32_t kAimedGlow = 10;

// One point of the mirrored triples: its offset from its anchor, which
// side of the aim it turns to and its speed below the aimed speed.
struct AimedPoint {
  bool anchor_a;
  int32_t dx, dy;
  int32_t side;  // -1, 0 or +1 times the pair spread
  int32_t slower;
};
constexpr AimedPoint kAimedPoints[] = {
    {true, -0x80000, -0x160000, -1, 10}, {true, 0x50000, -0x80000, 0, 5},  {true, 0xF0000, 0x80000, 1, 0},
    {false, 0x80000, -0x160000, 1, 10},  {false, -0x50000, -0x80000, 0, 5}, {false, -0xF0000, 0x80000, -1, 0},
};

int32_t Draw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

void SpreadFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& work,
                 AlternatingSpreadBlock& b) {
  if (!CountDown(b.spread_countdown)) {
    // The gun's part opens 32 frames before the phase's first volley.
    if (b.spread_countdown.get() == 32 && b.cycles_left.get() == b.cycles.get()) {
      StartPartAnimation(c, run.manager(), sym::StartPartModeAnimF);
    }
    return;
  }
  if (b.volleys_left.get() == b.volleys.get()) {
    // A cycle's first volley: a random start and one of two patterns.
    b.direction = MulWrap(Draw(c, 127), 4);
    b.word_20 = 13;
    b.turn = 11;
    b.speed_offset = 0;
    b.word_18_offset = 0;
    b.volley_reload = 3;
    if (Draw(c, 1) != 0) {
      b.word_18_offset = 3;
      b.word_20 = 12;
      b.turn = 6;
      b.speed_offset = -6;
      b.volley_reload = 7;
    }
    if (Draw(c, 1) != 0) b.turn = SubWrap(0, b.turn.get());
  } else {
    b.direction = AddWrap(b.direction.get(), b.turn.get()) & 511;
  }
  b.spread_countdown = b.volley_reload.get();
  if (!PoolNoFire(c)) {
    const Type1a10Point& gun = work.Tail().anchors.part20;
    const int32_t d = b.direction.get();
    const int32_t speed = SubWrap(AddWrap(b.speed.get(), b.speed_offset.get()), b.volleys_left.get());
    const int32_t word_18 = AddWrap(b.word_18.get(), b.word_18_offset.get());
    for (const int32_t angle : {d, AddWrap(d, kSpreadWay) & 511, SubWrap(d, kSpreadWay) & 511}) {
      TakeOwnedPoolShot(c, owner.address(), {kSpreadKind, gun.x.get(), gun.y.get(), speed, angle},
                        CarryWords(word_18, b.word_20.get()));
    }
  }
  if (!CountDown(b.volleys_left)) return;
  ToggleTargetPlayer(owner);
  b.spread_countdown = 24;
  b.volleys_left = b.volleys.get();
  if (!CountDown(b.cycles_left)) return;
  // The spread phase is over: the next one comes sooner, has more cycles
  // and faster, heavier shots.
  b.spread_pause = std::max(SubWrap(b.spread_pause.get(), 16), 96);
  b.spread_countdown = b.spread_pause.get();
  b.cycles = std::min(AddWrap(b.cycles.get(), 1), 4);
  b.cycles_left = b.cycles.get();
  b.speed = std::min(AddWrap(b.speed.get(), 2), 13);
  b.word_18 = std::min(AddWrap(b.word_18.get(), 1), 11);
  work.Tail().glow_switch = 1;
  work.Tail().glow_selector = kAimedGlow;
  b.aiming = 1;
}

void AimedFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, Type1a10Work& work,
                AlternatingSpreadBlock& b) {
  if (!CountDown(b.aimed_countdown)) return;
  b.aimed_countdown = b.aimed_reload.get();
  const Type1a11Anchors& points = work.Tail().anchors;
  const Type1a10Point& gun = points.part20;
  const uint32_t aim = SubTaskAim(c, owner, gun.x, gun.y);
  b.direction = b.aimed_left.get() == b.aimed_volleys.get() ? static_cast<int32_t>(aim)
                                                            : TurnSubTaskAngle(c, aim, b.direction.get(), 1);
  const int32_t speed = b.aimed_speed.get();
  if ((b.aimed_left.get() & 2) == 0) {
    for (const AimedPoint& p : kAimedPoints) {
      const Type1a10Point& anchor = p.anchor_a ? points.part16 : points.part15;
      const int32_t x = AddWrap(anchor.x.get(), p.dx), y = AddWrap(anchor.y.get(), p.dy);
      const int32_t e = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
      const int32_t direction = AddWrap(e, MulWrap(p.side, b.pair_spread.get()));
      c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(kAimedKind), x, y, SubWrap(speed, p.slower),
             direction, 5u, 23u, 1u);
    }
  }
  // The fan along the turning aim; the no-fire word holds all nine.
  if (!PoolNoFire(c)) {
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
    const PoolShot shot{kFanKind, gun.x.get(), gun.y.get(), speed, b.direction.get()};
    for (int32_t k = 1; k <= kFanShots; ++k) {
      const gp<BulletRequest> r = AttachedPoolShot(c, shot, t);
      if (r) CarryWords(2, MulWrap(kFanWord20Step, k))(r);
    }
    AttachedPoolShot(c, shot, t);
  }
  if (!CountDown(b.aimed_left)) return;
  // The aimed phase is over: the next one comes sooner, lasts longer, with
  // faster shots and a tighter spread of the pairs.
  ToggleTargetPlayer(owner);
  b.aimed_pause = std::max(SubWrap(b.aimed_pause.get(), 1), 28);
  b.aimed_countdown = b.aimed_pause.get();
  b.aimed_volleys = std::min(AddWrap(b.aimed_volleys.get(), 10), 79);
  b.aimed_left = b.aimed_volleys.get();
  b.next_aimed_speed = std::min(AddWrap(b.next_aimed_speed.get(), 10), 20);
  b.aimed_speed = b.next_aimed_speed.get();
  b.pair_spread = std::max(SubWrap(b.pair_spread.get(), 2), 10);
  b.aimed_reload = b.next_aimed_reload.get();
  work.Tail().glow_switch = 0;
  StartPartAnimation(c, run.manager(), sym::StartPartModeAnimE);
  b.aiming = 0;
}

}  // namespace g4_common_alternating_spreads
}  // namespace

uint32_t StartCommonAlternatingSpreads(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_alternating_spreads;
  const gp<ObjectRecord> owner(object);
  return StartSubTask<AlternatingSpreadBlock>(
      c, owner, manager, handle, sym::SnipeThenStreamWorker, [&](gp<AlternatingSpreadBlock> block) {
        AlternatingSpreadBlock& b = *block;
        b.spread_countdown = 96;
        b.spread_pause = 128;
        b.volley_reload = 3;
        b.volleys_left = 14;
        b.volleys = 14;
        b.cycles_left = 2;
        b.cycles = 2;
        b.speed = 5;
        b.word_18 = 11;
        b.aiming = 0;
        b.aimed_countdown = 64;
        b.aimed_pause = 64;
        b.aimed_reload = 2;
        b.next_aimed_reload = 2;
        b.aimed_left = 49;
        b.aimed_volleys = 49;
        b.aimed_speed = 5;
        b.next_aimed_speed = 5;
        b.pair_spread = 12;
        // The gun's hit entry goes live with the attack, as in every
        // library.
        ArmLinkedHitEntry(*Type1a10WorkOf(owner));
      });
}

uint32_t CommonAlternatingSpreadAttackA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_alternating_spreads;
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<AlternatingSpreadBlock> block = run.Resume<AlternatingSpreadBlock>();
  if (!block) return run.End();
  Type1a10Work& work = *Type1a10WorkOf(owner);
  if (block->aiming.get() == 0) {
    SpreadFrame(c, owner, run, work, *block);
  } else {
    AimedFrame(c, owner, run, work, *block);
  }
  return 1;
}

}  // namespace orvane::module
