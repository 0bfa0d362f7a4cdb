#pragma once
// A guest vertex declaration as the host input assembler reads it: per guest
// stream the elements it holds and where they lie in the host vertex, and
// the input attributes of all 23 shader input locations.

#include <array>
#include <cstdint>
#include <vector>

#include "rhi/rhi.h"

namespace pavik::gpu {

struct VertexStreamElement {
  uint32_t guestOffset = 0;
  uint32_t hostOffset = 0;
  uint32_t hostSize = 0;
  rhi::RenderFormat hostFormat = rhi::RenderFormat::UNKNOWN;
  bool convert = false;     // widened to four floats by the stream converter
  bool swapHalves = false;  // the 16-bit halves of each word are exchanged when copied
  uint32_t format = 0;      // guest vertex format code
  bool isSigned = false;
  bool isInteger = false;
  std::array<uint8_t, 4> selectors{};  // x, y, z, w: 0-3 X-W, 4 zero, 5 one
  uint32_t components = 0;
  uint8_t usage = 0;
  uint8_t usageIndex = 0;
  uint32_t location = 0;
};

// The stream number of attributes that no element supplies.
constexpr uint32_t kDefaultAttributeStream = 16;
constexpr uint32_t kVertexStreamCount = 16;
constexpr uint32_t kVertexInputLocationCount = 23;

struct HostVertexAttribute {
  const char* semanticName = nullptr;
  uint32_t semanticIndex = 0;
  uint32_t location = 0;
  rhi::RenderFormat format = rhi::RenderFormat::UNKNOWN;
  uint32_t stream = 0;
  uint32_t offset = 0;
};

struct HostVertexLayout {
  struct Stream {
    bool used = false;
    uint32_t stride = 0;
    std::vector<VertexStreamElement> elements;
  };
  std::array<Stream, kVertexStreamCount> streams;
  uint32_t streamMask = 0;
  std::vector<HostVertexAttribute> attributes;
};

// `count` guest vertex elements of 12 bytes each, big-endian: stream (u16),
// offset (u16), type word (u32), method (u8), usage (u8), usage index (u8),
// one byte of padding.
HostVertexLayout BuildHostVertexLayout(const uint8_t* elements, uint32_t count);

// A declaration element's type word with its selects in plain order: a word
// whose bits 6-7 are 01 has the X/Y and Z/W selects exchanged, and comes back
// with them swapped back and bits 6-7 cleared; any other word is unchanged.
uint32_t NormalizeElementTypeWord(uint32_t type);

// The element type word of a vertex fetch format with its natural selectors;
// 0xFFFFFFFF for a format the layout does not handle.
uint32_t MakeFetchFormatWord(uint32_t format, uint8_t isSigned, uint8_t isInteger);

}  // namespace pavik::gpu
