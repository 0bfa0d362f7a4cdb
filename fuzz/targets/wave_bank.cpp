// A wave bank as the sound engine loads one in memory, and each of its waves
// decoded as the mixer plays it. Promise: every entry's data lies inside the
// bank, and a decoded wave has its frames times channels of samples.

#include <span>
#include <string>

#include "fuzz/fuzz_target.h"
#include "xrt/audio/xact/wave_bank_file.h"
#include "xrt/audio/xact/wave_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace xrt::audio::xact;
  std::string error;
  const std::optional<WaveBankFile> bank = ParseWaveBank(std::span(data, size), size, error);
  if (!bank) return 0;
  for (const WaveEntry& entry : bank->entries) {
    FUZZ_CHECK(entry.data_offset <= size && entry.data_length <= size - entry.data_offset);
    const std::optional<DecodedWave> wave =
        DecodeWave(entry, std::span(data + entry.data_offset, entry.data_length));
    if (wave && !wave->silent()) FUZZ_CHECK(wave->samples.size() == size_t{wave->frames} * wave->channels);
  }
  return 0;
}
