// The program's orvane.ini: its assignments as every start reads them, and
// the merge a save writes over the user's text. Promise: the merge writes
// every setting it is given, as a line of the setting's key with the value
// after its '=' and one blank.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "src/main/orvane_ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  orvane::ParseOrvaneIni(text);
  const std::vector<orvane::IniUpdate> updates = {{"Display", "vsync", "true"},
                                                  {"Display", "width", "1280"},
                                                  {"Audio", "volume", "0.5"}};
  const std::string merged = orvane::MergeOrvaneIni(text, updates, "present_vsync = false\n");
  orvane::ParseOrvaneIni(merged);
  const std::vector<std::string> lines = orvane::SplitLines(merged);
  for (const orvane::IniUpdate& update : updates) {
    const bool written = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      const size_t equals = line.find('=');
      return equals != std::string::npos &&
             orvane::LowerTrim(std::string_view(line).substr(0, equals)) == update.key &&
             line.substr(equals + 1) == " " + update.value;
    });
    FUZZ_CHECK(written);
  }
  return 0;
}
