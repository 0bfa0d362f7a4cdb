// The play-result task's leaderboard stage, entered after the save stage
// for a ranked play: AskUpload -> CheckUpload -> ReadBoards -> CompareRows
// -> AnnounceUpload -> AfterAnnounce -> BeginPlaceQueries -> (QueryPlace
// -> CheckPlaces) per board -> the place message -> AskAttach -> CheckAttach
// -> BeginAttachments -> (WriteAttachment -> CheckAttachment) per board
// -> BeginScoreWrite -> WriteScores -> CheckScoreWrite -> ReportUploaded.
// Every online failure leads to the retry question, which starts again at
// ReadBoards.

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/play_result_task.h"
#include "generated/default/services/clip_transfer_tasks.h"
#include "generated/default/services/rank_estimate_task.h"
#include "generated/default/services/stats_read_tasks.h"
#include "generated/default/services/stats_write_task.h"
#include "generated/default/widgets/text_widget.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

gp<ListItemRecord> ListItemRecordConstructor(GuestContext& c, gp<ListItemRecord> record);
void ListItemRecordDestructor(GuestContext& c, gp<ListItemRecord> record);
void FormatDecimal(GuestContext& c, gp<GuestString> out, int64_t value, int32_t width, uint8_t zero_fill);

namespace {

// The console services' place query, play-data upload and statistics
// write.
// The character and style whose plays go to one leaderboard only.
constexpr uint32_t kSingleBoardCharacter = 2;
constexpr uint32_t kWritten = 1;

uint64_t PlayScore(GuestContext& c, gp<PlayResultTask> task) {
  const uint32_t play_data = StagePlayData(c, task);
  return play_data ? gp<be<uint64_t>>(play_data + kPlayDataScore)->get() : 0;
}

bool AnyBoard(const be<uint32_t> (&flags)[kResultBoards]) { return flags[0] != 0 || flags[1] != 0; }

uint32_t BoardField(gp<PlayResultTask> task, size_t offset, uint32_t board) {
  return ResultField(task, offset + board * sizeof(uint32_t));
}

// Appends `part` to `message` and releases it.
void AppendPart(GuestContext& c, gp<GuestString> message, gp<GuestString> part) {
  c.Call(sym::std_string_append_chars, message, xrt::containers::TextOf(part), part->size.get());
  ReleaseString(c, part);
}

void AppendResultText(GuestContext& c, gp<GuestString> message, ResultText text) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> part = frame.Alloc<GuestString>();
  MakeEmpty(part);
  LookUpResultText(c, part, text);
  AppendPart(c, message, part);
}

// A place as plain decimal digits.
void AppendPlace(GuestContext& c, gp<GuestString> message, uint32_t place) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> digits = frame.Alloc<GuestString>();
  MakeEmpty(digits);
  FormatDecimal(c, digits, place, 0, 1);
  AppendPart(c, message, digits);
}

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
  task->board_ids[0] = c.Call<uint32_t>(sym::LeaderboardIdTable_Lookup, task->character_index.get(), play_type, uint32_t{0});
  task->board_ids[1] = c.Call<uint32_t>(sym::LeaderboardIdTable_Lookup, task->character_index.get(), play_type, variant);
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

  // A read that could not be made counts as a failed one.
  const gp<Task> read =
      NewFlowStep(c, sizeof(StatsReadTask), sym::StatsReadTask_StatsReadTask, xuid.address(), uint32_t{1},
                  ResultField(task, offsetof(PlayResultTask, board_ids)), boards,
                  ResultField(task, offsetof(PlayResultTask, board_rows)),
                  ResultField(task, offsetof(PlayResultTask, read_failed)));
  if (!read) task->read_failed = 1;
  QueueTask(task.at<TaskGroup>(), read);
  SelectStep(c, task, sym::PlayResultTask_CompareRows);
}

// The read reports a failure only when the player cancelled it; a read that
// failed otherwise leaves the rows empty, and an empty board needs no write.
void CompareRows(GuestContext& c, gp<PlayResultTask> task) {
  if (task->read_failed) {
    AskRetryFrom(c, task, sym::PlayResultTask_ReadBoards);
    return;
  }
  const bool has_play_data = StagePlayData(c, task) != 0;
  const uint64_t score = PlayScore(c, task);
  const uint32_t boards = std::min(task->board_count.get(), kResultBoards);
  bool any = false;
  for (uint32_t board = 0; board < boards; ++board) {
    task->needs_write[board] = 0;
    task->needs_attachment[board] = 0;
    const gp<GuestVector> rows = BoardRows(task, board);
    if (VectorCount(rows, sizeof(ListItemRecord)) == 0) continue;
    const gp<ListItemRecord> first(rows->first);
    if (has_play_data && score >= first->score) {
      task->needs_write[board] = 1;
      any = true;
    }
  }
  SelectStep(c, task, any ? sym::PlayResultTask_AnnounceUpload : sym::PlayResultTask_ReportNotBetter);
}

namespace {

// The place message: the first text, board 0's place, for two boards the
// second text and board 1's place, then the last text.
void ShowPlaces(GuestContext& c, gp<PlayResultTask> task) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> message = frame.Alloc<GuestString>();
  MakeEmpty(message);
  LookUpResultText(c, message, ResultText::kPlaceFirst);
  AppendPlace(c, message, task->board_place[0]);
  if (task->board_count == kResultBoards) {
    AppendResultText(c, message, ResultText::kPlaceSecond);
    AppendPlace(c, message, task->board_place[1]);
  }
  AppendResultText(c, message, ResultText::kPlaceLast);
  ShowResultText(c, task, message, kTextWidgetAccept, 0);
}

}  // namespace

void AfterAnnounce(GuestContext& c, gp<PlayResultTask> task) {
  SelectStep(c, task, sym::PlayResultTask_BeginPlaceQueries);
}

void BeginPlaceQueries(GuestContext& c, gp<PlayResultTask> task) {
  task->board_index = 0;
  SelectStep(c, task, sym::PlayResultTask_QueryPlace);
}

// Every board is queried, whether or not it needs a write. A query that
// could not be made counts as a failed one.
void QueryPlace(GuestContext& c, gp<PlayResultTask> task) {
  const uint32_t board = task->board_index;
  const gp<Task> query =
      NewFlowStep(c, sizeof(RankEstimateTask), sym::RankEstimateTask_RankEstimateTask, task->board_ids[board].get(),
                  PlayScore(c, task), BoardField(task, offsetof(PlayResultTask, needs_attachment), board),
                  BoardField(task, offsetof(PlayResultTask, board_place), board),
                  ResultField(task, offsetof(PlayResultTask, read_failed)));
  if (!query) task->read_failed = 1;
  QueueTask(task.at<TaskGroup>(), query);
  task->board_index = board + 1;
  SelectStep(c, task, sym::PlayResultTask_CheckPlaces);
}

void CheckPlaces(GuestContext& c, gp<PlayResultTask> task) {
  if (task->read_failed) {
    AskRetryFrom(c, task, sym::PlayResultTask_ReadBoards);
    return;
  }
  if (task->board_index < task->board_count) {
    SelectStep(c, task, sym::PlayResultTask_QueryPlace);
    return;
  }
  ShowPlaces(c, task);
  SelectStep(c, task,
             AnyBoard(task->needs_attachment) ? sym::PlayResultTask_AskAttach : sym::PlayResultTask_BeginScoreWrite);
}

void BeginAttachments(GuestContext& c, gp<PlayResultTask> task) {
  task->read_failed = 0;
  task->board_index = 0;
  SelectStep(c, task,
             AnyBoard(task->needs_attachment) ? sym::PlayResultTask_WriteAttachment : sym::PlayResultTask_CheckAttachment);
}

// An upload that could not be made counts as a failed one.
void WriteAttachment(GuestContext& c, gp<PlayResultTask> task) {
  const uint32_t board = task->board_index;
  if (task->needs_attachment[board]) {
    task->write_result = 0;
    QueueTask(task.at<TaskGroup>(),
              NewFlowStep(c, sizeof(ClipUploadTask), sym::ClipUploadTask_ClipUploadTask,
                          task->board_ids[board].get(), task->data_block.get(), task->data_length.get(),
                          ResultField(task, offsetof(PlayResultTask, write_result))));
  } else {
    task->write_result = kWritten;
  }
  task->board_index = board + 1;
  SelectStep(c, task, sym::PlayResultTask_CheckAttachment);
}

void CheckAttachment(GuestContext& c, gp<PlayResultTask> task) {
  if (task->write_result != kWritten) {
    AskRetryFrom(c, task, sym::PlayResultTask_ReadBoards);
    return;
  }
  SelectStep(c, task, task->board_index < task->board_count ? sym::PlayResultTask_WriteAttachment
                                                             : sym::PlayResultTask_BeginScoreWrite);
}

void BeginScoreWrite(GuestContext& c, gp<PlayResultTask> task) {
  task->read_failed = 0;
  SelectStep(c, task, AnyBoard(task->needs_write) ? sym::PlayResultTask_WriteScores : sym::PlayResultTask_CheckScoreWrite);
}

// The player's own row for every board the score beats, with the play
// data's stored length where the play data goes with it. The write task
// copies the rows; a write that could not be made counts as a failed one.
void WriteScores(GuestContext& c, gp<PlayResultTask> task) {
  StackFrame frame(c.ctx, c.base, kResultBoards * (sizeof(ListItemRecord) + sizeof(uint32_t)));
  const gp<ListItemRecord> rows = frame.Alloc<ListItemRecord>(kResultBoards);
  const gp<be<uint32_t>> ids = frame.Alloc<be<uint32_t>>(kResultBoards);
  const auto row = [&](uint32_t n) { return gp<ListItemRecord>(rows.address() + n * uint32_t(sizeof(ListItemRecord))); };
  const auto id = [&](uint32_t n) { return gp<be<uint32_t>>(ids.address() + n * uint32_t(sizeof(uint32_t))); };
  for (uint32_t n = 0; n < kResultBoards; ++n) {
    ListItemRecordConstructor(c, row(n));
    *id(n) = 0;
  }
  uint32_t count = 0;
  const uint32_t boards = std::min(task->board_count.get(), kResultBoards);
  for (uint32_t board = 0; board < boards; ++board) {
    if (!task->needs_write[board]) continue;
    *id(count) = task->board_ids[board].get();
    ListItemRecordDestructor(c, row(count));
    c.Call(sym::MakeOwnListItemRecord, row(count), task->stage.get());
    if (task->needs_attachment[board]) row(count)->has_data = task->data_length.get();
    ++count;
  }
  task->write_result = 0;
  QueueTask(task.at<TaskGroup>(), NewFlowStep(c, sizeof(StatsWriteTask), sym::StatsWriteTask_StatsWriteTask,
                                              ids.address(), count, rows.address(),
                                              ResultField(task, offsetof(PlayResultTask, write_result))));
  for (uint32_t n = 0; n < kResultBoards; ++n) ListItemRecordDestructor(c, row(n));
  SelectStep(c, task, sym::PlayResultTask_CheckScoreWrite);
}

void CheckScoreWrite(GuestContext& c, gp<PlayResultTask> task) {
  if (task->write_result == kWritten) {
    SelectStep(c, task, sym::PlayResultTask_ReportUploaded);
    return;
  }
  AskRetryFrom(c, task, sym::PlayResultTask_ReadBoards);
}

XRT_GUEST_ROUTINE(sym::PlayResultTask_AskUpload, AskUpload);
XRT_GUEST_ROUTINE(sym::PlayResultTask_ReadBoards, ReadBoards);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CompareRows, CompareRows);
XRT_GUEST_ROUTINE(sym::PlayResultTask_AfterAnnounce, AfterAnnounce);
XRT_GUEST_ROUTINE(sym::PlayResultTask_BeginPlaceQueries, BeginPlaceQueries);
XRT_GUEST_ROUTINE(sym::PlayResultTask_QueryPlace, QueryPlace);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckPlaces, CheckPlaces);
XRT_GUEST_ROUTINE(sym::PlayResultTask_BeginAttachments, BeginAttachments);
XRT_GUEST_ROUTINE(sym::PlayResultTask_WriteAttachment, WriteAttachment);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckAttachment, CheckAttachment);
XRT_GUEST_ROUTINE(sym::PlayResultTask_BeginScoreWrite, BeginScoreWrite);
XRT_GUEST_ROUTINE(sym::PlayResultTask_WriteScores, WriteScores);
XRT_GUEST_ROUTINE(sym::PlayResultTask_CheckScoreWrite, CheckScoreWrite);

}  // namespace orvane::main_image
