/*
 * Calls the container's notice handlers directly and checks the colours, texts, help and sounds
 * they cause. The handlers take their numbers two to an argument, packed by Pair, and those that
 * touch cells get a container that has been built. Called this way, a handler can be given an
 * index other than the cursor at 336, which shows which of the two an effect follows. The event
 * log has to be cleared between cases.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/sound/sound_system.h"
#include "generated/default/tests/container_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The first number goes to the high half. Casting the second to uint32_t keeps a negative one from
// spreading its sign over the first: Pair(0, -1) is 0xFFFFFFFF, with the high half still 0.
uint64_t Pair(int32_t first, int32_t second) { return uint64_t(uint32_t(first)) << 32 | uint32_t(second); }

class ContainerResponsesTest : public ContainerTest {
 protected:
  void Select(uint32_t menu, int32_t index, int32_t previous) {
    Call(sym::ContainerWidget_SelectionChanged, menu, Pair(index, previous));
  }
  std::vector<uint32_t> Colours(uint32_t menu) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < ItemCountOf(menu); ++i) {
      out.push_back(LabelColour(menu, i));
      out.push_back(ValueColour(menu, i));
    }
    return out;
  }
};

TEST_F(ContainerResponsesTest, SelectionHighlightsTheIndexAndShowsTheCurrentHelp) {
  const TestItem action{.text = "go", .id = 30, .kind = kItemAction, .options = {"Go"}};
  const std::vector<TestItem> items = {{.text = "a", .id = 10}, {.text = "b", .id = 20, .flags = kItemDisabled},
                                       action};
  struct Case {
    const char* name;
    int32_t current;
    int32_t index;
    int32_t previous;
    std::vector<uint32_t> colours;  // label and value of each item
    std::vector<std::string> events;
  };
  const uint32_t n = kCellNormal, d = kCellDisabled, h = kCellHighlight, dh = kCellDisabledHighlight;
  // Highlight and help part ways when current is 1 and index 0: item 0 is coloured, but the help
  // shown is that of id 20. A previous index of -1 marks the first notice and keeps it silent.
  const std::vector<Case> cases = {
      {"the first notice is silent", 0, 0, -1, {h, h, d, d, n, n}, {"help 10 0"}},
      {"a move sounds", 0, 0, 2, {h, h, d, d, n, n}, {"sound 5 on 1", "help 10 0"}},
      {"a disabled item", 1, 1, 0, {n, n, dh, dh, n, n}, {"sound 5 on 1", "help 20 1"}},
      {"an action keeps its value colour", 2, 2, 1, {n, n, d, d, h, n}, {"sound 5 on 1", "help 30 0"}},
      {"the help follows current, the highlight the index", 1, 0, 1, {h, h, d, d, n, n},
       {"sound 5 on 1", "help 20 1"}},
      {"index -1 only resets the colours", 0, -1, 0, {n, n, d, d, n, n}, {}},
      {"an index past the cells only resets the colours", 0, 3, 0, {n, n, d, d, n, n}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t menu = NewBuiltContainer(items);
    for (uint32_t i = 0; i < 3; ++i) {
      // A colour that no case expects, so a cell the handler skips fails the comparison.
      Poke<uint32_t>(LabelCell(menu, i) + 128, 0x11111111);
      Poke<uint32_t>(ValueCell(menu, i) + 128, 0x11111111);
    }
    Poke<int32_t>(menu + 336, test.current);
    Select(menu, test.index, test.previous);
    EXPECT_THAT(Colours(menu), ElementsAreArray(test.colours));
    EXPECT_THAT(events_, ElementsAreArray(test.events));
    EXPECT_EQ(ValueText(menu, 2), test.current == 2 ? "[Go]" : "/Go\\") << "the value texts are refreshed";
    events_.clear();
  }
}

TEST_F(ContainerResponsesTest, WithoutAHelpListNoHelpIsShown) {
  const uint32_t menu = NewBuiltContainer({{.text = "a", .id = 10}});
  Poke<uint32_t>(menu + offsetof(Widget, content_list), 0);
  Select(menu, 0, 0);
  EXPECT_THAT(events_, ElementsAre("sound 5 on 1"));
}

TEST_F(ContainerResponsesTest, ValueChangesSoundByTheirPreviousValue) {
  struct Case {
    int32_t value;
    int32_t previous;
    bool sounds;
  };
  // From a negative value only a change by 1 sounds: -3 to -2 does, -300 to -200 does not. From 0
  // upwards the size of the change does not matter, as 3 to 1000 shows.
  const std::vector<Case> cases = {
      {-2, -3, true},     // one step from a negative value
      {-3, -2, true},
      {-200, -300, false},  // a big step from a negative value
      {-5, 0, true},      // any change from 0 or more
      {1000, 3, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.value) + " from " + std::to_string(test.previous));
    const uint32_t menu = NewBuiltContainer(
        {{.text = "n", .kind = kItemSteppedNumber, .value = test.value, .minimum = -1000, .maximum = 1000}});
    Call(sym::ContainerWidget_ValueChanged, menu, Pair(test.value, test.previous), Pair(-1000, 1000));
    // The right arrow is left off at 1000, the maximum; the left one stays because each value here
    // is above the minimum of -1000.
    EXPECT_EQ(ValueText(menu, 0), "<" + std::to_string(test.value) + (test.value < 1000 ? ">" : ""));
    EXPECT_EQ(events_, test.sounds ? std::vector<std::string>{"sound 6 on 1"} : std::vector<std::string>{});
    events_.clear();
  }
}

TEST_F(ContainerResponsesTest, AValueChangeFormsTheActionTextWithItsNormalMarks) {
  const uint32_t menu = NewBuiltContainer({{.text = "go", .kind = kItemAction, .options = {"Go"}}});
  // The first frame sends the selection notice, which refreshes the texts and gives the current
  // item its brackets. A later value change uses the normal marks even for the current item, until
  // the next selection notice.
  HandleInput(menu);
  EXPECT_EQ(ValueText(menu, 0), "[Go]");
  Call(sym::ContainerWidget_ValueChanged, menu, Pair(0, 0), Pair(0, 0));
  EXPECT_EQ(ValueText(menu, 0), "/Go\\");
  Select(menu, 0, 0);
  EXPECT_EQ(ValueText(menu, 0), "[Go]");
}

TEST_F(ContainerResponsesTest, ActivationSoundsUnlessAnAdjustableItemIsUnflagged) {
  struct Case {
    int32_t kind;
    uint32_t flags;
    bool sounds;
  };
  const std::vector<Case> cases = {
      {kItemPlain, 0, true},         {kItemNumber, 0, false},
      {kItemSteppedNumber, 0, false}, {kItemSteppedNumber, kItemSoundOnActivate, true},
      {kItemChoice, 0, false},       {kItemChoice, kItemSoundOnActivate, true},
      {kItemAction, 0, true},        {7, 0, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.kind) + " flags " + std::to_string(test.flags));
    // The item under test sits at index 1 behind a plain one, so a handler that looked at item 0
    // would sound in every row.
    const uint32_t menu = NewContainer({{.text = "x"}, {.text = "i", .flags = test.flags, .kind = test.kind,
                                                        .options = {"o"}}});
    Call(sym::ContainerWidget_ItemActivated, menu, Pair(1, 0x100));
    EXPECT_EQ(events_, test.sounds ? std::vector<std::string>{"sound 1 on 1"} : std::vector<std::string>{});
    events_.clear();
  }
}

TEST_F(ContainerResponsesTest, SoundsPlayOnTheFirstFreeSlot) {
  const uint32_t menu = NewContainer({{.text = "p"}});
  struct Case {
    std::vector<uint32_t> busy;
    int32_t slot;
  };
  // The search starts at slot 1 and goes upwards, so slot 0 is passed over even when free: with 1
  // and 2 busy the sound goes to 3. With 1 to 7 taken, slot 1 is used again.
  const std::vector<Case> cases = {
      {{}, 1}, {{1, 2}, 3}, {{0, 1, 3}, 2}, {{1, 2, 3, 4, 5, 6}, 7}, {{1, 2, 3, 4, 5, 6, 7}, 1},
  };
  for (const Case& test : cases) {
    for (uint32_t slot = 0; slot < kSoundSlotCount; ++slot) {
      // A first word of 0 means a free slot; clearing them all undoes the busy marks of the case
      // before.
      Poke<uint32_t>(sound_ + offsetof(SoundSystem, slots) + slot * uint32_t(sizeof(SoundSlot)), 0);
    }
    for (const uint32_t slot : test.busy) {
      Poke<uint32_t>(sound_ + offsetof(SoundSystem, slots) + slot * uint32_t(sizeof(SoundSlot)), 0xCE);
    }
    Call(sym::ContainerWidget_ItemActivated, menu, Pair(0, 0));
    EXPECT_THAT(events_, ElementsAre("sound 1 on " + std::to_string(test.slot)));
    events_.clear();
  }
}

}  // namespace
}  // namespace orvane::main_image
