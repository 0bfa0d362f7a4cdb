#pragma once
// The ranking screens' short-lived flows: one reads a page of leaderboard
// rows or the player's friends' rows, the other downloads the data block
// stored with a leaderboard entry and saves it. Each is a state machine
// whose longer steps are tasks queued in its own sequence list, so that the
// next state runs only once the step before it has finished; each ends by
// queueing its own deletion.

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/online_screens.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

// A leaderboard row.
struct ListItemRecord {
  be<uint64_t> user_id;
  be<uint32_t> rank;  // 0: the user has no entry
  GuestString gamer_tag;
  be<uint64_t> score;
  be<uint32_t> has_data;  // non-zero when the entry has stored data
  be<uint16_t> reserved[8];
  // The row's detail bytes as the ranking rows show them.
  uint8_t code_select;
  uint8_t mark_first;
  uint8_t mark_second;
  uint8_t progress;
  uint8_t progress_sub;
  uint8_t pad73[3];
  char code[4];  // up to three characters, zero-terminated within the 4 bytes
};
XRT_CHECK_OFFSET(ListItemRecord, code_select, 68);
XRT_CHECK_OFFSET(ListItemRecord, progress_sub, 72);
XRT_CHECK_OFFSET(ListItemRecord, code, 76);
XRT_CHECK_OFFSET(ListItemRecord, rank, 8);
XRT_CHECK_OFFSET(ListItemRecord, gamer_tag, 12);
XRT_CHECK_OFFSET(ListItemRecord, score, 40);
XRT_CHECK_OFFSET(ListItemRecord, has_data, 48);
XRT_CHECK_SIZE(ListItemRecord, 80);

// The library's erase of every row: each row's text is released, the
// storage kept. A vector whose range runs backwards fails the iterators'
// check and is left alone.
inline void EraseListItems(GuestContext& c, gp<GuestVector> rows) {
  if (!CheckVectorRange(c, rows)) return;
  const uint32_t count = VectorCount(rows, sizeof(ListItemRecord));
  for (uint32_t i = 0; i < count; ++i) {
    ReleaseString(c, gp<GuestString>(rows->first + i * uint32_t(sizeof(ListItemRecord)) +
                                     uint32_t(offsetof(ListItemRecord, gamer_tag))));
  }
  rows->last = rows->first.get();
}

inline constexpr uint32_t kFriendRecordSize = 196;  // the platform's friend record; its user id first
inline constexpr uint32_t kMostFriends = 100;
inline constexpr uint32_t kFriendRecordRoom = kMostFriends + 1;
inline constexpr uint32_t kFriendsMode = 1;
inline constexpr int32_t kRowsBeingRead = -1;

struct LeaderboardReadFlow {
  StateMachineTask machine;
  be<uint32_t> spare;
  be<int32_t> answer;      // the question box's: 1 confirmed
  be<uint32_t> view_id;
  be<uint32_t> untouched;
  be<uint32_t> mode;       // kFriendsMode, or a page of the whole board
  be<uint32_t> ask_flag;   // the screen's word: ask first while non-zero
  be<uint32_t> rows;       // the screen's vector of ListItemRecord, or 0
  be<uint32_t> row_count;  // the screen's word, or 0
  be<uint32_t> start_rank; // 0: the rows around the player's own
  uint8_t friends[kFriendRecordRoom * kFriendRecordSize];
  be<uint32_t> friend_count;
  be<uint64_t> ids[kFriendRecordRoom];  // the player's own first, then the friends'
};
XRT_CHECK_OFFSET(LeaderboardReadFlow, spare, 76);
XRT_CHECK_OFFSET(LeaderboardReadFlow, view_id, 84);
XRT_CHECK_OFFSET(LeaderboardReadFlow, mode, 92);
XRT_CHECK_OFFSET(LeaderboardReadFlow, start_rank, 108);
XRT_CHECK_OFFSET(LeaderboardReadFlow, friends, 112);
XRT_CHECK_OFFSET(LeaderboardReadFlow, friend_count, 19908);
XRT_CHECK_OFFSET(LeaderboardReadFlow, ids, 19912);
XRT_CHECK_SIZE(LeaderboardReadFlow, 20720);

inline constexpr uint32_t kEntryDataSize = 864440;
inline constexpr uint32_t kEntryDataFormat = 0x09100800;
inline constexpr uint32_t kEntryDataFormatOffset = 4;
// The word of the character and style the block belongs to, and where the
// play data starts after the header.
inline constexpr uint32_t kEntryDataKeyOffset = 8;
inline constexpr uint32_t kEntryDataPayloadOffset = 104;

struct EntryDownloadFlow {
  StateMachineTask machine;
  be<uint32_t> board_id;
  be<uint32_t> row;         // the selected ListItemRecord
  be<uint32_t> notice;      // the text widget shown while saving
  be<int32_t> choice;       // the selection screen's; -1 nothing chosen
  be<uint32_t> download;    // new[] buffer, 0 until the download starts
  be<uint32_t> download_size;
  be<uint32_t> byte_count;  // what the download received, 0 for nothing
  be<int32_t> chosen_slot;
  be<uint32_t> save_status;
  uint8_t data[kEntryDataSize];
};
XRT_CHECK_OFFSET(EntryDownloadFlow, board_id, 76);
XRT_CHECK_OFFSET(EntryDownloadFlow, choice, 88);
XRT_CHECK_OFFSET(EntryDownloadFlow, byte_count, 100);
XRT_CHECK_OFFSET(EntryDownloadFlow, save_status, 108);
XRT_CHECK_OFFSET(EntryDownloadFlow, data, 112);
XRT_CHECK_SIZE(EntryDownloadFlow, 864552);

// What both flows do with their steps (queued with `QueueTask`).
// Allocates a task of `size` and constructs it with `constructor` (the task,
// then `args`); the task, or 0 when there was no room.
template <typename... A>
gp<Task> NewFlowStep(GuestContext& c, uint32_t size, CodeSymbol constructor, const A&... args) {
  const gp<Task> step = GuestNew<Task>(c, size);
  if (step) c.Call(constructor, step, args...);
  return step;
}
// A new text widget of `kind` showing the text for a key and section of the
// image, or 0; it waits `build_delay` updates before it builds.
gp<Task> NewFlowTextWidget(GuestContext& c, DataSymbol key, DataSymbol section, uint32_t kind, uint32_t answer,
                           uint32_t last_word, uint32_t build_delay = 0);
// The end: a callback that deletes the flow once everything queued before
// it has finished. Without room for it the end is tried again next frame.
void EndFlow(GuestContext& c, gp<StateMachineTask> flow);
void SetFlowState(GuestContext& c, gp<StateMachineTask> flow, CodeSymbol state);
// Deletes the tasks of both lists, the parallel one first.
void DestroyFlow(GuestContext& c, gp<StateMachineTask> flow);

gp<LeaderboardReadFlow> LeaderboardReadFlowConstructor(GuestContext& c, gp<LeaderboardReadFlow> flow,
                                                       uint32_t view_id, uint32_t mode, uint32_t ask_flag,
                                                       uint32_t rows, uint32_t row_count, uint32_t start_rank);
gp<EntryDownloadFlow> EntryDownloadFlowConstructor(GuestContext& c, gp<EntryDownloadFlow> flow, uint32_t board_id,
                                                   uint32_t row);

}  // namespace orvane::main_image
