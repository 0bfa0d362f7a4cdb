// The list widget: construction with its caption, destruction of its rows,
// row texts and value font, and the display state of the rows of one id.

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {
namespace {

// The text table that holds the common text definition (the fonts).
constexpr uint32_t kCommonTextTable = 1;
// The text table of the text and list widgets' definitions.
constexpr uint32_t kListDefinitionTable = 7;

gp<GuestVector> RowsOf(gp<ListWidget> list) { return list.at<GuestVector>(offsetof(ListWidget, rows)); }
gp<GuestVector> RowTextsOf(gp<ListWidget> list) { return list.at<GuestVector>(offsetof(ListWidget, row_texts)); }

// Destroys every record (its `count` texts from `texts` on) and frees the
// storage and the proxy.
void DestroyRecords(GuestContext& c, gp<GuestVector> records, uint32_t record_size, uint32_t texts, uint32_t count) {
  for (uint32_t at = records->first; at != records->last.get(); at += record_size) {
    for (uint32_t i = 0; i < count; ++i) ReleaseString(c, gp<GuestString>(at + texts + i * uint32_t(sizeof(GuestString))));
  }
  DestroyVector(c, records);
}

}  // namespace

// The caption is the caller's copy: the list keeps its own and frees the
// caller's.
gp<ListWidget> ListWidgetConstructor(GuestContext& c, gp<ListWidget> list, gp<GuestString> caption) {
  WidgetConstructor(c, list.at<Widget>(), 0, 1);
  list->widget.group.task.vtable = c.Address(sym::ListWidget_vtable);
  list->widget.name_word = kListDefinitionTable;
  AssignText(c, list.at<GuestString>(offsetof(Widget, name)), c.Address(sym::ListWidget_Name));
  list->caption_text_definition = TextTableRoot(c, kCommonTextTable);
  list->caption_label = 0;
  list->row_text_option = 0;
  list->value_text_definition = TextTableRoot(c, kCommonTextTable);
  list->value_font = 0;
  ConstructVector(c, RowTextsOf(list));
  const gp<GuestString> own = list.at<GuestString>(offsetof(ListWidget, caption));
  MakeEmpty(own);
  AssignString(c, own, caption);
  ReleaseString(c, caption);
  ConstructVector(c, RowsOf(list));
  return list;
}

// The labels and the caption font live in the widget's picture and go with
// it.
void ListWidgetDestructor(GuestContext& c, gp<ListWidget> list) {
  list->widget.group.task.vtable = c.Address(sym::ListWidget_vtable);
  if (const uint32_t font = list->value_font) c.CallVirtual(gp<void>(font), 0, kDeleteObject);
  DestroyRecords(c, RowsOf(list), sizeof(MenuPartRow), offsetof(MenuPartRow, names), 5);
  ReleaseString(c, list.at<GuestString>(offsetof(ListWidget, caption)));
  DestroyRecords(c, RowTextsOf(list), sizeof(MenuTextRow), offsetof(MenuTextRow, keys), 3);
  WidgetDestructor(c, list.at<Widget>());
}

// Every row of the id takes the state, not only the first; a state above
// the last one is ignored, a negative one stored as it is.
void SetListRowState(GuestContext&, gp<ListWidget> list, int32_t id, int32_t state) {
  if (state > kLastRowState) return;
  const gp<GuestVector> rows = RowsOf(list);
  for (uint32_t at = rows->first; at != rows->last.get(); at += sizeof(MenuPartRow)) {
    const gp<MenuPartRow> row(at);
    if (row->id == id) row->display_state = uint32_t(state);
  }
}

XRT_GUEST_ROUTINE(sym::ListWidget_ListWidget, ListWidgetConstructor);
XRT_GUEST_ROUTINE(sym::ListWidget_Destructor, ListWidgetDestructor);
XRT_GUEST_ROUTINE(sym::ListWidget_DeletingDestructor, DeleteWithBody<ListWidgetDestructor>);
XRT_GUEST_ROUTINE(sym::ListWidget_SetRowState, SetListRowState);

}  // namespace orvane::main_image
