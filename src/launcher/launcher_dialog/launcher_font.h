#pragma once
// The launcher's seven sizes of one typeface, chosen by the display height.

struct ImFont;
struct ImFontAtlas;

namespace orvane::launcher {

inline constexpr float kLauncherFontSizes[] = {15, 18, 22, 27, 33, 40, 50};

// Adds the seven fonts to `atlas` from the typeface built into the program.
void LoadLauncherFont(ImFontAtlas* atlas);

// The largest loaded font of at most display height / 36 pixels (the
// smallest loaded one when all are larger); null when none is loaded.
ImFont* ChooseLauncherFont(float display_height);

}  // namespace orvane::launcher
