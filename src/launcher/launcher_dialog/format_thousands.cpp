/*
 * Turns a number into text with thousands commas.
 */
#include "src/launcher/launcher_dialog/format_thousands.h"

namespace orvane::launcher {

std::string FormatThousands(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 1234, i = 1 leaves three digits to come, giving 1,234.
    if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace orvane::launcher
