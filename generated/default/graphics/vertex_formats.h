#pragma once
// The drawing layer's vertex formats: a small flags word names the elements
// of a vertex, and a cache of sixteen records keeps the stride and the vertex
// declaration made for each flags word, so that one is made only once.

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

// Format flags: one position element (the lowest set bit of the three
// wins), then a 4-byte and an 8-byte element after it.
inline constexpr uint32_t kFormatPosition16 = 0x1;
inline constexpr uint32_t kFormatPosition12 = 0x2;
inline constexpr uint32_t kFormatPosition8 = 0x4;
inline constexpr uint32_t kFormatScalar = 0x200;
inline constexpr uint32_t kFormatPair = 0x1000;

// The three formats the drawing layer uses: x, y; x, y and a shade; x, y and
// the texture coordinates.
inline constexpr uint32_t kPositionFormatFlags = kFormatPosition8;
inline constexpr uint32_t kPositionScalarFormatFlags = kFormatPosition8 | kFormatScalar;
inline constexpr uint32_t kPositionPairFormatFlags = kFormatPosition8 | kFormatPair;

struct VertexFormatRecord {
  be<uint32_t> flags;
  be<uint32_t> stride;  // also the stream-stride array of stream 0, by its address
  be<uint32_t> declaration;  // 0 once released
};
XRT_CHECK_SIZE(VertexFormatRecord, 12);

inline constexpr uint32_t kVertexFormatCapacity = 16;

// The graphics library's vertex element; a list ends with an element of
// type kEndElementType.
struct VertexElement {
  be<uint16_t> stream;
  be<uint16_t> offset;
  be<uint32_t> type;
  uint8_t method;
  uint8_t usage;
  uint8_t usage_index;
  uint8_t pad11;
};
XRT_CHECK_SIZE(VertexElement, 12);

inline constexpr uint32_t kEndElementType = 0xFFFFFFFF;

gp<VertexFormatRecord> GetVertexFormat(GuestContext& c, uint32_t flags);
void CreateVertexFormat(GuestContext& c, gp<VertexFormatRecord> record, uint32_t flags);
void ReleaseVertexFormats(GuestContext& c);
void ResetVertexFormatCount(GuestContext& c);

}  // namespace orvane::main_image
