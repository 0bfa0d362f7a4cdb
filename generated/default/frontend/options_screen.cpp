// The options screen's construction: its rows, choices and help texts,
// chosen by the mode number, and its working copy of the settings record.

#include "generated/default/frontend/options_screen.h"

#include <array>
#include <cstring>

#include "generated/default/frontend/menu_rows.h"
#include "generated/default/graphics/image_constants.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kOptionsMinValueCells = 6;
constexpr uint32_t kCaptionLength = 6;
constexpr int32_t kSpacerHeight = 20;

// The image's texts: row texts of the four row tables, the choice labels of
// the fourteen choice lists and the help texts of the two help tables and
// the help row table, each a zero-terminated text in a field of its own.
constexpr uint32_t kRowTextSize = 32;
constexpr uint32_t kChoiceLabelSize = 16;
constexpr uint32_t kHelpTextSize = 32;

constexpr uint32_t kRowTables = 4;
constexpr uint32_t kRows = 12;
constexpr uint32_t kHelpEntries = 9;
// Choice records of one row table: 5 + 7 + 3 x 5.
constexpr uint32_t kChoiceRecords = 27;

enum RowTable : uint32_t { kTableA, kTableB, kTableC, kTableD };
enum HelpTable : uint32_t { kHelpE1, kHelpE2, kHelpRows };

// Choice lists: the two shared ones, then three per row table.
enum ChoiceList : int32_t { kNoChoiceList = kNoChoices, kChoicesS5, kChoicesS7, kChoicesX2, kChoicesX4, kChoicesX6 };
constexpr std::array<uint32_t, 2> kSharedListLength{5, 7};
constexpr uint32_t kTableListLength = 5;

struct RowShape {
  int32_t id;
  int32_t kind;
  int32_t value;
  ChoiceList choices;
};
// The same rows in every table; the choice rows start at the defaults.
constexpr std::array<RowShape, kRows> kRowShapes{{
    {0, kItemChoice, 2, kChoicesS5},
    {1, kItemChoice, 3, kChoicesS7},
    {2, kItemChoice, 0, kChoicesX2},
    {kSpacerId, kItemPlain, kSpacerHeight, kNoChoiceList},
    {3, kItemChoice, 0, kChoicesX4},
    {kSpacerId, kItemPlain, kSpacerHeight, kNoChoiceList},
    {4, kItemChoice, 0, kChoicesX6},
    {kSpacerId, kItemPlain, kSpacerHeight, kNoChoiceList},
    {kOptionRestoreDefaults, kItemPlain, 0, kNoChoiceList},
    {kOptionClearRecords, kItemPlain, 0, kNoChoiceList},
    {kSpacerId, kItemPlain, kSpacerHeight, kNoChoiceList},
    {kOptionSaveAndClose, kItemPlain, 0, kNoChoiceList},
}};

// The help ids, in the order of the help tables (7 before 6).
constexpr std::array<int32_t, kHelpEntries> kHelpIds{0, 1, 2, 3, 4, 5, 7, 6, 8};

struct Selection {
  RowTable rows;
  HelpTable help;
};

Selection SelectTables(int32_t mode) {
  switch (mode) {
    case 2:
      return {kTableC, kHelpE1};
    case 4:
    case 5:
      return {kTableD, kHelpE2};
    case 6:
    case 7:
      return {kTableB, kHelpE1};
    default:
      return {kTableA, kHelpE1};
  }
}

uint32_t ListLength(ChoiceList list) {
  return list < kChoicesX2 ? kSharedListLength[uint32_t(list)] : kTableListLength;
}

// The first label of a choice list of the row table.
uint32_t FirstLabel(GuestContext& c, RowTable table, ChoiceList list) {
  uint32_t index = list == kChoicesS5 ? 0 : kSharedListLength[0];
  if (list >= kChoicesX2) {
    index = kSharedListLength[0] + kSharedListLength[1] +
            (table * 3 + uint32_t(list - kChoicesX2)) * kTableListLength;
  }
  return c.Address(sym::OptionsScreen_ChoiceLabels) + index * kChoiceLabelSize;
}

// Texts of a help entry and of a help row.
constexpr uint32_t kEntryTexts = 3;
constexpr uint32_t kRowTexts = 5;
constexpr int32_t TextAt(uint32_t texts_at, uint32_t k) { return int32_t(texts_at + k * sizeof(GuestString)); }

uint32_t HelpText(GuestContext& c, HelpTable table, uint32_t entry) {
  return c.Address(sym::OptionsScreen_HelpTexts) + (table * kHelpEntries + entry) * kHelpTextSize;
}

// The temporary tables on the guest stack, released before the frame goes.
class OptionTables {
 public:
  explicit OptionTables(GuestContext& c)
      : c_(c),
        frame_(c.ctx, c.base,
               uint32_t(kRows * sizeof(MenuItemRecord) + kChoiceRecords * sizeof(MenuItemRecord) +
                        kHelpEntries * (sizeof(MenuTextRow) + sizeof(MenuPartRow))) + 64) {}
  OptionTables(const OptionTables&) = delete;
  OptionTables& operator=(const OptionTables&) = delete;

  gp<MenuItemRecord> Rows(RowTable table);
  gp<MenuTextRow> Entries(HelpTable table);
  gp<MenuPartRow> HelpRows();
  void Release();

 private:
  void MakeChoices(gp<GuestVector> options, RowTable table, ChoiceList list);

  GuestContext& c_;
  StackFrame frame_;
  gp<MenuItemRecord> rows_;
  gp<MenuTextRow> entries_;
  gp<MenuPartRow> help_rows_;
};

void OptionTables::MakeChoices(gp<GuestVector> options, RowTable table, ChoiceList list) {
  if (list == kNoChoiceList) {
    MenuItemListConstructor(c_, options, gp<MenuItemRecord>(), 0);
    return;
  }
  const uint32_t count = ListLength(list);
  const gp<MenuItemRecord> choices = frame_.Alloc<MenuItemRecord>(count);
  const uint32_t first = FirstLabel(c_, table, list);
  for (uint32_t i = 0; i < count; ++i) {
    const gp<MenuItemRecord> choice = choices + int32_t(i);
    MakeEmpty(choice.at<GuestString>());
    AssignText(c_, choice.at<GuestString>(), first + i * kChoiceLabelSize);
    ConstructVector(c_, choice.at<GuestVector>(offsetof(MenuItemRecord, options)));
  }
  MenuItemListConstructor(c_, options, choices, int32_t(count));
  for (uint32_t i = 0; i < count; ++i) DestroyMenuItem(c_, choices + int32_t(i));
}

gp<MenuItemRecord> OptionTables::Rows(RowTable table) {
  rows_ = frame_.Alloc<MenuItemRecord>(kRows);
  const uint32_t texts = c_.Address(sym::OptionsScreen_RowTexts) + table * kRows * kRowTextSize;
  for (uint32_t i = 0; i < kRows; ++i) {
    const RowShape& shape = kRowShapes[i];
    const gp<MenuItemRecord> row = rows_ + int32_t(i);
    MakeEmpty(row.at<GuestString>());
    AssignText(c_, row.at<GuestString>(), texts + i * kRowTextSize);
    row->id = shape.id;
    row->kind = shape.kind;
    row->value = shape.value;
    row->previous_value = shape.kind == kItemChoice ? shape.value : 0;
    MakeChoices(row.at<GuestVector>(offsetof(MenuItemRecord, options)), table, shape.choices);
  }
  return rows_;
}

// A help record's texts: the first from the image, the others empty.
template <typename Record>
void MakeHelpRecords(GuestContext& c, gp<Record> records, HelpTable table, uint32_t texts_at, uint32_t text_count) {
  for (uint32_t i = 0; i < kHelpEntries; ++i) {
    const gp<Record> record = records + int32_t(i);
    record->id = kHelpIds[i];
    for (uint32_t k = 0; k < text_count; ++k) MakeEmpty(record.template at<GuestString>(TextAt(texts_at, k)));
    AssignText(c, record.template at<GuestString>(TextAt(texts_at, 0)), HelpText(c, table, i));
  }
}

template <typename Record>
void ReleaseHelpRecords(GuestContext& c, gp<Record> records, uint32_t texts_at, uint32_t text_count) {
  for (uint32_t i = 0; i < kHelpEntries; ++i) {
    for (uint32_t k = 0; k < text_count; ++k) {
      ReleaseString(c, (records + int32_t(i)).template at<GuestString>(TextAt(texts_at, k)));
    }
  }
}

gp<MenuTextRow> OptionTables::Entries(HelpTable table) {
  entries_ = frame_.Alloc<MenuTextRow>(kHelpEntries);
  MakeHelpRecords(c_, entries_, table, offsetof(MenuTextRow, keys), kEntryTexts);
  return entries_;
}

gp<MenuPartRow> OptionTables::HelpRows() {
  help_rows_ = frame_.Alloc<MenuPartRow>(kHelpEntries);
  MakeHelpRecords(c_, help_rows_, kHelpRows, offsetof(MenuPartRow, names), kRowTexts);
  return help_rows_;
}

void OptionTables::Release() {
  ReleaseHelpRecords(c_, help_rows_, offsetof(MenuPartRow, names), kRowTexts);
  ReleaseHelpRecords(c_, entries_, offsetof(MenuTextRow, keys), kEntryTexts);
  for (uint32_t i = 0; i < kRows; ++i) DestroyMenuItem(c_, rows_ + int32_t(i));
}

}  // namespace

gp<OptionsScreen> OptionsScreenConstructor(GuestContext& c, gp<OptionsScreen> screen, uint32_t context,
                                           uint32_t result_target) {
  ContainerWidgetConstructor(c, screen.at<ContainerWidget>(), 0, -1, kOptionsMinValueCells, 0);
  screen->context = context;
  screen->result_target = result_target;
  screen->notice_panel = gp<TextPanel>();
  screen->container.widget.group.task.vtable = c.Address(sym::OptionsScreen_vtable);
  screen->at_defaults = 1;

  screen->container.text_spacing.x = ImageFloat(c, sym::ZeroFloat);
  screen->container.text_spacing.y = ImageFloat(c, sym::OptionsScreen_TextSpacingY);
  AssignChars(c, screen.at<GuestString>(offsetof(ContainerWidget, caption)), c.Address(sym::OptionsScreen_Caption),
              kCaptionLength);

  // Only the tables the mode number selects are built.
  OptionTables tables(c);
  const Selection selection = SelectTables(int32_t(LoaderModeNumber(c, context)));
  AssignMenuItems(c, ItemsOf(screen.at<ContainerWidget>()), tables.Rows(selection.rows), int32_t(kRows));
  const gp<MenuTextRow> entries = tables.Entries(selection.help);
  const gp<MenuPartRow> help_rows = tables.HelpRows();
  // A container the heap had no room for a help list for shows no help.
  if (const uint32_t help = screen->container.widget.content_list; help) {
    c.Call(sym::ListWidget_SetEntries, help, entries, int32_t(kHelpEntries));
    c.Call(sym::ListWidget_SetRows, help, help_rows, int32_t(kHelpEntries));
  }

  std::memcpy(HostOf(screen.address() + offsetof(OptionsScreen, settings)), HostOf(TheSaveData(c)->block.get().address()),
              sizeof(SaveDataBlock));
  LoadOptionValues(c, screen);
  tables.Release();
  return screen;
}

XRT_GUEST_ROUTINE(sym::OptionsScreen_OptionsScreen, OptionsScreenConstructor);

}  // namespace orvane::main_image
