#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/player_choice_fixture.h"

namespace orvane::module {
namespace {

// A stage's lead-in on the module's own event list: the stage sequencer as
// the mode state machine starts it, a stand-in for the first sub-process
// that raises its finished word after a few frames, and the drum and player
// choice screens played on scripted pads. The stage table, phase and segment
// services and the drawing are doubles.
class StageLeadInTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  static constexpr uint32_t kSequencerPriority = 31;
  static constexpr uint32_t kFirstScreenFrames = 5;
  static constexpr uint32_t kSegment = 3;
  // Game block offsets of the base build; the words from +156 on move.
  static constexpr uint32_t kSegmentSelector = 92, kSoundHold = 316, kStartMode = 1864;
  // Pad buttons, and the screens' work fields the script watches.
  static constexpr uint32_t kDown = 0x02, kRight = 0x08, kConfirm = 0x10;
  static constexpr uint32_t kDrumFace = 36, kChoiceState = 0x004, kChoicePlayer = 0xA70;

  StageLeadInTest() : ModuleTest(*GetParam()) {
    game_ = Alloc(4096);
    pool_ = Alloc(52 * kEntries);
    const uint32_t display_list = Alloc(256);
    SetWord(sym::DisplayListStart, display_list);
    SetWord(sym::DisplayListWrite, display_list);
    Scheduler(Guest()).serial = 1;
    for (uint32_t a = 0; a < 512; ++a) {
      SetWord(sym::SineTable512, SyntheticSine(a), a);
    }
    const auto entry = [this](PPCContext& ctx, uint8_t*) {
      const uint32_t e = pool_ + 52 * (drawn_++ % kEntries);
      Poke<uint32_t>(e, 0x11000000);
      Poke<uint32_t>(e + 48, 0x808080);
      ctx.r3 = e;
    };
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, entry);
    RegisterRoutine(ThisImage(), sym::DrawSpriteByIdB, entry);
    // No end in this run finds its event still waiting to start.
    for (CodeSymbol symbol :
         {sym::RandomInt, sym::StartEffectRecord, sym::BuildSpriteCommandForId, sym::FindEventRequest}) {
      RegisterRoutine(ThisImage(), symbol, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    }
    RegisterRoutine(ThisImage(), sym::LoadStageTable, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 100 + ctx.r3; });
    RegisterRoutine(ThisImage(), sym::InitSelectionScreen, [this](PPCContext&, uint8_t*) {
      if (++first_screen_frames_ == kFirstScreenFrames) SetWord(sym::LeadInDoneFlags, 1, 1);
    });
    for (CodeSymbol symbol :
         {sym::EmitSpriteCommandSplit, sym::PushSoundCommand, sym::PushSoundCommandB, sym::QueueDeferredCall,
          sym::HostChannelDispatch, sym::DispatchStagePhase, sym::DispatchStagePhaseB, sym::ReleaseStageTableSet,
          sym::StartStageSegment, sym::ApplyRequestWord}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    // The event list's own routines, their calls recorded.
    UseModuleRoutine(sym::SetEventEntry);
    UseModuleRoutine(sym::EndFrameCallback);
  }

  uint32_t Late(uint32_t offset) { return game_ + offset - Build().late_words_shift; }
  uint32_t Block(uint32_t player) {
    return game_ + Build().player_block_a + player * (Build().player_block_b - Build().player_block_a);
  }

  // The pads: on the player choice (once its work area is in use), player 0
  // moves to entry 1 and confirms; before it, the drum is turned to face 1
  // and confirmed.
  void ScriptPads() {
    uint32_t held = 0, pressed = 0;
    const uint32_t choice = Addr(sym::ChoiceScreenWork);
    if (Peek<int32_t>(choice + kChoiceState) != 0) {
      const uint32_t p = choice + kChoicePlayer;
      const bool can_choose = Peek<int32_t>(p) >= 2 && Peek<int32_t>(p + 8) == 0 && Peek<int32_t>(p + 0x40) == 0;
      if (can_choose && Peek<int32_t>(p + 12) == 0) held = kDown;
      if (can_choose && Peek<int32_t>(p + 12) == 1) pressed = kConfirm;
    } else if (Peek<int32_t>(Addr(sym::DrumChoiceWork) + kDrumFace) == 0) {
      held = kRight;
    } else {
      pressed = kConfirm;
    }
    SetWord(sym::PadStates, held, 1);
    SetWord(sym::PadStates, pressed, 2);
  }

  // Runs the event list a frame at a time until the sequencer has ended its
  // own entry and that stop has been applied; the frames it took.
  int RunLeadIn(uint32_t key) {
    for (int frame = 1; frame <= 2000; ++frame) {
      ScriptPads();
      Call(sym::CallTableRoutines);
      if (!segment_started_ && !CallsOf(sym::StartStageSegment).empty()) segment_started_ = frame;
      if (!ended_ && EndedOwnEntry(key)) ended_ = frame;
      if (ended_ && FindEventNode(key) == 0) return frame;
    }
    return 0;
  }
  bool EndedOwnEntry(uint32_t key) {
    for (const auto& call : CallsOf(sym::EndFrameCallback)) {
      if (call.r[0] == key) return true;
    }
    return false;
  }
  uint32_t FindEventNode(uint32_t key) { return Call<uint32_t>(sym::FindEventNode, key); }

  static constexpr uint32_t kEntries = 4096;
  uint32_t game_ = 0, pool_ = 0, drawn_ = 0;
  uint32_t first_screen_frames_ = 0;
  int segment_started_ = 0, ended_ = 0;
};

TEST_P(StageLeadInTest, RunsItsScreensAndStartsTheStage) {
  const bool three_screens = GetParam()->stage_lead_in == StageLeadInVersion::kThreeScreens;
  Poke<uint32_t>(Late(kStartMode), 0);
  Poke<uint32_t>(Late(kSoundHold), 1);
  Poke<int32_t>(game_ + kSegmentSelector, kSegment);
  Poke<int32_t>(game_ + 72, 1);
  Poke<uint8_t>(Block(0), 1);
  for (uint32_t p = 0; p < 2; ++p) Poke<uint8_t>(Block(p) + 10, 7);

  const uint32_t key =
      Call<uint32_t>(sym::SetEventEntry, Addr(sym::StageSequencerInit), kSequencerPriority, game_);
  ASSERT_GT(RunLeadIn(key), 0);

  // The screens the sequencer started, in order, and their finished words.
  std::vector<uint32_t> started;
  for (const auto& call : CallsOf(sym::SetEventEntry)) started.push_back(static_cast<uint32_t>(call.r[0]));
  std::vector<uint32_t> screens = {Addr(sym::StageSequencerInit), Addr(sym::InitSelectionScreen),
                                   Addr(sym::DrumChoiceInit)};
  if (three_screens) screens.push_back(Addr(sym::ChoiceScreenInit));
  EXPECT_EQ(started, screens);
  for (uint32_t flag = 0; flag < 3; ++flag) EXPECT_EQ(WordAt(sym::LeadInDoneFlags, flag), 1u) << flag;

  // The drum's face 1 goes to player 0 and the other to player 1; with the
  // player choice the one player's pick, entry 1, goes to both blocks, and
  // without it the drum leaves its own picks.
  EXPECT_EQ(Peek<int32_t>(game_ + 72), 1);
  EXPECT_EQ(Peek<uint8_t>(Block(0) + 8), 1);
  EXPECT_EQ(Peek<uint8_t>(Block(1) + 8), 0);
  EXPECT_EQ(Peek<uint8_t>(Block(0) + 10), three_screens ? 1 : 0);
  EXPECT_EQ(Peek<uint8_t>(Block(1) + 10), three_screens ? 1 : 0);
  EXPECT_EQ(Peek<int32_t>(Addr(sym::ChoiceScreenWork) + kChoiceState), three_screens ? 7 : 0);

  // The stage starts once: the lead-in's phase ends, phase 0's three tables
  // are loaded, then the segment starts; the sequencer ends itself last.
  std::vector<uint32_t> order;
  const std::vector<uint32_t> watched = {Addr(sym::DispatchStagePhaseB), Addr(sym::LoadStageTable),
                                         Addr(sym::StartStageSegment)};
  for (uint32_t address : CalledAddresses()) {
    if (std::find(watched.begin(), watched.end(), address) != watched.end()) order.push_back(address);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{watched[1], watched[0], watched[1], watched[1], watched[1], watched[2]}));
  std::vector<uint32_t> tables;
  for (const auto& call : CallsOf(sym::LoadStageTable)) tables.push_back(static_cast<uint32_t>(call.r[0]));
  EXPECT_EQ(tables, (std::vector<uint32_t>{2, 7, 18, 12}));
  const auto segment = CallsOf(sym::StartStageSegment);
  ASSERT_EQ(segment.size(), 1u);
  EXPECT_EQ(segment[0].r[0], game_);
  EXPECT_EQ(segment[0].r[1], kSegment);
  // The drum choice ends itself at its end; with three screens the
  // sequencer ends it again once the player choice has finished, and the
  // player choice as its cover rises (with two, that key is 0); later it
  // ends itself, and its removal then ends the first screen (the drum's key
  // is cleared by then).
  std::vector<uint32_t> ends;
  for (const auto& call : CallsOf(sym::EndFrameCallback)) ends.push_back(static_cast<uint32_t>(call.r[0]));
  const uint32_t first = key + 1, drum = key + 2, choice = key + 3;
  EXPECT_EQ(ends, three_screens ? (std::vector<uint32_t>{drum, drum, choice, key, first, 0})
                                : (std::vector<uint32_t>{0, drum, key, first, 0}));
  EXPECT_GT(ended_, segment_started_);
  EXPECT_GT(segment_started_, 0);
  EXPECT_EQ(FindEventNode(key), 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, StageLeadInTest, ::testing::Values(&kSelaRuzareraBuild, &kSelaNormalBuild),
                         BuildName);

}  // namespace
}  // namespace orvane::module
