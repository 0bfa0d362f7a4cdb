#include "generated/default/graphics/vertex_formats.h"

#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The element templates of the image's data, in this order.
enum VertexTemplate : uint32_t {
  kTemplatePosition16,
  kTemplatePosition12,
  kTemplatePosition8,
  kTemplateScalar,
  kTemplatePair,
  kTemplateEnd,
};

struct PositionElement {
  uint32_t flag;
  VertexTemplate element;
  uint32_t size;
};
// Tested in this order: the first set bit gives the position.
constexpr PositionElement kPositions[] = {
    {kFormatPosition16, kTemplatePosition16, 16},
    {kFormatPosition12, kTemplatePosition12, 12},
    {kFormatPosition8, kTemplatePosition8, 8},
};
constexpr uint32_t kScalarSize = 4;
constexpr uint32_t kPairSize = 8;
// A position, two further elements and the end element.
constexpr uint32_t kMaxElements = 4;

gp<VertexFormatRecord> CacheEntry(GuestContext& c, uint32_t i) {
  return c.Data<VertexFormatRecord>(sym::VertexFormatCache) + static_cast<int32_t>(i);
}

be<uint32_t>& FormatCount(GuestContext& c) { return *c.Data<be<uint32_t>>(sym::VertexFormatCount); }

// A copy of a template with the running offset in place of its own.
void AppendVertexElement(GuestContext& c, gp<VertexElement>& next, VertexTemplate element, uint32_t offset) {
  *next = c.Data<VertexElement>(sym::VertexElementTemplates)[element];
  next->offset = static_cast<uint16_t>(offset);
  next = next + 1;
}

}  // namespace

gp<VertexFormatRecord> GetVertexFormat(GuestContext& c, uint32_t flags) {
  const uint32_t count = FormatCount(c);
  for (uint32_t i = 0; i < count && i < kVertexFormatCapacity; ++i) {
    const gp<VertexFormatRecord> entry = CacheEntry(c, i);
    if (entry->flags.get() == flags) return entry;
  }

  // A seventeenth flags word would be written past the cache. The game
  // registers three, so more is a fault of the program: it ends here.
  if (count >= kVertexFormatCapacity) {
    GameLog()->critical("vertex format cache full: no room for flags {:#x}", flags);
    c.Call(sym::abort);
    return gp<VertexFormatRecord>(0);
  }
  FormatCount(c) = count + 1;
  const gp<VertexFormatRecord> entry = CacheEntry(c, count);
  CreateVertexFormat(c, entry, flags);
  return entry;
}

void CreateVertexFormat(GuestContext& c, gp<VertexFormatRecord> record, uint32_t flags) {
  StackFrame frame(c.ctx, c.base, kMaxElements * sizeof(VertexElement));
  const gp<VertexElement> elements = frame.Alloc<VertexElement>(kMaxElements);
  gp<VertexElement> next = elements;
  record->flags = flags;
  record->stride = 0;

  for (const PositionElement& position : kPositions) {
    if (flags & position.flag) {
      AppendVertexElement(c, next, position.element, 0);
      record->stride = position.size;
      break;
    }
  }
  if (flags & kFormatScalar) {
    AppendVertexElement(c, next, kTemplateScalar, record->stride);
    record->stride = record->stride.get() + kScalarSize;
  }
  if (flags & kFormatPair) {
    AppendVertexElement(c, next, kTemplatePair, record->stride);
    record->stride = record->stride.get() + kPairSize;
  }
  *next = c.Data<VertexElement>(sym::VertexElementTemplates)[kTemplateEnd];

  record->declaration = c.Call<uint32_t>(sym::D3DDevice_CreateVertexDeclaration, elements);
}

void ReleaseVertexFormats(GuestContext& c) {
  // The count is read again after every release.
  for (uint32_t i = 0; i < FormatCount(c) && i < kVertexFormatCapacity; ++i) {
    const gp<VertexFormatRecord> entry = CacheEntry(c, i);
    if (entry->declaration.get()) {
      c.Call(sym::D3DResource_Release, entry->declaration.get());
      entry->declaration = 0;
    }
  }
  FormatCount(c) = 0;
}

// The entries keep their declarations until new registrations overwrite
// them.
void ResetVertexFormatCount(GuestContext& c) { FormatCount(c) = 0; }

XRT_GUEST_ROUTINE(sym::GetVertexFormat, GetVertexFormat);
XRT_GUEST_ROUTINE(sym::CreateVertexFormat, CreateVertexFormat);
XRT_GUEST_ROUTINE(sym::ReleaseVertexFormats, ReleaseVertexFormats);
XRT_GUEST_ROUTINE(sym::ResetVertexFormatCount, ResetVertexFormatCount);

}  // namespace orvane::main_image
