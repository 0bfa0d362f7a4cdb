/*
 * Splits guest paths into a device and names, and brings device prefixes to the same form, so that
 * a prefix registered as "GAME" matches a path starting with "Game:". ParseGuestPath and
 * NormalizeDevicePrefix must agree on that form, lower case with one final colon, because the
 * device table is searched by exact text.
 */
#include "xrt/vfs/guest_path.h"

#include <algorithm>

#include "xrt/vfs/status.h"

namespace xrt::vfs {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ".." climbs out of a folder; hosts that drop trailing dots and blanks from
// names (Windows) also read "...", ". ." or ".. " that way.
bool IsOnlyDotsAndBlanks(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c == '.' || c == ' '; });
}

}  // namespace

uint32_t ParseGuestPath(std::string_view text, GuestPath* out) {
  // A host call that takes a C string would stop at the NUL and act on a shorter path than the one
  // checked here.
  if (text.find('\0') != std::string_view::npos) return kStatusObjectNameInvalid;
  const size_t colon = text.find(':');
  // A colon after a separator belongs to a name, so "\media\a:b" has no device prefix.
  if (colon == std::string_view::npos || colon == 0 ||
      std::any_of(text.begin(), text.begin() + colon, IsSeparator)) {
    return kStatusObjectPathSyntaxBad;
  }
  // Filled on the side, so *out stays untouched when a later name is refused.
  GuestPath path;
  path.device = AsciiLower(text.substr(0, colon + 1));
  std::string_view rest = text.substr(colon + 1);
  while (!rest.empty()) {
    const auto end = std::find_if(rest.begin(), rest.end(), IsSeparator);
    const std::string_view name(rest.begin(), end);
    // Takes the separator along with the name, unless the name ran to the end of the text.
    rest.remove_prefix(name.size() + (end == rest.end() ? 0 : 1));
    if (name.empty() || name == ".") continue;
    if (IsOnlyDotsAndBlanks(name) || name.find(':') != std::string_view::npos) {
      return kStatusObjectNameInvalid;
    }
    path.names.emplace_back(name);
  }
  *out = std::move(path);
  return kStatusSuccess;
}

std::optional<std::string> NormalizeDevicePrefix(std::string_view prefix) {
  while (!prefix.empty() && IsSeparator(prefix.back())) prefix.remove_suffix(1);
  // Removes a single colon, so "game::" still holds one and is refused below.
  if (!prefix.empty() && prefix.back() == ':') prefix.remove_suffix(1);
  if (prefix.empty() || std::any_of(prefix.begin(), prefix.end(), [](char c) {
        return IsSeparator(c) || c == ':' || c == '\0';
      })) {
    return std::nullopt;
  }
  return AsciiLower(prefix) + ':';
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return lower;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

}  // namespace xrt::vfs
