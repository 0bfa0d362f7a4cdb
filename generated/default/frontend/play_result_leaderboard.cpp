// The play-result task's leaderboard stage, entered after the save stage
// for a ranked play: AskUpload -> CheckUpload -> ReadBoards -> CompareRows
// -> AnnounceUpload -> AfterAnnounce -> BeginPlaceQueries. Every online
// failure leads to the retry question, which starts again at ReadBoards.

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/play_result_task.h"
#include "generated/default/widgets/text_widget.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

void ListItemRecordDestructor(GuestContext& c, gp<ListItemRecord> record);

namespace {

// The character and style whose plays go to one leaderboard only.
constexpr uint32_t kSingleBoardCharacter = 2;

}  // namespace

// Sets up the boards of the play, then asks whether to upload.
void AskUpload(GuestContext& c, gp<PlayResultTask> task) {
  uint32_t variant = 1;
  {
    StackFrame frame(c.ctx, c.base, sizeof(ListItemRecord));
    const gp<ListItemRecord> own = frame.Alloc<ListItemRecord>();
    c.Call(sym::MakeOwnListItemRecord, own, task->stage.get());
    variant += (own->mark_first & 1u) + 2u * (own->mark_second & 1u);
    ListItemRecordDestructor(c, own);
  }
  const uint32_t play_type = c.Call<uint32_t>(sym::ModuleLoader_GetResultKind, task->stage.get());
  task->board_ids[0] = c.Call<uint32_t>(sym::LeaderboardIdLookup, task->character_index.get(), play_type, uint32_t{0});
  task->board_ids[1] = c.Call<uint32_t>(sym::LeaderboardIdLookup, task->character_index.get(), play_type, variant);
  task->board_count = task->character_index == kSingleBoardCharacter ? 1u : kResultBoards;
  for (uint32_t board = 0; board < kResultBoards; ++board) {
    task->needs_write[board] = 0;
    task->needs_attachment[board] = 0;
  }
  ShowResultMessage(c, task, ResultText::kUploadQuestion, kTextWidgetQuestion,
                    ResultField(task, offsetof(PlayResultTask, answer)), sym::PlayResultTask_CheckUpload);
}

// The player's rows of every board are read afresh. The XUID starts at 0,
// and a user whose XUID cannot be had counts as not signed in.
void ReadBoards(GuestContext& c, gp<PlayResultTask> task) {
  const uint32_t user = ActiveUser(c);
  if (!ActiveUserSignedIn(c)) {
    SelectStep(c, task, sym::PlayResultTask_ReportNotSignedIn);
    return;
  }
  if (!task->online_active) task->online_active = 1;

  StackFrame frame(c.ctx, c.base, sizeof(uint64_t));
  const gp<be<uint64_t>> xuid = frame.Alloc<be<uint64_t>>();
  *xuid = 0;
  if (c.Import<uint32_t>("XUserGetXUID", user, xuid.address()) != 0) {
    SelectStep(c, task, sym::PlayResultTask_ReportNotSignedIn);
    return;
  }
  const uint32_t boards = std::min(task->board_count.get(), kResultBoards);
  for (uint32_t board = 0; board < boards; ++board) ClearListItemRecords(c, BoardRows(task, board));

  QueueTask(task.at<TaskGroup>(),
            NewFlowStep(c, kStatsReadTaskSize, sym::StatsReadTask_StatsReadTask, xuid.address(), uint32_t{1},
                        ResultField(task, offsetof(PlayResultTask, board_ids)), boards,
                        ResultField(task, offsetof(PlayResultTask, board_rows)),
                        ResultField(task, offsetof(PlayResultTask, read_failed))));
  SelectStep(c, task, sym::PlayResultTask_CompareRows);
}

// The read reports a failure only when the player cancelled it; a read that
// failed otherwise leaves the rows empty, and an empty board needs no write.
void CompareRows(GuestContext& c, gp<PlayResultTask> task) {
  if (task->read_failed) {
    AskRetryFrom(c, task, sym::PlayResultTask_ReadBoards);
    return;
  }
  const uint32_t play_data = StagePlayData(c, task);
  const uint64_t score = play_data ? gp<be<uint64_t>>(play_data + kPlayDataScore)->get() : 0;
  const uint32_t boards = std::min(task->board_count.get(), kResultBoards);
  bool any = false;
  for (uint32_t board = 0; board < boards; ++board) {
    task->needs_write[board] = 0;
    task->needs_attachment[board] = 0;
    const gp<GuestVector> rows = BoardRows(task, board);
    if (VectorCount(rows, sizeof(ListItemRecord)) == 0) continue;
    const gp<ListItemRecord> first(rows->first);
    if (play_data && score >= first->score) {
      task->needs_write[board] = 1;
      any = true;
    }
  }
  SelectStep(c, task, any ? sym::PlayResultTask_AnnounceUpload : sym::PlayResultTask_ReportNotBetter);
}

void AfterAnnounce(GuestContext& c, gp<PlayResultTask> task) {
  SelectStep(c, task, sym::PlayResultTask_BeginPlaceQueries);
}

void BeginPlaceQueries(GuestContext& c, gp<PlayResultTask> task) {
  task->board_index = 0;
  SelectStep(c, task, sym::PlayResultTask_QueryPlace);
}

XRT_GUEST_ROUTINE(sym::PlayResultTask_AskUpload, AskUpload);
XRT_GUEST_ROUTINE(sym::PlayResultTask_ReadBoards, ReadBoards);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CompareRows, CompareRows);
XRT_GUEST_ROUTINE(sym::PlayResultTask_AfterAnnounce, AfterAnnounce);
XRT_GUEST_ROUTINE(sym::PlayResultTask_BeginPlaceQueries, BeginPlaceQueries);

}  // namespace orvane::main_image
