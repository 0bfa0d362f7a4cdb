#pragma once
// The renderer line of orvane.ini ("orvane_renderer = pavik" before the
// first section header), rewritten in place: every other line keeps its
// bytes and its place, and the file keeps its style of line ends.

#include <filesystem>
#include <string>
#include <string_view>

namespace orvane::launcher {

inline constexpr const char* kRendererLine = "orvane_renderer = pavik";

// `text` with its top-level orvane_renderer lines removed and, for Pavik,
// the renderer line first.
std::string WithRendererLine(std::string_view text, bool pavik);

// Rewrites the file at `path` through path + ".tmp". False with `error` set
// when the file was left as it was: it exists but cannot be read, or the
// new text cannot be written whole, or it cannot replace the file.
bool WriteRendererSetting(const std::filesystem::path& path, bool pavik, std::string& error);

}  // namespace orvane::launcher
