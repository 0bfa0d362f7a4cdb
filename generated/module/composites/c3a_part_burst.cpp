// Composite unit 3A's part burst: one group of the unit's parts flies off,
// each part a piece with a spark and a run of effects.
//
// The burst draws from its own copy of the module's seed, taken once at the
// start: each advance steps the copy and stores it back, so draws that the
// spawners make in between are written over by the burst's next advance.
#include <cstdint>

#include "generated/module/composites/c3a.h"
#include "generated/module/composites/composite_debris.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace c3a_part_burst {

constexpr int32_t kPieceAlpha = 112;
constexpr uint32_t kSparkKind = 1;
constexpr int32_t kSparkSpeed = 64;
constexpr int32_t kSparkAlpha = 88;
constexpr uint32_t kSparkValue = 4;
// Within its sector a piece flies up to 16 units further round.
constexpr uint32_t kSectorSpread = 17;

class C3ABurstSeed {
 public:
  explicit C3ABurstSeed(const GuestContext& c) : c_(c), seed_(Word(c, sym::RandomSeed)) {}
  // The upper half of the next seed.
  uint32_t Draw() {
    seed_ = NextSeed(seed_);
    Word(c_, sym::RandomSeed) = seed_;
    return seed_ >> 16;
  }

 private:
  const GuestContext& c_;
  uint32_t seed_;
};

}  // namespace c3a_part_burst
}  // namespace

void Composite3APartBurst(GuestContext& c, gp<DebrisEntry> table, int32_t count, gp<BurstPosition> base, uint32_t kind,
                          uint32_t link) {
  if (count <= 0) return;
  using namespace c3a_part_burst;
  CreationWords& spawn = Creation(c);
  spawn.number = kind;
  C3ABurstSeed seed(c);
  const int32_t x = base->x, y = base->y;
  for (int32_t i = 0; i < count; ++i) {
    const DebrisEntry& d = table[static_cast<uint32_t>(i)];
    const int32_t px = AddWrap(x, d.offset_x), py = AddWrap(y, d.offset_y);
    const gp<DebrisRecord> piece = SpawnDebrisAt<DebrisRecord>(c, d.kind, static_cast<int32_t>(kind), px, py);
    const uint32_t angle = seed.Draw() % kSectorSpread + static_cast<uint32_t>(MulWrap(AddWrap(d.direction, 1), 8));
    if (piece) {
      SetDebrisMotion(piece, c, d.speed, angle);
      piece->link = link;
      piece->alpha = kPieceAlpha;
      piece->look = d.look.get();
      piece->value = d.value.get() & 0xFFFF;
    }

    spawn.kind = kSparkKind;
    const gp<DebrisRecord> spark = SpawnDebrisAt<DebrisRecord>(c, kSparkKind, static_cast<int32_t>(kind), x, y);
    if (spark) spark->link = link;
    const uint32_t spark_angle = seed.Draw() & kAngleMask;
    if (spark) SetDebrisMotion(spark, c, kSparkSpeed, spark_angle);
    const uint32_t bit = seed.Draw() & 1;
    if (spark) {
      spark->alpha = kSparkAlpha;
      spark->value = kSparkValue;
      spark->look = AddWrap(d.look, static_cast<int32_t>(2 + 2 * bit));
    }

    SpawnPoolEffects(c, sym::SpawnPooledEffect, d.particle_kind, d.particle_count, static_cast<int32_t>(kind), px, py,
                     [](uint32_t) {});
  }
}

XRT_GUEST_ROUTINE(sym::Composite3APartBurst, Composite3APartBurst);

}  // namespace orvane::module
