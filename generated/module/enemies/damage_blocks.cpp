// The steps every block-built enemy takes on its damage blocks and on the
// module gauge.
#include "generated/module/enemies/damage_blocks.h"

#include "generated/module/objects/game_block.h"
#include "xrt/base/logging.h"

namespace orvane::module {

void TintTwinBlocks(GuestContext& c, gp<TwinBlock> blocks, uint32_t count, bool hit_frame, GrouplessBlocks groupless) {
  for (uint32_t i = 0; i < count; ++i) {
    // A zero `entry` marks a block without a collision group; with kTinted it goes on to the tint
    // step like the rest.
    if (groupless == GrouplessBlocks::kSkipped && blocks[i].entry.get() == 0) continue;
    FlashOrBlink(c, blocks + static_cast<int32_t>(i), hit_frame, blocks, count);
  }
}

bool ApplyBlockSetUpRow(gp<TwinBlock> blocks, uint32_t count, const PartTableEntry& row, const char* enemy) {
  const uint32_t index = row.part;
  // The check comes before any write, so a refused row leaves the blocks as they were: of 3
  // blocks, index 2 passes and 3 is refused.
  if (index >= count) {
    XRT_LOG_WARN(GameLog(), "{} set-up names block {}; the row is skipped", enemy, index);
    return false;
  }
  TwinBlock& b = blocks[index];
  b.health = row.health.get();
  b.initial_health = row.health.get();
  // Whole-number division: 1003 hit points give a threshold of 250. A joined block, with `linked`
  // set, keeps the threshold it had.
  if (b.linked.get() == 0) b.low_health = row.health.get() / 4;
  return true;
}

// The hit points are not tested here, so call this only once they have run out; otherwise a
// healthy block could be set to 512 too.
bool MainHitPointsRunOut(GuestContext& c, TwinBlock& main) {
  if (DefeatAllowed(c)) return true;
  main.health = kBlockSpareHitPoints;
  return false;
}

void RecordDefeatRequest(gp<DefeatRequest> request, uint32_t kind, gp<HitRecord> hit) {
  DefeatRequest& r = *request;
  const uint32_t hitter = hit->source;
  const HitSource from = HitSourceOf(hitter);
  r.kind = kind;
  r.hitter_word_20 = from.value;
  r.hitter = hitter;
  r.hitter_word_164 = from.b;
  r.hitter_word_176 = from.c;
}

void SetTwinBlocksActive(gp<TwinBlock> blocks, uint32_t count, uint32_t value) {
  for (uint32_t i = 0; i < count; ++i) SetEntryActive(gp<HitEntry>(blocks[i].entry), value);
}

void ReleaseTwinBlocks(GuestContext& c, gp<TwinBlock> blocks, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) RetireHitEntry(c, gp<HitEntry>(blocks[i].entry));
}

void ResetGauge(GuestContext& c) {
  ClearGauge(c);
  // Raised after the clearing, so the flag ends at 1 whatever ClearGauge leaves in it.
  c.Data<GaugeBlock>(sym::GaugeBlock)->refill = 1;
}

void PublishGaugeSlot(GuestContext& c, uint32_t slot, int32_t maximum, int32_t hit_points) {
  GaugeBlock& gauge = *c.Data<GaugeBlock>(sym::GaugeBlock);
  // `slot` indexes both tables unchecked, so callers must keep it within 0 to 7.
  gauge.maxima[slot] = maximum;
  gauge.values[slot] = hit_points < 0 ? 0 : hit_points;
}

}  // namespace orvane::module
