#pragma once
// Host thread helpers.

#include <chrono>

namespace xrt::thread {

// Blocks the calling thread for at least the given time, with the finest
// timer the host offers (a plain sleep on Windows wakes only every ~15 ms).
void Sleep(std::chrono::microseconds duration);

}  // namespace xrt::thread
