#pragma once
// The leaderboards' view ids and the statistics request of one view.

#include <cstdint>

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

// A statistics request of one view: its id and the ids of the columns
// wanted.
inline constexpr uint32_t kStatsSpecColumns = 64;
struct StatsSpec {
  be<uint32_t> view_id;
  be<uint32_t> column_count;
  be<uint16_t> column_ids[kStatsSpecColumns];
};
XRT_CHECK_OFFSET(StatsSpec, column_ids, 8);
XRT_CHECK_SIZE(StatsSpec, 136);

// Every request of the game asks for columns 1 to 8 of its view.
inline constexpr uint32_t kRequestedColumns = 8;

uint32_t LookUpLeaderboardId(GuestContext& c, uint32_t table, uint32_t row, uint32_t column);
uint32_t LeaderboardSubIndex(GuestContext& c, uint32_t x, uint32_t y);
void FillStatsSpec(GuestContext& c, uint32_t view_id, gp<StatsSpec> spec);

}  // namespace orvane::main_image
