#pragma once
// The leaderboard reads: the statistics the system gives back for a list of
// players or for a page of a leaderboard, and the two tasks that ask for
// them and turn their rows into the ranking screens' rows.

#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/services/leaderboard_ids.h"
#include "generated/default/services/system_records.h"

namespace orvane::main_image {

// The system's statistics results: views, each with its rows, each row
// with the columns asked for.
struct StatsColumn {
  be<uint16_t> column_id;
  uint8_t padding2[6];
  uint8_t value_type;
  uint8_t padding9[7];
  be<uint32_t> value;  // the 32-bit value; a 64-bit one fills this and the next word
  be<uint32_t> value_low;
};
XRT_CHECK_OFFSET(StatsColumn, value, 16);
XRT_CHECK_SIZE(StatsColumn, 24);

inline constexpr uint32_t kGamerTagBytes = 16;
struct StatsRow {
  be<uint64_t> xuid;
  be<uint32_t> rank;
  uint8_t padding12[4];
  be<uint64_t> rating;
  char gamer_tag[kGamerTagBytes];
  be<uint32_t> column_count;
  be_gp<StatsColumn> columns;
};
XRT_CHECK_OFFSET(StatsRow, rating, 16);
XRT_CHECK_OFFSET(StatsRow, gamer_tag, 24);
XRT_CHECK_OFFSET(StatsRow, columns, 44);
XRT_CHECK_SIZE(StatsRow, 48);

struct StatsView {
  be<uint32_t> view_id;
  be<uint32_t> total_rows;
  be<uint32_t> row_count;
  be_gp<StatsRow> rows;
};
XRT_CHECK_SIZE(StatsView, 16);

struct StatsResults {
  be<uint32_t> view_count;
  be_gp<StatsView> views;
};
XRT_CHECK_SIZE(StatsResults, 8);

// Reads the rows of given players in one or more views, one caller vector
// of ListItemRecord per view.
struct StatsReadTask {
  StateMachineTask machine;
  be<uint32_t> next_state;  // run after a successful poll; 0 = finish
  be_gp<Task> wait_widget;
  be<uint32_t> wait_result;
  be_gp<be<uint64_t>> xuids;  // owned
  be<uint32_t> xuid_count;
  be_gp<StatsSpec> specs;  // owned, one per view
  be<uint32_t> spec_count;
  be_gp<GuestVector> dest_vectors;  // the caller's, or 0
  be_gp<be<uint32_t>> done_flag;    // the caller's, set to 1 on a cancel, or 0
  Overlapped overlapped;
  be_gp<StatsResults> results;  // owned
  be<uint32_t> results_size;
};
XRT_CHECK_OFFSET(StatsReadTask, next_state, 76);
XRT_CHECK_OFFSET(StatsReadTask, xuids, 88);
XRT_CHECK_OFFSET(StatsReadTask, dest_vectors, 104);
XRT_CHECK_OFFSET(StatsReadTask, overlapped, 112);
XRT_CHECK_OFFSET(StatsReadTask, results, 140);
XRT_CHECK_SIZE(StatsReadTask, 148);

// Enumerates a page of one view, from a rank or around the active user.
inline constexpr uint32_t kStatsPageRows = 100;
inline constexpr uint32_t kNoHandle = 0xFFFFFFFF;
struct StatsEnumTask {
  StateMachineTask machine;
  be_gp<Task> wait_widget;
  be<uint32_t> wait_result;
  be<uint32_t> view_id;
  be<uint32_t> start_rank;  // 0: around the active user
  be<uint32_t> row_count;
  be<uint32_t> rows_returned;
  be_gp<GuestVector> dest_vector;    // the caller's, or 0
  be_gp<be<uint32_t>> total_rows_out;  // the caller's, or 0
  be_gp<be<uint32_t>> done_flag;     // 0 from construction on
  Overlapped overlapped;
  StatsSpec spec;
  be_gp<StatsResults> buffer;  // owned
  be<uint32_t> enumerator;     // open until the enumeration has ended; kNoHandle = none
};
XRT_CHECK_OFFSET(StatsEnumTask, view_id, 84);
XRT_CHECK_OFFSET(StatsEnumTask, dest_vector, 100);
XRT_CHECK_OFFSET(StatsEnumTask, overlapped, 112);
XRT_CHECK_OFFSET(StatsEnumTask, spec, 140);
XRT_CHECK_OFFSET(StatsEnumTask, buffer, 276);
XRT_CHECK_SIZE(StatsEnumTask, 284);

// One ranking row from one statistics row.
void StatsRowToListItem(GuestContext& c, gp<ListItemRecord> record, gp<StatsRow> row);

}  // namespace orvane::main_image
