// The program's orvane.ini: its assignments as every start reads them, and
// the merge a save writes over the user's text. Promise: the merge keeps the
// settings it writes, and its text read back yields each of them.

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
  const auto values = orvane::ParseOrvaneIni(merged);
  for (const orvane::IniUpdate& update : updates) {
    const auto it = values.find(orvane::LowerTrim(update.section) + "." + update.key);
    FUZZ_CHECK(it != values.end() && it->second == update.value);
  }
  return 0;
}
