#pragma once
// Where each library's player record keeps the two words that a kill hands
// on to its link and its children (+164 and +176 in the base layout), for
// the tests with a row per library.

#include <cstdint>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// The two words by their roles: `word_b` the first kept (the object's
// +2328), `word_c` the second (+2332); LibraryAttackerWords holds them.
struct KillerWordsRow {
  uint32_t word_b, word_c;
};

inline KillerWordsRow KillerWordsOf(const BuildDescriptor* build) {
  const AttackerWords& words = LibraryAttackerWords(build);
  return {words.b, words.a};
}

// The words of a player record that some library reads as a killer's: the
// chain word +20 and the kill words of every layout. A test fills each with
// 0x1000 + its offset, so that reading another library's word shows.
inline constexpr uint32_t kKillerWordOffsets[] = {20, 164, 168, 176, 184, 196};

}  // namespace orvane::module
