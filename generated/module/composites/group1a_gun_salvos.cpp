// The type 1a-10 enemy's twin-gun steps: volleys from guns A and B every
// few frames, beside salvos from the shot point in a four-phase cycle (two
// aimed a little to either side of the target, two in fixed directions),
// most of them followed by a random extra shot. The salvos come in groups,
// each faster than the last; after the last group the task ends.
//
// The sweep step's guns fire three-bullet volleys whose directions sweep to
// and fro; the converging step's guns close in to straight down and then
// follow the target.
//
// The common build's wing-and-turret unit runs its sweep and converge
// barrages at these symbols: versions of their own that never read the
// player-state byte.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group1a_volley_steps.h"
#include "generated/module/composites/wing_turret_tasks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace {
namespace group1a_gun_salvos {

using namespace group1a_volleys;
using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The salvo words at the head of both blocks.
struct SalvoHead {
  be<int32_t> countdown;     // +0
  be<int32_t> period;        // +4: the countdown's reload
  be<int32_t> left;          // +8: salvos left in the group
  be<int32_t> group;         // +12: reload of +8
  be<int32_t> groups_left;   // +16
  be<int32_t> extra_groups;  // +20: after the last one
  be<int32_t> aim;           // +24: of the current salvo
};
XRT_CHECK_SIZE(SalvoHead, 28);

struct SweepSalvoBlock {
  SalvoHead salvo;
  be<int32_t> a_side, a_second, a_main;  // +28..+36: gun A's directions
  be<int32_t> b_side, b_second, b_main;  // +40..+48: gun B's
  be<int32_t> sweep_step;                // +52: +1 or -1
  be<int32_t> sweep_countdown;           // +56: in volleys
  be<int32_t> speed;                     // +60: the salvos' speed base
  be<int32_t> spread;                    // +64: of the side shots
  be<int32_t> second_word;               // +68: the second shots' word B, less 64
  be<int32_t> main_word;                 // +72: the main shots' word B, less 152
  be<int32_t> volley_countdown;          // +76
  be<int32_t> volley_speed;              // +80
  be<int32_t> players_seen;              // +84
  be<int32_t> phase;                     // +88
  be<int32_t> sweeping;                  // +92
};
XRT_CHECK_OFFSET(SweepSalvoBlock, a_side, 28);
XRT_CHECK_OFFSET(SweepSalvoBlock, sweep_step, 52);
XRT_CHECK_OFFSET(SweepSalvoBlock, volley_countdown, 76);
XRT_CHECK_SIZE(SweepSalvoBlock, 96);

struct ConvergingSalvoBlock {
  SalvoHead salvo;
  be<int32_t> a_direction, b_direction;  // +28, +32
  be<int32_t> speed;                     // +36: the salvos' speed base
  be<int32_t> volley_countdown;          // +40
  be<int32_t> volley_speed;              // +44
  be<int32_t> players_seen;              // +48
  be<int32_t> phase;                     // +52
  be<int32_t> tracking;                  // +56
};
XRT_CHECK_OFFSET(ConvergingSalvoBlock, a_direction, 28);
XRT_CHECK_OFFSET(ConvergingSalvoBlock, tracking, 56);
XRT_CHECK_SIZE(ConvergingSalvoBlock, 60);

constexpr int32_t kSalvoKind = 46, kExtraKind = 51;

// What the two steps' salvos differ in.
struct SalvoShape {
  int32_t period_add;   // on the period
  int32_t speed_add;    // on the speed base, for the phase shot
  int32_t side;         // of the aimed phases
  int32_t a[4];         // word A by phase q
  int32_t b[4];         // word B by phase q
  int32_t extra_c;      // of the phase shot
  int32_t extra_speed;  // of the extra shot
  int32_t extra_word;   // its C
  int32_t group_step;   // on the speed base per group
};

// One frame of the salvo emitter; `shape_of` gives the salvo's values once
// it is due. False once the task has ended.
template <typename ShapeOf>
bool SalvoFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SalvoHead& s, be<int32_t>& phase,
                be<int32_t>& speed, ShapeOf&& shape_of) {
  if (!CountDown(s.countdown)) return true;
  const SalvoShape shape = shape_of();
  s.countdown = AddWrap(s.period.get(), shape.period_add);
  const FiringPoint p = ShotPoint(*Type1a10WorkOf(owner));
  const int32_t aim = AimFromGunPoint(c, owner, p);
  s.aim = aim;
  phase = AddWrap(phase.get(), 1);
  const int32_t q = phase.get() & 3;
  const int32_t direction = q == 3 ? aim - shape.side : q == 2 ? aim + shape.side : q == 1 ? 246 : 266;
  Fire(c, owner, kSalvoKind, p, AddWrap(speed.get(), shape.speed_add), direction, shape.a[q], shape.b[q],
       shape.extra_c);
  if (q != 0) {
    const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u));
    FireChecked(c, owner, kExtraKind, p, shape.extra_speed, aim - 8 + r, shape.extra_word);
  }
  if (!CountDown(s.left)) return true;
  s.groups_left = SubWrap(s.groups_left.get(), 1);
  if (s.groups_left.get() >= 0) {
    s.period = SubWrap(s.period.get(), 2);
    speed = AddWrap(speed.get(), shape.group_step);
    s.left = s.group;
    return true;
  }
  s.extra_groups = SubWrap(s.extra_groups.get(), 1);
  if (s.extra_groups.get() < 0) {
    run.End();
    return false;
  }
  s.left = s.group;
  return true;
}

// True while one of the two player records' words +12 is set.
bool PlayerWordSet(const GuestContext& c) {
  const GameBlock game = GameBlock::Current(c);
  return game.player(0).event_word().get() != 0 || game.player(1).event_word().get() != 0;
}

// ---- sweep volleys ---------------------------------------------------------------

void RestartSweep(SweepSalvoBlock& b, bool players) {
  b.a_side = 264;
  b.a_second = 224;
  b.a_main = 232;
  b.b_side = 248;
  b.b_second = 288;
  b.b_main = 280;
  b.spread = players ? 128 : 42;
  b.second_word = players ? 192 : 64;
  b.main_word = players ? 256 : 85;
}

void SweepVolley(GuestContext& c, gp<ObjectRecord> owner, SweepSalvoBlock& b) {
  if (!CountDown(b.volley_countdown)) return;
  b.volley_countdown = 1;
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  const FiringPoint ga = FiringPoint(w->Tail().anchors.part13), gb = FiringPoint(w->Tail().anchors.part14);
  const int32_t v = b.volley_speed.get();
  const int32_t main_b = AddWrap(b.main_word.get(), 152), second_b = AddWrap(b.second_word.get(), 64);
  const bool players = PlayerStateSet(c);
  if (players) {
    Fire(c, owner, 18, ga, AddWrap(v, 20), b.a_main.get(), 2, main_b, 0);
    Fire(c, owner, 19, ga, AddWrap(v, 10), b.a_second.get(), 2, second_b, 0);
    FireChecked(c, owner, 18, ga, v, AddWrap(b.a_side.get(), b.spread.get()), 0);
    Fire(c, owner, 18, gb, AddWrap(v, 20), b.b_main.get(), 2, main_b, 0);
    Fire(c, owner, 19, gb, AddWrap(v, 10), b.b_second.get(), 2, second_b, 0);
    FireChecked(c, owner, 18, gb, v, SubWrap(b.b_side.get(), b.spread.get()), 0);
  } else {
    // Thinned out: no second shots, and the others shifted 30 units apart.
    Fire(c, owner, 18, ga, AddWrap(v, 20), AddWrap(b.a_main.get(), 30), 2, main_b, 0);
    FireChecked(c, owner, 18, ga, v, AddWrap(AddWrap(b.a_side.get(), b.spread.get()), 30), 0);
    Fire(c, owner, 18, gb, AddWrap(v, 20), SubWrap(b.b_main.get(), 30), 2, main_b, 0);
    FireChecked(c, owner, 18, gb, v, SubWrap(SubWrap(b.b_side.get(), b.spread.get()), 30), 0);
  }
  // The ramps: faster volleys, the spread and the words closing in. While
  // the second shots' word ramps down the sweep is held at its start.
  if (v <= 25) b.volley_speed = AddWrap(v, 2);
  if (b.spread.get() != 0) b.spread = SubWrap(b.spread.get(), 4);
  if (b.second_word.get() != 0) {
    b.sweeping = 1;
    b.sweep_countdown = 48;
    b.second_word = SubWrap(b.second_word.get(), 6);
    b.sweep_step = 1;
    if (c.Call<uint32_t>(sym::RandomInt, 1u) != 0) b.sweep_step = -1;
  }
  if (b.main_word.get() != 0) b.main_word = SubWrap(b.main_word.get(), 8);
  if (b.sweeping.get() != 0 && CountDown(b.sweep_countdown)) {
    b.sweep_countdown = 5;
    const int32_t d = b.sweep_step.get();
    b.a_second = AddWrap(b.a_second.get(), d);
    b.b_second = SubWrap(b.b_second.get(), d);
    b.a_side = SubWrap(b.a_side.get(), d);
    b.b_side = AddWrap(b.b_side.get(), d);
    b.a_main = SubWrap(b.a_main.get(), d);
    b.b_main = AddWrap(b.b_main.get(), d);
    // At either end of its range the sweep rests and turns back.
    if ((d > 0 && b.a_second.get() >= 248) || (d <= 0 && b.a_second.get() <= 200)) {
      b.sweep_countdown = 48;
      b.sweep_step = SubWrap(0, d);
    }
  }
  // A player record's word raised and then cleared again restarts the
  // pattern once.
  if (PlayerWordSet(c)) {
    b.players_seen = 1;
  } else if (b.players_seen.get() != 0) {
    b.players_seen = 0;
    RestartSweep(b, players);
  }
}

constexpr SalvoShape kSweepSalvo = {0, -10, 8, {5, 5, 5, 5}, {3, 3, 10, 10}, 1, -21, 2, 3};

uint32_t SweepFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SweepSalvoBlock& b) {
  SweepVolley(c, owner, b);
  SalvoFrame(c, owner, run, b.salvo, b.phase, b.speed, [&] {
    SalvoShape shape = kSweepSalvo;
    if (!PlayerStateSet(c)) shape.period_add = 15;
    return shape;
  });
  return 1;
}

void FillSweep(GuestContext& c, SweepSalvoBlock& b) {
  const bool players = PlayerStateSet(c);
  SalvoHead& s = b.salvo;
  s.countdown = 64;
  s.period = 32;
  s.left = 7;
  s.group = 7;
  s.groups_left = players ? 4 : 1;
  s.extra_groups = 0;
  RestartSweep(b, true);
  b.speed = -25;
  b.volley_countdown = 16;
  b.volley_speed = -20;
  b.players_seen = 0;
  b.phase = DrawInline(c) & 1;
  b.sweeping = 0;
}

// ---- converging volleys --------------------------------------------------------

void ConvergingVolley(GuestContext& c, gp<ObjectRecord> owner, ConvergingSalvoBlock& b) {
  if (!CountDown(b.volley_countdown)) return;
  b.volley_countdown = 3;
  const gp<Type1a10Work> w = Type1a10WorkOf(owner);
  const bool blocked = NoFireSet(c);
  const bool players = PlayerStateSet(c);
  const FiringPoint guns[2] = {FiringPoint(w->Tail().anchors.part13), FiringPoint(w->Tail().anchors.part14)};
  const int32_t directions[2] = {AddWrap(b.a_direction.get(), 15), SubWrap(b.b_direction.get(), 15)};
  for (int g = 0; g < 2; ++g) {
    if (!blocked && FiresAtHeight(players, guns[g].y)) {
      TakePoolBullet(c, owner, 19, guns[g], SubWrap(b.volley_speed.get(), 16), directions[g]);
    }
  }
  if (b.volley_speed.get() <= 45) b.volley_speed = AddWrap(b.volley_speed.get(), 2);
  if (b.tracking.get() != 0) {
    const FiringPoint p = ShotPoint(*w);
    const int32_t t = TurnSubTaskAngle(c, static_cast<uint32_t>(AimFromGunPoint(c, owner, p)), b.a_direction.get(), 1);
    b.a_direction = t;
    b.b_direction = t;
  } else {
    b.a_direction = SubWrap(b.a_direction.get(), 4);
    b.b_direction = AddWrap(b.b_direction.get(), 4);
    if (b.a_direction.get() <= 256) {
      // The guns have met pointing straight down: from now on they follow
      // the target.
      b.tracking = 1;
      b.a_direction = 256;
      b.b_direction = 256;
    }
  }
  if (PlayerWordSet(c)) {
    b.players_seen = 1;
  } else if (b.players_seen.get() != 0) {
    b.players_seen = 0;
    b.a_direction = 384;
    b.b_direction = 128;
  }
}

uint32_t ConvergingFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, ConvergingSalvoBlock& b) {
  ConvergingVolley(c, owner, b);
  SalvoFrame(c, owner, run, b.salvo, b.phase, b.speed, [&] {
    // Word B of the phase shot is drawn for every salvo, whatever the phase.
    const bool players = PlayerStateSet(c);
    const uint32_t draw = c.Call<uint32_t>(sym::RandomInt, 2u);
    SalvoShape shape = players ? SalvoShape{0, -26, 10, {4, 4, 5, 5}, {}, 0, -53, 1, 4}
                               : SalvoShape{0, -29, 10, {3, 2, 3, 2}, {}, 0, -53, 1, 4};
    for (int32_t& word : shape.b) word = draw == 0 ? (players ? 10 : 30) : 3;
    return shape;
  });
  return 1;
}

void FillConverging(GuestContext& c, ConvergingSalvoBlock& b) {
  const bool players = PlayerStateSet(c);
  SalvoHead& s = b.salvo;
  s.countdown = players ? 64 : 128;
  s.period = players ? 18 : 36;
  s.left = players ? 9 : 6;
  s.group = players ? 9 : 3;
  s.groups_left = 3;
  s.extra_groups = 0;
  b.a_direction = 384;
  b.b_direction = 128;
  b.speed = -12;
  b.volley_countdown = players ? 16 : 22;
  b.volley_speed = -30;
  b.players_seen = 0;
  b.phase = DrawInline(c) & 1;
  b.tracking = 0;
}

// The starters open the part, flip the target player and switch on the
// part's hit entry.
template <typename Block, typename Fill>
uint32_t StartSalvoStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, CodeSymbol worker,
                        Fill&& fill) {
  const gp<ObjectRecord> owner(object);
  return StartQuietSubTask<Block>(c, owner, manager, handle, worker, [&](Block& b) {
    fill(c, b);
    StartPartAnimation(c, manager, sym::StartPartModeAnimC);
    ToggleTargetPlayer(owner);
    ArmLinkedHitEntry(*Type1a10WorkOf(owner));
  });
}

template <typename Block, typename Frame>
uint32_t RunSalvoStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Frame&& frame) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return frame(c, owner, run, *b); });
}

}  // namespace group1a_gun_salvos
}  // namespace

using namespace group1a_gun_salvos;

uint32_t StartTwinGunSweepSalvo(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSalvoStep<SweepSalvoBlock>(c, object, manager, handle, sym::TwinGunSweepSalvoWorker, FillSweep);
}
uint32_t TwinGunSweepSalvoWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunSalvoStep<SweepSalvoBlock>(c, object, manager, handle, SweepFrame);
}

uint32_t StartConvergingGunSalvo(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartSalvoStep<ConvergingSalvoBlock>(c, object, manager, handle, sym::ConvergingGunSalvoWorker,
                                              FillConverging);
}
uint32_t ConvergingGunSalvoWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunSalvoStep<ConvergingSalvoBlock>(c, object, manager, handle, ConvergingFrame);
}

ORVANE_ROUTINE_VERSIONS(sym::StartTwinGunSweepSalvo, &BuildDescriptor::wing_turret_tasks, &StartTwinGunSweepSalvo,
                        &SweepBarrageStarter);
ORVANE_ROUTINE_VERSIONS(sym::TwinGunSweepSalvoWorker, &BuildDescriptor::wing_turret_tasks, &TwinGunSweepSalvoWorker,
                        &SweepBarrageWorker);
ORVANE_ROUTINE_VERSIONS(sym::StartConvergingGunSalvo, &BuildDescriptor::wing_turret_tasks, &StartConvergingGunSalvo,
                        &ConvergeBarrageStarter);
ORVANE_ROUTINE_VERSIONS(sym::ConvergingGunSalvoWorker, &BuildDescriptor::wing_turret_tasks,
                        &ConvergingGunSalvoWorker, &ConvergeBarrageWorker);

}  // namespace orvane::module
