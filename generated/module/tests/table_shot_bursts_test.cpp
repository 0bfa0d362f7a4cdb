/*
 * Checks two routines that turn a table of nine-word rows into bursts of delayed effects and
 * sparks. SeedTable writes known rows into module memory and returns them, Burst runs a routine at
 * a fixed point, and ExpectBurst walks the rows beside the recorded spawn calls. It replays the
 * random draws from the same starting seed, so an extra, missing or reordered draw shows up in the
 * checked angles and delays or in the final seed. The two routines differ in how a row's height
 * affects the layer and in when they set the creation layer word.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/tests/unit_c_parts_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPointX = 120 * kPx, kPointY = 192 * kPx;
constexpr int32_t kShotLayer = 30;
// A marker handed to the burst, which must turn up in the anchor field of the records it fills.
constexpr uint32_t kShotCopyWord = 0x00C0FFEE;

// The fields follow the order of the table words, except that the table has one more word after
// kind. A spark_count of 0 or -1 both mean no sparks.
struct ShotRow {
  uint32_t kind;
  int32_t offset_x, offset_y, speed, direction, delay;
  uint32_t spark_kind;
  int32_t spark_count;
};

// A straight line instead of a sine: the 512 angles give 512 different values from -700 to 833, so
// a wrong angle cannot produce the right velocity. The mask lets callers pass heading + 128
// without wrapping it first.
int32_t ShotSine(uint32_t a) { return 3 * static_cast<int32_t>(a & 511) - 700; }

class TableShotBurstTest : public UnitCPartsTest {
 protected:
  TableShotBurstTest() {
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(ShotSine(a)), a);
  }

  // Rows i of a table: the offsets of `heights` in turn, sparks on every
  // third row.
  std::vector<ShotRow> SeedTable(DataSymbol table, uint32_t rows, const std::vector<int32_t>& heights) {
    std::vector<ShotRow> seeded;
    for (uint32_t i = 0; i < rows; ++i) {
      // Row 3 gets 3 sparks, row 6 gets 2 and row 9 gets 1; rows 0 and 12 get 0, and the rows
      // between have -1. Cycling through the heights puts them at varying directions and delays.
      const ShotRow row{50 + i,
                        (static_cast<int32_t>(i) - 10) * kPx,
                        heights[i % heights.size()],
                        60 + static_cast<int32_t>(i),
                        static_cast<int32_t>(i * 5 % 64),
                        static_cast<int32_t>(i % 3),
                        80 + i,
                        i % 3 == 0 ? static_cast<int32_t>(i % 4) : -1};
      // The second word is filled with 0xDEAD and has no field in ShotRow, so a routine that used
      // it would miss the expected values.
      const uint32_t words[9] = {row.kind,
                                 0xDEAD,
                                 static_cast<uint32_t>(row.offset_x),
                                 static_cast<uint32_t>(row.offset_y),
                                 static_cast<uint32_t>(row.speed),
                                 static_cast<uint32_t>(row.direction),
                                 static_cast<uint32_t>(row.delay),
                                 row.spark_kind,
                                 static_cast<uint32_t>(row.spark_count)};
      for (uint32_t w = 0; w < 9; ++w) SetWord(table, words[w], 9 * i + w);
      seeded.push_back(row);
    }
    return seeded;
  }

  // Checks the burst's calls against its rows, drawing as the game draws.
  void ExpectBurst(const std::vector<ShotRow>& rows, bool raised) {
    HostSeed seed{kSeed};
    size_t object = 0, particle = 0;
    for (const ShotRow& row : rows) {
      // The division rounds toward zero: -130 pixels gives -2 and 200 gives 3, while -63 gives 0.
      const int32_t layer = raised ? kShotLayer + row.offset_y / kPx / 64 : kShotLayer;
      const SpawnCall& first = objects_.at(object++);
      EXPECT_EQ(first.kind, row.kind);
      EXPECT_EQ(first.depth, layer) << row.kind;
      EXPECT_EQ(first.x, kPointX + row.offset_x);
      EXPECT_EQ(first.y, kPointY + row.offset_y);
      // The order of these statements matters, as each takes the next draw. Direction 5 gives a
      // heading of 48 to 64, and the second draw adds 0 or 2 to the delay.
      const uint32_t heading = 8 * static_cast<uint32_t>(row.direction + 1) + seed.Mod(17);
      const int32_t delay = row.delay + 2 * static_cast<int32_t>(seed.Next() & 1);
      // With the ring full there is no record to look at. The draws stand outside this test
      // because the game makes them either way.
      if (first.record) {
        EXPECT_EQ(Peek<int32_t>(first.record + offsetof(DelayedEffectRecord, speed1)), row.speed);
        EXPECT_EQ(Peek<uint32_t>(first.record + offsetof(DelayedEffectRecord, angle1)), heading);
        EXPECT_EQ(Peek<int32_t>(first.record + offsetof(DelayedEffectRecord, vx1)), row.speed * ShotSine(heading));
        EXPECT_EQ(Peek<int32_t>(first.record + offsetof(DelayedEffectRecord, vy1)),
                  row.speed * ShotSine(heading + 128));
        EXPECT_EQ(Peek<uint32_t>(first.record + offsetof(DelayedEffectRecord, anchor)), kShotCopyWord);
        EXPECT_EQ(Peek<int32_t>(first.record + offsetof(DelayedEffectRecord, alpha)), 112);
        EXPECT_EQ(Peek<int32_t>(first.record + offsetof(DelayedEffectRecord, start_delay)), delay);
      }

      // The row's second object appears at the burst point itself, without the row's offset but on
      // the row's layer. It flies at speed 64 in a free direction and starts 2 or 4 frames after
      // the row's delay.
      const SpawnCall& second = objects_.at(object++);
      EXPECT_EQ(second.kind, 13u);
      EXPECT_EQ(second.depth, layer);
      EXPECT_EQ(second.x, kPointX);
      EXPECT_EQ(second.y, kPointY);
      EXPECT_EQ(second.arg_kind, 13u);
      EXPECT_EQ(second.number, static_cast<uint32_t>(layer));
      const uint32_t angle = seed.Next() & 511;
      const int32_t second_delay = row.delay + 2 + 2 * static_cast<int32_t>(seed.Next() & 1);
      if (second.record) {
        EXPECT_EQ(Peek<int32_t>(second.record + offsetof(DelayedEffectRecord, speed1)), 64);
        EXPECT_EQ(Peek<uint32_t>(second.record + offsetof(DelayedEffectRecord, angle1)), angle);
        EXPECT_EQ(Peek<uint32_t>(second.record + offsetof(DelayedEffectRecord, anchor)), kShotCopyWord);
        EXPECT_EQ(Peek<int32_t>(second.record + offsetof(DelayedEffectRecord, alpha)), 112);
        EXPECT_EQ(Peek<int32_t>(second.record + offsetof(DelayedEffectRecord, start_delay)), second_delay);
      }

      // Sparks take no draws. A count of 0 or -1 skips the loop, so the particle index stays in
      // step with the recorded calls.
      for (int32_t n = 0; n < row.spark_count; ++n) {
        const SpawnCall& p = particles_.at(particle++);
        EXPECT_EQ(p.kind, row.spark_kind);
        EXPECT_EQ(p.depth, layer);
        EXPECT_EQ(p.x, kPointX + row.offset_x);
        EXPECT_EQ(p.y, kPointY + row.offset_y);
        EXPECT_EQ(p.arg_kind, row.spark_kind);
        EXPECT_EQ(p.number, static_cast<uint32_t>(layer));
      }
    }
    // Both indexes must end at the list sizes, which rules out spawn calls beyond those the rows
    // account for.
    EXPECT_EQ(object, objects_.size());
    EXPECT_EQ(particle, particles_.size());
    EXPECT_EQ(Seed(), seed.seed);
  }

  void Burst(CodeSymbol burst) { Call(burst, Words({kPointX, kPointY}), kShotLayer, kShotCopyWord); }
};

// Burst A raises a row's layer by its whole height over 64 pixels, toward
// zero: -64.0 takes the layer one down, -63.99 to 63.99 keep it.
TEST_F(TableShotBurstTest, BurstARaisesTheLayerByTheRowsHeight) {
  const std::vector<ShotRow> rows =
      SeedTable(sym::TableShotTableA, 29, {-64 * kPx, -64 * kPx + 1, 64 * kPx - 1, 64 * kPx, 0, 200 * kPx, -130 * kPx});
  Burst(sym::TableShotBurstA);
  ASSERT_EQ(objects_.size(), 58u);
  ExpectBurst(rows, true);
  // There are two objects to a row, so indexes 0, 2 and 6 are the first objects of rows 0, 1 and
  // 3, with heights of -64, just above -64, and 64 pixels.
  EXPECT_EQ(objects_[0].depth, kShotLayer - 1);
  EXPECT_EQ(objects_[2].depth, kShotLayer);
  EXPECT_EQ(objects_[6].depth, kShotLayer + 1);
}

TEST_F(TableShotBurstTest, BurstBKeepsOneLayer) {
  // Under burst A these heights would shift the layer by -1, 3 and 0; here it must stay at 30
  // throughout.
  const std::vector<ShotRow> rows = SeedTable(sym::TableShotTableB, 12, {-64 * kPx, 200 * kPx, 3 * kPx});
  Burst(sym::TableShotBurstB);
  ASSERT_EQ(objects_.size(), 24u);
  ExpectBurst(rows, false);
}

// B sets the layer word before its first row; A leaves it until the row's
// second object.
TEST_F(TableShotBurstTest, OnlyBurstBSetsTheLayerWordFirst) {
  SeedTable(sym::TableShotTableA, 29, {0});
  SeedTable(sym::TableShotTableB, 12, {0});
  // A marker left in the layer word; the first object of burst A must still see it there.
  Poke<uint32_t>(Addr(sym::CreationWords) + offsetof(CreationWords, number), 0x5555);
  Burst(sym::TableShotBurstA);
  EXPECT_EQ(objects_[0].number, 0x5555u);
  // The recorded calls add up over both bursts, so the list is emptied to make index 0 the first
  // object of burst B.
  objects_.clear();
  Burst(sym::TableShotBurstB);
  EXPECT_EQ(objects_[0].number, static_cast<uint32_t>(kShotLayer));
}

// With the rings full every draw is still made: four a row.
TEST_F(TableShotBurstTest, FullRingsLeaveTheSeedAsFreeOnesDo) {
  objects_full_ = particles_full_ = true;
  const std::vector<ShotRow> rows = SeedTable(sym::TableShotTableA, 29, {0, 70 * kPx});
  Burst(sym::TableShotBurstA);
  ExpectBurst(rows, true);
  HostSeed seed{kSeed};
  // 29 rows with four draws each make 116.
  for (int n = 0; n < 116; ++n) seed.Next();
  EXPECT_EQ(Seed(), seed.seed);
}

}  // namespace
}  // namespace orvane::module
