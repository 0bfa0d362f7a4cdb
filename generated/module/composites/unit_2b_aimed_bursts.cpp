// Composite unit 2B's raised aimed shot and its two side bursts as the
// common build fires them: every shot is taken from the bullet pool
// directly, with the no-fire word as its only check (the player-state byte
// is never read). The raised aimed shot fires its burst and ends; the side
// bursts alternate sides from burst to burst, their stream turning away from
// the burst's first aim volley by volley, and end only at the end of a burst
// once the owner has asked them to stop.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/objects/enemy_shots.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace unit_2b_aimed_bursts {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The raised shot leaves 40 pixels above the body, the side bursts aim from
// 64 pixels above it.
constexpr int32_t kRaisedShotRise = 0x280000;
constexpr int32_t kSideAimRise = 0x400000;
// Each volley of a side burst is 3 speed units faster than the last.
constexpr int32_t kSideSpeedStep = 3;

// A moving shot (its words +18 and +20 set) from the pool.
void FireMovingShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t speed,
                    int32_t angle, int32_t word_18, int32_t word_20) {
  FireShotWithoutPlayerState(c, owner, {kind, x, y, speed, angle, true, word_18, word_20, 0});
}

// The wait, then a volley whenever the volley countdown runs out; `arm`
// sets up a burst as its wait ends, `volley` fires and gives the frame's
// result.
template <typename Arm, typename Volley>
uint32_t VolleyFrame(SubTaskCounters& k, Arm&& arm, Volley&& volley) {
  if (ScheduleWaits(k, arm)) return 1;
  if (!SubTaskStepDue(k, k.step_interval.get())) return 1;
  return volley();
}

}  // namespace unit_2b_aimed_bursts
}  // namespace

// One aimed shot from 40 pixels above the body per volley; after the
// burst's last the task ends.
uint32_t CompositeUnit2BRaisedAimTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>>) {
  using namespace unit_2b_aimed_bursts;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2BVolleyBlock>(run, [&](gp<G2BVolleyBlock> b) -> uint32_t {
    return VolleyFrame(
        b->counters, [&] { b->speed = b->start_speed.get(); },
        [&]() -> uint32_t {
          const G2BPoint body = G2BBodyPoint(owner);
          const int32_t y = SubWrap(body.y, kRaisedShotRise);
          const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, body.x, y));
          FireMovingShot(c, owner, b->kind.get(), body.x, y, b->speed.get(), aim, 11, 12);
          return EndG2BBurstStep(run, b->counters);
        });
  });
}

namespace {
namespace unit_2b_aimed_bursts {

// The two shots of a side volley: how far to the side and how far up each
// starts.
struct SideShot {
  int32_t side, rise;
};
constexpr SideShot kSideShots[2] = {{0x140000, 0x4A0000}, {0x180000, 0x600000}};

// A side burst's shape: how many angle units its stream turns per volley
// and each shot's words +18 and +20.
struct SideBurstShape {
  int32_t turn;
  int32_t word_18[2];
  int32_t word_20[2];
};

// One frame of a side burst. Even bursts fire from the left, their stream
// turning upward, odd ones from the right, turning downward.
uint32_t SideBurstFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, G2BSidePairBlock& b,
                        const SideBurstShape& shape) {
  return VolleyFrame(
      b.counters,
      [&] {
        b.sweeps.right_sweep = 0;
        b.sweeps.left_sweep = 0;
        b.speed = b.start_speed.get();
        b.series = AddWrap(b.series.get(), 1);
      },
      [&]() -> uint32_t {
        const G2BPoint body = G2BBodyPoint(owner);
        const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, body.x, SubWrap(body.y, kSideAimRise)));
        if (FirstOfSeries(b.counters)) b.aim = aim;
        const bool right = (b.series.get() & 1) != 0;
        be<int32_t>& sweep = right ? b.sweeps.right_sweep : b.sweeps.left_sweep;
        const int32_t angle = AddWrap(b.aim.get(), MulWrap(shape.turn, sweep.get()));
        for (int shot = 0; shot < 2; ++shot) {
          const SideShot& s = kSideShots[shot];
          const int32_t x = right ? AddWrap(body.x, s.side) : SubWrap(body.x, s.side);
          FireMovingShot(c, owner, b.kind.get(), x, SubWrap(body.y, s.rise), b.speed.get(), angle, shape.word_18[shot],
                         shape.word_20[shot]);
        }
        sweep = right ? SubWrap(sweep.get(), 1) : AddWrap(sweep.get(), 1);
        b.speed = AddWrap(b.speed.get(), kSideSpeedStep);
        return CountStep(b.counters) ? 1 : EndG2BIfStopped(run);
      });
}

}  // namespace unit_2b_aimed_bursts
}  // namespace

// The first block's side burst: its stream turns a unit a volley; the
// third character's libraries space the shots' words +20 wider.
uint32_t CompositeUnit2BSideBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>>) {
  using namespace unit_2b_aimed_bursts;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const Unit2BSideBurstWords& words = Build().unit_2b_side_burst_words;
  const SideBurstShape shape{1, {7, 8}, {words.first_word_20, words.second_word_20}};
  return RunWorker<G2BSidePairBlock>(run,
                                     [&](gp<G2BSidePairBlock> b) { return SideBurstFrame(c, owner, run, *b, shape); });
}

// The second block's side burst: two units a volley, thinner shots.
uint32_t CompositeUnit2BSideBurstTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  using namespace unit_2b_aimed_bursts;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  constexpr SideBurstShape kShape{2, {3, 2}, {96, 112}};
  return RunWorker<G2BSidePairBlock>(run,
                                     [&](gp<G2BSidePairBlock> b) { return SideBurstFrame(c, owner, run, *b, kShape); });
}

}  // namespace orvane::module
