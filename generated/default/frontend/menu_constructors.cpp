// Construction of the menu screens and the two-choice dialog: the base, the
// class's words, the row tables (every variant is built, then one is
// picked), the layout name, and the rows that are not available.

#include <iterator>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_row_tables.h"
#include "generated/default/frontend/options_defaults.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {
namespace {

// Builds the five menu screens and the choice dialog in guest memory. Each constructor runs the
// base constructor, writes its own kind and vtable, and lays out its row tables on the stack
// through StackRowTables. It then assigns the layout name and gives the rows to the screen's
// vector and list widget with HandOver. Marks on rows and cursor changes follow, based on the
// loader's mode, the active user and the sign-in state. Releasing the stack tables is the last
// step, after the last use of the row pointers.
constexpr uint32_t kMenuKind = 5;
constexpr uint32_t kDialogKind = 6;
constexpr uint32_t kMarked = 1;

constexpr uint32_t kEntryKind = 4;
// Compared with the byte at offset 4 of the entry that the loader returns; any other value there
// closes rows 1 and 3 of screen A.
constexpr uint8_t kEntryKindPlayable = 5;

// N is deduced from the array, so the row count cannot drift from the table. The span does not own
// the rows.
template <typename T, size_t N>
constexpr std::span<const T> Rows(const T (&table)[N]) {
  return {table, N};
}

// The constructors call this only after HandOver, which is what gives the screen the rows being
// marked.
void Mark(GuestContext& c, uint32_t screen, int32_t row) {
  c.Call(sym::CompositeWidget_SetChoiceFlag, screen, row, kMarked);
}

// The screen's part of construction common to all menu screens.
void ConstructScreen(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader, DataSymbol table) {
  // The base constructor has to come first: the kind and the vtable written below must be the last
  // values stored, or the screen would not dispatch to its own routines.
  c.Call(sym::CompositeWidget_CompositeWidget, screen, result);
  screen->loader = loader;
  screen->kind = kMenuKind;
  screen->group.task.vtable = c.Address(table);
}

gp<GuestString> LayoutName(gp<MenuScreen> screen) { return screen.at<GuestString>(offsetof(MenuScreen, layout_name)); }

// The rows go to two places: choices into the screen's own vector, texts and parts into the list
// widget. The dialog calls this form directly, because its offsets come from ListScreen and not
// from MenuScreen.
void HandOver(GuestContext& c, uint32_t vector, uint32_t list, gp<MenuChoiceRow> choices, size_t choice_count,
              gp<MenuTextRow> texts, size_t text_count, gp<MenuPartRow> parts, size_t part_count) {
  c.Call(sym::ListWidget_SetChoiceRows, vector, choices, uint32_t(choice_count));
  c.Call(sym::ListWidget_SetTextRows, list, texts, uint32_t(text_count));
  c.Call(sym::ListWidget_SetPartRows, list, parts, uint32_t(part_count));
}

void HandOver(GuestContext& c, gp<MenuScreen> screen, gp<MenuChoiceRow> choices, size_t choice_count,
              gp<MenuTextRow> texts, size_t text_count, gp<MenuPartRow> parts, size_t part_count) {
  HandOver(c, screen.address() + offsetof(MenuScreen, rows), screen->list_widget, choices, choice_count, texts,
           text_count, parts, part_count);
}

}  // namespace

void MenuScreenAConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader) {
  ConstructScreen(c, screen, result, loader, sym::MenuScreenA_vtable);
  // Doubled because both row sets are built before one is picked. The room has to grow with the
  // tables.
  StackRowTables tables(c, 2 * RowTableBytes(4, 4, 4));
  const gp<MenuChoiceRow> choices = tables.Choices(Rows(kMenuAChoices));
  const gp<MenuTextRow> texts = tables.Texts(Rows(kMenuATexts));
  const gp<MenuPartRow> parts = tables.Parts(Rows(kMenuAParts));
  const gp<MenuChoiceRow> second_choices = tables.Choices(Rows(kMenuASecondChoices));
  const gp<MenuTextRow> second_texts = tables.Texts(Rows(kMenuASecondTexts));
  const gp<MenuPartRow> second_parts = tables.Parts(Rows(kMenuASecondParts));

  const int32_t mode = LoaderWords(loader)->mode;
  // True for modes 3 and 4 only. The signed test comes first and rejects a negative mode before
  // the cast could turn it into a large number.
  const bool second = mode >= 3 && uint32_t(mode) <= 4;
  AssignLiteral(c, LayoutName(screen), second ? kMenuASecondLayout : kMenuALayout);
  if (second) {
    HandOver(c, screen, second_choices, std::size(kMenuASecondChoices), second_texts, std::size(kMenuASecondTexts),
             second_parts, std::size(kMenuASecondParts));
  } else {
    HandOver(c, screen, choices, std::size(kMenuAChoices), texts, std::size(kMenuATexts), parts,
             std::size(kMenuAParts));
  }

  if (mode == 1) Mark(c, screen.address(), 1);
  if (mode == 4) Mark(c, screen.address(), 1);
  const uint32_t entry = c.CallVirtual<uint32_t>(gp<void>(loader), kLoaderSlotEntry);
  // Only the low byte of the returned register carries the answer, so the upper bits are masked
  // off.
  const bool ready = (c.CallVirtual<uint32_t>(gp<void>(loader), kLoaderSlotReady) & 0xFF) != 0;
  const bool playable = *gp<uint8_t>(entry + kEntryKind) == kEntryKindPlayable;
  // Row 1 needs both conditions, row 3 only the second. A ready loader with an entry that is not
  // playable closes both rows; a playable entry with a loader that is not ready closes row 1
  // alone. Marking row 1 twice does no harm, as the flag is set to the same value.
  if (!ready || !playable) Mark(c, screen.address(), 1);
  if (!playable) Mark(c, screen.address(), 3);

  const int32_t player = LoaderWords(loader)->pause_player;
  // For any other player number both pad fields keep what the base constructor left in them.
  if (player == 0 || player == 1) {
    const int32_t pad = LoaderPad(loader, uint32_t(player));
    screen->pad_index = pad;
    const int32_t active = ActivePad(c);
    const uint32_t mask = LoaderWords(loader)->pause_mask;
    // The range test guards the shift: a pad of -1 becomes a huge unsigned number and fails. With
    // mask 6, pad 2 and active pad 0, 6 >> 2 & 1 is 1 and the pads differ, so the second pad
    // becomes 0. With pad 3 the bit is 0 and nothing is stored.
    if (uint32_t(pad) < 32 && (mask >> pad & 1) && pad != active) screen->second_pad_index = active;
  }
  tables.Release();
}

void MenuScreenBConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader,
                            uint32_t return_block) {
  ConstructScreen(c, screen, result, loader, sym::MenuScreenB_vtable);
  // Lies in the part that only MenuScreenWithReturn has, so the caller must have allocated that
  // size.
  screen.at<MenuScreenWithReturn>()->return_block = return_block;
  // Eight text rows, because two text sets are built; choices and parts are shared by both modes.
  StackRowTables tables(c, RowTableBytes(4, 8, 4));
  const gp<MenuChoiceRow> choices = tables.Choices(Rows(kMenuBChoices));
  const gp<MenuTextRow> texts = tables.Texts(Rows(kMenuBTexts));
  const gp<MenuTextRow> ranking_texts = tables.Texts(Rows(kMenuBRankingTexts));
  const gp<MenuPartRow> parts = tables.Parts(Rows(kMenuBParts));
  AssignLiteral(c, LayoutName(screen), kMenuBLayout);
  const bool ranking = LoaderModeNumber(c, loader) == kRankingModeNumber;
  // The count is taken from kMenuBTexts whichever set is chosen, so both text tables must have the
  // same length.
  HandOver(c, screen, choices, std::size(kMenuBChoices), ranking ? ranking_texts : texts, std::size(kMenuBTexts), parts,
           std::size(kMenuBParts));

  const gp<ListWidget> list(screen->list_widget);
  // Ends as 0 with the options at their defaults and 1 otherwise, the same rule that
  // MenuScreenBRefresh applies later.
  list->row_text_option = 0;
  if (!OptionsAtDefaults(c)) list->row_text_option = 1;
  if (LoaderModeNumber(c, loader) == kRankingModeNumber) Mark(c, screen.address(), 1);
  ClearPressingPad(c);
  tables.Release();
}

void MenuScreenCConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader,
                            uint32_t return_block) {
  ConstructScreen(c, screen, result, loader, sym::MenuScreenC_vtable);
  screen.at<MenuScreenWithReturn>()->return_block = return_block;
  StackRowTables tables(c, RowTableBytes(7, 7, 7));
  const gp<MenuChoiceRow> choices = tables.Choices(Rows(kMenuCChoices));
  const gp<MenuTextRow> texts = tables.Texts(Rows(kMenuCTexts));
  const gp<MenuPartRow> parts = tables.Parts(Rows(kMenuCParts));
  AssignLiteral(c, LayoutName(screen), kMenuCLayout);
  HandOver(c, screen, choices, std::size(kMenuCChoices), texts, std::size(kMenuCTexts), parts, std::size(kMenuCParts));

  // Without a user the rows that need one are closed.
  if (ActiveUser(c) >= kNoUser) {
    // Row 0 is closed here, so the cursor must start on row 1 instead.
    Mark(c, screen.address(), 0);
    Mark(c, screen.address(), 3);
    screen->cursor = 1;
  }
  // Coming back to re-enter one of the screens of rows 2 and 3.
  be<int32_t>& back = *gp<be<int32_t>>(return_block + kReturnWord);
  // Runs after the user check on purpose: re-entering row 2 moves the cursor to 2 even when the
  // missing user had put it on 1.
  if (back == kReturnReenterRow2) {
    screen->cursor = 2;
    screen->reentry = 1;
  } else if (back == kReturnReenterRow3) {
    if (ActiveUser(c) < kNoUser) {
      screen->cursor = 3;
      screen->reentry = 1;
    } else {
      // Row 3 is closed without a user. The reference writes into the return block itself, so
      // MenuScreenCActivate later reads the normal value and does not open that row.
      back = kReturnNormal;
    }
  }
  tables.Release();
}

void MenuScreenDConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader) {
  ConstructScreen(c, screen, result, loader, sym::MenuScreenD_vtable);
  StackRowTables tables(c, RowTableBytes(4, 4, 4));
  const gp<MenuChoiceRow> choices = tables.Choices(Rows(kMenuDChoices));
  const gp<MenuTextRow> texts = tables.Texts(Rows(kMenuDTexts));
  const gp<MenuPartRow> parts = tables.Parts(Rows(kMenuDParts));
  AssignLiteral(c, LayoutName(screen), kMenuDLayout);
  HandOver(c, screen, choices, std::size(kMenuDChoices), texts, std::size(kMenuDTexts), parts, std::size(kMenuDParts));

  if (LoaderModeNumber(c, loader) == kRankingModeNumber) Mark(c, screen.address(), 1);
  // The state at construction; MenuScreenDRefreshSignIn keeps this row up to date afterwards.
  if (!ActiveUserSignedIn(c)) Mark(c, screen.address(), 2);
  ClearPressingPad(c);
  tables.Release();
}

void MenuScreenEConstructor(GuestContext& c, gp<MenuScreen> screen, uint32_t result, uint32_t loader,
                            int32_t pad_index) {
  ConstructScreen(c, screen, result, loader, sym::MenuScreenE_vtable);
  StackRowTables tables(c, RowTableBytes(6, 6, 6));
  const gp<MenuChoiceRow> choices = tables.Choices(Rows(kMenuEChoices));
  const gp<MenuTextRow> texts = tables.Texts(Rows(kMenuETexts));
  const gp<MenuPartRow> parts = tables.Parts(Rows(kMenuEParts));
  AssignLiteral(c, LayoutName(screen), kMenuELayout);
  HandOver(c, screen, choices, std::size(kMenuEChoices), texts, std::size(kMenuETexts), parts, std::size(kMenuEParts));

  // A negative pad means the caller has none to give, and the base constructor's value stays.
  if (pad_index >= 0) screen->pad_index = pad_index;
  if (ActiveUser(c) >= kNoUser) {
    Mark(c, screen.address(), 3);
    screen->cursor = 1;
  }
  tables.Release();
}

namespace {

// One dialog kind's rows and layout name. The spans only point at the tables, which must outlive
// it.
struct DialogTables {
  std::span<const Literal> choices;
  std::span<const TextRowKeys> texts;
  Literal layout;
};

void ChoiceDialogConstructor(GuestContext& c, gp<ChoiceDialog> dialog, uint32_t result, int32_t kind) {
  c.Call(sym::DialogWidget_DialogWidget, dialog, result);
  // Keeps the number as passed, even when it is outside 1 to 3 and the last row set is used.
  dialog->kind = kind;
  dialog->screen.kind_word = kDialogKind;
  dialog->screen.group.task.vtable = c.Address(sym::ChoiceDialog_vtable);

  // Kinds 1 to 3 have rows of their own; any other kind the last set.
  const std::array<DialogTables, 4> kinds = {{
      {Rows(kDialogKind1Choices), Rows(kDialogKind1Texts), kDialogKind1Layout},
      {Rows(kDialogKind2Choices), Rows(kDialogKind2Texts), kDialogKind2Layout},
      {Rows(kDialogKind3Choices), Rows(kDialogKind3Texts), kDialogKind3Layout},
      {Rows(kDialogOtherChoices), Rows(kDialogOtherTexts), kDialogOtherLayout},
  }};
  // Room for all four kinds together, plus the two part sets, since everything is built before the
  // kind is looked at.
  StackRowTables tables(c, RowTableBytes(8, 8, 4));
  std::array<gp<MenuChoiceRow>, 4> choices;
  std::array<gp<MenuTextRow>, 4> texts;
  for (size_t k = 0; k < kinds.size(); ++k) choices[k] = tables.Choices(kinds[k].choices);
  for (size_t k = 0; k < kinds.size(); ++k) texts[k] = tables.Texts(kinds[k].texts);
  const gp<MenuPartRow> kind1_parts = tables.Parts(Rows(kDialogKind1Parts));
  const gp<MenuPartRow> parts = tables.Parts(Rows(kDialogParts));

  // Kind 2 gives index 1; kind 0 or 7 gives index 3, the last set.
  const size_t k = kind >= 1 && kind <= 3 ? size_t(kind - 1) : 3;
  AssignLiteral(c, dialog.at<GuestString>(offsetof(ListScreen, layout_name)), kinds[k].layout);
  // Kind 1 has its own parts, but the count comes from kDialogParts, so the two part tables must
  // be equally long.
  HandOver(c, dialog.address() + offsetof(ListScreen, rows), dialog->screen.list_widget, choices[k], kinds[k].choices.size(),
           texts[k], kinds[k].texts.size(), kind == 1 ? kind1_parts : parts, std::size(kDialogParts));
  tables.Release();
}

}  // namespace

XRT_GUEST_ROUTINE(sym::MenuScreenA_MenuScreenA, MenuScreenAConstructor);
XRT_GUEST_ROUTINE(sym::MenuScreenB_MenuScreenB, MenuScreenBConstructor);
XRT_GUEST_ROUTINE(sym::MenuScreenC_MenuScreenC, MenuScreenCConstructor);
XRT_GUEST_ROUTINE(sym::MenuScreenD_MenuScreenD, MenuScreenDConstructor);
XRT_GUEST_ROUTINE(sym::MenuScreenE_MenuScreenE, MenuScreenEConstructor);
XRT_GUEST_ROUTINE(sym::ChoiceDialog_ChoiceDialog, ChoiceDialogConstructor);

}  // namespace orvane::main_image
