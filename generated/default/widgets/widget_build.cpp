// The widget's build from its definition and its size operation.
//
// The build makes the picture: a visual list in the parallel list, holding
// a position node, which holds the model and the parts object the
// definition describes. Each piece is made only when what holds it was
// made, and the parts object and the model only from a definition; a
// second build adds a second picture beside the first.

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/widget.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kVisualListSize = sizeof(TaskList);
constexpr uint32_t kPartsObjectSize = 144;
constexpr uint32_t kModelSize = 556;

gp<TaskList> MakeVisualList(GuestContext& c) {
  const gp<TaskList> list = GuestNew<TaskList>(c, kVisualListSize);
  if (list) ConstructList(c, list, sym::VisualList_vtable);
  return list;
}

gp<DisplayNode> MakePositionNode(GuestContext& c) {
  const gp<DisplayNode> node = GuestNew<DisplayNode>(c, sizeof(DisplayNode));
  if (!node) return node;
  ConstructList(c, node.at<TaskList>(), sym::PositionNode_vtable);
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  const float rest = ImageFloat(c, sym::WidgetRestOffset);
  const float indent = ImageFloat(c, sym::WidgetIndentFactor);
  node->position = MakeVec2(neutral, neutral);
  node->second_position = MakeVec2(neutral, neutral);
  node->offset = MakeVec2(rest, rest);
  node->value = neutral;
  node->fourth_pair = MakeVec2(rest, rest);
  node->fifth_pair = MakeVec2(indent, indent);
  return node;
}

// The parts object loaded from the definition, its hidden byte cleared.
gp<Task> MakePartsObject(GuestContext& c, uint32_t definition) {
  const gp<Task> parts = GuestNew<Task>(c, kPartsObjectSize);
  if (!parts) return parts;
  c.Call(sym::FourPartObject_FourPartObject, parts);
  c.Call(sym::BuildObjectsFromDefinition, parts, definition);
  parts->hidden = 0;
  return parts;
}

}  // namespace

void MakePicture(GuestContext& c, gp<Widget> owner) {
  const gp<TaskList> visual = MakeVisualList(c);
  owner->visual_list = visual.address();
  const gp<DisplayNode> node = visual ? MakePositionNode(c) : gp<DisplayNode>();
  owner->display_node = node.address();
  const uint32_t definition = owner->definition.get();
  const gp<Task> parts = node && definition ? MakePartsObject(c, definition) : gp<Task>();
  owner->parts_object = parts.address();
  gp<NamedItemEntries> model = parts ? GuestNew<NamedItemEntries>(c, kModelSize) : gp<NamedItemEntries>();
  if (model) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> name = frame.Alloc<GuestString>();
    CopyString(c, name, owner.at<GuestString>(offsetof(Widget, name)));
    c.Call(sym::NamedItem_NamedItem, model, parts, name);
  }
  owner->named_item = model.address();
}

void LinkPicture(gp<Widget> owner) {
  const gp<TaskList> visual(owner->visual_list);
  const gp<DisplayNode> node(owner->display_node);
  const gp<Task> parts(owner->parts_object);
  if (const gp<Task> model(owner->named_item); model) LinkAtTail(node.at<TaskList>(), model);
  if (parts) LinkAtTail(node.at<TaskList>(), parts);
  if (node) LinkAtTail(visual, node.at<Task>());
  if (visual) LinkAtTail(ParallelOf(owner.at<TaskGroup>()), visual.at<Task>());
}

// The model is started on its block and shown; a model without entries has
// no first entry to mark.
void BuildWidget(GuestContext& c, gp<Widget> widget) {
  MakePicture(c, widget);
  if (const gp<NamedItemEntries> model(widget->named_item); model) {
    c.Call(sym::ReadParameterBlock, model.address() + kModelEntryList, c.Address(sym::Widget_ModelBlockName),
           uint32_t{0});
    ShowModel(model.address(), true);
  }
  LinkPicture(widget);
  const gp<DisplayNode> node(widget->display_node);

  c.CallVirtual(widget, kWidgetSlotSetSize, ByValue<Vec2>{widget->size});

  widget->animator_frames = 0;
  const float neutral = ImageFloat(c, sym::WidgetNeutral);
  widget->hidden_offset = MakeVec2(neutral, neutral);
  widget->shown_offset = widget->offset;
  if (node) {
    node->offset = widget->hidden_offset;
    node->second_position = widget->position;
    node->position = widget->position;
  }
  widget->state_routine = c.Address(sym::Widget_AppearStub);
}

// The size part of the model follows the size, by the display scale.
void SetWidgetSize(GuestContext& c, gp<Widget> widget, ByValue<Vec2> size) {
  widget->size = size.value;
  const uint32_t model = widget->named_item.get();
  if (!model) return;
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> index = frame.Alloc<be<uint32_t>>();
  const uint32_t list = model + kModelEntryList;
  if (!c.Call<uint32_t>(sym::Entry524List_FindByKey, list, c.Address(sym::Widget_SizePartKey), index)) return;
  const uint32_t entry = c.Call<uint32_t>(sym::Entry524List_At, list, index->get());
  const float factor = ImageFloat(c, sym::WidgetDisplayScale);
  *gp<Vec2>(entry + kItemEntryScale) = MakeVec2(factor * size.value.x.get(), factor * size.value.y.get());
}

XRT_GUEST_ROUTINE(sym::Widget_Build, BuildWidget);
XRT_GUEST_ROUTINE(sym::Widget_SetSize, SetWidgetSize);

}  // namespace orvane::main_image
