// The set-up of the targeting unit in the first character's normal module:
// the unit picks one of the two players as its target and, by its spawn
// parameter, the movement pattern it follows toward that player.

#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace targeting_unit {

struct TargetingUnitWork {
  uint8_t unit_owned_0[8];
  be<int32_t> mode;          // 1 or 2
  be<uint32_t> pattern;      // the unit pattern record it follows
  be<int32_t> target_index;  // the target player's index, or -1
  be<uint32_t> game_block;
};
XRT_CHECK_OFFSET(TargetingUnitWork, mode, 8);
XRT_CHECK_OFFSET(TargetingUnitWork, target_index, 16);
XRT_CHECK_SIZE(TargetingUnitWork, 24);

// The target pick's two answers.
struct TargetPick {
  be<int32_t> kind;
  be<int32_t> index;
};

void SetPattern(GuestContext& c, gp<TargetingUnitWork> work, int32_t index, int32_t mode, DataSymbol pattern) {
  work->target_index = index;
  work->mode = mode;
  work->pattern = c.Address(pattern);
}

void InitTargetingUnit(GuestContext& c, gp<ObjectRecord> object) {
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object.address(), uint32_t{sizeof(TargetingUnitWork)},
                       c.Address(sym::InitTargetingUnit)) == 0) {
    // No room for the work area: the unit goes no further.
    c.Call(sym::EnlistObject, object.address());
    return;
  }
  const gp<TargetingUnitWork> work(WorkBlocksOf(object.address())->address.get());
  std::memset(work.get(), 0, sizeof(TargetingUnitWork));
  work->game_block = Word(c, sym::GameBlockPointer).get();

  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(TargetPick));
  const gp<TargetPick> pick = frame.Alloc<TargetPick>(1);
  pick->kind = 0;
  pick->index = -1;
  const uint32_t kind_out = pick.address() + offsetof(TargetPick, kind);
  const uint32_t index_out = pick.address() + offsetof(TargetPick, index);
  // The creation word +32 carries the spawn parameter while the unit is set up.
  const uint32_t parameter = static_cast<uint32_t>(object->x.get());
  if (parameter == 1) {
    // One step of the module's generator picks the side to look at first.
    const uint32_t side = (AdvanceRandomSeed(c) >> 16) & 1;
    c.Call(sym::PickUnitTarget, work.address(), kind_out, index_out, side);
    const int32_t kind = pick->kind.get();
    if (kind == 0) SetPattern(c, work, pick->index.get(), 1, sym::TargetingPatternA);
    if (kind == 1) SetPattern(c, work, pick->index.get(), 1, sym::TargetingPatternB);
  } else if (parameter == 0) {
    // This module always takes the closing pattern, whatever the target.
    c.Call(sym::PickUnitTarget, work.address(), kind_out, index_out, 0u);
    SetPattern(c, work, pick->index.get(), 2, sym::TargetingPatternC);
  }
  object->update = c.Address(sym::TargetingUnitUpdate);
  object->release = c.Address(sym::TargetingUnitMessage);
}

}  // namespace targeting_unit
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::InitTargetingUnit, &BuildDescriptor::slot_status, kNotBuilt,
                        &targeting_unit::InitTargetingUnit);

}  // namespace orvane::module
