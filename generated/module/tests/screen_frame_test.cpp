// The full-screen sequence's frame and set-up: the phase machine with its
// fades and buttons, the content by variant and sub-mode, the panel's fade,
// the screen without content, the key no node carries; the set-up's block,
// variant, events, tables and node words, and its refusal without a block.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/screen_captions.h"
#include "generated/module/stage/stage_loader.h"
#include "generated/module/tests/screen_effects_fixture.h"

namespace orvane::module {
namespace {

// Drives the guest routines RunScreenFrame and InitScreen through Call and checks what they leave
// in guest memory, in the sprite record and in the call log. The frame tests build the work block
// and its event node by hand, so one Frame can start from any phase, alpha or sub-mode. The set-up
// tests start from a game block with two players, let InitScreen allocate and fill the work block,
// and read the result through the address the allocator handed out. Both look the block up by key,
// so kKey names the node under test and kOtherKey a second node. The call log grows until
// ClearCalls, which loops over cases must therefore call themselves.
constexpr uint32_t kKey = 0x4D, kOtherKey = 0x4E;
constexpr uint32_t kButton = 0x8000;
// The low 16 bits are clear, so an alpha fits into bits 8 to 15 of a sprite's header: mode A with
// alpha 200 reads 0x0221C800.
constexpr uint32_t kPanelModeA = 0x02210000, kPanelModeB = 0x02230000;
// Must stay larger than the highest offset the tests poke, the skip word at 3452 in one library.
constexpr uint32_t kGameBlockBytes = 4096;

// Replaces the content sequences, the sound and channel calls and the process-ending call with
// recorded routines that do nothing. The caption pages and the scrolling text are left in place
// and run for real, so tests recognise those two by their effects on the block.
class ScreenFrameTest : public ScreenEffectsTest {
 protected:
  explicit ScreenFrameTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScreenEffectsTest(build) {
    for (const CodeSymbol symbol : {sym::RunScreenSequenceA, sym::RunScreenSequenceB, sym::SetChannelLevels,
                                    sym::RequestHostSound, sym::CallTableEntryRoutine}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    nodes_ = ListEventNodes(kKey, kOtherKey);
    // The frame routine receives just a key and reaches its work block through the argument word
    // of the node with that key, so this word has to be set before the first Frame.
    Poke<uint32_t>(nodes_.node + offsetof(EventNode, argument), block_.address());
    game_ = Alloc(kGameBlockBytes);
    // As the set-up leaves it.
    Block().game_block = game_;
    // A full flash also means 80 extra white tiles in a frame's sprite record. Tests that count
    // sprites either set this to 0 or include them.
    Block().white_alpha = 255;
    Block().sub_mode = 9;  // no content unless a test chooses one
  }

  // Clears the sprites of the previous frame but not the recorded calls, so drawn_ describes one
  // frame while CallsOf sums over several.
  void Frame(uint32_t key = kKey) {
    drawn_.clear();
    Call(sym::RunScreenFrame, key);
  }
  void Press(uint32_t pad, uint32_t buttons) { Pad(Guest(), pad).pressed = buttons; }
  // A stage table handle that a busy load request carries.
  void SetRunning(uint32_t slot, uint32_t handle) {
    // A table counts as still loading while a request is in use with the table's handle as its
    // serial. Passing handle 0 frees the slot, which is how a test marks the load as finished.
    const gp<LoadRequest> requests = Guest().Data<LoadRequest>(sym::StageTableRunSlots);
    requests[slot].in_use = handle != 0 ? 1 : 0;
    requests[slot].serial = handle;
  }
  // Word 0 follows the block's fade level. Words 1 and 2 are checked once, in the opening test.
  int32_t FadeRequest(uint32_t word) { return static_cast<int32_t>(WordAt(sym::ScreenFadeWords, word)); }
  std::vector<ScreenSprite> OnLayer(uint32_t layer) const {
    std::vector<ScreenSprite> out;
    for (const ScreenSprite& s : drawn_) {
      if (s.layer == layer) out.push_back(s);
    }
    return out;
  }
  // Finds the first sprite with the id, so for ids drawn several times the caller has to walk
  // drawn_ itself. A sprite that was not drawn fails the test here, which lets some tests call
  // this purely as a check and drop the result.
  size_t IndexOf(uint32_t id) const {
    for (size_t n = 0; n < drawn_.size(); ++n) {
      if (drawn_[n].id == id) return n;
    }
    ADD_FAILURE() << "sprite " << id << " not drawn";
    return 0;
  }

  ListedNodes nodes_{};
  uint32_t game_ = 0;
};

TEST_F(ScreenFrameTest, OpeningFadesTheFlashOutThenRequestsItsSoundOnceAndWaits) {
  // Starts the black fade above zero to show that it runs down beside the flash: 8, 4, 0 over
  // three frames, then held at 0 while the flash still has 61 frames to go.
  Block().fade_level = 12;
  for (int frame = 1; frame <= 64; ++frame) {
    Frame();
    SCOPED_TRACE(frame);
    EXPECT_EQ(Block().phase, kScreenOpening);
    // Frame 63 leaves 3 and frame 64 would give -1, so the clamp matters on the last step. The
    // phase is still the opening then, as it changes on the following frame, which starts with the
    // flash at 0.
    const int32_t white = std::max(255 - 4 * frame, 0);
    EXPECT_EQ(Block().white_alpha, white);
    // The flash is 80 white tiles drawn with the alpha it has now.
    const std::vector<ScreenSprite> overlay = OnLayer(259);
    // The count holds on frame 64 too: the tiles are still drawn with alpha 0 in the frame that
    // reaches it, and disappear on the next one.
    ASSERT_EQ(overlay.size(), 80u);
    // The flash is drawn after everything else, so the last sprite of the frame is one of its
    // tiles.
    const size_t last = drawn_.size() - 1;
    EXPECT_EQ(Header(last), kPanelModeB | static_cast<uint32_t>(white) << 8);
    EXPECT_EQ(Colour(last), 0xFFFFFFu);
    EXPECT_EQ(FadeRequest(0), std::max(12 - 4 * frame, 0));
  }
  EXPECT_TRUE(CallsOf(sym::RequestHostSound).empty());

  Frame();
  EXPECT_EQ(Block().phase, kScreenWaiting);
  ASSERT_EQ(CallsOf(sym::RequestHostSound).size(), 1u);
  EXPECT_EQ(CallsOf(sym::RequestHostSound)[0].r[0], Addr(sym::ScreenOpenSound));
  EXPECT_TRUE(OnLayer(259).empty());
  Frame();
  // The log was not cleared, so a count still at 1 proves that the second waiting frame made no
  // further request.
  EXPECT_EQ(CallsOf(sym::RequestHostSound).size(), 1u);
  EXPECT_EQ(FadeRequest(1), 0);
  // The same number as the layer on which the flash tiles are drawn.
  EXPECT_EQ(FadeRequest(2), 259);
}

// A button by phase, with the hold-off table running or not.
struct ButtonCase {
  const char* name;
  int16_t phase;
  bool held_off;
  uint32_t pad0, pad1;
  int16_t phase_after;
  // Leaving the waiting phase by button calls SetChannelLevels once, even with both pads pressed.
  // Leaving the opening by button does not call it.
  size_t channel_calls;
  int16_t fade_after;  // from 100
};
// In the opening the three rows differ in the fade level as well as the phase: an accepted press
// and a held-off press both leave it at 100 for that frame, while an unrelated button lets it fall
// to 96 as usual.
const ButtonCase kButtonCases[] = {
    {"opening, finished", 0, false, kButton, 0, kScreenClosing, 0, 104},
    {"opening, held off", 0, true, kButton, 0, kScreenOpening, 0, 100},
    {"opening, other button", 0, false, 0x10, 0, kScreenOpening, 0, 96},
    {"waiting, second pad", 1, false, 0, kButton, kScreenClosing, 1, 104},
    {"waiting, both pads", 1, false, kButton, kButton, kScreenClosing, 1, 104},
    {"waiting, held off", 1, true, kButton, kButton, kScreenWaiting, 0, 100},
    {"idle", 3, false, kButton, 0, 3, 0, 100},
};

TEST_F(ScreenFrameTest, AButtonClosesTheScreenOnceTheHoldOffTableHasFinished) {
  for (const ButtonCase& row : kButtonCases) {
    SCOPED_TRACE(row.name);
    ClearCalls();
    Block().phase = row.phase;
    Block().fade_level = 100;
    // The flash is already out, yet the rows that stay in the opening show that this alone does
    // not end the phase while the fade level is about 100.
    Block().white_alpha = 0;
    Block().hold_off_table = 0x21;
    // The slot number is arbitrary to the test; what holds the button off is a busy request
    // carrying the same handle, 0x21, as the block.
    SetRunning(4, row.held_off ? 0x21 : 0);
    Press(0, row.pad0);
    Press(1, row.pad1);
    Frame();
    EXPECT_EQ(Block().phase, row.phase_after);
    EXPECT_EQ(CallsOf(sym::SetChannelLevels).size(), row.channel_calls);
    if (row.channel_calls != 0) {
      EXPECT_EQ(CallsOf(sym::SetChannelLevels)[0].r[0], 32u);
    }
    // A closing screen starts fading in the same frame.
    if (row.phase_after != kScreenClosing || row.phase == kScreenOpening) {
      // Checked for rows that do not close and for those closing from the opening. In the latter
      // the level stays at 100 in the frame of the press, because the closing fade begins with the
      // next one.
      EXPECT_EQ(Block().fade_level, row.phase_after == kScreenClosing ? 100 : row.fade_after);
    }
  }
  // A hold-off handle of 0 counts as finished.
  Block().phase = kScreenWaiting;
  // Slot 4 now has serial 0 but is not in use, so it does not make handle 0 look like a running
  // table.
  Block().hold_off_table = 0;
  SetRunning(4, 0);
  Press(0, kButton);
  Frame();
  EXPECT_EQ(Block().phase, kScreenClosing);
}

TEST_F(ScreenFrameTest, ClosingFadesToBlackAndEndsTheProcessOnTheSixtyFourthFrame) {
  Block().phase = kScreenClosing;
  Block().white_alpha = 0;
  // The level rises by 4 a frame from 0, reaching 252 on frame 63. The next step would be 256, is
  // held at 255, and that same frame ends the process.
  for (int frame = 1; frame <= 63; ++frame) {
    Frame();
    EXPECT_EQ(FadeRequest(0), 4 * frame) << frame;
  }
  EXPECT_TRUE(CallsOf(sym::CallTableEntryRoutine).empty());
  Frame();
  EXPECT_EQ(Block().fade_level, 255);
  EXPECT_EQ(FadeRequest(0), 255);
  ASSERT_EQ(CallsOf(sym::CallTableEntryRoutine).size(), 1u);
  // The process is ended by its own key, the one the frame was called with.
  EXPECT_EQ(CallsOf(sym::CallTableEntryRoutine)[0].r[0], kKey);
}

// Which content routine a frame runs, by variant and sub-mode.
struct ContentCase {
  uint32_t variant;
  int16_t sub_mode;
  const char* runs;  // "A", "B", "pages", "roll" or ""
};
// Sub-mode 0 picks a sequence by variant, while 6 and 7 run the same caption routine for variants
// 0 and 1. Variant 2 runs nothing even in sub-mode 6, and neither do sub-modes such as 5 or -1.
const ContentCase kContentCases[] = {
    {0, 0, "A"},    {1, 0, "B"},    {2, 0, ""}, {0, 6, "pages"}, {1, 6, "pages"},
    {0, 7, "roll"}, {1, 7, "roll"}, {2, 6, ""}, {0, 5, ""},      {1, -1, ""},
};

TEST_F(ScreenFrameTest, TheVariantAndSubModeChooseOneContentRoutine) {
  for (const ContentCase& row : kContentCases) {
    SCOPED_TRACE(std::to_string(row.variant) + "/" + std::to_string(row.sub_mode));
    ClearCalls();
    Block().variant = row.variant;
    Block().sub_mode = row.sub_mode;
    // Both caption routines move this from 0 to 1 when they start. The stopped drift is then
    // cleared by the roll alone and the glyph's sprite by the pages alone, so the three values
    // together tell which routine ran.
    Block().sequence_state = 0;
    Block().drift_stopped = 1;
    // A glyph that the pages free as they start and the roll keeps.
    CaptionGlyphs(block_)[0].sprite = 50;
    CaptionGlyphs(block_)[0].phase = kGlyphResting;
    Frame();
    const std::string runs = row.runs;
    EXPECT_EQ(CallsOf(sym::RunScreenSequenceA).size(), runs == "A" ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::RunScreenSequenceB).size(), runs == "B" ? 1u : 0u);
    if (runs == "A" || runs == "B") {
      const CodeSymbol routine = runs == "A" ? sym::RunScreenSequenceA : sym::RunScreenSequenceB;
      // The sequences are handed the work block's address, not the key.
      EXPECT_EQ(CallsOf(routine)[0].r[0], block_.address());
    }
    const bool caption = runs == "pages" || runs == "roll";
    EXPECT_EQ(Block().sequence_state, caption ? 1 : 0);
    EXPECT_EQ(CaptionGlyphs(block_)[0].sprite, runs == "pages" ? 0 : 50);
    EXPECT_EQ(Block().drift_stopped, runs == "roll" ? 0 : 1);
    // The panel is drawn whatever the content.
    IndexOf(39327);
  }
}

// The panel's fade once its stage table has loaded.
struct PanelCase {
  const char* name;
  uint32_t table;
  bool running;
  int16_t sub_mode;
  int32_t alpha_before;
  uint32_t complete_before;
  int32_t alpha_after;
  // The frame count advances by one in each row whose table is set and no longer loading,
  // whichever way the alpha moves, and stays at 0 in the other two.
  uint32_t complete_after, frames_after;
};
// Fading in adds 4 and marks the panel complete on reaching the top: 252 + 4 is held at 255. The
// captions, sub-modes 6 and 7, take 1 off instead and win over the fade-in, so an incomplete panel
// at 0 stays at 0 rather than rising to 4.
const PanelCase kPanelCases[] = {
    {"no table", 0, false, 0, 100, 0, 100, 0, 0},      {"table running", 0x31, true, 0, 100, 0, 100, 0, 0},
    {"fading in", 0x31, false, 0, 100, 0, 104, 0, 1},  {"reaching full", 0x31, false, 0, 252, 0, 255, 1, 1},
    {"full stays", 0x31, false, 5, 100, 1, 100, 1, 1}, {"captions fade it out", 0x31, false, 6, 100, 1, 99, 1, 1},
    {"down to 0", 0x31, false, 7, 0, 0, 0, 0, 1},
};

TEST_F(ScreenFrameTest, ThePanelFadesInOnceItsTableHasLoadedAndOutUnderTheCaptions) {
  for (const PanelCase& row : kPanelCases) {
    SCOPED_TRACE(row.name);
    // This variant has no content routine, so sub-modes 6 and 7 act on the panel here without
    // starting the captions.
    Block().variant = 2;
    Block().sub_mode = row.sub_mode;
    Block().panel_table = row.table;
    // Uses a different slot from the button tests, so the search for a busy request has to reach
    // past slot 4.
    SetRunning(15, row.running ? row.table : 0);
    Block().panel_alpha = row.alpha_before;
    Block().panel_complete = row.complete_before;
    Block().panel_frames = 0;
    Frame();
    EXPECT_EQ(Block().panel_alpha, row.alpha_after);
    EXPECT_EQ(Block().panel_complete, row.complete_after);
    EXPECT_EQ(Block().panel_frames, row.frames_after);
  }
}

TEST_F(ScreenFrameTest, ThePanelsSpritesCarryItsAlphaAndTheirFlicker) {
  Block().variant = 2;
  Block().panel_alpha = 200;
  Block().panel_frames = 0;
  // Without a table the panel's alpha and frame count stand still, so 200 and 0 hold through the
  // frames below and the expected values can be fixed.
  Block().panel_table = 0;
  for (const uint32_t counter : {0u, 1u}) {
    SCOPED_TRACE(counter);
    SetWord(sym::StageFrameCounter, counter);
    Frame();
    // The panel itself is drawn at half the alpha, 200 / 2 = 100, with both counters; the flicker
    // belongs to the picture's pieces.
    EXPECT_EQ(Header(IndexOf(39327)), kPanelModeB | 100u << 8);
    // The picture's first piece: half or a quarter of the alpha.
    EXPECT_EQ(Alpha(IndexOf(39328)), counter == 1 ? 100u : 50u);
    const size_t bar = IndexOf(39447);
    EXPECT_EQ(Header(bar), kPanelModeA | 200u << 8);
    // With the fixture's sine table entry 0 is 1000, so 1000 * 64 / 4096 gives 15 and the grey is
    // 143 in each colour byte. It is the same for both counters, unlike the picture's alpha.
    const uint32_t grey = 128 + static_cast<uint32_t>(Sine(0) << 6) / 4096;
    EXPECT_EQ(Colour(bar), grey | grey << 8 | grey << 16);
    EXPECT_EQ(drawn_[IndexOf(39384)].x, 178 * kPixel);
  }

  // Echo pairs: with the counter at 0, e = 0, 2, 4, 6.
  SetWord(sym::StageFrameCounter, 0);
  Frame();
  std::vector<ScreenSprite> echoes;
  std::vector<uint32_t> alphas;
  // Walks by index because an alpha is read from the sprite's command through its position in
  // drawn_, which OnLayer would lose.
  for (size_t n = 0; n < drawn_.size(); ++n) {
    if (drawn_[n].id != 39383) continue;
    echoes.push_back(drawn_[n]);
    alphas.push_back(Header(n));
  }
  ASSERT_EQ(echoes.size(), 9u);
  // The first eight sprites are four mirrored pairs around x = 168. For e = 0, 2, 4, 6 the first
  // of each pair lies 1, -1, -3 and -5 pixels from the centre, so the pair crosses over after the
  // first step.
  for (int32_t j = 0; j < 4; ++j) {
    const int32_t e = 2 * j;
    // The inner division has to be rounded down before the panel's alpha is applied. For e = 2, 13
    // * 47 / 15 is 40 and 200 * 40 / 255 is 31; the four alphas are 36, 31, 26 and 21.
    const uint32_t alpha = static_cast<uint32_t>(200 * ((15 - e) * 47 / 15) / 255);
    EXPECT_EQ(echoes[2 * j].x, 168 * kPixel + (1 - e) * kPixel);
    EXPECT_EQ(echoes[2 * j + 1].x, 168 * kPixel - (1 - e) * kPixel);
    EXPECT_EQ(alphas[2 * j], kPanelModeA | alpha << 8);
  }
  // The ninth sprite is the one the pairs echo: drawn after them, in the other blend mode and with
  // the panel's full alpha.
  EXPECT_EQ(alphas[8], kPanelModeB | 200u << 8);

  Block().variant = 0;
  Block().sub_mode = 9;
  Frame();
  // Variant 0 draws the next sprite id, 4 pixels further right than the one drawn for variant 2.
  EXPECT_EQ(drawn_[IndexOf(39385)].x, 182 * kPixel);
}

TEST_F(ScreenFrameTest, ABackdropOfBlackTilesIsDrawnByTheirCornersAndNotCounted) {
  Block().white_alpha = 0;
  // This word makes the frame skip content and panel. With the flash at 0 as well, the backdrop is
  // all that remains in drawn_.
  GameBlock(game_).play_kind() = 1;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Frame();
  ASSERT_EQ(drawn_.size(), 80u);
  for (size_t n = 0; n < drawn_.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(drawn_[n].id, 368u);
    EXPECT_EQ(drawn_[n].layer, 250u);
    // Eight columns of 32-pixel tiles in ten rows cover 256 by 320 pixels; tile 9, for example,
    // lies at (32, 32).
    EXPECT_EQ(drawn_[n].x, static_cast<int32_t>(n % 8) * 32 * kPixel);
    EXPECT_EQ(drawn_[n].y, static_cast<int32_t>(n / 8) * 32 * kPixel);
    // The fixture's drawer fills the corner words with a marker, so they match only if the
    // backdrop code wrote the position there itself.
    EXPECT_EQ(CornerX(n), drawn_[n].x);
    EXPECT_EQ(CornerY(n), drawn_[n].y);
    EXPECT_EQ(Colour(n), 0u);
    EXPECT_EQ(Header(n), 0u);
  }
  // A header of 0 carries no blend mode, and the tally of flagged sprites agrees: drawing the
  // backdrop must leave it at the 0 set above.
  EXPECT_EQ(BlendCount(), 0u);
}

TEST_F(ScreenFrameTest, WithoutContentOnlyTheBackdropPhasesFadeAndFlashRun) {
  GameBlock(game_).play_kind() = 1;
  // Variant 0 in sub-mode 0 would run sequence A, and a loaded table would advance the panel. Both
  // are set up to show that the skip word overrides them.
  Block().variant = 0;
  Block().sub_mode = 0;
  Block().panel_table = 0x31;
  Block().phase = kScreenClosing;
  Frame();
  EXPECT_TRUE(CallsOf(sym::RunScreenSequenceA).empty());
  // The backdrop's 80 black tiles and the flash's 80 white ones. The flash keeps fading by 4 in
  // the closing phase too, from 255 to 251.
  EXPECT_EQ(drawn_.size(), 160u);
  EXPECT_EQ(Block().panel_frames, 0u);
  EXPECT_EQ(Block().fade_level, 4);
  EXPECT_EQ(Block().white_alpha, 251);
}

TEST_F(ScreenFrameTest, AKeyNoNodeCarriesDoesNothing) {
  Block().phase = kScreenClosing;
  Frame(0x99);
  EXPECT_TRUE(drawn_.empty());
  // Not even a recorded routine is reached, so an unknown key returns before any drawing, fading
  // or call.
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(Block().fade_level, 0);
  EXPECT_EQ(Block().white_alpha, 255);
  // A key further down the list is found past the first node.
  Frame(kKey);
  EXPECT_EQ(Block().fade_level, 4);
}

// The libraries' panel sprites and the game block word that runs the
// screen without content.
struct FrameBuildRow {
  const BuildDescriptor* build;
  // The skip word is a byte offset into the game block. The bar's id is the panel's plus 120 and
  // the other choice's is the panel's plus 57 in each row, for example 39534, 39654 and 39591.
  uint32_t skip_word, panel, bar, choice_other;
};
const FrameBuildRow kFrameBuildRows[] = {
    {&kSelaRuzareraBuild, 1864, 39327, 39447, 39384},   {&kSelaNormalBuild, 3452, 39327, 39447, 39384},
    {&kTamoRuzareraBuild, 1860, 39327, 39447, 39384},   {&kTamoNormalBuild, 1860, 39327, 39447, 39384},
    {&kAmbrelRuzareraBuild, 2136, 39534, 39654, 39591}, {&kAmbrelNormalBuild, 2136, 39534, 39654, 39591},
    {&kVostikRuzareraBuild, 1844, 39325, 39445, 39382}, {&kVostikNormalBuild, 1844, 39325, 39445, 39382},
};

class ScreenFrameBuildTest : public ScreenFrameTest, public ::testing::WithParamInterface<FrameBuildRow> {
 protected:
  ScreenFrameBuildTest() : ScreenFrameTest(*GetParam().build) {}
};

TEST_P(ScreenFrameBuildTest, EachLibraryDrawsItsPanelAndReadsItsOwnSkipWord) {
  const FrameBuildRow& row = GetParam();
  // Keeps the content routines out, and is the variant whose choice sprite the table lists.
  Block().variant = 2;
  Frame();
  IndexOf(row.panel);
  IndexOf(row.bar);
  IndexOf(row.choice_other);
  // Poked by raw offset because the word lies elsewhere in different libraries. Afterwards just
  // the backdrop and the flash are left.
  Poke<uint32_t>(game_ + row.skip_word, 1);
  Frame();
  EXPECT_EQ(drawn_.size(), 160u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ScreenFrameBuildTest, ::testing::ValuesIn(kFrameBuildRows),
                         [](const ::testing::TestParamInfo<FrameBuildRow>& info) {
                           return std::string(info.param.build->library);
                         });

// ---------------------------------------------------------------------------
// The set-up.

class ScreenInitTest : public ModuleTest {
 protected:
  explicit ScreenInitTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [this](PPCContext& c, uint8_t*) {
      c.r3 = refuse_block_ ? 0 : Alloc(static_cast<uint32_t>(c.r3));
      // Filled with a non-zero pattern so that a field read back as 0 must have been cleared by
      // the set-up, not inherited from fresh memory.
      if (c.r3 != 0) std::memset(HostOf(static_cast<uint32_t>(c.r3)), 0xA5, sizeof(ScreenWorkBlock));
      // Follows the latest allocation. Each Init gets a new block, so Block() shows the most
      // recent run, and 0 here means the request was refused.
      block_ = static_cast<uint32_t>(c.r3);
    });
    // Answers 1 for a job listed in live_ and 0 otherwise. The players' jobs are 0x60 and 0x61, so
    // a test decides which of them counts by editing that set.
    RegisterRoutine(ThisImage(), sym::EventTableLookup,
                    [this](PPCContext& c, uint8_t*) { c.r3 = live_.count(static_cast<uint32_t>(c.r3)); });
    // The handle returned names the table asked for: table 4 gives 0x104, table 6 gives 0x106.
    RegisterRoutine(ThisImage(), sym::LoadStageTable,
                    [](PPCContext& c, uint8_t*) { c.r3 = 0x100 + static_cast<uint32_t>(c.r3); });
    for (const CodeSymbol symbol : {sym::ArmOneShotEvent, sym::CopyRecordArrays, sym::SignalKeyedEvents}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    nodes_ = ListEventNodes(kKey, kOtherKey);
    game_ = Alloc(kGameBlockBytes);
    for (uint32_t k = 0; k < 2; ++k) {
      const PlayerBlock p = Game().player(k);
      p->number = static_cast<int8_t>(k);
      p.game_block() = game_;
      Game()->player_jobs[k] = 0x60 + k;
    }
    // Source words are numbered by page, so a recorded copy tells which table and page it came
    // from. Entries are 16 bytes apart; table A also gets its second word, which the copy receives
    // as its second argument.
    for (uint32_t page = 0; page < 19; ++page) {
      Poke<uint32_t>(Addr(sym::PageSourceTableA) + 16 * page, 0xA000 + page);
      Poke<uint32_t>(Addr(sym::PageSourceTableA) + 16 * page + 4, page);
    }
    for (uint32_t page = 0; page < 17; ++page) {
      Poke<uint32_t>(Addr(sym::PageSourceTableB) + 16 * page, 0xB000 + page);
    }
  }

  GameBlock Game() { return GameBlock(game_); }
  void Init(uint32_t key = kKey) { Call(sym::InitScreen, key, game_); }
  ScreenWorkBlock& Block() { return *gp<ScreenWorkBlock>(block_); }
  uint32_t NodeWord(uint32_t node, uint32_t offset) { return Peek<uint32_t>(node + offset); }
  // Collects one argument, by position, from each recorded call in call order, so a single
  // comparison covers both how many calls were made and their sequence.
  std::vector<uint32_t> Args(CodeSymbol symbol, size_t n = 0) {
    std::vector<uint32_t> out;
    for (const auto& call : CallsOf(symbol)) out.push_back(static_cast<uint32_t>(call.r[n]));
    return out;
  }

  ListedNodes nodes_{};
  uint32_t game_ = 0, block_ = 0;
  bool refuse_block_ = false;
  std::set<uint32_t> live_ = {0x60, 0x61};
};

TEST_F(ScreenInitTest, PreparesTheBlockAndInstallsTheScreensRoutines) {
  // Words 12 and 13 are the pair that variant 1 in mode 0 should copy into CurrentStagePair.
  SetWord(sym::StagePairTable, 0xC1, 12);
  SetWord(sym::StagePairTable, 0xC2, 13);
  Game().player(0)->kind = 1;
  Init();
  ASSERT_EQ(Args(sym::AllocPhysicalBlock), std::vector<uint32_t>{71200});
  EXPECT_EQ(Args(sym::AllocPhysicalBlock, 1), std::vector<uint32_t>{16});
  ScreenWorkBlock& b = Block();
  EXPECT_EQ(b.game_block, game_);
  for (const uint32_t i : {0u, 1u, 1023u}) {
    // The ring starts with the entries in order, each 32 bytes long, so slot 1023 points at 34172
    // + 32736 = 66908 within the block.
    EXPECT_EQ(b.fade_sprite_ring[i], block_ + 34172 + 32 * i) << i;
  }
  EXPECT_EQ(b.fade_sprites[5].fade, 0);  // cleared with the rest
  EXPECT_EQ(b.ring_take, 0);
  EXPECT_EQ(b.phase, kScreenOpening);
  EXPECT_EQ(b.sub_mode, 0);
  EXPECT_EQ(b.fade_level, 0);
  EXPECT_EQ(b.end_choice, 0);
  EXPECT_EQ(b.white_alpha, 255);
  EXPECT_EQ(b.sparkles_stopped, 0u);
  EXPECT_EQ(b.variant, 1u);
  EXPECT_EQ(b.panel_table, 0x104u);
  EXPECT_EQ(b.hold_off_table, 0x106u);
  EXPECT_EQ(Args(sym::LoadStageTable), (std::vector<uint32_t>{4, 6}));
  EXPECT_EQ(Args(sym::LoadStageTable, 1), (std::vector<uint32_t>{1, 1}));
  // Variant 1's seventeen pages.
  ASSERT_EQ(Args(sym::CopyRecordArrays).size(), 17u);
  // The last of pages 0 to 16: 0xB000 + 16 = 0xB010.
  EXPECT_EQ(Args(sym::CopyRecordArrays)[16], 0xB010u);
  EXPECT_EQ(WordAt(sym::CurrentStagePair, 0), 0xC1u);
  EXPECT_EQ(WordAt(sym::CurrentStagePair, 1), 0xC2u);

  // The node of the key, past the other one, gets the block and routines.
  EXPECT_EQ(NodeWord(nodes_.node, 28), block_);
  EXPECT_EQ(NodeWord(nodes_.node, 20), block_);
  EXPECT_EQ(NodeWord(nodes_.node, 16), Addr(sym::ReleaseScreenBlock));
  EXPECT_EQ(NodeWord(nodes_.node, 12), Addr(sym::RunScreenFrame));
  // The search must pass over the node with the other key without writing to it.
  EXPECT_EQ(NodeWord(nodes_.other, 28), 0u);
  EXPECT_EQ(Args(sym::SignalKeyedEvents), std::vector<uint32_t>{2});
  // In this library the two symbols resolve to the same routine.
  EXPECT_EQ(ThisImage().RoutineOf(sym::InitScreen), ThisImage().RoutineOf(sym::QuitJob));
}

// The variant and the events of reaching the screen.
struct VariantCase {
  const char* name;
  int32_t current;
  bool live0, live1;
  uint32_t busy0, busy1;
  uint8_t kind0, kind1;
  uint32_t mode;
  // Taken from the current player when that one counts, otherwise from the other player, whose own
  // state is not looked at.
  uint32_t variant;
  std::vector<uint32_t> events;
};
// A player counts when its job is live and its hold word is 0. In mode 0 the event is 9 plus the
// variant byte and in mode 1 it is 12 plus it, with the current player's raised first: player 1
// with byte 1 gives 13, then player 0 gives 12. Two players with the same byte raise the same
// event twice.
const VariantCase kVariantCases[] = {
    {"both count, mode 0", 0, true, true, 0, 0, 0, 1, 0, 0, {9, 10}},
    {"player 1 first, mode 1", 1, true, true, 0, 0, 0, 1, 1, 1, {13, 12}},
    {"same event twice, mode 2", 0, true, true, 0, 0, 1, 1, 2, 1, {18, 18}},
    {"first busy: the other taken", 0, true, true, 1, 0, 0, 1, 0, 1, {10}},
    {"neither counts: the other unchecked", 1, false, false, 0, 0, 1, 0, 0, 1, {}},
    {"mode 3 raises nothing", 0, true, true, 0, 0, 0, 1, 3, 0, {}},
    {"variant byte 2 raises nothing", 0, true, false, 0, 0, 2, 1, 0, 2, {}},
};

TEST_F(ScreenInitTest, TheLookedAtPlayerChoosesTheVariantAndCountingPlayersRaiseTheirEvents) {
  for (const VariantCase& row : kVariantCases) {
    SCOPED_TRACE(row.name);
    ClearCalls();
    Game()->current_player = row.current;
    Game()->mode = row.mode;
    live_.clear();
    if (row.live0) live_.insert(0x60);
    if (row.live1) live_.insert(0x61);
    Game().player(0).event_hold() = row.busy0;
    Game().player(1).event_hold() = row.busy1;
    Game().player(0)->kind = row.kind0;
    Game().player(1)->kind = row.kind1;
    Init();
    EXPECT_EQ(Block().variant, row.variant);
    EXPECT_EQ(Args(sym::ArmOneShotEvent), row.events);
  }
}

TEST_F(ScreenInitTest, AVariantBeyondTheTwoStartsOnlyTheHoldOffTable) {
  Game().player(0)->kind = 2;
  Init();
  // Table 6 is the hold-off table, loaded for any of the three variants; the panel's is 3 for
  // variant 0 and 4 for variant 1.
  EXPECT_EQ(Args(sym::LoadStageTable), std::vector<uint32_t>{6});
  EXPECT_TRUE(CallsOf(sym::CopyRecordArrays).empty());
  // The frame treats a handle of 0 as no table, so for this variant the panel does not fade in.
  EXPECT_EQ(Block().panel_table, 0u);

  Game().player(0)->kind = 0;
  ClearCalls();
  Init();
  EXPECT_EQ(Args(sym::LoadStageTable), (std::vector<uint32_t>{3, 6}));
  ASSERT_EQ(Args(sym::CopyRecordArrays).size(), 19u);
  // Page 18 closes variant 0's nineteen, and its second argument comes from the entry's second
  // word.
  EXPECT_EQ(Args(sym::CopyRecordArrays, 1)[18], 18u);
}

// The end choice: set when enough players took part and the mode's course
// entry asks for it.
struct EndChoiceCase {
  uint32_t count, course_word;
  uint32_t skip;
  int32_t end_choice;
};
// Two or more players and a course word of 5 are needed together; 4 is refused, and the skip word
// cancels the choice even when both hold.
const EndChoiceCase kEndChoiceCases[] = {
    {2, 5, 0, 1}, {3, 5, 0, 1}, {1, 5, 0, 0}, {2, 4, 0, 0}, {2, 5, 1, 0},
};

TEST_F(ScreenInitTest, TheEndChoiceFollowsTheModesCourseEntry) {
  for (const EndChoiceCase& row : kEndChoiceCases) {
    SCOPED_TRACE(std::to_string(row.count) + " " + std::to_string(row.course_word));
    Game()->mode = 1;
    Game()->segment_word_104 = row.count;
    Game().play_kind() = row.skip;
    // A course entry is six words long and the word compared is its fifth, so mode 1 reads word 10
    // of the table.
    SetWord(sym::CourseTable, row.course_word, 6 * 1 + 4);
    Init();
    EXPECT_EQ(Block().end_choice, row.end_choice);
  }
}

TEST_F(ScreenInitTest, WithoutContentTheScreenClosesAtOnceYetIsInstalled) {
  Game().play_kind() = 1;
  Init();
  // The frame routine still has to be installed: its closing phase is what fades the screen and
  // then ends the process.
  EXPECT_EQ(Block().phase, kScreenClosing);
  EXPECT_TRUE(CallsOf(sym::ArmOneShotEvent).empty());
  EXPECT_TRUE(CallsOf(sym::LoadStageTable).empty());
  EXPECT_TRUE(CallsOf(sym::CopyRecordArrays).empty());
  EXPECT_EQ(Block().white_alpha, 255);
  EXPECT_EQ(NodeWord(nodes_.node, 12), Addr(sym::RunScreenFrame));
}

TEST_F(ScreenInitTest, AKeyNoNodeCarriesLeavesThePreparedBlockUnused) {
  Init(0x99);
  ASSERT_NE(block_, 0u);
  EXPECT_EQ(Block().white_alpha, 255);
  // The block is prepared before the node is looked up, so a failed lookup shows only in the
  // nodes, whose words stay 0.
  for (const uint32_t node : {nodes_.node, nodes_.other}) {
    EXPECT_EQ(NodeWord(node, 28), 0u);
    EXPECT_EQ(NodeWord(node, 12), 0u);
    EXPECT_EQ(NodeWord(node, 16), 0u);
  }
}

TEST_F(ScreenInitTest, WithoutABlockNothingIsInstalledAndTheProcessEnds) {
  refuse_block_ = true;
  Init();
  EXPECT_EQ(NodeWord(nodes_.node, 12), 0u);
  EXPECT_EQ(NodeWord(nodes_.node, 16), 0u);
  EXPECT_EQ(NodeWord(nodes_.node, 28), 0u);
  EXPECT_TRUE(CallsOf(sym::LoadStageTable).empty());
  EXPECT_TRUE(CallsOf(sym::ArmOneShotEvent).empty());
  EXPECT_TRUE(CallsOf(sym::SignalKeyedEvents).empty());
  // The process asks for its own end, with no release routine to run.
  const EventTables s = Scheduler(Guest());
  // One stop request under the process's own key. Its routine is 0 because there is no block to
  // release.
  ASSERT_EQ(s.stop_count, 1u);
  EXPECT_EQ(s.stops[0].serial, kKey);
  EXPECT_EQ(s.stops[0].routine, 0u);
}

// Which libraries have the set-up, and the events a counting player of
// variant byte 0 raises in mode 0, with its second-event word 0 and then
// set; and the events when the second player, of variant byte 1, counts
// too (the looked-at player's first); and the name under which the
// library's mode machine starts its stage event, which runs this set-up.
struct InitBuildRow {
  const BuildDescriptor* build;
  bool built;
  std::vector<uint32_t> events, events_with_word_set;
  // A byte offset into the player block, which differs between libraries.
  uint32_t busy_word;
  std::vector<uint32_t> events_of_both;
  CodeSymbol stage_event;
};
// Where a library has a second event, it follows the first one of the same player before the next
// player's turn, as in 9, 11, 10, 16. Setting the second-event word drops just that event, leaving
// 9.
const InitBuildRow kInitBuildRows[] = {
    {&kSelaRuzareraBuild, true, {9}, {9}, 136, {9, 10}, sym::InitScreen},
    {&kSelaNormalBuild, true, {}, {}, 140, {}, sym::SetUpStageWorkBlock},
    {&kTamoRuzareraBuild, true, {9, 11}, {9}, 136, {9, 11, 10, 16}, sym::SetUpStageWorkBlock},
    {&kTamoNormalBuild, true, {9, 11}, {9}, 136, {9, 11, 10, 16}, sym::SetUpStageWorkBlock},
    {&kAmbrelRuzareraBuild, true, {50, 54}, {50}, 156, {50, 54, 51, 55}, sym::SetUpStageWorkBlock},
    {&kAmbrelNormalBuild, true, {50, 54}, {50}, 156, {50, 54, 51, 55}, sym::SetUpStageWorkBlock},
    {&kVostikRuzareraBuild, true, {}, {}, 136, {}, sym::InitStageEventBlock},
    {&kVostikNormalBuild, true, {}, {}, 136, {}, sym::InitStageEventBlock},
};

class ScreenInitBuildTest : public ScreenInitTest, public ::testing::WithParamInterface<InitBuildRow> {
 protected:
  ScreenInitBuildTest() : ScreenInitTest(*GetParam().build) {}
};

TEST_P(ScreenInitBuildTest, EachLibraryRaisesItsOwnEventsOrHasNoSetUp) {
  const InitBuildRow& row = GetParam();
  EXPECT_NE(ThisImage().RoutineOf(sym::RunScreenFrame), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::RunTextPages), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::RunScrollingText), nullptr);
  ASSERT_EQ(ThisImage().RoutineOf(sym::InitScreen) != nullptr, row.built);
  if (!row.built) return;

  // Leaves player 0 as the one counting player, so the expected events are those of variant byte 0
  // alone.
  live_ = {0x60};
  Init();
  EXPECT_EQ(Args(sym::ArmOneShotEvent), row.events);

  ClearCalls();
  Game().player(0).screen_second_event() = 1;
  Init();
  EXPECT_EQ(Args(sym::ArmOneShotEvent), row.events_with_word_set);

  // The busy word keeps the player out.
  ClearCalls();
  // Written through the row's offset rather than an accessor, so that each library's own position
  // is tested.
  Poke<uint32_t>(Game().player(0).address() + row.busy_word, 1);
  Init();
  EXPECT_TRUE(CallsOf(sym::ArmOneShotEvent).empty());

  ClearCalls();
  // Both words set above have to be cleared again, or player 0 would stay out or lose its second
  // event in the combined case.
  Poke<uint32_t>(Game().player(0).address() + row.busy_word, 0);
  Game().player(0).screen_second_event() = 0;
  Game().player(1)->kind = 1;
  live_ = {0x60, 0x61};
  Init();
  EXPECT_EQ(Args(sym::ArmOneShotEvent), row.events_of_both);

  // Started as the stage event, the set-up takes the end choice from word
  // +16 of the mode's course entry, not from the entry's first word.
  Game()->mode = 1;
  Game()->segment_word_104 = 2;
  // Puts the 5 in the entry's first word while the fifth is not 5, so reading the wrong word would
  // turn the end choice on.
  SetWord(sym::CourseTable, 5, 6 * 1);
  Call(row.stage_event, kKey, game_);
  EXPECT_EQ(Block().end_choice, 0);
  // Clears the first word before setting the fifth, so the choice of 1 can come from the fifth
  // alone.
  SetWord(sym::CourseTable, 0, 6 * 1);
  SetWord(sym::CourseTable, 5, 6 * 1 + 4);
  Call(row.stage_event, kKey, game_);
  EXPECT_EQ(Block().end_choice, 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ScreenInitBuildTest, ::testing::ValuesIn(kInitBuildRows),
                         [](const ::testing::TestParamInfo<InitBuildRow>& info) {
                           return std::string(info.param.build->library);
                         });

}  // namespace
}  // namespace orvane::module
