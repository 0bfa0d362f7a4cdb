// Attack task family 3A frame by frame through the entries, on the owner's
// 30-record pool with the sub-task doubles (aim, fans, checked bullets,
// listed objects, the bullet pool and its template copies): the starters'
// blocks with the player-state byte set and clear, the burst timing of
// every member, the twin fans' latched aims, the staged fans' turning aim
// and stages, the launchers' sides and spread, the sway streams' requests,
// thinning, firing rule and stop word, and tasks without task memory.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/g2b_sub_task_fixture.h"

namespace orvane::module {
namespace attack3a_tests {
namespace {

using g2b_sub_task_tests::kBit;
using g2b_sub_task_tests::StarterCase;
using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::Logged;

// The unit's position in its work area (+4, +8), low enough that every
// start point lies below the firing line.
constexpr int32_t kUnitX = 100 * kPx, kUnitY = 300 * kPx;
constexpr int32_t kGunY = kUnitY - 24 * kPx, kMuzzleY = kUnitY - 64 * kPx;
constexpr int32_t kLeftGunX = kUnitX - 68 * kPx, kRightGunX = kUnitX + 68 * kPx;

bool Among(const std::vector<int>& frames, int frame) {
  return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

class Attack3ATest : public g2b_sub_task_tests::G2BSubTaskTest {
 protected:
  explicit Attack3ATest(const BuildDescriptor& build = kSelaRuzareraBuild) : G2BSubTaskTest(build) {
    MoveUnit(kUnitX, kUnitY);
  }
  void MoveUnit(int32_t x, int32_t y) {
    Poke<int32_t>(area_ + 4, x);
    Poke<int32_t>(area_ + 8, y);
  }
  // Runs the worker, checking every frame returns 1, until its task ends;
  // the worker frame it ended on, or 0 within `limit`.
  int RunUntilEnded(uint32_t handle, int limit) {
    while (frame_ < limit) {
      EXPECT_EQ(Run(handle), 1u) << frame_;
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }
};

// ---- [starters] -----------------------------------------------------------------------

TEST_F(Attack3ATest, StartersFillTheirBlocksFlipTheTargetPlayerAndSwitchToTheirWorkers) {
  const std::vector<StarterCase> cases = {
      {"twin fan, byte set",
       sym::AttackTask3ATwinFanStarter,
       sym::AttackTask3ATwinFanWorker,
       {},
       true,
       0,
       {{0, 0}, {4, 32}, {8, 0}, {12, 4}, {16, 0}, {20, 12}, {24, 4}, {40, 19}, {44, 12}, {56, 0}}},
      {"twin fan, byte clear",
       sym::AttackTask3ATwinFanStarter,
       sym::AttackTask3ATwinFanWorker,
       {},
       false,
       0,
       {{44, 0}}},
      {"twin spread, byte set",
       sym::AttackTask3ATwinSpreadStarter,
       sym::AttackTask3ATwinSpreadWorker,
       {},
       true,
       0,
       {{0, 0}, {4, 32}, {8, 0}, {12, 4}, {16, 0}, {20, 8}, {24, 4}, {40, 19}, {44, 12}, {56, 0}}},
      {"twin spread, byte clear",
       sym::AttackTask3ATwinSpreadStarter,
       sym::AttackTask3ATwinSpreadWorker,
       {},
       false,
       0,
       {{44, 12}}},
      {"staged fan, byte set",
       sym::AttackTask3AStagedFanStarter,
       sym::AttackTask3AStagedFanWorker,
       {},
       true,
       0,
       {{0, 40}, {4, 32}, {8, 0}, {12, 6}, {16, 0}, {20, 2}, {24, 3}, {36, 19}, {40, 16}, {44, 8}, {56, 0}}},
      {"staged fan, byte clear",
       sym::AttackTask3AStagedFanStarter,
       sym::AttackTask3AStagedFanWorker,
       {},
       false,
       0,
       {{0, 40}, {40, -2}, {44, -10}, {56, 0}}},
      {"staged spread, byte set",
       sym::AttackTask3AStagedSpreadStarter,
       sym::AttackTask3AStagedSpreadWorker,
       {},
       true,
       0,
       {{0, 40}, {4, 32}, {8, 0}, {12, 6}, {16, 0}, {20, 2}, {24, 3}, {36, 19}, {40, 12}, {44, 4}, {56, 0}}},
      {"staged spread, byte clear",
       sym::AttackTask3AStagedSpreadStarter,
       sym::AttackTask3AStagedSpreadWorker,
       {},
       false,
       0,
       {{40, 12}, {44, 4}}},
      {"launcher",
       sym::AttackTask3ALauncherStarter,
       sym::AttackTask3ALauncherWorker,
       {},
       true,
       1,
       {{0, 56}, {4, 8}, {8, 0}, {12, 4}, {16, 0}, {20, 2}, {24, 16}, {36, 19}, {40, 8}, {48, kBit}, {52, 0}}},
      {"launcher fan",
       sym::AttackTask3ALauncherFanStarter,
       sym::AttackTask3ALauncherFanWorker,
       {},
       false,
       1,
       {{0, 56}, {4, 24}, {8, 0}, {12, 4}, {16, 0}, {20, 2}, {24, 11}, {48, kBit}, {52, 0}}},
      {"sway",
       sym::AttackTask3ASwayStarter,
       sym::AttackTask3ASwayWorker,
       {},
       true,
       0,
       {{0, 0},
        {4, 16},
        {8, 0},
        {12, 3},
        {16, 0},
        {20, 8},
        {24, 4},
        {32, 0},
        {36, 9},
        {40, 64},
        {44, 4},
        {48, 80},
        {52, 4},
        {56, 25},
        {60, -5},
        {72, 0}}},
  };
  for (const StarterCase& k : cases) CheckStarter(k);
}

// The starters whose common-build copies install that build's spinning
// fans and aimed bursts (composite unit C's volley starter among them),
// with the byte clear over dirty task memory: the base library's store the
// clear byte's words (unit C's leaves the words its step never reads as
// they were) and install their own workers; the common libraries' store
// the set byte's words, the fans' second countdown seeded, and install
// their own tasks. Every one flips the owner's target player.
class Attack3ABuildTest : public Attack3ATest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Attack3ABuildTest() : Attack3ATest(*GetParam()) {}
};

TEST_P(Attack3ABuildTest, CommonCopiesOfTheStartersInstallTheLibrarysTasks) {
  const int32_t dirty = static_cast<int32_t>(kTaskMemoryGarbage);
  const bool base = GetParam() == &kSelaRuzareraBuild;
  using Words = std::vector<std::pair<uint32_t, int32_t>>;
  const Words spin_fan = {{0, 0},   {4, 16}, {8, 0},   {12, 3}, {16, 0},  {20, 8},  {24, 4}, {32, 0},
                          {36, 9},  {40, 64}, {44, 4}, {48, 80}, {52, 4}, {56, 25}, {60, -5}, {72, 0}};
  struct Row {
    const char* name;
    CodeSymbol starter, base_worker, common_worker;
    Words base_words, common_words;
  };
  const Row rows[] = {
      {"unit C volley",
       sym::Composite3CVolleyStarter,
       sym::Composite3CVolleyStep,
       sym::SpinFanTaskWide,
       {{0, 0},   {4, 16}, {8, 0},       {12, 3},     {16, 0},     {20, 8},  {24, dirty}, {32, 0},
        {36, 9},  {40, 64}, {44, 4},     {48, dirty}, {52, dirty}, {56, 25}, {60, dirty}, {72, dirty}},
       spin_fan},
      {"sway", sym::AttackTask3ASwayStarter, sym::AttackTask3ASwayWorker, sym::SpinFanTaskNarrow, spin_fan,
       spin_fan},
      {"twin fan",
       sym::AttackTask3ATwinFanStarter,
       sym::AttackTask3ATwinFanWorker,
       sym::TwinAimedBurstTask,
       {{0, 0}, {4, 32}, {8, 0}, {12, 4}, {16, 0}, {20, 12}, {24, 4}, {40, 19}, {44, 0}, {56, 0}},
       {{0, 0}, {4, 32}, {8, 0}, {12, 4}, {16, 0}, {20, 12}, {24, 4}, {40, 19}, {44, 12}, {56, 0}}},
      {"staged fan",
       sym::AttackTask3AStagedFanStarter,
       sym::AttackTask3AStagedFanWorker,
       sym::SweepingBurstTask,
       {{0, 40}, {4, 32}, {8, 0}, {12, 6}, {16, 0}, {20, 2}, {24, 3}, {36, 19}, {40, -2}, {44, -10}, {56, 0}},
       {{0, 40}, {4, 32}, {8, 0}, {12, 6}, {16, 0}, {20, 2}, {24, 3}, {36, 19}, {40, 16}, {44, 8}, {56, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint32_t handle = LaunchStarter(row.starter, base ? row.base_worker : row.common_worker, {}, false, 1, 0);
    for (const auto& [offset, value] : base ? row.base_words : row.common_words) {
      EXPECT_EQ(BlockWord(handle, offset), value) << "+" << offset;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, Attack3ABuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(Attack3ATest, EachStartAimsAtTheOtherPlayerThanTheOneBefore) {
  Poke<uint32_t>(object_ + 8, 1);
  std::vector<int32_t> targets;
  for (CodeSymbol starter :
       {sym::AttackTask3ATwinFanStarter, sym::AttackTask3ASwayStarter, sym::AttackTask3ALauncherStarter}) {
    Launch(starter);
    targets.push_back(Selector());
  }
  EXPECT_EQ(targets, (std::vector<int32_t>{0, 1, 0}));
}

TEST_F(Attack3ATest, WithoutTaskMemoryStartersAndWorkersEndTheirTasksAndTouchNothing) {
  for (CodeSymbol routine :
       {sym::AttackTask3ATwinFanStarter, sym::AttackTask3ATwinFanWorker, sym::AttackTask3ATwinSpreadStarter,
        sym::AttackTask3ATwinSpreadWorker, sym::AttackTask3AStagedFanStarter, sym::AttackTask3AStagedFanWorker,
        sym::AttackTask3AStagedSpreadStarter, sym::AttackTask3AStagedSpreadWorker, sym::AttackTask3ALauncherStarter,
        sym::AttackTask3ALauncherWorker, sym::AttackTask3ALauncherFanStarter, sym::AttackTask3ALauncherFanWorker,
        sym::AttackTask3ASwayStarter, sym::AttackTask3ASwayWorker}) {
    CheckEndsWithoutTaskMemory(routine);
  }
}

// ---- [burst timing] -------------------------------------------------------------------

// Every member's volleys (the frames of its first call of each volley) and
// the frame its task ends on; the sway stream is asked to stop after its
// sixth volley and ends at the next.
TEST_F(Attack3ATest, EveryMemberFiresItsBurstsOnTheFamilysTimingAndEndsAfterTheLast) {
  // n volleys from `first`, `gap` frames apart.
  auto series = [](int first, int n, int gap) {
    std::vector<int> out;
    for (int k = 0; k < n; ++k) out.push_back(first + gap * k);
    return out;
  };
  // `bursts` bursts of two volleys 5 frames apart, `period` frames apart.
  auto pairs = [](int bursts, int period) {
    std::vector<int> out;
    for (int k = 0; k < bursts; ++k) {
      out.push_back(58 + period * k);
      out.push_back(63 + period * k);
    }
    return out;
  };
  struct Case {
    const char* name;
    CodeSymbol starter, marker;
    std::vector<int> volleys;
    int ends;
  };
  const std::vector<Case> cases = {
      {"twin fan", sym::AttackTask3ATwinFanStarter, sym::FireEnemyBullet, series(2, 12, 5), 57},
      {"twin spread", sym::AttackTask3ATwinSpreadStarter, sym::FireEnemyBullet, series(2, 8, 5), 37},
      // A first pause of 41 frames, then bursts of 2, 3 and 4 volleys 7
      // frames apart, each later one 7 frames after a pause of 33.
      {"staged fan",
       sym::AttackTask3AStagedFanStarter,
       sym::FireEnemyBullet,
       {42, 49, 89, 96, 103, 143, 150, 157, 164},
       164},
      {"staged spread",
       sym::AttackTask3AStagedSpreadStarter,
       sym::AimAtTargetPlayer,
       {42, 49, 89, 96, 103, 143, 150, 157, 164},
       164},
      // 19 and 35 frames from burst to burst: two volleys, the pause of 9 or
      // 25 frames and the volley countdown.
      {"launcher", sym::AttackTask3ALauncherStarter, sym::StartListedObject, pairs(16, 19), 63 + 19 * 15},
      {"launcher fan", sym::AttackTask3ALauncherFanStarter, sym::StartListedObject, pairs(11, 35), 63 + 35 * 10},
      {"sway", sym::AttackTask3ASwayStarter, sym::AllocBullet, series(2, 7, 4), 26},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    const uint32_t handle = Launch(k.starter);
    // The stop request reaches every member; only the sway stream heeds it.
    RunFor(handle, 23);
    Stop(handle);
    EXPECT_EQ(RunUntilEnded(handle, 500), k.ends);
    EXPECT_EQ(FramesOf(k.marker), k.volleys);
  }
}

// ---- [twin fans and twin spreads] -----------------------------------------------------

TEST_F(Attack3ATest, TwinFansFireAlongTheAimsOfTheirFirstVolleyFromBothGuns) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    bool players;
    int32_t speed, ways, spacing;
    int volleys;
  };
  const std::vector<Case> cases = {
      {"twin fan, byte set", sym::AttackTask3ATwinFanStarter, true, 12, 11, 14, 12},
      {"twin fan, byte clear", sym::AttackTask3ATwinFanStarter, false, 0, 7, 28, 12},
      {"twin spread, byte set", sym::AttackTask3ATwinSpreadStarter, true, 12, 5, 44, 8},
      {"twin spread, byte clear", sym::AttackTask3ATwinSpreadStarter, false, 12, 5, 44, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    MoveUnit(kUnitX, kUnitY);
    SetPlayers(k.players);
    const uint32_t handle = Launch(k.starter);
    // The unit moves one pixel right every frame: the guns follow it, the
    // angles stay.
    std::vector<Args> expected, aims;
    for (int f = 1; Alive(handle); ++f) {
      const int32_t dx = (f - 1) * kPx;
      MoveUnit(kUnitX + dx, kUnitY);
      Run(handle);
      if (f < 2 || f > 2 + 5 * (k.volleys - 1) || (f - 2) % 5 != 0) continue;
      for (int32_t gun : {kLeftGunX, kRightGunX}) {
        expected.push_back({Owner(), 19, gun + dx, kGunY, k.speed, Aim(gun + kPx, kGunY), k.ways, k.spacing, 0});
        aims.push_back({Owner(), gun + dx, kGunY});
      }
    }
    EXPECT_EQ(ArgsOf(sym::FireEnemyBullet), expected);
    EXPECT_EQ(ArgsOf(sym::AimAtTargetPlayer), aims);
    EXPECT_FALSE(Alive(handle));
  }
}

// ---- [staged fans and staged spreads] -------------------------------------------------

// A staged volley's calls: a fan (or one checked bullet, with ways 0) at
// speed A or B.
struct StagedShot {
  bool speed_b;
  int32_t ways, spacing;
};
using StagedVolley = std::vector<StagedShot>;

TEST_F(Attack3ATest, StagedFansTurnTowardTheAimAndGrowStageByStage) {
  const std::vector<int> kVolleyFrames = {42, 49, 89, 96, 103, 143, 150, 157, 164};
  const std::vector<int> kFirstOfBurst = {42, 89, 143};
  struct Case {
    const char* name;
    CodeSymbol starter;
    bool players;
    int32_t speed_a, speed_b;  // speed A of the first burst
    std::vector<StagedVolley> stages;
  };
  const std::vector<Case> cases = {
      {"staged fan, byte set",
       sym::AttackTask3AStagedFanStarter,
       true,
       16,
       8,
       {{{false, 9, 16}}, {{false, 6, 28}, {true, 11, 32}}, {{false, 9, 18}, {true, 11, 32}}}},
      {"staged fan, byte clear",
       sym::AttackTask3AStagedFanStarter,
       false,
       -2,
       -10,
       {{{false, 5, 28}}, {{false, 4, 80}, {true, 7, 64}}, {{false, 5, 36}, {true, 7, 56}}}},
      {"staged spread",
       sym::AttackTask3AStagedSpreadStarter,
       true,
       12,
       4,
       {{{false, 1, 34}}, {{false, 0, 0}, {true, 2, 68}}, {{false, 2, 68}, {true, 3, 68}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(k.players);
    const uint32_t handle = Launch(k.starter);
    // The unit moves 2 pixels right every frame, so the aim moves 6 units a
    // frame and 42 between volleys: the fan follows by 4 a volley and snaps
    // back onto the aim at each burst's first volley.
    std::vector<Args> fans, checked;
    int burst = -1;
    int32_t angle = 0;
    for (int f = 1; Alive(handle); ++f) {
      const int32_t x = kUnitX + 2 * f * kPx;
      MoveUnit(x, kUnitY);
      Run(handle);
      if (!Among(kVolleyFrames, f)) continue;
      const int32_t aim = Aim(x, kMuzzleY);
      if (Among(kFirstOfBurst, f)) {
        ++burst;
        angle = aim;
      }
      angle = static_cast<int32_t>(TurnAngle(static_cast<uint32_t>(aim), static_cast<uint32_t>(angle), 4));
      for (const StagedShot& s : k.stages[burst]) {
        const int32_t speed = s.speed_b ? k.speed_b : k.speed_a + 3 * burst;
        if (s.ways == 0) {
          checked.push_back({Owner(), 19, x, kMuzzleY, speed, angle, 0});
        } else {
          fans.push_back({Owner(), 19, x, kMuzzleY, speed, angle, s.ways, s.spacing, 0});
        }
      }
    }
    EXPECT_EQ(ArgsOf(sym::FireEnemyBullet), fans);
    EXPECT_EQ(ArgsOf(sym::FireEnemyBulletChecked), checked);
    EXPECT_FALSE(Alive(handle));
  }
}

// ---- [launchers] ----------------------------------------------------------------------

TEST_F(Attack3ATest, LaunchersAlternateSidesFromADrawnFirstSideWithinSixteenUnitsOfTheAim) {
  struct Case {
    const char* name;
    CodeSymbol starter;
    uint32_t seed;  // 2 draws side 0 first, 3 side 1
    bool fan;
    std::vector<int> volleys;  // of the first two bursts
  };
  const std::vector<Case> cases = {
      {"launcher, left first", sym::AttackTask3ALauncherStarter, 2, false, {58, 63, 77, 82}},
      {"launcher, right first", sym::AttackTask3ALauncherStarter, 3, false, {58, 63, 77, 82}},
      {"launcher fan, left first", sym::AttackTask3ALauncherFanStarter, 2, true, {58, 63, 93, 98}},
      {"launcher fan, right first", sym::AttackTask3ALauncherFanStarter, 3, true, {58, 63, 93, 98}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetSeed(k.seed);
    const uint32_t handle = Launch(k.starter);
    HostSeed s{k.seed};
    const uint32_t first_side = s.Next() % 2;
    std::vector<Args> objects, fans;
    for (int f = 1; f <= k.volleys.back(); ++f) {
      DirtyStack();
      Run(handle);
      if (!Among(k.volleys, f)) continue;
      const bool right = ((first_side + objects.size()) & 1) != 0;
      const int32_t x = kUnitX + (right ? 24 : -24) * kPx, y = kUnitY + 16 * kPx;
      const int32_t aim = Aim(x, y);
      Args spawned = {129, x, y, 0, 0, 0, 0, Owner(), aim - 16 + static_cast<int32_t>(s.Int(32)), 0, 0, 0, 0, 0, 0};
      spawned[3] = Of(sym::StartListedObject).empty() ? 0 : Of(sym::StartListedObject).back().args[3];
      objects.push_back(spawned);
      if (k.fan) fans.push_back({Owner(), 46, x, y, -9, aim, 5, 24, 0});
    }
    EXPECT_EQ(ArgsOf(sym::StartListedObject), objects);
    EXPECT_EQ(ArgsOf(sym::FireEnemyBullet), fans);
    EXPECT_EQ(Seed(), s.seed);
  }
}

// ---- [sway streams] -------------------------------------------------------------------

class Attack3ASwayTest : public Attack3ATest {
 protected:
  Attack3ASwayTest() {
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, 0, a);
    SetWord(sym::BulletSpeedWord, 20);
  }
  // The requests of one gun's fan around `base`, with the byte set or clear:
  // (angle, template step reload).
  static std::vector<std::pair<int32_t, int32_t>> Fan(int32_t base, bool players) {
    std::vector<std::pair<int32_t, int32_t>> out = {{base + 256, 2}, {base + 184, 3}};
    if (players) out.push_back({base + 136, 2});
    out.push_back({base + 328, 3});
    out.push_back({base + 376, 2});
    return out;
  }
  // The requests of one volley from both guns, as (AllocBullet arguments,
  // copied template words).
  std::vector<Args> Volley(int32_t s, bool players, int32_t y = kGunY) const {
    std::vector<Args> out;
    for (const auto& [x, base] : {std::pair{kLeftGunX, s - 8}, std::pair{kRightGunX, 8 - s}}) {
      for (const auto& [angle, reload] : Fan(base, players)) {
        out.push_back({25, x, y, -4, angle & 0xFFFF});
        Args words(18, 0);
        words[0] = Owner();
        words[1] = 1;  // the timed speed step on
        words[2] = 1;
        words[4] = reload;
        words[5] = -1;
        out.push_back(words);
      }
    }
    return out;
  }
  // Every AllocBullet and CopyBulletTemplate call on `frame`, in order, the
  // copies as their template's words.
  std::vector<Args> RequestsOn(int frame) const {
    std::vector<Args> out;
    for (const Logged& l : log_) {
      if (l.frame != frame) continue;
      if (l.routine == ThisImage().Address(sym::AllocBullet)) out.push_back(l.args);
      if (l.routine == ThisImage().Address(sym::CopyBulletTemplate)) {
        out.push_back(Args(l.args.begin() + 2, l.args.end()));
      }
    }
    return out;
  }
};

TEST_F(Attack3ASwayTest, VolleysMakeMirroredFansOfRequestsWithTheirTemplates) {
  // Sine entries at the first volley's phase (9) and what the shift makes of
  // them: only 0 or -1 across the table's range, 1 at a full 1.0, and the
  // product wrapping past 32 bits.
  struct Case {
    const char* name;
    int32_t sine, sway;
    bool players;
  };
  const std::vector<Case> cases = {
      {"zero", 0, 0, true},
      {"positive", 0xFFFF, 0, true},
      {"a full 1.0", 0x10000, 1, true},
      {"negative", -1, -1, true},
      {"a full -1.0", -0x10000, -1, true},
      {"wrapping product", 0x02000000, -512, true},
      {"byte clear", -0x8000, -1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(k.players);
    SetWord(sym::StageFrameCounter, 9);
    SetWord(sym::SineTable512, static_cast<uint32_t>(k.sine), 9);
    const uint32_t handle = Launch(sym::AttackTask3ASwayStarter);
    DirtyStack();
    Run(handle);
    DirtyStack();
    Run(handle);
    EXPECT_EQ(RequestsOn(2), Volley(k.sway, k.players));
    EXPECT_EQ(BlockWord(handle, 32), 9);
    SetWord(sym::SineTable512, 0, 9);
  }
}

TEST_F(Attack3ASwayTest, ThePhaseStepGrowsOnThe64thFrameAndThenEveryFourth) {
  const uint32_t handle = Launch(sym::AttackTask3ASwayStarter);
  std::vector<std::pair<int, int32_t>> steps;
  for (int f = 1; f <= 72; ++f) {
    Run(handle);
    if (f == 63 || f == 64 || f == 67 || f == 68 || f == 72) steps.push_back({f, BlockWord(handle, 36)});
  }
  EXPECT_EQ(steps, (std::vector<std::pair<int, int32_t>>{{63, 9}, {64, 10}, {67, 10}, {68, 11}, {72, 12}}));
  // The phase took the step of each volley's frame: 16 volleys of 9 (frames
  // 2 to 62), then 10 (66) and 11 (70).
  EXPECT_EQ(BlockWord(handle, 32), 16 * 9 + 10 + 11);
}

TEST_F(Attack3ASwayTest, FireRulesThinAndBlockTheRequests) {
  struct Case {
    const char* name;
    bool players;
    uint32_t frame_counter, no_fire;
    int32_t unit_y;
    bool pool_full;
    bool made;  // requests made (and templates copied)
  };
  constexpr int32_t kHigh = 0xA00000 + 24 * kPx - 1;  // the guns just above the firing line
  const std::vector<Case> cases = {
      {"byte clear, counter a multiple of 3", false, 300, 0, kUnitY, false, true},
      {"byte clear, counter 301", false, 301, 0, kUnitY, false, false},
      {"byte clear, counter 302", false, 302, 0, kUnitY, false, false},
      {"byte set, counter 301", true, 301, 0, kUnitY, false, true},
      {"no-fire word set", true, 300, 1, kUnitY, false, false},
      {"byte clear, guns above the line", false, 300, 0, kHigh, false, false},
      {"byte set, guns above the line", true, 300, 0, kHigh, false, true},
      {"pool full", true, 300, 0, kUnitY, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(k.players);
    SetWord(sym::StageFrameCounter, k.frame_counter);
    SetWord(sym::NoFireTimer, k.no_fire);
    MoveUnit(kUnitX, k.unit_y);
    pool_full_ = k.pool_full;
    const uint32_t handle = Launch(sym::AttackTask3ASwayStarter);
    Run(handle);
    Run(handle);
    const std::vector<Args> requests = RequestsOn(2);
    if (k.made) {
      EXPECT_EQ(requests, Volley(0, k.players, k.unit_y - 24 * kPx));
    } else if (k.pool_full) {
      // Every request is tried; none is made, so nothing is copied.
      EXPECT_EQ(requests.size(), 10u);
      EXPECT_TRUE(Of(sym::CopyBulletTemplate).empty());
    } else {
      EXPECT_TRUE(requests.empty());
    }
    // The phase moves on whether or not requests are made.
    EXPECT_EQ(BlockWord(handle, 32), 9);
    pool_full_ = false;
  }
  SetWord(sym::NoFireTimer, 0);
}

TEST_F(Attack3ASwayTest, AStopRequestEndsTheTaskAtTheNextVolleyAfterItsRequests) {
  const uint32_t handle = Launch(sym::AttackTask3ASwayStarter);
  for (int f = 1; f <= 3; ++f) Run(handle);
  Stop(handle);
  EXPECT_EQ(RunUntilEnded(handle, 10), 6);
  EXPECT_EQ(FramesOf(sym::AllocBullet), (std::vector<int>{2, 6}));
  EXPECT_EQ(RequestsOn(6), Volley(0, true));
}

}  // namespace
}  // namespace attack3a_tests
}  // namespace orvane::module
