// The name entry screen's effect rings: each player's letter effects (a
// chosen letter flying to its place in the name, and the burst it ends in),
// small effects and the sparks of a deleted letter. The spawners fill a slot;
// the panel step moves and draws them.
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/name_entry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace name_entry_effects {

constexpr int32_t kGridLeft = 56 * kNameEntryPixel, kGridBottom = 200 * kNameEntryPixel;
constexpr uint32_t kSmallEffectLife = 63;
constexpr uint32_t kBurstLevel = 64, kBurstSpeed = 80;
constexpr uint32_t kSparkLevel = 128;
constexpr uint32_t kSparkAngle = 384, kSparkAngleSpread = 255;
constexpr uint32_t kSparkSpeed = 8, kSparkSpeedSpread = 5;

// The ring search: from the slot after the last one taken, at most one turn
// of the ring, the index stored at every step; the first free slot, or null
// when every slot is busy (the index is then back where it was).
template <typename Slot, size_t N>
Slot* TakeSlot(Slot (&slots)[N], be<uint32_t>& index) {
  for (size_t n = 0; n < N; ++n) {
    index = (index.get() + 1) % N;
    Slot& slot = slots[index.get()];
    if (slot.state.get() == 0) return &slot;
  }
  return nullptr;
}

uint32_t RandomHalf(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

}  // namespace name_entry_effects
}  // namespace

void SpawnLetterEffectA(GuestContext& c, gp<NameEntryHeader> block, uint32_t i, uint32_t cell, int32_t dx, int32_t dy,
                        uint32_t position) {
  NameEntryPlayerFields& p = *NameEntryBlock(block).player(i);
  NameEntryLetterEffect* e = name_entry_effects::TakeSlot(p.letter_effects, p.letter_index);
  if (e == nullptr) return;
  const NameEntryPanelRow& row = PanelRow(c, i);
  e->cell = cell;
  e->state = kLetterFlying;
  e->x = AddWrap(AddWrap(dx, row.x), name_entry_effects::kGridLeft);
  e->y = AddWrap(SubWrap(row.y, dy), name_entry_effects::kGridBottom);
  e->name_position = static_cast<uint16_t>(position);
  e->level = 0;
  e->radius = 0;
  e->speed = 0;
  for (TrailPoint& point : e->trail) {
    point.x = e->x.get();
    point.y = e->y.get();
  }
}

void SpawnLetterEffectB(GuestContext&, gp<NameEntryHeader> block, uint32_t i, uint32_t value, int32_t x, int32_t y) {
  NameEntryPlayerFields& p = *NameEntryBlock(block).player(i);
  NameEntryLetterEffect* e = name_entry_effects::TakeSlot(p.letter_effects, p.letter_index);
  if (e == nullptr) return;
  e->state = kLetterBurst;
  e->cell = value;
  e->x = x;
  e->y = y;
  e->name_position = 0;
  e->level = name_entry_effects::kBurstLevel;
  e->radius = 0;
  e->speed = name_entry_effects::kBurstSpeed;
}

void SpawnSmallEffect(GuestContext&, gp<NameEntryHeader> block, uint32_t i, uint32_t value, int32_t x, int32_t y) {
  NameEntryPlayerFields& p = *NameEntryBlock(block).player(i);
  NameEntrySmallEffect* e = name_entry_effects::TakeSlot(p.small_effects, p.small_index);
  if (e == nullptr) return;
  e->state = 1;
  e->x = x;
  e->y = y;
  e->life = name_entry_effects::kSmallEffectLife;
  e->value = value;
}

void SpawnSpark(GuestContext& c, gp<NameEntryHeader> block, uint32_t i, uint32_t cell, uint32_t position) {
  NameEntryPlayerFields& p = *NameEntryBlock(block).player(i);
  NameEntrySpark* e = name_entry_effects::TakeSlot(p.sparks, p.spark_index);
  if (e == nullptr) return;
  const NameOrigin& origin = NameOriginOf(c, i);
  e->cell = cell;
  e->state = 1;
  e->x = AddWrap(origin.x, MulWrap(static_cast<int32_t>(position), kCellWidth));
  e->y = origin.y.get();
  e->level = name_entry_effects::kSparkLevel;

  const uint32_t angle = name_entry_effects::kSparkAngle + name_entry_effects::RandomHalf(c) % name_entry_effects::kSparkAngleSpread;
  const uint32_t speed = name_entry_effects::kSparkSpeed + name_entry_effects::RandomHalf(c) % name_entry_effects::kSparkSpeedSpread;
  e->angle = angle;
  e->speed = speed;
  e->vy = MulWrap(static_cast<int32_t>(speed), Sine(c, angle + 128));
  e->vx = MulWrap(static_cast<int32_t>(speed), Sine(c, angle));
}

XRT_GUEST_ROUTINE(sym::SpawnLetterEffectA, SpawnLetterEffectA);
XRT_GUEST_ROUTINE(sym::SpawnLetterEffectB, SpawnLetterEffectB);
XRT_GUEST_ROUTINE(sym::SpawnSmallEffect, SpawnSmallEffect);
XRT_GUEST_ROUTINE(sym::SpawnSpark, SpawnSpark);

}  // namespace orvane::module
