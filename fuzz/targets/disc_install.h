#pragma once
// A console disc install as one fuzz input, written by the seed maker and
// read by the target: its files one after the other, each a 4-byte
// little-endian length and its bytes. The first is the package header, the
// rest are the part files Data0000, Data0001, ... of its data folder. A
// length past the input's end takes what is left.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace orvane::fuzz {

inline std::vector<uint8_t> PackDiscInstall(const std::vector<std::vector<uint8_t>>& files) {
  std::vector<uint8_t> input;
  for (const std::vector<uint8_t>& file : files) {
    const uint32_t length = static_cast<uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) input.push_back(static_cast<uint8_t>(length >> (8 * i)));
    input.insert(input.end(), file.begin(), file.end());
  }
  return input;
}

inline std::vector<std::span<const uint8_t>> UnpackDiscInstall(std::span<const uint8_t> input) {
  std::vector<std::span<const uint8_t>> files;
  while (input.size() >= 4) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t{input[size_t(i)]} << (8 * i);
    input = input.subspan(4);
    const size_t taken = std::min<size_t>(length, input.size());
    files.push_back(input.first(taken));
    input = input.subspan(taken);
  }
  return files;
}

}  // namespace orvane::fuzz
