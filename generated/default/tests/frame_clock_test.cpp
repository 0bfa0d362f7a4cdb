/*
 * Creates, updates and destroys a frame clock and checks the memory it leaves behind. The fixture
 * fixes the performance counter and registers its own routines for the base constructor and
 * destructor, which log to events_, so one list shows both what ran and in which order. Expected()
 * models the 16-bit table in plain C++, and the tests compare it with the entries read back after
 * a given number of updates. CreateFrameClock works through a global flag and pointer, so a test
 * that creates repeatedly resets them between cases.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "generated/default/tests/performance_counter_test.h"
#include "generated/default/timers/frame_clock.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using Table = std::array<uint16_t, kSeedTableEntries>;

// One tick is one count.
constexpr int64_t kClockFrequency = 1000;
constexpr double kScale = 1.0 / 1000;
constexpr uint16_t kStamp = 0x1234;
constexpr uint32_t kProxy = 0x40007000;

class FrameClockTest : public PerformanceCounterTest {
 protected:
  FrameClockTest() {
    frequency_ = kClockFrequency;
    // The upper half is nonzero, so entry zero matches only if the tick is cut to its low 16 bits:
    // 0x5A5A1234 becomes 0x1234.
    counter_ = 0x5A5A0000 | kStamp;
    Poke<double>(Addr(sym::TickScale), kScale);
    // The base as its contract has it: the flag, its table, a proxy in list A.
    RegisterRoutine(ThisImage(), sym::SystemObject_SystemObject, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("base(" + std::to_string(uint32_t(ctx.r4)) + ")");
      const auto clock = uint32_t(ctx.r3);
      // Leaves the base's vtable in the object, so finding FrameClock_vtable later proves that the
      // clock's constructor stored its own after the base had run.
      Poke<uint32_t>(clock, Addr(sym::SystemObjectA_vtable));
      Poke<uint32_t>(clock + 4, kProxy);
      Poke<uint8_t>(clock + 8, uint8_t(ctx.r4));
    });
    RegisterRoutine(ThisImage(), sym::SystemObject_Destructor, [this](PPCContext& ctx, uint8_t*) {
      const auto clock = uint32_t(ctx.r3);
      EXPECT_EQ(Peek<uint32_t>(clock), Addr(sym::FrameClock_vtable));
      // A null table logs plain "~base" too, as happens when its allocation failed; "table live"
      // appears only if the base runs before the table is freed.
      const uint32_t table = Peek<uint32_t>(clock + offsetof(FrameClock, table));
      events_.push_back(table && IsLiveBlock(table) ? "~base, table live" : "~base");
    });
  }

  uint32_t Pointer() { return Peek<uint32_t>(Addr(sym::FrameClockPointer)); }
  uint8_t Created() { return Peek<uint8_t>(Addr(sym::FrameClockCreated)); }
  uint32_t TableOf(uint32_t clock) { return Peek<uint32_t>(clock + offsetof(FrameClock, table)); }
  int32_t Sweep(uint32_t clock) { return Peek<int32_t>(clock + offsetof(FrameClock, sweep)); }
  int32_t Cursor(uint32_t clock) { return Peek<int32_t>(clock + offsetof(FrameClock, cursor)); }
  Table Entries(uint32_t clock) {
    Table out{};
    for (uint32_t i = 0; i < kSeedTableEntries; ++i) out[i] = Peek<uint16_t>(TableOf(clock) + 2 * i);
    return out;
  }
  // Builds a clock without touching the global flag and pointer, so one test can make several.
  uint32_t NewClock() {
    const uint32_t clock = HeapAlloc(sizeof(FrameClock));
    EXPECT_EQ(Call<uint32_t>(sym::FrameClock_FrameClock, clock), clock);
    return clock;
  }
  void Update(uint32_t clock, uint32_t times) {
    for (uint32_t n = 0; n < times; ++n) Call(sym::FrameClock_Update, clock);
  }
};

// The table after a number of updates of a fresh clock.
Table Expected(uint32_t updates) {
  Table table{};
  table[0] = kStamp;
  // Complementing twice restores an entry, so only the remainder of two whole sweeps counts. With
  // 1248 entries, 1249 updates flip each entry once and entry 0 a second time, which brings it
  // back to the stamp.
  for (uint32_t n = 0; n < updates % (2 * kSeedTableEntries); ++n) table[n % kSeedTableEntries] ^= 0xFFFF;
  return table;
}

TEST_F(FrameClockTest, IsCreatedOnceWithTheStartTickInEntryZero) {
  Call(sym::CreateFrameClock);
  const uint32_t clock = Pointer();
  ASSERT_NE(clock, 0u);
  EXPECT_EQ(Created(), 1);
  EXPECT_TRUE(IsLiveBlock(clock));
  EXPECT_THAT(events_, ElementsAre("base(1)", "frequency", "counter"));
  EXPECT_EQ(Peek<uint32_t>(clock), Addr(sym::FrameClock_vtable));
  EXPECT_EQ(Peek<uint32_t>(clock + 4), kProxy);
  EXPECT_EQ(Peek<uint8_t>(clock + 8), 1);
  EXPECT_TRUE(IsLiveBlock(TableOf(clock)));
  EXPECT_EQ(Entries(clock), Expected(0));
  EXPECT_EQ(Sweep(clock), 0);
  EXPECT_EQ(Cursor(clock), 0);
}

TEST_F(FrameClockTest, ALaterCallChangesNothing) {
  struct Case {
    const char* name;
    bool clock;  // whether the first call made one
  };
  for (const Case& test : {Case{"after a clock was made", true}, Case{"after no clock could be made", false}}) {
    SCOPED_TRACE(test.name);
    Poke<uint8_t>(Addr(sym::FrameClockCreated), 0);
    Poke<uint32_t>(Addr(sym::FrameClockPointer), 0);
    if (test.clock) {
      Call(sym::CreateFrameClock);
    } else {
      // Failing the first allocation leaves the pointer null but the flag set, so it is the flag,
      // not the pointer, that must stop the second call.
      xrt::testkit::FailingAllocator fail(1);
      Call(sym::CreateFrameClock);
    }
    const uint32_t clock = Pointer();
    EXPECT_EQ(clock != 0, test.clock);
    Table before{};
    if (clock) {
      // Moves the clock away from its fresh state; a second construction would show as a cursor
      // back at 0.
      Update(clock, 5);
      before = Entries(clock);
    }
    events_.clear();

    // The limit is far beyond what a creation needs, so this allocator serves to count requests,
    // not to refuse one.
    xrt::testkit::FailingAllocator count(1000);
    Call(sym::CreateFrameClock);
    EXPECT_EQ(count.allocations(), 0u) << "not tried again";
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(Pointer(), clock);
    if (clock) {
      EXPECT_EQ(Entries(clock), before);
      EXPECT_EQ(Cursor(clock), 5);
    }
  }
}

TEST_F(FrameClockTest, FailedAllocationsLeaveNoClock) {
  struct Case {
    const char* name;
    uint32_t failing;  // 1: the clock, 2: its table
    std::vector<std::string> events;
  };
  for (const Case& test : {
           Case{"the clock itself", 1, {}},
           // The clock is given up rather than stamping through address 0:
           // its base takes the proxy out of list A again.
           Case{"its table", 2, {"base(1)", "~base"}},
       }) {
    SCOPED_TRACE(test.name);
    Poke<uint8_t>(Addr(sym::FrameClockCreated), 0);
    // A nonzero leftover shows that the failure path really stores null instead of leaving the
    // pointer alone.
    Poke<uint32_t>(Addr(sym::FrameClockPointer), 0xDEAD);
    events_.clear();
    ClearCalls();
    {
      xrt::testkit::FailingAllocator fail(test.failing);
      Call(sym::CreateFrameClock);
      EXPECT_EQ(fail.allocations(), test.failing);
    }
    EXPECT_EQ(Pointer(), 0u);
    EXPECT_EQ(Created(), 1);
    EXPECT_EQ(events_, test.events);
    // The global pointer is null by now, so the clock's address comes from the recorded
    // constructor call. If the clock itself could not be allocated there is no such call, and the
    // loop checks nothing.
    for (const auto& call : calls()) {
      if (call.address == Addr(sym::SystemObject_SystemObject)) {
        EXPECT_FALSE(IsLiveBlock(uint32_t(call.r[0]))) << "the clock is freed";
      }
    }
  }
}

TEST_F(FrameClockTest, EachUpdateComplementsTheEntryUnderTheCursor) {
  struct Case {
    uint32_t updates;
    int32_t cursor;
    int32_t sweep;
  };
  // The cursor is updates % 1248 and the sweep is updates / 1248, wrapped at 16: 19968 is 16 *
  // 1248, so both are back at 0.
  for (const Case& test : {
           Case{1, 1, 0},
           Case{3, 3, 0},
           Case{1247, 1247, 0},
           Case{1248, 0, 1},   // every entry complemented
           Case{1249, 1, 1},
           Case{2496, 0, 2},   // the table back at its start
           Case{19968, 0, 0},  // 16 sweeps
           Case{19969, 1, 0},
       }) {
    SCOPED_TRACE(test.updates);
    events_.clear();
    const uint32_t clock = NewClock();
    Update(clock, test.updates);
    EXPECT_EQ(Entries(clock), Expected(test.updates));
    EXPECT_EQ(Cursor(clock), test.cursor);
    EXPECT_EQ(Sweep(clock), test.sweep);
    EXPECT_THAT(events_, ElementsAre("base(1)", "frequency", "counter")) << "the tick is read once";
  }
}

TEST_F(FrameClockTest, TheTableReadsAsTheGeneratorsKeyWords) {
  const uint32_t clock = NewClock();
  Update(clock, 3);
  // Two neighbouring entries read as one big-endian word with the lower index in the upper half:
  // 0x1234 complemented is 0xEDCB, followed by entry 1 as 0xFFFF. In the next word entry 2 is
  // flipped and entry 3 is still 0.
  EXPECT_EQ(Peek<uint32_t>(TableOf(clock)), 0xEDCBFFFFu);
  EXPECT_EQ(Peek<uint32_t>(TableOf(clock) + 4), 0xFFFF0000u);
}

TEST_F(FrameClockTest, DestructionFreesTheTableBeforeTheBase) {
  struct Case {
    uint32_t flags;
    bool freed;
  };
  // Flag 2 tells a test of bit 0 from a test for nonzero: it must not free the clock's memory,
  // though the table goes in each case.
  for (const Case& test : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(test.flags);
    const uint32_t clock = NewClock();
    const uint32_t table = TableOf(clock);
    events_.clear();
    EXPECT_EQ(Call<uint32_t>(sym::FrameClock_DeletingDestructor, clock, test.flags), clock);
    EXPECT_THAT(events_, ElementsAre("~base"));
    EXPECT_FALSE(IsLiveBlock(table));
    EXPECT_EQ(IsLiveBlock(clock), !test.freed);
  }
}

}  // namespace
}  // namespace orvane::main_image
