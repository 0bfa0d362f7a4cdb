// The three-pattern unit's cycle and tour under the module's own task tick:
// the roots, the cycle's order and side words with probe patterns, the tour
// set-ups' blocks (variant x player-state byte x library), the tours' worked
// fire sequences, point tables and part motions with moves that arrive at
// once, and the set-ups that find the task memory full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/phase_cycle_fixture.h"

namespace orvane::module {
namespace {
namespace trio_tour_cycles_test {

// Byte offsets into the unit's work area. These words outlive the tasks that write them, unlike
// the words read with MemWord, which sit in a task's own memory block and go when it ends.
constexpr uint32_t kTourFlag = 0x897C, kArrival = 0x8980, kTours = 0x8984, kCycles = 0x8990;
// 120 pixels in 16.16 fixed point. It is both the dividing line for the starting side and the x of
// the home position that a tour begins and ends at.
constexpr int32_t kCentre = 0x780000;

struct Variant {
  CodeSymbol root, cycle, swing, tour_setup, tour, volley;
  DataSymbol even, odd;
  // size is the tour block's length in bytes, from which the set-up test works out its memory
  // units; points is the number of entries in each of the variant's two tables.
  uint32_t size, points;
};
const Variant kVariants[3] = {
    {sym::PatternTrioRoot0, sym::PatternTrioCycle0, sym::PatternTrioSwingSetup0, sym::PatternTrioTourSetup0,
     sym::PatternTrioTour0, sym::PatternTrioVolleySetup0, sym::TourPointsEven0, sym::TourPointsOdd0, 100, 4},
    {sym::PatternTrioRoot1, sym::PatternTrioCycle1, sym::PatternTrioSwingSetup1, sym::PatternTrioTourSetup1,
     sym::PatternTrioTour1, sym::PatternTrioVolleySetup1, sym::TourPointsEven1, sym::TourPointsOdd1, 88, 5},
    {sym::PatternTrioRoot2, sym::PatternTrioCycle2, sym::PatternTrioSwingSetup2, sym::PatternTrioTourSetup2,
     sym::PatternTrioTour2, sym::PatternTrioVolleySetup2, sym::TourPointsEven2, sym::TourPointsOdd2, 92, 5},
};

// Runs the real roots, cycles, set-ups and tours, while the tasks they start in the other pools
// are only recorded. A started fire or part-motion task therefore never acts or ends by itself:
// running_ decides whether the 20-pool reports it as running, and Arrive ends a move.
class TrioTourTest : public PhaseCycleTest {
 protected:
  explicit TrioTourTest(const BuildDescriptor& build = kSelaRuzareraBuild) : PhaseCycleTest(build) {
    for (CodeSymbol s : {sym::BodyTravelStart, sym::BodyWanderPhase}) RegisterRoutine(ThisImage(), s);
    game_block_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, game_block_);
    Poke<uint32_t>(work_ + 36, manager_);
    // running_ is empty unless a test fills it, so by default a part motion or fire task looks
    // finished the moment it is asked about.
    RegisterRoutine(ThisImage(), sym::HasRunningTask20, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = running_.count(static_cast<uint32_t>(ctx.r4)) ? 1 : 0;
    });
    // Five words: the variant-0 fire task reads that many.
    RegisterRoutine(ThisImage(), sym::StartTask30, [this](PPCContext& ctx, uint8_t*) {
      // Handles go up by one per start, so a later mark, kill or running check can be matched to
      // the very task it is meant for.
      const uint32_t handle = next_handle_++;
      tasks_.push_back({frame_, static_cast<uint32_t>(ctx.r4), Block(static_cast<uint32_t>(ctx.r5), 5), handle});
      ctx.r3 = handle;
    });
    RegisterRoutine(ThisImage(), sym::MarkTask30, [this](PPCContext& ctx, uint8_t*) {
      marks_.push_back({frame_, static_cast<uint32_t>(ctx.r4)});
      ctx.r3 = 0;
    });
    // Distinct points in every table: x = 10 * table + index, y = 100 + index.
    for (uint32_t v = 0; v < 3; ++v) {
      for (uint32_t odd = 0; odd < 2; ++odd) {
        // Tables are numbered 2 * variant + odd, so variant 1's odd table is number 3 and its
        // points have x 30 to 34. A move's x thus tells which table and which entry it came from.
        const uint32_t table = Addr(odd ? kVariants[v].odd : kVariants[v].even);
        for (uint32_t i = 0; i < kVariants[v].points; ++i) {
          Poke<uint16_t>(table + 4 * i, static_cast<uint16_t>(10 * (2 * v + odd) + i));
          Poke<uint16_t>(table + 4 * i + 2, static_cast<uint16_t>(100 + i));
        }
      }
    }
  }

  void SetPlayerByte(uint8_t value) { gp<GameBlockFixed>(game_block_)->fire_anywhere = value; }
  int32_t WorkWord(uint32_t offset) { return static_cast<int32_t>(Peek<uint32_t>(work_ + offset)); }
  void SetWorkWord(uint32_t offset, int32_t v) { Poke<uint32_t>(work_ + offset, static_cast<uint32_t>(v)); }
  // Gives the record's index plus one, so that 0 can mean that the task has ended. The state is
  // checked as well as the handle, because a freed record may still hold its old handle.
  uint32_t RecordOf(uint32_t handle) {
    for (uint32_t i = 0; i < 5; ++i) {
      const TaskRecord& r = Manager()->pool5[i];
      if (r.state.get() != 0 && r.handle.get() == handle) return i + 1;
    }
    return 0;
  }
  uint32_t RoutineOf(uint32_t handle) {
    const uint32_t i = RecordOf(handle);
    return i ? Manager()->pool5[i - 1].routine.get() : 0;
  }
  // Call this only while the handle's task is alive and has its memory: RecordOf's 0 is not
  // handled here and would index before the pool.
  int32_t MemWord(uint32_t handle, uint32_t offset) {
    const uint32_t i = RecordOf(handle);
    return static_cast<int32_t>(Peek<uint32_t>(Manager()->pool5[i - 1].memory.address.get() + offset));
  }
  uint32_t StartWithSide(CodeSymbol routine, int32_t side) {
    return Call<uint32_t>(sym::StartTask5, manager_, Addr(routine), Words({static_cast<uint32_t>(side)}));
  }
  // A 5-pool task at `symbol` that logs its first call's side word and
  // ends itself on its `frames`-th call.
  void Probe(CodeSymbol symbol, int frames) {
    const uint32_t address = Addr(symbol);
    RegisterRoutine(ThisImage(), symbol, [this, address, frames](PPCContext& ctx, uint8_t* base) {
      const uint32_t handle = static_cast<uint32_t>(ctx.r5);
      // Calls are counted per handle, not per routine, so a pattern started again in the next
      // cycle logs its side word and lives its full number of frames again.
      int& calls = probe_calls_[handle];
      if (calls++ == 0) {
        probe_starts_.push_back({frame_, address, {Peek<uint32_t>(static_cast<uint32_t>(ctx.r6))}});
      }
      if (calls >= frames) {
        // The probe ends its own task from inside its call, as a real pattern would, so the cycle
        // finds it over on a later frame.
        GuestContext g{ctx, base, ThisImage()};
        g.Call<uint32_t>(sym::KillTask5, manager_, handle);
      }
      ctx.r3 = 1;
    });
  }
  // Runs a tour from its set-up with every move arriving on the frame
  // after it was ordered; the frame on which the tour's task ended.
  int RunTour(const Variant& v, int limit = 3000) {
    // The side does not matter to the callers, which compare only fire words, moves and counters.
    // The result is the running frame number, not a duration, and -1 means that the tour was still
    // alive after the limit.
    const uint32_t h = StartWithSide(v.tour_setup, 1);
    for (int i = 0; i < limit; ++i) {
      Arrive(sym::BodyWanderPhase);
      Frame();
      if (RecordOf(h) == 0) return frame_;
    }
    return -1;
  }
  std::vector<std::vector<uint32_t>> WordsOf(CodeSymbol routine, uint32_t n) {
    std::vector<std::vector<uint32_t>> out;
    // n must not exceed the number of words recorded for the start, which is five for the 30-pool.
    for (const Started& s : TasksOf(routine)) out.emplace_back(s.words.begin(), s.words.begin() + n);
    return out;
  }
  // Keeps the order of starting and skips the fire tasks, so six entries mean that three parts
  // went out and three came back.
  std::vector<uint32_t> Started20() {
    std::vector<uint32_t> out;
    for (const Started& s : tasks_) {
      for (CodeSymbol m : {sym::PartMotionA0, sym::PartMotionA1, sym::PartMotionA2, sym::PartMotionB0,
                           sym::PartMotionB1, sym::PartMotionB2}) {
        if (s.routine == Addr(m)) out.push_back(s.routine);
      }
    }
    return out;
  }

  struct Mark {
    int frame;
    uint32_t handle;
  };
  uint32_t game_block_ = 0;
  std::map<uint32_t, int> probe_calls_;
  struct ProbeStart {
    int frame;
    uint32_t routine;
    std::vector<uint32_t> words;
    bool operator==(const ProbeStart& o) const { return frame == o.frame && routine == o.routine && words == o.words; }
  };
  std::vector<ProbeStart> probe_starts_;
  std::vector<Mark> marks_;
};

// -- Roots and cycles -----------------------------------------------------------

TEST_F(TrioTourTest, RootsPrepareTheCycleForEachVariant) {
  for (const Variant& v : kVariants) {
    // One unit left of the centre gives side 1; the centre itself already counts as the other side
    // and gives -1.
    for (const auto& [x, side] : {std::pair{kCentre - 1, 1}, std::pair{kCentre, -1}}) {
      SetWorkWord(8, x);
      // A count other than 0 goes in first, so that the root's reset can be seen.
      SetWorkWord(kCycles, 5);
      const uint32_t h = StartCycle(v.root);
      Frame();
      EXPECT_EQ(MemWord(h, 0), 0);
      EXPECT_EQ(MemWord(h, 4), 0);
      EXPECT_EQ(MemWord(h, 12), side);
      EXPECT_EQ(WorkWord(kCycles), 0);
      EXPECT_EQ(RoutineOf(h), Addr(v.cycle));
      // Six roots are started in this test but RecordOf looks through five records, so each task
      // has to go before the next one starts.
      Call(sym::KillTask5, manager_, h);
    }
  }
}

// Within a cycle the swing gets the current side and the tour and volley the opposite one; the
// next swing then starts with that opposite side. Probes with fixed lifetimes replace the
// patterns, so the start frames depend on the cycle alone.
TEST_F(TrioTourTest, CyclesPlaySwingTourAndVolleyWithTheSideFlippingEachCycle) {
  for (uint32_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const Variant& v = kVariants[n];
    Probe(v.swing, 2);
    Probe(v.tour_setup, 3);
    Probe(v.volley, 1);
    probe_starts_.clear();
    frame_ = 0;
    SetWorkWord(8, kCentre - 1);  // side +1
    const uint32_t h = StartCycle(v.root);
    for (int i = 0; i < 120; ++i) Frame();
    // Frame 1 root; 2 swing (ends on its 2nd call); the tour starts on the
    // frame it is found over (variant 0: the 32nd such frame).
    const int tour_delay = n == 0 ? 31 : 0;
    const uint32_t s = Addr(v.swing), t = Addr(v.tour_setup), vo = Addr(v.volley);
    // For variants 1 and 2 this gives tour 4, volley 7, cycle end 8, next swing 9 and next tour
    // 11. Variant 0 waits 31 frames more before a tour, which gives 35, 38, 39, 40 and 73, all
    // within the 120 frames run.
    const int t1 = 4 + tour_delay, v1 = t1 + 3, c1 = v1 + 1;  // the volley ends on its first call
    const int s2 = c1 + 1, t2 = s2 + 2 + tour_delay;
    ASSERT_GE(probe_starts_.size(), 5u);
    const std::vector<ProbeStart> want = {{2, s, {1}}, {t1, t, {0xFFFFFFFF}}, {v1, vo, {0xFFFFFFFF}},
                                          {s2, s, {0xFFFFFFFF}}, {t2, t, {1}}};
    EXPECT_EQ(std::vector<ProbeStart>(probe_starts_.begin(), probe_starts_.begin() + 5), want);
    EXPECT_GE(WorkWord(kCycles), 1);
    Call(sym::KillTask5, manager_, h);
    // Killing the cycle leaves its current probe alive. Four frames are enough for the longest
    // one, three calls, to end before the next variant starts.
    for (int i = 0; i < 4; ++i) Frame();
  }
}

// -- Tour set-ups -----------------------------------------------------------------

class TrioTourSetupTest : public TrioTourTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TrioTourSetupTest() : TrioTourTest(*GetParam()) {}
};

TEST_P(TrioTourSetupTest, SetUpsStoreTheirStartingValuesAndMoveTheUnitHome) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  // With the tours replaced by empty routines, the block still holds exactly what the set-up
  // stored when it is read after the frame.
  RegisterRoutine(ThisImage(), sym::PatternTrioTour0);
  RegisterRoutine(ThisImage(), sym::PatternTrioTour1);
  RegisterRoutine(ThisImage(), sym::PatternTrioTour2);
  for (uint32_t n = 0; n < 3; ++n) {
    for (uint8_t byte : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "variant " << n << " byte " << int{byte});
      const Variant& v = kVariants[n];
      SetPlayerByte(byte);
      SetWord(sym::RandomSeed, 0x2468);
      SetWorkWord(kTours, 6);
      moves_.clear();
      const uint32_t h = StartWithSide(v.tour_setup, 1);
      Frame();
      EXPECT_EQ(RoutineOf(h), Addr(v.tour));
      EXPECT_EQ(WorkWord(kTours), 7);
      ASSERT_EQ(moves_.size(), 1u);
      // The first word is the move's profile, 4 for variant 0 and 3 for the others; the target is
      // pixel (120, 260) in fixed point.
      EXPECT_EQ(moves_[0].words, (std::vector<uint32_t>{n == 0 ? 4u : 3u, 0x780000, 0x1040000}));
      EXPECT_EQ(MemWord(h, 0), 0);
      EXPECT_EQ(MemWord(h, 4), 60);
      const uint32_t units = Manager()->pool5[RecordOf(h) - 1].memory.count.get();
      // Task memory is counted in units of 64 bytes: 100 / 64 + 1 = 2, and the 88 and 92 byte
      // blocks also take 2.
      EXPECT_EQ(units, v.size / 64 + 1);
      // One draw decides the sign: bit 16 of the new seed set gives -1, clear gives 1. Variant 0
      // makes no draw, so its seed must stay untouched.
      const int32_t sign = ((SeedAfter(0x2468, 1) >> 16) & 1) == 1 ? -1 : 1;
      std::vector<std::pair<uint32_t, int32_t>> want;
      if (n == 0) {
        want = {{84, 0}, {88, 0}, {76, 0}, {52, 2}, {56, 16}, {60, 3}};
        EXPECT_EQ(Seed(), 0x2468u);
      } else if (n == 1) {
        want = {{72, 0}, {76, 0}, {64, 0}, {56, 4}, {60, 16}, {40, 0}, {44, 16}, {52, sign}};
        EXPECT_EQ(Seed(), SeedAfter(0x2468, 1));
      } else {
        // Only the base library with the player-state byte at 0 starts from 2 and 24; any other
        // pairing gets 4 and 16.
        const bool thin = base && byte == 0;
        want = {{76, 0}, {80, 0}, {68, 0}, {56, thin ? 2 : 4}, {60, thin ? 24 : 16}, {52, sign}};
        EXPECT_EQ(Seed(), SeedAfter(0x2468, 1));
      }
      for (const auto& [offset, value] : want) EXPECT_EQ(MemWord(h, offset), value) << offset;
      Call(sym::KillTask5, manager_, h);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, TrioTourSetupTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// Without task memory a set-up or root writes nothing, orders no move and
// ends its task; so does a tour whose block is gone, before its arrival
// countdown.
TEST_F(TrioTourTest, SetUpWithoutTaskMemoryWritesNothingAndEndsItsTask) {
  RegisterRoutine(ThisImage(), sym::AllocTaskMemory5, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  const uint32_t seed = Seed();
  SetWorkWord(kTours, 3);
  SetWorkWord(kCycles, 3);
  const uint32_t setup = StartWithSide(sym::PatternTrioTourSetup1, 1);
  const uint32_t root = StartCycle(sym::PatternTrioRoot1);
  Frame();
  EXPECT_EQ(RoutineOf(setup), 0u);
  EXPECT_EQ(RoutineOf(root), 0u);
  EXPECT_EQ(Seed(), seed);
  EXPECT_TRUE(moves_.empty());
  EXPECT_EQ(WorkWord(kTours), 3);
  EXPECT_EQ(WorkWord(kCycles), 3);
  SetWorkWord(kArrival, 5);
  Arrive(sym::BodyWanderPhase);
  // The tour is started directly instead of through its set-up, so it has no block. The move has
  // arrived and the countdown stands at 5, so a tour that went on regardless would change that
  // word.
  const uint32_t tour = StartWithSide(sym::PatternTrioTour1, 1);
  Frame();
  EXPECT_EQ(RoutineOf(tour), 0u);
  EXPECT_EQ(WorkWord(kArrival), 5);
  EXPECT_TRUE(tasks_.empty());
  UseModuleRoutine(sym::AllocTaskMemory5);
}

// -- Tours ------------------------------------------------------------------------

TEST_F(TrioTourTest, TourSendsThePartsOutOnTheSixtiethFrameAndWaitsForThem) {
  const uint32_t h = StartWithSide(sym::PatternTrioTourSetup1, 1);
  Frame();  // set-up
  for (int i = 0; i < 59; ++i) Frame();
  EXPECT_TRUE(Started20().empty());
  Frame();  // the 60th frame of the worker
  EXPECT_EQ(Started20(), (std::vector<uint32_t>{Addr(sym::PartMotionA0), Addr(sym::PartMotionA1), Addr(sym::PartMotionA2)}));
  // The part records start at 0x7654 and are 88 bytes long, so these are words +76 and +52 of
  // record 0, then the same two of record 1 (0x7654 + 88 + 76 = 0x76F8). The +52 values lie 64
  // either side of 256.
  EXPECT_EQ(WorkWord(0x76A0), 1);
  EXPECT_EQ(WorkWord(0x7688), 320);
  EXPECT_EQ(WorkWord(0x76F8), 1);
  EXPECT_EQ(WorkWord(0x76E0), 192);
  EXPECT_EQ(MemWord(h, 0), 5);
  // While a part-motion task runs no point tour begins, hovering or not.
  running_.insert(tasks_[1].handle);
  for (int i = 0; i < 20; ++i) {
    Arrive(sym::BodyWanderPhase);
    Frame();
  }
  EXPECT_EQ(MemWord(h, 64), 0);  // parts-out flag
  EXPECT_EQ(MemWord(h, 72), 0);  // point state
  EXPECT_TRUE(TasksOf(sym::TrioTourSideFire1).empty());
  running_.clear();
  Arrive(sym::BodyWanderPhase);
  Frame();
  EXPECT_EQ(MemWord(h, 64), 1);
  // Side shots in pairs: on the frame the parts are out, then every 17.
  for (int i = 0; i < 40; ++i) Frame();
  std::vector<int> frames;
  for (const Started& s : TasksOf(sym::TrioTourSideFire1)) frames.push_back(s.frame);
  // 40 frames cover the pairs at 0, 17 and 34 after the first, hence at least six starts. Within a
  // pair the second word tells the two shots apart; the first word is shared and changes sign from
  // pair to pair.
  ASSERT_GE(frames.size(), 6u);
  EXPECT_EQ(frames[1], frames[0]);
  EXPECT_EQ(frames[2], frames[0] + 17);
  EXPECT_EQ(frames[4], frames[0] + 34);
  const auto words = WordsOf(sym::TrioTourSideFire1, 2);
  EXPECT_EQ(words[0][1], 0u);
  EXPECT_EQ(words[1][1], 1u);
  EXPECT_EQ(words[0][0], words[1][0]);
  EXPECT_EQ(static_cast<int32_t>(words[2][0]), -static_cast<int32_t>(words[0][0]));
}

TEST_F(TrioTourTest, TourOneFiresFromTheSecondArrivalWithRisingCountsAndFallingGaps) {
  SetWorkWord(kTours, 0);  // the set-up makes it 1: the odd table
  const int end = RunTour(kVariants[1]);
  ASSERT_GT(end, 0);
  EXPECT_EQ(WordsOf(sym::TrioTourSummon1, 1), (std::vector<std::vector<uint32_t>>{{10}}));
  // Five arrivals give four shots because the first point fires nothing. The count climbs from 4
  // by 1 and the gap falls from 16 by 4.
  EXPECT_EQ(WordsOf(sym::TrioTourFire1, 3),
            (std::vector<std::vector<uint32_t>>{{4, 1, 16}, {5, 1, 12}, {6, 1, 8}, {7, 1, 4}}));
  // Home, five points of the odd table (profiles 5, 5, 6, 6, 6), home again.
  std::vector<std::vector<uint32_t>> want = {{3, 0x780000, 0x1040000}};
  for (uint32_t i = 0; i < 5; ++i) want.push_back({i < 2 ? 5u : 6u, (30 + i) << 16, (100 + i) << 16});
  want.push_back({4, 0x780000, 0x1040000});
  std::vector<std::vector<uint32_t>> got;
  for (const Started& m : moves_) got.push_back(m.words);
  EXPECT_EQ(got, want);
  EXPECT_EQ(Started20().size(), 6u);
  EXPECT_EQ(WorkWord(kTourFlag), 0);
  // 32 at the last arrival, run down over the three frames after it.
  EXPECT_EQ(WorkWord(kArrival), 29);
}

TEST_F(TrioTourTest, TourZeroFiresOnDeparturesAndStopsItsStreamAtTheFourthPoint) {
  // The set-up raises the count to 2 before the table is chosen, which makes this the even table,
  // number 0, with x equal to the index.
  SetWorkWord(kTours, 1);  // even table
  SetWorkWord(kTourFlag, 7);
  const int end = RunTour(kVariants[0]);
  ASSERT_GT(end, 0);
  const auto streams = TasksOf(sym::TrioTourStream0);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].words[0], 0u);
  // The second word rises by 2 a shot and the fourth stays one below it; the third goes from 12 to
  // 8 and then holds at 8.
  EXPECT_EQ(WordsOf(sym::TrioTourFire0, 5),
            (std::vector<std::vector<uint32_t>>{{10, 4, 12, 3, 44}, {10, 6, 8, 5, 44}, {10, 8, 8, 7, 44}}));
  // The stream is marked through its handle, where variant 2's fire task is killed outright.
  ASSERT_EQ(marks_.size(), 1u);
  EXPECT_EQ(marks_[0].handle, streams[0].handle);
  std::vector<std::vector<uint32_t>> want = {{4, 0x780000, 0x1040000}};
  for (uint32_t i = 0; i < 4; ++i) want.push_back({6, i << 16, (100 + i) << 16});
  want.push_back({3, 0x780000, 0x1040000});
  std::vector<std::vector<uint32_t>> got;
  for (const Started& m : moves_) got.push_back(m.words);
  EXPECT_EQ(got, want);
  EXPECT_EQ(WorkWord(kTourFlag), 0);  // cleared although variant 0 never sets it
  EXPECT_EQ(WorkWord(kArrival), 32);  // variant 0 does not run it down
  EXPECT_TRUE(TasksOf(sym::TrioTourSummon1).empty());
}

TEST_F(TrioTourTest, TourZeroTakesThePartsBackOnlyOnceItsLastFireTaskEnded) {
  const uint32_t h = StartWithSide(sym::PatternTrioTourSetup0, 1);
  for (int i = 0; i < 400 && TasksOf(sym::TrioTourFire0).size() < 3; ++i) {
    Arrive(sym::BodyWanderPhase);
    Frame();
  }
  const uint32_t last = TasksOf(sym::TrioTourFire0).back().handle;
  // Holding the third fire task as running keeps the tour in state 40 for as long as the test
  // likes, with only the three outward motions started.
  running_.insert(last);
  for (int i = 0; i < 40; ++i) {
    Arrive(sym::BodyWanderPhase);
    Frame();
  }
  EXPECT_EQ(MemWord(h, 0), 40);
  EXPECT_EQ(Started20().size(), 3u);
  running_.erase(last);
  // No move arrives on this frame, so the end of the fire task alone lets the tour take the parts
  // back and go to state 90; it ends one frame later.
  Frame();
  EXPECT_EQ(MemWord(h, 0), 90);
  EXPECT_EQ(Started20().size(), 6u);
  Frame();
  EXPECT_EQ(RecordOf(h), 0u);
}

class TrioTourTwoTest : public TrioTourTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TrioTourTwoTest() : TrioTourTest(*GetParam()) {}
};

TEST_P(TrioTourTwoTest, TourTwoSummonsAndFiresOnceAndEndsItsFireOnTheWayHome) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  for (uint8_t byte : {0, 1}) {
    SCOPED_TRACE(int{byte});
    SetPlayerByte(byte);
    // The recorded starts, moves and calls pile up over both runs of the loop, so they are emptied
    // before the counts below are taken.
    tasks_.clear();
    moves_.clear();
    ClearCalls();
    const int end = RunTour(kVariants[2]);
    ASSERT_GT(end, 0);
    EXPECT_EQ(WordsOf(sym::TrioTourSummon2, 1), (std::vector<std::vector<uint32_t>>{{10}}));
    const auto fires = TasksOf(sym::TrioTourFire2);
    ASSERT_EQ(fires.size(), 1u);
    const bool thin = base && byte == 0;
    EXPECT_EQ(std::vector<uint32_t>(fires[0].words.begin(), fires[0].words.begin() + 3),
              (std::vector<uint32_t>{thin ? 2u : 4u, 1, thin ? 24u : 16u}));
    const auto kills = ArgumentsOf(sym::KillTask30, 2);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0][1], fires[0].handle);
    // Seven moves are the way home, the five points and the way home again.
    EXPECT_EQ(moves_.size(), 7u);
    EXPECT_EQ(WorkWord(kTourFlag), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, TrioTourTwoTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(TrioTourTest, TourFlagIsSetAtTheSummonAndClearedAsTheTourLeavesItsLastPoint) {
  const uint32_t h = StartWithSide(sym::PatternTrioTourSetup2, 1);
  int set_at = -1;
  for (int i = 0; i < 600 && RecordOf(h) != 0; ++i) {
    Arrive(sym::BodyWanderPhase);
    Frame();
    // Keeps the first frame on which the flag is seen, since it stays set for a while; that frame
    // must be the summon's own.
    if (set_at < 0 && WorkWord(kTourFlag) == 1) set_at = frame_;
  }
  ASSERT_GT(set_at, 0);
  EXPECT_EQ(TasksOf(sym::TrioTourSummon2)[0].frame, set_at);
  EXPECT_EQ(WorkWord(kTourFlag), 0);
}

}  // namespace trio_tour_cycles_test
}  // namespace
}  // namespace orvane::module
