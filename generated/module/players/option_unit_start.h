#pragma once
// The start of an option unit, in a request that every library's start
// routine reads.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/players/shot_units.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// Starts the option unit whose start routine is `start` for the player
// record `record` at formation `formation`, on side `side`. The start
// routines take a start request: the record and the formation, and, where
// the options reach their owner through its owner block, the side too,
// which the others leave unread. Every option unit start goes through here,
// so that no caller hands a start the other library's request.
inline void StartOptionUnit(GuestContext& c, CodeSymbol start, uint32_t record, int16_t formation, uint32_t side) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(ShotRequest));
  const gp<ShotRequest> request = frame.Alloc<ShotRequest>();
  request->player_record = record;
  request->member = formation;
  request->unit_side = side;
  c.Call<uint32_t>(start, request.address());
}

}  // namespace orvane::module
