// The common build's attack workers of unit group 2: the sweeping
// three-muzzle volleys, the aimed shot and aimed bursts, and the swinging
// twin fans. All fire from the owner's attack origin, wait, then burst, and
// place their bullets in the pool themselves after the no-fire test alone.
// They run at the workers of G2C's arc stream, arc volley, aimed stream,
// aimed pair stream and twin turret fans, which those starters install.
#include <cstdint>
#include <type_traits>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace group2_common_volleys {

// A shift that keeps 32 bits, as the game's shifted offsets do.
inline int32_t Shl(int32_t v, int n) { return static_cast<int32_t>(static_cast<uint32_t>(v) << n); }

// The wait and burst words every one of these blocks keeps from +4.
struct BurstCounters {
  be<int32_t> wait;              // +4, runs below 0 to start a burst
  be<int32_t> pause;             // +8, reloads the wait
  be<int32_t> volley_countdown;  // +12
  be<int32_t> volley_interval;   // +16, reloads the countdown
  be<int32_t> volleys_left;      // +20, 0 while waiting
  be<int32_t> burst_length;      // +24
};

// The volley countdown: true when a volley is due (the countdown reloaded).
inline bool VolleyDue(BurstCounters& n) {
  if (!CommonCountDown(n.volley_countdown)) return false;
  n.volley_countdown = n.volley_interval.get();
  return true;
}

// ---- the sweeping three-muzzle volleys ---------------------------------------------

struct SweepHead {
  be<int32_t> kept_0;
  BurstCounters n;
  be<int32_t> burst_growth;  // added to the burst length after each burst
  be<int32_t> unused_32;
  be<int32_t> spread;  // L, swept up and down through a burst
  be<int32_t> kind;
  be<int32_t> speed_base;
  be<int32_t> speed_addend;  // used a quarter at a time; cleared after each burst
};
XRT_CHECK_OFFSET(SweepHead, n, 4);
XRT_CHECK_OFFSET(SweepHead, spread, 36);
XRT_CHECK_SIZE(SweepHead, 52);

struct SweepVolleyBlockA {
  SweepHead h;
  be<int32_t> word_18, word_20;  // the bullets' +18 and +20
  be<int32_t> unused_60;
  be<int32_t> side;  // 1 or -1, flipped after each burst
};
XRT_CHECK_OFFSET(SweepVolleyBlockA, word_18, 52);
XRT_CHECK_OFFSET(SweepVolleyBlockA, side, 64);
XRT_CHECK_SIZE(SweepVolleyBlockA, 68);

struct SweepVolleyBlockB {
  SweepHead h;
  be<int32_t> unused_52;
  be<int32_t> second_kind;       // the slower bullets of every other volley
  be<int32_t> volleys;           // counts volleys; odd: the second bullets go too
  be<int32_t> word_18, word_20;  // both bullets' +18 and +20
  be<int32_t> unused_72;
  be<int32_t> side;
};
XRT_CHECK_OFFSET(SweepVolleyBlockB, second_kind, 56);
XRT_CHECK_OFFSET(SweepVolleyBlockB, word_18, 64);
XRT_CHECK_OFFSET(SweepVolleyBlockB, side, 76);
XRT_CHECK_SIZE(SweepVolleyBlockB, 80);

struct SweepMuzzle {
  int32_t x, y, angle;
};
constexpr int32_t kWidestSpread = 63;
constexpr int32_t kFlankTurn = 40;

// The three muzzles along the arm beside the owner: the arm reaches out
// with the spread (at most 63 either way), the outer muzzles turned 40
// units off the base direction.
void SweepMuzzles(CommonOrigin o, int32_t s, int32_t l, SweepMuzzle (&m)[3], int32_t& v) {
  const int32_t bx = AddWrap(o.x, Shl(MulWrap(9, s), 19));
  const int32_t by = SubWrap(o.y, 0x100000);
  const int32_t a0 = SubWrap(SubWrap(0, MulWrap(s, l)), 256) & 511;
  v = l < 0 ? (l < -kWidestSpread ? kWidestSpread : -l) : (l > kWidestSpread ? kWidestSpread : l);
  m[0] = {AddWrap(bx, Shl(MulWrap(s, 38 * v / 63 - 26), 16)), AddWrap(by, 0x10000),
          AddWrap(a0, MulWrap(kFlankTurn, s)) & 511};
  m[1] = {AddWrap(bx, Shl(MulWrap(s, 36 * v / 63), 16)), AddWrap(by, Shl(3 * v / 63, 16)), a0};
  m[2] = {AddWrap(bx, Shl(MulWrap(s, 29 * v / 63 + 24), 16)), AddWrap(by, AddWrap(Shl(20 * v / 63, 16), 0x40000)),
          SubWrap(a0, MulWrap(kFlankTurn, s)) & 511};
}

// One frame of either sweep; `seconds` fires B's second bullets at a muzzle
// and `counted` runs once the three muzzles have fired.
template <typename Block, typename Seconds, typename Counted>
uint32_t SweepFrame(GuestContext& c, gp<ObjectRecord> owner, Block& b, int32_t sweep_step, int32_t longest,
                    int32_t restart, Seconds&& seconds, Counted&& counted) {
  SweepHead& h = b.h;
  if (BurstWaits(h.n, [] {})) return 1;
  if (!VolleyDue(h.n)) return 1;

  const int32_t s = b.side.get(), l = h.spread.get();
  SweepMuzzle m[3];
  int32_t v = 0;
  SweepMuzzles(Group2Origin(owner), s, l, m, v);
  // The arm's drawing follows the spread.
  const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
  (s == 0 ? area->arc_swing() : area->stream_swing()) = v / 4 + 16;

  const int32_t speed = SubWrap(AddWrap(h.speed_base.get(), h.speed_addend.get() / 4), 4);
  for (const SweepMuzzle& p : m) {
    CarriedPoolShot(c, owner, !PoolNoFire(c), {h.kind.get(), p.x, p.y, speed, p.angle}, b.word_18.get(),
                    b.word_20.get());
    seconds(p, speed);
  }
  counted();

  const int32_t left = h.n.volleys_left.get();
  h.spread = left <= h.n.burst_length.get() / 2 ? AddWrap(l, sweep_step) : SubWrap(l, sweep_step);
  h.n.volleys_left = SubWrap(left, 1);
  if (h.n.volleys_left.get() <= 0) {
    b.side = SubWrap(0, s);
    h.n.volleys_left = 0;
    h.speed_addend = 0;
    const int32_t length = AddWrap(h.n.burst_length.get(), h.burst_growth.get());
    h.n.burst_length = length >= longest ? longest : length;
    h.spread = restart;
  }
  return 1;
}

constexpr int32_t kUnboundedBurst = 0x7FFFFFFF;  // the first sweep's bursts grow without a cap

// ---- the aimed shot and the aimed bursts ------------------------------------------

constexpr int32_t kAimedShotKind = 58;
constexpr int32_t kBurstMuzzleRise = 0x440000;

struct AimedShotBlock {
  be<int32_t> unused_0;
  BurstCounters n;
  uint8_t unused_28[28];
  be<int32_t> muzzle_dx, muzzle_dy;
  be<int32_t> shots;  // its bit 0 alternates the bullets' +18
  uint8_t unused_68[12];
};
XRT_CHECK_OFFSET(AimedShotBlock, muzzle_dx, 56);
XRT_CHECK_OFFSET(AimedShotBlock, shots, 64);
XRT_CHECK_SIZE(AimedShotBlock, 80);

struct AimedBurstHead {
  be<int32_t> mode;  // B: 20 lets the directions split
  BurstCounters n;
  be<int32_t> burst_growth;
  be<int32_t> split;      // B: 1 switches the split on
  be<int32_t> direction;  // taken as the burst starts
  be<int32_t> kind;
  be<int32_t> speed;
  be<int32_t> counter;
};
XRT_CHECK_OFFSET(AimedBurstHead, direction, 36);
XRT_CHECK_SIZE(AimedBurstHead, 52);

struct AimedBurstBlockA {
  AimedBurstHead h;
  be<int32_t> alternator;  // its sign picks the first bullet's +18
  be<int32_t> unused_56;
};
XRT_CHECK_SIZE(AimedBurstBlockA, 60);

struct AimedBurstBlockB {
  AimedBurstHead h;
  uint8_t unused_52[20];
  be<int32_t> second_direction;
  be<int32_t> alternator;
  be<int32_t> split_step;
};
XRT_CHECK_OFFSET(AimedBurstBlockB, second_direction, 72);
XRT_CHECK_OFFSET(AimedBurstBlockB, split_step, 80);
XRT_CHECK_SIZE(AimedBurstBlockB, 84);

constexpr int32_t kShortestInterval = 12;

// The wait of both bursts: when it runs out the burst takes its direction.
template <typename Block>
bool AimedBurstWaits(GuestContext& c, gp<ObjectRecord> owner, Block& b) {
  return BurstWaits(b.h.n, [&] {
    const CommonOrigin o = Group2Origin(owner);
    b.h.direction = static_cast<int32_t>(SubTaskAim(c, owner, o.x, SubWrap(o.y, kBurstMuzzleRise)));
    if constexpr (std::is_same_v<Block, AimedBurstBlockB>) b.second_direction = b.h.direction.get();
  });
}

// After the burst's last volley: the next burst's words (never run, as the
// task ends here).
void EndAimedBurst(const TaskRun& run, AimedBurstHead& h) {
  h.n.volleys_left = 0;
  h.counter = 0;
  h.n.pause = SubWrap(h.n.pause.get(), 6);
  h.n.burst_length = AddWrap(h.n.burst_length.get(), h.burst_growth.get());
  h.speed = AddWrap(h.speed.get(), 4);
  h.n.volley_interval = SubWrap(h.n.volley_interval.get(), 2);
  run.End();
}

}  // namespace group2_common_volleys
}  // namespace

// Two bullets per volley along the burst's direction; the volleys come a
// frame closer each time, down to 13 frames apart.
uint32_t AimedBurstTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  using namespace group2_common_volleys;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<AimedBurstBlockA>(run, [&](gp<AimedBurstBlockA> b) -> uint32_t {
    AimedBurstHead& h = b->h;
    if (AimedBurstWaits(c, owner, *b)) return 1;
    if (!CommonCountDown(h.n.volley_countdown)) return 1;
    const int32_t interval = h.n.volley_interval.get();
    h.n.volley_countdown = interval;
    const int32_t next = SubWrap(interval, 1);
    h.n.volley_interval = next <= kShortestInterval ? kShortestInterval : next;

    const CommonOrigin o = Group2Origin(owner);
    const int32_t y = SubWrap(o.y, kBurstMuzzleRise);
    const int32_t d = h.direction.get();
    CarriedPoolShot(c, owner, !PoolNoFire(c), {h.kind.get(), o.x, y, h.speed.get(), d}, b->alternator.get() < 0 ? 9 : 8,
                    32);
    CarriedPoolShot(c, owner, !PoolNoFire(c), {18, o.x, y, SubWrap(h.speed.get(), 12), d}, 4, 24);
    b->alternator = SubWrap(0, b->alternator.get());
    h.n.volleys_left = SubWrap(h.n.volleys_left.get(), 1);
    h.counter = AddWrap(h.counter.get(), 2);
    if (h.n.volleys_left.get() <= 0) EndAimedBurst(run, h);
    return 1;
  });
}

// One bullet per volley along the first direction as it stood before the
// volley; in mode 20 with the split on the two directions part by four
// split steps a volley.
uint32_t AimedBurstTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  using namespace group2_common_volleys;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<AimedBurstBlockB>(run, [&](gp<AimedBurstBlockB> b) -> uint32_t {
    AimedBurstHead& h = b->h;
    if (AimedBurstWaits(c, owner, *b)) return 1;
    if (!VolleyDue(h.n)) return 1;
    const int32_t d = h.direction.get();
    if (h.mode.get() == 20 && h.split.get() == 1) {
      const int32_t apart = MulWrap(4, b->split_step.get());
      h.direction = SubWrap(d, apart) & 511;
      b->second_direction = AddWrap(b->second_direction.get(), apart) & 511;
    }
    const CommonOrigin o = Group2Origin(owner);
    CarriedPoolShot(c, owner, !PoolNoFire(c), {h.kind.get(), o.x, SubWrap(o.y, kBurstMuzzleRise), h.speed.get(), d},
                    b->alternator.get() < 0 ? 9 : 8, 24);
    b->alternator = SubWrap(0, b->alternator.get());
    h.n.volleys_left = SubWrap(h.n.volleys_left.get(), 1);
    h.counter = AddWrap(h.counter.get(), 1);
    if (h.n.volleys_left.get() <= 0) EndAimedBurst(run, h);
    return 1;
  });
}

namespace {
namespace group2_common_volleys {

// ---- the swinging twin fans ---------------------------------------------------------

struct RotatingFanBlock {
  be<int32_t> mode;  // the ring shots' kind; 20 also lets the tracked direction drift
  BurstCounters n;   // the burst is never lowered here
  uint8_t unused_28[8];
  be<int32_t> tracked;  // T, follows the aim a unit per volley
  be<int32_t> kind;
  be<int32_t> speed;  // also the ring shots' speed
  be<int32_t> speed_addend;
  uint8_t unused_52[8];
  be<int32_t> spacing;  // M: the muzzles sit 3 M << 20 either side
  be<int32_t> unused_64;
  be<int32_t> swing_phase;
  be<int32_t> swing_speed;
  be<int32_t> swing_amplitude;
  be<int32_t> spread_countdown;  // E: the fans start E apart and close in
};
XRT_CHECK_OFFSET(RotatingFanBlock, tracked, 36);
XRT_CHECK_OFFSET(RotatingFanBlock, spacing, 60);
XRT_CHECK_OFFSET(RotatingFanBlock, swing_phase, 68);
XRT_CHECK_SIZE(RotatingFanBlock, 84);

constexpr int32_t kFanMuzzleRise = 0x580000;
constexpr int32_t kFastestSwing = 16;

}  // namespace group2_common_volleys
}  // namespace

using namespace group2_common_volleys;

uint32_t SweepVolleyTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunCommonWorker<SweepVolleyBlockA>(SubTaskRun(c, owner, manager, handle), [&](gp<SweepVolleyBlockA> b) {
    return SweepFrame(
        c, owner, *b, 4, kUnboundedBurst, 64, [](const SweepMuzzle&, int32_t) {}, [] {});
  });
}

uint32_t SweepVolleyTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunCommonWorker<SweepVolleyBlockB>(SubTaskRun(c, owner, manager, handle), [&](gp<SweepVolleyBlockB> b) {
    const bool seconds = (b->volleys.get() & 1) != 0;
    return SweepFrame(
        c, owner, *b, 2, CommonAttackWords().sweep_b_longest_burst, Build().g2c_arc_stream_swing,
        [&](const SweepMuzzle& p, int32_t speed) {
          if (!seconds) return;
          FireSubTaskFan(
              c, owner,
              {b->second_kind.get(), p.x, p.y, SubWrap(speed, 4), p.angle, b->word_18.get(), b->word_20.get(), 1});
        },
        [&] { b->volleys = AddWrap(b->volleys.get(), 1); });
  });
}

uint32_t RotatingFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<RotatingFanBlock>(run, [&](gp<RotatingFanBlock> b) -> uint32_t {
    // The swing runs on every frame, waiting or not.
    const int32_t phase = AddWrap(b->swing_phase.get(), b->swing_speed.get());
    b->swing_phase = phase;
    const int32_t r = MulWrap(Sine(c, static_cast<uint32_t>(phase)), b->swing_amplitude.get()) / 8192;
    if (phase >= 512) {
      b->swing_phase = phase - 512;
      if (b->spread_countdown.get() == 0) {
        const int32_t faster = AddWrap(b->swing_speed.get(), 2);
        b->swing_speed = faster > kFastestSwing ? kFastestSwing : faster;
      }
    }
    const int32_t spread = b->spread_countdown.get();
    if (spread != 0) b->spread_countdown = spread > 0 ? spread - 1 : 0;

    if (BurstWaits(b->n, [] {})) return 1;
    if (!VolleyDue(b->n)) return 1;

    const CommonOrigin o = Group2Origin(owner);
    const int32_t y = SubWrap(o.y, kFanMuzzleRise);
    const uint32_t aim = SubTaskAim(c, owner, o.x, y);
    const int32_t t = TurnSubTaskAngle(c, aim, b->tracked.get(), 1);
    b->tracked = t;
    const int32_t n = SubWrap(b->n.burst_length.get(), b->n.volleys_left.get()) & 3;
    const int32_t speed = AddWrap(b->speed.get(), b->speed_addend.get());
    const int32_t h = Shl(MulWrap(3, b->spacing.get()), 20);
    const int32_t e = b->spread_countdown.get();

    // Each fan: three bullets (each tested against the no-fire word), then
    // the ring shot on every fourth volley of the burst.
    auto fan = [&](int32_t x, int32_t centre, std::initializer_list<int32_t> angles) {
      for (int32_t angle : angles) {
        if (PoolNoFire(c)) continue;
        TakeOwnedPoolShot(c, owner.address(), {b->kind.get(), x, y, speed, angle});
      }
      if (n == 0) {
        c.Call(sym::AddWorkRingRecordA, owner.address(), x, y, centre, b->speed.get(), b->mode.get());
      }
    };
    const int32_t c1 = AddWrap(t, e);
    fan(AddWrap(o.x, h), c1, {AddWrap(c1, r), AddWrap(SubWrap(c1, r), 64), AddWrap(AddWrap(c1, r), 128)});
    const int32_t c2 = SubWrap(t, e);
    fan(SubWrap(o.x, h), c2, {SubWrap(c2, r), SubWrap(AddWrap(c2, r), 64), SubWrap(SubWrap(c2, r), 128)});
    if (b->mode.get() == 20 && n != 0) b->tracked = SubWrap(b->tracked.get(), 1);

    if (SubTaskStopRequested(run)) return run.End();
    return 1;
  });
}

// One bullet of kind 58 per volley, aimed anew each time; the task ends on
// the volley that fires the burst's last.
uint32_t AimedShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<AimedShotBlock>(run, [&](gp<AimedShotBlock> b) -> uint32_t {
    if (BurstWaits(b->n, [] {})) return 1;
    if (!VolleyDue(b->n)) return 1;
    const CommonOrigin o = Group2Origin(owner);
    const int32_t x = AddWrap(o.x, b->muzzle_dx.get());
    const int32_t y = SubWrap(AddWrap(o.y, b->muzzle_dy.get()), 0xC0000);
    const int32_t d = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    const CommonAttackTaskWords& w = CommonAttackWords();
    CarriedPoolShot(c, owner, !PoolNoFire(c), {kAimedShotKind, x, y, 0, d},
                    AddWrap(w.aimed_shot_word_18, b->shots.get() & 1), w.aimed_shot_word_20);
    b->shots = AddWrap(b->shots.get(), 1);
    b->n.volleys_left = SubWrap(b->n.volleys_left.get(), 1);
    if (b->n.volleys_left.get() <= 0) return run.End();
    return 1;
  });
}

}  // namespace orvane::module
