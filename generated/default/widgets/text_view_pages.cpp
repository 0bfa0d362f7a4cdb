// The text views' pages: construction and destruction of both classes, the
// lines they read (`LoadTexts`) and the text items they lay out from them
// (`BuildItems`).
//
// Sections:
//   [kinds]         what each line kind shows, per class
//   [construction]
//   [destruction]
//   [lines]         LoadTexts
//   [items]         BuildItems

#include <array>

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/text_views.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kFontObjectSize = 92;
constexpr uint32_t kListWidgetSize = 300;
constexpr uint32_t kFirstFontTableId = 2;
constexpr uint32_t kSecondFontTableId = 3;
// A slot number in the font's virtual table, not a size in bytes.
constexpr uint32_t kFontSlotCellSize = 1;
// Both classes' names are assigned with this length, so the two have to be equally long.
constexpr uint32_t kViewNameLength = 6;
constexpr int32_t kViewNameWord = 7;
constexpr uint32_t kTextListSectionLength = 6;
// Shared by the help text and the three names of its row; a string of another length needs its own
// constant.
constexpr uint32_t kHelpTextLength = 15;

// [kinds]

enum class LineX { kLeft, kLeftPlusCell, kIndented, kCentred };

// One row of a class's kind table. LoadLines reads looked_up while the lines are loaded;
// BuildLineItems reads the other fields when it makes the items.
struct LineKind {
  // True when the stored text is a key that LookUpLine replaces with the text found under it;
  // false shows the stored text as it is.
  bool looked_up;
  // Chooses the font the item draws with. The cell size comes from the first font whatever this
  // says.
  bool second_font;
  LineX x;
  // False still builds the item and uses up a line of height; only its hidden flag is left alone.
  bool shown;
};

// Kinds 0 to 5 of the text set; kinds above 5 show as 5.
constexpr std::array<LineKind, 6> kTextSetKinds = {{
    {true, false, LineX::kCentred, true},
    {true, true, LineX::kLeftPlusCell, true},
    {true, true, LineX::kLeftPlusCell, true},
    {true, true, LineX::kIndented, true},
    {false, true, LineX::kLeft, false},  // built hidden; each layout shows it in the window
    {false, true, LineX::kLeft, true},
}};
// Kinds 0 to 3 of the text list; kinds above 3 show as 3.
constexpr std::array<LineKind, 4> kTextListKinds = {{
    {true, false, LineX::kCentred, true},
    {true, false, LineX::kLeft, true},
    {false, false, LineX::kLeft, false},  // a spacer
    {false, false, LineX::kLeft, true},   // the closing line of a page
}};

template <size_t N>
const LineKind& KindOf(const std::array<LineKind, N>& kinds, uint32_t kind) {
  // A kind past the end takes the last row: with six rows, kind 9 reads index 5. The last row is
  // thus the fallback, and a row added after it changes what unknown kinds look like.
  return kinds[kind < N ? kind : N - 1];
}

// A record of a page fixed in the code, turned into a TextLineRecord by TextSetLoadTexts before
// LoadLines can read it.
struct PageLine {
  uint32_t kind;
  Literal text;
};

// The text set's own page.
constexpr std::array<PageLine, 100> kTextSetLineTable = {{
    {4, Chars(sym::TextSetWidget_Line00, 0)},
    {0, Chars(sym::TextSetWidget_Line01, 19)},
    {4, Chars(sym::TextSetWidget_Line02, 0)},
    {0, Chars(sym::TextSetWidget_Line03, 13)},
    {4, Chars(sym::TextSetWidget_Line04, 0)},
    {2, Chars(sym::TextSetWidget_Line05, 17)},
    {3, Chars(sym::TextSetWidget_Line06, 17)},
    {3, Chars(sym::TextSetWidget_Line07, 17)},
    {4, Chars(sym::TextSetWidget_Line08, 0)},
    {2, Chars(sym::TextSetWidget_Line09, 17)},
    {3, Chars(sym::TextSetWidget_Line10, 17)},
    {3, Chars(sym::TextSetWidget_Line11, 17)},
    {4, Chars(sym::TextSetWidget_Line12, 0)},
    {2, Chars(sym::TextSetWidget_Line13, 27)},
    {3, Chars(sym::TextSetWidget_Line14, 27)},
    {4, Chars(sym::TextSetWidget_Line15, 0)},
    {2, Chars(sym::TextSetWidget_Line16, 17)},
    {3, Chars(sym::TextSetWidget_Line17, 17)},
    {3, Chars(sym::TextSetWidget_Line18, 17)},
    {4, Chars(sym::TextSetWidget_Line19, 0)},
    {2, Chars(sym::TextSetWidget_Line20, 25)},
    {3, Chars(sym::TextSetWidget_Line21, 25)},
    {3, Chars(sym::TextSetWidget_Line22, 25)},
    {4, Chars(sym::TextSetWidget_Line23, 0)},
    {2, Chars(sym::TextSetWidget_Line24, 19)},
    {3, Chars(sym::TextSetWidget_Line25, 19)},
    {3, Chars(sym::TextSetWidget_Line26, 19)},
    {3, Chars(sym::TextSetWidget_Line27, 19)},
    {3, Chars(sym::TextSetWidget_Line28, 19)},
    {3, Chars(sym::TextSetWidget_Line29, 19)},
    {3, Chars(sym::TextSetWidget_Line30, 19)},
    {4, Chars(sym::TextSetWidget_Line31, 0)},
    {2, Chars(sym::TextSetWidget_Line32, 23)},
    {3, Chars(sym::TextSetWidget_Line33, 23)},
    {4, Chars(sym::TextSetWidget_Line34, 0)},
    {2, Chars(sym::TextSetWidget_Line35, 18)},
    {3, Chars(sym::TextSetWidget_Line36, 18)},
    {3, Chars(sym::TextSetWidget_Line37, 18)},
    {3, Chars(sym::TextSetWidget_Line38, 18)},
    {3, Chars(sym::TextSetWidget_Line39, 18)},
    {4, Chars(sym::TextSetWidget_Line40, 0)},
    {2, Chars(sym::TextSetWidget_Line41, 21)},
    {2, Chars(sym::TextSetWidget_Line42, 21)},
    {3, Chars(sym::TextSetWidget_Line43, 21)},
    {2, Whole(sym::TextSetWidget_Line44)},
    {3, Whole(sym::TextSetWidget_Line45)},
    {3, Whole(sym::TextSetWidget_Line46)},
    {2, Whole(sym::TextSetWidget_Line47)},
    {3, Whole(sym::TextSetWidget_Line48)},
    {3, Whole(sym::TextSetWidget_Line49)},
    {4, Whole(sym::TextSetWidget_Line50)},
    {2, Whole(sym::TextSetWidget_Line51)},
    {3, Whole(sym::TextSetWidget_Line52)},
    {3, Whole(sym::TextSetWidget_Line53)},
    {3, Whole(sym::TextSetWidget_Line54)},
    {3, Whole(sym::TextSetWidget_Line55)},
    {4, Whole(sym::TextSetWidget_Line56)},
    {2, Whole(sym::TextSetWidget_Line57)},
    {3, Whole(sym::TextSetWidget_Line58)},
    {4, Whole(sym::TextSetWidget_Line59)},
    {2, Whole(sym::TextSetWidget_Line60)},
    {3, Whole(sym::TextSetWidget_Line61)},
    {4, Whole(sym::TextSetWidget_Line62)},
    {2, Whole(sym::TextSetWidget_Line63)},
    {3, Whole(sym::TextSetWidget_Line64)},
    {3, Whole(sym::TextSetWidget_Line65)},
    {3, Whole(sym::TextSetWidget_Line66)},
    {3, Whole(sym::TextSetWidget_Line67)},
    {3, Whole(sym::TextSetWidget_Line68)},
    {3, Whole(sym::TextSetWidget_Line69)},
    {4, Whole(sym::TextSetWidget_Line70)},
    {2, Whole(sym::TextSetWidget_Line71)},
    {3, Whole(sym::TextSetWidget_Line72)},
    {3, Whole(sym::TextSetWidget_Line73)},
    {3, Whole(sym::TextSetWidget_Line74)},
    {3, Whole(sym::TextSetWidget_Line75)},
    {3, Whole(sym::TextSetWidget_Line76)},
    {3, Whole(sym::TextSetWidget_Line77)},
    {3, Whole(sym::TextSetWidget_Line78)},
    {3, Whole(sym::TextSetWidget_Line79)},
    {3, Whole(sym::TextSetWidget_Line80)},
    {4, Whole(sym::TextSetWidget_Line81)},
    {2, Whole(sym::TextSetWidget_Line82)},
    {3, Whole(sym::TextSetWidget_Line83)},
    {4, Whole(sym::TextSetWidget_Line84)},
    {2, Whole(sym::TextSetWidget_Line85)},
    {3, Whole(sym::TextSetWidget_Line86)},
    {3, Whole(sym::TextSetWidget_Line87)},
    {3, Whole(sym::TextSetWidget_Line88)},
    {3, Whole(sym::TextSetWidget_Line89)},
    {4, Whole(sym::TextSetWidget_Line90)},
    {2, Whole(sym::TextSetWidget_Line91)},
    {3, Whole(sym::TextSetWidget_Line92)},
    {4, Whole(sym::TextSetWidget_Line93)},
    {4, Whole(sym::TextSetWidget_Line94)},
    {4, Whole(sym::TextSetWidget_Line95)},
    {4, Whole(sym::TextSetWidget_Line96)},
    {0, Whole(sym::TextSetWidget_Line97)},
    {0, Whole(sym::TextSetWidget_Line98)},
    {5, Whole(sym::TextSetWidget_Line99)},
}};

// Holds the address of each item as one word; the items themselves are not part of its storage.
gp<GuestVector> ItemsOf(gp<TextView> view) { return view.at<GuestVector>(offsetof(TextView, items)); }
gp<GuestVector> LinesOf(gp<TextView> view) { return view.at<GuestVector>(offsetof(TextView, lines)); }

// The first slot's font of the text tables with this id, built at scale
// FUnit; 0 when it could not be allocated.
void MakeViewFont(GuestContext& c, uint32_t id, be<uint32_t>& tree, be<uint32_t>& font) {
  tree = TextTableRoot(c, id);
  const gp<void> memory = GuestNew(c, kFontObjectSize);
  // 0 marks a font that could not be made. For the first font that means a zero cell size and no
  // items; the destructor passes over either font when it is 0.
  font = memory ? c.Call<uint32_t>(sym::CreateSpriteFromDefinition, memory, tree.get(), ImageFloat(c, sym::FUnit)) : 0u;
}

// The lines' texts freed, the vector's storage kept: erase from first to
// last.
void EraseLines(GuestContext& c, gp<GuestVector> lines) {
  if (!CheckVectorRange(c, lines)) return;
  // The loop ends on equality, so the range must be a whole number of records.
  for (uint32_t at = lines->first; at != lines->last.get(); at += sizeof(TextLineRecord)) {
    ReleaseString(c, gp<GuestString>(at + offsetof(TextLineRecord, text)));
  }
  // Moving last back to first only after the texts are freed keeps the records in range until
  // then.
  lines->last = lines->first.get();
}

// Steps both constructors share, after the base and the class's virtual
// table.
void ConstructTextView(GuestContext& c, gp<TextView> view, int32_t pad, DataSymbol name, DataSymbol class_float,
                       DataSymbol class_pair) {
  // Both vectors must be constructed before EraseLines and CheckVectorRange read their ranges
  // below.
  ConstructVector(c, ItemsOf(view));
  ConstructVector(c, LinesOf(view));

  view->widget.name_word = kViewNameWord;
  AssignChars(c, view.at<GuestString>(offsetof(TextView, widget.name)), c.Address(name), kViewNameLength);
  MakeViewFont(c, kFirstFontTableId, view->first_font_tree, view->first_font);
  MakeViewFont(c, kSecondFontTableId, view->second_font_tree, view->second_font);

  const float zero = ImageFloat(c, sym::Settings_K0);
  view->spacing = MakeVec2(zero, zero);
  view->pair_216 = MakeVec2(zero, zero);
  view->class_pair = *c.Data<Vec2>(class_pair);
  view->widget.position.x = zero;
  view->widget.position.y = ImageFloat(c, class_float);

  EraseLines(c, LinesOf(view));
  if (CheckVectorRange(c, ItemsOf(view))) view->items.last = view->items.first.get();
  view->position = zero;
  view->laid_out_position = zero;
  // A pad of 0 or more is kept, and a negative one is replaced by the pad active at this moment: 2
  // stays 2, while -1 asks ActivePad once and stores the answer.
  view->pad = pad >= 0 ? pad : ActivePad(c);
}

// The text set's help line: one text record and one row record for its
// list widget.
void GiveTextSetHelpLine(GuestContext& c, gp<TextSetWidget> widget) {
  // The caller has checked that the list widget exists. The counts given to RowTableBytes go with
  // the one text row and the one part row placed below.
  const uint32_t list = widget->view.widget.content_list;
  StackRowTables tables(c, RowTableBytes(0, 1, 1));
  const std::array<TextRowKeys, 1> texts = {TextKeys(Chars(sym::TextSetWidget_HelpText, kHelpTextLength))};
  const std::array<PartRowNames, 1> rows = {PartNames(Chars(sym::TextSetWidget_HelpRowA, kHelpTextLength),
                                                      Chars(sym::TextSetWidget_HelpRowB, kHelpTextLength),
                                                      Chars(sym::TextSetWidget_HelpRowC, kHelpTextLength))};
  const gp<MenuTextRow> text = tables.Texts(texts);
  const gp<MenuPartRow> row = tables.Parts(rows);
  c.Call(sym::ListWidget_SetTextRows, list, text, uint32_t{1});
  c.Call(sym::ListWidget_SetPartRows, list, row, uint32_t{1});
  // The tables stay in place until both calls have returned.
  tables.Release();
}

void DestroyTextView(GuestContext& c, gp<TextView> view) {
  // Either font can be 0 after a failed allocation. Deletion goes through the font's virtual
  // table, since only its address is held here.
  for (const uint32_t font : {view->first_font.get(), view->second_font.get()}) {
    if (font) c.CallVirtual(gp<void>(font), kTaskSlotDeletingDestructor, kDeleteObject);
  }
  // The items belong to the drawing layer: only the vector's storage goes.
  const gp<GuestVector> lines = LinesOf(view);
  // A vector that never got storage has a first of 0 and no texts to free.
  if (lines->first != 0u) {
    for (uint32_t at = lines->first; at != lines->last.get(); at += sizeof(TextLineRecord)) {
      ReleaseString(c, gp<GuestString>(at + offsetof(TextLineRecord, text)));
    }
  }
  DestroyVector(c, lines);
  DestroyVector(c, ItemsOf(view));
  // The base destructor runs last, after the members the view added are gone.
  c.Call(sym::Widget_Destructor, view);
}

// One line appended to the line vector as a copy of the record's kind and
// text; false when the vector had no room for it.
bool AppendLine(GuestContext& c, gp<TextView> view, uint32_t kind, gp<GuestString> text) {
  // The record is appended as plain bytes, so it carries an empty string with nothing on the heap;
  // a string with its own storage would end up with two holders. The text is assigned afterwards,
  // straight into the element.
  TextLineRecord line;
  line.kind = kind;
  std::memset(&line.text, 0, sizeof(line.text));
  line.text.capacity = kInlineCapacity;
  if (!AppendElement(c, kImageHeap, LinesOf(view), {reinterpret_cast<const uint8_t*>(&line), sizeof(line)})) {
    return false;
  }
  // last now points just past the new element, so stepping back one record finds it. The source
  // text must lie outside this vector, because the append may have moved the storage.
  AssignString(c, gp<GuestString>(view->lines.last - sizeof(TextLineRecord) + offsetof(TextLineRecord, text)), text);
  return true;
}

// A line's text replaced by what the text tables hold under it as a key.
void LookUpLine(GuestContext& c, gp<TextLineRecord> line, const Literal& section) {
  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize);
  const gp<GuestString> key = frame.Alloc<GuestString>();
  const gp<GuestString> section_text = frame.Alloc<GuestString>();
  // The line's text is both the key and the place the answer goes, so the key is copied out before
  // the call.
  MakeEmpty(key);
  AssignString(c, key, line.at<GuestString>(offsetof(TextLineRecord, text)));
  MakeEmpty(section_text);
  AssignLiteral(c, section_text, section);
  c.Call(sym::LookUpText, line.at<GuestString>(offsetof(TextLineRecord, text)), key, section_text);
}

// The lines of `count` records, each looked up when its kind asks for it.
template <size_t N>
void LoadLines(GuestContext& c, gp<TextView> view, gp<TextLineRecord> records, int32_t count,
               const std::array<LineKind, N>& kinds, const Literal& section) {
  // Loading again replaces the old page. A count of 0 or less then leaves no lines at all.
  EraseLines(c, LinesOf(view));
  for (int32_t i = 0; i < count; ++i) {
    const gp<TextLineRecord> record = records + i;
    // Without room for a further line the page ends there.
    if (!AppendLine(c, view, record->kind, record.at<GuestString>(offsetof(TextLineRecord, text)))) return;
    // The element is found anew on each pass, because an append can move the storage. The vector
    // started empty and each append so far succeeded, so index i is the line just added.
    const gp<TextLineRecord> line(CheckedElement(c, LinesOf(view), uint32_t(i), sizeof(TextLineRecord)));
    // A kind past the table is not looked up, which agrees with KindOf: the last row of both
    // tables has looked_up false.
    if (line && line->kind.get() < N && kinds[line->kind.get()].looked_up) LookUpLine(c, line, section);
  }
}

// A text measured in the first font, with no spacing.
float MeasuredWidth(GuestContext& c, uint32_t font, gp<GuestString> text) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize + sizeof(Vec2));
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<Vec2> extent = frame.Alloc<Vec2>();
  MakeEmpty(copy);
  AssignString(c, copy, text);
  const float zero = ImageFloat(c, sym::Settings_K0);
  // Called for the extent it returns, of which just the width is used.
  c.Call(sym::DrawText, Hidden<Vec2>{extent}, font, copy, ByValue<Vec2>{MakeVec2(zero, zero)});
  return extent->x;
}

void SetLineItemText(GuestContext& c, uint32_t item, gp<GuestString> text) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  // The item gets a copy, so the line in the vector keeps its text.
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  MakeEmpty(copy);
  AssignString(c, copy, text);
  c.Call(sym::ItemWidget_SetText, item, copy);
}

// One text item per line, from the top of the box down, one cell height
// apart whether shown or not.
template <size_t N>
void BuildLineItems(GuestContext& c, gp<TextView> view, const std::array<LineKind, N>& kinds) {
  // Without the first font there is no cell size to lay the lines out by.
  if (!view->first_font) return;
  // The lines have to be loaded and the widget's size set before this point. Items are added after
  // those the view already holds.
  const Vec2 cell = TextViewCellSize(c, view);
  const double cw = cell.x.get();
  const double ch = cell.y.get();
  const double half = ImageFloat(c, sym::FHalf);
  const double box_width = view->widget.size.x.get();
  const double box_height = view->widget.size.y.get();
  // The origin is the middle of the box. Taking half as 0.5, a box of 640 by 480 with a cell 20
  // high gives x0 = -320 and a first y of -240 + 10 = -230, then -210, -190 and so on.
  const float x0 = Single(-box_width * half);
  float y = Single(std::fma(-box_height, half, double(Single(ch * half))));

  const gp<GuestVector> lines = LinesOf(view);
  if (lines->last.get() - lines->first.get() < sizeof(TextLineRecord)) return;
  // y advances in the loop header, so a line skipped by continue still takes its height.
  for (uint32_t i = 0; i < VectorCount(lines, sizeof(TextLineRecord)); ++i, y = Single(double(y) + ch)) {
    const gp<TextLineRecord> line(CheckedElement(c, lines, i, sizeof(TextLineRecord)));
    const LineKind& kind = KindOf(kinds, line->kind);
    const uint32_t font = kind.second_font ? view->second_font.get() : view->first_font.get();
    // An item that cannot be allocated leaves its line out; the lines
    // after it keep their places.
    const gp<ItemWidget> item = GuestNew<ItemWidget>(c, uint32_t(sizeof(ItemWidget)));
    if (!item) continue;
    c.Call(sym::ItemWidget_Init, item, font, ByValue<Vec2>{view->spacing});
    const gp<GuestString> text = line.at<GuestString>(offsetof(TextLineRecord, text));
    SetLineItemText(c, item.address(), text);

    float x = x0;
    switch (kind.x) {
      case LineX::kLeft:
        break;
      case LineX::kLeftPlusCell:
        x = Single(double(x0) + cw);
        break;
      case LineX::kIndented:
        x = Single(std::fma(cw, double(ImageFloat(c, sym::FIndent)), double(x0)));
        break;
      case LineX::kCentred:
        // x0 plays no part, as the offset counts from the middle of the box. The width is taken in
        // the first font, which both centred kinds also draw with; a centred kind in the second
        // font would need its own measurement.
        x = Single(double(MeasuredWidth(c, view->first_font, text)) * double(ImageFloat(c, sym::FCentre)));
        break;
    }
    if (kind.shown) item->layer.group.task.hidden = 0;
    SetPositionOf(c, item, x, y);
    // The view's vector and the display list both refer to the item. Since a line without an item
    // adds nothing, item i belongs to line i only while no allocation has failed.
    PushBackWord(c, ItemsOf(view), item.address());
    LinkAtTail(DisplayNodeOf(view.at<Widget>()).at<TaskList>(), item.at<Task>());
  }
}

}  // namespace

// Hidden items count too; lines whose item could not be allocated do not.
uint32_t TextViewItemCount(gp<TextView> view) { return VectorCount(ItemsOf(view), sizeof(uint32_t)); }

// A view whose first font could not be made has no cell size: it lays its
// marks and lines out on a zero cell.
Vec2 TextViewCellSize(GuestContext& c, gp<TextView> view) {
  if (!view->first_font) {
    const float zero = ImageFloat(c, sym::Settings_K0);
    return MakeVec2(zero, zero);
  }
  return QuerySlot<Vec2>(c, gp<void>(view->first_font), kFontSlotCellSize);
}

// [construction]

gp<TextSetWidget> TextSetWidgetConstructor(GuestContext& c, gp<TextSetWidget> widget, uint32_t result, int32_t pad) {
  c.Call(sym::Widget_Widget, widget, result, uint32_t{0});
  widget->view.widget.group.task.vtable = c.Address(sym::TextSetWidget_vtable);
  ConstructTextView(c, widget.at<TextView>(), pad, sym::TextSetWidget_Name, sym::TextSetWidget_ClassFloat,
                    sym::TextSetWidget_ClassPair);

  // A list that is already there after the base constructor is kept; a new one is made only for 0.
  if (!widget->view.widget.content_list) {
    const gp<Task> list = GuestNew<Task>(c, kListWidgetSize);
    if (list) {
      StackFrame frame(c.ctx, c.base, kFrameStringSize);
      const gp<GuestString> name = frame.Alloc<GuestString>();
      c.Call(sym::std_string_from_cstring, name, c.Address(sym::TextSetWidget_ListName));
      c.Call(sym::ListWidget_ListWidget, list, name);
      ReleaseString(c, name);
    }
    // Stored even when it is 0, so the test below covers a list that was there before, one made
    // now and one that failed.
    widget->view.widget.content_list = list.address();
    // A list widget that could not be made is neither linked nor given rows.
    if (list) LinkAtTail(ParallelOf(widget.at<TaskGroup>()), list);
  }
  if (widget->view.widget.content_list) GiveTextSetHelpLine(c, widget);
  return widget;
}

gp<TextListWidget> TextListWidgetConstructor(GuestContext& c, gp<TextListWidget> widget, uint32_t result, int32_t pad,
                                             uint32_t table, int32_t count) {
  c.Call(sym::Widget_Widget, widget, result, uint32_t{0});
  widget->view.widget.group.task.vtable = c.Address(sym::TextListWidget_vtable);
  // The table is borrowed: its records must be valid whenever the texts are loaded, and the
  // destructor does not free them.
  widget->table = table;
  widget->count = count;
  ConstructTextView(c, widget.at<TextView>(), pad, sym::TextListWidget_Name, sym::TextListWidget_ClassFloat,
                    sym::TextListWidget_ClassPair);
  return widget;
}

// [destruction]

void TextSetWidgetDestructor(GuestContext& c, gp<TextSetWidget> widget) {
  // The class's own table is put back first, so virtual calls made during destruction reach this
  // class.
  widget->view.widget.group.task.vtable = c.Address(sym::TextSetWidget_vtable);
  DestroyTextView(c, widget.at<TextView>());
}

void TextListWidgetDestructor(GuestContext& c, gp<TextListWidget> widget) {
  widget->view.widget.group.task.vtable = c.Address(sym::TextListWidget_vtable);
  DestroyTextView(c, widget.at<TextView>());
}

// [lines]

// The page is built on the stack, copied line by line and released again.
void TextSetLoadTexts(GuestContext& c, gp<TextSetWidget> widget) {
  // All 100 records are on the guest stack at once, so a longer table also needs more stack.
  StackFrame frame(c.ctx, c.base, uint32_t(kTextSetLineTable.size() * sizeof(TextLineRecord)));
  const gp<TextLineRecord> page = frame.Alloc<TextLineRecord>(uint32_t(kTextSetLineTable.size()));
  for (uint32_t i = 0; i < kTextSetLineTable.size(); ++i) {
    page[i].kind = kTextSetLineTable[i].kind;
    const gp<GuestString> text = (page + int32_t(i)).at<GuestString>(offsetof(TextLineRecord, text));
    MakeEmpty(text);
    AssignLiteral(c, text, kTextSetLineTable[i].text);
  }
  // LoadLines may stop early when the vector has no room, yet the whole page is released below,
  // since every record was given a text.
  LoadLines(c, widget.at<TextView>(), page, int32_t(kTextSetLineTable.size()), kTextSetKinds,
            Whole(sym::TextSetWidget_Section));
  // i is tested before it is lowered, so the body sees 99 down to 0 and the unsigned counter never
  // wraps inside it.
  for (uint32_t i = uint32_t(kTextSetLineTable.size()); i-- > 0;) {
    ReleaseString(c, (page + int32_t(i)).at<GuestString>(offsetof(TextLineRecord, text)));
  }
}

// The creator's table is read, never changed: the lookups replace the
// copies' texts.
void TextListLoadTexts(GuestContext& c, gp<TextListWidget> widget) {
  LoadLines(c, widget.at<TextView>(), gp<TextLineRecord>(widget->table), widget->count, kTextListKinds,
            Chars(sym::TextListWidget_Section, kTextListSectionLength));
}

// [items]

void TextSetBuildItems(GuestContext& c, gp<TextSetWidget> widget) {
  // The kind table must be the one TextSetLoadTexts used, or lookups and layout would follow
  // different rules for one line.
  BuildLineItems(c, widget.at<TextView>(), kTextSetKinds);
}

void TextListBuildItems(GuestContext& c, gp<TextListWidget> widget) {
  BuildLineItems(c, widget.at<TextView>(), kTextListKinds);
}

XRT_GUEST_ROUTINE(sym::TextSetWidget_TextSetWidget, TextSetWidgetConstructor);
XRT_GUEST_ROUTINE(sym::TextListWidget_TextListWidget, TextListWidgetConstructor);
XRT_GUEST_ROUTINE(sym::TextSetWidget_Destructor, TextSetWidgetDestructor);
XRT_GUEST_ROUTINE(sym::TextListWidget_Destructor, TextListWidgetDestructor);
XRT_GUEST_ROUTINE(sym::TextSetWidget_DeletingDestructor, DeleteWithBody<TextSetWidgetDestructor>);
XRT_GUEST_ROUTINE(sym::TextListWidget_DeletingDestructor, DeleteWithBody<TextListWidgetDestructor>);
XRT_GUEST_ROUTINE(sym::TextSetWidget_LoadTexts, TextSetLoadTexts);
XRT_GUEST_ROUTINE(sym::TextListWidget_LoadTexts, TextListLoadTexts);
XRT_GUEST_ROUTINE(sym::TextSetWidget_BuildItems, TextSetBuildItems);
XRT_GUEST_ROUTINE(sym::TextListWidget_BuildItems, TextListBuildItems);

}  // namespace orvane::main_image
