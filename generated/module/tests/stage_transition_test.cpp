/*
 * Plays a change of stage from its set-up to its end and checks the road it takes through the
 * controller's states. Begin puts the current and next stage in the game block and calls the
 * set-up, which fills the work area and hands the event to the controller. Frame then calls the
 * controller once, and Run repeats that until the event ends itself. Beside the states, the tests
 * read the fade words, the drawn sprites, and the loads, sounds and callbacks in the call log. The
 * log must not be cleared while Ended is following it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/screens/result_screen.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/stage/phase_loading.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/stage/stage_loader.h"
#include "generated/module/tests/stage_change_fixture.h"

namespace orvane::module::stage_change_test {
namespace {

// Two listed events let the set-up test show that the routines go to the node with kId and not to
// its neighbour.
constexpr uint32_t kId = 0x77;
constexpr uint32_t kOtherId = 0x78;

class StageTransitionTest : public StageChangeTest {
 protected:
  explicit StageTransitionTest(const BuildDescriptor& build = kSelaRuzareraBuild) : StageChangeTest(build) {
    nodes_ = ListEventNodes(kId, kOtherId);
    // Mode 0's loop limit.
    SetWord(sym::CourseTable, 3, 1);
  }

  void Begin(int32_t current, int32_t next) {
    // The set-up takes both stage numbers from the game block, so they have to be written before
    // the call.
    Block()->stage = current;
    Block()->stage_segment = next;
    Call(sym::StageTransitionSetup, kId, block_);
  }
  // Whether the controller has ended its own event; the call log is read
  // on from where the last look stopped.
  bool Ended() {
    // The id is compared too, since the stage's play event is ended through the same routine.
    // ended_ stays true once set. scanned_ counts on a log that grows: after a clear, new calls
    // below the old position would be missed.
    const auto& log = calls();
    const uint32_t end = Addr(sym::CallTableEntryRoutine);
    for (; scanned_ < log.size(); ++scanned_) {
      if (log[scanned_].address == end && log[scanned_].r[0] == kId) ended_ = true;
    }
    return ended_;
  }
  void Frame() { Call(sym::StageTransitionController, kId); }
  // Runs frames until the event ends itself; the states in the order they
  // were entered.
  std::vector<uint32_t> Run(uint32_t limit = 3000) {
    // The state left by the set-up is the first element, and another is added when a frame ends in
    // a different state. Run also returns at the limit, so a change that gets stuck shows as an
    // unexpected list and not as a hang.
    std::vector<uint32_t> states{Work()->state.get()};
    for (frames_ = 0; frames_ < limit && !Ended(); ++frames_) {
      Frame();
      if (Work()->state.get() != states.back()) states.push_back(Work()->state.get());
    }
    return states;
  }
  gp<ScreenFade> Fade() { return Guest().Data<ScreenFade>(sym::ScreenFadeWords); }
  std::vector<uint32_t> TablesLoaded() const {
    std::vector<uint32_t> tables;
    for (const auto& call : CallsOf(sym::LoadStageTable)) tables.push_back(static_cast<uint32_t>(call.r[0]));
    return tables;
  }

  ListedNodes nodes_{};
  uint32_t frames_ = 0;
  size_t scanned_ = 0;
  bool ended_ = false;
};

// ---- Set-up -----------------------------------------------------------------------

TEST_F(StageTransitionTest, TheSetUpHandsItsEventToTheControllerAndPreparesTheWorkArea) {
  // A marker deep in the work area: finding 0 there later shows that the set-up clears the area
  // and doesn't just fill in single fields.
  Poke<uint32_t>(Addr(sym::StageTransitionWork) + 756, 0xDEADBEEF);
  // These words start at 1 because the set-up must leave them at 0; starting from 0, the checks
  // below could not fail.
  Block()->flow_word_128 = 1;
  Block()->flow_word_136 = 1;
  SetWord(sym::SegmentRestartWord, 1);
  Block().table_set_started() = 1;
  Begin(1, 2);

  const gp<EventNode> node(nodes_.node);
  EXPECT_EQ(node->routine.get(), Addr(sym::StageTransitionController));
  EXPECT_EQ(node->end_routine.get(), Addr(sym::EndStageTransition));
  EXPECT_EQ(node->end_argument.get(), Addr(sym::StageTransitionWork));
  EXPECT_EQ(gp<EventNode>(nodes_.other)->routine.get(), 0u);

  const gp<StageTransitionWork> w = Work();
  EXPECT_EQ(w->game_block.get(), block_);
  EXPECT_EQ(w->current_stage.get(), 1);
  EXPECT_EQ(w->next_stage.get(), 2);
  EXPECT_EQ(w->state.get(), kTransitionStart);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::StageTransitionWork) + 756), 0u);
  EXPECT_EQ(w->lines[0].shown.get(), 1u);
  EXPECT_EQ(w->lines[1].shown.get(), 0u);
  EXPECT_EQ(w->lines[kTallyBonusLine].shown.get(), 1u);
  for (const TallyLine& line : w->lines) {
    EXPECT_EQ(line.grey.get(), 255);
    EXPECT_EQ(line.glow.get(), 255);
    EXPECT_EQ(line.reload.get(), 1);
  }

  EXPECT_EQ(Block()->flow_word_132.get(), 1u);  // the ships steer to their targets
  EXPECT_EQ(Block()->flow_word_128.get(), 0u);  // no input
  EXPECT_EQ(Block()->flow_word_136.get(), 0u);  // unfrozen on a real change
  EXPECT_EQ(WordAt(sym::SegmentRestartWord), 0u);
  EXPECT_EQ(Block().table_set_started().get(), 0u);

  // The order is part of the check: the start positions are set first, then the tally entries,
  // whose argument lies 80 bytes into the work area.
  const auto visits = CallsOf(sym::RunCallbackSlotB);
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0].r[1], Addr(sym::SetPlayerStartPosition));
  EXPECT_EQ(visits[0].r[2], block_);
  EXPECT_EQ(visits[1].r[1], Addr(sym::SetupTallyEntry));
  EXPECT_EQ(visits[1].r[2], Addr(sym::StageTransitionWork) + 80);
}

TEST_F(StageTransitionTest, TheSetUpOfTheSameStageKeepsTheFreezeWord) {
  Block()->flow_word_136 = 1;
  Begin(2, 2);
  // With the stage unchanged the word keeps its 1, where a change from stage 1 to 2 clears it.
  EXPECT_EQ(Block()->flow_word_136.get(), 1u);
  EXPECT_TRUE(CallsOf(sym::SignalKeyedEvents).empty());
}

TEST_F(StageTransitionTest, ASetUpWhoseEventIsNotListedStoresNoRoutines) {
  Block()->stage_segment = 1;
  // Neither node has the id 0x99, so there is nowhere to store the routines. The work area is
  // filled in all the same, which is why next_stage still reads 1.
  Call(sym::StageTransitionSetup, 0x99u, block_);
  EXPECT_EQ(gp<EventNode>(nodes_.node)->routine.get(), 0u);
  EXPECT_EQ(gp<EventNode>(nodes_.other)->end_routine.get(), 0u);
  EXPECT_EQ(Work()->next_stage.get(), 1);
}

// ---- The four roads ------------------------------------------------------------------

TEST_F(StageTransitionTest, TheSameStageSkipsTheResultScreenAndTheTally) {
  Begin(0, 0);
  const std::vector<uint32_t> states = Run();
  EXPECT_EQ(states, (std::vector<uint32_t>{kTransitionStart, kTransitionDecide, kTransitionNextStage,
                                           kTransitionEnd}));
  // The start and the decision take a frame each, the count four, the fade one because its level
  // is already 0, and the end one: 8 in all.
  EXPECT_EQ(frames_, 8u);
  // A real change to stage 0 couldn't be told apart by this word alone, so the empty sprite list
  // and the missing table loads below back it up.
  EXPECT_EQ(ResultWork(Guest())->selector.get(), 0u);
  EXPECT_TRUE(drawn_.empty());
  EXPECT_TRUE(CallsOf(sym::DispatchStagePhaseB).empty());
  EXPECT_TRUE(TablesLoaded().empty());
  EXPECT_TRUE(CallsOf(sym::ReleaseStageTable).empty());
  // Only stage 0's music.
  const auto sounds = CallsOf(sym::RequestHostSound);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].r[0], Addr(sym::SegmentMusic));
  EXPECT_EQ(CallsOf(sym::ResetGamePools).size(), 1u);
  EXPECT_EQ(CallsOf(sym::RestartSegment).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SaveFlowSnapshot).size(), 1u);
  EXPECT_EQ(Block().table_set_started().get(), 0u);
  EXPECT_EQ(Block()->flow_word_128.get(), 1u);  // play begins
  EXPECT_EQ(Block()->flow_word_132.get(), 0u);
  EXPECT_EQ(Block()->body_leave_word.get(), 128u);
  EXPECT_EQ(Fade()->level.get(), 0);
  EXPECT_EQ(Fade()->colour.get(), 0x00FFFFFFu);
  EXPECT_EQ(Fade()->layer.get(), 248u);
}

TEST_F(StageTransitionTest, InputReturnsAsTheNextStagesFourFrameCountEnds) {
  Begin(0, 0);
  std::vector<uint32_t> input;
  for (int f = 0; f < 7; ++f) {
    Frame();
    input.push_back(Block()->flow_word_128.get());
  }
  // The start and the decision use up two frames and the count four, so input comes back in the
  // sixth, at index 5.
  EXPECT_EQ(input, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1}));
}

TEST_F(StageTransitionTest, AStageClearedRunsTheResultScreenAndTheTallyIntoTheNextStage) {
  // How many steps the screen of the next stage takes on its own, the last
  // one ending it.
  Call(sym::StartResultScreen, 2u, 1u);
  // The screen is first run alone, with the next stage and mode the controller will use, to
  // measure its length for the frame total below. Counting starts at 1 to include the step that
  // returns 0 and so isn't counted by the loop.
  uint32_t result_steps = 1;
  while (Call<uint32_t>(sym::StepResultScreen) != 0) ++result_steps;
  // Drops the sprites of the run above, so the layer check sees those drawn under the controller.
  drawn_.clear();

  // The id of the play event, checked below as the first event ended; the controller's own id
  // comes later in the same log.
  Block()->segment_run_job = 0x3C;
  Block()->mode = 1;
  Begin(1, 2);
  const std::vector<uint32_t> states = Run();
  EXPECT_EQ(states, (std::vector<uint32_t>{kTransitionStart, kTransitionFadeOut, kTransitionResult, kTransitionTally,
                                           kTransitionFadeToWhite, kTransitionDecide, kTransitionNextStage,
                                           kTransitionEnd}));
  // The start, 43 frames fading out, the result screen's steps (which fade
  // the screen back to 0), 16 of the tally's delay, 128 of the count and 43
  // back to white from 0, the decision, the 4-frame count, 43 frames fading
  // in and the end.
  EXPECT_EQ(frames_, 280u + result_steps);

  // The screen was started with the next stage and the mode, and drawn at
  // the controller's layer.
  EXPECT_EQ(ResultWork(Guest())->selector.get(), 2u);
  EXPECT_EQ(ResultWork(Guest())->running.get(), 0u);
  EXPECT_FALSE(drawn_.empty());
  for (const DrawnSprite& s : drawn_) {
    if (s.layer < 220) ADD_FAILURE() << "sprite " << s.id << " below the result layer at " << s.layer;
  }
  // The stage's play event ends as the tally begins.
  EXPECT_EQ(CallsOf(sym::CallTableEntryRoutine).front().r[0], 0x3Cu);
  EXPECT_EQ(Block()->segment_run_job.get(), 0u);

  EXPECT_EQ(CallsOf(sym::DispatchStagePhaseB).size(), 2u);  // at the phase step and at the start
  // Table 26 is requested once for the next stage, and the same number must be given back in the
  // release below.
  EXPECT_EQ(TablesLoaded(), (std::vector<uint32_t>{26}));
  const auto dispatch = CallsOf(sym::DispatchStagePhase);
  ASSERT_EQ(dispatch.size(), 1u);
  EXPECT_EQ(dispatch[0].r[0], 2u);
  EXPECT_EQ(dispatch[0].r[1], Addr(sym::ClearTransitionWait));
  EXPECT_EQ(dispatch[0].r[2], Addr(sym::StageTransitionWork));
  const auto release = CallsOf(sym::ReleaseStageTable);
  ASSERT_EQ(release.size(), 1u);
  EXPECT_EQ(release[0].r[0], 26u);
  EXPECT_EQ(Block().table_set_started().get(), 1u);

  const auto sounds = CallsOf(sym::RequestHostSound);
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].r[0], Addr(sym::StageClearSound));
  // The music records lie 24 bytes apart, so stage 2's starts 48 bytes in.
  EXPECT_EQ(sounds[1].r[0], Addr(sym::SegmentMusic) + 2 * 24);
  EXPECT_EQ(CallsOf(sym::RestartSegment).size(), 1u);
}

TEST_F(StageTransitionTest, TheLastStageWithinTheLoopLimitRestartsTheGameAtStageZero) {
  Block()->segment_pair[0] = 1;  // the loop counter: 2 is still below the limit 3
  Begin(4, kFinalStage);
  const std::vector<uint32_t> states = Run();
  // The fade to white and the decision come twice. The first decision leads into the loop states,
  // and the second, with the next stage now 0, goes on as an ordinary change.
  EXPECT_EQ(states, (std::vector<uint32_t>{kTransitionStart, kTransitionFadeOut, kTransitionResult, kTransitionTally,
                                           kTransitionFadeToWhite, kTransitionDecide, kTransitionLoopFadeIn,
                                           kTransitionLoopFadeOut, kTransitionFadeToWhite, kTransitionDecide,
                                           kTransitionNextStage, kTransitionEnd}));
  EXPECT_EQ(Work()->next_stage.get(), 0);
  EXPECT_EQ(Block()->stage_segment.get(), 0);
  EXPECT_EQ(Block()->segment_pair[1].get(), 2u);

  // Stage 0's three tables replace the phase load's, with the stage change's
  // callback.
  EXPECT_EQ(TablesLoaded(), (std::vector<uint32_t>{29, 7, 18, 12}));
  const gp<PhaseLoadBlock> load = PhaseLoad(Guest());
  // The phase's own load of table 29 took the first serial, 0x51, so the three loads after it get
  // 0x52 to 0x54 and the fourth place stays 0.
  EXPECT_EQ(load->serials[0].get(), 0x52u);
  EXPECT_EQ(load->serials[1].get(), 0x53u);
  EXPECT_EQ(load->serials[2].get(), 0x54u);
  EXPECT_EQ(load->serials[3].get(), 0u);
  EXPECT_EQ(load->phase.get(), 0u);
  EXPECT_EQ(load->loading.get(), 1u);
  EXPECT_EQ(load->waiting.get(), 1u);
  EXPECT_EQ(load->routine.get(), Addr(sym::ClearTransitionWait));
  EXPECT_EQ(load->argument.get(), Addr(sym::StageTransitionWork));

  // The next stage is stage 0: its music, its begin.
  const auto sounds = CallsOf(sym::RequestHostSound);
  EXPECT_EQ(sounds.back().r[0], Addr(sym::SegmentMusic));
  EXPECT_EQ(CallsOf(sym::RestartSegment).size(), 1u);
  EXPECT_EQ(Block()->respawn_hold.get(), 0u);
}

TEST_F(StageTransitionTest, TheLastStageAtTheLoopLimitEndsTheGameAtFullWhite) {
  // One more loop makes 3, which is no longer below the limit of 3, so the decision takes the road
  // to the game end.
  Block()->segment_pair[0] = 2;
  Begin(4, kFinalStage);
  const std::vector<uint32_t> states = Run();
  EXPECT_EQ(states, (std::vector<uint32_t>{kTransitionStart, kTransitionFadeOut, kTransitionResult, kTransitionTally,
                                           kTransitionFadeToWhite, kTransitionDecide, kTransitionGameEnd,
                                           kTransitionEnd}));
  EXPECT_EQ(Fade()->level.get(), 255);
  EXPECT_EQ(Block()->respawn_hold.get(), 1u);  // the game is completed
  EXPECT_EQ(Block().quit_word().get(), 1u);
  for (const StageLayer& layer : Guest().Data<StageControlBlock>(sym::SegmentState)->layers) {
    EXPECT_EQ(layer.end_flag.get(), 1u);
  }
  EXPECT_EQ(CallsOf(sym::StopLayer0Motion).size(), 1u);
  const auto visits = CallsOf(sym::RunCallbackSlotB);
  // The first two visits belong to the set-up, so the third is the game end's own.
  ASSERT_EQ(visits.size(), 3u);
  EXPECT_EQ(visits[2].r[1], Addr(sym::RetirePlayer));
  EXPECT_TRUE(CallsOf(sym::RestartSegment).empty());
  EXPECT_TRUE(CallsOf(sym::SaveFlowSnapshot).empty());
}

TEST_F(StageTransitionTest, TheGameEndInAnotherPlayModeRetiresNoPlayer) {
  Block()->segment_pair[0] = 2;
  Block().play_kind() = 1;
  Begin(4, kFinalStage);
  Run();
  // These two are the set-up's visits. With play kind 1 the game end adds none, though it still
  // raises the quit word.
  EXPECT_EQ(CallsOf(sym::RunCallbackSlotB).size(), 2u);
  EXPECT_EQ(Block().quit_word().get(), 1u);
}

TEST_F(StageTransitionTest, PlayModeTwoTakesEveryRealStageChangeThroughTheLoopCheck) {
  Block().play_kind() = 2;
  Begin(1, 2);
  const std::vector<uint32_t> states = Run(600);
  // Start, fade-out, result, tally, fade to white and decision come first, so the loop road shows
  // at index 6. The size is asserted because a shorter list would be read past its end.
  ASSERT_GE(states.size(), 7u);
  EXPECT_EQ(states[6], kTransitionLoopFadeIn);
}

TEST_F(StageTransitionTest, PlayModeTwoFastForwardsTheNextStageAsItsCountEnds) {
  Block().play_kind() = 2;
  Block().late_phases() = 1;
  // The amount to fast-forward is looked up in this table, so the 40 must come back as the second
  // argument of the recorded call.
  SetWord(sym::FastForwardStepTable, 40, 0);
  Begin(0, 0);
  Run();
  const auto steps = CallsOf(sym::FastForwardSegment);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].r[0], block_);
  EXPECT_EQ(steps[0].r[1], 40u);
}

TEST_F(StageTransitionTest, TheGameEndWordEndsTheStageChangeFromAnyState) {
  Begin(1, 2);
  // Ten frames bring the change into its fade-out, well short of the 43 that it takes.
  for (int f = 0; f < 10; ++f) Frame();
  Block().sound_hold() = 1;
  Frame();
  EXPECT_TRUE(Ended());
  EXPECT_EQ(Block()->flow_word_128.get(), 1u);
  EXPECT_EQ(Block()->body_leave_word.get(), 128u);
  EXPECT_EQ(Block().table_set_started().get(), 1u);
  EXPECT_EQ(CallsOf(sym::RestartSegment).size(), 1u);
  // The state still reads fade-out, so the change ended on the spot, without walking through the
  // remaining states, and yet did the closing work checked above.
  EXPECT_EQ(Work()->state.get(), kTransitionFadeOut);
}

// ---- The phase and the fade ------------------------------------------------------------

TEST_F(StageTransitionTest, ThePhaseWaitsWhileTheNextStagesTableKeepsItsSlot) {
  const gp<LoadRequest> slots = Guest().Data<LoadRequest>(sym::StageTableRunSlots);
  slots[5].in_use = 1;
  // 0x51 is the serial that the first load gets, so this slot counts as the next stage's table
  // still being held. The phase moves on once in_use drops to 0.
  slots[5].serial = 0x51;
  Begin(1, 2);
  for (int f = 0; f < 6; ++f) Frame();
  EXPECT_EQ(Work()->phase.get(), kPhaseWaitTable);
  EXPECT_GT(Work()->fade.get(), 0);  // the states run on meanwhile
  EXPECT_TRUE(CallsOf(sym::DispatchStagePhase).empty());
  slots[5].in_use = 0;
  Frame();
  EXPECT_EQ(Work()->phase.get(), kPhaseDone);
  EXPECT_EQ(CallsOf(sym::DispatchStagePhase).size(), 1u);
}

TEST_F(StageTransitionTest, AStageTableRefusedPassesThePhaseAtOnce) {
  // A serial of 0 stands for a refused load. There is then no slot to wait for, and the phase must
  // be done by the second frame.
  next_serial_ = 0;
  Begin(1, 2);
  Frame();
  Frame();
  EXPECT_EQ(Work()->table_serial.get(), 0u);
  EXPECT_EQ(Work()->phase.get(), kPhaseDone);
}

TEST_F(StageTransitionTest, TheStartRollsTheResultMotionForward) {
  Begin(1, 2);
  // The first frame runs the start alone and the fade takes its first step in the one after, so
  // these are the values the start itself leaves.
  Frame();
  const gp<StageTransitionWork> w = Work();
  EXPECT_EQ(w->motion_a[0].get(), 30);
  EXPECT_EQ(w->motion_a[1].get(), 64);
  EXPECT_EQ(w->motion_a[2].get(), 30);
  EXPECT_EQ(w->motion_a[3].get(), 128);
  EXPECT_EQ(w->motion_a_x.get(), 1346640u);
  EXPECT_EQ(w->motion_a_y.get(), 1346640u);
  EXPECT_EQ(w->motion_b[0].get(), 15);
  EXPECT_EQ(w->motion_b[2].get(), 15);
  EXPECT_EQ(w->motion_b_position.get(), 491520u);
  EXPECT_EQ(w->words_56[0].get(), 1u);
  EXPECT_EQ(w->words_56[2].get(), 0x400000u);
  EXPECT_EQ(w->word_52.get(), 128u);
  EXPECT_EQ(w->solid_alpha.get(), 255u);
  EXPECT_EQ(w->result_layer.get(), 220u);
}

TEST_F(StageTransitionTest, TheFadeRisesBySixToFullAndTheResultScreenFadesItBackByEight) {
  Begin(1, 2);
  std::vector<int32_t> levels;
  for (int f = 0; f < 48; ++f) {
    Frame();
    levels.push_back(Fade()->level.get());
  }
  // Index 0 is the start frame, so levels[n] is 6 * n while the fade rises: 42 steps give 252, and
  // the 43rd would give 258 and is held at 255. From there 8 come off each frame, which gives 247
  // and, after four steps, 255 - 32 = 223.
  EXPECT_EQ(levels[1], 6);
  EXPECT_EQ(levels[42], 252);
  EXPECT_EQ(levels[43], 255);  // full: the result screen shows
  EXPECT_EQ(levels[44], 247);
  EXPECT_EQ(levels[47], 223);
  EXPECT_FALSE(drawn_.empty());
}

TEST_F(StageTransitionTest, TheFrameThatReachesFullWhiteDrawsNothing) {
  Begin(1, 2);
  // A screen that draws when it is drawn.
  Call(sym::StartResultScreen, 2u, 1u);
  for (int f = 0; f < 3; ++f) Call(sym::StepResultScreen);
  Call(sym::DrawResultScreen, 220u);
  // Makes sure that the screen does draw at this point; otherwise the empty list at the end could
  // just mean a screen with nothing to show.
  ASSERT_FALSE(drawn_.empty());
  drawn_.clear();
  // The state is entered by hand one step before its end: 250 + 6 is 256, held at 255, so the next
  // frame is the one that reaches full white.
  Work()->state = kTransitionFadeToWhite;
  Work()->fade = 250;
  Work()->result_on = 1;
  Frame();
  EXPECT_EQ(Work()->state.get(), kTransitionDecide);
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(Fade()->level.get(), 255);
}

TEST_F(StageTransitionTest, TheDecisionWaitsForTheWaitWordThatThePhaseCallbackClears) {
  Begin(0, 0);
  Frame();
  // With the stage unchanged, one frame is enough to reach the decision, so the wait word is
  // raised right there. Two more frames must leave the state alone until the callback, given the
  // work area as its argument, clears the word.
  Work()->wait = 1;
  Frame();
  Frame();
  EXPECT_EQ(Work()->state.get(), kTransitionDecide);
  Call(sym::ClearTransitionWait, Addr(sym::StageTransitionWork));
  EXPECT_EQ(Work()->wait.get(), 0u);
  Frame();
  EXPECT_EQ(Work()->state.get(), kTransitionNextStage);
}

struct EndCase {
  std::string name;
  int32_t next;
  // The expected transition_countdown: 90 where the removal sets it, or the 7 written before the
  // call where it leaves it alone.
  uint32_t hold;
};

class EndStageTransitionTest : public StageTransitionTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndStageTransitionTest, TheRemovalHoldsTheNextStageSegmentUnlessTheGameHasEnded) {
  StatusBytes(Guest()).transition_countdown = 7;
  Work()->next_stage = GetParam().next;
  // The end routine is called directly, with next_stage put in the work area by hand, so no frames
  // have to be played to reach the removal.
  Call(sym::EndStageTransition, kId, Addr(sym::StageTransitionWork));
  EXPECT_EQ(StatusBytes(Guest()).transition_countdown.get(), GetParam().hold);
}

INSTANTIATE_TEST_SUITE_P(Removal, EndStageTransitionTest,
                         ::testing::Values(EndCase{"NextStage", 3, 90}, EndCase{"FirstStage", 0, 90},
                                           EndCase{"AfterTheLastStage", kFinalStage, 7}),
                         [](const auto& info) { return info.param.name; });

// ---- Per build -----------------------------------------------------------------------------

class StageTransitionBuildTest : public StageTransitionTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StageTransitionBuildTest() : StageTransitionTest(*GetParam()) {}
};

TEST_P(StageTransitionBuildTest, ARealStageChangeRaisesTheCountedEventWhereTheModuleDoes) {
  Begin(1, 3);
  // The signal comes from the set-up, so no frame is run. Builds marked kNoEvent raise nothing,
  // the others raise it once with argument 1, and a change from stage 1 to 3 raises no one-shot
  // event in either group.
  const auto signals = CallsOf(sym::SignalKeyedEvents);
  if (GetParam()->stage_change == StageChangeVersion::kNoEvent) {
    EXPECT_TRUE(signals.empty());
  } else {
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0].r[0], 1u);
  }
  EXPECT_TRUE(CallsOf(sym::SignalOneShotEvent).empty());
}

TEST_P(StageTransitionBuildTest, TheEndClearsWord144OnlyInTheFirstCharactersNormalModule) {
  // A non-zero start value tells a word that was cleared from one left alone: it must come back as
  // 0 in the kSecondStageChecks build and as 5 in the others.
  Block()->sounds_stopped_b = 5;
  Begin(0, 0);
  Run();
  const bool clears = GetParam()->stage_change == StageChangeVersion::kSecondStageChecks;
  EXPECT_EQ(Block()->sounds_stopped_b.get(), clears ? 0u : 5u);
}

INSTANTIATE_TEST_SUITE_P(Builds, StageTransitionBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

struct SecondStageCase {
  std::string name;
  int32_t current, next;
  // hold goes to the game block, gate to the one-shot enable word, count to its counter and
  // switch_word to event 35's key. The remaining fields are expectations: how often the two signal
  // routines are called, and the armed word afterwards.
  uint32_t hold, gate, count, switch_word;
  size_t counted, one_shot;
  uint32_t flag;
};

class SecondStageChecksTest : public StageTransitionTest, public ::testing::WithParamInterface<SecondStageCase> {
 protected:
  SecondStageChecksTest() : StageTransitionTest(kSelaNormalBuild) {}
};

TEST_P(SecondStageChecksTest, TheFirstCharactersNormalModuleChecksItsWordsBeforeStageTwo) {
  const SecondStageCase& row = GetParam();
  Block().second_stage_hold() = row.hold;
  // The one-shot events' words: enabled, their count, and event 35's key.
  SetWord(sym::OneShotEnabled, row.gate);
  SetWord(sym::OneShotCount, row.count);
  // An event has two words in this table, so event 35's key is word 70 and its armed word is 71.
  SetWord(sym::OneShotKeys, row.switch_word, 2 * 35);
  // The words have to be in place before this call, because the set-up itself makes the checks.
  Begin(row.current, row.next);
  EXPECT_EQ(CallsOf(sym::SignalKeyedEvents).size(), row.counted);
  const auto one_shot = CallsOf(sym::SignalOneShotEvent);
  ASSERT_EQ(one_shot.size(), row.one_shot);
  if (!one_shot.empty()) {
    EXPECT_EQ(one_shot[0].r[0], 35u);
  }
  EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 35 + 1), row.flag);  // event 35's armed word
}

// The count must reach 36: a row with 35 raises no one-shot event and one with 36 does. A key word
// of 1 swaps the signal for the armed word. The row from stage 2 to 2 still expects the counted
// event, while the one from 0 to 0 expects nothing.
INSTANTIATE_TEST_SUITE_P(
    Checks, SecondStageChecksTest,
    ::testing::Values(SecondStageCase{"OpenGatesRaiseEvent35", 1, 2, 0, 1, 36, 0, 1, 1, 0},
                      SecondStageCase{"TheSwitchSetsItsFlagInstead", 1, 2, 0, 1, 36, 1, 1, 0, 1},
                      SecondStageCase{"CountBelow36", 1, 2, 0, 1, 35, 0, 1, 0, 0},
                      SecondStageCase{"GateWordClear", 1, 2, 0, 0, 40, 0, 1, 0, 0},
                      SecondStageCase{"HeldByTheGameBlock", 1, 2, 1, 1, 40, 0, 1, 0, 0},
                      SecondStageCase{"AnotherStage", 2, 3, 0, 1, 40, 0, 1, 0, 0},
                      SecondStageCase{"SameStageStillCounted", 2, 2, 0, 1, 40, 0, 1, 0, 0},
                      SecondStageCase{"StageZeroNothing", 0, 0, 0, 1, 40, 0, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orvane::module::stage_change_test
