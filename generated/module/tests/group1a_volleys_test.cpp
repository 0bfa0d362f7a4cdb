// Enemy type 1a-10's volley steps through their entries, on the enemy's
// 30-record pool: the starters' blocks on dirty task memory by player-state
// byte, with their draws, target flips, linked part and part animations;
// starters without task memory; the seed steps of each worker; and the
// spoke rings of every library.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/group1a_volleys_fixture.h"

namespace orvane::module {
namespace group1a_volley_tests {
namespace {

// ---- starters -------------------------------------------------------------------

struct Word {
  uint32_t offset;
  int32_t value;
};
// A word the starter draws: base + scale × draw `draw` of the starter.
struct DrawnWord {
  uint32_t offset;
  size_t draw;
  int32_t base, scale;
};
struct StarterRow {
  const char* name;
  CodeSymbol starter, worker;
  bool players;
  std::vector<Word> words;
  std::vector<uint32_t> draws;  // the n of each draw of 0..n, in order
  std::vector<DrawnWord> drawn;
  bool flips, links;
  std::vector<CodeSymbol> animations;
  int32_t grey_switch;  // what the starter leaves there (it starts at 7)
};

const std::vector<Word> kTwinVolleyWords = {{0, 64},  {4, 32},   {8, 7},    {12, 7},   {16, 6},
                                            {20, 0},  {28, 232}, {32, 280}, {44, -25}, {48, 160},
                                            {52, 16}, {56, -40}, {60, 0},   {68, 0},   {72, 0}};
const std::vector<Word> kPairVolleyWords = {{0, 32},  {4, 64},  {8, 1},  {12, 0},  {16, 0},  {20, 14}, {24, 14},
                                            {36, 14}, {40, 5},  {44, 0}, {48, 32}, {52, 32}, {56, 4},  {60, 4},
                                            {64, 29}, {68, 29}, {72, 5}, {76, 5},  {80, 0}};
std::vector<Word> SpokeRingWords(int32_t stream_speed) {
  return {{0, 192},
          {8, 0},
          {12, 1},
          {16, 12},
          {20, 12},
          {24, 7},
          {28, 9},
          {32, 9},
          {36, 1},
          {48, 0},
          {52, 64},
          {64, 5},
          {76, 9},
          {80, 9},
          {84, 9},
          {88, -29},
          {100, stream_speed},
          {108, 11},
          {112, 11}};
}
std::vector<Word> FanBurstWords(int32_t pause, int32_t shots) {
  return {{0, 48},  {4, 5},    {8, pause}, {16, shots}, {20, shots}, {24, 1}, {28, 1}, {32, 5},
          {40, 19}, {44, -10}, {48, -10},  {52, 3},     {56, 48},    {72, 0}, {80, 3}};
}
std::vector<Word> SpiralWords(int32_t wait, int32_t shots, int32_t growth) {
  return {{0, wait}, {4, 1}, {8, shots}, {12, growth}, {16, 4}, {20, -25}, {32, 0}};
}
const std::vector<DrawnWord> kSpokeRingDraws = {{56, 0, 256, 1}, {60, 1, 192, 1}, {68, 2, 0, 1}, {72, 3, 0, 1}};
const std::vector<DrawnWord> kFanBurstDraws = {{60, 0, 4, -8}, {64, 0, 1, -2}, {88, 1, 4, -8}};

std::vector<StarterRow> StarterRows() {
  const CodeSymbol c = sym::StartPartModeAnimC;
  return {
      {"TwinVolleys",
       sym::StartSweepingTwinVolleys,
       sym::SweepingTwinVolleysWorker,
       true,
       kTwinVolleyWords,
       {1},
       {{64, 0, 0, 1}},
       true,
       true,
       {c},
       7},
      {"TwinVolleysThinned",
       sym::StartSweepingTwinVolleys,
       sym::SweepingTwinVolleysWorker,
       false,
       kTwinVolleyWords,
       {1},
       {{64, 0, 0, 1}},
       true,
       true,
       {c},
       7},
      {"PairVolleys",
       sym::StartRandomPairVolleys,
       sym::RandomPairVolleysWorker,
       true,
       kPairVolleyWords,
       {},
       {},
       false,
       false,
       {},
       7},
      {"SpokeRings",
       sym::StartSpokeRings,
       sym::SpokeRingsWorker,
       true,
       SpokeRingWords(0),
       {63, 63, 1, 1},
       kSpokeRingDraws,
       false,
       true,
       {},
       7},
      {"SpokeRingsThinned",
       sym::StartSpokeRings,
       sym::SpokeRingsWorker,
       false,
       SpokeRingWords(-10),
       {63, 63, 1, 1},
       kSpokeRingDraws,
       false,
       true,
       {},
       7},
      {"FanBursts",
       sym::StartSweepingFanBursts,
       sym::SweepingFanBurstsWorker,
       true,
       FanBurstWords(16, 3),
       {1, 1},
       kFanBurstDraws,
       true,
       true,
       {c},
       7},
      {"FanBurstsThinned",
       sym::StartSweepingFanBursts,
       sym::SweepingFanBurstsWorker,
       false,
       FanBurstWords(32, 1),
       {1, 1},
       kFanBurstDraws,
       true,
       true,
       {c},
       7},
      {"SpiralsA",
       sym::StartMirroredSpiralsA,
       sym::MirroredSpiralsWorkerA,
       true,
       SpiralWords(60, 310, 13),
       {},
       {},
       true,
       true,
       {},
       1},
      {"SpiralsAThinned",
       sym::StartMirroredSpiralsA,
       sym::MirroredSpiralsWorkerA,
       false,
       SpiralWords(60, 120, 13),
       {},
       {},
       true,
       true,
       {},
       1},
      {"SpiralsB",
       sym::StartMirroredSpiralsB,
       sym::MirroredSpiralsWorkerB,
       true,
       SpiralWords(32, 313, 2),
       {},
       {},
       true,
       false,
       {},
       1},
      {"SpiralsBThinned",
       sym::StartMirroredSpiralsB,
       sym::MirroredSpiralsWorkerB,
       false,
       SpiralWords(32, 163, 2),
       {},
       {},
       true,
       false,
       {},
       1},
  };
}

class Group1aStarterTest : public Group1aVolleyTest, public ::testing::WithParamInterface<StarterRow> {};

TEST_P(Group1aStarterTest, FillsItsBlockAndSwitchesToItsWorker) {
  const StarterRow& row = GetParam();
  Call<uint32_t>(sym::KillAllTasks30, manager_);
  DirtyTaskMemory();
  SetPlayers(row.players);
  Poke<uint32_t>(object_ + 8, 0);
  W()->Tail().grey_switch = 7;
  SetSeed(kStarterSeed);
  const uint32_t handle = Launch(row.starter);

  EXPECT_EQ(starter_result_, 1u);
  EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(row.worker));
  for (const Word& w : row.words) EXPECT_EQ(BlockWord(handle, w.offset), w.value) << "+" << w.offset;
  HostSeed seed{kStarterSeed};
  std::vector<int32_t> draws;
  for (uint32_t n : row.draws) draws.push_back(static_cast<int32_t>(seed.Int(n)));
  EXPECT_EQ(Seed(), seed.seed);
  for (const DrawnWord& w : row.drawn) {
    EXPECT_EQ(BlockWord(handle, w.offset), w.base + w.scale * draws[w.draw]) << "+" << w.offset;
  }
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), row.flips ? 1u : 0u);
  EXPECT_EQ(LinkedPartEnabled(), row.links);
  std::vector<uint32_t> animations;
  for (CodeSymbol s : row.animations) animations.push_back(Addr(s));
  EXPECT_EQ(Animations(), animations);
  EXPECT_EQ(W()->Tail().grey_switch.get(), static_cast<uint32_t>(row.grey_switch));
}

INSTANTIATE_TEST_SUITE_P(Blocks, Group1aStarterTest, ::testing::ValuesIn(StarterRows()),
                         [](const ::testing::TestParamInfo<StarterRow>& info) { return std::string(info.param.name); });

// A starter whose task memory is full ends its own task at once: no block,
// no draw, no flip, no linked part, no animation, no switch.
TEST_F(Group1aVolleyTest, AStarterWithoutTaskMemoryEndsItsTaskAndTouchesNothing) {
  for (const StarterRow& row : StarterRows()) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory30();
    log_.clear();
    Poke<uint32_t>(object_ + 8, 0);
    W()->Tail().grey_switch = 7;
    SetSeed(kStarterSeed);
    const uint32_t handle = Launch(row.starter);
    EXPECT_EQ(starter_result_, 0u);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Seed(), kStarterSeed);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_FALSE(LinkedPartEnabled());
    EXPECT_TRUE(Animations().empty());
    EXPECT_EQ(W()->Tail().grey_switch.get(), 7u);
  }
}

// ---- seed steps -------------------------------------------------------------------

struct SeedRow {
  const char* name;
  CodeSymbol starter;
  bool players;
  int frames;
  int draws;  // the worker's, over those frames
};

class Group1aSeedTest : public Group1aVolleyTest, public ::testing::WithParamInterface<SeedRow> {};

TEST_P(Group1aSeedTest, TheWorkerDrawsAsOftenAsItsShotsNeed) {
  const SeedRow& row = GetParam();
  SetPlayers(row.players);
  const uint32_t handle = Launch(row.starter);
  SetSeed(kStarterSeed);
  while (frame_ < row.frames && Alive(handle)) Run(handle);
  EXPECT_EQ(Seed(), SeedAfter(kStarterSeed, row.draws));
}

// The worker's draws over its first frames.
const std::vector<SeedRow> kSeedRows = {
    // The first four salvos (runs 65 ... 164): one draw each after phases 1
    // to 3, none after phase 0, whichever phase comes first.
    {"TwinVolleySalvos", sym::StartSweepingTwinVolleys, true, 164, 3},
    // The 75th volley (run 165) draws the sweep's first sense as well.
    {"TwinVolleySweepSetUp", sym::StartSweepingTwinVolleys, true, 165, 3 + 1},
    // 15 pair volleys (one draw each) and the burst phase's first two shots
    // (one each).
    {"PairVolleys", sym::StartRandomPairVolleys, true, 197, 15 + 2},
    // The first ring switch (after ten series, run 380) draws both base
    // directions anew.
    {"SpokeRings", sym::StartSpokeRings, true, 400, 2},
    {"FanBursts", sym::StartSweepingFanBursts, true, 700, 0},
    {"SpiralsA", sym::StartMirroredSpiralsA, true, 740, 0},
    {"SpiralsB", sym::StartMirroredSpiralsB, false, 760, 0},
};

INSTANTIATE_TEST_SUITE_P(Draws, Group1aSeedTest, ::testing::ValuesIn(kSeedRows),
                         [](const ::testing::TestParamInfo<SeedRow>& info) { return std::string(info.param.name); });

// ---- per library -------------------------------------------------------------------

class Group1aBuildTest : public Group1aVolleyTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Group1aBuildTest() : Group1aVolleyTest(*GetParam()) {}
};

// Every library runs the spoke rings. With the player-state byte clear the
// base library thins them out; the others' copy never reads the byte and
// fires as the base library does with it set, but takes its ring bullets
// from the pool in place: full rings of ten spokes 51 apart, the bursts'
// word +18 at 3 and the stream's faster lead bullet.
TEST_P(Group1aBuildTest, EveryLibraryRunsTheSpokeRings) {
  const bool base = std::string(GetParam()->library) == "orvane_sela_ruzarera";
  EXPECT_NE(ThisImage().RoutineOf(sym::SpokeRingsWorker), nullptr);
  for (CodeSymbol s : {sym::StartSweepingTwinVolleys, sym::SweepingTwinVolleysWorker, sym::StartRandomPairVolleys,
                       sym::RandomPairVolleysWorker, sym::StartSpokeRings, sym::StartSweepingFanBursts,
                       sym::SweepingFanBurstsWorker, sym::StartMirroredSpiralsA, sym::MirroredSpiralsWorkerA,
                       sym::StartMirroredSpiralsB, sym::MirroredSpiralsWorkerB}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
  SetPlayers(false);
  const uint32_t handle = Launch(sym::StartSpokeRings);
  EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::SpokeRingsWorker));
  while (frame_ < 514) ASSERT_EQ(Run(handle), 1u);
  const auto on = [&](CodeSymbol routine, int frame) {
    std::vector<Args> out;
    for (const Logged& l : Of(routine))
      if (l.frame == frame) out.push_back(l.args);
    return out;
  };
  EXPECT_TRUE(Frames(sym::FireEnemyBulletChecked).empty());
  const std::vector<Args> ring = on(sym::AllocBullet, 65);
  ASSERT_EQ(ring.size(), base ? 10u : 20u);
  const int32_t step = ((ring[2][4] - ring[0][4]) % 512 + 512) % 512;
  EXPECT_EQ(std::min(step, 512 - step), base ? 102 : 51);
  ASSERT_EQ(on(sym::FireEnemyBulletAlt, 195).size(), 1u);
  EXPECT_EQ(on(sym::FireEnemyBulletAlt, 195)[0][8], base ? 1 : 3);
  EXPECT_EQ(on(sym::FireEnemyBullet, 514).size(), base ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, Group1aBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace group1a_volley_tests
}  // namespace orvane::module
