#pragma once
// Where the program and the user's data live, and UTF-8 text for paths.

#include <filesystem>
#include <string>
#include <string_view>

namespace xrt {

// Paths as UTF-8 text and back, the same on every host (Windows paths are
// UTF-16 inside). Never throws: on Windows a malformed sequence (text from a
// file saved in another code page, a name with a lone surrogate) becomes
// U+FFFD; POSIX names are bytes and pass unchanged.
std::string path_to_utf8(const std::filesystem::path& path);
std::filesystem::path to_path(std::string_view utf8);

namespace filesystem {

// The running program's file, absolute; empty when the host cannot tell.
std::filesystem::path GetExecutablePath();
// The folder that holds it.
std::filesystem::path GetExecutableFolder();
// The folder for the user's own data: the XDG data home on Linux
// ($XDG_DATA_HOME, else ~/.local/share), the Documents folder on Windows.
// Empty when the host cannot tell.
std::filesystem::path GetUserFolder();

}  // namespace filesystem
}  // namespace xrt
