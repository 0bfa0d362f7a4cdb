#pragma once
// The launcher's typeface as the build embedded it (launcher_font_data.cpp,
// generated): the bytes of its TrueType file.

#include <cstddef>

namespace orvane::launcher {

struct LauncherFontData {
  const unsigned char* bytes;
  size_t size;
};

LauncherFontData EmbeddedLauncherFont();

}  // namespace orvane::launcher
