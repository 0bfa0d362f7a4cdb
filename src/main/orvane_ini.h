#pragma once
// The settings file orvane.ini beside the program: four sections of friendly
// settings that are mapped onto the runtime's settings at every start, a
// managed block of further settings that the in-game settings overlay saves,
// and the user's own lines and comments, which a save keeps.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "src/main/orvane_ini_text.h"

namespace xrt {
struct PathConfig;
}

namespace orvane {

inline constexpr std::string_view kIniFileName = "orvane.ini";
inline constexpr std::string_view kOlderIniFileName = "orvane_cvars.ini";

// The text of a new orvane.ini (37 lines, each ended by '\n').
extern const char* const OrvaneIniDefaultText;

// Settings from the file's values.
void SetIntSetting(std::string_view name, int32_t value);
void SetDoubleSetting(std::string_view name, double value);
std::filesystem::path ResolveStoragePath(const std::filesystem::path& exe_folder,
                                         std::string_view text);

// The start of every run: creates the file from the default text when it is
// missing, maps its friendly keys onto the settings and the folders, points
// the folders' settings file at it, migrates orvane_cvars.ini and supplies
// the default game data folder ("assets" beside the program).
void LoadOrvaneIni(const std::filesystem::path& exe_folder, xrt::PathConfig& paths);

// The friendly settings' current values, in the file's order.
std::vector<IniUpdate> CurrentIniUpdates();
// The lines of the overlay block: the settings' serialization without the
// settings the sections carry, the folders and the start-up switches.
std::string OverlayText();

// Writes the current settings into `folder`'s orvane.ini through
// orvane.ini.tmp. False (logged) when the file was left as it was.
bool SaveOrvaneIni(const std::filesystem::path& folder);

}  // namespace orvane
