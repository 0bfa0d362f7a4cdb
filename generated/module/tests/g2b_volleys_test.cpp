// G2B's volley sub-tasks frame by frame on the owner's 30-record pool: the
// starters' blocks, draws and target-player flip, and each worker's shots
// as rows of (frame, arguments), with the player-state byte set and clear.
#include <cstdint>
#include <vector>

#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace sub_task_tests {
namespace {

// The owner word of the work area, which the rings pass for their bullets.
constexpr uint32_t kAreaOwner = 0x5150;

class G2BVolleyTest : public SubTaskTest {
 protected:
  G2BVolleyTest() {
    Record(sym::FireEnemyBulletChecked, 7);
    SetRampSine();
    Poke<uint32_t>(area_, kAreaOwner);
  }
  int32_t Owner() const { return static_cast<int32_t>(object_); }
  void MoveBody(int32_t dx) { Poke<int32_t>(area_ + 8, Peek<int32_t>(area_ + 8) + dx); }
  // The shots `routine` received, as (frame, arguments) rows.
  std::vector<std::pair<int, Args>> Shots(CodeSymbol routine) const {
    std::vector<std::pair<int, Args>> out;
    for (const Logged& l : Of(routine)) out.push_back({l.frame, l.args});
    return out;
  }
};

TEST_F(G2BVolleyTest, StartersFillTheirBlocksDrawABitAndFlipTheTargetPlayer) {
  constexpr int32_t kBit = -100, kDirty = -101;
  struct Case {
    const char* name;
    CodeSymbol starter, worker;
    bool players;
    std::vector<uint32_t> params;
    std::vector<std::pair<uint32_t, int32_t>> words;
  };
  const std::vector<Case> cases = {
      {"ring",
       sym::G2BRingVolleyStarter,
       sym::G2BRingVolley,
       true,
       {},
       {{0, 0},
        {4, 128},
        {8, 0},
        {12, 4},
        {16, 0},
        {20, 8},
        {24, kDirty},
        {32, kBit},
        {36, 256},
        {44, 18},
        {48, -20},
        {52, -20}}},
      {"ring, byte clear",
       sym::G2BRingVolleyStarter,
       sym::G2BRingVolley,
       false,
       {},
       {{4, 128}, {12, 64}, {20, 4}, {48, -36}, {52, -36}}},
      {"aimed shot",
       sym::G2BAimedShotStarter,
       sym::G2BAimedShot,
       true,
       {10},
       {{0, 0}, {4, 128}, {8, 0}, {12, 4}, {16, 0}, {20, 1}, {32, kBit}, {36, 256}, {44, 46}, {48, 16}, {52, 16}}},
      {"aimed shot, byte clear",
       sym::G2BAimedShotStarter,
       sym::G2BAimedShot,
       false,
       {10},
       {{12, 8}, {20, 1}, {48, -8}, {52, -8}}},
      {"twin stream",
       sym::G2BTwinStreamStarter,
       sym::G2BTwinStream,
       true,
       {6},
       {{0, 0},
        {4, 128},
        {8, 0},
        {12, 4},
        {16, 0},
        {20, 6},
        {24, kDirty},
        {28, kDirty},
        {32, kBit},
        {36, 256},
        {44, 19},
        {48, 4},
        {52, 4}}},
      {"twin stream, byte clear",
       sym::G2BTwinStreamStarter,
       sym::G2BTwinStream,
       false,
       {6},
       {{4, 160}, {12, 5}, {20, 6}, {48, -11}, {52, -11}}},
      {"side pairs",
       sym::G2BSidePairStarter,
       sym::G2BSidePairVolley,
       true,
       {77},
       {{0, 0},
        {4, 5},
        {8, 0},
        {12, 3},
        {16, 0},
        {20, 5},
        {24, kDirty},
        {28, kDirty},
        {32, kBit},
        {36, 256},
        {40, 77},
        {76, 33},
        {80, -16},
        {84, -16}}},
      {"side pairs, byte clear",
       sym::G2BSidePairStarter,
       sym::G2BSidePairVolley,
       false,
       {77},
       {{4, 32}, {12, 3}, {20, 4}, {80, -26}, {84, -26}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    DirtyTaskMemory();
    SetPlayers(k.players);
    Poke<uint32_t>(object_ + 8, 1);
    SetSeed(4321);
    const uint32_t handle = Launch(k.starter, k.params);
    EXPECT_EQ(starter_result_, 1u);
    EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(k.worker));
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_EQ(Seed(), SeedAfter(4321, 1));
    HostSeed s{4321};
    const int32_t bit = static_cast<int32_t>(s.Int(1));
    for (const auto& [offset, value] : k.words) {
      SCOPED_TRACE(offset);
      const int32_t expected = value == kBit ? bit : value == kDirty ? static_cast<int32_t>(0xDEADBEEF) : value;
      EXPECT_EQ(BlockWord(handle, offset), expected);
    }
  }
}

// Without task memory a starter ends its task before drawing or touching
// the owner, and a worker without its block ends without firing.
TEST_F(G2BVolleyTest, WithoutTaskMemoryTheTaskEndsAndNothingIsFired) {
  const CodeSymbol routines[] = {
      sym::G2BRingVolleyStarter, sym::G2BAimedShotStarter, sym::G2BTwinStreamStarter, sym::G2BSidePairStarter,
      sym::G2BRingVolley,        sym::G2BAimedShot,        sym::G2BTwinStream,        sym::G2BSidePairVolley,
  };
  for (const CodeSymbol routine : routines) {
    SCOPED_TRACE(Addr(routine));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory();
    SetSeed(99);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(routine), Alloc(80));
    EXPECT_EQ(Run(handle), 0u);
    EXPECT_EQ(Call<uint32_t>(sym::HasRunningTask30, manager_, handle), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
    EXPECT_EQ(Seed(), 99u);
    EXPECT_TRUE(log_.empty());
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
}

TEST_F(G2BVolleyTest, AimedShotFiresOneFanOnItsSecondFrameAndEnds) {
  struct Row {
    bool players;
    int32_t speed, ways, spacing;
  };
  for (const Row row : {Row{true, 16, 11, 12}, Row{false, -8, 4, 48}}) {
    SCOPED_TRACE(row.players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::G2BAimedShotStarter, {10});
    EXPECT_EQ(RunToEnd(handle), 2);
    const int32_t y = kAnchorY - 40 * kPx;
    const std::vector<std::pair<int, Args>> expected = {
        {2, {Owner(), 46, kAnchorX, y, row.speed, Aim(kAnchorX, y), row.ways, row.spacing, 0}}};
    EXPECT_EQ(Shots(sym::FireEnemyBullet), expected);
  }
}

TEST_F(G2BVolleyTest, RingVolleyFiresItsSeriesOfRingsFromAlternatingSidesAndEnds) {
  struct Row {
    bool players;
    int32_t first_side;
    int volleys, gap;
  };
  for (const Row row : {Row{true, 0, 8, 5}, Row{true, 1, 8, 5}, Row{false, 0, 4, 65}}) {
    SCOPED_TRACE(testing::Message() << row.players << row.first_side);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    log_.clear();
    SetPlayers(row.players);
    SetSeed(777);
    const uint32_t handle = Launch(sym::G2BRingVolleyStarter);
    Poke<int32_t>(Block(handle) + 32, row.first_side);
    const int last = 2 + row.gap * (row.volleys - 1);
    EXPECT_EQ(RunToEnd(handle), last);

    HostSeed s{777};
    s.Next();  // the starter's bit
    std::vector<std::pair<int, Args>> expected;
    for (int v = 0; v < row.volleys; ++v) {
      const uint32_t a0 = 2 * s.Int(255);
      const int32_t side = (row.first_side + v) & 1;
      const int32_t x0 = kAnchorX - 64 * kPx + side * 128 * kPx, y0 = kAnchorY - 68 * kPx;
      for (uint32_t k = 0; k < 32; ++k) {
        const uint32_t a = a0 + 16 * k;
        // Speed -20 either way: while the byte is clear the block's -36 is
        // not used.
        expected.push_back({2 + row.gap * v,
                            {static_cast<int32_t>(kAreaOwner), 18, x0 + 3 * Sin(a) * 128, y0 + 3 * Cos(a) * 128, -20,
                             static_cast<int32_t>(a + 256), -1}});
      }
    }
    EXPECT_EQ(Shots(sym::FireEnemyBulletChecked), expected);
    EXPECT_EQ(Seed(), s.seed);
  }
}

// The streams leave 12 pixels left and right of the body, 28 up; the body
// moves 10 pixels right after the first pair, which turns the aims by 30.
TEST_F(G2BVolleyTest, TwinStreamSnapsToItsAimsThenFollowsByTwoUnitsAPair) {
  struct Row {
    const char* name;
    int32_t p0;
    bool players;
    int pairs, end;  // end 0: still running after 400 frames
  };
  const Row rows[] = {
      {"three pairs", 3, true, 3, 12},         {"one pair", 1, true, 1, 2},    {"negative: one pair", -1, true, 1, 2},
      {"none: waits for ever", 0, true, 0, 0}, {"byte clear", 2, false, 2, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Poke<int32_t>(area_ + 8, kAnchorX);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::G2BTwinStreamStarter, {static_cast<uint32_t>(row.p0)});
    int end = 0;
    while (frame_ < 400 && end == 0) {
      if (Run(handle) == 0) end = frame_;
      if (frame_ == 2) MoveBody(10 * kPx);
    }
    EXPECT_EQ(end, row.end);

    const int gap = row.players ? 5 : 6;
    const int32_t ways = row.players ? 11 : 5, spacing = row.players ? 22 : 56, speed = row.players ? 4 : -11;
    const int32_t y = kAnchorY - 28 * kPx;
    std::vector<std::pair<int, Args>> expected;
    for (int v = 0; v < row.pairs; ++v) {
      const int32_t x = kAnchorX + (v > 0 ? 10 * kPx : 0);
      const int32_t turn = 2 * v;
      expected.push_back(
          {2 + gap * v, {Owner(), 19, x + 12 * kPx, y, speed, Aim(kAnchorX + 12 * kPx, y) + turn, ways, spacing, -1}});
      expected.push_back(
          {2 + gap * v, {Owner(), 19, x - 12 * kPx, y, speed, Aim(kAnchorX - 12 * kPx, y) + turn, ways, spacing, -1}});
    }
    EXPECT_EQ(Shots(sym::FireEnemyBullet), expected);
  }
}

// Series of pairs from alternating sides: the first series' side is the
// other of the drawn bit, the aim is taken on a series' first volley and the
// sweep moves away from it by one unit a volley. A stop word set during the
// second series ends the task with that series' last volley.
TEST_F(G2BVolleyTest, SidePairsFireSeriesFromAlternatingSidesUntilStopped) {
  struct Row {
    bool players;
    int wait, volleys;
    int32_t speed, speed_step;
    int32_t c1, s1, c2, s2;
  };
  for (const Row row : {Row{true, 5, 5, -16, 3, 7, 24, 8, 32}, Row{false, 32, 4, -26, 0, 3, 80, 4, 88}}) {
    SCOPED_TRACE(row.players);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Poke<int32_t>(area_ + 8, kAnchorX);
    log_.clear();
    SetPlayers(row.players);
    const uint32_t handle = Launch(sym::G2BSidePairStarter, {77});
    const int32_t bit = BlockWord(handle, 32);

    // The first series starts on the first frame and fires from the next,
    // every 4 frames. The second starts once the wait has run out after
    // the first's last volley; its step countdown still holds its reload,
    // so its first volley comes 4 frames later.
    const int first_last = 2 + 4 * (row.volleys - 1);
    const int second_start = first_last + row.wait + 1;
    const int first_volley[2] = {2, second_start + 4};
    const int last = first_volley[1] + 4 * (row.volleys - 1);
    int end = 0;
    while (frame_ < 400 && end == 0) {
      if (Run(handle) == 0) end = frame_;
      if (frame_ == 4) MoveBody(10 * kPx);  // inside the first series
      if (frame_ == second_start + 2) Call<uint32_t>(sym::MarkTask30, manager_, handle);
    }
    EXPECT_EQ(end, last);

    std::vector<std::pair<int, Args>> expected;
    for (int series = 0; series < 2; ++series) {
      const int32_t right = (bit + 1 + series) & 1;
      const int32_t m = right ? 1 : -1;
      const int32_t aim = Aim(kAnchorX + (series > 0 ? 10 * kPx : 0), kAnchorY - 64 * kPx);
      for (int v = 0; v < row.volleys; ++v) {
        const int frame = first_volley[series] + 4 * v;
        const int32_t x = kAnchorX + (frame > 4 ? 10 * kPx : 0);
        const int32_t angle = aim - m * v;
        const int32_t speed = row.speed + row.speed_step * v;
        expected.push_back(
            {frame, {Owner(), 33, x + m * 20 * kPx, kAnchorY - 74 * kPx, speed, angle, row.c1, row.s1, 0}});
        expected.push_back(
            {frame, {Owner(), 33, x + m * 24 * kPx, kAnchorY - 96 * kPx, speed, angle, row.c2, row.s2, 0}});
      }
    }
    EXPECT_EQ(Shots(sym::FireEnemyBullet), expected);
  }
}

}  // namespace
}  // namespace sub_task_tests
}  // namespace orvane::module
