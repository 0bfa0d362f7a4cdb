// The sound engine's global settings file. Promise: no read outside the
// file.

#include <span>
#include <string>

#include "fuzz/fuzz_target.h"
#include "xrt/audio/xact/global_settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  xrt::audio::xact::ParseGlobalSettings(std::span(data, size), error);
  return 0;
}
