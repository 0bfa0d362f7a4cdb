// The user's orvane.ini with its renderer line rewritten, as the launcher's
// settings page rewrites it, then read as the program's start reads its
// settings (the lines before the first section header). Promise: the start
// finds the renderer the launcher chose: the one renderer line for Pavik,
// no renderer setting at all for the default renderer; and a second
// rewrite reads the same lines again.

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "src/launcher/launcher_dialog/renderer_setting.h"
#include "xrt/base/config_text.h"

namespace {

// The lines' texts as the start reads them.
std::vector<std::string> LineTexts(std::string_view text) {
  std::vector<std::string> texts;
  for (const xrt::config_text::Line& line : xrt::config_text::ReadLines(text)) texts.emplace_back(line.text);
  return texts;
}

// The values the start takes for the renderer, in order.
std::vector<std::string> RendererSettings(std::string_view text) {
  using xrt::config_text::Line;
  std::vector<std::string> values;
  for (const Line& line : xrt::config_text::ReadLines(text)) {
    if (line.kind == Line::Kind::kHeader) break;
    if (line.kind == Line::Kind::kAssignment && line.key == "orvane_renderer") {
      values.push_back(line.value.value_or("(no single value)"));
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool pavik : {true, false}) {
    const std::string rewritten = orvane::launcher::WithRendererLine(text, pavik);
    const std::vector<std::string> settings = RendererSettings(rewritten);
    if (pavik) {
      FUZZ_CHECK(settings == std::vector<std::string>{"pavik"});
    } else {
      FUZZ_CHECK(settings.empty());
    }
    FUZZ_CHECK(LineTexts(orvane::launcher::WithRendererLine(rewritten, pavik)) == LineTexts(rewritten));
  }
  return 0;
}
