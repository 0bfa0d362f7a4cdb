/*
 * Drives the container's per-frame input routine with scripted buttons and compares the cursor,
 * values, state, frame level and event log that result. A case builds a container, sets button
 * words through Press, calls HandleInput once per frame and reads guest memory at fixed offsets:
 * 336 holds the current index, 340 the previous one, 344 the controller and 352 the flag that lets
 * the frame fade. A selection notice is sent when current and previous differ. The log gathers
 * across calls, so looping tests clear it after each case.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/tests/container_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr uint32_t kUp = 0x40000;
constexpr uint32_t kDown = 0x80000;
constexpr uint32_t kLeft = 0x20000;
constexpr uint32_t kRight = 0x10000;
constexpr uint32_t kBigDown = 0x4000;
constexpr uint32_t kBigUp = 0x8000;
constexpr uint32_t kDecide = 0x1;
constexpr uint32_t kCancel = 0x2;
// The same bit as kBigDown, told apart by its place in Press: repeating buttons go second, newly
// pressed ones third and held ones last.
constexpr uint32_t kSeeThrough = 0x4000;

TestItem Plain(int32_t id) { return {.text = "item", .id = id}; }
TestItem Spacer() { return {.text = "", .id = kSpacerId, .value = 8}; }

class ContainerInputTest : public ContainerTest {
 protected:
  // A built container whose first selection notice has passed, with the
  // cursor at `current`.
  uint32_t Menu(const std::vector<TestItem>& items, int32_t current = 0, int32_t controller = 0) {
    const uint32_t menu = NewBuiltContainer(items, controller);
    // A fresh build leaves the previous index at -1, which makes the first frame send a notice for
    // item 0. With both words on one index that notice counts as sent, and a case logs only what
    // its buttons cause.
    Poke<int32_t>(menu + 336, current);
    Poke<int32_t>(menu + 340, current);
    return menu;
  }

  std::vector<std::string> Events(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& e : events_) {
      // Searching back from position 0 can match only at the start, so this keeps the entries that
      // begin with the prefix.
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
  }
};

TEST_F(ContainerInputTest, CursorWrapsAndSkipsSpacers) {
  struct Case {
    const char* name;
    std::vector<TestItem> items;
    int32_t current;
    int32_t previous;
    uint32_t repeat;
    int32_t expected;
    std::vector<std::string> notices;
  };
  // A step wraps at the ends and goes on over spacers until it meets another kind of item or the
  // previous index. With current 2, previous 1 and a spacer at 1, up stops on 1, and as current
  // then equals previous no notice is sent. With spacers at 1 and 2, down from 0 passes both and
  // is back on 0.
  const std::vector<Case> cases = {
      {"up on the first wraps to the last", {Plain(0), Plain(1), Plain(2)}, 0, 0, kUp, 2, {"select 2 0"}},
      {"down on the last wraps to the first", {Plain(0), Plain(1), Plain(2)}, 2, 2, kDown, 0, {"select 0 2"}},
      {"a spacer in the way is skipped", {Plain(0), Spacer(), Plain(2)}, 0, 0, kDown, 2, {"select 2 0"}},
      {"the wrap skips a spacer too", {Spacer(), Plain(1), Plain(2)}, 1, 1, kUp, 2, {"select 2 1"}},
      {"only spacers: back on the previous index", {Plain(0), Spacer(), Spacer()}, 0, 0, kDown, 0, {}},
      {"the skip stops at a previous spacer", {Plain(0), Spacer(), Plain(2)}, 2, 1, kUp, 1, {}},
      {"up and down in one frame cancel out", {Plain(0), Plain(1), Plain(2)}, 1, 1, kUp | kDown, 1, {}},
      {"up and down from the first cancel out", {Plain(0), Plain(1), Plain(2)}, 0, 0, kUp | kDown, 0, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t menu = Menu(test.items);
    Poke<int32_t>(menu + 336, test.current);
    Poke<int32_t>(menu + 340, test.previous);
    Press(0, test.repeat);
    HandleInput(menu);
    EXPECT_EQ(Peek<int32_t>(menu + 336), test.expected);
    EXPECT_EQ(Peek<int32_t>(menu + 340), test.expected);
    EXPECT_THAT(Events("select"), ElementsAreArray(test.notices));
    events_.clear();
  }
}

TEST_F(ContainerInputTest, ValueEditsStayInBounds) {
  struct Case {
    const char* name;
    TestItem item;
    uint32_t repeat;
    int32_t expected;
    std::vector<std::string> notices;
  };
  const auto stepped = [](int32_t value, int32_t maximum) {
    return TestItem{.text = "n", .kind = kItemSteppedNumber, .value = value, .previous = value, .maximum = maximum};
  };
  const auto number = [](int32_t value) {
    return TestItem{.text = "n", .kind = kItemNumber, .value = value, .previous = value, .maximum = 10};
  };
  // A minimum above the maximum selects wrapping over the options: with bounds 1 and 0 and three
  // options, right from 2 gives 0 and left from 0 gives 2. With bounds 0 and 2, right from 2
  // changes nothing.
  const auto choice = [](int32_t value, int32_t minimum, int32_t maximum) {
    return TestItem{.text = "c", .kind = kItemChoice, .value = value, .previous = value, .minimum = minimum,
                    .maximum = maximum, .options = {"a", "b", "c"}};
  };
  // Step sizes grow with the maximum, and a notice lists the new value, the old one, the minimum
  // and the maximum. 950 + 100 = 1050 is clamped to 1000, and 50 - 100 = -50 to 0. Left, right and
  // big up together give 5000 - 10 + 10 + 1000 = 6000, sent as a single notice.
  const std::vector<Case> cases = {
      {"maximum 999: no big step", stepped(500, 999), kBigUp, 500, {}},
      {"maximum 999: small step 1", stepped(500, 999), kRight, 501, {"value 501 500 0 999"}},
      {"maximum 1,000: big step 100", stepped(500, 1000), kBigUp, 600, {"value 600 500 0 1000"}},
      {"maximum 1,000: small step 1", stepped(500, 1000), kLeft, 499, {"value 499 500 0 1000"}},
      {"maximum 50,000: small step 10", stepped(500, 50000), kRight, 510, {"value 510 500 0 50000"}},
      {"maximum 50,000: big step 1,000", stepped(500, 50000), kBigUp, 1500, {"value 1500 500 0 50000"}},
      {"maximum 100,000: small step 100", stepped(500, 100000), kRight, 600, {"value 600 500 0 100000"}},
      {"maximum 100,000: big step 10,000", stepped(500, 100000), kBigUp, 10500, {"value 10500 500 0 100000"}},
      {"a stepped number is clamped to its maximum", stepped(950, 1000), kBigUp, 1000, {"value 1000 950 0 1000"}},
      {"a stepped number is clamped to its minimum", stepped(50, 1000), kBigDown, 0, {"value 0 50 0 1000"}},
      {"all four steps in one frame", stepped(5000, 50000), kLeft | kRight | kBigUp, 6000,
       {"value 6000 5000 0 50000"}},
      {"a number at its maximum stays", number(10), kRight, 10, {}},
      {"a number below its minimum is dropped", number(0), kLeft, 0, {}},
      {"a number steps by one", number(5), kLeft, 4, {"value 4 5 0 10"}},
      {"a wrapping choice: right from the last", choice(2, 1, 0), kRight, 0, {"value 0 2 1 0"}},
      {"a wrapping choice: left from the first", choice(0, 1, 0), kLeft, 2, {"value 2 0 1 0"}},
      {"a bounded choice stays on its last", choice(2, 0, 2), kRight, 2, {}},
      {"a bounded choice steps", choice(1, 0, 2), kLeft, 0, {"value 0 1 0 2"}},
      {"left on a plain item", TestItem{.text = "p", .value = 3, .previous = 3}, kLeft, 3, {}},
      {"right on an action", TestItem{.text = "a", .kind = kItemAction, .options = {"go"}}, kRight, 0, {}},
      {"a disabled number", TestItem{.text = "n", .flags = kItemDisabled, .kind = kItemNumber, .value = 5,
                                     .previous = 5, .maximum = 10},
       kRight, 5, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t menu = Menu({test.item});
    Press(0, test.repeat);
    HandleInput(menu);
    EXPECT_EQ(Value(menu, 0), test.expected);
    EXPECT_EQ(Peek<int32_t>(Item(menu, 0) + 44), test.expected) << "the previous value follows";
    EXPECT_THAT(Events("value"), ElementsAreArray(test.notices));
    events_.clear();
  }
}

TEST_F(ContainerInputTest, DecideAndCancel) {
  struct Case {
    const char* name;
    TestItem item;
    uint32_t pressed;
    std::vector<std::string> events;
    uint32_t state;  // 0: unchanged
  };
  const TestItem plain{.text = "p"};
  const TestItem disabled{.text = "p", .flags = kItemDisabled};
  const TestItem action{.text = "a", .kind = kItemAction, .options = {"go"}};
  const TestItem disabled_action{.text = "a", .flags = kItemDisabled, .kind = kItemAction, .options = {"go"}};
  const TestItem stepped{.text = "s", .kind = kItemSteppedNumber, .maximum = 10};
  const uint32_t decided = Addr(sym::Widget_DecidedState);
  const uint32_t cancelled = Addr(sym::Widget_CancelledState);
  // The whole log is compared, so the stop has to come before the cancel sound. An action reacts
  // to 0x4 only along with another of its buttons: 0x8000 + 0x4 + 0x1 = 32773 is handed on whole,
  // while 0x4 alone does nothing. After activating, an action keeps its state, whereas a plain or
  // stepped item moves to the decided state.
  const std::vector<Case> cases = {
      {"decide", plain, kDecide, {"activate 0 0", "sound 1 on 1"}, decided},
      {"decide wins over cancel", plain, kDecide | kCancel, {"activate 0 0", "sound 1 on 1"}, decided},
      {"cancel stops the sounds first", plain, kCancel, {"stop", "sound 3 on 1"}, cancelled},
      {"decide on a disabled item does nothing", disabled, kDecide, {}, 0},
      {"cancel works on a disabled item", disabled, kCancel, {"stop", "sound 3 on 1"}, cancelled},
      {"an adjustable item decides silently", stepped, kDecide, {"activate 0 0"}, decided},
      {"an action reacts to its buttons", action, 0x0100, {"activate 0 256", "sound 1 on 1"}, 0},
      {"an action hands on all its buttons", action, kDecide | 0x8000 | 0x4,
       {"activate 0 32773", "sound 1 on 1"}, 0},
      {"an action ignores other buttons", action, 0x4, {}, 0},
      {"a disabled action cancels without stopping", disabled_action, kCancel, {"sound 3 on 1"}, cancelled},
      {"a disabled action ignores decide", disabled_action, kDecide, {}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t menu = Menu({test.item});
    Press(0, 0, test.pressed);
    HandleInput(menu);
    EXPECT_THAT(events_, ElementsAreArray(test.events));
    EXPECT_EQ(State(menu), test.state ? test.state : kInitialState);
    EXPECT_EQ(FrameLevelOf(menu), kStartLevel) << "no fade after a decision, a cancel or on an action";
    events_.clear();
  }
}

// Without a pad part, or without the hub, no controller reads any button
// either.
TEST_F(ContainerInputTest, ControllersOutsideTheRecordsReadNoButtons) {
  struct Case {
    int32_t controller;
    bool part = true;
    bool hub = true;
  };
  // The rows without the part or the hub come last: they stay away.
  for (const auto& [controller, part, hub] : {Case{5}, Case{-1}, Case{0, false}, Case{0, true, false}}) {
    SCOPED_TRACE(controller);
    Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), controller);
    const uint32_t menu = Menu({Plain(0), Plain(1)}, 0, controller);
    EXPECT_EQ(Peek<int32_t>(menu + 344), controller);
    // Buttons go to pads 0 to 4, so a read that slipped to a neighbouring record would show as a
    // moved cursor, a cancel sound or a sinking frame level.
    for (uint32_t pad = 0; pad < 5; ++pad) Press(pad, kDown, kCancel, kSeeThrough);
    if (!part) DropInputMapping();
    if (!hub) Poke<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console), 0);
    // Four steps of 12 from the start level of 200 would give 248, and the upper limit makes it
    // 240.
    for (int frame = 0; frame < 4; ++frame) HandleInput(menu);
    EXPECT_EQ(Peek<int32_t>(menu + 336), 0);
    EXPECT_THAT(events_, IsEmpty());
    EXPECT_EQ(FrameLevelOf(menu), 240) << "the frame still fades up";
  }
}

TEST_F(ContainerInputTest, SeeThroughFadesTheFrameWithinItsLimits) {
  const uint32_t menu = Menu({Plain(0)});
  const uint32_t help = Peek<uint32_t>(menu + offsetof(Widget, content_list));
  // The help list starts at 0, far from the menu's level, so equal levels after the very first
  // frame show that it takes over the menu's level instead of stepping its own.
  GiveFrame(help, 0);
  std::vector<int32_t> levels;
  for (int frame = 0; frame < 14; ++frame) {
    Press(0, 0, 0, frame < 12 ? kSeeThrough : 0);
    HandleInput(menu);
    levels.push_back(FrameLevelOf(menu));
    EXPECT_EQ(FrameLevelOf(help), FrameLevelOf(menu)) << "the help list follows";
  }
  // Each held frame takes 12 off, from 200 down to 68 after eleven; the twelfth would give 56 and
  // stops at the lower limit of 64. The two frames without the button add 12 each, giving 76 and
  // 88.
  EXPECT_THAT(levels, ElementsAre(188, 176, 164, 152, 140, 128, 116, 104, 92, 80, 68, 64, 76, 88));
  for (int frame = 0; frame < 20; ++frame) HandleInput(menu);
  EXPECT_EQ(FrameLevelOf(menu), 240);

  // 5 - 12 is -7, so the lower limit has to be applied to a signed result; read as unsigned, it
  // would be a huge level.
  Poke<int32_t>(Peek<uint32_t>(Peek<uint32_t>(menu + offsetof(Widget, named_item)) + 268) + kItemEntryWord512, 5);
  Press(0, 0, 0, kSeeThrough);
  HandleInput(menu);
  EXPECT_EQ(FrameLevelOf(menu), 64) << "a level that would fall below 0";
}

TEST_F(ContainerInputTest, FadeNeedsItsFlagAndAFrame) {
  const uint32_t plain = Menu({Plain(0)});
  Poke<uint8_t>(plain + 352, 0);
  HandleInput(plain);
  EXPECT_EQ(FrameLevelOf(plain), kStartLevel);

  // The base build now gives no frame, so the word for it stays 0 and HandleInput has to get by
  // without following it.
  base_build_frame_ = false;
  const uint32_t frameless = Menu({Plain(0)});
  HandleInput(frameless);
  EXPECT_EQ(Peek<uint32_t>(frameless + offsetof(Widget, named_item)), 0u);
}

TEST_F(ContainerInputTest, TheFirstFrameAfterTheBuildNotifiesItemZero) {
  // Built directly instead of through Menu, so the previous index is still -1 and differs from the
  // cursor at 0. The second frame is silent because the previous index has become 0.
  const uint32_t menu = NewBuiltContainer({Plain(7), Plain(8)});
  HandleInput(menu);
  EXPECT_THAT(events_, ElementsAre("select 0 -1", "help 7 0"));
  EXPECT_EQ(Peek<int32_t>(menu + 340), 0);
  events_.clear();
  HandleInput(menu);
  EXPECT_THAT(events_, IsEmpty());
}

}  // namespace
}  // namespace orvane::main_image
