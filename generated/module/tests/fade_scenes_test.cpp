/*
 * Runs the module's fade scenes one frame at a time and checks the state words they keep, the
 * screen fade words, the sprites drawn and the end request left with the scheduler. The first
 * state word is the mode: 0 while fading in, 1 while holding, higher after that. The
 * single-library tests write these words directly to start a scene at a chosen point, while the
 * parameterised suite enters the emblem scene through a section restart. The logs of draws and
 * calls build up from frame to frame, so they must be cleared before a frame whose entries are
 * counted.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "generated/module/tests/overlay_fixture.h"

namespace orvane::module {
namespace {

// A player's demo input record: ten words, the third its active word.
constexpr uint32_t kDemoRecordWords = 10;
// An index within one record: word 2 of DemoInputRecords belongs to the first player, and adding
// kDemoRecordWords gives word 12 for the second.
constexpr uint32_t kActiveWord = 2;

class FadeSceneTest : public OverlayTest {
 protected:
  // The routine listed here is the one whose calls the emblem tests count through CallsOf.
  FadeSceneTest() : OverlayTest(kSelaRuzareraBuild, {sym::RunModeStateMachine}) {}

  // The screen fade words: level, colour, layer.
  std::vector<uint32_t> Fade() {
    return {WordAt(sym::ScreenFadeWords), WordAt(sym::ScreenFadeWords, 1), WordAt(sym::ScreenFadeWords, 2)};
  }
  uint32_t Stops() { return Scheduler(Guest()).stop_count; }
  // Clearing first leaves drawn_ with this frame's sprites alone, which the exact counts of 81 and
  // 9 depend on. The call log is not cleared, so CallsOf keeps adding up until ClearCalls.
  void Frame(CodeSymbol routine) {
    ClearDrawn();
    Call(routine, kKey);
  }
};

TEST_F(FadeSceneTest, SceneASetUpCoversTheScreenAndInstallsItsFrame) {
  // Non-zero filler in all three words, so the zeros expected below can only come from the set-up
  // routine writing them.
  for (uint32_t i = 0; i < 3; ++i) SetWord(sym::FadeSceneAWords, 0x55, i);
  Call(sym::InitFadeSceneA, kKey);
  EXPECT_EQ(WordAt(sym::FadeSceneAWords), 0u);
  EXPECT_EQ(WordAt(sym::FadeSceneAWords, 1), 255u);
  EXPECT_EQ(WordAt(sym::FadeSceneAWords, 2), 0u);
  EXPECT_EQ(Fade(), (std::vector<uint32_t>{255, 0, 248}));
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::UpdateFadeSceneA));
  EXPECT_EQ(Peek<uint32_t>(other_node_ + 12), 0u);

  // With the installed routine wiped, a call under a different key must leave both nodes empty:
  // the frame routine goes only to the node that the key selects.
  Poke<uint32_t>(node_ + 12, 0);
  Call(sym::InitFadeSceneA, kKey + 9);
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(other_node_ + 12), 0u);
}

// From black: 64 frames of fade-in, 257 of hold, 64 of fade-out; the last
// queues the one end request, and the scene then only draws.
TEST_F(FadeSceneTest, TheFadeScenesFadeInHoldFadeOutAndEndOnce) {
  struct Case {
    std::string name;
    DataSymbol words;
    CodeSymbol frame, end_routine;
    uint32_t picture;
    int32_t picture_y;
  };
  const Case cases[] = {
      {"A", sym::FadeSceneAWords, sym::UpdateFadeSceneA, sym::EmptyRoutineFadeSceneA, 421, 168},
      {"B", sym::FadeSceneBWords, sym::UpdateFadeSceneB, sym::EmptyRoutineFadeSceneB, 420, 160},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Both cases share one guest. Without this reset scene B would see a count of 2, and stops[0]
    // would still be scene A's request.
    Scheduler(Guest()).stop_count = 0;
    SetWord(k.words, 0);
    SetWord(k.words, 255, 1);
    SetWord(k.words, 0, 2);
    std::vector<int> changes;
    uint32_t mode = 0;
    // The scene is over at frame 385, so the last 15 frames check that the mode stays put, the
    // drawing goes on and no second end request is queued.
    for (int frame = 1; frame <= 400; ++frame) {
      Frame(k.frame);
      if (WordAt(k.words) != mode) {
        mode = WordAt(k.words);
        changes.push_back(frame);
      }
      // The level is copied to the screen fade on every frame, the hold and the frames after the
      // end included, always in black on layer 248.
      EXPECT_EQ(Fade(), (std::vector<uint32_t>{WordAt(k.words, 1), 0, 248}));
      ASSERT_EQ(drawn_.size(), 81u);
      // The tiles come first, row by row, eight to a row and 32 pixels apart: n = 79 is column 7,
      // row 9, at (224, 288). The picture follows as entry 80, so it is drawn after all of them.
      for (uint32_t n = 0; n < 80; ++n) {
        const DrawnSprite& t = drawn_[n];
        EXPECT_EQ(t.id, 368u);
        EXPECT_EQ(t.layer, 240u);
        EXPECT_EQ(Peek<uint32_t>(t.item), kItemHeader);
        EXPECT_EQ(Peek<uint32_t>(t.item + 48), 0xFFFFFFu);
        EXPECT_EQ(Peek<int32_t>(t.item + 4), static_cast<int32_t>(n % 8) * 32 * kPx);
        EXPECT_EQ(Peek<int32_t>(t.item + 8), static_cast<int32_t>(n / 8) * 32 * kPx);
      }
      EXPECT_EQ(drawn_[80].id, k.picture);
      EXPECT_EQ(drawn_[80].x, 120 * kPx);
      EXPECT_EQ(drawn_[80].y, k.picture_y * kPx);
      EXPECT_EQ(drawn_[80].layer, 240u);
    }
    // The level moves by 4 a frame: 63 frames take 255 to 3, and the 64th would pass 0 and is held
    // there. The hold counter starts at 256 and its zero takes a frame too, giving 257. The mode
    // therefore changes at frames 64, 321 and 385.
    EXPECT_EQ(changes, (std::vector<int>{64, 64 + 257, 64 + 257 + 64}));
    EXPECT_EQ(WordAt(k.words, 1), 255u);
    ASSERT_EQ(Stops(), 1u);
    const EventRequest& stop = Scheduler(Guest()).stops[0];
    EXPECT_EQ(stop.flag.get(), 1u);
    EXPECT_EQ(stop.serial.get(), kKey);
    EXPECT_EQ(stop.routine.get(), Addr(k.end_routine));
    EXPECT_EQ(stop.argument.get(), 0u);
  }
}

// From 8 the level goes to 4, then to exactly 0. The hold has to start on that second frame, with
// its counter loaded with 256, and not one frame later when the level would pass below 0.
TEST_F(FadeSceneTest, ALevelThatReachesExactlyZeroStartsTheHoldThatFrame) {
  SetWord(sym::FadeSceneBWords, 8, 1);
  Frame(sym::UpdateFadeSceneB);
  EXPECT_EQ(WordAt(sym::FadeSceneBWords), 0u);
  Frame(sym::UpdateFadeSceneB);
  EXPECT_EQ(WordAt(sym::FadeSceneBWords), 1u);
  EXPECT_EQ(WordAt(sym::FadeSceneBWords, 1), 0u);
  EXPECT_EQ(WordAt(sym::FadeSceneBWords, 2), 256u);
  // Zero words: the scene starts from a clear screen at once.
  for (uint32_t i = 0; i < 3; ++i) SetWord(sym::FadeSceneBWords, 0, i);
  Frame(sym::UpdateFadeSceneB);
  EXPECT_EQ(WordAt(sym::FadeSceneBWords), 1u);
}

// The emblem scene: a pre-delay, the fade-in from white, 1,801 frames of
// hold, the fade-out to black and one end request; the mode state machine
// runs every frame.
TEST_F(FadeSceneTest, TheEmblemSceneWaitsFadesFromWhiteHoldsAndFadesToBlack) {
  // Word 0 is the mode, word 2 the pre-delay counter and word 7 the fade level, here full cover.
  SetWord(sym::EmblemSceneWords, 0);
  SetWord(sym::EmblemSceneWords, 3, 2);
  SetWord(sym::EmblemSceneWords, 255, 7);
  std::vector<int> changes;
  uint32_t mode = 0;
  // Five frames beyond the end show that the finished scene asks for its end only once.
  const int frames = 3 + 64 + 1801 + 64 + 5;
  for (int frame = 1; frame <= frames; ++frame) {
    Frame(sym::UpdateEmblemScene);
    if (frame <= 3) {
      EXPECT_EQ(WordAt(sym::EmblemSceneWords, 7), 255u);
    }
    if (WordAt(sym::EmblemSceneWords) != mode) {
      mode = WordAt(sym::EmblemSceneWords);
      changes.push_back(frame);
    }
    // The colour follows the mode as it stands after the frame's step, so frame 1868, which ends
    // the hold, already reports black.
    EXPECT_EQ(Fade(), (std::vector<uint32_t>{WordAt(sym::EmblemSceneWords, 7), mode < 2 ? 0xFFFFFFu : 0u, 248}));
  }
  EXPECT_EQ(changes, (std::vector<int>{3 + 64, 3 + 64 + 1801, 3 + 64 + 1801 + 64}));
  EXPECT_EQ(CallsOf(sym::RunModeStateMachine).size(), static_cast<size_t>(frames));
  ASSERT_EQ(Stops(), 1u);
  EXPECT_EQ(Scheduler(Guest()).stops[0].routine.get(), Addr(sym::EmptyRoutineEmblemScene));
  EXPECT_EQ(Scheduler(Guest()).stops[0].serial.get(), kKey);
}

TEST_F(FadeSceneTest, TheEmblemsOuterSpritesPassThroughItsCentre) {
  const uint32_t u = 1;
  SetWord(sym::StageFrameCounter, u);
  // The angle is the stage frame counter, used as an index into the sine table. The cosine is read
  // 128 entries further on, a quarter of the 512, so these two entries fix both factors.
  SetWord(sym::SineTable512, 0x8000, u);               // s = 0.5
  SetWord(sym::SineTable512, 0xFFFF0000, u + 128);     // c = -1.0
  SetWord(sym::EmblemSceneWords, 1);
  SetWord(sym::EmblemSceneWords, 100, 2);
  SetWord(sym::EmblemSceneWords, 6, 4);                // frame
  SetWord(sym::EmblemSceneWords, 0, 5);                // its countdown runs out now
  SetWord(sym::EmblemSceneWords, 3, 6);
  // Starts the tally at 0, so that the nine counted below all come from this one frame.
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Frame(sym::UpdateEmblemScene);
  EXPECT_EQ(WordAt(sym::EmblemSceneWords, 4), 7u);
  EXPECT_EQ(WordAt(sym::EmblemSceneWords, 5), 3u);
  // Four pairs of outer sprites and then the centre one. The two of a pair sit at opposite offsets
  // from (120, 188): for m = -32 they are at (104, 220) and (136, 156), and for m = 0 both lie on
  // the centre.
  ASSERT_EQ(drawn_.size(), 9u);
  // k = 1, 3, 5, 7: m = 0, -32, -64, -96 pixels of (s, c); alpha (705 - 47k) / 15.
  const int32_t m[] = {0, -32, -64, -96};
  // The division drops the remainder: k = 1 gives 658 / 15 = 43, and k = 7 gives 376 / 15 = 25.
  const uint32_t alpha[] = {43, 37, 31, 25};
  for (uint32_t j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    const DrawnSprite& a = drawn_[2 * j];
    const DrawnSprite& b = drawn_[2 * j + 1];
    EXPECT_EQ(a.id, 5400u);
    EXPECT_EQ(b.id, 5400u);
    EXPECT_EQ(a.x, 120 * kPx + m[j] * kPx / 2);
    EXPECT_EQ(a.y, 188 * kPx - m[j] * kPx);
    EXPECT_EQ(b.x, 120 * kPx - m[j] * kPx / 2);
    EXPECT_EQ(b.y, 188 * kPx + m[j] * kPx);
    EXPECT_EQ(Peek<uint32_t>(a.item), kItemHeader | 0x02210000u | alpha[j] << 8);
    EXPECT_EQ(Peek<uint32_t>(b.item), kItemHeader | 0x02210000u | alpha[j] << 8);
    EXPECT_EQ(a.layer, 240u);
  }
  // The frame is stepped before the drawing: the centre sprite uses the new value 7, giving 5403,
  // where the old 6 would have given 5402.
  EXPECT_EQ(drawn_[8].id, 5400u + (7 & 3));
  EXPECT_EQ(drawn_[8].x, 120 * kPx);
  EXPECT_EQ(drawn_[8].y, 188 * kPx);
  EXPECT_EQ(Peek<uint32_t>(drawn_[8].item), kItemHeader | 0x0223C000u);
  EXPECT_EQ(Blended(), 9u);
}

TEST_F(FadeSceneTest, AnActiveDemoInputHidesTheEmblemButTheSceneRuns) {
  // The active words of the two players' demo input records.
  for (const uint32_t active : {kActiveWord, kActiveWord + kDemoRecordWords}) {
    // Both active words are cleared first, so each pass tests one player's record alone.
    SetWord(sym::DemoInputRecords, 0, kActiveWord);
    SetWord(sym::DemoInputRecords, 0, kActiveWord + kDemoRecordWords);
    SetWord(sym::DemoInputRecords, 1, active);
    SetWord(sym::EmblemSceneWords, 0);
    SetWord(sym::EmblemSceneWords, 0, 2);
    SetWord(sym::EmblemSceneWords, 100, 7);
    ClearCalls();
    Frame(sym::UpdateEmblemScene);
    EXPECT_TRUE(drawn_.empty());
    // With no pre-delay left, the level drops from 100 to 96 on this very frame, which shows that
    // the fade goes on while the emblem is hidden.
    EXPECT_EQ(Fade(), (std::vector<uint32_t>{96, 0xFFFFFF, 248}));
    EXPECT_EQ(CallsOf(sym::RunModeStateMachine).size(), 1u);
  }
  // Any other active word shows it, and so do the records' other words.
  SetWord(sym::DemoInputRecords, 2, kActiveWord);
  SetWord(sym::DemoInputRecords, 0, kActiveWord + kDemoRecordWords);
  SetWord(sym::DemoInputRecords, 1, 0);
  SetWord(sym::DemoInputRecords, 1, kDemoRecordWords);
  Frame(sym::UpdateEmblemScene);
  EXPECT_EQ(drawn_.size(), 9u);
}

TEST_F(FadeSceneTest, RefusedEmblemSpritesAreNotCounted) {
  // The draws are still attempted and logged, but each one fails, and a sprite that was not
  // obtained must not add to the tally.
  refuse_draws_ = true;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Frame(sym::UpdateEmblemScene);
  EXPECT_EQ(drawn_.size(), 9u);
  EXPECT_EQ(Blended(), 0u);
}

// A section restart in the second, third and fourth characters' libraries
// hands its event to the emblem scene: two frames of pre-delay under the
// white cover, then the fade-in, with the mode state machine run and the
// emblem drawn every frame (the restart clears the demo input), until a
// demo input record becomes active.
class LoadingTransitionTest : public OverlayTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  LoadingTransitionTest() : OverlayTest(*GetParam(), {sym::RunModeStateMachine}) {}
};

TEST_P(LoadingTransitionTest, TheRestartRunsTheEmblemSceneFromWhite) {
  // Both records start out active. If the restart did not clear them, the emblem would stay hidden
  // and the counts of nine below would fail.
  SetWord(sym::DemoInputRecords, 1, kActiveWord);
  SetWord(sym::DemoInputRecords, 1, kActiveWord + kDemoRecordWords);
  Call(sym::StartSectionRestart, kKey, 2u);
  ASSERT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::UpdateEmblemScene));

  struct Row {
    uint32_t level, centre_sprite;
  };
  // The emblem's frame steps every third frame (countdown and reload 2).
  const Row rows[] = {{255, 5400}, {255, 5400}, {251, 5401}, {247, 5401}, {243, 5401}, {239, 5402}};
  for (size_t f = 0; f < std::size(rows); ++f) {
    SCOPED_TRACE(f);
    // Unlike the other fixture, this one has no Frame helper, so both logs are cleared by hand
    // before each call.
    ClearCalls();
    ClearDrawn();
    Call(sym::UpdateEmblemScene, kKey);
    EXPECT_EQ(WordAt(sym::ScreenFadeWords), rows[f].level);
    EXPECT_EQ(WordAt(sym::ScreenFadeWords, 1), 0xFFFFFFu);
    EXPECT_EQ(CallsOf(sym::RunModeStateMachine).size(), 1u);
    ASSERT_EQ(drawn_.size(), 9u);
    EXPECT_EQ(drawn_[8].id, rows[f].centre_sprite);
  }
  for (const uint32_t active : {kActiveWord, kActiveWord + kDemoRecordWords}) {
    SCOPED_TRACE(active);
    SetWord(sym::DemoInputRecords, 1, active);
    ClearDrawn();
    Call(sym::UpdateEmblemScene, kKey);
    EXPECT_TRUE(drawn_.empty());
    // Put back to 0 so that the second pass depends on the other player's record alone.
    SetWord(sym::DemoInputRecords, 0, active);
  }
}

INSTANTIATE_TEST_SUITE_P(RestartingLibraries, LoadingTransitionTest,
                         ::testing::Values(&kTamoRuzareraBuild, &kTamoNormalBuild, &kAmbrelNormalBuild,
                                           &kVostikNormalBuild),
                         BuildName);

}  // namespace
}  // namespace orvane::module
