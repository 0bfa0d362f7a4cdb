// The full-screen sequence's sprite runs, cluster, bands and panel, label
// reveal and fade-in word.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "generated/module/tests/screen_effects_fixture.h"

namespace orvane::module {
namespace {

// Shared by the run, label and word tests. In them drawn_ lists the sprite requests in order, and
// an id in refused_ is still listed but with item 0, meaning that it has no draw command whose
// header could be read.
class ScreenRunsTest : public ScreenEffectsTest {
 protected:
  using ScreenEffectsTest::ScreenEffectsTest;
};

// Each run routine: which sprite item k draws, on which layer, with which
// mode, and whether the item is blackened.
struct RunCase {
  const char* name;
  // Each entry fixes the place at (10, 20) pixels in 16.16 form, so that all five routines can be
  // called with the same three arguments despite their different parameter lists.
  std::function<void(GuestContext&, uint32_t offsets, int32_t count, int32_t alpha)> run;
  uint32_t first_sprite;  // item k draws first_sprite + k * step
  uint32_t step;
  uint32_t layer;
  uint32_t mode;
  bool black;
};

// Only SpriteRun takes its layer from the caller, so it gets 77 to tell it apart from the fixed
// 251. The three tile routines draw sprite 368 for each item, hence their step of 0.
const RunCase kRunCases[] = {
    {"SpriteRun",
     [](GuestContext& c, uint32_t o, int32_t n, int32_t a) { DrawSpriteRun(c, 500, o, n, 10 << 16, 20 << 16, 77, a); },
     500, 1, 77, kScreenModeA, false},
    {"SpriteRunB",
     [](GuestContext& c, uint32_t o, int32_t n, int32_t a) { DrawSpriteRunB(c, 500, o, n, 10 << 16, 20 << 16, a); },
     500, 1, 251, kScreenModeB, false},
    {"ShadeTiles",
     [](GuestContext& c, uint32_t o, int32_t n, int32_t a) { DrawShadeTiles(c, o, n, 10 << 16, 20 << 16, a); }, 368, 0,
     251, kScreenModeB, true},
    {"TileRun", [](GuestContext& c, uint32_t o, int32_t n, int32_t a) { DrawTileRun(c, o, n, 10 << 16, 20 << 16, a); },
     368, 0, 251, kScreenModeA, false},
    {"TileRunB",
     [](GuestContext& c, uint32_t o, int32_t n, int32_t a) { DrawTileRunB(c, o, n, 10 << 16, 20 << 16, a); }, 368, 0,
     251, kScreenModeB, false},
};

TEST_F(ScreenRunsTest, RunsDrawEachOffsetFlagAndCountOnlyTheItemsThatDrew) {
  for (const RunCase& run : kRunCases) {
    SCOPED_TRACE(run.name);
    drawn_.clear();
    // Starting the tally at 5 shows that a run adds to it and does not overwrite it.
    SetWord(sym::FrameTallies, 5, kFlaggedSpriteTally);
    const uint32_t offsets = Pairs({{1, 2}, {-3, -4}, {0, 100}});
    // The middle item is refused when its sprite differs from the others';
    // for the tile runs the list refuses nothing.
    refused_ = run.step != 0 ? std::set<uint32_t>{run.first_sprite + 1} : std::set<uint32_t>{};
    GuestContext c = Guest();
    // Alpha 0x1FF has a bit above the low byte. If it were not masked, it would spill into the
    // mode bits of the header.
    run.run(c, offsets, 3, 0x1FF);

    ASSERT_EQ(drawn_.size(), 3u);
    const int32_t dx[] = {1, -3, 0}, dy[] = {2, -4, 100};
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(drawn_[k].id, run.first_sprite + k * run.step);
      EXPECT_EQ(drawn_[k].x, (10 + dx[k]) * kPixel);
      EXPECT_EQ(drawn_[k].y, (20 + dy[k]) * kPixel);
      EXPECT_EQ(drawn_[k].layer, run.layer);
      // A refused item has no command, so there is no header to check. The run must skip it and
      // still draw the third item.
      if (drawn_[k].item == 0) continue;
      // Only alpha's low byte reaches the header.
      EXPECT_EQ(Header(k), run.mode | 0xFF00);
    }
    // The sprite runs end at 7, because the refused middle item is not counted; the tile runs end
    // at 8.
    EXPECT_EQ(BlendCount(), 5 + (run.step != 0 ? 2u : 3u));
  }
}

TEST_F(ScreenRunsTest, ShadeTilesBlackenTheirTilesWhileTheOtherRunsKeepTheColour) {
  const uint32_t offsets = Pairs({{0, 0}});
  // Commands that come with the neutral colour, as the list queues them.
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
    // This replaces the fixture's recorder for the rest of the test. It writes a neutral colour at
    // offset 48 of each command, so that a run which clears the colour can be told from one that
    // leaves it alone. The item must be returned in r3, as the runs read it from there.
    const uint32_t item = NewDrawCommand();
    Poke<uint32_t>(item + 48, 0x808080);
    drawn_.push_back({static_cast<uint32_t>(ctx.r3), 0, 0, 0, item});
    ctx.r3 = item;
  });
  for (const RunCase& run : kRunCases) {
    SCOPED_TRACE(run.name);
    drawn_.clear();
    GuestContext c = Guest();
    run.run(c, offsets, 1, 9);
    ASSERT_EQ(drawn_.size(), 1u);
    EXPECT_EQ(Colour(0), run.black ? 0u : 0x808080u);
    EXPECT_EQ(Header(0), run.mode | 9u << 8);
  }
}

TEST_F(ScreenRunsTest, ARunOfNoItemsDrawsNothing) {
  // INT32_MIN is included because a loop that tests count - 1, or counts down until it meets 0,
  // would not stop at once.
  for (const int32_t count : {0, -1, INT32_MIN}) {
    for (const RunCase& run : kRunCases) {
      SCOPED_TRACE(std::string(run.name) + " " + std::to_string(count));
      GuestContext c = Guest();
      run.run(c, Pairs({{0, 0}}), count, 255);
    }
  }
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(BlendCount(), 0u);
}

// The cluster's run takes half the alpha while the stage frame counter is
// even; the single sprite always takes it whole.
TEST_F(ScreenRunsTest, ClusterRunPulsesWithTheFrameCounter) {
  struct Case {
    uint32_t counter;
    int32_t alpha;
    uint32_t run_alpha;
  };
  // On even counters the run's alpha is halved, rounding toward zero: 255 gives 127, and -3 gives
  // -1, whose low byte is 0xFF. An arithmetic shift would give -2 and 0xFE instead. On odd
  // counters -3 passes through whole as 0xFD.
  for (const Case& t : {Case{2, 255, 127}, Case{3, 255, 255}, Case{0, -3, 0xFF}, Case{1, -3, 0xFD}}) {
    SCOPED_TRACE(t.counter);
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    SetWord(sym::StageFrameCounter, t.counter);
    Call(sym::DrawSpriteCluster, 4 * kPixel, 8 * kPixel, t.alpha);
    // One single sprite comes first, then a run of 55 with the ids that follow it, 39328 to 39382.
    // The single sprite uses mode B and the run mode A.
    ASSERT_EQ(drawn_.size(), 56u);
    EXPECT_EQ(drawn_[0].id, 39327u);
    EXPECT_EQ(drawn_[0].layer, 251u);
    EXPECT_EQ(Alpha(0), static_cast<uint32_t>(t.alpha) & 0xFF);
    for (size_t k = 1; k < 56; ++k) {
      EXPECT_EQ(drawn_[k].id, 39327u + k);
      EXPECT_EQ(Header(k), kScreenModeA | t.run_alpha << 8);
    }
    EXPECT_EQ(Header(0) & 0xFFFF00FF, kScreenModeB);
    EXPECT_EQ(BlendCount(), 56u);
  }
}

TEST_F(ScreenRunsTest, ClusterReadsItsOffsetsFromTheModuleTable) {
  // An entry is two signed 16-bit values, x then y, 4 bytes in all. Entry 54 is the last of the 55
  // and belongs to drawn_[55], after the single sprite, so (100, 50) becomes (98, 57).
  Poke<int16_t>(Addr(sym::ScreenClusterOffsets) + 4 * 54, -2);
  Poke<int16_t>(Addr(sym::ScreenClusterOffsets) + 4 * 54 + 2, 7);
  Call(sym::DrawSpriteCluster, 100 * kPixel, 50 * kPixel, 1);
  ASSERT_EQ(drawn_.size(), 56u);
  EXPECT_EQ(drawn_[55].x, 98 * kPixel);
  EXPECT_EQ(drawn_[55].y, 57 * kPixel);
}

TEST_F(ScreenRunsTest, BandsAreBlackTilesPlacedByTheirCornerWhateverTheAlpha) {
  Call(sym::DrawBandsAndPanel, 0);
  // Alpha 0 leaves out the whole panel, so only the two bands of 40 tiles remain.
  ASSERT_EQ(drawn_.size(), 80u);
  for (size_t i = 0; i < 80; ++i) {
    SCOPED_TRACE(i);
    // Each band has five rows of eight 32-pixel tiles. The first starts at y = 248 and grows
    // downwards to 376; the second starts at 56 and grows upwards to -72. Tile 47, for example,
    // has n = 7 and row 0, so it lies at (224, 56).
    const size_t n = i % 40;
    const int32_t row = static_cast<int32_t>(n / 8) * 32;
    EXPECT_EQ(drawn_[i].id, 368u);
    EXPECT_EQ(drawn_[i].layer, 252u);
    EXPECT_EQ(drawn_[i].x, static_cast<int32_t>(n % 8) * 32 * kPixel);
    EXPECT_EQ(drawn_[i].y, (i < 40 ? 248 + row : 56 - row) * kPixel);
    EXPECT_EQ(Colour(i), 0u);
    EXPECT_EQ(CornerX(i), drawn_[i].x);
    EXPECT_EQ(CornerY(i), drawn_[i].y);
    // The bands are opaque: their headers carry neither a mode nor an alpha, and they do not add
    // to the blend tally.
    EXPECT_EQ(Header(i), 0u);
  }
  EXPECT_EQ(BlendCount(), 0u);
}

TEST_F(ScreenRunsTest, PanelDrawsItsRunAndFourSpritesAfterTheBands) {
  // The very last sprite is refused, to show that the panel tolerates it and leaves it out of the
  // tally.
  refused_ = {39389};
  Call(sym::DrawBandsAndPanel, 0x140);
  // The 80 band tiles take indices 0 to 79, the run 80 to 136 and the four single sprites 137 to
  // 140. The alpha 0x140 reaches the headers as 0x40.
  ASSERT_EQ(drawn_.size(), 80u + 57 + 4);
  for (size_t k = 0; k < 57; ++k) {
    EXPECT_EQ(drawn_[80 + k].id, 39390u + k);
    EXPECT_EQ(drawn_[80 + k].layer, 252u);
    EXPECT_EQ(Header(80 + k), kScreenModeA | 0x40u << 8);
  }
  const ScreenSprite singles[] = {{39386, 120 * kPixel, 272 * kPixel, 252, 0},
                                  {39387, 12 * kPixel, 160 * kPixel, 252, 0},
                                  {39388, 228 * kPixel, 160 * kPixel, 252, 0},
                                  {39389, 120 * kPixel, 96 * kPixel, 252, 0}};
  for (size_t k = 0; k < 4; ++k) {
    const ScreenSprite& s = drawn_[137 + k];
    EXPECT_EQ(s.id, singles[k].id);
    EXPECT_EQ(s.x, singles[k].x);
    EXPECT_EQ(s.y, singles[k].y);
    EXPECT_EQ(s.layer, 252u);
  }
  EXPECT_EQ(Header(137), kScreenModeB | 0x40u << 8);
  EXPECT_EQ(drawn_[140].item, 0u);
  // The run's 57 items and three of the four single sprites count. The band tiles do not blend and
  // the refused sprite drew nothing.
  EXPECT_EQ(BlendCount(), 57u + 3);
}

// The cluster's and the panel's ids move with the module; the tile does not.
class ScreenRunsBuildTest : public ScreenEffectsTest, public ::testing::WithParamInterface<ScreenBuildRow> {
 protected:
  // googletest sets the parameter before it constructs the fixture, so GetParam can already be
  // used here to choose the build.
  ScreenRunsBuildTest() : ScreenEffectsTest(*GetParam().build) {}
};

TEST_P(ScreenRunsBuildTest, ClusterAndPanelIdsFollowTheModule) {
  const ScreenBuildRow& row = GetParam();
  Call(sym::DrawSpriteCluster, 0, 0, 1);
  EXPECT_EQ(drawn_.at(0).id, row.cluster);
  EXPECT_EQ(drawn_.at(1).id, row.cluster + 1);
  drawn_.clear();
  Call(sym::DrawBandsAndPanel, 1);
  EXPECT_EQ(drawn_.at(0).id, 368u);
  EXPECT_EQ(drawn_.at(80).id, row.panel_run);
  // The four single sprites have the ids just below the run's first, from panel_run - 4 to
  // panel_run - 1. The alpha of 1 is needed, since 0 would draw the bands alone.
  EXPECT_EQ(drawn_.at(137).id, row.panel_run - 4);
  EXPECT_EQ(drawn_.at(140).id, row.panel_run - 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, ScreenRunsBuildTest, ::testing::ValuesIn(kScreenBuildRows), ScreenRowName);

// [reveal]

class RevealLabelsTest : public ScreenRunsTest {
 protected:
  // Labels with their cells, each cell's (delay, fade).
  struct Cell {
    int32_t delay, fade;
  };
  uint32_t Labels(std::initializer_list<std::vector<Cell>> labels) {
    // One more record than asked for is allocated, which leaves room after the last label.
    const uint32_t table = Alloc(static_cast<uint32_t>(labels.size() + 1) * sizeof(RevealLabel));
    uint32_t i = 0;
    for (const std::vector<Cell>& cells : labels) {
      RevealLabel& label = gp<RevealLabel>(table)[i];
      label.sprite = 900 + i;
      label.x = 10 * static_cast<int32_t>(i);
      label.y = 3;
      label.cells = static_cast<int32_t>(cells.size());
      // Cells past kRevealCells are counted in label.cells but not stored, so a long list cannot
      // write into the next record.
      for (size_t k = 0; k < cells.size() && k < kRevealCells; ++k) {
        label.delay[k] = cells[k].delay;
        label.fade[k] = cells[k].fade;
      }
      ++i;
    }
    return table;
  }
  RevealLabel& Label(uint32_t table, uint32_t i) { return gp<RevealLabel>(table)[i]; }
};

TEST_F(RevealLabelsTest, TheLayerDependsOnTheLineAndDropsWhileACellIsHidden) {
  struct Case {
    int32_t y;
    int32_t fade;  // of the one cell
    uint32_t layer;
  };
  // The limit is inclusive: a line at exactly 68 pixels uses layer 253, and the smallest fraction
  // beyond it uses 251. A cell with a fade of 0 or less counts as hidden and takes one off, giving
  // 252 and 250.
  for (const Case& t : {Case{68 * kPixel, 255, 253}, Case{68 * kPixel, 0, 252}, Case{68 * kPixel + 1, 255, 251},
                        Case{68 * kPixel + 1, -20, 250}}) {
    SCOPED_TRACE(t.y);
    SCOPED_TRACE(t.fade);
    drawn_.clear();
    // The delay stays above 0, so the fade does not move.
    const uint32_t labels = Labels({{{5, t.fade}}});
    Call(sym::DrawRevealLabels, labels, 1, 0, t.y, 200);
    // The label's picture comes first, then one cover per cell, all on the same layer.
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].layer, t.layer);
    EXPECT_EQ(drawn_[1].layer, t.layer);
  }
}

TEST_F(RevealLabelsTest, TimersRunInOrderUntilTheFirstHiddenCell) {
  // Label 0 has no cells; label 1's first cell shows once its delay runs
  // out, its second is still hidden and stops the pass; label 2 does not
  // move.
  const uint32_t labels = Labels({{}, {{0, 250}, {3, 0}, {0, 0}}, {{0, 0}}});
  Call(sym::DrawRevealLabels, labels, 3, 0, 100 * kPixel, 255);
  const RevealLabel& one = Label(labels, 1);
  // The delay is stepped before the fade, so a cell whose delay was 0 already gains 12 in the same
  // call. Cell 1 has only reached 2 and is still hidden, so neither cell 2 nor label 2 is touched
  // in this pass.
  EXPECT_EQ(one.delay[0], -1);
  EXPECT_EQ(one.fade[0], 255);  // 262, held at 255
  EXPECT_EQ(one.delay[1], 2);
  EXPECT_EQ(one.fade[1], 0);
  EXPECT_EQ(one.delay[2], 0);
  EXPECT_EQ(Label(labels, 2).delay[0], 0);
  EXPECT_EQ(Label(labels, 2).fade[0], 0);
  // Drawn one layer lower: a cell is still hidden.
  ASSERT_EQ(drawn_.size(), 1u + 4 + 2);
  EXPECT_EQ(drawn_[0].layer, 250u);
}

TEST_F(RevealLabelsTest, PicturesAndCoversArePlacedByTheirCornerAndCoversFadeAsTheCellsShow) {
  const uint32_t labels = Labels({{{9, 255}, {9, 0}, {9, 100}}});
  Label(labels, 0).x = -2;
  Call(sym::DrawRevealLabels, labels, 1, 50 * kPixel, 100 * kPixel, 0x1C0);
  ASSERT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(drawn_[0].id, 900u);
  EXPECT_EQ(drawn_[0].x, 48 * kPixel);
  EXPECT_EQ(drawn_[0].y, 103 * kPixel);
  EXPECT_EQ(Header(0), kScreenModeB | 0xC0u << 8);
  EXPECT_EQ(CornerX(0), 48 * kPixel);
  EXPECT_EQ(CornerY(0), 103 * kPixel);
  // A cover's opacity is 255 minus the cell's fade, so fades of 255, 0 and 100 give 0, 255 and
  // 155. The alpha argument reaches only the picture, as 0xC0, its low byte.
  const uint32_t cover_alpha[] = {0, 255, 155};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(drawn_[1 + k].id, 353u);
    // Covers are 8 pixels apart and start at the label's own x, here 50 - 2 = 48.
    EXPECT_EQ(drawn_[1 + k].x, (48 + 8 * static_cast<int32_t>(k)) * kPixel);
    EXPECT_EQ(drawn_[1 + k].y, 103 * kPixel);
    EXPECT_EQ(Colour(1 + k), 0u);
    EXPECT_EQ(CornerX(1 + k), drawn_[1 + k].x);
    // A fully shown cell still draws its cover, at opacity 0, and counts.
    EXPECT_EQ(Header(1 + k), kScreenModeB | cover_alpha[k] << 8);
  }
  EXPECT_EQ(BlendCount(), 4u);
}

TEST_F(RevealLabelsTest, NoLabelsDrawNothing) {
  const uint32_t labels = Labels({{{0, 0}}});
  for (const int32_t count : {0, -4}) Call(sym::DrawRevealLabels, labels, count, 0, 0, 255);
  EXPECT_TRUE(drawn_.empty());
  // With no labels to go through, the timers must not step either.
  EXPECT_EQ(Label(labels, 0).delay[0], 0);
}

// A cell count past the record's 30 cells steps and covers 30 cells only:
// the next record's words stay as they were.
TEST_F(RevealLabelsTest, ACellCountBeyondTheRecordIsHeldToItsThirtyCells) {
  const uint32_t labels = Labels({{}, {}});
  RevealLabel& first = Label(labels, 0);
  first.cells = 1000;
  // Full fades keep the pass from stopping at a hidden cell, so the limit of 30 is what ends it.
  for (uint32_t k = 0; k < kRevealCells; ++k) first.fade[k] = 255;
  const uint32_t after = labels + sizeof(RevealLabel);
  // A different value in each word means that a single stepped or covered word in the next record
  // changes what is read back.
  for (uint32_t at = 0; at < sizeof(RevealLabel); at += 4) Poke<uint32_t>(after + at, 0x7F000000 + at);
  Call(sym::DrawRevealLabels, labels, 1, 0, 0, 255);
  EXPECT_EQ(drawn_.size(), 1u + kRevealCells);
  for (uint32_t at = 0; at < sizeof(RevealLabel); at += 4) ASSERT_EQ(Peek<uint32_t>(after + at), 0x7F000000 + at);
}

// [word]

class FadeInWordTest : public ScreenRunsTest {
 protected:
  FadeInWordTest() {
    // Five x, y pairs of signed bytes, one per letter. The odd signs check that neither value is
    // read as unsigned.
    const int8_t pairs[10] = {0, 0, 10, -1, 20, 2, -30, 3, 40, -4};
    for (uint32_t i = 0; i < 10; ++i) Poke<int8_t>(Addr(sym::FadeWordLetterOffsets) + i, pairs[i]);
    // The literal is split because a hex escape takes every hex digit that follows, and D and E
    // would be read as part of it. The byte 0xF0 checks that characters are signed: it counts as
    // -16 and selects sprite 224 - 16 = 208.
    SetWord(sym::FadeWordText, String("AB\xF0"
                                      "DE"));
    Block().word.x = 152 * kPixel;
    Block().word.y = 24 * kPixel;
  }
};

TEST_F(FadeInWordTest, LettersCountDownTogetherAndFadeInOnceTheirDelayRunsOut) {
  struct Letter {
    int32_t delay, fade;
    uint32_t done;
    int32_t delay_after, fade_after;
    uint32_t done_after;
  };
  // A letter's delay drops by one each call, and once it is negative the fade rises by 4 up to
  // 255, where the letter is marked done. Unlike the label cells, a waiting letter does not hold
  // back those after it.
  const Letter letters[5] = {
      {0, 0, 0, -1, 4, 0},       // the delay runs out now
      {5, 0, 0, 4, 0, 0},        // still waiting
      {-3, 253, 0, -4, 255, 1},  // 257: held at 255 and done in the same call
      {-1, 255, 0, -2, 255, 1},  // 259: the same
      {-9, 90, 1, -9, 90, 1},    // done: no timer moves
  };
  FadeInWord& word = Block().word;
  for (uint32_t i = 0; i < 5; ++i) {
    word.delay[i] = letters[i].delay;
    word.fade[i] = letters[i].fade;
    word.state[i] = letters[i].done;
  }
  Call(sym::DrawFadeInWord, block_.address());
  const uint32_t sprites[5] = {224 + 'A', 224 + 'B', 224 - 16, 224 + 'D', 224 + 'E'};
  const int32_t dx[5] = {0, 10, 20, -30, 40}, dy[5] = {0, -1, 2, 3, -4};
  ASSERT_EQ(drawn_.size(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(word.delay[i], letters[i].delay_after);
    EXPECT_EQ(word.fade[i], letters[i].fade_after);
    EXPECT_EQ(word.state[i], letters[i].done_after);
    EXPECT_EQ(drawn_[i].id, sprites[i]);
    EXPECT_EQ(drawn_[i].x, (152 + dx[i]) * kPixel);
    EXPECT_EQ(drawn_[i].y, (24 + dy[i]) * kPixel);
    EXPECT_EQ(drawn_[i].layer, 253u);
    EXPECT_EQ(Colour(i), 0x008080A0u);
    // The timers step before the letter is drawn, so the header carries the new fade: the first
    // letter is drawn with 4, not 0.
    EXPECT_EQ(Header(i), kScreenModeB | static_cast<uint32_t>(letters[i].fade_after) << 8);
  }
  EXPECT_EQ(BlendCount(), 5u);
}

TEST_F(FadeInWordTest, ARefusedLetterStillStepsAndDoesNotCount) {
  refused_ = {224 + 'B'};
  Block().word.delay[1] = 0;
  Call(sym::DrawFadeInWord, block_.address());
  // The letter's fade moves from 0 to 4 although nothing was drawn, so a refusal does not put it
  // out of step with the others. The tally gets four of the five.
  EXPECT_EQ(Block().word.fade[1], 4);
  EXPECT_EQ(BlendCount(), 4u);
}

}  // namespace
}  // namespace orvane::module
