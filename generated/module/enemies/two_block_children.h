#pragma once
// The defeat request of the two-block core as its children read it (the
// core's work area is `TwinBlockCoreWork`).

#include <cstdint>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/damage_blocks.h"
#include "generated/module/enemies/two_block_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/sub_task_records.h"

namespace orvane::module {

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
  return gp<TwinBlockCoreWork>(parent_work)->request;
}

}  // namespace orvane::module
