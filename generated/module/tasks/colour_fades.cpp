// The large composites' colour-effect fades and the first composite's two
// attachment pairs. A fade lifts the effect's level to full at once and
// lowers it by 8 a frame; at 0 it switches its colour-effect task off and
// ends. The fades keep no task memory.
#include <cstddef>
#include <cstdint>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_attachments.h"
#include "generated/module/tasks/large_composite.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace colour_fades {

constexpr int32_t kFadeFull = 255, kFadeStep = 8;
constexpr uint32_t kFadeColourB = 0xFFFFFF;
constexpr uint32_t kColourEffectPriority = 30;

// The parameter block of the second composite's colour-effect task.
struct ColourEffectParameters {
  be<uint32_t> colour;  // the address of its colour word
  be<uint32_t> level;   // and of its level word
  uint8_t unused_8[72];
};
XRT_CHECK_SIZE(ColourEffectParameters, 80);

be<int32_t>& FadeLevel(uint32_t object, uint32_t offset) { return *LargeComposite::Of(object).At(offset); }

uint32_t StartEffectFadeA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  FadeLevel(object, LargeComposite::kFadeLevelA) = kFadeFull;
  c.Call(sym::SetPriorityEffectOn, manager);
  return TaskRun(c, object, manager, handle).SwitchTo(sym::EffectFadeTaskA);
}

// The four-part unit's battle phase starts this fade (as QuadPartBattleTask)
// when its fight opens and keeps the handle: the second composite is that
// unit, whose lit body draw is the colour-effect task B and whose colour and
// level are its words +3820 and +3816; the phase's other sub-tasks, the
// level ramps, stand beside it in the same group of starters, and no other
// routine of that group starts without parameters from the unit.
uint32_t StartEffectFadeB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const LargeComposite work = LargeComposite::Of(object);
  *work.At<be<uint32_t>>(LargeComposite::kFadeColourB) = kFadeColourB;
  *work.At(LargeComposite::kFadeLevelB) = kFadeFull;
  uint32_t effect;
  {
    StackFrame frame(c.ctx, c.base, sizeof(ColourEffectParameters));
    const gp<ColourEffectParameters> block = frame.Alloc<ColourEffectParameters>();
    block->colour = work.address() + LargeComposite::kFadeColourB;
    block->level = work.address() + LargeComposite::kFadeLevelB;
    effect = c.Call<uint32_t>(sym::CreatePriorityTask, manager, kColourEffectPriority,
                              c.Address(sym::ColourEffectTaskB), block.address());
  }
  Word(c, sym::PriorityEffectHandleB) = effect;
  return TaskRun(c, object, manager, handle).SwitchTo(sym::EffectFadeTaskB);
}

uint32_t RunEffectFade(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t level_offset,
                       CodeSymbol switch_off) {
  be<int32_t>& level = FadeLevel(object, level_offset);
  level = SubWrap(level, kFadeStep);
  if (level.get() > 0) return 1;
  level = 0;
  c.Call(switch_off, manager);
  return TaskRun(c, object, manager, handle).End();
}

uint32_t EffectFadeTaskA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunEffectFade(c, object, manager, handle, LargeComposite::kFadeLevelA, sym::SetPriorityEffectOff);
}
uint32_t EffectFadeTaskB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunEffectFade(c, object, manager, handle, LargeComposite::kFadeLevelB, sym::SetPriorityEffectOffB);
}

// ---- attachment pairs -------------------------------------------------------------

constexpr uint32_t kPairKind = 2;
constexpr uint32_t kPairAnchor = 8, kPairWord = 32;  // work words the entries follow and read

// The pair's two serial words.
be<uint32_t>* PairSerials(uint32_t object, uint32_t offset) {
  return LargeComposite::Of(object).At<be<uint32_t>>(offset).get();
}

void AddPair(GuestContext& c, uint32_t object, uint32_t serials, int32_t dx, int32_t dy) {
  const LargeComposite work = LargeComposite::Of(object);
  AttachEntryPair(c, object, kPairKind, work.address() + kPairAnchor, dx, dy, work.address() + kPairWord,
                  PairSerials(object, serials));
}

// The pairs sit 48 pixels either side and 32 above (A) or 64 either side and
// 32 below (B). The batch-1 enemies' summary of these routines gives the
// offsets as (-3.0, -2.0) and (-4.0, +2.0), a sixteenth of these; the pairs'
// own table holds, and its pixel offsets are the ones used here.
void AddAttachmentPairA(GuestContext& c, uint32_t object) {
  AddPair(c, object, LargeComposite::kPairSerialsA, 48 * kUnit, -32 * kUnit);
}
void AddAttachmentPairB(GuestContext& c, uint32_t object) {
  AddPair(c, object, LargeComposite::kPairSerialsB, 64 * kUnit, 32 * kUnit);
}
void RemoveAttachmentPairA(GuestContext& c, uint32_t object) {
  DetachEntryPair(c, object, PairSerials(object, LargeComposite::kPairSerialsA));
}
void RemoveAttachmentPairB(GuestContext& c, uint32_t object) {
  DetachEntryPair(c, object, PairSerials(object, LargeComposite::kPairSerialsB));
}

}  // namespace colour_fades
using namespace colour_fades;
}  // namespace

XRT_GUEST_ROUTINE(sym::StartEffectFadeA, StartEffectFadeA);
XRT_GUEST_ROUTINE(sym::EffectFadeTaskA, EffectFadeTaskA);
XRT_GUEST_ROUTINE(sym::StartEffectFadeB, StartEffectFadeB);
XRT_GUEST_ROUTINE(sym::EffectFadeTaskB, EffectFadeTaskB);
XRT_GUEST_ROUTINE(sym::AddAttachmentPairA, AddAttachmentPairA);
XRT_GUEST_ROUTINE(sym::AddAttachmentPairB, AddAttachmentPairB);
XRT_GUEST_ROUTINE(sym::RemoveAttachmentPairA, RemoveAttachmentPairA);
XRT_GUEST_ROUTINE(sym::RemoveAttachmentPairB, RemoveAttachmentPairB);

}  // namespace orvane::module
