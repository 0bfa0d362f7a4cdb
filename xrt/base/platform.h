#pragma once
// Host calls of the base services that differ between POSIX and Windows
// (platform_posix.cpp, platform_win.cpp). The public ones are declared in
// filesystem.h and thread.h.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace xrt::platform {

// An environment variable's value as UTF-8; nothing when it is not set.
std::optional<std::string> EnvironmentValue(std::string_view name);

// Writes `bytes` to "<path>.tmp", forces them to the disk and then moves the
// temporary file over `path` in one step, so that `path` holds either its old
// or its new contents. Returns an empty text on success, otherwise what
// failed; the temporary file is removed then and `path` is untouched.
std::string WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace xrt::platform
