// The player record with two slots: its set-up as a player enters play,
// after a miss and at a counter reset, and the small routines through which
// the game's objects reach its slots (the choice and flags, positions,
// second pairs, trails and stocks). Each slot keeps its own unit position,
// a trail of 34 past positions, a stock and a gauge; the record's current
// slot is the one the pad steers.
//
// Sections: set-up | slot choice and flags | trails | positions | stocks.

#include "generated/module/players/slot_records.h"

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/launch_options.h"
#include "xrt/base/logging.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace slot_records_cpp {

using slot_records::RecordAt;

constexpr int32_t kStartX = 120 * kUnit;
constexpr int32_t kStartY = 50 * kUnit;
constexpr int32_t kFreshLinkValue = 256;
constexpr uint32_t kModes = 3;
// The per-mode parameter entries: five per mode, four words each.
constexpr uint32_t kParameterEntries = 5;
struct ParameterEntry {
  be<uint32_t> words[4];
};
XRT_CHECK_SIZE(ParameterEntry, 16);

// The gauges a set-up gives: the current slot's, and the other slot's by
// mode at a restart (3,000 at a full set-up).
constexpr int32_t kCurrentGaugeStart = 1000;
constexpr int32_t kOtherGaugeMinimum[kModes] = {3000, 4000, 5000};

// The entry and restart sounds, by the slot choice (0, non-zero).
constexpr uint32_t kSoundCommand = 5;
constexpr uint32_t kEntrySounds[2] = {222, 182};
constexpr uint32_t kRestartSounds[2] = {242, 202};
constexpr uint32_t kSoundLevels[2] = {95, 105};
constexpr uint32_t kSoundTail = 254;
constexpr int32_t kLateSoundStage = 2;

constexpr int32_t kLastTrailPoint = static_cast<int32_t>(kSlotTrailPoints) - 1;

GameBlock BlockOf(const SlotPlayerRecord& r) { return GameBlock(r.game_block.get()); }
uint32_t ChoiceIndex(const SlotPlayerRecord& r) { return r.slot_choice != 0 ? 1 : 0; }

// What every set-up clears.
void ClearSetUpWords(SlotPlayerRecord& r) {
  r.word_12 = 0;
  r.stock_byte = 0;
  r.link_value = kFreshLinkValue;
  r.word_144 = 0;
  r.scoring_lock = 0;
  for (be<int32_t>& count : r.pickup_counts) count = 0;
  r.words_836[0] = 0;
  r.words_836[1] = 0;
}

void SetBothStocks(SlotPlayerRecord& r, int32_t stock) {
  for (PlayerSlotRecord& slot : r.slots) slot.stock = stock;
}

// The mode's parameter entry: mode 1 and 2 their own, any other mode
// mode 0's. An index byte past the five entries reads the last one rather
// than the next mode's entries.
const ParameterEntry& ModeParameters(GuestContext& c, uint32_t mode) {
  const uint32_t table = mode < kModes ? mode : 0;
  const uint32_t index = std::min<uint32_t>(Launch(c).extend_setting[table], kParameterEntries - 1);
  return c.Data<ParameterEntry>(sym::ExtendSettingTables)[kParameterEntries * table + index];
}

void PushSlotSound(GuestContext& c, const SlotPlayerRecord& r, uint32_t sound) {
  c.Call(sym::PushSoundCommand, static_cast<uint32_t>(AddWrap(r.player_index, kSoundCommand)), sound,
         kSoundLevels[ChoiceIndex(r)], kSoundTail);
}

// Two thirds of a total, toward zero.
int32_t TwoThirds(int32_t value) { return MulWrap(2, value) / 3; }

void FillTrail(PlayerSlotRecord& slot, int32_t x, int32_t y) {
  for (TrailPoint& point : slot.trail) {
    point.x = x;
    point.y = y;
  }
}

void CopyOut(gp<be<int32_t>> out, int32_t value) {
  if (out) *out = value;
}

// ---- slot choice and flags ----------------------------------------------------

uint32_t GetSlotFlag(GuestContext&, uint32_t record, uint32_t slot) {
  if (!slot_records::ValidSlot(record, slot, "GetSlotFlag")) return 0;
  return RecordAt(record).slot(slot).flag.get();
}

// ---- trails -------------------------------------------------------------------

void FillSlotTrail(GuestContext&, uint32_t record, uint32_t slot, int32_t x, int32_t y) {
  if (!slot_records::ValidSlot(record, slot, "FillSlotTrail")) return;
  FillTrail(RecordAt(record).slot(slot), x, y);
}

// A point further back than the trail keeps is its last one; a negative
// index reads the newest.
uint32_t GetSlotTrailPoint(GuestContext&, uint32_t record, int32_t k, gp<be<int32_t>> out_x, gp<be<int32_t>> out_y) {
  const TrailPoint& point = RecordAt(record).current().trail[std::clamp(k, 0, kLastTrailPoint)];
  *out_x = point.x.get();
  *out_y = point.y.get();
  return 1;
}

// ---- positions and second pairs -----------------------------------------------

uint32_t GetOtherSlotPosition(GuestContext&, uint32_t record, gp<be<int32_t>> out_x, gp<be<int32_t>> out_y) {
  const PlayerSlotRecord& slot = RecordAt(record).other();
  *out_x = slot.x.get();
  *out_y = slot.y.get();
  return 1;
}

uint32_t GetSlotPosition(GuestContext&, uint32_t record, uint32_t slot, gp<be<int32_t>> out_x, gp<be<int32_t>> out_y) {
  if (!slot_records::ValidSlot(record, slot, "GetSlotPosition")) return 0;
  const PlayerSlotRecord& s = RecordAt(record).slot(slot);
  *out_x = s.x.get();
  *out_y = s.y.get();
  return 1;
}

uint32_t SetSlotPosition(GuestContext&, uint32_t record, uint32_t slot, int32_t x, int32_t y) {
  if (!slot_records::ValidSlot(record, slot, "SetSlotPosition")) return 0;
  PlayerSlotRecord& s = RecordAt(record).slot(slot);
  s.x = x;
  s.y = y;
  return 1;
}

uint32_t CopySecondPair(const PlayerSlotRecord& s, gp<be<int32_t>> out_a, gp<be<int32_t>> out_b) {
  CopyOut(out_a, s.vx.get());
  CopyOut(out_b, s.vy.get());
  return 1;
}

uint32_t GetSlotSecondPair(GuestContext&, uint32_t record, uint32_t slot, gp<be<int32_t>> out_a,
                           gp<be<int32_t>> out_b) {
  if (!slot_records::ValidSlot(record, slot, "GetSlotSecondPair")) return 0;
  return CopySecondPair(RecordAt(record).slot(slot), out_a, out_b);
}

uint32_t SetSlotSecondPair(GuestContext&, uint32_t record, uint32_t slot, int32_t a, int32_t b) {
  if (!slot_records::ValidSlot(record, slot, "SetSlotSecondPair")) return 0;
  PlayerSlotRecord& s = RecordAt(record).slot(slot);
  s.vx = a;
  s.vy = b;
  return 1;
}

}  // namespace slot_records_cpp
}  // namespace

namespace slot_records {

bool ValidSlot(uint32_t record, uint32_t slot, const char* routine) {
  if (slot < kPlayerSlots) return true;
  XRT_LOG_WARN(GameLog(), "{}: player record {:08X} has no slot {}; the call is refused", routine, record, slot);
  return false;
}

// ---- set-up -------------------------------------------------------------------

void InitPlayerRecord(GuestContext& c, uint32_t record) {
  using namespace slot_records_cpp;
  SlotPlayerRecord& r = RecordAt(record);
  const LaunchOptions& launch = Launch(c);
  const GameBlock block = BlockOf(r);
  ClearSetUpWords(r);
  // The stocks take the restart value first, as the counter reset gives
  // it, and then the start value.
  SetBothStocks(r, launch.respawn_special);
  SetBothStocks(r, launch.start_special);
  r.active = 1;
  r.x = kStartX;
  r.y = kStartY;
  r.words_80[0] = 0;
  r.words_80[1] = 0;
  r.miss_count = 0;
  r.start_value = launch.start_stock;
  r.start_value_copy = launch.start_stock;
  std::fill(std::begin(r.score), std::end(r.score), uint8_t{0});
  r.words_80[2] = 0;
  r.word_180 = -1;
  const ParameterEntry& entry = ModeParameters(c, block->mode.get());
  for (uint32_t k = 0; k < 3; ++k) r.mode_params[k] = entry.words[k].get();
  r.mode_param_4 = entry.words[3].get();
  r.word_108 = 0;
  r.pickup_total = 0;
  r.words_184[0] = 0;
  r.words_184[1] = 0;
  r.lifetime_pickups = 0;
  r.gauge_gains = 0;
  r.word_172 = 0;
  r.choice_copy = r.choice_source;
  r.word_48 = 1;
  r.current().gauge = kCurrentGaugeStart;
  r.other().gauge = kOtherGaugeMinimum[0];
  if (r.start_sound.get() != 0) PushSlotSound(c, r, kEntrySounds[ChoiceIndex(r)]);
  r.word_844 = 0;
  r.level = 0;
  SetPlayerLevelValue(c, record, 0);
}

void RestartPlayerRecord(GuestContext& c, uint32_t record, int32_t x) {
  using namespace slot_records_cpp;
  SlotPlayerRecord& r = RecordAt(record);
  const GameBlock block = BlockOf(r);
  const int32_t total = r.pickup_total;
  const int32_t lifetime = r.lifetime_pickups;
  ClearSetUpWords(r);
  r.pickup_total = TwoThirds(total);
  r.lifetime_pickups = TwoThirds(lifetime);
  SetBothStocks(r, Launch(c).respawn_special);

  r.x = x;
  r.y = kStartY;
  r.words_80[0] = 0;
  r.words_80[1] = 0;
  r.choice_copy = r.choice_source;
  r.words_184[0] = 0;
  r.words_184[1] = 0;

  const uint32_t late = block->stage.get() >= kLateSoundStage ? 1 : 0;
  PushSlotSound(c, r, kRestartSounds[ChoiceIndex(r)] + late);

  be<int32_t>& current = r.current().gauge;
  current = std::max(current.get(), kCurrentGaugeStart);
  const uint32_t mode = block->mode.get();
  if (mode < kModes) {
    be<int32_t>& other = r.other().gauge;
    other = std::max(other.get(), kOtherGaugeMinimum[mode]);
  }
  r.cross_burst = 0;
  r.ring_burst[0] = 0;
  r.ring_burst[1] = 0;

  // The pad's slot starts where the player does; the other slot keeps its
  // place, and both trails start over from the player.
  r.current().x = r.x.get();
  r.current().y = r.y.get();
  for (PlayerSlotRecord& slot : r.slots) FillTrail(slot, r.x, r.y);
  LowerPlayerLevel(c, record);
}

void ResetPlayerCounters(GuestContext& c, uint32_t record) {
  using namespace slot_records_cpp;
  SlotPlayerRecord& r = RecordAt(record);
  ClearSetUpWords(r);
  SetBothStocks(r, Launch(c).respawn_special);
}

// ---- stocks -------------------------------------------------------------------

uint32_t AddSlotStock(GuestContext&, uint32_t record, uint32_t slot) {
  using namespace slot_records_cpp;
  SlotPlayerRecord& r = RecordAt(record);
  if (BlockOf(r).unlimited_stock().get() != 0) return 1;
  if (!ValidSlot(record, slot, "AddSlotStock")) return 0;
  be<int32_t>& stock = r.slot(slot).stock;
  stock = std::min(AddWrap(stock, 1), kSlotStockMaximum);
  return 1;
}

// ---- the current slot's position and second pair --------------------------------

uint32_t GetCurrentSlotPosition(GuestContext&, uint32_t record, gp<be<int32_t>> out_x, gp<be<int32_t>> out_y) {
  const PlayerSlotRecord& slot = RecordAt(record).current();
  *out_x = slot.x.get();
  *out_y = slot.y.get();
  return 1;
}

uint32_t SetCurrentSlotPosition(GuestContext&, uint32_t record, int32_t x, int32_t y) {
  PlayerSlotRecord& slot = RecordAt(record).current();
  slot.x = x;
  slot.y = y;
  return 1;
}

uint32_t GetCurrentSlotSecondPair(GuestContext&, uint32_t record, gp<be<int32_t>> out_a, gp<be<int32_t>> out_b) {
  return slot_records_cpp::CopySecondPair(RecordAt(record).current(), out_a, out_b);
}

// The slot choice, which also sets the two slots' flags.
uint32_t SetSlotChoice(GuestContext&, uint32_t record, uint32_t value) {
  SlotPlayerRecord& r = RecordAt(record);
  r.slot_choice = static_cast<uint8_t>(value);
  const auto own = static_cast<uint32_t>(static_cast<int32_t>(r.player_index));
  if (!ValidSlot(record, own, "SetSlotChoice")) return 0;
  r.slot(own).flag = value;
  r.slot(own ^ 1).flag = (value & 1) == 0 ? 1 : 0;
  return 1;
}

}  // namespace slot_records

ORVANE_ROUTINE_VERSIONS(sym::GetSlotFlag, &BuildDescriptor::player_records, kNotBuilt, &slot_records_cpp::GetSlotFlag);
ORVANE_ROUTINE_VERSIONS(sym::FillSlotTrail, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_records_cpp::FillSlotTrail);
ORVANE_ROUTINE_VERSIONS(sym::GetSlotTrailPoint, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_records_cpp::GetSlotTrailPoint);
ORVANE_ROUTINE_VERSIONS(sym::GetOtherSlotPosition, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_records_cpp::GetOtherSlotPosition);
ORVANE_ROUTINE_VERSIONS(sym::GetSlotPosition, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_records_cpp::GetSlotPosition);
ORVANE_ROUTINE_VERSIONS(sym::SetSlotPosition, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_records_cpp::SetSlotPosition);
ORVANE_ROUTINE_VERSIONS(sym::GetSlotSecondPair, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_records_cpp::GetSlotSecondPair);
ORVANE_ROUTINE_VERSIONS(sym::SetSlotSecondPair, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_records_cpp::SetSlotSecondPair);

}  // namespace orvane::module
