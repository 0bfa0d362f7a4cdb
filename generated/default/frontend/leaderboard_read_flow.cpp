// The flow that fills a ranking screen's rows: a page of the whole
// leaderboard from a rank (or around the player's own entry), or the
// player and the player's friends, ranked and sorted. It may ask first.
//
// Whole board: StartRead -> (page task) -> AfterPage -> Pass -> End.
// Friends:     StartRead -> ReadFriends -> (friends task) -> ReadFriendStats
//              -> (stats task) -> SortRows -> Pass -> End.

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/services/stats_read_tasks.h"

namespace orvane::main_image {
namespace {

// The read tasks' sizes.
constexpr uint32_t kFriendsTaskSize = 80;
constexpr uint32_t kQuestionKind = 4;
constexpr int32_t kQuestionConfirmed = 1;

// Works because the machine is the flow's first member, so both share one address.
gp<StateMachineTask> ReadFlowMachine(gp<LeaderboardReadFlow> flow) { return flow.at<StateMachineTask>(); }

gp<GuestVector> ReadFlowRows(gp<LeaderboardReadFlow> flow) { return gp<GuestVector>(flow->rows); }

gp<ListItemRecord> ReadFlowRow(uint32_t address) { return gp<ListItemRecord>(address); }

// Counts whole 80-byte records: a range of 240 bytes is 3 rows.
uint32_t ReadFlowRowCount(gp<GuestVector> rows) { return VectorCount(rows, sizeof(ListItemRecord)); }
uint32_t ReadFlowRowAddress(gp<GuestVector> rows, uint32_t i) { return rows->first + i * uint32_t(sizeof(ListItemRecord)); }

}  // namespace

// Takes the screen's words and vector by guest address and keeps only the addresses, so they must
// stay valid until the flow has ended. The answer, the friends and the ids are not set here; later
// states fill them before use.
gp<LeaderboardReadFlow> LeaderboardReadFlowConstructor(GuestContext& c, gp<LeaderboardReadFlow> flow,
                                                       uint32_t view_id, uint32_t mode, uint32_t ask_flag,
                                                       uint32_t rows, uint32_t row_count, uint32_t start_rank) {
  // The group is constructed before the flow's own table is stored, so the flow's table is the one
  // that stands afterwards.
  ConstructTaskGroup(c, flow.at<TaskGroup>());
  flow->machine.group.task.vtable = c.Address(sym::LeaderboardReadFlow_vtable);
  flow->view_id = view_id;
  flow->mode = mode;
  flow->ask_flag = ask_flag;
  flow->rows = rows;
  flow->row_count = row_count;
  flow->start_rank = start_rank;
  flow->spare = 0;
  // The count reads -1 until a read has reported, which lets the screen tell "still reading" from
  // a finished read with 0 rows.
  if (row_count) *gp<be<int32_t>>(row_count) = kRowsBeingRead;
  // Without a vector there is nowhere to put rows, and the later states use it untested, so such a
  // flow goes straight to its end.
  SetFlowState(c, ReadFlowMachine(flow),
               rows ? sym::LeaderboardReadFlow_CheckAskState : sym::LeaderboardReadFlow_EndState);
  return flow;
}

// Deletes only the flow's own queued tasks. The rows and their texts belong to the screen and stay
// as they are.
void LeaderboardReadFlowDestructor(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  flow->machine.group.task.vtable = c.Address(sym::LeaderboardReadFlow_vtable);
  DestroyFlow(c, ReadFlowMachine(flow));
}

// The flag is read when this state runs, not at construction. Its address is not tested as the
// count word's is, so a caller that gives rows must give it too.
void ReadFlowCheckAskState(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  const bool ask = *gp<be<uint32_t>>(flow->ask_flag) != 0;
  SetFlowState(c, ReadFlowMachine(flow), ask ? sym::LeaderboardReadFlow_AskState : sym::LeaderboardReadFlow_StartReadState);
}

// A question that cannot be shown is taken as refused: the answer word gets
// the 0 the box would have cleared it to, so that whatever the flow's memory
// held there does not decide.
void ReadFlowAskState(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  // The box writes its result straight into the flow, so the flow must outlive the box.
  const uint32_t answer = flow.address() + uint32_t(offsetof(LeaderboardReadFlow, answer));
  const gp<Task> question = NewFlowTextWidget(c, sym::LeaderboardReadFlow_QuestionKey,
                                              sym::LeaderboardReadFlow_QuestionSection, kQuestionKind, answer, 0);
  if (!question) flow->answer = 0;
  QueueTask(ReadFlowMachine(flow).at<TaskGroup>(), question);
  SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_AnswerState);
}

void ReadFlowAnswerState(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  // Every answer but 1 ends the flow before StartRead, so the old rows are kept and the count word
  // still holds -1. A confirmation clears the screen's word, and a later flow given the same word
  // then reads without asking until it is set again.
  if (flow->answer != kQuestionConfirmed) {
    SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_EndState);
    return;
  }
  *gp<be<uint32_t>>(flow->ask_flag) = 0;
  SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_StartReadState);
}

void ReadFlowStartReadState(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  // Both modes start from an empty vector, so rows of an earlier read cannot mix with the new
  // ones.
  EraseListItems(c, ReadFlowRows(flow));
  if (flow->mode == kFriendsMode) {
    SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_ReadFriendsState);
    return;
  }
  // The page task gets the count word itself, since no later state on this path writes it; on the
  // friends path SortRows does.
  QueueTask(ReadFlowMachine(flow).at<TaskGroup>(), NewFlowStep(c, sizeof(StatsEnumTask), sym::StatsEnumTask_StatsEnumTask,
                                         flow->view_id.get(), flow->start_rank.get(), flow->rows.get(),
                                         flow->row_count.get()));
  SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_AfterPageState);
}

void ReadFlowReadFriendsState(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  // The records and their count land inside the flow, where the next state picks them up.
  QueueTask(ReadFlowMachine(flow).at<TaskGroup>(),
                NewFlowStep(c, kFriendsTaskSize, sym::FriendsTask_FriendsTask,
                        flow.address() + uint32_t(offsetof(LeaderboardReadFlow, friends)),
                        flow.address() + uint32_t(offsetof(LeaderboardReadFlow, friend_count))));
  SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_ReadFriendStatsState);
}

void ReadFlowReadFriendStatsState(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  // The import writes the player's own id into the first slot, which is why the friends' ids start
  // at index 1.
  const uint32_t ids = flow.address() + uint32_t(offsetof(LeaderboardReadFlow, ids));
  // Without the player's own id there is nobody to read: no rows.
  if (c.Import<uint32_t>("XUserGetXUID", ActiveUser(c), ids) != 0) {
    // Going through SortRows rather than straight to the end replaces the -1 in the count word:
    // the rows were erased in StartRead, so it becomes 0.
    SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_SortRowsState);
    return;
  }
  // The friends task stores at most 100 records; a larger count is not
  // followed past them.
  const uint32_t friends = std::min(flow->friend_count.get(), kMostFriends);
  // Friend i goes to slot i + 1: the record at i = 2 starts 392 bytes in and its id goes to
  // ids[3]. At the limit i = 99 fills ids[100], the last of the 101 slots.
  for (uint32_t i = 0; i < friends; ++i) {
    flow->ids[i + 1] = gp<be<uint64_t>>(flow.address() + uint32_t(offsetof(LeaderboardReadFlow, friends)) +
                                        i * kFriendRecordSize)
                           ->get();
  }
  // With 3 friends the task gets 4 ids. The ids and the view id are passed by address and lie
  // inside the flow, whereas the page task takes the view id by value.
  QueueTask(ReadFlowMachine(flow).at<TaskGroup>(),
                NewFlowStep(c, sizeof(StatsReadTask), sym::RowTable_RowTable, ids, friends + 1,
                        flow.address() + uint32_t(offsetof(LeaderboardReadFlow, view_id)), uint32_t{1},
                        flow->rows.get(), uint32_t{0}));
  SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_SortRowsState);
}

// The rows of users without an entry (rank 0) go; the rest are sorted by
// rank (equal ranks in any order).
void ReadFlowSortRowsState(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  const gp<GuestVector> rows = ReadFlowRows(flow);
  std::vector<std::array<uint8_t, sizeof(ListItemRecord)>> kept;
  // A vector that fails the range check counts as empty here, so none of its rows are read,
  // released or moved.
  const uint32_t count = CheckVectorRange(c, rows) ? ReadFlowRowCount(rows) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = ReadFlowRowAddress(rows, i);
    if (ReadFlowRow(at)->rank == 0) {
      // The row is about to be dropped, and its text would leak if it were not released first.
      ReleaseString(c, ReadFlowRow(at).at<GuestString>(offsetof(ListItemRecord, gamer_tag)));
      continue;
    }
    // Rows move as raw bytes, so their texts are neither copied nor released. Each kept row must
    // be written back exactly once, or two rows would own one text.
    auto& row = kept.emplace_back();
    std::memcpy(row.data(), c.base + at, row.size());
  }
  // The bytes are in guest order, so the ranks are compared through get(), which gives host
  // values.
  std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
    return reinterpret_cast<const ListItemRecord*>(a.data())->rank.get() <
           reinterpret_cast<const ListItemRecord*>(b.data())->rank.get();
  });
  // Ranks 7, 0, 2 become 2, 7, and the end moves to 160 bytes past the start. No more rows are
  // written than were read, so the existing storage is enough.
  if (count) {
    for (uint32_t i = 0; i < kept.size(); ++i) std::memcpy(c.base + ReadFlowRowAddress(rows, i), kept[i].data(), kept[i].size());
    rows->last = ReadFlowRowAddress(rows, uint32_t(kept.size()));
  }
  // A screen that gave no count word is not written to.
  if (const uint32_t row_count = flow->row_count) *gp<be<uint32_t>>(row_count) = ReadFlowRowCount(rows);
  SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_PassState);
}

void ReadFlowAfterPageState(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_PassStateTwin);
}

void ReadFlowPassState(GuestContext& c, gp<LeaderboardReadFlow> flow) {
  SetFlowState(c, ReadFlowMachine(flow), sym::LeaderboardReadFlow_EndState);
}

// Reached after a finished read, a refused question or a missing vector, and it leaves the
// screen's rows and words alone.
void ReadFlowEndState(GuestContext& c, gp<LeaderboardReadFlow> flow) { EndFlow(c, ReadFlowMachine(flow)); }

XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_LeaderboardReadFlow, LeaderboardReadFlowConstructor);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_Destructor, LeaderboardReadFlowDestructor);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_DeletingDestructor, DeleteWithBody<LeaderboardReadFlowDestructor>);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_CheckAskState, ReadFlowCheckAskState);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_AskState, ReadFlowAskState);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_AnswerState, ReadFlowAnswerState);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_StartReadState, ReadFlowStartReadState);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_ReadFriendsState, ReadFlowReadFriendsState);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_ReadFriendStatsState, ReadFlowReadFriendStatsState);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_SortRowsState, ReadFlowSortRowsState);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_AfterPageState, ReadFlowAfterPageState);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_PassState, ReadFlowPassState);
// Two symbols share one routine: the friends path enters by PassState and the page path by this
// one, so both must stay registered.
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_PassStateTwin, ReadFlowPassState);
XRT_GUEST_ROUTINE(sym::LeaderboardReadFlow_EndState, ReadFlowEndState);

constexpr auto kLeaderboardReadFlowTable =
    TaskGroupTable(sym::LeaderboardReadFlow_DeletingDestructor, sym::RunStateRoutine);
// This is the table whose address the constructor and destructor store in the flow; through it the
// flow is deleted and its current state run.
XRT_GUEST_DATA_FILLER(sym::LeaderboardReadFlow_vtable, FillRoutineTable<kLeaderboardReadFlowTable>);

}  // namespace orvane::main_image
