// Enemy type 1a-10's sweeping twin volleys: every second frame a line of
// bullets from each of its two lower guns, the lines' spacing shrinking and
// then breathing while both lines sweep to and fro together; and aimed
// salvos from its shot point in a four-phase cycle, ending after 56.
//
// The common build's wing-and-turret unit fires these as its fan barrage:
// the starter is this one in every library (the second character's modules
// shorten the salvos over four cycles, not six); the worker is the common
// build's own, run at this worker's symbol.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group1a_volleys.h"
#include "generated/module/composites/wing_turret_tasks.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace {
namespace group1a_twin_volleys {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct TwinVolleyBlock {
  be<int32_t> salvo_countdown, salvo_period;    // +0, +4
  be<int32_t> salvos_left, salvos;              // +8, +12: of the cycle
  be<int32_t> cycles_left, extra_cycles;        // +16, +20
  be<int32_t> aim;                              // +24: of the current salvo
  be<int32_t> line_a, line_b;                   // +28, +32: the lines' directions
  be<int32_t> sweep_step, sweep_countdown;      // +36, +40
  be<int32_t> salvo_speed;                      // +44
  be<int32_t> spacing;                          // +48
  be<int32_t> volley_countdown;                 // +52
  be<int32_t> line_speed;                       // +56
  be<int32_t> players_busy;                     // +60
  be<int32_t> salvo_phase;                      // +64
  be<int32_t> sweeping;                         // +68
  be<int32_t> breathing;                        // +72: the spacing oscillates
  be<int32_t> spacing_step, spacing_countdown;  // +76, +80
};
XRT_CHECK_OFFSET(TwinVolleyBlock, aim, 24);
XRT_CHECK_OFFSET(TwinVolleyBlock, salvo_speed, 44);
XRT_CHECK_OFFSET(TwinVolleyBlock, players_busy, 60);
XRT_CHECK_OFFSET(TwinVolleyBlock, spacing_countdown, 80);
XRT_CHECK_SIZE(TwinVolleyBlock, 84);

constexpr int32_t kLineKind = 35;
constexpr int32_t kSalvoAimedKind = 46, kSalvoFixedKind = 51, kExtraKind = 18;
// The lines start 48 units apart, either side of straight up.
constexpr int32_t kLineStartA = 232, kLineStartB = 280;
constexpr int32_t kStartSpacing = 160;
// The sweep turns back at these directions of gun A's line.
constexpr int32_t kSweepLow = 176, kSweepHigh = 288;

// One gun's line: n bullets spaced along it by their p20 word.
void FireLine(const Type1a10Volley& v, const Type1a10Point& gun, const TwinVolleyBlock& b, int32_t direction) {
  const bool full = v.full();
  const int32_t n = full ? 8 : 4;
  const int32_t spacing = b.spacing.get();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p20 = full ? AddWrap(AddWrap(spacing, MulWrap(i, AddWrap(spacing / 2, 16))), 8)
                             : AddWrap(AddWrap(MulWrap(spacing, i + 1), 16 * i), 8);
    v.Fire(kLineKind, gun, AddWrap(b.line_speed.get(), 20), direction, 2, p20, 0);
  }
}

// The lines' spacing shrinks by 2 a volley; at 10 the sweep is set up and
// the spacing starts to breathe between bounds that depend on the byte.
void StepSpacing(const Type1a10Volley& v, TwinVolleyBlock& b) {
  if (b.breathing.get() == 0) {
    if (b.spacing.get() == 0) return;
    b.spacing = SubWrap(b.spacing.get(), 2);
    if (b.spacing.get() > 10) return;
    b.sweeping = 1;
    b.sweep_countdown = 48;
    b.sweep_step = 1;
    if (v.Random(1) == 1) b.sweep_step = -1;
    b.breathing = 1;
    b.spacing_countdown = 0;
    b.spacing_step = 1;
    return;
  }
  if (!CountDown(b.spacing_countdown)) return;
  b.spacing_countdown = 1;
  b.spacing = AddWrap(b.spacing.get(), b.spacing_step.get());
  const int32_t high = v.Pick(28, 56), low = v.Pick(0, 28);
  if (b.spacing_step.get() > 0 && b.spacing.get() >= high) {
    b.spacing_step = -1;
    b.spacing_countdown = 2;
  }
  if (b.spacing_step.get() <= 0 && b.spacing.get() <= low) {
    b.spacing_step = 1;
    b.spacing_countdown = 2;
  }
}

// Both lines turn one step every 4 volleys and wait 33 volleys at each end.
void StepSweep(TwinVolleyBlock& b) {
  if (b.sweeping.get() == 0) return;
  if (!CountDown(b.sweep_countdown)) return;
  b.sweep_countdown = 3;
  b.line_a = SubWrap(b.line_a.get(), b.sweep_step.get());
  b.line_b = SubWrap(b.line_b.get(), b.sweep_step.get());
  const int32_t step = b.sweep_step.get(), a = b.line_a.get();
  if ((step > 0 && a <= kSweepLow) || (step <= 0 && a >= kSweepHigh)) {
    b.sweep_countdown = 32;
    b.sweep_step = SubWrap(0, step);
  }
}

// While either player's event word is up the lines go on as they are; once
// both are down again the lines start over, shrinking from straight up.
void WatchPlayers(const Type1a10Volley& v, TwinVolleyBlock& b) {
  const GameBlock game = GameBlock::Current(v.c);
  if (game.player(0).event_word().get() != 0 || game.player(1).event_word().get() != 0) {
    b.players_busy = 1;
    return;
  }
  if (b.players_busy.get() == 0) return;
  b.players_busy = 0;
  b.breathing = 0;
  b.line_a = kLineStartA;
  b.line_b = kLineStartB;
  b.spacing = kStartSpacing;
}

void Volley(const Type1a10Volley& v, TwinVolleyBlock& b) {
  if (!CountDown(b.volley_countdown)) return;
  b.volley_countdown = 1;
  FireLine(v, v.work.Tail().anchors.part13, b, b.line_a.get());
  FireLine(v, v.work.Tail().anchors.part14, b, b.line_b.get());
  if (b.line_speed.get() <= 5) b.line_speed = AddWrap(b.line_speed.get(), 2);
  StepSpacing(v, b);
  StepSweep(b);
  WatchPlayers(v, b);
}

// The salvo of a phase: aimed either side of the player (3, 2) or a fixed
// pair of directions (1, 0).
void FireSalvo(const Type1a10Volley& v, const TwinVolleyBlock& b, int32_t phase, int32_t a) {
  const FiringPoint p = v.Shot();
  const int32_t speed = b.salvo_speed.get();
  if (phase >= 2) {
    const int32_t direction = phase == 3 ? SubWrap(a, 8) : AddWrap(a, 8);
    if (v.full()) {
      v.Fire(kSalvoAimedKind, p, SubWrap(speed, 8), direction, 11, 10, 1);
    } else {
      v.Fire(kSalvoAimedKind, p, SubWrap(speed, 18), direction, 5, 20, 1);
    }
    return;
  }
  const int32_t direction = phase == 1 ? 246 : 266;
  if (v.full()) {
    v.Fire(kSalvoFixedKind, p, SubWrap(speed, 10), direction, 11, 7, 1);
    v.Fire(kSalvoFixedKind, p, SubWrap(speed, 11), direction, 12, 7, 1);
  } else {
    v.Fire(kSalvoFixedKind, p, SubWrap(speed, phase == 1 ? 21 : 20), direction, phase == 1 ? 6 : 5, 14, 1);
  }
}

// The random extra shots around the aim after phases 1 to 3.
void FireExtras(const Type1a10Volley& v, int32_t a) {
  const int32_t d = SubWrap(AddWrap(a, v.Random(15)), 8);
  const FiringPoint p = v.Shot();
  if (!v.full()) {
    v.Fire(kExtraKind, p, -32, d, 2, 13, 2);
    return;
  }
  v.FireChecked(kExtraKind, p, -21, d, 2);
  v.Fire(kExtraKind, p, -17, d, 2, 8, 2);
  v.FireChecked(kExtraKind, p, -13, d, 2);
}

uint32_t Salvo(const Type1a10Volley& v, TwinVolleyBlock& b) {
  if (!CountDown(b.salvo_countdown)) return 1;
  b.salvo_countdown = AddWrap(b.salvo_period.get(), v.Pick(0, 10));
  const int32_t a = v.Aim(v.Shot());
  b.aim = a;
  b.salvo_phase = AddWrap(b.salvo_phase.get(), 1);
  const int32_t phase = b.salvo_phase.get() & 3;
  FireSalvo(v, b, phase, a);
  if (phase != 0) FireExtras(v, a);
  // Eight salvos a cycle; each of the first six cycles leaves the next
  // quicker and its salvos faster.
  if (!CountDown(b.salvos_left)) return 1;
  if (!CountDown(b.cycles_left)) {
    b.salvo_period = SubWrap(b.salvo_period.get(), 2);
    b.salvos_left = b.salvos.get();
    b.salvo_speed = AddWrap(b.salvo_speed.get(), 1);
  } else if (CountDown(b.extra_cycles)) {
    v.run.End();
  } else {
    b.salvos_left = b.salvos.get();
  }
  return 1;
}

uint32_t StartSweepingTwinVolleys(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartType1a10Volley<TwinVolleyBlock>(c, object, manager, handle, sym::SweepingTwinVolleysWorker,
                                              [](const Type1a10Volley& v, TwinVolleyBlock& b) {
                                                b.salvo_countdown = 64;
                                                b.salvo_period = 32;
                                                b.salvos_left = 7;
                                                b.salvos = 7;
                                                b.cycles_left = Build().wing_turret_rules.fan_cycles;
                                                b.extra_cycles = 0;
                                                b.line_a = kLineStartA;
                                                b.line_b = kLineStartB;
                                                b.salvo_speed = -25;
                                                b.spacing = kStartSpacing;
                                                b.volley_countdown = 16;
                                                b.line_speed = -40;
                                                b.players_busy = 0;
                                                b.salvo_phase = v.Random(1);
                                                b.sweeping = 0;
                                                b.breathing = 0;
                                                v.StartPartAnimation(sym::StartPartModeAnimC);
                                                ToggleTargetPlayer(v.owner);
                                                v.EnableLinkedPart();
                                              });
}

uint32_t SweepingTwinVolleysWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunType1a10Volley<TwinVolleyBlock>(c, object, manager, handle, false,
                                            [](const Type1a10Volley& v, TwinVolleyBlock& b) {
                                              Volley(v, b);
                                              return Salvo(v, b);
                                            });
}

}  // namespace group1a_twin_volleys
}  // namespace

XRT_GUEST_ROUTINE(sym::StartSweepingTwinVolleys, group1a_twin_volleys::StartSweepingTwinVolleys);
ORVANE_ROUTINE_VERSIONS(sym::SweepingTwinVolleysWorker, &BuildDescriptor::wing_turret_tasks,
                        &group1a_twin_volleys::SweepingTwinVolleysWorker, &FanBarrageWorker);

}  // namespace orvane::module
