#pragma once
// The two ranking list screens: the local ranking of the save data (99
// entries, optionally filtered by kind) and one view of an online
// leaderboard, read a page of 100 entries at a time (101 rows). Both are
// ranking lists; a sub-state or override routine of their own runs in
// place of the state routine while it is set.

#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/widgets/ranking_list.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

inline constexpr uint32_t kLocalRankingSlots = 99;
inline constexpr uint32_t kOnlineRankingRows = 101;
// The online board is read a page of 100 entries at a time.
inline constexpr uint32_t kOnlineRankingPage = 100;

// A local ranking entry as the save data stores it.
struct LocalRankingRecord {
  be<uint32_t> first_word;
  be<int32_t> entry_state;  // 0 no entry, -1 unreadable, else an entry
  be<int32_t> kind;         // -1 no entry, else 0 to 7
  char gamer_tag[16];       // zero-terminated within its 16 bytes
  uint8_t unread_28[4];
  be<uint64_t> xuid;
  be<uint16_t> time[8];     // year, month, day of week, day, hour, minute, second, ms
  uint8_t unread_56[16];
  uint8_t variant;
  uint8_t unread_73;
  uint8_t mark_pairs[2][2];
  uint8_t mark_select;
  uint8_t unread_79;
  be<int64_t> score;
  char codes[2][4];         // each zero-terminated within its 4 bytes
  uint8_t code_select;
  uint8_t count;
  uint8_t progress;
  uint8_t progress_sub;
  uint8_t unread_100[4];
};
XRT_CHECK_OFFSET(LocalRankingRecord, entry_state, 4);
XRT_CHECK_OFFSET(LocalRankingRecord, kind, 8);
XRT_CHECK_OFFSET(LocalRankingRecord, gamer_tag, 12);
XRT_CHECK_OFFSET(LocalRankingRecord, xuid, 32);
XRT_CHECK_OFFSET(LocalRankingRecord, time, 40);
XRT_CHECK_OFFSET(LocalRankingRecord, variant, 72);
XRT_CHECK_OFFSET(LocalRankingRecord, mark_pairs, 74);
XRT_CHECK_OFFSET(LocalRankingRecord, mark_select, 78);
XRT_CHECK_OFFSET(LocalRankingRecord, score, 80);
XRT_CHECK_OFFSET(LocalRankingRecord, codes, 88);
XRT_CHECK_OFFSET(LocalRankingRecord, code_select, 96);
XRT_CHECK_OFFSET(LocalRankingRecord, count, 97);
XRT_CHECK_OFFSET(LocalRankingRecord, progress, 98);
XRT_CHECK_OFFSET(LocalRankingRecord, progress_sub, 99);
XRT_CHECK_SIZE(LocalRankingRecord, 104);

struct LocalRankingScreen {
  RankingList list;
  be<uint32_t> sub_state;     // a routine of the screen, run instead of the state routine; 0 for none
  be<uint32_t> message;       // the empty-list TextWidget, or 0
  be<int32_t> device_changed;  // the storage device choice's answer
  be<int32_t> notice_answer;   // the load-failure notice's answer
  uint8_t built;
  uint8_t pad321[3];
  be<int32_t> prompt_result;   // the overwrite prompt's answer
  LocalRankingRecord records[kLocalRankingSlots];
  be<int32_t> load_status;     // the load task's: 1 loaded
  be<int32_t> reload_requested;
  be<int32_t> opened_from_menu;
  be<int32_t> kind_filter;     // -1 every kind
  be<int32_t> all_kinds;       // the filter is ignored while 1
  be<int32_t> display_order[kLocalRankingSlots];  // display position -> slot, -1 past the listed entries
  be<uint32_t> row_slots[kLocalRankingSlots];     // RankingRow
  be<uint32_t> caption;        // CaptionWidget
};
XRT_CHECK_OFFSET(LocalRankingScreen, sub_state, 304);
XRT_CHECK_OFFSET(LocalRankingScreen, built, 320);
XRT_CHECK_OFFSET(LocalRankingScreen, prompt_result, 324);
XRT_CHECK_OFFSET(LocalRankingScreen, records, 328);
XRT_CHECK_OFFSET(LocalRankingScreen, load_status, 10624);
XRT_CHECK_OFFSET(LocalRankingScreen, kind_filter, 10636);
XRT_CHECK_OFFSET(LocalRankingScreen, display_order, 10644);
XRT_CHECK_OFFSET(LocalRankingScreen, row_slots, 11040);
XRT_CHECK_OFFSET(LocalRankingScreen, caption, 11436);
XRT_CHECK_SIZE(LocalRankingScreen, 0x2CB0);

// The view the ranking menu chose.
struct ViewRecord {
  be<int32_t> mode;
  be<int32_t> first_choice;
  be<int32_t> second_choice;
};
XRT_CHECK_SIZE(ViewRecord, 12);

struct OnlineRankingScreen {
  RankingList list;
  be<uint32_t> override_handler;  // a routine of the screen, run instead of the state routine; 0 for none
  be<uint32_t> message;           // the empty-list TextWidget, or 0
  be<uint32_t> row_slots[kOnlineRankingRows];  // RankingRow
  be<int32_t> view_id;
  be<int32_t> list_choice;
  be<uint32_t> read_gate;          // the caller's word, shared with the page read
  ViewRecord view;
  be<int32_t> jump_pending;
  be<int32_t> own_ranked;
  uint8_t pad748[4];
  be<uint64_t> own_xuid;
  GuestVector own_records;         // ListItemRecord
  be<uint32_t> highlight;          // HighlightBar
  GuestVector records;             // ListItemRecord, the page's
  be<int32_t> total_entries;       // -1 while a page read runs or when none could be read
  be<int32_t> page_start_rank;
  be<uint32_t> caption;            // CaptionWidget
  be<int32_t> own_read_done;       // 1 once the player cancelled the own-entry read
  uint8_t pad828[4];
};
XRT_CHECK_OFFSET(OnlineRankingScreen, override_handler, 304);
XRT_CHECK_OFFSET(OnlineRankingScreen, row_slots, 312);
XRT_CHECK_OFFSET(OnlineRankingScreen, view_id, 716);
XRT_CHECK_OFFSET(OnlineRankingScreen, view, 728);
XRT_CHECK_OFFSET(OnlineRankingScreen, jump_pending, 740);
XRT_CHECK_OFFSET(OnlineRankingScreen, own_xuid, 752);
XRT_CHECK_OFFSET(OnlineRankingScreen, own_records, 760);
XRT_CHECK_OFFSET(OnlineRankingScreen, highlight, 784);
XRT_CHECK_OFFSET(OnlineRankingScreen, records, 788);
XRT_CHECK_OFFSET(OnlineRankingScreen, total_entries, 812);
XRT_CHECK_OFFSET(OnlineRankingScreen, caption, 820);
XRT_CHECK_OFFSET(OnlineRankingScreen, own_read_done, 824);
XRT_CHECK_SIZE(OnlineRankingScreen, 832);

// Help entries (text rows) and rows (part rows) built in the caller's frame,
// the texts from keys of the image (all others empty), ids from 0 in order,
// handed to a help list and released.
class HelpTables {
 public:
  HelpTables(GuestContext& c, StackFrame& frame, uint32_t entries, uint32_t rows);
  ~HelpTables();
  HelpTables(const HelpTables&) = delete;
  HelpTables& operator=(const HelpTables&) = delete;

  // Text t of entry i (t below 3) or of row i (t below 5) := the key, a
  // zero-terminated text of the image.
  void SetEntryKey(uint32_t i, uint32_t t, uint32_t key);
  void SetRowKey(uint32_t i, uint32_t t, uint32_t key);
  void HandTo(uint32_t help);

 private:
  gp<MenuTextRow> Entry(uint32_t i);
  gp<MenuPartRow> Row(uint32_t i);
  gp<GuestString> EntryText(uint32_t i, uint32_t t);
  gp<GuestString> RowText(uint32_t i, uint32_t t);

  GuestContext& c_;
  gp<MenuTextRow> entries_;
  gp<MenuPartRow> rows_;
  uint32_t entry_count_;
  uint32_t row_count_;
};

// The screens' six-row steps: back and forward in the repeat word.
inline constexpr uint32_t kSixRowsBack = 0x20000;
inline constexpr uint32_t kSixRowsForward = 0x10000;
inline constexpr int32_t kSixRows = 6;

// The local screen's own operation after the list's: the texts of a slot.
inline constexpr uint32_t kLocalSlotFormatRecord = 27;

// The local ranking's work tasks: one gives the player's own entries the
// current gamer tag, one asks before an occupied slot is overwritten and
// then saves the entry into it.
struct NameFillTask {
  StateMachineTask machine;
  be<uint32_t> records;  // the screen's LocalRankingRecord[99], not owned
};
XRT_CHECK_OFFSET(NameFillTask, records, 76);
XRT_CHECK_SIZE(NameFillTask, 80);

struct PromptTask {
  StateMachineTask machine;
  be<int32_t> slot;
  be<uint32_t> result;  // the screen's word, 0 for none; 7 while the prompt runs
  be<int32_t> answer;   // the question's answer, then the save's result
};
XRT_CHECK_OFFSET(PromptTask, slot, 76);
XRT_CHECK_OFFSET(PromptTask, answer, 84);
XRT_CHECK_SIZE(PromptTask, 88);

inline constexpr int32_t kPromptPending = 7;

// ---- The local ranking table ----------------------------------------------

void ResetLocalRankingTable(GuestContext& c, gp<LocalRankingScreen> screen);
int32_t LocalRankingPromptEntryId(GuestContext& c, gp<LocalRankingScreen> screen);

// ---- The work tasks -------------------------------------------------------

gp<NameFillTask> NameFillTaskConstructor(GuestContext& c, gp<NameFillTask> task, uint32_t records);
gp<PromptTask> PromptTaskConstructor(GuestContext& c, gp<PromptTask> task, int32_t slot, uint32_t result);

// ---- The screens ----------------------------------------------------------

gp<LocalRankingScreen> LocalRankingScreenConstructor(GuestContext& c, gp<LocalRankingScreen> screen, uint32_t result,
                                                     int32_t opened_from_menu, int32_t kind_filter);
void BuildLocalRankingScreen(GuestContext& c, gp<LocalRankingScreen> screen);
void BuildLocalRankingRows(GuestContext& c, gp<LocalRankingScreen> screen);
void FormatLocalRankingRecord(GuestContext& c, gp<LocalRankingScreen> screen, gp<LocalRankingRecord> record,
                              gp<RowLayout> layout);
void FillLocalRankingRows(GuestContext& c, gp<LocalRankingScreen> screen);
void RefreshLocalRankingPage(GuestContext& c, gp<LocalRankingScreen> screen);
gp<OnlineRankingScreen> OnlineRankingScreenConstructor(GuestContext& c, gp<OnlineRankingScreen> screen,
                                                       int32_t view_id, int32_t list_choice, uint32_t read_gate,
                                                       gp<ViewRecord> view);
void BuildOnlineRankingScreen(GuestContext& c, gp<OnlineRankingScreen> screen);
void BuildOnlineRankingRows(GuestContext& c, gp<OnlineRankingScreen> screen);
void FillOnlineRankingRows(GuestContext& c, gp<OnlineRankingScreen> screen);
void RefreshOnlineRankingPage(GuestContext& c, gp<OnlineRankingScreen> screen);

}  // namespace orvane::main_image
