#pragma once
// FNV-1a over the bytes of an integer key, lowest byte first: the hash of
// the renderer's surface, texture and scratch-target tables.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace pavik::gpu {

struct Fnv1aHash {
  template <typename Key>
    requires std::is_unsigned_v<Key>
  size_t operator()(Key key) const {
    uint64_t h = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < sizeof(Key); ++i) {
      h ^= uint64_t(key >> (8 * i)) & 0xFF;
      h *= 0x100000001B3ull;
    }
    return size_t(h);
  }
};

}  // namespace pavik::gpu
