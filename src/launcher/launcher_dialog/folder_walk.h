#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

namespace orvane::launcher {

enum class WalkEntry { kFile, kFolder, kLink, kOther };

// Walks the tree under `root` depth first, entering each folder where the
// walk meets it, with the entries of a folder in the order the system lists
// them. Links (and junctions) are reported as kLink and never followed.
// `visit` returns false to end the walk. A folder that cannot be listed, or
// whose listing fails part-way, goes to `failed` and the walk goes on.
// Returns false when `visit` ended it.
bool WalkFolder(
    const std::filesystem::path& root,
    const std::function<bool(const std::filesystem::path&, WalkEntry)>& visit,
    const std::function<void(const std::filesystem::path&, const std::error_code&)>& failed);

}  // namespace orvane::launcher
