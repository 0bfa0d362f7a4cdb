// The composite enemies' part debris and G4's debris burst.
#include "generated/module/composites/g4.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g4_debris {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

constexpr uint32_t kSparkKind = 11;
constexpr uint32_t kSparkValue = 4;
constexpr int32_t kSparkSpeed = 32;
constexpr int32_t kDebrisAlpha = 112;

// Each call moves the shared seed on, so adding, dropping or reordering a call changes the random
// values drawn after it.
uint32_t SeedHalf(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// `r` must not be null. One sine lookup serves both axes, with y read 128 angle units ahead of x.
void Throw(const GuestContext& c, gp<DebrisRecord> r, int32_t speed, uint32_t angle) {
  r->speed = speed;
  r->angle = angle;
  r->velocity_x = MulWrap(Sine(c, angle), speed);
  r->velocity_y = MulWrap(Sine(c, angle + 128), speed);
}

// A refused entity (0) is handed on too: the target routine ignores it.
void Target(GuestContext& c, gp<DebrisRecord> r, const PartDebrisTarget& target) {
  if (!target.linked) return;
  LinkKill(c, r.address(), target.words[0], target.words[1], target.words[2], target.words[3],
         target.words[4]);
}

}  // namespace g4_debris
}  // namespace

void ThrowPartDebris(GuestContext& c, gp<DebrisEntry> rows, int32_t count, gp<BurstPosition> at, int32_t layer,
                     int32_t owner, const PartDebrisTarget& target) {
  using namespace g4_debris;
  // Leaves before the creation words are touched, so an empty burst changes neither them nor the
  // seed.
  if (count <= 0) return;
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(layer);
  // Lives across rows: a refusal in row 0 also stops the small particles of later rows, while
  // their pieces and sparks are still tried.
  bool small_refused = false;
  for (int32_t i = 0; i < count; ++i) {
    const DebrisEntry& e = rows[i];
    const int32_t x = at->x.get(), y = at->y.get();
    const int32_t px = AddWrap(x, e.offset_x.get()), py = AddWrap(y, e.offset_y.get());

    spawn.x = px;
    spawn.y = py;
    const gp<DebrisRecord> piece(c.Call<uint32_t>(sym::SpawnPoolEntity, e.kind.get(), layer));
    if (piece) piece->value = e.value.get() & 0xFFFF;
    // Eight units per direction step plus a jitter of 0 to 16: direction 3 gives (3 + 1) * 8 = 32,
    // so 32 to 48. The draw is made even for a refused piece, as are the spark's two, so a row
    // takes three draws however full the pool is.
    const uint32_t angle = static_cast<uint32_t>(
        AddWrap(MulWrap(AddWrap(e.direction.get(), 1), 8), static_cast<int32_t>(SeedHalf(c) % 17)));
    if (piece) {
      Throw(c, piece, e.speed.get(), angle);
      piece->link = static_cast<uint32_t>(owner);
      piece->alpha = kDebrisAlpha;
      piece->look = e.look.get();
    }
    Target(c, piece, target);

    // The spark starts at the burst's own position, so x and y drop the row's offset first.
    spawn.kind = kSparkKind;
    spawn.y = y;
    spawn.x = x;
    const gp<DebrisRecord> spark(c.Call<uint32_t>(sym::SpawnPoolEntity, kSparkKind, layer));
    if (spark) {
      spark->link = static_cast<uint32_t>(owner);
      spark->value = kSparkValue;
    }
    const uint32_t spark_angle = SeedHalf(c) & kAngleMask;
    if (spark) Throw(c, spark, kSparkSpeed, spark_angle);
    // Picks one of two looks: a row look of 10 gives 12 or 14.
    const uint32_t bit = SeedHalf(c) & 1;
    if (spark) {
      spark->alpha = kDebrisAlpha;
      spark->look = AddWrap(e.look.get(), static_cast<int32_t>(2 + 2 * bit));
    }
    Target(c, spark, target);

    // The row's count is game data: once the small pool refuses it refuses
    // the rest of the call, and the spawn words already hold what the
    // remaining entries would set.
    for (int32_t k = 0; k < e.particle_count.get() && !small_refused; ++k) {
      spawn.x = px;
      spawn.y = py;
      spawn.kind = e.particle_kind.get();
      small_refused = c.Call<uint32_t>(sym::SpawnSmallPoolEntity, e.particle_kind.get(), layer) == 0;
    }
    // Sets the words for a row whose loop a refusal skipped. A row without particles keeps the
    // spark's words.
    if (e.particle_count.get() > 0) {
      spawn.x = px;
      spawn.y = py;
      spawn.kind = e.particle_kind.get();
    }
  }
}

void BurstDebrisG4(GuestContext& c, gp<CompositeEnemyG4WorkArea> work, gp<CompositeEnemyG4Link> link,
                   gp<DebrisEntry> rows, int32_t count, gp<BurstPosition> at, int32_t layer, int32_t owner) {
  const uint32_t object = work->head().owner.get();
  // Read once before the first spawn, so all rows of the burst share the same five target words.
  const PartDebrisTarget target{true,
                                {gp<ObjectRecord>(object)->class_word.get(), link->words[0].get(), link->words[1].get(),
                                 link->words[2].get(), link->words[3].get()}};
  ThrowPartDebris(c, rows, count, at, layer, owner, target);
}

XRT_GUEST_ROUTINE(sym::BurstDebrisG4, BurstDebrisG4);

}  // namespace orvane::module
