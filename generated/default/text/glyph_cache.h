#pragma once
// A font's glyph cache: the guest library's ordered map (a red-black tree
// whose head node is also the nil leaf) from character code to glyph.

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

struct GlyphInfo {
  be<int32_t> page;
  be<float> x;
  be<float> y;
  be<float> width;
  be<float> height;
};
XRT_CHECK_SIZE(GlyphInfo, 20);

struct GlyphNode {
  be<uint32_t> left;
  be<uint32_t> parent;  // the head's: the root
  be<uint32_t> right;
  be<uint32_t> key;
  GlyphInfo value;
  uint8_t colour;  // 0 red, 1 black
  uint8_t nil;     // 1 for the head only
  uint8_t pad[2];
};
XRT_CHECK_OFFSET(GlyphNode, key, 12);
XRT_CHECK_OFFSET(GlyphNode, value, 16);
XRT_CHECK_OFFSET(GlyphNode, colour, 36);
XRT_CHECK_OFFSET(GlyphNode, nil, 37);
XRT_CHECK_SIZE(GlyphNode, 40);

struct GlyphCache {
  be<uint32_t> proxy;
  uint8_t unused[20];
  be_gp<GlyphNode> head;  // left: first node, parent: root, right: last node
  be<uint32_t> count;
};
XRT_CHECK_OFFSET(GlyphCache, head, 24);
XRT_CHECK_OFFSET(GlyphCache, count, 28);
XRT_CHECK_SIZE(GlyphCache, 32);

// Empty, with a new proxy and head node.
void ConstructGlyphCache(GuestContext& c, gp<GlyphCache> cache);
// Erases every node, frees the head and the proxy.
void DestroyGlyphCache(GuestContext& c, gp<GlyphCache> cache);
// The node of `key`, or 0.
gp<GlyphNode> FindGlyph(gp<GlyphCache> cache, uint32_t key);
// Inserts a key that is not in the cache yet.
void InsertGlyph(GuestContext& c, gp<GlyphCache> cache, uint32_t key, const GlyphInfo& value);

}  // namespace orvane::main_image
