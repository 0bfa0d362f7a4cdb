/*
 * Checks the routine that turns a table of burst entries into particle and spark requests, and the
 * routine that draws a sprite group. Table copies host structs into module memory, Emit passes
 * them on at a fixed point, and the two pools then hold the requests that were made. The expected
 * values are replayed on the host from the same seed, so the replay must take its draws in the
 * routine's order and number. SetSeed therefore has to come before Emit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/burst_fixture.h"

namespace orvane::module::burst_table_test {
namespace {

// The host form of one table record: ten 32-bit words, 40 bytes, in the order in which Table
// writes them.
struct Entry {
  uint32_t kind_a, variant;
  int32_t offset_x, offset_y, speed, direction, lifetime;
  uint32_t kind_b;
  int32_t pair_count;
  uint32_t mirror;
};

class BurstTableTest : public BurstTest {
 protected:
  static constexpr int32_t kAtX = 10 * kPixel, kAtY = 20 * kPixel;
  static constexpr uint32_t kParameter = 50;
  static constexpr int32_t kLayer = 2;

  uint32_t Table(const std::vector<Entry>& entries) {
    const uint32_t table = Alloc(static_cast<uint32_t>(entries.size() * 40));
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      const uint32_t a = table + static_cast<uint32_t>(i * 40);
      // Signed fields are stored as their two's complement bits, so a speed of -5 becomes
      // 0xFFFFFFFB.
      const uint32_t words[] = {e.kind_a, e.variant, static_cast<uint32_t>(e.offset_x),
                                static_cast<uint32_t>(e.offset_y), static_cast<uint32_t>(e.speed),
                                static_cast<uint32_t>(e.direction), static_cast<uint32_t>(e.lifetime),
                                e.kind_b, static_cast<uint32_t>(e.pair_count), e.mirror};
      for (uint32_t k = 0; k < 10; ++k) Poke<uint32_t>(a + 4 * k, words[k]);
    }
    return table;
  }
  void Emit(uint32_t table, uint32_t count) {
    Call(sym::EmitBurstTable, table, count, Words({static_cast<uint32_t>(kAtX), static_cast<uint32_t>(kAtY)}),
         kParameter, static_cast<uint32_t>(kLayer));
  }
};

const std::vector<Entry> kEntries = {
    // A slow entry thrown backwards, mirrored, without sparks.
    {7, 0x12340003, 1 * 0x10000, -2 * 0x10000, -5, 100, 30, 9, 0, 1},
    // Two spark pairs.
    {8, 5, 0, 0, 10, 0, 12, 11, 2, 0},
    // A negative pair count makes no sparks either.
    {6, 1, 0, 3 * 0x10000, 4, 511, 1, 12, -1, 0},
};

TEST_F(BurstTableTest, EveryEntryGivesOneParticleFromItsOwnDraws) {
  const uint32_t seed = 0x2468ACE1;
  SetSeed(seed);
  Emit(Table(kEntries), 3);

  ASSERT_EQ(pool_a.size(), 3u);
  uint32_t s = seed;
  for (size_t i = 0; i < kEntries.size(); ++i) {
    SCOPED_TRACE(i);
    const Entry& e = kEntries[i];
    const Request& r = pool_a[i];
    EXPECT_EQ(r.kind, e.kind_a);
    EXPECT_EQ(r.parameter, kParameter);
    EXPECT_EQ(r.x, kAtX + e.offset_x);
    EXPECT_EQ(r.y, kAtY + e.offset_y);
    EXPECT_EQ(r.spawn_kind, e.kind_a);
    EXPECT_EQ(r.spawn_number, kParameter);

    // The draw runs from 0 to 16, so taking 8 off centres it on the entry's direction. The sum is
    // stored unwrapped: 511 may become 519, and the mask applies to the sine lookups alone.
    const int32_t direction = e.direction + static_cast<int32_t>(DrawFrom(s, 16)) - 8;
    const int32_t extra = static_cast<int32_t>(DrawFrom(s, 1));
    // Spark draws lie between this entry's draws and the next entry's, so the replay has to use
    // them up here. Two pairs take four draws; a count of 0 or -1 takes none.
    for (int32_t k = 0; k < 2 * e.pair_count; ++k) DrawFrom(s, 80);
    const int32_t speed = 3 * e.speed / 2;
    const uint32_t p = r.particle;
    EXPECT_EQ(Peek<int32_t>(p + 108), direction);
    EXPECT_GE(direction, e.direction - 8);
    EXPECT_LE(direction, e.direction + 8);
    EXPECT_EQ(Peek<int32_t>(p + 104), speed);
    // Adding 128, a quarter of the 512 steps, turns the sine lookup into a cosine.
    EXPECT_EQ(Peek<int32_t>(p + 40), speed * WordAt(sym::SineTable512, (direction + 128) & 511));
    EXPECT_EQ(Peek<int32_t>(p + 36), speed * static_cast<int32_t>(WordAt(sym::SineTable512, direction & 511)));
    EXPECT_EQ(Peek<uint32_t>(p + 148), e.mirror);
    EXPECT_EQ(Peek<uint32_t>(p + 140), 112u);
    EXPECT_EQ(Peek<int32_t>(p + 144), kLayer);
    EXPECT_EQ(Peek<int32_t>(p + 112), e.lifetime + 2 * extra);
    // The upper half of the variant is dropped: 0x12340003 arrives as 3.
    EXPECT_EQ(Peek<uint32_t>(p + 100), e.variant & 0xFFFF);
  }
  // (3 x -5) / 2 truncates toward zero.
  EXPECT_EQ(Peek<int32_t>(pool_a[0].particle + 104), -7);
  EXPECT_EQ(Seed(), s);
  // Two draws for each of the three entries and four for the sparks make ten.
  EXPECT_EQ(Seed(), SeedAfter(seed, 2 * 3 + 4));
}

TEST_F(BurstTableTest, SparksComeInPairsAtTheEntrysPlace) {
  SetSeed(77);
  Emit(Table(kEntries), 3);

  ASSERT_EQ(pool_b.size(), 4u);
  uint32_t s = 77;
  // Skips the direction and lifetime draws of the first two entries, because the sparks belong to
  // the second. Its offsets are zero, so its place is the emit point itself.
  DrawFrom(s, 16), DrawFrom(s, 1), DrawFrom(s, 16), DrawFrom(s, 1);
  for (const Request& r : pool_b) {
    EXPECT_EQ(r.kind, 11u);
    EXPECT_EQ(r.parameter, kParameter + 1);
    EXPECT_EQ(r.spawn_number, kParameter + 1);
    EXPECT_EQ(r.spawn_kind, 11u);
    EXPECT_EQ(r.x, kAtX);
    EXPECT_EQ(r.y, kAtY);
    const uint32_t delay = 8 + DrawFrom(s, 80);
    EXPECT_EQ(Peek<uint16_t>(r.particle + 26), delay);
    EXPECT_GE(delay, 8u);
    EXPECT_LE(delay, 88u);
  }
}

TEST_F(BurstTableTest, FullPoolsTakeNothingButTheDrawsAreMadeAllTheSame) {
  const struct {
    // A free count of 0 makes a pool refuse, while the refused requests are still recorded. The
    // seed must end up the same in all three rows.
    const char* name;
    int pool_a, pool_b;
  } kCases[] = {{"pool A full", 0, -1}, {"pool B full", -1, 0}, {"both full", 0, 0}};
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    pool_a.clear();
    pool_b.clear();
    pool_a_free = row.pool_a;
    pool_b_free = row.pool_b;
    SetSeed(1234);
    Emit(Table(kEntries), 3);
    EXPECT_EQ(pool_a.size(), 3u);
    EXPECT_EQ(pool_b.size(), 4u);  // the spark requests are still made
    EXPECT_EQ(Seed(), SeedAfter(1234, 10));
  }
}

TEST_F(BurstTableTest, ACountOfZeroEmitsNothing) {
  SetSeed(5);
  Emit(Table(kEntries), 0);
  EXPECT_TRUE(pool_a.empty());
  EXPECT_EQ(Seed(), 5u);
}

TEST_F(BurstTableTest, ASpriteGroupDrawsItsRunOfIdsEachAtItsOffset) {
  const uint32_t offsets = Alloc(6);
  // Signed x, y byte pairs, one for each sprite. The last pair holds the extremes of a byte and
  // puts the third sprite at 50 + 127 = 177 and 60 - 128 = -68 pixels.
  const int8_t pairs[] = {1, -2, -3, 4, 127, -128};
  for (uint32_t i = 0; i < 6; ++i) Poke<int8_t>(offsets + i, pairs[i]);
  const struct {
    const char* name;
    uint16_t first, count;
    std::vector<uint32_t> ids;
  } kCases[] = {
      {"three sprites", 100, 3, {100, 101, 102}},
      {"no first sprite", 0, 3, {}},
      {"no sprites", 100, 0, {}},
  };
  for (const auto& row : kCases) {
    SCOPED_TRACE(row.name);
    sprites.clear();
    // A group is eight bytes: the first sprite id, the count, and the address of the offset pairs.
    // Either a first id of 0 or a count of 0 draws nothing.
    const uint32_t group = Alloc(8);
    Poke<uint16_t>(group, row.first);
    Poke<uint16_t>(group + 2, row.count);
    Poke<uint32_t>(group + 4, offsets);
    Call(sym::DrawSpriteGroup, group, 50 * kPixel, 60 * kPixel, 77u);
    ASSERT_EQ(sprites.size(), row.ids.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
      EXPECT_EQ(sprites[i].id, row.ids[i]);
      EXPECT_EQ(sprites[i].x, (50 + pairs[2 * i]) * kPixel);
      EXPECT_EQ(sprites[i].y, (60 + pairs[2 * i + 1]) * kPixel);
      EXPECT_EQ(sprites[i].layer, 77u);
    }
  }
}

}  // namespace
}  // namespace orvane::module::burst_table_test
