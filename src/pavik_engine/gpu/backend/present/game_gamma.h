#pragma once
// The gamma ramp the game loads (drune_pavik_game_gamma): kept from the
// guest's big-endian table on the game thread, and turned into a 256 x 1
// lookup texture that the present shader reads on the render thread.

#include <array>
#include <cstdint>
#include <mutex>

namespace pavik::gpu {

class Video;

constexpr uint32_t kGammaEntries = 256;

// Red, green and blue tables of 256 10-bit values each, in the game's order.
using GammaTable = std::array<uint16_t, 3 * kGammaEntries>;
// Entry i as (red, green, blue, 1) with each value / 1023.
using GammaLookupRow = std::array<float, 4 * kGammaEntries>;

// 768 big-endian 16-bit words, each shifted right by 6.
GammaTable GammaTableFromGuest(const uint8_t* words);
GammaLookupRow LookupRowFor(const GammaTable& table);

class GameGamma {
 public:
  struct State {
    GammaTable table{};
    uint32_t version = 0;  // 0 until the game has given a ramp
  };
  // Stores the table and raises the version when it differs from the stored
  // one (or none was given yet).
  void Set(const GammaTable& table);
  State Read() const;

 private:
  mutable std::mutex mutex_;
  State state_;
};

GameGamma& ProcessGameGamma();

// The Swap hook's call with the game's ramp in guest memory (null: nothing);
// ignored with drune_pavik_game_gamma off.
void SetGameGammaRamp(const uint8_t* guestRamp);

// The present's step: uploads the current ramp into the lookup texture
// (made on first use) and returns its bindless slot, or 0 when the frame has
// no gamma. Device mutex held.
uint32_t PrepareGameGammaLocked(Video& video);

}  // namespace pavik::gpu
