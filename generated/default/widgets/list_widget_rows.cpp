// The list widget's two tables, its rows and its row texts, which a screen
// fills once from its arrays (and releases with the records' destructors),
// and the shown row: the caption of a row id
// from the row texts with the row's value text beside it, or the list
// sliding out when the id gives no caption.

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/widget.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

namespace {

// A table record: its words, then `kTexts` strings.
template <typename Row, uint32_t kTextCount>
struct RowLayout {
  static constexpr uint32_t kTexts = kTextCount;
  static constexpr uint32_t kTextsAt = sizeof(Row) - kTextCount * sizeof(GuestString);
  static gp<GuestString> Text(uint32_t row, uint32_t index) {
    return gp<GuestString>(row + kTextsAt + index * uint32_t(sizeof(GuestString)));
  }
  // The texts are released last first, as the record's destructor does.
  static void Release(GuestContext& c, uint32_t row) {
    for (uint32_t i = kTextCount; i-- > 0;) ReleaseString(c, Text(row, i));
  }
};
using ListRowLayout = RowLayout<MenuPartRow, 5>;
using ListRowTextLayout = RowLayout<MenuTextRow, 3>;

// Empties the table (the records' texts are freed, the storage kept), then
// appends a copy of each record of the array, in order. The caller keeps
// the array. A record the table finds no room for is given back, and the
// rest are not copied.
template <typename Layout, typename Row>
void ReplaceRows(GuestContext& c, gp<GuestVector> table, uint32_t array, int32_t count) {
  if (array == 0) return;
  for (uint32_t row = table->first; row != table->last.get(); row += sizeof(Row)) Layout::Release(c, row);
  xrt::containers::ClearVector(c, table);

  for (int32_t i = 0; i < count; ++i) {
    const uint32_t source = array + uint32_t(i) * uint32_t(sizeof(Row));
    StackFrame frame(c.ctx, c.base, sizeof(Row));
    const gp<Row> copy = frame.Alloc<Row>();
    std::memcpy(HostOf(copy.address()), HostOf(source), Layout::kTextsAt);
    for (uint32_t t = 0; t < Layout::kTexts; ++t) {
      MakeEmpty(Layout::Text(copy.address(), t));
      AssignString(c, Layout::Text(copy.address(), t), Layout::Text(source, t));
    }
    if (!AppendElement(c, kImageHeap, table, {reinterpret_cast<const uint8_t*>(copy.get()), sizeof(Row)})) {
      Layout::Release(c, copy.address());
      return;
    }
  }
}

}  // namespace

void SetListRows(GuestContext& c, gp<ListWidget> list, uint32_t rows, int32_t count) {
  ReplaceRows<ListRowLayout, MenuPartRow>(c, list.at<GuestVector>(offsetof(ListWidget, rows)), rows, count);
}

void SetListRowTexts(GuestContext& c, gp<ListWidget> list, uint32_t texts, int32_t count) {
  ReplaceRows<ListRowTextLayout, MenuTextRow>(c, list.at<GuestVector>(offsetof(ListWidget, row_texts)), texts,
                                              count);
}

// Every row text of the id is looked up and the last one decides; a look-up
// that finds no text, or no row text of the id, slides the list out and
// leaves the caption and the labels as they were.
void ShowListRowText(GuestContext& c, gp<ListWidget> list, uint32_t id, uint32_t mode) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> caption = frame.Alloc<GuestString>();
  MakeEmpty(caption);

  const GuestVector& texts = *list.at<GuestVector>(offsetof(ListWidget, row_texts));
  for (uint32_t row = texts.first; row != texts.last.get(); row += sizeof(MenuTextRow)) {
    if (uint32_t(gp<MenuTextRow>(row)->id.get()) != id) continue;
    const gp<GuestString> first = ListRowTextLayout::Text(row, 0);
    const gp<GuestString> second = ListRowTextLayout::Text(row, 1);
    const gp<GuestString> third = ListRowTextLayout::Text(row, 2);
    if (mode == 1) {
      if (second->size != 0) {
        LookUpTextInto(c, caption, TextOf(second), c.Address(sym::ListWidget_SecondTextSection));
      } else {
        LookUpTextInto(c, caption, c.Address(sym::ListWidget_DefaultKeyOne),
                       c.Address(sym::ListWidget_DefaultSectionOne));
      }
    } else if (list->row_text_option && third->size != 0) {
      LookUpTextInto(c, caption, TextOf(third), c.Address(sym::ListWidget_ThirdTextSection));
    } else if (first->size != 0) {
      LookUpTextInto(c, caption, TextOf(first), c.Address(sym::ListWidget_FirstTextSection));
    } else {
      LookUpTextInto(c, caption, c.Address(sym::ListWidget_DefaultKeyTwo),
                     c.Address(sym::ListWidget_DefaultSectionTwo));
    }
  }

  if (caption->size != 0) {
    AssignString(c, list.at<GuestString>(offsetof(ListWidget, caption)), caption);
    LayoutListCaption(c, list);
    ShowListSlotText(c, list, id, mode);
    ShowWidget(c, list.at<Widget>());
  } else {
    HideWidget(c, list.at<Widget>());
  }
  ReleaseString(c, caption);
}

void DestroyListRow(GuestContext& c, gp<MenuPartRow> row) { ListRowLayout::Release(c, row.address()); }

void DestroyListRowText(GuestContext& c, gp<MenuTextRow> row) { ListRowTextLayout::Release(c, row.address()); }

XRT_GUEST_ROUTINE(sym::ListWidget_SetRows, SetListRows);
XRT_GUEST_ROUTINE(sym::ListWidget_SetRowTexts, SetListRowTexts);
XRT_GUEST_ROUTINE(sym::ListWidget_ShowRowText, ShowListRowText);
XRT_GUEST_ROUTINE(sym::ListRowRecord_Destructor, DestroyListRow);
XRT_GUEST_ROUTINE(sym::ListTextRecord_Destructor, DestroyListRowText);

}  // namespace orvane::main_image
