// The group-4 composite enemy's spread-and-volley attack C1 as the common
// build carries it, on the starter's block.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/g4_common_attack_fixture.h"

namespace orvane::module::g4_common_attack_tests {
namespace {

class G4SpreadVolleys : public G4CommonAttackTest {
 protected:
  uint32_t StartC1() {
    return StartWorkerOn(sym::RandomPairVolleysWorker, 84,
                         {{0, 32},
                          {4, 64},
                          {8, 1},
                          {20, 14},
                          {24, 14},
                          {36, 14},
                          {40, 5},
                          {48, 32},
                          {52, 32},
                          {56, 4},
                          {60, 4},
                          {64, 29},
                          {68, 29},
                          {72, 5},
                          {76, 5}});
  }
};

constexpr int32_t kGunAim = 3 * 80 + 90;

// The first cycle: 15 single-pair sets 9 frames apart from frame 33, then
// 30 volley ticks 5 frames apart from 33 frames later, a six-point volley
// on every fourth; held fire changes nothing but the bullets, and the
// generator is stepped once a pair and once a tick all the same.
TEST_F(G4SpreadVolleys, FirstSpreadAndVolleyPhases) {
  for (const bool no_fire : {false, true}) {
    SCOPED_TRACE(no_fire);
    shots_.clear();
    SetWord(sym::NoFireTimer, no_fire ? 1 : 0);
    SetSeed(2024);
    const uint32_t handle = StartC1();
    for (int f = 0; f < 159; ++f) Run(handle);
    EXPECT_EQ(Seed(), SeedAfter(2024, 15));
    EXPECT_EQ(BlockWord(handle, 44), 1);
    EXPECT_EQ(Peek<int32_t>(Tail(kVolleyFlag)), 1);
    EXPECT_EQ(Peek<int32_t>(Tail(kVolleyMark)), 10);
    EXPECT_EQ(TasksAt(sym::StartPartModeAnimF), 0u);  // no cue before the first spread
    for (int f = 159; f < 337; ++f) Run(handle);
    EXPECT_EQ(Seed(), SeedAfter(2024, 45));
    EXPECT_EQ(BlockWord(handle, 44), 0);
    EXPECT_EQ(Peek<int32_t>(Tail(kVolleyFlag)), 0);
    EXPECT_EQ(TasksAt(sym::StartPartModeAnimE), no_fire ? 2u : 1u);
    // The next cycle's words: +4 56, sets 18, parameter 24, field 6; the
    // volley's pause 31, 40 ticks, parameter 15 and the first extra shot.
    const int32_t next[][2] = {{4, 56}, {24, 18}, {36, 24}, {40, 6}, {52, 31}, {68, 39}, {76, 15}, {80, 2}};
    for (const auto& [offset, value] : next) EXPECT_EQ(BlockWord(handle, static_cast<uint32_t>(offset)), value);
    Call<uint32_t>(sym::KillTask30, manager_, handle);
    if (no_fire) {
      EXPECT_TRUE(shots_.empty());
      continue;
    }
    const std::vector<Shot> pairs = ShotsOfKind(46);
    ASSERT_EQ(pairs.size(), 30u);
    for (size_t i = 0; i < 30; i += 2) {
      EXPECT_EQ(pairs[i].frame, 33 + 9 * static_cast<int>(i / 2));
      EXPECT_EQ(pairs[i].angle % 4, 0);
      EXPECT_EQ(pairs[i + 1].angle, (pairs[i].angle - 256) & 511);
      EXPECT_EQ(pairs[i].x, 80 * kPx);
      EXPECT_EQ(pairs[i].parameter, 14 - 16);
      EXPECT_EQ(State(pairs[i]), 2);
      EXPECT_EQ(Half(pairs[i], 18), 5);
      EXPECT_EQ(Half(pairs[i], 20), 12);
    }
    const std::vector<Shot> volley = ShotsOfKind(19);
    ASSERT_EQ(volley.size(), 8u * 6u + 30u);
    // The first tick (frame 192, ticks left 29): the aimed shot only.
    EXPECT_EQ(volley[0].frame, 192);
    EXPECT_EQ(volley[0].parameter, 5 - 16);
    EXPECT_GE(volley[0].angle, kGunAim - 12);
    EXPECT_LE(volley[0].angle, kGunAim + 12);
    EXPECT_EQ(State(volley[0]), 0);
    // The second tick (ticks left 28): the six points, then the aimed shot.
    struct Point {
      int32_t x, y, parameter, turn;
    };
    const Point six[] = {
        {100 * kPx - 0x80000, 80 * kPx - 0x160000, -21, 4}, {100 * kPx + 0x50000, 80 * kPx - 0x80000, -11, 0},
        {100 * kPx + 0xF0000, 80 * kPx + 0x80000, -1, -4},  {60 * kPx + 0x80000, 80 * kPx - 0x160000, -21, -4},
        {60 * kPx - 0x50000, 80 * kPx - 0x80000, -11, 0},   {60 * kPx - 0xF0000, 80 * kPx + 0x80000, -1, 4}};
    for (size_t i = 0; i < 6; ++i) {
      const Shot& s = volley[1 + i];
      EXPECT_EQ(s.frame, 197);
      EXPECT_EQ((std::vector<int32_t>{s.x, s.y, s.parameter, s.angle}),
                (std::vector<int32_t>{six[i].x, six[i].y, 5 + six[i].parameter, Aim(six[i].x, six[i].y) + six[i].turn}))
          << i;
    }
    EXPECT_EQ(volley.back().frame, 192 + 5 * 29);
  }
}

// The extra aimed shots come in as the volleys grow heavier: one when the
// parameter base becomes 15, both when it becomes 25.
TEST_F(G4SpreadVolleys, ExtraShotsJoinInOrder) {
  SetSeed(77);
  const uint32_t handle = StartC1();
  Poke<int32_t>(Block(handle) + 44, 1);
  Poke<int32_t>(Block(handle) + 48, 0);
  Poke<int32_t>(Block(handle) + 64, 1);
  Poke<int32_t>(Block(handle) + 80, 4);
  Run(handle);
  const std::vector<Shot> shots = ShotsOfKind(19);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(Half(shots[0], 20), 160);
  EXPECT_EQ(Half(shots[1], 20), 80);
  EXPECT_EQ(shots[0].angle, kGunAim);
  EXPECT_EQ(State(shots[2]), 0);
  // The spread shot turns off the aim by the draw of 0..24, less 12.
  HostSeed seed{77};
  EXPECT_EQ(shots[2].angle, kGunAim + static_cast<int32_t>(seed.Int(24)) - 12);
}

// The end of a volley phase: the parameter base rises by 10 to 45; the
// extra-shot level rises by 2 when it becomes 15 or 25, and the tick reload
// shortens by 1 (to 2 at least) each time it ends at 45.
TEST_F(G4SpreadVolleys, VolleyPhaseEndRaisesTheLevelAndShortensTheTicks) {
  struct Row {
    int32_t base, level, next_reload;        // +76, +80, +60 before
    int32_t new_base, new_level, new_reload;  // after
  };
  for (const Row row : {Row{15, 2, 4, 25, 4, 4}, Row{35, 4, 4, 45, 4, 3}, Row{45, 4, 2, 45, 4, 2}}) {
    SCOPED_TRACE(row.base);
    const uint32_t handle = StartC1();
    for (const auto& [offset, value] :
         {std::pair<uint32_t, int32_t>{44, 1}, {48, 0}, {64, 0}, {76, row.base}, {80, row.level}, {60, row.next_reload}})
      Poke<int32_t>(Block(handle) + offset, value);
    Run(handle);
    EXPECT_EQ(BlockWord(handle, 44), 0);
    EXPECT_EQ(BlockWord(handle, 76), row.new_base);
    EXPECT_EQ(BlockWord(handle, 72), row.new_base);
    EXPECT_EQ(BlockWord(handle, 80), row.new_level);
    EXPECT_EQ(BlockWord(handle, 60), row.new_reload);
    EXPECT_EQ(BlockWord(handle, 56), row.new_reload);
    Call<uint32_t>(sym::KillTask30, manager_, handle);
  }
}

}  // namespace
}  // namespace orvane::module::g4_common_attack_tests
