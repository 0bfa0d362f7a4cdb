#pragma once
// A small LZX encoder for tests: it stores the data in uncompressed blocks,
// which make a valid LZX stream without any Huffman coding.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace xrt::testkit {

// An LZX stream (no E8 translation) of `data` in uncompressed blocks of the
// given sizes in turn, the last size repeating until the data is used up.
std::vector<uint8_t> EncodeLzxStored(std::span<const uint8_t> data,
                                     std::span<const size_t> block_sizes);

}  // namespace xrt::testkit
