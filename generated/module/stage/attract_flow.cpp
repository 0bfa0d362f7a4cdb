// The attract flow: the module's top-level routine around play. From
// start-up it runs a first job, then the title job with the cycle of demo
// jobs, hands over to the game flow when a player presses start, comes back
// to the title through a full reset when the game flow ends, and leaves
// through the quit job when the main image holds its quit request. Around
// the mode switch it takes the requests the main image leaves in module
// words, runs the jobs, watches the phase load, draws the screen overlay and
// counts the frame.
//
// Sections: [resets] the stage teardown and the flow's resets; [block] the
// routines of the mode block; [quit] the quit hold; [cover] the screen cover
// and overlay; [requests] the main image's request words; [modes] the frame
// routine.

#include "generated/module/stage/attract_flow.h"

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/input/play_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/players/player_records.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/screens/tile_grid.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/ambrel_stage_setters.h"
#include "generated/module/stage/demo_input.h"
#include "generated/module/stage/game_flow.h"
#include "generated/module/stage/game_flow_block.h"
#include "generated/module/stage/launch_options.h"
#include "generated/module/stage/phase_loading.h"
#include "generated/module/stage/stage_loader.h"
#include "generated/module/stage/stage_segments.h"

namespace orvane::module {
namespace attract_flow {

// Every job the flow starts has this kind.
constexpr uint32_t kAttractJobKind = 29;
constexpr uint32_t kStartButton = 0x8000;
constexpr uint32_t kSeedClearButton = 0x0040;  // held on both pads at start-up
constexpr uint8_t kQuitRequestBit = 2;         // of the host state byte
constexpr uint32_t kQuitHoldFrames = 120;
constexpr uint32_t kDemoJobs = 3;              // words 1 to 3 of the demo-job table
constexpr uint32_t kDemoSegments = 3;
constexpr uint32_t kTearDownJobPasses = 10;
constexpr uint32_t kSeedOffset = 0x31037FFD;
constexpr uint32_t kRefreshTickCounter = 5;
constexpr int32_t kNoPhase = -1;
// The game block's first bytes, the span its snapshot keeps, cleared by
// the resets.
constexpr uint32_t kClearedGameBytes = GameBlock::kSnapshotBytes;

// The flow requests of the main image.
enum FlowRequestValue : uint32_t {
  kRestartPlay = 1,
  kBeginTransition = 2,
};

// The status bytes the main image reads: the attract mode and the demo
// counter.
void ShowStatus(GuestContext& c, uint32_t mode, uint32_t demo) {
  FlowStatusBlock& status = StatusBytes(c);
  status.pair[0] = static_cast<uint8_t>(mode);
  status.pair[1] = static_cast<uint8_t>(demo);
}

uint32_t StartAttractJob(GuestContext& c, uint32_t routine, uint32_t argument) {
  return c.Call<uint32_t>(sym::StartJob, routine, kAttractJobKind, argument);
}

bool IsAlive(GuestContext& c, uint32_t job) { return c.Call<uint32_t>(sym::IsJobAlive, job) != 0; }

// --- [resets] ---------------------------------------------------------------

void ClearPlayers(GuestContext& c) {
  c.Call(sym::memset, c.Address(sym::PlayerBlock), 0u, kClearedGameBytes);
  Word(c, sym::FlowResetWord) = 0;
  player_records::ClearPlayerRecords(c);
}

void TearDownStage(GuestContext& c) {
  ClearDemoInput(c);
  AbortLoadRequests(c);
  DispatchStagePhaseB(c);
  game_flow_block::KillFlowJobs(c);
  for (uint32_t pass = 0; pass < kTearDownJobPasses; ++pass) c.Call(sym::RunJobs);
  ClearPlayers(c);
  Word(c, sym::StageFrameCounter) = 0;
  Word(c, sym::ModulePauseWord) = 0;  // the freeze word
  Word(c, sym::NoFireTimer) = 0;      // the flow countdown
  Word(c, sym::DifficultyLevel) = 0;
}

void ResetAttractState(GuestContext& c) {
  c.Call(sym::ResetJobList);
  c.Data<ScreenFade>(sym::ScreenFadeWords)->level = 0;  // the overlay's opacity
  Word(c, sym::PageSkipFlag) = 0;                       // the start request
  Word(c, sym::QuickRestartRequest) = 0;
  Word(c, sym::LastPrefetchedPhase) = static_cast<uint32_t>(kNoPhase);
  ClearDemoInput(c);
  ClearPlayers(c);
  TearDownStage(c);
}

// The words of the sound ring: its reset clears the ten of them.
void ClearSoundRingWords(GuestContext& c) { c.Call(sym::ResetSoundRing); }

void InitAttractFlow(GuestContext& c) {
  c.Call(sym::memset, c.Address(sym::AttractMode), 0u, kAttractModeBytes);
  ResetAttractState(c);
  const uint32_t tick = c.Call<uint32_t>(sym::QueryTickCounter, kRefreshTickCounter);
  Word(c, sym::RandomSeed) = tick + kSeedOffset;
  const bool both_held =
      (Pad(c, 0).held.get() & kSeedClearButton) != 0 && (Pad(c, 1).held.get() & kSeedClearButton) != 0;
  Word(c, sym::SeedClearWord) = both_held ? 1 : 0;
  ClearSoundRingWords(c);
}

// --- [block] ----------------------------------------------------------------

void RequestTitleStart(GuestContext& c) {
  if (AttractHead(c)->mode.get() == kAttractFirstJob) Word(c, sym::PageSkipFlag) = 1;
}

void RequestQuickRestart(GuestContext& c) { Word(c, sym::QuickRestartRequest) = 1; }

void SetScreenOverlay(GuestContext& c, int32_t opacity, uint32_t colour, uint32_t layer) {
  const gp<ScreenFade> overlay = c.Data<ScreenFade>(sym::ScreenFadeWords);
  overlay->level = opacity;
  overlay->colour = colour;
  overlay->layer = layer;
}

void SetCycleWord(GuestContext& c, uint32_t value) { RankingSet(c) = value; }
uint32_t GetCycleWord(GuestContext& c) { return RankingSet(c); }
void SetLastCourseWord(GuestContext& c, uint32_t value) { RankingCategory(c, 0) = value; }
uint32_t GetLastCourseWord(GuestContext& c) { return RankingCategory(c, 0); }

// Course 2 plays the demo of course 1.
void SetLastCourse(GuestContext& c, uint32_t course) {
  RankingCategory(c, 0) = course;
  DemoVariant(c) = course == 2 ? 1 : course;
}

uint32_t GetDemoVariant(GuestContext& c) { return DemoVariant(c); }
void SetTitleFlag(GuestContext& c) { Word(c, sym::TitleFlag) = 1; }
void LoadTitleByte(GuestContext& c) { RankingThirdCategoryWord(c) = Launch(c).title_option; }

// --- [quit] -----------------------------------------------------------------

// The quit request counts only while it is held outside the first job;
// held for more than 120 frames, it starts the quit job.
// The quit job's routine is taken to be the start of the menu step driver:
// started as an event, it makes the first menu step current and turns its
// own event into the step driver, so the job lives while the debug menu runs
// and ends with the menu's last step, which is the end this mode waits for. Taken instead as a routine of its own that no description
// gives, the job would run steps of its own, unknown, before it ends.
void CheckQuitHold(GuestContext& c, gp<AttractModeHead> block) {
  const uint8_t host_state = *c.Data<uint8_t>(sym::HostStateByte);
  if (block->mode.get() == kAttractFirstJob || (host_state & kQuitRequestBit) == 0) {
    block->quit_hold = 0;
    return;
  }
  block->quit_hold = block->quit_hold.get() + 1;
  if (block->quit_hold.get() <= kQuitHoldFrames) return;

  c.Call(sym::SendChannelLoop);
  SetScreenOverlay(c, 255, 0, 0);
  Word(c, sym::QuitStartedWord) = 1;
  c.Call(sym::ResetJobList);
  block->attract_job = StartAttractJob(c, c.Address(sym::StartStepDriver), 0);
  block->mode = kAttractQuit;
  ShowStatus(c, kAttractQuit, 0);
}

// --- [cover] ----------------------------------------------------------------

void DrawScreenCover(GuestContext& c) {
  DrawTileGrid(c, 0, [](gp<SpriteCommand> tile) { tile->colour = 0; });
}

void DrawScreenOverlay(GuestContext& c) {
  const ScreenFade overlay = *c.Data<ScreenFade>(sym::ScreenFadeWords);
  if (overlay.level.get() == 0) return;
  const uint32_t opacity = static_cast<uint32_t>(overlay.level.get()) & 0xFF;
  const uint32_t pattern = kAdditivePatternB | opacity << kFadeShift;
  DrawTileGrid(c, overlay.layer, [&](gp<SpriteCommand> tile) {
    FlagSprite(c, tile, pattern, overlay.colour);
  });
}

// --- [requests] -------------------------------------------------------------

void TakeOptionRequests(GuestContext& c) {
  be<uint32_t>& options = Word(c, sym::OptionRequest);
  if (options.get() != 0) {
    options = 0;
    // The host's new options come in the play header; the launch options
    // are the record head's bytes.
    c.Call(sym::LoadRecordHeadFromParams);
  }
  be<uint32_t>& start_params = Word(c, sym::StartParamsRequest);
  if (start_params.get() != 0) {
    start_params = 0;
    c.Call(sym::StartStageParams);
  }
}

// --- [modes] ----------------------------------------------------------------

// Common to every way into play: the attract jobs end, the stage is torn
// down and the game flow starts with `player` as the main player.
void EnterPlay(GuestContext& c, gp<AttractModeHead> block, int32_t player) {
  c.Call(sym::CancelJob, block->attract_job.get());
  c.Call(sym::CancelJob, block->title_job.get());
  TearDownStage(c);
  c.Call(sym::ResetGameFlow, player);
}

void StartTitle(GuestContext& c, gp<AttractModeHead> block) {
  block->title_job = StartAttractJob(c, c.Address(sym::TitleJobRoutine), 0);
  ShowStatus(c, kAttractCycle, 0);
  block->mode = kAttractCycle;
}

void RunFirstJob(GuestContext& c, gp<AttractModeHead> block) {
  DrawScreenCover(c);
  if (IsAlive(c, block->attract_job)) {
    CheckQuitHold(c, block);
    return;
  }
  SetTitleFlag(c);
  LoadTitleByte(c);
  StartTitle(c, block);
}

void RunFullReset(GuestContext& c, gp<AttractModeHead> block) {
  game_flow_block::KillFlowJobs(c);
  c.Call(sym::RunJobs);
  AbortLoadRequests(c);
  ReleaseStageTables(c);
  ResetLoader(c);
  c.Call(sym::ResetJobList);
  ClearPlayers(c);
  TearDownStage(c);
  block->demo_counter = 0;
  SetTitleFlag(c);
  LoadTitleByte(c);
  Word(c, sym::PressHandler) = c.Address(sym::PressHookSound);

  be<uint32_t>& quick_restart = Word(c, sym::QuickRestartRequest);
  if (quick_restart.get() == 0) {
    StartTitle(c, block);
    return;
  }
  quick_restart = 0;
  TearDownStage(c);
  c.Call(sym::ResetGameFlow, 0);
  ShowStatus(c, kAttractPlay, 0);
  block->mode = kAttractPlay;
}

// The next demo job: after the third demo the cycle wraps to the first with
// the next segment and a fresh stage.
void StartNextDemo(GuestContext& c, gp<AttractModeHead> block) {
  if (block->demo_counter.get() == kDemoJobs) {
    block->demo_segment = (block->demo_segment.get() + 1) % kDemoSegments;
    TearDownStage(c);
    ClearSoundRingWords(c);
    c.Call(sym::HostChannelRequest64);
    RankingCategory(c, 0) = 0;  // the last course word
    DemoVariant(c) = 0;
    RankingSet(c) = 0;          // the cycle word
  }
  // A counter past the table starts over at its first demo.
  uint32_t n = block->demo_counter.get() + 1;
  if (n > kDemoJobs) n = 1;
  block->demo_counter = n;
  block->attract_job = StartAttractJob(c, Word(c, sym::DemoJobTable, n), block->demo_segment);
  ShowStatus(c, kAttractCycle, n);
}

void RunAttractCycle(GuestContext& c, gp<AttractModeHead> block, uint32_t pressed0, uint32_t pressed1) {
  if (!IsAlive(c, block->attract_job)) {
    StartNextDemo(c, block);
    return;
  }
  if (Launch(c).start_kind == kStartAtPlay) {
    // Only a press starts this play, and the pad that pressed it is the
    // main player's.
    const bool first = (pressed0 & kStartButton) != 0;
    if (first || (pressed1 & kStartButton) != 0) {
      c.Data<ScreenFade>(sym::ScreenFadeWords)->level = 0;
      EnterPlay(c, block, first ? 0 : 1);
      ShowStatus(c, kAttractPlay, 0);
      block->mode = kAttractPlay;
    }
  } else {
    be<uint32_t>& start_request = Word(c, sym::PageSkipFlag);
    if (((pressed0 | pressed1) & kStartButton) != 0 || start_request.get() != 0) {
      EnterPlay(c, block, 0);
      c.Call(sym::SendStartChannelTriple);
      start_request = 0;
      block->mode = kAttractPlay;
      ShowStatus(c, kAttractPlay, 0);
    }
  }
  CheckQuitHold(c, block);
}

void RunPlay(GuestContext& c, gp<AttractModeHead> block, uint32_t request) {
  if (request == kRestartPlay) {
    ClearRecordingWords(StatusBytes(c));
    Word(c, sym::QuickRestartRequest) = 1;
    game_flow_block::KillFlowJobs(c);
    c.Call(sym::RunJobs);
    ShowStatus(c, kAttractFullReset, 0);
    block->mode = kAttractFullReset;
    return;
  }
  // The transition begins only on the frame its request arrives.
  if (request == kBeginTransition) stage_segments::BeginSegmentTransition(c);
  if (c.Call<uint32_t>(sym::RunGameFlow) == 0) {
    block->mode = kAttractFullReset;
    ShowStatus(c, kAttractFullReset, 0);
  }
  CheckQuitHold(c, block);
}

void RunAttractFlow(GuestContext& c) {
  const int32_t prefetch = static_cast<int32_t>(Word(c, sym::PhasePrefetchRequest).get());
  Word(c, sym::PhasePrefetchRequest) = static_cast<uint32_t>(kNoPhase);
  const uint32_t request = Word(c, sym::FlowRequest);
  Word(c, sym::FlowRequest) = 0;
  const uint32_t pressed0 = Pad(c, 0).pressed;
  const uint32_t pressed1 = Pad(c, 1).pressed;
  if (prefetch >= 0) PrefetchPhase(c, static_cast<uint32_t>(prefetch));
  TakeOptionRequests(c);

  const gp<AttractModeHead> block = AttractHead(c);
  switch (block->mode.get()) {
    case kAttractStartUp:
      DrawScreenCover(c);
      ResetAttractState(c);
      block->attract_job = StartAttractJob(c, c.Address(sym::InitPageSequence), 0);
      ShowStatus(c, kAttractFirstJob, 0);
      block->mode = kAttractFirstJob;
      break;
    case kAttractFirstJob:
      RunFirstJob(c, block);
      break;
    case kAttractFullReset:
      RunFullReset(c, block);
      break;
    case kAttractCycle:
      RunAttractCycle(c, block, pressed0, pressed1);
      break;
    case kAttractPlay:
      RunPlay(c, block, request);
      break;
    case kAttractQuit:
      DrawScreenCover(c);
      if (!IsAlive(c, block->attract_job)) block->mode = kAttractStartUp;
      break;
    default:  // idle, and modes the flow doesn't know
      break;
  }

  c.Call(sym::RunJobs);
  UpdatePhaseLoad(c);
  DrawScreenOverlay(c);
  be<uint32_t>& frames = Word(c, sym::StageFrameCounter);
  frames = frames.get() + 1;
}

XRT_GUEST_ROUTINE(sym::InitAttractFlow, InitAttractFlow);
XRT_GUEST_ROUTINE(sym::RunAttractFlow, RunAttractFlow);
XRT_GUEST_ROUTINE(sym::ResetAttractState, ResetAttractState);
XRT_GUEST_ROUTINE(sym::TearDownStage, TearDownStage);
XRT_GUEST_ROUTINE(sym::CheckQuitHold, CheckQuitHold);
XRT_GUEST_ROUTINE(sym::DrawScreenCover, DrawScreenCover);
XRT_GUEST_ROUTINE(sym::RequestTitleStart, RequestTitleStart);
XRT_GUEST_ROUTINE(sym::RequestQuickRestart, RequestQuickRestart);
XRT_GUEST_ROUTINE(sym::SetScreenOverlay, SetScreenOverlay);
XRT_GUEST_ROUTINE(sym::SetCycleWord, SetCycleWord);
XRT_GUEST_ROUTINE(sym::GetCycleWord, GetCycleWord);
XRT_GUEST_ROUTINE(sym::SetLastCourseWord, SetLastCourseWord);
XRT_GUEST_ROUTINE(sym::GetLastCourseWord, GetLastCourseWord);
// The third character's libraries run their own last course setter.
ORVANE_ROUTINE_VERSIONS(sym::SetLastCourse, &BuildDescriptor::player_counters, &SetLastCourse, &SetLastCourse,
                        &AmbrelSetModeCopies, &SetLastCourse);
XRT_GUEST_ROUTINE(sym::GetDemoVariant, GetDemoVariant);
XRT_GUEST_ROUTINE(sym::SetTitleFlag, SetTitleFlag);
XRT_GUEST_ROUTINE(sym::LoadTitleByte, LoadTitleByte);

}  // namespace attract_flow
}  // namespace orvane::module
