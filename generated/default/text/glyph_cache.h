#pragma once
// A font's glyph cache: the guest library's ordered map
// (xrt/guestlib/containers/tree.h) from character code to glyph.

#include "generated/default/crt_calls.h"
#include "xrt/guestlib/containers/tree.h"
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

using GlyphCache = xrt::containers::GuestTree;
inline constexpr xrt::containers::TreeShape kGlyphCacheShape{sizeof(GlyphInfo)};
static_assert(kGlyphCacheShape.node_size() == 40);

// Empty, with a new proxy and head node.
inline void ConstructGlyphCache(GuestContext& c, gp<GlyphCache> cache) {
  xrt::containers::ConstructTree(c, kImageHeap, cache, kGlyphCacheShape);
}
// Erases every node, frees the head and the proxy.
inline void DestroyGlyphCache(GuestContext& c, gp<GlyphCache> cache) {
  xrt::containers::DestroyTree(c, kImageHeap, cache, kGlyphCacheShape);
}
// The glyph of `code`, or 0.
inline gp<GlyphInfo> FindGlyph(gp<GlyphCache> cache, uint32_t code) {
  const gp<xrt::containers::TreeNode> node = xrt::containers::FindInTree(cache, kGlyphCacheShape, code);
  return node ? xrt::containers::ValueOf<GlyphInfo>(node) : gp<GlyphInfo>();
}
// Adds a glyph; one that finds no room is looked up again the next time.
inline void InsertGlyph(GuestContext& c, gp<GlyphCache> cache, uint32_t code, const GlyphInfo& glyph) {
  const gp<xrt::containers::TreeNode> node = xrt::containers::InsertIntoTree(c, kImageHeap, cache, kGlyphCacheShape, code);
  if (node) *xrt::containers::ValueOf<GlyphInfo>(node) = glyph;
}

}  // namespace orvane::main_image
