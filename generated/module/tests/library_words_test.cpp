// Where each library keeps the game block's words that move between the
// layouts: one row per word and library, each read through the word's one
// accessor under that library's descriptor.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {
namespace library_words {

// A word's place: the byte the accessor reaches, as an offset from the
// record it is handed.
using Place = const void* (*)(uint32_t record);

struct WordRow {
  const char* word;
  const BuildDescriptor* build;
  uint32_t offset;
  Place place;
};

const void* PlayKind(uint32_t b) { return &GameBlock(b).play_kind(); }
const void* FixedLives(uint32_t b) { return &GameBlock(b).stock_frozen(); }
const void* UnlimitedStock(uint32_t b) { return &GameBlock(b).unlimited_stock(); }
const void* LatePhases(uint32_t b) { return &GameBlock(b).late_phases(); }
const void* ModeWord(uint32_t b) { return &GameBlock(b).player_choice_mode(); }
const void* SoundHold(uint32_t b) { return &GameBlock(b).sound_hold(); }
const void* ViewX(uint32_t b) { return &GameBlock(b).view_x(); }
const void* ViewY(uint32_t b) { return &GameBlock(b).view_y(); }
const void* Layer2XOffset(uint32_t b) { return &GameBlock(b).layer_x_offset(2); }
const void* DriftLevelNonZero(uint32_t b) { return &GameBlock(b).bullet_drift(false); }
const void* DriftLevelZero(uint32_t b) { return &GameBlock(b).bullet_drift(true); }
const void* Lane0Vx(uint32_t b) { return &GameBlock(b).lane_vx(0); }
const void* Lane3Vy(uint32_t b) { return &GameBlock(b).lane_vy(3); }
const void* StageProgress(uint32_t b) { return &GameBlock(b).stage_progress(); }
const void* StageWord176(uint32_t b) { return &GameBlock(b).stage_word_176(); }
const void* Player0(uint32_t b) { return gp<uint8_t>(GameBlock(b).player(0).address()).get(); }
const void* Player1(uint32_t b) { return gp<uint8_t>(GameBlock(b).player(1).address()).get(); }
const void* Player0EndSignal(uint32_t b) { return &GameBlock(b).player(0)->end_signal; }
const void* Player1EndSignal(uint32_t b) { return &GameBlock(b).player(1)->end_signal; }
// Of a player record: the word that sends a homing item back and the
// record's game block pointer.
const void* ItemBusy(uint32_t r) { return &PlayerBlock(r).item_busy(); }
const void* RecordBlock(uint32_t r) { return &PlayerBlock(r).game_block(); }
const void* RecordX(uint32_t r) { return &PlayerBlock(r).x(); }
const void* RecordY(uint32_t r) { return &PlayerBlock(r).y(); }
// Of the third character's mode block: where its player block begins.
const void* ModePlayerBlock(uint32_t m) { return gp<uint8_t>(AmbrelModeBlock(m).player_block()).get(); }

const BuildDescriptor* const kSR = &kSelaRuzareraBuild;
const BuildDescriptor* const kSN = &kSelaNormalBuild;
const BuildDescriptor* const kTR = &kTamoRuzareraBuild;
const BuildDescriptor* const kTN = &kTamoNormalBuild;
const BuildDescriptor* const kAR = &kAmbrelRuzareraBuild;
const BuildDescriptor* const kAN = &kAmbrelNormalBuild;
const BuildDescriptor* const kVR = &kVostikRuzareraBuild;
const BuildDescriptor* const kVN = &kVostikNormalBuild;

const WordRow kWordRows[] = {
    // The play kind: the content-skip word of the full-screen sequence, the
    // start mode the stage sequencer copies, the prompt mode, the runner's
    // stop mode and the two-slot flow's pending word.
    {"PlayKind", kSR, 1864, PlayKind},
    {"PlayKind", kSN, 3452, PlayKind},
    {"PlayKind", kTR, 1860, PlayKind},
    {"PlayKind", kTN, 1860, PlayKind},
    {"PlayKind", kAR, 2136, PlayKind},
    {"PlayKind", kAN, 2136, PlayKind},
    {"PlayKind", kVR, 1844, PlayKind},
    {"PlayKind", kVN, 1844, PlayKind},
    // The play-kind flags: the fixed lives, the unlimited stock (the aimed
    // item's stop word) and the late phases (the runner's stop hold).
    {"FixedLives", kSR, 1888, FixedLives},
    {"FixedLives", kSN, 3472, FixedLives},
    {"UnlimitedStock", kSR, 1892, UnlimitedStock},
    {"UnlimitedStock", kSN, 3476, UnlimitedStock},
    {"UnlimitedStock", kTR, 1884, UnlimitedStock},
    {"UnlimitedStock", kTN, 1884, UnlimitedStock},
    {"UnlimitedStock", kAR, 2164, UnlimitedStock},
    {"UnlimitedStock", kAN, 2164, UnlimitedStock},
    {"UnlimitedStock", kVR, 1868, UnlimitedStock},
    {"UnlimitedStock", kVN, 1868, UnlimitedStock},
    {"LatePhases", kSR, 1896, LatePhases},
    {"LatePhases", kSN, 3484, LatePhases},
    {"LatePhases", kTR, 1888, LatePhases},
    {"LatePhases", kTN, 1888, LatePhases},
    {"LatePhases", kAR, 2168, LatePhases},
    {"LatePhases", kAN, 2168, LatePhases},
    {"LatePhases", kVR, 1872, LatePhases},
    {"LatePhases", kVN, 1872, LatePhases},
    // The mode word the event runner picks its player by.
    {"ModeWord", kSR, 328, ModeWord},
    {"ModeWord", kSN, 328, ModeWord},
    {"ModeWord", kTR, 324, ModeWord},
    {"ModeWord", kTN, 324, ModeWord},
    {"ModeWord", kAR, 324, ModeWord},
    {"ModeWord", kAN, 324, ModeWord},
    {"ModeWord", kVR, 324, ModeWord},
    {"ModeWord", kVN, 324, ModeWord},
    // The effect spawns' load-limit word.
    {"SoundHold", kSR, 316, SoundHold},
    {"SoundHold", kTR, 312, SoundHold},
    {"SoundHold", kTN, 312, SoundHold},
    {"SoundHold", kAR, 312, SoundHold},
    {"SoundHold", kAN, 312, SoundHold},
    // The view offsets the score items and the reference points read.
    {"ViewX", kSR, 160, ViewX},
    {"ViewY", kSR, 164, ViewY},
    {"ViewX", kSN, 160, ViewX},
    {"ViewY", kSN, 164, ViewY},
    {"ViewX", kTR, 156, ViewX},
    {"ViewY", kTR, 160, ViewY},
    {"ViewX", kTN, 156, ViewX},
    {"ViewY", kTN, 160, ViewY},
    {"ViewX", kAR, 156, ViewX},
    {"ViewY", kAR, 160, ViewY},
    {"ViewX", kAN, 156, ViewX},
    {"ViewY", kAN, 160, ViewY},
    {"ViewX", kVR, 156, ViewX},
    {"ViewY", kVR, 160, ViewY},
    // The layers' x offset words, +224 + 4 x layer in the first
    // character's libraries and +220 + 4 x layer in the others (layer 2).
    {"Layer2XOffset", kSR, 232, Layer2XOffset},
    {"Layer2XOffset", kSN, 232, Layer2XOffset},
    {"Layer2XOffset", kTR, 228, Layer2XOffset},
    {"Layer2XOffset", kAR, 228, Layer2XOffset},
    {"Layer2XOffset", kVN, 228, Layer2XOffset},
    // The sprite effects' drift words and steering lanes.
    {"DriftLevelNonZero", kSR, 212, DriftLevelNonZero},
    {"DriftLevelZero", kSR, 216, DriftLevelZero},
    {"Lane0Vx", kSR, 240, Lane0Vx},
    {"Lane3Vy", kSR, 268, Lane3Vy},
    {"DriftLevelNonZero", kSN, 212, DriftLevelNonZero},
    {"DriftLevelZero", kSN, 216, DriftLevelZero},
    {"Lane0Vx", kSN, 240, Lane0Vx},
    {"Lane3Vy", kSN, 268, Lane3Vy},
    {"DriftLevelNonZero", kTR, 208, DriftLevelNonZero},
    {"DriftLevelZero", kTR, 212, DriftLevelZero},
    {"Lane0Vx", kTR, 236, Lane0Vx},
    {"Lane3Vy", kTR, 264, Lane3Vy},
    {"DriftLevelNonZero", kAR, 208, DriftLevelNonZero},
    {"DriftLevelZero", kAR, 212, DriftLevelZero},
    {"Lane0Vx", kAR, 236, Lane0Vx},
    {"Lane3Vy", kAR, 264, Lane3Vy},
    {"DriftLevelNonZero", kVR, 208, DriftLevelNonZero},
    {"DriftLevelZero", kVR, 212, DriftLevelZero},
    {"Lane0Vx", kVR, 236, Lane0Vx},
    {"Lane3Vy", kVR, 264, Lane3Vy},
    // The drift field's stage words: the stage progress word, and the stage
    // state word its drifters show from.
    {"StageProgress", kSR, 184, StageProgress},
    {"StageProgress", kSN, 184, StageProgress},
    {"StageProgress", kAR, 180, StageProgress},
    {"StageProgress", kAN, 180, StageProgress},
    {"StageWord176", kAR, 172, StageWord176},
    {"StageWord176", kAN, 172, StageWord176},
    // The two player records, and the word +12 of each (the break-up
    // request words the reset watch reads).
    {"Player0", kSR, 1452, Player0},
    {"Player1", kSR, 1648, Player1},
    {"Player0", kSN, 1712, Player0},
    {"Player1", kSN, 2580, Player1},
    {"Player0", kTR, 1448, Player0},
    {"Player1", kTR, 1644, Player1},
    {"Player0", kTN, 1448, Player0},
    {"Player1", kTN, 1644, Player1},
    {"Player0", kAR, 1700, Player0},
    {"Player1", kAR, 1916, Player1},
    {"Player0", kAN, 1700, Player0},
    {"Player1", kAN, 1916, Player1},
    {"Player0", kVR, 1448, Player0},
    {"Player1", kVR, 1644, Player1},
    {"Player0", kVN, 1448, Player0},
    {"Player1", kVN, 1644, Player1},
    {"Player0EndSignal", kSR, 1464, Player0EndSignal},
    {"Player1EndSignal", kSR, 1660, Player1EndSignal},
    {"Player0EndSignal", kSN, 1724, Player0EndSignal},
    {"Player1EndSignal", kSN, 2592, Player1EndSignal},
    {"Player0EndSignal", kTR, 1460, Player0EndSignal},
    {"Player1EndSignal", kTR, 1656, Player1EndSignal},
    {"Player0EndSignal", kVN, 1460, Player0EndSignal},
    {"Player1EndSignal", kVN, 1656, Player1EndSignal},
    {"Player0EndSignal", kAR, 1712, Player0EndSignal},
    {"Player1EndSignal", kAR, 1928, Player1EndSignal},
    // A player record's words: the item busy word and its block pointer.
    {"ItemBusy", kSR, 136, ItemBusy},
    {"ItemBusy", kSN, 140, ItemBusy},
    {"ItemBusy", kTR, 136, ItemBusy},
    {"ItemBusy", kAR, 156, ItemBusy},
    {"ItemBusy", kVR, 136, ItemBusy},
    {"RecordBlock", kSR, 128, RecordBlock},
    {"RecordBlock", kSN, 132, RecordBlock},
    {"RecordBlock", kTR, 128, RecordBlock},
    {"RecordBlock", kAR, 148, RecordBlock},
    {"RecordBlock", kAN, 148, RecordBlock},
    {"RecordBlock", kVR, 128, RecordBlock},
    {"RecordX", kSR, 64, RecordX},
    {"RecordY", kSR, 68, RecordY},
    {"RecordX", kAR, 84, RecordX},
    {"RecordY", kAR, 88, RecordY},
    {"RecordX", kAN, 84, RecordX},
    {"RecordY", kAN, 88, RecordY},
    // The third character's mode block: its player block begins at +160.
    {"ModePlayerBlock", kAR, 160, ModePlayerBlock},
    {"ModePlayerBlock", kAN, 160, ModePlayerBlock},
};

class LibraryWordsTest : public ModuleTest, public ::testing::WithParamInterface<WordRow> {
 protected:
  LibraryWordsTest() : ModuleTest(*GetParam().build) {}
};

TEST_P(LibraryWordsTest, TheAccessorReachesTheWordWhereTheLibraryKeepsIt) {
  const WordRow& row = GetParam();
  const uint32_t record = Alloc(0x4000);
  const auto* start = static_cast<const uint8_t*>(gp<uint8_t>(record).get());
  EXPECT_EQ(static_cast<const uint8_t*>(row.place(record)) - start, static_cast<std::ptrdiff_t>(row.offset));
}

INSTANTIATE_TEST_SUITE_P(Words, LibraryWordsTest, ::testing::ValuesIn(kWordRows), [](const auto& info) {
  return std::string(info.param.word) + "_" + info.param.build->library + "_" + std::to_string(info.index);
});

}  // namespace library_words
}  // namespace
}  // namespace orvane::module
