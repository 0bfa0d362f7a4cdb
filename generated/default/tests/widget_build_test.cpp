// The widget's build from its definition and its size operation, over
// doubles of the definition-driven set-up.

#include <gtest/gtest.h>

#include "generated/default/engine/task_group.h"
#include "generated/default/tests/widget_layer_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using Floats = std::pair<float, float>;

// Both factors are exact in binary floating point, so the tests can compare results with plain
// equality: a width of 100 becomes 100 * 1.5 = 150, with no rounding to allow for.
constexpr float kDisplayScale = 1.5f;
constexpr float kIndent = 0.25f;
// The doubles treat the definition as an opaque number and print it in decimal, so 0x5000 shows up
// in the expected lines as "objects 20480".
constexpr uint32_t kDefinition = 0x5000;

// Each double logs a line to the inherited events_ and leaves behind just enough guest memory for
// the build to go on. entry_count_ and size_part_ are read when a double runs, not when it is
// registered, so a test sets them before the call they should affect. model_ holds the model made
// last.
class WidgetBuildTest : public WidgetLayerTest {
 protected:
  WidgetBuildTest() {
    Poke<float>(Addr(sym::WidgetDisplayScale), kDisplayScale);
    Poke<float>(Addr(sym::WidgetIndentFactor), kIndent);
    PokeText(sym::Widget_ModelBlockName, "open");
    PokeText(sym::Widget_SizePartKey, "size");
    // The picture's lists as the widget's update reaches them.
    SeedTable(sym::VisualList_vtable, {FreeingDestructor(), NewRoutine(), NewRoutine()});
    SeedTable(sym::PositionNode_vtable, {FreeingDestructor(), NewRoutine(), NewRoutine()});
    // Starts the parts object hidden, so the test sees a 0 in that byte only if the build clears
    // it.
    RegisterRoutine(ThisImage(), sym::FourPartObject_FourPartObject, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint8_t>(uint32_t(ctx.r3) + offsetof(Task, hidden), 1);
      events_.push_back("parts");
    });
    RegisterRoutine(ThisImage(), sym::BuildObjectsFromDefinition, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("objects " + std::to_string(uint32_t(ctx.r4)));
    });
    // Stands in for the model's constructor. It copies the name into the log before releasing the
    // string, because the release may free the characters. The model starts hidden, and its
    // entries fill the range from first to end; with entry_count_ at 0 both ends are 0, which
    // gives an empty range.
    RegisterRoutine(ThisImage(), sym::NamedItem_NamedItem, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t model = uint32_t(ctx.r3);
      model_ = model;
      events_.push_back("model " + ReadString(uint32_t(ctx.r5)));
      GuestContext c = Guest();
      ReleaseString(c, gp<GuestString>(uint32_t(ctx.r5)));
      const uint32_t entries = entry_count_ ? Alloc(entry_count_ * kNamedItemEntrySize) : 0;
      Poke<uint8_t>(model + offsetof(NamedItemEntries, hidden), 1);
      Poke<uint32_t>(model + offsetof(NamedItemEntries, first), entries);
      Poke<uint32_t>(model + offsetof(NamedItemEntries, end), entries + entry_count_ * kNamedItemEntrySize);
    });
    // The log tells whether the block is read into the entry list of the model made last or into
    // some other object, so a wrong target address fails the comparison of events.
    RegisterRoutine(ThisImage(), sym::ReadParameterBlock, [this](PPCContext& ctx, uint8_t*) {
      const std::string on = uint32_t(ctx.r3) == model_ + kModelEntryList ? "on the model " : "elsewhere ";
      events_.push_back("block " + on + ReadText(uint32_t(ctx.r4)) + " " + std::to_string(uint32_t(ctx.r5)));
    });
    // Answers from size_part_: a value of 0 or more is written through the out pointer and
    // reported as found. At -1 the out word stays untouched and the result is 0, so the caller has
    // to check the result before using the index.
    RegisterRoutine(ThisImage(), sym::Entry524List_FindByKey, [this](PPCContext& ctx, uint8_t*) {
      events_.push_back("find " + ReadText(uint32_t(ctx.r4)));
      if (size_part_ >= 0) Poke<uint32_t>(uint32_t(ctx.r5), uint32_t(size_part_));
      ctx.r3 = size_part_ >= 0 ? 1 : 0;
    });
    // The argument is the address of the list inside the model, so the model is found by going
    // back kModelEntryList bytes. Index 1 then gives first plus one entry size. The index is not
    // checked against end.
    RegisterRoutine(ThisImage(), sym::Entry524List_At, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t model = uint32_t(ctx.r3) - kModelEntryList;
      ctx.r3 = Peek<uint32_t>(model + offsetof(NamedItemEntries, first)) + uint32_t(ctx.r4) * kNamedItemEntrySize;
    });
  }

  // Reads bytes up to the first zero byte, which is left out of the result. The text must be
  // terminated, as nothing else ends the loop.
  std::string ReadText(uint32_t at) {
    std::string text;
    while (const uint8_t ch = Peek<uint8_t>(at++)) text += char(ch);
    return text;
  }

  // A widget in the Build state, bound to the definition, named "panel".
  uint32_t NewBoundWidget(uint32_t definition = kDefinition) {
    // The pairs differ from each other so that a value copied from the wrong field is noticed. The
    // hidden offset of 3, 3 and the frame count of 9 are leftovers for the build to overwrite; if
    // they started at 0, a build that forgot to reset them would still pass.
    const uint32_t widget = NewWidget();
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(widget + offsetof(Widget, name)), String("panel"), 5);
    Poke<uint32_t>(widget + offsetof(Widget, definition), definition);
    SetPair(widget + offsetof(Widget, size), 30.0f, 20.0f);
    SetPair(widget + offsetof(Widget, position), 5.0f, 6.0f);
    SetPair(widget + offsetof(Widget, offset), 7.0f, 8.0f);
    SetPair(widget + offsetof(Widget, hidden_offset), 3.0f, 3.0f);
    Poke<int32_t>(widget + offsetof(Widget, animator_frames), 9);
    SetState(widget, sym::Widget_BuildStub);
    return widget;
  }
  uint32_t Field(uint32_t widget, size_t offset) { return Peek<uint32_t>(widget + uint32_t(offset)); }

  uint32_t model_ = 0;
  uint32_t entry_count_ = 2;
  int32_t size_part_ = -1;
};

// Calls the build directly, so neither the parent list nor the state dispatch takes part. The one
// "size" line comes from the base fixture's probe in the size slot, which shows that the build
// sets the size through the virtual table and does so last.
TEST_F(WidgetBuildTest, TheBuildLinksThePictureUnderTheWidgetAndSelectsAppear) {
  const uint32_t widget = NewBoundWidget();
  Call(sym::Widget_Build, widget);

  EXPECT_EQ(events_, (std::vector<std::string>{"parts", "objects 20480", "model panel", "block on the model open 0",
                                               "size 30.000000 20.000000"}));
  const uint32_t visual = Field(widget, offsetof(Widget, visual_list));
  const uint32_t node = Field(widget, offsetof(Widget, display_node));
  const uint32_t parts = Field(widget, offsetof(Widget, parts_object));
  const uint32_t model = Field(widget, offsetof(Widget, named_item));
  ASSERT_TRUE(visual && node && parts && model);
  EXPECT_EQ(ListChildren(widget + offsetof(TaskGroup, parallel)), std::vector<uint32_t>{visual});
  EXPECT_EQ(ListChildren(visual), std::vector<uint32_t>{node});
  EXPECT_EQ(ListChildren(node), (std::vector<uint32_t>{model, parts})) << "the model draws before the parts object";
  EXPECT_EQ(Peek<uint32_t>(visual), Addr(sym::VisualList_vtable));
  EXPECT_EQ(Peek<uint32_t>(node), Addr(sym::PositionNode_vtable));
  // The 32-bit read at the hidden byte takes in the three bytes after it as well, so one
  // comparison with 0 covers all four.
  for (const uint32_t list : {visual, node}) {
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(Task, state)), 0u);
    EXPECT_EQ(Peek<uint32_t>(list + offsetof(Task, hidden)), 0u) << "the hidden byte and the three flags";
  }
  EXPECT_EQ(Peek<uint8_t>(parts + offsetof(Task, hidden)), 0);
  EXPECT_EQ(ModelHidden(widget), 0);
  EXPECT_EQ(EntryVisible(widget), 1);
  EXPECT_EQ(Peek<uint8_t>(Entry(widget) + kNamedItemEntrySize + kItemEntryShown), 0) << "only the first entry";

  EXPECT_EQ(Frame(widget), 0);
  // The 3, 3 and the 9 frames put in by NewBoundWidget must be gone, while the offset of 7, 8 has
  // to arrive in the shown offset.
  EXPECT_EQ(PeekVec(widget + offsetof(Widget, hidden_offset)), (Floats{kNeutral, kNeutral}));
  EXPECT_EQ(PeekVec(widget + offsetof(Widget, shown_offset)), (Floats{7.0f, 8.0f}));
  EXPECT_EQ(PeekVec(node + offsetof(DisplayNode, position)), (Floats{5.0f, 6.0f}));
  EXPECT_EQ(PeekVec(node + offsetof(DisplayNode, second_position)), (Floats{5.0f, 6.0f}));
  EXPECT_EQ(PeekVec(node + offsetof(DisplayNode, offset)), (Floats{kNeutral, kNeutral}));
  EXPECT_EQ(Peek<float>(node + offsetof(DisplayNode, value)), kNeutral);
  EXPECT_EQ(PeekVec(node + offsetof(DisplayNode, fourth_pair)), (Floats{kRestOffset, kRestOffset}));
  EXPECT_EQ(PeekVec(node + offsetof(DisplayNode, fifth_pair)), (Floats{kIndent, kIndent}));
  EXPECT_EQ(State(widget), Addr(sym::Widget_AppearStub));
}

// The build does not look for an earlier picture: the visual_list field moves on to the new list,
// and the old one stays linked in front of it under the widget.
TEST_F(WidgetBuildTest, ASecondBuildAddsASecondPicture) {
  const uint32_t widget = NewBoundWidget();
  Call(sym::Widget_Build, widget);
  const uint32_t first = Field(widget, offsetof(Widget, visual_list));
  Call(sym::Widget_Build, widget);
  const uint32_t second = Field(widget, offsetof(Widget, visual_list));
  EXPECT_NE(first, second);
  EXPECT_EQ(ListChildren(widget + offsetof(TaskGroup, parallel)), (std::vector<uint32_t>{first, second}));
}

// Allocations are counted from the start of the build: 1 is the visual list, 2 the position node,
// 3 the parts object and 4 the model. A failure also drops what depends on it; without the visual
// list, for example, none of the other three is made. The size, the shown offset and the switch to
// Appear happen in each case.
TEST_F(WidgetBuildTest, WhatCouldNotBeMadeIsSkippedWithWhatUsesIt) {
  struct Case {
    std::string name;
    uint32_t definition;
    uint32_t failing;  // allocation number, 0 for none
    uint32_t entries;
    std::vector<bool> made;  // visual list, position node, parts object, model
    std::vector<std::string> events;
  };
  const std::string size = "size 30.000000 20.000000";
  for (const Case& test : {
           Case{"no definition", 0, 0, 2, {true, true, false, false}, {size}},
           Case{"no visual list", kDefinition, 1, 2, {false, false, false, false}, {size}},
           Case{"no position node", kDefinition, 2, 2, {true, false, false, false}, {size}},
           Case{"no parts object", kDefinition, 3, 2, {true, true, false, false}, {size}},
           Case{"no model", kDefinition, 4, 2, {true, true, true, false}, {"parts", "objects 20480", size}},
           Case{"a model without entries", kDefinition, 0, 0, {true, true, true, true},
                {"parts", "objects 20480", "model panel", "block on the model open 0", size}},
       }) {
    // The cases share one fixture, and widgets of earlier cases stay in the parent list, where the
    // frames at the end of a case update them too. Clearing the log keeps their lines out of the
    // next comparison.
    SCOPED_TRACE(test.name);
    events_.clear();
    entry_count_ = test.entries;
    const uint32_t widget = NewBoundWidget(test.definition);
    {
      // The failing allocator lives only for the build. The widget is made before it exists, so
      // its allocations do not shift the numbering, and the frames that follow allocate normally
      // again.
      std::optional<xrt::testkit::FailingAllocator> fail;
      if (test.failing) fail.emplace(test.failing);
      Call(sym::Widget_Build, widget);
    }
    const std::vector<bool> made = {Field(widget, offsetof(Widget, visual_list)) != 0,
                                    Field(widget, offsetof(Widget, display_node)) != 0,
                                    Field(widget, offsetof(Widget, parts_object)) != 0,
                                    Field(widget, offsetof(Widget, named_item)) != 0};
    EXPECT_EQ(made, test.made);
    EXPECT_EQ(events_, test.events);
    EXPECT_EQ(State(widget), Addr(sym::Widget_AppearStub));
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, shown_offset)), (Floats{7.0f, 8.0f}));
    // The unbuilt parts do not stop the appear.
    for (int frame = 0; frame < 13; ++frame) UpdateParent();
    EXPECT_EQ(State(widget), Addr(sym::Widget_IdleStub));
  }
}

// Widget_SetSize is called directly because the table's size slot holds the probe. Size part 1 is
// the second entry, which gets 100 * 1.5 = 150 and 40 * 1.5 = 60, while the first keeps its zeros.
// The widget's own size field keeps the unscaled 100, 40 even when there is no model or no such
// part.
TEST_F(WidgetBuildTest, SetSizeScalesTheSizePartByTheDisplayScale) {
  struct Case {
    std::string name;
    bool built;
    int32_t size_part;
    std::vector<std::string> events;
    Floats first_scale;
    Floats second_scale;
  };
  for (const Case& test : {Case{"no model", false, 1, {}, {0, 0}, {0, 0}},
                           Case{"no size part", true, -1, {"find size"}, {0, 0}, {0, 0}},
                           Case{"size part 1", true, 1, {"find size"}, {0, 0}, {150.0f, 60.0f}}}) {
    SCOPED_TRACE(test.name);
    size_part_ = test.size_part;
    const uint32_t widget = NewBoundWidget();
    if (test.built) Call(sym::Widget_Build, widget);
    // Drops the lines logged by the build, so only those of the size operation are compared.
    events_.clear();
    Call(sym::Widget_SetSize, widget, ByValue<Vec2>{MakeVec2(100.0f, 40.0f)});
    EXPECT_EQ(PeekVec(widget + offsetof(Widget, size)), (Floats{100.0f, 40.0f}));
    EXPECT_EQ(events_, test.events);
    // An unbuilt widget has no model, so there is no entry whose scale could be read.
    if (!test.built) continue;
    EXPECT_EQ(PeekVec(Entry(widget) + kItemEntryScale), test.first_scale);
    EXPECT_EQ(PeekVec(Entry(widget) + kNamedItemEntrySize + kItemEntryScale), test.second_scale);
  }
}

}  // namespace
}  // namespace orvane::main_image
