#pragma once
// The debug menu's memory check writes its test patterns through one store,
// so that a test can stand a word that fails its read-back in its place.

#include <cstdint>

namespace orvane::module {

// Stores a pattern, big-endian, at the host location of a guest word.
using MemoryCheckStore = void (*)(volatile uint8_t* host, uint32_t pattern);

// The store the check uses; null puts back the plain store.
void SetMemoryCheckStore(MemoryCheckStore store);

}  // namespace orvane::module
