/*
 * Tests the module loader from its creation by a stage to its destruction, with a fake module
 * behind it. The module notes each command in log_ as its number, with a value in brackets where
 * one is passed, and copies argument blocks to argument_words_. A test therefore sets
 * image_present_ and entry_present_ before it builds a loader, and clears the log after that if it
 * wants the commands of one call alone. Loader state is read and written straight in guest memory
 * through field offsets, which lets a test start from states that would otherwise take many calls
 * to reach.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/play/module_stage.h"
#include "generated/default/tests/play_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Byte offset of the two controller words, one for each player slot; -1 in a slot means no
// controller.
constexpr uint32_t kWords = offsetof(ModuleLoaderWords, player_controllers);

class ModuleLoaderTest : public PlayTest {
 protected:
  template <typename T>
  T Field(uint32_t loader, size_t offset) {
    return Peek<T>(loader + uint32_t(offset));
  }
  template <typename T>
  void SetField(uint32_t loader, size_t offset, T value) {
    Poke<T>(loader + uint32_t(offset), value);
  }
  int32_t Controller(uint32_t loader, uint32_t slot) { return Peek<int32_t>(loader + kWords + 4 * slot); }
  void SetControllers(uint32_t loader, int32_t first, int32_t second) {
    Poke<int32_t>(loader + kWords, first);
    Poke<int32_t>(loader + kWords + 4, second);
  }
  std::string Text(uint32_t address) { return reinterpret_cast<const char*>(base() + address); }
};

// Offsets come from the struct's layout, so the tests follow when a field moves. Sizes are not
// checked: the type given to Field or SetField has to match the field.
#define LOADER_FIELD(name) offsetof(ModuleLoaderWords, name)

TEST_F(ModuleLoaderTest, EachIndexBuildsItsClassPathTextAndPlayObjects) {
  struct Row {
    int32_t index;
    int cls;
    const char* module_text;
    bool paired;  // sets the user context's byte while it lives
    uint32_t quad_flag;
    uint32_t presence;
    uint32_t saved_word;  // 0 past the save data's eight words
  };
  // Indexes 8 and -1 fall back to class 6, as index 0 does, but with quad flag 0 and no saved
  // word. Indexes 0 to 7 find their own saved word, 0x100 plus the index.
  const Row rows[] = {
      {0, 6, "mt", false, 1, 1, 0x100}, {1, 5, "mt", false, 0, 1, 0x101}, {2, 4, "mt", false, 0, 2, 0x102},
      {3, 1, "mt", false, 0, 3, 0x103}, {4, 3, "pm", true, 1, 4, 0x104},  {5, 2, "pm", true, 0, 4, 0x105},
      {6, 8, "mt", false, 1, 5, 0x106}, {7, 7, "mt", false, 0, 5, 0x107}, {8, 6, "mt", false, 0, 1, 0},
      {-1, 6, "mt", false, 0, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("index " + std::to_string(row.index));
    log_.clear();
    // Neither 0 nor 1, so an index that is not paired can be seen to leave the byte alone, both
    // while the loader lives and after it.
    const uint8_t before = 0x77;
    Poke<uint8_t>(hub_ + 124, before);
    const uint32_t stage = HeapAlloc(kModuleStageSize);
    Call(sym::ModuleStage_ModuleStage, stage, row.index);
    Call(sym::CreateModuleLoader, stage);

    const uint32_t loader = Peek<uint32_t>(stage + offsetof(ModuleStage, loader));
    ASSERT_NE(loader, 0u);
    EXPECT_EQ(Peek<uint32_t>(loader), ClassTable(row.cls));
    EXPECT_EQ(paths_.back(), ExpectedPath(row.cls));
    EXPECT_EQ(Text(Field<uint32_t>(loader, LOADER_FIELD(module_text))), row.module_text);
    EXPECT_EQ(Peek<uint8_t>(hub_ + 124), row.paired ? 1 : before);
    EXPECT_EQ(quad_flags_.back(), row.quad_flag);
    EXPECT_EQ(presence_.back(), row.presence);
    EXPECT_EQ(Field<int32_t>(loader, LOADER_FIELD(module_index)), row.index);
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(saved_word)), row.saved_word);
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(module_handle)), kModuleImageHandle);
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(module_entry)), entry_);

    // The loader goes with its stage. A paired index clears the byte to 0 and does not bring back
    // the earlier value.
    Delete(stage);
    EXPECT_EQ(Peek<uint8_t>(hub_ + 124), row.paired ? 0 : before);
    EXPECT_EQ(presence_.back(), 0u);
    // The log was cleared before the stage was built, so this covers its whole life. Command 3 has
    // to reach the module before its image is unloaded.
    EXPECT_THAT(log_, ElementsAre("quad", "3", "unload"));
  }
}

TEST_F(ModuleLoaderTest, AFreshLoaderWaitsToStartWithTheDefaults) {
  const uint32_t loader = NewLoader(3);
  // 4 is the neutral step, the one that is sent as 1.
  EXPECT_EQ(Field<int32_t>(loader, LOADER_FIELD(step_value)), 4);
  EXPECT_EQ(Controller(loader, 0), 2) << "the active controller";
  EXPECT_EQ(Controller(loader, 1), -1);
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(joined_players)), 0u);
  EXPECT_EQ(Field<int32_t>(loader, LOADER_FIELD(request)), 0);
  EXPECT_EQ(Field<float>(loader, LOADER_FIELD(float_pair)), 1.5f);
  EXPECT_EQ(Field<float>(loader, LOADER_FIELD(float_pair) + 4), -2.25f);
  // Construction calls nothing in the module yet; the first state routine is the one that will
  // start it.
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(state_routine)), Addr(sym::ModuleLoader_CallStart));
  // The status address stays 0 until the module has named its status bytes, so code that reads
  // them has to check for 0 first.
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(status_address)), 0u);
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(panel)), 0u);
  EXPECT_EQ(Peek<uint8_t>(loader + offsetof(TaskGroup, sequence) + 13), 1);
  EXPECT_EQ(Peek<uint8_t>(loader + offsetof(TaskGroup, parallel) + 13), 1);
}

TEST_F(ModuleLoaderTest, AMissingImageOrEntryLeavesALoaderThatNeverCallsAModule) {
  struct Case {
    const char* name;
    bool image;
    bool entry;
    uint32_t handle;
    std::vector<std::string> destruction;
  };
  // Without an image there is no handle and nothing to unload. With an image but no entry the
  // handle is kept and must still be unloaded, though no closing command can be sent.
  const Case cases[] = {{"no image", false, true, 0, {}},
                        {"no entry", true, false, kModuleImageHandle, {"unload"}}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    image_present_ = test.image;
    entry_present_ = test.entry;
    log_.clear();
    const uint32_t loader = NewLoader(5);
    EXPECT_EQ(paths_.back(), ExpectedPath(2));
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(module_handle)), test.handle);
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(module_entry)), 0u);
    Delete(loader);
    EXPECT_EQ(log_, test.destruction);
  }
}

TEST_F(ModuleLoaderTest, SendersHandTheModuleTheirCommandsAndWords) {
  struct Case {
    const char* name;
    std::function<uint32_t(uint32_t loader)> send;  // the result, where the sender has one
    std::string command;
    uint32_t result;
    std::vector<uint32_t> block;  // the argument block's first words, where there is one
  };
  const uint32_t header = Alloc(16);
  // Four distinct words, so a block that is shifted or cut short shows up in the comparison.
  for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(header + 4 * i, 0x1100 + i);
  // The module's answer to a command that returns one; command 19 must hand it back unchanged.
  select_answer_ = 7;
  // Values in the log are decimal, so 0x42 appears as 66. Command 15 takes five words: the first
  // four are the start block and the fifth is -1 for the save data's own block, or the caller's
  // value for a given one. Command 20 gets the address of the index's entry, 16 + 720 x 3 = 2176
  // bytes into the save block, and the saved word.
  const Case cases[] = {
      {"12", [&](uint32_t l) { Call(sym::ModuleLoader_SendCommand12, l); return 0u; }, "12", 0, {}},
      {"13", [&](uint32_t l) { Call(sym::ModuleLoader_SendCommand13, l); return 0u; }, "13", 0, {}},
      {"14", [&](uint32_t l) { Call(sym::ModuleLoader_SendCommand14, l); return 0u; }, "14", 0, {}},
      {"16", [&](uint32_t l) { Call(sym::ModuleLoader_SendCommand16, l, 0x42u); return 0u; }, "16(66)", 0, {}},
      {"17 answers the result word", [&](uint32_t l) { return Call<uint32_t>(sym::ModuleLoader_SendCommand17, l, 0x55u); },
       "17", 1, {0x55}},
      {"18 hands on the address", [&](uint32_t l) { Call(sym::ModuleLoader_SendCommand18, l, header); return 0u; },
       "18", 0, {0x1100, 0x1101}},
      {"19 answers the module's result", [&](uint32_t l) { return Call<uint32_t>(sym::ModuleLoader_SendCommand19, l, 3u); },
       "19(3)", 7, {}},
      {"15 with the save data's start block",
       [&](uint32_t l) { Call(sym::ModuleLoader_SendCommand15, l); return 0u; }, "15", 0,
       {0xB0B1B2B3, 0xB4B5B6B7, 0xB8B9BABB, 0xBCBDBEBF, 0xFFFFFFFF}},
      {"15 with a given block",
       [&](uint32_t l) { Call(sym::ModuleLoader_SendCommand15Value, l, header, 1u); return 0u; }, "15", 0,
       {0x1100, 0x1101, 0x1102, 0x1103, 1}},
      {"20 with the index's entry", [&](uint32_t l) { Call(sym::ModuleLoader_SendCommand20, l); return 0u; }, "20", 0,
       {save_block_ + 16 + 720 * 3, 0x103}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Without an entry each sender must return 0 and leave the log empty, whatever it would have
    // answered otherwise.
    for (bool entry : {true, false}) {
      SCOPED_TRACE(entry ? "with an entry" : "without an entry");
      // The loader looks the entry up when it is built, so the switch has to be set first.
      entry_present_ = entry;
      const uint32_t loader = NewLoader(3);
      log_.clear();
      // Cleared so that words left by an earlier case cannot satisfy this one.
      std::fill(std::begin(argument_words_), std::end(argument_words_), 0u);
      EXPECT_EQ(test.send(loader), entry ? test.result : 0u);
      if (!entry) {
        EXPECT_THAT(log_, IsEmpty());
        continue;
      }
      EXPECT_THAT(log_, ElementsAre(test.command));
      for (size_t i = 0; i < test.block.size(); ++i) EXPECT_EQ(argument_words_[i], test.block[i]) << "word " << i;
    }
  }
}

// Index 8 is the first past the eight saved entries. An address worked out for it would lie
// outside them, so both words must stay 0.
TEST_F(ModuleLoaderTest, TheSaveEntryOfAnIndexPastTheSaveDataIsNotHandedOn) {
  const uint32_t loader = NewLoader(8);
  Call(sym::ModuleLoader_SendCommand20, loader);
  EXPECT_EQ(argument_words_[0], 0u);
  EXPECT_EQ(argument_words_[1], 0u);
}

TEST_F(ModuleLoaderTest, StepValuesBecomePowersOfTwo) {
  struct Case {
    int32_t value;
    int32_t stored;
    const char* sent;
  };
  // The distance from 4 is the exponent and the side gives the sign: 5 sends 2, 8 sends 2^4 = 16,
  // 3 sends -2 and 0 sends -16. Values outside 0 to 8, here 9 and -1, are stored as 4 and sent as
  // 1.
  for (const Case& test : {Case{9, 4, "11(1)"}, Case{-1, 4, "11(1)"}, Case{0, 0, "11(-16)"}, Case{3, 3, "11(-2)"},
                           Case{4, 4, "11(1)"}, Case{5, 5, "11(2)"}, Case{8, 8, "11(16)"}}) {
    SCOPED_TRACE(test.value);
    const uint32_t loader = NewLoader(1);
    log_.clear();
    Call(sym::ModuleLoader_SendCommand11, loader, test.value);
    EXPECT_EQ(Field<int32_t>(loader, LOADER_FIELD(step_value)), test.stored);
    EXPECT_THAT(log_, ElementsAre(test.sent));
  }
}

TEST_F(ModuleLoaderTest, HoldAndPauseRequestsFollowTheirFlag) {
  struct Case {
    const char* name;
    bool pause;
    uint32_t flag;
    int32_t request;
    int32_t pause_player;
    uint32_t pause_mask;
  };
  // Starting a hold leaves the request at 5, while ending one clears it to 0. A pause sets request
  // 1 and keeps the player and mask; ending it clears all three. The hold rows keep both 9s, since
  // command 10 does not touch the pause fields.
  for (const Case& test : {Case{"hold", false, 1, 5, 9, 9}, Case{"hold ends", false, 0, 0, 9, 9},
                           Case{"pause", true, 1, 1, 1, 6}, Case{"pause ends", true, 0, 0, 0, 0}}) {
    SCOPED_TRACE(test.name);
    const uint32_t loader = NewLoader(1);
    SetField<int32_t>(loader, LOADER_FIELD(request), 5);
    SetField<int32_t>(loader, LOADER_FIELD(pause_player), 9);
    SetField<uint32_t>(loader, LOADER_FIELD(pause_mask), 9);
    log_.clear();
    if (test.pause) {
      Call(sym::ModuleLoader_SetPause, loader, test.flag, 1u, 6u);
    } else {
      Call(sym::ModuleLoader_SendCommand10, loader, test.flag);
    }
    EXPECT_EQ(Field<int32_t>(loader, LOADER_FIELD(request)), test.request);
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(input_blocked)), test.flag);
    EXPECT_EQ(Field<int32_t>(loader, LOADER_FIELD(pause_player)), test.pause_player);
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(pause_mask)), test.pause_mask);
    // Both routes send the same command 10 with the flag, so the module cannot tell a pause from a
    // hold.
    EXPECT_THAT(log_, ElementsAre("10(" + std::to_string(test.flag) + ")"));
  }
}

TEST_F(ModuleLoaderTest, EndPlayReportsModesThreeAndFourAsThemselves) {
  struct Case {
    uint32_t flag;
    int32_t mode;
    int32_t request;
    int32_t mode_after;  // the field, which starts as the argument
    std::vector<std::string> sent;
  };
  // Modes 3 and 4 become the request themselves and the mode field is cleared. Modes 1 and 2 both
  // turn into request 2 and stay in the field. Flag 0 clears the request and sends nothing.
  for (const Case& test : {Case{1, 3, 3, 0, {"11(1)"}}, Case{1, 4, 4, 0, {"11(1)"}}, Case{1, 1, 2, 1, {"11(1)"}},
                           Case{1, 2, 2, 2, {"11(1)"}}, Case{0, 3, 0, 3, {}}}) {
    SCOPED_TRACE(std::to_string(test.flag) + ", " + std::to_string(test.mode));
    const uint32_t loader = NewLoader(1);
    SetField<int32_t>(loader, LOADER_FIELD(mode), test.mode);
    SetField<int32_t>(loader, LOADER_FIELD(request), 5);
    // None of these are defaults, so the checks below can tell a reset from fields left alone.
    SetField<int32_t>(loader, LOADER_FIELD(step_value), 7);
    SetField<uint32_t>(loader, LOADER_FIELD(joined_players), 3);
    SetControllers(loader, 0, 1);
    log_.clear();
    Call(sym::ModuleLoader_EndPlay, loader, test.flag, test.mode);
    EXPECT_EQ(Field<int32_t>(loader, LOADER_FIELD(request)), test.request);
    EXPECT_EQ(Field<int32_t>(loader, LOADER_FIELD(mode)), test.mode_after);
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(input_blocked)), test.flag);
    EXPECT_EQ(log_, test.sent);
    // A non-zero flag also puts the players back as in a fresh loader: active controller 2 in slot
    // 0, slot 1 empty, nobody joined and the step at 4, which explains the 11(1) sent. Flag 0
    // keeps them.
    const bool reset = test.flag != 0;
    EXPECT_EQ(Controller(loader, 0), reset ? 2 : 0);
    EXPECT_EQ(Controller(loader, 1), reset ? -1 : 1);
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(joined_players)), reset ? 0u : 3u);
    EXPECT_EQ(Field<int32_t>(loader, LOADER_FIELD(step_value)), reset ? 4 : 7);
  }
}

TEST_F(ModuleLoaderTest, AControllerGetsTheCurrentSlotOrTheOther) {
  struct Case {
    const char* name;
    int32_t current, first, second, controller;
    int32_t slot, first_after, second_after;
  };
  // Controller -1 and the current player's own controller both give the current slot. A different
  // controller gets the other slot and is written there only if that slot is -1: with 2 and 1 in
  // place, controller 3 still gets slot 1, but the 1 stays.
  const Case cases[] = {
      {"none", 0, 2, -1, -1, 0, 2, -1},
      {"the current slot's", 0, 2, -1, 2, 0, 2, -1},
      {"a second one takes the free slot", 0, 2, -1, 3, 1, 2, 3},
      {"the other slot is taken", 0, 2, 1, 3, 1, 2, 1},
      {"player 1 current", 1, 3, 0, 0, 1, 3, 0},
      {"player 1 current, slot 0 free", 1, -1, 0, 2, 0, 2, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t loader = NewLoader(1);
    SetField<int32_t>(loader, LOADER_FIELD(current_player), test.current);
    SetControllers(loader, test.first, test.second);
    EXPECT_EQ(Call<int32_t>(sym::ModuleLoader_SlotForController, loader, test.controller), test.slot);
    EXPECT_EQ(Controller(loader, 0), test.first_after);
    EXPECT_EQ(Controller(loader, 1), test.second_after);
    // Asked after the slot call, so it also sees a controller that was just written to the free
    // slot.
    EXPECT_EQ(Call<int32_t>(sym::ModuleLoader_GetOtherPlayerController, loader),
              test.current == 0 ? test.second_after : test.first_after);
  }
}

TEST_F(ModuleLoaderTest, RemapButtonsMapsTheConfiguredCodesOntoTheFourFunctions) {
  struct Case {
    const char* name;
    uint32_t player;
    std::array<uint32_t, 4> codes;
    uint32_t buttons;
    uint32_t out;
  };
  // A code names the button that is read, its position the function bit that is set: code 8 in
  // position 0 turns 0x8000 into 0x0001. The eight buttons that codes can name are first taken
  // out, so 0xFFFF without codes leaves 0x30FC, and 0x0010 passes through the plain layout.
  const Case cases[] = {
      {"code 8 on function 0", 0, {8, 0, 0, 0}, 0x8000, 0x0001},
      {"the plain layout", 0, {1, 2, 3, 4}, 0x0C13, 0x0C13},
      {"unmapped bits pass, table bits go", 0, {0, 0, 0, 0}, 0xFFFF, 0x30FC},
      {"an unknown code sets nothing", 0, {9, 9, 9, 9}, 0x0001, 0},
      {"codes 5 to 8", 0, {5, 6, 7, 8}, 0x0200 | 0x4000 | 0x8000, 0x0001 | 0x0400 | 0x0800},
      {"player 1's configuration", 1, {2, 1, 3, 4}, 0x0001, 0x0002},
  };
  const uint32_t loader = NewLoader(1);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // All four codes are written for the case's player, while the other player keeps its old ones.
    // In the last row player 0 still has codes 5 to 8, which would turn 0x0001 into 0, so the
    // result shows whose codes were used.
    for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(key_config_[test.player] + 4 * k, test.codes[k]);
    EXPECT_EQ(Call<uint32_t>(sym::ModuleLoader_RemapButtons, loader, test.player, test.buttons), test.out);
  }
}

TEST_F(ModuleLoaderTest, PlayerInputCarriesPadButtonsUnlessBlocked) {
  // Codes 1 to 4 in order map the buttons onto themselves, which keeps the remapping out of the
  // expected values.
  for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(key_config_[0] + 4 * k, k + 1);
  buttons_[2] = 0x0001 | 0x0008;
  // The word whose top byte joins controller 2's input: byte 172 + 132 x 2.
  Poke<uint32_t>(pads_ + 172 + 132 * 2, 0xAB0000CD);
  struct Case {
    const char* name;
    uint32_t blocked;
    uint32_t first;
  };
  // Of the pad's 0x0009 only 0x0001 arrives, and of the word 0xAB0000CD only the top byte.
  // Blocking removes both and leaves the extra buttons.
  for (const Case& test : {Case{"open", 0, 0x0001 | 0xAB000000 | 0x10000}, Case{"blocked", 1, 0x10000}}) {
    SCOPED_TRACE(test.name);
    const uint32_t loader = NewLoader(1);
    SetControllers(loader, 2, -1);
    SetField<uint32_t>(loader, LOADER_FIELD(extra_buttons), 0x10000);
    SetField<uint32_t>(loader, LOADER_FIELD(extra_buttons) + 4, 0x20000);
    SetField<uint32_t>(loader, LOADER_FIELD(input_blocked), test.blocked);
    const uint32_t out = Alloc(8);
    ClearCalls();
    Call(sym::ModuleLoader_ReadPlayerInput, loader, out);
    EXPECT_EQ(Peek<uint32_t>(out), test.first);
    EXPECT_EQ(Peek<uint32_t>(out + 4), 0x20000u) << "a slot without a controller: its extra buttons";
    // The virtual call after the read is made once for both players, even while the input is
    // blocked.
    EXPECT_EQ(CallCount(recorder_[kLoaderSlotAfterInputRead]), 1u);
  }
  const uint32_t loader = NewLoader(1);
  ClearCalls();
  // With an output address of 0 no pad is read, but the virtual call still follows, so code hooked
  // there runs either way.
  Call(sym::ModuleLoader_ReadPlayerInput, loader, 0u);
  EXPECT_EQ(CallCount(sym::ReadControllerButtons), 0u);
  EXPECT_EQ(CallCount(recorder_[kLoaderSlotAfterInputRead]), 1u);
}

TEST_F(ModuleLoaderTest, JoiningPlayersTakeTheirBitAndTheFoundController) {
  const uint32_t loader = NewLoader(1);
  // The pad on which a button is being pressed; a joining player is given this controller.
  Poke<int32_t>(pads_ + offsetof(InputMapping, pressing_pad), 3);
  Call(sym::ModuleLoader_OnPlayerJoin, loader, 1, 1u);
  EXPECT_EQ(Controller(loader, 1), 3);
  // Player 1 is bit 1, so the mask is 2; player 0 adds bit 0 and makes it 3.
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(joined_players)), 2u);
  Call(sym::ModuleLoader_OnPlayerJoin, loader, 0, 1u);
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(joined_players)), 3u);
  Call(sym::ModuleLoader_OnPlayerJoin, loader, 40, 1u);
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(joined_players)), 3u) << "a shift of 32 or more is no bit";
  // Flag 0 takes the player out again: 3 without bit 1 is 1.
  Call(sym::ModuleLoader_OnPlayerJoin, loader, 1, 0u);
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(joined_players)), 1u);
}

// A hub without its pad part: every player reads as one without a
// controller (its extra buttons alone), and a joining player finds no
// controller.
TEST_F(ModuleLoaderTest, WithoutAPadPartPlayersReadNoControllerAndJoinWithoutOne) {
  buttons_[2] = 0x0001;
  DropInputMapping();
  const uint32_t loader = NewLoader(1);
  SetControllers(loader, 2, -1);
  SetField<uint32_t>(loader, LOADER_FIELD(extra_buttons), 0x10000);
  SetField<uint32_t>(loader, LOADER_FIELD(extra_buttons) + 4, 0x20000);
  const uint32_t out = Alloc(8);
  ClearCalls();
  Call(sym::ModuleLoader_ReadPlayerInput, loader, out);
  EXPECT_EQ(Peek<uint32_t>(out), 0x10000u);
  EXPECT_EQ(Peek<uint32_t>(out + 4), 0x20000u);
  EXPECT_EQ(CallCount(sym::ReadControllerButtons), 0u);
  EXPECT_EQ(CallCount(recorder_[kLoaderSlotAfterInputRead]), 1u);
  // The join still counts without a controller: the bit is set, and slot 1 keeps -1.
  Call(sym::ModuleLoader_OnPlayerJoin, loader, 1, 1u);
  EXPECT_EQ(Controller(loader, 1), -1);
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(joined_players)), 2u);
}

TEST_F(ModuleLoaderTest, ModuleEventsGoToTheServicesQueueInOrder) {
  std::vector<uint32_t> queued;
  // The double takes the event from the first argument, so the event number has to arrive there
  // unchanged.
  RegisterRoutine(ThisImage(), sym::QueueAchievement,
                  [&](PPCContext& ctx, uint8_t*) { queued.push_back(uint32_t(ctx.r3)); });
  const uint32_t loader = NewLoader(1);
  Call(sym::ModuleLoader_QueueModuleEvent, loader, 0x31u);
  Call(sym::ModuleLoader_QueueModuleEvent, loader, 0x32u);
  EXPECT_THAT(queued, ElementsAre(0x31u, 0x32u));
}

TEST_F(ModuleLoaderTest, TheDrawLetsTheModuleDrawAndRestoresTheDrawState) {
  // Compared as a whole and in order, so a state that is added, dropped or moved in the draw has
  // to be changed here too.
  const std::vector<std::string> restore = {
      "declaration 0", "vertex shader 20490", "pixel shader 20555", "z enable 0",       "alpha ref 0",
      "alpha test 1",  "alpha func 4",        "source blend 6",     "destination blend 7", "alpha blend 1",
      "viewport enable 1"};
  for (bool entry : {true, false}) {
    SCOPED_TRACE(entry ? "with an entry" : "without an entry");
    entry_present_ = entry;
    const uint32_t loader = NewLoader(1);
    Poke<uint32_t>(Addr(sym::SpriteBatchPointer), 0x1234);
    // 0 means that the batch has not been drawn yet, which makes the first frame draw it before
    // the module.
    Poke<uint32_t>(Addr(sym::SpriteBatchDrawn), 0);
    Poke<uint32_t>(Addr(sym::DrawDepth), 41);
    for (int frame = 0; frame < 2; ++frame) {
      log_.clear();
      draw_states_.clear();
      Call(sym::ModuleLoader_Draw, loader, 0u);
      // Frame 0 draws the batch and marks it as drawn, so frame 1 skips it. Command 5 needs an
      // entry, but the states are restored with or without one.
      std::vector<std::string> expected;
      if (frame == 0) expected.push_back("batch");
      if (entry) expected.push_back("5");
      EXPECT_EQ(log_, expected) << "frame " << frame;
      EXPECT_EQ(draw_states_, restore) << "frame " << frame;
    }
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::SpriteBatchDrawn)), 1u);
    // The counter takes over the draw depth, 41 here, rather than counting the two frames.
    EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(frame_counter)), 41u);
  }
}

TEST_F(ModuleLoaderTest, StatusTestsReadTheModulesStatusBytes) {
  struct Case {
    const char* name;
    bool status;
    uint8_t byte3, phase, sub_phase;
    uint32_t four, one;
  };
  // Both tests need phase 5. Sub-phase 4 also needs byte 3 to be 0, while sub-phase 1 is accepted
  // with byte 3 at 1. Without a status address both answer 0, although the bytes themselves would
  // match.
  const Case cases[] = {
      {"sub-phase 4", true, 0, 5, 4, 1, 0},          {"sub-phase 4 with byte 3", true, 1, 5, 4, 0, 0},
      {"sub-phase 1", true, 1, 5, 1, 0, 1},          {"another phase", true, 0, 3, 4, 0, 0},
      {"no status bytes named yet", false, 0, 5, 4, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t loader = NewLoader(1);
    Poke<uint8_t>(status_ + 3, test.byte3);
    Poke<uint8_t>(status_ + 4, test.phase);
    Poke<uint8_t>(status_ + 6, test.sub_phase);
    SetField<uint32_t>(loader, LOADER_FIELD(status_address), test.status ? status_ : 0);
    // The answer is a byte, so the upper bits of the register are masked off before comparing.
    EXPECT_EQ(Call<uint32_t>(sym::ModuleLoader_IsSubPhaseFour, loader) & 0xFF, test.four);
    EXPECT_EQ(Call<uint32_t>(sym::ModuleLoader_IsSubPhaseOne, loader) & 0xFF, test.one);
  }
}

TEST_F(ModuleLoaderTest, AccessorsReadAndWriteSingleFields) {
  const uint32_t loader = NewLoader(6);
  EXPECT_EQ(Call<int32_t>(sym::ModuleLoader_GetCharacterIndex, loader), 6);
  SetField<uint32_t>(loader, LOADER_FIELD(status_address), 0x4400);
  EXPECT_EQ(Call<uint32_t>(sym::ModuleLoader_GetModuleAddress, loader), 0x4400u);

  // One routine both reads and writes: a non-zero address is stored and returned, and 0 only asks
  // for the present one. An address can therefore not be cleared this way.
  for (const auto& [slot, field] : {std::pair{sym::ModuleLoader_FirstSlot, LOADER_FIELD(result_address)},
                                    std::pair{sym::ModuleLoader_SecondSlot, LOADER_FIELD(second_slot_address)}}) {
    EXPECT_EQ(Call<uint32_t>(slot, loader, 0u), 0u);
    EXPECT_EQ(Call<uint32_t>(slot, loader, 0x5500u), 0x5500u);
    EXPECT_EQ(Call<uint32_t>(slot, loader, 0u), 0x5500u) << "0 leaves the address";
    EXPECT_EQ(Field<uint32_t>(loader, field), 0x5500u);
  }

  ByValue<Vec2> pair;
  pair.value.x = 0.75f;
  pair.value.y = -3.5f;
  Call(sym::ModuleLoader_SetPair, loader, pair);
  // The pair's first float goes into the same word that holds the saved word after construction,
  // so setting a pair overwrites it.
  EXPECT_EQ(Field<float>(loader, LOADER_FIELD(saved_word)), 0.75f);
  EXPECT_EQ(Field<float>(loader, LOADER_FIELD(second_pair_word)), -3.5f);
  EXPECT_EQ(Call<float>(sym::ModuleLoader_GetPairWord, loader), 0.75f);

  // Only slot 1 is set at first, which shows that the index picks the word; then both are filled
  // so that clearing has something to do in each.
  Call(sym::ModuleLoader_SetValue, loader, 1u, 0x77u);
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(extra_buttons) + 4), 0x77u);
  Call(sym::ModuleLoader_SetValue, loader, 0u, 0x66u);
  Call(sym::ModuleLoader_ClearValues, loader);
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(extra_buttons)), 0u);
  EXPECT_EQ(Field<uint32_t>(loader, LOADER_FIELD(extra_buttons) + 4), 0u);
}

TEST_F(ModuleLoaderTest, TheResultRowCopiesThePlaysResult) {
  const uint32_t result = Alloc(64);
  Poke<uint64_t>(result + 40, 0x0000000123456789ull);
  // The result holds two groups of a byte pair and a word. Their values differ by group, so a row
  // filled from the wrong one is noticed.
  for (uint32_t g = 0; g < 2; ++g) {
    Poke<uint8_t>(result + 26 + 2 * g, uint8_t(0x10 + g));
    Poke<uint8_t>(result + 27 + 2 * g, uint8_t(0x20 + g));
    Poke<uint32_t>(result + 48 + 4 * g, 0x3000 + g);
  }
  Poke<uint8_t>(result + 58, 0x58);
  Poke<uint8_t>(result + 59, 0x59);
  Poke<uint8_t>(result + 24, 2);
  struct Case {
    const char* name;
    bool result;
    uint8_t slot;
    int32_t index;
    uint8_t pair[2];
    uint32_t word;
  };
  // The slot picks the group and the index decides how much of its pair is copied: index 2 copies
  // neither byte, 4 and 5 the first one alone, 0 and 7 both. Slot 7 has no group, so pair and word
  // are 0.
  const Case cases[] = {
      {"slot 1", true, 1, 0, {0x11, 0x21}, 0x3001}, {"slot 0", true, 0, 7, {0x10, 0x20}, 0x3000},
      {"index 2 has no pair", true, 1, 2, {0, 0}, 0x3001}, {"index 4 has half of it", true, 1, 4, {0x11, 0}, 0x3001},
      {"index 5 too", true, 0, 5, {0x10, 0}, 0x3000}, {"a slot past the result's two", true, 7, 0, {0, 0}, 0},
      {"no result", false, 0, 0, {0, 0}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t loader = NewLoader(test.index);
    Poke<uint8_t>(result + 56, test.slot);
    SetField<uint32_t>(loader, LOADER_FIELD(result_address), test.result ? result : 0);
    const uint32_t row = Alloc(sizeof(ListItemRecord));
    // Filled with a non-zero byte so that the row has to clear what it does not set; padding and
    // unused fields are compared too.
    std::memset(base() + row, 0xEE, sizeof(ListItemRecord));
    EXPECT_EQ(Call<uint32_t>(sym::ModuleLoader_GetResultRow, row, loader), row);
    std::vector<uint8_t> expected(sizeof(ListItemRecord), 0);
    if (test.result) {
      // Guest memory is big-endian, so the 64-bit value is expected with its highest byte first.
      for (int i = 0; i < 8; ++i) expected[40 + i] = uint8_t(0x0000000123456789ull >> (56 - 8 * i));
      // The slot byte is copied as it stands, even the 7 that picks no group.
      expected[68] = test.slot;
      expected[71] = 0x58;
      expected[72] = 0x59;
    }
    expected[69] = test.pair[0];
    expected[70] = test.pair[1];
    for (int i = 0; i < 4; ++i) expected[76 + i] = uint8_t(test.word >> (24 - 8 * i));
    EXPECT_THAT(std::vector<uint8_t>(base() + row, base() + row + sizeof(ListItemRecord)), ElementsAreArray(expected));
    // The kind is byte 24 of the result, set to 2 above; without a result it is 0.
    EXPECT_EQ(Call<int32_t>(sym::ModuleLoader_GetResultKind, loader), test.result ? 2 : 0);
  }
}

}  // namespace
}  // namespace orvane::main_image
