#pragma once
// The play-result task: after a play it brings the play's results into the
// game record and saves it, packs the play data block and offers to save
// it, and, for a ranked play, offers to compare the score with the player's
// leaderboard entries and upload it with the play data. One step runs per
// update while its queue is empty; each step that starts something queues
// it and selects the step that reads its outcome. The online watch in its
// second list interrupts the leaderboard steps when the sign-in or the
// connection is lost.

#include <array>

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

// The play data block: a 104-byte header, then the play data as the stage
// gives it (unpacked) or as the compress task packed it.
inline constexpr uint32_t kPlayDataBlockSize = 864440;
inline constexpr uint32_t kPlayDataSize = 864336;
inline constexpr uint32_t kDataBlockFormat = 0x09100800;
inline constexpr uint32_t kPlayDataHeaderSize = kPlayDataBlockSize - kPlayDataSize;

struct PlayDataBlockHeader {
  be<uint32_t> stored_length;  // 104 plus the payload's stored length
  be<uint32_t> format;         // kDataBlockFormat
  be<uint32_t> character_index;
  uint8_t user_name[16];       // zero without a signed-in user
  be<uint32_t> zero;
  be<uint64_t> xuid;           // zero when it cannot be had
  be<uint16_t> local_time[8];
  be<uint64_t> play_values[6];  // from the play data's offsets 8, 16, 24, 40, 48, 56
};
XRT_CHECK_OFFSET(PlayDataBlockHeader, character_index, 8);
XRT_CHECK_OFFSET(PlayDataBlockHeader, user_name, 12);
XRT_CHECK_OFFSET(PlayDataBlockHeader, xuid, 32);
XRT_CHECK_OFFSET(PlayDataBlockHeader, local_time, 40);
XRT_CHECK_OFFSET(PlayDataBlockHeader, play_values, 56);
XRT_CHECK_SIZE(PlayDataBlockHeader, kPlayDataHeaderSize);

// The score within the play data.
inline constexpr uint32_t kPlayDataScore = 40;

inline constexpr uint32_t kResultBoards = 2;

struct PlayResultTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> return_state;  // where a retry goes on
  be<uint32_t> character_index;
  be<int32_t> answer;        // the questions', messages' and target screen's result
  be<uint32_t> read_failed;  // written by the leaderboard read and the place queries
  be<uint32_t> write_result; // 1 when the last leaderboard write succeeded
  be<uint32_t> board_index;
  be<uint32_t> stage;        // the module loader whose play ended
  be<int32_t> question_answer;  // the two retry questions' result
  be<uint32_t> data_block;
  be<uint32_t> data_length;
  be<uint32_t> save_result;
  be<uint32_t> board_ids[kResultBoards];
  GuestVector board_rows[kResultBoards];  // ListItemRecord, the player's rows per board
  be<uint32_t> needs_write[kResultBoards];
  be<uint32_t> needs_attachment[kResultBoards];
  be<uint32_t> board_place[kResultBoards];
  be<uint32_t> board_count;  // 1 or 2
  be<uint32_t> packed_data;  // new[] block from the compress task, 0 when none
  be<uint32_t> packed_length;
  be<uint32_t> pack_failed;
  be<uint32_t> online_active;  // 1 while the leaderboard steps talk to the service
};
XRT_CHECK_OFFSET(PlayResultTask, state_routine, 72);
XRT_CHECK_OFFSET(PlayResultTask, return_state, 76);
XRT_CHECK_OFFSET(PlayResultTask, character_index, 80);
XRT_CHECK_OFFSET(PlayResultTask, answer, 84);
XRT_CHECK_OFFSET(PlayResultTask, read_failed, 88);
XRT_CHECK_OFFSET(PlayResultTask, write_result, 92);
XRT_CHECK_OFFSET(PlayResultTask, board_index, 96);
XRT_CHECK_OFFSET(PlayResultTask, stage, 100);
XRT_CHECK_OFFSET(PlayResultTask, question_answer, 104);
XRT_CHECK_OFFSET(PlayResultTask, data_block, 108);
XRT_CHECK_OFFSET(PlayResultTask, data_length, 112);
XRT_CHECK_OFFSET(PlayResultTask, save_result, 116);
XRT_CHECK_OFFSET(PlayResultTask, board_ids, 120);
XRT_CHECK_OFFSET(PlayResultTask, board_rows, 128);
XRT_CHECK_OFFSET(PlayResultTask, needs_write, 176);
XRT_CHECK_OFFSET(PlayResultTask, needs_attachment, 184);
XRT_CHECK_OFFSET(PlayResultTask, board_place, 192);
XRT_CHECK_OFFSET(PlayResultTask, board_count, 200);
XRT_CHECK_OFFSET(PlayResultTask, packed_data, 204);
XRT_CHECK_OFFSET(PlayResultTask, online_active, 216);
XRT_CHECK_SIZE(PlayResultTask, 220);

struct OnlineWatchTask {
  TaskGroup group;
  be<uint32_t> owner;  // the PlayResultTask
  uint8_t seen_online;
  uint8_t unused_77[3];
};
XRT_CHECK_OFFSET(OnlineWatchTask, owner, 72);
XRT_CHECK_OFFSET(OnlineWatchTask, seen_online, 76);
XRT_CHECK_SIZE(OnlineWatchTask, 80);

// The stage's operations the task asks.
inline constexpr uint32_t kStageSlotPlayKind = 4;
inline constexpr uint32_t kStageSlotPlayData = 22;
inline constexpr uint32_t kStageSlotRecordEntry = 23;
inline constexpr uint32_t kStageSlotRecordWord = 24;

// The address of a field of the task, for the tasks that report into it.
inline uint32_t ResultField(gp<PlayResultTask> task, size_t offset) { return task.address() + uint32_t(offset); }
inline gp<GuestVector> BoardRows(gp<PlayResultTask> task, uint32_t board) {
  return gp<GuestVector>(ResultField(task, offsetof(PlayResultTask, board_rows) + board * sizeof(GuestVector)));
}

// The leaderboard row vectors' clear, of the widget layer.
void ClearListItemRecords(GuestContext& c, gp<GuestVector> records);

void SelectStep(GuestContext& c, gp<PlayResultTask> task, CodeSymbol step);
// The stage's play data, or 0.
uint32_t StagePlayData(GuestContext& c, gp<PlayResultTask> task);

// The message steps: a text widget with a text of the image, its input
// kind and result word, then the next step.
enum class ResultText : uint32_t {
  kSaveQuestion, kSaveRetry, kUploadQuestion, kUploadDeclined, kAnnounceFirst, kAnnounceSecond,
  kAttachFirst, kAttachSecond, kAttachDeclined, kUploaded, kNotBetter, kNotSignedIn, kConnectionLost,
  kRetryQuestion, kGivingUp, kPlaceFirst, kPlaceSecond, kPlaceLast,
};
struct ResultTextKeys {
  DataSymbol key;
  DataSymbol section;
};
// The key and section of each text, in ResultText order.
inline constexpr std::array<ResultTextKeys, 18> kResultTexts = {{
    {sym::PlayResultTask_SaveQuestionKey, sym::PlayResultTask_SaveQuestionSection},
    {sym::PlayResultTask_SaveRetryKey, sym::PlayResultTask_SaveRetrySection},
    {sym::PlayResultTask_UploadQuestionKey, sym::PlayResultTask_UploadQuestionSection},
    {sym::PlayResultTask_UploadDeclinedKey, sym::PlayResultTask_UploadDeclinedSection},
    {sym::PlayResultTask_AnnounceFirstKey, sym::PlayResultTask_AnnounceFirstSection},
    {sym::PlayResultTask_AnnounceSecondKey, sym::PlayResultTask_AnnounceSecondSection},
    {sym::PlayResultTask_AttachFirstKey, sym::PlayResultTask_AttachFirstSection},
    {sym::PlayResultTask_AttachSecondKey, sym::PlayResultTask_AttachSecondSection},
    {sym::PlayResultTask_AttachDeclinedKey, sym::PlayResultTask_AttachDeclinedSection},
    {sym::PlayResultTask_UploadedKey, sym::PlayResultTask_UploadedSection},
    {sym::PlayResultTask_NotBetterKey, sym::PlayResultTask_NotBetterSection},
    {sym::PlayResultTask_NotSignedInKey, sym::PlayResultTask_NotSignedInSection},
    {sym::PlayResultTask_ConnectionLostKey, sym::PlayResultTask_ConnectionLostSection},
    {sym::PlayResultTask_RetryQuestionKey, sym::PlayResultTask_RetryQuestionSection},
    {sym::PlayResultTask_GivingUpKey, sym::PlayResultTask_GivingUpSection},
    {sym::PlayResultTask_PlaceFirstKey, sym::PlayResultTask_PlaceFirstSection},
    {sym::PlayResultTask_PlaceSecondKey, sym::PlayResultTask_PlaceSecondSection},
    {sym::PlayResultTask_PlaceLastKey, sym::PlayResultTask_PlaceLastSection},
}};

// Looks the text up into `out` (a fresh empty string).
void LookUpResultText(GuestContext& c, gp<GuestString> out, ResultText text);
// A text widget of `input_kind` with `text` (taken over) queued, or none
// without room; a question that could not be shown answers "back" in
// `result_out`.
void ShowResultText(GuestContext& c, gp<PlayResultTask> task, gp<GuestString> text, uint32_t input_kind,
                    uint32_t result_out);
void ShowResultMessage(GuestContext& c, gp<PlayResultTask> task, ResultText text, uint32_t input_kind,
                       uint32_t result_out, CodeSymbol next);
// A retry question follows; the flow goes on at `from` when accepted.
void AskRetryFrom(GuestContext& c, gp<PlayResultTask> task, CodeSymbol from);

}  // namespace orvane::main_image
