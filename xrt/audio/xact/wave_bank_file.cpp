/*
 * Turns the tables of a wave bank into a list of entries with format, data position and loop
 * region, or into an error text. WaveBankTablesEnd needs only the fixed header, so a caller can
 * learn how many bytes to load before it calls ParseWaveBank. That function checks the segments it
 * uses, reads the bank data, then walks the entries in their full or compact form, with
 * DecodeFormat unpacking the format word. The wave data itself is not read here, only checked for
 * its place in the bank.
 */
#include "xrt/audio/xact/wave_bank_file.h"

#include <fmt/format.h>

#include <algorithm>

#include "xrt/audio/xact/byte_reader.h"

namespace xrt::audio::xact {
namespace {

constexpr uint32_t kWaveBankSignature = 0x444E4257;  // "DNBW"
constexpr uint32_t kSegmentCount = 5;
constexpr uint32_t kSegmentBankData = 0;
constexpr uint32_t kSegmentEntryMetadata = 1;
constexpr uint32_t kSegmentWaveData = 4;

// The fields ParseWaveBank reads take the first 88 of these bytes: two words, 64 bytes of name and
// four more words.
constexpr uint32_t kBankDataSize = 96;
constexpr uint32_t kEntrySize = 24;
constexpr uint32_t kCompactEntrySize = 4;

constexpr uint32_t kFlagStreaming = 0x00000001;
constexpr uint32_t kFlagCompact = 0x00020000;

// An ADPCM format word stores its block size less this, per channel.
constexpr uint32_t kAdpcmBlockAlignOffset = 22;

struct Segment {
  uint32_t offset;
  uint32_t length;
};

struct WaveBankHeader {
  Segment segments[kSegmentCount];
};

// The three leading words and five offset and length pairs take 12 + 40 = 52 bytes, which is
// kWaveBankHeaderSize. One ok() test after the last read covers them all.
std::optional<WaveBankHeader> ReadWaveBankHeader(std::span<const uint8_t> bytes) {
  ByteReader reader(bytes);
  if (reader.U32() != kWaveBankSignature) return std::nullopt;
  reader.U32();  // content version
  reader.U32();  // header version
  WaveBankHeader header{};
  for (Segment& segment : header.segments) {
    segment.offset = reader.U32();
    segment.length = reader.U32();
  }
  if (!reader.ok()) return std::nullopt;
  return header;
}

// The packed format word: tag (2 bits), channels (3), sample rate (18),
// block size (8), 16-bit samples (1), from the lowest bit up.
bool DecodeFormat(uint32_t word, WaveEntry& entry, std::string& error) {
  // For example, 0x81177004 is PCM with 1 channel, 48000 Hz, block size 2 and 16-bit samples. The
  // two-bit tag can only give the four listed formats, so the switch below needs no default.
  entry.format = static_cast<WaveFormat>(word & 3);
  entry.channels = (word >> 2) & 7;
  entry.sample_rate = (word >> 5) & 0x3FFFF;
  const uint32_t align = (word >> 23) & 0xFF;
  entry.bits_per_sample = (word >> 31) ? 16 : 8;
  if (entry.channels == 0 || entry.sample_rate == 0) {
    error = fmt::format("format word {:08X} has no channels or no sample rate", word);
    return false;
  }
  switch (entry.format) {
    case WaveFormat::kPcm:
      // DecodeWave divides the data size by this and then reads whole sample frames, so it has to
      // be the true frame size and not zero.
      entry.block_align = entry.channels * entry.bits_per_sample / 8;
      if (align != entry.block_align) {
        error = fmt::format("PCM format word {:08X} has block size {} for {} channels of {} bits",
                            word, align, entry.channels, entry.bits_per_sample);
        return false;
      }
      break;
    case WaveFormat::kAdpcm:
      // A stored 48 in a stereo word gives (48 + 22) * 2 = 140 bytes a block.
      entry.block_align = (align + kAdpcmBlockAlignOffset) * entry.channels;
      entry.bits_per_sample = 4;
      break;
    case WaveFormat::kXma:
    case WaveFormat::kWma:
      entry.block_align = align;
      break;
  }
  return true;
}

}  // namespace

std::optional<uint64_t> WaveBankTablesEnd(std::span<const uint8_t> header_bytes) {
  const std::optional<WaveBankHeader> header = ReadWaveBankHeader(header_bytes);
  if (!header) return std::nullopt;
  // Starting from the header's size keeps the result from falling below it when the table segments
  // are empty. The sums are 64-bit, so an offset near the 32-bit limit doesn't wrap.
  uint64_t end = kWaveBankHeaderSize;
  for (uint32_t i = 0; i < kSegmentWaveData; ++i) {
    end = std::max<uint64_t>(end, uint64_t{header->segments[i].offset} + header->segments[i].length);
  }
  return end;
}

std::optional<WaveBankFile> ParseWaveBank(std::span<const uint8_t> bytes, uint64_t bank_size,
                                          std::string& error) {
  const std::optional<WaveBankHeader> header = ReadWaveBankHeader(bytes);
  if (!header) {
    error = bytes.size() < kWaveBankHeaderSize ? "the file is shorter than a wave bank header"
                                               : "the file is not a wave bank (no \"DNBW\")";
    return std::nullopt;
  }
  const auto table_fits = [&](const Segment& segment) {
    return ByteReader(bytes).Contains(segment.offset, segment.length);
  };
  const Segment& bank_segment = header->segments[kSegmentBankData];
  const Segment& meta_segment = header->segments[kSegmentEntryMetadata];
  const Segment& data_segment = header->segments[kSegmentWaveData];
  if (!table_fits(bank_segment) || bank_segment.length < kBankDataSize || !table_fits(meta_segment)) {
    error = "the bank data or entry segment lies outside the file";
    return std::nullopt;
  }
  // Measured against the whole bank, not `bytes`: for a streaming bank, `bytes` may stop where the
  // tables end.
  if (uint64_t{data_segment.offset} + data_segment.length > bank_size) {
    error = fmt::format("the wave data segment ({} bytes at {}) lies outside the bank of {} bytes",
                        data_segment.length, data_segment.offset, bank_size);
    return std::nullopt;
  }

  ByteReader bank(bytes, bank_segment.offset);
  WaveBankFile file;
  const uint32_t flags = bank.U32();
  const uint32_t count = bank.U32();
  file.name = bank.FixedText(64);
  const uint32_t element_size = bank.U32();
  bank.U32();  // entry name element size
  const uint32_t alignment = bank.U32();
  const uint32_t compact_format = bank.U32();
  file.streaming = (flags & kFlagStreaming) != 0;
  const bool compact = (flags & kFlagCompact) != 0;
  const uint32_t needed = compact ? kCompactEntrySize : kEntrySize;
  // Larger entries are accepted: element_size is the stride, and whatever follows the known fields
  // is skipped.
  if (element_size < needed) {
    error = fmt::format("entries of {} bytes are too small (at least {})", element_size, needed);
    return std::nullopt;
  }
  // This comes before the resize, so the file can't ask for more entries than its own segment
  // holds. It also keeps each entry's position below inside that segment.
  if (uint64_t{count} * element_size > meta_segment.length) {
    error = fmt::format("{} entries of {} bytes don't fit the entry segment of {} bytes", count,
                        element_size, meta_segment.length);
    return std::nullopt;
  }

  file.entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    ByteReader meta(bytes, meta_segment.offset + i * element_size);
    WaveEntry& entry = file.entries[i];
    uint32_t length = 0;
    uint64_t offset = 0;
    if (compact) {
      // Offset in units of the bank's alignment; the length is what lies up
      // to the next wave (or the segment's end) less a deviation.
      const uint32_t word = meta.U32();
      // The low 21 bits are the offset and the high 11 the deviation. With alignment 2048, offset
      // 3, deviation 100 and a next offset of 5, the wave starts at 6144 and is 10240 - 6144 - 100
      // = 3996 bytes long.
      offset = uint64_t{word & 0x1FFFFF} * alignment;
      uint64_t next_offset = data_segment.length;
      if (i + 1 < count) {
        ByteReader next(bytes, meta_segment.offset + (i + 1) * element_size);
        next_offset = uint64_t{next.U32() & 0x1FFFFF} * alignment;
      }
      const uint32_t deviation = word >> 21;
      // Tested before the unsigned subtraction, which would wrap. Entries whose offsets run
      // backwards are refused here too.
      if (next_offset < offset + deviation) {
        error = fmt::format("wave {}: compact entry ends before it starts", i);
        return std::nullopt;
      }
      length = static_cast<uint32_t>(std::min<uint64_t>(next_offset - offset - deviation, UINT32_MAX));
      // All compact entries share the bank's one format word, so the error names no wave. Duration
      // and loop region stay 0.
      if (!DecodeFormat(compact_format, entry, error)) return std::nullopt;
    } else {
      const uint32_t flags_and_duration = meta.U32();
      const uint32_t format = meta.U32();
      offset = meta.U32();
      length = meta.U32();
      entry.loop_start = meta.U32();
      entry.loop_length = meta.U32();
      // The low four bits are flags: 0x4E201 gives a duration of 0x4E20, or 20000 frames.
      entry.duration = flags_and_duration >> 4;
      if (!DecodeFormat(format, entry, error)) {
        error = fmt::format("wave {}: {}", i, error);
        return std::nullopt;
      }
    }
    // Offsets in both entry forms count from the start of the wave data segment; once checked,
    // they are rebased to the start of the bank.
    if (offset + length > data_segment.length) {
      error = fmt::format("wave {}: {} bytes at {} lie outside the wave data segment of {} bytes", i,
                          length, offset, data_segment.length);
      return std::nullopt;
    }
    entry.data_offset = data_segment.offset + offset;
    entry.data_length = length;
    // A loop region outside the wave is left out: the wave plays once.
    if (entry.loop_length != 0 &&
        (entry.loop_start >= entry.duration || entry.loop_length > entry.duration - entry.loop_start)) {
      // With a duration of 20000, a loop at 4096 of length 12000 stays, since 15904 frames follow
      // its start. Checking the start first keeps that subtraction from wrapping.
      entry.loop_start = 0;
      entry.loop_length = 0;
    }
  }
  if (!bank.ok()) {
    error = "the bank data segment is cut short";
    return std::nullopt;
  }
  return file;
}

}  // namespace xrt::audio::xact
