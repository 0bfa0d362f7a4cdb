/*
 * Drives one frame at a time of the module loader's control update and checks which loader slots
 * it calls and which words it leaves behind. A test pokes the loader's words, the module's status
 * bytes and the pad words, then runs the update through the fixture's step, which hands back the
 * called slots in order. The loader and status memory last for the whole test, so previous-phase
 * and latch words carry from one frame to the next, and several tests depend on that. Controller 2
 * is the main controller throughout.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/tests/play_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Held as int so that they compare directly with the slot numbers in the vector<int> that Step
// returns.
constexpr int kSetPause = int(kLoaderSlotSetPause);
constexpr int kEndPlay = int(kLoaderSlotEndPlay);
constexpr int kPhaseThree = int(kLoaderSlotPhaseThree);
constexpr int kPoll = int(kLoaderSlotPollRestart);
constexpr int kStepValue = int(kLoaderSlotSendCommand11);
constexpr int kPress = int(kLoaderSlotPressForPlayer);

class LoaderControlsTest : public PlayTest {
 protected:
  LoaderControlsTest() {
    loader_ = ProbeLoader();
    Set(offsetof(ModuleLoaderWords, status_address), status_);
    // The first entry belongs to player slot 0. This is why Press(2, ...) and event mask 0x4,
    // which is 1 << 2, stand for the main controller in the tests.
    Set(offsetof(ModuleLoaderWords, player_controllers), 2u);
  }
  // The field is a byte offset and the write is a whole 32-bit word, so the second entry of a word
  // array is reached by adding 4.
  void Set(size_t field, uint32_t value) { Poke<uint32_t>(loader_ + uint32_t(field), value); }
  uint32_t Get(size_t field) { return Peek<uint32_t>(loader_ + uint32_t(field)); }
  // Only bytes 0, 4 and 6 are written. Byte 1, the busy byte of the result phase, keeps its value
  // and has to be poked separately.
  void Status(uint8_t overlay, uint8_t phase, uint8_t sub_phase) {
    Poke<uint8_t>(status_, overlay);
    Poke<uint8_t>(status_ + 4, phase);
    Poke<uint8_t>(status_ + 6, sub_phase);
  }
  // Replaces the pad's whole pressed word instead of adding bits to it, so a press of 0 releases
  // everything. kAllPads is used as an index here too.
  void Press(uint32_t controller, uint32_t bits) {
    Poke<uint32_t>(pads_ + offsetof(InputMapping, pads) + controller * sizeof(PadEntry) +
                       offsetof(PadEntry, pressed),
                   bits);
  }
  // Bit n of the mask is controller n: 0x2 is controller 1, 0x4 is controller 2 and 0xF covers
  // controllers 0 to 3.
  void Events(uint32_t flag, uint32_t mask) {
    Poke<uint32_t>(pads_ + offsetof(InputMapping, event_flag), flag);
    Poke<uint32_t>(pads_ + offsetof(InputMapping, event_mask), mask);
  }
  // Runs a single frame. Earlier calls are cleared first, so slots and arguments read afterwards
  // belong to this frame alone.
  std::vector<int> Step() {
    ClearCalls();
    Call(sym::ModuleLoader_UpdateControls, loader_);
    std::vector<int> slots = Slots(loader_);
    // The restart poll is asked every frame.
    EXPECT_EQ(std::count(slots.begin(), slots.end(), kPoll), 1);
    // The poll is checked above and then dropped, so tests list just the slots that depend on
    // their setup. The rest keep their call order.
    slots.erase(std::remove(slots.begin(), slots.end(), kPoll), slots.end());
    return slots;
  }

  uint32_t loader_ = 0;
};

// Events, buttons and panel are all primed, so a step that ran without status bytes would show up
// as an extra slot or a cleared word.
TEST_F(LoaderControlsTest, BeforeTheModuleNamesItsStatusBytesOnlyTheOtherStepsRun) {
  Set(offsetof(ModuleLoaderWords, status_address), 0);
  Set(offsetof(ModuleLoaderWords, mode), 4);
  Set(offsetof(ModuleLoaderWords, panel), 0x4242);
  panel_changed_ = 1;
  // A stale value, so that the zero expected below proves the word was written and not merely left
  // alone.
  Poke<uint32_t>(game_state_ + offsetof(ScreenSettings, module_status), 0x1234);
  Events(1, 0xF);
  // 0x9 joins the two buttons used elsewhere: 0x1 for the entry phases and 0x8 for the result
  // phase.
  Press(2, 0x9);
  EXPECT_THAT(Step(), ElementsAre(kStepValue)) << "the panel takes input, nothing reads status bytes";
  EXPECT_EQ(Peek<uint32_t>(game_state_ + offsetof(ScreenSettings, module_status)), 0u);
  EXPECT_EQ(Peek<uint32_t>(pads_ + offsetof(InputMapping, event_flag)), 1u) << "the events stay pending";
  EXPECT_EQ(Get(offsetof(ModuleLoaderWords, request)), 0u);
}

// The call depends on the phase kept from the frame before. With phases 3, 3, 1, 3 it comes in
// frame 0 and again in frame 3, since frame 1 already finds a previous phase of 3.
TEST_F(LoaderControlsTest, TheStatusAddressIsPublishedAndPhaseThreeIsNoticedOnEntry) {
  const uint8_t phases[] = {3, 3, 1, 3};
  const size_t calls[] = {1, 0, 0, 1};
  for (size_t frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    // The frame number doubles as the sub-phase, so previous_sub_phase must take a new value in
    // every frame and a stale one is noticed.
    Status(0, phases[frame], uint8_t(frame));
    const std::vector<int> slots = Step();
    EXPECT_EQ(size_t(std::count(slots.begin(), slots.end(), kPhaseThree)), calls[frame]);
    EXPECT_EQ(Get(offsetof(ModuleLoaderWords, previous_phase)), phases[frame]);
    EXPECT_EQ(Get(offsetof(ModuleLoaderWords, previous_sub_phase)), frame);
    EXPECT_EQ(Peek<uint32_t>(game_state_ + offsetof(ScreenSettings, module_status)), status_);
  }
}

// The poll answers 1 for three frames running. Mode 1 acts in frame 0 only, because the latch is 1
// afterwards; mode 4 acts in all three.
TEST_F(LoaderControlsTest, ARestartActsOnItsRisingEdgeAndEveryFrameInModeFour) {
  for (uint32_t mode : {1u, 4u}) {
    SCOPED_TRACE(mode);
    Set(offsetof(ModuleLoaderWords, mode), mode);
    // The pass for mode 1 leaves the latch at 1, so it goes back to 0 to give both modes the same
    // start.
    Set(offsetof(ModuleLoaderWords, poll_latch), 0);
    Status(0, 0, 0);
    poll_answer_ = 1;
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE(frame);
      // Refilled in every frame. Otherwise the second and third frames of mode 4 would find the
      // words already reset and pass without a reset taking place.
      Set(offsetof(ModuleLoaderWords, current_player), 1);
      Set(offsetof(ModuleLoaderWords, player_controllers) + 4, 3);
      Set(offsetof(ModuleLoaderWords, joined_players), 3);
      const bool acts = frame == 0 || mode == 4;
      const std::vector<int> expected = acts ? std::vector<int>{kEndPlay, kPhaseThree} : std::vector<int>{};
      EXPECT_EQ(Step(), expected);
      if (acts) {
        EXPECT_THAT(SlotArguments(loader_, kEndPlay)[0], ElementsAre(1u, mode, testing::_));
        EXPECT_EQ(Get(offsetof(ModuleLoaderWords, current_player)), 0u);
        EXPECT_EQ(Get(offsetof(ModuleLoaderWords, player_controllers)), 2u) << "the active controller";
        EXPECT_EQ(Get(offsetof(ModuleLoaderWords, player_controllers) + 4), uint32_t(kNoController));
        EXPECT_EQ(Get(offsetof(ModuleLoaderWords, joined_players)), 0u);
      }
      // The latch follows the poll's answer in quiet frames as well as in acting ones.
      EXPECT_EQ(Get(offsetof(ModuleLoaderWords, poll_latch)), 1u);
    }
    poll_answer_ = 0;
  }
}

// Taking the events means zeroing both flag and mask, and it happens even when no pause follows. A
// pending request or a shown overlay leaves both words as they were.
TEST_F(LoaderControlsTest, ControllerEventsPauseForTheMainControllerAndAreTaken) {
  struct Case {
    const char* name;
    uint32_t request;
    uint8_t overlay;
    uint32_t flag, mask;
    bool pause;
    bool taken;
  };
  const Case cases[] = {
      {"the main controller's event", 0, 0, 1, 0x4, true, true},
      {"another controller's", 0, 0, 1, 0x2, false, true},
      {"no event flag", 0, 0, 0, 0x4, false, true},
      {"a request is pending", 1, 0, 1, 0x4, false, false},
      {"the module shows its overlay", 0, 1, 1, 0x4, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Set(offsetof(ModuleLoaderWords, request), test.request);
    Status(test.overlay, 0, 0);
    // The overlay's own byte is made equal to the module's flag, so the frame has no overlay
    // change to make.
    Poke<uint8_t>(overlay_ + offsetof(StageOverlay, shown), test.overlay);
    Events(test.flag, test.mask);
    EXPECT_EQ(Step(), test.pause ? std::vector<int>{kSetPause} : std::vector<int>{});
    if (test.pause) {
      // The last argument is the event mask itself, 0x4 here; a pause from a button passes 0 in
      // that place.
      EXPECT_THAT(SlotArguments(loader_, kSetPause)[0], ElementsAre(1u, 0u, test.mask));
    }
    EXPECT_EQ(Peek<uint32_t>(pads_ + offsetof(InputMapping, event_flag)), test.taken ? 0u : test.flag);
    EXPECT_EQ(Peek<uint32_t>(pads_ + offsetof(InputMapping, event_mask)), test.taken ? 0u : test.mask);
  }
}

// The four pairs cover both bytes at 0 and 1. The setter is called just for 1 over 0 and 0 over 1,
// and the overlay ends equal to the flag in each case.
TEST_F(LoaderControlsTest, TheOverlayFollowsTheModulesFlag) {
  struct Case {
    uint8_t flag, shown;
    bool asked;
  };
  for (const Case& test : {Case{1, 0, true}, Case{0, 1, true}, Case{1, 1, false}, Case{0, 0, false}}) {
    SCOPED_TRACE(std::to_string(test.flag) + " over " + std::to_string(test.shown));
    Status(test.flag, 0, 0);
    Poke<uint8_t>(overlay_ + offsetof(StageOverlay, shown), test.shown);
    Step();
    EXPECT_EQ(CallCount(sym::StageOverlay_SetShown), test.asked ? 1u : 0u);
    EXPECT_EQ(Peek<uint8_t>(overlay_ + offsetof(StageOverlay, shown)), test.flag);
  }
}

// Every case has phase 5 and the same press of 0x8 by controller 2, so mode, sub-phase, joined bit
// and busy byte alone decide the outcome. Bit 0 of joined is player slot 0.
TEST_F(LoaderControlsTest, TheResultPhaseTurnsButtonsIntoPausesAndPresses) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint8_t sub_phase;
    uint32_t joined;
    uint8_t busy;
    std::vector<int> slots;
    // May be shorter than the recorded list: {0, 8} leaves the last argument of a press unchecked,
    // while {1, 0, 0} covers a whole pause.
    std::vector<uint32_t> first_arguments;  // of the first call
  };
  const Case cases[] = {
      {"mode 4: the active controller pauses", 4, 1, 0, 0, {kSetPause}, {1, 0, 0}},
      {"a joined slot pauses", 1, 1, 1, 0, {kSetPause}, {1, 0, 0}},
      {"a busy slot does not", 1, 1, 1, 1, {}, {}},
      {"a slot that has not joined does not", 1, 1, 0, 0, {}, {}},
      {"sub-phase 7: no pause, the joined slot presses", 1, 7, 1, 0, {kPress}, {0, 8}},
      {"sub-phase 3: the main slot joins", 1, 3, 0, 0, {kPress}, {0, 8}},
      {"sub-phase 5: nothing", 1, 5, 0, 0, {}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Set(offsetof(ModuleLoaderWords, mode), test.mode);
    Set(offsetof(ModuleLoaderWords, joined_players), test.joined);
    Status(0, 5, test.sub_phase);
    // Written in every case, because the 1 from the busy case would otherwise carry over into the
    // next one.
    Poke<uint8_t>(status_ + 1, test.busy);
    Press(2, 0x8);
    const std::vector<int> slots = Step();
    EXPECT_EQ(slots, test.slots);
    // An empty result has no first slot to look up, so the arguments are compared only after a
    // call.
    if (!slots.empty()) {
      const std::vector<uint32_t> got = SlotArguments(loader_, slots[0])[0];
      EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.begin() + test.first_arguments.size()), test.first_arguments);
    }
  }
}

TEST_F(LoaderControlsTest, ASecondControllerJoinsUnlessItIsTheMainOne) {
  Status(0, 5, 3);
  // Slot 0 has already joined, so sub-phase 3 looks for a second player. With 0 here the main slot
  // would join, as in the test above.
  Set(offsetof(ModuleLoaderWords, joined_players), 1);
  Press(kAllPads, 0x8);
  pad_found_ = 3;
  EXPECT_THAT(Step(), ElementsAre(kPress));
  EXPECT_THAT(SlotArguments(loader_, kPress)[0], ElementsAre(1u, 8u, testing::_));
  // Pad 2 already belongs to slot 0, so it cannot join again as player 1, and the remembered pad
  // goes back to -1.
  pad_found_ = 2;
  EXPECT_THAT(Step(), IsEmpty());
  EXPECT_EQ(Peek<int32_t>(pads_ + offsetof(InputMapping, pressing_pad)), -1);
}

// A hub without its pad part: no controller presses, pauses or joins, no
// removal is reported, and a restart leaves the main slot without a
// controller.
TEST_F(LoaderControlsTest, WithoutAPadPartNoControllerActs) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint8_t phase, sub_phase;
    uint32_t joined;
    uint32_t controller, bits;
  };
  const Case cases[] = {
      {"mode 4: the active controller's pause", 4, 5, 1, 0, 2, 0x8},
      {"a joined slot's pause", 1, 5, 1, 1, 2, 0x8},
      {"sub-phase 3: the second controller's join", 1, 5, 3, 1, kAllPads, 0x8},
      {"the entry phase's press", 1, 1, 0, 0, 2, 0x1},
      {"the main controller's removal", 1, 0, 0, 0, 2, 0},
  };
  Events(1, 0x4);
  pad_found_ = 3;
  // Events and a found pad are set up beforehand, and pads_ is still written and read afterwards,
  // so the input is there but must have no effect.
  DropInputMapping();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Set(offsetof(ModuleLoaderWords, mode), test.mode);
    Set(offsetof(ModuleLoaderWords, joined_players), test.joined);
    // Equal to the current phase, so no case counts as entering a phase.
    Set(offsetof(ModuleLoaderWords, previous_phase), test.phase);
    Status(0, test.phase, test.sub_phase);
    Press(test.controller, test.bits);
    EXPECT_THAT(Step(), IsEmpty());
    EXPECT_EQ(CallCount(sym::FindPadPressing), 0u);
    Press(test.controller, 0);
  }
  EXPECT_EQ(Peek<uint32_t>(pads_ + offsetof(InputMapping, event_flag)), 1u) << "no events are taken";

  Set(offsetof(ModuleLoaderWords, mode), 1);
  Status(0, 0, 0);
  poll_answer_ = 1;
  EXPECT_THAT(Step(), ElementsAre(kEndPlay, kPhaseThree));
  // With a pad part the same restart puts the active controller, 2, in this entry.
  EXPECT_EQ(Peek<int32_t>(loader_ + offsetof(ModuleLoaderWords, player_controllers)), -1);
}

TEST_F(LoaderControlsTest, TheMainControllerPressesInTheEntryPhases) {
  for (uint8_t phase : {uint8_t{1}, uint8_t{3}}) {
    SCOPED_TRACE(int(phase));
    Status(0, phase, 0);
    // Without this, phase 3 would count as newly entered and its own slot call would join the
    // press in the list.
    Set(offsetof(ModuleLoaderWords, previous_phase), phase);
    Press(2, 0x1);
    EXPECT_THAT(Step(), ElementsAre(kPress));
    Press(2, 0x4);
    EXPECT_THAT(Step(), IsEmpty());
  }
}

// All four conditions must hold: mode 4, no request, a panel and a change. The 0x100 case is not
// sent because only the low byte of the answer counts, and that byte is 0.
TEST_F(LoaderControlsTest, ThePanelStepsTheValueInModeFour) {
  struct Case {
    uint32_t mode, request, panel, changed;
    bool sent;
  };
  for (const Case& test : {Case{4, 0, 0x4242, 1, true}, Case{4, 0, 0x4242, 0x100, false}, Case{4, 0, 0, 1, false},
                           Case{4, 1, 0x4242, 1, false}, Case{3, 0, 0x4242, 1, false}}) {
    SCOPED_TRACE(std::to_string(test.mode) + "/" + std::to_string(test.request) + "/" + std::to_string(test.panel));
    Set(offsetof(ModuleLoaderWords, mode), test.mode);
    Set(offsetof(ModuleLoaderWords, request), test.request);
    Set(offsetof(ModuleLoaderWords, panel), test.panel);
    Set(offsetof(ModuleLoaderWords, step_value), 6);
    Status(0, 0, 0);
    panel_changed_ = test.changed;
    const std::vector<int> slots = Step();
    EXPECT_EQ(slots, test.sent ? std::vector<int>{kStepValue} : std::vector<int>{});
    if (test.sent) {
      // The stored value is passed on as it stands.
      EXPECT_EQ(SlotArguments(loader_, kStepValue)[0][0], 6u);
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
