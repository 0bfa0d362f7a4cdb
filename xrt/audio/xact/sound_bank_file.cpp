/*
 * Reads a sound bank into its wave bank names and a list of cues, each with its name and the waves
 * it plays. ParseSoundBank checks the header's counts and tables, then follows each cue to a
 * sound, straight or through a variation table, and from there into the tracks' event lists.
 * Offsets count from the start of the file. ByteReader remembers a read past the end, so the
 * functions read several fields and test ok() before they use them. One faulty cue refuses the
 * whole bank, while a sound feature that isn't carried out is only noted in `unapplied`.
 */
#include "xrt/audio/xact/sound_bank_file.h"

#include <fmt/format.h>

#include "xrt/audio/xact/byte_reader.h"

namespace xrt::audio::xact {
namespace {

constexpr uint32_t kSoundBankSignature = 0x4B424453;  // "KBDS"
constexpr uint32_t kNoOffset = 0xFFFFFFFF;
// A flag byte and a 4-byte offset. Complex entries start with the same five bytes, and the rest of
// their 15 isn't read.
constexpr uint32_t kSimpleCueSize = 5;
constexpr uint32_t kComplexCueSize = 15;
// Only the first 4 bytes, the offset of the name's text, are used.
constexpr uint32_t kCueNameEntrySize = 6;
constexpr uint32_t kWaveBankNameSize = 64;

constexpr uint8_t kCueFlagDirectSound = 0x04;
constexpr uint8_t kSoundFlagComplex = 0x01;
// A mask of three bits; one or more of them mean that a single block of curves follows.
constexpr uint8_t kSoundFlagsCurves = 0x0E;
constexpr uint8_t kSoundFlagEffects = 0x10;
constexpr uint8_t kEventPlayWave = 1;

// Compared with bits 3 to 5 of a variation table's flags.
enum VariationKind : uint32_t {
  kVariationWave = 0,
  kVariationSound = 1,
  kVariationInteractiveSound = 3,
  kVariationCompactWave = 4,
};

struct SoundBankHeader {
  uint16_t simple_cues;
  uint16_t complex_cues;
  uint16_t total_cues;
  uint8_t wave_banks;
  uint32_t simple_cues_offset;
  uint32_t complex_cues_offset;
  uint32_t wave_bank_names_offset;
  uint32_t cue_names_offset;  // the per-cue name entries
  std::string name;
};

// What a lookup found: a sound, nothing playable, or a fault of the file;
// and what the sound asks for beyond its wave.
struct Resolved {
  // Empty while `malformed` is false means the cue is valid but has nothing to play; it keeps its
  // place in the list.
  std::optional<CueSound> sound;
  bool malformed = false;
  uint8_t unapplied = 0;
};

Resolved Malformed() { return Resolved{std::nullopt, true}; }

// The event list of a track at `offset`: the wave of its first event, when
// that event plays one.
Resolved ReadTrackEvents(std::span<const uint8_t> bytes, uint32_t offset) {
  ByteReader events(bytes, offset);
  const uint8_t event_count = events.U8();
  Resolved resolved;
  if (event_count > 1) resolved.unapplied |= kUnappliedFurtherEvents;
  if (event_count == 0) return events.ok() ? resolved : Malformed();
  const uint32_t info = events.U32();
  events.U16();  // random time offset
  events.U8();
  // The low five bits give the event's kind: 0x21 & 0x1F is 1, a wave to play. After any other
  // kind the layout is unknown, so reading stops there and the track has no wave.
  if ((info & 0x1F) != kEventPlayWave) return events.ok() ? resolved : Malformed();  // event sizes differ by kind
  events.U8();  // play flags
  CueWave wave;
  wave.wave = events.U16();
  wave.wave_bank = events.U8();
  wave.loop_count = events.U8();
  if (!events.ok()) return Malformed();
  // The category 0 is only a filler: ReadSound takes the wave from here and keeps its own
  // category.
  resolved.sound = CueSound{0, {wave}};
  return resolved;
}

// A simple sound holds its one wave in the record itself; a complex one gives a track count here
// and its tracks after the optional blocks. Those blocks therefore have to be passed in file order
// before the first track can be read.
Resolved ReadSound(std::span<const uint8_t> bytes, uint32_t offset) {
  ByteReader reader(bytes, offset);
  const uint8_t flags = reader.U8();
  Resolved resolved;
  CueSound sound;
  sound.category = reader.U16();
  reader.U8();   // volume
  reader.U16();  // pitch
  reader.U8();   // priority
  reader.U16();  // entry length
  uint8_t tracks = 0;
  CueWave wave;
  if (flags & kSoundFlagComplex) {
    tracks = reader.U8();
  } else {
    wave.wave = reader.U16();
    wave.wave_bank = reader.U8();
  }
  if (flags & kSoundFlagsCurves) {
    resolved.unapplied |= kUnappliedCurves;
    reader.Skip(reader.U16() - 2u);
  }
  if (flags & kSoundFlagEffects) {
    resolved.unapplied |= kUnappliedEffects;
    reader.Skip(reader.U16() - 2u);
  }
  if (!reader.ok()) return Malformed();
  if (!(flags & kSoundFlagComplex)) {
    sound.waves.push_back(wave);
    resolved.sound = std::move(sound);
    return resolved;
  }

  // Each track: its volume, its event list's offset, two filter words.
  for (uint8_t t = 0; t < tracks; ++t) {
    reader.U8();
    const uint32_t events_offset = reader.U32();
    reader.Skip(2 * 2);
    if (!reader.ok()) return Malformed();
    const Resolved track = ReadTrackEvents(bytes, events_offset);
    if (track.malformed) return track;
    resolved.unapplied |= track.unapplied;
    // A track without a wave adds nothing, so waves and tracks need not match in number.
    if (track.sound) sound.waves.push_back(track.sound->waves[0]);
  }
  if (!sound.waves.empty()) resolved.sound = std::move(sound);
  return resolved;
}

// Uses the table's first entry and leaves the others unread, so such a cue plays the same choice
// each time.
Resolved ReadVariation(std::span<const uint8_t> bytes, uint32_t offset) {
  ByteReader reader(bytes, offset);
  const uint16_t count = reader.U16();
  const uint16_t flags = reader.U16();
  reader.U32();
  if (!reader.ok()) return Malformed();
  if (count == 0) return Resolved{};
  // Flags of 0x0008 give kind 1, a sound reached by its offset; 0x0020 gives kind 4, a wave named
  // in the entry itself. Such a wave has no sound record to supply a category and gets 0.
  switch ((flags >> 3) & 7) {
    case kVariationWave:
    case kVariationCompactWave: {
      CueWave wave;
      wave.wave = reader.U16();
      wave.wave_bank = reader.U8();
      return reader.ok() ? Resolved{CueSound{0, {wave}}} : Malformed();
    }
    case kVariationSound:
    case kVariationInteractiveSound: {
      const uint32_t sound_offset = reader.U32();
      return reader.ok() ? ReadSound(bytes, sound_offset) : Malformed();
    }
    default:
      // An unknown kind leaves the cue silent and doesn't refuse the bank.
      return Resolved{};
  }
}

// Fields are read strictly in file order, so the discarded reads matter: dropping one would shift
// every field after it.
std::optional<SoundBankHeader> ReadSoundBankHeader(std::span<const uint8_t> bytes) {
  ByteReader reader(bytes);
  if (reader.U32() != kSoundBankSignature) return std::nullopt;
  reader.Skip(2 + 2 + 2 + 8 + 1);  // versions, check sum, time of the build, platform
  SoundBankHeader header;
  header.simple_cues = reader.U16();
  header.complex_cues = reader.U16();
  reader.U16();
  header.total_cues = reader.U16();
  header.wave_banks = reader.U8();
  reader.U16();  // sounds
  reader.U16();  // length of the name table
  reader.U16();
  header.simple_cues_offset = reader.U32();
  header.complex_cues_offset = reader.U32();
  reader.U32();  // the name table (the per-cue entries below point into it)
  reader.U32();
  reader.U32();  // variation tables (each cue gives its own)
  reader.U32();
  header.wave_bank_names_offset = reader.U32();
  reader.U32();  // name hash table
  header.cue_names_offset = reader.U32();
  reader.U32();  // sounds (each cue gives its own)
  header.name = reader.FixedText(64);
  if (!reader.ok()) return std::nullopt;
  return header;
}

}  // namespace

std::optional<SoundBankFile> ParseSoundBank(std::span<const uint8_t> bytes, std::string& error) {
  const std::optional<SoundBankHeader> header = ReadSoundBankHeader(bytes);
  if (!header) {
    // The header reader fails the same way for a wrong signature and a short file; reading the
    // signature again tells the two apart for the message.
    error = bytes.size() >= 4 && ByteReader(bytes).U32() == kSoundBankSignature
                ? "the sound bank header is cut short"
                : "the file is not a sound bank (no \"KBDS\")";
    return std::nullopt;
  }
  // The sum is made as int and can't wrap: 40000 and 30000 give 70000, which no 16-bit total
  // matches.
  if (header->total_cues != header->simple_cues + header->complex_cues) {
    error = fmt::format("{} cues in all, but {} simple and {} complex ones", header->total_cues,
                        header->simple_cues, header->complex_cues);
    return std::nullopt;
  }
  const ByteReader whole(bytes);
  // An empty table passes whatever its offset says. The size is worked out in 64 bits so that a
  // large count can't wrap to a small one.
  const auto table_fits = [&](uint32_t offset, uint32_t count, uint32_t size) {
    return count == 0 || whole.Contains(offset, uint64_t{count} * size);
  };
  if (!table_fits(header->simple_cues_offset, header->simple_cues, kSimpleCueSize) ||
      !table_fits(header->complex_cues_offset, header->complex_cues, kComplexCueSize) ||
      !table_fits(header->wave_bank_names_offset, header->wave_banks, kWaveBankNameSize) ||
      (header->cue_names_offset != kNoOffset &&
       !table_fits(header->cue_names_offset, header->total_cues, kCueNameEntrySize))) {
    error = "a cue, name or wave bank table lies outside the file";
    return std::nullopt;
  }

  SoundBankFile file;
  file.name = header->name;
  for (uint32_t i = 0; i < header->wave_banks; ++i) {
    ByteReader names(bytes, header->wave_bank_names_offset + i * kWaveBankNameSize);
    file.wave_bank_names.push_back(names.FixedText(kWaveBankNameSize));
  }
  file.cues.resize(header->total_cues);
  for (uint32_t i = 0; i < header->total_cues; ++i) {
    CueEntry& cue = file.cues[i];
    Resolved resolved;
    // Simple cues come first. With 3 simple cues, cue 4 is complex entry 1, 15 bytes into that
    // table.
    if (i < header->simple_cues) {
      ByteReader entry(bytes, header->simple_cues_offset + i * kSimpleCueSize);
      entry.U8();  // flags
      resolved = ReadSound(bytes, entry.U32());
    } else {
      ByteReader entry(bytes, header->complex_cues_offset + (i - header->simple_cues) * kComplexCueSize);
      const uint8_t flags = entry.U8();
      const uint32_t offset = entry.U32();
      resolved = (flags & kCueFlagDirectSound) ? ReadSound(bytes, offset) : ReadVariation(bytes, offset);
    }
    if (resolved.malformed) {
      error = fmt::format("cue {}: its sound lies outside the file", i);
      return std::nullopt;
    }
    // Every wave must name a listed bank: with 2 banks, 0 and 1 pass and 2 is refused. Users of
    // the result can index wave_bank_names without a check.
    for (const CueWave& wave : resolved.sound ? resolved.sound->waves : std::span<const CueWave>{}) {
      if (wave.wave_bank >= file.wave_bank_names.size()) {
        error = fmt::format("cue {}: wave bank {} of {}", i, wave.wave_bank, file.wave_bank_names.size());
        return std::nullopt;
      }
    }
    cue.sound = std::move(resolved.sound);
    file.unapplied |= resolved.unapplied;
    // A bank may come without names; its cues then keep empty ones and can be reached only by
    // index.
    if (header->cue_names_offset != kNoOffset) {
      ByteReader entry(bytes, header->cue_names_offset + i * kCueNameEntrySize);
      ByteReader name(bytes, entry.U32());
      cue.name = name.Text();
      if (!name.ok()) {
        error = fmt::format("cue {}: its name lies outside the file", i);
        return std::nullopt;
      }
    }
  }
  return file;
}

}  // namespace xrt::audio::xact
