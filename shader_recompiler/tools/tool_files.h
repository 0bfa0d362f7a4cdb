#pragma once
// Whole-file reads and writes of the shader tools, reporting on standard
// error.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace deridivevov {

// The file's bytes. Nothing, after the line "DeridIvevov: cannot open {path}"
// (or "cannot read" when it opened but did not read whole), otherwise.
std::optional<std::vector<uint8_t>> ReadAllBytes(const std::filesystem::path& path);

// Opens the file for binary writing, creating or truncating it, and writes
// `bytes` whole. False after a line "DeridIvevov: " with what failed.
bool WriteToolFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace deridivevov
