// The sequences' frame step: the states that only draw, the page fade, the
// page step, the last page with its trail, the hold and fade-out states, the
// draw tail's panels and pages, and the sparkle trail with its seed steps.
#include <string>

#include "generated/module/tests/screen_sequence_fixture.h"

namespace orvane::module {
namespace {

// The cast lets negative places and alphas in the recorded registers compare as signed numbers.
int32_t Arg(const xrt::testkit::RecordedCall& call, int i) { return static_cast<int32_t>(call.r[i]); }

class SequenceFrameTest : public ScreenSequenceTest, public ::testing::WithParamInterface<const SequenceCase*> {
 protected:
  const SequenceCase& S() { return *GetParam(); }
};

// ---------------------------------------------------------------------------
// States that only draw

TEST_P(SequenceFrameTest, StatesOutsideTheScriptOnlyDraw) {
  const SequenceCase& s = S();
  // For B this gives states 18 and 19, for A 20 and 21. The state after the fade-out is 23 for B
  // and 25 for A.
  const int16_t jumped = static_cast<int16_t>(s.last_page_state - 2);
  for (const int16_t state :
       {jumped, static_cast<int16_t>(jumped + 1), static_cast<int16_t>(s.fade_state + 1), int16_t{500}, int16_t{-1}}) {
    SCOPED_TRACE(state);
    W().sequence_state = state;
    // Each value set here is one that a scripted state could move: a positive phase lets the
    // opening run, levels decay and the countdown ticks. Finding them unchanged shows that the
    // state did nothing but draw.
    W().phase = 1;
    W().end_countdown = 5;
    W().pages[0].level = 9;
    W().pages[3].level = 1;
    W().panels[0].alpha = 3;
    W().centre_panel_alpha = 40;
    ClearCalls();
    Frame(s);
    EXPECT_EQ(State(), state);
    EXPECT_EQ(W().pages[0].level.get(), 9);
    EXPECT_EQ(W().pages[3].level.get(), 1);
    EXPECT_EQ(W().end_countdown.get(), 5);
    EXPECT_EQ(W().centre_panel_alpha.get(), 40);
    ASSERT_EQ(CallsOf(sym::DrawBandsAndPanel).size(), 1u);
    // Pages 0 and 3 have positive levels, hence two label calls. Panel 0 is the one panel with a
    // positive alpha, and its cleared kind 0 selects DrawSpriteRunB.
    EXPECT_EQ(CallsOf(sym::DrawRevealLabels).size(), 2u);
    EXPECT_EQ(CallsOf(sym::DrawSpriteRunB).size(), 1u);
  }
}

TEST_P(SequenceFrameTest, StateZeroInitialisesAndStaysInTheOpeningWhileThePhaseIsNotPositive) {
  const SequenceCase& s = S();
  // Leftovers from an earlier run: state 0 must overwrite all of them except unused_2, which has
  // to keep its value.
  W().panels[4].alpha = 77;
  W().pages[2].level = 50;
  W().pages[2].unused_2 = 0x1234;
  W().panels[10].picture = 9;
  W().centre_panel_alpha = 99;
  W().panel_alpha = 99;
  // The first frame resets the block and moves to state 1. The other two find phase 0 and stay
  // there, so both alphas remain 0.
  for (int frame = 0; frame < 3; ++frame) Frame(s);
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(W().panels[4].alpha.get(), 0);
  EXPECT_EQ(W().pages[2].level.get(), 0);
  EXPECT_EQ(W().pages[2].unused_2.get(), 0x1234);
  EXPECT_EQ(W().pages[2].delay.get(), 16);
  EXPECT_EQ(W().centre_panel_alpha.get(), 0);
  EXPECT_EQ(W().panel_alpha.get(), 0);
  // Sequence A writes ten panels and leaves the eleventh alone.
  EXPECT_EQ(W().panels[10].picture.get(), s.panels == 11 ? 3 : 9);
}

TEST_P(SequenceFrameTest, StateZeroRunsTheOpeningInItsOwnFrame) {
  const SequenceCase& s = S();
  // With a positive phase already set, the call that resets the block also takes the first opening
  // step, which brings the centre panel to 6 and panel 0 to 4.
  W().phase = 1;
  Frame(s);
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(W().centre_panel_alpha.get(), 6);
  EXPECT_EQ(W().panels[0].alpha.get(), 4);
}

// ---------------------------------------------------------------------------
// Page fade and page step

TEST_P(SequenceFrameTest, PagesBeforeTheCurrentOneDecayToZeroAtTheLeast) {
  const SequenceCase& s = S();
  struct Row {
    int16_t before, after;
  };
  // A level drops by 8 and stops at 0, so 9 becomes 1 and both 8 and 1 become 0. A level that is
  // already negative is left alone instead of being raised to 0.
  const Row rows[] = {{255, 247}, {9, 1}, {8, 0}, {1, 0}, {0, 0}, {-5, -5}};
  W().sequence_state = 8;  // page 6, so pages 0..5 decay
  // The delay keeps page 6 waiting, so the state cannot advance during the frame. Page 7 lies
  // after the current page and must not decay.
  W().pages[6].delay = 10;
  for (uint32_t k = 0; k < 6; ++k) W().pages[k].level = rows[k].before;
  W().pages[7].level = 100;
  Frame(s);
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(W().pages[k].level.get(), rows[k].after) << k;
  EXPECT_EQ(W().pages[7].level.get(), 100);
}

TEST_P(SequenceFrameTest, APageWaitsItsDelayIsShownUntilFinishedAndHoldsOneFrameMoreThanItsHold) {
  const SequenceCase& s = S();
  W().sequence_state = 5;  // page 3
  // Two frames take the delay from 2 to 0 while the level stays 0; the page shows only after that.
  W().pages[3].delay = 2;
  W().pages[3].hold = 3;
  Frame(s);
  Frame(s);
  EXPECT_EQ(W().pages[3].delay.get(), 0);
  EXPECT_EQ(W().pages[3].level.get(), 0);
  // Shown, with its labels still running: it waits with its hold untouched.
  for (int frame = 0; frame < 4; ++frame) Frame(s);
  // The label's delay is still 0, which does not count as finished, so the hold cannot start
  // however long the page is shown.
  EXPECT_EQ(W().pages[3].level.get(), 255);
  EXPECT_EQ(W().pages[3].hold.get(), 3);
  EXPECT_EQ(State(), 5);

  // From here the hold goes 3, 2, 1, 0 over three frames. The fourth frame finds it at 0 and
  // advances the state without lowering it further, so a hold of n lasts n + 1 frames.
  FinishPage(s, 3);
  for (int frame = 0; frame < 3; ++frame) Frame(s);
  EXPECT_EQ(W().pages[3].hold.get(), 0);
  EXPECT_EQ(State(), 5);
  Frame(s);
  EXPECT_EQ(W().pages[3].hold.get(), 0);
  EXPECT_EQ(State(), 6);
}

TEST_P(SequenceFrameTest, TheFinishTestReadsTheLastCellOfTheLastLabel) {
  const SequenceCase& s = S();
  // Page 2 with three labels; the last has four cells.
  const uint32_t labels = Alloc(3 * sizeof(RevealLabel));
  RevealLabel* l = reinterpret_cast<RevealLabel*>(HostOf(labels));
  std::memset(l, 0, 3 * sizeof(RevealLabel));
  // With three labels and four cells in the last one, the deciding delay is l[2].delay[3]. The
  // negative delays in l[0] and in cell 2 of l[2] are decoys that would end the page too early if
  // the test read the first label or was off by one cell.
  l[2].cells = 4;
  l[0].delay[0] = -1;
  l[2].delay[2] = -1;
  Page(s, 2).labels = labels;
  Page(s, 2).count = 3;
  W().sequence_state = 4;
  W().pages[2].hold = 0;
  Frame(s);
  EXPECT_EQ(State(), 4);
  // The value only has to be below 0, not exactly -1. As the hold is 0, the same frame moves the
  // state from 4 to 5.
  l[2].delay[3] = -7;
  Frame(s);
  EXPECT_EQ(State(), 5);
}

INSTANTIATE_TEST_SUITE_P(Sequences, SequenceFrameTest, ::testing::Values(&kSequenceB, &kSequenceA),
                         [](const auto& info) { return std::string(info.param->name); });

// ---------------------------------------------------------------------------
// The end: the last page, the hold state and the fade-out state

class SequenceEndTest : public SequenceFrameTest {
 protected:
  // The last page shown and finished, its trail started this frame.
  void FinishLastPage() {
    const SequenceCase& s = S();
    W().sequence_state = s.last_page_state;
    const uint32_t page = s.pages - 1;
    // A known, non-zero hold lets the callers see whether it has begun to count.
    W().pages[page].hold = 144;
    FinishPage(s, page);
    Frame(s);
  }
};

TEST_P(SequenceEndTest, TheLastPageStartsTheTrailAndHoldsOnlyOnceItIsDone) {
  const SequenceCase& s = S();
  FinishLastPage();
  EXPECT_EQ(W().trail_state.get(), 1);
  // The page step starts the trail before the tail runs, so the tail has already taken one frame
  // off the wait of 72.
  EXPECT_EQ(W().trail_wait.get(), 71);  // the tail ran in the same frame
  EXPECT_EQ(W().word.delay[4].get(), 124);
  EXPECT_EQ(W().word.x.get(), Pixels(152));
  EXPECT_EQ(W().trail_y.get(), Pixels(-8));
  EXPECT_EQ(W().second_curve.points[2].get(), 104);
  // 73 frames of waiting and 64 on the first curve take it to the second
  // curve; its 73 frames end it.
  int frames = 1;
  while (W().trail_state.get() != 4) {
    // The hold must not move while the trail is running; if it did, the last page would leave
    // early and cut the sparkles short. The loop's first 72 frames use up the rest of the wait,
    // from 71 down to -1.
    ASSERT_EQ(W().pages[s.pages - 1].hold.get(), 144);
    Frame(s);
    ++frames;
  }
  EXPECT_EQ(frames, 1 + 72 + 64 + 73);
  EXPECT_EQ(W().trail_t.get(), 0);
  // The frame that ended the trail did its page step first, so the hold is still 144 here. These
  // frames take it to 0, and the next one changes the state.
  for (int frame = 0; frame < 144; ++frame) Frame(s);
  EXPECT_EQ(State(), s.last_page_state);
  EXPECT_TRUE(CallsOf(sym::SetChannelLevels).empty());
  Frame(s);
  EXPECT_EQ(State(), s.hold_state);
  // The countdown is only set in this frame; the hold state takes its first step in the next one.
  EXPECT_EQ(W().end_countdown.get(), 128);
  ASSERT_EQ(CallsOf(sym::SetChannelLevels).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetChannelLevels)[0].r[0], 32u);
}

TEST_P(SequenceEndTest, TheHoldStateClosesTheScreenAfter129FramesAndKeepsAskingEveryFrame) {
  const SequenceCase& s = S();
  W().sequence_state = s.hold_state;
  W().end_countdown = 128;
  W().pages[0].level = 100;
  // The countdown goes from 128 to 0 with the phase untouched. The 129th frame finds it at 0 and
  // writes phase 2.
  for (int frame = 0; frame < 128; ++frame) Frame(s);
  EXPECT_EQ(W().phase.get(), 0);
  Frame(s);
  EXPECT_EQ(W().phase.get(), 2);
  EXPECT_EQ(W().end_countdown.get(), 0);
  // Another value is put in the phase to show that the request is written again on each later
  // frame, not once.
  W().phase = 7;
  Frame(s);
  EXPECT_EQ(W().phase.get(), 2);
  EXPECT_EQ(State(), s.hold_state);
  // The hold state leaves the pages alone.
  EXPECT_EQ(W().pages[0].level.get(), 100);
}

TEST_P(SequenceEndTest, WithAnEndChoiceTheLastPageGoesStraightToTheFadeOut) {
  const SequenceCase& s = S();
  W().end_choice = 1;
  // A finished trail and a hold of 0 remove both waits, so a single frame decides where the last
  // page goes. The choice skips the hold state and its SetChannelLevels call.
  W().trail_state = 4;
  W().sequence_state = s.last_page_state;
  W().pages[s.pages - 1].hold = 0;
  FinishPage(s, s.pages - 1);
  Frame(s);
  EXPECT_EQ(State(), s.fade_state);
  EXPECT_EQ(W().end_countdown.get(), 128);
  EXPECT_TRUE(CallsOf(sym::SetChannelLevels).empty());
}

TEST_P(SequenceEndTest, TheFadeOutLowersEverythingToZeroAndHandsOverToTheCaptionsAfter129Frames) {
  const SequenceCase& s = S();
  W().sequence_state = s.fade_state;
  W().end_countdown = 128;
  // Small start values make the different steps visible: the panel loses 4 a frame (6, 2, 0), the
  // centre panel 3 (4, 1, 0), panel_alpha 2 (3, 1, 0), and the letters and the page 8. Values that
  // do not divide evenly also check that each one stops at 0.
  W().panels[s.fading_panel].alpha = 6;
  W().centre_panel_alpha = 4;
  W().panel_alpha = 3;
  W().word.fade[0] = 9;
  W().word.fade[4] = 255;
  W().pages[s.pages - 1].level = 20;
  Frame(s);
  EXPECT_EQ(W().panels[s.fading_panel].alpha.get(), 2);
  EXPECT_EQ(W().centre_panel_alpha.get(), 1);
  EXPECT_EQ(W().panel_alpha.get(), 1);
  EXPECT_EQ(W().word.fade[0].get(), 1);
  EXPECT_EQ(W().word.fade[4].get(), 247);
  EXPECT_EQ(W().pages[s.pages - 1].level.get(), 12);
  Frame(s);
  EXPECT_EQ(W().panels[s.fading_panel].alpha.get(), 0);
  EXPECT_EQ(W().centre_panel_alpha.get(), 0);
  EXPECT_EQ(W().panel_alpha.get(), 0);
  EXPECT_EQ(W().word.fade[0].get(), 0);
  // Two frames have already run, so the loop brings the total to 128 and the countdown to 0. The
  // hand-over happens in the frame after that.
  for (int frame = 2; frame < 128; ++frame) Frame(s);
  EXPECT_EQ(State(), s.fade_state);
  EXPECT_EQ(W().sub_mode.get(), 0);
  Frame(s);
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(W().sub_mode.get(), 6);
  EXPECT_EQ(W().end_countdown.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sequences, SequenceEndTest, ::testing::Values(&kSequenceB, &kSequenceA),
                         [](const auto& info) { return std::string(info.param->name); });

// ---------------------------------------------------------------------------
// Draw tail

struct KindCase {
  const char* name;
  int32_t kind;
  // The two sequences agree on kinds 0 to 4. For the kinds above that, 5 and 9 here, B draws the
  // cluster and A falls back to shade tiles, so each case names both routines.
  CodeSymbol b_routine, a_routine;
};
const KindCase kKindCases[] = {
    {"sprite_run_b", 0, sym::DrawSpriteRunB, sym::DrawSpriteRunB},
    {"sprite_run", 1, sym::DrawSpriteRun, sym::DrawSpriteRun},
    {"tile_run_b", 2, sym::DrawTileRunB, sym::DrawTileRunB},
    {"tile_run", 3, sym::DrawTileRun, sym::DrawTileRun},
    {"shade_tiles", 4, sym::DrawShadeTiles, sym::DrawShadeTiles},
    {"kind_5", 5, sym::DrawSpriteCluster, sym::DrawShadeTiles},
    {"kind_9", 9, sym::DrawSpriteCluster, sym::DrawShadeTiles},
};

class PanelKindTest : public ScreenSequenceTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PanelKindTest, EachKindDrawsWithItsRoutineAtThePictureOffsetPlaceAndThePanelAlpha) {
  const KindCase& k = GetParam();
  for (const SequenceCase* s : {&kSequenceB, &kSequenceA}) {
    SCOPED_TRACE(s->name);
    // The block is cleared again for each sequence, so that nothing left by B's frame can add a
    // call to A's.
    std::memset(HostOf(block_), 0, sizeof(ScreenWorkBlock));
    W().sequence_state = 100;
    SequencePanel& p = W().panels[3];
    p.alpha = 70;
    p.x = Pixels(10);
    p.y = Pixels(-20);
    p.picture = 5;
    p.draw_kind = k.kind;
    ClearCalls();
    Frame(*s);
    const CodeSymbol routine = s == &kSequenceB ? k.b_routine : k.a_routine;
    const auto calls = CallsOf(routine);
    ASSERT_EQ(calls.size(), 1u);
    // The place is the sum of the panel, the picture row and a fixed 80 pixels down: x is 10 + 8 =
    // 18 and y is -20 + 80 - 5 = 55.
    const int32_t x = Pixels(10 + 8), y = Pixels(-20 + 80 - 5);
    std::vector<int32_t> expected;
    // The argument lists differ by routine. Only the sprite runs take a first sprite (105),
    // DrawSpriteRun also takes a layer (251) before the alpha, and the cluster takes no offsets or
    // count, just the place and the alpha.
    if (Addr(routine) == Addr(sym::DrawSpriteRunB)) {
      expected = {105, 0x1005, 6, x, y, 70};
    } else if (Addr(routine) == Addr(sym::DrawSpriteRun)) {
      expected = {105, 0x1005, 6, x, y, 251, 70};
    } else if (Addr(routine) == Addr(sym::DrawSpriteCluster)) {
      expected = {x, y, 70};
    } else {
      expected = {0x1005, 6, x, y, 70};
    }
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Arg(calls[0], static_cast<int>(i)), expected[i]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PanelKindTest, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenSequenceTest, TheTailDrawsVisiblePanelsTheCentrePanelAndShownPagesInOrder) {
  W().sequence_state = 100;
  W().centre_panel_alpha = 123;
  // Only an alpha above 0 draws a panel: 0 and -4 are skipped and 1 is enough. The same rule holds
  // for the page levels below.
  W().panels[0].alpha = 0;
  W().panels[1].alpha = -4;
  W().panels[2].alpha = 1;
  W().panels[10].alpha = 200;  // drawn by sequence B only
  W().pages[4].level = 0;
  W().pages[5].level = -1;
  W().pages[6].level = 33;
  W().pages[16].level = 2;
  W().pages[18].level = 2;  // drawn by sequence A only
  Frame(kSequenceB);
  // B draws panels 2 and 10 and pages 6 and 16; page 18 is past its 17 pages. A draws panel 2
  // alone, because it has ten panels, but pages 6, 16 and 18.
  EXPECT_EQ(CallsOf(sym::DrawSpriteRunB).size(), 2u);
  ASSERT_EQ(CallsOf(sym::DrawBandsAndPanel).size(), 1u);
  EXPECT_EQ(CallsOf(sym::DrawBandsAndPanel)[0].r[0], 123u);
  auto pages = CallsOf(sym::DrawRevealLabels);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].r[0], Page(kSequenceB, 6).labels.get());
  EXPECT_EQ(Arg(pages[0], 1), 1);
  // Page 6 has one label at x = 6 + 1 = 7 and y = 2 * 6 = 12 pixels, and the tail adds 68 pixels
  // to y.
  EXPECT_EQ(Arg(pages[0], 2), Pixels(7));
  EXPECT_EQ(Arg(pages[0], 3), Pixels(12 + 68));
  EXPECT_EQ(Arg(pages[0], 4), 33);
  // The panels, then the centre panel, then the pages.
  const std::vector<uint32_t> order = CalledAddresses();
  // Two panels, one centre panel and two pages. The trail state is 0, so no word call comes
  // between them.
  ASSERT_EQ(order.size(), 5u);
  EXPECT_EQ(order[1], Addr(sym::DrawSpriteRunB));
  EXPECT_EQ(order[2], Addr(sym::DrawBandsAndPanel));
  EXPECT_EQ(order[3], Addr(sym::DrawRevealLabels));

  ClearCalls();
  Frame(kSequenceA);
  EXPECT_EQ(CallsOf(sym::DrawSpriteRunB).size(), 1u);
  pages = CallsOf(sym::DrawRevealLabels);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[2].r[0], Page(kSequenceA, 18).labels.get());
}

// ---------------------------------------------------------------------------
// Sparkle trail

// The curve point at t, in whole pixels, as the blend gives it.
int32_t CurveAt(const be<int32_t>* points, int axis, uint32_t t) {
  // A cubic Bezier blend with t counted in 128ths. The four weights add up to 128 cubed, which is
  // 2 to the power 21, so the shift by 21 scales the sum back: t = 0 gives p(0), and t = 64 gives
  // (p(0) + 3p(1) + 3p(2) + p(3)) / 8. Points are stored as x, y pairs, so the axis is 0 or 1. The
  // arithmetic is unsigned, which keeps the result within 0 to 2047.
  const uint32_t s = 128 - t;
  const auto p = [&](int i) { return static_cast<uint32_t>(points[2 * i + axis].get()); };
  return static_cast<int32_t>((s * s * s * p(0) + 3 * s * s * t * p(1) + 3 * s * t * t * p(2) + t * t * t * p(3)) >>
                              21);
}

TEST_F(ScreenSequenceTest, TheTrailWaitsThenSpraysOneSparkleOnTheFirstCurveAndTwoOnTheSecond) {
  W().sequence_state = 100;
  W().trail_state = 1;
  // A wait of 1 shows both sides of the limit: at 0 the trail still waits, and only the step to -1
  // starts the first curve.
  W().trail_wait = 1;
  Frame(kSequenceB);
  EXPECT_EQ(W().trail_state.get(), 1);
  EXPECT_EQ(W().trail_wait.get(), 0);
  Frame(kSequenceB);
  EXPECT_EQ(W().trail_state.get(), 2);
  EXPECT_EQ(W().trail_wait.get(), -1);
  EXPECT_TRUE(CallsOf(sym::DrawFadeInWord).empty());
  EXPECT_TRUE(CallsOf(sym::SpawnParticleA).empty());
  // Waiting must not use up random values, or every later sparkle would change.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);

  // Start values of a started trail, on the first curve at t = 6.
  W().trail_state = 0;
  // A real start through the last page fills in the curves, the word's place and trail_y, which
  // the expected sparkle places below depend on. Afterwards the state goes back to 100, so that
  // only the tail runs.
  W().sequence_state = kSequenceB.last_page_state;
  FinishPage(kSequenceB, 16);
  Frame(kSequenceB);
  W().sequence_state = 100;
  W().trail_state = 2;
  W().trail_t = 6;
  ClearCalls();
  uint32_t seed = kSeed;
  Frame(kSequenceB);
  ASSERT_EQ(CallsOf(sym::DrawFadeInWord).size(), 1u);
  EXPECT_EQ(CallsOf(sym::DrawFadeInWord)[0].r[0], block_);
  auto sparks = CallsOf(sym::SpawnParticleA);
  ASSERT_EQ(sparks.size(), 1u);
  seed = NextSeed(seed);
  // The first draw gives the angle, 224 to 288, and the second the speed, 4 to 12. That order
  // matters, because the spawner's registers hold them the other way round, speed in r[3] and
  // angle in r[4].
  const uint32_t angle = 224 + (seed >> 16) % 65;
  seed = NextSeed(seed);
  const uint32_t speed = 4 + (seed >> 16) % 9;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(sparks[0].r[0], block_);
  EXPECT_EQ(Arg(sparks[0], 1), Pixels(CurveAt(W().first_curve.points, 0, 6) + 152));
  EXPECT_EQ(Arg(sparks[0], 2), Pixels(CurveAt(W().first_curve.points, 1, 6) - 8));
  EXPECT_EQ(sparks[0].r[3], speed);
  EXPECT_EQ(sparks[0].r[4], angle);
  // On the first curve t moves by 2 a frame, so its 128 steps take 64 frames.
  EXPECT_EQ(W().trail_t.get(), 8);

  // On the second curve, each sparkle draws its own two values.
  W().trail_state = 3;
  // Both sparkles start from the curve point at t = 40. Only their angle and speed differ, so the
  // frame steps the seed four times, in angle, speed order for each.
  W().trail_t = 40;
  ClearCalls();
  Frame(kSequenceB);
  sparks = CallsOf(sym::SpawnParticleA);
  ASSERT_EQ(sparks.size(), 2u);
  for (const auto& spark : sparks) {
    seed = NextSeed(seed);
    EXPECT_EQ(spark.r[4], 224 + (seed >> 16) % 65);
    seed = NextSeed(seed);
    EXPECT_EQ(spark.r[3], 4 + (seed >> 16) % 9);
    EXPECT_EQ(Arg(spark, 1), Pixels(CurveAt(W().second_curve.points, 0, 40) + 152));
    EXPECT_EQ(Arg(spark, 2), Pixels(CurveAt(W().second_curve.points, 1, 40) - 8));
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_F(ScreenSequenceTest, TheSecondCurveSlowsForItsLastStepsAndTheDoneTrailOnlyDrawsTheWord) {
  W().sequence_state = 100;
  W().trail_state = 3;
  W().trail_t = 0;
  std::vector<int32_t> samples;
  while (W().trail_state.get() == 3) {
    // Each t is taken before its frame, so the list holds the points at which sparkles were drawn.
    samples.push_back(W().trail_t.get());
    Frame(kSequenceB);
  }
  std::vector<int32_t> expected;
  // Steps of 2 give 56 samples up to 110, then steps of 1 give 17 more up to 127. Together these
  // are the 73 frames that the end test counts.
  for (int32_t t = 0; t <= 110; t += 2) expected.push_back(t);
  for (int32_t t = 111; t <= 127; ++t) expected.push_back(t);
  EXPECT_EQ(samples, expected);
  EXPECT_EQ(W().trail_state.get(), 4);
  EXPECT_EQ(W().trail_t.get(), 0);

  ClearCalls();
  const uint32_t seed = WordAt(sym::RandomSeed);
  Frame(kSequenceB);
  EXPECT_EQ(CallsOf(sym::DrawFadeInWord).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::SpawnParticleA).empty());
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);

  // The word is drawn only in states 2 to 4. These values lie outside the trail's states and must
  // draw nothing.
  for (const int32_t idle : {0, 5, -1}) {
    W().trail_state = idle;
    ClearCalls();
    Frame(kSequenceB);
    EXPECT_TRUE(CallsOf(sym::DrawFadeInWord).empty()) << idle;
  }
}

// ---------------------------------------------------------------------------
// The libraries' tables

class SequenceTablesTest : public ::testing::TestWithParam<const BuildDescriptor*> {};

TEST_P(SequenceTablesTest, EachLibraryDrawsFromItsOwnTablesAtTheirFixedDistances) {
  // A local fixture lets one test build the whole setup for the library given as its parameter.
  // TestBody is overridden only because it is pure virtual. The object is made by hand, so
  // googletest does not call SetUp or TearDown on it.
  struct Probe : ScreenSequenceTest {
    explicit Probe(const BuildDescriptor& b) : ScreenSequenceTest(b) {}
    void TestBody() override {}
    void Check() {
      const uint32_t pictures_b = Addr(sym::PanelPictureTableB);
      // Measured from the start of A's page table, the distances put B's page table at 304, A's
      // picture table at 576 and B's picture table at 720.
      EXPECT_EQ(pictures_b - Addr(sym::PageSourceTableB), 416u);
      EXPECT_EQ(pictures_b - Addr(sym::PanelPictureTableA), 144u);
      EXPECT_EQ(Addr(sym::PanelPictureTableA) - Addr(sym::PageSourceTableA), 576u);
      W().sequence_state = 100;
      W().pages[0].level = 1;
      Frame(kSequenceA);
      ASSERT_EQ(CallsOf(sym::DrawRevealLabels).size(), 1u);
      EXPECT_EQ(CallsOf(sym::DrawRevealLabels)[0].r[0], Page(kSequenceA, 0).labels.get());
    }
  };
  Probe probe(*GetParam());
  probe.Check();
}

INSTANTIATE_TEST_SUITE_P(Libraries, SequenceTablesTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
