// The slot units' work records: the type-0 (table C), type-3 (table B) and
// type-1 (table A) blocks, one record per unit number, reached by the
// unit's number itself rather than through a player record. Their four
// option slots hold a position pair each; the readers hand it out, the
// starts and stops switch the records' run words, the resets send every
// busy slot to its fade, and the curve of a table B path is evaluated
// straight from the path entry.

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/bezier_point.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/work_table_accessors.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

namespace work_table_accessors {

// The reset argument block: the unit number at +12.
struct ResetArguments {
  be<uint32_t> record;
  uint8_t caller_owned_4[8];
  be<uint32_t> unit;
};
XRT_CHECK_OFFSET(ResetArguments, unit, 12);
XRT_CHECK_SIZE(ResetArguments, 16);

// The unit record's byte +1 is its unit number.
struct UnitNumberHead {
  uint8_t record_owned_0;
  uint8_t unit;
};

void StorePair(const OptionEntry& slot, uint32_t out1, uint32_t out2) {
  *gp<be<int32_t>>(out1) = slot.x.get();
  *gp<be<int32_t>>(out2) = slot.y.get();
}

// Every busy slot goes to its fade with its lock target dropped; free
// slots stay as they are.
void FadeBusySlots(OptionEntry (&options)[kOptionsPerSide]) {
  for (OptionEntry& slot : options) {
    if (slot.state == kOptionFree) continue;
    slot.state = kOptionFading;
    slot.lock_target = 0;
  }
}

}  // namespace work_table_accessors

using namespace work_table_accessors;

// A record has four work slots, 0 to 3; what a slot number beyond them reads
// isn't given, so the number is taken modulo 4 and stays inside the record's
// slots.
void ReadWorkSlotPairA(GuestContext& c, uint32_t unit, uint32_t k, uint32_t out1, uint32_t out2) {
  StorePair(Type1BlockOf(c, unit)->options[k & 3], out1, out2);
}
void ReadWorkSlotPairB(GuestContext& c, uint32_t unit, uint32_t k, uint32_t out1, uint32_t out2) {
  StorePair(Type3BlockOf(c, unit)->options[k & 3], out1, out2);
}

uint32_t ReadWorkTableBWord(GuestContext& c, uint32_t unit) { return Type3BlockOf(c, unit)->lock[0].get(); }
// Word k of the list from +620 (the two lock words, then what follows).
uint32_t ReadWorkTableBListWord(GuestContext& c, uint32_t unit, uint32_t k) {
  const uint32_t list = Type3BlockOf(c, unit).address() + offsetof(Type3OptionBlock, lock);
  return gp<be<uint32_t>>(list + 4 * k)->get();
}

// A running record drops its lock words as it stops; the stop sound goes
// out whatever the run word held.
void StopWorkTableB(GuestContext& c, uint32_t unit) {
  const gp<Type3OptionBlock> b = Type3BlockOf(c, unit);
  if (b->hold.get() == 1) {
    b->lock[0] = 0;
    b->lock[1] = 0;
  }
  b->hold = 0;
  c.Call(sym::PushSoundCommandE, unit);
}

void StartWorkTableC(GuestContext& c, uint32_t unit) {
  const gp<Type0OptionBlock> b = Type0BlockOf(c, unit);
  b->hold = 1;
  b->rotation = 0;
}
void ClearWorkTableC(GuestContext& c, uint32_t unit) { Type0BlockOf(c, unit)->hold = 0; }

uint32_t ResetWorkTableA(GuestContext& c, gp<ResetArguments> arguments) {
  const gp<Type1OptionBlock> b = Type1BlockOf(c, arguments->unit.get());
  b->hold = 0;
  FadeBusySlots(b->options);
  return 1;
}
uint32_t ResetWorkTableB(GuestContext& c, gp<ResetArguments> arguments) {
  const gp<Type3OptionBlock> b = Type3BlockOf(c, arguments->unit.get());
  b->hold = 0;
  b->lock[0] = 0;
  b->lock[1] = 0;
  FadeBusySlots(b->options);
  return 1;
}
uint32_t ResetWorkTableC(GuestContext& c, gp<ResetArguments> arguments) {
  const gp<Type0OptionBlock> b = Type0BlockOf(c, arguments->unit.get());
  b->hold = 0;
  FadeBusySlots(b->options);
  return 1;
}

void ResetPlayerWorkTables(GuestContext& c, uint32_t unit_record) {
  StackFrame frame(c.ctx, c.base, sizeof(ResetArguments));
  const gp<ResetArguments> arguments = frame.Alloc<ResetArguments>(1);  // zeroed
  arguments->unit = gp<UnitNumberHead>(unit_record)->unit;
  ResetWorkTableC(c, arguments);
  ResetWorkTableA(c, arguments);
  ResetWorkTableB(c, arguments);
}

void ResetUnitWorkTables(GuestContext& c, uint32_t record, uint32_t unit) {
  StackFrame frame(c.ctx, c.base, sizeof(ResetArguments));
  const gp<ResetArguments> arguments = frame.Alloc<ResetArguments>(1);
  arguments->record = record;
  arguments->unit = unit;
  for (CodeSymbol reset : {sym::ResetWorkTableC, sym::ResetWorkTableA, sym::ResetWorkTableB}) {
    c.Call(reset, arguments.address());
  }
}

uint32_t EvaluateCurve(GuestContext&, uint32_t t, uint32_t out, gp<OptionPath> curve) {
  constexpr uint32_t kWeightShift = 21;  // the weights sum to 128^3
  const BezierWeights w = BezierWeightsAt(t);
  uint32_t x = 0, y = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    x += static_cast<uint32_t>(curve->points[i].x.get()) * w.w[i];
    y += static_cast<uint32_t>(curve->points[i].y.get()) * w.w[i];
  }
  *gp<be<uint32_t>>(out) = x >> kWeightShift;
  *gp<be<uint32_t>>(out + 4) = y >> kWeightShift;
  return 1;
}

#define SLOT_UNIT_ROUTINE(name) \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::slot_unit_shots, kNotBuilt, kNotBuilt, &name)
SLOT_UNIT_ROUTINE(ResetWorkTableA);
SLOT_UNIT_ROUTINE(ResetWorkTableB);
SLOT_UNIT_ROUTINE(ResetWorkTableC);
SLOT_UNIT_ROUTINE(EvaluateCurve);
#undef SLOT_UNIT_ROUTINE

}  // namespace orvane::module
