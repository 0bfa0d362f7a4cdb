#pragma once
// Late controller reads. A frame may start its controller read later so that
// it works with newer input: before the first read after each swap of the
// game the input system asks a delay function how long to wait, and waits
// that long.

#include <cstdint>
#include <functional>

namespace xrt::input {

// Gives the wait in microseconds for the first controller read of a frame.
// Called on the thread that reads the controllers.
using FrameReadDelayFunction = std::function<uint32_t()>;

// Installs the delay function (process-wide); an empty function removes it.
void SetFrameReadDelayFunction(FrameReadDelayFunction function);

// Run by the input system before each controller read: on the first read
// since the game's latest swap, calls the delay function and waits what it
// gives. Reads before the first swap don't wait.
void DelayFirstReadOfFrame();

}  // namespace xrt::input
