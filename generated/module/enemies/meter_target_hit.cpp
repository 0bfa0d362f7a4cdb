// The meter target of the fourth character's modules: an object that counts
// the hits the players' boxes land on it and, on every sixteenth, feeds the
// hitting player's meter (a little less the higher the level, at most 48).
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace meter_target_hit {

// The meter target's work area: the hit counter and the last hit's word.
struct MeterTargetWork {
  uint8_t owned_0[96];
  be<int32_t> hits;  // 0 to 15
  uint8_t owned_100[72];
  be<uint32_t> last_hit_word;
};
XRT_CHECK_OFFSET(MeterTargetWork, hits, 96);
XRT_CHECK_OFFSET(MeterTargetWork, last_hit_word, 172);

constexpr int32_t kHitsPerFeed = 16;
constexpr int32_t kMeterCap = 48;
constexpr int32_t kMeterRising = 1, kMeterFull = 3;

uint32_t MeterTargetHit(GuestContext&, gp<HitRecord> hit, uint32_t /*box*/, gp<MeterTargetWork> w) {
  w->last_hit_word = hit->last_word.get();
  w->hits = AddWrap(w->hits.get(), 1);
  if (w->hits.get() < kHitsPerFeed) return 1;
  w->hits = 0;
  // A hit from a box no player owns counts, but feeds no meter.
  if (hit->source.get() == 0) return 1;
  const PlayerBlock player(hit->source.get());
  const GameBlock game(player.game_block().get());
  // The feed shrinks by one every two levels (rounded toward minus infinity).
  const int32_t step = SubWrap(4, static_cast<int32_t>(game->stage.get())) >> 1;
  be<int32_t>& meter = player.gauge();
  player.gauge_full() = kMeterRising;
  meter = meter.get() != 0 ? AddWrap(AddWrap(meter.get(), step), 3) : AddWrap(step, 4);
  if (meter.get() >= kMeterCap) {
    meter = kMeterCap;
    player.gauge_full() = kMeterFull;
  }
  return 1;
}

}  // namespace meter_target_hit
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::MeterTargetHit, &BuildDescriptor::fourth_character_objects, kNotBuilt,
                        &meter_target_hit::MeterTargetHit);

}  // namespace orvane::module
