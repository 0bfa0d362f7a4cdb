/*
 * Checks how controller state becomes the game's button words, per controller and for all of them
 * together. A test sets pads_ or keys_, calls Update for one frame and reads the records: held
 * bits, new presses, repeats and key codes. The order of updates matters, since presses, repeats
 * and connection changes are judged against the frames before. MapGamepadButtons is also called
 * directly, with the screen rotation as its second input. The last tests cover the module's direct
 * read and the searches over the records.
 */
#include <gtest/gtest.h>

#include "generated/default/services/console_parts.h"
#include "generated/default/tests/console_hub_test.h"

namespace orvane::main_image {
namespace {

// The button table the tests seed: A gives the decide bit, B the two bits
// a module never sees, the direction pad's up also the turned up bit.
constexpr uint16_t kButtonA = 0x1000;
constexpr uint16_t kButtonB = 0x2000;
// Direction pad bits give far-direction bits that the rotation leaves alone: kPadRight maps to
// 0x10000 even at rotation 1.
constexpr uint16_t kPadUp = 0x0001;
constexpr uint16_t kPadRight = 0x0008;
constexpr uint32_t kDecide = 0x1;
constexpr uint32_t kHiddenBits = 0x3000;

class PadInputTest : public ConsoleHubTest {
 protected:
  PadInputTest() {
    // The table has one 32-bit entry per button bit: kButtonA is 1 << 12, so its entry is number
    // 12. The table must be filled before the first mapping.
    Poke<uint32_t>(Addr(sym::ButtonTable) + 4 * 12, kDecide);
    Poke<uint32_t>(Addr(sym::ButtonTable) + 4 * 13, kHiddenBits);
    Poke<uint32_t>(Addr(sym::ButtonTable) + 4 * 0, 0x40);
    // The rotation is read through the seeded settings, so SetRotation writes into this same
    // object.
    screen_ = Peek<uint32_t>(SeedSettings() + offsetof(SaveDataObject, screen_settings));
    part_ = gp<InputMapping>(Alloc(sizeof(InputMapping)));
    Call(sym::PadInput_PadInput, part_.address(), kSystemListener);
  }
  // Takes values outside 0 to 3 as well; for those the mapping gives no turned direction.
  void SetRotation(int32_t r) { Poke<int32_t>(screen_ + offsetof(ScreenSettings, quarter_b), r); }
  uint32_t Map(const Pad& pad) {
    const uint32_t at = Alloc(sizeof(Gamepad));
    PokeGamepad(at, pad);
    return Call<uint32_t>(sym::MapGamepadButtons, at);
  }
  void Update() { Call(sym::PadInput_Update, part_.address()); }
  // The index is a controller from 0 to 3, or kAllPads for the union.
  const PadEntry& Record(uint32_t r) { return part_->pads[r]; }

  uint32_t screen_ = 0;
  gp<InputMapping> part_;
};

// A recheck of 1 makes the first Update look at the connections, and -1 stands for no controller.
TEST_F(PadInputTest, ConstructionSetsTheDefaults) {
  EXPECT_EQ(part_->task.vtable.get(), Addr(sym::PadInput_vtable));
  EXPECT_EQ(part_->listener.get(), kSystemListener);
  EXPECT_EQ(part_->recheck.get(), 1u);
  EXPECT_EQ(part_->repeat_mask.get(), 0u);
  EXPECT_EQ(part_->repeat_delay.get(), 20u);
  EXPECT_EQ(part_->repeat_interval.get(), 5u);
  EXPECT_EQ(part_->active_pad.get(), -1);
  EXPECT_EQ(part_->pressing_pad.get(), -1);
  EXPECT_EQ(part_->event_flag.get() | part_->event_mask.get() | part_->connected_mask.get(), 0u);
}

// The turned directions by rotation and the limits of sticks and triggers
// (each limit exclusive).
TEST_F(PadInputTest, MapGamepadButtonsByRotationAndThreshold) {
  struct Case {
    const char* what;
    int32_t rotation;
    Pad pad;
    uint32_t mask;
  } cases[] = {
      {"stick at the dead zone", 0, {.left_x = 8689}, 0},
      {"right", 0, {.left_x = 8690}, 0x10},
      {"left", 0, {.left_x = -8690}, 0x20},
      {"up", 0, {.left_y = 8690}, 0x40},
      {"down", 0, {.left_y = -8690}, 0x80},
      {"right turned once", 1, {.left_x = 8690}, 0x40},
      {"right turned twice", 2, {.left_x = 8690}, 0x20},
      {"right turned three times", 3, {.left_x = 8690}, 0x80},
      {"up turned once", 1, {.left_y = 8690}, 0x20},
      {"down turned three times", 3, {.left_y = -8690}, 0x20},
      {"no turn past 3", 4, {.left_x = 8690}, 0},
      {"a negative turn", -1, {.left_y = 8690}, 0},
      {"far right, turned: the plain bit stays", 1, {.left_x = 16385}, 0x40 | 0x10000},
      {"at the far limit", 0, {.left_x = 16384}, 0x10},
      {"far down", 0, {.left_y = -16385}, 0x80 | 0x80000},
      {"right stick at its limit", 0, {.right_x = 12288}, 0},
      {"right stick right", 0, {.right_x = 12289}, 0x100000},
      {"right stick left", 0, {.right_x = -12289}, 0x200000},
      {"right stick up", 0, {.right_y = 12289}, 0x400000},
      {"right stick down", 0, {.right_y = -12289}, 0x800000},
      {"trigger at 30", 0, {.left_trigger = 30, .right_trigger = 30}, 0},
      {"triggers", 0, {.left_trigger = 31, .right_trigger = 255}, 0xC000},
      {"direction pad right", 1, {.buttons = kPadRight}, 0x10000},
      {"direction pad up feeds the turn through the table", 1, {.buttons = kPadUp}, 0x40000 | 0x20},
      {"a table button", 0, {.buttons = kButtonA}, kDecide},
  };
  for (const Case& test : cases) {
    // The rotation outlives the call, so it is set for each case, zero included.
    SetRotation(test.rotation);
    EXPECT_EQ(Map(test.pad), test.mask) << test.what;
  }
}

TEST_F(PadInputTest, APressCountsOnceAndTheUnionShowsIt) {
  pads_[0] = Pad{};
  pads_[2] = Pad{.buttons = kButtonA};
  Update();
  EXPECT_EQ(Record(2).pressed.get(), kDecide);
  EXPECT_EQ(Record(2).connected.get(), 1u);
  EXPECT_EQ(Record(kAllPads).pressed.get(), kDecide);
  EXPECT_EQ(Record(1).connected.get(), 0u) << "an absent controller is a zero record";
  // The second controller presses a bit that the first still holds. It is a new press for
  // controller 0, but not for the union, whose presses come from comparing its own held word with
  // that of the frame before.
  pads_[0] = Pad{.buttons = kButtonA};
  Update();
  EXPECT_EQ(Record(2).pressed.get(), 0u) << "held";
  EXPECT_EQ(Record(0).pressed.get(), kDecide);
  EXPECT_EQ(Record(kAllPads).current.get(), kDecide);
  EXPECT_EQ(Record(kAllPads).pressed.get(), 0u) << "the union held it already";
  pads_[0].reset();
  Update();
  EXPECT_EQ(Record(0).current.get(), 0u);
  EXPECT_EQ(Record(0).connected.get(), 0u);
}

// A held button repeats after the delay, then at the interval, on every
// record including the union.
TEST_F(PadInputTest, HeldButtonsRepeatAtTheSetRate) {
  struct Case {
    bool menu_rate;
    uint32_t mask;
    std::vector<int> frames;
  } cases[] = {
      {false, 0xFFFFFFFF, {1, 21, 26}},
      {true, 0xFFFFFFFF, {1, 21, 24, 27, 30}},
      {false, 0x2, {1}},  // the button does not repeat
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.menu_rate);
    // A fresh object per case, so that no counter or rate carries over from the case before.
    part_ = gp<InputMapping>(Alloc(sizeof(InputMapping)));
    Call(sym::PadInput_PadInput, part_.address(), kSystemListener);
    if (test.menu_rate) Call(sym::PadInput_EnableRepeat, part_.address());
    else part_->repeat_mask = test.mask;
    pads_[1] = Pad{.buttons = kButtonA};
    std::vector<int> fired, fired_all;
    for (int frame = 1; frame <= 30; ++frame) {
      Update();
      if (Record(1).repeat & kDecide) fired.push_back(frame);
      if (Record(kAllPads).repeat & kDecide) fired_all.push_back(frame);
    }
    EXPECT_EQ(fired, test.frames);
    EXPECT_EQ(fired_all, test.frames);
    pads_[1] = Pad{};
    Update();
    EXPECT_EQ(Record(1).counters[0].get(), 0u) << "released";
  }
}

// Letters give their place in the alphabet, 0x41 - 0x40 = 1 up to 0x5A - 0x40 = 26, and two
// different keys share code 27. Of the flags tried, just the plain press, 1, yields a code; a
// repeat carries further bits and gives 0.
TEST_F(PadInputTest, KeystrokesGiveTheGameKeyCodes) {
  struct Case {
    uint16_t key;
    uint16_t flags;
    uint32_t code;
  } cases[] = {
      {0x41, 1, 1}, {0x5A, 1, 26}, {0x6E, 1, 27}, {0xBE, 1, 27}, {0x0D, 1, 28}, {0x08, 1, 29},
      {0x30, 1, 0},   // another key
      {0x41, 0, 0},   // a release
      {0x41, 5, 0},   // a repeat
  };
  for (const Case& test : cases) {
    keys_[3] = Key{test.key, test.flags};
    Update();
    EXPECT_EQ(Record(3).key_code.get(), test.code) << test.key << " " << test.flags;
    // The second Update has no new keystroke and must overwrite the code, or one press would be
    // typed again in each frame.
    Update();
    EXPECT_EQ(Record(3).key_code.get(), 0u) << "one frame only";
  }
}

TEST_F(PadInputTest, ARemovalStaysNotedUntilAcknowledged) {
  pads_[0] = Pad{};
  pads_[2] = Pad{};
  Update();
  // Bits 0 and 2 stand for the two connected controllers: 0x1 | 0x4 = 0x5.
  EXPECT_EQ(part_->connected_mask.get(), 0x5u) << "the first update checks";
  EXPECT_EQ(part_->recheck.get(), 0u);
  pads_[2].reset();
  Update();
  EXPECT_EQ(part_->connected_mask.get(), 0x5u) << "no check without a notification";
  // The connection check is driven by the system's notification: without it the removal of
  // controller 2 goes unnoticed, as the update before shows.
  Notify(kSystemListener, kNotifyInputDevicesChanged);
  Update();
  EXPECT_EQ(part_->event_mask.get(), 0x4u);
  EXPECT_EQ(part_->event_flag.get(), 1u);
  pads_[2] = Pad{};
  // Requests the check directly, without a notification. The controller's return clears its bit in
  // event_mask, but event_flag stays at 1, so the removal can still be reported.
  part_->recheck = 1;
  Update();
  EXPECT_EQ(part_->event_mask.get(), 0u);
  EXPECT_EQ(part_->event_flag.get(), 1u);
  EXPECT_EQ(part_->connected_mask.get(), 0x5u);
}

// The table turns both buttons into 0x1 | 0x3000, and the read strips 0x3000 from the result. It
// notes the connection in the record but no held or pressed bits, so the next Update still sees a
// new press.
TEST_F(PadInputTest, AModuleReadLeavesTheRecordsAndHidesTwoBits) {
  pads_[1] = Pad{.buttons = uint16_t(kButtonA | kButtonB)};
  EXPECT_EQ(Call<uint32_t>(sym::PadInput_ReadButtons, part_.address(), uint32_t{1}), kDecide);
  EXPECT_EQ(Record(1).current.get() | Record(1).pressed.get(), 0u);
  EXPECT_EQ(Record(1).connected.get(), 1u);
  // Index 4 is past the last controller and gives 0, just as an absent controller does.
  EXPECT_EQ(Call<uint32_t>(sym::PadInput_ReadButtons, part_.address(), uint32_t{4}), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::PadInput_ReadButtons, part_.address(), uint32_t{2}), 0u) << "absent";
}

TEST_F(PadInputTest, FindingControllersAndReadingRecords) {
  EXPECT_EQ(Call<int32_t>(sym::PadInput_FindStartPad, part_.address()), -1);
  pads_[3] = Pad{.buttons = kButtonA};
  pads_[2] = Pad{.buttons = kPadRight};
  Update();
  EXPECT_EQ(Call<int32_t>(sym::PadInput_FindStartPad, part_.address()), 3);
  EXPECT_EQ(part_->active_pad.get(), 3);
  Update();
  // The search wants a new press. In the second frame the button is merely held, so it gives -1
  // but keeps the controller chosen earlier.
  EXPECT_EQ(Call<int32_t>(sym::PadInput_FindStartPad, part_.address()), -1) << "no new press";
  EXPECT_EQ(part_->active_pad.get(), 3) << "kept";
  EXPECT_EQ(Call<int32_t>(sym::PadInput_FindPadHolding, part_.address(), uint32_t{0x10000}), 2);
  EXPECT_EQ(Call<int32_t>(sym::PadInput_FindPadHolding, part_.address(), uint32_t{0x8}), -1);
  EXPECT_EQ(part_->pressing_pad.get(), -1);
  // The decide bit is held and no longer new at this point, so this search goes by the held word.
  EXPECT_EQ(Call<int32_t>(sym::InputMapping_FindPressingPad, part_.address(), kDecide), 3) << "the placed name";

  // Each word has its bits in a different digit, so a getter that read the wrong one would show:
  // 0x7, 0x70 and 0x700 masked with 0x555 give 0x5, 0x50 and 0x500. Record numbers outside the
  // array, such as 5 and -1, give 0.
  part_->pads[1].current = 0x7;
  part_->pads[1].pressed = 0x70;
  part_->pads[1].repeat = 0x700;
  struct Case {
    CodeSymbol getter;
    int32_t record;
    uint32_t result;
  } cases[] = {
      {sym::PadInput_GetHeld, 1, 0x5},     {sym::PadInput_GetPressed, 1, 0x50}, {sym::PadInput_GetRepeat, 1, 0x500},
      {sym::PadInput_GetHeld, 5, 0},       {sym::PadInput_GetPressed, -1, 0},   {sym::PadInput_GetRepeat, 0, 0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Call<uint32_t>(test.getter, part_.address(), test.record, uint32_t{0x555}), test.result) << test.record;
  }
}

}  // namespace
}  // namespace orvane::main_image
