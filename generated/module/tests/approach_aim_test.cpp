/*
 * Checks the routine that turns a target and a position into a heading and an approach speed. The
 * fixture replaces the heading routine with a recorder and fills the speed table with its own
 * indices plus 100, so a returned speed reveals which entry was read. The tests then cover the
 * distance estimate, its upper limit and a call without an angle address.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Coordinates are fixed point with 16 fraction bits, so one pixel is 65536 units.
constexpr int32_t kAimPixel = 0x10000;
constexpr uint32_t kAimedAngle = 200;

// The module's distance speed table with entry k reading 100 + k, and a
// heading routine that answers one angle and keeps what it was asked.
class ApproachAimTest : public ModuleTest {
 protected:
  ApproachAimTest() {
    for (uint32_t k = 0; k < 24; ++k) SetWord(sym::DistanceSpeedTable, 100 + k, k);
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                       static_cast<uint32_t>(c.r6)});
      c.r3 = kAimedAngle;
    });
    out_ = Alloc(8);
    // Nonzero markers make an output that was never written distinguishable from one that was set
    // to 0.
    Poke<uint32_t>(out_, 0xDEAD);
    Poke<uint32_t>(out_ + 4, 0xBEEF);
  }

  // Returns the speed alone, but every call also overwrites the angle word and adds an entry to
  // aims_.
  int32_t SpeedFor(int32_t tx, int32_t ty, int32_t x, int32_t y) {
    Call(sym::AimAndApproachSpeed, tx, ty, x, y, out_, out_ + 4);
    return Peek<int32_t>(out_);
  }

  uint32_t out_ = 0;
  std::vector<std::vector<uint32_t>> aims_;
};

TEST_F(ApproachAimTest, StoresTheAngleTowardTheTargetAndTheSpeedOfTheDistance) {
  Call(sym::AimAndApproachSpeed, 40 * kAimPixel, 30 * kAimPixel, 36 * kAimPixel, 28 * kAimPixel, out_, out_ + 4);
  ASSERT_EQ(aims_.size(), 1u);
  EXPECT_EQ(aims_[0], (std::vector<uint32_t>{40u * kAimPixel, 30u * kAimPixel, 36u * kAimPixel, 28u * kAimPixel}));
  EXPECT_EQ(Peek<uint32_t>(out_ + 4), kAimedAngle);
  EXPECT_EQ(Peek<int32_t>(out_), 105);  // 4 + 2 / 2 pixels
}

// The estimate is the larger side plus half the smaller, cut to whole pixels and held at entry 23.
// Sides of 3 and 10 give 11.5 and so entry 11, speed 111; two sides of 20 give 30, which reads the
// last entry, 123.
TEST_F(ApproachAimTest, TheSpeedEntryIsTheWholePixelsOfTheEstimatedDistance) {
  struct Row {
    const char* what;
    int32_t dx, dy;
    int32_t speed;
  };
  const Row rows[] = {
      {"on the target", 0, 0, 100},
      {"a fraction of a pixel", kAimPixel - 1, 0, 100},
      {"three and a half pixels", 3 * kAimPixel + kAimPixel / 2, 0, 103},
      {"the smaller side halved toward zero", 4 * kAimPixel, 3 * kAimPixel, 105},
      {"either side may be the larger", -3 * kAimPixel, -10 * kAimPixel, 111},
      {"the last entry", 23 * kAimPixel, 0, 123},
      {"far away", 20 * kAimPixel, 20 * kAimPixel, 123},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(SpeedFor(100 * kAimPixel + r.dx, 50 * kAimPixel + r.dy, 100 * kAimPixel, 50 * kAimPixel), r.speed) << r.what;
  }
}

// The differences here need more than 32 bits. Wrapped, the largest minus the smallest value would
// be -1, which looks like no distance at all and would read entry 0 instead of the last.
TEST_F(ApproachAimTest, ADistancePastTheWordRangeStillReadsTheLastEntry) {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(SpeedFor(kMax, kMax, kMin, kMin), 123);
  EXPECT_EQ(SpeedFor(kMin, 0, kMax, 0), 123);
}

// An angle address of 0 skips the heading routine altogether, and the speed for 2 pixels is still
// stored.
TEST_F(ApproachAimTest, WithoutAnAngleAddressOnlyTheSpeedIsStored) {
  Call(sym::AimAndApproachSpeed, 2 * kAimPixel, 0, 0, 0, out_, 0u);
  EXPECT_TRUE(aims_.empty());
  EXPECT_EQ(Peek<int32_t>(out_), 102);
  EXPECT_EQ(Peek<uint32_t>(out_ + 4), 0xBEEFu);
}

}  // namespace
}  // namespace orvane::module
