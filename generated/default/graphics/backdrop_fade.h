#pragma once
// The backdrop cross-fade: the full-screen picture under the front end and
// the stages. A requested picture is read in the background, made a texture
// in slot 1 and faded in over slot 0's picture; a completed fade moves
// slot 1 into slot 0.

#include "generated/default/graphics/drawing_resources.h"

namespace orvane::main_image {

// What the file loader reports of a backdrop read besides its buffer: the
// file's size, valid once the done byte is set.
struct BackdropLoadReport {
  be<uint32_t> size;
  uint8_t done;
  uint8_t pad5[3];
};
XRT_CHECK_SIZE(BackdropLoadReport, 8);

// A backdrop file: a 128-byte header and 1280 x 720 pixels of four bytes.
inline constexpr uint32_t kBackdropFileSize = 3686528;

inline gp<BackdropFade> TheBackdropFade(GuestContext& c) {
  return gp<BackdropFade>(c.Data<be<uint32_t>>(sym::BackdropFadePtr)->get());
}

void RequestBackdrop(GuestContext& c, int32_t image, int32_t level);
void StartBackdropLoad(GuestContext& c, gp<BackdropFade> fade, uint32_t image);
void AcceptLoadedBackdrop(GuestContext& c, gp<BackdropFade> fade);
void DrawBackdrop(GuestContext& c);

}  // namespace orvane::main_image
