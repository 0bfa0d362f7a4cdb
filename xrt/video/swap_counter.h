#pragma once
// The one count of the game's frame swaps, read under several names
// (latency::SwapCount, GuestSwapCount) and waited on by the vertical-blank
// pacing.

#include <chrono>
#include <cstdint>

namespace xrt::video {

// Counts one swap, wakes the threads waiting for it and gives the new count.
uint64_t CountSwap();

// The number of swaps so far (0 before the first).
uint64_t SwapCount();

// Waits until the count passes `seen` or `timeout` has run out; gives the
// count at that moment.
uint64_t WaitForSwapAfter(uint64_t seen, std::chrono::microseconds timeout);

}  // namespace xrt::video
