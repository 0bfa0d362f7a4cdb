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

// The contents of `frame` when they decompress to exactly `expected_size`
// bytes; nothing when zstd reports an error or gives another size.
std::optional<std::vector<uint8_t>> DecompressFrame(std::span<const uint8_t> frame,
                                                    size_t expected_size);

}  // namespace deridivevov
