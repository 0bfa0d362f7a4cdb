#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// A record at a known position, a band table and a direction double that
// returns a value with high bits set (only the low 16 bits are kept).
class RangeBandTest : public ModuleTest {
 protected:
  RangeBandTest() : ModuleTest(kSelaNormalBuild) {
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& c, uint8_t*) { c.r3 = 0xABCD0123; });
    record_ = Alloc(32);
    Poke<int32_t>(record_ + 8, kX);
    Poke<int32_t>(record_ + 12, kY);
  }
  void SetTable(const std::vector<std::pair<int32_t, int32_t>>& entries) {
    uint32_t i = 0;
    for (auto [threshold, value] : entries) {
      Poke<int32_t>(Addr(sym::RangeBandTable) + 8 * i, threshold);
      Poke<int32_t>(Addr(sym::RangeBandTable) + 8 * i + 4, value);
      ++i;
    }
  }
  uint32_t Measure(int32_t tx, int32_t ty) { return Call<uint32_t>(sym::AimAndRangeBand, record_, tx, ty); }
  int32_t Band() { return Peek<int32_t>(record_ + 20); }
  int32_t Distance() { return Peek<int32_t>(record_ + 24); }

  static constexpr int32_t kX = 0x500000, kY = 0x300000;
  uint32_t record_ = 0;
};

TEST_F(RangeBandTest, IntegerSquareRootIsTheFloorOfTheRoot) {
  const struct {
    int32_t n, root;
  } cases[] = {{0, 0},    {-5, 0},   {1, 1},     {2, 1},       {3, 1},          {4, 2},
               {15, 3},   {16, 4},   {17, 4},    {99, 9},      {100, 10},       {65535, 255},
               {65536, 256}, {2147395600, 46340}, {2147483647, 46340}, {INT32_MIN, 0}};
  for (const auto& k : cases) {
    EXPECT_EQ(Call<int32_t>(sym::IntegerSquareRoot, k.n), k.root) << k.n;
  }
}

TEST_F(RangeBandTest, DistanceAngleAndBand) {
  SetTable({{0x100000, 1}, {0x400000, 3}, {0x800000, 5}, {-1, 99}});
  const struct {
    int32_t dx, dy, distance, band;
    uint32_t result;
  } cases[] = {
      {0, 0, 0, 1, 0},                        // on the object: the first band
      {0x80000, 0x80000, 0xC0000, 1, 0},      // dx = dy: dx + dx / 2
      {-0x200000, 0x100000, 0x280000, 3, 0},  // x the larger
      {0x30000, -0x500000, 0x518000, 5, 1},   // y the larger
      {0x800000, 0, 0x800000, 5, 1},          // at the last threshold: its band stays
      {0x7FFFFF, 0, 0x7FFFFF, 5, 1},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(Measure(kX + k.dx, kY + k.dy), k.result) << k.dx << "," << k.dy;
    EXPECT_EQ(Distance(), k.distance);
    EXPECT_EQ(Band(), k.band);
    EXPECT_EQ(Peek<uint32_t>(record_ + 16), 0x0123u);
  }
  // The target goes first, the object second.
  const auto calls = CallsOf(sym::AngleStep);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[0]), kX);
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[2]), kX);
  EXPECT_EQ(static_cast<int32_t>(calls[0].r[3]), kY);
}

TEST_F(RangeBandTest, EmptyTableKeepsTheOldBand) {
  SetTable({{-1, 2}});
  for (int32_t old : {7, 3}) {
    Poke<int32_t>(record_ + 20, old);
    EXPECT_EQ(Measure(kX + 0x10000, kY), old >= 4 ? 1u : 0u);
    EXPECT_EQ(Band(), old);
  }
}

// The slot units' steering over the same bands: its record's position at
// +4/+8, the heading at +304 and twice the band at +308, which an empty
// table leaves as it was.
TEST_F(RangeBandTest, TheSlotUnitsSteeringTakesTwiceTheBand) {
  const uint32_t unit = Alloc(1928);
  Poke<int32_t>(unit + 4, kX);
  Poke<int32_t>(unit + 8, kY);
  const auto steer = [&](int32_t dx) { return Call<uint32_t>(sym::SteerUnitTowardPoint, unit, kX + dx, kY); };
  SetTable({{0x100000, 1}, {0x400000, 2}, {-1, 99}});
  EXPECT_EQ(steer(0x80000), 0u);
  EXPECT_EQ(Peek<int32_t>(unit + 308), 2);
  EXPECT_EQ(Peek<uint32_t>(unit + 304), 0xABCD0123u);
  EXPECT_EQ(steer(0x200000), 1u);  // 4 is near
  EXPECT_EQ(Peek<int32_t>(unit + 308), 4);
  SetTable({{-1, 2}});
  EXPECT_EQ(steer(0x80000), 1u);
  EXPECT_EQ(Peek<int32_t>(unit + 308), 4);
}

// A table without an end mark is walked no further than its room in the
// module data: a distance past every threshold takes the last entry's band.
TEST_F(RangeBandTest, UnendedTableStopsAtItsLastEntry) {
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (int32_t i = 0; i < 16; ++i) entries.push_back({0x10000 * (i + 1), i});
  SetTable(entries);
  Poke<int32_t>(Addr(sym::RangeBandTable) + 128, 0x7FFFFFFF);  // past the table: never read
  Poke<int32_t>(Addr(sym::RangeBandTable) + 132, 77);
  EXPECT_EQ(Measure(kX + 0x7F0000, kY), 1u);
  EXPECT_EQ(Band(), 15);
}

}  // namespace
}  // namespace orvane::module
