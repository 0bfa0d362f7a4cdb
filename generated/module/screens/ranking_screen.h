#pragma once
// The ranking screen's record: its state and the group it shows, which the
// screen that opens it sets up.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct RankingScreen {
  be<uint32_t> open;
  be<uint32_t> state;
  be<uint32_t> counter;
  be<uint32_t> column;  // A
  be<uint32_t> row;     // B
};
XRT_CHECK_SIZE(RankingScreen, 20);

inline gp<RankingScreen> RankingScreenOf(const GuestContext& c) {
  return c.Data<RankingScreen>(sym::RankingScreenRecord);
}

}  // namespace orvane::module
