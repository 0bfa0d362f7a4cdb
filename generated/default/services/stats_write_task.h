#pragma once
// The statistics write: one or two ranking rows written to their
// leaderboards through a statistics session, from its creation to its
// deletion, one asynchronous session call after another.

#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/services/system_records.h"

namespace orvane::main_image {

// A value of a statistics property: a type byte and the value, 32 or 64
// bits.
struct StatsProperty {
  be<uint32_t> property_id;
  uint8_t padding4[4];
  uint8_t value_type;
  uint8_t padding9[7];
  be<uint64_t> value;  // a 32-bit value stands in the first word
};
XRT_CHECK_OFFSET(StatsProperty, value_type, 8);
XRT_CHECK_OFFSET(StatsProperty, value, 16);
XRT_CHECK_SIZE(StatsProperty, 24);

struct StatsWriteView {
  be<uint32_t> view_id;
  be<uint32_t> property_count;
  be_gp<StatsProperty> properties;
};
XRT_CHECK_SIZE(StatsWriteView, 12);

inline constexpr uint32_t kMostWrittenEntries = 2;
inline constexpr uint32_t kSessionPlayers = 4;
inline constexpr uint32_t kViewPropertyRoom = 16;
inline constexpr uint32_t kSessionInfoBytes = 60;

struct StatsWriteTask {
  StateMachineTask machine;
  be<uint32_t> next_state;
  be_gp<Task> wait_widget;
  be<uint32_t> wait_result;
  be<uint32_t> status;  // 0 running, 1 done, 2 cancelled, 5 failed
  be_gp<be<uint32_t>> result_out;  // the creator's, or 0
  be<uint32_t> session_ended;      // 1 once leaving the session has begun
  be<uint32_t> write_views[kMostWrittenEntries];
  be<uint32_t> entry_count;
  ListItemRecord entries[kMostWrittenEntries];
  Overlapped overlapped;
  uint8_t session_info[kSessionInfoBytes];
  be<uint64_t> session_nonce;
  be<uint32_t> session_handle;  // kNoSession = none
  be<uint32_t> joined_count;
  be<uint64_t> joined_xuids[kSessionPlayers];
  be<uint32_t> private_slots[kSessionPlayers];
  be<uint32_t> writer_index;
  StatsWriteView views[kMostWrittenEntries];
  uint8_t padding452[4];
  StatsProperty properties[kMostWrittenEntries][kViewPropertyRoom];
};
XRT_CHECK_OFFSET(StatsWriteTask, next_state, 76);
XRT_CHECK_OFFSET(StatsWriteTask, status, 88);
XRT_CHECK_OFFSET(StatsWriteTask, write_views, 100);
XRT_CHECK_OFFSET(StatsWriteTask, entries, 112);
XRT_CHECK_OFFSET(StatsWriteTask, overlapped, 272);
XRT_CHECK_OFFSET(StatsWriteTask, session_info, 300);
XRT_CHECK_OFFSET(StatsWriteTask, session_nonce, 360);
XRT_CHECK_OFFSET(StatsWriteTask, session_handle, 368);
XRT_CHECK_OFFSET(StatsWriteTask, joined_xuids, 376);
XRT_CHECK_OFFSET(StatsWriteTask, private_slots, 408);
XRT_CHECK_OFFSET(StatsWriteTask, views, 428);
XRT_CHECK_OFFSET(StatsWriteTask, properties, 456);
XRT_CHECK_SIZE(StatsWriteTask, 1224);

inline constexpr uint32_t kNoSession = 0xFFFFFFFF;

}  // namespace orvane::main_image
