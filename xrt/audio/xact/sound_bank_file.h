#pragma once
// The sound tool's sound bank file (.xsb) as the console stores it
// ("KBDS", big-endian): the names of the wave banks its sounds draw on, its
// cues (simple cues first, then complex ones) with their friendly names, and
// for each cue the sound it plays. A cue plays waves: a simple sound's wave,
// the first play-wave event of each track of a complex sound (the tracks
// play together from the cue's start), or the first entry of a cue's
// variation table. Cues built any other way are kept (they have names and
// indexes) but play nothing. What the sounds ask for beyond their waves
// (their volume, pitch, curves and effects, the time offsets of their
// events and the events after a track's first) is noted or skipped, not
// applied. Every offset the file gives is checked against its size.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace xrt::audio::xact {

// Loop count of a wave that repeats until its cue is stopped.
inline constexpr uint8_t kLoopForever = 255;

// A wave a cue plays.
struct CueWave {
  uint8_t wave_bank = 0;  // index into SoundBankFile::wave_bank_names
  uint16_t wave = 0;      // index in that wave bank
  uint8_t loop_count = 0;  // repeats after the first play; kLoopForever

  bool operator==(const CueWave&) const = default;
};

// What a cue plays: one wave, or one for each track of its sound that plays
// one.
struct CueSound {
  uint16_t category = 0;
  std::vector<CueWave> waves;  // never empty
};

struct CueEntry {
  std::string name;                 // "" when the bank keeps no names
  std::optional<CueSound> sound;    // nullopt: the cue plays nothing
};

// What a bank's sounds ask for that the engine doesn't apply, as bits.
enum UnappliedFeature : uint8_t {
  kUnappliedCurves = 1,         // volume, pitch or filter curves of game variables
  kUnappliedEffects = 2,        // effect presets
  kUnappliedFurtherEvents = 4,  // events after a track's first play-wave event
};

struct SoundBankFile {
  std::string name;
  std::vector<std::string> wave_bank_names;
  std::vector<CueEntry> cues;
  uint8_t unapplied = 0;  // UnappliedFeature bits, of all its sounds
};

// Parses a whole sound bank. On failure `error` says what is wrong.
std::optional<SoundBankFile> ParseSoundBank(std::span<const uint8_t> bytes, std::string& error);

}  // namespace xrt::audio::xact
