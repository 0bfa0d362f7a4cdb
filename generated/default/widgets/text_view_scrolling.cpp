// The text views in motion: their opening, one frame of input, the text
// set's automatic roll with its fades and the layout of the lines after a
// move.
//
// Sections:
//   [pad]       the buttons the views read
//   [opening]   the marks and the view's own set-up slots
//   [layout]    lines moved and faded at the window's edges
//   [text set]  manual and automatic scrolling, the frame update
//   [text list] manual scrolling, the input state

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/menu_rows.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/sound/sound_system.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/text_views.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// [pad]

constexpr uint32_t kScrollUp = 0x40000;
constexpr uint32_t kScrollDown = 0x80000;
constexpr uint32_t kScrollFast = 0x4000;
constexpr uint32_t kScrollFaster = 0x8000;
constexpr uint32_t kAutomaticButton = 0x1;  // manual: back to the roll; rolling: faster
constexpr uint32_t kCancelButton = 0x2;
constexpr uint32_t kCancelSound = 3;
constexpr uint32_t kUpKeyLength = 6;
constexpr uint32_t kDownKeyLength = 8;
constexpr uint32_t kAlphaByte = 0xFF;

// The pad in use is read again for every test; outside 0 to 4 (or
// without a pad part) no button counts.
bool PadBits(GuestContext& c, uint32_t bits, bool pressed) {
  const Buttons buttons = ActiveControllerButtons(c);
  return ((pressed ? buttons.pressed : buttons.held) & bits) != 0;
}
bool Held(GuestContext& c, uint32_t bits) { return PadBits(c, bits, false); }
bool Pressed(GuestContext& c, uint32_t bits) { return PadBits(c, bits, true); }

// The marks may be missing (their allocation failed): each use tests them.
void SetMarkHidden(uint32_t mark, uint8_t hidden) {
  if (mark) gp<Task>(mark)->hidden = hidden;
}

void SetAlpha(gp<ItemWidget> item, float alpha) {
  const uint32_t low = uint32_t(TruncateSaturate(alpha)) & kAlphaByte;
  item->colour = (item->colour.get() & ~kAlphaByte) | low;
}

gp<ItemWidget> ItemAt(gp<TextView> view, uint32_t i) {
  return gp<ItemWidget>(gp<be<uint32_t>>(view->items.first.get() + 4 * i)->get());
}

// The list widget may be missing too (its allocation failed).
void SelectHelpRow(GuestContext& c, gp<TextView> view, uint32_t flag) {
  if (const uint32_t list = view->widget.content_list) c.Call(sym::ListWidget_SelectRow, list, uint32_t{0}, flag);
}

void PlayCancelAndClose(GuestContext& c, gp<TextView> view) {
  c.Call(sym::PlaySoundById, FirstFreePlaySlot(TheSoundSystem(c)), kCancelSound);
  view->widget.state_routine = c.Address(sym::CompositeWidget_DoneState);
}

// Slot 24 after a move, then the move is taken as laid out (the word is
// copied as it is).
void LayOutWhenMoved(GuestContext& c, gp<TextView> view) {
  if (view->position.get() == view->laid_out_position.get()) return;
  c.CallVirtual(view, kTextViewSlotLayout, ByValue<Vec2>{MakeVec2(view->position, view->laid_out_position)});
  view->laid_out_position = view->position;
}

// [opening]

// A hidden mark in the second font showing the text under `key`.
uint32_t MakeMark(GuestContext& c, gp<TextView> view, DataSymbol key, uint32_t key_length) {
  const gp<ItemWidget> mark = GuestNew<ItemWidget>(c, uint32_t(sizeof(ItemWidget)));
  if (!mark) return 0;
  const float zero = ImageFloat(c, sym::Settings_K0);
  c.Call(sym::ItemWidget_Init, mark, view->second_font.get(), ByValue<Vec2>{MakeVec2(zero, zero)});
  {
    StackFrame frame(c.ctx, c.base, 3 * kFrameStringSize);
    const gp<GuestString> text = frame.Alloc<GuestString>();
    const gp<GuestString> key_text = frame.Alloc<GuestString>();
    const gp<GuestString> section = frame.Alloc<GuestString>();
    MakeEmpty(text);
    MakeEmpty(key_text);
    AssignLiteral(c, key_text, Chars(key, key_length));
    MakeEmpty(section);
    c.Call(sym::LookUpText, text, key_text, section);
    c.Call(sym::ItemWidget_SetText, mark, text);
  }
  mark->layer.group.task.hidden = 1;
  return mark.address();
}

// [layout]

struct Window {
  float top;
  float bottom;
};

// The window in which lines show at full alpha, from the cell height and
// the box height.
Window WindowOf(GuestContext& c, gp<TextView> view, double ch) {
  const double half = ImageFloat(c, sym::FHalf);
  const double half_box = Single(half * double(view->widget.size.y.get()));
  const double half_cell = Single(half * ch);
  return {Single(half_cell - half_box), Single(double(Single(half_box - half_cell)) - ch)};
}

// Every line moves by the scroll since the last layout and fades over one
// cell height beyond either edge of the window; farther out it is hidden.
// While `set_alpha` is false (a roll fade owns the alpha) only the hidden
// flags change.
void LayOutLines(GuestContext& c, gp<TextView> view, bool set_alpha) {
  const double ch = TextViewCellSize(c, view).y.get();
  const Window window = WindowOf(c, view, ch);
  const float zero = ImageFloat(c, sym::Settings_K0);
  const double full = ImageFloat(c, sym::FAlphaFull);
  const float moved = Single(double(view->position.get()) - double(view->laid_out_position.get()));
  const uint32_t count = TextViewItemCount(view);
  StackFrame frame(c.ctx, c.base, sizeof(Vec2));
  const gp<Vec2> position = frame.Alloc<Vec2>();
  for (uint32_t i = 0; i < count; ++i) {
    const gp<ItemWidget> item = ItemAt(view, i);
    Vec2 at = QuerySlot(c, item, kLayerSlotPosition, position);
    at.y = Single(double(at.y.get()) - double(moved));
    SetPositionOf(c, item, at.x, at.y);

    const double y = at.y.get();
    double d = 0;
    if (y < window.top) d = double(window.top) - y;
    else if (y > window.bottom) d = y - double(window.bottom);
    float alpha = float(full);
    if (d != 0) alpha = -FusedMulAdd(Single(d / ch), float(full), float(-full));

    if (alpha < zero) {
      item->layer.group.task.hidden = 1;
      continue;
    }
    if (set_alpha) SetAlpha(item, alpha);
    item->layer.group.task.hidden = 0;
  }
}

// The scroll limit of the text set: where the last line has come into view.
float TextSetLimit(GuestContext& c, gp<TextView> view, double ch) {
  const double half_box = Single(double(ImageFloat(c, sym::FHalf)) * double(view->widget.size.y.get()));
  return Single(std::fma(double(TextViewItemCount(view)), ch, -half_box));
}

}  // namespace

void OpenTextView(GuestContext& c, gp<TextView> view, DataSymbol up_key, DataSymbol down_key) {
  SetMenuRepeat(InputMappingObject(c));

  const Vec2 cell = TextViewCellSize(c, view);
  view->up_mark = MakeMark(c, view, up_key, kUpKeyLength);
  view->down_mark = MakeMark(c, view, down_key, kDownKeyLength);

  const double half = ImageFloat(c, sym::FHalf);
  const double mark_height = view->class_pair.y.get();
  const float x = Single(double(cell.x.get()) * double(ImageFloat(c, sym::FCentre)));
  const float half_height = Single(half * mark_height);
  const gp<TaskList> layer = DisplayNodeOf(view.at<Widget>()).at<TaskList>();
  if (const uint32_t up = view->up_mark) {
    SetPositionOf(c, gp<Task>(up), x, Single(-double(half_height) - double(cell.y.get())));
  }
  if (const uint32_t down = view->down_mark) SetPositionOf(c, gp<Task>(down), x, Single(mark_height * half));
  if (const uint32_t up = view->up_mark) LinkAtTail(layer, gp<Task>(up));
  if (const uint32_t down = view->down_mark) LinkAtTail(layer, gp<Task>(down));

  c.CallVirtual(view, kTextViewSlotAttach, view->widget.display_node.get());
  c.CallVirtual(view, kTextViewSlotSetSize, ByValue<Vec2>{view->class_pair});
  c.CallVirtual(view, kTextViewSlotPrepare);
  c.CallVirtual(view, kTextViewSlotFinish);
}

// [text set]

void TextSetOpen(GuestContext& c, gp<TextSetWidget> widget, uint32_t a, uint32_t b) {
  c.Call(sym::Widget_CreateLayers, widget, a, b);
  OpenTextView(c, widget.at<TextView>(), sym::TextSetWidget_UpKey, sym::TextSetWidget_DownKey);
  // The page fades in from the top, then rolls.
  widget->automatic = 1;
  widget->fade = ImageFloat(c, sym::FUnit);
  TextSetScrollAuto(c, widget);
}

void TextSetScrollManual(GuestContext& c, gp<TextSetWidget> widget) {
  const gp<TextView> view = widget.at<TextView>();
  const double ch = TextViewCellSize(c, view).y.get();
  SetMarkHidden(view->up_mark, 0);
  SetMarkHidden(view->down_mark, 0);

  const double indent = ImageFloat(c, sym::FIndent);
  float step = float(indent);
  if (Held(c, kScrollFast)) step = ImageFloat(c, sym::FScrollFast);
  if (Held(c, kScrollFaster)) step = Single(double(step) * indent);

  float position = view->position;
  if (Held(c, kScrollUp)) position = Single(double(position) - double(step));
  if (Held(c, kScrollDown)) position = Single(double(position) + double(step));
  const float zero = ImageFloat(c, sym::Settings_K0);
  if (!(position > zero)) {
    position = zero;
    SetMarkHidden(view->up_mark, 1);
  }
  // After the top: a text shorter than the window ends at its limit.
  const float limit = TextSetLimit(c, view, ch);
  if (!(position < limit)) {
    position = limit;
    SetMarkHidden(view->down_mark, 1);
  }
  view->position = position;

  if (Held(c, kAutomaticButton) && !Held(c, kScrollUp) && !Held(c, kScrollDown)) {
    widget->automatic = 1;
    SelectHelpRow(c, view, 0);
  }
}

// The roll: rolling (fade 0), the end of the text (fade := FRollEnd), the
// fade-out (alpha -F), the rewind to the top, the fade-in (alpha 1 - F),
// rolling again. Each frame runs one of the three.
void TextSetScrollAuto(GuestContext& c, gp<TextSetWidget> widget) {
  const gp<TextView> view = widget.at<TextView>();
  const double ch = TextViewCellSize(c, view).y.get();
  const float zero = ImageFloat(c, sym::Settings_K0);
  const float unit = ImageFloat(c, sym::FUnit);
  float step = unit;
  SetMarkHidden(view->up_mark, 1);
  SetMarkHidden(view->down_mark, 1);
  if (Held(c, kAutomaticButton)) step = ImageFloat(c, sym::FRollFast);

  const double fade_step = ImageFloat(c, sym::FFadeStep);
  const double full = ImageFloat(c, sym::FAlphaFull);
  float fade = widget->fade;
  bool fading = false;
  float alpha = 0;
  if (fade == zero) {
    float position = Single(double(view->position.get()) + double(step));
    const float limit = TextSetLimit(c, view, ch);
    if (!(position < limit)) {
      fade = ImageFloat(c, sym::FRollEnd);
      position = limit;
    }
    view->position = position;
  } else if (fade > zero) {
    // The fades' steps are fused multiply-adds, rounded once to single
    // precision.
    fade = FusedMulAdd(-step, float(fade_step), fade);
    if (fade < zero) fade = zero;
    alpha = Single(double(Single(double(unit) - double(fade))) * full);
    fading = true;
  } else if (fade < zero) {
    fade = FusedMulAdd(step, float(fade_step), fade);
    if (fade > zero) fade = zero;
    alpha = Single(-double(fade) * full);
    if (fade == zero) {
      view->position = zero;
      fade = unit;
    }
    fading = true;
  }
  widget->fade = fade;

  if (fading) {
    for (uint32_t i = 0; i < TextViewItemCount(view); ++i) {
      const gp<ItemWidget> item = ItemAt(view, i);
      if (item->layer.group.task.hidden == 0 || widget->fade.get() == zero) SetAlpha(item, alpha);
    }
  }

  // A scroll button takes the page over at any point of the roll, at full
  // alpha.
  if ((Held(c, kScrollUp) || Held(c, kScrollDown)) && !Held(c, kAutomaticButton)) {
    widget->automatic = 0;
    SelectHelpRow(c, view, 1);
    widget->fade = zero;
    for (uint32_t i = 0; i < TextViewItemCount(view); ++i) {
      const gp<ItemWidget> item = ItemAt(view, i);
      if (item->layer.group.task.hidden == 0) item->colour = item->colour.get() | kAlphaByte;
    }
  }
}

void TextSetLayoutLines(GuestContext& c, gp<TextSetWidget> widget, ByValue<Vec2>) {
  LayOutLines(c, widget.at<TextView>(), widget->fade.get() == ImageFloat(c, sym::Settings_K0));
}

void TextSetUpdate(GuestContext& c, gp<TextSetWidget> widget) {
  if (widget->automatic) {
    TextSetScrollAuto(c, widget);
  } else {
    TextSetScrollManual(c, widget);
  }
  LayOutWhenMoved(c, widget.at<TextView>());
  if (Pressed(c, kCancelButton)) {
    PlayCancelAndClose(c, widget.at<TextView>());
  } else if (const uint32_t list = widget->view.widget.content_list) {
    // A text set whose list widget could not be made has no help line.
    c.Call(sym::ListWidget_ShowRowText, list, uint32_t{0}, uint32_t{0});
  }
}

// [text list]

void TextListOpen(GuestContext& c, gp<TextListWidget> widget) {
  c.Call(sym::Widget_CreateLayers, widget);
  OpenTextView(c, widget.at<TextView>(), sym::TextListWidget_UpKey, sym::TextListWidget_DownKey);
  TextListScrollManual(c, widget);
}

// The up step and its clamp come first; a page that fits its box does not
// scroll down.
void TextListScrollManual(GuestContext& c, gp<TextListWidget> widget) {
  const gp<TextView> view = widget.at<TextView>();
  const double ch = TextViewCellSize(c, view).y.get();
  SetMarkHidden(view->up_mark, 0);
  SetMarkHidden(view->down_mark, 0);
  const double indent = ImageFloat(c, sym::FIndent);
  const float zero = ImageFloat(c, sym::Settings_K0);

  if (Held(c, kScrollUp)) view->position = Single(double(view->position.get()) - indent);
  if (!(view->position.get() > zero)) {
    view->position = zero;
    SetMarkHidden(view->up_mark, 1);
  }
  const double lines = TextViewItemCount(view);
  const double box_height = view->widget.size.y.get();
  const float content = Single(double(Single(lines)) * ch);
  if (box_height > content) {
    SetMarkHidden(view->down_mark, 1);
    return;
  }
  if (Held(c, kScrollDown)) view->position = Single(double(view->position.get()) + indent);
  const float limit = FusedMulAdd(float(lines), float(ch), float(-box_height));
  if (!(limit > view->position.get())) {
    view->position = limit;
    SetMarkHidden(view->down_mark, 1);
  }
}

void TextListApplyScroll(GuestContext& c, gp<TextListWidget> widget, ByValue<Vec2>) {
  LayOutLines(c, widget.at<TextView>(), true);
}

void TextListInputState(GuestContext& c, gp<TextListWidget> widget) {
  TextListScrollManual(c, widget);
  LayOutWhenMoved(c, widget.at<TextView>());
  if (Pressed(c, kCancelButton)) PlayCancelAndClose(c, widget.at<TextView>());
}

XRT_GUEST_ROUTINE(sym::TextSetWidget_Open, TextSetOpen);
XRT_GUEST_ROUTINE(sym::TextSetWidget_Update, TextSetUpdate);
XRT_GUEST_ROUTINE(sym::TextSetWidget_ScrollManual, TextSetScrollManual);
XRT_GUEST_ROUTINE(sym::TextSetWidget_ScrollAuto, TextSetScrollAuto);
XRT_GUEST_ROUTINE(sym::TextSetWidget_LayoutLines, TextSetLayoutLines);
XRT_GUEST_ROUTINE(sym::TextListWidget_Open, TextListOpen);
XRT_GUEST_ROUTINE(sym::TextListWidget_ScrollManual, TextListScrollManual);
XRT_GUEST_ROUTINE(sym::TextListWidget_ApplyScroll, TextListApplyScroll);
XRT_GUEST_ROUTINE(sym::TextListWidget_InputState, TextListInputState);

}  // namespace orvane::main_image
