/*
 * Builds bank and settings files byte by byte, computing the offsets before the bytes they point
 * to are written. Each file writer first works out where its sections will start, then emits the
 * header and the sections in that same order, so sizes used in the sums must match what is really
 * appended. The sound bank writer builds its sounds and names in separate buffers first, because
 * the header needs their sizes. XMA data goes through a bit writer twice: once as a continuous run
 * of frames, then cut into packets with headers.
 */
#include "bank_writer.h"

#include <algorithm>

namespace xrt::audio::xact::testing {
namespace {

class Writer {
 public:
  std::vector<uint8_t> bytes;

  size_t size() const { return bytes.size(); }
  void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
  // The high byte goes first, which makes the output big-endian. Bits above the low 16 are
  // dropped.
  void U16(uint32_t v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v);
  }
  void Zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
  // Text longer than the field is cut, and text that fills it exactly gets no terminating zero.
  void Fixed(const std::string& text, size_t width) {
    const size_t length = std::min(text.size(), width);
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    Zeros(width - length);
  }
  void Text(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    U8(0);
  }
  // The outer remainder makes the padding 0 when the size is already a multiple: at size 6 and
  // alignment 4 it adds 2 bytes, at size 8 none.
  void Align(size_t alignment) { Zeros((alignment - size() % alignment) % alignment); }
};

// Bits written from the most significant bit of each byte down.
class BitWriter {
 public:
  std::vector<uint8_t> bytes;
  size_t bits = 0;

  // Takes the lowest `count` bits of the value, highest first. A new zero byte is started whenever
  // the bit count reaches a multiple of 8, so only the one bits need setting: the value 10 in 4
  // bits gives 1010.
  void Put(uint32_t value, uint32_t count) {
    for (uint32_t i = count; i-- > 0;) {
      if (bits % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
      ++bits;
    }
  }
};

// One frame of 512 samples per channel (one or two) that sends no
// coefficients: its length, one tile of the whole frame, no post-processing
// (two channels), no range compression gain, no trimming, a subframe whose
// extended header carries the fill bits, no channel transform (two
// channels), and the frame's two closing bits (the last says whether
// another frame follows).
void PutSilentXmaFrame(BitWriter& w, uint32_t channels, bool damaged, bool more_frames) {
  const bool stereo = channels == 2;
  // The bits of everything except the fill, including the 15-bit length itself. Adding or removing
  // a field below means changing these counts, or the frame's stated length no longer matches its
  // bits. Mono leaves 1000 - 47 = 953 fill bits, stereo 948.
  const uint32_t fixed_bits = stereo ? 52 : 47;
  const uint32_t fill_bits = kXmaTestFrameBits - fixed_bits;
  w.Put(kXmaTestFrameBits, 15);
  w.Put(1, 1);  // all channels share the tiling
  w.Put(0, 1);  // the subframe is the whole frame
  if (stereo) w.Put(0, 1);  // no post-processing transform
  w.Put(0, 8);  // range compression gain
  w.Put(0, 1);  // no trimming
  w.Put(1, 1);  // extended header: fill bits,
  w.Put(0, 2);  // counted in a field
  w.Put(10, 4);  // of ten bits
  // The field holds the count less one, so 953 fill bits are written as 952, which fits in ten
  // bits.
  w.Put(fill_bits - 1, 10);
  for (uint32_t i = 0; i < fill_bits; ++i) w.Put(1, 1);
  w.Put(damaged ? 1 : 0, 1);  // reserved
  if (stereo) {
    w.Put(0, 1);  // no channel transform bit
    w.Put(1, 1);  // the pair's transform: none
    w.Put(0, 1);
  }
  w.Put(0, channels);  // no coefficients in any channel
  w.Put(0, 1);
  w.Put(more_frames ? 1 : 0, 1);
}

// Packs the entry's format word: the format from bit 0, channels from bit 2, sample rate from bit
// 5, block size from bit 23, and bit 31 for 16-bit PCM. Nothing is masked, so a value too large
// for its field would spill into the next. Mono 16-bit PCM stores a block size of 2; stereo ADPCM
// with 64-byte blocks stores 64 / 2 - 22 = 10.
uint32_t FormatWord(const TestWave& wave) {
  uint32_t align = 0;
  switch (wave.format) {
    case WaveFormat::kPcm: align = wave.channels * wave.bits_per_sample / 8; break;
    case WaveFormat::kAdpcm: align = wave.block_align / wave.channels - 22; break;
    default: align = 0; break;
  }
  return static_cast<uint32_t>(wave.format) | wave.channels << 2 | wave.sample_rate << 5 | align << 23 |
         (wave.format == WaveFormat::kPcm && wave.bits_per_sample == 16 ? 1u << 31 : 0u);
}

}  // namespace

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  Writer w;
  for (int16_t s : samples) w.U16(static_cast<uint16_t>(s));
  return w.bytes;
}

// Writes all frames as one bit stream, noting where each starts, then cuts the stream into packets
// of 2048 bytes with a 4-byte header each. Twenty frames make 20000 bits, which take two packets
// of 16352 payload bits. Zero frames give empty data.
std::vector<uint8_t> XmaSilence(uint32_t frames, uint32_t channels, uint32_t damaged_frame) {
  BitWriter stream;
  std::vector<size_t> starts;
  for (uint32_t f = 0; f < frames; ++f) {
    starts.push_back(stream.bits);
    PutSilentXmaFrame(stream, channels, f == damaged_frame, f + 1 < frames);
  }
  constexpr size_t kPayloadBits = (2048 - 4) * 8;
  const size_t packets = (stream.bits + kPayloadBits - 1) / kPayloadBits;
  BitWriter w;
  for (size_t p = 0; p < packets; ++p) {
    const size_t begin = p * kPayloadBits;
    const size_t end = begin + kPayloadBits;
    // The starts are in rising order, so two searches find the frames that begin in this packet.
    // Of twenty frames, 17 start in the first packet. The second begins at bit 16352, its first
    // new frame at bit 17000, so it stores 3 frames and offset 648. With 33 frames the third
    // packet only finishes the last one: it stores 0 frames and the full payload size as offset.
    const auto first = std::lower_bound(starts.begin(), starts.end(), begin);
    const auto last = std::lower_bound(starts.begin(), starts.end(), end);
    // The bits before the first frame that starts here finish the frame
    // before it.
    const size_t offset = first == starts.end() ? kPayloadBits : *first - begin;
    w.Put(static_cast<uint32_t>(last - first), 6);
    w.Put(static_cast<uint32_t>(offset), 15);
    w.Put(0, 3);
    w.Put(0, 8);  // one stream: no packets to skip
    for (size_t bit = begin; bit < end; ++bit) {
      // Past the end of the stream the last packet is filled with one bits to its full size.
      const uint32_t value = bit < stream.bits ? (stream.bytes[bit / 8] >> (7 - bit % 8)) & 1 : 1;
      w.Put(value, 1);
    }
  }
  return w.bytes;
}

// Overwrites in place and doesn't grow the vector: all four bytes from the offset on must already
// exist.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value >> 8);
  bytes[offset + 1] = static_cast<uint8_t>(value);
}

std::vector<uint8_t> WriteWaveBank(const std::string& name, const std::vector<TestWave>& waves) {
  std::vector<uint32_t> offsets;
  uint32_t data_size = 0;
  for (const TestWave& wave : waves) {
    offsets.push_back(data_size);
    // Offsets count from the start of the wave data and include the padding. Three 16-bit samples
    // take 6 bytes here but move the next wave by 8, while the entry still states a length of 6.
    data_size += (static_cast<uint32_t>(wave.data.size()) + 3) & ~3u;
  }
  const auto count = static_cast<uint32_t>(waves.size());
  const uint32_t data_offset = kWaveBankEntriesOffset + count * 24;

  Writer w;
  w.U32(0x444E4257);  // "DNBW"
  w.U32(46);
  w.U32(44);
  w.U32(kWaveBankDataOffset);
  w.U32(96);
  w.U32(kWaveBankEntriesOffset);
  w.U32(count * 24);
  w.U32(data_offset);  // seek tables: none
  w.U32(0);
  w.U32(data_offset);  // names: none
  w.U32(0);
  w.U32(data_offset);
  w.U32(data_size);

  w.U32(0);  // in memory
  w.U32(count);
  w.Fixed(name, 64);
  w.U32(24);
  w.U32(64);
  w.U32(4);
  w.U32(0);
  w.Zeros(8);

  for (size_t i = 0; i < waves.size(); ++i) {
    const TestWave& wave = waves[i];
    uint32_t duration = wave.duration;
    // Only PCM can be measured by its bytes. Any other format with duration 0 is written with 0.
    if (duration == 0 && wave.format == WaveFormat::kPcm) {
      duration = static_cast<uint32_t>(wave.data.size() / (wave.channels * wave.bits_per_sample / 8));
    }
    // The duration sits above the word's low four bits, which stay zero.
    w.U32(duration << 4);
    w.U32(FormatWord(wave));
    w.U32(offsets[i]);
    w.U32(static_cast<uint32_t>(wave.data.size()));
    w.U32(wave.loop_start);
    w.U32(wave.loop_length);
  }
  for (const TestWave& wave : waves) {
    w.bytes.insert(w.bytes.end(), wave.data.begin(), wave.data.end());
    // This pads by the size of the whole file, yet agrees with the offsets summed above because
    // the data starts at 148 + 24 * count, a multiple of 4.
    w.Align(4);
  }
  return w.bytes;
}

std::vector<uint8_t> WriteSoundBank(const std::string& name, const std::vector<std::string>& wave_banks,
                                    const std::vector<TestCue>& cues) {
  std::vector<const TestCue*> simple;
  std::vector<const TestCue*> complex;
  // The lists point into the caller's cues, and each keeps the caller's order. A simple cue listed
  // after complex ones therefore gets a lower index than they do.
  for (const TestCue& cue : cues) (cue.shape == CueShape::kSimple ? simple : complex).push_back(&cue);
  // Cue indexes: the simple cues first.
  std::vector<const TestCue*> ordered = simple;
  ordered.insert(ordered.end(), complex.begin(), complex.end());

  constexpr uint32_t kHeaderSize = 138;
  const uint32_t bank_names = kHeaderSize;
  // The sizes here, 64 bytes a name, 5 a simple cue and 15 a complex one, must equal what is
  // written further down. One simple and four complex cues with two banks give 266, 271 and 331.
  const uint32_t simple_offset = bank_names + 64 * static_cast<uint32_t>(wave_banks.size());
  const uint32_t complex_offset = simple_offset + 5 * static_cast<uint32_t>(simple.size());
  const uint32_t sounds_offset = complex_offset + 15 * static_cast<uint32_t>(complex.size());

  // Sounds and variation tables, each cue's own, in cue order.
  Writer body;
  std::vector<uint32_t> targets;
  for (const TestCue* cue : ordered) {
    // Offsets in the file count from its start, so the place in the body is added to where the
    // body will begin.
    const uint32_t at = sounds_offset + static_cast<uint32_t>(body.size());
    targets.push_back(at);
    if (cue->shape == CueShape::kVariation) {
      body.U16(1);
      body.U16(0 << 3);  // wave entries
      body.U32(0);
      body.U16(cue->wave);
      body.U8(cue->wave_bank);
      body.U8(0);
      body.U8(255);
      continue;
    }
    const bool is_complex = cue->shape != CueShape::kSimple;
    // The lowest bit marks a complex sound, and 0x12 announces the curve and effect sections
    // written after the wave or track count.
    body.U8((is_complex ? 0x01 : 0x00) | (cue->curves_and_effects ? 0x12 : 0x00));
    body.U16(cue->category);
    body.U8(0);
    body.U16(0);
    body.U8(0);
    body.U16(0);
    if (is_complex) {
      body.U8(cue->tracks);
    } else {
      body.U16(cue->wave);
      body.U8(cue->wave_bank);
    }
    if (cue->curves_and_effects) {
      // The length counts its own two bytes, so 2 means an empty section.
      body.U16(2);  // sections that hold only their length
      body.U16(2);
    }
    if (!is_complex) continue;
    // The event lists follow the tracks' entries (volume, offset, two
    // filter words); track t plays wave + t.
    const uint32_t events = cue->shape == CueShape::kTwoEvents ? 2 : 1;
    const uint32_t list_size = 1 + 16 * events;
    // Taken when the track entries are about to be written, so the lists begin 9 bytes per track
    // further on. A chord whose entries start at 438 has its three lists at 465, 482 and 499, each
    // 1 + 16 bytes long.
    const uint32_t lists = sounds_offset + static_cast<uint32_t>(body.size()) + 9 * cue->tracks;
    for (uint32_t t = 0; t < cue->tracks; ++t) {
      body.U8(0);
      body.U32(lists + t * list_size);
      body.U16(0);
      body.U16(0);
    }
    for (uint32_t t = 0; t < cue->tracks; ++t) {
      body.U8(events);
      for (uint32_t e = 0; e < events; ++e) {
        // Type 1 is a play-wave event; 2 stands for an event of another type. Either way the event
        // takes 16 bytes, which the list size relies on.
        body.U32(cue->shape == CueShape::kOtherEvent ? 2 : 1);
        body.U16(0);
        body.U8(0);
        body.U8(0);
        body.U16(cue->wave + t + e);
        body.U8(cue->wave_bank);
        body.U8(cue->loop_count);
        body.U16(0);
        body.U16(0);
      }
    }
  }
  const uint32_t names_offset = sounds_offset + static_cast<uint32_t>(body.size());
  Writer names;
  std::vector<uint32_t> name_offsets;
  for (const TestCue* cue : ordered) {
    name_offsets.push_back(names_offset + static_cast<uint32_t>(names.size()));
    names.Text(cue->name);
  }
  const uint32_t name_entries = names_offset + static_cast<uint32_t>(names.size());

  Writer w;
  w.U32(0x4B424453);  // "KBDS"
  w.U16(46);
  w.U16(43);
  w.U16(0);
  w.Zeros(8);
  w.U8(3);
  w.U16(static_cast<uint32_t>(simple.size()));
  w.U16(static_cast<uint32_t>(complex.size()));
  w.U16(0);
  w.U16(static_cast<uint32_t>(ordered.size()));
  w.U8(static_cast<uint32_t>(wave_banks.size()));
  w.U16(static_cast<uint32_t>(ordered.size()));
  w.U16(static_cast<uint32_t>(names.size()));
  w.U16(0);
  w.U32(simple_offset);
  w.U32(complex_offset);
  w.U32(names_offset);
  w.U32(0xFFFFFFFF);
  w.U32(0xFFFFFFFF);
  w.U32(0xFFFFFFFF);
  w.U32(bank_names);
  w.U32(0xFFFFFFFF);
  w.U32(name_entries);
  w.U32(sounds_offset);
  w.Fixed(name, 64);
  for (const std::string& bank : wave_banks) w.Fixed(bank, 64);
  for (size_t i = 0; i < simple.size(); ++i) {
    w.U8(0);
    w.U32(targets[i]);
  }
  for (size_t i = simple.size(); i < ordered.size(); ++i) {
    // The flag tells the reader what the offset leads to: 0x04 for a sound, 0 for a variation
    // table.
    w.U8(ordered[i]->shape == CueShape::kVariation ? 0x00 : 0x04);
    w.U32(targets[i]);
    w.U32(0xFFFFFFFF);
    w.U8(255);
    w.U16(0);
    w.U16(0);
    w.U8(0);
  }
  // Sounds, names and name entries have to follow in this order, since their offsets were summed
  // that way.
  w.bytes.insert(w.bytes.end(), body.bytes.begin(), body.bytes.end());
  w.bytes.insert(w.bytes.end(), names.bytes.begin(), names.bytes.end());
  for (uint32_t offset : name_offsets) {
    w.U32(offset);
    w.U16(0xFFFF);
  }
  return w.bytes;
}

std::vector<uint8_t> WriteGlobalSettings(const std::vector<std::string>& categories) {
  // The sum follows the fields written below and gives 73, where the name entries start.
  constexpr uint32_t kHeaderSize = 4 + 15 + 2 + 12 + 12 + 4 + 4 * 6;
  const uint32_t entries = kHeaderSize;
  const uint32_t names = entries + 6 * static_cast<uint32_t>(categories.size());
  Writer w;
  w.U32(0x46534758);  // "FSGX"
  w.U16(43);
  w.U16(46);
  w.U16(0);
  w.Zeros(8);
  w.U8(3);
  w.U16(static_cast<uint32_t>(categories.size()));
  w.Zeros(12);
  w.Zeros(12);
  w.U32(entries);
  w.Zeros(4 * 6);
  // Tracks where each name will land, counting its closing zero. For "Global", "Music" and "SE"
  // the names start at 91, 98 and 104.
  uint32_t at = names;
  for (const std::string& category : categories) {
    w.U32(at);
    w.U16(0xFFFF);
    at += static_cast<uint32_t>(category.size()) + 1;
  }
  for (const std::string& category : categories) w.Text(category);
  return w.bytes;
}

}  // namespace xrt::audio::xact::testing
