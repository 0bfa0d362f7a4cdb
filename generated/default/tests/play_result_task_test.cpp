// The play-result task after a play: its play data block and header, the
// save stage from the game record to the play-data write with every answer
// and worker outcome, the retry messages, the end, the online watch, and
// the allocations that fail.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/menu_screen.h"
#include "generated/default/frontend/play_result_task.h"
#include "generated/default/tests/widget_classes_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kCharacter = 5;
constexpr uint32_t kPlayKind = 3;
constexpr uint64_t kXuid = 0x0009000012345678ull;
constexpr uint32_t kAccept = 0x1;
constexpr uint32_t kBack = 0x2;
constexpr uint32_t kTarget = 7;
constexpr uint32_t kPackedLength = 40;

// Runs the guest task against seeded services and fake workers. A worker's constructor is replaced
// by a routine that writes its outcome straight away and logs itself in steps_; RunToEnd then
// drives the parent list, answers messages and logs those too, so steps_ shows the flow in order.
// Queues such as targets_ and writes_ choose the outcomes and have to be filled before the step
// that takes them.
class PlayResultTaskTest : public WidgetClassesTest {
 protected:
  PlayResultTaskTest() {
    SeedTable(sym::PlayResultTask_vtable, {Addr(sym::PlayResultTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                           Addr(sym::TaskGroup_Draw), Addr(sym::PlayResultTask_RunState)});
    SeedTable(sym::OnlineWatchTask_vtable, {Addr(sym::OnlineWatchTask_DeletingDestructor),
                                            Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw),
                                            Addr(sym::OnlineWatchTask_Check)});
    SeedTexts();
    SeedServices();
    SeedSaveData();
    SeedStage();
    SeedImports();
    SeedWorkers();
  }

  // Gives each result text its own name as key and maps that key to itself, so a widget's text
  // equals the name listed here and tests can compare it directly. Joined texts show up joined:
  // "at", 0, "and", 1 and "done" give "at0and1done".
  void SeedTexts() {
    // In ResultText order.
    const char* names[] = {"save?",     "save again?", "upload?",    "declined", "announce 1", "announce 2",
                           "attach 1?", "attach 2?",   "no attach",  "uploaded", "not better", "signed out",
                           "lost",      "retry?",      "giving up",  "at",       "and",        "done"};
    static_assert(std::size(names) == kResultTexts.size());
    for (size_t i = 0; i < kResultTexts.size(); ++i) {
      PokeText(kResultTexts[i].key, names[i]);
      PokeText(kResultTexts[i].section, "result");
      texts_[{"result", names[i]}] = names[i];
    }
  }

  // Builds on the hub that the base fixture left behind: the console services found through it get
  // a user state, a storage device and a status part. The active user is 1, which is why tests set
  // the sign-in word at offset 4, the second of the per-user words.
  void SeedServices() {
    const uint32_t hub = Peek<uint32_t>(Addr(sym::ServiceHubPointer));
    services_ = Peek<uint32_t>(hub + offsetof(ServiceHub, console));
    users_ = Alloc(sizeof(UserState));
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, user_state), users_);
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, storage_device), Alloc(sizeof(StorageDevice)));
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, status), Alloc(sizeof(SystemStatus)));
    Poke<uint32_t>(users_ + offsetof(UserState, active_user), 1);
    // The watch asks this routine about the status part, and a nonzero answer counts as a lost
    // connection. The argument is kept in tested_ so a test can see what was asked about, or that
    // nothing was.
    RegisterRoutine(ThisImage(), sym::SystemVersion_IsSupported, [this](PPCContext& ctx, uint8_t*) {
      tested_ = uint32_t(ctx.r3);
      ctx.r3 = service_lost_;
    });
  }

  // Links the save data as the task walks it: the global pointer leads to the save object, which
  // leads to the record block and the options. Tests set the options word at offset 4 to turn the
  // save question on.
  void SeedSaveData() {
    save_ = Alloc(sizeof(SaveDataObject));
    record_ = Alloc(sizeof(SaveDataBlock));
    options_ = Alloc(sizeof(SaveOptions));
    Poke<uint32_t>(Addr(sym::SaveDataPointer), save_);
    Poke<uint32_t>(save_ + offsetof(SaveDataObject, block), record_);
    Poke<uint32_t>(save_ + offsetof(SaveDataObject, save_options), options_);
  }

  // The module loader whose play ended: its play kind, play data, record
  // entry and record word through its slots 4, 22, 23 and 24.
  void SeedStage() {
    const uint32_t table = Alloc(25 * 4);
    Poke<uint32_t>(table + 4 * kStageSlotPlayKind, NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = kPlayKind; }));
    // The slot routines read play_data_, entry_ and word_ at the time of the call, so a test can
    // change what the stage reports after the stage, or even the task, has been made.
    Poke<uint32_t>(table + 4 * kStageSlotPlayData, NewRoutine([this](PPCContext& ctx, uint8_t*) { ctx.r3 = play_data_; }));
    Poke<uint32_t>(table + 4 * kStageSlotRecordEntry, NewRoutine([this](PPCContext& ctx, uint8_t*) { ctx.r3 = entry_; }));
    Poke<uint32_t>(table + 4 * kStageSlotRecordWord, NewRoutine([this](PPCContext& ctx, uint8_t*) { ctx.r3 = word_; }));
    stage_ = Alloc(sizeof(ModuleLoaderWords));
    Poke<uint32_t>(stage_, table);
    play_data_ = HeapAlloc(kPlayDataSize);
    // Byte i of the first 64 holds 0x40 + i and the last byte holds 0xEE, which lets a test tell
    // that a copy starts at the right place and runs to its end.
    for (uint32_t i = 0; i < 64; ++i) Poke<uint8_t>(play_data_ + i, uint8_t(0x40 + i));
    Poke<uint8_t>(play_data_ + kPlayDataSize - 1, 0xEE);
    entry_ = Alloc(kSaveEntrySize);
  }

  // Name and time are fixed so the header can be compared exactly. The XUID routine stores nothing
  // when it reports an error, which leaves the field as the caller had it, and the clock fills its
  // eight 16-bit fields with 2026 to 2033 so that each has its own value.
  void SeedImports() {
    FakeImport("XUserGetName", [this](PPCContext& ctx, uint8_t*) {
      std::memcpy(base() + uint32_t(ctx.r4), "Pilot", 6);
      ctx.r3 = 0;
    });
    FakeImport("XUserGetXUID", [this](PPCContext& ctx, uint8_t*) {
      if (xuid_error_ == 0) Poke<uint64_t>(uint32_t(ctx.r4), kXuid);
      ctx.r3 = xuid_error_;
    });
    FakeImport("GetLocalTime", [this](PPCContext& ctx, uint8_t*) {
      for (uint32_t i = 0; i < 8; ++i) Poke<uint16_t>(uint32_t(ctx.r3) + 2 * i, uint16_t(2026 + i));
    });
  }

  // The workers end on their first update; each reports at construction.
  void SeedWorkers() {
    // Slot 0 is the destructor and slot 1 marks the worker finished. Worker puts this table in a
    // new worker, so the list that owns it can update and remove it without the real worker code.
    worker_table_ = Alloc(16);
    Poke<uint32_t>(worker_table_, FreeingDestructor());
    Poke<uint32_t>(worker_table_ + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                     Poke<int32_t>(uint32_t(ctx.r3) + offsetof(Task, state), kTaskFinished);
                   }));
    RegisterRoutine(ThisImage(), sym::SaveWriteTask_SaveWriteTask, [this](PPCContext& ctx, uint8_t*) {
      Worker(ctx, "save data " + std::to_string(uint32_t(ctx.r4)) + " " + std::to_string(uint32_t(ctx.r5)));
    });
    RegisterRoutine(ThisImage(), sym::CompressTask_CompressTask, [this](PPCContext& ctx, uint8_t*) {
      Worker(ctx, "compress");
      compress_source_ = uint32_t(ctx.r4);
      // The failure word is written on both paths, but the packed address and length only on
      // success, so the task must not rely on them when packing failed.
      Poke<uint32_t>(uint32_t(ctx.r7), pack_fails_);
      if (pack_fails_) return;
      GuestContext c = Guest();
      // The packed bytes come from the guest's operator new because the task releases them itself;
      // PackingSetsTheStoredLength checks that this happens even when the result is not used.
      const uint32_t packed = c.Call<uint32_t>(sym::operator_new__, packed_length_);
      std::memset(base() + packed, 0xAB, packed_length_);
      packed_ = packed;
      Poke<uint32_t>(uint32_t(ctx.r5), packed);
      Poke<uint32_t>(uint32_t(ctx.r6), packed_length_);
    });
    // The screen answers with a target index through r4. An empty queue gives 7; a test queues -1
    // to act as a player who backs out of the screen.
    RegisterRoutine(ThisImage(), sym::FrontEndScreenBuilder, [this](PPCContext& ctx, uint8_t*) {
      Worker(ctx, "target screen " + std::to_string(int32_t(ctx.r5)) + " " + std::to_string(int32_t(ctx.r6)));
      Poke<int32_t>(uint32_t(ctx.r4), Next(targets_, int32_t(kTarget)));
    });
    // The result goes through r6: 1, the value used when nothing is queued, is success, while 2
    // and 5 are the failures the save-stage test tells apart.
    RegisterRoutine(ThisImage(), sym::SaveEntryWriteTask_SaveEntryWriteTask, [this](PPCContext& ctx, uint8_t*) {
      Worker(ctx, "write " + std::to_string(uint32_t(ctx.r5)) + " " + std::to_string(uint32_t(ctx.r7)));
      written_block_ = uint32_t(ctx.r4);
      Poke<uint32_t>(uint32_t(ctx.r6), Next(writes_, 1u));
    });
  }

  // The leaderboard stage's neighbours: the player's own row, the play
  // type, the board ids and the read of the player's rows.
  void SeedLeaderboardNeighbours() {
    RegisterRoutine(ThisImage(), sym::MakeOwnListItemRecord, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t row = uint32_t(ctx.r3);
      GuestContext c = Guest();
      c.Call(sym::ListItemRecord_ListItemRecord, row);
      Poke<uint8_t>(row + offsetof(ListItemRecord, mark_first), detail_a_);
      Poke<uint8_t>(row + offsetof(ListItemRecord, mark_second), detail_b_);
      ctx.r3 = row;
    });
    RegisterRoutine(ThisImage(), sym::ModuleLoader_GetResultKind, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = play_type_;
    });
    // Packs the three arguments into one readable number: character 5, play type 1 and variant 2
    // give 5000 + 100 + 2 = 5102.
    RegisterRoutine(ThisImage(), sym::LeaderboardIdTable_Lookup, [](PPCContext& ctx, uint8_t*) {
      ctx.r3 = 1000 * uint32_t(ctx.r3) + 100 * uint32_t(ctx.r4) + uint32_t(ctx.r5);
    });
    RegisterRoutine(ThisImage(), sym::StatsReadTask_StatsReadTask, [this](PPCContext& ctx, uint8_t*) {
      Worker(ctx, "read " + std::to_string(Peek<uint64_t>(uint32_t(ctx.r4))) + " " + std::to_string(uint32_t(ctx.r5)) +
                      " " + std::to_string(uint32_t(ctx.r7)));
      read_args_ = {uint32_t(ctx.r6), uint32_t(ctx.r8), uint32_t(ctx.r9)};
      // The read's word is cleared at construction and set only when the
      // player cancels.
      Poke<uint32_t>(uint32_t(ctx.r9), Next(read_cancels_, 0u));
      // The loop stops at the smaller of the boards asked for and the boards with prepared rows,
      // so a request for one board leaves the second vector alone. The row vectors lie one after
      // another, a GuestVector apart.
      for (uint32_t board = 0; board < uint32_t(ctx.r7) && board < ratings_.size(); ++board) {
        for (const uint64_t rating : ratings_[board]) AddRowTo(uint32_t(ctx.r8) + board * sizeof(GuestVector), rating);
      }
    });
    // The place is the id modulo 100, so 5000 gives 0 and 5001 gives 1. The failure word is
    // touched only for a queued failure; otherwise it keeps what the caller put there.
    RegisterRoutine(ThisImage(), sym::RankEstimateTask_RankEstimateTask, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t id = uint32_t(ctx.r4);
      Worker(ctx, "place " + std::to_string(id) + " " + std::to_string(uint64_t(ctx.r5)));
      Poke<uint32_t>(uint32_t(ctx.r6), attach_ids_.count(id));
      Poke<uint32_t>(uint32_t(ctx.r7), id % 100);
      if (Next(place_failures_, 0u)) Poke<uint32_t>(uint32_t(ctx.r8), 1);
    });
    RegisterRoutine(ThisImage(), sym::ClipUploadTask_ClipUploadTask, [this](PPCContext& ctx, uint8_t*) {
      Worker(ctx, "attach " + std::to_string(uint32_t(ctx.r4)) + " " + std::to_string(uint32_t(ctx.r6)));
      Poke<uint32_t>(uint32_t(ctx.r7), Next(attach_results_, 1u));
    });
    // Logs each score as board id and stored play data length, so "5000:0" is a score without play
    // data. The ids are 4 bytes apart and their rows one ListItemRecord apart.
    RegisterRoutine(ThisImage(), sym::StatsWriteTask_StatsWriteTask, [this](PPCContext& ctx, uint8_t*) {
      std::string what = "scores";
      for (uint32_t n = 0; n < uint32_t(ctx.r5); ++n) {
        const uint32_t row = uint32_t(ctx.r6) + n * sizeof(ListItemRecord);
        what += " " + std::to_string(Peek<uint32_t>(uint32_t(ctx.r4) + 4 * n)) + ":" +
                std::to_string(Peek<uint32_t>(row + offsetof(ListItemRecord, has_data)));
      }
      Worker(ctx, what);
      Poke<uint32_t>(uint32_t(ctx.r7), Next(score_results_, 1u));
    });
  }
  // A row of a board with its rating.
  void AddRowTo(uint32_t rows, uint64_t rating) {
    const uint32_t row = Alloc(sizeof(ListItemRecord));
    Call(sym::ListItemRecord_ListItemRecord, row);
    Poke<uint64_t>(row + offsetof(ListItemRecord, score), rating);
    Call(sym::std_vector_ListItemRecord__push_back, rows, row);
  }
  void AddRow(uint32_t task, uint32_t board, uint64_t rating) {
    AddRowTo(BoardRows(gp<PlayResultTask>(task), board).address(), rating);
  }
  uint32_t RowCount(uint32_t task, uint32_t board) {
    return VectorCount(BoardRows(gp<PlayResultTask>(task), board), sizeof(ListItemRecord));
  }

  // The first word is the vtable pointer. It has to be set here because the hook runs in place of
  // the real constructor, and the task's list calls through it on a later update.
  void Worker(PPCContext& ctx, const std::string& what) {
    Poke<uint32_t>(uint32_t(ctx.r3), worker_table_);
    steps_.push_back(what);
  }
  // Takes the outcomes in order and falls back to otherwise once they run out. With
  // place_failures_ = {0, 1} the first query succeeds, the second fails and later ones succeed
  // again.
  template <typename T>
  static T Next(std::deque<T>& queue, T otherwise) {
    if (queue.empty()) return otherwise;
    const T value = queue.front();
    queue.pop_front();
    return value;
  }

  // A new task, in the parent list unless a test deletes it itself.
  uint32_t NewTask(bool in_parent = true) {
    // The constructor already builds the data block and the watch, so the user, play data and
    // error settings of a test must be in place before this call.
    const uint32_t task = HeapAlloc(sizeof(PlayResultTask));
    Call(sym::PlayResultTask_PlayResultTask, task, kCharacter, stage_);
    if (in_parent) LinkAtTail(gp<TaskList>(parent_), gp<Task>(task));
    return task;
  }
  // A task in the parent whose construction finds no room for its `nth`
  // allocation: the task, the two row lists' proxies, the block, then the
  // scratch record of the header fill.
  uint32_t NewTaskFailingAt(uint32_t nth) {
    uint32_t task = 0;
    {
      // The inner scope ends the failing allocator before the task is linked and updated, so the
      // failure hits construction alone. An nth of 4 takes the data block away and 5 the scratch
      // record.
      xrt::testkit::FailingAllocator fail(nth);
      task = HeapAlloc(sizeof(PlayResultTask));
      Call(sym::PlayResultTask_PlayResultTask, task, kCharacter, stage_);
    }
    LinkAtTail(gp<TaskList>(parent_), gp<Task>(task));
    return task;
  }
  uint32_t Field(uint32_t task, size_t offset) { return Peek<uint32_t>(task + uint32_t(offset)); }
  uint32_t Block(uint32_t task) { return Field(task, offsetof(PlayResultTask, data_block)); }

  // Updates the parent until the task has gone, answering every message
  // once it rests with the next of `presses_` (accept when none is left).
  int RunToEnd(uint32_t task) {
    // Returns the number of updates used, or 0 after a failure is reported, so a task that hangs
    // ends the loop after 199 updates. The live check comes before the task's list is read,
    // because the update may have freed the task.
    for (int updates = 1; updates < 200; ++updates) {
      UpdateParent();
      if (!IsLiveBlock(task)) return updates;
      for (const uint32_t queued : ListChildren(task + offsetof(TaskGroup, sequence))) {
        // A queued text widget is recognised by its vtable and gets a press once it rests in the
        // idle state; an earlier press would use up an answer from presses_ before the message can
        // take it.
        if (Peek<uint32_t>(queued) == text_table_ && State(queued) == Addr(sym::Widget_IdleStub)) {
          steps_.push_back("message " + ReadString(queued + offsetof(TextWidget, text)));
          Press(kActivePad, Next(presses_, kAccept));
        }
      }
    }
    ADD_FAILURE() << "the task never ended";
    return 0;
  }

  uint32_t services_ = 0;
  uint32_t users_ = 0;
  uint32_t save_ = 0;
  uint32_t record_ = 0;
  uint32_t options_ = 0;
  uint32_t stage_ = 0;
  uint32_t play_data_ = 0;
  uint32_t entry_ = 0;
  uint32_t word_ = 0;
  uint32_t worker_table_ = 0;
  uint32_t service_lost_ = 0;
  uint32_t tested_ = 0;  // what the online-state test was handed
  uint32_t xuid_error_ = 0;
  uint32_t pack_fails_ = 0;
  uint32_t packed_length_ = kPackedLength;
  uint32_t packed_ = 0;
  uint32_t compress_source_ = 0;
  uint32_t written_block_ = 0;
  // The workers made and the messages answered, in order.
  std::vector<std::string> steps_;
  std::deque<uint32_t> presses_;
  uint8_t detail_a_ = 0;
  uint8_t detail_b_ = 0;
  uint32_t play_type_ = 0;
  std::vector<uint32_t> read_args_;  // ids, rows, failure word
  std::vector<std::vector<uint64_t>> ratings_;  // the rows the read finds, per board
  std::set<uint32_t> attach_ids_;               // the boards the place query wants the play data on
  std::deque<uint32_t> read_cancels_;
  std::deque<uint32_t> place_failures_;
  std::deque<uint32_t> attach_results_;
  std::deque<uint32_t> score_results_;
  std::deque<int32_t> targets_;
  std::deque<uint32_t> writes_;
};

// Builds a task for each user and play data state and reads its block directly: the format at 4,
// the character at 8, the name at 12, the XUID at 32, the local time from 40, six play data fields
// from 56 and, after the header, the play data itself.
TEST_F(PlayResultTaskTest, TheBlockHeaderCarriesThePlayAndTheUser) {
  struct Case {
    std::string name;
    uint32_t active_user;
    uint32_t xuid_error;
    bool play_data;
    const char* user_name;
    uint64_t xuid;
  };
  const Case cases[] = {
      {"signed-in user", 1, 0, true, "Pilot", kXuid},
      {"no user", kNoUser, 0, true, "", 0},
      {"XUID query fails", 0, 1, true, "Pilot", 0},
      {"no play data: the payload stays zero", 1, 0, false, "Pilot", kXuid},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(users_ + offsetof(UserState, active_user), row.active_user);
    xuid_error_ = row.xuid_error;
    const uint32_t saved_data = play_data_;
    // The play data is taken away for the construction alone, since that is when the block is
    // filled, and put back at once because the comparisons and the next row need the pointer.
    if (!row.play_data) play_data_ = 0;
    const uint32_t task = NewTask();
    play_data_ = saved_data;
    const uint32_t block = Block(task);
    ASSERT_NE(block, 0u);
    EXPECT_EQ(Peek<uint32_t>(block + 4), kDataBlockFormat);
    EXPECT_EQ(Peek<uint32_t>(block + 8), kCharacter);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base() + block + 12)), row.user_name);
    EXPECT_EQ(Peek<uint64_t>(block + 32), row.xuid);
    EXPECT_EQ(Peek<uint16_t>(block + 40), 2026);
    EXPECT_EQ(Peek<uint16_t>(block + 54), 2033);
    // The header repeats six 8-byte fields of the play data in this order; the field at 32 is left
    // out, so the fourth header field comes from offset 40.
    const uint32_t offsets[] = {8, 16, 24, 40, 48, 56};
    for (uint32_t i = 0; i < 6; ++i) {
      EXPECT_EQ(Peek<uint64_t>(block + 56 + 8 * i), row.play_data ? Peek<uint64_t>(play_data_ + offsets[i]) : 0u);
    }
    // The payload's second byte must be 0x41, the fill for index 1, and the block's last byte the
    // 0xEE that ends the play data, so the copy is in place at both ends.
    EXPECT_EQ(Peek<uint8_t>(block + kPlayDataHeaderSize + 1), row.play_data ? 0x41 : 0);
    EXPECT_EQ(Peek<uint8_t>(block + kPlayDataBlockSize - 1), row.play_data ? 0xEE : 0);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, data_length)), kPlayDataBlockSize);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(sym::PlayResultTask_UpdateGameRecord));
    // The watch lives in the second list.
    const std::vector<uint32_t> watches = ListChildren(task + offsetof(TaskGroup, parallel));
    ASSERT_EQ(watches.size(), 1u);
    EXPECT_EQ(Peek<uint32_t>(watches[0] + offsetof(OnlineWatchTask, owner)), task);
    // A new watch starts with seen_online at 1 in all rows, even without a user, so a failure
    // found later is reported as a lost connection and not as a missing sign-in.
    EXPECT_EQ(Peek<uint8_t>(watches[0] + offsetof(OnlineWatchTask, seen_online)), 1);
    RunToEnd(task);
  }
}

// Follows one task at a time from the record update to its end. The record is saved when the entry
// or the word differs from the stage's, packing runs in each case, and with saving off the flow
// stops there; with saving on come the question, the target screen and the write.
TEST_F(PlayResultTaskTest, TheSaveStageFollowsTheRecordTheAnswersAndTheWorkers) {
  struct Case {
    std::string name;
    bool entry_differs;
    bool word_differs;
    int32_t saving;
    std::deque<uint32_t> presses;
    std::deque<int32_t> targets;
    std::deque<uint32_t> writes;
    std::vector<std::string> events;
  };
  const std::string save = "save data 0 1";
  const std::string screen = "target screen 1 -1";
  const std::string write = "write 7 1";
  // Back and accept trade places between the two questions: on "save?" back declines, but on "save
  // again?" back returns to the target screen and accept gives up. Write result 5 leads to that
  // second question, while 2 opens the screen again without asking.
  const Case cases[] = {
      {"nothing changed, saving off", false, false, 0, {}, {}, {}, {"compress"}},
      {"only the word differs", false, true, 0, {}, {}, {}, {save, "compress"}},
      {"the entry differs", true, false, 0, {}, {}, {}, {save, "compress"}},
      {"the player declines", false, false, 1, {kBack}, {}, {}, {"compress", "message save?"}},
      {"saved", false, false, 1, {kAccept}, {}, {}, {"compress", "message save?", screen, write}},
      {"backed out, then back to the screen",
       false, false, 1, {kAccept, kBack}, {-1}, {},
       {"compress", "message save?", screen, "message save again?", screen, write}},
      {"backed out, then gives up", false, false, 1, {kAccept, kAccept}, {-1}, {},
       {"compress", "message save?", screen, "message save again?"}},
      {"write asks for the retry", false, false, 1, {kAccept, kBack}, {}, {5},
       {"compress", "message save?", screen, write, "message save again?", screen, write}},
      {"another write failure opens the screen again", false, false, 1, {kAccept}, {}, {2},
       {"compress", "message save?", screen, write, screen, write}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    steps_.clear();
    std::memset(base() + record_, 0, sizeof(SaveDataBlock));
    std::memset(base() + entry_, 0, kSaveEntrySize);
    // Changing the last byte shows that the comparison reaches the end of the entry.
    if (row.entry_differs) Poke<uint8_t>(entry_ + kSaveEntrySize - 1, 9);
    word_ = row.word_differs ? 77 : 0;
    Poke<int32_t>(options_ + 4, row.saving);
    presses_ = row.presses;
    targets_ = row.targets;
    writes_ = row.writes;
    RunToEnd(NewTask());
    EXPECT_EQ(steps_, row.events);
    // The entry of play kind 3 starts three entry sizes into the array, and its last byte must
    // have taken the 9. The word at the same index must match word_ whether or not it was changed.
    EXPECT_EQ(Peek<uint8_t>(record_ + offsetof(SaveDataBlock, entries) + kSaveEntrySize * kPlayKind + kSaveEntrySize - 1),
              row.entry_differs ? 9 : 0);
    EXPECT_EQ(Peek<uint32_t>(record_ + offsetof(SaveDataBlock, words) + 4 * kPlayKind), word_);
  }
}

// The stored length is header plus packed bytes when packing helps, and the full block size when
// it fails or the result is larger than the play data. The length stands both in the block's first
// word and in data_length, and the two must agree.
TEST_F(PlayResultTaskTest, PackingSetsTheStoredLength) {
  struct Case {
    std::string name;
    uint32_t pack_fails;
    uint32_t packed_length;
    uint32_t stored_length;
  };
  const Case cases[] = {
      {"packed", 0, kPackedLength, kPackedLength + kPlayDataHeaderSize},
      {"not packed", 1, kPackedLength, kPlayDataBlockSize},
      {"packed larger than the play data stays unpacked", 0, kPlayDataSize + 4, kPlayDataBlockSize},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    pack_fails_ = row.pack_fails;
    packed_length_ = row.packed_length;
    packed_ = 0;
    // With saving on, the flow pauses at the question after packing, so the block can be inspected
    // before the task frees it.
    Poke<int32_t>(options_ + 4, 1);
    const uint32_t task = NewTask();
    // Stop at the save question.
    for (int i = 0; i < 20 && Field(task, offsetof(PlayResultTask, state_routine)) !=
                                  Addr(sym::PlayResultTask_OpenSaveTarget); ++i) {
      UpdateParent();
    }
    const uint32_t block = Block(task);
    EXPECT_EQ(compress_source_, block + kPlayDataHeaderSize);
    EXPECT_EQ(Peek<uint32_t>(block), row.stored_length);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, data_length)), row.stored_length);
    // Used or not, the packed buffer is released and the task's pointer to it cleared. packed_ is
    // 0 when packing failed, as then there was no buffer to check.
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, packed_data)), 0u);
    if (packed_) {
      EXPECT_FALSE(IsLiveBlock(packed_));
    }
    if (row.stored_length != kPlayDataBlockSize) {
      // 0xAB is the fake packer's fill and 0x40 the first byte of the original play data, so the
      // first payload byte tells which of the two the block holds.
      EXPECT_EQ(Peek<uint8_t>(block + kPlayDataHeaderSize), 0xAB);
    }
    if (row.stored_length == kPlayDataBlockSize) {
      EXPECT_EQ(Peek<uint8_t>(block + kPlayDataHeaderSize), 0x40);
    }
    presses_ = {kBack};
    RunToEnd(task);
  }
}

// The save write gets the address of the task's own block, into which the packed bytes were
// copied, and not the packer's buffer. The block is freed with the task, so its address has to be
// read before the run.
TEST_F(PlayResultTaskTest, TheWrittenBlockIsThePackedOne) {
  Poke<int32_t>(options_ + 4, 1);
  const uint32_t task = NewTask();
  const uint32_t block = Block(task);
  presses_ = {kAccept};
  RunToEnd(task);
  EXPECT_EQ(written_block_, block);
  EXPECT_FALSE(IsLiveBlock(block));
}

// Calls single steps directly on a task outside the parent list, so no update runs in between and
// the state, the queued messages and online_active show what that step alone did.
TEST_F(PlayResultTaskTest, RetryAndEndSteps) {
  struct Case {
    std::string name;
    CodeSymbol step;
    int32_t question_answer;
    uint32_t online_active;
    std::vector<std::string> messages;
    CodeSymbol next;
    uint32_t online_after;
  };
  const Case cases[] = {
      {"retry accepted goes back", sym::PlayResultTask_CheckRetry, 1, 0, {}, sym::PlayResultTask_StartPacking, 0},
      {"retry declined gives up", sym::PlayResultTask_CheckRetry, 2, 0, {"giving up"}, sym::PlayResultTask_Finish, 0},
      {"not signed in", sym::PlayResultTask_ReportNotSignedIn, 0, 1, {"signed out"}, sym::PlayResultTask_AskRetry, 1},
      {"connection lost", sym::PlayResultTask_ReportConnectionLost, 0, 1, {"lost"}, sym::PlayResultTask_AskRetry, 0},
      {"retry question", sym::PlayResultTask_AskRetry, 0, 0, {"retry?"}, sym::PlayResultTask_CheckRetry, 0},
      {"declined upload", sym::PlayResultTask_CheckUpload, 0, 0, {"declined"}, sym::PlayResultTask_EndAfterMessage, 0},
      {"end after message", sym::PlayResultTask_EndAfterMessage, 0, 0, {}, sym::PlayResultTask_Finish, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const uint32_t task = NewTask(false);
    // StartPacking is put in as the return state so an accepted retry has a place to go that can
    // be told from ReadBoards, which the two report steps must store instead.
    Poke<uint32_t>(task + offsetof(PlayResultTask, return_state), Addr(sym::PlayResultTask_StartPacking));
    Poke<int32_t>(task + offsetof(PlayResultTask, question_answer), row.question_answer);
    Poke<uint32_t>(task + offsetof(PlayResultTask, online_active), row.online_active);
    Call(row.step, task);
    std::vector<std::string> messages;
    for (const uint32_t queued : ListChildren(task + offsetof(TaskGroup, sequence))) {
      messages.push_back(ReadString(queued + offsetof(TextWidget, text)));
    }
    EXPECT_EQ(messages, row.messages);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(row.next));
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, online_active)), row.online_after);
    if (Addr(row.next) == Addr(sym::PlayResultTask_AskRetry)) {
      EXPECT_EQ(Field(task, offsetof(PlayResultTask, return_state)), Addr(sym::PlayResultTask_ReadBoards));
    }
    Call(sym::PlayResultTask_DeletingDestructor, task, 1u);
    ASSERT_FALSE(IsLiveBlock(task));
  }
}

// The watch steps in only while online_active is set. It then wants a hub, a storage record, a
// status part and a status test that answers 0. When one fails the owner goes to the
// connection-lost step, or to the not-signed-in step if the watch has not seen the user online, as
// the third row shows with a lost service.
TEST_F(PlayResultTaskTest, TheOnlineWatchInterruptsOnlyWhileOnline) {
  struct Case {
    std::string name;
    uint32_t online_active;
    uint32_t service_lost;
    bool storage_record;
    bool status_part;
    uint8_t seen_online;
    uint32_t sign_in;
    CodeSymbol state;  // the owner's step after the check
    uint8_t seen_after;
    uint32_t online_after;
    bool hub = true;  // the services root holds its notification hub
  };
  const Case cases[] = {
      {"offline steps are left alone", 0, 1, true, true, 1, 0, sym::PlayResultTask_CheckWrite, 1, 0},
      {"connection lost after being online", 1, 1, true, true, 1, 0, sym::PlayResultTask_ReportConnectionLost, 1,
       0},
      {"never seen online", 1, 1, true, true, 0, 0, sym::PlayResultTask_ReportNotSignedIn, 0, 0},
      {"no storage record counts as lost", 1, 0, false, true, 1, 0, sym::PlayResultTask_ReportConnectionLost, 1, 0},
      {"no status part counts as lost", 1, 0, true, false, 1, 0, sym::PlayResultTask_ReportConnectionLost, 1, 0},
      {"signed in online is noted", 1, 0, true, true, 0, kSignedInOnline, sym::PlayResultTask_CheckWrite, 1, 1},
      {"signed out stays unseen", 1, 0, true, true, 0, 0, sym::PlayResultTask_CheckWrite, 0, 1},
      {"no notification hub counts as lost", 1, 0, true, true, 1, 0, sym::PlayResultTask_ReportConnectionLost, 1, 0,
       false},
  };
  // The address of the hub's word and the two part pointers are taken up front, because rows clear
  // these words and the loop has to put them back before the task is deleted and the next one
  // made.
  const uint32_t hub_word = Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console);
  const uint32_t storage = Peek<uint32_t>(services_ + offsetof(ConsoleServices, storage_device));
  const uint32_t status = Peek<uint32_t>(services_ + offsetof(ConsoleServices, status));
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const uint32_t task = NewTask(false);
    const uint32_t watch = ListChildren(task + offsetof(TaskGroup, parallel)).at(0);
    // A worker is queued first so that an interruption can be told by its deletion: the watch
    // empties the owner's sequence when it changes the step and leaves it alone otherwise.
    const uint32_t worker = HeapAlloc(sizeof(Task));
    Poke<uint32_t>(worker, worker_table_);
    LinkAtTail(SequenceOf(gp<TaskGroup>(task)), gp<Task>(worker));
    Poke<uint32_t>(task + offsetof(PlayResultTask, state_routine), Addr(sym::PlayResultTask_CheckWrite));
    Poke<uint32_t>(task + offsetof(PlayResultTask, online_active), row.online_active);
    Poke<uint8_t>(watch + offsetof(OnlineWatchTask, seen_online), row.seen_online);
    Poke<uint32_t>(users_ + offsetof(UserState, sign_in) + 4, row.sign_in);
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, storage_device), row.storage_record ? storage : 0);
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, status), row.status_part ? status : 0);
    Poke<uint32_t>(hub_word, row.hub ? services_ : 0);
    service_lost_ = row.service_lost;
    tested_ = 0;
    Call(sym::OnlineWatchTask_Check, watch);
    Poke<uint32_t>(hub_word, services_);
    // The test is asked about the system status, never the services hub.
    EXPECT_EQ(tested_, row.online_active && row.status_part && row.hub ? status : 0u);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(row.state));
    EXPECT_EQ(Peek<uint8_t>(watch + offsetof(OnlineWatchTask, seen_online)), row.seen_after);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, online_active)), row.online_after);
    const bool interrupted = Addr(row.state) != Addr(sym::PlayResultTask_CheckWrite);
    EXPECT_EQ(IsLiveBlock(worker), !interrupted);
    // Deleting the task deletes what is still queued, the watch with it.
    service_lost_ = 0;
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, storage_device), storage);
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, status), status);
    Call(sym::PlayResultTask_DeletingDestructor, task, 1u);
    EXPECT_FALSE(IsLiveBlock(worker));
    EXPECT_FALSE(IsLiveBlock(watch));
  }
}

// The header's user fields come from the save data's header fill (Part
// 0.19), handed a scratch save record that is freed after the call; without
// room for the scratch record the fill stamps nothing.
TEST_F(PlayResultTaskTest, TheHeaderIsFilledByTheSaveHeaderFill) {
  // Starts nonzero so that the 0 expected from the second task can come only from a call without a
  // scratch record.
  uint32_t scratch = 1;
  uint32_t filled = 0;
  RegisterRoutine(ThisImage(), sym::FillSaveHeader, [&](PPCContext& ctx, uint8_t*) {
    scratch = uint32_t(ctx.r3);
    filled = uint32_t(ctx.r4);
    if (scratch) Poke<uint32_t>(filled + 12, 0x50696C6F);  // "Pilo"
  });
  const uint32_t task = NewTask();
  const uint32_t block = Block(task);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(filled, block);
  EXPECT_NE(scratch, 0u);
  // Freed before the watch is made, which may take its place.
  const uint32_t watch = ListChildren(task + offsetof(TaskGroup, parallel)).at(0);
  EXPECT_TRUE(!IsLiveBlock(scratch) || scratch == watch) << "the scratch record is freed";
  EXPECT_EQ(Peek<uint32_t>(block + 12), 0x50696C6Fu);
  RunToEnd(task);

  // The fifth allocation is the scratch record, so the block exists but its name stays zero, and
  // the task still runs to its end.
  const uint32_t second = NewTaskFailingAt(5);
  ASSERT_NE(Block(second), 0u);
  EXPECT_EQ(scratch, 0u);
  EXPECT_EQ(Peek<uint32_t>(Block(second) + 12), 0u);
  RunToEnd(second);
}

// With the fourth allocation failing there is no data block, so packing drops out. The changed
// word still causes the record to be saved, and the watch is still made because its allocation
// comes after the one that failed.
TEST_F(PlayResultTaskTest, WithoutRoomForTheBlockTheRecordIsStillSaved) {
  word_ = 12;
  const uint32_t task = NewTaskFailingAt(4);
  EXPECT_EQ(Block(task), 0u);
  EXPECT_EQ(ListChildren(task + offsetof(TaskGroup, parallel)).size(), 1u);
  RunToEnd(task);
  EXPECT_EQ(steps_, (std::vector<std::string>{"save data 0 1"}));
  EXPECT_EQ(Peek<uint32_t>(record_ + offsetof(SaveDataBlock, words) + 4 * kPlayKind), 12u);
}

// A question whose widget cannot be allocated must not leave an old answer behind: the step writes
// backed out itself, queues nothing and still moves on to the step that reads the answer.
TEST_F(PlayResultTaskTest, AQuestionThatCannotBeShownAnswersBack) {
  struct Case {
    std::string name;
    CodeSymbol step;
    size_t result;
    CodeSymbol next;
  };
  const Case cases[] = {
      {"save question", sym::PlayResultTask_AskSave, offsetof(PlayResultTask, answer),
       sym::PlayResultTask_OpenSaveTarget},
      {"save retry", sym::PlayResultTask_AskSaveRetry, offsetof(PlayResultTask, question_answer),
       sym::PlayResultTask_CheckSaveRetry},
      {"retry question", sym::PlayResultTask_AskRetry, offsetof(PlayResultTask, question_answer),
       sym::PlayResultTask_CheckRetry},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const uint32_t task = NewTask(false);
    Poke<int32_t>(task + uint32_t(row.result), 1);  // a stale accept
    {
      xrt::testkit::FailingAllocator fail(1);
      Call(row.step, task);
    }
    EXPECT_TRUE(ListChildren(task + offsetof(TaskGroup, sequence)).empty());
    EXPECT_EQ(Peek<int32_t>(task + uint32_t(row.result)), kTextWidgetBackedOut);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(row.next));
    Call(sym::PlayResultTask_DeletingDestructor, task, 1u);
  }
  // Without the save question's widget the flow goes on to its end unsaved.
  Poke<int32_t>(options_ + 4, 1);
  // The same failure in the running flow: updates go on until AskSave is next, that one update
  // finds no memory, and the back answer ends the task after packing with no message shown.
  const uint32_t task = NewTask();
  for (int i = 0; i < 20 && Field(task, offsetof(PlayResultTask, state_routine)) !=
                                Addr(sym::PlayResultTask_AskSave); ++i) {
    UpdateParent();
  }
  {
    xrt::testkit::FailingAllocator fail(1);
    UpdateParent();
  }
  RunToEnd(task);
  EXPECT_EQ(steps_, (std::vector<std::string>{"compress"}));
}

// Finish needs an allocation for its callback. When that fails the step stays selected and the
// task lives on, so a later update tries again; RunToEnd gives a nonzero count once a try
// succeeds.
TEST_F(PlayResultTaskTest, FinishWaitsForRoomForItsCallback) {
  const uint32_t task = NewTask();
  Poke<uint32_t>(task + offsetof(PlayResultTask, state_routine), Addr(sym::PlayResultTask_Finish));
  {
    xrt::testkit::FailingAllocator fail(1);
    UpdateParent();
  }
  ASSERT_TRUE(IsLiveBlock(task));
  EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(sym::PlayResultTask_Finish));
  EXPECT_NE(RunToEnd(task), 0);
}

// Adds the leaderboard stage's neighbours once the base fixture has seeded the rest. Its tests
// call single steps on an unlinked task, except the last, which links the task and runs the full
// flow.
class PlayResultLeaderboardTest : public PlayResultTaskTest {
 protected:
  PlayResultLeaderboardTest() { SeedLeaderboardNeighbours(); }

  uint32_t NewBoardTask(uint32_t character) {
    const uint32_t task = HeapAlloc(sizeof(PlayResultTask));
    Call(sym::PlayResultTask_PlayResultTask, task, character, stage_);
    return task;
  }
  // Reads each queued child as a text widget, so it must not be used while a worker is queued.
  std::vector<std::string> Messages(uint32_t task) {
    std::vector<std::string> messages;
    for (const uint32_t queued : ListChildren(task + offsetof(TaskGroup, sequence))) {
      messages.push_back(ReadString(queued + offsetof(TextWidget, text)));
    }
    return messages;
  }
};

// The first board id has variant 0. The variant of the second fits 1 + bit 0 of detailA + 2 * bit
// 0 of detailB: marks 3 and 2 give 1 + 1 + 0 = 2, marks 1 and 1 give 1 + 1 + 2 = 4.
TEST_F(PlayResultLeaderboardTest, AskUploadSetsUpTheBoards) {
  struct Case {
    std::string name;
    uint32_t character;
    uint8_t detail_a;
    uint8_t detail_b;
    uint32_t play_type;
    uint32_t second_id;
    uint32_t count;
  };
  const Case cases[] = {
      {"variant 1", 5, 0, 0, 0, 5001, 2},
      {"detailA 3 and detailB 2 give variant 2", 5, 3, 2, 1, 5102, 2},
      {"both bits give variant 4", 7, 1, 1, 2, 7204, 2},
      {"character 2 has one board", 2, 0, 1, 0, 2003, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    detail_a_ = row.detail_a;
    detail_b_ = row.detail_b;
    play_type_ = row.play_type;
    const uint32_t task = NewBoardTask(row.character);
    // Sets one stale flag in each pair, as a former pass could leave them; the step has to clear
    // both before a new comparison.
    Poke<uint32_t>(task + offsetof(PlayResultTask, needs_write), 1);
    Poke<uint32_t>(task + offsetof(PlayResultTask, needs_attachment) + 4, 1);
    Call(sym::PlayResultTask_AskUpload, task);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, board_ids)), 1000 * row.character + 100 * row.play_type);
    // The second id is looked up even when board_count is 1: character 2 gets 2003 here, though
    // its read covers the first board alone.
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, board_ids) + 4), row.second_id);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, board_count)), row.count);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, needs_write)), 0u);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, needs_attachment) + 4), 0u);
    EXPECT_EQ(Messages(task), (std::vector<std::string>{"upload?"}));
    EXPECT_EQ(Peek<uint32_t>(ListChildren(task + offsetof(TaskGroup, sequence)).at(0) +
                             offsetof(TextWidget, input_kind)),
              uint32_t(kTextWidgetQuestion));
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(sym::PlayResultTask_CheckUpload));
    Call(sym::PlayResultTask_DeletingDestructor, task, 1u);
  }
}

// A read needs an active user, that user signed in online, and an XUID. The first two failures
// leave online_active at 0, but the XUID query fails with it already set, so that row ends with 1.
TEST_F(PlayResultLeaderboardTest, ReadBoardsNeedsASignedInUserWithAnXuid) {
  struct Case {
    std::string name;
    uint32_t active_user;
    uint32_t sign_in;
    uint32_t xuid_error;
    uint32_t character;
    CodeSymbol next;
    uint32_t online_after;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"no user", kNoUser, kSignedInOnline, 0, 5, sym::PlayResultTask_ReportNotSignedIn, 0, {}},
      {"signed out", 1, 0, 0, 5, sym::PlayResultTask_ReportNotSignedIn, 0, {}},
      {"no XUID", 1, kSignedInOnline, 1, 5, sym::PlayResultTask_ReportNotSignedIn, 1, {}},
      {"two boards", 1, kSignedInOnline, 0, 5, sym::PlayResultTask_CompareRows, 1,
       {"read " + std::to_string(kXuid) + " 1 2"}},
      {"one board", 1, kSignedInOnline, 0, 2, sym::PlayResultTask_CompareRows, 1,
       {"read " + std::to_string(kXuid) + " 1 1"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    steps_.clear();
    Poke<uint32_t>(users_ + offsetof(UserState, active_user), row.active_user);
    Poke<uint32_t>(users_ + offsetof(UserState, sign_in) + 4, row.sign_in);
    const uint32_t task = NewBoardTask(row.character);
    // The error is set after construction, which also queries the XUID, so it meets the query of
    // ReadBoards.
    xuid_error_ = row.xuid_error;
    Call(sym::PlayResultTask_AskUpload, task);
    // AskUpload has queued its question; it is removed because no update will run to answer it,
    // and the step under test should start with an empty sequence.
    Call(sym::TaskList_DeleteAll, task + uint32_t(offsetof(TaskGroup, sequence)));
    // One old row in each board shows which vectors are emptied. The fake read adds none here
    // because ratings_ is empty.
    AddRow(task, 0, 5);
    AddRow(task, 1, 6);
    Call(sym::PlayResultTask_ReadBoards, task);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(row.next));
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, online_active)), row.online_after);
    EXPECT_EQ(steps_, row.steps);
    if (!row.steps.empty()) {
      EXPECT_EQ(read_args_, (std::vector<uint32_t>{task + uint32_t(offsetof(PlayResultTask, board_ids)),
                                                   task + uint32_t(offsetof(PlayResultTask, board_rows)),
                                                   task + uint32_t(offsetof(PlayResultTask, read_failed))}));
      // The boards read are read afresh; one not read keeps its rows.
      EXPECT_EQ(RowCount(task, 0), 0u);
      EXPECT_EQ(RowCount(task, 1), row.character == 2 ? 1u : 0u);
    }
    xuid_error_ = 0;
    Call(sym::PlayResultTask_DeletingDestructor, task, 1u);
  }
}

// A board needs a write when its first row's rating is not above the play's score. An equal rating
// therefore writes, kScore + 1 does not, and a board without rows or a play without play data
// writes nothing. A cancelled read skips the comparison and asks for the retry.
TEST_F(PlayResultLeaderboardTest, CompareRowsDecidesTheWrites) {
  constexpr uint64_t kScore = 0x1'0000'0005ull;
  struct Case {
    std::string name;
    uint32_t character;
    uint32_t read_failed;
    bool play_data;
    std::vector<std::vector<uint64_t>> rows;  // ratings per board
    std::vector<uint32_t> writes;
    CodeSymbol next;
  };
  // Of the rows {kScore + 1, 0} the first alone decides, so the lower second one does not cause a
  // write. Character 2 has one board, so the 0 rating in its second vector is ignored.
  const Case cases[] = {
      {"cancelled read asks to retry", 5, 1, true, {{1}, {1}}, {0, 0}, sym::PlayResultTask_AskRetry},
      {"equal rating needs a write", 5, 0, true, {{kScore}, {kScore + 1}}, {1, 0}, sym::PlayResultTask_AnnounceUpload},
      {"the first row counts", 5, 0, true, {{kScore + 1, 0}, {0}}, {0, 1}, sym::PlayResultTask_AnnounceUpload},
      {"a failed read leaves no rows: nothing better", 5, 0, true, {{}, {}}, {0, 0},
       sym::PlayResultTask_ReportNotBetter},
      {"no play data", 5, 0, false, {{0}, {0}}, {0, 0}, sym::PlayResultTask_ReportNotBetter},
      {"one board only", 2, 0, true, {{kScore + 1}, {0}}, {0, 0}, sym::PlayResultTask_ReportNotBetter},
  };
  Poke<uint64_t>(play_data_ + kPlayDataScore, kScore);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const uint32_t task = NewBoardTask(row.character);
    Call(sym::PlayResultTask_AskUpload, task);
    Call(sym::TaskList_DeleteAll, task + uint32_t(offsetof(TaskGroup, sequence)));
    for (uint32_t board = 0; board < 2; ++board) {
      for (const uint64_t rating : row.rows[board]) AddRow(task, board, rating);
    }
    Poke<uint32_t>(task + offsetof(PlayResultTask, needs_attachment), 1);
    Poke<uint32_t>(task + offsetof(PlayResultTask, read_failed), row.read_failed);
    const uint32_t saved_data = play_data_;
    // The data vanishes after construction, so the task holds a filled block while the stage
    // reports no play data during the comparison.
    if (!row.play_data) play_data_ = 0;
    Call(sym::PlayResultTask_CompareRows, task);
    play_data_ = saved_data;
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(row.next));
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, needs_write)), row.writes[0]);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, needs_write) + 4), row.writes[1]);
    if (row.read_failed) {
      EXPECT_EQ(Field(task, offsetof(PlayResultTask, return_state)), Addr(sym::PlayResultTask_ReadBoards));
    } else {
      EXPECT_EQ(Field(task, offsetof(PlayResultTask, needs_attachment)), 0u);
    }
    Call(sym::PlayResultTask_DeletingDestructor, task, 1u);
  }
}

// When no worker can be allocated, the step still moves on to its checking step with an empty
// sequence, and that step must find a failure there. For all four workers the way back is then
// ReadBoards, through the retry question.
TEST_F(PlayResultLeaderboardTest, AWorkerThatCannotBeMadeCountsAsFailed) {
  struct Case {
    std::string name;
    CodeSymbol step;
    CodeSymbol check;  // the step that reads the outcome
  };
  const Case cases[] = {
      {"rows read", sym::PlayResultTask_ReadBoards, sym::PlayResultTask_CompareRows},
      {"place query", sym::PlayResultTask_QueryPlace, sym::PlayResultTask_CheckPlaces},
      {"play data upload", sym::PlayResultTask_WriteAttachment, sym::PlayResultTask_CheckAttachment},
      {"score write", sym::PlayResultTask_WriteScores, sym::PlayResultTask_CheckScoreWrite},
  };
  // ReadBoards turns away a user who is not signed in, so without this it would not get as far as
  // making its worker.
  Poke<uint32_t>(users_ + offsetof(UserState, sign_in) + 4, kSignedInOnline);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const uint32_t task = NewBoardTask(5);
    Call(sym::PlayResultTask_AskUpload, task);
    Call(sym::TaskList_DeleteAll, task + uint32_t(offsetof(TaskGroup, sequence)));
    // Board 0 needs both a score and play data, which gives the upload steps work to do. The write
    // result starts at 1, the success value, so a check that finds a failure shows that the step
    // replaced it.
    Poke<uint32_t>(task + offsetof(PlayResultTask, needs_write), 1);
    Poke<uint32_t>(task + offsetof(PlayResultTask, needs_attachment), 1);
    Poke<uint32_t>(task + offsetof(PlayResultTask, write_result), 1);
    {
      xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
      Call(row.step, task);
    }
    EXPECT_TRUE(ListChildren(task + offsetof(TaskGroup, sequence)).empty());
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(row.check));
    Call(row.check, task);
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, state_routine)), Addr(sym::PlayResultTask_AskRetry));
    EXPECT_EQ(Field(task, offsetof(PlayResultTask, return_state)), Addr(sym::PlayResultTask_ReadBoards));
    Call(sym::PlayResultTask_DeletingDestructor, task, 1u);
  }
}

// Runs the leaderboard stage from the upload question to the end: read, comparison, announcement,
// place query, place message, play data, scores. A failed worker leads to the retry question, and
// an accepted retry starts again at the read, so the steps from there appear twice.
TEST_F(PlayResultLeaderboardTest, ARankedPlayTakesItsScoreToTheBoards) {
  // Above 32 bits: the query takes the whole score.
  constexpr uint64_t kScore = 0x1'0000'01F4ull;
  // Presses are counted per message, so {accept, accept, accept, back} answers the upload
  // question, the announcement and the place message and then refuses the fourth, which is the
  // play data or the retry question.
  struct Case {
    std::string name;
    uint32_t character;
    std::vector<std::vector<uint64_t>> ratings;
    std::set<uint32_t> attach_ids;
    std::deque<uint32_t> presses;
    std::deque<uint32_t> read_cancels;
    std::deque<uint32_t> place_failures;
    std::deque<uint32_t> attach_results;
    std::deque<uint32_t> score_results;
    std::vector<std::string> steps;
  };
  // The score is printed in full: 0x1'0000'01F4 is 4294967796, so a query that lost the upper half
  // would log 500.
  const auto place = [&](uint32_t id) { return "place " + std::to_string(id) + " " + std::to_string(kScore); };
  const std::string read = "read " + std::to_string(kXuid) + " 1 2";
  const std::string read_one = "read " + std::to_string(kXuid) + " 1 1";
  const std::string stored = std::to_string(kPackedLength + kPlayDataHeaderSize);
  // The board ids of character 5, play type 0: 5000 and 5001.
  const Case cases[] = {
      {"both boards, only the second with the play data", 5, {{kScore}, {kScore - 1}}, {5001}, {}, {}, {}, {}, {},
       {"compress", "message upload?", read, "message announce 1", place(5000), place(5001), "message at0and1done",
        "message attach 2?", "attach 5001 " + stored, "scores 5000:0 5001:" + stored, "message uploaded"}},
      {"one board for character 2", 2, {{kScore}, {0}}, {2000}, {}, {}, {}, {}, {},
       {"compress", "message upload?", read_one, "message announce 1", place(2000), "message at0done",
        "message attach 1?", "attach 2000 " + stored, "scores 2000:" + stored, "message uploaded"}},
      {"no play data wanted: straight to the scores", 5, {{0}, {}}, {}, {}, {}, {}, {}, {},
       {"compress", "message upload?", read, "message announce 1", place(5000), place(5001), "message at0and1done",
        "scores 5000:0", "message uploaded"}},
      {"only the second board beaten", 5, {{kScore + 1}, {1}}, {}, {}, {}, {}, {}, {},
       {"compress", "message upload?", read, "message announce 2", place(5000), place(5001), "message at0and1done",
        "scores 5001:0", "message uploaded"}},
      {"no better score", 5, {{kScore + 1}, {}}, {}, {}, {}, {}, {}, {},
       {"compress", "message upload?", read, "message not better"}},
      {"upload declined", 5, {{0}, {0}}, {}, {kBack}, {}, {}, {}, {}, {"compress", "message upload?", "message declined"}},
      {"play data declined: no scores", 5, {{0}, {0}}, {5000}, {kAccept, kAccept, kAccept, kBack}, {}, {}, {}, {},
       {"compress", "message upload?", read, "message announce 1", place(5000), place(5001), "message at0and1done",
        "message attach 1?", "message no attach"}},
      {"cancelled read, then giving up", 5, {{0}, {0}}, {}, {kAccept, kBack}, {1}, {}, {}, {},
       {"compress", "message upload?", read, "message retry?", "message giving up"}},
      {"failed place query, retried", 5, {{0}, {0}}, {}, {}, {}, {0, 1}, {}, {},
       {"compress", "message upload?", read, "message announce 1", place(5000), place(5001), "message retry?", read,
        "message announce 1", place(5000), place(5001), "message at0and1done", "scores 5000:0 5001:0",
        "message uploaded"}},
      {"second attachment fails: both written again", 5, {{0}, {0}}, {5000, 5001}, {}, {}, {}, {1, 2}, {},
       {"compress", "message upload?", read, "message announce 1", place(5000), place(5001), "message at0and1done",
        "message attach 1?", "attach 5000 " + stored, "attach 5001 " + stored, "message retry?", read,
        "message announce 1", place(5000), place(5001), "message at0and1done", "message attach 1?",
        "attach 5000 " + stored, "attach 5001 " + stored, "scores 5000:" + stored + " 5001:" + stored,
        "message uploaded"}},
      {"score write fails, then giving up", 5, {{0}, {}}, {}, {kAccept, kAccept, kAccept, kBack}, {}, {}, {}, {5},
       {"compress", "message upload?", read, "message announce 1", place(5000), place(5001), "message at0and1done",
        "scores 5000:0", "message retry?", "message giving up"}},
  };
  Poke<uint64_t>(play_data_ + kPlayDataScore, kScore);
  // With this word set the flow takes the play to the boards; the tests that leave it alone reach
  // the save stage instead.
  Poke<uint32_t>(stage_ + offsetof(ModuleLoaderWords, signed_in), 1);
  Poke<uint32_t>(users_ + offsetof(UserState, sign_in) + 4, kSignedInOnline);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    steps_.clear();
    // With place_failures {0, 1} board 5000 passes and 5001 fails, so both are asked again. With
    // attach_results {1, 2} the first upload succeeds yet is repeated, since the retry begins at
    // the read.
    ratings_ = row.ratings;
    attach_ids_ = row.attach_ids;
    presses_ = row.presses;
    read_cancels_ = row.read_cancels;
    place_failures_ = row.place_failures;
    attach_results_ = row.attach_results;
    score_results_ = row.score_results;
    const uint32_t task = NewBoardTask(row.character);
    LinkAtTail(gp<TaskList>(parent_), gp<Task>(task));
    RunToEnd(task);
    EXPECT_EQ(steps_, row.steps);
  }
}

}  // namespace
}  // namespace orvane::main_image
