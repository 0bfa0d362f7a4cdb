// The hit-and-link step of a group-3a unit in the first character's normal
// module: the hit effect at the hit's position, and, when the unit asks for
// a link, the hit's record linked to the unit's target through the
// three-argument target routine, with the link effect where the unit has no
// link word.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace hit_and_link {

// What the unit hands the step: its work area, the hitting object and where
// the hit landed.
struct HitLinkRecord {
  be<uint32_t> work;
  be<uint32_t> hitter;
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(HitLinkRecord, 16);

// The link words of the unit's work area.
struct HitLinkWork {
  uint8_t unit_owned_0[1596];
  be<uint32_t> link_request;  // 1: link
  be<uint32_t> link_word;
  be<uint32_t> link_mode;
};
XRT_CHECK_OFFSET(HitLinkWork, link_request, 1596);
XRT_CHECK_OFFSET(HitLinkWork, link_mode, 1604);

constexpr uint32_t kHitEffectKind = 1;
constexpr uint32_t kHitValueRaise = 2;
constexpr uint32_t kLinkRequested = 1;
constexpr uint32_t kLinkEffect = 125;

void HitAndLinkUnit(GuestContext& c, gp<HitLinkRecord> h) {
  // The hit effect's value follows the hitter's draw order.
  const uint32_t value = static_cast<uint32_t>(DrawOrderOverride(gp<ObjectRecord>(h->hitter), 0)) + kHitValueRaise;
  CreationWords& words = Creation(c);
  words.x = h->x.get();
  words.y = h->y.get();
  words.number = value;
  words.kind = kHitEffectKind;
  const uint32_t record = c.Call<uint32_t>(sym::ObjectHitTest, 1u, value);

  const gp<HitLinkWork> w(h->work);
  if (w->link_request.get() != kLinkRequested) return;
  LinkKillByKillerWords(c, record, w->link_word.get(), w->link_mode.get());
  if (w->link_word.get() != 0) return;
  words.x = h->x.get();
  words.y = h->y.get();
  words.number = kLinkEffect;
  words.kind = 0;
  c.Call(sym::SpawnEffect, 0u, kLinkEffect, 0u);
}

}  // namespace hit_and_link
}  // namespace

// The other libraries' form of the step is not built: they register
// nothing here.
ORVANE_ROUTINE_VERSIONS(sym::HitAndLinkUnit, &BuildDescriptor::unit_defeat, kNotBuilt,
                        &hit_and_link::HitAndLinkUnit);

}  // namespace orvane::module
