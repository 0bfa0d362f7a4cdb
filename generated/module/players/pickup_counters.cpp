// The small player routines of the record with two slots: the pick-up
// counters (six kinds, the first four counted), the player level and its
// value from the mode's level table, the miss, the one-shot event 37 and
// the distance between two points.

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_records.h"
#include "generated/module/players/player_score.h"
#include "generated/module/players/slot_records.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace pickup_counters {

using slot_records::RecordAt;

constexpr uint32_t kModes = 3;
constexpr uint32_t kLastKind = 5;
constexpr uint32_t kCountedKinds = 4;
// What a pick-up adds to its kind's count, to the total and to the lifetime
// total: plain, with bonus A, with bonus B (B wins over A).
struct PickupStep {
  int32_t count, total, lifetime;
};
constexpr PickupStep kPickupSteps[kCountedKinds][3] = {
    {{1, 2, 1}, {2, 4, 1}, {4, 8, 1}},
    {{1, 4, 2}, {2, 8, 2}, {4, 16, 2}},
    {{1, 10, 5}, {2, 20, 10}, {4, 40, 20}},
    {{1, 20, 10}, {2, 40, 20}, {4, 80, 40}},
};
constexpr int32_t kTotalCap = 99999;
constexpr int32_t kLifetimeCap = 999999;
constexpr int32_t kModeOneTotalCap = 9999;
// The lifetime total whose crossing raises the one-shot event.
constexpr int32_t kLifetimeMark = 100000;
constexpr uint32_t kLifetimeEvent = 38;
constexpr uint32_t kEvent37 = 37;

// The highest level of each mode; the level tables hold one value per level.
constexpr int32_t kTopLevel[kModes] = {4, 7, 10};
constexpr DataSymbol kLevelTables[kModes] = {sym::PlayerLevelTable0, sym::PlayerLevelTable1, sym::PlayerLevelTable2};

constexpr uint32_t kMissFireHold = 224;

GameBlock BlockOf(const SlotPlayerRecord& r) { return GameBlock(r.game_block.get()); }

uint32_t CountPickup(GuestContext& c, uint32_t record, uint32_t kind, uint32_t bonus_a, uint32_t bonus_b) {
  SlotPlayerRecord& r = RecordAt(record);
  const int32_t old_lifetime = r.lifetime_pickups;
  if (kind > kLastKind) return 0;
  slot_records::GainSlotGauge(c, record, kind);
  if (kind < kCountedKinds) {
    const PickupStep& step = kPickupSteps[kind][bonus_b != 0 ? 2 : bonus_a != 0 ? 1 : 0];
    r.pickup_counts[kind] = AddWrap(r.pickup_counts[kind], step.count);
    r.pickup_total = AddWrap(r.pickup_total, step.total);
    r.lifetime_pickups = AddWrap(r.lifetime_pickups, step.lifetime);
  }
  r.pickup_total = std::min(r.pickup_total.get(), kTotalCap);
  r.lifetime_pickups = std::min(r.lifetime_pickups.get(), kLifetimeCap);
  if (old_lifetime < kLifetimeMark && r.lifetime_pickups.get() >= kLifetimeMark) {
    RaisePlayerEvent(c, kLifetimeEvent);
  }
  return 1;
}

void AddPickupTotal(GuestContext&, uint32_t record, int32_t amount) {
  SlotPlayerRecord& r = RecordAt(record);
  be<int32_t>& total = r.pickup_total;
  total = AddWrap(total, amount);
  switch (BlockOf(r)->mode.get()) {
    case 0:
    case 2:
      total = std::min(total.get(), kTotalCap);
      break;
    case 1:
      total = std::min(total.get(), kModeOneTotalCap);
      break;
    default:
      break;
  }
}

void RaisePlayerLevel(GuestContext& c, uint32_t record) {
  SlotPlayerRecord& r = RecordAt(record);
  r.level = AddWrap(r.level, 1);
  const uint32_t mode = BlockOf(r)->mode.get();
  if (mode >= kModes) return;
  r.level = std::min(r.level.get(), kTopLevel[mode]);
  slot_records::SetPlayerLevelValue(c, record, r.level);
}

void RaiseOneShotEvent37(GuestContext& c) { RaisePlayerEvent(c, kEvent37); }

int32_t Magnitude(int32_t v) { return v < 0 ? SubWrap(0, v) : v; }

uint32_t IntegerDistance(GuestContext& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int32_t dx = Magnitude(SubWrap(x2, x1));
  const int32_t dy = Magnitude(SubWrap(y2, y1));
  // A sum past the sign bit reads as negative: its root is 0.
  const int32_t sum = AddWrap(MulWrap(dx, dx), MulWrap(dy, dy));
  return c.Call<uint32_t>(sym::IntegerSquareRoot, sum);
}

}  // namespace pickup_counters
}  // namespace

namespace slot_records {

// A level past the mode's table reads the table's last value, and one below
// 0 its first.
void SetPlayerLevelValue(GuestContext& c, uint32_t record, int32_t level) {
  using namespace pickup_counters;
  SlotPlayerRecord& r = RecordAt(record);
  const uint32_t mode = BlockOf(r)->mode.get();
  if (mode >= kModes) return;
  r.level_value = c.Data<be<int32_t>>(kLevelTables[mode])[std::clamp(level, 0, kTopLevel[mode])].get();
}

void LowerPlayerLevel(GuestContext& c, uint32_t record) {
  SlotPlayerRecord& r = RecordAt(record);
  r.level = std::max(SubWrap(r.level, 1), 0);
  SetPlayerLevelValue(c, record, r.level);
}

uint32_t CountPickup(GuestContext& c, uint32_t record, uint32_t kind, uint32_t bonus_a, uint32_t bonus_b) {
  return pickup_counters::CountPickup(c, record, kind, bonus_a, bonus_b);
}

uint32_t StartPlayerMiss(GuestContext& c, uint32_t record) {
  using namespace pickup_counters;
  SlotPlayerRecord& r = RecordAt(record);
  r.miss_count = r.miss_count.get() + 1;
  r.scoring_lock = 1;
  r.miss_mark = 1;
  r.link_word = 0;
  Word(c, sym::NoFireTimer) = kMissFireHold;
  player_records::ShortenLevelFrames(BlockOf(r));
  return 1;
}

}  // namespace slot_records

ORVANE_ROUTINE_VERSIONS(sym::AddPickupTotal, &BuildDescriptor::player_records, kNotBuilt,
                        &pickup_counters::AddPickupTotal);
ORVANE_ROUTINE_VERSIONS(sym::LowerPlayerLevel, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_records::LowerPlayerLevel);
ORVANE_ROUTINE_VERSIONS(sym::RaisePlayerLevel, &BuildDescriptor::player_records, kNotBuilt,
                        &pickup_counters::RaisePlayerLevel);
ORVANE_ROUTINE_VERSIONS(sym::SetPlayerLevelValue, &BuildDescriptor::player_records, kNotBuilt,
                        &slot_records::SetPlayerLevelValue);
ORVANE_ROUTINE_VERSIONS(sym::RaiseOneShotEvent37, &BuildDescriptor::player_records, kNotBuilt,
                        &pickup_counters::RaiseOneShotEvent37);
ORVANE_ROUTINE_VERSIONS(sym::IntegerDistance, &BuildDescriptor::player_records, kNotBuilt,
                        &pickup_counters::IntegerDistance);

}  // namespace orvane::module
