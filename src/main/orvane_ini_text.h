#pragma once
// The text of orvane.ini without the settings behind it: its lines, its
// value forms, its assignments and the merge a save writes. Nothing here
// touches a file or a setting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane {

inline constexpr std::string_view kOverlayBeginMarker =
    "# --- overlay settings (saved in-game by F4; managed block, hand edits here are lost) ---";
inline constexpr std::string_view kOverlayEndMarker = "# --- end overlay settings ---";

// Text forms of the file's values.
std::string Trim(std::string_view text);
std::string LowerTrim(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);
std::optional<int32_t> ParseInt(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// The text split at LF, a CR before it dropped; a last piece without LF is a
// line when not empty.
std::vector<std::string> SplitLines(std::string_view text);

// The assignments of the file's text by full key ("display.vsync", or a key
// standing alone before the first header); the last one of a key counts.
std::unordered_map<std::string, std::string> ParseOrvaneIni(std::string_view text);

struct IniUpdate {
  std::string section;
  std::string key;
  std::string value;
};

// `text` with the updates written into their sections (missing sections
// appended) and the overlay block renewed.
std::string MergeOrvaneIni(std::string_view text, const std::vector<IniUpdate>& updates,
                           std::string_view overlay);

}  // namespace orvane
