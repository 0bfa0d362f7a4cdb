/*
 * Fills the constant block with 0xA5 before each reset, so that bytes the reset leaves alone can
 * be told from bytes it clears.
 */
#include "src/pavik_engine/gpu/render/draw/shared_constants.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pavik::gpu {
namespace {

uint32_t WordAt(const SharedConstants& shared, size_t offset) {
  uint32_t word;
  std::memcpy(&word, reinterpret_cast<const uint8_t*>(&shared) + offset, 4);
  return word;
}

TEST(SharedConstants, ResetZeroesTheTailOrAllAndSetsTheLargestFloat) {
  for (bool partial : {true, false}) {
    SCOPED_TRACE(partial);
    SharedConstants shared;
    std::memset(&shared, 0xA5, sizeof(shared));
    ResetSharedConstants(shared, partial);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&shared);
    for (size_t i = 0; i < sizeof(shared); i++) {
      // These four bytes hold the largest finite float, 0x7F7FFFFF, and are checked below.
      if (i >= 1340 && i < 1344) continue;
      // A partial reset keeps the first 512 bytes, whose contents stay the caller's job.
      const uint8_t expected = (partial && i < 512) ? 0xA5 : 0;
      ASSERT_EQ(bytes[i], expected) << "byte " << i;
    }
    EXPECT_EQ(WordAt(shared, 1340), 0x7F7FFFFFu);
    EXPECT_EQ(WordAt(shared, 1352), 0u);
    EXPECT_EQ(WordAt(shared, 1356), 0u);
  }
}

}  // namespace
}  // namespace pavik::gpu
