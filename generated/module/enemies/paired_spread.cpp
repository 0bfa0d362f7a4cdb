// The paired spread bursts: each time the object's burst countdown runs out,
// two bullets leave its shot position on either side of a base direction,
// 192 units from it less the spread step, and the step grows from burst to
// burst until the bursts are used up. The first form fills the two entries
// itself and fires whatever the no-fire word says; the second hands its
// template to the pool's copy, holds its shots back while the no-fire word
// is set and closes faster. Only the libraries with these units carry them.
#include <cstddef>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace paired_spread {

// The words of the firing object's work area the bursts use.
struct PairedSpreadWork {
  uint8_t unit_owned_0[8];
  be<int32_t> x, y;  // where the shots leave
  uint8_t unit_owned_16[92];
  be<int32_t> countdown;  // frames to the next burst
  be<int32_t> reload;
  be<uint32_t> bursts_left;  // 0: nothing to do
  uint8_t unit_owned_120[8];
  be<int32_t> base_direction;
  be<int32_t> step;  // how far the pair has closed in from 192 units
  uint8_t unit_owned_136[48];
  be<int16_t> speed;  // the bullets' parameter a
};
XRT_CHECK_OFFSET(PairedSpreadWork, x, 8);
XRT_CHECK_OFFSET(PairedSpreadWork, countdown, 108);
XRT_CHECK_OFFSET(PairedSpreadWork, bursts_left, 116);
XRT_CHECK_OFFSET(PairedSpreadWork, base_direction, 128);
XRT_CHECK_OFFSET(PairedSpreadWork, step, 132);
XRT_CHECK_OFFSET(PairedSpreadWork, speed, 184);

constexpr uint32_t kSpreadKindB = 49;
constexpr int32_t kSpreadOpening = 192;  // three eighths of a turn
constexpr int32_t kSpreadCloseA = 8;
constexpr int32_t kSpreadCloseB = 12;
// What the first form writes into its entries itself.
constexpr uint8_t kEntryMoving = 2;
constexpr int16_t kEntrySteps = 8;
constexpr int16_t kEntryIncrement = -3;

gp<PairedSpreadWork> WorkOf(gp<ObjectRecord> object) { return gp<PairedSpreadWork>(object->work_address); }

// Counts the burst countdown down: true when it has run out, and it then
// starts again from its reload.
bool BurstDue(gp<PairedSpreadWork> w) {
  if (w->bursts_left.get() == 0) return false;
  w->countdown = SubWrap(w->countdown, 1);
  if (w->countdown >= 0) return false;
  w->countdown = w->reload.get();
  return true;
}

// The two directions, the step read afresh for each.
uint32_t LeftDirection(gp<PairedSpreadWork> w) {
  return static_cast<uint32_t>(AddWrap(SubWrap(w->base_direction, w->step), kSpreadOpening)) & 0xFFFF;
}
uint32_t RightDirection(gp<PairedSpreadWork> w) {
  return static_cast<uint32_t>(SubWrap(AddWrap(w->step, w->base_direction), kSpreadOpening)) & 0xFFFF;
}

// The template both bullets of a burst carry: the firing object, the rest
// clear.
gp<BulletTemplate> SpreadTemplate(StackFrame& frame, gp<ObjectRecord> object) {
  const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
  shot->owner = object.address();
  shot->timed_motion = 0;
  return shot;
}

void FillSpreadEntry(uint32_t entry, gp<BulletTemplate> shot) {
  if (entry == 0) return;
  const gp<BulletRequest> request(entry);
  request->state = kEntryMoving;
  request->speed_steps = static_cast<uint16_t>(kEntrySteps);
  request->speed_increment = kEntryIncrement;
  request->has_template = 1;
  std::memcpy(&request->bullet_template, shot.get(), sizeof(BulletTemplate));
}

void FirePairedSpreadA(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PairedSpreadWork> w = WorkOf(object);
  if (!BurstDue(w)) return;
  StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot = SpreadTemplate(frame, object);
  const uint32_t kind = Build().paired_spread_a_kind;
  const int32_t speed = w->speed.get();
  FillSpreadEntry(c.Call<uint32_t>(sym::AllocBullet, kind, w->x.get(), w->y.get(), speed, LeftDirection(w)), shot);
  FillSpreadEntry(c.Call<uint32_t>(sym::AllocBullet, kind, w->x.get(), w->y.get(), speed, RightDirection(w)), shot);
  w->step = AddWrap(w->step, kSpreadCloseA);
  w->bursts_left = w->bursts_left.get() - 1;
}

void FirePairedSpreadB(GuestContext& c, gp<ObjectRecord> object) {
  const gp<PairedSpreadWork> w = WorkOf(object);
  if (!BurstDue(w)) return;
  // One look at the no-fire word for the whole burst; a held-back burst
  // still counts.
  if (Word(c, sym::NoFireTimer).get() == 0) {
    StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> shot = SpreadTemplate(frame, object);
    const int32_t speed = w->speed.get();
    for (const uint32_t direction : {LeftDirection(w), RightDirection(w)}) {
      const uint32_t entry =
          c.Call<uint32_t>(sym::AllocBullet, kSpreadKindB, w->x.get(), w->y.get(), speed, direction);
      c.Call<uint32_t>(sym::CopyBulletTemplate, entry, shot);
    }
  }
  w->step = AddWrap(w->step, kSpreadCloseB);
  w->bursts_left = w->bursts_left.get() - 1;
}

}  // namespace paired_spread
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::FirePairedSpreadA, &BuildDescriptor::paired_spread, kNotBuilt,
                        &paired_spread::FirePairedSpreadA);
ORVANE_ROUTINE_VERSIONS(sym::FirePairedSpreadB, &BuildDescriptor::paired_spread, kNotBuilt,
                        &paired_spread::FirePairedSpreadB);

}  // namespace orvane::module
