// The front-end panel: its construction, its load and build, the loading
// item's fade and the three show operations with the wide-screen and 4:3
// placements.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/graphics/video_config.h"
#include "generated/default/tests/game_flow_test.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

constexpr float kWideX = 100.0f;
constexpr float kNarrowX = 50.0f;
constexpr float kItemY = 30.0f;
// The step, the levels and the scale are exact binary fractions, so the tests can compare floats
// for equality. From 0.75 a step up gives 1.125, which is cut to 1.0; from 0.25 a step down gives
// -0.125, which is cut to 0.
constexpr float kFadeStep = 0.375f;
constexpr float kAlphaScale = 128.0f;

class FrontEndPanelTest : public GameFlowTest {
 protected:
  FrontEndPanelTest() {
    Poke<float>(Addr(sym::PanelWideX), kWideX);
    Poke<float>(Addr(sym::PanelNarrowX), kNarrowX);
    Poke<float>(Addr(sym::PanelItemY), kItemY);
    Poke<float>(Addr(sym::PanelItem4X), 7.0f);
    Poke<float>(Addr(sym::PanelItem4Y), 8.0f);
    Poke<float>(Addr(sym::PanelFadeStep), kFadeStep);
    Poke<float>(Addr(sym::PanelAlphaScale), kAlphaScale);
    Poke<float>(Addr(sym::ItemLayerDepth), 0.5f);
    const char name[] = "front/panel_definition.bin";
    // sizeof includes the terminating zero, so the name is copied as a complete C string.
    for (uint32_t i = 0; i < sizeof(name); ++i) Poke<uint8_t>(Addr(sym::PanelDefinitionName) + i, name[i]);
    panel_ = HeapAlloc(sizeof(StageOverlay));
    Call(sym::FrontEndPanelTask_FrontEndPanelTask, panel_);
  }
  // Two independent switches decide the placement. The build looks at the widescreen byte alone,
  // while the show operations also use the narrow position when quarter_b is set, even on a wide
  // screen.
  void SetWideScreen(uint8_t wide, uint32_t narrow_flag) {
    Poke<uint8_t>(Addr(sym::VideoSettings) + offsetof(VideoConfig, widescreen), wide);
    Poke<uint32_t>(screen_state_ + offsetof(ScreenSettings, quarter_b), narrow_flag);
  }
  uint32_t Item(uint32_t i) { return Peek<uint32_t>(panel_ + offsetof(StageOverlay, items) + 4 * i); }
  // Returns the address of the item's first part by following the vector's first pointer. It does
  // not look at the size, so for an item without parts it points at storage beyond the vector's
  // end.
  uint32_t Part(uint32_t item) {
    return Peek<uint32_t>(item + offsetof(NamedItem, layout) + offsetof(AnimatedLayout, parts) +
                          offsetof(GuestVector, first));
  }
  float PartX(uint32_t item) { return Peek<float>(Part(item) + offsetof(LayoutPart, base) + offsetof(PartState, x)); }
  float PartY(uint32_t item) { return Peek<float>(Part(item) + offsetof(LayoutPart, base) + offsetof(PartState, y)); }
  uint8_t PartShown(uint32_t item) {
    return Peek<uint8_t>(Part(item) + offsetof(LayoutPart, base) + offsetof(PartState, visible));
  }
  uint8_t Hidden(uint32_t task) { return Peek<uint8_t>(task + offsetof(Task, hidden)); }
  // Runs the panel until it has built its items.
  void Build() {
    UpdateUntil(panel_, Addr(sym::FrontEndPanelTask_FadeState), 8);
    ASSERT_EQ(StateRoutine(panel_), Addr(sym::FrontEndPanelTask_FadeState));
  }
  // A built panel's items as the show operations and the fade find them.
  void GiveItems() {
    // Stands in for the build when a test needs items but no loaded definition. The items start
    // hidden, and their tints differ in the low byte.
    for (uint32_t i = 0; i < kPanelItems; ++i) {
      const uint32_t item = NewItem();
      Poke<uint32_t>(item + offsetof(NamedItem, layout) + offsetof(AnimatedLayout, tint), 0xAABBCC5A + i);  // low bytes the fade replaces
      Poke<uint8_t>(item + offsetof(Task, hidden), 1);
      Poke<uint32_t>(panel_ + offsetof(StageOverlay, items) + 4 * i, item);
    }
  }

  uint32_t panel_ = 0;
};

TEST_F(FrontEndPanelTest, AFreshPanelHasNoItemsAndStartsItsLoad) {
  EXPECT_EQ(Peek<uint32_t>(panel_), Addr(sym::FrontEndPanelTask_vtable));
  EXPECT_EQ(StateRoutine(panel_), Addr(sym::FrontEndPanelTask_StartState));
  EXPECT_EQ(Peek<float>(panel_ + offsetof(StageOverlay, fade_level)), 0.0f);
  for (uint32_t i = 0; i < kPanelItems; ++i) EXPECT_EQ(Item(i), 0u);
  // Walks the bytes from built through unused117, so the flags in between are covered without
  // being named.
  for (uint32_t at = offsetof(StageOverlay, built); at <= offsetof(StageOverlay, unused117); ++at) {
    EXPECT_EQ(Peek<uint8_t>(panel_ + at), 0) << at;
  }
  EXPECT_EQ(Peek<uint8_t>(First(panel_) + offsetof(Task, list_flag)), 1);
  EXPECT_EQ(Peek<uint8_t>(Second(panel_) + offsetof(Task, list_flag)), 1);
}

// The file request stays unfinished until the test sets its state, so the third update reaches
// BuildState too early and must neither build an item nor leave the state. Once the request has
// finished, two more updates bring the panel to FadeState with its items built.
TEST_F(FrontEndPanelTest, TheDefinitionIsReadBeforeTheItemsAreBuilt) {
  notices_stay_ = true;
  file_request_class_ = TaskClass(false);
  Update(panel_);
  Update(panel_);
  const auto submit = Arguments(sym::FileRequestQueue_Submit).at(0);
  EXPECT_EQ(submit.at(0), 0x7E00F11Eu) << "the services task's queue";
  // The request gets the address of definition_root and not its value, so the field can be filled
  // when the read is done.
  EXPECT_EQ(submit.at(2), panel_ + offsetof(StageOverlay, definition_root));
  EXPECT_THAT(std::vector<uint32_t>(submit.begin() + 3, submit.begin() + 7), ElementsAre(0u, 1u, 0u, 0x400000u));
  ASSERT_EQ(Children(First(panel_)).size(), 1u);
  Update(panel_);
  EXPECT_EQ(StateRoutine(panel_), Addr(sym::FrontEndPanelTask_BuildState)) << "held by the file read";
  EXPECT_EQ(CallCount(sym::NamedItem_NamedItem), 0u);
  Poke<int32_t>(Children(First(panel_)).at(0) + offsetof(Task, state), kTaskFinished);
  Update(panel_);
  Update(panel_);
  EXPECT_EQ(StateRoutine(panel_), Addr(sym::FrontEndPanelTask_FadeState));
  EXPECT_EQ(CallCount(sym::NamedItem_NamedItem), kPanelItems);
}

TEST_F(FrontEndPanelTest, TheBuildHangsTheItemsAndTheObjectsUnderTheItemLayer) {
  SetWideScreen(1, 0);
  Build();
  const uint32_t item_list = Peek<uint32_t>(panel_ + offsetof(StageOverlay, item_list));
  const uint32_t layer = Peek<uint32_t>(panel_ + offsetof(StageOverlay, item_layer));
  const uint32_t objects = Peek<uint32_t>(panel_ + offsetof(StageOverlay, objects));
  EXPECT_THAT(Children(Second(panel_)), ElementsAre(item_list));
  EXPECT_THAT(Children(item_list), ElementsAre(layer));
  // The objects task hangs last under the layer, yet it has to be created before the items,
  // because each item's constructor receives it as an argument.
  EXPECT_THAT(Children(layer), ElementsAre(Item(0), Item(1), Item(2), Item(3), objects));
  EXPECT_EQ(Peek<uint32_t>(item_list), Addr(sym::ItemList_vtable));
  EXPECT_EQ(Peek<uint32_t>(layer), Addr(sym::ItemLayer_vtable));
  const float values[11] = {0, 0, 0, 0, 1, 1, 0, 1, 1, 0.5f, 0.5f};
  for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(Peek<float>(layer + offsetof(ItemLayer, values) + 4 * i), values[i]) << i;
  EXPECT_EQ(Hidden(objects), 0);
  EXPECT_EQ(Arguments(sym::BuildObjectsFromDefinition).at(0).at(0), objects);
  EXPECT_EQ(Arguments(sym::BuildObjectsFromDefinition).at(0).at(1),
            Peek<uint32_t>(panel_ + offsetof(StageOverlay, definition_root)));
  for (uint32_t i = 0; i < kPanelItems; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Arguments(sym::NamedItem_NamedItem).at(i).at(1), objects);
    EXPECT_EQ(Arguments(sym::ReadParameterBlock).at(i).at(0), Item(i) + offsetof(NamedItem, layout));
    // A built item is hidden both as a task and in its first part; the show operations must clear
    // the one and set the other.
    EXPECT_EQ(Hidden(Item(i)), 1);
    EXPECT_EQ(PartShown(Item(i)), 0);
  }
  EXPECT_EQ(Peek<uint8_t>(panel_ + offsetof(StageOverlay, built)), 1);
}

TEST_F(FrontEndPanelTest, TheBuildPlacesItemsForTheScreenShape) {
  struct Row {
    std::string name;
    uint8_t wide;
    uint32_t narrow_flag;
    float x;
  };
  const Row rows[] = {
      {"wide screen", 1, 0, kWideX},
      {"wide screen, the build ignores the 4:3 switch", 1, 1, kWideX},
      {"4:3 screen", 0, 0, kNarrowX},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetWideScreen(row.wide, row.narrow_flag);
    // Setting the state back lets the same panel be built again for each row without going through
    // the file read.
    SetStateRoutine(panel_, sym::FrontEndPanelTask_BuildState);
    Call(sym::FrontEndPanelTask_BuildState, panel_);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(PartX(Item(i)), row.x);
      EXPECT_EQ(PartY(Item(i)), kItemY);
    }
    // The fourth item has a fixed place, (7, 8), whatever the screen shape.
    EXPECT_EQ(PartX(Item(3)), 7.0f);
    EXPECT_EQ(PartY(Item(3)), 8.0f);
  }
}

// Each call moves the level one step towards 1 when shown is set and towards 0 when it is not. The
// tint is written only if the level changed, so a panel at rest rebuilds nothing. Reaching the
// floor hides the item; a fade-in does not unhide it, as that is left to the show operation.
TEST_F(FrontEndPanelTest, TheLoadingItemFadesBetweenFloorAndCeiling) {
  GiveItems();
  struct Row {
    std::string name;
    uint8_t request;
    float level;
    float next;
    bool coloured;
    uint8_t hidden;
  };
  const Row rows[] = {
      {"fading in", 1, 0.0f, 0.375f, true, 1},
      {"fading in stops at the ceiling", 1, 0.75f, 1.0f, true, 1},
      {"at the ceiling nothing happens", 1, 1.0f, 1.0f, false, 1},
      {"fading out", 0, 0.75f, 0.375f, true, 0},
      {"the floor hides the item", 0, 0.25f, 0.0f, true, 1},
      {"at the floor nothing happens", 0, 0.0f, 0.0f, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    colours_.clear();
    // The item starts in the state opposite to the request, so the fade-in rows prove that the
    // fade leaves a hidden item hidden, and the floor row that it hides a visible one.
    Poke<uint8_t>(Item(0) + offsetof(Task, hidden), row.request ? 1 : 0);
    Poke<uint8_t>(Part(Item(0)) + offsetof(LayoutPart, base) + offsetof(PartState, visible), 1);
    Poke<uint8_t>(panel_ + offsetof(StageOverlay, shown), row.request);
    Poke<float>(panel_ + offsetof(StageOverlay, fade_level), row.level);
    Call(sym::FrontEndPanelTask_FadeState, panel_);
    EXPECT_EQ(Peek<float>(panel_ + offsetof(StageOverlay, fade_level)), row.next);
    if (row.coloured) {
      // The level becomes the low byte of the tint while the upper three bytes stay: 0.375 * 128
      // is 48, so the expected colour is 0xAABBCC30, and the ceiling gives 0xAABBCC80.
      const uint32_t alpha = uint32_t(row.next * kAlphaScale) & 0xFF;
      EXPECT_THAT(colours_, ElementsAre(0xAABBCC00u | alpha));
      EXPECT_EQ(Arguments(sym::BuildNodeChain).back().at(0), Item(0) + offsetof(NamedItem, layout));
    } else {
      EXPECT_TRUE(colours_.empty());
    }
    EXPECT_EQ(Hidden(Item(0)), row.hidden);
    EXPECT_EQ(PartShown(Item(0)), row.hidden && !row.request ? 0 : 1);
  }
}

// The level goes 0.75, 0.375 and back to 0.75: the new request continues from where the fade-out
// was and does not restart at 0. The request also unhides the item.
TEST_F(FrontEndPanelTest, AFadeInRequestInTheMiddleOfAFadeOutTurnsItAround) {
  GiveItems();
  Poke<float>(panel_ + offsetof(StageOverlay, fade_level), 0.75f);
  Call(sym::FrontEndPanelTask_FadeState, panel_);
  Call(sym::SetFadeOptionAndRefresh, panel_, uint32_t{1});
  Call(sym::FrontEndPanelTask_FadeState, panel_);
  EXPECT_EQ(Peek<float>(panel_ + offsetof(StageOverlay, fade_level)), 0.75f);
  EXPECT_EQ(Hidden(Item(0)), 0);
}

// The flags must stay 0 while there are no items. A show operation ignores a value it already has,
// so a flag set too early would make the same request do nothing once the items exist.
TEST_F(FrontEndPanelTest, NothingFadesOrShowsBeforeTheItemsExist) {
  Poke<uint8_t>(panel_ + offsetof(StageOverlay, shown), 1);
  Call(sym::FrontEndPanelTask_FadeState, panel_);
  EXPECT_EQ(Peek<float>(panel_ + offsetof(StageOverlay, fade_level)), 0.0f);
  for (CodeSymbol show : {sym::SetByteOptionAndRefresh2, sym::SetByteOptionAndRefresh}) {
    Call(show, panel_, uint32_t{1});
  }
  EXPECT_EQ(Peek<uint8_t>(panel_ + offsetof(StageOverlay, item2_shown)), 0);
  EXPECT_EQ(Peek<uint8_t>(panel_ + offsetof(StageOverlay, item3_shown)), 0);
  EXPECT_TRUE(colours_.empty());
}

// Placement goes with a changed value, also when the item is being hidden. The loading item
// differs from the others when switched off: its flag drops to 0 but it stays visible, since
// FadeState hides it at the floor.
TEST_F(FrontEndPanelTest, TheShowOperationsPlaceAndShowTheirItems) {
  // Before each call the item is shown exactly when its flag is set.
  struct Row {
    std::string name;
    CodeSymbol operation;
    // Index into the panel's items, counted from 0, so the item called 2 in the flag and row names
    // is index 1.
    uint32_t item;
    size_t flag;
    uint8_t before;
    uint8_t show;
    uint8_t wide;
    uint32_t narrow_flag;
    float x;           // -1: not placed
    uint8_t hidden;    // afterwards
  };
  const Row rows[] = {
      {"item 2 shown on a wide screen", sym::SetByteOptionAndRefresh2, 1, offsetof(StageOverlay, item2_shown), 0, 1,
       1, 0, kWideX, 0},
      {"item 2 hidden again", sym::SetByteOptionAndRefresh2, 1, offsetof(StageOverlay, item2_shown), 1, 0, 1, 0,
       kWideX, 1},
      {"item 3 shown with the 4:3 switch", sym::SetByteOptionAndRefresh, 2, offsetof(StageOverlay, item3_shown), 0, 1,
       1, 1, kNarrowX, 0},
      {"item 3 on a 4:3 screen", sym::SetByteOptionAndRefresh, 2, offsetof(StageOverlay, item3_shown), 0, 1, 0, 0,
       kNarrowX, 0},
      {"the value it already has changes nothing", sym::SetByteOptionAndRefresh, 2,
       offsetof(StageOverlay, item3_shown), 1, 1, 1, 0, -1.0f, 0},
      {"the loading item shows at once", sym::SetFadeOptionAndRefresh, 0, offsetof(StageOverlay, shown), 0, 1, 1, 0,
       kWideX, 0},
      {"the loading item hides only in its fade", sym::SetFadeOptionAndRefresh, 0, offsetof(StageOverlay, shown), 1,
       0, 1, 0, kWideX, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GiveItems();
    const uint32_t item = Item(row.item);
    Poke<uint8_t>(item + offsetof(Task, hidden), row.before ? 0 : 1);
    Poke<uint8_t>(Part(item) + offsetof(LayoutPart, base) + offsetof(PartState, visible), row.before);
    // No placement uses -1, so finding it afterwards proves that the operation left the position
    // alone.
    Poke<float>(Part(item) + offsetof(LayoutPart, base) + offsetof(PartState, x), -1.0f);
    Poke<uint8_t>(panel_ + row.flag, row.before);
    SetWideScreen(row.wide, row.narrow_flag);
    Call(row.operation, panel_, uint32_t{row.show});
    EXPECT_EQ(Peek<uint8_t>(panel_ + row.flag), row.show);
    EXPECT_EQ(PartX(item), row.x);
    if (row.x >= 0) {
      EXPECT_EQ(PartY(item), kItemY);
    }
    EXPECT_EQ(Hidden(item), row.hidden);
    EXPECT_EQ(PartShown(item), row.hidden ? 0 : 1);
  }
}

// An empty parts vector must not stop the operation: the flag and the task's hidden byte still
// change, but the position and visibility of a first part are not written. Part(bare) looks at the
// storage where such a write would have landed.
TEST_F(FrontEndPanelTest, AnItemWithoutPartsIsShownWithoutEntryWrites) {
  GiveItems();
  const uint32_t bare = NewItem(0);
  Poke<uint32_t>(panel_ + offsetof(StageOverlay, items) + 4, bare);
  SetWideScreen(1, 0);
  Call(sym::SetByteOptionAndRefresh2, panel_, uint32_t{1});
  EXPECT_EQ(Peek<uint8_t>(panel_ + offsetof(StageOverlay, item2_shown)), 1);
  EXPECT_EQ(Hidden(bare), 0);
  EXPECT_EQ(Peek<float>(Part(bare) + offsetof(LayoutPart, base) + offsetof(PartState, x)), 0.0f)
      << "the storage past the end stays as it was";
}

TEST_F(FrontEndPanelTest, RemovalReleasesTheDefinitionAndDeletesTheItems) {
  Build();
  // Both addresses are read before the removal, because the panel that holds them is freed by it.
  // The item list under the panel's second child list has to go as well.
  const uint32_t definition = Peek<uint32_t>(panel_ + offsetof(StageOverlay, definition_root));
  const uint32_t item_list = Peek<uint32_t>(panel_ + offsetof(StageOverlay, item_list));
  GuestContext c = Guest();
  c.CallVirtual(gp<Task>(panel_), kTaskSlotDeletingDestructor, kDeleteObject);
  EXPECT_EQ(Arguments(sym::PackedData_Release).at(0).at(0), definition);
  EXPECT_FALSE(IsLiveBlock(item_list));
  EXPECT_FALSE(IsLiveBlock(panel_));
}

}  // namespace
}  // namespace orvane::main_image
