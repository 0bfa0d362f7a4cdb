#pragma once
// LZX decoding of the base file, through libmspack.

#include <cstdint>
#include <span>

namespace xrt::loader {

// Decodes one continuous LZX stream (no resets) with a window of
// `window_size` bytes (a power of two from 32 KB to 2 MB) into `out`, which
// the stream must fill exactly; decoding stops there, so nothing is written
// past it. Logs and returns a failure status when the stream is damaged or
// ends early.
uint32_t DecodeLzx(std::span<const uint8_t> stream, uint32_t window_size, std::span<uint8_t> out);

}  // namespace xrt::loader
