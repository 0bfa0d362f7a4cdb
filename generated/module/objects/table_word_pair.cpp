// The check of the word pair in the 14-entry table that the game fills from
// its data: the second and third entries (the high and the low half) make a
// word, and the check is set unless that word is 28. The libraries with the
// decimal scores answer set without reading the table.

#include "generated/module/module_image.h"

namespace orvane::module {
namespace {
namespace table_word_pair {

constexpr uint32_t kClearWord = 28;

uint32_t CheckTableWordPair(GuestContext& c) {
  if (Build().table_word_pair == TableWordPairVersion::kAlwaysSet) return 1;
  const uint32_t table = c.Address(sym::WordPairTable);
  const uint32_t word = uint32_t{gp<be<uint16_t>>(table + 2)->get()} << 16 | gp<be<uint16_t>>(table + 4)->get();
  return word != kClearWord ? 1 : 0;
}

}  // namespace table_word_pair
}  // namespace

XRT_GUEST_ROUTINE(sym::CheckTableWordPair, table_word_pair::CheckTableWordPair);

}  // namespace orvane::module
