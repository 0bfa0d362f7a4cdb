// The slots' gauges: each slot of a player record with two slots carries a
// gauge from 0 to 9,999. Pick-ups fill the current slot's, actions spend
// it, and while the two slots are linked gains are refused and spending
// draws on both.

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/slot_records.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace slot_gauges {

using slot_records::RecordAt;

constexpr int32_t kSpendStep = 500;
constexpr uint32_t kModes = 3;
// What one unit of a cost takes from a gauge, by mode.
constexpr int32_t kCostPerUnit[kModes] = {33, 22, 11};
constexpr int32_t kCurrentGaugeReset = 1000;
constexpr int32_t kOtherGaugeReset[kModes] = {3000, 4000, 5000};
// The pick-up kinds that fill twice as much, and the gain word at or below
// which every gain counts double.
constexpr uint32_t kRichKinds[] = {1, 5};
constexpr int32_t kDoubleGainWord = 1;

GameBlock BlockOf(const SlotPlayerRecord& r) { return GameBlock(r.game_block.get()); }
bool Linked(const SlotPlayerRecord& r) { return r.link_word.get() != 0; }

void Spend(be<int32_t>& gauge) { gauge = std::max(SubWrap(gauge, kSpendStep), 0); }

uint32_t GetSlotGauge(GuestContext&, uint32_t record, uint32_t slot) {
  if (!slot_records::ValidSlot(record, slot, "GetSlotGauge")) return 0;
  return static_cast<uint32_t>(RecordAt(record).slot(slot).gauge.get());
}

uint32_t GetOtherSlotGauge(GuestContext&, uint32_t record) {
  return static_cast<uint32_t>(RecordAt(record).other().gauge.get());
}

void SpendSlotGauge(GuestContext&, uint32_t record) {
  SlotPlayerRecord& r = RecordAt(record);
  Spend(r.current().gauge);
  r.cross_burst = 0;
  if (Linked(r)) Spend(r.other().gauge);
}

// Only slot 0's gauge decides: slot 1's may stay below 0 while slot 0's
// still holds.
uint32_t DrainBothGauges(GuestContext&, uint32_t record, int32_t amount) {
  SlotPlayerRecord& r = RecordAt(record);
  for (PlayerSlotRecord& slot : r.slots) slot.gauge = SubWrap(slot.gauge, amount);
  if (r.slots[0].gauge.get() > 0) return 1;
  for (PlayerSlotRecord& slot : r.slots) slot.gauge = 0;
  return 0;
}

uint32_t AdjustSlotGauge(GuestContext&, uint32_t record, uint32_t slot, int32_t amount) {
  SlotPlayerRecord& r = RecordAt(record);
  if (Linked(r)) return 1;
  if (!slot_records::ValidSlot(record, slot, "AdjustSlotGauge")) return 0;
  be<int32_t>& gauge = r.slot(slot).gauge;
  if (r.cost_flag.get() != 0) {
    const uint32_t mode = BlockOf(r)->mode.get();
    if (mode < kModes) gauge = SubWrap(gauge, MulWrap(amount, kCostPerUnit[mode]));
    r.cross_burst = 0;
    r.ring_burst[slot] = 0;
  } else {
    gauge = AddWrap(gauge, amount);
    if (amount > 0 && gauge.get() >= kSlotGaugeMaximum) gauge = kSlotGaugeMaximum;
  }
  if (gauge.get() > 0) return 1;
  gauge = 0;
  return 0;
}

uint32_t AreBothGaugesFull(GuestContext&, uint32_t record) {
  const SlotPlayerRecord& r = RecordAt(record);
  if (BlockOf(r).slot_gauge_gate().get() != 0) return 0;
  return r.slots[0].gauge.get() >= kSlotGaugeMaximum && r.slots[1].gauge.get() >= kSlotGaugeMaximum ? 1 : 0;
}

void ResetSlotGauges(GuestContext&, uint32_t record) {
  SlotPlayerRecord& r = RecordAt(record);
  r.current().gauge = kCurrentGaugeReset;
  const uint32_t mode = BlockOf(r)->mode.get();
  if (mode < kModes) r.other().gauge = kOtherGaugeReset[mode];
}

}  // namespace slot_gauges
}  // namespace

namespace slot_records {

void GainSlotGauge(GuestContext& c, uint32_t record, uint32_t kind) {
  using namespace slot_gauges;
  SlotPlayerRecord& r = RecordAt(record);
  r.gauge_gains = AddWrap(r.gauge_gains, 1);
  if (Linked(r)) return;
  int32_t amount = std::find(std::begin(kRichKinds), std::end(kRichKinds), kind) != std::end(kRichKinds) ? 2 : 1;
  if (static_cast<int32_t>(Word(c, sym::SlotGaugeGainWord).get()) <= kDoubleGainWord) amount *= 2;
  be<int32_t>& gauge = r.current().gauge;
  gauge = std::min(AddWrap(gauge, amount), kSlotGaugeMaximum);
}

}  // namespace slot_records

ORVANE_ROUTINE_VERSIONS(sym::GetSlotGauge, &BuildDescriptor::player_records, kNotBuilt, &slot_gauges::GetSlotGauge);
ORVANE_ROUTINE_VERSIONS(sym::GetOtherSlotGauge, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_gauges::GetOtherSlotGauge);
ORVANE_ROUTINE_VERSIONS(sym::GainSlotGauge, &BuildDescriptor::player_records, kNotBuilt, &slot_records::GainSlotGauge);
ORVANE_ROUTINE_VERSIONS(sym::SpendSlotGauge, &BuildDescriptor::player_records, kNotBuilt, &slot_gauges::SpendSlotGauge);
ORVANE_ROUTINE_VERSIONS(sym::DrainBothGauges, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_gauges::DrainBothGauges);
ORVANE_ROUTINE_VERSIONS(sym::AdjustSlotGauge, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_gauges::AdjustSlotGauge);
ORVANE_ROUTINE_VERSIONS(sym::AreBothGaugesFull, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_gauges::AreBothGaugesFull);
ORVANE_ROUTINE_VERSIONS(sym::ResetSlotGauges, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_gauges::ResetSlotGauges);

}  // namespace orvane::module
