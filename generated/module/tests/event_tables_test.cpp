// The pending-event lookup and the event tables' reset, over the tables as
// the scheduler lays them out.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace event_tables_test {

constexpr uint32_t kUntouched = 0xDEADBEEF;

class EventTablesTest : public ModuleTest {
 protected:
  EventTables Tables() { return Scheduler(Guest()); }
  uint32_t EntryAddress(uint32_t index) { return Addr(sym::PendingEvents) + index * 20; }
  // Fills the first entries with {in use, serial, kind, routine, argument}.
  void Seed(const std::vector<EventRequest>& entries) {
    const EventTables s = Tables();
    for (size_t i = 0; i < entries.size(); ++i) s.starts[i] = entries[i];
    s.start_count = static_cast<uint32_t>(entries.size());
  }
  uint32_t Find(uint32_t serial, uint32_t out) { return Call<uint32_t>(sym::FindPendingEvent, serial, out); }
};

EventRequest Pending(uint32_t serial, uint32_t routine, uint32_t in_use = 1) {
  EventRequest r{};
  r.flag = in_use;
  r.serial = serial;
  r.priority = 3;
  r.routine = routine;
  r.argument = 9;
  return r;
}

TEST_F(EventTablesTest, FindsTheFirstEntryWithTheSerial) {
  struct Row {
    const char* what;
    std::vector<EventRequest> entries;
    uint32_t serial;
    uint32_t result;
    int found;  // index whose address is stored, or -1 when out keeps its word
  };
  const std::vector<Row> rows = {
      {"empty table", {}, 5, 0, -1},
      {"serial 0 names no event", {Pending(0, 0x100)}, 0, 0, -1},
      {"no entry with the serial", {Pending(4, 0x100), Pending(6, 0x200)}, 5, 0, -1},
      {"the lowest index of two", {Pending(4, 0x100), Pending(7, 0x200), Pending(7, 0x300)}, 7, 0x200, 1},
      {"a withdrawn entry is still found", {Pending(8, 0x400, 0)}, 8, 0x400, 0},
      {"an entry without a routine: its address, result 0", {Pending(3, 0)}, 3, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Seed(row.entries);
    const uint32_t out = Alloc(4);
    Poke<uint32_t>(out, kUntouched);
    EXPECT_EQ(Find(row.serial, out), row.result);
    EXPECT_EQ(Peek<uint32_t>(out), row.found < 0 ? kUntouched : EntryAddress(static_cast<uint32_t>(row.found)));
  }
}

TEST_F(EventTablesTest, WithoutAnOutWordOnlyTheRoutineIsReturned) {
  Seed({Pending(2, 0x500)});
  EXPECT_EQ(Find(2, 0), 0x500u);
}

TEST_F(EventTablesTest, AFullTableOfWrappedSerialsIsSearchedToItsLastEntry) {
  Tables().serial = 0x7FFFFFFD - 20;
  for (uint32_t i = 0; i < kPendingEventCount; ++i) {
    Call(sym::SetEventEntry, 0x1000 + i, 1u, 0u);
  }
  ASSERT_EQ(Tables().start_count.get(), kPendingEventCount);
  const uint32_t out = Alloc(4);
  // Entry 20 has serial 0x7FFFFFFD, then serials wrap to 1.
  EXPECT_EQ(Find(0x7FFFFFFD, out), 0x1000u + 20);
  EXPECT_EQ(Peek<uint32_t>(out), EntryAddress(20));
  EXPECT_EQ(Find(1, out), 0x1000u + 21);
  EXPECT_EQ(Peek<uint32_t>(out), EntryAddress(21));
  EXPECT_EQ(Find(19, out), 0x1000u + kPendingEventCount - 1);
  EXPECT_EQ(Peek<uint32_t>(out), EntryAddress(kPendingEventCount - 1));
}

TEST_F(EventTablesTest, ACountBeyondTheTableStopsTheSearchAtItsEnd) {
  Seed({Pending(1, 0x100)});
  // Past the table lie the scheduler's other words: set them as an entry
  // of serial 77 with a routine would stand.
  const uint32_t past = EntryAddress(kPendingEventCount);
  Poke<uint32_t>(past + 4, 77);
  Poke<uint32_t>(past + 12, 0x900);
  Tables().start_count = 1000;
  const uint32_t out = Alloc(4);
  Poke<uint32_t>(out, kUntouched);
  EXPECT_EQ(Find(77, out), 0u);
  EXPECT_EQ(Peek<uint32_t>(out), kUntouched);
}

// Ending an event by its serial through the lookup: a pending one is
// withdrawn in place, otherwise a stop is queued.
TEST_F(EventTablesTest, EndingAnEventWithdrawsItOrQueuesItsStop) {
  struct Row {
    const char* what;
    EventRequest entry;
    uint32_t serial;
    uint32_t in_use_after;
    uint32_t stops;
  };
  const std::vector<Row> rows = {
      {"pending with a routine", Pending(5, 0x100), 5, 0, 0},
      {"pending without a routine", Pending(5, 0), 5, 1, 1},
      {"not pending", Pending(5, 0x100), 6, 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Seed({row.entry});
    Tables().stop_count = 0;
    Call(sym::CallTableEntryRoutine, row.serial);
    EXPECT_EQ(Tables().starts[0].flag.get(), row.in_use_after);
    ASSERT_EQ(Tables().stop_count.get(), row.stops);
    if (row.stops) {
      EXPECT_EQ(Tables().stops[0].serial.get(), row.serial);
    }
  }
}

TEST_F(EventTablesTest, FortyPendingStartsRunTwentyEvents) {
  const uint32_t routine = NewRoutine();
  for (uint32_t i = 0; i < kPendingEventCount; ++i) Call(sym::SetEventEntry, routine, 1u, 0u);
  Call(sym::RunJobs);
  EXPECT_EQ(Tables().active_count.get(), kEventNodeCount);
  EXPECT_EQ(CallsTo(routine), kEventNodeCount);
  EXPECT_EQ(Tables().start_count.get(), 0u);
}

TEST_F(EventTablesTest, TheResetEmptiesEveryTableAndLeavesTheEntries) {
  const uint32_t routine = NewRoutine();
  for (uint32_t i = 0; i < 3; ++i) Call(sym::SetEventEntry, routine, 1u, 0u);
  Call(sym::RunJobs);
  Call(sym::SetEventEntry, routine, 2u, 4u);
  Call(sym::QueueEventStopWithRoutine, 2u, 0u);
  const EventTables s = Tables();
  const EventRequest pending = s.starts[0];
  const EventRequest stop = s.stops[0];
  ASSERT_NE(s.head.get(), 0u);

  Call(sym::ResetEventTables);

  EXPECT_EQ(s.serial.get(), 1u);
  EXPECT_EQ(s.start_count.get(), 0u);
  EXPECT_EQ(s.active_count.get(), 0u);
  EXPECT_EQ(s.cursor.get(), 0u);
  EXPECT_EQ(s.head.get(), 0u);
  EXPECT_EQ(s.tail.get(), 0u);
  EXPECT_EQ(s.stop_count.get(), 0u);
  uint32_t nonzero_words = 0;
  for (uint32_t at = 0; at < kEventNodeCount * sizeof(EventNode); at += 4) {
    if (Peek<uint32_t>(Addr(sym::EventNodePool) + at) != 0) ++nonzero_words;
  }
  EXPECT_EQ(nonzero_words, 0u);
  EXPECT_EQ(s.starts[0].serial.get(), pending.serial.get());
  EXPECT_EQ(s.starts[0].routine.get(), pending.routine.get());
  EXPECT_EQ(s.stops[0].serial.get(), stop.serial.get());

  // The next event is number 1, in the first entry, and nothing runs of
  // the events before the reset.
  ClearCalls();
  EXPECT_EQ(Call<uint32_t>(sym::SetEventEntry, routine, 1u, 0u), 1u);
  EXPECT_EQ(s.start_count.get(), 1u);
  EXPECT_EQ(s.starts[0].serial.get(), 1u);
  Call(sym::RunJobs);
  EXPECT_EQ(CallsTo(routine), 1u);
}

}  // namespace event_tables_test
}  // namespace orvane::module
