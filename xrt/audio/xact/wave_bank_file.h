#pragma once
// The sound tool's wave bank file (.xwb) as the console stores it: a header
// ("DNBW", big-endian) with five segments (bank data, entry metadata, seek
// tables, entry names, wave data), then one metadata entry per wave. Each
// wave's format is packed in one word; its data lies in the wave data
// segment. Everything the file says is checked against its size; a loop
// region outside its wave is dropped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace xrt::audio::xact {

enum class WaveFormat : uint8_t { kPcm = 0, kXma = 1, kAdpcm = 2, kWma = 3 };

struct WaveEntry {
  WaveFormat format = WaveFormat::kPcm;
  uint32_t channels = 0;
  uint32_t sample_rate = 0;
  uint32_t block_align = 0;      // bytes of one block (PCM: one sample frame)
  uint32_t bits_per_sample = 0;  // PCM: 8 or 16
  uint32_t duration = 0;         // sample frames; 0 when the bank doesn't say (compact banks)
  uint64_t data_offset = 0;      // from the start of the bank
  uint32_t data_length = 0;
  uint32_t loop_start = 0;       // sample frames
  uint32_t loop_length = 0;      // 0 when the wave has no loop region
};

struct WaveBankFile {
  std::string name;
  bool streaming = false;
  std::vector<WaveEntry> entries;
};

// The header bytes needed before a wave bank can be parsed: the fixed header
// and, once it is known, everything up to the end of the entry names.
inline constexpr uint32_t kWaveBankHeaderSize = 52;
// How much of a streaming bank's start is read to parse it, at most.
inline constexpr uint32_t kMaxWaveBankTableBytes = 16u << 20;
// The end of the table segments (all but the wave data) as the header at
// `header` (kWaveBankHeaderSize bytes) gives it, or nullopt when the header
// is not a wave bank's.
std::optional<uint64_t> WaveBankTablesEnd(std::span<const uint8_t> header);

// Parses a bank whose first bytes are `bytes` and whose whole size is
// `bank_size` (the size of `bytes` for a bank in memory; for a streaming
// bank, its size in the file, with `bytes` reaching at least to the end of
// its tables). On failure `error` says what is wrong.
std::optional<WaveBankFile> ParseWaveBank(std::span<const uint8_t> bytes, uint64_t bank_size,
                                          std::string& error);

}  // namespace xrt::audio::xact
