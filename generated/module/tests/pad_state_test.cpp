/*
 * Drives the module's pad routines frame by frame and checks the pressed, held and repeating
 * buttons they report. Three tests write the held buttons straight into a player's record before
 * an update; the last one starts from the host's button words instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class PadStateTest : public ModuleTest {
 protected:
  PadStateTest() {
    for (uint32_t player = 0; player < 2; ++player) {
      // The word at 16 is the delay before the first repeat, the one at 20 the interval between
      // later ones, in frames.
      Poke<uint32_t>(Record(player) + 16, 16);
      Poke<uint32_t>(Record(player) + 20, 4);
    }
  }
  static constexpr uint32_t kRecordSize = 88;
  uint32_t Record(uint32_t player) { return Addr(sym::PadStates) + player * kRecordSize; }
  void Hold(uint32_t player, uint32_t buttons) { Poke<uint32_t>(Record(player) + 4, buttons); }
  uint32_t Repeat(uint32_t player) { return Call<uint32_t>(sym::GetPadRepeat, player); }
};

TEST_F(PadStateTest, AHeldButtonRepeatsAfterTheDelayAtTheInterval) {
  std::vector<uint32_t> fired;
  Hold(0, 0x0001);
  for (uint32_t frame = 0; frame < 30; ++frame) {
    Call(sym::UpdatePadStates);
    if (Repeat(0) & 1) fired.push_back(frame);
  }
  // The press fires on frame 0, the delay of 16 gives frame 16, and the interval of 4 gives 20, 24
  // and 28.
  EXPECT_EQ(fired, (std::vector<uint32_t>{0, 16, 20, 24, 28}));
  EXPECT_EQ(Call<uint32_t>(sym::GetPadPressed, 0u), 0u);
}

TEST_F(PadStateTest, TappingPressesAndRepeatsEveryHeldFrame) {
  for (uint32_t frame = 0; frame < 6; ++frame) {
    Hold(1, frame % 2 == 0 ? 0x8000 : 0);
    Call(sym::UpdatePadStates);
    const uint32_t expected = frame % 2 == 0 ? 0x8000 : 0;
    EXPECT_EQ(Call<uint32_t>(sym::GetPadPressed, 1u), expected) << frame;
    EXPECT_EQ(Repeat(1), expected) << frame;
  }
}

TEST_F(PadStateTest, ACounterSetToOneFiresNextAndReloadsWithTheInterval) {
  Hold(0, 0x0004);
  // The counters start at 24, one word per button bit; 0x0004 is bit 2.
  Poke<uint32_t>(Record(0) + 24 + 2 * 4, 1);
  Poke<uint32_t>(Record(0), 0x0004);
  Call(sym::UpdatePadStates);
  EXPECT_EQ(Repeat(0), 0x0004u);
  EXPECT_EQ(Peek<uint32_t>(Record(0) + 24 + 2 * 4), 4u);
}

TEST_F(PadStateTest, ReadsTheMaskedButtonsAndAnyOtherPlayerIsTheSecond) {
  FlowStatus().pad_buttons[0].buttons = 0xFFFF;
  FlowStatus().pad_buttons[1].buttons = 0x0F01;
  Call(sym::ReadPadButtons);
  // 0xFFFF comes out as 0xB0FF, so the bits 0x4F00 are dropped.
  EXPECT_EQ(Call<uint32_t>(sym::GetPadHeld, 0u), 0xB0FFu);
  EXPECT_EQ(Call<uint32_t>(sym::GetPadHeld, 5u), 0x0001u);
  Poke<uint8_t>(Addr(sym::ModuleFlagByte), 0x5A);
  EXPECT_EQ(Call<uint32_t>(sym::GetModuleFlagNibble), 0xAu);
}

}  // namespace
}  // namespace orvane::module
