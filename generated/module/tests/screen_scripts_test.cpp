// The two sequences' scripts: each run from its first state to its end
// states with every page revealed at once, the time each state takes, and
// the panel work the scripts' edge cases name.
#include <map>
#include <string>

#include "generated/module/tests/screen_sequence_fixture.h"

namespace orvane::module {
namespace {

// The frames each state takes when every page's labels are revealed at once.
struct ScriptRun {
  const SequenceCase* sequence;
  std::vector<int16_t> order;  // the states in the order they run
  std::map<int16_t, int> frames;
};

// Its delay, the trail (73 frames waiting, 64 and 73 on the curves, the
// first from the frame it finishes) and its hold of 144.
constexpr int kLastPageFrames = 46 + 73 + 64 + 73 + 145;

ScriptRun ExpectedRunB() {
  const int holds[17] = {105, 90, 105, 105, 90, 90, 90, 120, 90, 90, 98, 90, 90, 90, 90, 90, 144};
  ScriptRun run{&kSequenceB, {0, 1}, {{0, 1}, {1, 42}}};
  for (int16_t s = 2; s <= 17; ++s) {
    run.order.push_back(s);
    run.frames[s] = 17 + holds[s - 2];
  }
  run.order.push_back(20);
  run.frames[20] = kLastPageFrames;
  return run;
}

ScriptRun ExpectedRunA() {
  const int holds[19] = {75, 90, 90, 90, 90, 90, 0, 105, 90, 70, 90, 90, 90, 90, 0, 90, 90, 90, 144};
  ScriptRun run{&kSequenceA, {0, 1}, {{0, 1}, {1, 63}}};
  for (int16_t s = 2; s <= 19; ++s) {
    run.order.push_back(s);
    run.frames[s] = 17 + holds[s - 2];
  }
  run.frames[9] += 2;          // panel 9 fades out first
  run.frames[12] += 150 - 16;  // page 10's long delay
  run.frames[16] += 128;       // panel 5 fades out before page 14 can finish
  run.order.push_back(22);
  run.frames[22] = kLastPageFrames;
  return run;
}

struct Snapshot {
  int16_t state;  // at the start of the frame
  SequencePanel panels[kSequencePanels];
  SequencePage pages[kSequencePages];
};

class ScriptRunTest : public ScreenSequenceTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Runs the sequence from state 0 until its end state has done its work.
  std::vector<Snapshot> Run(const SequenceCase& s) {
    W().phase = 1;
    W().end_choice = GetParam() ? 1 : 0;
    FinishAllPages(s);
    std::vector<Snapshot> frames;
    for (int frame = 0; frame < 6000; ++frame) {
      Snapshot snap{State(), {}, {}};
      Frame(s);
      std::memcpy(snap.panels, W().panels, sizeof(snap.panels));
      std::memcpy(snap.pages, W().pages, sizeof(snap.pages));
      frames.push_back(snap);
      if (W().sub_mode.get() == 6 || W().phase.get() == 2) break;
    }
    return frames;
  }

  void CheckRun(const ScriptRun& expected) {
    const SequenceCase& s = *expected.sequence;
    const std::vector<Snapshot> frames = Run(s);
    std::vector<int16_t> order;
    std::map<int16_t, int> counts;
    for (const Snapshot& f : frames) {
      if (order.empty() || order.back() != f.state) order.push_back(f.state);
      ++counts[f.state];
    }
    std::vector<int16_t> want = expected.order;
    want.push_back(GetParam() ? s.fade_state : s.hold_state);
    EXPECT_EQ(order, want);
    for (const auto& [state, n] : expected.frames) EXPECT_EQ(counts[state], n) << "state " << state;
    // Both ends take 129 frames.
    EXPECT_EQ(counts[want.back()], 129);
    if (GetParam()) {
      EXPECT_EQ(State(), 0);
      EXPECT_EQ(W().sub_mode.get(), 6);
      EXPECT_EQ(W().phase.get(), 1);
      EXPECT_TRUE(CallsOf(sym::SetChannelLevels).empty());
    } else {
      EXPECT_EQ(State(), s.hold_state);
      EXPECT_EQ(W().phase.get(), 2);
      ASSERT_EQ(CallsOf(sym::SetChannelLevels).size(), 1u);
      EXPECT_EQ(CallsOf(sym::SetChannelLevels)[0].r[0], 32u);
    }
    frames_ = frames;
  }

  // The snapshots of one state's frames.
  std::vector<Snapshot> Of(int16_t state) const {
    std::vector<Snapshot> out;
    for (const Snapshot& f : frames_) {
      if (f.state == state) out.push_back(f);
    }
    return out;
  }

  std::vector<Snapshot> frames_;
};

TEST_P(ScriptRunTest, SequenceBRunsItsStatesInOrderForTheirFrames) {
  CheckRun(ExpectedRunB());

  // Panel 7 in state 9: down by 2 to 20, held there until page 7's 91
  // frames after it finished, then up by 3 less the 2 of the dimming, and
  // 96 when the page ends.
  const std::vector<Snapshot> s9 = Of(9);
  ASSERT_EQ(s9.size(), 137u);
  EXPECT_EQ(s9[0].panels[7].alpha.get(), 180);
  EXPECT_EQ(s9[79].panels[7].alpha.get(), 22);
  EXPECT_EQ(s9[80].panels[7].alpha.get(), 20);
  EXPECT_EQ(s9[105].panels[7].alpha.get(), 20);
  EXPECT_EQ(s9[106].panels[7].alpha.get(), 23);
  EXPECT_EQ(s9[107].panels[7].alpha.get(), 24);
  EXPECT_EQ(s9[136].panels[7].alpha.get(), 96);

  // State 8's end shows the trio and hides panels 1 and 5.
  const std::vector<Snapshot> s8 = Of(8);
  ASSERT_FALSE(s8.empty());
  const Snapshot& end8 = s8.back();
  EXPECT_EQ(end8.panels[1].alpha.get(), 0);
  EXPECT_EQ(end8.panels[2].alpha.get(), 255);
  EXPECT_EQ(end8.panels[4].alpha.get(), 255);
  // State 10's end puts panels 2, 4 and 5 in place.
  const std::vector<Snapshot> s10 = Of(10);
  ASSERT_FALSE(s10.empty());
  const Snapshot& end10 = s10.back();
  for (const int i : {2, 4, 5}) {
    EXPECT_EQ(end10.panels[i].x.get(), Pixels(-104)) << i;
    EXPECT_EQ(end10.panels[i].y.get(), 0) << i;
  }
  EXPECT_EQ(end10.panels[3].alpha.get(), 0);
}

TEST_P(ScriptRunTest, SequenceARunsItsStatesInOrderForTheirFrames) {
  CheckRun(ExpectedRunA());

  // State 7: panel 4 stops at 192 while panels 2 and 3 reach 255; the trio
  // slides down only once panel 2's delay of 32 has run out after the
  // page's own delay.
  const std::vector<Snapshot> s7 = Of(7);
  EXPECT_EQ(s7.back().panels[4].alpha.get(), 192);
  EXPECT_EQ(s7.back().panels[2].alpha.get(), 255);
  EXPECT_EQ(s7[16].panels[2].delay.get(), 31);
  EXPECT_EQ(s7[47].panels[2].delay.get(), 0);
  EXPECT_EQ(s7[47].panels[3].y.get(), Pixels(-78));
  EXPECT_EQ(s7[48].panels[3].y.get(), Pixels(-78) + 0x4000);
  // Page 14 runs its labels at alpha 1 only.
  for (const Snapshot& f : frames_) EXPECT_LE(f.pages[14].level.get(), 1);
  EXPECT_EQ(Of(16).back().pages[14].level.get(), 1);
  EXPECT_EQ(Of(16).back().panels[5].alpha.get(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, ScriptRunTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "fade_out" : "hold"); });

// ---------------------------------------------------------------------------
// The scripts' panel work, from a state set up directly

class ScriptStepTest : public ScreenSequenceTest {
 protected:
  // A page state whose page is shown and never finishes.
  void Enter(int16_t state, uint32_t page) {
    W().sequence_state = state;
    W().pages[page].delay = 0;
    W().pages[page].hold = 10;
  }
};

TEST_F(ScriptStepTest, SequenceBPanel0ClimbsTo168AndStops) {
  Enter(2, 0);
  W().panels[0].y = Pixels(-168) + 0x1000;
  W().panels[0].alpha = 253;
  Frame(kSequenceB);
  EXPECT_EQ(W().panels[0].y.get(), Pixels(-168));
  EXPECT_EQ(W().panels[0].alpha.get(), 255);
  Frame(kSequenceB);
  EXPECT_EQ(W().panels[0].y.get(), Pixels(-168));
}

TEST_F(ScriptStepTest, SequenceBClearsPanels7And3EveryFrameOncePanel8IsFull) {
  Enter(10, 8);
  W().panels[8].alpha = 252;
  W().panels[7].alpha = 50;
  W().panels[3].alpha = 50;
  Frame(kSequenceB);
  EXPECT_EQ(W().panels[8].alpha.get(), 255);
  EXPECT_EQ(W().panels[7].alpha.get(), 0);  // 256 exceeds the limit
  for (int frame = 0; frame < 2; ++frame) {
    W().panels[7].alpha = 50;
    W().panels[3].alpha = 60;
    Frame(kSequenceB);
    EXPECT_EQ(W().panels[7].alpha.get(), 0);
    EXPECT_EQ(W().panels[3].alpha.get(), 0);
  }
  // Below the limit they stay.
  W().panels[8].alpha = 200;
  W().panels[3].alpha = 60;
  Frame(kSequenceB);
  EXPECT_EQ(W().panels[3].alpha.get(), 60);
}

TEST_F(ScriptStepTest, SequenceAState4FadesPanel0In128FramesWhileItClimbsWithoutLimit) {
  Enter(4, 2);
  W().panels[0].alpha = 255;
  for (int frame = 0; frame < 127; ++frame) Frame(kSequenceA);
  EXPECT_EQ(W().panels[0].alpha.get(), 1);
  Frame(kSequenceA);
  EXPECT_EQ(W().panels[0].alpha.get(), 0);
  for (int frame = 0; frame < 72; ++frame) Frame(kSequenceA);
  EXPECT_EQ(W().panels[0].y.get(), -200 * 0x4000);
}

TEST_F(ScriptStepTest, SequenceAState9WaitsForPanel9WithoutFadingThePages) {
  Enter(9, 7);
  W().pages[7].level = 0;
  W().pages[3].level = 100;
  W().panels[9].alpha = 130;
  const int16_t expected[] = {128, 127, 126};
  for (const int16_t alpha : expected) {
    Frame(kSequenceA);
    EXPECT_EQ(W().panels[9].alpha.get(), alpha);
    EXPECT_EQ(W().pages[3].level.get(), 100);
    EXPECT_EQ(W().pages[7].level.get(), 0);
  }
  W().panels[9].alpha = 0;
  Frame(kSequenceA);
  EXPECT_EQ(W().pages[3].level.get(), 92);
  EXPECT_EQ(W().pages[7].level.get(), 255);
}

TEST_F(ScriptStepTest, SequenceAPanel4DriftsOnlyWhileItIsVisible) {
  Enter(11, 9);
  W().panels[4].alpha = 208;
  for (int frame = 0; frame < 150; ++frame) Frame(kSequenceA);
  EXPECT_EQ(W().panels[4].alpha.get(), 0);
  EXPECT_EQ(W().panels[4].x.get(), 104 * 0x7640);
  EXPECT_EQ(W().panels[4].y.get(), 104 * 0x30F8);
  EXPECT_EQ(W().panels[2].x.get(), 150 * 0x4000);
}

TEST_F(ScriptStepTest, SequenceAPanels5And6BrightenWhilePage10Waits) {
  W().sequence_state = 12;
  W().pages[10].delay = 3;
  W().panels[5].alpha = 251;
  W().panels[6].alpha = 250;
  Frame(kSequenceA);
  EXPECT_EQ(W().panels[5].alpha.get(), 255);
  EXPECT_EQ(W().panels[6].alpha.get(), 254);
  Frame(kSequenceA);
  EXPECT_EQ(W().panels[6].alpha.get(), 255);
  EXPECT_EQ(W().pages[10].delay.get(), 1);
  Frame(kSequenceA);
  // Once the delay is over panel 6 fades instead.
  Frame(kSequenceA);
  EXPECT_EQ(W().panels[6].alpha.get(), 251);
  EXPECT_EQ(W().panels[5].alpha.get(), 255);
}

}  // namespace
}  // namespace orvane::module
