/*
 * Builds small banks and settings files in memory with the test writer, parses them back and
 * compares the result with what went in. The damage tests start from the same good bytes,
 * overwrite fields at fixed offsets or cut the end, and expect the parser to refuse the result. A
 * loop region outside its wave is the exception: the bank still loads, without that loop. The
 * offsets follow from the writer's layout and from the sample waves and cues, so a change to any
 * of these means working the offsets out again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bank_writer.h"
#include "xrt/audio/xact/global_settings_file.h"
#include "xrt/audio/xact/sound_bank_file.h"
#include "xrt/audio/xact/wave_bank_file.h"

namespace xrt::audio::xact {
namespace {

using testing::CueShape;
using testing::PutU16;
using testing::PutU32;
using testing::TestCue;
using testing::TestWave;

// The mono wave gives no duration, so the writer derives it: 8 bytes of 2-byte samples make 4. It
// derives this for PCM only, so the ADPCM wave has to state its own 40. Its 128 bytes are two
// blocks of 64.
std::vector<TestWave> TwoWaves() {
  TestWave mono;
  mono.data = testing::Pcm16({1, 2, 3, 4});
  mono.loop_start = 1;
  mono.loop_length = 2;
  TestWave adpcm;
  adpcm.format = WaveFormat::kAdpcm;
  adpcm.channels = 2;
  adpcm.sample_rate = 22050;
  adpcm.block_align = 64;
  adpcm.data.assign(128, 0);
  adpcm.duration = 40;
  return {mono, adpcm};
}

TEST(WaveBankFileTest, ReadsTheEntriesOfABank) {
  const std::vector<uint8_t> bytes = testing::WriteWaveBank("Effects", TwoWaves());
  std::string error;
  const std::optional<WaveBankFile> bank = ParseWaveBank(bytes, bytes.size(), error);
  ASSERT_TRUE(bank) << error;
  EXPECT_EQ(bank->name, "Effects");
  EXPECT_FALSE(bank->streaming);
  ASSERT_EQ(bank->entries.size(), 2u);
  const WaveEntry& mono = bank->entries[0];
  EXPECT_EQ(mono.format, WaveFormat::kPcm);
  EXPECT_EQ(mono.channels, 1u);
  EXPECT_EQ(mono.sample_rate, 48000u);
  EXPECT_EQ(mono.bits_per_sample, 16u);
  EXPECT_EQ(mono.duration, 4u);
  EXPECT_EQ(mono.data_length, 8u);
  EXPECT_EQ(mono.loop_start, 1u);
  EXPECT_EQ(mono.loop_length, 2u);
  // Samples are big-endian, so the third one fills bytes 4 and 5 of the wave, with its value 3 in
  // byte 5.
  EXPECT_EQ(bytes[mono.data_offset + 5], 3) << "the third sample's low byte";
  const WaveEntry& adpcm = bank->entries[1];
  EXPECT_EQ(adpcm.format, WaveFormat::kAdpcm);
  EXPECT_EQ(adpcm.channels, 2u);
  EXPECT_EQ(adpcm.sample_rate, 22050u);
  EXPECT_EQ(adpcm.block_align, 64u);
  EXPECT_EQ(adpcm.duration, 40u);
  // The first wave's 8 bytes are already a multiple of 4, so no padding separates the two waves.
  EXPECT_EQ(adpcm.data_offset, mono.data_offset + 8);
  EXPECT_EQ(adpcm.data_length, 128u);
}

TEST(WaveBankFileTest, DropsALoopRegionOutsideItsWave) {
  std::vector<uint8_t> bytes = testing::WriteWaveBank("Effects", TwoWaves());
  // Byte 20 of a 24-byte entry begins its loop length. The start stays 1, so the region would end
  // at sample 5.
  PutU32(bytes, testing::kWaveBankEntriesOffset + 20, 4);  // 1 + 4 of 4 samples
  std::string error;
  const std::optional<WaveBankFile> bank = ParseWaveBank(bytes, bytes.size(), error);
  ASSERT_TRUE(bank) << error;
  EXPECT_EQ(bank->entries[0].loop_start, 0u);
  EXPECT_EQ(bank->entries[0].loop_length, 0u);
}

// One way to spoil a good file. The function edits the bytes in place and may also shorten them;
// the text identifies the case when an expectation fails.
struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
};

TEST(WaveBankFileTest, RefusesDamagedBanks) {
  // The wave data's segment is the fifth offset and length pair of the header, after 12 bytes and
  // four pairs of 8. Its offset is at 44 and its length at 48.
  constexpr uint32_t kDataSegment = 12 + 4 * 8;
  // The last two cases edit the big-endian format word. Its block size begins at bit 23, so
  // flipping bit 0 of the first byte flips bit 24 and turns the mono wave's 2 into 0. Masking the
  // last byte with 0xE3 clears bits 2 to 4, the channel count.
  const Damage cases[] = {
      {"another signature", [](auto& b) { b[0] = 'W'; }},
      {"a cut header", [](auto& b) { b.resize(40); }},
      {"bank data outside the file", [](auto& b) { PutU32(b, 12, 0x7FFFFFF0); }},
      {"more entries than the segment holds",
       [](auto& b) { PutU32(b, testing::kWaveBankDataOffset + 4, 3); }},
      {"an entry count that overflows",
       [](auto& b) { PutU32(b, testing::kWaveBankDataOffset + 4, 0xFFFFFFFF); }},
      {"entries too small", [](auto& b) { PutU32(b, testing::kWaveBankDataOffset + 72, 8); }},
      {"wave data beyond the file", [](auto& b) { PutU32(b, kDataSegment + 4, 0x10000); }},
      {"a wave beyond the data segment",
       [](auto& b) { PutU32(b, testing::kWaveBankEntriesOffset + 24 + 8, 0x1000); }},
      {"a wave length that wraps",
       [](auto& b) { PutU32(b, testing::kWaveBankEntriesOffset + 12, 0xFFFFFFFC); }},
      {"a PCM format word with the wrong block size",
       [](auto& b) { b[testing::kWaveBankEntriesOffset + 4] ^= 0x01; }},
      {"no channels", [](auto& b) { b[testing::kWaveBankEntriesOffset + 7] &= 0xE3; }},
  };
  for (const Damage& damage : cases) {
    // Each case gets a newly written bank, so that damage doesn't add up from one case to the
    // next.
    std::vector<uint8_t> bytes = testing::WriteWaveBank("Effects", TwoWaves());
    damage.apply(bytes);
    std::string error;
    EXPECT_FALSE(ParseWaveBank(bytes, bytes.size(), error)) << damage.what;
    EXPECT_FALSE(error.empty()) << damage.what;
  }
}

// The simple cue stands first because the writer moves simple cues to the front; this way the
// list's order is also the order of the cue indexes. The damage test's offsets depend on the
// shapes and track counts here.
std::vector<TestCue> FiveCues() {
  return {
      {"shot", 3, 0, 1, CueShape::kSimple, 0},
      {"music", 1, 1, 0, CueShape::kComplexSound, kLoopForever},
      {"voice", 2, 0, 0, CueShape::kVariation, 0},
      {"crowd", 0, 0, 0, CueShape::kOtherEvent, 0},
      {"chord", 5, 1, 2, CueShape::kComplexSound, 2, false, 3},
  };
}

TEST(SoundBankFileTest, ReadsCuesTheirNamesAndTheirWaves) {
  const std::vector<uint8_t> bytes = testing::WriteSoundBank("Game", {"Effects", "Music"}, FiveCues());
  std::string error;
  const std::optional<SoundBankFile> bank = ParseSoundBank(bytes, error);
  ASSERT_TRUE(bank) << error;
  EXPECT_EQ(bank->name, "Game");
  EXPECT_EQ(bank->wave_bank_names, (std::vector<std::string>{"Effects", "Music"}));
  ASSERT_EQ(bank->cues.size(), 5u);

  struct Expected {
    const char* name;
    bool plays;
    uint16_t category;
    std::vector<CueWave> waves;  // bank, wave, loop count
  };
  // The chord has three tracks counting up from wave 5, hence waves 5, 6 and 7, each with the
  // cue's loop count of 2. The crowd's only event is of another type, so that cue keeps its name
  // but has no sound.
  const Expected expected[] = {
      {"shot", true, 1, {{0, 3, 0}}},
      {"music", true, 0, {{1, 1, kLoopForever}}},
      {"voice", true, 0, {{0, 2, 0}}},
      {"crowd", false, 0, {}},
      {"chord", true, 2, {{1, 5, 2}, {1, 6, 2}, {1, 7, 2}}},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const CueEntry& cue = bank->cues[i];
    EXPECT_EQ(cue.name, expected[i].name);
    // This has to stop the test on a mismatch, since the lines below read the sound whenever there
    // is one.
    ASSERT_EQ(cue.sound.has_value(), expected[i].plays) << expected[i].name;
    if (!cue.sound) continue;
    EXPECT_EQ(cue.sound->category, expected[i].category) << expected[i].name;
    EXPECT_EQ(cue.sound->waves, expected[i].waves) << expected[i].name;
  }
}

TEST(SoundBankFileTest, NotesWhatItsSoundsAskForBeyondTheirWave) {
  struct Case {
    const char* what;
    TestCue cue;
    uint8_t unapplied;
  };
  // Each bank holds a single cue, so the bank's bits can only come from that cue's sound.
  const Case cases[] = {
      {"a plain sound", {"plain", 0, 0, 0, CueShape::kComplexSound}, 0},
      {"a simple sound with curves and effects", {"rich", 0, 0, 0, CueShape::kSimple, 0, true},
       kUnappliedCurves | kUnappliedEffects},
      {"a complex one with them", {"rich", 0, 0, 0, CueShape::kComplexSound, 0, true},
       kUnappliedCurves | kUnappliedEffects},
      {"two play-wave events", {"pair", 4, 0, 0, CueShape::kTwoEvents}, kUnappliedFurtherEvents},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = testing::WriteSoundBank("Game", {"Effects"}, {c.cue});
    std::string error;
    const std::optional<SoundBankFile> bank = ParseSoundBank(bytes, error);
    ASSERT_TRUE(bank) << c.what << ": " << error;
    EXPECT_EQ(bank->unapplied, c.unapplied) << c.what;
    ASSERT_TRUE(bank->cues[0].sound) << c.what;
    // The pair's track holds events for waves 4 and 5, and wave 4 has to come first in the result.
    EXPECT_EQ(bank->cues[0].sound->waves.front().wave, c.cue.wave) << c.what << ": the first wave plays";
  }
}

// With two wave bank names the simple cue's entry is at 138 + 2 * 64 = 266, and its sound offset
// one byte later. One entry of 5 bytes and four of 15 bring the sounds to 331. The chord's sound
// has 10 bytes before its track entries of 9 bytes, so the second entry is at 428 + 10 + 9 = 447
// and its event list offset at 448.
TEST(SoundBankFileTest, RefusesDamagedBanks) {
  // Header fields: simple cues at 19, total cues at 25, wave banks at 27,
  // simple cue table at 34, name entries at 66.
  const Damage cases[] = {
      {"another signature", [](auto& b) { b[0] = 'S'; }},
      {"a cut header", [](auto& b) { b.resize(100); }},
      {"cue counts that disagree", [](auto& b) { PutU16(b, 25, 6); }},
      {"the simple cues outside the file", [](auto& b) { PutU32(b, 34, 0x7FFFFFFF); }},
      {"more simple cues than the file holds", [](auto& b) {
         PutU16(b, 19, 0x7FFF);
         PutU16(b, 25, 0x7FFF + 3);
       }},
      {"the name entries outside the file", [](auto& b) { PutU32(b, 66, 0x7FFFFFF0); }},
      {"a wave bank the bank doesn't name", [](auto& b) { b[27] = 1; }},
      {"a cue's sound outside the file", [](auto& b) { PutU32(b, 138 + 128 + 1, 0x7FFFFFF0); }},
      // The sounds start at 331; the chord's at 428, its second track's entry at 447.
      {"a track's events outside the file", [](auto& b) { PutU32(b, 448, 0x7FFFFFF0); }},
      {"a name without its end", [](auto& b) {
         // The last name entry points at its own last two bytes, the end of the file.
         PutU32(b, b.size() - 6, static_cast<uint32_t>(b.size() - 2));
       }},
  };
  for (const Damage& damage : cases) {
    std::vector<uint8_t> bytes = testing::WriteSoundBank("Game", {"Effects", "Music"}, FiveCues());
    damage.apply(bytes);
    std::string error;
    EXPECT_FALSE(ParseSoundBank(bytes, error)) << damage.what;
    // A refusal must also come with a message, which the caller can log or show.
    EXPECT_FALSE(error.empty()) << damage.what;
  }
}

TEST(GlobalSettingsFileTest, ReadsCategoryNamesAndRefusesDamage) {
  std::vector<uint8_t> bytes = testing::WriteGlobalSettings({"Global", "Music", "SE"});
  std::string error;
  std::optional<GlobalSettingsFile> settings = ParseGlobalSettings(bytes, error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->category_names, (std::vector<std::string>{"Global", "Music", "SE"}));

  // Each kind of damage is done to its own copy, so the good bytes stay as they were for the next
  // one.
  std::vector<uint8_t> wrong = bytes;
  wrong[0] = 'X';
  EXPECT_FALSE(ParseGlobalSettings(wrong, error));
  std::vector<uint8_t> cut = bytes;
  cut.resize(cut.size() - 2);  // the last name's end
  EXPECT_FALSE(ParseGlobalSettings(cut, error));
  std::vector<uint8_t> far = bytes;
  // The category count is at byte 19. At 6 bytes an entry, 0x4000 categories would need 98304
  // bytes of entries.
  PutU16(far, 19, 0x4000);  // more categories than there are entries
  EXPECT_FALSE(ParseGlobalSettings(far, error));
}

}  // namespace
}  // namespace xrt::audio::xact
