// The menu container's build: the caption cell and a label and a value cell
// per item, measured with the container's font, the two columns, the row
// height, the container's size and every cell's place. Every sum and
// product is kept in single precision, step by step.

#include "generated/default/widgets/container_widget.h"

#include <algorithm>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/text_lookup.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/font.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The width of a narrow text in the font, without spacing.
float TextWidth(GuestContext& c, gp<void> font, gp<GuestString> text, float d) {
  StackFrame frame(c.ctx, c.base, 2 * kFrameStringSize + sizeof(Vec2));
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  const gp<GuestString> wide = frame.Alloc<GuestString>();
  const gp<Vec2> extent = frame.Alloc<Vec2>();
  CopyString(c, copy, text);
  c.Call(sym::Utf8ToWide, wide, copy);
  c.Call(sym::MeasureWideText, Hidden<Vec2>{extent}, font, wide, ByValue<Vec2>{MakeVec2(d, d)});
  return extent->x;
}

// The width of the root text under a key of the image.
float KeyTextWidth(GuestContext& c, gp<void> font, DataSymbol key, float d) {
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();
  MakeEmpty(text);
  LookUpTextInto(c, text, c.Address(key), 0);
  const float width = TextWidth(c, font, text, d);
  ReleaseString(c, text);
  return width;
}

// A row's cell: hidden, in the container's font and text spacing; 0 when
// the heap had no room.
gp<ItemWidget> NewRowCell(GuestContext& c, gp<ContainerWidget> container) {
  const gp<ItemWidget> cell = GuestNew<ItemWidget>(c, sizeof(ItemWidget));
  if (cell) ItemWidgetInit(c, cell, gp<void>(container->font), ByValue<Vec2>{container->text_spacing});
  return cell;
}

void AddCell(GuestContext& c, gp<ContainerWidget> container, uint32_t cells, gp<ItemWidget> cell, bool spacer) {
  if (!spacer) cell->layer.group.task.hidden = 0;
  PushBackWord(c, gp<GuestVector>(cells), cell.address());
  AppendToDisplayNode(container.at<Widget>(), cell.at<Task>());
}

float RowAdvance(gp<MenuItemRecord> item, float row_height) {
  return item->id == kSpacerId ? static_cast<float>(item->value.get()) : row_height;
}

void PlaceCell(GuestContext& c, gp<ItemWidget> cell, float x, float y) {
  c.CallVirtual(cell, kItemWidgetSlotSetPosition, ByValue<Vec2>{MakeVec2(x, y)});
}

}  // namespace

void BuildContainer(GuestContext& c, gp<ContainerWidget> container) {
  c.Call(sym::Widget_Build, container);
  SetMenuRepeat(InputMappingObject(c));
  // Without its font the container has nothing to measure or draw with:
  // it shows its base build alone; the repeat, set before the font is
  // needed, stays set, as in the ranking lists' build.
  const gp<void> font(container->font);
  if (!font) return;

  const float d = ImageFloat(c, sym::ZeroFloat);
  const Vec2 cell = QuerySlot<Vec2>(c, font, kFontSlotScaledMetrics);
  const float column_unit = cell.x + container->cell_spacing.x;
  const float row_height = cell.y + container->cell_spacing.y;
  const float spacing_factor = ImageFloat(c, sym::ContainerWidget_ColumnGapFactor);

  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> text = frame.Alloc<GuestString>();

  const gp<ItemWidget> caption = GuestNew<ItemWidget>(c, sizeof(ItemWidget));
  if (caption) {
    ItemWidgetInit(c, caption, font, ByValue<Vec2>{MakeVec2(d, d)});
    CopyString(c, text, container.at<GuestString>(offsetof(ContainerWidget, caption)));
    SetItemText(c, caption, text);
  }
  container->caption_widget = caption;

  float label_width = d;
  if (caption) {
    caption->layer.group.task.hidden = 0;
    AppendToDisplayNode(container.at<Widget>(), caption.at<Task>());
  }
  container->column_gap = spacing_factor * column_unit;
  float value_width = static_cast<float>(container->min_value_cells.get()) * column_unit;
  float sum = d;

  const uint32_t labels = container.address() + offsetof(ContainerWidget, label_widgets);
  const uint32_t values = container.address() + offsetof(ContainerWidget, value_widgets);
  // Cell i is item i's in both arrays: room for every row's pointers is
  // made first, and a row the heap has no room for ends the rows there.
  const uint32_t count = ItemCount(container);
  const bool room = xrt::containers::ReserveVector(c, kImageHeap, gp<GuestVector>(labels), 4, count) &&
                    xrt::containers::ReserveVector(c, kImageHeap, gp<GuestVector>(values), 4, count);
  for (uint32_t i = 0; room && i < count; ++i) {
    const gp<ItemWidget> label = NewRowCell(c, container);
    const gp<ItemWidget> value = label ? NewRowCell(c, container) : gp<ItemWidget>();
    if (!value) {
      if (label) c.CallVirtual(label, kTaskSlotDeletingDestructor, kDeleteObject);
      break;
    }
    const gp<MenuItemRecord> item = ItemAt(c, container, int32_t(i));
    const bool spacer = item->id == kSpacerId;

    {
      StackFrame row(c.ctx, c.base, kFrameStringSize);
      const gp<GuestString> wide = row.Alloc<GuestString>();
      CopyString(c, text, item.at<GuestString>());
      c.Call(sym::Utf8ToWide, wide, text);
      SetItemWideText(c, label, wide);
    }
    AddCell(c, container, labels, label, spacer);

    FormatValueText(c, text, item, 0);
    SetItemText(c, value, text);
    AddCell(c, container, values, value, spacer);

    if (item->flags & kItemDisabled) {
      label->colour = kCellDisabled;
      value->colour = kCellDisabled;
    }

    label_width = std::max(label_width, TextWidth(c, font, item.at<GuestString>(), d));

    const gp<GuestVector> options = item.at<GuestVector>(offsetof(MenuItemRecord, options));
    const uint32_t option_count = VectorCount(options, sizeof(MenuItemRecord));
    for (uint32_t k = 0; k < option_count; ++k) {
      const gp<MenuItemRecord> option(options->first + k * uint32_t(sizeof(MenuItemRecord)));
      float w = TextWidth(c, font, option.at<GuestString>(), d);
      if (item->kind >= kItemNumber && item->kind <= kItemChoice) {
        w = w + KeyTextWidth(c, font, sym::ContainerWidget_LeftArrowKey, d);
        w = w + KeyTextWidth(c, font, sym::ContainerWidget_RightArrowKey, d);
      }
      value_width = std::max(value_width, w);
    }

    sum = sum + RowAdvance(item, row_height);
  }
  container->label_column_width = label_width;
  container->value_column_width = value_width;

  const float caption_height = row_height * spacing_factor;
  const float width = label_width + value_width + container->column_gap;
  c.CallVirtual(container, kWidgetSlotSetSize, ByValue<Vec2>{MakeVec2(width, caption_height + sum)});

  // The menus' inset pair is the widget's size pair, just set above: the
  // widget record keeps no other pair beside its size that the build could
  // scale, and the cells are placed about the container's centre.
  const float caption_factor = ImageFloat(c, sym::ContainerWidget_CaptionFactor);
  const float x0 = caption_factor * container->widget.size.x;
  const float y0 = caption_factor * container->widget.size.y;
  if (caption) PlaceCell(c, caption, x0, y0);

  float y = caption_height + y0;
  const float value_x = x0 + label_width + container->column_gap;
  const uint32_t rows = CellCount(container);
  for (uint32_t i = 0; i < rows; ++i) {
    PlaceCell(c, LabelCellAt(c, container, int32_t(i)), x0, y);
    PlaceCell(c, ValueCellAt(c, container, int32_t(i)), value_x, y);
    y = y + RowAdvance(ItemAt(c, container, int32_t(i)), row_height);
  }

  PlaceDisplayNode(container.at<Widget>(), container->widget.position.x,
                   container->widget.position.y + ImageFloat(c, sym::ContainerWidget_LayerOffsetY));
}

XRT_GUEST_ROUTINE(sym::ContainerWidget_Build, BuildContainer);

}  // namespace orvane::main_image
