#pragma once
// Writing into the game data and DLC folders without ever leaving them: an
// existing link inside a target folder is never followed, neither as a
// folder on the way nor as the file written.

#include <filesystem>
#include <string>

namespace orvane::launcher {

// What a link in the way is reported as.
inline constexpr const char* kLinkInTheWay = "a link is in the way (links are not followed)";

// Makes `path` a folder (its parent must exist) unless one is there already.
// Empty on success, else the reason: kLinkInTheWay when `path` is a link, or
// the system's text.
std::string MakeOutputFolder(const std::filesystem::path& path);

// MakeOutputFolder for each level of `relative` below `root`, in order.
std::string MakeOutputFolders(const std::filesystem::path& root,
                              const std::filesystem::path& relative);

// Copies the file `from` to `to`, replacing a file there; a link at `to` is
// refused, not followed. Empty on success, else the reason (the system's
// text for the error, or kLinkInTheWay).
std::string CopyOutputFile(const std::filesystem::path& from, const std::filesystem::path& to);

// True when both files can be read and hold the same bytes.
bool SameFileContent(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace orvane::launcher
