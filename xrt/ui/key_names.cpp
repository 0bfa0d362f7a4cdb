/*
 * Finds the scancode for a key name in three steps: letters and the digits 1 to 9 by arithmetic,
 * F1 to F9 by arithmetic, and everything else by a linear search of a table. A scancode names a
 * position on the keyboard, so a binding stays on the same physical key whatever the layout.
 */
#include "xrt/ui/key_names.h"

#include <array>
#include <cctype>

namespace xrt::ui {
namespace {

struct NamedKey {
  std::string_view name;
  SDL_Scancode scancode;
};

// Holds what the arithmetic in ScancodeFromKeyName leaves over, hence 0 and F10 to F12. The size
// must grow with each added entry, or the array does not compile.
constexpr std::array<NamedKey, 32> kNamedKeys = {{
    {"Escape", SDL_SCANCODE_ESCAPE},
    {"Backtick", SDL_SCANCODE_GRAVE},
    {"Tab", SDL_SCANCODE_TAB},
    {"Space", SDL_SCANCODE_SPACE},
    {"Enter", SDL_SCANCODE_RETURN},
    {"Backspace", SDL_SCANCODE_BACKSPACE},
    {"Insert", SDL_SCANCODE_INSERT},
    {"Delete", SDL_SCANCODE_DELETE},
    {"Home", SDL_SCANCODE_HOME},
    {"End", SDL_SCANCODE_END},
    {"PageUp", SDL_SCANCODE_PAGEUP},
    {"PageDown", SDL_SCANCODE_PAGEDOWN},
    {"Up", SDL_SCANCODE_UP},
    {"Down", SDL_SCANCODE_DOWN},
    {"Left", SDL_SCANCODE_LEFT},
    {"Right", SDL_SCANCODE_RIGHT},
    {"Pause", SDL_SCANCODE_PAUSE},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
    {"Minus", SDL_SCANCODE_MINUS},
    {"Equals", SDL_SCANCODE_EQUALS},
    {"LeftBracket", SDL_SCANCODE_LEFTBRACKET},
    {"RightBracket", SDL_SCANCODE_RIGHTBRACKET},
    {"Backslash", SDL_SCANCODE_BACKSLASH},
    {"Semicolon", SDL_SCANCODE_SEMICOLON},
    {"Apostrophe", SDL_SCANCODE_APOSTROPHE},
    {"Comma", SDL_SCANCODE_COMMA},
    {"Period", SDL_SCANCODE_PERIOD},
    {"Slash", SDL_SCANCODE_SLASH},
    {"F10", SDL_SCANCODE_F10},
    {"F11", SDL_SCANCODE_F11},
    {"F12", SDL_SCANCODE_F12},
    {"0", SDL_SCANCODE_0},
}};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast matters: std::tolower is undefined for a negative char other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

SDL_Scancode ScancodeFromKeyName(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // "d" becomes 'D', 3 past 'A', and gives SDL_SCANCODE_A + 3, the D key. "0" passes both tests
    // and reaches the table.
    if (c >= 'A' && c <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A'));
    // SDL orders the digit keys 1 ... 9, 0.
    if (c >= '1' && c <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
  }
  // "F7" gives SDL_SCANCODE_F1 + 6. "F0" fails the digit test, is not in the table either, and
  // ends as unknown.
  if (name.size() == 2 && (name[0] == 'F' || name[0] == 'f') && name[1] >= '1' && name[1] <= '9') {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (name[1] - '1'));
  }
  for (const NamedKey& key : kNamedKeys) {
    if (EqualsIgnoringCase(key.name, name)) return key.scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}

}  // namespace xrt::ui
