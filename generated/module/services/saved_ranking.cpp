// The saved ranking block as the module offers it: there when any of its
// bytes is set. The main image hands one over, with the word that says
// whether it has changed, through the play record's SetPlayExtraBlock.
#include <algorithm>

#include "generated/module/entry/module_interface.h"
#include "generated/module/records/ranking_tables.h"

namespace orvane::module {
namespace {

uint32_t FindSavedRankingBlock(GuestContext& c) {
  const uint8_t* block = HostOf(c.Address(sym::SavedRankingBlock));
  const bool saved = std::any_of(block, block + sizeof(SavedRankingBlock), [](uint8_t b) { return b != 0; });
  return saved ? c.Address(sym::SavedRankingBlock) : 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FindSavedRankingBlock, FindSavedRankingBlock);

}  // namespace orvane::module
