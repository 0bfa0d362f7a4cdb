// The saved ranking block as the module offers it: there when any of its
// bytes is set; and as the main image hands one over, with the word that
// says whether it has changed.
#include <algorithm>
#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/records/ranking_tables.h"

namespace orvane::module {
namespace {

uint32_t FindSavedRankingBlock(GuestContext& c) {
  const uint8_t* block = HostOf(c.Address(sym::SavedRankingBlock));
  const bool saved = std::any_of(block, block + sizeof(SavedRankingBlock), [](uint8_t b) { return b != 0; });
  return saved ? c.Address(sym::SavedRankingBlock) : 0;
}

// No block handed over leaves the saved block and its changed word as they
// are.
void ReceiveSavedRanking(GuestContext& c, gp<const uint8_t> block, uint32_t changed) {
  if (!block) return;
  std::memcpy(HostOf(c.Address(sym::SavedRankingBlock)), block.get(), sizeof(SavedRankingBlock));
  StatusBytes(c).ranking_block_changed = changed;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FindSavedRankingBlock, FindSavedRankingBlock);
XRT_GUEST_ROUTINE(sym::ReceiveSavedRanking, ReceiveSavedRanking);

}  // namespace orvane::module
