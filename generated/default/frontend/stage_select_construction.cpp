// The stage select screen's constructor: the container base on the
// controller that pressed start, the screen's place and name, its menus
// built on the guest stack and handed over as copies (the layout picked by
// the owner's mode), and the settings: the defaults, or what the owner
// remembers from the last visit, with the cursor back on the start item.

#include "generated/default/frontend/stage_select_menus.h"
#include "generated/default/frontend/stage_select_screen.h"
#include "generated/default/graphics/image_constants.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kPadThatPressedStart = -1;
constexpr uint32_t kMinValueCells = 6;
constexpr uint8_t kNoFade = 0;
constexpr uint32_t kNameLength = 8;
// Where the cursor goes on a return: the start item of the layout.
constexpr int32_t kModeTwoStartPosition = 13;
constexpr int32_t kStartPosition = 10;
constexpr int32_t kReturnedCursor = -99;

struct Layout {
  std::span<const ItemDefinition> items;
  std::span<const ListDefinition> rows;
};
enum LayoutIndex : size_t { kModeTwoLayout, kModeFourFiveLayout, kGeneralLayout };
constexpr Layout kLayouts[] = {
    {kModeTwoItems, kModeTwoRows},
    {kModeFourFiveItems, kModeFourFiveRows},
    {kGeneralItems, kGeneralRows},
};

LayoutIndex LayoutFor(int32_t mode) {
  if (mode == 2) return kModeTwoLayout;
  if (mode == 4 || mode == 5) return kModeFourFiveLayout;
  return kGeneralLayout;
}

uint32_t MenuBytes() {
  size_t records = 0;
  for (const auto& list : kStageSelectChoiceLists) records += list.size();
  size_t rows = 0;
  for (const Layout& layout : kLayouts) {
    records += layout.items.size();
    rows += layout.rows.size();
  }
  return ItemTableBytes(records, rows);
}

}  // namespace

gp<StageSelectScreen> StageSelectScreenConstructor(GuestContext& c, gp<StageSelectScreen> screen, uint32_t result,
                                                   uint32_t owner, uint32_t start_record_holder) {
  c.Call(sym::ContainerWidget_ContainerWidget, screen, result, kPadThatPressedStart, kMinValueCells, kNoFade);
  screen->owner = owner;
  screen->start_record_holder = start_record_holder;
  *screen.at<be<uint32_t>>() = c.Address(sym::StageSelectScreen_vtable);
  const gp<ContainerWidget> container = screen.at<ContainerWidget>();
  container->widget.position.y = ImageFloat(c, sym::StageSelectScreen_PositionY);
  container->cell_spacing.y = ImageFloat(c, sym::StageSelectScreen_ItemSpacingY);
  AssignLiteral(c, container.at<GuestString>(offsetof(ContainerWidget, caption)),
                Chars(sym::StageSelectScreen_Name, kNameLength));

  // Every layout's menus; each item with choices gets its own copy of its
  // choice list.
  StackRowTables frame(c, MenuBytes());
  std::vector<gp<MenuItemRecord>> choice_lists;
  for (const auto& list : kStageSelectChoiceLists) choice_lists.push_back(frame.ChoiceArray(list));
  std::vector<gp<MenuItemRecord>> items;
  std::vector<std::pair<gp<MenuTextRow>, gp<MenuPartRow>>> rows;
  for (const Layout& layout : kLayouts) {
    items.push_back(frame.Items(layout.items, choice_lists, kStageSelectChoiceLists));
    rows.emplace_back(frame.ListTexts(layout.rows), frame.ListRows(layout.rows));
  }

  const gp<StageSelectSettings> settings = StageSettingsOf(screen);
  c.Call(sym::memset, settings, uint32_t{0}, uint32_t(sizeof(StageSelectSettings)));
  StageSelectResetSettings(c, screen);
  const gp<ModuleLoaderWords> remembered = LoaderWords(owner);
  if (remembered->second_pair_word != 0) {
    c.Call(sym::memcpy, settings, owner + uint32_t(offsetof(ModuleLoaderWords, remembered_stage_select)),
           uint32_t(sizeof(StageSelectSettings)));
    container->current = OwnerMode(c, screen) == 2 ? kModeTwoStartPosition : kStartPosition;
    container->previous = kReturnedCursor;
  }

  const LayoutIndex chosen = LayoutFor(OwnerMode(c, screen));
  c.Call(sym::MenuItemVector_Assign, container.at<GuestVector>(offsetof(ContainerWidget, items)), items[chosen],
         uint32_t(kLayouts[chosen].items.size()));
  const uint32_t list = container->widget.content_list;
  const auto row_count = uint32_t(kLayouts[chosen].rows.size());
  c.Call(sym::ListWidget_AssignTextRecords, list, rows[chosen].first, row_count);
  c.Call(sym::ListWidget_AssignRowRecords, list, rows[chosen].second, row_count);

  frame.DestroyArrays();
  return screen;
}

XRT_GUEST_ROUTINE(sym::StageSelectScreen_StageSelectScreen, StageSelectScreenConstructor);

}  // namespace orvane::main_image
