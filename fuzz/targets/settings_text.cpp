// A settings file as the runtime reads it line by line (TOML values, INI
// forms beside them). Promise: every line's text lies inside the file, and
// the lines come in order.

#include <string_view>

#include "fuzz/fuzz_target.h"
#include "xrt/base/config_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int previous = 0;
  for (const xrt::config_text::Line& line : xrt::config_text::ReadLines(text)) {
    FUZZ_CHECK(line.number > previous);
    previous = line.number;
    FUZZ_CHECK(line.text.empty() || (line.text.data() >= text.data() &&
                                     line.text.data() + line.text.size() <= text.data() + text.size()));
    if (line.value) xrt::config_text::EncodeValue(*line.value, true);
  }
  return 0;
}
