/*
 * Follows a ring of satellites through its life: set-up, state 0 (forming), 10 (spinning up), 20
 * (widening), release and removal. The fixture places a parent, starts a ring through its init
 * routine and steps it frame by frame, while the tests read centre, angle, counters and satellite
 * positions from its work words. A double of StartListedObject captures what the ring releases.
 * Further tests end the ring by taking it out of view or by an end code, check its sprites, and
 * make its set-up fail.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/parent_pods_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kRingUnit = 0x10000;

// Work words of the satellite ring.
enum RingWord : uint32_t {
  // Byte offsets into the work block. The satellites are x, y pairs of 8 bytes from 68 on, so six
  // of them end at 116, below the glow alpha at 132.
  kRingState = 12, kCentreX = 16, kCentreY = 20, kRingAngle = 52, kMultiplier = 56,
  kFormingCounter = 60, kWideningCounter = 64, kSatellite0 = 68, kGlowAlpha = 132, kSpin = 140,
  kSatelliteCount = 144, kEndCountdown = 168, kRingSpeedWord = 204, kRingHeadingWord = 212,
  kInsideLatch = 264, kRingEntry = 272,
};

// A satellite the ring released.
struct Released {
  uint32_t type;
  int32_t x, y;
  std::vector<uint32_t> block;  // the 11 words of its spawn block
};

class SatelliteRingTest : public PodBuildTest {
 protected:
  SatelliteRingTest() {
    Parent()->x = 120 * kRingUnit;
    Parent()->y = 200 * kRingUnit;
    // The draw test expects this colour at +48 of each satellite's body sprite entry.
    Parent()->colour = 0x00345678;
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
      Released r{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                 static_cast<int32_t>(ctx.r5), {}};
      // Only the block's address is passed, so its words are copied during the call, before the
      // ring can change or reuse them.
      const uint32_t block = static_cast<uint32_t>(ctx.r6);
      for (uint32_t k = 0; k < 11; ++k) r.block.push_back(Peek<uint32_t>(block + 4 * k));
      released_.push_back(r);
      ctx.r3 = 0;
    });
  }
  // The position has to be set between NewChild and the first step, because that step runs the
  // set-up, which copies it into the centre words. The ring returned is set up but has not yet
  // moved to its parent.
  uint32_t StartRing(uint32_t spin, uint32_t angle) {
    const uint32_t ring = NewChild(sym::SatelliteRingInit, {{3, parent_}, {4, spin}, {5, angle}});
    Record(ring)->x = 60 * kRingUnit;
    Record(ring)->y = 70 * kRingUnit;
    Step(ring);
    return ring;
  }
  int32_t SatelliteX(uint32_t ring, uint32_t i) { return Work(ring, kSatellite0 + 8 * i); }
  int32_t SatelliteY(uint32_t ring, uint32_t i) { return Work(ring, kSatellite0 + 8 * i + 4); }
  // A full turn is 512 entries and the mask wraps larger angles; the cosine of an angle is the
  // sine 128 further on.
  int32_t Sin(uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); }

  std::vector<Released> released_;
};

TEST_P(SatelliteRingTest, TheSetUpCountsItsSatellitesByMode) {
  struct Row {
    uint32_t mode;
    uint8_t byte;
    uint32_t count, softened_count;
  };
  // Only mode 2 with byte 0 tells the builds apart: 5 satellites where player_state_fire_rules is
  // set, 6 elsewhere. Mode 1 with the same byte stays at 4.
  for (const Row& row : {Row{0, 1, 4, 4}, Row{1, 0, 4, 4}, Row{2, 1, 6, 6}, Row{2, 0, 6, 5}}) {
    SCOPED_TRACE(testing::Message() << "mode " << row.mode << " byte " << int(row.byte));
    SetMode(row.mode, row.byte);
    // Emptied for each row, so that the check below sees this ring's request alone.
    asked_nodes_.clear();
    const uint32_t ring = StartRing(3, 40);
    EXPECT_EQ(static_cast<uint32_t>(Work(ring, kSatelliteCount)),
              GetParam()->player_state_fire_rules ? row.softened_count : row.count);
    EXPECT_EQ(Record(ring)->work_tag.get(), Addr(sym::SatelliteRingInit));
    EXPECT_EQ(Record(ring)->second_update.get(), 0u);
    EXPECT_EQ(Record(ring)->draw_order.get(), 100);
    EXPECT_EQ(Work(ring, kCentreX), 60 * kRingUnit);
    EXPECT_EQ(Work(ring, kCentreY), 70 * kRingUnit);
    EXPECT_EQ(Work(ring, kRingSpeedWord), 32);
    EXPECT_EQ(Work(ring, kRingHeadingWord), 256);
    EXPECT_EQ(Work(ring, kSpin), 3);
    EXPECT_EQ(Work(ring, kRingAngle), 40);
    EXPECT_EQ(Work(ring, 0), static_cast<int32_t>(parent_work_));
    ASSERT_EQ(asked_nodes_, std::vector<uint32_t>{1});
    const uint32_t entry = static_cast<uint32_t>(Work(ring, kRingEntry));
    EXPECT_EQ(gp<HitEntry>(entry)->handler.get(), Addr(sym::SatelliteRingHit));
    const gp<HitShape> node = NodeOf(entry, 0);
    EXPECT_EQ(node->params.flags.get(), 1u);
    EXPECT_EQ(node->params.extent_right.get(), 24);
    EXPECT_EQ(node->params.extent_up.get(), 24);
    // The node holds the address of the centre words and not a copy, so the hit shape follows the
    // ring as the centre changes.
    EXPECT_EQ(node->params.position.get(), WorkOf(ring) + kCentreX);
    Record(ring)->active = 0;
  }
}

// Forming (47 frames), spinning up (16 steps of 4 frames), widening (16
// steps down), released; four frames later the ring is gone.
TEST_P(SatelliteRingTest, TheRingFormsSpinsUpWidensAndReleasesItsSatellites) {
  SetMode(1);
  const uint32_t ring = StartRing(2, 10);
  int frame = 0;
  uint32_t angle = 10;
  while (Work(ring, kRingState) == 0) {
    Step(ring);
    ++frame;
    angle += 2;
    // Carried on the parent, 72 pixels above it.
    ASSERT_EQ(Work(ring, kCentreX), 120 * kRingUnit);
    ASSERT_EQ(Work(ring, kCentreY), 128 * kRingUnit);
    // The alpha gains 3 a frame up to 128: 126 at frame 42, then 128 from frame 43 on.
    ASSERT_EQ(Work(ring, kGlowAlpha), std::min(3 * frame, 128));
    ASSERT_EQ(static_cast<uint32_t>(Work(ring, kRingAngle)), angle);
    // Satellite 1 sits a quarter turn on, at radius 8 times the counter.
    const int32_t r = 8 * frame;
    // x takes the sine and y the cosine. On frame 1 the angle is 12, so satellite 1 reads the
    // table at 140 for x and 268 for y.
    ASSERT_EQ(SatelliteX(ring, 1), 120 * kRingUnit + Sin(angle + 128) * r);
    ASSERT_EQ(SatelliteY(ring, 1), 128 * kRingUnit + Sin(angle + 256) * r);
  }
  EXPECT_EQ(frame, 47);
  EXPECT_EQ(Work(ring, kRingState), 10);

  // Moving the parent shows that the ring is still carried while it spins up: 190 less 72 puts the
  // centre at 118.
  Parent()->y = 190 * kRingUnit;
  int spin_frames = 0;
  while (Work(ring, kRingState) == 10) {
    Step(ring);
    ++spin_frames;
    EXPECT_EQ(Work(ring, kCentreY), 118 * kRingUnit);
  }
  EXPECT_EQ(spin_frames, 64);
  EXPECT_EQ(Work(ring, kMultiplier), 16);
  // Widening begins from the 47 frames of forming and counts one a frame, ending at 111.
  EXPECT_EQ(Work(ring, kWideningCounter), 47);

  int widen_frames = 0;
  while (Work(ring, kRingState) == 20) {
    Step(ring);
    ++widen_frames;
  }
  EXPECT_EQ(widen_frames, 64);
  EXPECT_EQ(Work(ring, kWideningCounter), 47 + 64);
  EXPECT_EQ(Work(ring, kEndCountdown), 4);

  ASSERT_EQ(released_.size(), 4u);
  const uint32_t final_angle = static_cast<uint32_t>(Work(ring, kRingAngle));
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(released_[i].type, 197u);
    EXPECT_EQ(released_[i].x, SatelliteX(ring, i));
    EXPECT_EQ(released_[i].y, SatelliteY(ring, i));
    const std::vector<uint32_t> block = {0, 0, 0, final_angle + 128 * i, 2, parent_,
                                         0, 0, 0, 0, 0};
    EXPECT_EQ(released_[i].block, block);
  }

  // The released ring moves toward smaller y at speed 32, its satellites
  // drawn where they were left.
  const int32_t y = Work(ring, kCentreY);
  const int32_t satellite_y = SatelliteY(ring, 0);
  Steps(ring, 3);
  EXPECT_FALSE(Removed(ring));
  // Speed 32 comes to 2 pixels a frame, and three steps use up all but the last of the countdown
  // of 4.
  EXPECT_EQ(Work(ring, kCentreY), y - 3 * 2 * kRingUnit);
  EXPECT_EQ(SatelliteY(ring, 0), satellite_y);
  Step(ring);
  EXPECT_TRUE(Removed(ring));
  // Removal also switches off the hit entry, and a ring that ends by itself makes no sound.
  EXPECT_EQ(gp<HitEntry>(static_cast<uint32_t>(Work(ring, kRingEntry)))->enabled.get(), 0u);
  EXPECT_EQ(Calls(sym::PushSoundCommandC), 0u);
}

TEST_P(SatelliteRingTest, FiveAndSixSatellitesLeaveAnUnevenLastGap) {
  SetMode(2, 0);
  const uint32_t ring = StartRing(0, 500);
  int frames = 0;
  // The cap keeps a ring that never releases from hanging the test; in mode 1 the release comes
  // after 47 + 64 + 64 = 175 frames.
  while (released_.empty() && frames < 400) {
    Step(ring);
    ++frames;
  }
  const uint32_t count = static_cast<uint32_t>(Work(ring, kSatelliteCount));
  ASSERT_EQ(released_.size(), count);
  // The step is 512 / count rounded down, so the remainder falls into the last gap: 5 gives 102
  // and a last gap of 104, 6 gives 85 and 87. The released angles are not wrapped at 512; with 5
  // satellites the second one gets 602.
  const uint32_t step = count == 5 ? 102 : 85;
  for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(released_[i].block[3], 500 + step * i);
  EXPECT_EQ(512 - step * (count - 1), count == 5 ? 104u : 87u);
  // A spin step of 0 never turns the ring.
  EXPECT_EQ(Work(ring, kRingAngle), 500);
}

// Leaving the view removes a ring only once the latch has recorded its centre inside.
TEST_P(SatelliteRingTest, ARingCarriedOutOfTheViewIsRemovedWithoutABurst) {
  const uint32_t ring = StartRing(1, 0);
  Step(ring);
  EXPECT_EQ(Work(ring, kInsideLatch), 1);
  Parent()->y = 420 * kRingUnit;  // the centre follows it to y 348
  Step(ring);                     // moved there, tested before the step
  EXPECT_FALSE(Removed(ring));
  Step(ring);
  EXPECT_TRUE(Removed(ring));
  EXPECT_EQ(Calls(sym::PushSoundCommandC), 0u);

  // Never inside: it stays.
  const uint32_t outside = NewChild(sym::SatelliteRingInit, {{3, parent_}, {4, 1}});
  Record(outside)->y = 400 * kRingUnit;
  // The first step is the set-up at y 400; the others carry the ring to y 348 under the parent,
  // which is outside as well, so the latch stays 0.
  Steps(outside, 6);
  EXPECT_FALSE(Removed(outside));
  EXPECT_EQ(Work(outside, kInsideLatch), 0);
}

TEST_P(SatelliteRingTest, TheViewTestShiftsXBySidesViewOffset) {
  const uint32_t ring = StartRing(1, 0);
  Step(ring);
  ASSERT_EQ(Work(ring, kInsideLatch), 1);
  // The record's layer 2 reads the view offset of side 1.
  Record(ring)->scroll_layer = 2;
  GameBlock(game_block_).layer_x_offset(1) = 200 * kRingUnit;
  // One step is enough here, because the view test reads the offset directly, while a move of the
  // parent reaches the centre only after that step's test.
  Step(ring);
  EXPECT_TRUE(Removed(ring));
}

TEST_P(SatelliteRingTest, TheDrawShowsEachSatelliteWithItsGlows) {
  SetMode(2, 1);
  const uint32_t ring = StartRing(1, 0);
  Steps(ring, 24);
  const uint32_t count = static_cast<uint32_t>(Work(ring, kSatelliteCount));
  // The tally is compared as a difference, since earlier draws may have raised it.
  const uint32_t flagged = Peek<uint32_t>(Addr(sym::FrameTallies) + 4 * kFlaggedSpriteTally);
  sprites_.clear();
  Guest().Call(sym::SatelliteRingDraw, ring);
  ASSERT_EQ(sprites_.size(), 5 * count);
  // The body's sprite id counts down with the forming counter, 31 ids over 47 frames, rounded
  // down.
  const int32_t f = 31 * 24 / 47;  // 15
  const uint32_t alpha = static_cast<uint32_t>(Work(ring, kGlowAlpha));
  for (uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const PodSprite& body = sprites_[5 * i];
    EXPECT_EQ(body.id, static_cast<uint32_t>(34440 + LibrarySpriteShift(*GetParam()) - f));
    EXPECT_EQ(body.x, SatelliteX(ring, i));
    EXPECT_EQ(body.layer, 211u);
    EXPECT_EQ(Peek<uint32_t>(body.entry + 48), 0x00345678u);
    // The glows come in a fixed order after each body: below, above, right, left.
    const int32_t dx[] = {0, 0, 4, -4}, dy[] = {4, -4, 0, 0};
    for (uint32_t g = 0; g < 4; ++g) {
      const PodSprite& glow = sprites_[5 * i + 1 + g];
      EXPECT_EQ(glow.id, 419u);
      EXPECT_EQ(glow.x, SatelliteX(ring, i) + dx[g] * kRingUnit);
      EXPECT_EQ(glow.y, SatelliteY(ring, i) + dy[g] * kRingUnit);
      // The alpha sits in bits 8 to 15; an alpha of 72 (0x48) makes the word 0x13214800.
      EXPECT_EQ(Peek<uint32_t>(glow.entry), 0x11000000u | 0x02210000u | alpha << 8);
      EXPECT_EQ(Peek<uint32_t>(glow.entry + 48), 0x00800040u);
    }
  }
  // Only the four glows count as flagged sprites, not the body.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::FrameTallies) + 4 * kFlaggedSpriteTally),
            flagged + 4 * count);
}

TEST_P(SatelliteRingTest, TheEndCodeBurstsTheRingAndAFailedSetUpRunsAgain) {
  const uint32_t ring = StartRing(1, 0);
  Steps(ring, 2);
  End(15736)->code = 2;
  Step(ring);
  EXPECT_TRUE(Removed(ring));
  EXPECT_EQ(Calls(sym::PushSoundCommandC), 1u);

  // Cleared first, or the code would burst the next ring too.
  End(15736)->code = 0;
  const uint32_t again = NewChild(sym::SatelliteRingInit, {{3, parent_}});
  fails_work_blocks_ = true;
  Step(again);
  // Without a work block the init routine stays the record's update, so the next step tries the
  // set-up again.
  EXPECT_EQ(Record(again)->update.get(), Addr(sym::SatelliteRingInit));
  fails_work_blocks_ = false;
  entries_left_ = 0;
  Step(again);
  EXPECT_EQ(Record(again)->update.get(), Addr(sym::SatelliteRingUpdate));
  // Running out of hit entries does not stop the set-up: the entry word stays 0, and the following
  // updates must cope with having no entry.
  EXPECT_EQ(Work(again, kRingEntry), 0);
  Steps(again, 3);
  EXPECT_FALSE(Removed(again));
}

INSTANTIATE_TEST_SUITE_P(Builds, SatelliteRingTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
