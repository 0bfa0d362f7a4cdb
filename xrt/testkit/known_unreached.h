#pragma once
// The calls of an image's code that reach no routine on purpose, as the
// image's known_unreached.txt lists them (the build's check of unreached
// calls keeps the file exact). Integration runs read it to tell a known stop
// from a new one.
//
// The file: `#` starts a comment; every other line is
//   <symbol> <libraries> <reason ...>   (the module code: `*` for every
//                                        library or names joined by commas)
//   <symbol> <reason ...>               (an image of one build)

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace xrt::testkit {

struct KnownUnreached {
  std::string symbol;
  // Empty: every library of the image.
  std::vector<std::string> libraries;
  std::string reason;
};

enum class UnreachedFileForm { kOneBuild, kPerLibrary };

// The file's entries; a line that has no reason fails the calling test.
std::vector<KnownUnreached> ReadKnownUnreached(const std::filesystem::path& file, UnreachedFileForm form);

// Whether `symbol` is listed for `library`.
bool IsKnownUnreached(const std::vector<KnownUnreached>& entries, std::string_view symbol, std::string_view library);

}  // namespace xrt::testkit
