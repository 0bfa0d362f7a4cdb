#pragma once
// The numbers and key texts the layout readers find in the image's data,
// put there for the targets that read layouts.

#include "fuzz/guest_file.h"
#include "generated/default/tests/layout_image_data.h"

namespace orvane::fuzz {

inline void PutLayoutData(GuestFile& file) {
  using namespace main_image;
  for (const auto& [symbol, value] : kLayoutFloats) *gp<be<float>>(ThisImage().Address(symbol)) = value;
  for (const auto& [symbol, text] : kLayoutKeyTexts) file.PutText(ThisImage().Address(symbol), text);
}

}  // namespace orvane::fuzz
