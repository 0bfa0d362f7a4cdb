#pragma once
// The frame clock: an engine singleton that stamps a table of 16-bit entries
// with the start time and complements one entry per frame. The random
// generator takes the table as its seed key.

#include "generated/default/engine/system_object.h"

namespace orvane::main_image {

inline constexpr uint32_t kSeedTableEntries = 1248;
// The cursor's sweeps are counted modulo this.
inline constexpr int32_t kFrameClockSweeps = 16;

struct FrameClock {
  SystemObject base;
  be_gp<be<uint16_t>> table;  // kSeedTableEntries entries; 0 when it could not be allocated
  be<int32_t> sweep;          // completed sweeps of the cursor, modulo 16
  be<int32_t> cursor;         // the entry the next update complements
};
XRT_CHECK_OFFSET(FrameClock, table, 12);
XRT_CHECK_OFFSET(FrameClock, sweep, 16);
XRT_CHECK_OFFSET(FrameClock, cursor, 20);
XRT_CHECK_SIZE(FrameClock, 24);

}  // namespace orvane::main_image
