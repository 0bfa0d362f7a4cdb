// The rising wave emitter: its set-up (and leaving when the heap is full),
// its stage schedule as a frame timeline, the order of its draws with and
// without the spawn veto, and its progress word per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kWaveStage = 0, kWaveTimer = 4, kWavePeriod = 8;

struct WaveDraws {
  uint32_t seed;
  uint32_t Next() { return seed = seed * 1103515245u + 12345u; }
  uint32_t operator()(uint32_t n) { return (Next() >> 16) % (n + 1); }
};

struct WaveStart {
  uint32_t kind;
  int32_t x, y;
  uint32_t words[11];
};

class WaveEmitterTest : public EnemyTest {
 protected:
  explicit WaveEmitterTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    UseModuleRoutine(sym::RandomInt);
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
      WaveStart s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5), {}};
      for (uint32_t k = 0; k < 11; ++k) s.words[k] = Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k);
      started_.push_back(s);
      c.r3 = 0;  // the table is full: the emitter carries on regardless
    });
    RegisterRoutine(ThisImage(), sym::EnlistObject);
    for (uint32_t i = 0; i < 7; ++i) SetWord(sym::WaveEmitterColumns, (2 + 3 * i) << 16 | 0xBEEF, i);
    SetWord(sym::RandomSeed, 0x13572468);
  }

  void Init() {
    Call(sym::Unit28_211_Init, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Progress(int32_t v) { SetGameWord(184 - Build().late_words_shift, static_cast<uint32_t>(v)); }
  void Update() { Call(sym::Unit28_211_Update, object_); }

  std::vector<WaveStart> started_;
};

TEST_F(WaveEmitterTest, InitTakesTaggedWorkAreaAndSetsItsSlots) {
  Poke<uint32_t>(object_ + 68, 0x1234);
  Init();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 12u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::Unit28_211_Init));
  EXPECT_EQ(WorkWord(kWaveStage), 0u);
  EXPECT_EQ(WorkWord(kWaveTimer), 0u);
  EXPECT_EQ(WorkWord(kWavePeriod), 16u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit28_211_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::EmptyRoutineWaveEmitter));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0x1234u);
  EXPECT_EQ(WordAt(sym::RandomSeed), 0x13572468u);
  EXPECT_TRUE(CallsOf(sym::EnlistObject).empty());
}

TEST_F(WaveEmitterTest, FullHeapEnlistsTheEmitterWithoutWritingAWorkArea) {
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
  Poke<uint32_t>(object_ + 2304, 0);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
}

// Frames at which objects start, the period in force and the frame the
// emitter leaves, as the progress word climbs.
TEST_F(WaveEmitterTest, StagesRaiseTheRateAndTheLastOneLeaves) {
  Init();
  struct Row {
    int32_t progress;
    uint32_t stage, period;
    bool emits;
  };
  // Stage 0 emits at once and then every 17 frames.
  const std::vector<Row> rows = {
      {0, 0, 16, true},     // first update: the timer runs out at once
      {271, 0, 16, false},
      {400, 1, 3, false},   // one stage per frame, however far the word jumps
      {400, 2, 3, false},
      {400, 3, 6, false},
  };
  for (const Row& r : rows) {
    const size_t before = started_.size();
    Progress(r.progress);
    Update();
    EXPECT_EQ(WorkWord(kWaveStage), r.stage) << r.progress;
    EXPECT_EQ(WorkWord(kWavePeriod), r.period) << r.progress;
    EXPECT_EQ(started_.size() > before, r.emits) << r.progress;
  }
  // The first reload was 16: the rate change waits for the countdown.
  EXPECT_EQ(WorkWord(kWaveTimer), 12u);
  const uint32_t seed = WordAt(sym::RandomSeed);
  Progress(392);
  Update();
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(WorkWord(kWaveTimer), 12u);  // nothing else this frame
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_F(WaveEmitterTest, EmissionPeriodsOfTheStages) {
  Init();
  struct Row {
    int32_t progress;
    uint32_t gap;  // frames from one emission to the next
  };
  for (const Row& r : {Row{0, 17}, Row{272, 4}, Row{336, 7}}) {
    std::vector<uint32_t> frames;
    for (uint32_t f = 0; f < 60; ++f) {
      const size_t before = started_.size();
      Progress(r.progress);
      Update();
      if (started_.size() > before) frames.push_back(f);
    }
    ASSERT_GE(frames.size(), 3u) << r.progress;
    EXPECT_EQ(frames.back() - frames[frames.size() - 2], r.gap) << r.progress;
  }
}

TEST_F(WaveEmitterTest, EmittedObjectTakesItsColumnSpeedAndHeading) {
  Init();
  DirtyStack();
  WaveDraws d{WordAt(sym::RandomSeed)};
  Update();
  const uint32_t column = (d.Next() >> 16) % 7;
  const uint32_t speed = d(20) + 24;
  const uint32_t heading = 224 + 4 * d(16);
  ASSERT_EQ(started_.size(), 1u);
  const WaveStart& s = started_[0];
  EXPECT_EQ(s.kind, 51u);
  EXPECT_EQ(s.x, static_cast<int32_t>((2 + 3 * column) << 19));
  EXPECT_EQ(s.y, 320 * 0x10000);
  const uint32_t expected[11] = {0, 0, 0, speed, heading, 138, 0, 0, 0, 0, 0};
  for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(s.words[k], expected[k]) << k;
  EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
}

TEST_F(WaveEmitterTest, VetoKeepsTheCountdownAndColumnDrawButStartsNothing) {
  Init();
  SetWord(sym::SpawnVetoWord, 1);
  WaveDraws d{WordAt(sym::RandomSeed)};
  Update();
  d.Next();
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(WordAt(sym::RandomSeed), d.seed);
  EXPECT_EQ(WorkWord(kWaveTimer), 16u);
}

class WaveEmitterBuilds : public WaveEmitterTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  WaveEmitterBuilds() : WaveEmitterTest(*GetParam()) {}
};

// The progress word lies 4 bytes lower where the game block's late words do.
TEST_P(WaveEmitterBuilds, ReadsTheProgressWordOfTheBuild) {
  const uint32_t shift = GetParam() == &kSelaRuzareraBuild || GetParam() == &kSelaNormalBuild ? 0 : 4;
  EXPECT_EQ(Build().late_words_shift, shift);
  Init();
  // The other layout's word is not read.
  SetGameWord(shift == 0 ? 180 : 184, 272);
  Update();
  EXPECT_EQ(WorkWord(kWaveStage), 0u);
  SetGameWord(184 - shift, 272);
  Update();
  EXPECT_EQ(WorkWord(kWaveStage), 1u);
}

INSTANTIATE_TEST_SUITE_P(Builds, WaveEmitterBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
