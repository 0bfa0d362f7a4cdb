/*
 * Steps two leaderboard tasks, the read of given players and the page of one view, through their
 * states against fake system calls. A started call leaves its overlapped word pending and the fake
 * notes its buffer; a test writes results there, sets the word with Complete() and steps again.
 * The fakes add their arguments to imports_, so tests check the order of calls as well as their
 * content. The caller's vectors start with one old row and its words with 77, which tells
 * untouched outputs from cleared or replaced ones.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/services/overlapped_task.h"
#include "generated/default/services/stats_read_tasks.h"
#include "generated/default/tests/console_hub_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// The size the fakes report, which has to come back in the read or enumerate call. It also bounds
// WriteResults(): the largest page used, one view of five rows with eight columns, takes 8 + 16 +
// 5 * 48 + 40 * 24 = 1224 bytes.
constexpr uint32_t kResultsSize = 4096;
constexpr uint32_t kHandle = 0x7A11;
constexpr uint64_t kOwnXuid = 0xE000'0000'0000'0042ull;
constexpr uint32_t kFailed = 0x80151802;

// One statistics row as the fake system writes it: columns 1 to 8 by
// position.
struct Row {
  uint64_t xuid;
  uint32_t rank;
  uint64_t rating;
  std::string tag;
  // The first, third and seventh values exceed a byte, so the conversion test shows that only
  // their low byte is kept: 0x1FF becomes 0xFF, 0x103 becomes 3, 0x207 becomes 7. The eighth must
  // survive whole.
  std::vector<uint32_t> columns = {0x1FF, 2, 0x103, 4, 5, 6, 0x207, 0xC0DE0008};
};
using View = std::vector<Row>;

// The rows a ranking row vector holds, as (xuid, rank, tag).
struct Held {
  uint64_t xuid;
  uint32_t rank;
  std::string tag;
  bool operator==(const Held&) const = default;
};

// The leaderboard reads against a fake system whose calls stay pending
// until the test completes them in a chosen frame.
class StatsTasksTest : public ConsoleHubTest {
 protected:
  StatsTasksTest() {
    SeedTable(sym::StatsReadTask_vtable, {Addr(sym::StatsReadTask_DeletingDestructor)});
    SeedTable(sym::StatsEnumTask_vtable, {Addr(sym::StatsEnumTask_DeletingDestructor)});
    SeedOverlappedTasks();
    signin_ = Alloc(sizeof(UserState));
    SetPart(offsetof(ConsoleServices, user_state), signin_);
    SetUser(1);

    FakeImport("XUserReadStats", [this](PPCContext& ctx, uint8_t*) {
      // A null results buffer makes this the size query, any other value the read itself. The log
      // takes the first player, the first view and the size out of guest memory, so expected
      // entries need no addresses.
      const uint32_t results = uint32_t(ctx.r9);
      imports_.push_back(std::string(results ? "read" : "size") +
                         Words({ctx.r3, ctx.r4, Peek<uint64_t>(uint32_t(ctx.r5)), ctx.r6,
                                Peek<uint32_t>(uint32_t(ctx.r7)), Peek<uint32_t>(uint32_t(ctx.r8))}));
      overlapped_ = uint32_t(ctx.r10);
      if (results == 0) {
        Poke<uint32_t>(uint32_t(ctx.r8), kResultsSize);
      } else {
        buffer_ = watched_ = results;
      }
      // Only the read can be made to fail at its start, through read_start_; the size query goes
      // pending each time.
      const uint32_t answer = results ? read_start_ : kCallPending;
      if (answer == kCallPending) Poke<uint32_t>(overlapped_, kCallPending);
      ctx.r3 = answer;
    });
    FakeImport("XUserGetXUID", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("xuid" + Words({ctx.r3}));
      Poke<uint64_t>(uint32_t(ctx.r4), kOwnXuid);
      ctx.r3 = 0;
    });
    // One body for both enumerator calls, which differ in the logged name and in whether r4 is a
    // player or a rank. The returned handler captures by value, so it stays valid after the
    // constructor's local create is gone.
    const auto create = [this](const char* what) {
      return [this, what](PPCContext& ctx, uint8_t*) {
        imports_.push_back(what + Words({ctx.r3, ctx.r4, ctx.r5, ctx.r6, Peek<uint32_t>(uint32_t(ctx.r7)),
                                         Peek<uint32_t>(uint32_t(ctx.r7) + 4)}));
        if (create_result_ == 0) {
          Poke<uint32_t>(uint32_t(ctx.r8), kResultsSize);
          Poke<uint32_t>(uint32_t(ctx.r9), kHandle);
        }
        ctx.r3 = create_result_;
      };
    };
    FakeImport("XUserCreateStatsEnumeratorByXuid", create("by xuid"));
    FakeImport("XUserCreateStatsEnumeratorByRank", create("by rank"));
    FakeImport("XEnumerate", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("enumerate" + Words({ctx.r3, ctx.r5, ctx.r6}));
      buffer_ = watched_ = uint32_t(ctx.r4);
      overlapped_ = uint32_t(ctx.r7);
      Poke<uint32_t>(overlapped_, kCallPending);
      ctx.r3 = kCallPending;
    });
    FakeImport("CloseHandle", [this](PPCContext& ctx, uint8_t*) {
      // The entry states whether the results buffer is still allocated at this moment, which makes
      // the order of freeing and closing visible.
      imports_.push_back("close" + Words({ctx.r3}) + (IsLiveBlock(watched_) ? ", block live" : ", block freed"));
      ctx.r3 = 1;
    });
    done_ = Alloc(4);
    total_ = Alloc(4);
  }

  void SetUser(uint32_t user) { Poke<uint32_t>(signin_ + offsetof(UserState, active_user), user); }

  // A caller's vector of rows, holding one old row.
  uint32_t NewRows(uint32_t rows = 0) {
    if (rows == 0) rows = Alloc(sizeof(GuestVector));
    GuestContext c = Guest();
    ConstructVector(c, gp<GuestVector>(rows));
    const uint32_t old = Alloc(sizeof(ListItemRecord));
    Call(sym::ListItemRecord_ListItemRecord, old);
    Poke<uint64_t>(old, 7);
    Poke<uint32_t>(old + 8, 70);
    Call(sym::std_vector_ListItemRecord__push_back, rows, old);
    return rows;
  }
  std::vector<Held> RowsOf(uint32_t rows) {
    std::vector<Held> held;
    const gp<GuestVector> vector(rows);
    for (uint32_t i = 0; i < VectorCount(vector, sizeof(ListItemRecord)); ++i) {
      const uint32_t at = vector->first + i * uint32_t(sizeof(ListItemRecord));
      held.push_back({Peek<uint64_t>(at), Peek<uint32_t>(at + 8), ReadString(at + 12)});
    }
    return held;
  }

  // The system's results in its buffer: the views, their rows, the rows'
  // columns.
  void WriteResults(uint32_t buffer, const std::vector<View>& views, uint32_t total = 0) {
    // Lays the buffer out front to back, with free as the next unused address: an 8-byte header,
    // 16 bytes for each view, then for each view its 48-byte rows followed by their 24-byte
    // columns. For a view of two rows with eight columns and an empty second view, the views are
    // at 8 and 24, the rows at 40 and 88, their columns at 136 and 328, and free ends at 520.
    uint32_t free = buffer + 8 + 16 * uint32_t(views.size());
    Poke<uint32_t>(buffer, uint32_t(views.size()));
    Poke<uint32_t>(buffer + 4, views.empty() ? 0 : buffer + 8);
    for (size_t v = 0; v < views.size(); ++v) {
      const uint32_t view = buffer + 8 + 16 * uint32_t(v);
      Poke<uint32_t>(view + 4, total);
      Poke<uint32_t>(view + 8, uint32_t(views[v].size()));
      Poke<uint32_t>(view + 12, free);
      const uint32_t rows = free;
      free += 48 * uint32_t(views[v].size());
      for (size_t r = 0; r < views[v].size(); ++r) {
        const Row& row = views[v][r];
        WriteRow(rows + 48 * uint32_t(r), row, free);
        free += 24 * uint32_t(row.columns.size());
      }
    }
  }
  void WriteRow(uint32_t at, const Row& row, uint32_t columns) {
    Poke<uint64_t>(at, row.xuid);
    Poke<uint32_t>(at + 8, row.rank);
    Poke<uint64_t>(at + 16, row.rating);
    // The tag field is 16 bytes padded with zeros; a tag of 16 characters fills it and has no
    // terminator.
    std::memset(base() + at + 24, 0, 16);
    std::memcpy(base() + at + 24, row.tag.data(), std::min<size_t>(row.tag.size(), 16));
    Poke<uint32_t>(at + 40, uint32_t(row.columns.size()));
    Poke<uint32_t>(at + 44, columns);
    for (size_t i = 0; i < row.columns.size(); ++i) {
      // Column ids count from 1, so index 0 is column 1; the value lies 16 bytes into the column.
      Poke<uint16_t>(columns + 24 * uint32_t(i), uint16_t(i + 1));
      Poke<uint32_t>(columns + 24 * uint32_t(i) + 16, row.columns[i]);
    }
  }
  // The system ends the pending call.
  void Complete(uint32_t result) { Poke<uint32_t>(overlapped_, result); }

  uint32_t State() { return gp<StateMachineTask>(task_)->state_routine.get(); }
  // These two hide the base class functions of the same name, which take the task, so the base has
  // to be named in the call.
  void Step() { ConsoleHubTest::Step(task_); }
  bool Finished() { return ConsoleHubTest::Finished(task_); }

  uint32_t task_ = 0, buffer_ = 0, overlapped_ = 0, signin_ = 0, done_ = 0, total_ = 0;
  uint32_t read_start_ = kCallPending;
  uint32_t create_result_ = 0;
};

// ---------------------------------------------------------------------------
// The rows

TEST_F(StatsTasksTest, AStatsRowBecomesARankingRow) {
  struct Case {
    const char* what;
    Row row;
    uint32_t has_data;
    std::array<uint8_t, 5> details;
    uint32_t code;
  } cases[] = {
      {"all eight columns", {5, 12, 0x1'0000'0002ull, "Runner"}, 0xFF, {3, 4, 5, 6, 7}, 0xC0DE0008},
      {"a tag of the whole 16 bytes", {6, 1, 9, "ABCDEFGHIJKLMNOP", {1, 2, 3, 4, 5, 6, 7, 8}}, 1, {3, 4, 5, 6, 7}, 8},
      {"a row with only two columns", {7, 2, 9, "Two", {0x42, 2}}, 0x42, {0, 0, 0, 0, 0}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const uint32_t row = Alloc(48 + 24 * 8);
    WriteRow(row, test.row, row + 48);
    const uint32_t record = Alloc(sizeof(ListItemRecord));
    // Filling the record first shows what the conversion writes: the 16 bytes at 52 must keep
    // 0xAA, while the details and code of a row with only two columns must become 0.
    std::memset(base() + record, 0xAA, sizeof(ListItemRecord));
    Call(sym::StatsRowToListItem, record, row);
    EXPECT_EQ(Peek<uint64_t>(record), test.row.xuid);
    EXPECT_EQ(Peek<uint32_t>(record + 8), test.row.rank);
    EXPECT_EQ(ReadString(record + 12), test.row.tag.substr(0, 16));
    EXPECT_EQ(Peek<uint64_t>(record + 40), test.row.rating);
    EXPECT_EQ(Peek<uint32_t>(record + 48), test.has_data);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(Peek<uint8_t>(record + 52 + i), 0xAA) << "untouched block " << i;
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Peek<uint8_t>(record + 68 + i), test.details[i]) << "detail " << i;
    EXPECT_EQ(Peek<uint32_t>(record + 76), test.code);
  }
}

// ---------------------------------------------------------------------------
// The read of given players

class StatsReadTest : public StatsTasksTest {
 protected:
  StatsReadTest() {
    xuids_ = Alloc(16);
    Poke<uint64_t>(xuids_, 0x11);
    Poke<uint64_t>(xuids_ + 8, 0x22);
    views_ = Alloc(12);
    for (uint32_t v = 0; v < 3; ++v) Poke<uint32_t>(views_ + 4 * v, 400 + v);
    // Three vectors although Make() asks for two views by default; the third shows whether a read
    // writes past the views it was given.
    vectors_ = Alloc(3 * sizeof(GuestVector));
    for (uint32_t v = 0; v < 3; ++v) NewRows(Rows(v));
  }
  // The constructor finds no memory at its `failing`th allocation, 0 for
  // none.
  void Make(uint32_t xuid_count = 2, uint32_t view_count = 2, bool with_vectors = true, int failing = 0) {
    task_ = task_base_ = HeapAlloc(sizeof(StatsReadTask));
    Poke<uint32_t>(done_, 77);
    // Set up after the task's own block is allocated, so the count starts with the constructor's
    // allocations; the failure ends with Make().
    std::optional<xrt::testkit::FailingAllocator> fail;
    if (failing) fail.emplace(failing);
    Call(sym::StatsReadTask_StatsReadTask, task_, xuids_, xuid_count, views_, view_count,
         with_vectors ? vectors_ : 0u, done_);
  }
  uint32_t Rows(uint32_t v) { return vectors_ + v * uint32_t(sizeof(GuestVector)); }
  uint32_t Field(size_t offset) { return Peek<uint32_t>(task_ + uint32_t(offset)); }
  // Through the size query to the pending read of the results.
  void RunToRead() {
    // Begin, then the size query; completing that lets Poll move on to Start, and the fourth step
    // issues the read and leaves the task in Poll.
    Step();
    Step();
    Complete(0);
    Step();
    Step();
  }
  // The flag 1 has the deleting destructor free the task's block as well, which is why Make()
  // takes it from the heap.
  void Delete() { Call(sym::StatsReadTask_DeletingDestructor, task_, uint32_t{1}); }
  uint32_t xuids_ = 0, views_ = 0, vectors_ = 0;
};

const std::vector<Held> kOldRow = {{7, 70, ""}};

TEST_F(StatsReadTest, ConstructionCopiesTheRequestAndClearsTheCancelWord) {
  Make();
  EXPECT_EQ(Peek<uint32_t>(task_), Addr(sym::StatsReadTask_vtable));
  EXPECT_EQ(State(), Addr(sym::StatsReadTask_Begin));
  EXPECT_EQ(Peek<uint32_t>(done_), 0u);
  EXPECT_EQ(Field(offsetof(StatsReadTask, next_state)), 0u);
  const uint32_t xuids = Field(offsetof(StatsReadTask, xuids));
  EXPECT_NE(xuids, xuids_);
  EXPECT_EQ(Peek<uint64_t>(xuids + 8), 0x22u);
  const uint32_t specs = Field(offsetof(StatsReadTask, specs));
  EXPECT_EQ(Peek<uint32_t>(specs + sizeof(StatsSpec)), 401u);
  // A spec is a view id, a count, then 16-bit column ids. The eighth id lies at 8 + 2 * 7 = 22 and
  // is itself 8.
  EXPECT_EQ(Peek<uint32_t>(specs + sizeof(StatsSpec) + 4), 8u);
  EXPECT_EQ(Peek<uint16_t>(specs + sizeof(StatsSpec) + 8 + 2 * 7), 8u);
  Delete();
}

// Requests too long to hold, or no memory for them: the task asks for
// nothing, writes through no null copy and leaves the vectors alone.
TEST_F(StatsReadTest, ARequestWithoutMemoryEndsUntouched) {
  // Players take 8 bytes each, so 0x20000001 of them make 0x100000008 bytes, which is only 8 in 32
  // bits. In the memory cases the failing number follows the constructor's order of allocation:
  // first the copy of the players, then the specs.
  struct Case {
    const char* what;
    uint32_t xuid_count, view_count;
    int failing;
  } cases[] = {
      {"players whose size wraps", 0x20000001, 1, 0},
      {"views whose size wraps", 1, 0x1E1E1E2, 0},
      {"no memory for the players", 2, 2, 1},
      {"no memory for the views", 2, 2, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    imports_.clear();
    Make(test.xuid_count, test.view_count, true, test.failing);
    EXPECT_EQ(Peek<uint32_t>(done_), 0u);
    // The constructor itself picks Finish, so the first step ends the task without a system call.
    EXPECT_EQ(State(), Addr(sym::StatsReadTask_Finish));
    Step();
    EXPECT_TRUE(Finished());
    EXPECT_TRUE(imports_.empty());
    EXPECT_EQ(RowsOf(Rows(0)), kOldRow);
    Delete();
  }
}

TEST_F(StatsReadTest, ACompletedReadReplacesEachViewsRows) {
  Make();
  imports_.clear();
  Step();
  EXPECT_EQ(State(), Addr(sym::StatsReadTask_QuerySize));
  Step();
  EXPECT_EQ(State(), Addr(sym::StatsReadTask_Poll));
  Step();
  EXPECT_EQ(State(), Addr(sym::StatsReadTask_Poll)) << "pending";
  Complete(0);
  Step();
  EXPECT_EQ(State(), Addr(sym::StatsReadTask_Start));
  // The read's buffer exists only after this step, so results are written between it and
  // Complete().
  Step();
  WriteResults(buffer_, {{{0x22, 3, 30, "Second"}, {0x11, 9, 10, "First"}}, {}});
  Complete(0);
  Step();
  EXPECT_EQ(State(), Addr(sym::StatsReadTask_Collect));
  Step();
  EXPECT_EQ(State(), Addr(sym::StatsReadTask_Finish));
  Step();
  EXPECT_TRUE(Finished());

  // The log gives the wait result as its offset in the task. Each of the two calls opens its own
  // wait text and closes it on completion, and the read passes the size the query returned where
  // the query itself passed 0.
  const uint32_t wait = offsetof(StatsReadTask, wait_result);
  EXPECT_EQ(imports_, (std::vector<std::string>{
                          "size" + Words({0, 2, 0x11, 2, 400, 0}),
                          "wait text" + Words({3, wait, 120, 1}),
                          "close wait text 0",
                          "read" + Words({0, 2, 0x11, 2, 400, kResultsSize}),
                          "wait text" + Words({3, wait, 120, 1}),
                          "close wait text 0",
                      }));
  EXPECT_EQ(RowsOf(Rows(0)), (std::vector<Held>{{0x22, 3, "Second"}, {0x11, 9, "First"}}));
  EXPECT_TRUE(RowsOf(Rows(1)).empty()) << "a view without rows clears its vector";
  EXPECT_EQ(RowsOf(Rows(2)), kOldRow) << "a view not asked for";
  EXPECT_EQ(Peek<uint32_t>(done_), 0u);
  Delete();
  EXPECT_FALSE(IsLiveBlock(buffer_));
}

// Every way a read ends early leaves the caller's vectors and the cancel
// word as they were.
TEST_F(StatsReadTest, AFailedReadDeliversNothing) {
  struct Case {
    const char* what;
    uint32_t size_result, start, read_result;
    int failing;
  } cases[] = {
      {"the size query fails", kFailed, kCallPending, 0, 0},
      {"the read does not start", 0, 5, 0, 0},
      {"the read fails", 0, kCallPending, kFailed, 0},
      {"no memory for the results", 0, kCallPending, 0, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    read_start_ = test.start;
    buffer_ = 0;
    Make();
    Step();
    Step();
    Complete(test.size_result);
    Step();
    // Only a successful size query leads on to Start. A refused buffer or a read that does not
    // start goes to Finish in that same step, so just the case whose read fails later reaches
    // Poll.
    if (test.size_result == 0) {
      EXPECT_EQ(State(), Addr(sym::StatsReadTask_Start));
      if (test.failing) {
        xrt::testkit::FailingAllocator fail(test.failing);
        Step();
      } else {
        Step();
      }
      if (State() == Addr(sym::StatsReadTask_Poll)) {
        WriteResults(buffer_, {{{0x11, 1, 1, "Lost"}}});
        Complete(test.read_result);
        Step();
      }
    }
    EXPECT_EQ(State(), Addr(sym::StatsReadTask_Finish));
    if (test.read_result) {
      EXPECT_FALSE(IsLiveBlock(buffer_)) << "results freed at once";
    }
    Step();
    EXPECT_TRUE(Finished());
    EXPECT_EQ(RowsOf(Rows(0)), kOldRow);
    EXPECT_EQ(Peek<uint32_t>(done_), 0u);
    Delete();
  }
}

TEST_F(StatsReadTest, AReadOfThreeViewsWithoutVectorsWritesNothing) {
  // The vectors argument is 0 here, so Collect has three views of rows and nowhere to put them,
  // and must still move on to Finish.
  Make(2, 3, false);
  RunToRead();
  WriteResults(buffer_, {{{0x11, 1, 1, "A"}}, {{0x11, 2, 1, "A"}}, {{0x11, 3, 1, "A"}}});
  Complete(0);
  Step();
  Step();
  EXPECT_EQ(State(), Addr(sym::StatsReadTask_Finish));
  for (uint32_t v = 0; v < 3; ++v) EXPECT_EQ(RowsOf(Rows(v)), kOldRow);
  Delete();
}

// The cancel is looked at first: a read completing in the same frame is
// dropped, after the call was cancelled with its buffer still there.
TEST_F(StatsReadTest, ACancelInTheFrameOfCompletionDropsTheRows) {
  Make();
  RunToRead();
  WriteResults(buffer_, {{{0x11, 1, 1, "A"}}});
  Complete(0);
  // Sets the cancelled result by hand while the overlapped word already holds 0, so the next step
  // finds both at once.
  Poke<uint32_t>(task_ + offsetof(StatsReadTask, wait_result), kWaitCancelled);
  imports_.clear();
  Step();
  EXPECT_EQ(imports_, (std::vector<std::string>{"cancel, block live"}));
  // Completed and failed reads leave this word 0; the 1 tells the caller that the read was
  // cancelled.
  EXPECT_EQ(Peek<uint32_t>(done_), 1u);
  EXPECT_FALSE(IsLiveBlock(buffer_));
  EXPECT_EQ(Field(offsetof(StatsReadTask, wait_widget)), 0u);
  EXPECT_EQ(State(), Addr(sym::StatsReadTask_Finish));
  EXPECT_EQ(RowsOf(Rows(0)), kOldRow);
  Delete();
}

TEST_F(StatsReadTest, DeletionWhilePendingCancelsBeforeFreeing) {
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending);
    Make();
    RunToRead();
    // No step follows, so the task is still in Poll in both passes and only the overlapped word
    // differs. With the call finished the destructor is expected to make no logged call, yet still
    // free the buffer.
    if (!pending) Complete(0);
    imports_.clear();
    const uint32_t task = task_;
    Delete();
    const std::vector<std::string> expected =
        pending ? std::vector<std::string>{"close wait text 0", "cancel, block live"} : std::vector<std::string>{};
    EXPECT_EQ(imports_, expected);
    EXPECT_FALSE(IsLiveBlock(buffer_));
    EXPECT_FALSE(IsLiveBlock(task));
  }
}

// Without room for the callback task the task is ended at once.
TEST_F(StatsReadTest, AFinishWithoutRoomEndsTheTaskAtOnce) {
  // The oversized request starts the task in Finish, so the allocation refused below is the one
  // for the callback task.
  Make(0x20000001, 1);
  {
    xrt::testkit::FailingAllocator fail(1);
    Step();
  }
  // Finished() stays false on this path; the end shows only in the task's own state word.
  EXPECT_FALSE(Finished());
  EXPECT_EQ(gp<Task>(task_)->state.get(), kTaskFinished);
  Delete();
}

// ---------------------------------------------------------------------------
// The page of one view

class StatsEnumTest : public StatsTasksTest {
 protected:
  void Make(uint32_t start_rank, bool with_outputs = true) {
    rows_ = NewRows();
    task_ = task_base_ = HeapAlloc(sizeof(StatsEnumTask));
    Poke<uint32_t>(total_, 77);
    Call(sym::StatsEnumTask_StatsEnumTask, task_, uint32_t{413}, start_rank, with_outputs ? rows_ : 0u,
         with_outputs ? total_ : 0u);
  }
  void Delete() { Call(sym::StatsEnumTask_DeletingDestructor, task_, uint32_t{1}); }
  uint32_t rows_ = 0;
};

TEST_F(StatsEnumTest, ConstructionAsksForAPageOfOneHundred) {
  Make(51);
  EXPECT_EQ(Peek<uint32_t>(task_), Addr(sym::StatsEnumTask_vtable));
  EXPECT_EQ(State(), Addr(sym::StatsEnumTask_Begin));
  EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(StatsEnumTask, row_count)), 100u);
  EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(StatsEnumTask, done_flag)), 0u);
  Step();
  EXPECT_EQ(State(), Addr(sym::StatsEnumTask_Start));
  Delete();
}

TEST_F(StatsEnumTest, EachStartOfThePage) {
  // A non-zero start rank is itself the pivot; 0 makes the task look up the active user's xuid and
  // pass that instead. With 0xFFFFFFFF as the active user there is nobody to look up, so no call
  // is made at all. The logged numbers of a create call are title 0, the pivot, 100 rows, 1 spec,
  // view 413 and 8 columns.
  const uint32_t wait = offsetof(StatsEnumTask, wait_result);
  struct Case {
    const char* what;
    uint32_t start_rank, user, create;
    int failing;
    std::vector<std::string> imports;
    bool polls;
  } cases[] = {
      {"from a rank", 51, 1, 0, 0,
       {"by rank" + Words({0, 51, 100, 1, 413, 8}), "enumerate" + Words({kHandle, kResultsSize, 0}),
        "wait text" + Words({3, wait, 120, 1})},
       true},
      {"around the player", 0, 1, 0, 0,
       {"xuid 1", "by xuid" + Words({0, kOwnXuid, 100, 1, 413, 8}), "enumerate" + Words({kHandle, kResultsSize, 0}),
        "wait text" + Words({3, wait, 120, 1})},
       true},
      {"around nobody", 0, 0xFFFFFFFF, 0, 0, {}, false},
      {"no enumerator", 51, 1, kFailed, 0, {"by rank" + Words({0, 51, 100, 1, 413, 8})}, false},
      {"no room for the buffer", 51, 1, 0, 1, {"by rank" + Words({0, 51, 100, 1, 413, 8}), "close" + Words({kHandle}) + ", block freed"},
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    SetUser(test.user);
    create_result_ = test.create;
    // Reset so that a close without any buffer reads "block freed"; otherwise it would still refer
    // to the buffer of an earlier case.
    watched_ = 0;
    Make(test.start_rank);
    Step();
    imports_.clear();
    // The enumerator is created first because it reports the size to allocate. When that
    // allocation then fails, the handle is already open and has to be closed in the same step.
    if (test.failing) {
      xrt::testkit::FailingAllocator fail(test.failing);
      Step();
    } else {
      Step();
    }
    EXPECT_EQ(imports_, test.imports);
    EXPECT_EQ(State(), Addr(test.polls ? sym::StatsEnumTask_Poll : sym::StatsEnumTask_Finish));
    EXPECT_EQ(RowsOf(rows_), kOldRow);
    Delete();
  }
}

// A completed page replaces the caller's rows and total, then the task
// waits a frame before it ends; the enumerator is closed once it has
// ended. The caller's vector takes the page as one range, so its storage
// grows once, to room for exactly the page.
TEST_F(StatsEnumTest, ACompletedPageIsDelivered) {
  const View two = {{0x22, 51, 1, "Second"}, {0x11, 52, 2, "First"}};
  const View five = {{0x51, 51, 1, "A"}, {0x52, 52, 2, "B"}, {0x53, 53, 3, "C"}, {0x54, 54, 4, "D"}, {0x55, 55, 5, "E"}};
  struct Case {
    const char* what;
    const View* page;
    bool with_outputs;
    std::vector<Held> rows;
    // The last number is the vector's capacity afterwards, 1 being that of the old row. Growing by
    // half for each row added would go 1, 2, 3, 4, 6, so five rows tell a single growth to 5 from
    // row by row growth, while two rows give 2 either way. The returned count is the task's own
    // and is kept even without outputs.
    uint32_t total, returned, room;
  } cases[] = {
      {"two rows", &two, true, {{0x22, 51, "Second"}, {0x11, 52, "First"}}, 900, 2, 2},
      {"five rows", &five, true, {{0x51, 51, "A"}, {0x52, 52, "B"}, {0x53, 53, "C"}, {0x54, 54, "D"}, {0x55, 55, "E"}},
       900, 5, 5},
      {"a buffer without views", nullptr, true, kOldRow, 77, 0, 1},
      {"no outputs", &two, false, kOldRow, 77, 2, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Make(51, test.with_outputs);
    // Begin, Start, and one Poll that finds the call still pending.
    Step();
    Step();
    Step();
    EXPECT_EQ(State(), Addr(sym::StatsEnumTask_Poll)) << "pending";
    if (test.page) WriteResults(buffer_, {*test.page}, 900);
    Complete(0);
    imports_.clear();
    Step();
    EXPECT_EQ(imports_, (std::vector<std::string>{"close" + Words({kHandle}) + ", block live"}));
    EXPECT_EQ(RowsOf(rows_), test.rows);
    EXPECT_EQ(xrt::containers::VectorCapacity(gp<GuestVector>(rows_), sizeof(ListItemRecord)), test.room);
    EXPECT_EQ(Peek<uint32_t>(total_), test.total);
    EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(StatsEnumTask, rows_returned)), test.returned);
    EXPECT_EQ(State(), Addr(sym::StatsEnumTask_FinishNextFrame));
    Step();
    EXPECT_EQ(State(), Addr(sym::StatsEnumTask_Finish));
    Step();
    EXPECT_TRUE(Finished());
    // Leaves only what the destructor logs: the handle closed on completion must not be closed
    // again.
    imports_.clear();
    Delete();
    EXPECT_TRUE(imports_.empty()) << "closed once";
    EXPECT_FALSE(IsLiveBlock(buffer_));
  }
}

TEST_F(StatsEnumTest, ACancelInTheFrameOfCompletionDropsThePage) {
  Make(51);
  Step();
  Step();
  WriteResults(buffer_, {{{0x11, 51, 1, "A"}}}, 900);
  Complete(0);
  Poke<uint32_t>(task_ + offsetof(StatsEnumTask, wait_result), kWaitCancelled);
  imports_.clear();
  Step();
  // The call is cancelled while its buffer still exists, then the buffer is freed, then the handle
  // closed. After a completed page the buffer is still live when the handle closes.
  EXPECT_EQ(imports_, (std::vector<std::string>{"cancel, block live", "close" + Words({kHandle}) + ", block freed"}));
  EXPECT_EQ(RowsOf(rows_), kOldRow);
  EXPECT_EQ(Peek<uint32_t>(total_), 77u);
  EXPECT_EQ(State(), Addr(sym::StatsEnumTask_FinishNextFrame));
  Delete();
}

TEST_F(StatsEnumTest, DeletionWhilePendingCancelsBeforeFreeing) {
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending);
    Make(51);
    Step();
    Step();
    // Unlike the read's test this one also steps after completion, so Poll has already closed the
    // handle and the destructor logs nothing. While pending, the destructor closes the wait text,
    // cancels the call and closes the handle, all before it frees the buffer.
    if (!pending) {
      Complete(0);
      Step();
    }
    imports_.clear();
    const uint32_t task = task_;
    Delete();
    const std::vector<std::string> expected =
        pending ? std::vector<std::string>{"close wait text 0", "cancel, block live",
                                           "close" + Words({kHandle}) + ", block live"}
                : std::vector<std::string>{};
    EXPECT_EQ(imports_, expected);
    EXPECT_FALSE(IsLiveBlock(buffer_));
    EXPECT_FALSE(IsLiveBlock(task));
  }
}

}  // namespace
}  // namespace orvane::main_image
