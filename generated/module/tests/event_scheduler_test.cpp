#include "generated/module/events/event_scheduler.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The scheduler with a serial counter of 1 and the start-request search of
// the stage code, as the stage code does it.
class EventSchedulerTest : public ModuleTest {
 protected:
  EventSchedulerTest() {
    scheduler().serial = 1;
    RegisterRoutine(ThisImage(), sym::FindPendingEvent, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t serial = static_cast<uint32_t>(ctx.r3);
      const EventTables s = scheduler();
      ctx.r3 = 0;
      for (uint32_t i = 0; i < s.start_count.get(); ++i) {
        if (s.starts[i].serial.get() != serial) continue;
        if (ctx.r4) Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), Addr(sym::PendingEvents) + 20 * i);
        ctx.r3 = s.starts[i].routine.get();
        return;
      }
    });
  }
  EventTables scheduler() { return Scheduler(Guest()); }
  uint32_t Start(uint32_t routine, uint32_t priority, uint32_t argument = 0) {
    return Call<uint32_t>(sym::SetEventEntry, routine, priority, argument);
  }
  void Run() { Call(sym::CallTableRoutines); }
  uint32_t Live(uint32_t serial) { return Call<uint32_t>(sym::EventTableLookup, serial); }
  // The routines called in the last passes, in order.
  std::vector<uint32_t> Ran() {
    std::vector<uint32_t> out;
    for (const auto& call : calls()) {
      if (call.address != Addr(sym::FindPendingEvent)) out.push_back(call.address);
    }
    return out;
  }
};

TEST_F(EventSchedulerTest, RunsEventsFromTheNextPassInDescendingPriority) {
  const uint32_t low = NewRoutine(), high = NewRoutine(), middle = NewRoutine();
  const uint32_t later = NewRoutine();
  const uint32_t first = Start(low, 34, 7);
  Start(high, 38);
  Start(middle, 35);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(Live(first), 1u);  // pending
  EXPECT_TRUE(Ran().empty());
  Run();
  EXPECT_EQ(Ran(), (std::vector<uint32_t>{high, middle, low}));
  EXPECT_EQ(calls()[2].r[0], first);
  EXPECT_EQ(calls()[2].r[1], 7u);
  // A later event of equal priority runs before the earlier one.
  Start(later, 35);
  ClearCalls();
  Run();
  EXPECT_EQ(Ran(), (std::vector<uint32_t>{high, later, middle, low}));
}

TEST_F(EventSchedulerTest, AStartedEventIsInStateOneDuringItsFirstCall) {
  uint32_t seen = 99;
  const uint32_t routine = NewRoutine([&](PPCContext& ctx, uint8_t* base) {
    GuestContext inner{ctx, base, ThisImage()};
    seen = gp<EventNode>(FindEventNode(inner, static_cast<uint32_t>(ctx.r3)))->state;
  });
  const uint32_t serial = Start(routine, 1);
  Run();
  EXPECT_EQ(seen, kEventStarted);
  GuestContext c = Guest();
  EXPECT_EQ(gp<EventNode>(FindEventNode(c, serial))->state.get(), kEventRunning);
}

TEST_F(EventSchedulerTest, SerialsWrapToOneAndZeroIsNoEvent) {
  scheduler().serial = 0x7FFFFFFD;
  EXPECT_EQ(Start(NewRoutine(), 0), 0x7FFFFFFDu);
  EXPECT_EQ(Start(NewRoutine(), 0), 1u);
  scheduler().serial = 0;
  Start(NewRoutine(), 0);
  EXPECT_EQ(Live(0), 0u);
  Call(sym::CallTableEntryRoutine, 0u);
  EXPECT_EQ(scheduler().stop_count.get(), 0u);
}

TEST_F(EventSchedulerTest, AStopTakesEffectAtTheNextPassWithItsRoutine) {
  const uint32_t routine = NewRoutine(), finish = NewRoutine(), end = NewRoutine();
  const uint32_t a = Start(routine, 5);
  const uint32_t b = Start(routine, 5);
  Run();
  const uint32_t word = Call<uint32_t>(sym::QueueEventStopWithRoutine, a, finish);
  EXPECT_EQ(Peek<uint32_t>(word), finish);
  Call(sym::SetEventEndRoutine, b, end, 44u);
  Call(sym::CallTableEntryRoutine, b);
  EXPECT_EQ(Live(a), 1u);
  ClearCalls();
  Run();
  // The stop's routine for a; the end routine, not the stop's, for b.
  EXPECT_EQ(Ran(), (std::vector<uint32_t>{finish, end}));
  EXPECT_EQ(calls()[0].r[0], a);
  EXPECT_EQ(calls()[0].r[1], 0u);
  EXPECT_EQ(calls().back().r[1], 44u);
  EXPECT_EQ(Live(a), 0u);
  EXPECT_EQ(Live(b), 0u);
  EXPECT_EQ(scheduler().active_count.get(), 0u);
  EXPECT_EQ(scheduler().head.get(), 0u);
  EXPECT_EQ(scheduler().tail.get(), 0u);
}

TEST_F(EventSchedulerTest, StoppingAPendingEventWithdrawsItsStart) {
  const uint32_t routine = NewRoutine();
  const uint32_t serial = Start(routine, 5);
  Call(sym::CallTableEntryRoutine, serial);
  EXPECT_EQ(scheduler().stop_count.get(), 0u);
  // Still reported until the pass has taken the start requests.
  EXPECT_EQ(Live(serial), 1u);
  Run();
  EXPECT_EQ(CallsTo(routine), 0u);
  EXPECT_EQ(Live(serial), 0u);
}

TEST_F(EventSchedulerTest, TheTwentyFirstActiveEventIsDroppedAndTheCursorStays) {
  const uint32_t routine = NewRoutine();
  for (int i = 0; i < 20; ++i) Start(routine, 1);
  Run();
  const uint32_t cursor = scheduler().cursor;
  const uint32_t dropped = Start(routine, 1);
  Run();
  EXPECT_EQ(scheduler().cursor.get(), cursor);
  EXPECT_EQ(scheduler().active_count.get(), 20u);
  EXPECT_EQ(Live(dropped), 0u);
}

TEST_F(EventSchedulerTest, RequestsBeyondTheTablesAreDroppedNotWrittenPastThem) {
  const uint32_t routine = NewRoutine();
  // The words after the pending table (its count first) and after the stops.
  const uint32_t past_starts = Addr(sym::PendingEvents) + kPendingEventCount * 20;
  const uint32_t past_stops = Addr(sym::EventRequestList) + kEventRequestCount * 20;
  for (uint32_t i = 1; i < 5; ++i) Poke<uint32_t>(past_starts + 4 * i, 0xA5A5A5A5);
  Poke<uint32_t>(past_stops, 0xA5A5A5A5);
  for (int i = 0; i < 41; ++i) Start(routine, 1);
  EXPECT_EQ(scheduler().start_count.get(), 40u);
  for (uint32_t i = 1; i < 5; ++i) EXPECT_EQ(Peek<uint32_t>(past_starts + 4 * i), 0xA5A5A5A5u);
  for (uint32_t i = 0; i < 21; ++i) Call(sym::QueueEventStopWithRoutine, 100 + i, 0u);
  EXPECT_EQ(scheduler().stop_count.get(), 20u);
  EXPECT_EQ(Peek<uint32_t>(past_stops), 0xA5A5A5A5u);
}

TEST_F(EventSchedulerTest, SettersChangeTheActiveNodeOnly) {
  const uint32_t routine = NewRoutine(), other = NewRoutine();
  const uint32_t serial = Start(routine, 1, 3);
  Call(sym::SetEventArgument, serial, 9u);  // not active yet
  Run();
  EXPECT_EQ(Call<uint32_t>(sym::GetEventArgument, serial), 3u);
  Call(sym::SetEventArgument, serial, 9u);
  Call(sym::SetEventRoutine, serial, other);
  EXPECT_EQ(Call<uint32_t>(sym::GetEventArgument, serial), 9u);
  EXPECT_EQ(Call<uint32_t>(sym::GetEventArgument, serial + 1), 0u);
  ClearCalls();
  Run();
  EXPECT_EQ(Ran(), std::vector<uint32_t>{other});
}

}  // namespace
}  // namespace orvane::module
