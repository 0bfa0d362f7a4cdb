/*
 * Builds a font from a packed definition tree and answers glyph questions from it. The constructor
 * checks the kind and variant keys, scales the metrics, keeps the glyph table's node and loads one
 * resource set per page. Glyphs are read singly in GetGlyph and then stay in the cache; the
 * presence and size queries go through it, so they fill the cache too. A missing required key ends
 * the program, while a missing glyph is an ordinary answer of 0. GetGlyph goes on reading the
 * definition, which therefore has to outlive the font.
 */
#include "generated/default/data/packed_tree.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/text/font.h"

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/text/wide_text.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// A glyph's lookup text is a single UTF-16 unit.
constexpr uint32_t kCodeUnitCount = 1;

// The definition's value node of `key` under `container`; the program ends
// when it is missing.
uint32_t Required(GuestContext& c, gp<PackedNode> out, gp<PackedNode> container, DataSymbol key) {
  FindOrAbort(c, out, container, c.Address(key));
  return out.address();
}

// The number is copied out before the call returns, so one scratch node can serve a whole row of
// reads.
float RequiredFloat(GuestContext& c, gp<PackedNode> scratch, gp<PackedNode> container, DataSymbol key) {
  Required(c, scratch, container, key);
  return GetFloat(c, scratch);
}

// The text of a string node.
uint32_t StringOf(GuestContext& c, gp<PackedNode> node) {
  // The node holds an index, not the text, and the index counts only within the tree the node
  // belongs to.
  const uint32_t index = ReadIntB(c, node->node.get());
  return GetString(c, gp<PackedTree>(node->tree.get()), index);
}

uint32_t RequiredString(GuestContext& c, gp<PackedNode> scratch, gp<PackedNode> container, DataSymbol key) {
  Required(c, scratch, container, key);
  return StringOf(c, scratch);
}

// Zero-terminated strings compared byte for byte; the walk ends at the
// first difference or at the shared terminator.
bool SameText(uint32_t a, uint32_t b) {
  // A shorter string differs at its terminator: "ab" against "abc" stops at the third byte, 0
  // against 'c', so neither string is read past its end.
  for (;; ++a, ++b) {
    const uint8_t x = *gp<uint8_t>(a);
    if (x != *gp<uint8_t>(b)) return false;
    if (x == 0) return true;
  }
}

// The variant keys must exist; what they hold is not used.
void CheckVariant(GuestContext& c, gp<PackedNode> root, gp<PackedNode> scratch) {
  const uint32_t variant = RequiredString(c, scratch, root, sym::FontVariantKey);
  const uint32_t expected = c.Data<be<uint32_t>>(sym::VariantNamePointer)->get();
  // Another variant needs just its own text; the thresholds below are then not looked up and may
  // be absent.
  if (!SameText(variant, expected)) {
    RequiredString(c, scratch, root, sym::FontOtherVariantText);
    return;
  }
  const float one = ImageFloat(c, sym::OneFloat);
  // The order decides which keys must exist. With 1.0 as the constant, A = 2 needs text A and
  // never reads B; A = 1 and B = 2 needs text B; if neither is above 1.0, no text is needed.
  if (one < RequiredFloat(c, scratch, root, sym::FontVariantThresholdA)) {
    RequiredString(c, scratch, root, sym::FontVariantTextA);
  } else if (one < RequiredFloat(c, scratch, root, sym::FontVariantThresholdB)) {
    RequiredString(c, scratch, root, sym::FontVariantTextB);
  }
}

}  // namespace

void FontBaseConstructor(GuestContext& c, gp<FontBase> font) {
  font->vtable = c.Address(sym::FontBase_vtable);
  font->value = ImageFloat(c, sym::ZeroFloat);
  font->colour = 0xFFFFFFFFu;
}

void FontBaseDestructor(GuestContext& c, gp<FontBase> font) { font->vtable = c.Address(sym::FontBase_vtable); }

gp<Font> FontConstructor(GuestContext& c, gp<Font> font, gp<PackedTree> definition, float scale) {
  font->scale = scale;
  font->definition = definition;
  font->base.colour = 0xFFFFFFFFu;
  font->base.vtable = c.Address(sym::Font_vtable);
  font->base.value = ImageFloat(c, sym::ZeroFloat);
  // The node, the page list and the cache get a valid empty state before the definition is read.
  font->glyphs.tree = 0;
  font->glyphs.node = 0;
  ConstructVector(c, font.at<GuestVector>(offsetof(Font, pages)));
  ConstructGlyphCache(c, font.at<GlyphCache>(offsetof(Font, cache)));

  StackFrame frame(c.ctx, c.base, 3 * sizeof(PackedNode));
  const gp<PackedNode> root = frame.Alloc<PackedNode>();
  const gp<PackedNode> node = frame.Alloc<PackedNode>();
  const gp<PackedNode> child = frame.Alloc<PackedNode>();
  GetRoot(c, root, definition);

  // The order of the two tests matters: `node` can be read as a string only once FindNode has
  // filled it.
  if (!FindNode(c, root, c.Address(sym::FontKindKey), node) ||
      !SameText(StringOf(c, node), c.Address(sym::FontKindName))) {
    c.Call(sym::abort);
  }
  CheckVariant(c, root, node);

  // The metrics are stored already scaled, so a value of 20 at scale 0.5 is kept as 10 and
  // GetScaledMetrics only copies it. Glyph sizes are kept unscaled instead.
  const float metric_y = RequiredFloat(c, node, root, sym::FontMetricYKey) * scale;
  font->metric_x = RequiredFloat(c, node, root, sym::FontMetricXKey) * scale;
  font->metric_y = metric_y;

  // The result goes straight into the font, because GetGlyph searches under this node long after
  // the frame is gone.
  Required(c, font.at<PackedNode>(offsetof(Font, glyphs)), root, sym::FontGlyphTableKey);

  // From here `node` holds the page list until the loop ends, which is why each page uses `child`.
  Required(c, node, root, sym::FontPageListKey);
  const gp<GuestVector> pages = font.at<GuestVector>(offsetof(Font, pages));
  // The list's count, bounded by the pages the file has room for: a damaged
  // count would load pages for billions of steps.
  const uint32_t page_count = ChildrenTheFileHolds(node);
  for (uint32_t i = 0; i < page_count; ++i) {
    const gp<void> page = GuestNew(c, kResourceSetSize);
    if (page) {
      GetChildAt(c, child, node, i);
      c.Call(sym::LoadResourceSet, page, ByValue<PackedNode>{*child});
    }
    // A page that found no memory is pushed as 0, so the pages after it keep their index in the
    // list.
    PushBackWord(c, pages, page.address());
  }
  return font;
}

void FontDestructor(GuestContext& c, gp<Font> font) {
  font->base.vtable = c.Address(sym::Font_vtable);
  const gp<GuestVector> pages = font.at<GuestVector>(offsetof(Font, pages));
  const uint32_t count = VectorCount(pages, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t page = gp<be<uint32_t>>(pages->first.get() + i * 4)->get();
    // The constructor leaves 0 for a page that got no memory.
    if (!page) continue;
    // Each page is handed to this routine while its memory is still valid, then freed. The vector
    // itself goes only after the loop has read its pointers.
    c.Call(sym::LoadResourceEntry, page);
    GuestDelete(c, page);
  }
  DestroyGlyphCache(c, font.at<GlyphCache>(offsetof(Font, cache)));
  DestroyVector(c, pages);
  // The base comes last: it switches the object to the base class's table.
  FontBaseDestructor(c, font.at<FontBase>());
}

// Returns 1 and fills `out`, or returns 0 and leaves `out` untouched.
uint32_t GetGlyph(GuestContext& c, gp<Font> font, uint32_t code, gp<GlyphInfo> out) {
  const gp<GlyphCache> cache = font.at<GlyphCache>(offsetof(Font, cache));
  if (const gp<GlyphInfo> cached = FindGlyph(cache, code)) {
    *out = *cached;
    return 1;
  }

  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize + 2 * sizeof(PackedNode));
  const gp<GuestString> wide = frame.Alloc<GuestString>();
  const gp<GuestString> utf8 = frame.Alloc<GuestString>();
  const gp<PackedNode> entry = frame.Alloc<PackedNode>();
  const gp<PackedNode> field = frame.Alloc<PackedNode>();
  MakeEmptyWide(wide);
  const gp<be<uint16_t>> units = wide.at<be<uint16_t>>(offsetof(GuestString, buffer));
  // The cast keeps the low 16 bits as the one unit: code 0x0041 gives the text "A". The unit and
  // its terminator sit in the string's own buffer, so `wide` needs no release later.
  units[0] = static_cast<uint16_t>(code);
  units[1] = 0;
  // The units were written directly, so the length has to be set by hand before the conversion
  // reads it.
  wide->size = kCodeUnitCount;
  c.Call(sym::WideToUtf8, utf8, wide);

  const gp<PackedNode> table = font.at<PackedNode>(offsetof(Font, glyphs));
  const uint32_t found = FindNode(c, table, TextOf(utf8), entry);
  // Released before the result is tested, so both ways out have freed the text.
  ReleaseString(c, utf8);
  // A miss is not remembered; the same code searches the definition again next time.
  if (!found) return 0;

  // The fields are gathered here first, so `out` and the cache receive only a complete glyph.
  GlyphInfo glyph{};
  Required(c, field, entry, sym::GlyphPageKey);
  glyph.page = static_cast<int32_t>(GetInt(c, field));
  glyph.x = RequiredFloat(c, field, entry, sym::GlyphXKey);
  glyph.y = RequiredFloat(c, field, entry, sym::GlyphYKey);
  glyph.width = RequiredFloat(c, field, entry, sym::GlyphWidthKey);
  glyph.height = RequiredFloat(c, field, entry, sym::GlyphHeightKey);
  *out = glyph;
  InsertGlyph(c, cache, code, glyph);
  return 1;
}

namespace {

// The glyph itself is dropped with the frame, but a hit stays in the cache for the next query.
uint32_t HasGlyph(GuestContext& c, gp<Font> font, uint32_t code) {
  StackFrame frame(c.ctx, c.base, sizeof(GlyphInfo));
  return GetGlyph(c, font, code, frame.Alloc<GlyphInfo>());
}

void GetGlyphSize(GuestContext& c, Hidden<Vec2> result, gp<Font> font, uint32_t code) {
  StackFrame frame(c.ctx, c.base, sizeof(GlyphInfo));
  const gp<GlyphInfo> glyph = frame.Alloc<GlyphInfo>();
  // An unknown character measures zero in both directions.
  if (!GetGlyph(c, font, code, glyph)) {
    const float zero = ImageFloat(c, sym::ZeroFloat);
    result.destination->x = zero;
    result.destination->y = zero;
    return;
  }
  // The cached size is unscaled: 12 by 16 at scale 0.5 gives 6 by 8.
  const float scale = font->scale;
  result.destination->x = glyph->width.get() * scale;
  result.destination->y = glyph->height.get() * scale;
}

void GetScaledMetrics(GuestContext&, gp<Vec2> destination, gp<Font> font) {
  destination->x = font->metric_x.get();
  destination->y = font->metric_y.get();
}

void SetColour(GuestContext&, gp<FontBase> font, uint32_t colour) { font->colour = colour; }
float GetFontValue(GuestContext&, gp<FontBase> font) { return font->value; }
void SetFontValue(GuestContext&, gp<FontBase> font, float value) { font->value = value; }

// Walks the page indices and touches none of the pages.
void VisitPages(GuestContext&, gp<Font>) {}

}  // namespace

XRT_GUEST_ROUTINE(sym::FontBase_FontBase, FontBaseConstructor);
XRT_GUEST_ROUTINE(sym::FontBase_Destructor, FontBaseDestructor);
XRT_GUEST_ROUTINE(sym::Font_Font, FontConstructor);
XRT_GUEST_ROUTINE(sym::Font_Destructor, FontDestructor);
// The deleting form wraps the same destructor body, so a change to FontDestructor reaches both
// routines.
XRT_GUEST_ROUTINE(sym::Font_DeletingDestructor, DeleteWithBody<FontDestructor>);
XRT_GUEST_ROUTINE(sym::Font_GetGlyph, GetGlyph);
XRT_GUEST_ROUTINE(sym::Font_HasGlyph, HasGlyph);
XRT_GUEST_ROUTINE(sym::Font_GetGlyphSize, GetGlyphSize);
XRT_GUEST_ROUTINE(sym::Font_GetScaledMetrics, GetScaledMetrics);
XRT_GUEST_ROUTINE(sym::Font_SetColour, SetColour);
XRT_GUEST_ROUTINE(sym::Font_GetFloat, GetFontValue);
// This setter is registered under two symbols; a change to it affects both.
XRT_GUEST_ROUTINE(sym::Font_SetFloat, SetFontValue);
XRT_GUEST_ROUTINE(sym::Font_SetFloatTwin, SetFontValue);
XRT_GUEST_ROUTINE(sym::Font_VisitPages, VisitPages);

}  // namespace orvane::main_image
