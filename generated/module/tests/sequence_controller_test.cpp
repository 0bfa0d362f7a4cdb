// The scenery sequence controller: its set-up (and leaving when the heap is
// full), the channel schedule as frame timelines, its effects and debris
// groups, the draws taken with and without free debris records, and the
// game block words it reads per build.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/sequence_fixture.h"

namespace orvane::module {
namespace {

// Byte offsets of three arrays of 11 channels, each channel an x and a y word: 11 x 8 = 88 bytes
// an array, 66 words in all.
constexpr uint32_t kStepWords = 0, kRemainderWords = 88, kOffsetWords = 176;

// entries is the number of records a full group throws, and parameter the value each of its spawns
// must carry. With at most 25 entries, (id << 8) + n never repeats between tables, so a spawn's
// routine word tells which table and entry it came from.
struct DebrisTable {
  DataSymbol symbol;
  uint32_t entries, parameter;
  uint32_t id;  // gives the table's routine words
};
const DebrisTable kA1{sym::SequenceDebrisA1, 19, 79, 1}, kA2{sym::SequenceDebrisA2, 5, 78, 2};
const DebrisTable kB1{sym::SequenceDebrisB1, 19, 79, 3}, kB2{sym::SequenceDebrisB2, 5, 78, 4};
const DebrisTable kC{sym::SequenceDebrisC, 18, 52, 5}, kD{sym::SequenceDebrisD, 25, 79, 6};
const DebrisTable kE{sym::SequenceDebrisE, 20, 79, 7};
const DebrisTable kF1{sym::SequenceDebrisF1, 13, 79, 8}, kF2{sym::SequenceDebrisF2, 5, 78, 9};
const DebrisTable kG1{sym::SequenceDebrisG1, 15, 52, 10}, kG2{sym::SequenceDebrisG2, 10, 79, 11};
const DebrisTable kH1{sym::SequenceDebrisH1, 14, 79, 12}, kH2{sym::SequenceDebrisH2, 5, 78, 13};
const DebrisTable kAllTables[] = {kA1, kA2, kB1, kB2, kC, kD, kE, kF1, kF2, kG1, kG2, kH1, kH2};

// A table's entries: each table has routine words of its own.
uint32_t EntryRoutine(const DebrisTable& t, uint32_t n) { return (t.id << 8) + n; }
int32_t EntryDx(uint32_t n) { return static_cast<int32_t>(n) * kPixel; }
int32_t EntryDy(uint32_t n) { return -2 * static_cast<int32_t>(n) * kPixel; }
int32_t EntrySpeed(uint32_t n) { return 3 + static_cast<int32_t>(n); }
uint32_t EntryAngle(uint32_t n) { return 500 + n; }  // past a turn once the spread is added
int32_t EntryFrame(uint32_t n) { return 10 * static_cast<int32_t>(n); }

// A table thrown from one origin; each entry adds its own dx and dy to x and y. The reference is
// sound because the tables live at namespace scope.
struct Group {
  const DebrisTable& table;
  int32_t x, y;
};

class SequenceControllerTest : public SequenceTest {
 protected:
  explicit SequenceControllerTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : SequenceTest(build) {
    for (const DebrisTable& t : kAllTables) {
      for (uint32_t n = 0; n < t.entries; ++n) {
        const uint32_t e = Addr(t.symbol) + 36 * n;
        Poke<uint32_t>(e, EntryRoutine(t, n));
        // A marker in the entry's second word. ExpectGroups wants the creation kind to equal the
        // routine word, so taking it from here would show.
        Poke<uint32_t>(e + 4, 0xDEAD);
        Poke<uint32_t>(e + 8, static_cast<uint32_t>(EntryDx(n)));
        Poke<uint32_t>(e + 12, static_cast<uint32_t>(EntryDy(n)));
        Poke<uint32_t>(e + 16, static_cast<uint32_t>(EntrySpeed(n)));
        Poke<uint32_t>(e + 20, EntryAngle(n));
        Poke<uint32_t>(e + 24, static_cast<uint32_t>(EntryFrame(n)));
      }
    }
    // The address carries its own index: pattern kind 7 must end up as 0x1007.
    for (uint32_t k = 0; k < 16; ++k) SetWord(sym::EffectPatternAddresses, 0x1000 + k, k);
    // Anchor s lies at (40 + 10s, 90 + 5s) pixels, so every anchor differs on both axes. Anchor 6,
    // for example, is (100, 120).
    for (uint32_t s = 0; s < 11; ++s) {
      SetWord(sym::AnchorPositionTable, static_cast<uint32_t>((40 + 10 * s) * kPixel), 2 * s);
      SetWord(sym::AnchorPositionTable, static_cast<uint32_t>((90 + 5 * s) * kPixel), 2 * s + 1);
    }
    // A counter with its low two bits clear lets ramp effects fire; tests that want silence set
    // another value.
    SetWord(sym::StageFrameCounter, 4);
  }

  // array is one of the byte offsets above, and the division turns the sum into a word index: y
  // offset of channel 2 is (176 + 16 + 4) / 4 = word 49.
  uint32_t Channel(uint32_t array, uint32_t k, uint32_t axis) {
    return WordAt(sym::MotionChannelTable, (array + 8 * k + 4 * axis) / 4);
  }
  void SetChannel(uint32_t array, uint32_t k, uint32_t axis, uint32_t value) {
    SetWord(sym::MotionChannelTable, value, (array + 8 * k + 4 * axis) / 4);
  }
  int32_t Offset(uint32_t k, uint32_t axis) { return static_cast<int32_t>(Channel(kOffsetWords, k, axis)); }
  // Channels at their limit stay idle: the tests park the ones they don't watch.
  void Park(std::initializer_list<uint32_t> channels) {
    // Init zeroes these offsets, so parking has to come after it. Channels 0 and 1 are left
    // unparked by the tests, as their clock windows are over by 213 and the parked runs start at
    // 371.
    for (uint32_t k : channels) {
      const uint32_t limit = k <= 3 ? 0xC00000 : k == 4 ? 0x500000 : k <= 8 ? 0x400000 : 0x640000;
      SetChannel(kOffsetWords, k, k <= 3 ? 0 : 1, limit);
    }
  }

  void Init() { Call(sym::Unit29_111_Init, object_); }
  // The clock is written afresh for each update, so a test can hold it still and step one channel
  // many times without later channels starting.
  void Update(int32_t clock) {
    SetLateWord(180, static_cast<uint32_t>(clock));
    Call(sym::Unit29_111_Update, object_);
  }
  // Runs updates at `clock` until `k`'s y (or x) offset sits at `limit`;
  // the number of updates it took.
  uint32_t RunToLimit(int32_t clock, uint32_t k, uint32_t axis, int32_t limit) {
    // The cap ends the loop if the channel never gets there; the returned 1000 then fails the
    // caller's count. Updates made before the call are not counted.
    uint32_t updates = 0;
    while (Offset(k, axis) < limit && updates < 1000) {
      Update(clock);
      ++updates;
    }
    return updates;
  }

  uint32_t PatternKind() { return WordAt(sym::EffectPatternRequest); }
  uint32_t PatternAddress() { return WordAt(sym::EffectPatternRequest, 4); }
  // The list covers all sounds since the calls were last cleared, so tests that loop over rows
  // compare its size with one taken earlier. The other three arguments are checked on the way.
  std::vector<uint32_t> SoundVolumes() {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(sym::PushSoundCommandB)) {
      EXPECT_EQ(call.r[0], 6u);
      EXPECT_EQ(call.r[2], 80u);
      EXPECT_EQ(call.r[3], 50u);
      out.push_back(static_cast<uint32_t>(call.r[1]));
    }
    return out;
  }

  // The debris spawns from `first` on match the groups, entry by entry.
  void ExpectGroups(const std::vector<Group>& groups, size_t first = 0) {
    size_t i = first;
    for (const Group& g : groups) {
      for (uint32_t n = 0; n < g.table.entries; ++n, ++i) {
        // A fatal assertion leaves this helper but not the test that called it; it keeps the index
        // below from running past the spawns.
        ASSERT_LT(i, debris_.size());
        const DebrisSpawn& s = debris_[i];
        EXPECT_EQ(s.routine, EntryRoutine(g.table, n)) << i;
        EXPECT_EQ(s.creation_kind, s.routine) << i;
        EXPECT_EQ(s.parameter, g.table.parameter) << i;
        EXPECT_EQ(s.x, g.x + EntryDx(n)) << i;
        EXPECT_EQ(s.y, g.y + EntryDy(n)) << i;
      }
    }
    // Extra spawns after the last group fail here.
    EXPECT_EQ(i, debris_.size());
  }
  int32_t AnchorX(uint32_t s) { return static_cast<int32_t>(WordAt(sym::AnchorPositionTable, 2 * s)); }
  int32_t AnchorY(uint32_t s) { return static_cast<int32_t>(WordAt(sym::AnchorPositionTable, 2 * s + 1)); }
};

TEST_F(SequenceControllerTest, InitTakesItsWorkAreaAndClearsTheChannelsItDrives) {
  // Each word gets a value of its own, so a kept word can be told from one copied from elsewhere.
  for (uint32_t w = 0; w < 66; ++w) SetWord(sym::MotionChannelTable, 0x1111 * (w + 1), w);
  DirtyHeap();
  Poke<uint32_t>(object_ + 68, 0x1234);
  Init();
  // The work area's address has to be taken from the object before WorkWord can read the block
  // Init claimed.
  work_ = Peek<uint32_t>(object_ + 2304);
  EXPECT_EQ(work_, Addr(sym::WorkBlockHeap));
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 24u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
  for (uint32_t w = 0; w < 24; w += 4) EXPECT_EQ(WorkWord(w), 0u) << w;
  // The first word past the 24 bytes still has the heap's filler, so clearing stops at the block's
  // end.
  EXPECT_EQ(WorkWord(24), 0xA5A5A5A5u);
  for (uint32_t k = 0; k < 11; ++k) {
    for (uint32_t a = 0; a < 2; ++a) {
      SCOPED_TRACE(testing::Message() << "channel " << k << " axis " << a);
      EXPECT_EQ(Channel(kStepWords, k, a), 0u);
      EXPECT_EQ(Channel(kRemainderWords, k, a), 0u);
      // Offsets begin at word 44, and word w was filled with 0x1111 x (w + 1), which gives 45 + 2k
      // + a. Both axes of channel 5 and the x words of channels 0 and 1 survive Init.
      const bool kept = k == 5 || (a == 0 && k <= 1);
      EXPECT_EQ(Channel(kOffsetWords, k, a), kept ? 0x1111u * (45 + 2 * k + a) : 0u);
    }
  }
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::Unit29_111_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  EXPECT_EQ(Removals(), 0u);
}

TEST_F(SequenceControllerTest, FullHeapRemovesTheControllerBeforeItTouchesTheChannels) {
  FillHeap();
  Poke<uint32_t>(object_ + 2304, 0);
  // A nonzero offset that Init would clear on the normal path; finding it unchanged shows that the
  // failed allocation is handled first.
  SetChannel(kOffsetWords, 2, 0, 0x300000);
  Init();
  EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
  EXPECT_EQ(Channel(kOffsetWords, 2, 0), 0x300000u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  ASSERT_EQ(Removals(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], object_);
}

TEST_F(SequenceControllerTest, BeforeTheFirstWindowOnlyTheStepWordsClear) {
  Init();
  for (uint32_t k = 0; k < 11; ++k) SetChannel(kStepWords, k, 1, 0x50000);
  // The remainder has to outlive the update, as it carries the fraction of a step on to the next
  // frame.
  SetChannel(kRemainderWords, 0, 1, 0x1234);
  Update(83);
  for (uint32_t k = 0; k < 11; ++k) EXPECT_EQ(Channel(kStepWords, k, 1), 0u) << k;
  EXPECT_EQ(Channel(kRemainderWords, 0, 1), 0x1234u);
  EXPECT_EQ(Offset(0, 1), 0);
  EXPECT_TRUE(CalledAddresses().empty());
}

TEST_F(SequenceControllerTest, FirstWindowFrameRampsAndThrowsTheGroupPairFromTheFirstAnchor) {
  Init();
  Update(84);
  EXPECT_EQ(PatternKind(), 7u);
  EXPECT_EQ(WordAt(sym::EffectPatternRequest, 1), 0u);
  EXPECT_EQ(PatternAddress(), 0x1007u);
  EXPECT_EQ(SoundVolumes(), std::vector<uint32_t>{127});
  // The sound goes out before the first piece.
  const std::vector<uint32_t> order = CalledAddresses();
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], Addr(sym::PushSoundCommandB));
  EXPECT_EQ(order[1], Addr(sym::SpawnDelayedEffect));
  ExpectGroups({{kA1, AnchorX(0), AnchorY(0) + 32 * kPixel}, {kA2, AnchorX(0), AnchorY(0) + 32 * kPixel}});
  // The axis moves by -0x4000. From remainder 0 that is 0xFFFFC000, which splits into a whole step
  // of -1 and a remainder of 0xC000, while the offset counts the distance upward.
  EXPECT_EQ(Channel(kStepWords, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(Channel(kRemainderWords, 0, 1), 0xC000u);
  EXPECT_EQ(Offset(0, 1), 0x4000);
}

// Which window channel runs at each clock value, and whether its ramp
// effect fires with the frame counter's low bits.
TEST_F(SequenceControllerTest, WindowChannelsRunOnlyInsideTheirWindows) {
  struct Row {
    int32_t clock;
    uint32_t counter;
    int channel;  // -1: neither
    bool ramp;
  };
  const Row rows[] = {
      {84, 4, 0, true},   {132, 8, 0, true},  {100, 5, 0, false}, {133, 4, -1, false},
      {159, 4, -1, false}, {160, 4, 1, true},  {212, 6, 1, false}, {213, 4, -1, false},
      {-1, 4, -1, false},  {83, 4, -1, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.clock);
    // Reset for each row so that a running channel shows as exactly 0x104000. Being nonzero, the
    // offsets also keep the opening groups from being thrown.
    SetChannel(kOffsetWords, 0, 1, 0x100000);
    SetChannel(kOffsetWords, 1, 1, 0x100000);
    SetWord(sym::StageFrameCounter, r.counter);
    const size_t sounds = CallsOf(sym::PushSoundCommandB).size();
    Update(r.clock);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(Offset(static_cast<uint32_t>(k), 1), k == r.channel ? 0x104000 : 0x100000) << k;
    }
    EXPECT_EQ(CallsOf(sym::PushSoundCommandB).size() - sounds, r.ramp ? 1u : 0u);
  }
  EXPECT_TRUE(debris_.empty());  // the offsets were past 0
}

TEST_F(SequenceControllerTest, SecondWindowThrowsItsPairLeftOfAndAboveTheAnchor) {
  Init();
  Update(160);
  // Channel 1 uses anchor 0 too, not anchor 1: (40 - 12, 90 - 8) puts the origin at (28, 82)
  // pixels.
  ExpectGroups({{kB1, AnchorX(0) - 12 * kPixel, AnchorY(0) - 8 * kPixel},
                {kB2, AnchorX(0) - 12 * kPixel, AnchorY(0) - 8 * kPixel}});
}

// The window's offset stops growing at 64.0 but the axis still moves; the
// ramp stops with it.
TEST_F(SequenceControllerTest, WindowOffsetIsClampedWhileTheAxisKeepsMoving) {
  Init();
  // One more 0x4000 would make 0x402000, so this update clamps to 0x400000. The remainder goes
  // from 0x2000 to -0x2000, stored as a step of -1 and 0xE000; the next update takes it to 0xA000
  // with no whole step.
  SetChannel(kOffsetWords, 0, 1, 0x3FE000);
  SetChannel(kRemainderWords, 0, 1, 0x2000);
  Update(90);
  EXPECT_EQ(Offset(0, 1), 0x400000);
  EXPECT_EQ(SoundVolumes().size(), 1u);
  EXPECT_EQ(Channel(kStepWords, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(Channel(kRemainderWords, 0, 1), 0xE000u);
  Update(90);
  EXPECT_EQ(Offset(0, 1), 0x400000);
  EXPECT_EQ(SoundVolumes().size(), 1u);
  EXPECT_EQ(Channel(kStepWords, 0, 1), 0u);
  EXPECT_EQ(Channel(kRemainderWords, 0, 1), 0xA000u);
}

TEST_F(SequenceControllerTest, SlideChannelsReachTheirLimitOnThe577thUpdate) {
  struct Row {
    uint32_t channel;
    int32_t start;
    uint32_t first_step;  // the x step of the first update
  };
  // Channel 2 moves towards negative x, so even a fraction borrows a whole step at once. Channel
  // 3's first step is 0, its fraction staying in the remainder.
  for (const Row& r : {Row{2, 372, 0xFFFF0000u}, Row{3, 420, 0u}}) {
    SCOPED_TRACE(r.channel);
    Init();
    Park({4, 6, 7, 8, 9, 10});
    // At clock 420 channel 2 is past its start as well and would add its own sounds, so the slide
    // not under test is parked.
    Park({r.channel == 2 ? 3u : 2u});
    Update(r.start - 1);
    EXPECT_EQ(Offset(r.channel, 0), 0);
    Update(r.start);
    EXPECT_EQ(Channel(kStepWords, r.channel, 0), r.first_step);
    const size_t sounds = SoundVolumes().size();
    // With the update above this makes 577, which fits a rise of 0x5555 an update: 576 of them
    // give 0xBFFF40, just short of 0xC00000, and the next is clamped.
    EXPECT_EQ(RunToLimit(r.start, r.channel, 0, 0xC00000), 576u);
    EXPECT_EQ(Offset(r.channel, 0), 0xC00000);
    EXPECT_EQ(PatternKind(), 5u);
    EXPECT_EQ(PatternAddress(), 0x1005u);
    EXPECT_EQ(SoundVolumes().size(), sounds + 1);
    // An idle channel leaves its remainder alone; a moving one would change it.
    const uint32_t remainder = Channel(kRemainderWords, r.channel, 0);
    Update(r.start);
    EXPECT_EQ(Channel(kRemainderWords, r.channel, 0), remainder);
    EXPECT_EQ(Channel(kStepWords, r.channel, 0), 0u);
    EXPECT_EQ(SoundVolumes().size(), sounds + 1);
  }
}

TEST_F(SequenceControllerTest, LiftChannelSpeedsUpAndThrowsGroupCAtItsLimit) {
  Init();
  Park({2, 3, 6, 7, 8, 9, 10});
  // The x offset word holds the speed, which grows by 0x2000 after each move. In units of 0x2000
  // the limit is 640; 36 updates sum to 630 and 37 to 666, so the limit falls on the 37th.
  EXPECT_EQ(RunToLimit(472, 4, 1, 0x500000), 37u);
  EXPECT_EQ(Offset(4, 0), 37 * 0x2000);  // the speed has no cap
  ExpectGroups({{kC, 120 * kPixel, 200 * kPixel}});
  EXPECT_EQ(PatternKind(), 5u);
  EXPECT_EQ(SoundVolumes(), std::vector<uint32_t>{127});
  // The axis moved up by the sum of the speeds before each increase.
  const int32_t moved = static_cast<int32_t>(0x2000 * (36 * 37 / 2));
  EXPECT_EQ(static_cast<int32_t>(Channel(kRemainderWords, 4, 1)), (-moved) & 0xFFFF);
}

TEST_F(SequenceControllerTest, DropChannelsThrowFromTheirAnchorAndCapTheirSpeed) {
  struct Row {
    uint32_t channel;
    int32_t start;
    const DebrisTable& table;
    int32_t dx;
  };
  const Row rows[] = {{6, 492, kD, 48 * kPixel}, {7, 538, kD, 48 * kPixel}, {8, 584, kE, -40 * kPixel}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.channel);
    debris_.clear();
    Init();
    // Parked channels stay silent and throw nothing, which matters at the later start clocks,
    // where the earlier channels would run too.
    Park({2, 3, 4, 9, 10});
    for (uint32_t k = 6; k <= 8; ++k) {
      if (k != r.channel) Park({k});
    }
    SetWord(sym::StageFrameCounter, 1);
    const size_t sounds = SoundVolumes().size();
    Update(r.start);
    EXPECT_EQ(SoundVolumes().size(), sounds);  // no ramp on this counter value
    // Drop channels use the anchor of their own number: channel 6 throws from (100 + 48, 120 + 64)
    // = (148, 184) pixels.
    const Group group{r.table, AnchorX(r.channel) + r.dx, AnchorY(r.channel) + 64 * kPixel};
    ExpectGroups({group});
    EXPECT_EQ(Offset(r.channel, 0), 0x400);
    // The speed starts at 0, so the offset is still 0 on the second update,
    // which throws the group again.
    Update(r.start);
    ExpectGroups({group, group});
    // The speed grows by 0x400 an update up to 0x5555, reached on update 22 with the offset at
    // 0x39C00. At 0x5555 each, 182 more updates pass 0x400000, so 204 in all, two of them made
    // above.
    EXPECT_EQ(RunToLimit(r.start, r.channel, 1, 0x400000), 202u);
    EXPECT_EQ(debris_.size(), 2 * r.table.entries);
    EXPECT_EQ(Offset(r.channel, 0), 0x5555);
    EXPECT_EQ(SoundVolumes().size(), sounds);  // the limit goes without an effect
    // On counter value 0 a moving channel would sound, so silence here shows the channel is idle.
    SetWord(sym::StageFrameCounter, 0);
    Update(r.start);
    EXPECT_EQ(SoundVolumes().size(), sounds);  // idle at the limit
  }
}

TEST_F(SequenceControllerTest, DropChannelRampsOnEveryFourthCounterValue) {
  Init();
  Park({2, 3, 4, 7, 8, 9, 10});
  for (uint32_t counter = 0; counter < 8; ++counter) {
    SetWord(sym::StageFrameCounter, counter);
    Update(492);
  }
  // Counter values 0 and 4 fire, the other six do not.
  EXPECT_EQ(SoundVolumes(), (std::vector<uint32_t>{127, 127}));
  EXPECT_EQ(PatternKind(), 7u);
}

TEST_F(SequenceControllerTest, RiseChannelsEnterWithTheirSoundAndLeaveWithEdgeGroups) {
  struct Row {
    uint32_t channel;
    int32_t start;
    const DebrisTable& first;
    const DebrisTable& second;
    int32_t dx, dy, edge_x, edge_y2;
  };
  const Row rows[] = {
      {9, 544, kF1, kF2, -24 * kPixel, -112 * kPixel, -8 * kPixel, 72 * kPixel},
      {10, 587, kH1, kH2, 16 * kPixel, -64 * kPixel, 248 * kPixel, 104 * kPixel},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.channel);
    debris_.clear();
    Init();
    Park({2, 3, 4, 6, 7, 8, r.channel == 9 ? 10u : 9u});
    SetWord(sym::StageFrameCounter, 0);
    // The layer shift is subtracted from the x of the edge groups alone; the entry groups ignore
    // it. For channel 9 the edge groups start at -8 - 5 = -13 pixels.
    SetGameWord(Build().layer_x_offsets + 4, static_cast<uint32_t>(5 * kPixel));
    // The row before leaves kind 5 here, which would hide whether the entry requests a pattern.
    SetWord(sym::EffectPatternRequest, 0);
    const size_t sounds = SoundVolumes().size();
    Update(r.start);
    EXPECT_EQ(PatternKind(), 0u);  // no pattern with the entry sound
    EXPECT_EQ(SoundVolumes().size(), sounds + 1);
    EXPECT_EQ(SoundVolumes().back(), 128u);
    const int32_t ax = AnchorX(r.channel) + r.dx, ay = AnchorY(r.channel) + r.dy;
    ExpectGroups({{r.first, ax, ay}, {r.second, ax, ay}});
    // The speed starts at 0: the second update finds the offset still 0
    // and enters again.
    Update(r.start);
    ExpectGroups({{r.first, ax, ay}, {r.second, ax, ay}, {r.first, ax, ay}, {r.second, ax, ay}});
    EXPECT_EQ(SoundVolumes().size(), sounds + 2);
    const size_t entry_spawns = debris_.size();
    // 58 updates in all, which fits a speed growing by 0x1000: the first 57 sum to 1596 x 0x1000 =
    // 0x63C000, below the limit, and the 58th goes past it and is clamped.
    EXPECT_EQ(RunToLimit(r.start, r.channel, 1, 0x640000), 56u);
    const int32_t x = r.edge_x - 5 * kPixel;
    ExpectGroups({{kG1, x, 200 * kPixel}, {kG2, x, r.edge_y2}}, entry_spawns);
    EXPECT_EQ(PatternKind(), 5u);
    EXPECT_EQ(SoundVolumes().size(), sounds + 2);  // the end pattern goes without a sound
  }
}

TEST_F(SequenceControllerTest, DebrisRecordsTakeTheirMotionAndLookFromTheEntry) {
  Init();
  // The replay starts from the fixture's seed, which works because Init takes no draws.
  SequenceDraws draws{kSeed};
  Update(84);
  ASSERT_EQ(debris_.size(), 24u);
  for (uint32_t n = 0; n < kA1.entries; ++n) {
    SCOPED_TRACE(n);
    const uint32_t r = debris_[n].record;
    // Each entry takes its angle draw first and its frame draw second, so these two lines must
    // stay in this order. The sum is stored unwrapped: entry 0 starts at 508, and a draw of 4
    // stores 512 although the sine lookup wraps it to 0.
    const uint32_t angle = EntryAngle(n) + 8 + draws(16);
    const uint32_t pick = draws(1);
    const auto sine = [this](uint32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, a & 511)); };
    EXPECT_EQ(Peek<uint32_t>(r + 108), angle);
    EXPECT_EQ(Peek<uint32_t>(r + 104), static_cast<uint32_t>(EntrySpeed(n)));
    EXPECT_EQ(Peek<uint32_t>(r + 40), static_cast<uint32_t>(sine(angle + 128) * EntrySpeed(n)));
    EXPECT_EQ(Peek<uint32_t>(r + 36), static_cast<uint32_t>(sine(angle) * EntrySpeed(n)));
    EXPECT_EQ(Peek<uint32_t>(r + 144), 2u);
    EXPECT_EQ(Peek<uint32_t>(r + 140), 112u);
    EXPECT_EQ(Peek<uint32_t>(r + 160), 0x707070u);
    EXPECT_EQ(Peek<uint32_t>(r + 112), static_cast<uint32_t>(EntryFrame(n) + 2 * static_cast<int32_t>(pick)));
  }
}

// With 8 free debris records group A1 makes 8 and A2 none, and every entry
// still takes its two draws.
TEST_F(SequenceControllerTest, DrawsAdvanceForEveryEntryWhetherOrNotARecordIsFree) {
  for (uint32_t free : {128u, 8u, 0u}) {
    SCOPED_TRACE(free);
    debris_.clear();
    debris_free_ = free;
    // The previous pass moved the seed on, and Init does not restore it. Init does zero the
    // channel 0 offset, without which the groups would not be thrown again.
    SetWord(sym::RandomSeed, kSeed);
    Init();
    Update(84);
    ASSERT_EQ(debris_.size(), 24u);
    uint32_t made = 0;
    for (const DebrisSpawn& s : debris_) made += s.record != 0;
    EXPECT_EQ(made, std::min(free, 24u));
    SequenceDraws draws{kSeed};
    // Two draws for each of the 24 entries.
    for (uint32_t n = 0; n < 48; ++n) draws.Next();
    EXPECT_EQ(WordAt(sym::RandomSeed), draws.seed);
  }
}

TEST_F(SequenceControllerTest, EmptyGroupLeavesTheParameterWordAndTheSeed) {
  const uint32_t pair = Words({0, 0});
  // The count is signed, so a negative one must end the loop at once and not run as a huge number.
  for (int32_t count : {0, -3}) {
    SetWord(sym::CreationWords, 0x77, 3);
    Call(sym::Unit29_111_SpawnDebrisGroup, Addr(kA1.symbol), count, pair, 79u);
    EXPECT_EQ(WordAt(sym::CreationWords, 3), 0x77u);
  }
  EXPECT_TRUE(debris_.empty());
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

// Per build: the sequence clock and the layer shift lie 4 bytes lower from
// +156 on, and the special-mode pair has a place of its own.
class SequenceControllerBuilds : public SequenceControllerTest,
                                 public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SequenceControllerBuilds() : SequenceControllerTest(*GetParam()) {}
};

TEST_P(SequenceControllerBuilds, SpecialModeHoldsChannelEightAndFreezesTheRest) {
  const BuildDescriptor& build = *GetParam();
  struct Row {
    uint32_t mode, hold;
    bool special;
  };
  // Both words are needed: mode 2 without the hold, or the hold in another mode, runs the normal
  // schedule.
  for (const Row& r : {Row{2, 1, true}, Row{2, 0, false}, Row{1, 1, false}}) {
    SCOPED_TRACE(testing::Message() << r.mode << "/" << r.hold);
    Init();
    SetChannel(kOffsetWords, 0, 1, 0x8000);
    SetChannel(kStepWords, 3, 0, 0x10000);
    SetGameWord(build.play_kind_words.kind, r.mode);
    SetGameWord(build.play_kind_words.late_phases, r.hold);
    Update(100);
    EXPECT_EQ(Channel(kStepWords, 3, 0), 0u);
    // Clock 100 lies in the first window, so a normal update adds 0x4000 to 0x8000. In special
    // mode the offset stays put, and channel 8 is set to its top speed and limit long before its
    // start at 584.
    EXPECT_EQ(Offset(0, 1), r.special ? 0x8000 : 0xC000);
    EXPECT_EQ(Offset(8, 0), r.special ? 0x5555 : 0);
    EXPECT_EQ(Offset(8, 1), r.special ? 0x400000 : 0);
  }
}

TEST_P(SequenceControllerBuilds, ClockAndEdgeShiftComeFromTheBuildsLayout) {
  Init();
  Park({2, 3, 4, 6, 7, 8, 10});
  SetChannel(kOffsetWords, 9, 0, 0x1000);
  // With the speed at 0x1000 this lands exactly on the limit in one update, so the edge groups are
  // thrown at once. Their x is -8 - 3 = -11 pixels, which needs the shift to be read from the
  // right place.
  SetChannel(kOffsetWords, 9, 1, 0x63F000);
  SetGameWord(Build().layer_x_offsets + 4, static_cast<uint32_t>(3 * kPixel));
  Update(544);
  EXPECT_EQ(Offset(9, 1), 0x640000);
  ExpectGroups({{kG1, -11 * kPixel, 200 * kPixel}, {kG2, -11 * kPixel, 72 * kPixel}});
  // A clock below the start keeps the channel idle.
  Init();
  Update(543);
  EXPECT_EQ(Offset(9, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, SequenceControllerBuilds, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
