// A sound bank as the sound engine loads one. Promise: no read outside the
// bank.

#include <span>
#include <string>

#include "fuzz/fuzz_target.h"
#include "xrt/audio/xact/sound_bank_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  xrt::audio::xact::ParseSoundBank(std::span(data, size), error);
  return 0;
}
