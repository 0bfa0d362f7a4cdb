#pragma once
// One zstd frame at the library's highest level, and back.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace deridivevov {

constexpr int kZstdLevel = 22;

// Nothing when the library fails (it runs out of memory).
std::optional<std::vector<uint8_t>> CompressFrame(std::span<const uint8_t> bytes);

// The frame's contents when it is one whole frame that records its size and
// that size is `expected_size`; nothing otherwise.
std::optional<std::vector<uint8_t>> DecompressFrame(std::span<const uint8_t> frame,
                                                    size_t expected_size);

}  // namespace deridivevov
