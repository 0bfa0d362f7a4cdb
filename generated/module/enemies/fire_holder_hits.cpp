// The fire-holding enemy's hit routine and release: the hit routine files
// each hit under the box it struck, for the enemy's update to apply, and
// the release lifts the hold the enemy keeps on the others' fire while it
// lives.
#include <cstdint>
#include <cstring>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {
namespace fire_holder_hits {
namespace {

// The words of the enemy's work area these routines touch.
struct FireHolderWork {
  be<uint32_t> owner;
  uint8_t enemy_owned_4[16];
  HitRecord box_hits[2];  // the last hit on the box of link value 0 and 1
  uint8_t enemy_owned_84[96];
  be<uint32_t> hit_target;
  uint8_t enemy_owned_184[132];
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> killer_word_b;
  be<uint32_t> killer_word_a;
  uint8_t enemy_owned_332[56];
};
XRT_CHECK_OFFSET(FireHolderWork, box_hits, 20);
XRT_CHECK_OFFSET(FireHolderWork, hit_target, 180);
XRT_CHECK_OFFSET(FireHolderWork, killer_word, 316);
XRT_CHECK_OFFSET(FireHolderWork, killer_word_a, 328);
XRT_CHECK_SIZE(FireHolderWork, 388);

constexpr uint32_t kFiledBoxes = 2;

void ReleaseFireHolder(GuestContext& c, gp<ObjectRecord> object) {
  Word(c, sym::ShotHoldWordB) = 0;
  RetireHitEntry(c, gp<HitEntry>(gp<FireHolderWork>(object->work_address)->hit_target));
}

uint32_t RecordBoxHit(GuestContext&, gp<HitRecord> hit, uint32_t box, uint32_t work) {
  // Only the enemy's two boxes have a slot; a hit on a box of any other
  // link value is not filed.
  const uint32_t k = gp<HitShapeParams>(box)->copy_word;
  if (k >= kFiledBoxes) return 1;
  FireHolderWork& w = *gp<FireHolderWork>(work);
  std::memcpy(&w.box_hits[k], &*hit, sizeof(HitRecord));

  const gp<ObjectRecord> object(w.owner);
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  w.killer_word_b = object->free_words[0].get();
  w.killer_word_a = object->free_words[1].get();
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ReleaseFireHolder, ReleaseFireHolder);
XRT_GUEST_ROUTINE(sym::RecordBoxHit, RecordBoxHit);

}  // namespace fire_holder_hits
}  // namespace orvane::module
