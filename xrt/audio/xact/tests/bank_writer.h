#pragma once
// Writes small wave banks, sound banks and global settings in the console's
// form (big-endian), for the tests to read back and to play.
//
// Wave bank layout: header (52 bytes), bank data at 52 (96 bytes), entries
// at 148 (24 bytes each), then the wave data (each wave 4-byte aligned).
// Sound bank layout: header (138 bytes), wave bank names, simple cues,
// complex cues, sounds and variation tables, cue names and name entries.

#include <cstdint>
#include <string>
#include <vector>

#include "xrt/audio/xact/wave_bank_file.h"

namespace xrt::audio::xact::testing {

inline constexpr uint32_t kWaveBankDataOffset = 52;
inline constexpr uint32_t kWaveBankEntriesOffset = 148;

struct TestWave {
  WaveFormat format = WaveFormat::kPcm;
  uint32_t channels = 1;
  uint32_t sample_rate = 48000;
  uint32_t bits_per_sample = 16;  // PCM
  uint32_t block_align = 0;       // adaptive PCM: bytes per block
  std::vector<uint8_t> data;
  uint32_t duration = 0;  // frames; 0: what the data holds (PCM)
  uint32_t loop_start = 0;
  uint32_t loop_length = 0;
};

// 16-bit big-endian PCM data of the given samples.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples);

// XMA data of one stream of one or two channels: `frames` frames of 512
// silent samples each (no coefficients sent), padded with fill bits to 1000
// bits a frame so that frames run on from one 2048-byte packet into the
// next, as the console's encoder lays them out. Frame `damaged_frame` (if it
// is one of them) sets the subframe's reserved bit, which the decoder
// refuses.
inline constexpr uint32_t kXmaTestFrameBits = 1000;
std::vector<uint8_t> XmaSilence(uint32_t frames, uint32_t channels = 1, uint32_t damaged_frame = UINT32_MAX);

std::vector<uint8_t> WriteWaveBank(const std::string& name, const std::vector<TestWave>& waves);

enum class CueShape {
  kSimple,        // a simple cue with a simple sound
  kComplexSound,  // a complex cue whose complex sound plays the wave in an event
  kVariation,     // a complex cue with a variation table of one wave
  kOtherEvent,    // a complex sound whose first event is not a play-wave event
  kTwoEvents,     // a complex sound whose tracks have two play-wave events, the second of wave + 1
};

struct TestCue {
  std::string name;
  uint16_t wave = 0;
  uint8_t wave_bank = 0;
  uint16_t category = 0;
  CueShape shape = CueShape::kSimple;
  uint8_t loop_count = 0;  // complex sounds
  bool curves_and_effects = false;  // sounds: an (empty) curve and effect section each
  uint8_t tracks = 1;  // complex sounds; track t plays wave + t
};

std::vector<uint8_t> WriteSoundBank(const std::string& name, const std::vector<std::string>& wave_banks,
                                    const std::vector<TestCue>& cues);

std::vector<uint8_t> WriteGlobalSettings(const std::vector<std::string>& categories);

// Writes a big-endian value into bytes already written.
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);

}  // namespace xrt::audio::xact::testing
