#pragma once
// How long the game's frames take from its swap to the screen. The swap
// gives each frame a serial (the running swap count); the renderer notes when
// the frame of a serial has finished on the GPU and when it was presented,
// and a periodic report sums the frames presented since the last one.

#include <cstdint>
#include <string>

namespace xrt::latency {

// Notes a swap of the game: the frame that ends here gets the next serial.
void NoteGuestSwap();

// The running swap count: the serial of the latest swapped frame (0 before
// the first swap).
uint64_t SwapCount();

// The frame of `serial` was presented.
void NotePresented(uint64_t serial);

// The GPU finished the frame of `latency_id` (a serial; 0 stands for no
// frame and is ignored).
void NoteGpuDone(uint64_t latency_id);

// One line on the frames presented since the previous report (how many, the
// time from swap to present on average and at most, and from swap to GPU
// done), and starts the next period. Empty when no frame was presented.
std::string Report();

}  // namespace xrt::latency
