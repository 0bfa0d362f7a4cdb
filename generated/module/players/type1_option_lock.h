#pragma once
// The type-1 options' lock onto what one of their shots touched, in the
// form the library's lock takes.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_units.h"

namespace orvane::module {

// Whether the library's options reach their owner through its owner block:
// their shot requests then carry the side in the word where the others
// carry the firing option's link, and the link behind the request.
inline bool OptionsOfOwnerBlock() { return Build().type1_options == Type1OptionVersion::kOwnerBlock; }

// The link of the option that fired the shot request `request`.
inline uint32_t FiringOptionLink(gp<ShotRequest> request) {
  if (OptionsOfOwnerBlock()) return gp<OwnerBlockShotRequest>(request.address())->option_link;
  return request->gun_record;
}

// Locks the option whose link is `link` onto the touched entry `target` for
// the owner record `owner`. The library's lock takes the owner, the option's
// number and the target, or, where the options have an owner block, the
// target and the option's own entry, which lies in the side's block the
// link lies in. A link whose number names no option of the block locks
// nothing there. Every lock goes through here, so that no caller passes the
// other library's form.
inline void LockType1OptionOnTarget(GuestContext& c, uint32_t owner, gp<OptionLink> link, uint32_t target) {
  const auto k = static_cast<uint32_t>(link->option_index.get());
  if (!OptionsOfOwnerBlock()) {
    c.Call(sym::LockType1Option, owner, k, target);
    return;
  }
  if (k >= kOptionsPerSide) return;
  const uint32_t block = link.address() - offsetof(ShortType1OptionBlock, links) - sizeof(OptionLink) * k;
  c.Call(sym::LockType1Option, target, block + offsetof(ShortType1OptionBlock, options) + sizeof(OptionEntry) * k);
}

}  // namespace orvane::module
