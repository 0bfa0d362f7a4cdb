#pragma once
// Texture resources made from the texture descriptions of packed data files,
// and the shared texture table that gives every description one surface
// object however many resources are loaded from it.

#include "generated/default/data/packed_tree.h"

namespace orvane::main_image {

// Allocated by the caller, filled by LoadTexture.
struct TextureResource {
  be<uint32_t> word0;  // 0 after loading; the callers' own
  be<uint32_t> word4;  // likewise
  be<uint32_t> width;
  be<uint32_t> height;
  be<uint32_t> surface;  // the shared surface object; 0 when it could not be made
};
XRT_CHECK_OFFSET(TextureResource, width, 8);
XRT_CHECK_OFFSET(TextureResource, surface, 16);
XRT_CHECK_SIZE(TextureResource, 20);

// One description's surface and how many resources hold it.
struct SharedTextureRecord {
  be<uint32_t> surface;
  be<uint32_t> tree;
  be<uint32_t> node;
  be<uint32_t> count;
};
XRT_CHECK_SIZE(SharedTextureRecord, 16);

gp<TextureResource> LoadTexture(GuestContext& c, gp<TextureResource> resource, ByValue<PackedNode> description);
void ReleaseTexture(GuestContext& c, gp<TextureResource> resource);

}  // namespace orvane::main_image
