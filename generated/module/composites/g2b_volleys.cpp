// G2B's volley sub-tasks, pairs on the 30-record pool of its task manager:
// rings of 32 bullets beside the body, one aimed fan, two aimed streams
// that turn after the target, and series of bullet pairs from alternating
// sides. Every starter flips the owner's target player; the first three
// workers fire one series and end, the side pairs go on series after series
// until a series ends with their stop word set.
//
// The workers share one schedule: a wait (+0, reloaded from +4) before each
// series, then a volley every +12 + 1 frames until the +20 volleys of the
// series are fired.
#include <cstdint>

#include "generated/module/composites/g2b_body.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/body_layout.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2b_volleys {

// The words the twin stream keeps its two directions in, after the
// counters' first six.
struct G2BStreamWords {
  uint8_t counters_0[24];
  be<int32_t> left_direction;   // +24
  be<int32_t> right_direction;  // +28
};

// The block of the ring, the aimed shot and the twin stream.
struct G2BVolleyBlock {
  union {
    SubTaskCounters counters;
    G2BStreamWords streams;
  };
  be<int32_t> side;    // +32: the ring's side in bit 0, +1 a volley; drawn, never read by the others
  be<int32_t> preset;  // +36: 256, never read
  uint8_t unused_40[4];
  be<int32_t> kind;         // +44
  be<int32_t> speed;        // +48
  be<int32_t> start_speed;  // +52: copied to the speed as a series starts
};
XRT_CHECK_OFFSET(G2BVolleyBlock, streams.left_direction, 24);
XRT_CHECK_OFFSET(G2BVolleyBlock, side, 32);
XRT_CHECK_OFFSET(G2BVolleyBlock, kind, 44);
XRT_CHECK_SIZE(G2BVolleyBlock, 56);

// The side pairs' sweep offsets, after the counters' first six.
struct G2BSweepWords {
  uint8_t counters_0[24];
  be<int32_t> right_sweep;  // +24: -1 a volley
  be<int32_t> left_sweep;   // +28: +1 a volley
};

struct G2BSidePairBlock {
  union {
    SubTaskCounters counters;
    G2BSweepWords sweeps;
  };
  be<int32_t> series;     // +32: +1 as a series starts; bit 0 picks the side
  be<int32_t> aim;        // +36: the series' direction, taken on its first volley
  be<int32_t> parameter;  // +40: the starter's word, never read
  uint8_t unused_44[32];
  be<int32_t> kind;         // +76
  be<int32_t> speed;        // +80
  be<int32_t> start_speed;  // +84
  uint8_t unused_88[8];
};
XRT_CHECK_OFFSET(G2BSidePairBlock, sweeps.right_sweep, 24);
XRT_CHECK_OFFSET(G2BSidePairBlock, series, 32);
XRT_CHECK_OFFSET(G2BSidePairBlock, kind, 76);
XRT_CHECK_SIZE(G2BSidePairBlock, 96);

constexpr int32_t kWaitPause = 128;
constexpr int32_t kPreset = 256;

// A value, or its other value while the player-state byte is clear.
int32_t G2BPick(bool set, int32_t value, int32_t clear_value) { return set ? value : clear_value; }

// The counters as every starter leaves them: waiting with nothing left, so
// that the first worker frame starts the series.
void FillG2BCounters(SubTaskCounters& k, int32_t pause, int32_t interval, int32_t volleys) {
  k.wait = 0;
  k.pause = pause;
  k.step_countdown = 0;
  k.step_interval = interval;
  k.steps_left = 0;
  k.steps = volleys;
}

// One worker frame of the series schedule: `begin` on the frame the wait
// runs out, `fire` on each due volley, and `end` (the worker's result) after
// the series' last.
template <typename Begin, typename Fire, typename End>
uint32_t G2BSeriesFrame(SubTaskCounters& k, Begin&& begin, Fire&& fire, End&& end) {
  const bool waiting = SubTaskWaits(k, [&] {
    k.wait = k.pause;
    k.steps_left = k.steps;
    begin();
  });
  if (waiting) return 1;
  if (!SubTaskStepDue(k, k.step_interval.get())) return 1;
  fire();
  if (CountStep(k)) return 1;
  return end();
}

// The first volley of a series is fired with all its volleys still left.
bool FirstOfSeries(const SubTaskCounters& k) { return k.steps_left.get() == k.steps.get(); }

int32_t G2BTurn(GuestContext& c, int32_t aim, int32_t current) {
  constexpr uint32_t kStreamTurn = 2;
  return TurnSubTaskAngle(c, static_cast<uint32_t>(aim), current, kStreamTurn) & 0xFFFF;
}

// The start values the ring, the aimed shot and the twin stream share: the
// counters, the drawn bit, the preset word, the kind and the speed.
void FillG2BVolley(GuestContext& c, G2BVolleyBlock& b, int32_t pause, int32_t interval, int32_t volleys, int32_t kind,
                   int32_t speed) {
  FillG2BCounters(b.counters, pause, interval, volleys);
  b.side = static_cast<int32_t>(SubTaskRandomBit(c));
  b.preset = kPreset;
  b.kind = kind;
  b.speed = speed;
  b.start_speed = speed;
}

// The worker of the volleys that fire one series and end: `fire` gets the
// work area and the block on each due volley.
template <typename Fire>
uint32_t RunG2BOneSeries(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Fire&& fire) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BVolleyBlock>(run, [&](gp<G2BVolleyBlock> block) {
    G2BVolleyBlock& b = *block;
    const G2BWorkArea& w = *G2BWorkAreaOf(owner.address());
    return G2BSeriesFrame(
        b.counters, [&] { b.speed = b.start_speed; }, [&] { fire(w, b); }, [&] { return run.End(); });
  });
}

// ---- [ring] --------------------------------------------------------------------

constexpr uint32_t kRingBullets = 32;
constexpr uint32_t kRingSpacing = 16;
constexpr int32_t kRingLeft = 0x400000, kRingSideStep = 0x800000, kRingRise = 0x440000;
constexpr int32_t kRingClearSpeed = -20;

// The ring's bullets start on a circle about its centre, each heading back
// through the centre.
void FireG2BRing(GuestContext& c, const G2BWorkArea& w, G2BVolleyBlock& b) {
  const uint32_t a0 = 2 * c.Call<uint32_t>(sym::RandomInt, 255u);
  const int32_t x0 = AddWrap(SubWrap(w.x.get(), kRingLeft), (b.side.get() & 1) * kRingSideStep);
  const int32_t y0 = SubWrap(w.y.get(), kRingRise);
  const int32_t speed = PlayerStateSet(c) ? b.speed.get() : kRingClearSpeed;
  for (uint32_t k = 0; k < kRingBullets; ++k) {
    const uint32_t a = a0 + kRingSpacing * k;
    c.Call(sym::FireEnemyBulletChecked, w.owner.get(), static_cast<uint32_t>(b.kind.get()),
           AddWrap(x0, MulWrap(SinTimes(c, a, 3), 128)), AddWrap(y0, MulWrap(CosTimes(c, a, 3), 128)),
           static_cast<uint32_t>(speed), a + 256, static_cast<uint32_t>(-1));
  }
  b.side = AddWrap(b.side.get(), 1);
}

uint32_t G2BRingVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, sym::G2BRingVolley, [&](gp<G2BVolleyBlock> block) {
    const bool set = PlayerStateSet(c);
    FillG2BVolley(c, *block, kWaitPause, G2BPick(set, 4, 64), G2BPick(set, 8, 4), 18, G2BPick(set, -20, -36));
  });
}

uint32_t G2BRingVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2BOneSeries(c, owner, manager, handle,
                         [&](const G2BWorkArea& w, G2BVolleyBlock& b) { FireG2BRing(c, w, b); });
}

// ---- [aimed shot] --------------------------------------------------------------

constexpr int32_t kAimedRise = 0x280000;

void FireG2BAimedShot(GuestContext& c, gp<ObjectRecord> owner, const G2BWorkArea& w, const G2BVolleyBlock& b) {
  const int32_t x = w.x.get(), y = SubWrap(w.y.get(), kAimedRise);
  const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  const bool set = PlayerStateSet(c);
  FireSubTaskFan(c, owner, {b.kind.get(), x, y, b.speed.get(), a, G2BPick(set, 11, 4), G2BPick(set, 12, 48), 0});
}

uint32_t G2BAimedShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, sym::G2BAimedShot, [&](gp<G2BVolleyBlock> block) {
    const bool set = PlayerStateSet(c);
    FillG2BVolley(c, *block, kWaitPause, G2BPick(set, 4, 8), 1, 46, AddWrap(p[0].get(), G2BPick(set, 6, -18)));
  });
}

uint32_t G2BAimedShot(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2BOneSeries(c, owner, manager, handle,
                         [&](const G2BWorkArea& w, G2BVolleyBlock& b) { FireG2BAimedShot(c, owner, w, b); });
}

// ---- [twin stream] -------------------------------------------------------------

constexpr int32_t kStreamSide = 0xC0000, kStreamRise = 0x1C0000;

// The streams snap to the target at a series' start and then follow it by
// at most 2 units a volley, the right one first.
void FireG2BTwinStream(GuestContext& c, gp<ObjectRecord> owner, const G2BWorkArea& w, G2BVolleyBlock& b) {
  const int32_t xr = AddWrap(w.x.get(), kStreamSide), xl = SubWrap(w.x.get(), kStreamSide);
  const int32_t y = SubWrap(w.y.get(), kStreamRise);
  const int32_t ar = static_cast<int32_t>(SubTaskAim(c, owner, xr, y));
  const int32_t al = static_cast<int32_t>(SubTaskAim(c, owner, xl, y));
  G2BStreamWords& s = b.streams;
  if (FirstOfSeries(b.counters)) {
    s.right_direction = ar;
    s.left_direction = al;
  }
  const bool set = PlayerStateSet(c);
  const int32_t ways = G2BPick(set, 11, 5), spacing = G2BPick(set, 22, 56);
  s.right_direction = G2BTurn(c, ar, s.right_direction.get());
  FireSubTaskFan(c, owner, {b.kind.get(), xr, y, b.speed.get(), s.right_direction.get(), ways, spacing, -1});
  s.left_direction = G2BTurn(c, al, s.left_direction.get());
  FireSubTaskFan(c, owner, {b.kind.get(), xl, y, b.speed.get(), s.left_direction.get(), ways, spacing, -1});
}

uint32_t G2BTwinStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  return StartSubTask<G2BVolleyBlock>(c, owner, manager, handle, sym::G2BTwinStream, [&](gp<G2BVolleyBlock> block) {
    const bool set = PlayerStateSet(c);
    FillG2BVolley(c, *block, G2BPick(set, 128, 160), G2BPick(set, 4, 5), p[0].get(), 19, G2BPick(set, 4, -11));
  });
}

uint32_t G2BTwinStream(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  return RunG2BOneSeries(c, owner, manager, handle,
                         [&](const G2BWorkArea& w, G2BVolleyBlock& b) { FireG2BTwinStream(c, owner, w, b); });
}

// ---- [side pairs] --------------------------------------------------------------

constexpr int32_t kPairAimRise = 0x400000;
// Each shot of a pair: how far to the side and how far up it starts, and
// its fan (ways, spacing), the second pair while the player-state byte is
// clear.
struct G2BPairShot {
  int32_t side, rise;
  int32_t ways, spacing, clear_ways, clear_spacing;
};
constexpr G2BPairShot kPairShots[] = {
    {0x140000, 0x4A0000, 7, 24, 3, 80},
    {0x180000, 0x600000, 8, 32, 4, 88},
};
constexpr int32_t kPairSpeedStep = 3;

// Side 0 fires on the left and sweeps its offset up, side 1 on the right
// and down.
void FireG2BSidePair(GuestContext& c, gp<ObjectRecord> owner, const G2BWorkArea& w, G2BSidePairBlock& b) {
  const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, w.x.get(), SubWrap(w.y.get(), kPairAimRise)));
  if (FirstOfSeries(b.counters)) b.aim = a;
  const bool right = (b.series.get() & 1) != 0;
  be<int32_t>& sweep = right ? b.sweeps.right_sweep : b.sweeps.left_sweep;
  const int32_t angle = AddWrap(b.aim.get(), sweep.get());
  const bool set = PlayerStateSet(c);
  for (const G2BPairShot& shot : kPairShots) {
    const int32_t x = right ? AddWrap(w.x.get(), shot.side) : SubWrap(w.x.get(), shot.side);
    FireSubTaskFan(c, owner,
                   {b.kind.get(), x, SubWrap(w.y.get(), shot.rise), b.speed.get(), angle,
                    G2BPick(set, shot.ways, shot.clear_ways), G2BPick(set, shot.spacing, shot.clear_spacing), 0});
  }
  sweep = right ? SubWrap(sweep.get(), 1) : AddWrap(sweep.get(), 1);
  if (set) b.speed = AddWrap(b.speed.get(), kPairSpeedStep);
}

uint32_t G2BSidePairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return StartSubTask<G2BSidePairBlock>(c, owner, manager, handle, sym::G2BSidePairVolley,
                                        [&](gp<G2BSidePairBlock> block) {
                                          G2BSidePairBlock& b = *block;
                                          const bool set = PlayerStateSet(c);
                                          FillG2BCounters(b.counters, G2BPick(set, 5, 32), 3, G2BPick(set, 5, 4));
                                          b.series = static_cast<int32_t>(SubTaskRandomBit(c));
                                          b.aim = kPreset;
                                          b.parameter = p[0];
                                          b.kind = 33;
                                          b.speed = G2BPick(set, -16, -26);
                                          b.start_speed = G2BPick(set, -16, -26);
                                        });
}

// A series ends the task only while its stop word is set; otherwise the
// pairs wait for the next series.
uint32_t G2BSidePairVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BSidePairBlock>(run, [&](gp<G2BSidePairBlock> block) {
    G2BSidePairBlock& b = *block;
    const G2BWorkArea& w = *G2BWorkAreaOf(owner.address());
    return G2BSeriesFrame(
        b.counters,
        [&] {
          b.sweeps.right_sweep = 0;
          b.sweeps.left_sweep = 0;
          b.speed = b.start_speed;
          b.series = AddWrap(b.series.get(), 1);
        },
        [&] { FireG2BSidePair(c, owner, w, b); },
        [&]() -> uint32_t {
          if (c.Call<uint32_t>(sym::GetTaskWord30, manager, handle) == 0) return 1;
          return run.End();
        });
  });
}

}  // namespace g2b_volleys
}  // namespace

XRT_GUEST_ROUTINE(sym::G2BRingVolleyStarter, g2b_volleys::G2BRingVolleyStarter);
XRT_GUEST_ROUTINE(sym::G2BRingVolley, g2b_volleys::G2BRingVolley);
XRT_GUEST_ROUTINE(sym::G2BAimedShotStarter, g2b_volleys::G2BAimedShotStarter);
XRT_GUEST_ROUTINE(sym::G2BAimedShot, g2b_volleys::G2BAimedShot);
XRT_GUEST_ROUTINE(sym::G2BTwinStreamStarter, g2b_volleys::G2BTwinStreamStarter);
XRT_GUEST_ROUTINE(sym::G2BTwinStream, g2b_volleys::G2BTwinStream);
XRT_GUEST_ROUTINE(sym::G2BSidePairStarter, g2b_volleys::G2BSidePairStarter);
XRT_GUEST_ROUTINE(sym::G2BSidePairVolley, g2b_volleys::G2BSidePairVolley);

}  // namespace orvane::module
