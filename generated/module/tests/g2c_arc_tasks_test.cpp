// G2C's arc streams and volleys, triple fan spawn, narrowing pairs and aimed
// fan bursts, frame by frame on the owner's 30-record pool: the calls each
// worker makes as (frame, routine, arguments), the schedules, the draws, the
// tasks without task memory, and the arc stream starter in every library.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/g2c_sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

// The arc's pivot: 72 pixels out on the direction's side, 16 up.
constexpr int32_t kRightPivotX = kOriginX + P(72), kLeftPivotX = kOriginX - P(72);
constexpr int32_t kPivotY = kOriginY - P(16);
// The pairs and fans fire from 12 pixels above the origin.
constexpr int32_t kPairX = kOriginX, kPairY = kOriginY - P(12);

// A FireEnemyBullet row: kind, x, y, speed, heading, ways, spacing, extra.
Args Shot(int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t heading, int32_t ways, int32_t spacing,
          int32_t extra) {
  return {kind, x, y, speed, heading, ways, spacing, extra};
}
Args WithoutOwner(const Args& a) { return Args(a.begin() + 1, a.end()); }

class G2CArcTaskTest : public G2CSubTaskTest {
 protected:
  // The shots of routine `fire` on `frame`, without the owner.
  std::vector<Args> ShotsOn(int frame, CodeSymbol fire = sym::FireEnemyBullet) const {
    std::vector<Args> out;
    for (const Logged& l : Of(fire)) {
      if (l.frame == frame) out.push_back(WithoutOwner(l.args));
    }
    return out;
  }
  // A seed whose next draw of 0..n gives `value`.
  static uint32_t SeedDrawing(uint32_t n, uint32_t value) {
    for (uint32_t s = 1;; ++s) {
      HostSeed h{s};
      if (h.Int(n) == value) return s;
    }
  }
};

// ---- [arc stream] ---------------------------------------------------------------

// The first volley, on the worker's sixth frame: the widest arc on the
// direction's side, its headings swung by w = 80.
TEST_F(G2CArcTaskTest, ArcStreamFiresItsFirstVolleyOnTheSixthFrameOnItsSide) {
  struct Case {
    uint32_t side_word;
    std::vector<Args> shots;
  };
  const Case cases[] = {
      {1,
       {Shot(18, kRightPivotX + P(12), kPivotY + P(1), -28, 216, 1, 24, 0),
        Shot(18, kRightPivotX + P(36), kPivotY + P(3), -28, 176, 1, 24, 0),
        Shot(18, kRightPivotX + P(53), kPivotY + P(24), -28, 136, 1, 24, 0)}},
      {0,
       {Shot(18, kLeftPivotX - P(12), kPivotY + P(1), -28, 296, 1, 24, 0),
        Shot(18, kLeftPivotX - P(36), kPivotY + P(3), -28, 336, 1, 24, 0),
        Shot(18, kLeftPivotX - P(53), kPivotY + P(24), -28, 376, 1, 24, 0)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.side_word);
    log_.clear();
    const uint32_t handle = Launch(sym::G2CArcStreamStarter, {10, k.side_word});
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(BlockWord(handle, 0), 10);
    RunUntil(handle, 6);
    EXPECT_EQ(FramesOf(sym::FireEnemyBullet), (std::vector<int>{6, 6, 6}));
    EXPECT_EQ(ShotsOn(6), k.shots);
    EXPECT_EQ(SwingWord(), 31);
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

// Every odd volley adds the second kind, 4 slower and marked, at each muzzle.
TEST_F(G2CArcTaskTest, ArcStreamAddsTheSecondKindOnEveryOtherVolley) {
  const uint32_t handle = Launch(sym::G2CArcStreamStarter, {10, 1});
  RunUntil(handle, 8);
  EXPECT_EQ(ShotsOn(6).size(), 3u);
  // The second volley: w = 78, so the base heading is 178.
  EXPECT_EQ(ShotsOn(7), (std::vector<Args>{Shot(18, kRightPivotX + P(12), kPivotY + P(1), -28, 218, 1, 24, 0),
                                           Shot(17, kRightPivotX + P(12), kPivotY + P(1), -32, 218, 1, 24, 1),
                                           Shot(18, kRightPivotX + P(36), kPivotY + P(3), -28, 178, 1, 24, 0),
                                           Shot(17, kRightPivotX + P(36), kPivotY + P(3), -32, 178, 1, 24, 1),
                                           Shot(18, kRightPivotX + P(53), kPivotY + P(24), -28, 138, 1, 24, 0),
                                           Shot(17, kRightPivotX + P(53), kPivotY + P(24), -32, 138, 1, 24, 1)}));
  EXPECT_EQ(ShotsOn(8).size(), 3u);
}

// Within a series w closes by 2 for the first half and opens again, so only
// the headings swing; each series is one volley longer (up to 29), armed on
// the frame after the last volley, and mirrored.
TEST_F(G2CArcTaskTest, ArcStreamSeriesGrowToTwentyNineAndMirror) {
  const uint32_t handle = Launch(sym::G2CArcStreamStarter, {10, 1});
  RunUntil(handle, 420);

  // One row per volley: its frame, its side (+1 right of the origin, -1
  // left) and its middle bullet's heading.
  struct Volley {
    int frame;
    int32_t side;
    int32_t middle_heading;
  };
  std::vector<Volley> volleys;
  int in_frame = 0;
  for (const Logged& l : Of(sym::FireEnemyBullet)) {
    if (l.args[1] != 18) continue;
    if (volleys.empty() || volleys.back().frame != l.frame) {
      volleys.push_back({l.frame, l.args[2] > kOriginX ? 1 : -1, 0});
      in_frame = 0;
    }
    if (in_frame++ == 1) volleys.back().middle_heading = l.args[5];
  }

  std::vector<int> lengths;
  std::vector<int32_t> sides;
  for (size_t i = 0; i < volleys.size();) {
    size_t j = i;
    while (j < volleys.size() && volleys[j].side == volleys[i].side) ++j;
    if (j == volleys.size()) break;  // the series still running
    lengths.push_back(static_cast<int>(j - i));
    sides.push_back(volleys[i].side);
    // Volleys come on every frame; the next series fires two frames after
    // this one's last volley.
    EXPECT_EQ(volleys[j - 1].frame - volleys[i].frame, static_cast<int>(j - i) - 1);
    EXPECT_EQ(volleys[j].frame, volleys[j - 1].frame + 2);
    i = j;
  }
  const std::vector<int> expected = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 29, 29};
  ASSERT_GE(lengths.size(), expected.size());
  EXPECT_EQ(std::vector<int>(lengths.begin(), lengths.begin() + 16), expected);
  for (size_t s = 0; s < 16; ++s) EXPECT_EQ(sides[s], s % 2 == 0 ? 1 : -1) << s;

  // The first series' middle headings: 256 - w, w = 80, 78, ..., 66, 64,
  // 66, ..., 78; the second's, mirrored, 256 + w from 80.
  std::vector<int32_t> first, expected_first;
  for (int k = 0; k < 16; ++k) first.push_back(volleys[k].middle_heading);
  for (int k = 0; k < 8; ++k) expected_first.push_back(256 - (80 - 2 * k));
  for (int k = 0; k < 8; ++k) expected_first.push_back(256 - (64 + 2 * k));
  EXPECT_EQ(first, expected_first);
  EXPECT_EQ(volleys[16].middle_heading, 256 + 80);
  EXPECT_EQ(BlockWord(handle, 48), 0);
}

// The common build's copies switch to its own workers; the vostik modules
// start the arc stream at a swing of 64.
class G2CArcStreamBuildTest : public G2CSubTaskTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  G2CArcStreamBuildTest() : G2CSubTaskTest(*GetParam()) {}
};

TEST_P(G2CArcStreamBuildTest, StarterSwitchesToTheLibrarysWorkerWithItsSwing) {
  struct Row {
    const BuildDescriptor* build;
    int32_t swing;
    bool base_worker;
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 80, true},    {&kSelaNormalBuild, 80, false},     {&kTamoRuzareraBuild, 80, false},
      {&kTamoNormalBuild, 80, false},     {&kAmbrelRuzareraBuild, 80, false}, {&kAmbrelNormalBuild, 80, false},
      {&kVostikRuzareraBuild, 64, false}, {&kVostikNormalBuild, 64, false},
  };
  const Row& row = LibraryRow(rows, GetParam());
  const uint32_t handle = Launch(sym::G2CArcStreamStarter, {10, 0});
  EXPECT_EQ(starter_result_, 1u);
  EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)),
            Addr(row.base_worker ? sym::G2CArcStream : sym::SweepVolleyTaskB));
  const BlockWords words = {{0, 10},  {4, 0},  {8, 0},          {12, 4},  {16, 0},   {20, 0}, {24, 16},
                            {28, 1},  {32, 2}, {36, row.swing}, {40, 18}, {44, -24}, {48, 0}, {52, -40},
                            {56, 17}, {60, 0}, {64, 1},         {68, 24}, {76, -1}};
  ExpectBlock(handle, words);
}

// The plain arc volley's, the aimed streams', the twin turret fans' and the
// ring burst's starters, with the byte clear: the common libraries' copies
// store the words of a set byte and switch to that build's own volley,
// burst, fan and ring workers; the base library's store the same words but
// for the ring burst's, which follow the clear byte.
TEST_P(G2CArcStreamBuildTest, StartersOfTheCommonWorkersStoreASetBytesWords) {
  struct Row {
    const char* name;
    CodeSymbol starter, base_worker, common_worker;
    std::vector<uint32_t> parameters;
    BlockWords words;
    BlockWords base_clear_words = {};  // the base library's instead, with the byte clear
  };
  const int32_t aim = Aim(kOriginX, kOriginY - P(88));
  const Row rows[] = {
      {"arc volley", sym::G2CArcVolleyStarter, sym::G2CArcVolley, sym::SweepVolleyTaskA, {10, 0},
       {{0, 10}, {4, 0},   {8, 0},   {12, 4},   {16, 14}, {20, 0}, {24, 32}, {28, 0},
        {32, 2}, {36, 64}, {40, 18}, {44, -24}, {48, 0},  {52, 3}, {56, 32}, {64, -1}}},
      {"aimed pair stream", sym::G2CAimedPairStreamStarter, sym::G2CAimedPairStream, sym::AimedBurstTaskA, {6, 1},
       {{4, 32},   {8, 40},  {12, 0}, {16, 28}, {20, 0}, {24, 6}, {28, 0},
        {32, 0}, {36, 256}, {40, 19}, {44, 4}, {48, 0}, {52, 1}, {56, 1}}},
      {"aimed stream", sym::G2CAimedStreamStarter, sym::G2CAimedStream, sym::AimedBurstTaskB, {6, 0, 3},
       {{4, 32},  {8, 40},  {12, 0},  {16, 3},  {20, 0},  {24, 6},   {28, 0},   {32, 0},  {36, 256},
        {40, 19}, {44, 4},  {48, 0},  {52, 1},  {56, 16}, {60, 2},   {64, 16},  {68, -2}, {72, 256},
        {76, -1}, {80, -1}}},
      {"twin turret fans", sym::G2CTwinTurretFansStarter, sym::G2CTwinTurretFans, sym::RotatingFanTask, {7, 1},
       {{4, 0},   {8, 24}, {12, 0}, {16, 2},  {20, 0},  {24, 16}, {28, 2}, {32, 3},  {36, aim}, {40, 27},
        {44, 0},  {48, 0}, {52, 7}, {56, 36}, {60, 1},  {64, 0},  {68, 0}, {72, 4},  {76, 22},  {80, 88}}},
      {"ring burst", sym::G2CRingBurstStarter, sym::G2CRingBurst, sym::RingBurstTask, {3},
       {{4, 0},   {8, 64}, {12, 0},  {16, 8},  {20, 0}, {24, 10}, {28, 0}, {32, 3},
        {36, 3},  {40, 256}, {44, 19}, {48, -8}, {52, 0}, {56, 2},
        {64, static_cast<int32_t>(kTaskMemoryGarbage)}},
       {{8, 80}, {16, 32}, {24, 5}, {48, -30}}},
  };
  const bool base = GetParam() == &kSelaRuzareraBuild;
  SetPlayers(false);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DirtyTaskMemory();
    const uint32_t handle = Launch(row.starter, row.parameters);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)),
              Addr(base ? row.base_worker : row.common_worker));
    BlockWords words = row.words;
    if (base) {
      for (const auto& [offset, value] : row.base_clear_words) {
        for (auto& w : words) {
          if (w.first == offset) w.second = value;
        }
      }
    }
    ExpectBlock(handle, words);
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, G2CArcStreamBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- [triple fan spawn] -----------------------------------------------------------

// The starter's random bit picks the direction; while the byte is clear the
// pause and the interval are longer.
TEST_F(G2CArcTaskTest, TripleFanSpawnStarterDrawsItsDirection) {
  struct Case {
    bool players;
    uint32_t bit;
    int32_t direction, pause, interval;
  };
  const Case cases[] = {{true, 0, 1, 0, 32}, {true, 1, -1, 0, 32}, {false, 0, 1, 48, 96}, {false, 1, -1, 48, 96}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.players << k.bit);
    SetPlayers(k.players);
    uint32_t seed = 1;
    while (((NextSeed(seed) >> 16) & 1) != k.bit) ++seed;
    SetSeed(seed);
    const uint32_t handle = Launch(sym::G2CTripleFanSpawnStarter);
    EXPECT_EQ(Seed(), SeedAfter(seed, 1));
    const BlockWords words = {{4, 0},  {8, k.pause}, {12, 0},   {16, k.interval}, {20, 0},
                              {24, 3}, {28, 3},      {32, 256}, {40, 0},          {44, k.direction}};
    ExpectBlock(handle, words);
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

// A series of three launches 48 pixels above the origin, the angle word
// starting against the direction, shaken by the draw, and stepping by 40;
// the spawn block holds the owner, the direction and the angle, nothing
// else.
TEST_F(G2CArcTaskTest, TripleFanSpawnLaunchesSeriesOfThreeSteppingTheAngle) {
  struct Case {
    int32_t direction;
    uint32_t draw;
    std::vector<int32_t> angles;
  };
  const Case cases[] = {{1, 8, {-48, -8, 32}}, {-1, 0, {24, -16, -56}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.direction);
    log_.clear();
    const uint32_t handle = Launch(sym::G2CTripleFanSpawnStarter);
    Poke<int32_t>(Block(handle) + 44, k.direction);
    const uint32_t seed = SeedDrawing(16, k.draw);
    SetSeed(seed);
    DirtyStack();
    RunUntil(handle, 68);
    EXPECT_EQ(Seed(), SeedAfter(seed, 1));
    const std::vector<Logged> launches = Of(sym::StartListedObject);
    ASSERT_EQ(launches.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const Args& a = launches[i].args;
      EXPECT_EQ(Args(a.begin(), a.begin() + 3), (Args{196, kOriginX, kOriginY - P(48)}));
      EXPECT_EQ(Args(a.begin() + 4, a.end()), (Args{0, 0, 0, Owner(), k.direction, k.angles[i], 0, 0, 0, 0, 0}));
    }
    // The series' end turns the direction round.
    EXPECT_EQ(BlockWord(handle, 44), -k.direction);
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

// The first series launches on the frame after it is armed; the pause after
// a series is the wait reload as it stood at its arming, which falls by 16
// to no less than 32.
TEST_F(G2CArcTaskTest, TripleFanSpawnPausesShortenToTheirFloor) {
  struct Case {
    bool players;
    std::vector<int> frames;
  };
  const Case cases[] = {
      {true, {2, 35, 68, 102, 135, 168, 234}},
      {false, {2, 99, 196, 342}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.players);
    log_.clear();
    SetPlayers(k.players);
    const uint32_t handle = Launch(sym::G2CTripleFanSpawnStarter);
    RunUntil(handle, k.frames.back());
    EXPECT_EQ(FramesOf(sym::StartListedObject), k.frames);
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

// ---- [narrowing pairs] --------------------------------------------------------------

TEST_F(G2CArcTaskTest, NarrowingPairsStarterTakesTheByteValues) {
  struct Case {
    bool players;
    int32_t pause, interval, steps, speed, spread_step;
  };
  const Case cases[] = {{true, 16, 2, 16, -16, 11}, {false, 32, 12, 12, -31, 28}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.players);
    SetPlayers(k.players);
    const uint32_t handle = Launch(sym::G2CNarrowingPairsStarter, {20, 0, 5});
    const BlockWords words = {{0, 20},       {4, 30},  {8, k.pause}, {12, 0},  {16, k.interval}, {20, 0},
                              {24, k.steps}, {28, 0},  {32, 5},      {36, 64}, {40, 49},         {44, k.speed},
                              {48, 0},       {52, -1}, {56, 0},      {60, 0},  {64, 1},          {68, k.spread_step},
                              {76, 1},       {80, 1}};
    ExpectBlock(handle, words);
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

// After a wait of 31 frames, 16 pairs 3 frames apart around the aim, the
// spread narrowing by 11 from 88 and crossing over; the aim taken 16 pixels
// lower as the burst is armed is kept, not used.
TEST_F(G2CArcTaskTest, NarrowingPairsFirstBurstNarrowsAndCrossesOver) {
  const uint32_t handle = Launch(sym::G2CNarrowingPairsStarter, {20, 1, 3});
  RunUntil(handle, 77);
  const int32_t aim = Aim(kPairX, kPairY);
  EXPECT_EQ(BlockWord(handle, 36), Aim(kPairX, kPairY + P(16)));

  std::vector<int> frames;
  for (int k = 0; k < 16; ++k) frames.push_back(32 + 3 * k);
  std::vector<int> fired;
  for (const Logged& l : Of(sym::FireEnemyBulletVariant5)) {
    if (fired.empty() || fired.back() != l.frame) fired.push_back(l.frame);
  }
  EXPECT_EQ(fired, frames);

  struct Pair {
    int volley;
    int32_t first, second;
  };
  for (const Pair& p : {Pair{1, aim + 92, aim - 92}, Pair{9, aim + 4, aim - 4}, Pair{16, aim - 73, aim + 73}}) {
    SCOPED_TRACE(p.volley);
    const int frame = 32 + 3 * (p.volley - 1);
    EXPECT_EQ(ShotsOn(frame, sym::FireEnemyBulletVariant5),
              (std::vector<Args>{{20, kPairX, kPairY, -16, p.first, 1, -4, 0},
                                 {20, kPairX, kPairY, -16, p.second, 1, -4, 0}}));
  }
}

// Each burst's end starts a fan burst with the growing word, clears +48 and
// raises +64 by 2; the next burst is mirrored, 2 faster, one layer more, a
// frame closer; the task ends after its bursts, leaving the fan bursts
// running.
TEST_F(G2CArcTaskTest, NarrowingPairsMirrorEachBurstAndEndAfterTheirCount) {
  const uint32_t handle = Launch(sym::G2CNarrowingPairsStarter, {20, 1, 3});
  Poke<int32_t>(Block(handle) + 48, 7);
  RunUntil(handle, 77);
  EXPECT_EQ(TasksOf(sym::G2CAimedFanBurstStarter, 1), (std::vector<Args>{{1}}));
  EXPECT_EQ(BlockWord(handle, 48), 0);
  EXPECT_EQ(BlockWord(handle, 64), 3);

  // Armed after the pause of 16 (+1), fired after the old interval (+1).
  RunUntil(handle, 99);
  const int32_t aim = Aim(kPairX, kPairY);
  EXPECT_EQ(ShotsOn(97, sym::FireEnemyBulletVariant5),
            (std::vector<Args>{{20, kPairX, kPairY, -14, aim - 84, 2, -4, 0},
                               {20, kPairX, kPairY, -14, aim + 84, 2, -4, 0}}));
  EXPECT_EQ(ShotsOn(99, sym::FireEnemyBulletVariant5).size(), 2u);
  EXPECT_EQ(ShotsOn(98, sym::FireEnemyBulletVariant5).size(), 0u);

  const int ended = RunWhileAlive(handle);
  EXPECT_NE(ended, 0);
  EXPECT_EQ(TasksOf(sym::G2CAimedFanBurstStarter, 1), (std::vector<Args>{{1}, {3}, {5}}));
}

// With the pool full the follow-up is lost and the pairs go on.
TEST_F(G2CArcTaskTest, NarrowingPairsGoOnWithoutTheirFanBurstWhenThePoolIsFull) {
  const uint32_t handle = Launch(sym::G2CNarrowingPairsStarter, {20, 1, 3});
  while (Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u) != 0) {
  }
  RunUntil(handle, 99);
  EXPECT_TRUE(TasksOf(sym::G2CAimedFanBurstStarter, 1).empty());
  EXPECT_EQ(ShotsOn(97, sym::FireEnemyBulletVariant5).size(), 2u);
  EXPECT_EQ(BlockWord(handle, 32), 2);
}

// ---- [aimed fan burst] ----------------------------------------------------------------

// After 31 frames, one burst of aimed fans of kind 58, the count alternating
// from the drawn parity; then the task ends.
TEST_F(G2CArcTaskTest, AimedFanBurstFiresOneBurstOfAlternatingFansAndEnds) {
  struct Case {
    bool players;
    uint32_t bit;
    std::vector<int> frames;
    int32_t speed, ways, spacing, extra;
  };
  const Case cases[] = {
      {true, 0, {32, 41, 50}, 0, 9, 12, 0},
      {true, 1, {32, 41, 50}, 0, 9, 12, 0},
      {false, 1, {32, 49, 66}, -18, 5, 20, 1},
  };
  const int32_t aim = Aim(kPairX, kPairY);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.players << k.bit);
    log_.clear();
    SetPlayers(k.players);
    uint32_t seed = 1;
    while (((NextSeed(seed) >> 16) & 1) != k.bit) ++seed;
    SetSeed(seed);
    const uint32_t handle = Launch(sym::G2CAimedFanBurstStarter, {6});
    EXPECT_EQ(Seed(), SeedAfter(seed, 1));
    EXPECT_EQ(BlockWord(handle, 24), 3);
    EXPECT_EQ(RunToEnd(handle), k.frames.back());
    EXPECT_EQ(FramesOf(sym::FireEnemyBullet), k.frames);
    for (size_t i = 0; i < 3; ++i) {
      const int32_t ways = k.ways + static_cast<int32_t>((k.bit + i) & 1);
      EXPECT_EQ(WithoutOwner(Of(sym::FireEnemyBullet)[i].args),
                Shot(58, kPairX, kPairY, k.speed, aim, ways, k.spacing, k.extra))
          << i;
    }
    EXPECT_EQ(Record30(handle), 0u);
  }
}

// The word 1 the first burst of the pairs hands on gives no volleys: the
// task re-arms every 17 frames without firing and never ends by itself.
TEST_F(G2CArcTaskTest, AimedFanBurstWithoutVolleysWaitsForEver) {
  const uint32_t handle = Launch(sym::G2CAimedFanBurstStarter, {1});
  for (int f = 0; f < 200; ++f) EXPECT_EQ(Run(handle), 1u);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(BlockWord(handle, 4), 16 - (200 - 31) % 17);
}

// ---- [arc volleys] -------------------------------------------------------------------

// The plain volley: the widest arc first (w = 64), all three bullets from
// the same points at w = 0 in the middle of the series, the mirror image
// on the 33rd volley; 15 frames apart.
TEST_F(G2CArcTaskTest, ArcVolleyOpensClosesAndMirrorsItsArc) {
  const uint32_t handle = Launch(sym::G2CArcVolleyStarter, {10, 1});
  const BlockWords words = {{0, 10}, {4, 0},   {8, 0},   {12, 4},   {16, 14}, {20, 0}, {24, 32}, {28, 0},
                            {32, 2}, {36, 64}, {40, 18}, {44, -24}, {48, 0},  {52, 3}, {56, 32}, {64, 1}};
  ExpectBlock(handle, words);

  struct Case {
    int volley;
    std::vector<Args> shots;
    int32_t swing_word;
  };
  const Case cases[] = {
      {1,
       {Shot(18, kRightPivotX + P(12), kPivotY + P(1), -28, 232, 3, 32, 0),
        Shot(18, kRightPivotX + P(36), kPivotY + P(3), -28, 192, 3, 32, 0),
        Shot(18, kRightPivotX + P(53), kPivotY + P(24), -28, 152, 3, 32, 0)},
       31},
      {17,
       {Shot(18, kRightPivotX - P(26), kPivotY + P(1), -28, 296, 3, 32, 0),
        Shot(18, kRightPivotX, kPivotY, -28, 256, 3, 32, 0),
        Shot(18, kRightPivotX + P(24), kPivotY + P(4), -28, 216, 3, 32, 0)},
       16},
      {33,
       {Shot(18, kLeftPivotX - P(12), kPivotY + P(1), -28, 280, 3, 32, 0),
        Shot(18, kLeftPivotX - P(36), kPivotY + P(3), -28, 320, 3, 32, 0),
        Shot(18, kLeftPivotX - P(53), kPivotY + P(24), -28, 360, 3, 32, 0)},
       31},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.volley);
    // The second series is armed on the frame after the first one's last
    // volley.
    const int frame = 6 + 15 * (k.volley - 1) + (k.volley > 32 ? 1 : 0);
    RunUntil(handle, frame);
    EXPECT_EQ(ShotsOn(frame), k.shots);
    EXPECT_EQ(SwingWord(), k.swing_word);
  }
  EXPECT_EQ(Of(sym::FireEnemyBullet).size(), 33u * 3);
}

// A volley fired while the byte is clear comes 20 frames later and takes
// the fans away for the rest of the task.
TEST_F(G2CArcTaskTest, ArcVolleyKeepsNoFansOnceFiredWhileTheByteWasClear) {
  SetPlayers(false);
  const uint32_t handle = Launch(sym::G2CArcVolleyStarter, {10, 1});
  RunUntil(handle, 6);
  SetPlayers(true);
  RunUntil(handle, 6 + 35 + 15);
  EXPECT_EQ(FramesOf(sym::FireEnemyBullet), (std::vector<int>{6, 6, 6, 41, 41, 41, 56, 56, 56}));
  for (const Logged& l : Of(sym::FireEnemyBullet)) EXPECT_EQ(l.args[6], 0);
  EXPECT_EQ(BlockWord(handle, 52), 0);
}

// The side volley fires on every fourth volley, the middle bullet and the
// one of its side; while the byte is clear slower and thinner.
TEST_F(G2CArcTaskTest, ArcSideVolleyFiresItsSideOnEveryFourthVolley) {
  struct Case {
    uint32_t side;
    bool players;
    std::vector<Args> shots;
  };
  const Case cases[] = {
      {0,
       true,
       {Shot(18, kLeftPivotX - P(12), kPivotY + P(1), -4, 280, 2, 20, 0),
        Shot(18, kLeftPivotX - P(36), kPivotY + P(3), -4, 320, 2, 20, 0)}},
      {1,
       true,
       {Shot(18, kRightPivotX + P(36), kPivotY + P(3), -4, 192, 2, 20, 0),
        Shot(18, kRightPivotX + P(53), kPivotY + P(24), -4, 152, 2, 20, 0)}},
      {1,
       false,
       {Shot(18, kRightPivotX + P(36), kPivotY + P(3), -19, 192, 1, 40, 0),
        Shot(18, kRightPivotX + P(53), kPivotY + P(24), -19, 152, 1, 40, 0)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.side << k.players);
    log_.clear();
    SetPlayers(k.players);
    const uint32_t handle = Launch(sym::G2CArcSideVolleyStarter, {10, k.side});
    EXPECT_EQ(BlockWord(handle, 0), static_cast<int32_t>(k.side));
    RunUntil(handle, 6);
    EXPECT_EQ(ShotsOn(6), k.shots);
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

// Volleys 1, 5, 9, ... of each series fire, 8 of 32, while the swing word
// follows every volley.
TEST_F(G2CArcTaskTest, ArcSideVolleyPublishesItsSwingAtEveryVolley) {
  const uint32_t handle = Launch(sym::G2CArcSideVolleyStarter, {10, 1});
  std::vector<int32_t> swing_words;
  std::vector<int> volleys;
  for (int v = 1; v <= 32; ++v) {
    RunUntil(handle, 6 + 5 * (v - 1));
    swing_words.push_back(SwingWord());
    if (!ShotsOn(frame_).empty()) volleys.push_back(v);
  }
  EXPECT_EQ(volleys, (std::vector<int>{1, 5, 9, 13, 17, 21, 25, 29}));
  // w = 64, 60, 56, ...: the word follows |w| / 4 + 16 (w of 64 counts as 63).
  EXPECT_EQ(std::vector<int32_t>(swing_words.begin(), swing_words.begin() + 5),
            (std::vector<int32_t>{31, 31, 30, 29, 28}));
  EXPECT_EQ(swing_words[16], 16);
}

// The attack mode's quicker paces hold whatever the byte.
TEST_F(G2CArcTaskTest, ArcSideVolleyIntervalFollowsTheAttackMode) {
  struct Case {
    uint32_t mode;
    bool players;
    int period;
  };
  const Case cases[] = {{0, true, 5}, {0, false, 15}, {1, true, 3}, {1, false, 3}, {2, true, 2}, {2, false, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << k.players);
    log_.clear();
    SetPlayers(k.players);
    SetAttackMode(k.mode);
    const uint32_t handle = Launch(sym::G2CArcSideVolleyStarter, {10, 1});
    RunUntil(handle, 6 + 4 * k.period);
    EXPECT_EQ(FramesOf(sym::FireEnemyBullet), (std::vector<int>{6, 6, 6 + 4 * k.period, 6 + 4 * k.period}));
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

// ---- [without task memory] -----------------------------------------------------------

// A starter or worker that gets no block ends its task at once and touches
// nothing: no shots, no draws, no aims, no swing word.
TEST_F(G2CArcTaskTest, EveryRoutineWithoutTaskMemoryEndsItsTask) {
  const CodeSymbol routines[] = {
      sym::G2CArcStreamStarter,        sym::G2CArcStream,        sym::G2CTripleFanSpawnStarter, sym::G2CTripleFanSpawn,
      sym::G2CNarrowingPairsStarter,   sym::G2CNarrowingPairs,   sym::G2CAimedFanBurstStarter,  sym::G2CAimedFanBurst,
      sym::G2CArcVolleyStarter,        sym::G2CArcVolley,        sym::G2CArcSideVolleyStarter,  sym::G2CArcSideVolley,
      sym::G2CMirrorPairVolleyStarter, sym::G2CMirrorPairVolley, sym::G2CTwinTurretFansStarter, sym::G2CTwinTurretFans,
  };
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  SetSeed(77);
  for (const CodeSymbol routine : routines) {
    SCOPED_TRACE(ThisImage().Address(routine));
    const uint32_t handle = Launch(routine, {10, 1, 3});
    EXPECT_EQ(starter_result_, 0u);
    EXPECT_EQ(Record30(handle), 0u);
  }
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Seed(), 77u);
  EXPECT_EQ(SwingWord(), 0);
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
