#pragma once
// CPU references of the game's gamma ramp and of the present shader's
// colour path, for the tests.

#include <cmath>
#include <cstdint>
#include <vector>

#include "src/pavik_engine/gpu/backend/present/game_gamma.h"

namespace pavik::gpu::testing_support {

// The guest's 768 big-endian words: word(channel, i) for red, green, blue.
template <typename Word>
std::vector<uint8_t> GuestRamp(Word word) {
  std::vector<uint8_t> bytes;
  for (uint32_t c = 0; c < 3; ++c) {
    for (uint32_t i = 0; i < kGammaEntries; ++i) {
      const uint16_t value = word(c, i);
      bytes.push_back(uint8_t(value >> 8));
      bytes.push_back(uint8_t(value));
    }
  }
  return bytes;
}

// What the present shader writes for a sampled colour.
inline void PresentedColour(const float in[3], float exponent, const GammaLookupRow* lookup, float out[3]) {
  for (int c = 0; c < 3; ++c) {
    const float clamped = in[c] < 0.0f ? 0.0f : in[c] > 1.0f ? 1.0f : in[c];
    out[c] = std::pow(clamped, exponent);
    if (lookup != nullptr) {
      const auto n = static_cast<uint32_t>(std::nearbyint(out[c] * 255.0f));
      out[c] = (*lookup)[4 * n + c];
    }
  }
}

}  // namespace pavik::gpu::testing_support
