/*
 * Checks the path from the guest's gamma ramp to a presented colour. Each case builds guest bytes
 * with GuestRamp, turns them into a table of 10-bit values and that table into a lookup row of
 * fractions with 1.0 as the fourth component. Separate tests cover how GameGamma numbers its ramps
 * and the CPU reference of the shader's colour path, whose last case reuses an inverted ramp from
 * the shared list.
 */
#include "src/pavik_engine/gpu/backend/present/game_gamma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "src/pavik_engine/gpu/backend/present/tests/gamma_reference.h"

namespace pavik::gpu {
namespace {

using testing_support::GuestRamp;
using testing_support::PresentedColour;

struct RampCase {
  const char* name;
  uint16_t (*word)(uint32_t channel, uint32_t i);  // the guest's 16-bit word
};

// Dropping the low 6 bits turns 0xFFFF into 1023 and 0x0040 into 1, while the last ramp stays
// below 64 and so must give only zeros.
const RampCase kRamps[] = {
    {"identity", [](uint32_t, uint32_t i) { return uint16_t(i * 257); }},
    {"inverted", [](uint32_t, uint32_t i) { return uint16_t((255 - i) * 257); }},
    {"per channel", [](uint32_t c, uint32_t i) { return uint16_t(c == 0 ? 0xFFFF : c == 1 ? i << 8 : 0x0040); }},
    {"low bits only", [](uint32_t, uint32_t i) { return uint16_t(i & 0x3F); }},
};

TEST(GammaTableTest, GuestWordsBecomeTenBitValuesAndTheLookupRowTheirFractions) {
  for (const RampCase& ramp : kRamps) {
    SCOPED_TRACE(ramp.name);
    const std::vector<uint8_t> guest = GuestRamp(ramp.word);
    const GammaTable table = GammaTableFromGuest(guest.data());
    const GammaLookupRow row = LookupRowFor(table);
    for (uint32_t c = 0; c < 3; ++c) {
      for (uint32_t i = 0; i < kGammaEntries; ++i) {
        const uint32_t expected = ramp.word(c, i) >> 6;
        // The table is planar, 256 entries a channel, but the row interleaves four floats an
        // entry.
        ASSERT_EQ(table[c * kGammaEntries + i], expected) << c << " " << i;
        ASSERT_FLOAT_EQ(row[4 * i + c], float(expected) / 1023.0f) << c << " " << i;
      }
    }
    for (uint32_t i = 0; i < kGammaEntries; ++i) ASSERT_EQ(row[4 * i + 3], 1.0f);
  }
}

TEST(GameGammaTest, OnlyAChangedRampRaisesTheVersion) {
  GameGamma gamma;
  EXPECT_EQ(gamma.Read().version, 0u);
  const GammaTable zeros{};
  gamma.Set(zeros);  // the first ramp counts even when it is all zero
  EXPECT_EQ(gamma.Read().version, 1u);
  gamma.Set(zeros);
  EXPECT_EQ(gamma.Read().version, 1u);
  GammaTable other{};
  // Index 300 is green's entry 44, so a change outside the first channel has to count too.
  other[300] = 1023;
  gamma.Set(other);
  EXPECT_EQ(gamma.Read().version, 2u);
  EXPECT_EQ(gamma.Read().table, other);
}

// The present shader's colour path on the CPU: clamp, exponent, then the
// lookup at the nearest of 256 entries (halves to even).
TEST(PresentedColourTest, ExponentAndLookupCases) {
  const GammaTable inverted = GammaTableFromGuest(GuestRamp(kRamps[1].word).data());
  const GammaLookupRow row = LookupRowFor(inverted);
  struct Case {
    float in[3];
    float exponent;
    bool lookup;
    float out[3];
  };
  // In the last case 0.5 * 255 = 127.5 rounds to the even 128, whose inverted word 127 * 257 =
  // 32639 becomes 509.
  const Case cases[] = {
      {{0.25f, 0.5f, 1.0f}, 1.0f, false, {0.25f, 0.5f, 1.0f}},
      {{-1.0f, 2.0f, 0.5f}, 1.0f, false, {0.0f, 1.0f, 0.5f}},
      {{0.5f, 0.25f, 0.0f}, 2.0f, false, {0.25f, 0.0625f, 0.0f}},
      {{0.0f, 1.0f, 0.5f}, 1.0f, true, {1023 / 1023.0f, 0.0f, float((255 - 128) * 257 >> 6) / 1023.0f}},
  };
  for (const Case& c : cases) {
    float out[3];
    PresentedColour(c.in, c.exponent, c.lookup ? &row : nullptr, out);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], c.out[k], 1e-6f) << k;
  }
}

}  // namespace
}  // namespace pavik::gpu
