#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "generated/module/tests/drum_choice_fixture.h"

namespace orvane::module {
namespace {

using namespace drum;

constexpr uint32_t kPressed = 0x10;
constexpr uint32_t kBack = 0x04, kOn = 0x08;
constexpr uint32_t kSequencerCounter = 32, kSequencerFade = 16;

// The frames at which the state changed, as (frame, new state).
using Timeline = std::map<int, int32_t>;

class DrumChoiceScreenTest : public DrumChoiceTest {
 protected:
  // Runs `frames` frames, noting every state change.
  void Run(int frames, Timeline& timeline) {
    for (int i = 0; i < frames; ++i) {
      const int32_t before = Field(kState);
      Frame();
      ++frame_;
      if (Field(kState) != before) timeline[frame_] = Field(kState);
    }
  }
  std::vector<uint32_t> SoundArgs(CodeSymbol routine, size_t index) {
    const auto calls = CallsOf(routine);
    if (index >= calls.size()) return {};
    const auto& r = calls[index].r;
    return {static_cast<uint32_t>(r[0]), static_cast<uint32_t>(r[1]), static_cast<uint32_t>(r[2]),
            static_cast<uint32_t>(r[3])};
  }
  int frame_ = 0;
};

TEST_F(DrumChoiceScreenTest, InitSetsUpTheBlockAndHooksItsEntry) {
  for (uint32_t i = 0; i < 55; ++i) Poke<uint32_t>(W() + 4 * i, 0xAAAAAAAA);
  Poke<int32_t>(game_ + 68, 1);
  SetActive(0, true);
  SetActive(1, false);
  SetWord(sym::DrumTimeUpFlag, 1);
  Poke<uint32_t>(node_ + 12, 0x1234);
  Init();

  const std::vector<std::pair<uint32_t, int32_t>> fields = {
      {0, static_cast<int32_t>(game_)}, {kState, 0}, {kSlide, 0xC00000}, {kPlayerMode, 1},
      {kCurrentPlayer, 1}, {kCountFrames, 60}, {kCountReload, 60}, {kCountdown, 60},
      {kScrollSpeed, 16}, {kIntroStep, 16}, {kJoinFade, 0}, {kJoinFade + 4, 255},
      {kLabelAlpha, 255}, {kLabelAlpha + 4, 255}, {kFade, 0}, {kTurning, 0}, {kFace, 0}};
  for (const auto& [offset, value] : fields) EXPECT_EQ(Field(offset), value) << offset;
  EXPECT_EQ(WordAt(sym::DrumTimeUpFlag), 0u);
  // The header's slide-ins, wound out and waiting.
  struct Slide {
    uint32_t angle;
    int32_t step, delay;
  };
  const Slide slides[2] = {{384, 4, 0}, {256, 2, 4}};
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t r = W() + kSlides + 36 * i;
    EXPECT_EQ(Peek<uint32_t>(r + kSlideState), 1u);
    EXPECT_EQ(Peek<uint32_t>(r + kSlideAngle), slides[i].angle);
    EXPECT_EQ(Peek<int32_t>(r + kSlideDelay), slides[i].delay);
    EXPECT_EQ(Peek<int32_t>(r + kSlideSpeed), 36 * slides[i].step);
    EXPECT_EQ(Peek<int32_t>(r + kSlideSteps), 36);
  }
  // The entry: the frame routine, the work block and the empty removal.
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::DrumChoiceFrame));
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::EmptyRoutineDrumChoice));
  EXPECT_EQ(Peek<uint32_t>(node_ + 20), W());
  EXPECT_EQ(Peek<uint32_t>(other_node_ + 12), 0u);

  // Without an entry of its key the block is still set up, and nothing hooked.
  Poke<uint32_t>(node_ + 12, 0x1234);
  SetField(kCountdown, 3);
  Call(sym::DrumChoiceInit, 77u, game_);
  EXPECT_EQ(Field(kCountdown), 60);
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), 0x1234u);
}

TEST_F(DrumChoiceScreenTest, SlideInRecordsWindOutAndComeBackToRest) {
  const uint32_t r = Alloc(72);
  // Winding onto a record that is not cleared adds to what it held.
  Poke<int32_t>(r + kSlideSpeed, 10);
  Poke<int32_t>(r + kSlideSteps, 2);
  Poke<int32_t>(r + kSlideA, 5);
  Call(sym::InitSlideInRecord36, r, 128u, 1, 0);
  EXPECT_EQ(Peek<int32_t>(r + kSlideSpeed), 46);
  EXPECT_EQ(Peek<int32_t>(r + kSlideSteps), 38);
  // sin(128) is 1.0: offset A is the sum of the speeds 11 to 46.
  EXPECT_EQ(Peek<int32_t>(r + kSlideA), 5 + 65536 * (11 + 46) * 18);
  EXPECT_EQ(Peek<uint32_t>(r + kSlideState), 0u);

  // A cleared pair: delays 0 and 3.
  for (uint32_t i = 0; i < 72; i += 4) Poke<uint32_t>(r + i, 0);
  Call(sym::InitSlideInRecord36, r, 384u, 4, 0);
  Call(sym::InitSlideInRecord36, r + 36, 256u, 2, 3);
  Poke<uint32_t>(r, 1);
  Poke<uint32_t>(r + 36, 1);
  struct Step {
    int call;
    uint32_t state0, state1;
  };
  std::vector<Step> seen;
  for (int call = 1; call <= 42; ++call) {
    Call(sym::StepSlideInPair, r);
    seen.push_back({call, Peek<uint32_t>(r), Peek<uint32_t>(r + 36)});
  }
  // Record 0 slides from the first call and rests after 36; record 1 from
  // the fourth, resting after the 39th.
  for (const Step& s : seen) {
    EXPECT_EQ(s.state0, s.call < 36 ? 2u : 0u) << s.call;
    EXPECT_EQ(s.state1, s.call < 4 ? 1u : s.call < 39 ? 2u : 0u) << s.call;
  }
  for (uint32_t offset : {kSlideA, kSlideB}) {
    EXPECT_EQ(Peek<int32_t>(r + offset), 0);
    EXPECT_EQ(Peek<int32_t>(r + 36 + offset), 0);
  }
}

// One player through the whole screen: the intro, a turn to face 1 held
// into a second turn, a confirm during that turn, the result and the end.
TEST_F(DrumChoiceScreenTest, FrameTimelineOnScriptedPads) {
  SetActive(0, true);
  SetActive(1, false);
  SetPad(0, 0, 0);
  SetPad(1, kOn, kPressed);  // an inactive player's pad counts for nothing
  Init();
  Timeline timeline;
  Run(87, timeline);
  EXPECT_EQ(timeline, (Timeline{{1, 1}, {30, 2}, {72, 3}, {86, 4}, {87, 5}}));
  EXPECT_EQ(Field(kSlide), 0);
  EXPECT_EQ(Field(kIntroAlpha), 255);
  EXPECT_EQ(Field(kIntroStep), 8);

  // Frame 88: the turn starts at once, with its sound.
  SetPad(0, kOn, 0);
  Run(1, timeline);
  EXPECT_EQ(Field(kTurning), 1);
  EXPECT_EQ(Field(kFace), 1);
  EXPECT_EQ(Field(kAngle), 8);
  EXPECT_EQ(Field(kTurnPosition), 4);
  EXPECT_EQ(SoundArgs(sym::PushSoundCommandB, 0), (std::vector<uint32_t>{6, 0x41, 0x2A, 0xF0}));
  // Held on: the turn ends in frame 119 and the next starts in the fourth
  // resting frame, 123, toward face 0.
  std::vector<int> turn_starts;
  for (int i = 0; i < 35; ++i) {
    Run(1, timeline);
    if (Sounds(sym::PushSoundCommandB) != 0) turn_starts.push_back(frame_);
    if (frame_ == 119) {
      EXPECT_EQ(Field(kTurnPosition), 128);
      EXPECT_EQ(Field(kTurning), 0);
      EXPECT_EQ(Field(kAngle), 256);
    }
  }
  EXPECT_EQ(turn_starts, (std::vector<int>{123}));
  EXPECT_EQ(Field(kFace), 0);

  // A confirm mid-turn: the faces are written at once, the result waits
  // for the turn's end.
  SetPad(0, 0, kPressed);
  Run(1, timeline);
  EXPECT_EQ(Field(kState), 6);
  EXPECT_EQ(Peek<uint8_t>(PlayerBlock(0) + 8), 0u);
  EXPECT_EQ(Peek<uint8_t>(PlayerBlock(1) + 8), 1u);
  EXPECT_EQ(SoundArgs(sym::PushSoundCommandB, 0), (std::vector<uint32_t>{6, 0x42, 0x37, 0x5A}));
  SetPad(0, 0, 0);
  const int confirmed = frame_;
  Run(40, timeline);
  // The turn began in 123 and took its last step in 154; the result
  // follows in the next frame.
  EXPECT_EQ(timeline, (Timeline{{1, 1}, {30, 2}, {72, 3}, {86, 4}, {87, 5}, {confirmed, 6}, {155, 7}}));
  EXPECT_EQ(Peek<int32_t>(game_ + 72), 1);
  EXPECT_EQ(Field(kPanelFlash), 255 - 6 * (frame_ - 155));

  Run(40, timeline);
  EXPECT_EQ(timeline.at(155 + 33), 8);
  EXPECT_EQ(WordAt(sym::LeadInDoneFlags), 1u);
  EXPECT_EQ(Field(kOutroMark), 3);
  int end = 0;
  for (int i = 0; i < 100 && end == 0; ++i) {
    Run(1, timeline);
    if (EndedSelf()) end = frame_;
  }
  ASSERT_NE(end, 0);
  // The last frame ends the entry and draws nothing.
  EXPECT_EQ(Field(kState), 9);
  EXPECT_EQ(Field(kFade), 255);
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(end - timeline.rbegin()->first, 33);
}

TEST_F(DrumChoiceScreenTest, ResultSoundsAndCountdown) {
  struct Case {
    const char* name;
    bool active0, active1;
    int32_t face;
    std::vector<std::vector<uint32_t>> sounds;  // the result sounds, in order
  };
  const std::vector<Case> cases = {
      {"player 0 on face 0", true, false, 0, {{5, 0xDD, 0x5F, 0x55}}},
      {"player 0 on face 1", true, false, 1, {{5, 0xB5, 0x69, 0x55}}},
      {"player 1 alone takes the other face", false, true, 0, {{6, 0xB5, 0x69, 0x55}}},
      {"both on face 1", true, true, 1, {{5, 0xB5, 0x69, 0x55}, {6, 0xDD, 0x5F, 0x55}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetActive(0, k.active0);
    SetActive(1, k.active1);
    Init();
    SetField(kState, 5);
    SetField(kFace, k.face);
    SetField(kTurnPosition, 128 * k.face);
    SetPad(0, 0, kPressed);
    SetPad(1, 0, kPressed);
    Frame();
    EXPECT_EQ(Field(kState), 6);
    EXPECT_EQ(Peek<uint8_t>(PlayerBlock(0) + 8), static_cast<uint8_t>(k.face));
    EXPECT_EQ(Peek<uint8_t>(PlayerBlock(1) + 8), static_cast<uint8_t>(1 - k.face));
    SetPad(0, 0, 0);
    SetPad(1, 0, 0);
    Frame();
    ASSERT_EQ(Sounds(sym::PushSoundCommand), k.sounds.size());
    for (size_t i = 0; i < k.sounds.size(); ++i) EXPECT_EQ(SoundArgs(sym::PushSoundCommand, i), k.sounds[i]);
    EXPECT_EQ(Peek<int32_t>(game_ + 72), k.active0 && k.active1 ? 2 : 1);
  }
}

TEST_F(DrumChoiceScreenTest, CountdownRunsOutAndConfirmsTheFaceShown) {
  SetActive(0, true);
  SetActive(1, false);
  Init();
  // A count lasts 61 frames; the sequencer's counter shows it every frame.
  SetField(kCountdown, 2);
  SetField(kState, 5);
  SetField(kFace, 1);
  SetField(kTurning, 1);  // in the middle of a turn
  SetField(kTurnPosition, 64);
  std::vector<int32_t> counter;
  for (int i = 0; i < 122 && Field(kState) == 5; ++i) {
    Frame();
    counter.push_back(Peek<int32_t>(Addr(sym::StageSequencerBlock) + kSequencerCounter));
  }
  EXPECT_EQ(counter.size(), 122u);
  EXPECT_EQ(counter.front(), 2);
  EXPECT_EQ(counter[60], 1);
  EXPECT_EQ(counter.back(), 0);
  EXPECT_EQ(WordAt(sym::DrumTimeUpFlag), 1u);
  EXPECT_EQ(Field(kState), 6);
  EXPECT_EQ(Peek<uint8_t>(PlayerBlock(0) + 8), 1u);

  // A countdown that ran out in the intro confirms on the first frame of
  // state 5, with face 0.
  Init();
  SetField(kCountdown, 0);
  SetField(kState, 4);
  Frame();
  EXPECT_EQ(Field(kState), 5);
  Frame();
  EXPECT_EQ(Field(kState), 6);
  EXPECT_EQ(Peek<uint8_t>(PlayerBlock(0) + 8), 0u);
}

TEST_F(DrumChoiceScreenTest, ASecondPlayerRestartsTheCountdownOnce) {
  SetActive(0, true);
  SetActive(1, false);
  Init();
  SetField(kState, 5);
  SetField(kCountdown, 7);
  SetField(kCountFrames, 3);
  SetWord(sym::DrumTimeUpFlag, 1);
  Frame();
  EXPECT_EQ(Field(kPlayerMode), 1);
  SetActive(1, true);
  Frame();
  EXPECT_EQ(Field(kPlayerMode), 2);
  EXPECT_EQ(Field(kCountdown), 60);
  EXPECT_EQ(Field(kCountFrames), 60);
  EXPECT_EQ(WordAt(sym::DrumTimeUpFlag), 0u);
  SetField(kCountdown, 7);
  Frame();
  EXPECT_EQ(Field(kCountdown), 7);
  // Pad activity names the pad.
  SetPad(1, 0, 0, 1);
  Frame();
  EXPECT_EQ(Field(kLastPad), 1);
}

TEST_F(DrumChoiceScreenTest, EveryAcceptedPressTurnsToTheOtherFace) {
  struct Case {
    int32_t face;
    uint32_t held;
    int32_t face_after, direction, angle_after;
  };
  for (const Case& k : {Case{0, kBack, 1, 0, 504}, Case{1, kBack, 0, 0, 504}, Case{0, kOn, 1, 1, 8},
                        Case{1, kOn, 0, 1, 8}}) {
    SCOPED_TRACE(k.face * 16 + static_cast<int32_t>(k.held));
    SetActive(0, true);
    Init();
    SetField(kState, 5);
    SetField(kFace, k.face);
    SetPad(0, k.held, 0);
    Frame();
    EXPECT_EQ(Field(kFace), k.face_after);
    EXPECT_EQ(Field(kDirection), k.direction);
    EXPECT_EQ(Field(kAngle), k.angle_after);
    EXPECT_EQ(Field(kRepeat), 4);
  }
}

class DrumChoiceBuildTest : public DrumChoiceTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  DrumChoiceBuildTest() : DrumChoiceTest(*GetParam()) {}
  bool Is(std::initializer_list<const BuildDescriptor*> builds) {
    for (const BuildDescriptor* b : builds) {
      if (GetParam() == b) return true;
    }
    return false;
  }
};

TEST_P(DrumChoiceBuildTest, PlayerBlocksCountdownAndConfirm) {
  const bool sela_normal = Is({&kSelaNormalBuild});
  const bool ambrel = Is({&kAmbrelRuzareraBuild, &kAmbrelNormalBuild});
  const uint32_t blocks[2] = {sela_normal ? 1712u : ambrel ? 1700u : Is({&kSelaRuzareraBuild}) ? 1452u : 1448u,
                              sela_normal ? 2580u : ambrel ? 1916u : Is({&kSelaRuzareraBuild}) ? 1648u : 1644u};
  EXPECT_EQ(PlayerBlock(0), game_ + blocks[0]);
  EXPECT_EQ(PlayerBlock(1), game_ + blocks[1]);
  const int32_t countdown = sela_normal || ambrel ? 10 : 60;

  SetActive(0, false);
  SetActive(1, true);
  Init();
  EXPECT_EQ(Field(kCountdown), countdown);
  EXPECT_EQ(Field(kCountFrames), 60);
  EXPECT_EQ(Field(kJoinFade), 255);
  EXPECT_EQ(Field(kJoinFade + 4), 0);
  EXPECT_EQ(Field(kFade), sela_normal ? 255 : 0);

  // The first state: a fade of the sequencer's screen in sela_normal.
  Poke<uint16_t>(Addr(sym::StageSequencerBlock) + kSequencerFade, 999);
  std::vector<int32_t> fades;
  for (int i = 0; i < 40 && Field(kState) == 0; ++i) {
    Frame();
    fades.push_back(static_cast<int16_t>(Peek<uint16_t>(Addr(sym::StageSequencerBlock) + kSequencerFade)));
  }
  if (sela_normal) {
    ASSERT_EQ(fades.size(), 32u);
    EXPECT_EQ(fades.front(), 247);
    EXPECT_EQ(fades[30], 7);
    EXPECT_EQ(fades.back(), 0);
  } else {
    EXPECT_EQ(fades, (std::vector<int32_t>{999}));
  }
  EXPECT_EQ(Field(kTimer), 28);

  // The confirm, with what each build keeps beside the faces.
  Poke<int8_t>(PlayerBlock(0) + 1, 1);
  Poke<int8_t>(PlayerBlock(1) + 1, 0);
  for (uint32_t p = 0; p < 2; ++p) Poke<uint8_t>(PlayerBlock(p) + 10, 7);
  SetField(kState, 5);
  SetField(kFace, 1);
  SetPad(1, 0, kPressed);
  Frame();
  EXPECT_EQ(Peek<uint8_t>(PlayerBlock(0) + 8), 1u);
  EXPECT_EQ(Peek<uint8_t>(PlayerBlock(1) + 8), 0u);
  const uint8_t picks[2] = {static_cast<uint8_t>(sela_normal ? 0 : ambrel ? 1 : 7),
                            static_cast<uint8_t>(sela_normal ? 0 : ambrel ? 0 : 7)};
  EXPECT_EQ(Peek<uint8_t>(PlayerBlock(0) + 10), picks[0]);
  EXPECT_EQ(Peek<uint8_t>(PlayerBlock(1) + 10), picks[1]);
  if (sela_normal) {
    // Player 0 (numbered 1) keeps face 1 in sub-entry 1, player 1 face 0 in
    // sub-entry 0; each the other face in its other sub-entry.
    EXPECT_EQ(Peek<uint32_t>(PlayerBlock(0) + 208 + 312), 1u);
    EXPECT_EQ(Peek<uint32_t>(PlayerBlock(0) + 208), 0u);
    EXPECT_EQ(Peek<uint32_t>(PlayerBlock(1) + 208), 0u);
    EXPECT_EQ(Peek<uint32_t>(PlayerBlock(1) + 208 + 312), 1u);
  }
  // The restart after the result uses the build's countdown.
  SetPad(1, 0, 0);
  Frame();
  EXPECT_EQ(Field(kState), 7);
  EXPECT_EQ(Field(kCountdown), countdown);
}

INSTANTIATE_TEST_SUITE_P(Builds, DrumChoiceBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
