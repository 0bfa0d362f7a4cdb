// Enemy type 1a-10's volley steps through their entries: each worker's
// schedule as the worker runs (counted from 1) on which it fires, a run per
// bullet, and the run on which it ends, with the player-state byte set and
// clear.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/group1a_volleys_fixture.h"

namespace orvane::module {
namespace group1a_volley_tests {
namespace {

// ---- the schedules the steps keep ----------------------------------------------------

// The twin volleys' salvos: the first on run 65, eight a cycle, each cycle's
// period 2 shorter than the last, 10 longer with the byte clear.
std::vector<int> SalvoRuns(bool full) {
  std::vector<int> out;
  int run = 65;
  for (int n = 0; n < 56; ++n) {
    out.push_back(run);
    run += 32 - 2 * (n / 8) + (full ? 0 : 10) + 1;
  }
  return out;
}

// The spoke rings: series of ten rings 3 runs apart, series 32 runs apart,
// ten series a block and 81 runs between blocks, up to `last`.
std::vector<int> RingRuns(int last) {
  std::vector<int> out;
  for (int block = 65;; block += 9 * 32 + 27 + 81) {
    for (int s = 0; s < 10; ++s) {
      for (int r = 0; r < 10; ++r) {
        const int run = block + 32 * s + 3 * r;
        if (run > last) return out;
        out.push_back(run);
      }
    }
  }
}

// The twin-point bursts of both stages: 13 shot frames 2 runs apart of which
// the 2nd, 3rd, 5th, 6th ... 12th fire; nine bursts 26 runs apart from run
// 193, then nineteen 25 runs apart from run 558.
std::vector<int> TwinPointRuns() {
  std::vector<int> out;
  auto burst = [&](int start) {
    for (int i : {1, 2, 4, 5, 7, 8, 10, 11}) out.push_back(start + 2 * i);
  };
  for (int k = 0; k < 9; ++k) burst(193 + 26 * k);
  for (int k = 0; k < 19; ++k) burst(558 + 25 * k);
  return out;
}
const std::vector<int> kStreamRuns = Join(Every(514, 6, 8), Every(1109, 6, 8));

// The fan bursts' fans: six sets of two fans; a fan has +20 + 1 shots (the
// second of a thinned set +20 - 1, at least one), +20 growing by one a set;
// shots 6 runs apart (16 thinned), 17 runs between fans (65 thinned) and
// after a set.
std::vector<int> FanRuns(bool full) {
  std::vector<int> out;
  int run = 49;
  int shots = full ? 3 : 1;
  for (int set = 0; set < 6; ++set, shots = std::min(shots + 1, 8)) {
    for (int fan = 0; fan < 2; ++fan) {
      const int n = full || fan == 0 ? shots + 1 : std::max(shots - 1, 1);
      for (int i = 0; i < n; ++i) out.push_back(run + (full ? 6 : 16) * i);
      run = out.back() + (fan == 0 && !full ? 65 : 17);
    }
  }
  return out;
}
// Its bursts: four shots 4 runs apart from run 1, a burst every 29 runs (44
// thinned), up to the first burst that ends after the last fan shot.
std::vector<int> BurstRuns(bool full) {
  std::vector<int> out;
  const int last_fan = FanRuns(full).back();
  for (int start = 1;; start += full ? 29 : 44) {
    for (int i = 0; i < 4; ++i) out.push_back(start + 4 * i);
    if (out.back() > last_fan) return out;
  }
}

// ---- the table -------------------------------------------------------------------------

struct ScheduleRow {
  const char* name;
  CodeSymbol starter;
  bool players;
  CodeSymbol routine;
  Pick pick;
  bool per_frame;  // one entry per firing frame instead of per bullet
  std::vector<int> runs;
  int ended;  // the run the task ended on, 0 when it still runs at `limit`
  int limit;
};

Pick Any() {
  return [](const Args&) { return true; };
}
// The twin volleys' salvo shots are the ones with p16 = 1.
Pick Salvo() {
  return [](const Args& a) { return (a[1] == 46 || a[1] == 51) && a[8] == 1; };
}
// The pair volleys' side shots come from the side guns' points.
Pick SideShot() {
  return [](const Args& a) { return a[1] == 19 && a[2] != GunX(kMainGun); };
}
Pick MainShot(int32_t p20) {
  return [p20](const Args& a) { return a[1] == 19 && a[7] == p20; };
}

std::vector<ScheduleRow> ScheduleRows() {
  const CodeSymbol fire = sym::FireEnemyBullet, checked = sym::FireEnemyBulletChecked;
  return {
      // Sweeping twin volleys: lines every second run from run 17, salvos
      // to the 56th, on which the task ends.
      {"TwinLines", sym::StartSweepingTwinVolleys, true, fire, Kind(35), false, Repeat(Every(17, 2, 770), 16), 1556,
       3000},
      {"TwinLinesThinned", sym::StartSweepingTwinVolleys, false, fire, Kind(35), false, Repeat(Every(17, 2, 1045), 8),
       2106, 3000},
      {"TwinSalvos", sym::StartSweepingTwinVolleys, true, fire, Salvo(), true, SalvoRuns(true), 1556, 3000},
      {"TwinSalvosThinned", sym::StartSweepingTwinVolleys, false, fire, Salvo(), true, SalvoRuns(false), 2106, 3000},

      // Random pair volleys: 15 volleys from run 33, a burst phase of 30
      // shots from run 192, 19 volleys from run 394 and 40 shots from 588.
      {"Pairs", sym::StartRandomPairVolleys, true, fire, Kind(46), false,
       Repeat(Join(Every(33, 9, 15), Every(394, 9, 19)), 2), 0, 800},
      {"PairsThinned", sym::StartRandomPairVolleys, false, fire, Kind(46), false,
       Repeat(Join(Every(33, 9, 15), Every(626, 9, 9)), 2), 0, 700},
      {"PairBursts", sym::StartRandomPairVolleys, true, checked, KindFrom(19, kMainGun), false,
       Join(Every(192, 5, 30), Every(588, 5, 40)), 0, 800},
      {"PairBurstsThinned", sym::StartRandomPairVolleys, false, checked, KindFrom(19, kMainGun), false,
       Every(192, 13, 30), 0, 700},
      {"PairSideShots", sym::StartRandomPairVolleys, true, checked, SideShot(), false,
       Repeat(Join(Every(197, 20, 8), Every(603, 20, 10)), 6), 0, 800},
      {"PairSideShotsThinned", sym::StartRandomPairVolleys, false, checked, SideShot(), false,
       Repeat(Every(205, 52, 8), 6), 0, 700},
      // The main gun joins the second burst phase with one shot, the third
      // with two.
      {"PairMainShots", sym::StartRandomPairVolleys, true, fire, MainShot(80), false, Every(588, 5, 40), 0, 800},
      {"PairMainShotsNotYet", sym::StartRandomPairVolleys, true, fire, MainShot(160), false, {}, 0, 800},
      // The part animations: E as a burst phase ends, F 33 runs before a
      // later pair phase's first volley (the third's comes on run 832).
      {"PairAnimations",
       sym::StartRandomPairVolleys,
       true,
       sym::StartTask20,
       Any(),
       false,
       {337, 361, 783, 799},
       0,
       800},
      {"PairAnimationsThinned", sym::StartRandomPairVolleys, false, sym::StartTask20, Any(), false, {569, 593}, 0, 700},

      // Spoke rings: rings of 10 spokes (5 thinned, taken from the pool in
      // place) of two bullets; two stages of twin-point bursts and streams,
      // the task ending with the second stream.
      {"Rings", sym::StartSpokeRings, true, checked, Any(), false, Repeat(RingRuns(1151), 20), 1151, 1500},
      {"RingsThinned", sym::StartSpokeRings, false, sym::AllocBullet, Any(), false, Repeat(RingRuns(1151), 10), 1151,
       1500},
      {"TwinPointBursts", sym::StartSpokeRings, true, sym::FireEnemyBulletAlt, Any(), false, TwinPointRuns(), 1151,
       1500},
      {"TwinPointBurstsThinned", sym::StartSpokeRings, false, sym::FireEnemyBulletAlt, Any(), false, TwinPointRuns(),
       1151, 1500},
      {"Streams", sym::StartSpokeRings, true, fire, Any(), false, Repeat(kStreamRuns, 2), 1151, 1500},
      {"StreamsThinned", sym::StartSpokeRings, false, fire, Any(), false, kStreamRuns, 1151, 1500},
      // C as each stream begins, D as each stage ends (also on the last run).
      {"RingAnimations",
       sym::StartSpokeRings,
       true,
       sym::StartTask20,
       Any(),
       false,
       {425, 556, 1032, 1151},
       1151,
       1500},

      // Fan bursts: turning bursts from run 1 and six sets of swept fans;
      // the task ends with the burst after the last fan.
      {"Bursts", sym::StartSweepingFanBursts, true, checked, Kind(58), false, BurstRuns(true), BurstRuns(true).back(),
       1500},
      {"BurstsThinned", sym::StartSweepingFanBursts, false, checked, Kind(58), false, BurstRuns(false),
       BurstRuns(false).back(), 2500},
      {"Fans", sym::StartSweepingFanBursts, true, fire, KindFrom(19, kRingGunC), false, FanRuns(true),
       BurstRuns(true).back(), 1500},
      {"FansThinned", sym::StartSweepingFanBursts, false, fire, KindFrom(19, kRingGunC), false, FanRuns(false),
       BurstRuns(false).back(), 2500},

      // Mirrored spirals: pairs from run 61 (A) or 33 (B), the last shot a
      // single bullet, then two closing volleys 41 and 17 (33) runs apart.
      {"SpiralsA", sym::StartMirroredSpiralsA, true, sym::FireEnemyBulletVariant6, Any(), false,
       Join(Repeat(Every(61, 2, 310), 2), {722}), 739, 1000},
      {"SpiralsAThinned", sym::StartMirroredSpiralsA, false, sym::FireEnemyBulletVariant6, Any(), false,
       Join(Repeat(Every(61, 5, 120), 2), {702}), 719, 1000},
      {"SpiralsALastShot", sym::StartMirroredSpiralsA, true, checked, Any(), false, {681}, 739, 1000},
      {"SpiralsAFan", sym::StartMirroredSpiralsA, true, sym::FireEnemyBulletVariant7, Any(), false, Repeat({739}, 10),
       739, 1000},
      {"SpiralsAFanThinned", sym::StartMirroredSpiralsA, false, sym::FireEnemyBulletVariant7, Any(), false,
       Repeat({719}, 4), 719, 1000},
      {"SpiralsAWander", sym::StartMirroredSpiralsA, true, sym::InitMainTaskRecord, Any(), false, {722}, 739, 1000},
      {"SpiralsB", sym::StartMirroredSpiralsB, true, checked, Any(), false, Join(Repeat(Every(33, 2, 313), 2), {659}),
       717, 1000},
      {"SpiralsBThinned", sym::StartMirroredSpiralsB, false, checked, Any(), false,
       Join(Repeat(Every(33, 4, 163), 2), {685}), 759, 1000},
      {"SpiralsBClosing", sym::StartMirroredSpiralsB, true, fire, Any(), false, {700, 717}, 717, 1000},
      {"SpiralsBClosingThinned", sym::StartMirroredSpiralsB, false, fire, Any(), false, {726, 759}, 759, 1000},
      {"SpiralsBWander", sym::StartMirroredSpiralsB, false, sym::InitMainTaskRecord, Any(), false, {726}, 759, 1000},
  };
}

class Group1aScheduleTest : public Group1aVolleyTest, public ::testing::WithParamInterface<ScheduleRow> {};

TEST_P(Group1aScheduleTest, FiresOnItsRunsAndEnds) {
  const ScheduleRow& row = GetParam();
  SetPlayers(row.players);
  const uint32_t handle = Launch(row.starter);
  EXPECT_EQ(RunUntilGone(handle, row.limit), row.ended);
  std::vector<int> runs = Frames(row.routine, row.pick);
  if (row.per_frame) runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
  EXPECT_EQ(runs, row.runs);
}

INSTANTIATE_TEST_SUITE_P(Runs, Group1aScheduleTest, ::testing::ValuesIn(ScheduleRows()),
                         [](const ::testing::TestParamInfo<ScheduleRow>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace group1a_volley_tests
}  // namespace orvane::module
