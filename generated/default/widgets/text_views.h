#pragma once
// The text views: two twin widgets that show a page of text lines, one text
// item per line, in a box. `TextSetWidget` carries its own page of 100 lines
// and rolls it by itself; `TextListWidget` shows a page its creator owns and
// keeps alive (the settings screens' help pages) and scrolls only by hand.

#include "generated/default/graphics/guest_vector.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/widgets/item_widget.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

inline constexpr uint32_t kTextSetWidgetSize = 308;
inline constexpr uint32_t kTextListWidgetSize = 312;

// A line of a page: its kind (how the view shows it) and its text, a key
// of the text tables for the kinds the class looks up.
struct TextLineRecord {
  be<uint32_t> kind;
  GuestString text;
};
XRT_CHECK_OFFSET(TextLineRecord, text, 4);
XRT_CHECK_SIZE(TextLineRecord, 32);

struct TextView {
  Widget widget;
  be<uint32_t> first_font_tree;   // text table id 2, 0 when none
  be<uint32_t> first_font;        // FontObject, 0 when none
  be<uint32_t> second_font_tree;  // text table id 3
  be<uint32_t> second_font;
  Vec2 spacing;                   // of every text item
  Vec2 pair_216;
  Vec2 class_pair;                // the second word places the marks
  GuestVector items;              // ItemWidget addresses, in line order
  GuestVector lines;              // TextLineRecords
  be<float> position;             // 0: first line at the top
  be<float> laid_out_position;    // at the last layout
  be<int32_t> pad;
  be<uint32_t> up_mark;           // ItemWidget, shown while there is more above
  be<uint32_t> down_mark;
};
XRT_CHECK_OFFSET(TextView, first_font_tree, 192);
XRT_CHECK_OFFSET(TextView, first_font, 196);
XRT_CHECK_OFFSET(TextView, second_font, 204);
XRT_CHECK_OFFSET(TextView, spacing, 208);
XRT_CHECK_OFFSET(TextView, class_pair, 224);
XRT_CHECK_OFFSET(TextView, items, 232);
XRT_CHECK_OFFSET(TextView, lines, 256);
XRT_CHECK_OFFSET(TextView, position, 280);
XRT_CHECK_OFFSET(TextView, laid_out_position, 284);
XRT_CHECK_OFFSET(TextView, pad, 288);
XRT_CHECK_OFFSET(TextView, up_mark, 292);
XRT_CHECK_OFFSET(TextView, down_mark, 296);
XRT_CHECK_SIZE(TextView, 300);

struct TextSetWidget {
  TextView view;
  uint8_t automatic;  // 1 while the page rolls by itself
  uint8_t owned_301[3];
  be<float> fade;     // 0 none, above 0 fading in, below 0 fading out
};
XRT_CHECK_OFFSET(TextSetWidget, automatic, 300);
XRT_CHECK_OFFSET(TextSetWidget, fade, 304);
XRT_CHECK_SIZE(TextSetWidget, kTextSetWidgetSize);

struct TextListWidget {
  TextView view;
  uint8_t owned_300[4];
  be<uint32_t> table;  // the creator's TextLineRecords
  be<int32_t> count;
};
XRT_CHECK_OFFSET(TextListWidget, table, 304);
XRT_CHECK_OFFSET(TextListWidget, count, 308);
XRT_CHECK_SIZE(TextListWidget, kTextListWidgetSize);

// The view's own virtual operations.
inline constexpr uint32_t kTextViewSlotSetSize = 8;
inline constexpr uint32_t kTextViewSlotAttach = 21;
inline constexpr uint32_t kTextViewSlotPrepare = 22;
inline constexpr uint32_t kTextViewSlotFinish = 23;
inline constexpr uint32_t kTextViewSlotLayout = 24;

gp<TextSetWidget> TextSetWidgetConstructor(GuestContext& c, gp<TextSetWidget> widget, uint32_t result, int32_t pad);
gp<TextListWidget> TextListWidgetConstructor(GuestContext& c, gp<TextListWidget> widget, uint32_t result, int32_t pad,
                                             uint32_t table, int32_t count);

void TextListScrollManual(GuestContext& c, gp<TextListWidget> widget);
void TextSetScrollAuto(GuestContext& c, gp<TextSetWidget> widget);

// The parts the two classes share.
uint32_t TextViewItemCount(gp<TextView> view);
Vec2 TextViewCellSize(GuestContext& c, gp<TextView> view);
// The opening: the base's layers, the pad repeat, the two marks and the
// view's own set-up slots.
void OpenTextView(GuestContext& c, gp<TextView> view, DataSymbol up_key, DataSymbol down_key);

}  // namespace orvane::main_image
