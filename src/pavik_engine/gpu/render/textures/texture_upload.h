#pragma once
// Uploads of guest texture data into a record's host texture: for each level
// and layer the guest data are untiled, byte-swapped and converted into the
// current frame's upload ring and copied into the texture. Linear textures
// are converted in one batch before the command list is submitted, tiled
// ones at once. Render thread under the Video's device mutex, with a frame
// open.

#include <cstdint>

#include "src/pavik_engine/gpu/render/textures/fetch_constant.h"

namespace pavik::gpu {

struct TextureRecord;

// False when the upload ring had no room (the levels recorded so far stay
// recorded) or no frame is open.
bool UploadTexture(TextureRecord& record, const FetchConstant& fetch, bool deferred);

// Runs every pending conversion in the order queued and empties the list.
void FlushPendingTextureConversions();

}  // namespace pavik::gpu
