#pragma once
// Paths of renderer settings: used unchanged when absolute, taken relative
// to the program's folder otherwise.

#include <filesystem>
#include <string_view>

namespace pavik::gpu {

std::filesystem::path ResolveExeRelativePath(std::string_view utf8);

}  // namespace pavik::gpu
