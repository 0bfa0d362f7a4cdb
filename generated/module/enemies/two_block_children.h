#pragma once
// What the two-block core's children and sub-tasks read of the core's work
// area: its own record, its element records and the defeat request that its
// children break up on.

#include <cstdint>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/damage_blocks.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/sub_task_records.h"

namespace orvane::module {

struct TwoBlockCoreWords {
  be<uint32_t> object;  // the core's own ObjectRecord
  uint8_t core_owned_4[28];
  be<int32_t> layer_index;
  uint8_t core_owned_36[7448];
  ElementRecord elements[18];
  uint8_t core_owned_8996[72];
  DefeatRequest request;
};
XRT_CHECK_OFFSET(TwoBlockCoreWords, layer_index, 32);
XRT_CHECK_OFFSET(TwoBlockCoreWords, elements, 7484);
XRT_CHECK_OFFSET(TwoBlockCoreWords, request, 9068);

// The core's request as a child reads it: the core's own while the core at
// `parent` is still the object whose work area the child keeps. A child
// whose core has gone (or that had none) breaks up as at a time-out, with
// no hitter to follow.
inline DefeatRequest ParentDefeatRequest(uint32_t parent, uint32_t parent_work) {
  if (LiveParentWork(parent, parent_work) == 0) {
    DefeatRequest gone{};
    gone.kind = kPhaseTimedOut;
    return gone;
  }
  return gp<TwoBlockCoreWords>(parent_work)->request;
}

}  // namespace orvane::module
