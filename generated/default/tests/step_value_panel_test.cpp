// The step value panel: its build and layout, showing and hiding, the
// playing controller's input, value changes with their popups, and the
// per-frame step.

#include "generated/default/play/step_value_panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/screen_settings.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/widgets/text_label.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Image constants, distinct so that the layout's terms can be told apart.
constexpr float kCaptionScale = 1.5f;
constexpr float kItemX = 11.0f;
constexpr float kItemY = 12.0f;
constexpr float kWidthMargin = 40.0f;
constexpr float kHeightMargin = 30.0f;
constexpr float kAlignment = 0.5f;
constexpr float kAnchorX = 320.0f;
constexpr float kCaptionY = 64.0f;  // also the fade step after the hold
constexpr float kValueY = 7.0f;
constexpr float kShadowX = 2.0f;
constexpr float kDrift = -3.0f;
constexpr uint32_t kDefinitionRoot = 0x82100000;
constexpr uint32_t kOverlayDefinition = 0x82100100;
// The base constructor's double puts this into state_routine, so a fresh panel that still holds it
// has kept the state of its base.
constexpr uint32_t kInitialState = 0x82000200;
// Stands for a state that is neither closing nor idle, which showing the panel must leave as it
// is.
constexpr uint32_t kOtherState = 0x82000300;

// Indexed by the stored value, which runs from 0 to 8 and is shown less 4: 0 reads "-4", 4 reads
// "0" and 8 reads "+4".
const char* const kStepTexts[9] = {"-4", "-3", "-2", "-1", "0", "+1", "+2", "+3", "+4"};

// Runs the panel's code against small doubles of the widget base, the text lookup, the labels and
// the sprites, so that sizes, positions and texts are known beforehand. Construct runs the
// constructor alone; Built also runs the build, which creates the labels, the sprites and the
// display node. Tests that read node_ or a label therefore need Built. Many of the fields at the
// end hold what the doubles were given last.
class StepValuePanelTest : public MainImageTest {
 protected:
  StepValuePanelTest() {
    SeedTaskModel();
    SeedImage();
    SeedFrontEnd();
    RegisterWidgetDoubles();
    RegisterTextDoubles();
  }

  // The panel reads its layout numbers and literals from image memory, so they have to be in place
  // before it is constructed.
  void SeedImage() {
    auto put = [this](DataSymbol symbol, float value) { Poke<float>(Addr(symbol), value); };
    put(sym::ZeroFloat, 0.0f);
    put(sym::OneFloat, 1.0f);
    put(sym::StepPanelPairX, 5.0f);
    put(sym::StepPanelPairY, 6.0f);
    put(sym::StepPanelCaptionScale, kCaptionScale);
    put(sym::StepPanelItemX, kItemX);
    put(sym::StepPanelItemY, kItemY);
    put(sym::StepPanelWidthMargin, kWidthMargin);
    put(sym::StepPanelHeightMargin, kHeightMargin);
    put(sym::StepPanelAlignment, kAlignment);
    put(sym::StepPanelAnchorX, kAnchorX);
    put(sym::StepPanelCaptionY, kCaptionY);
    put(sym::StepPanelValueY, kValueY);
    put(sym::StepPanelShadowX, kShadowX);
    put(sym::StepPanelPopupDrift, kDrift);
    PokeText(Addr(sym::StepValueWidget_Name), "StepPanel12!");
    PokeText(Addr(sym::StepValueWidget_CaptionKey), "caption");
    PokeText(Addr(sym::StepValueWidget_ValueKey), "initial");
    PokeText(Addr(sym::StepValueWidget_ItemName), "item");
    PokeText(Addr(sym::StepValueWidget_ItemBlock), "block");
    PokeText(Addr(sym::StepValueWidget_PopupSection), "popups");
    // A value has two texts under one key, told apart by the section. For value 3 the key is "k3":
    // "/k3" gives "-1" for the value label and "popups/k3" gives "was -1" for the popup.
    for (uint32_t v = 0; v < 9; ++v) {
      const std::string key = "k" + std::to_string(v);
      Poke<uint32_t>(Addr(sym::StepKeyTable) + 4 * v, String(key));
      texts_["/" + key] = kStepTexts[v];
      texts_["popups/" + key] = std::string("was ") + kStepTexts[v];
    }
    texts_["/caption"] = "Speed";
    texts_["/initial"] = "normal";
    // Slot 0 holds the destructor, slot 3 the update and slot 8 a double that takes the panel's
    // new size as a packed pair and keeps it in size_ for the layout test.
    SeedTable(sym::StepValueWidget_vtable,
              {Addr(sym::StepValueWidget_DeletingDestructor), 0, 0, Addr(sym::StepValueWidget_Update), 0, 0, 0, 0,
               NewRoutine([this](PPCContext& ctx, uint8_t*) { size_ = PairOf(ctx.r4); })});
  }
  void PokeText(uint32_t at, const std::string& text) {
    // The loop runs one past the last character to write the terminating 0.
    for (size_t i = 0; i <= text.size(); ++i) Poke<uint8_t>(at + uint32_t(i), i < text.size() ? text[i] : 0);
  }

  void SeedFrontEnd() {
    root_ = Alloc(500);
    Poke<uint32_t>(Addr(sym::FrontEndRootPointer), root_);
    // Slots 3 and 4 both carry id 1, so the constructor test can tell a search that stops at the
    // first match from one that runs on to the last.
    SetTextTableIds({0, 0, 5, 1, 1, 0, 0, 0});
    overlay_ = Alloc(sizeof(StageOverlay));
    Poke<uint32_t>(overlay_ + offsetof(StageOverlay, definition_root), kOverlayDefinition);
    Poke<uint32_t>(root_ + offsetof(FrontEndRoot, stage_overlay), overlay_);

    mapping_ = SeedInputMapping(sizeof(InputMapping));

    // The layout setting is reached through two pointers, from the save data to the screen
    // settings. Tests change game_state_ directly to move the node.
    const uint32_t save_data = Alloc(16);
    game_state_ = Alloc(sizeof(ScreenSettings));
    Poke<uint32_t>(Addr(sym::SaveDataPointer), save_data);
    Poke<uint32_t>(save_data + offsetof(SaveDataObject, screen_settings), game_state_);
  }
  // Slot i's id; slot i's table root is kDefinitionRoot + i.
  void SetTextTableIds(std::vector<uint32_t> ids) {
    // ids is read without a bounds check, so it needs at least kTextTableSlots elements.
    for (uint32_t i = 0; i < kTextTableSlots; ++i) {
      const uint32_t slot = root_ + kFirstTextTableSlot + kTextTableSlotSize * i;
      Poke<uint32_t>(slot + offsetof(TextTableSlot, id), ids[i]);
      Poke<uint32_t>(slot + offsetof(TextTableSlot, file), kDefinitionRoot + i);
    }
  }

  // Two floats travel in one 64-bit register, x in the upper half and y in the lower.
  // 0x3F800000'40000000 is therefore x 1.0 and y 2.0.
  static Vec2 PairOf(uint64_t reg) {
    Vec2 v;
    v.x = std::bit_cast<float>(uint32_t(reg >> 32));
    v.y = std::bit_cast<float>(uint32_t(reg));
    return v;
  }
  uint32_t Table(std::vector<uint32_t> slots) {
    const uint32_t table = Alloc(uint32_t(slots.size()) * 4);
    for (size_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(table + uint32_t(i) * 4, slots[i]);
    return table;
  }

  void RegisterWidgetDoubles() {
    DoubleWidgetConstructor(kInitialState);
    RegisterRoutine(ThisImage(), sym::Widget_Build, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t widget = uint32_t(ctx.r3);
      node_ = Alloc(sizeof(DisplayNode));
      // An empty list's tail link points at its own head, so the first child appended is written
      // into head. Left at 0, the append would have no valid place to write its link.
      Poke<uint32_t>(node_ + offsetof(TaskList, tail_link), node_ + offsetof(TaskList, head));
      Poke<uint32_t>(widget + offsetof(Widget, display_node), node_);
      base_item_ = NewItemWithEntries(1);
      Poke<uint32_t>(widget + offsetof(Widget, named_item), base_item_);
    });
    RegisterRoutine(ThisImage(), sym::Widget_Destructor, [this](PPCContext& ctx, uint8_t*) {
      // Keeps the vtable word the object has when the base destructor is entered, which shows
      // whether the panel's destructor had already switched it to the base's table.
      base_destroyed_with_ = Peek<uint32_t>(uint32_t(ctx.r3));
    });
    // The widget base's hide task, deleted by its list once finished.
    SeedTable(sym::WidgetGroup_vtable, {FreeingDestructor()});
    RegisterRoutine(ThisImage(), sym::FourPartObject_FourPartObject, [this](PPCContext& ctx, uint8_t*) {
      // Parts start out hidden in the doubles. The build test's check for a 0 flag thus holds only
      // if the panel itself uncovers them.
      Poke<uint8_t>(uint32_t(ctx.r3) + offsetof(Task, hidden), 1);
    });
    RegisterRoutine(ThisImage(), sym::BuildObjectsFromDefinition, [this](PPCContext& ctx, uint8_t*) {
      built_from_ = uint32_t(ctx.r4);
    });
    RegisterRoutine(ThisImage(), sym::NamedItem_NamedItem, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t item = uint32_t(ctx.r3);
      item_parent_ = uint32_t(ctx.r4);
      item_name_ = ReadString(uint32_t(ctx.r5));
      Poke<uint8_t>(item + offsetof(NamedItemEntries, hidden), 1);
      // The extra 4 bytes keep the block from being empty when entry_count_ is 0. First and end
      // are then equal but still a real address, so an entry check has to compare the two and not
      // test for null.
      const uint32_t entries = Alloc(entry_count_ * kNamedItemEntrySize + 4);
      Poke<uint32_t>(item + offsetof(NamedItemEntries, first), entries);
      Poke<uint32_t>(item + offsetof(NamedItemEntries, end), entries + entry_count_ * kNamedItemEntrySize);
      // Whatever the item's parameter area begins with: a word the panel
      // must not take for the area.
      Poke<uint32_t>(item + 16, kItemNode);
      panel_item_ = item;
    });
    RegisterRoutine(ThisImage(), sym::ReadParameterBlock, [this](PPCContext& ctx, uint8_t*) {
      // The named item's own parameter area, in the item at +16.
      EXPECT_EQ(uint32_t(ctx.r3), panel_item_ + 16);
      parameter_block_ = ReadCString(uint32_t(ctx.r4));
      EXPECT_EQ(ctx.r5, 0u);
    });
  }
  // Makes the item that stands in for the widget base's own; it has entries but, unlike the
  // panel's item, no parent, name or parameter area.
  uint32_t NewItemWithEntries(uint32_t count) {
    const uint32_t item = Alloc(556);
    const uint32_t entries = Alloc(count * kNamedItemEntrySize + 4);
    Poke<uint32_t>(item + offsetof(NamedItemEntries, first), entries);
    Poke<uint32_t>(item + offsetof(NamedItemEntries, end), entries + count * kNamedItemEntrySize);
    return item;
  }

  void RegisterTextDoubles() {
    RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
      const std::string key = ReadString(uint32_t(ctx.r4));
      const std::string section = ReadString(uint32_t(ctx.r5));
      // An unknown key yields an empty text, so a wrong key or section shows up as an empty label
      // instead of stopping the test.
      const std::string text = texts_.count(section + "/" + key) ? texts_[section + "/" + key] : "";
      GuestContext c = Guest();
      AssignChars(c, gp<GuestString>(uint32_t(ctx.r3)), String(text), uint32_t(text.size()));
    });
    // Slot 0 frees the label, slot 4 stores a position passed as a packed pair, and slot 5 copies
    // the position of the label in r4 to the buffer in r3. The panel moves and reads its labels
    // through these slots, so their order has to match its calls.
    label_table_ = Table({FreeingDestructor(), 0, 0, 0,
                          NewRoutine([this](PPCContext& ctx, uint8_t*) {
                            const Vec2 at = PairOf(ctx.r4);
                            Poke<float>(uint32_t(ctx.r3) + offsetof(TextLabel, position), at.x);
                            Poke<float>(uint32_t(ctx.r3) + offsetof(TextLabel, position) + 4, at.y);
                          }),
                          NewRoutine([this](PPCContext& ctx, uint8_t*) {
                            const uint32_t at = uint32_t(ctx.r4) + offsetof(TextLabel, position);
                            Poke<uint64_t>(uint32_t(ctx.r3), Peek<uint64_t>(at));
                          })});
    RegisterRoutine(ThisImage(), sym::TextLabel_TextLabel, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t label = uint32_t(ctx.r3);
      Poke<uint32_t>(label, label_table_);
      Poke<uint8_t>(label + offsetof(Task, hidden), 1);
      // A label draws with the sprite handed to it here, which is how the tests pair labels with
      // sprites.
      Poke<uint32_t>(label + offsetof(TextLabel, font), uint32_t(ctx.r4));
    });
    RegisterRoutine(ThisImage(), sym::TextLabel_SetTextUtf8, [this](PPCContext& ctx, uint8_t*) {
      label_texts_[uint32_t(ctx.r3)] = ReadString(uint32_t(ctx.r4));
      GuestContext c = Guest();
      // The string is passed by value, so the called routine owns it and has to release its
      // storage. The text is copied out first, because it cannot be read after that.
      ReleaseString(c, gp<GuestString>(uint32_t(ctx.r4)));
    });
    // A text is 10 units wide a character; its height tells the sprite's
    // scale and the length apart.
    RegisterRoutine(ThisImage(), sym::DrawText, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t sprite = uint32_t(ctx.r4);
      const std::string text = ReadString(uint32_t(ctx.r5));
      const float scale = std::bit_cast<float>(Peek<uint32_t>(sprite + 16));
      // "Speed" at scale 1.5 measures 50 by 35, and "normal" at scale 1 measures 60 by 26. Caption
      // and value differ in both directions, so a swapped size changes the layout.
      Poke<float>(uint32_t(ctx.r3), 10.0f * float(text.size()));
      Poke<float>(uint32_t(ctx.r3) + 4, 20.0f * scale + float(text.size()));
      GuestContext c = Guest();
      ReleaseString(c, gp<GuestString>(uint32_t(ctx.r5)));
    });
    RegisterRoutine(ThisImage(), sym::CreateSpriteFromDefinition, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t sprite = uint32_t(ctx.r3);
      Poke<uint32_t>(sprite + kSpriteColour, 0xFFFFFFFF);
      // The scale arrives in a float register and is kept at +16, where the DrawText double reads
      // it back to work out the height.
      Poke<float>(sprite + 16, float(ctx.f1));
      sprite_roots_.push_back(uint32_t(ctx.r4));
      sprite_scales_.push_back(float(ctx.f1));
    });
  }
  std::string ReadCString(uint32_t at) {
    std::string out;
    for (char ch; (ch = char(Peek<uint8_t>(at))) != 0; ++at) out.push_back(ch);
    return out;
  }

  uint32_t Construct() {
    // The panel comes from the guest heap because its deleting destructor gives the block back
    // there.
    panel_ = HeapAlloc(sizeof(StepValueWidget));
    Call(sym::StepValueWidget_StepValueWidget, panel_);
    return panel_;
  }
  uint32_t Built() {
    Construct();
    Call(sym::StepValueWidget_Build, panel_);
    return panel_;
  }
  uint32_t Word(uint32_t offset) { return Peek<uint32_t>(panel_ + offset); }
  int32_t Value() { return Peek<int32_t>(panel_ + offsetof(StepValueWidget, value)); }
  Vec2 LabelAt(uint32_t label) {
    Vec2 v;
    v.x = Peek<float>(label + offsetof(TextLabel, position));
    v.y = Peek<float>(label + offsetof(TextLabel, position) + 4);
    return v;
  }
  // Follows the links at +4 from the list's head. The order is the drawing order, so the last
  // child lies on top.
  std::vector<uint32_t> NodeChildren() {
    std::vector<uint32_t> out;
    for (uint32_t t = Peek<uint32_t>(node_ + offsetof(TaskList, head)); t; t = Peek<uint32_t>(t + 4)) {
      out.push_back(t);
    }
    return out;
  }
  // Walks the panel's own parallel list, which holds the slide animator and is separate from the
  // display node's children.
  std::vector<uint32_t> SecondList() {
    std::vector<uint32_t> out;
    const uint32_t list = panel_ + offsetof(TaskGroup, parallel);
    for (uint32_t t = Peek<uint32_t>(list + offsetof(TaskList, head)); t; t = Peek<uint32_t>(t + 4)) {
      out.push_back(t);
    }
    return out;
  }
  std::vector<ValuePopup> Popups() {
    std::vector<ValuePopup> out;
    // The popups are a guest vector with its first and end pointers at +12 and +16 and entries of
    // 12 bytes. The result is a copy: take it again after an update, since hold changes and
    // entries are removed.
    const uint32_t first = Word(offsetof(StepValueWidget, popups) + 12);
    const uint32_t last = Word(offsetof(StepValueWidget, popups) + 16);
    for (uint32_t at = first; at != last; at += 12) {
      ValuePopup p;
      p.label = Peek<uint32_t>(at);
      p.sprite = Peek<uint32_t>(at + 4);
      p.hold = Peek<int32_t>(at + 8);
      out.push_back(p);
    }
    return out;
  }
  uint8_t Shown() { return Peek<uint8_t>(panel_ + offsetof(Widget, shown)); }
  int32_t Timer() { return Peek<int32_t>(panel_ + offsetof(StepValueWidget, display_timer)); }
  uint32_t Animator() { return Word(offsetof(Widget, hide_animator)); }
  uint32_t ValueColourWord() { return Peek<uint32_t>(Word(offsetof(StepValueWidget, value_sprite)) + kSpriteColour); }
  // The controller's button event word, at 68 + 132 x controller of the
  // mapping.
  void Press(uint32_t controller, uint32_t events) {
    // Controller 2's word, for example, lies at 68 + 264 = 332. The word stays set until it is
    // overwritten, so calling HandleInput twice counts as two presses.
    Poke<uint32_t>(mapping_ + 68 + 132 * controller, events);
  }
  uint8_t HandleInput(int32_t controller, uint32_t shared) {
    return Call<uint8_t>(sym::StepValueWidget_HandleInput, panel_, controller, shared);
  }
  void Update() { Call(sym::StepValueWidget_Update, panel_); }
  // A value change as the panel's callers make it: the field, then the text.
  void ChangeTo(int32_t v) {
    // SetValue does not store the value itself, so without this line the text would change while
    // the field kept the old number.
    Poke<int32_t>(panel_ + offsetof(StepValueWidget, value), v);
    Call(sym::StepValueWidget_SetValue, panel_, v, uint8_t{1});
  }
  void Show(uint8_t show) { Call(sym::StepValueWidget_Show, panel_, show); }
  // What the display node's list does at the end of its update: deletes the
  // finished animator from the panel's second list.
  void FinishAnimator() {
    const uint32_t list = panel_ + offsetof(TaskGroup, parallel);
    // The animator is marked finished by hand, since the list deletes a task only in that state.
    // The panel's own pointer to it is not touched here.
    for (uint32_t a : SecondList()) Poke<int32_t>(a + offsetof(Task, state), kTaskFinished);
    Call(sym::ParallelList_Update, list);
  }

  static constexpr uint32_t kItemNode = 0x82100200;
  // Keyed by section, a slash and the key; texts without a section start with the slash.
  std::map<std::string, std::string> texts_;
  // Keyed by label address, holding the text set last, so a popup's text can be found through its
  // entry.
  std::map<uint32_t, std::string> label_texts_;
  // Roots and scales are appended in the order the sprites are created and are not cleared by a
  // second build.
  std::vector<uint32_t> sprite_roots_;
  std::vector<float> sprite_scales_;
  uint32_t root_ = 0;
  uint32_t overlay_ = 0;
  uint32_t mapping_ = 0;
  uint32_t game_state_ = 0;
  uint32_t panel_ = 0;
  uint32_t node_ = 0;
  uint32_t base_item_ = 0;
  // Read when the named item is constructed, so a test has to change it before the build.
  uint32_t entry_count_ = 1;
  uint32_t label_table_ = 0;
  uint32_t built_from_ = 0;
  uint32_t item_parent_ = 0;
  uint32_t panel_item_ = 0;
  uint32_t base_destroyed_with_ = 0;
  std::string item_name_;
  std::string parameter_block_;
  Vec2 size_{};
};

// --- build ---------------------------------------------------------------

TEST_F(StepValuePanelTest, FreshPanelIsHiddenAtTheMiddleValueWithTheFixedKeysText) {
  Construct();
  EXPECT_EQ(Peek<uint32_t>(panel_), Addr(sym::StepValueWidget_vtable));
  EXPECT_EQ(Word(offsetof(Widget, first)), 0u);
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(Animator(), 0u);
  EXPECT_EQ(Word(offsetof(Widget, state_routine)), kInitialState);
  EXPECT_EQ(Value(), kMiddleStep);
  EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(StepValueWidget, previous_value)), kMiddleStep);
  EXPECT_EQ(Timer(), 0);
  EXPECT_EQ(ReadString(panel_ + offsetof(StepValueWidget, caption_text)), "Speed");
  // The first text comes from a key of its own, not from the step table, which would give "0" for
  // the middle value.
  EXPECT_EQ(ReadString(panel_ + offsetof(StepValueWidget, value_text)), "normal");
  EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(Widget, name_word)), 7);
  EXPECT_EQ(ReadString(panel_ + offsetof(Widget, name)), "StepPanel12!");
  EXPECT_EQ(Word(offsetof(StepValueWidget, definition_root)), kDefinitionRoot + 3) << "first slot with id 1";
  // Offsets are kept as positive whole numbers; the build turns them into the node position -260,
  // -280.
  EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(StepValueWidget, offset_x)), 260);
  EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(StepValueWidget, offset_y)), 280);
  EXPECT_EQ(Peek<float>(panel_ + offsetof(StepValueWidget, pair_a)), 5.0f);
  EXPECT_EQ(Peek<float>(panel_ + offsetof(StepValueWidget, pair_a) + 4), 6.0f);
  EXPECT_EQ(Peek<float>(panel_ + offsetof(StepValueWidget, pair_b) + 4), 1.0f);
  EXPECT_THAT(Popups(), IsEmpty());
  EXPECT_NE(Word(offsetof(StepValueWidget, popups)), 0u) << "the iterator-tracking block";
}

TEST_F(StepValuePanelTest, WithoutTextTableOneTheSpritesGetNoDefinition) {
  SetTextTableIds({0, 2, 3, 4, 5, 6, 7, 8});
  Built();
  EXPECT_EQ(Word(offsetof(StepValueWidget, definition_root)), 0u);
  // The search finds no slot with id 1, and the three sprites are still created, with a root of 0.
  EXPECT_THAT(sprite_roots_, ElementsAre(0u, 0u, 0u));
}

TEST_F(StepValuePanelTest, BuildMakesThePartsAndDrawsThemInOrder) {
  Built();
  const uint32_t caption = Word(offsetof(StepValueWidget, caption_label));
  const uint32_t value = Word(offsetof(StepValueWidget, value_label));
  const uint32_t shadow = Word(offsetof(StepValueWidget, shadow_label));
  const uint32_t four_part = Word(offsetof(StepValueWidget, four_part));
  const uint32_t item = Word(offsetof(StepValueWidget, named_item));
  // The shadow comes before the value so that the value is drawn over it, and the named item comes
  // after the four-part object it belongs to.
  EXPECT_THAT(NodeChildren(), ElementsAre(caption, shadow, value, four_part, item));
  EXPECT_THAT(sprite_scales_, ElementsAre(kCaptionScale, 1.0f, 1.0f));
  EXPECT_EQ(Peek<uint32_t>(caption + offsetof(TextLabel, font)), Word(offsetof(StepValueWidget, caption_sprite)));
  EXPECT_EQ(Peek<uint32_t>(shadow + offsetof(TextLabel, font)), Word(offsetof(StepValueWidget, shadow_sprite)));
  // The low byte of a colour word is its alpha, so this is opaque black.
  EXPECT_EQ(Peek<uint32_t>(Word(offsetof(StepValueWidget, shadow_sprite)) + kSpriteColour), 0x000000FFu);
  EXPECT_EQ(label_texts_[caption], "Speed");
  EXPECT_EQ(label_texts_[value], "normal");
  EXPECT_EQ(label_texts_[shadow], "normal");
  for (uint32_t part : {caption, value, shadow, four_part, item}) EXPECT_EQ(Peek<uint8_t>(part + 12), 0);

  EXPECT_EQ(Peek<int32_t>(Peek<uint32_t>(base_item_ + offsetof(NamedItemEntries, first)) + kItemEntryWord512), 192);
  EXPECT_EQ(built_from_, kOverlayDefinition);
  EXPECT_EQ(item_parent_, four_part);
  EXPECT_EQ(item_name_, "item");
  EXPECT_EQ(parameter_block_, "block");
  const uint32_t entry = Peek<uint32_t>(item + offsetof(NamedItemEntries, first));
  EXPECT_EQ(Peek<uint8_t>(entry + kItemEntryShown), 1);
  EXPECT_EQ(Peek<float>(entry + kItemEntryPosition), kItemX);
  EXPECT_EQ(Peek<float>(entry + kItemEntryPosition + 4), kItemY);
  for (uint32_t pair : {offsetof(DisplayNode, position), offsetof(DisplayNode, second_position)}) {
    EXPECT_EQ(Peek<float>(node_ + pair), -260.0f);
    EXPECT_EQ(Peek<float>(node_ + pair + 4), -280.0f);
  }
}

TEST_F(StepValuePanelTest, LayoutKeepsTheValueRightAlignedUnderTheCaptionWithItsShadow) {
  struct Row {
    std::string caption;
    std::string value;
  };
  for (const Row& row : {Row{"Speed", "normal"}, Row{"Go", "very fast"}}) {
    // The panel looks up both texts in its constructor, so they have to be in the map before Built
    // runs.
    texts_["/caption"] = row.caption;
    texts_["/initial"] = row.value;
    Built();
    const float w1 = 10.0f * float(row.caption.size());
    const float w2 = 10.0f * float(row.value.size());
    const float h1 = 20.0f * kCaptionScale + float(row.caption.size());
    const float h2 = 20.0f + float(row.value.size());
    // The width follows the caption alone: "Speed" gives 50 + 40 = 90, although "normal" is 60
    // wide. The height takes both texts: 30 + 35 + 26 = 91.
    EXPECT_EQ(size_.x, w1 + kWidthMargin);
    EXPECT_EQ(size_.y, kHeightMargin + (h1 + h2));
    const Vec2 caption = LabelAt(Word(offsetof(StepValueWidget, caption_label)));
    const Vec2 value = LabelAt(Word(offsetof(StepValueWidget, value_label)));
    const Vec2 shadow = LabelAt(Word(offsetof(StepValueWidget, shadow_label)));
    // For "Speed" and "normal" the caption goes to x 320 - 25 = 295 and y 64 + 26 - 30.5 = 59.5.
    EXPECT_EQ(caption.x.get(), kAnchorX - kAlignment * w1);
    EXPECT_EQ(caption.y.get(), kCaptionY + h2 - kAlignment * (h1 + h2));
    // Equal right edges mean that the left edges differ by the widths. The caption ends at 295 +
    // 50 = 345, so "normal" has to start at 285.
    EXPECT_EQ(value.x.get() - caption.x.get(), w1 - w2) << row.value;
    // The two kValueY terms cancel, which leaves minus half the joint height, here -30.5.
    EXPECT_EQ(value.y.get(), kValueY - (kValueY + kAlignment * (h1 + h2)));
    EXPECT_EQ(shadow.x.get(), value.x.get() + kShadowX);
    EXPECT_EQ(shadow.y.get(), value.y.get() + 1.0f);
  }
}

// The allocations of the build in order: caption label and sprite, value
// label and sprite, shadow label and sprite, four-part object, named item.
struct BuildFailure {
  std::string name;
  // Counted from 1, starting when the failing allocator is set up.
  uint32_t nth;
  std::vector<uint32_t> missing;  // offsets of the words left 0
};

class StepValuePanelBuildFailure : public StepValuePanelTest, public ::testing::WithParamInterface<BuildFailure> {};

TEST_P(StepValuePanelBuildFailure, LeavesThePartOutAndUsesNothingMissing) {
  const BuildFailure& row = GetParam();
  // Construction stays outside the failing scope, because its own allocations would shift the
  // count. The inner block then ends the failures before the panel is used again.
  Construct();
  {
    xrt::testkit::FailingAllocator fail(row.nth);
    Call(sym::StepValueWidget_Build, panel_);
  }
  EXPECT_FALSE(log().Contains("trap"));
  // The expected children are the labels and parts that exist, in drawing order. A part that
  // failed must leave neither a gap nor a null child in the list.
  std::vector<uint32_t> drawn;
  for (uint32_t field : {offsetof(StepValueWidget, caption_label), offsetof(StepValueWidget, shadow_label),
                         offsetof(StepValueWidget, value_label), offsetof(StepValueWidget, four_part),
                         offsetof(StepValueWidget, named_item)}) {
    if (Word(field)) drawn.push_back(Word(field));
  }
  EXPECT_THAT(NodeChildren(), ElementsAreArray(drawn));
  for (uint32_t field : row.missing) EXPECT_EQ(Word(field), 0u) << field;
  // The panel still shows and takes a value.
  Press(0, 0x8000);
  // A fresh panel stands at 4, so one increment gives 5 even with a part missing.
  EXPECT_EQ(HandleInput(0, 0), 1);
  EXPECT_EQ(Value(), 5);
}

// A row names the words that stay 0 after its one failure. A failed label takes its sprite with
// it, while a failed sprite leaves its label in place. A failed four-part object also costs the
// named item, which needs it as parent.
INSTANTIATE_TEST_SUITE_P(
    Allocations, StepValuePanelBuildFailure,
    ::testing::Values(
        BuildFailure{"CaptionLabel", 1,
                     {offsetof(StepValueWidget, caption_label), offsetof(StepValueWidget, caption_sprite)}},
        BuildFailure{"CaptionSprite", 2, {offsetof(StepValueWidget, caption_sprite)}},
        BuildFailure{"ValueLabel", 3, {offsetof(StepValueWidget, value_label), offsetof(StepValueWidget, value_sprite)}},
        BuildFailure{"ValueSprite", 4, {offsetof(StepValueWidget, value_sprite)}},
        BuildFailure{"ShadowSprite", 6, {offsetof(StepValueWidget, shadow_sprite)}},
        BuildFailure{"FourPartObject", 7, {offsetof(StepValueWidget, four_part), offsetof(StepValueWidget, named_item)}},
        BuildFailure{"NamedItem", 8, {offsetof(StepValueWidget, named_item)}}),
    [](const auto& info) { return info.param.name; });

TEST_F(StepValuePanelTest, NamedItemsWithoutEntriesAreLeftAlone) {
  entry_count_ = 0;
  Construct();
  // Replaces the fixture's double with one whose base item has no entries. Together with
  // entry_count_ 0, both items now have first equal to end, and the build must not write into a
  // first entry.
  RegisterRoutine(ThisImage(), sym::Widget_Build, [this](PPCContext& ctx, uint8_t*) {
    node_ = Alloc(sizeof(DisplayNode));
    Poke<uint32_t>(node_ + offsetof(TaskList, tail_link), node_ + offsetof(TaskList, head));
    Poke<uint32_t>(uint32_t(ctx.r3) + offsetof(Widget, display_node), node_);
    base_item_ = NewItemWithEntries(0);
    Poke<uint32_t>(uint32_t(ctx.r3) + offsetof(Widget, named_item), base_item_);
  });
  Call(sym::StepValueWidget_Build, panel_);
  EXPECT_EQ(NodeChildren().size(), 5u);
  const uint32_t item = Word(offsetof(StepValueWidget, named_item));
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(base_item_ + offsetof(NamedItemEntries, first)) + kItemEntryWord512), 0u);
  EXPECT_EQ(Peek<uint8_t>(Peek<uint32_t>(item + offsetof(NamedItemEntries, first)) + kItemEntryShown), 0);
}

// --- destruction ---------------------------------------------------------

TEST_F(StepValuePanelTest, DestroyingFreesThePopupEntriesButNotTheirLabels) {
  // A text of more than 15 characters does not fit inside the string object, so value_text holds a
  // heap pointer at +4 once the value is 3. Without it there would be no block to see freed.
  texts_["/k3"] = "a text longer than fifteen";
  Built();
  ChangeTo(2);
  ChangeTo(3);
  const std::vector<ValuePopup> popups = Popups();
  ASSERT_EQ(popups.size(), 2u);
  // The addresses are read before the destructor runs, because it clears the words that hold them.
  const uint32_t storage = Word(offsetof(StepValueWidget, popups) + 12);
  const uint32_t proxy = Word(offsetof(StepValueWidget, popups));
  const uint32_t value_heap = Word(offsetof(StepValueWidget, value_text) + 4);

  Call(sym::StepValueWidget_DeletingDestructor, panel_, uint32_t{0});
  EXPECT_TRUE(IsLiveBlock(panel_)) << "flags 0 keep the panel";
  EXPECT_FALSE(IsLiveBlock(storage));
  EXPECT_FALSE(IsLiveBlock(proxy));
  EXPECT_FALSE(IsLiveBlock(value_heap));
  // The labels belong to the display node's list, which deletes them; the popup entries merely
  // point at them. Freeing them here as well would release the blocks twice.
  for (const ValuePopup& p : popups) EXPECT_TRUE(IsLiveBlock(p.label));
  EXPECT_EQ(Word(offsetof(StepValueWidget, popups) + 12), 0u);
  // The string is back in its empty form with inline storage, so a later release would find no
  // heap block.
  EXPECT_EQ(Word(offsetof(StepValueWidget, value_text) + 24), kInlineCapacity);
  EXPECT_EQ(base_destroyed_with_, Addr(sym::PlainWidget_vtable));

  // Construct makes a new panel and sets panel_, so the next check looks at the one deleted with
  // flag 1.
  Call(sym::StepValueWidget_DeletingDestructor, Construct(), uint32_t{1});
  EXPECT_FALSE(IsLiveBlock(panel_));
}

// --- showing -------------------------------------------------------------

TEST_F(StepValuePanelTest, ShowColoursTheValueAndPlacesTheNodeByTheLayoutBit) {
  Built();
  // White loses 0x10 in two channels for each step away from 4: red and green below it, green and
  // blue above it. Value 2 gives 0xFF - 0x20 = 0xDF in red and green, and value 6 gives the same
  // in green and blue.
  const uint32_t colours[9] = {0xBFBFFFFF, 0xCFCFFFFF, 0xDFDFFFFF, 0xEFEFFFFF, 0xFFFFFFFF,
                               0xFFEFEFFF, 0xFFDFDFFF, 0xFFCFCFFF, 0xFFBFBFFF};
  for (int32_t v = 0; v <= 8; ++v) {
    // Odd values set the layout bit and even ones clear it, so the node has to move back and forth
    // between -450 and -280 as the loop runs.
    Poke<int32_t>(game_state_ + offsetof(ScreenSettings, quarter_b), int32_t(v & 1));
    Poke<int32_t>(panel_ + offsetof(StepValueWidget, value), v);
    Show(1);
    EXPECT_EQ(ValueColourWord(), colours[v]) << v;
    EXPECT_EQ(Peek<float>(node_ + offsetof(DisplayNode, position) + 4), v & 1 ? -450.0f : -280.0f);
    EXPECT_EQ(Peek<float>(node_ + offsetof(DisplayNode, second_position) + 4), v & 1 ? -450.0f : -280.0f);
    EXPECT_EQ(Timer(), 120);
    EXPECT_EQ(Shown(), 1);
  }
}

TEST_F(StepValuePanelTest, ShowLeavesTheClosingStateOnlyForTheIdleOne) {
  Built();
  struct Row {
    uint32_t before;
    uint32_t after;
  };
  for (const Row& row : {Row{Addr(sym::Widget_ClosingState), Addr(sym::Widget_IdleState)},
                         Row{kOtherState, kOtherState}}) {
    // The panel is hidden before the state is set, so the Show that follows really changes it from
    // hidden to shown.
    Show(0);
    Poke<uint32_t>(panel_ + offsetof(Widget, state_routine), row.before);
    Show(1);
    EXPECT_EQ(Word(offsetof(Widget, state_routine)), row.after);
    Show(0);
    EXPECT_EQ(Word(offsetof(Widget, state_routine)), row.after) << "hiding keeps the state";
  }
}

TEST_F(StepValuePanelTest, HidingSlidesOutOnceAndShowingDuringTheSlideEndsIt) {
  Built();
  Show(0);
  EXPECT_THAT(SecondList(), IsEmpty()) << "already hidden";
  Show(1);
  Show(0);
  // Hiding leaves two references to the animator: the panel's pointer and its parallel list. The
  // list deletes it, and the pointer lets a later Show end the slide early.
  const uint32_t animator = Animator();
  ASSERT_NE(animator, 0u);
  EXPECT_EQ(Peek<uint32_t>(animator + offsetof(WidgetGroup, owner)), panel_);
  EXPECT_THAT(SecondList(), ElementsAre(animator));
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(Timer(), 0);
  Show(0);
  EXPECT_THAT(SecondList(), ElementsAre(animator)) << "one slide";

  Show(1);
  // Showing only marks the slide as finished and drops the pointer; the list still owns the task
  // and deletes it on its next update.
  EXPECT_EQ(Peek<int32_t>(animator + offsetof(Task, state)), kTaskFinished);
  EXPECT_EQ(Animator(), 0u);
  EXPECT_EQ(Shown(), 1);
}

TEST_F(StepValuePanelTest, FinishedSlideIsForgottenSoNothingIsWrittenIntoIt) {
  Built();
  Show(1);
  Show(0);
  const uint32_t first = Animator();
  // Deletes the animator as the list would, before the panel has had a chance to run its own
  // update.
  FinishAnimator();
  ASSERT_FALSE(IsLiveBlock(first));
  Update();
  EXPECT_EQ(Animator(), 0u) << "cleared at the slide's end";

  Show(1);
  Show(0);
  const uint32_t second = Animator();
  FinishAnimator();
  // The freed animator's block is handed out again.
  const uint32_t reused = HeapAlloc(80);
  Poke<int32_t>(reused + offsetof(Task, state), 7);
  // No Update came between the slide's end and this Show, so the panel must already have forgotten
  // the animator. Otherwise it would write kTaskFinished into a block that may now belong to
  // someone else; the 7 would be lost.
  Show(1);
  EXPECT_EQ(Peek<int32_t>(reused + offsetof(Task, state)), 7) << (reused == second ? "the same block" : "");
  EXPECT_EQ(Animator(), 0u);
  Show(0);
  EXPECT_NE(Animator(), 0u) << "a new slide";
}

TEST_F(StepValuePanelTest, HidingWithoutRoomForTheSlideJustHides) {
  Built();
  Show(1);
  {
    // The first allocation while hiding is the animator. Without it the panel goes to hidden at
    // once, with no slide and no pointer left behind.
    xrt::testkit::FailingAllocator fail(1);
    Show(0);
  }
  EXPECT_EQ(Shown(), 0);
  EXPECT_EQ(Animator(), 0u);
  EXPECT_THAT(SecondList(), IsEmpty());
}

// --- input ---------------------------------------------------------------

struct InputCase {
  std::string name;
  int32_t value;         // the panel's value before
  // False passes 0 for the shared word, which the panel then has to do without.
  bool with_shared;
  int32_t shared;        // the loader's word before
  int32_t controller;
  uint32_t events;
  // Expected:
  uint8_t changed;
  int32_t value_after;
  bool popup;
  bool shown;
  // Rows that leave this out keep the pad part.
  bool part = true;  // the hub has its pad part
};

class StepValuePanelInput : public StepValuePanelTest, public ::testing::WithParamInterface<InputCase> {
 protected:
  // Sets the number alone, without text, popup or showing, so whatever a test sees afterwards
  // comes from HandleInput.
  void SetStepValueField(int32_t v) { Poke<int32_t>(panel_ + offsetof(StepValueWidget, value), v); }
};

TEST_P(StepValuePanelInput, HandleInput) {
  const InputCase& row = GetParam();
  Built();
  SetStepValueField(row.value);
  // With both fields equal there is no earlier change pending, so a popup can only come from the
  // call under test.
  Poke<int32_t>(panel_ + offsetof(StepValueWidget, previous_value), row.value);
  const uint32_t shared = Alloc(4);
  Poke<int32_t>(shared, row.shared);
  for (uint32_t c = 0; c < kPadEntries; ++c) Press(c, c == uint32_t(row.controller) ? row.events : 0);
  // For a controller outside 0 to 4 the press is put on controller 0. A panel that fell back to
  // that entry would change its value, and the row would fail.
  if (row.controller < 0 || row.controller > 4) Press(0, row.events);
  if (!row.part) DropInputMapping();

  EXPECT_EQ(HandleInput(row.controller, row.with_shared ? shared : 0), row.changed);
  EXPECT_EQ(Value(), row.value_after);
  if (row.with_shared) {
    // The shared word has to follow the panel: whether the value was pressed, adopted or left
    // alone, both hold the same number afterwards.
    EXPECT_EQ(Peek<int32_t>(shared), row.value_after);
  }
  EXPECT_EQ(Popups().size(), row.popup ? 1u : 0u);
  EXPECT_EQ(Shown(), row.shown ? 1 : 0);
  if (row.changed) {
    EXPECT_EQ(ReadString(panel_ + offsetof(StepValueWidget, value_text)), kStepTexts[row.value_after]);
  }
}

// 0x4000 lowers the value, 0x8000 raises it and 0x0800 returns it to 4. With both step bits set
// the decrement wins, so 5 becomes 4. At 0 and 8 a further step shows the panel without wrapping.
// A shared word that differs is adopted first and suppresses the popup: 5 with a shared 2 and an
// increment becomes 3. With no shared word the call reports a change and adds a popup even without
// a press.
INSTANTIATE_TEST_SUITE_P(
    Buttons, StepValuePanelInput,
    ::testing::Values(
        InputCase{"DecrementAtZeroShowsOnly", 0, true, 0, 1, 0x4000, 0, 0, false, true},
        InputCase{"IncrementAtEightShowsOnly", 8, true, 8, 1, 0x8000, 0, 8, false, true},
        InputCase{"Decrement", 5, true, 5, 2, 0x4000, 1, 4, true, true},
        InputCase{"Increment", 5, true, 5, 0, 0x8000, 1, 6, true, true},
        InputCase{"BothOnlyDecrement", 5, true, 5, 3, 0xC000, 1, 4, true, true},
        InputCase{"MiddleButton", 7, true, 7, 4, 0x0800, 1, 4, true, true},
        InputCase{"MiddleButtonAtMiddle", 4, true, 4, 0, 0x0800, 0, 4, false, true},
        InputCase{"ShowButtonOnly", 3, true, 3, 0, 0x0001, 0, 3, false, true},
        InputCase{"ButtonOutsideTheShowMask", 3, true, 3, 0, 0x3000, 0, 3, false, false},
        InputCase{"LoaderChangedTheWord", 5, true, 2, 0, 0, 1, 2, false, true},
        InputCase{"LoaderChangedAndAPress", 5, true, 2, 0, 0x8000, 1, 3, false, true},
        InputCase{"NoSharedWordAlwaysChanges", 3, false, 0, 0, 0, 1, 3, true, true},
        InputCase{"ControllerPastTheEntries", 3, true, 6, 5, 0x8000, 1, 6, false, true},
        InputCase{"NegativeController", 3, true, 3, -1, 0x8000, 0, 3, false, false},
        // Without a pad part no controller presses anything.
        InputCase{"WithoutAPadPart", 5, true, 5, 1, 0x8000, 0, 5, false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(StepValuePanelTest, AdoptedValueIsWhatTheNextPopupShows) {
  Built();
  const uint32_t shared = Alloc(4);
  Poke<int32_t>(shared, 2);
  HandleInput(0, shared);
  // Adopting the loader's 2 also moves previous_value. Had it stayed at 4, the popup after the
  // next press would read "was 0" and not "was -2".
  EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(StepValueWidget, previous_value)), 2);
  Press(0, 0x8000);
  HandleInput(0, shared);
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_EQ(label_texts_[Popups()[0].label], "was -2");
}

// --- value ---------------------------------------------------------------

TEST_F(StepValuePanelTest, SetValueOutsideTheRangeShowsTheMiddleText) {
  Built();
  // These are the nearest numbers outside 0 to 8. Both fall back to the text of step 4, so the key
  // table is not read out of bounds.
  for (int32_t v : {-1, 9}) {
    Call(sym::StepValueWidget_SetValue, panel_, v, uint8_t{0});
    EXPECT_EQ(ReadString(panel_ + offsetof(StepValueWidget, value_text)), "0");
    EXPECT_EQ(label_texts_[Word(offsetof(StepValueWidget, value_label))], "0");
    EXPECT_EQ(label_texts_[Word(offsetof(StepValueWidget, shadow_label))], "0");
    EXPECT_EQ(Value(), kMiddleStep) << "the field is the caller's";
    EXPECT_EQ(Shown(), 1);
  }
}

TEST_F(StepValuePanelTest, PopupShowsThePreviousValueWhereTheValueWasDrawnLast) {
  Built();
  Show(1);
  const uint32_t value_label = Word(offsetof(StepValueWidget, value_label));
  // Position and colour are taken before the change, because SetValue lays the labels out again
  // and recolours the value. The popup has to keep the old look of step 4.
  const Vec2 before = LabelAt(value_label);
  const uint32_t colour = ValueColourWord();
  Poke<int32_t>(panel_ + offsetof(StepValueWidget, value), 7);
  Call(sym::StepValueWidget_SetValue, panel_, int32_t{7}, uint8_t{1});

  const std::vector<ValuePopup> popups = Popups();
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].hold.get(), 20);
  EXPECT_EQ(label_texts_[popups[0].label], "was 0");
  EXPECT_EQ(Peek<uint32_t>(popups[0].sprite + kSpriteColour), colour);
  // The popup has a sprite of its own, so fading it does not dim the value's sprite.
  EXPECT_EQ(Peek<uint32_t>(popups[0].label + offsetof(TextLabel, font)), popups[0].sprite.get());
  EXPECT_EQ(LabelAt(popups[0].label).x.get(), before.x.get());
  EXPECT_EQ(LabelAt(popups[0].label).y.get(), before.y.get());
  EXPECT_EQ(Peek<uint8_t>(popups[0].label + 12), 0);
  EXPECT_EQ(NodeChildren().back(), popups[0].label.get());
  EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(StepValueWidget, previous_value)), 7);
}

TEST_F(StepValuePanelTest, PopupThatCannotBeAllocatedIsLeftOut) {
  // A new panel is built for each round, so its popup storage is still empty and the third
  // allocation is the one that has to make room for the entry.
  for (uint32_t nth : {1u, 2u, 3u}) {  // sprite, label, the entry's storage
    Built();
    const uint32_t children = uint32_t(NodeChildren().size());
    Poke<int32_t>(panel_ + offsetof(StepValueWidget, value), 6);
    {
      xrt::testkit::FailingAllocator fail(nth);
      Call(sym::StepValueWidget_SetValue, panel_, int32_t{6}, uint8_t{1});
    }
    EXPECT_THAT(Popups(), IsEmpty()) << nth;
    // When the entry finds no room, its finished label must not stay in the node: with no entry
    // pointing at it, nothing would fade it or end it.
    EXPECT_EQ(NodeChildren().size(), children);
    EXPECT_EQ(Peek<int32_t>(panel_ + offsetof(StepValueWidget, previous_value)), 6);
    EXPECT_EQ(ReadString(panel_ + offsetof(StepValueWidget, value_text)), "+2");
  }
}

// --- step ----------------------------------------------------------------

TEST_F(StepValuePanelTest, PopupHoldsThenFadesAndGoesOnTheRunItReachesTheFloor) {
  Built();
  Poke<int32_t>(panel_ + offsetof(StepValueWidget, value), 5);
  Call(sym::StepValueWidget_SetValue, panel_, int32_t{5}, uint8_t{1});
  // A copy is kept because the entry is gone after the last run, while its label and sprite
  // addresses are still needed.
  const ValuePopup popup = Popups()[0];
  const float y = LabelAt(popup.label).y;
  // 21 runs at full alpha (hold 20 down to 0), then 255 - 64 each run.
  const std::vector<uint32_t> alphas = {191, 127, 63};
  for (int run = 1; run <= 24; ++run) {
    Update();
    ASSERT_EQ(Popups().size(), 1u) << run;
    const uint32_t alpha = Peek<uint32_t>(popup.sprite + kSpriteColour) & 0xFF;
    EXPECT_EQ(alpha, run <= 21 ? 255u : alphas[run - 22]) << run;
    // Hold goes on counting below 0 during the fade. It is -1 after run 21, still at full alpha,
    // and the first fade step comes on run 22.
    EXPECT_EQ(Popups()[0].hold.get(), 20 - run);
    // The drift starts with the first run, not with the fade, so after 24 runs the label has moved
    // by -72.
    EXPECT_EQ(LabelAt(popup.label).y.get(), y + float(run) * kDrift);
    EXPECT_EQ(Peek<int32_t>(popup.label + offsetof(Task, state)), kTaskRunning);
  }
  // On run 25, 63 - 64 falls below 0. The alpha stops at 0 instead of wrapping round to 255, and
  // the entry is removed in the same run.
  Update();
  EXPECT_THAT(Popups(), IsEmpty());
  EXPECT_EQ(Peek<uint32_t>(popup.sprite + kSpriteColour) & 0xFF, 0u);
  // The label is marked finished but not freed by the panel. Its list does that later, which is
  // why its state can still be read here.
  EXPECT_EQ(Peek<int32_t>(popup.label + offsetof(Task, state)), kTaskFinished);
}

TEST_F(StepValuePanelTest, TwoPopupsFadeApartAndTheEarlierGoesFirst) {
  Built();
  const uint32_t shared = Alloc(4);
  Poke<int32_t>(shared, 4);
  // The button word is not cleared between the two calls, so the value goes from 4 to 5 and then
  // to 6.
  Press(0, 0x8000);
  HandleInput(0, shared);
  for (int run = 0; run < 3; ++run) Update();
  HandleInput(0, shared);
  const std::vector<ValuePopup> popups = Popups();
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(label_texts_[popups[0].label], "was 0");
  EXPECT_EQ(label_texts_[popups[1].label], "was +1");
  EXPECT_EQ(NodeChildren().back(), popups[1].label.get()) << "the later one on top";
  // By the end the first popup has had 25 runs and is gone. The second started three runs later
  // and has had 22, so its hold is 20 - 22 = -2.
  for (int run = 3; run < 25; ++run) Update();
  ASSERT_EQ(Popups().size(), 1u);
  EXPECT_EQ(Popups()[0].label, popups[1].label);
  EXPECT_EQ(Popups()[0].hold.get(), 20 - 22);
}

TEST_F(StepValuePanelTest, HidesOnTheHundredAndTwentyFirstStepAfterTheLastShow) {
  Built();
  Show(1);
  // The timer starts at 120 and reaches 0 on the 120th update with the panel still shown. The next
  // update finds it at 0 and hides the panel.
  for (int run = 1; run <= 120; ++run) {
    Update();
    EXPECT_EQ(Shown(), 1) << run;
    EXPECT_EQ(Timer(), 120 - run);
  }
  Update();
  EXPECT_EQ(Shown(), 0);
  EXPECT_NE(Animator(), 0u);
  // The timer is still 0 here, so hiding may be asked for again; a hidden panel must not start a
  // second slide.
  Update();
  EXPECT_EQ(SecondList().size(), 1u) << "hiding again changes nothing";
}

}  // namespace
}  // namespace orvane::main_image
