// The three-phase core with its segment ring, through their entries: the
// ring hands its hits to the core, whose update takes them and ends its
// phases, until the end of the second phase breaks the ring up; and the same
// phases ended by the core's timers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/three_phase_fixture.h"

namespace orvane::module {
namespace {

using namespace core_words;

class ThreePhaseChainTest : public ThreePhaseTest {
 protected:
  // The core on the first record, set up over the fixture's table; the
  // ring on the second as its child.
  void SetUpCoreAndRing() {
    seed_ = Seed();
    InitCore();
    ring_ = Addr(sym::ObjectTable) + 2336;
    Poke<uint32_t>(ring_, 1);
    const uint32_t words[] = {0, 0, 0, core_, 0, 3, 0, 40};  // straight down, slowly
    for (uint32_t k = 0; k < 8; ++k) Poke<uint32_t>(ring_ + 132 + 4 * k, words[k]);
    Poke<int32_t>(ring_ + 32, 0x600000);
    Poke<int32_t>(ring_ + 36, 0x400000);
    Call(sym::SegmentRingInit, ring_);
    ring_work_ = Peek<uint32_t>(ring_ + 2304);
    manager_ = WordAt(sym::BulletManagerPtr);
  }
  uint32_t RingGroup() { return Peek<uint32_t>(ring_work_ + 124); }
  uint32_t HitRing(uint32_t segment, int32_t damage) {
    return Call<uint32_t>(sym::SegmentRingHit, HitRecordOf(damage, player_), Node(RingGroup(), segment) + 24, ring_);
  }
  void Frame() {
    Call(sym::ThreePhaseCoreUpdate, core_);
    Call(sym::SegmentRingUpdate, ring_);
  }
  bool RingGone() { return Peek<uint32_t>(ring_ + 112) != 0; }
  std::vector<uint32_t> Maxima() { return {Gauge(kGaugeMaxima), Gauge(kGaugeMaxima + 4), Gauge(kGaugeMaxima + 8)}; }
  // The seed after the core's set-up: its four picks and its random bit.
  uint32_t SeedAfterSetUp() {
    uint32_t s = seed_;
    for (int k = 0; k < 4; ++k) Draw(s, 5);
    Draw(s, 1);
    return s;
  }

  uint32_t ring_ = 0, ring_work_ = 0, manager_ = 0, seed_ = 0;
  const std::vector<uint32_t> maxima_{static_cast<uint32_t>(kShare0), static_cast<uint32_t>(kShare1),
                                      static_cast<uint32_t>(kShare2)};
};

TEST_F(ThreePhaseChainTest, RingHitsEndTheCoresPhasesUntilTheSecondEndBreaksTheRingUp) {
  SetUpCoreAndRing();
  const int32_t t1 = kTotal0 - kShare0;
  EXPECT_EQ(Seed(), SeedAfterSetUp());

  // Still hit-proof: the segment keeps its hit points, the core takes all.
  EXPECT_EQ(HitRing(3, kShare0 - 300), 1u);
  EXPECT_EQ(Peek<uint32_t>(ring_work_ + 168 + 48 * 3 + 24), 256u);
  Frame();
  EXPECT_EQ(Health(), kTotal0 - kShare0 + 300);
  EXPECT_EQ(CoreWord(kPhase), 0u);
  EXPECT_EQ(GaugeValues(),
            (std::vector<uint32_t>{300, static_cast<uint32_t>(kShare1), static_cast<uint32_t>(kShare2)}));
  EXPECT_EQ(Maxima(), maxima_);

  // Past the hit-proof frames a hit destroys segment 3 and ends phase 0
  // with the next update.
  for (int f = 0; f < 47; ++f) Call(sym::SegmentRingUpdate, ring_);
  ClearCalls();
  EXPECT_EQ(HitRing(3, 300), 1u);
  EXPECT_EQ(Peek<uint32_t>(ring_work_ + 168 + 48 * 3), 0u);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  Frame();
  EXPECT_EQ(Health(), t1);
  EXPECT_EQ(CoreWord(kPhase), 1u);
  EXPECT_EQ(CoreWord(kPhaseChange), 1u);
  EXPECT_EQ(CoreWord(kPending), 0u);
  EXPECT_EQ(Request(0, 0), 1u);
  EXPECT_EQ(Request(0, 2), player_);
  EXPECT_EQ(Request(1, 0), 0u);
  EXPECT_EQ(Started(), (std::vector<uint32_t>{Addr(sym::ThreePhaseCoreSecondTask)}));
  // Mode 0: every bullet is cancelled with the request value.
  EXPECT_EQ(Peek<uint32_t>(manager_ + 296020), 176u);
  EXPECT_EQ(Peek<uint32_t>(manager_ + 296016), 0u);
  EXPECT_EQ(GaugeValues(), (std::vector<uint32_t>{0, static_cast<uint32_t>(kShare1), static_cast<uint32_t>(kShare2)}));
  EXPECT_FALSE(RingGone());

  // While the phase changes the forwarded damage is dropped; once the
  // tasks let the core take damage again, phase 1 ends too.
  // Hits on the destroyed segment count for the core all the same.
  EXPECT_EQ(HitRing(3, 1000), 1u);
  Frame();
  EXPECT_EQ(Health(), t1);
  SetCoreWord(kPhaseChange, 0);
  ClearCalls();
  spawned_.clear();
  HitRing(3, kShare1);
  EXPECT_TRUE(spawned_.empty());
  Call(sym::ThreePhaseCoreUpdate, core_);
  EXPECT_EQ(Health(), kShare2);
  EXPECT_EQ(CoreWord(kPhase), 2u);
  EXPECT_EQ(Request(1, 0), 1u);
  EXPECT_EQ(Request(1, 1), 0x1014u);
  EXPECT_EQ(Started(), (std::vector<uint32_t>{Addr(sym::ThreePhaseCoreThirdTask)}));
  EXPECT_EQ(GaugeValues(), (std::vector<uint32_t>{0, 0, static_cast<uint32_t>(kShare2)}));
  EXPECT_EQ(Maxima(), maxima_);

  // The ring breaks up: every position bursts, the sparks go to the hitter.
  Call(sym::SegmentRingUpdate, ring_);
  EXPECT_TRUE(RingGone());
  EXPECT_EQ(spawned_.size(), 32u);
  const auto aimed = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(aimed.size(), 16u);
  EXPECT_EQ(aimed[0].r[3], player_);
  EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
  EXPECT_EQ(Peek<uint32_t>(RingGroup() + 8), 0u);
  // Nothing after the set-up drew from the generator.
  EXPECT_EQ(Seed(), SeedAfterSetUp());
}

TEST_F(ThreePhaseChainTest, TimersEndThePhasesAndTheRingBreaksUpWithTheSecond) {
  SetUpCoreAndRing();
  SetCoreWord(kTimers, 1);
  Call(sym::ThreePhaseCoreTick, core_);
  EXPECT_EQ(CoreWord(kPhase), 0u);
  Call(sym::ThreePhaseCoreTick, core_);
  EXPECT_EQ(CoreWord(kPhase), 1u);
  EXPECT_EQ(Request(0, 0), 2u);
  EXPECT_EQ(Request(0, 2), 0u);
  EXPECT_EQ(Health(), kTotal0 - kShare0);
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  // A time-out cancels every bullet with the flag -1.
  EXPECT_EQ(Peek<uint32_t>(manager_ + 296020), 176u);
  EXPECT_EQ(Peek<int32_t>(manager_ + 296016), -1);
  ASSERT_EQ(CallsOf(sym::ApplyRequestWord).size(), 1u);
  EXPECT_EQ(static_cast<int32_t>(CallsOf(sym::ApplyRequestWord)[0].r[0]), -1);
  Frame();
  EXPECT_EQ(GaugeValues(), (std::vector<uint32_t>{0, static_cast<uint32_t>(kShare1), static_cast<uint32_t>(kShare2)}));
  EXPECT_FALSE(RingGone());

  // Phase 1's timer runs only once phase 0 is over.
  SetCoreWord(kTimers + 4, 0);
  ClearCalls();
  spawned_.clear();
  Call(sym::ThreePhaseCoreTick, core_);
  EXPECT_EQ(CoreWord(kPhase), 2u);
  EXPECT_EQ(Request(1, 0), 2u);
  EXPECT_EQ(Health(), kShare2);
  EXPECT_EQ(Started(), (std::vector<uint32_t>{Addr(sym::ThreePhaseCoreThirdTask)}));
  Frame();
  EXPECT_TRUE(RingGone());
  EXPECT_EQ(spawned_.size(), 32u);
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());  // a time-out aims nothing
  EXPECT_EQ(GaugeValues(), (std::vector<uint32_t>{0, 0, static_cast<uint32_t>(kShare2)}));
  EXPECT_EQ(Seed(), SeedAfterSetUp());
}

}  // namespace
}  // namespace orvane::module
