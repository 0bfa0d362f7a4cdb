// The button assignment panel: construction with its rows and help texts
// and the side's saved assignment; the button rows' clear and swap, the
// default assignment, the binding of a joining controller, the prompt
// shown until then, and the commit into the side's record.

#include "generated/default/widgets/button_assign_panel.h"

#include <array>

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/text_label.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kPanelMinValueCells = 1;
// This length and the three below are passed along with the image's texts instead of looking for a
// terminator, so each must match its text.
constexpr uint32_t kCaptionLength = 10;
constexpr uint32_t kLongSuffixLength = 9;
constexpr uint32_t kShortSuffixLength = 5;
constexpr uint32_t kNoButtonNameLength = 4;
constexpr uint32_t kPromptFontTable = 3;
constexpr int32_t kAllButtonsMode = 2;
// A controller number of 4 or more marks a panel that still waits for a controller to join.
constexpr int32_t kFirstUnboundController = 4;
constexpr uint32_t kJoinButton = 0x0008;
constexpr int32_t kAssignSpacerHeight = 20;
constexpr int32_t kAssignCancelled = -1;

// The image's texts: row labels in fields of 32 bytes, keys in fields of 16.
constexpr uint32_t kRowLabelSize = 32;
constexpr uint32_t kKeySize = 16;
constexpr uint32_t kAssignRows = 8;
// Entry 0 is the name for no button; entries 1 to 8 match the numbers ButtonNumber returns.
constexpr uint32_t kButtonNames = 9;
constexpr uint32_t kHelpRecords = 6;
// Help record 3 gets a second key for the disabled case, and row 3 is the row the constructor may
// disable.
constexpr int32_t kTwoKeyHelp = 3;

// The fixed part of one row. A row with buttons set gets the nine button names as its options; its
// value here is only a start, replaced when the saved assignment is loaded.
struct PanelRow {
  int32_t id;
  int32_t kind;
  int32_t value;
  bool buttons;
};
// Order matters: the constructor disables the row at index 3 and starts on the last one. The ids 0
// to 3 double as assignment slot numbers.
constexpr std::array<PanelRow, kAssignRows> kPanelRows{{
    {0, kItemAction, 0, true},
    {1, kItemAction, 0, true},
    {2, kItemAction, 0, true},
    {3, kItemAction, 0, true},
    {kSpacerId, kItemPlain, kAssignSpacerHeight, false},
    {kRestoreAssignmentRow, kItemPlain, 0, false},
    {kSpacerId, kItemPlain, kAssignSpacerHeight, false},
    {kConfirmAssignmentRow, kItemPlain, 0, false},
}};

// Each entry is a button number, that is, a position in kButtonBits plus one: the 8 in slot 2
// stands for bit 0x8000.
constexpr std::array<int32_t, kAssignmentSlots> kDefaultAssignment{1, 2, 8, 3};

// The pressed-button bits in lookup order; entry i gives button number i + 1.
constexpr std::array<uint32_t, 8> kButtonBits{0x0001, 0x0002, 0x0400, 0x0800, 0x0200, 0x0100, 0x4000, 0x8000};

// The first match in table order wins when several bits are set: 0x8400 holds entries 2 and 7 and
// gives 3. Bits outside the table give 0, the number for no button.
int32_t ButtonNumber(uint32_t buttons) {
  for (uint32_t i = 0; i < kButtonBits.size(); ++i) {
    if (buttons & kButtonBits[i]) return int32_t(i + 1);
  }
  return 0;
}

// The side is used as an index without a range check, so it must be set and valid before the first
// call; the constructor stores it before it reads the record.
gp<KeyConfiguration> SideRecord(GuestContext& c, gp<ButtonAssignPanel> panel) {
  return TheSaveData(c)->key_configuration[uint32_t(panel->side.get())].get();
}

// The container lies at the panel's own address, so the shared container routines can work on the
// panel directly.
gp<ContainerWidget> ContainerOf(gp<ButtonAssignPanel> panel) { return panel.at<ContainerWidget>(); }

// A row's value cell shows its value text again.
void RefreshValueCell(GuestContext& c, gp<ButtonAssignPanel> panel, int32_t index) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  // The text is made from the row record, so callers set the row's value before they refresh its
  // cell.
  FormatValueText(c, text, ItemAt(c, ContainerOf(panel), index), 0);
  SetItemText(c, ValueCellAt(c, ContainerOf(panel), index), text);
}

// Both fields are written together, so a load, clear or swap leaves no difference between the
// row's current and previous value.
void SetRowValue(gp<MenuItemRecord> row, int32_t value) {
  row->value = value;
  row->previous_value = value;
}

// Keys lie in fixed fields, so no text has to be scanned: index 2 starts 32 bytes into the table.
uint32_t KeyText(GuestContext& c, DataSymbol table, uint32_t index) { return c.Address(table) + index * kKeySize; }

// The rows with their button names, and the help entries and rows, on the
// guest stack while the panel copies them.
class PanelTables {
 public:
  // One frame holds all four arrays: 17 item records (8 rows and 9 names) and 6 records of each
  // help kind. A new array must be added to this sum.
  explicit PanelTables(GuestContext& c)
      : c_(c),
        frame_(c.ctx, c.base,
               uint32_t((kAssignRows + kButtonNames) * sizeof(MenuItemRecord) +
                        kHelpRecords * (sizeof(MenuTextRow) + sizeof(MenuPartRow))) + 64) {}
  // A copy would point at the same records, and releasing both would free their texts twice.
  PanelTables(const PanelTables&) = delete;
  PanelTables& operator=(const PanelTables&) = delete;

  gp<MenuItemRecord> Rows();
  gp<MenuTextRow> Entries();
  gp<MenuPartRow> HelpRows();
  // Call once, after Rows, Entries and HelpRows have all run and the panel has taken its copies.
  // It walks all four arrays, and this class has no destructor that would do it.
  void Release();

 private:
  gp<MenuItemRecord> ButtonNames();
  static gp<GuestString> Text(uint32_t record, size_t offset) { return gp<GuestString>(record + uint32_t(offset)); }

  GuestContext& c_;
  StackFrame frame_;
  gp<MenuItemRecord> names_;
  gp<MenuItemRecord> rows_;
  gp<MenuTextRow> entries_;
  gp<MenuPartRow> help_rows_;
};

gp<MenuItemRecord> PanelTables::ButtonNames() {
  names_ = frame_.Alloc<MenuItemRecord>(kButtonNames);
  for (uint32_t i = 0; i < kButtonNames; ++i) {
    const gp<MenuItemRecord> name = names_ + int32_t(i);
    MakeEmpty(name.at<GuestString>());
    ConstructVector(c_, name.at<GuestVector>(offsetof(MenuItemRecord, options)));
    // The first name is a literal text of fixed length. The others take key i - 1 and are flagged
    // as keys, so a name's position in the list equals its button number.
    if (i == 0) {
      AssignChars(c_, name.at<GuestString>(), c_.Address(sym::ButtonAssignPanel_NoButtonName), kNoButtonNameLength);
      continue;
    }
    AssignText(c_, name.at<GuestString>(), KeyText(c_, sym::ButtonAssignPanel_ButtonKeys, i - 1));
    name->id = int32_t(i);
    name->flags = kItemTextIsKey;
  }
  return names_;
}

gp<MenuItemRecord> PanelTables::Rows() {
  // The names must exist before the loop, since the button rows copy them into their options.
  ButtonNames();
  rows_ = frame_.Alloc<MenuItemRecord>(kAssignRows);
  for (uint32_t i = 0; i < kAssignRows; ++i) {
    const PanelRow& shape = kPanelRows[i];
    const gp<MenuItemRecord> row = rows_ + int32_t(i);
    MakeEmpty(row.at<GuestString>());
    AssignText(c_, row.at<GuestString>(), c_.Address(sym::ButtonAssignPanel_RowLabels) + i * kRowLabelSize);
    row->id = shape.id;
    row->kind = shape.kind;
    row->value = shape.value;
    const gp<GuestVector> options = row.at<GuestVector>(offsetof(MenuItemRecord, options));
    // Every row gets a constructed vector, even a spacer whose list stays empty, because Release
    // destroys all rows alike.
    ConstructVector(c_, options);
    if (shape.buttons) AssignMenuItems(c_, options, names_, int32_t(kButtonNames));
  }
  return rows_;
}

gp<MenuTextRow> PanelTables::Entries() {
  entries_ = frame_.Alloc<MenuTextRow>(kHelpRecords);
  for (uint32_t i = 0; i < kHelpRecords; ++i) {
    const gp<MenuTextRow> entry = entries_ + int32_t(i);
    entry->id = int32_t(i);
    // All three strings are made valid although one or two get a text, because Release frees all
    // three.
    for (uint32_t k = 0; k < 3; ++k) MakeEmpty(Text(entry.address(), offsetof(MenuTextRow, keys) + k * sizeof(GuestString)));
    AssignText(c_, Text(entry.address(), offsetof(MenuTextRow, keys)), KeyText(c_, sym::ButtonAssignPanel_HelpKeys, i));
    if (int32_t(i) == kTwoKeyHelp) {
      AssignText(c_, Text(entry.address(), offsetof(MenuTextRow, keys) + sizeof(GuestString)),
                 c_.Address(sym::ButtonAssignPanel_DisabledHelpKey));
    }
  }
  return entries_;
}

gp<MenuPartRow> PanelTables::HelpRows() {
  help_rows_ = frame_.Alloc<MenuPartRow>(kHelpRecords);
  for (uint32_t i = 0; i < kHelpRecords; ++i) {
    const gp<MenuPartRow> row = help_rows_ + int32_t(i);
    row->id = int32_t(i);
    // As with the entries, all five strings must be valid for Release, whether or not they receive
    // a text.
    for (uint32_t k = 0; k < 5; ++k) MakeEmpty(Text(row.address(), offsetof(MenuPartRow, names) + k * sizeof(GuestString)));
    AssignText(c_, Text(row.address(), offsetof(MenuPartRow, names)), KeyText(c_, sym::ButtonAssignPanel_HelpRowKeys, i));
    if (int32_t(i) == kTwoKeyHelp) {
      AssignText(c_, Text(row.address(), offsetof(MenuPartRow, names) + sizeof(GuestString)),
                 c_.Address(sym::ButtonAssignPanel_DisabledHelpRowKey));
    }
  }
  return help_rows_;
}

// The frame gives back only the records' own memory; text that outgrew its inline buffer lives on
// the heap and has to be freed here.
void PanelTables::Release() {
  for (uint32_t i = 0; i < kHelpRecords; ++i) {
    const uint32_t row = (help_rows_ + int32_t(i)).address();
    const uint32_t entry = (entries_ + int32_t(i)).address();
    for (uint32_t k = 0; k < 5; ++k) ReleaseString(c_, Text(row, offsetof(MenuPartRow, names) + k * sizeof(GuestString)));
    for (uint32_t k = 0; k < 3; ++k) ReleaseString(c_, Text(entry, offsetof(MenuTextRow, keys) + k * sizeof(GuestString)));
  }
  for (uint32_t i = 0; i < kAssignRows; ++i) DestroyMenuItem(c_, rows_ + int32_t(i));
  for (uint32_t i = 0; i < kButtonNames; ++i) DestroyMenuItem(c_, names_ + int32_t(i));
}

// The prompt's font and label; false, with neither, when the heap has no
// room for both.
bool MakePrompt(GuestContext& c, gp<ButtonAssignPanel> panel) {
  const gp<void> font = GuestNew(c, sizeof(Font));
  // The label is tried only once the font has its memory, so a single test of the label covers
  // both failures.
  const gp<TextLabel> label = font ? GuestNew<TextLabel>(c, sizeof(TextLabel)) : gp<TextLabel>();
  if (!label) {
    // Nothing has been constructed yet, so the font is still plain memory and needs no destructor.
    GuestDelete(c, font.address());
    return false;
  }
  c.Call(sym::CreateSpriteFromDefinition, font, TextTableRoot(c, kPromptFontTable),
         ImageFloat(c, sym::ButtonAssignPanel_PromptFontScale));
  panel->prompt_font = font.address();
  const float d = ImageFloat(c, sym::ZeroFloat);
  c.Call(sym::TextLabel_TextLabel, label, font, ByValue<Vec2>{MakeVec2(d, d)});

  StackFrame frame(c.ctx, c.base, kFrameStringSize + sizeof(Vec2));
  const gp<GuestString> text = frame.Alloc<GuestString>();
  const gp<Vec2> extent = frame.Alloc<Vec2>();
  const uint32_t prompt_text = c.Address(sym::ButtonAssignPanel_PromptText);
  MakeEmpty(text);
  AssignText(c, text, prompt_text);
  c.Call(sym::TextLabel_SetTextUtf8, label, text);
  // The string is filled again for the second call. MeasureText releases what it is given, which
  // is why nothing is freed at the end.
  AssignText(c, text, prompt_text);
  c.Call(sym::MeasureText, Hidden<Vec2>{extent}, gp<void>(panel->container.font), text, ByValue<Vec2>{MakeVec2(d, d)});
  const float factor = ImageFloat(c, sym::ButtonAssignPanel_PromptSizeFactor);
  // The position follows the measured size on both axes, so a longer prompt text shifts the label
  // without a change here.
  c.CallVirtual(label, kLayerSlotSetPosition, ByValue<Vec2>{MakeVec2(extent->x * factor, extent->y * factor)});
  AppendToDisplayNode(panel.at<Widget>(), label.at<Task>());
  panel->prompt = label.address();
  return true;
}

bool Unbound(gp<ButtonAssignPanel> panel) { return panel->container.controller >= kFirstUnboundController; }

}  // namespace

// Returns the guest address of a slot, or 0 for an index that is not a slot; callers test for 0
// before writing. The unsigned comparison also catches negative indices, since -1 becomes
// 4,294,967,295. Index 2 lies 8 bytes past the first slot.
uint32_t AssignmentSlot(GuestContext&, gp<ButtonAssignPanel> panel, int32_t index) {
  if (uint32_t(index) >= kAssignmentSlots) return 0;
  return panel.address() + uint32_t(offsetof(ButtonAssignPanel, slots)) + uint32_t(index) * 4;
}

// Copies the working slots into the rows by row id, not by position, so rows whose id is no slot
// number keep their value. It changes no cell text; a caller with cells on show refreshes them
// afterwards.
void LoadRowValues(GuestContext& c, gp<ButtonAssignPanel> panel) {
  const uint32_t count = ItemCount(ContainerOf(panel));
  for (uint32_t i = 0; i < count; ++i) {
    const gp<MenuItemRecord> row = ItemAt(c, ContainerOf(panel), int32_t(i));
    if (uint32_t(row->id.get()) < kAssignmentSlots) SetRowValue(row, panel->slots[uint32_t(row->id.get())]);
  }
}

// Shows or hides the label and value cells of the rows; a nonzero argument shows them. Spacer rows
// are passed over and stay as they are.
void SetRowsVisible(GuestContext& c, gp<ButtonAssignPanel> panel, uint8_t visible) {
  const uint32_t count = ItemCount(ContainerOf(panel));
  for (uint32_t i = 0; i < count; ++i) {
    if (ItemAt(c, ContainerOf(panel), int32_t(i))->id == kSpacerId) continue;
    LabelCellAt(c, ContainerOf(panel), int32_t(i))->layer.group.task.hidden = visible ? 0 : 1;
    ValueCellAt(c, ContainerOf(panel), int32_t(i))->layer.group.task.hidden = visible ? 0 : 1;
  }
}

// Handles a choice in three ways: restore reloads the defaults and keeps the panel open, confirm
// and cancel both commit the slots and finish the panel, and another row only reports its id.
void ButtonAssignOnChoice(GuestContext& c, gp<ButtonAssignPanel> panel, int32_t status) {
  const gp<MenuItemRecord> item = ItemAt(c, ContainerOf(panel), panel->container.current);
  c.CallVirtual(panel, kWidgetSlotAcknowledgeChoice);
  // A cancel overrides whatever row is current, so the current row's id counts only for a real
  // choice.
  const int32_t outcome = status == kAssignCancelled ? kAssignCancelled : item->id.get();

  if (outcome == kRestoreAssignmentRow) {
    // Only the panel's working slots change here; the side's record keeps the old assignment until
    // the commit below. The rows are then loaded from the slots and the texts from the rows, in
    // that order.
    for (uint32_t i = 0; i < kAssignmentSlots; ++i) panel->slots[i] = kDefaultAssignment[i];
    LoadRowValues(c, panel);
    RefreshValueTexts(c, ContainerOf(panel));
  } else if (outcome == kConfirmAssignmentRow || outcome == kAssignCancelled) {
    const gp<KeyConfiguration> record = SideRecord(c, panel);
    for (uint32_t i = 0; i < kAssignmentSlots; ++i) record->codes[i] = uint32_t(panel->slots[i].get());
    // The panel leaves its normal state only after the record has been written.
    panel->container.widget.state_routine = c.Address(sym::Widget_FinishStub);
  }

  // The outcome goes to the address the widget holds for its result, after a restore too; a zero
  // address means that nobody asked for it.
  if (const gp<be<int32_t>> result(panel->container.widget.first); result) *result = outcome;
}

// Gives a button row the pressed button, with the row index in the first number and the button
// bits in the second. With row 0 on 1 and row 1 on 2, bit 0x0002 on row 0 makes them 2 and 1. The
// same press again clears row 0 to 0, and a third press takes 2 back.
void ButtonAssignItemActivated(GuestContext& c, gp<ButtonAssignPanel> panel, ByValue<IntPair> activation) {
  ContainerItemActivated(c, ContainerOf(panel), activation);
  const int32_t index = activation.value.first;
  const gp<MenuItemRecord> item = ItemAt(c, ContainerOf(panel), index);

  if (item->kind == kItemAction) {
    const int32_t number = ButtonNumber(uint32_t(activation.value.second));
    // Read before the row is overwritten, because the swap below hands this value to the other
    // row.
    const int32_t old = item->value;
    const bool cleared = old == number;
    SetRowValue(item, cleared ? 0 : number);
    RefreshValueCell(c, panel, index);
    if (!cleared) {
      // The row that held the number takes this row's old one.
      const uint32_t count = ItemCount(ContainerOf(panel));
      for (uint32_t i = 0; i < count; ++i) {
        const gp<MenuItemRecord> other = ItemAt(c, ContainerOf(panel), int32_t(i));
        // Passes over the activated row itself, which already holds the new number, and rows that
        // carry no button.
        if (int32_t(i) == index || other->kind != kItemAction || other->value != number) continue;
        SetRowValue(other, old);
        RefreshValueCell(c, panel, int32_t(i));
        // The other row's slot must follow its value, or the commit would store the same button
        // twice.
        if (const gp<be<int32_t>> slot(AssignmentSlot(c, panel, other->id)); slot) *slot = old;
      }
    }
  }

  // The activated row's own slot follows last, from the value just set. Rows such as restore and
  // confirm have no slot, so nothing is written for them.
  if (const gp<be<int32_t>> slot(AssignmentSlot(c, panel, item->id)); slot) *slot = item->value.get();
}

// Leaves value changes to the container and does not touch the slots; those follow activations and
// the restore row.
void ButtonAssignValueChanged(GuestContext& c, gp<ButtonAssignPanel> panel, ByValue<IntPair> values,
                              ByValue<IntPair> bounds) {
  ContainerValueChanged(c, ContainerOf(panel), values, bounds);
}

// Runs the container's input and then, while no controller is bound, looks for one that joins. The
// lowest-numbered pad pressing the join button wins if several do so at once.
void ButtonAssignHandleInput(GuestContext& c, gp<ButtonAssignPanel> panel) {
  HandleContainerInput(c, ContainerOf(panel));
  if (!Unbound(panel)) return;

  // Without a pad part no controller presses the join button.
  for (int32_t controller = 0; controller < int32_t(kAllPads); ++controller) {
    // The active pad is passed over, so its join button cannot claim this panel.
    if (controller == ActivePad(c)) continue;
    if (!(ControllerButtons(c, controller).pressed & kJoinButton)) continue;
    if (const gp<Task> prompt(panel->prompt); prompt) prompt->hidden = 1;
    SetRowsVisible(c, panel, 1);
    // A number below 4 ends the unbound state, so later calls return before the search.
    panel->container.controller = controller;
    return;
  }
}

// Builds the container, adds the prompt and places the panel on its side. The container comes
// first because the row cells and the widget's size are needed below.
void BuildButtonAssignPanel(GuestContext& c, gp<ButtonAssignPanel> panel) {
  BuildContainer(c, ContainerOf(panel));

  // Without room for the prompt the panel shows none.
  const bool prompt = MakePrompt(c, panel);
  if (Unbound(panel)) {
    if (prompt) gp<Task>(panel->prompt)->hidden = 0;
    // The rows are hidden for an unbound panel even when the prompt could not be made; they appear
    // once a controller joins.
    SetRowsVisible(c, panel, 0);
  } else if (prompt) {
    gp<Task>(panel->prompt)->hidden = 1;
  }

  Widget& widget = *panel.at<Widget>();
  const float d = ImageFloat(c, sym::ZeroFloat);
  const float scale = ImageFloat(c, sym::ButtonAssignPanel_PlacementScale);
  widget.position.y = d;
  // The inset pair is the size pair, as in the container's build.
  widget.position.x = panel->side == 0
                          ? FusedMulAdd(widget.size.x.get(), scale, ImageFloat(c, sym::ButtonAssignPanel_LeftOffset))
                          : FusedMulAdd(-widget.size.x.get(), scale, ImageFloat(c, sym::ButtonAssignPanel_RightOffset));
  // The layer offset goes only to the display node; the widget's own position stays without it.
  PlaceDisplayNode(panel.at<Widget>(), widget.position.x, widget.position.y + ImageFloat(c, sym::ContainerWidget_LayerOffsetY));
}

// Constructs the container, then the caption, the rows and help texts, and last the saved
// assignment. The controller may be 4 or more, in which case the build step shows the prompt.
gp<ButtonAssignPanel> ButtonAssignPanelConstructor(GuestContext& c, gp<ButtonAssignPanel> panel, int32_t side,
                                                   uint32_t result, uint32_t context, int32_t controller) {
  ContainerWidgetConstructor(c, ContainerOf(panel), result, controller, kPanelMinValueCells, 0);
  panel->context = context;
  panel->side = side;
  // Set after the container's constructor has run, so that the panel's own routines are the ones
  // in force.
  panel->container.widget.group.task.vtable = c.Address(sym::ButtonAssignPanel_vtable);

  const gp<GuestString> caption = panel.at<GuestString>(offsetof(ContainerWidget, caption));
  AssignChars(c, caption, c.Address(sym::ButtonAssignPanel_Caption), kCaptionLength);
  // The context's player word picks the pair of suffixes and the side picks one of the pair. The
  // caption is then 10 + 9 = 19 or 10 + 5 = 15 characters long.
  const bool long_suffix = LoaderWords(context)->current_player != 0;
  const DataSymbol suffix = long_suffix ? (side == 0 ? sym::ButtonAssignPanel_SuffixA : sym::ButtonAssignPanel_SuffixB)
                                        : (side == 0 ? sym::ButtonAssignPanel_SuffixC : sym::ButtonAssignPanel_SuffixD);
  c.Call(sym::std_string_append_chars, caption, c.Address(suffix), long_suffix ? kLongSuffixLength : kShortSuffixLength);

  PanelTables tables(c);
  AssignMenuItems(c, ItemsOf(ContainerOf(panel)), tables.Rows(), int32_t(kAssignRows));
  const gp<MenuTextRow> entries = tables.Entries();
  const gp<MenuPartRow> help_rows = tables.HelpRows();
  // A container the heap had no room for a help list for shows no help.
  if (const uint32_t help = panel->container.widget.content_list; help) {
    c.Call(sym::ListWidget_SetEntries, help, entries, int32_t(kHelpRecords));
    c.Call(sym::ListWidget_SetRows, help, help_rows, int32_t(kHelpRecords));
  }

  // The fourth button row can be used only in kAllButtonsMode; in other modes it stays in the list
  // but is disabled.
  if (int32_t(LoaderModeNumber(c, context)) != kAllButtonsMode) SetItemFlags(c, ContainerOf(panel), 3, kItemDisabled);
  // The cursor starts at index 7, the confirm row, so accepting the saved assignment takes no
  // movement.
  panel->container.current = int32_t(kAssignRows - 1);

  const gp<KeyConfiguration> record = SideRecord(c, panel);
  // The panel edits its own copy of the codes. This must follow the assignment of the rows above,
  // since LoadRowValues walks the container's items.
  for (uint32_t i = 0; i < kAssignmentSlots; ++i) panel->slots[i] = int32_t(record->codes[i].get());
  LoadRowValues(c, panel);
  // The rows and help lists have been handed over by now, so the temporary texts can go.
  tables.Release();
  return panel;
}

// The panel's table is put back first, so virtual calls made during the teardown start from this
// class, and then the container's destructor runs.
void ButtonAssignPanelDestructor(GuestContext& c, gp<ButtonAssignPanel> panel) {
  panel->container.widget.group.task.vtable = c.Address(sym::ButtonAssignPanel_vtable);
  ContainerWidgetDestructor(c, ContainerOf(panel));
}

XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_ButtonAssignPanel, ButtonAssignPanelConstructor);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_AssignmentSlot, AssignmentSlot);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_LoadRowValues, LoadRowValues);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_SetRowsVisible, SetRowsVisible);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_OnChoice, ButtonAssignOnChoice);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_ItemActivated, ButtonAssignItemActivated);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_ValueChanged, ButtonAssignValueChanged);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_HandleInput, ButtonAssignHandleInput);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_Build, BuildButtonAssignPanel);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_Destructor, ButtonAssignPanelDestructor);
XRT_GUEST_ROUTINE(sym::ButtonAssignPanel_DeletingDestructor, DeleteWithBody<ButtonAssignPanelDestructor>);

}  // namespace orvane::main_image
