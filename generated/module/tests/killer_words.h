#pragma once
// Where each library's player record keeps the two words that a kill hands
// on to its link and its children (+164 and +176 in the base layout), for
// the tests with a row per library.

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

struct KillerWordsRow {
  const BuildDescriptor* build;
  uint32_t word_b, word_c;
};

inline const KillerWordsRow& KillerWordsOf(const BuildDescriptor* build) {
  static const std::vector<KillerWordsRow> rows = {
      {&kSelaRuzareraBuild, 164, 176},   {&kSelaNormalBuild, 168, 184},   {&kTamoRuzareraBuild, 164, 176},
      {&kTamoNormalBuild, 164, 176},     {&kAmbrelRuzareraBuild, 184, 196}, {&kAmbrelNormalBuild, 184, 196},
      {&kVostikRuzareraBuild, 164, 176}, {&kVostikNormalBuild, 164, 176},
  };
  return LibraryRow(rows, build);
}

// The words of a player record that some library reads as a killer's: the
// chain word +20 and the kill words of every layout. A test fills each with
// 0x1000 + its offset, so that reading another library's word shows.
inline constexpr uint32_t kKillerWordOffsets[] = {20, 164, 168, 176, 184, 196};

}  // namespace orvane::module
