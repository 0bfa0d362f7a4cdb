/*
 * Calls the guest's leaderboard routines with tables of inputs and checks the view id, the column
 * and the stats request they give back, for inputs outside the table as well.
 */
#include <gtest/gtest.h>

#include "generated/default/services/leaderboard_ids.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

using LeaderboardIdsTest = MainImageTest;

TEST_F(LeaderboardIdsTest, LookUpGivesTheViewIdOfEachEntry) {
  struct Case {
    uint32_t a, b, c;
    uint32_t id;
  } cases[] = {
      {0, 0, 0, 100}, {7, 2, 4, 824}, {2, 1, 0, 310}, {4, 2, 2, 522}, {1, 1, 3, 213}, {5, 0, 1, 601},
      // Past the table's entries: no view.
      {2, 0, 1, 0}, {4, 0, 3, 0}, {8, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 5, 0}, {0xFFFFFFFF, 0, 0, 0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Call<uint32_t>(sym::LeaderboardIdTable_Lookup, test.a, test.b, test.c), test.id)
        << test.a << " " << test.b << " " << test.c;
  }
}

// The column is 1 + (x & 1) + 2 * (y & 1), so higher bits are ignored: (3, 2) gives 1 + 1 + 0 = 2.
TEST_F(LeaderboardIdsTest, SubIndexTakesBitZeroOfEachOption) {
  struct Case {
    uint32_t x, y, column;
  } cases[] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}, {2, 0, 1}, {3, 2, 2}, {0xFFFFFFFF, 0xFFFFFFFF, 4}};
  for (const Case& test : cases) {
    EXPECT_EQ(Call<uint32_t>(sym::LeaderboardSubIndex, test.x, test.y), test.column) << test.x << " " << test.y;
  }
}

TEST_F(LeaderboardIdsTest, FillStatsSpecAsksForColumnsOneToEight) {
  const uint32_t spec = Alloc(sizeof(StatsSpec));
  // The slots are filled with 0xEEEE first, so a slot the routine skips differs from one it wrote.
  for (uint32_t i = 0; i < kStatsSpecColumns; ++i) Poke<uint16_t>(spec + 8 + 2 * i, 0xEEEE);
  Call(sym::FillStatsSpec, uint32_t{413}, spec);
  EXPECT_EQ(Peek<uint32_t>(spec), 413u);
  EXPECT_EQ(Peek<uint32_t>(spec + 4), 8u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<uint16_t>(spec + 8 + 2 * i), i + 1);
  EXPECT_EQ(Peek<uint16_t>(spec + 8 + 2 * 8), 0xEEEE) << "the other slots are left";
}

}  // namespace
}  // namespace orvane::main_image
