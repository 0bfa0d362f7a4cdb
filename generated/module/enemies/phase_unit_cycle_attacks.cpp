// The three attack tasks of the phase unit's attack cycle, on its 30-record
// pool: the column fire (aimed shots in three waves while streams of listed
// objects rise and fall at both sides), the crossfire (formation volleys
// while side streams cross the screen and a sweep runs out four times) and
// the ring barrage (four waves of turning triple shots, with a big and a
// small ring of listed objects once). Each writes its two timer words for
// the enemy unit that reads them and sets them to 255 as it ends.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/enemies/phase_unit_volley_steps.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace phase_unit_cycle_attacks {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = kVolleyPx;
// Each constant lies 24 pixels outside a 240 by 320 screen, whose centre the rings below put at
// (120, 160): 320 + 24 = 344 and 240 + 24 = 264. kOffLow serves both as an x and as a y.
constexpr int32_t kOffLow = -24 * kPx;  // just off the screen's edges
constexpr int32_t kOffHigh = 344 * kPx;
constexpr int32_t kOffRight = 264 * kPx;
// The running timers start at 192 or less and then only count down or reload to 64 or less, so a
// reader can't mistake 255 for a count.
constexpr uint32_t kTimerEnded = 255;

// The task's state between worker calls. Each countdown sits beside its reload, and the starter
// may give it a different first value.
struct ColumnFireBlock {
  be<int32_t> stream, stream_reload;
  be<int32_t> second_stream, second_reload;
  be<int32_t> shot, shot_reload;  // the reload falls by 2 a wave
  // Both hold the number of shots less one, because a wave ends only when shots_left falls below
  // 0: 15 means 16 shots.
  be<int32_t> shots_left, wave_shots;
  be<int32_t> waves_left;
  be<int32_t> speed;
  be<int32_t> timer_a, timer_b;
  be<int32_t> table_a, table_b;
  be<int32_t> side;
};
XRT_CHECK_OFFSET(ColumnFireBlock, speed, 36);
XRT_CHECK_SIZE(ColumnFireBlock, 60);

struct CrossfireBlock {
  be<int32_t> stream, stream_reload;
  // Drawn shortly before a volley and read when it fires, so the announced attack code and the
  // shots agree.
  be<int32_t> choice;
  be<int32_t> sweep, sweep_start, sweep_step;
  be<int32_t> second_stream, second_reload;
  be<int32_t> volley, volley_reload;
  be<int32_t> word_40, word_44;  // always equal
  be<int32_t> sweeps_left;
  be<int32_t> speed_a, speed_b;
  be<int32_t> timer_a, timer_b;
  be<int32_t> table_a, table_b;
  be<int32_t> side;
};
XRT_CHECK_OFFSET(CrossfireBlock, volley, 32);
XRT_CHECK_OFFSET(CrossfireBlock, timer_a, 60);
XRT_CHECK_SIZE(CrossfireBlock, 80);

// The leading bytes and the unread words hold the later fields in place: 12 + 8 bytes put volley
// at the offset 20 that is checked below.
struct RingBarrageBlock {
  uint8_t barrage_owned_0[12];
  be<int32_t> word_12, word_16;  // not read
  be<int32_t> volley, volley_reload;
  be<int32_t> volleys_left, wave_volleys;
  be<int32_t> waves_left;
  be<int32_t> speed;
  // Carried from volley to volley. The starter leaves it alone; the very first volley sets it.
  be<uint32_t> aim;
  be<int32_t> timer_a, timer_b;
  be<int32_t> word_56, word_60;  // not read
  be<int32_t> big_table, small_table;
  be<int32_t> big_ring, small_ring;  // countdowns
  be<int32_t> ring_sign;
};
XRT_CHECK_OFFSET(RingBarrageBlock, volley, 20);
XRT_CHECK_OFFSET(RingBarrageBlock, aim, 44);
XRT_CHECK_OFFSET(RingBarrageBlock, big_table, 64);
XRT_CHECK_SIZE(RingBarrageBlock, 84);

// Counts `countdown` down; when it falls below 0 it takes `reload` and the
// result is true.
bool Elapsed(be<int32_t>& countdown, int32_t reload) {
  // A reload of n gives a period of n + 1 calls: 16 is true on every 17th call. A countdown that
  // starts at 0 is true on the first call.
  countdown = SubWrap(countdown.get(), 1);
  if (countdown.get() >= 0) return false;
  countdown = reload;
  return true;
}

// Keeps the index at 0 or 1, in line with the 2 that the stream lookups pass.
void FlipTable(be<int32_t>& index) { index = (index.get() + 1) % 2; }

void SetTimers(GuestContext& c, DataSymbol a, DataSymbol b, uint32_t va, uint32_t vb) {
  Word(c, a) = va;
  Word(c, b) = vb;
}

uint32_t EndAttack(const TaskRun& run) {
  // The result of End is dropped and 1 is returned, as from a step that goes on. The cycle
  // controller learns of the end by asking the pool about the task's handle.
  run.End();
  return 1;
}

// ---- column fire -------------------------------------------------------------

uint32_t AmbrelStartColumnFire(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  // Starter and worker must name the same pool, and it is also the pool in which the cycle
  // controller looks for the handle.
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k30);
  return StartWorker<ColumnFireBlock>(run, sym::AmbrelColumnFire, [&](gp<ColumnFireBlock> b) {
    ColumnFireBlock& k = *b;
    // The outer stream first spawns on the 97th worker call and then on every 17th; the second
    // stream spawns on the first call and then on every 33rd.
    k.stream = 96;
    k.stream_reload = 16;
    k.second_stream = 0;
    k.second_reload = 32;
    k.shot = 320;
    k.shot_reload = 13;
    k.shots_left = 15;
    k.wave_shots = 15;
    // The last wave is the one that takes this below 0, so 2 gives three waves.
    k.waves_left = 2;
    k.speed = -43;
    k.timer_a = 192;
    k.timer_b = 32;
    k.table_a = 0;
    k.table_b = 0;
    k.side = VolleyDraw(c, 1);
    // Published before the worker's first step, so the words no longer show the 255 that an
    // earlier run left at its end.
    SetTimers(c, sym::ColumnTimerA, sym::ColumnTimerB, 192, 32);
  });
}

// One shot or its countdown; true when the last wave is over.
bool ColumnShot(GuestContext& c, gp<ObjectRecord> object, const PhaseUnitWork& w, ColumnFireBlock& k) {
  // Zero is the firing call, so a reload of 13 means a shot on every 14th call, and the opening
  // 320 puts the first shot on the 321st.
  if (k.shot.get() != 0) {
    k.shot = k.shot.get() - 1;
    // Starts the attack code once a wave, nine calls before its first shot. Later countdowns pass
    // 8 too, but by then shots_left is below wave_shots.
    if (k.shots_left.get() == k.wave_shots.get() && k.shot.get() == 8) StartUnitAttackCode(c, w, sym::StartAttackCode1);
    return false;
  }
  k.shot = k.shot_reload.get();
  const uint32_t a = UnitAim(c, w);
  // The aim brought to the nearest of 64 directions.
  const int32_t d = static_cast<int32_t>((((a + 4) >> 3) & 63) * 8);
  // Only the shot is skipped. The count below still falls, so a wave lasts equally long whether or
  // not it fires.
  if (!PoolNoFire(c)) {
    TakeOwnedPoolShot(c, object.address(), {50, w.x.get(), SubWrap(w.y.get(), kVolleyMuzzleRise), k.speed.get(), d},
                      [](gp<BulletRequest> r) { r->layer_offset = 1; });
  }
  k.shots_left = SubWrap(k.shots_left.get(), 1);
  if (k.shots_left.get() >= 0) return false;
  // The wave is over: a pause, and a longer, faster, quicker wave.
  k.shot = 40;
  // The waves have 16, 21 and 26 shots, at one shot every 14, 12 and 10 calls. The changes, the
  // attack code and the target switch also happen after the last wave, just before the result
  // turns true.
  k.wave_shots = AddWrap(k.wave_shots.get(), 5);
  k.shots_left = k.wave_shots.get();
  k.speed = AddWrap(k.speed.get(), 4);
  k.shot_reload = SubWrap(k.shot_reload.get(), 2);
  StartUnitAttackCode(c, w, sym::StartAttackCode3);
  ToggleTargetPlayer(object);
  k.waves_left = SubWrap(k.waves_left.get(), 1);
  return k.waves_left.get() < 0;
}

void ColumnStreams(GuestContext& c, gp<ObjectRecord> object, ColumnFireBlock& k) {
  // Side 1 brings the outer streams in from the low y edge and the inner ones from the high edge;
  // any other value swaps the edges.
  const bool top = k.side.get() == 1;
  constexpr uint32_t kKind = 250;
  if (Elapsed(k.stream, k.stream_reload.get())) {
    const int32_t y = top ? kOffLow : kOffHigh;
    const int32_t word = VolleyTableWord(c, sym::ColumnStreamWordsA, k.table_a.get(), 2);
    // Each pair mirrors about x 120: 12 + 228 = 240, and the fourth words add up to a full turn,
    // 140 + 372 = 512. Both objects share one table word, so the index flips only after the
    // second.
    SpawnUnitListedObject(c, object.address(), kKind, 12 * kPx, y, {top ? 0 : 256, 32, word, top ? 140 : 116, 1, 0, 1});
    SpawnUnitListedObject(c, object.address(), kKind, 228 * kPx, y, {top ? 0 : 256, 32, word, top ? 372 : 396, 1, 0, 1});
    FlipTable(k.table_a);
  }
  if (Elapsed(k.second_stream, k.second_reload.get())) {
    const int32_t y = top ? kOffHigh : kOffLow;
    const int32_t word = VolleyTableWord(c, sym::ColumnStreamWordsB, k.table_b.get(), 2);
    SpawnUnitListedObject(c, object.address(), kKind, 42 * kPx, y, {top ? 256 : 0, 16, word, top ? 112 : 144, 0, -6, 0});
    SpawnUnitListedObject(c, object.address(), kKind, 198 * kPx, y, {top ? 256 : 0, 16, word, top ? 400 : 368, 0, -6, 0});
    FlipTable(k.table_b);
  }
}

uint32_t ColumnFireStep(GuestContext& c, gp<ObjectRecord> object, const TaskRun& run, ColumnFireBlock& k) {
  const PhaseUnitWork& w = *PhaseUnitOf(object);
  // The shot comes first, and its end returns at once: on the last call no stream spawns and the
  // 255 isn't overwritten by a running count.
  if (ColumnShot(c, object, w, k)) {
    SetTimers(c, sym::ColumnTimerA, sym::ColumnTimerB, kTimerEnded, kTimerEnded);
    return EndAttack(run);
  }
  ColumnStreams(c, object, k);
  // The results are not needed; the calls just keep the counts cycling. Timer A runs from 192 to 0
  // and then repeats 64 to 0, timer B repeats 31 to 0.
  Elapsed(k.timer_a, 64);
  Elapsed(k.timer_b, 31);
  SetTimers(c, sym::ColumnTimerA, sym::ColumnTimerB, static_cast<uint32_t>(k.timer_a.get()),
            static_cast<uint32_t>(k.timer_b.get()));
  return 1;
}

uint32_t AmbrelColumnFire(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k30);
  return RunWorker<ColumnFireBlock>(run, [&](gp<ColumnFireBlock> k) { return ColumnFireStep(c, object, run, *k); });
}

// ---- crossfire ---------------------------------------------------------------

uint32_t AmbrelStartCrossfire(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k30);
  return StartWorker<CrossfireBlock>(run, sym::AmbrelCrossfire, [&](gp<CrossfireBlock> b) {
    CrossfireBlock& x = *b;
    const int32_t bit = VolleyDraw(c, 1);
    x.stream = 32;
    x.stream_reload = 16;
    // The drawn bit mirrors the sweep: 128 falling by 4, or -128 rising by 4. CrossfireStep picks
    // its end test by side, which holds the same bit, so start, step and side must change
    // together.
    x.sweep = bit == 1 ? 128 : -128;
    x.sweep_start = x.sweep.get();
    x.sweep_step = bit == 1 ? -4 : 4;
    x.second_stream = 64;
    x.second_reload = 64;
    x.volley = 384;
    x.volley_reload = 256;
    x.word_40 = 0;
    x.word_44 = 0;
    x.sweeps_left = 3;
    x.speed_a = -38;
    x.speed_b = -45;
    x.timer_a = 192;
    x.timer_b = 192;
    x.table_a = 0;
    x.table_b = 0;
    x.side = bit;
    SetTimers(c, sym::CrossfireTimerA, sym::CrossfireTimerB, 192, 192);
    Word(c, sym::CrossfireFlagWord) = 0;
    Word(c, sym::CrossfireSweepWord) = static_cast<uint32_t>(x.sweep.get());
  });
}

void CrossfireVolley(GuestContext& c, gp<ObjectRecord> object, const PhaseUnitWork& w, CrossfireBlock& x) {
  if (x.volley.get() != 0) {
    x.volley = x.volley.get() - 1;
    // The two words are equal, so this happens before every volley, nine calls ahead. The
    // countdown must start above 8, or the volley reads a choice that was not drawn for it.
    if (x.word_40.get() == x.word_44.get() && x.volley.get() == 8) {
      x.choice = VolleyRandom(c, 1);
      StartUnitAttackCode(c, w, x.choice.get() == 0 ? sym::StartAttackCode5 : sym::StartAttackCode4);
    }
    return;
  }
  x.volley = x.volley_reload.get();
  const uint32_t a = UnitAim(c, w);
  // True for a non-zero choice, not for the first volley. That choice, announced by code 4, fires
  // a count of 12 at speed_a; choice 0, announced by code 5, fires 3 at speed_b.
  const bool first = x.choice.get() != 0;
  // The firing routine's words by field: +18 the count, +20 the spacing,
  // +16 the spin.
  c.Call(sym::FireBulletFromPoolCommon, object.address(), 18u, w.x.get(), SubWrap(w.y.get(), kVolleyMuzzleRise),
         first ? x.speed_a.get() : x.speed_b.get(), a, first ? 12u : 3u, 13u, 1u);
  // The target switches after each volley, once this volley's aim has been taken.
  ToggleTargetPlayer(object);
}

void CrossfireStreams(GuestContext& c, gp<ObjectRecord> object, CrossfireBlock& x) {
  const bool high = x.side.get() == 1;
  constexpr uint32_t kKind = 251;
  if (Elapsed(x.stream, x.stream_reload.get())) {
    const int32_t word = VolleyTableWord(c, sym::CrossfireStreamWordsA, x.table_a.get(), 2);
    // The two heights swap with the side, and the first words 384 and 128 are half a turn apart,
    // so the streams from the right and left edges run against each other.
    const int32_t y_first = high ? 250 * kPx : 46 * kPx, y_second = high ? 46 * kPx : 250 * kPx;
    SpawnUnitListedObject(c, object.address(), kKind, kOffRight, y_first, {384, 32, word, high ? 256 : 0, 0, -2, 1});
    SpawnUnitListedObject(c, object.address(), kKind, kOffLow, y_second, {128, 32, word, high ? 0 : 256, 0, -2, 1});
    FlipTable(x.table_a);
  }
  if (Elapsed(x.second_stream, x.second_reload.get())) {
    const int32_t word = VolleyTableWord(c, sym::CrossfireStreamWordsB, x.table_b.get(), 2);
    const int32_t y_first = high ? 272 * kPx : 24 * kPx, y_second = high ? 24 * kPx : 272 * kPx;
    SpawnUnitListedObject(c, object.address(), kKind, kOffLow, y_first, {128, 16, word, high ? 256 : 0, 0, -4, 0});
    SpawnUnitListedObject(c, object.address(), kKind, kOffRight, y_second, {384, 16, word, high ? 0 : 256, 0, -4, 0});
    FlipTable(x.table_b);
  }
}

uint32_t CrossfireStep(GuestContext& c, gp<ObjectRecord> object, const TaskRun& run, CrossfireBlock& x) {
  const PhaseUnitWork& w = *PhaseUnitOf(object);
  CrossfireVolley(c, object, w, x);
  CrossfireStreams(c, object, x);
  Elapsed(x.timer_a, 48);
  Elapsed(x.timer_b, 8);
  SetTimers(c, sym::CrossfireTimerA, sym::CrossfireTimerB, static_cast<uint32_t>(x.timer_a.get()),
            static_cast<uint32_t>(x.timer_b.get()));
  // Timer B doubles as the sweep's clock: it first reaches 0 on call 192 and then on every ninth.
  if (x.timer_b.get() != 0) return 1;
  // A sweep step every ninth call.
  x.sweep = AddWrap(x.sweep.get(), x.sweep_step.get());
  // From 128 in steps of -4 the bound -28 is reached on the 39th step. That value isn't published,
  // because the sweep returns to its start on the same call.
  const bool over = x.side.get() == 1 ? x.sweep.get() <= -28 : x.sweep.get() >= 28;
  if (over) {
    // Four sweeps of 39 steps end the attack on call 192 + 155 * 9 = 1587. The volleys have no
    // limit of their own: five fit in, on calls 385 to 1413.
    x.sweeps_left = SubWrap(x.sweeps_left.get(), 1);
    if (x.sweeps_left.get() < 0) {
      SetTimers(c, sym::CrossfireTimerA, sym::CrossfireTimerB, kTimerEnded, kTimerEnded);
      return EndAttack(run);
    }
    x.sweep = x.sweep_start.get();
  }
  Word(c, sym::CrossfireSweepWord) = static_cast<uint32_t>(x.sweep.get());
  return 1;
}

uint32_t AmbrelCrossfire(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k30);
  return RunWorker<CrossfireBlock>(run, [&](gp<CrossfireBlock> x) { return CrossfireStep(c, object, run, *x); });
}

// ---- ring barrage ------------------------------------------------------------

uint32_t AmbrelStartRingBarrage(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k30);
  return StartWorker<RingBarrageBlock>(run, sym::AmbrelRingBarrage, [&](gp<RingBarrageBlock> b) {
    RingBarrageBlock& r = *b;
    r.word_12 = 128;
    r.word_16 = -4;
    r.volley = 384;
    r.volley_reload = 4;
    // 59 means 60 volleys, and each later wave has five fewer: 55, 50 and 45.
    r.volleys_left = 59;
    r.wave_volleys = 59;
    // Gives four waves. BarrageVolley recognises the first wave by this same 3, so the two must
    // change together.
    r.waves_left = 3;
    r.speed = -45;
    r.timer_a = 160;
    r.timer_b = 160;
    r.word_56 = 49;
    r.word_60 = 7;
    r.ring_sign = VolleyDraw(c, 1);
    r.big_table = VolleyDraw(c, 3);
    r.small_table = VolleyDraw(c, 3);
    r.big_ring = 48;
    r.small_ring = 144;
    SetTimers(c, sym::BarrageTimerA, sym::BarrageTimerB, 160, 160);
    // Stays 1 while the barrage runs; the worker clears it at the end.
    Word(c, sym::VolleyFlagWord) = 1;
  });
}

// The wave's three turning shots: two formation requests and a single one,
// each with its spin word at 0xFFFF.
void BarrageShots(GuestContext& c, gp<ObjectRecord> object, const PhaseUnitWork& w, const RingBarrageBlock& r) {
  const int32_t y = SubWrap(w.y.get(), kVolleyMuzzleRise);
  const auto spun = [](int32_t count, int32_t spacing, bool formation) {
    // Captures by value, because the returned function outlives the parameters of the lambda that
    // makes it.
    return [=](gp<BulletRequest> q) {
      if (formation) CarryWords(count, spacing)(q);
      q->layer_offset = -1;
    };
  };
  const int32_t d = static_cast<int32_t>(r.aim.get());
  TakeOwnedPoolShot(c, object.address(), {18, w.x.get(), y, r.speed.get(), d}, spun(2, 408, true));
  TakeOwnedPoolShot(c, object.address(), {18, w.x.get(), y, r.speed.get(), d}, spun(2, 204, true));
  TakeOwnedPoolShot(c, object.address(), {19, w.x.get(), y, r.speed.get(), d}, spun(0, 0, false));
}

// One volley or its countdown; true when the last wave is over.
bool BarrageVolley(GuestContext& c, gp<ObjectRecord> object, const PhaseUnitWork& w, RingBarrageBlock& r) {
  if (r.volley.get() != 0) {
    r.volley = r.volley.get() - 1;
    // The count is tested after its step, so only the opening countdown from 384 passes 8 here.
    // The pause of 8 between waves begins at 7, and those waves are announced by code 5 below.
    if (r.volleys_left.get() == r.wave_volleys.get() && r.volley.get() == 8) {
      StartUnitAttackCode(c, w, sym::StartAttackCode6);
    }
    return false;
  }
  r.volley = r.volley_reload.get();
  const uint32_t a = UnitAim(c, w);
  const bool very_first = r.waves_left.get() == 3 && r.volleys_left.get() == r.wave_volleys.get();
  // Only the very first volley takes the aim outright. Later ones work from the kept aim, so the
  // triple shot turns after the target instead of jumping to it.
  r.aim = very_first ? a : c.Call<uint32_t>(sym::TurnAngleToward, a, r.aim.get(), 4u);
  if (!PoolNoFire(c)) BarrageShots(c, object, w, r);
  // Rises from -45 to -35 over the first ten volleys and then stays there; a new wave doesn't
  // reset it.
  r.speed = std::min(AddWrap(r.speed.get(), 1), -35);
  r.volleys_left = SubWrap(r.volleys_left.get(), 1);
  if (r.volleys_left.get() >= 0) {
    ToggleTargetPlayer(object);
    return false;
  }
  // The wave is over: a short pause, five volleys fewer, and a spread of
  // three formations.
  r.volley = 8;
  r.wave_volleys = SubWrap(r.wave_volleys.get(), 5);
  r.volleys_left = r.wave_volleys.get();
  StartUnitAttackCode(c, w, sym::StartAttackCode5);
  // The spread starts at a random multiple of 8, and its formations lie 170 apart, about a third
  // of 512. A start of 200 gives 200, 370 and 540; the sum isn't masked here.
  const int32_t b = MulWrap(VolleyRandom(c, 63), 8);
  for (int32_t k = 0; k < 3; ++k) {
    c.Call(sym::FireBulletFromPoolTemplated, object.address(), 46u, w.x.get(), SubWrap(w.y.get(), kVolleyMuzzleRise),
           -50, AddWrap(b, 170 * k), 4u, 25u, 1u, 128u, 2u);
  }
  // Tested after the spread, so the last wave fires one too. Only the attack's last volley leaves
  // the target unswitched.
  r.waves_left = SubWrap(r.waves_left.get(), 1);
  if (r.waves_left.get() < 0) return true;
  ToggleTargetPlayer(object);
  return false;
}

// A ring of `count` listed objects around the screen's centre, once its
// countdown has run out.
void BarrageRing(GuestContext& c, gp<ObjectRecord> object, be<int32_t>& countdown, be<int32_t>& table,
                 DataSymbol words, int32_t count, int32_t speed, int32_t sign, int32_t p40) {
  // Zero means the ring has been fired, so each ring comes once: the big one on the 48th call, the
  // small one on the 144th.
  if (countdown.get() == 0) return;
  countdown = countdown.get() - 1;
  if (countdown.get() > 0) return;
  // The count should divide 512: 16 gives a step of 32 and exactly 16 objects, while 12 would give
  // a step of 42 and 13 objects.
  const int32_t step = 512 / count;
  for (int32_t r = 0; r < 512; r += step) {
    const int32_t word = VolleyTableWord(c, words, table.get(), 4);
    table = (table.get() + 1) % 4;
    // The fourth word is the opposite direction: r = 32 gives (32 - 256) & 511 = 288. The sixth is
    // twice the object's index, 0 to 30 in the big ring and 0 to 14 in the small one.
    SpawnUnitListedObject(c, object.address(), 252, 120 * kPx, 160 * kPx,
                          {r, speed, word, (r - 256) & 511, sign, r / (step / 2), p40});
  }
}

uint32_t RingBarrageStep(GuestContext& c, gp<ObjectRecord> object, const TaskRun& run, RingBarrageBlock& r) {
  const PhaseUnitWork& w = *PhaseUnitOf(object);
  if (BarrageVolley(c, object, w, r)) {
    SetTimers(c, sym::BarrageTimerA, sym::BarrageTimerB, kTimerEnded, kTimerEnded);
    Word(c, sym::VolleyFlagWord) = 0;
    return EndAttack(run);
  }
  // The drawn sign only sets which ring gets 1 and which gets -1; the two are always opposite.
  const bool turned = r.ring_sign.get() != 0;
  BarrageRing(c, object, r.big_ring, r.big_table, sym::BarrageBigRingWords, 16, 232, turned ? 1 : -1, 0);
  BarrageRing(c, object, r.small_ring, r.small_table, sym::BarrageSmallRingWords, 8, 88, turned ? -1 : 1, 2);
  Elapsed(r.timer_a, 12);
  Elapsed(r.timer_b, 5);
  SetTimers(c, sym::BarrageTimerA, sym::BarrageTimerB, static_cast<uint32_t>(r.timer_a.get()),
            static_cast<uint32_t>(r.timer_b.get()));
  return 1;
}

uint32_t AmbrelRingBarrage(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k30);
  return RunWorker<RingBarrageBlock>(run, [&](gp<RingBarrageBlock> r) { return RingBarrageStep(c, object, run, *r); });
}

}  // namespace phase_unit_cycle_attacks
}  // namespace

// One name serves as both the symbol and the function in this namespace, so a routine must be
// named exactly like its symbol.
#define PHASE_UNIT_CYCLE_ATTACK(name)                                                                  \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::phase_unit_routines, kNotBuilt, \
                          &phase_unit_cycle_attacks::name)

PHASE_UNIT_CYCLE_ATTACK(AmbrelStartColumnFire);
PHASE_UNIT_CYCLE_ATTACK(AmbrelColumnFire);
PHASE_UNIT_CYCLE_ATTACK(AmbrelStartCrossfire);
PHASE_UNIT_CYCLE_ATTACK(AmbrelCrossfire);
PHASE_UNIT_CYCLE_ATTACK(AmbrelStartRingBarrage);
PHASE_UNIT_CYCLE_ATTACK(AmbrelRingBarrage);

#undef PHASE_UNIT_CYCLE_ATTACK

}  // namespace orvane::module
