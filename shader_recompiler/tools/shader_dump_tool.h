#pragma once
// The shader dump tool mode: copies every Xenos shader container of the game
// images the runtime loads (the main image and the gameplay modules) into a
// folder, one file per distinct container, with a manifest of every place
// where one was found. The folder is what the translation tool compiles.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace xrt {
class Runtime;
}

namespace orvane::pavik_tool {

struct DumpResult {
  uint64_t occurrences = 0;  // manifest rows
  uint64_t unique = 0;       // container files of this run
  uint64_t rejected = 0;     // candidates that failed a check, over all images
  std::vector<std::string> notes;
};

// Dumps the containers of the runtime's main image and of each gameplay
// module, loading and unloading the modules one at a time, into `folder`
// (made when missing). Files of earlier runs stay. False, with `error` set,
// when nothing could be scanned, a file could not be written or the main
// image holds no container.
bool DumpShaders(xrt::Runtime& runtime, const std::filesystem::path& folder, DumpResult& result,
                 std::string& error);

}  // namespace orvane::pavik_tool
