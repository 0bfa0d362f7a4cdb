// The ranking screens' flows: the leaderboard read (a page, or the friends'
// rows sorted by rank) and the download and save of an entry's data block,
// run frame by frame in a screen's sequence list with the read, download,
// selection and save tasks doubled.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// AppendRow neither grows the storage nor checks its end, so a case must stay within this many
// rows, the largest being kMostFriends + 1.
constexpr uint32_t kRowCapacity = 128;
// The id the XUserGetXUID double hands out. Friends get 100, 101 and so on, so the two can't be
// confused.
constexpr uint64_t kOwnId = 0x0009000000000001;
constexpr uint32_t kView = 0x1234;

// Since r3 is the task itself, args[0] is r4 and args[6] is r10. All seven registers are recorded
// whatever the constructor takes, so the later entries may be leftovers.
struct TaskMade {
  std::string kind;
  std::vector<uint64_t> args;  // r4.. as the constructor got them
};

// Runs a real flow inside a guest sequence list while its step tasks are replaced by doubles. A
// case sets the fields at the end to choose what the doubles deliver, starts the flow, runs
// frames, then checks made_ and guest memory.
class FlowTest : public MainImageTest {
 protected:
  FlowTest() {
    SeedTaskModel();
    // The shared state-machine step: the current state routine, when set.
    const uint32_t step = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      // The routine is read once per step, so a state that installs its successor hands over on
      // the next step.
      const auto task = uint32_t(ctx.r3);
      if (const uint32_t routine = Peek<uint32_t>(task + offsetof(StateMachineTask, state_routine))) {
        GuestContext c = Guest();
        c.Call(routine, task);
      }
    });
    // The slots must stand in the order destructor, update, draw, step. The group's own update and
    // draw are used, so the flow's child tasks really run.
    SeedTable(sym::LeaderboardReadFlow_vtable, {Addr(sym::LeaderboardReadFlow_DeletingDestructor),
                                                Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw), step});
    SeedTable(sym::EntryDownloadFlow_vtable, {Addr(sym::EntryDownloadFlow_DeletingDestructor),
                                              Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw), step});
    owner_ = Alloc(sizeof(TaskList));
    GuestContext c = Guest();
    ConstructList(c, gp<TaskList>(owner_), sym::SequenceList_vtable);

    const uint32_t services = SeedConsoleServices();
    users_ = Alloc(sizeof(UserState));
    Poke<uint32_t>(services + offsetof(ConsoleServices, user_state), users_);
    // Differs from the 99 that xuid_user_ starts with, so seeing 2 there proves that the flow
    // asked for the active user.
    Poke<uint32_t>(users_ + offsetof(UserState, active_user), 2);
    FakeImport("XUserGetXUID", [this](PPCContext& ctx, uint8_t*) {
      xuid_user_ = uint32_t(ctx.r3);
      if (xuid_fails_) {
        // On failure the id's address in r4 is not written.
        ctx.r3 = 0x80070525;  // not logged on
        return;
      }
      Poke<uint64_t>(uint32_t(ctx.r4), kOwnId);
      ctx.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
      GuestContext g = Guest();
      // The length has to match the text: "a text" is 6 characters.
      AssignChars(g, gp<GuestString>(uint32_t(ctx.r3)), String("a text"), 6);
    });

    // Every step task finishes on its first update after doing its work.
    Double(sym::TextWidget_TextWidget, "text", [this](uint32_t, const std::vector<uint64_t>& a) {
      // The third argument is the address of the answer word and may be null, as a message has no
      // answer to give.
      if (a[2]) Poke<int32_t>(uint32_t(a[2]), answer_);
    }, [this](PPCContext& ctx) {
      // The answer word is cleared on construction and filled on the update. If the box is never
      // constructed, the word keeps whatever it held.
      if (const uint32_t answer = uint32_t(ctx.r6)) Poke<int32_t>(answer, 0);
      GuestContext g = Guest();
      // The string passed in r4 is released here, as the replaced constructor would otherwise
      // leave it to nobody.
      ReleaseString(g, gp<GuestString>(uint32_t(ctx.r4)));
    });
    Double(sym::StatsEnumTask_StatsEnumTask, "page", [this](uint32_t, const std::vector<uint64_t>& a) {
      // Each rank doubles as the row's id. The count written below, 1234, is the whole board's and
      // deliberately unlike the number of rows.
      for (uint32_t rank : page_ranks_) AppendRow(uint32_t(a[2]), rank, rank, false);
      if (a[3]) Poke<uint32_t>(uint32_t(a[3]), 1234);
    });
    Double(sym::FriendsTask_FriendsTask, "friends", [this](uint32_t, const std::vector<uint64_t>& a) {
      for (uint32_t i = 0; i < friend_count_; ++i) {
        // The index wraps at the record room, so a count of 300 can be reported without writing
        // past the caller's buffer.
        Poke<uint64_t>(uint32_t(a[0]) + (i % kFriendRecordRoom) * kFriendRecordSize, 100 + i);
      }
      Poke<uint32_t>(uint32_t(a[1]), friend_count_);
    }, [this](PPCContext& ctx) { Poke<uint32_t>(uint32_t(ctx.r5), 0); });
    Double(sym::RowTable_RowTable, "stats", [this](uint32_t, const std::vector<uint64_t>& a) {
      for (uint32_t i = 0; i < uint32_t(a[1]); ++i) {
        const uint64_t id = Peek<uint64_t>(uint32_t(a[0]) + 8 * i);
        ids_read_.push_back(id);
        // An id missing from ranks_ gets rank 0 through the map's operator[], which the flow
        // treats as unranked.
        AppendRow(uint32_t(a[4]), id, ranks_[id], heap_tags_);
      }
    });
    Double(sym::StorageDownloadTask_StorageDownloadTask, "download", [this](uint32_t, const std::vector<uint64_t>& a) {
      // Returning early leaves the buffer and the byte count as they were, so the flow sees that
      // nothing was received.
      if (!user_signed_in_) return;
      Poke<uint32_t>(uint32_t(a[2]) + 4, format_);
      // A marker well inside the block, used later to show that the data was carried over to the
      // flow.
      Poke<uint32_t>(uint32_t(a[2]) + 100, 0xDA7A);
      Poke<uint32_t>(uint32_t(a[4]), received_);
    });
    Double(sym::FrontEndScreenBuilder, "selection", [this](uint32_t, const std::vector<uint64_t>& a) {
      Poke<int32_t>(uint32_t(a[0]), choice_);
    });
    Double(sym::SaveHeaderText_Build, "save", [](uint32_t, const std::vector<uint64_t>&) {});
    RegisterRoutine(ThisImage(), sym::StateMachineTask_CheckAndAdvance, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(ctx.r4, 180u);
      // Answers come from notice_checks_ in order, one per call; an empty script answers 1, which
      // lets the notice go at once.
      ctx.r3 = notice_checks_.empty() ? 1 : notice_checks_.front();
      if (!notice_checks_.empty()) notice_checks_.erase(notice_checks_.begin());
    });
  }

  // A step task class: its constructor is recorded, `on_update` runs on the
  // task's first update with the constructor's arguments, then it finishes.
  void Double(CodeSymbol constructor, const std::string& kind,
              std::function<void(uint32_t, const std::vector<uint64_t>&)> on_update,
              std::function<void(PPCContext&)> on_construct = {}) {
    // The closures are copied into the registered routine, so one registration serves every task
    // of that class, and each task keeps its own arguments.
    RegisterRoutine(ThisImage(), constructor, [this, kind, on_update, on_construct](PPCContext& ctx, uint8_t*) {
      const auto task = uint32_t(ctx.r3);
      std::vector<uint64_t> args;
      for (int i = 4; i <= 10; ++i) args.push_back(ctx.gpr(i));
      made_.push_back(TaskMade{kind, args});
      if (on_construct) on_construct(ctx);
      // A notice stays up until the flow lets it go.
      const bool lasting = kind == "text" && args[1] == 0;
      // Each task gets its own table because its update routine captures that task's address and
      // arguments. The slots are destructor, update and draw.
      const uint32_t table = Alloc(12);
      // The destructor frees the block, so a finished task doesn't stay on the guest heap.
      Poke<uint32_t>(table, FreeingDestructor());
      Poke<uint32_t>(table + 4, NewRoutine([this, task, args, on_update, lasting](PPCContext&, uint8_t*) {
                       on_update(task, args);
                       if (!lasting) Poke<int32_t>(task + offsetof(Task, state), kTaskFinished);
                     }));
      Poke<uint32_t>(table + 8, NewRoutine());
      Poke<uint32_t>(task, table);
    });
  }

  uint32_t NewRows() {
    const uint32_t rows = Alloc(sizeof(GuestVector));
    const uint32_t storage = HeapAlloc(kRowCapacity * sizeof(ListItemRecord));
    Poke<uint32_t>(rows + offsetof(GuestVector, first), storage);
    // With last equal to first the vector starts empty, while end already marks the full capacity.
    Poke<uint32_t>(rows + offsetof(GuestVector, last), storage);
    Poke<uint32_t>(rows + offsetof(GuestVector, end), storage + kRowCapacity * sizeof(ListItemRecord));
    return rows;
  }
  // A row whose gamer tag lives on the heap, so that a row that is dropped
  // without releasing it shows; or an inline one.
  void AppendRow(uint32_t rows, uint64_t id, uint32_t rank, bool heap_tag = true) {
    const uint32_t at = Peek<uint32_t>(rows + offsetof(GuestVector, last));
    Poke<uint64_t>(at, id);
    Poke<uint32_t>(at + offsetof(ListItemRecord, rank), rank);
    const uint32_t tag = at + offsetof(ListItemRecord, gamer_tag);
    // The row's storage is raw, so the string must be made a valid empty one before characters are
    // assigned to it.
    MakeEmpty(gp<GuestString>(tag));
    const std::string text = heap_tag ? "player number " + std::to_string(id) + " of the board" : "p";
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(tag), String(text), uint32_t(text.size()));
    Poke<uint32_t>(rows + offsetof(GuestVector, last), at + sizeof(ListItemRecord));
  }
  std::vector<uint32_t> Ranks(uint32_t rows) {
    std::vector<uint32_t> out;
    // The loop stops only when the addresses meet, so it must not be used on a range whose last
    // lies before its first.
    for (uint32_t at = Peek<uint32_t>(rows + 12); at != Peek<uint32_t>(rows + 16); at += sizeof(ListItemRecord)) {
      out.push_back(Peek<uint32_t>(at + offsetof(ListItemRecord, rank)));
    }
    return out;
  }
  // Gives the tag's heap buffer, which is meaningful only for a row made with a heap tag. Read it
  // before the flow runs, because a dropped row can't be asked afterwards.
  uint32_t TagBuffer(uint32_t rows, uint32_t i) {
    return Peek<uint32_t>(Peek<uint32_t>(rows + 12) + i * sizeof(ListItemRecord) + offsetof(ListItemRecord, gamer_tag) + 4);
  }

  void Queue(uint32_t flow) { LinkAtTail(gp<TaskList>(owner_), gp<Task>(flow)); }
  void Frame() { Call(sym::SequenceList_Update, owner_); }
  // Frames until the owner's list has let go of the flow; how many it took.
  int RunToEnd(int most = 20) {
    // Frames that a case ran itself are not counted. The result is -1 if the list still holds a
    // task after `most` frames.
    for (int frame = 1; frame <= most; ++frame) {
      Frame();
      if (!Peek<uint32_t>(owner_ + offsetof(TaskList, head))) return frame;
    }
    return -1;
  }
  std::vector<std::string> Made() {
    std::vector<std::string> out;
    for (const TaskMade& t : made_) out.push_back(t.kind);
    return out;
  }
  const TaskMade& MadeOf(const std::string& kind) {
    // Returns the first task of the kind, so a case that starts several flows clears made_ in
    // between.
    for (const TaskMade& t : made_) {
      if (t.kind == kind) return t;
    }
    ADD_FAILURE() << "no " << kind;
    return made_.front();
  }

  uint32_t owner_ = 0;
  uint32_t users_ = 0;
  bool xuid_fails_ = false;
  bool heap_tags_ = true;
  uint32_t xuid_user_ = 99;
  // Only 1 lets a question go on to the read; 0 and 2 both end the flow.
  int32_t answer_ = 1;
  std::vector<uint32_t> page_ranks_;
  uint32_t friend_count_ = 0;
  std::map<uint64_t, uint32_t> ranks_;
  std::vector<uint64_t> ids_read_;
  bool user_signed_in_ = true;
  uint32_t format_ = kEntryDataFormat;
  uint32_t received_ = kEntryDataSize;
  // The slot the selection double picks; -1 stands for no choice.
  int32_t choice_ = 2;
  std::vector<uint32_t> notice_checks_;
  std::vector<TaskMade> made_;
};

// --- the leaderboard read --------------------------------------------------

class LeaderboardReadFlowTest : public FlowTest {
 protected:
  LeaderboardReadFlowTest() : rows_(NewRows()), count_(Alloc(4)), ask_(Alloc(4)) {}
  // The flow gets the address of ask_, not its value, so it can clear the word. Without rows or a
  // count it gets a null address in that place.
  uint32_t Start(uint32_t mode, uint32_t start_rank, bool with_rows = true, bool with_count = true) {
    flow_ = HeapAlloc(sizeof(LeaderboardReadFlow));
    Call(sym::LeaderboardReadFlow_LeaderboardReadFlow, flow_, kView, mode, ask_, with_rows ? rows_ : 0u,
         with_count ? count_ : 0u, start_rank);
    Queue(flow_);
    return flow_;
  }
  int32_t Count() { return Peek<int32_t>(count_); }
  uint32_t rows_;
  uint32_t count_;
  uint32_t ask_;
  uint32_t flow_ = 0;
};

TEST_F(LeaderboardReadFlowTest, WithoutRowsItEndsInItsFirstUpdateAndLeavesTheCountReading) {
  Start(0, 1, false);
  // No frame has run yet, so the -1 that marks a read in progress was written by the constructor.
  EXPECT_EQ(Count(), -1);
  EXPECT_EQ(Peek<uint32_t>(flow_ + offsetof(LeaderboardReadFlow, spare)), 0u);
  EXPECT_EQ(RunToEnd(), 1);
  EXPECT_FALSE(IsLiveBlock(flow_));
  EXPECT_EQ(Count(), -1);
  EXPECT_THAT(Made(), IsEmpty());
}

TEST_F(LeaderboardReadFlowTest, AQuestionFirstWhenTheScreenAsks) {
  struct Row {
    int32_t answer;
    uint32_t ask_after;
    std::vector<std::string> made;
    int32_t count;
    // The box can't be allocated; `answer` is what the flow's word held.
    bool box_fails = false;
  };
  // An answer of 0 or 2 leaves the ask word set, the rows alone and the count at -1. An answer of
  // 1 clears the word and reads the page, which sets the count to 1234.
  for (const Row& row : {Row{0, 1, {"text"}, -1}, Row{2, 1, {"text"}, -1}, Row{1, 0, {"text", "page"}, 1234},
                         Row{1, 1, {}, -1, true}}) {
    made_.clear();
    answer_ = row.answer;
    Poke<uint32_t>(ask_, 1);
    rows_ = NewRows();
    AppendRow(rows_, 5, 5);
    Start(0, 1);
    if (row.box_fails) {
      // The word already reads as a yes, yet no page may be read: a box that was never shown must
      // not count as agreement.
      Poke<int32_t>(flow_ + offsetof(LeaderboardReadFlow, answer), row.answer);
      xrt::testkit::FailingAllocator fail(1);  // the question box
      EXPECT_NE(RunToEnd(), -1);
    } else {
      EXPECT_NE(RunToEnd(), -1);
    }
    EXPECT_EQ(Made(), row.made);
    if (!row.box_fails) {
      EXPECT_EQ(MadeOf("text").args[1], 4u) << "a question";
      EXPECT_EQ(MadeOf("text").args[2], flow_ + offsetof(LeaderboardReadFlow, answer));
    }
    EXPECT_EQ(Peek<uint32_t>(ask_), row.ask_after);
    EXPECT_EQ(Count(), row.count);
    if (row.answer != 1) {
      EXPECT_EQ(Ranks(rows_), std::vector<uint32_t>{5}) << "rows untouched";
    }
  }
}

TEST_F(LeaderboardReadFlowTest, APageReplacesTheRowsAndCountsTheWholeBoard) {
  AppendRow(rows_, 9, 9);
  // The tag is on the heap, so its buffer is freed only if the erased row is properly destroyed,
  // not just overwritten.
  const uint32_t old_tag = TagBuffer(rows_, 0);
  page_ranks_ = {1, 2, 3};
  Start(0, 0);
  EXPECT_EQ(RunToEnd(), 5) << "start, page, after page, pass, end";
  EXPECT_FALSE(IsLiveBlock(old_tag)) << "the old rows were erased";
  EXPECT_THAT(Ranks(rows_), ElementsAre(1u, 2u, 3u));
  EXPECT_EQ(Count(), 1234);
  const TaskMade& page = MadeOf("page");
  EXPECT_THAT(std::vector<uint64_t>(page.args.begin(), page.args.begin() + 4),
              ElementsAre(kView, 0u, rows_, count_))
      << "start rank 0: around the player's own entry";
}

// `ranks` maps an id to its rank on the board, with 0 for unranked, and `sorted` lists the ranks
// that should remain.
struct FriendsCase {
  std::string name;
  uint32_t friends;
  std::map<uint64_t, uint32_t> ranks;
  std::vector<uint32_t> sorted;
};

class LeaderboardFriends : public LeaderboardReadFlowTest, public ::testing::WithParamInterface<FriendsCase> {};

TEST_P(LeaderboardFriends, KeepsTheRankedRowsInRankOrder) {
  const FriendsCase& row = GetParam();
  friend_count_ = row.friends;
  ranks_ = row.ranks;
  Start(kFriendsMode, 0);
  EXPECT_NE(RunToEnd(), -1);
  EXPECT_THAT(Made(), ElementsAre("friends", "stats"));
  EXPECT_EQ(xuid_user_, 2u) << "the active user's id";
  // The player's own id goes first, then the friends in the order they were delivered.
  std::vector<uint64_t> ids = {kOwnId};
  for (uint32_t i = 0; i < row.friends; ++i) ids.push_back(100 + i);
  EXPECT_THAT(ids_read_, ElementsAreArray(ids));
  // The stats read takes the address of the view id kept in the flow, whereas the page read takes
  // the id by value.
  EXPECT_EQ(MadeOf("stats").args[2], flow_ + offsetof(LeaderboardReadFlow, view_id));
  EXPECT_EQ(MadeOf("stats").args[3], 1u);
  EXPECT_THAT(Ranks(rows_), ElementsAreArray(row.sorted));
  // The count is that of the rows kept, not of the ids asked for.
  EXPECT_EQ(Count(), int32_t(row.sorted.size()));
}

// In the first case the rows arrive with ranks 7, 0 and 3; the 0 is dropped and the others sorted,
// which gives 3, 7 and a count of 2. EqualRanks checks that a tie keeps both rows.
INSTANTIATE_TEST_SUITE_P(
    Rows, LeaderboardFriends,
    ::testing::Values(FriendsCase{"RanksSevenZeroThree", 2, {{kOwnId, 7}, {100, 0}, {101, 3}}, {3, 7}},
                      FriendsCase{"AloneUnranked", 0, {{kOwnId, 0}}, {}},
                      FriendsCase{"AloneRanked", 0, {{kOwnId, 5}}, {5}},
                      FriendsCase{"EqualRanks", 3, {{kOwnId, 4}, {100, 4}, {101, 1}, {102, 9}}, {1, 4, 4, 9}}),
    [](const auto& info) { return info.param.name; });

TEST_F(LeaderboardReadFlowTest, DroppedFriendRowsReleaseTheirTexts) {
  friend_count_ = 1;
  ranks_ = {{kOwnId, 0}, {100, 8}};
  Start(kFriendsMode, 0);
  // Up to the stats read, before the rows are sorted.
  for (int frame = 0; frame < 4; ++frame) Frame();
  ASSERT_THAT(Ranks(rows_), ElementsAre(0u, 8u));
  // Row 0 is the player's own, with rank 0, so this buffer belongs to the row about to be dropped.
  // It must be noted now, before sorting moves the rows.
  const uint32_t dropped = TagBuffer(rows_, 0);
  EXPECT_NE(RunToEnd(), -1);
  EXPECT_FALSE(IsLiveBlock(dropped));
  EXPECT_THAT(Ranks(rows_), ElementsAre(8u));
}

TEST_F(LeaderboardReadFlowTest, FriendsWithoutTheirCountWordAreSortedAndNothingIsWritten) {
  friend_count_ = 1;
  ranks_ = {{kOwnId, 2}, {100, 1}};
  // No count address is passed, so the 77 must survive both the constructor's -1 and the final
  // count.
  Poke<int32_t>(count_, 77);
  Start(kFriendsMode, 0, true, false);
  EXPECT_NE(RunToEnd(), -1);
  EXPECT_THAT(Ranks(rows_), ElementsAre(1u, 2u));
  EXPECT_EQ(Count(), 77);
}

// The friends are still read, but without the player's id the stats read is skipped. The old row
// is erased all the same, and the count ends at 0 instead of staying at -1.
TEST_F(LeaderboardReadFlowTest, WithoutThePlayersIdThereAreNoRows) {
  xuid_fails_ = true;
  friend_count_ = 2;
  AppendRow(rows_, 9, 9);
  Start(kFriendsMode, 0);
  EXPECT_NE(RunToEnd(), -1);
  EXPECT_THAT(Made(), ElementsAre("friends"));
  EXPECT_THAT(Ranks(rows_), IsEmpty());
  EXPECT_EQ(Count(), 0);
}

TEST_F(LeaderboardReadFlowTest, RowsWhoseRangeRunsBackwardsFailTheIteratorCheckAndStay) {
  xuid_fails_ = true;
  const uint32_t first = Peek<uint32_t>(rows_ + offsetof(GuestVector, first));
  // Puts last one row before first. The erase then fails its check and logs a trap, both words
  // keep their values, and the flow still finishes with a count of 0.
  Poke<uint32_t>(rows_ + offsetof(GuestVector, last), first - sizeof(ListItemRecord));
  Start(kFriendsMode, 0);
  EXPECT_NE(RunToEnd(), -1);
  EXPECT_TRUE(log().Contains("trap"));
  EXPECT_EQ(Peek<uint32_t>(rows_ + offsetof(GuestVector, first)), first);
  EXPECT_EQ(Peek<uint32_t>(rows_ + offsetof(GuestVector, last)), first - sizeof(ListItemRecord));
  EXPECT_EQ(Count(), 0);
}

TEST_F(LeaderboardReadFlowTest, AFriendCountPastTheRecordsIsNotFollowed) {
  friend_count_ = 300;
  Start(kFriendsMode, 0);
  EXPECT_NE(RunToEnd(), -1);
  // Of the 300 reported friends only kMostFriends are used, and the player's own id adds one.
  EXPECT_EQ(ids_read_.size(), kMostFriends + 1);
  EXPECT_EQ(MadeOf("stats").args[1], kMostFriends + 1);
}

TEST_F(LeaderboardReadFlowTest, StepsThatCannotBeAllocatedAreLeftOutAndTheFlowStillEnds) {
  struct Row {
    uint32_t mode;
    uint32_t ask;
  };
  heap_tags_ = false;  // the doubles' own allocations are not counted
  for (const Row& row : {Row{0, 0}, Row{0, 1}, Row{kFriendsMode, 0}}) {
    // Fails the first, second and third allocation in turn. The flow is made before the allocator
    // is set to fail, so only blocks requested while it runs are affected.
    for (uint32_t nth = 1; nth <= 3; ++nth) {
      Poke<uint32_t>(ask_, row.ask);
      Start(row.mode, 3);
      int frames;
      {
        xrt::testkit::FailingAllocator fail(nth);
        frames = RunToEnd();
      }
      EXPECT_NE(frames, -1) << row.mode << " " << nth;
      EXPECT_FALSE(log().Contains("trap"));
      EXPECT_FALSE(IsLiveBlock(flow_));
    }
  }
}

// --- the entry download ----------------------------------------------------

class EntryDownloadFlowTest : public FlowTest {
 protected:
  // The id stands at the start of the record and comes back as the download's second argument.
  EntryDownloadFlowTest() : row_(Alloc(sizeof(ListItemRecord))) { Poke<uint64_t>(row_, 0x0009000000000777); }
  uint32_t Start() {
    flow_ = HeapAlloc(sizeof(EntryDownloadFlow));
    Call(sym::EntryDownloadFlow_EntryDownloadFlow, flow_, kBoard, row_);
    Queue(flow_);
    return flow_;
  }
  uint32_t Field(size_t offset) { return Peek<uint32_t>(flow_ + uint32_t(offset)); }
  static constexpr uint32_t kBoard = 0x51;
  uint32_t row_;
  uint32_t flow_ = 0;
};

TEST_F(EntryDownloadFlowTest, ConstructionClearsTheDataAreaButForItsFormatWord) {
  const uint32_t flow = HeapAlloc(sizeof(EntryDownloadFlow));
  // Filling the block with 0xEE first shows which words the constructor really writes, as a fresh
  // block might happen to be zero.
  std::memset(base() + flow, 0xEE, sizeof(EntryDownloadFlow));
  Call(sym::EntryDownloadFlow_EntryDownloadFlow, flow, kBoard, row_);
  EXPECT_EQ(Peek<uint32_t>(flow + offsetof(EntryDownloadFlow, data) + 4), kEntryDataFormat);
  EXPECT_EQ(Peek<uint32_t>(flow + offsetof(EntryDownloadFlow, data)), 0u);
  // The last word of the area, so a clear that stops short is noticed.
  EXPECT_EQ(Peek<uint32_t>(flow + offsetof(EntryDownloadFlow, data) + kEntryDataSize - 4), 0u);
  EXPECT_EQ(Peek<uint32_t>(flow + offsetof(EntryDownloadFlow, download)), 0u);
  EXPECT_EQ(Peek<uint32_t>(flow + offsetof(EntryDownloadFlow, byte_count)), 0u);
  EXPECT_EQ(Peek<uint32_t>(flow + offsetof(EntryDownloadFlow, board_id)), kBoard);
}

TEST_F(EntryDownloadFlowTest, ASavedEntryGoesThroughEveryStep) {
  // Two checks keep the notice up and the third lets it go. All three must be used up by the end.
  notice_checks_ = {0, 0, 1};
  Start();
  EXPECT_NE(RunToEnd(), -1);
  EXPECT_THAT(Made(), ElementsAre("download", "selection", "save", "text"));
  const TaskMade& download = MadeOf("download");
  EXPECT_EQ(download.args[0], kBoard);
  EXPECT_EQ(download.args[1], 0x0009000000000777u);
  EXPECT_EQ(download.args[3], kEntryDataSize);
  EXPECT_EQ(download.args[4], flow_ + offsetof(EntryDownloadFlow, byte_count));
  const TaskMade& selection = MadeOf("selection");
  EXPECT_EQ(selection.args[0], flow_ + offsetof(EntryDownloadFlow, choice));
  EXPECT_EQ(selection.args[1], 1u);
  EXPECT_EQ(int32_t(selection.args[2]), -1);
  const TaskMade& save = MadeOf("save");
  // The save reads from the flow's own data area, not from the buffer the download filled.
  EXPECT_EQ(save.args[0], flow_ + offsetof(EntryDownloadFlow, data));
  EXPECT_EQ(save.args[1], 2u) << "the chosen slot";
  EXPECT_EQ(save.args[2], flow_ + offsetof(EntryDownloadFlow, save_status));
  EXPECT_EQ(save.args[3], 0u);
  const TaskMade& notice = MadeOf("text");
  EXPECT_EQ(notice.args[1], 0u);
  EXPECT_EQ(notice.args[4], 2u);
  EXPECT_THAT(notice_checks_, IsEmpty()) << "it waited for the notice";
  EXPECT_FALSE(IsLiveBlock(flow_));
}

TEST_F(EntryDownloadFlowTest, TheSaveGetsTheDownloadedBlock) {
  // Eight refusals keep the notice up, so the flow is still alive after nine frames and its fields
  // can be inspected.
  notice_checks_ = {0, 0, 0, 0, 0, 0, 0, 0};
  Start();
  for (int frame = 0; frame < 9; ++frame) Frame();
  ASSERT_THAT(Made(), ElementsAre("download", "selection", "save", "text"));
  // The marker was written to the download's buffer, so finding it here shows that the block was
  // copied before the save.
  EXPECT_EQ(Peek<uint32_t>(flow_ + offsetof(EntryDownloadFlow, data) + 100), 0xDA7Au);
  EXPECT_EQ(Peek<int32_t>(flow_ + offsetof(EntryDownloadFlow, chosen_slot)), 2);
  const uint32_t notice = Field(offsetof(EntryDownloadFlow, notice));
  EXPECT_EQ(Peek<uint32_t>(flow_ + offsetof(TaskGroup, parallel) + offsetof(TaskList, head)), notice)
      << "the notice stays up beside the save";
  // Both addresses are read before the destructor runs, as the flow's block is gone afterwards.
  const uint32_t download = Field(offsetof(EntryDownloadFlow, download));
  // Deletes the flow while the notice is still up. Passing 1 also frees the flow's own block, and
  // the download buffer and the notice must go with it.
  Call(sym::EntryDownloadFlow_DeletingDestructor, flow_, uint32_t{1});
  EXPECT_FALSE(IsLiveBlock(download));
  EXPECT_FALSE(IsLiveBlock(notice));
  EXPECT_FALSE(IsLiveBlock(flow_));
}

// One way for the flow to stop before the save: what the download and the selection deliver, the
// tasks that should then be made, and the frames it takes.
struct EarlyEnd {
  std::string name;
  bool signed_in;
  uint32_t received;
  uint32_t format;
  int32_t choice;
  std::vector<std::string> made;
  int frames;
};

class EntryDownloadEarlyEnd : public EntryDownloadFlowTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(EntryDownloadEarlyEnd, EndsWithoutSaving) {
  const EarlyEnd& row = GetParam();
  user_signed_in_ = row.signed_in;
  received_ = row.received;
  format_ = row.format;
  choice_ = row.choice;
  Start();
  EXPECT_EQ(RunToEnd(), row.frames);
  EXPECT_EQ(Made(), row.made);
  // Only the wrong format word is reported to the player; the other early ends make no text at
  // all.
  if (!made_.empty() && made_.back().kind == "text") {
    EXPECT_EQ(made_.back().args[1], 2u) << "an error message";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EntryDownloadEarlyEnd,
    ::testing::Values(EarlyEnd{"NothingReceived", true, 0, kEntryDataFormat, 2, {"download"}, 4},
                      EarlyEnd{"NoSignedInUser", false, kEntryDataSize, kEntryDataFormat, 2, {"download"}, 4},
                      EarlyEnd{"FormatWordOffByOne", true, kEntryDataSize, kEntryDataFormat + 1, 2,
                               {"download", "text"}, 4},
                      EarlyEnd{"NothingChosen", true, kEntryDataSize, kEntryDataFormat, -1,
                               {"download", "selection"}, 7}),
    [](const auto& info) { return info.param.name; });

TEST_F(EntryDownloadFlowTest, WithoutRoomForTheBufferNothingIsDownloaded) {
  Start();
  // The first frame runs with a working allocator, because the buffer is requested in the second.
  Frame();
  {
    xrt::testkit::FailingAllocator fail(1);
    Frame();
  }
  EXPECT_EQ(Field(offsetof(EntryDownloadFlow, download)), 0u);
  EXPECT_NE(RunToEnd(), -1);
  EXPECT_THAT(Made(), IsEmpty());
}

TEST_F(EntryDownloadFlowTest, ASelectionScreenThatCannotBeMadeChoosesNothing) {
  Start();
  const uint32_t choose = Addr(sym::EntryDownloadFlow_ChooseState);
  // Runs until the choosing state is next instead of counting frames, so the failure below hits
  // the selection screen and no earlier allocation. The limit of 10 stops the loop if that state
  // is never reached.
  for (int frame = 0; frame < 10 && Field(offsetof(StateMachineTask, state_routine)) != choose; ++frame) Frame();
  ASSERT_EQ(Field(offsetof(StateMachineTask, state_routine)), choose);
  ASSERT_THAT(Made(), ElementsAre("download"));
  // Slot 0 is a valid choice, so a flow that trusted this word without a screen would go on to
  // save.
  Poke<int32_t>(flow_ + offsetof(EntryDownloadFlow, choice), 0);  // as a fresh block reads: slot 0
  {
    xrt::testkit::FailingAllocator fail(1);  // the selection screen
    Frame();
  }
  EXPECT_NE(RunToEnd(), -1);
  EXPECT_THAT(Made(), ElementsAre("download")) << "nothing saved";
}

TEST_F(EntryDownloadFlowTest, ANoticeThatCannotBeAllocatedIsNotWaitedFor) {
  notice_checks_ = {0, 0, 0};
  Start();
  // Six frames take the flow past the download and the selection; the seventh makes the save task
  // and the notice.
  for (int frame = 0; frame < 6; ++frame) Frame();
  ASSERT_THAT(Made(), ElementsAre("download", "selection"));
  {
    // The save task, then the notice.
    xrt::testkit::FailingAllocator fail(2);
    Frame();
  }
  EXPECT_EQ(Field(offsetof(EntryDownloadFlow, notice)), 0u);
  EXPECT_NE(RunToEnd(), -1);
  // The script is untouched, so the flow ended without once checking a notice that doesn't exist.
  EXPECT_THAT(notice_checks_, ElementsAre(0u, 0u, 0u));
}

}  // namespace
}  // namespace orvane::main_image
