// The ranking list base: construction, the build of arrows and rows, the
// selection with the controller, the report of the chosen row, and the
// destructor body.

#include "generated/default/widgets/ranking_list.h"

#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/guestlib/containers/library_errors.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The code sets up a ranking list, builds its two scroll arrows, runs its per-frame input and
// takes it down again. The constructor leaves the list without rows or arrows, and the build then
// makes the arrows and calls the virtual slots that make, fill and page the rows. Input moves
// `selected`, and a difference from `reported_selected` triggers the selection notice, which
// recolours two rows and asks for a page refresh. Deciding or cancelling only swaps the widget's
// state routine. The row pointers and the layouts sit in two separate vectors, which are released
// in different ways.
constexpr int32_t kListTypeWord = 7;

// A shown scroll arrow in the list's font with the text under the key; 0
// without room for it.
gp<ItemWidget> NewArrow(GuestContext& c, gp<void> font, DataSymbol key) {
  // An allocation failure comes back as a null arrow, so both the placing and the linking in the
  // build test for it.
  const gp<ItemWidget> arrow = GuestNew<ItemWidget>(c, sizeof(ItemWidget));
  if (!arrow) return arrow;
  const float d = ImageFloat(c, sym::ZeroFloat);
  ItemWidgetInit(c, arrow, font, ByValue<Vec2>{MakeVec2(d, d)});
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  // The frame only supplies storage, so it is made a valid empty string before the lookup writes
  // into it.
  MakeEmpty(text);
  LookUpTextInto(c, text, c.Address(key), 0);
  SetItemText(c, arrow, text);
  arrow->layer.group.task.hidden = 0;
  return arrow;
}

void PlaceArrow(GuestContext& c, gp<ItemWidget> arrow, float x, float y) {
  if (arrow) c.CallVirtual(arrow, kItemWidgetSlotSetPosition, ByValue<Vec2>{MakeVec2(x, y)});
}

}  // namespace

gp<GuestVector> LayoutsOf(gp<RankingList> list) { return list.at<GuestVector>(offsetof(RankingList, layouts)); }
gp<GuestVector> RowsOf(gp<RankingList> list) { return list.at<GuestVector>(offsetof(RankingList, rows)); }
uint32_t RowSlotCount(gp<RankingList> list) { return VectorCount(RowsOf(list), 4); }
gp<RankingRow> RowAt(gp<RankingList> list, uint32_t i) {
  // The vector holds 4-byte guest addresses, so row 3 is read from `first` + 12. There is no
  // bounds test here.
  return gp<RankingRow>(gp<be<uint32_t>>(list->rows.first + i * 4)->get());
}

gp<RankingRow> CheckedRowAt(GuestContext& c, gp<RankingList> list, int32_t i) {
  // The cast lets one comparison cover both ends: -1 becomes 4294967295 and fails like an index
  // past the last row.
  if (uint32_t(i) >= RowSlotCount(list)) xrt::containers::RaiseSubscriptError(c);
  return RowAt(list, uint32_t(i));
}

// ---- Construction and build -----------------------------------------------

gp<RankingList> RankingListConstructor(GuestContext& c, gp<RankingList> list, uint32_t result) {
  c.Call(sym::Widget_Widget, list, result, uint32_t{0});
  // The list's own table goes in once the base constructor has run, so virtual calls from here on
  // reach the list's operations.
  list->widget.group.task.vtable = c.Address(sym::RankingList_vtable);
  ConstructVector(c, LayoutsOf(list));
  ConstructVector(c, RowsOf(list));

  list->widget.name_word = kListTypeWord;
  AssignText(c, list.at<GuestString>(offsetof(Widget, name)), c.Address(sym::RankingList_Name));

  // The same fonts as the menu containers'; the second is not scaled by
  // the list's factor.
  list->font_table = TextTableRoot(c, kMenuFontTable);
  list->font_scale = ImageFloat(c, sym::ContainerWidget_FontScale);
  const float scale = ImageFloat(c, sym::ContainerWidget_FontSizeFactor) * list->font_scale.get();
  list->font = NewMenuFont(c, list->font_table, scale).address();
  list->second_font_table = TextTableRoot(c, kRowSecondFontTable);
  list->second_font_scale = ImageFloat(c, sym::ContainerWidget_FontScale);
  list->second_font =
      NewMenuFont(c, list->second_font_table, ImageFloat(c, sym::RankingList_SecondFontScale)).address();

  list->list_width = ImageFloat(c, sym::RankingList_DefaultWidth);
  list->list_height = ImageFloat(c, sym::RankingList_DefaultHeight);
  // With a count of 0, StepRankingSelection returns at once, so the selection stays put until a
  // row count is set.
  list->row_count = 0;
  list->page_size = 0;
  ClearRowLayouts(c, LayoutsOf(list));
  xrt::containers::ClearVector(c, RowsOf(list));

  list->selected = 0;
  // No valid selection equals -1, so the first ReportRankingSelection sends a notice even though
  // row 0 is already selected.
  list->reported_selected = -1;
  list->first_visible = 0;
  list->shown_first_visible = -1;
  list->up_arrow = gp<ItemWidget>();
  list->down_arrow = gp<ItemWidget>();

  // A content list that is already there is kept; the help list is added only where the widget has
  // none.
  if (!list->widget.content_list) AddHelpList(c, list.at<Widget>(), c.Address(sym::RankingList_HelpListName));
  return list;
}

void BuildRankingList(GuestContext& c, gp<RankingList> list) {
  c.Call(sym::Widget_Build, list);
  // This comes before the font test, so the menu's button repeat is set even for a list that has
  // no font.
  SetMenuRepeat(InputMappingObject(c));
  // Without its font the list has nothing to measure or draw its rows
  // with: it shows its base build alone.
  const gp<void> font(list->font);
  if (!font) return;

  const Vec2 cell = QuerySlot<Vec2>(c, font, kFontSlotScaledMetrics);
  const float d = ImageFloat(c, sym::ZeroFloat);
  list->up_arrow = NewArrow(c, font, sym::RankingList_UpArrowKey);
  list->down_arrow = NewArrow(c, font, sym::RankingList_DownArrowKey);

  const float edge = ImageFloat(c, sym::RankingList_EdgeFactor) * list->list_height.get();
  // The up arrow is raised by its own cell height as well, the down arrow is not. With an edge of
  // 100 and a cell height of 20 they go to y -120 and y 100.
  PlaceArrow(c, list->up_arrow, d, -edge - cell.y.get());
  PlaceArrow(c, list->down_arrow, d, edge);
  if (const gp<ItemWidget> up = list->up_arrow; up) AppendToDisplayNode(list.at<Widget>(), up.at<Task>());
  if (const gp<ItemWidget> down = list->down_arrow; down) AppendToDisplayNode(list.at<Widget>(), down.at<Task>());

  // These go through the virtual table, so a derived screen's versions run. Keep the order: the
  // rows are made before they are filled, and the page is refreshed last, when the contents and
  // the size are set.
  c.CallVirtual(list, kListSlotBuildRows);
  c.CallVirtual(list, kListSlotFillRows);
  c.CallVirtual(list, kWidgetSlotSetSize, ByValue<Vec2>{MakeVec2(list->list_width, list->list_height)});
  c.CallVirtual(list, kListSlotRefreshPage);
}

void RankingListDestructor(GuestContext& c, gp<RankingList> list) {
  // Puts the list's own table back, so virtual calls made during the teardown reach the list's
  // operations and not those of a derived screen.
  list->widget.group.task.vtable = c.Address(sym::RankingList_vtable);
  if (const gp<Task> font(list->font); font) c.CallVirtual(font, kTaskSlotDeletingDestructor, kDeleteObject);
  if (const gp<Task> font(list->second_font); font) {
    c.CallVirtual(font, kTaskSlotDeletingDestructor, kDeleteObject);
  }
  // The rows are tasks of the list's child lists and go with them.
  DestroyVector(c, RowsOf(list));
  // The layouts hold strings, so each is destroyed before the vector's storage goes. DestroyVector
  // alone would leave those strings unreleased.
  ClearRowLayouts(c, LayoutsOf(list));
  DestroyVector(c, LayoutsOf(list));
  c.Call(sym::Widget_Destructor, list);
}

// ---- Selection and result -------------------------------------------------

void StepRankingSelection(GuestContext& c, gp<RankingList> list) {
  const int32_t count = list->row_count;
  if (count <= 0) return;
  // Up and down in one frame cancel out, wrap-around included.
  if (ActiveControllerButtons(c).repeat & kListRowUp) {
    const int32_t selected = list->selected - 1;
    // With 5 rows, up from row 0 gives -1 and wraps to 4. A down in the same frame then gives 5
    // and wraps back to 0.
    list->selected = selected < 0 ? count - 1 : selected;
  }
  if (ActiveControllerButtons(c).repeat & kListRowDown) {
    const int32_t selected = list->selected + 1;
    list->selected = selected >= count ? 0 : selected;
  }
}

void ReportRankingSelection(GuestContext& c, gp<RankingList> list) {
  if (list->selected != list->reported_selected) {
    c.CallVirtual(list, kListSlotSelectionChanged, ByValue<IntPair>{SelectionPair(list)});
    // Updated after the notice, so that the pair carries the old row: a move from 0 to 1 is sent
    // as (1, 0), and later frames stay silent until the selection moves again.
    list->reported_selected = list->selected.get();
  }
}

bool DecideOrCancelRankingList(GuestContext& c, gp<RankingList> list) {
  // Decide is tested first and returns, so it wins when both buttons go down in the same frame.
  if (ActiveControllerButtons(c).pressed & kListDecide) {
    c.CallVirtual(list, kListSlotRowActivated, ByValue<IntPair>{SelectionPair(list)});
    // Set after the response has run, so this replaces any state routine the response may have
    // stored.
    list->widget.state_routine = c.Address(sym::Widget_DecidedState);
    return true;
  }
  if (ActiveControllerButtons(c).pressed & kListCancel) {
    PlayMenuSound(c, kSoundCancel);
    list->widget.state_routine = c.Address(sym::Widget_CancelledState);
    return true;
  }
  return false;
}

void HandleRankingListInput(GuestContext& c, gp<RankingList> list) {
  // The order matters when a move and decide fall in one frame: the move is reported first, so the
  // activation gets the new row in both halves of its pair.
  StepRankingSelection(c, list);
  ReportRankingSelection(c, list);
  DecideOrCancelRankingList(c, list);
}

void RankingListSelectionChanged(GuestContext& c, gp<RankingList> list, ByValue<IntPair> selection) {
  const int32_t selected = selection.value.first;
  const int32_t previous = selection.value.second;
  const int32_t rows = int32_t(RowSlotCount(list));
  // Both rows are tested against the row pointers present, not against `row_count`, so a selection
  // without a row behind it changes no colour.
  if (selected >= 0 && selected < rows) {
    RowAt(list, uint32_t(selected))->row_colour = kRowSelected;
    // The first notice marks the row without the move sound.
    if (previous >= 0) PlayMenuSound(c, kSoundCursor);
  }
  if (previous >= 0 && previous < rows) {
    RowAt(list, uint32_t(previous))->row_colour = kRowNormal;
  }
  // Only the rows' colour fields have changed so far; the cells keep their old colours until
  // ApplyRowCellColours runs for the row.
  if (list->row_count > 0) c.CallVirtual(list, kListSlotRefreshPage);
}

void ReportRankingListAndClose(GuestContext& c, gp<RankingList> list, int32_t status) {
  // Only a status of -1 is passed on as it is. Any other status gives the selected row's index, so
  // 0 means the first row.
  const int32_t value = status == -1 ? -1 : list->selected.get();
  if (const gp<be<int32_t>> result(list->widget.first); result) *result = value;
  list->widget.state_routine = c.Address(sym::Widget_FinishStub);
}

void PlayRankingListActivateSound(GuestContext& c, gp<RankingList>) { PlayMenuSound(c, kSoundActivate); }

XRT_GUEST_ROUTINE(sym::RankingList_RankingList, RankingListConstructor);
XRT_GUEST_ROUTINE(sym::RankingList_Build, BuildRankingList);
XRT_GUEST_ROUTINE(sym::RankingList_Destructor, RankingListDestructor);
// The deleting form is made from the same destructor body, so a change to the teardown is made
// once and serves both.
XRT_GUEST_ROUTINE(sym::RankingList_DeletingDestructor, DeleteWithBody<RankingListDestructor>);
XRT_GUEST_ROUTINE(sym::RankingList_HandleInput, HandleRankingListInput);
XRT_GUEST_ROUTINE(sym::RankingList_SelectionChanged, RankingListSelectionChanged);
XRT_GUEST_ROUTINE(sym::RankingList_ReportAndClose, ReportRankingListAndClose);
XRT_GUEST_ROUTINE(sym::RankingList_PlayActivateSound, PlayRankingListActivateSound);

}  // namespace orvane::main_image
