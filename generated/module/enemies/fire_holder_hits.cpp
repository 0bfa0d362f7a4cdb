// The hatch enemy's hit routine and release: the hit routine files each hit
// under the box it struck, for the enemy's update to apply, and the release
// lifts the hold the enemy keeps on the others' fire while it lives.
#include <cstdint>
#include <cstring>

#include "generated/module/enemies/enemy_41a.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace fire_holder_hits {
namespace {

constexpr uint32_t kFiledBoxes = 2;

void ReleaseFireHolder(GuestContext& c, gp<ObjectRecord> object) {
  Word(c, sym::ShotHoldWordB) = 0;
  RetireHitEntry(c, Enemy41A::Of(object).hit_entry());
}

uint32_t RecordBoxHit(GuestContext&, gp<HitRecord> hit, uint32_t box, uint32_t work) {
  // Only the enemy's two boxes have a slot; a hit on a box of any other
  // link value is not filed.
  const uint32_t k = gp<HitShapeParams>(box)->copy_word;
  if (k >= kFiledBoxes) return 1;
  const gp<ObjectRecord> object(gp<UnitHead>(work)->owner);
  const Enemy41A u = Enemy41A::Of(object);
  std::memcpy(&*u.hit_copy(k), &*hit, Enemy41AHitCopySize());

  Enemy41AState& s = *u.state;
  TakeKillAttribution(object, hit, s.scorer_word, s.scorer);
  s.scorer_word_b = object->free_words[0].get();
  s.scorer_level = object->free_words[1].get();
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ReleaseFireHolder, ReleaseFireHolder);
XRT_GUEST_ROUTINE(sym::RecordBoxHit, RecordBoxHit);

}  // namespace fire_holder_hits
}  // namespace orvane::module
