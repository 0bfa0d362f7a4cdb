/*
 * Loads the embedded typeface once per launcher size and later picks one of the results by display
 * height. LoadLauncherFont fills the shared pointer table that ChooseLauncherFont reads, so until
 * it has run with an atlas the choice is null.
 */
#include "src/launcher/launcher_dialog/launcher_font.h"

#include <imgui.h>

#include <cstdio>

#include "src/launcher/launcher_dialog/launcher_font_data.h"

namespace orvane::launcher {
namespace {

constexpr int kSizeCount = sizeof(kLauncherFontSizes) / sizeof(kLauncherFontSizes[0]);
ImFont* g_launcher_fonts[kSizeCount] = {};

// Pairs of first and last character, both included, ended by 0: Latin-1, then dashes, curly
// quotes, the bullet and the ellipsis.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x2019,
                                    0x201C, 0x201D, 0x2022, 0x2022, 0x2026, 0x2026, 0};

}  // namespace

void LoadLauncherFont(ImFontAtlas* atlas) {
  const LauncherFontData data = EmbeddedLauncherFont();
  for (int i = 0; i < kSizeCount; ++i) {
    // Cleared even without an atlas, so no pointer into an earlier one remains.
    g_launcher_fonts[i] = nullptr;
    if (!atlas) continue;
    ImFontConfig config;
    std::snprintf(config.Name, sizeof(config.Name), "Roboto Medium %.0fpx (launcher)",
                  kLauncherFontSizes[i]);
    config.OversampleH = 2;
    config.OversampleV = 1;
    // The data stays in the program; the atlas only reads it.
    config.FontDataOwnedByAtlas = false;
    g_launcher_fonts[i] = atlas->AddFontFromMemoryTTF(const_cast<unsigned char*>(data.bytes),
                                                      static_cast<int>(data.size),
                                                      kLauncherFontSizes[i], &config, kGlyphRanges);
  }
}

ImFont* ChooseLauncherFont(float display_height) {
  const float target = display_height / 36.0f;
  ImFont* chosen = nullptr;
  ImFont* smallest = nullptr;
  for (int i = 0; i < kSizeCount; ++i) {
    ImFont* font = g_launcher_fonts[i];
    if (!font) continue;
    if (!smallest) smallest = font;
    // The last match wins, which relies on ascending sizes. A height of 1080 gives a target of 30
    // and the 27 px font; 480 gives 13.3, so the smallest is used.
    if (kLauncherFontSizes[i] <= target) chosen = font;
  }
  return chosen ? chosen : smallest;
}

}  // namespace orvane::launcher
