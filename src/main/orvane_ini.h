#pragma once
// The settings file orvane.ini beside the program: four sections of friendly
// settings that are mapped onto the runtime's settings at every start, a
// managed block of further settings that the in-game settings overlay saves,
// and the user's own lines and comments, which a save keeps.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xrt {
struct PathConfig;
}

namespace orvane {

inline constexpr std::string_view kIniFileName = "orvane.ini";
inline constexpr std::string_view kOlderIniFileName = "orvane_cvars.ini";
inline constexpr std::string_view kOverlayBeginMarker =
    "# --- overlay settings (saved in-game by F4; managed block, hand edits here are lost) ---";
inline constexpr std::string_view kOverlayEndMarker = "# --- end overlay settings ---";

// The text of a new orvane.ini (37 lines, each ended by '\n').
extern const char* const OrvaneIniDefaultText;

// Text forms of the file's values.
std::string Trim(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);
std::optional<int32_t> ParseInt(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
void SetIntSetting(std::string_view name, int32_t value);
void SetDoubleSetting(std::string_view name, double value);
std::filesystem::path ResolveStoragePath(const std::filesystem::path& exe_folder,
                                         std::string_view text);

// The assignments of the file's text by full key ("display.vsync", or a key
// standing alone before the first header); the last one of a key counts.
std::unordered_map<std::string, std::string> ParseOrvaneIni(std::string_view text);

// The start of every run: creates the file from the default text when it is
// missing, maps its friendly keys onto the settings and the folders, points
// the folders' settings file at it, migrates orvane_cvars.ini and supplies
// the default game data folder ("assets" beside the program).
void LoadOrvaneIni(const std::filesystem::path& exe_folder, xrt::PathConfig& paths);

struct IniUpdate {
  std::string section;
  std::string key;
  std::string value;
};

// The friendly settings' current values, in the file's order.
std::vector<IniUpdate> CurrentIniUpdates();
// The lines of the overlay block: the settings' serialization without the
// settings the sections carry, the folders and the start-up switches.
std::string OverlayText();

// `text` with the updates written into their sections (missing sections
// appended) and the overlay block renewed.
std::string MergeOrvaneIni(std::string_view text, const std::vector<IniUpdate>& updates,
                           std::string_view overlay);

// Writes the current settings into `folder`'s orvane.ini through
// orvane.ini.tmp. False (logged) when the file was left as it was.
bool SaveOrvaneIni(const std::filesystem::path& folder);

}  // namespace orvane
