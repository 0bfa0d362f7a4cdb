// Composite unit 3B's attack tasks in the common build: the twin muzzles,
// the escalating stream and the side spawns fired from the body's position
// (with their starters), and the split fan fired from points measured off
// the body's second position pair. Every worker waits, then fires bursts of
// volleys and returns 1 on every frame, also on the one on which it ends its
// task. The only thing that stops a shot is the no-fire word.
//
// They are the common build's versions of the base unit's attacks and run
// at those routines' symbols: the twin muzzles are the twin spread, the
// escalating stream the staged spread and the side spawns the launcher fan
// of attack family 3A (`attack3a_*.cpp`), the split fan the wing pair of
// family 3C (`attack3c_bullets.cpp`). The unit's twin fan is family 3C's
// twin fan, whose common steps live with the base ones there.

#include "generated/module/composites/unit3b_attacks.h"

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit3b_attacks {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- the unit's body ------------------------------------------------------------

// The words of the unit's work area the attacks aim from: the body's
// position, and the second pair the split fan measures from.
struct Unit3BBody {
  uint8_t unknown_0[4];
  be<int32_t> x;      // +4
  be<int32_t> y;      // +8, also the split fan's x
  be<int32_t> fan_y;  // +12
};
XRT_CHECK_OFFSET(Unit3BBody, x, 4);
XRT_CHECK_OFFSET(Unit3BBody, fan_y, 12);

gp<Unit3BBody> BodyOf(gp<ObjectRecord> object) { return gp<Unit3BBody>(object->work_address); }

// ---- the blocks ---------------------------------------------------------------

struct TwinMuzzleBlock {
  SubTaskSchedule s;
  be<int32_t> bursts;  // +24
  uint8_t unknown_28[4];
  be<int32_t> left_aim, right_aim;  // +32, +36
  be<int32_t> kind;                 // +40
  be<int32_t> speed;                // +44
  uint8_t unknown_48[16];
};
XRT_CHECK_OFFSET(TwinMuzzleBlock, left_aim, 32);
XRT_CHECK_OFFSET(TwinMuzzleBlock, speed, 44);
XRT_CHECK_SIZE(TwinMuzzleBlock, 64);

struct EscalatingStreamBlock {
  SubTaskSchedule s;
  be<int32_t> bursts;  // +24
  uint8_t unknown_28[4];
  be<int32_t> aim;           // +32
  be<int32_t> kind;          // +36
  be<int32_t> first_speed;   // +40
  be<int32_t> second_speed;  // +44
  uint8_t unknown_48[8];
  be<int32_t> level;    // +56: 0, 2 or 4
  be<int32_t> volleys;  // +60: volleys fired in this burst
};
XRT_CHECK_OFFSET(EscalatingStreamBlock, aim, 32);
XRT_CHECK_OFFSET(EscalatingStreamBlock, level, 56);
XRT_CHECK_SIZE(EscalatingStreamBlock, 64);

struct SideSpawnBlock {
  SubTaskSchedule s;
  be<int32_t> bursts;  // +24
  uint8_t unknown_28[20];
  be<int32_t> side;  // +48: bit 0 picks the side, runs on across bursts
  uint8_t unknown_52[8];
};
XRT_CHECK_OFFSET(SideSpawnBlock, side, 48);
XRT_CHECK_SIZE(SideSpawnBlock, 60);

struct SplitFanBlock {
  SubTaskSchedule s;
  be<int32_t> bursts;  // +24
  uint8_t unknown_28[4];
  be<int32_t> left_aim, right_aim;  // +32, +36
  be<int32_t> kind;                 // +40
  be<int32_t> speed;                // +44
  be<int32_t> start_speed;          // +48
  uint8_t unknown_52[4];
  be<int32_t> bursts_fired;  // +56: bit 0 picks the muzzle
  be<int32_t> widen_in;      // +60: bursts until the pattern widens
  uint8_t unknown_64[4];
  be<int32_t> half_pairs;  // +68
};
XRT_CHECK_OFFSET(SplitFanBlock, kind, 40);
XRT_CHECK_OFFSET(SplitFanBlock, bursts_fired, 56);
XRT_CHECK_OFFSET(SplitFanBlock, half_pairs, 68);
XRT_CHECK_SIZE(SplitFanBlock, 72);

// ---- the shots ----------------------------------------------------------------

bool NoFire(const GuestContext& c) { return PoolNoFire(c); }

uint32_t Aim(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::StartObjectMotion, object.address(), x, y);
}

using Shot = PoolShot;

gp<BulletTemplate> OrdinaryTemplate(xrt::kit::StackFrame& frame, gp<ObjectRecord> object) {
  return OwnerTemplate(frame, object.address());
}
void PlainShot(GuestContext& c, const Shot& s, gp<BulletTemplate> t) { PlainPoolShot(c, s, t); }
void InlineShot(GuestContext& c, gp<ObjectRecord> object, const Shot& s, int32_t count, int32_t spacing) {
  InlinePoolShot(c, object.address(), s, count, spacing);
}

// The burst frame of the unit's workers: while waiting, the wait runs down
// and a burst begins (with `begin`); while firing, the volley countdown runs
// down and, when due, `volley` fires and the burst's volleys are counted.
// True on the frame on which the burst's last volley was fired.
template <typename Block, typename Begin, typename Volley>
bool BurstFrame(Block& b, Begin&& begin, Volley&& volley) {
  if (b.s.steps_left.get() == 0) {
    if (CountDown(b.s.wait)) {
      b.s.wait = b.s.pause.get();
      b.s.steps_left = b.s.steps.get();
      begin();
    }
    return false;
  }
  if (!CountDown(b.s.step_countdown)) return false;
  b.s.step_countdown = b.s.step_interval.get();
  volley(b.s.steps_left.get() == b.s.steps.get());
  b.s.steps_left = SubWrap(b.s.steps_left.get(), 1);
  return b.s.steps_left.get() <= 0;
}

// Counts a burst off; true when it was the task's last (the task is then
// ended and its block is gone).
template <typename Block>
bool LastBurst(const TaskRun& run, Block& b) {
  b.bursts = SubWrap(b.bursts.get(), 1);
  if (b.bursts.get() > 0) return false;
  run.End();
  return true;
}

// ---- twin muzzles -------------------------------------------------------------

constexpr int32_t kMuzzleDx = 0x440000, kMuzzleRise = 0x180000;

}  // namespace unit3b_attacks
}  // namespace

using namespace unit3b_attacks;

uint32_t CompositeUnit3BTwinMuzzleWorker(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                         uint32_t handle) {
  const TaskRun run = SubTaskRun(c, object, manager, handle);
  RunWorker<TwinMuzzleBlock>(run, [&](gp<TwinMuzzleBlock> b) {
    const bool ended = BurstFrame(*b, [] {}, [&](bool first) {
      const gp<Unit3BBody> w = BodyOf(object);
      const int32_t y = SubWrap(w->y.get(), kMuzzleRise);
      for (const bool right : {false, true}) {
        const int32_t x = right ? AddWrap(w->x.get(), kMuzzleDx) : SubWrap(w->x.get(), kMuzzleDx);
        be<int32_t>& aim = right ? b->right_aim : b->left_aim;
        const uint32_t a = Aim(c, object, x, y);
        if (first) aim = static_cast<int32_t>(a);
        InlineShot(c, object, {b->kind.get(), x, y, b->speed.get(), aim.get()}, 5, 44);
      }
    });
    if (!ended) return 1u;
    // One burst only.
    b->s.steps_left = 0;
    run.End();
    return 1u;
  });
  return 1;
}

namespace {
namespace unit3b_attacks {

// ---- the escalating stream ------------------------------------------------------

constexpr int32_t kStreamRise = 0x400000, kStreamTurn = 4;

void StreamVolley(GuestContext& c, gp<ObjectRecord> object, EscalatingStreamBlock& b, bool first) {
  const gp<Unit3BBody> w = BodyOf(object);
  const int32_t x = w->x.get(), y = SubWrap(w->y.get(), kStreamRise);
  const uint32_t a = Aim(c, object, x, y);
  if (first) b.aim = static_cast<int32_t>(a);
  b.aim = TurnSubTaskAngle(c, a, b.aim.get(), kStreamTurn);
  if (NoFire(c)) return;
  const Shot one{b.kind.get(), x, y, b.first_speed.get(), b.aim.get()};
  const Shot two{b.kind.get(), x, y, b.second_speed.get(), b.aim.get()};
  const int32_t level = b.level.get();
  switch (level) {
    case 0:
      InlineShot(c, object, one, 1, 34);
      break;
    case 2: {
      xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
      PlainShot(c, one, OrdinaryTemplate(frame, object));
      InlineShot(c, object, two, level, 68);
      break;
    }
    case 4:
      InlineShot(c, object, one, 2, 68);
      InlineShot(c, object, two, level / 2 + 1, 68);
      break;
    default:
      break;
  }
}

}  // namespace unit3b_attacks
}  // namespace

uint32_t CompositeUnit3BEscalatingStreamWorker(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                               uint32_t handle) {
  const TaskRun run = SubTaskRun(c, object, manager, handle);
  RunWorker<EscalatingStreamBlock>(run, [&](gp<EscalatingStreamBlock> b) {
    const bool ended = BurstFrame(*b, [&] { b->volleys = 0; }, [&](bool first) {
      StreamVolley(c, object, *b, first);
      b->volleys = AddWrap(b->volleys.get(), 1);
    });
    if (!ended) return 1u;
    b->s.steps_left = 0;
    b->first_speed = AddWrap(b->first_speed.get(), 3);
    b->s.steps = AddWrap(b->s.steps.get(), 1);
    if (LastBurst(run, *b)) return 1u;
    // The last two bursts fire a level more each.
    if (b->bursts.get() <= 2) b->level = AddWrap(b->level.get(), 2);
    return 1u;
  });
  return 1;
}

namespace {
namespace unit3b_attacks {

// ---- side spawns --------------------------------------------------------------

constexpr int32_t kSideDx = 0x180000, kSideDrop = 0x100000;
constexpr uint32_t kSideObject = 129;
constexpr int32_t kSideSpread = 32;

}  // namespace unit3b_attacks
}  // namespace

uint32_t CompositeUnit3BSideSpawnWorker(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                        uint32_t handle) {
  const TaskRun run = SubTaskRun(c, object, manager, handle);
  RunWorker<SideSpawnBlock>(run, [&](gp<SideSpawnBlock> b) {
    const bool ended = BurstFrame(*b, [] {}, [&](bool) {
      const gp<Unit3BBody> w = BodyOf(object);
      const bool odd = (b->side.get() & 1) != 0;
      const int32_t x = odd ? AddWrap(w->x.get(), kSideDx) : SubWrap(w->x.get(), kSideDx);
      const int32_t y = AddWrap(w->y.get(), kSideDrop);
      const int32_t a = static_cast<int32_t>(Aim(c, object, x, y));
      const int32_t d =
          AddWrap(a - kSideSpread / 2, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kSideSpread)));
      WithParameterBlock(
          c, kSpawnParameterBytes,
          [&](gp<be<int32_t>> p) {
            p[3] = static_cast<int32_t>(object.address());
            p[4] = d;
          },
          [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartListedObject, kSideObject, x, y, p.address()); });
      InlineShot(c, object, {46, x, y, -9, a}, 5, 24);
      b->side = AddWrap(b->side.get(), 1);
    });
    if (!ended) return 1u;
    b->s.steps_left = 0;
    LastBurst(run, *b);
    return 1u;
  });
  return 1;
}

namespace {
namespace unit3b_attacks {

// ---- the split fan ------------------------------------------------------------

constexpr int32_t kSplitRise = 0x780000, kSplitDx = 0x500000;
constexpr int32_t kPairSpacing = 64, kPairTurn = 16, kPairSlowing = 4;

void SideShot(GuestContext& c, const Shot& s, gp<BulletTemplate> t) { AttachedPoolShot(c, s, t); }

void SplitFanVolley(GuestContext& c, gp<ObjectRecord> object, SplitFanBlock& b, bool first) {
  const gp<Unit3BBody> w = BodyOf(object);
  const int32_t y0 = SubWrap(w->fan_y.get(), kSplitRise);
  const bool odd = (b.bursts_fired.get() & 1) != 0;
  const int32_t x0 = odd ? SubWrap(w->y.get(), kSplitDx) : AddWrap(w->y.get(), kSplitDx);
  be<int32_t>& slot = odd ? b.left_aim : b.right_aim;
  const uint32_t a = Aim(c, object, x0, y0);
  if (first) slot = static_cast<int32_t>(a);
  const int32_t aim = slot.get();
  if (NoFire(c)) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OrdinaryTemplate(frame, object);
  PlainShot(c, {b.kind.get(), x0, y0, b.speed.get(), aim}, t);
  if (!Build().composite_task_rules.split_fan_side_pairs) return;
  const int32_t pairs = MulWrap(2, b.half_pairs.get());
  for (int32_t j = 1; j <= pairs; ++j) {
    const int32_t d = MulWrap(kPairSpacing, j);
    const int32_t speed = SubWrap(b.speed.get(), MulWrap(kPairSlowing, j));
    for (const int32_t side : {384, 128}) {
      const uint32_t th = static_cast<uint32_t>(AddWrap(aim, side));
      const int32_t x = AddWrap(x0, MulWrap(2, MulWrap(Sine(c, th), d)));
      const int32_t y = AddWrap(y0, MulWrap(2, MulWrap(Sine(c, th + 128), d)));
      const int32_t turn = MulWrap(kPairTurn, j);
      SideShot(c, {b.kind.get(), x, y, speed, side == 384 ? SubWrap(aim, turn) : AddWrap(aim, turn)}, t);
    }
  }
}

}  // namespace unit3b_attacks
}  // namespace

uint32_t CompositeUnit3BSplitFanWorker(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run = SubTaskRun(c, object, manager, handle);
  RunWorker<SplitFanBlock>(run, [&](gp<SplitFanBlock> b) {
    const bool ended = BurstFrame(*b, [] {}, [&](bool first) { SplitFanVolley(c, object, *b, first); });
    if (!ended) return 1u;
    // The muzzle changes side; every second burst is a volley longer and
    // fires two side pairs more. The third character's split fan (its
    // growing burst) has no side pairs and keeps no count of them.
    b->s.steps_left = 0;
    b->bursts_fired = AddWrap(b->bursts_fired.get(), 1);
    b->widen_in = SubWrap(b->widen_in.get(), 1);
    if (b->widen_in.get() <= 0) {
      b->widen_in = 2;
      b->s.steps = AddWrap(b->s.steps.get(), 1);
      if (Build().composite_task_rules.split_fan_side_pairs) b->half_pairs = AddWrap(b->half_pairs.get(), 1);
    }
    b->bursts = SubWrap(b->bursts.get(), 1);
    b->speed = b->start_speed.get();
    if (b->bursts.get() > 0) return 1u;
    // The task is over: two countdowns of the body's records take over.
    run.End();
    for (CodeSymbol starter : {sym::RecordCountdownStarterA, sym::RecordCountdownStarterB}) {
      c.Call<uint32_t>(sym::StartTask20, manager, c.Address(starter), 0u);
    }
    return 1u;
  });
  return 1;
}

uint32_t CompositeUnit3BSplitFanStarter(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>> p) {
  const TaskRun run = SubTaskRun(c, object, manager, handle);
  const gp<SplitFanBlock> b = run.Take<SplitFanBlock>();
  if (!b) return run.End();
  b->s.wait = p[0].get();
  b->s.pause = p[3].get();
  b->s.step_countdown = 0;
  b->s.step_interval = 2;
  b->s.steps_left = 0;
  b->s.steps = 5;
  b->bursts = p[1].get();
  b->kind = 18;
  const int32_t speed = AddWrap(p[2].get(), Build().composite_task_rules.split_fan_speed_lift);
  b->speed = speed;
  b->start_speed = speed;
  b->widen_in = 2;
  b->half_pairs = 0;
  // A random start side.
  b->bursts_fired = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 1);
  ToggleTargetPlayer(object);
  run.SwitchTo(sym::CompositeUnit3BSplitFanWorker);
  return 1;
}

// The starters of the three attacks fired from the body's position: each
// takes its block, writes the attack's words, hands the owner's target to
// the other player and switches to its worker.
uint32_t CompositeUnit3BTwinMuzzleStarter(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                          uint32_t handle, gp<be<int32_t>>) {
  return StartFlippingSubTask<64>(c, object, manager, handle, sym::CompositeUnit3BTwinMuzzleWorker,
                                  [](StarterWords<64>& b) {
                                    b.SetRun(0, {0, 32, 0, 4, 0, 8, 4});
                                    b.SetRun(40, {19, 12});
                                    b.Set(56, 0);
                                  });
}

uint32_t CompositeUnit3BEscalatingStreamStarter(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                                uint32_t handle, gp<be<int32_t>>) {
  const CompositeTaskRules& rules = Build().composite_task_rules;
  return StartFlippingSubTask<64>(
      c, object, manager, handle, sym::CompositeUnit3BEscalatingStreamWorker, [&](StarterWords<64>& b) {
        b.SetRun(0, {40, 32, 0, 6, 0, 2, 3});
        b.SetRun(36, {19, rules.escalating_stream_first_speed, rules.escalating_stream_second_speed});
        b.Set(56, 0);
      });
}

uint32_t CompositeUnit3BSideSpawnStarter(GuestContext& c, gp<ObjectRecord> object, uint32_t manager,
                                         uint32_t handle, gp<be<int32_t>>) {
  const CompositeTaskRules& rules = Build().composite_task_rules;
  return StartFlippingSubTask<60>(c, object, manager, handle, sym::CompositeUnit3BSideSpawnWorker,
                                  [&](StarterWords<60>& b) {
                                    b.SetRun(0, {56, rules.side_spawn_pause, 0, 4, 0, 2, 11});
                                    // The first side, at random.
                                    b.SetRun(48, {static_cast<int32_t>(SubTaskRandomBit(c)), 0});
                                  });
}

}  // namespace orvane::module
