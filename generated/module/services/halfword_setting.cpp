// The halfword setting: a 16-bit value the main image hands over by its
// address, kept as it stands in a module halfword. Only the first character's
// normal module has it; nothing in the module calls it, it is reached through
// its routine address.
#include "generated/module/build/routine_versions.h"
#include "generated/module/module_image.h"

namespace orvane::module {
namespace {
namespace halfword_setting {

uint32_t StoreHalfwordSetting(GuestContext& c, uint32_t source) {
  *gp<be<uint16_t>>(c.Address(sym::HalfwordSetting)) = gp<be<uint16_t>>(source)->get();
  return 1;
}

}  // namespace halfword_setting
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::StoreHalfwordSetting, &BuildDescriptor::halfword_setting, kNotBuilt,
                        &halfword_setting::StoreHalfwordSetting);

}  // namespace orvane::module
