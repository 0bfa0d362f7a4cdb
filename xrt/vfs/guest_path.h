#pragma once
// Guest paths: a device prefix ("game:") followed by names separated by
// backslashes or slashes ("game:\media\Module\x.xex"). Parsing splits a path
// into its device and its names and refuses every name that could reach
// outside the device's folder once joined to a host path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xrt::vfs {

struct GuestPath {
  std::string device;              // lower case, with its colon: "game:"
  std::vector<std::string> names;  // as written; empty for the device root
};

// Splits a guest path. Empty names ("a\\b") and "." are skipped. Returns
// kStatusSuccess; kStatusObjectPathSyntaxBad when the text has no device
// prefix; kStatusObjectNameInvalid for a NUL byte, a ".." name (or any name
// of only dots and blanks, which some hosts read as ".."), or a name with a
// colon (a drive letter or another device after the device).
uint32_t ParseGuestPath(std::string_view text, GuestPath* out);

// The canonical form of a device prefix as given to RegisterDevice: "GAME",
// "game:", "game:\" and "Game:/" all give "game:". Empty when the text is no
// device name (empty, or with a separator or a second colon inside).
std::optional<std::string> NormalizeDevicePrefix(std::string_view prefix);

// Guest names compare without regard to the case of ASCII letters; other
// bytes compare as they are.
std::string AsciiLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace xrt::vfs
