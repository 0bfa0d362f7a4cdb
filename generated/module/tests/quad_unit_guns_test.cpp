// The four-part unit's body guns: their schedules with the player-state
// byte set and clear, their starters' blocks and their bullets.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/composites/quad_unit.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

// Checks four guns of the unit's body, each made of a starter that fills a task block and a worker
// that fires from it until its task ends. A test launches the starter, runs the worker frame by
// frame and reads the logged fire calls, comparing either the frames they fell on or their
// arguments. The body's position in the shared work area is the origin of the muzzles, so moving
// it between volleys shows which aims are kept and which are taken anew. The player-state byte
// picks between two sets of timings and shot terms.
constexpr int32_t kBodyX = 120 * kPx, kBodyY = 200 * kPx;

class BodyGunTest : public SubTaskTest {
 protected:
  BodyGunTest() {
    MoveBody(kBodyX, kBodyY);
    // The checked fire call is logged with seven arguments, the length of the lists the quad
    // volley test compares with.
    Record(sym::FireEnemyBulletChecked, 7);
  }
  void MoveBody(int32_t x, int32_t y) {
    Poke<int32_t>(area_ + offsetof(UnitCCoreWork, x), x);
    Poke<int32_t>(area_ + offsetof(UnitCCoreWork, y), y);
  }
  // Runs the worker until its task is gone: the frames on which it fired
  // and the frame it ended on.
  struct Schedule {
    std::vector<int> volleys;
    int end = 0;
  };
  Schedule RunSchedule(uint32_t handle) {
    Schedule s;
    std::set<int> frames;
    // The bound of 400 frames stops a worker that does not finish; the end then stays 0 and can't
    // match a last volley.
    while (frame_ < 400) {
      Run(handle);
      if (Record30(handle) == 0) {
        s.end = frame_;
        break;
      }
    }
    // The set folds the bullets of one volley into a single frame and keeps the frames in order.
    // The whole log is read, so shots from before the call count as well.
    for (const Logged& l : log_)
      if (l.routine == Addr(sym::FireEnemyBullet) || l.routine == Addr(sym::FireEnemyBulletChecked))
        frames.insert(l.frame);
    s.volleys.assign(frames.begin(), frames.end());
    return s;
  }
};

// Volley frames of bursts of `sizes` volleys, the first begun on `first`,
// volleys `interval` frames apart, the first `lead` frames after the
// burst's beginning (the first burst's after 1), each later burst begun
// `gap` frames after the previous one's last volley.
std::vector<int> Bursts(int first, std::vector<int> sizes, int interval, int lead, int gap) {
  std::vector<int> out;
  int begin = first;
  for (size_t b = 0; b < sizes.size(); ++b) {
    // Bursts(17, {1, 2, 3, 4}, 6, 6, 33) gives 18 for the first burst. The next begins at 18 + 33
    // = 51 and fires at 57 and 63, the third begins at 96 and fires from 102, the last begins at
    // 147 and fires from 153 to 171. The first size has to be at least 1, because the next
    // beginning is counted from the last volley stored.
    int v = begin + (b == 0 ? 1 : lead);
    for (int k = 0; k < sizes[b]; ++k, v += interval) out.push_back(v);
    begin = out.back() + gap;
  }
  return out;
}

// One gun under one setting of the byte. The last field is handed to the launch as the number of
// random draws: 1 for the growing pair, whose block holds a random bit, and 0 for the others.
struct ScheduleRow {
  const char* name;
  CodeSymbol starter, worker;
  bool players;
  std::vector<int> volleys;
  int draws;
};

class BodyGunScheduleTest : public BodyGunTest, public ::testing::WithParamInterface<ScheduleRow> {};

TEST_P(BodyGunScheduleTest, FiresItsBurstsAndEnds) {
  const ScheduleRow& row = GetParam();
  const uint32_t handle = LaunchStarter(row.starter, row.worker, {}, row.players, 0, row.draws);
  const Schedule s = RunSchedule(handle);
  EXPECT_EQ(s.volleys, row.volleys);
  // The task ends on the very frame of its last volley, with no idle frame after it.
  EXPECT_EQ(s.end, row.volleys.back());
}

INSTANTIATE_TEST_SUITE_P(
    Guns, BodyGunScheduleTest,
    ::testing::Values(
        ScheduleRow{"QuadClear", sym::StartBodyQuadVolley, sym::BodyQuadVolleyWorker, false,
                    Bursts(1, {14}, 13, 0, 0), 0},
        ScheduleRow{"QuadSet", sym::StartBodyQuadVolley, sym::BodyQuadVolleyWorker, true, Bursts(1, {28}, 7, 0, 0),
                    0},
        ScheduleRow{"TwinClear", sym::StartBodyTwinAimedBurst, sym::BodyTwinAimedBurstWorker, false,
                    {2, 9, 16, 23}, 0},
        ScheduleRow{"TwinSet", sym::StartBodyTwinAimedBurst, sym::BodyTwinAimedBurstWorker, true,
                    Bursts(1, {8}, 4, 0, 0), 0},
        ScheduleRow{"GrowingClear", sym::StartBodyGrowingPairBurst, sym::BodyGrowingPairBurstWorker, false, {114},
                    1},
        ScheduleRow{"GrowingSet", sym::StartBodyGrowingPairBurst, sym::BodyGrowingPairBurstWorker, true,
                    {58, 75, 157, 174, 191, 208}, 1},
        ScheduleRow{"TurningClear", sym::StartBodyTurningStream, sym::BodyTurningStreamWorker, false,
                    Bursts(17, {1, 2, 3, 4}, 6, 6, 33), 0},
        ScheduleRow{"TurningSet", sym::StartBodyTurningStream, sym::BodyTurningStreamWorker, true,
                    Bursts(17, {2, 3, 4, 5}, 6, 6, 33), 0}),
    [](const ::testing::TestParamInfo<ScheduleRow>& info) { return std::string(info.param.name); });

// The starters' blocks against the table of their words.
struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  bool players;
  std::vector<std::pair<uint32_t, int32_t>> words;  // offset, value
};
class BodyGunStarterTest : public BodyGunTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(BodyGunStarterTest, FillsItsBlock) {
  const StarterRow& row = GetParam();
  const uint32_t handle = LaunchStarter(row.starter, row.worker, {}, row.players, 1,
                                        Addr(row.starter) == Addr(sym::StartBodyGrowingPairBurst) ? 1 : 0);
  // The words tie in with the schedules above. The word at 12 is one less than the frames between
  // volleys, as it counts down through 0: 12 gives the quad gun 13 frames, 6 gives 7. The word at
  // 20 is the number of volleys in the first burst, such as 14 and 28 for that gun.
  for (const auto& [offset, value] : row.words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
}

using W = std::vector<std::pair<uint32_t, int32_t>>;
// The step wraps in 32 bits to 875687430; shifted right by 16 that is 13361, which is odd, so the
// bit is 1.
const uint32_t kBit = ((4321u * 1103515245u + 12345u) >> 16) & 1;  // the starters' seed, one step on
INSTANTIATE_TEST_SUITE_P(
    Guns, BodyGunStarterTest,
    ::testing::Values(
        StarterRow{"QuadClear", sym::StartBodyQuadVolley, sym::BodyQuadVolleyWorker, false,
                   W{{0, 0}, {4, 32}, {8, 0}, {12, 12}, {16, 0}, {20, 14}, {56, 19}, {60, 4}}},
        StarterRow{"QuadSet", sym::StartBodyQuadVolley, sym::BodyQuadVolleyWorker, true,
                   W{{4, 16}, {12, 6}, {20, 28}}},
        StarterRow{"TwinClear", sym::StartBodyTwinAimedBurst, sym::BodyTwinAimedBurstWorker, false,
                   W{{0, 0}, {4, 32}, {8, 0}, {12, 6}, {16, 0}, {20, 4}, {40, 19}, {44, 10}}},
        StarterRow{"TwinSet", sym::StartBodyTwinAimedBurst, sym::BodyTwinAimedBurstWorker, true,
                   W{{12, 3}, {20, 8}}},
        StarterRow{"GrowingClear", sym::StartBodyGrowingPairBurst, sym::BodyGrowingPairBurstWorker, false,
                   W{{0, 112}, {4, 128}, {8, 0}, {12, 32}, {16, 0}, {20, 1}, {24, 1}, {36, 25}, {40, 8},
                     {48, static_cast<int32_t>(kBit)}, {52, 4}}},
        StarterRow{"GrowingSet", sym::StartBodyGrowingPairBurst, sym::BodyGrowingPairBurstWorker, true,
                   W{{0, 56}, {4, 64}, {12, 16}, {20, 2}, {24, 2}}},
        StarterRow{"TurningClear", sym::StartBodyTurningStream, sym::BodyTurningStreamWorker, false,
                   W{{0, 16}, {4, 32}, {8, 0}, {12, 5}, {16, 0}, {20, 1}, {24, 4}, {36, 19}, {40, 12}, {56, 0}}},
        StarterRow{"TurningSet", sym::StartBodyTurningStream, sym::BodyTurningStreamWorker, true, W{{20, 2}}}),
    [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// ---- the bullets -------------------------------------------------------------

int32_t A(int32_t x, int32_t y) { return Aim(x, y); }

// The four shots share one aim, taken from the body's middle and not from the muzzles 68 to either
// side. Their offsets mirror each other, -72 and +40 on the left against -40 and +72 on the right.
// Two runs reach frame 2, the first volley.
TEST_F(BodyGunTest, QuadVolleyFiresFourFromTheSideMuzzles) {
  for (bool players : {false, true}) {
    log_.clear();
    const uint32_t handle = LaunchStarter(sym::StartBodyQuadVolley, sym::BodyQuadVolleyWorker, {}, players, 0, 0);
    Run(handle);
    Run(handle);
    const int32_t y = kBodyY - 24 * kPx, a = A(kBodyX, y), t = players ? 4 : -16;
    const int32_t o = static_cast<int32_t>(object_), l = kBodyX - 68 * kPx, r = kBodyX + 68 * kPx;
    std::vector<Args> shots;
    for (const Logged& s : Of(sym::FireEnemyBulletChecked)) shots.push_back(s.args);
    EXPECT_EQ(shots, (std::vector<Args>{{o, 19, l, y, t, a - 72, 0},
                                        {o, 19, l, y, t, a + 40, 0},
                                        {o, 19, r, y, t, a - 40, 0},
                                        {o, 19, r, y, t, a + 72, 0}}))
        << players;
  }
}

// Each muzzle keeps the aim of its burst's first volley.
TEST_F(BodyGunTest, TwinBurstLocksItsAims) {
  for (bool players : {false, true}) {
    log_.clear();
    // The pass before left the body 10 to the right, so it is put back before the aims are worked
    // out again.
    MoveBody(kBodyX, kBodyY);
    const uint32_t handle =
        LaunchStarter(sym::StartBodyTwinAimedBurst, sym::BodyTwinAimedBurstWorker, {}, players, 0, 0);
    Run(handle);
    Run(handle);  // the first volley
    // Moving the body between the volleys parts the two effects: the second volley's muzzles shift
    // by 10 with the body, while its angles must still be those of the old places.
    MoveBody(kBodyX + 10 * kPx, kBodyY);
    while (Of(sym::FireEnemyBullet).size() < 4) Run(handle);
    const int32_t y = kBodyY - 24 * kPx, l = kBodyX - 68 * kPx, r = kBodyX + 68 * kPx;
    const int32_t t = players ? 10 : -10, d = players ? 32 : 62, o = static_cast<int32_t>(object_);
    const auto shots = Of(sym::FireEnemyBullet);
    EXPECT_EQ(shots[0].args, (Args{o, 19, l, y, t, A(l, y), 3, d, 0}));
    EXPECT_EQ(shots[1].args, (Args{o, 19, r, y, t, A(r, y), 3, d, 0}));
    EXPECT_EQ(shots[2].args, (Args{o, 19, l + 10 * kPx, y, t, A(l, y), 3, d, 0}));
    EXPECT_EQ(shots[3].args, (Args{o, 19, r + 10 * kPx, y, t, A(r, y), 3, d, 0}));
  }
}

// The pair's spread grows by 2 with every burst.
TEST_F(BodyGunTest, GrowingPairAimsEachBulletAndWidens) {
  const uint32_t handle =
      LaunchStarter(sym::StartBodyGrowingPairBurst, sym::BodyGrowingPairBurstWorker, {}, true, 0, 1);
  RunSchedule(handle);
  const auto shots = Of(sym::FireEnemyBullet);
  // Six volleys of two bullets. The first burst has two volleys and so fills shots 0 to 3, which
  // makes shot 4 the first of the second burst.
  ASSERT_EQ(shots.size(), 12u);
  const int32_t y = kBodyY + 16 * kPx, l = kBodyX - 24 * kPx, r = kBodyX + 24 * kPx, o = static_cast<int32_t>(object_);
  EXPECT_EQ(shots[0].args, (Args{o, 25, l, y, 8, A(l, y), 4, 4, 0}));
  EXPECT_EQ(shots[1].args, (Args{o, 25, r, y, 8, A(r, y), 4, 4, 0}));
  EXPECT_EQ(shots[4].args[6], 6);  // the second burst
}

// The stream turns toward the aim by 4 a shot, its term rises across the
// bursts and its spread grows in the last two.
TEST_F(BodyGunTest, TurningStreamTurnsAndWidens) {
  for (bool players : {false, true}) {
    log_.clear();
    MoveBody(kBodyX, kBodyY);
    const uint32_t handle =
        LaunchStarter(sym::StartBodyTurningStream, sym::BodyTurningStreamWorker, {}, players, 0, 0);
    while (Of(sym::FireEnemyBullet).empty()) Run(handle);
    MoveBody(kBodyX + 20 * kPx, kBodyY);  // the aim moves on by 60
    RunSchedule(handle);
    const auto shots = Of(sym::FireEnemyBullet);
    const int32_t y = kBodyY - 50 * kPx, a0 = A(kBodyX, y), o = static_cast<int32_t>(object_);
    ASSERT_EQ(shots.size(), players ? 14u : 10u);
    EXPECT_EQ(shots[0].args, (Args{o, 19, kBodyX, y, players ? 12 : -8, a0, 1, players ? 40 : 70, 0}));
    // The first shot of each later burst aims afresh.
    EXPECT_EQ(shots[1].args[5], players ? (a0 + 4) & 511 : A(kBodyX + 20 * kPx, y));
    std::vector<int32_t> terms, spreads;
    for (const Logged& s : shots) {
      terms.push_back(s.args[4]);
      spreads.push_back(s.args[6]);
    }
    for (size_t k = 0; k < terms.size(); ++k) EXPECT_EQ(terms[k], (players ? 12 : -8) + static_cast<int32_t>(k));
    // The bursts are 1, 2, 3 and 4 shots long here and 2, 3, 4 and 5 in the other list. The spread
    // stays 1 through the first two and then rises before each of the last two, by 1 here and by 2
    // with the byte set.
    const std::vector<int32_t> clear = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    const std::vector<int32_t> set = {1, 1, 1, 1, 1, 3, 3, 3, 3, 5, 5, 5, 5, 5};
    EXPECT_EQ(spreads, players ? set : clear);
  }
}

// The stream's last burst raises its spread before its task ends, not in a
// block already given back.
TEST_F(BodyGunTest, TurningStreamWritesItsBlockBeforeItEnds) {
  const uint32_t handle = LaunchStarter(sym::StartBodyTurningStream, sym::BodyTurningStreamWorker, {}, false, 0, 0);
  int32_t spread_at_end = -1;
  // Wraps the kill routine to read the block while the task still owns it, then passes the call on
  // so that the task really ends. The two argument registers are saved and put back around the
  // read, because the real routine needs them as the worker left them.
  RegisterRoutine(ThisImage(), sym::KillTask30, [this, handle, &spread_at_end](PPCContext& ctx, uint8_t* b) {
    const uint64_t manager = ctx.r3, killed = ctx.r4;
    spread_at_end = BlockWord(handle, offsetof(BodyTurningStreamRecord, spread));
    ctx.r3 = manager;
    ctx.r4 = killed;
    ThisImage().RoutineOf(sym::KillTask30)(ctx, b);
  });
  RunSchedule(handle);
  // 3 is the spread of the last burst with the byte clear; -1 would mean that the kill routine was
  // not reached.
  EXPECT_EQ(spread_at_end, 3);
}

// Without task memory a starter ends its task and leaves the owner's
// target player as it was.
TEST_F(BodyGunTest, StartersWithoutTaskMemoryEndTheirTask) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  for (CodeSymbol starter : {sym::StartBodyQuadVolley, sym::StartBodyTwinAimedBurst, sym::StartBodyGrowingPairBurst,
                             sym::StartBodyTurningStream}) {
    Poke<uint32_t>(object_ + 8, 0);
    // Set anew for each starter, so an unchanged seed afterwards shows that this one drew nothing,
    // the growing pair's included.
    SetSeed(kStarterSeed);
    const uint32_t handle = Launch(starter);
    EXPECT_EQ(Record30(handle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_EQ(Seed(), kStarterSeed);
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
