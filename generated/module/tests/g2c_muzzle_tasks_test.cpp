// G2C's mirrored muzzles, frame by frame on the owner's 30-record pool: the
// mirror pair volley's series, speeds, marks and turning pair, and the twin
// turret fans' closing spread, wobble, slow aim and stop word.
#include <cstdint>
#include <vector>

#include "generated/module/tests/g2c_sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

// The muzzles: 48 pixels either side, 88 up.
constexpr int32_t kMuzzleY = kOriginY - P(88);
constexpr int32_t kRightMuzzleX = kOriginX + P(48), kLeftMuzzleX = kOriginX - P(48);

class G2CMuzzleTaskTest : public G2CSubTaskTest {
 protected:
  std::vector<Args> On(CodeSymbol routine, int frame) const {
    std::vector<Args> out;
    for (const Logged& l : Of(routine)) {
      if (l.frame == frame) out.push_back(Args(l.args.begin() + 1, l.args.end()));
    }
    return out;
  }
  // The wobble of worker frame f: the phase moves by 4 a frame.
  static int32_t WobbleOn(int frame) {
    return static_cast<int32_t>((22 * static_cast<int64_t>(Sin(static_cast<uint32_t>(4 * frame)))) >> 13);
  }
};

// ---- [mirror pair volley] ---------------------------------------------------------

// 16 volleys 5 frames apart from the second frame, a unit faster each, both
// straight down from the two muzzles; marks beside the shots of volleys 1,
// 5, 9 and 13. The marks' word starts at 0, whatever the task memory held,
// so the pair never turns.
TEST_F(G2CMuzzleTaskTest, MirrorPairVolleyFiresOneSeriesFasterEachVolleyAndEnds) {
  struct Case {
    uint32_t side_word;
    int32_t first_x, second_x;
  };
  const Case cases[] = {{1, kRightMuzzleX, kLeftMuzzleX}, {0, kLeftMuzzleX, kRightMuzzleX}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.side_word);
    log_.clear();
    DirtyTaskMemory();
    const uint32_t handle = Launch(sym::G2CMirrorPairVolleyStarter, {5, k.side_word});
    EXPECT_EQ(starter_result_, 1u);
    const BlockWords words = {
        {0, 0},  {4, 0},  {8, 24},  {12, 0},  {16, 4}, {20, 0}, {24, 16}, {28, 2},
        {32, 3}, {36, 0}, {40, 27}, {44, -8}, {48, 0}, {52, 5}, {56, 36}, {60, k.side_word ? 1 : -1},
        {64, 0}};
    ExpectBlock(handle, words);

    EXPECT_EQ(RunWhileAlive(handle), 77);
    std::vector<Args> shots, expected;
    for (const Logged& l : Of(sym::FireEnemyBullet)) shots.push_back(Args(l.args.begin() + 1, l.args.end()));
    for (int32_t v = 0; v < 16; ++v) {
      for (const int32_t x : {k.first_x, k.second_x}) expected.push_back({27, x, kMuzzleY, -8 + v, 256, 5, 36, 0});
    }
    EXPECT_EQ(shots, expected);
    std::vector<int> frames;
    for (int v = 0; v < 16; ++v) frames.insert(frames.end(), 2, 2 + 5 * v);
    EXPECT_EQ(FramesOf(sym::FireEnemyBullet), frames);

    EXPECT_EQ(FramesOf(sym::AddWorkAreaEffect), (std::vector<int>{2, 2, 22, 22, 42, 42, 62, 62}));
    EXPECT_EQ(On(sym::AddWorkAreaEffect, 22),
              (std::vector<Args>{{k.first_x, kMuzzleY, 256, -8, 0}, {k.second_x, kMuzzleY, 256, -8, 0}}));
  }
}

// With a marks' word of 20 the pair opens by 2 on every volley that leaves
// no mark: w falls by 1 after each.
TEST_F(G2CMuzzleTaskTest, MirrorPairVolleyTurnsOnUnmarkedVolleysWithMarkWordTwenty) {
  const uint32_t handle = Launch(sym::G2CMirrorPairVolleyStarter, {1, 1});
  Poke<int32_t>(Block(handle), 20);
  RunWhileAlive(handle);
  struct Row {
    int volley;
    int32_t first, second;
  };
  const Row rows[] = {{1, 256, 256}, {2, 256, 256}, {3, 257, 255}, {4, 258, 254},
                      {5, 259, 253}, {6, 259, 253}, {7, 260, 252}, {16, 267, 245}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.volley);
    const std::vector<Args> pair = On(sym::FireEnemyBullet, 2 + 5 * (r.volley - 1));
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0][4], r.first);
    EXPECT_EQ(pair[1][4], r.second);
  }
  for (const Logged& l : Of(sym::AddWorkAreaEffect)) EXPECT_EQ(l.args[5], 20);
}

// ---- [twin turret fans] -------------------------------------------------------------

TEST_F(G2CMuzzleTaskTest, TwinTurretFansStarterAimsFromTheMuzzlesHeight) {
  DirtyTaskMemory();
  const uint32_t handle = Launch(sym::G2CTwinTurretFansStarter, {7, 1});
  EXPECT_EQ(starter_result_, 1u);
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).at(0).args, (Args{Owner(), kOriginX, kMuzzleY}));
  const BlockWords words = {
      {0, 0},   {4, 0},  {8, 24}, {12, 0}, {16, 2},  {20, 0}, {24, 16}, {28, 2}, {32, 3}, {36, Aim(kOriginX, kMuzzleY)},
      {40, 27}, {44, 0}, {48, 0}, {52, 7}, {56, 36}, {60, 1}, {64, 0},  {68, 0}, {72, 4}, {76, 22},
      {80, 88}};
  ExpectBlock(handle, words);
}

// The first volley, on frame 2: the spread has closed to 86, each group
// wobbles by s around its centre h +- 86; while the byte is clear every
// heading leans 15 further out. A mark of kind 0 follows each group.
TEST_F(G2CMuzzleTaskTest, TwinTurretFansFireTwoWobblingGroupsAroundTheAim) {
  for (const bool players : {true, false}) {
    SCOPED_TRACE(players);
    log_.clear();
    SetPlayers(players);
    const uint32_t handle = Launch(sym::G2CTwinTurretFansStarter, {7, 1});
    RunUntil(handle, 2);
    const int32_t h = Aim(kOriginX, kMuzzleY), s = WobbleOn(2), e = players ? 0 : 15;
    const int32_t b1 = h + 86, b2 = h - 86;
    EXPECT_EQ(On(sym::FireEnemyBulletChecked, 2),
              (std::vector<Args>{{27, kRightMuzzleX, kMuzzleY, 0, b1 + s + e, 0},
                                 {27, kRightMuzzleX, kMuzzleY, 0, b1 - s + 64 + e, 0},
                                 {27, kRightMuzzleX, kMuzzleY, 0, b1 + s + 128 + e, 0},
                                 {27, kLeftMuzzleX, kMuzzleY, 0, b2 - s - e, 0},
                                 {27, kLeftMuzzleX, kMuzzleY, 0, b2 + s - 64 - e, 0},
                                 {27, kLeftMuzzleX, kMuzzleY, 0, b2 - s - 128 - e, 0}}));
    EXPECT_EQ(On(sym::AddWorkAreaEffect, 2),
              (std::vector<Args>{{kRightMuzzleX, kMuzzleY, b1, 0, 0}, {kLeftMuzzleX, kMuzzleY, b2, 0, 0}}));
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

// A volley every third frame; the groups meet on h from frame 88 on; the
// series never runs out.
TEST_F(G2CMuzzleTaskTest, TwinTurretFansCloseTheirSpreadAFrameAtATime) {
  const uint32_t handle = Launch(sym::G2CTwinTurretFansStarter, {7, 1});
  RunUntil(handle, 92);
  const int32_t h = Aim(kOriginX, kMuzzleY);
  std::vector<int> frames;
  for (int f = 2; f <= 92; f += 3) frames.insert(frames.end(), 2, f);
  EXPECT_EQ(FramesOf(sym::AddWorkAreaEffect), frames);
  struct Row {
    int frame;
    int32_t spread;
  };
  for (const Row& r : {Row{5, 83}, Row{86, 2}, Row{89, 0}, Row{92, 0}}) {
    SCOPED_TRACE(r.frame);
    const std::vector<Args> marks = On(sym::AddWorkAreaEffect, r.frame);
    EXPECT_EQ(marks[0][2], h + r.spread);
    EXPECT_EQ(marks[1][2], h - r.spread);
  }
  EXPECT_EQ(BlockWord(handle, 20), 16);
}

// The wobble quickens by 2 per full turn of its phase, up to 16, but only
// once the spread has closed.
TEST_F(G2CMuzzleTaskTest, TwinTurretFansWobbleQuickensOnlyOnceClosed) {
  const uint32_t handle = Launch(sym::G2CTwinTurretFansStarter, {7, 1});
  struct Row {
    int frame;
    int32_t phase, step;
  };
  for (const Row& r : {Row{127, 508, 4}, Row{128, 0, 6}, Row{214, 4, 8}, Row{700, -1, 16}, Row{900, -1, 16}}) {
    SCOPED_TRACE(r.frame);
    RunUntil(handle, r.frame);
    if (r.phase >= 0) {
      EXPECT_EQ(BlockWord(handle, 68), r.phase);
    }
    EXPECT_EQ(BlockWord(handle, 72), r.step);
  }
  Call<uint32_t>(sym::KillTask30, manager_, handle);

  // A full turn while the groups are still apart leaves the step alone.
  const uint32_t fast = Launch(sym::G2CTwinTurretFansStarter, {7, 1});
  Poke<int32_t>(Block(fast) + 72, 300);
  RunUntil(fast, 2);
  EXPECT_EQ(BlockWord(fast, 68), 88);
  EXPECT_EQ(BlockWord(fast, 72), 300);
}

// The heading turns toward a moved aim by one unit a volley.
TEST_F(G2CMuzzleTaskTest, TwinTurretFansTurnSlowlyTowardTheAim) {
  const uint32_t handle = Launch(sym::G2CTwinTurretFansStarter, {7, 1});
  const int32_t start = BlockWord(handle, 36);
  SetOrigin(kOriginX + P(10), kOriginY);
  for (const int frame : {2, 5, 8}) {
    RunUntil(handle, frame);
    EXPECT_EQ(BlockWord(handle, 36), start + (frame + 1) / 3);
  }
  EXPECT_EQ(Of(sym::AimAtTargetPlayer).back().args, (Args{Owner(), kOriginX + P(10), kMuzzleY}));
}

// A stop word set between volleys ends the task on its next volley frame,
// after that volley.
TEST_F(G2CMuzzleTaskTest, TwinTurretFansEndOnTheirStopWordAfterTheVolley) {
  const uint32_t handle = Launch(sym::G2CTwinTurretFansStarter, {7, 1});
  RunUntil(handle, 3);
  Stop(handle);
  EXPECT_EQ(RunToEnd(handle), 5);
  EXPECT_EQ(On(sym::FireEnemyBulletChecked, 5).size(), 6u);
  EXPECT_EQ(Record30(handle), 0u);
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
