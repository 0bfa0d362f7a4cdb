/*
 * Checks the text side of the file system, with no host folder or device involved: splitting guest
 * paths, normalizing device prefixes and matching name patterns. Each test walks a table of inputs
 * and expected results and prints the failing input. The path and prefix tables hold refused
 * inputs beside accepted ones, so a looser parser fails here as well as a stricter one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xrt/vfs/guest_path.h"
#include "xrt/vfs/status.h"
#include "xrt/vfs/wildcard.h"

namespace xrt::vfs {
namespace {

using namespace std::string_literals;

TEST(GuestPathTest, SplitsDeviceAndNames) {
  struct Case {
    // A std::string rather than a C string, so that a row can carry a NUL. Without the s suffix,
    // "game:\\x.xex\0.txt" would end at the NUL and be tested as the valid path game:\x.xex.
    std::string text;
    uint32_t status;
    std::string device;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"game:\\default.xex", kStatusSuccess, "game:", {"default.xex"}},
      {"GAME:\\Media\\Module\\X.XEX", kStatusSuccess, "game:", {"Media", "Module", "X.XEX"}},
      {"d:/media/module/x.xex", kStatusSuccess, "d:", {"media", "module", "x.xex"}},
      {"game:\\media/module\\\\x.xex\\", kStatusSuccess, "game:", {"media", "module", "x.xex"}},
      {"game:", kStatusSuccess, "game:", {}},
      {"game:\\", kStatusSuccess, "game:", {}},
      {"game:\\.\\media\\.", kStatusSuccess, "game:", {"media"}},
      {"game:\\..a\\a..\\.b", kStatusSuccess, "game:", {"..a", "a..", ".b"}},
      // No device at all.
      {"\\media\\x.xex", kStatusObjectPathSyntaxBad, "", {}},
      {"media\\x.xex", kStatusObjectPathSyntaxBad, "", {}},
      {":\\x.xex", kStatusObjectPathSyntaxBad, "", {}},
      {"media\\game:\\x", kStatusObjectPathSyntaxBad, "", {}},
      // Names that could climb out of the device folder.
      {"game:\\..\\outside.txt", kStatusObjectNameInvalid, "", {}},
      {"game:\\media\\..\\..\\x", kStatusObjectNameInvalid, "", {}},
      {"game:\\media\\..", kStatusObjectNameInvalid, "", {}},
      {"game:\\...\\x", kStatusObjectNameInvalid, "", {}},
      {"game:\\.. \\x", kStatusObjectNameInvalid, "", {}},
      {"game:\\C:\\Windows\\win.ini", kStatusObjectNameInvalid, "", {}},
      {"game:C:\\x", kStatusObjectNameInvalid, "", {}},
      {"game:\\d:\\x", kStatusObjectNameInvalid, "", {}},
      {"game:\\x.xex:stream", kStatusObjectNameInvalid, "", {}},
      {"game:\\x.xex\0.txt"s, kStatusObjectNameInvalid, "", {}},
      {"ga\0me:\\x"s, kStatusObjectNameInvalid, "", {}},
  };
  for (const Case& c : cases) {
    // Starts from recognizable values: on success both must be replaced, also by an empty list of
    // names as for "game:", and on a refusal the device must still read "untouched:".
    GuestPath path{"untouched:", {"untouched"}};
    EXPECT_EQ(ParseGuestPath(c.text, &path), c.status) << c.text;
    if (c.status == kStatusSuccess) {
      EXPECT_EQ(path.device, c.device) << c.text;
      EXPECT_EQ(path.names, c.names) << c.text;
    } else {
      EXPECT_EQ(path.device, "untouched:") << "a refused path leaves the output alone: " << c.text;
    }
  }
}

TEST(GuestPathTest, NormalizesDevicePrefixes) {
  struct Case {
    std::string prefix;
    // Without a value where the prefix is refused: an empty name, or a separator or second colon
    // inside it. A missing final colon is added and a trailing separator dropped, so "GAME" and
    // "Game:\\" both give "game:".
    std::optional<std::string> normal;
  };
  const Case cases[] = {
      {"game:", "game:"}, {"GAME", "game:"},   {"Game:\\", "game:"},    {"d:/", "d:"},
      {"", std::nullopt}, {":", std::nullopt}, {"a\\b:", std::nullopt}, {"a:b:", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeDevicePrefix(c.prefix), c.normal) << c.prefix;
}

// The rows with several stars need backtracking. For "aXbYbZc" against "a*b*c" the first star
// takes "X" and the second "YbZ"; "abcd" fails because nothing in the pattern can take the final
// "d".
TEST(WildcardTest, MatchesNamesWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"x.xex", "*", true},
      {"x.xex", "", true},
      {"X.XEX", "*.xex", true},
      {"x.xex", "*.XEX", true},
      {"x.xex.bak", "*.xex", false},
      {"xex", "*.xex", false},
      {"a.b.xex", "*.xex", true},
      {"sela_normal.xex", "sela_*.xex", true},
      {"tamo_normal.xex", "sela_*.xex", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abc", "a*b*c", true},
      {"aXbYbZc", "a*b*c", true},
      {"abcd", "a*b*c", false},
      {"", "*", true},
      {"", "?", false},
      {"abc", "***", true},
      {"default.xex", "DEFAULT.XEX", true},
      {"default.xex", "default.xe", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
  }
}

}  // namespace
}  // namespace xrt::vfs
