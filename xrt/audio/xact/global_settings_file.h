#pragma once
// The sound tool's global settings file (.xgs) as the console stores it
// ("FSGX", big-endian). The engine takes the names of its sound categories
// from it: a category's index is its place in the file's list.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace xrt::audio::xact {

struct GlobalSettingsFile {
  std::vector<std::string> category_names;
};

// On failure `error` says what is wrong.
std::optional<GlobalSettingsFile> ParseGlobalSettings(std::span<const uint8_t> bytes,
                                                      std::string& error);

}  // namespace xrt::audio::xact
