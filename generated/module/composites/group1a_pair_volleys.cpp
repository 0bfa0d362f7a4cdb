// Enemy type 1a-10's random pair volleys and aimed bursts, alternating for
// as long as the task lives: pairs of bullets flung in opposite random
// directions from the main gun, then bursts aimed at the player, every
// fourth shot joined by six aimed shots from the two side guns. Each phase
// grows toward its caps.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/group1a_volleys.h"

namespace orvane::module {
namespace {
namespace group1a_pair_volleys {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct PairVolleyBlock {
  be<int32_t> pair_countdown;               // +0
  be<int32_t> pair_pause;                   // +4: before a later pair phase
  be<int32_t> pair_period;                  // +8: between the shots of a volley
  be<int32_t> pair_shots_left, pair_shots;  // +12, +16
  be<int32_t> volleys_left, volleys;        // +20, +24
  be<int32_t> direction;                    // +28: of the last pair, or the burst's aim
  uint8_t unused_32[4];
  be<int32_t> pair_speed;                       // +36
  be<int32_t> pair_p18;                         // +40
  be<int32_t> bursting;                         // +44
  be<int32_t> burst_countdown;                  // +48
  be<int32_t> burst_delay;                      // +52: before a burst phase's first shot
  be<int32_t> burst_period, burst_period_base;  // +56, +60
  be<int32_t> burst_shots_left, burst_shots;    // +64, +68
  be<int32_t> burst_speed, burst_speed_base;    // +72, +76
  be<int32_t> main_level;                       // +80
};
XRT_CHECK_OFFSET(PairVolleyBlock, direction, 28);
XRT_CHECK_OFFSET(PairVolleyBlock, pair_speed, 36);
XRT_CHECK_OFFSET(PairVolleyBlock, burst_shots_left, 64);
XRT_CHECK_OFFSET(PairVolleyBlock, main_level, 80);
XRT_CHECK_SIZE(PairVolleyBlock, 84);

constexpr int32_t kPairKind = 46, kBurstKind = 19;
// What the enemy's glow reads while a burst phase runs.
constexpr uint32_t kBurstGlow = 10;

// One pair: two bullets in opposite directions, the second a little slower
// to curve.
void FirePair(const Type1a10Volley& v, PairVolleyBlock& b) {
  b.pair_countdown = MulWrap(b.pair_period.get(), v.Pick(1, 2));
  const int32_t d = MulWrap(4, v.Random(127));
  b.direction = d;
  const int32_t s = SubWrap(b.pair_speed.get(), v.Pick(16, 21));
  const Type1a10Point& m = v.work.Tail().anchors.part20;
  v.Fire(kPairKind, m, s, d, b.pair_p18.get(), 27, 0);
  v.Fire(kPairKind, m, s, SubWrap(d, 256) & 511, SubWrap(b.pair_p18.get(), 2), 27, 0);
}

uint32_t PairPhase(const Type1a10Volley& v, PairVolleyBlock& b) {
  if (!CountDown(b.pair_countdown)) {
    // A later pair phase lets the enemy's part open 33 frames before its
    // first volley.
    if (b.pair_countdown.get() == 32 && b.volleys_left.get() == b.volleys.get()) {
      v.StartPartAnimation(sym::StartPartModeAnimF);
    }
    return 1;
  }
  FirePair(v, b);
  if (!CountDown(b.pair_shots_left)) return 1;
  ToggleTargetPlayer(v.owner);
  b.pair_shots_left = b.pair_shots.get();
  b.pair_countdown = 8;
  if (!CountDown(b.volleys_left)) return 1;
  // The pair phase is over: the next is longer, faster and comes sooner.
  b.pair_pause = LowerFloored(b.pair_pause.get(), 8, 48);
  b.pair_countdown = b.pair_pause.get();
  b.volleys = RaiseCapped(b.volleys.get(), 4, 79);
  b.volleys_left = b.volleys.get();
  b.pair_speed = v.full() ? RaiseCapped(b.pair_speed.get(), 10, 50) : RaiseCapped(b.pair_speed.get(), 5, 40);
  b.pair_p18 = RaiseCapped(b.pair_p18.get(), 1, 9);
  v.work.Tail().glow_switch = 1;
  v.work.Tail().glow_selector = kBurstGlow;
  b.bursting = 1;
  return 1;
}

// The side guns' six shots, each aimed from its own point: the second
// gun's pattern mirrors the first's in x.
void FireSideShots(const Type1a10Volley& v, const PairVolleyBlock& b) {
  struct SideShot {
    const Type1a10Point& gun;
    int32_t dx, dy;
    int32_t thinned_speed, thinned_turn;
    int32_t full_speed, full_turn;
  };
  const Type1a10Point& e1 = v.work.Tail().anchors.part16;
  const Type1a10Point& e2 = v.work.Tail().anchors.part15;
  const SideShot shots[] = {
      {e1, -0x80000, -0x160000, 31, -1, 21, 4}, {e1, 0x50000, -0x80000, 21, -5, 11, 0},
      {e1, 0xF0000, 0x80000, 11, -9, 1, -4},    {e2, 0x80000, -0x160000, 31, 1, 21, -4},
      {e2, -0x50000, -0x80000, 21, 5, 11, 0},   {e2, -0xF0000, 0x80000, 11, 9, 1, 4},
  };
  for (const SideShot& s : shots) {
    const FiringPoint q = ShiftedPoint(s.gun, s.dx, s.dy);
    const int32_t aim = v.Aim(q);
    const bool full = v.full();
    v.FireChecked(kBurstKind, q, SubWrap(b.burst_speed.get(), full ? s.full_speed : s.thinned_speed),
                  AddWrap(aim, full ? s.full_turn : s.thinned_turn), 0);
  }
}

uint32_t BurstPhase(const Type1a10Volley& v, PairVolleyBlock& b) {
  if (!CountDown(b.burst_countdown)) return 1;
  b.burst_countdown = MulWrap(b.burst_period.get(), v.Pick(1, 3));
  const Type1a10Point& m = v.work.Tail().anchors.part20;
  const int32_t a = v.Aim(m);
  b.direction = a;
  if ((b.burst_shots_left.get() & 3) == 0) FireSideShots(v, b);
  const int32_t speed = SubWrap(b.burst_speed.get(), 16);
  if (b.main_level.get() >= 4) v.Fire(kBurstKind, m, speed, a, 2, 160, 0);
  if (b.main_level.get() >= 2) v.Fire(kBurstKind, m, speed, a, 2, 80, 0);
  v.FireChecked(kBurstKind, m, speed, SubWrap(AddWrap(a, v.Random(24)), 12), 0);
  if (!CountDown(b.burst_shots_left)) return 1;
  // The burst phase is over: the next has more and faster shots, and from
  // the second on the main gun joins in.
  ToggleTargetPlayer(v.owner);
  b.burst_delay = LowerFloored(b.burst_delay.get(), 1, 28);
  b.burst_countdown = b.burst_delay.get();
  b.burst_shots = RaiseCapped(b.burst_shots.get(), 10, 79);
  b.burst_shots_left = b.burst_shots.get();
  b.burst_speed_base = RaiseCapped(b.burst_speed_base.get(), 10, 45);
  b.burst_speed = b.burst_speed_base.get();
  if (b.burst_speed_base.get() == 45) b.burst_period_base = LowerFloored(b.burst_period_base.get(), 1, 2);
  if (b.burst_speed_base.get() == 15 || b.burst_speed_base.get() == 25) {
    b.main_level = AddWrap(b.main_level.get(), 2);
  }
  b.burst_period = b.burst_period_base.get();
  v.work.Tail().glow_switch = 0;
  v.StartPartAnimation(sym::StartPartModeAnimE);
  b.bursting = 0;
  return 1;
}

uint32_t StartRandomPairVolleys(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartType1a10Volley<PairVolleyBlock>(c, object, manager, handle, sym::RandomPairVolleysWorker,
                                              [](const Type1a10Volley&, PairVolleyBlock& b) {
                                                b.pair_countdown = 32;
                                                b.pair_pause = 64;
                                                b.pair_period = 1;
                                                b.pair_shots_left = 0;
                                                b.pair_shots = 0;
                                                b.volleys_left = 14;
                                                b.volleys = 14;
                                                b.pair_speed = 14;
                                                b.pair_p18 = 5;
                                                b.bursting = 0;
                                                b.burst_countdown = 32;
                                                b.burst_delay = 32;
                                                b.burst_period = 4;
                                                b.burst_period_base = 4;
                                                b.burst_shots_left = 29;
                                                b.burst_shots = 29;
                                                b.burst_speed = 5;
                                                b.burst_speed_base = 5;
                                                b.main_level = 0;
                                              });
}

uint32_t RandomPairVolleysWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunType1a10Volley<PairVolleyBlock>(c, object, manager, handle, true,
                                            [](const Type1a10Volley& v, PairVolleyBlock& b) {
                                              return b.bursting.get() == 0 ? PairPhase(v, b) : BurstPhase(v, b);
                                            });
}

}  // namespace group1a_pair_volleys
}  // namespace

XRT_GUEST_ROUTINE(sym::StartRandomPairVolleys, group1a_pair_volleys::StartRandomPairVolleys);
ORVANE_ROUTINE_VERSIONS(sym::RandomPairVolleysWorker, &BuildDescriptor::g4_attacks,
                        &group1a_pair_volleys::RandomPairVolleysWorker, &CommonSpreadVolleyAttackC,
                        &CommonSpreadVolleyAttackC);

}  // namespace orvane::module
