#pragma once
// Vertical blanks paced by the game's swaps: with vblank_per_swap, a
// vertical-blank source raises one vertical blank per swap of the game
// instead of running on the video mode's timer.

#include <atomic>
#include <cstdint>

namespace xrt::kernel::xboxkrnl {

// The number of swaps the game has made.
uint64_t GuestSwapCount();

// The vblank_per_swap setting: one vertical blank per swap.
bool VblankPerSwap();

// Blocks until the game has swapped past `last_seen`, then sets `last_seen`
// to the swap count and gives true. Gives false as soon as `running` is found
// clear (it is looked at every few milliseconds while waiting).
bool WaitSwapForVblank(uint64_t& last_seen, const std::atomic<bool>& running);

}  // namespace xrt::kernel::xboxkrnl
