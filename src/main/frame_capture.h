#pragma once
// The frame capture: one presented frame of the game written to a raw (P6)
// PPM image a set number of seconds after the runtime is up, for checking
// the renderer's output without a person at the screen.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "src/pavik_engine/gpu/backend/present/captured_frame.h"

namespace orvane {

// A presented frame as the renderer copies it.
using CapturedFrame = pavik::gpu::CapturedFrame;

// Writes the frame's red, green and blue as a raw PPM image, replacing a file
// of that name. False when the file cannot be created or written in full, or
// the pixels are fewer than the frame's size asks for.
bool WritePpm(const std::filesystem::path& path, const CapturedFrame& frame);

// Starts the capture thread: after `delay_s` seconds (at once for 0 or
// less) it asks the Pavik renderer for the next presented frame, waiting up
// to 2 s, and writes it to `path` (UTF-8), logging the outcome. Setting
// `stop` ends the wait; the caller joins the thread afterwards and keeps
// `stop` alive until then. Returns no thread when `path` is empty. Throws
// std::system_error when the thread cannot be created.
std::thread StartFrameCapture(std::string path, int32_t delay_s, std::atomic<bool>& stop);

}  // namespace orvane
