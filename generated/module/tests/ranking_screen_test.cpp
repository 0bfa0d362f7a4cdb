/*
 * Checks the ranking screen in each library, from building its display table to stepping it frame
 * by frame. FillFirstRanking writes one stored entry in the library's own layout,
 * BuildRankingDisplay turns it into display form, and Frame feeds pad input to one step. Results
 * are read from the screen record, the step state and the recorded calls. The screen record
 * carries over between frames, so the order of Frame calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// `digits` selects the score layout: eleven bytes of one digit each, highest first, or a single
// 32-bit word.
struct RankingRow {
  const BuildDescriptor* build;
  bool digits;
};
const RankingRow kRankingRows[] = {
    {&kSelaRuzareraBuild, false},   {&kSelaNormalBuild, true},     {&kTamoRuzareraBuild, false},
    {&kTamoNormalBuild, false},     {&kAmbrelRuzareraBuild, true}, {&kAmbrelNormalBuild, true},
    {&kVostikRuzareraBuild, false}, {&kVostikNormalBuild, false},
};

class RankingScreenTest : public ModuleTest, public ::testing::WithParamInterface<RankingRow> {
 protected:
  RankingScreenTest() : ModuleTest(*GetParam().build) {
    RegisterRoutine(ThisImage(), sym::QueueFormattedText);
    RegisterRoutine(ThisImage(), sym::ReloadRankingTable);
  }
  // Fills group 0, row 0 of the ranking table with the score 1,234,567.
  void FillFirstRanking() {
    const uint32_t e = Addr(sym::RankingTable);
    const bool digits = GetParam().digits;
    if (digits) {
      const char* text = "00001234567";
      for (uint32_t i = 0; i < 11; ++i) Poke<uint8_t>(e + i, static_cast<uint8_t>(text[i] - '0'));
    } else {
      Poke<uint32_t>(e, 1234567);
    }
    // The digit score takes 11 bytes instead of 4, so each later field sits 7 bytes further on.
    const uint32_t first = digits ? 11 : 4, second = digits ? 13 : 6, third = digits ? 16 : 9,
                   name = digits ? 17 : 10;
    Poke<uint8_t>(e + first, 3);
    Poke<uint8_t>(e + second, 0xF7);
    Poke<uint8_t>(e + third, 9);
    Poke<uint8_t>(e + name, 'A');
    Poke<uint8_t>(e + name + 1, '-');
    Poke<uint8_t>(e + name + 2, 'B');
  }
  void Frame(uint32_t repeat = 0, uint32_t held = 0, uint32_t pressed = 0) {
    // All three pad words are rewritten on each call, so a button lasts one frame unless it is
    // passed again.
    Poke<uint32_t>(Addr(sym::PadStates) + 4, held);
    Poke<uint32_t>(Addr(sym::PadStates) + 8, pressed);
    Poke<uint32_t>(Addr(sym::PadStates) + 12, repeat);
    ClearCalls();
    EXPECT_EQ(Call<uint32_t>(sym::RankingScreenStep, 3u), 1u);
  }
  uint32_t Screen(uint32_t word) { return WordAt(sym::RankingScreenRecord, word); }
  // x of every digit text drawn at y 56 (the first row's score).
  std::vector<uint32_t> ScoreDigitsX() {
    std::vector<uint32_t> out;
    for (const auto& call : calls()) {
      // The x limit keeps out text further right on the same line; 128 is the units digit's place.
      if (call.address == Addr(sym::QueueFormattedText) && call.r[1] == 56 && call.r[0] <= 128) {
        out.push_back(static_cast<uint32_t>(call.r[0]));
      }
    }
    return out;
  }
};

TEST_P(RankingScreenTest, BuildsTheDisplayWithFullStopsForHyphens) {
  FillFirstRanking();
  Call(sym::BuildRankingDisplay);
  const uint32_t d = Addr(sym::RankingDisplayTable);
  // The eleven digits are followed by a padding byte, which puts the next word at +12.
  const uint32_t values = GetParam().digits ? 12 : 4;
  if (GetParam().digits) {
    // The display holds the units first, the reverse of the stored order: 7 at +0 and the leading
    // 1 at +6.
    EXPECT_EQ(Peek<uint8_t>(d), 7u);
    EXPECT_EQ(Peek<uint8_t>(d + 6), 1u);
  } else {
    EXPECT_EQ(Peek<uint32_t>(d), 1234567u);
  }
  EXPECT_EQ(Peek<uint32_t>(d + values), 3u);
  // Stored as 0xF7: the high four bits don't count, and the low 7 is shown as 8.
  EXPECT_EQ(Peek<uint32_t>(d + values + 4), 8u);
  EXPECT_EQ(Peek<uint32_t>(d + values + 8), 9u << 24);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(HostOf(d + values + 12))), "A.B");
}

TEST_P(RankingScreenTest, DrawsTheScoreDigitByDigitFromTheUnits) {
  FillFirstRanking();
  Call(sym::BuildRankingDisplay);
  Frame();
  // Seven digits, 8 apart, going left from 128 to 80; the four leading zeros of the digit form are
  // not drawn.
  EXPECT_EQ(ScoreDigitsX(), (std::vector<uint32_t>{128, 120, 112, 104, 96, 88, 80}));
  // A score of 0: digits show one 0, the word form nothing.
  std::memset(HostOf(Addr(sym::RankingDisplayTable)), 0, 11);
  Frame();
  EXPECT_EQ(ScoreDigitsX().size(), GetParam().digits ? 1u : 0u);
}

TEST_P(RankingScreenTest, CyclesColumnsByTheRecordMark) {
  std::vector<uint32_t> columns;
  for (int i = 0; i < 3; ++i) {
    Frame(0x1);
    columns.push_back(Screen(3));
  }
  EXPECT_EQ(columns, (std::vector<uint32_t>{1, 0, 1}));
  Call(sym::MarkRecordHeadOnce);
  columns.clear();
  for (int i = 0; i < 3; ++i) {
    Frame(0x1);
    columns.push_back(Screen(3));
  }
  // The last cycle ended on column 1, so the first press now reaches column 2, which was skipped
  // before the mark.
  EXPECT_EQ(columns, (std::vector<uint32_t>{2, 0, 1}));
}

TEST_P(RankingScreenTest, ReloadsAfterAskingAndReturnsToBrowsing) {
  Frame(0, 0x8040);
  EXPECT_EQ(Screen(1), 1u);
  Frame(0, 0, 0x10);
  EXPECT_EQ(Screen(1), 2u);
  EXPECT_EQ(WordAt(sym::StepState, 1), 1u);
  // The reload comes on the 20th frame after the confirming one, so 19 frames must leave the state
  // at 2.
  for (int i = 0; i < 19; ++i) Frame();
  EXPECT_EQ(Screen(1), 2u);
  Frame();
  EXPECT_EQ(CallsTo(Addr(sym::ReloadRankingTable)), 1u);
  EXPECT_EQ(Screen(1), 3u);
  EXPECT_EQ(Screen(2), 32u);
  // Word 2 starts at 32 in state 3, and browsing (state 0) is back after that many frames.
  for (int i = 0; i < 32; ++i) Frame();
  EXPECT_EQ(Screen(1), 0u);
  Frame(0, 0x8010);
  EXPECT_EQ(WordAt(sym::StepState, 3), Addr(sym::ReturnToScreenMenu));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, RankingScreenTest, ::testing::ValuesIn(kRankingRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
