// Reading a part node of a static block into a part record, with what its
// kind needs: a shape, a clip rectangle, a nested layout with its cell, or an
// emitter's state, and the key data of nested layouts and emitters.

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_lifetime.h"
#include "generated/default/layouts/layout_tree.h"
#include "generated/default/layouts/tree_reads.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kClipRectSize = 16;

// A block the part cannot do without; without room the game ends, as it
// does for a part node that lacks a key.
template <typename T>
gp<T> NewPartBlock(GuestContext& c, uint32_t size) {
  const gp<T> block = GuestNew<T>(c, size);
  // The callers still test the result for null, which covers the case that the abort call comes
  // back.
  if (!block) c.Call(sym::abort);
  return block;
}

// The node under a key; a missing key ends the game.
class PartNode {
 public:
  PartNode(GuestContext& c, StackFrame& frame, ByValue<PackedNode> node)
      : c_(c), node_(frame.Alloc<PackedNode>()), found_(frame.Alloc<PackedNode>()) {
    *node_ = node.value;
  }
  // One node serves all lookups, so a result must be used or copied before the next call.
  gp<PackedNode> At(DataSymbol key) {
    FindKeyOrAbort(c_, found_, node_, key);
    return found_;
  }
  int32_t Int(DataSymbol key) { return c_.Call<int32_t>(sym::PackedTree_GetInt, At(key)); }
  float Float(DataSymbol key) { return c_.Call<float>(sym::PackedTree_GetFloat, At(key)); }
  uint8_t Bool(DataSymbol key) { return uint8_t(c_.Call<uint32_t>(sym::PackedTree_GetBool, At(key))); }

 private:
  GuestContext& c_;
  gp<PackedNode> node_;
  gp<PackedNode> found_;
};

// Both key slots' data blocks of a nested layout or an emitter.
bool NewKeyData(GuestContext& c, gp<LayoutPart> part, uint32_t size) {
  // Each slot gets a block of its own, so reading a key into one slot does not overwrite the
  // nested or emitter data of the other. ReadPartKey keeps these addresses when it clears a slot.
  for (PartKey& key : part->key_slots) {
    const gp<uint8_t> block = NewPartBlock<uint8_t>(c, size);
    if (!block) return false;
    key.extension = block.address();
  }
  return true;
}

// The payload is a cell that holds the child's address, not the child itself. That lets
// CapturePartState take the child out and leave zero, and RestorePartState put a saved child in
// after deleting the one built here.
void ReadNestedLayout(GuestContext& c, gp<AnimatedLayout> layout, gp<LayoutPart> part) {
  if (!NewKeyData(c, part, sizeof(NestedKeyParams))) return;
  const gp<be<uint32_t>> cell = NewPartBlock<be<uint32_t>>(c, sizeof(uint32_t));
  if (!cell) return;
  part->payload = cell.address();
  const gp<AnimatedLayout> child = NewPartBlock<AnimatedLayout>(c, sizeof(AnimatedLayout));
  if (!child) return;
  StackFrame frame(c.ctx, c.base, sizeof(GuestString));
  const gp<GuestString> path = frame.Alloc<GuestString>();
  // Frame memory is not yet a string, so it is made a valid empty one before the constructor reads
  // it as the child's path.
  MakeEmpty(path);
  ConstructLayout(c, child, layout->owner, path);
  *cell = child.address();
  // Depth, draw words and tint are handed down once the child is constructed, so that it starts
  // with the values its parent has now.
  child->depth = layout->depth.get();
  SetDrawWordsTree(c, child, layout->draw_words[0], layout->draw_words[1]);
  SetTintTree(c, child, layout->tint);
}

void ReadEmitter(GuestContext& c, PartNode& node, gp<LayoutPart> part) {
  if (!NewKeyData(c, part, sizeof(EmitterKeyParams))) return;
  const gp<EmitterState> emitter = NewPartBlock<EmitterState>(c, sizeof(EmitterState));
  if (!emitter) return;
  // The vector has to be valid before the part is used, because saving and restoring states
  // exchange it with another vector, proxies included.
  ConstructVector(c, FieldOf<GuestVector>(emitter, offsetof(EmitterState, children)));
  part->payload = emitter.address();
  // The emitter starts stopped, with nothing left to count down and no children.
  emitter->countdown = ImageFloat(c, sym::ZeroFloat);
  emitter->running = 0;
  emitter->area = uint32_t(node.Int(sym::EmitterAreaKey));
  emitter->child_limit = uint32_t(node.Int(sym::EmitterChildLimitKey));
  emitter->retention = node.Float(sym::EmitterRetentionKey);
  emitter->initial_angle = node.Bool(sym::EmitterInitialAngleKey);
  emitter->inherit_velocity = node.Bool(sym::EmitterInheritVelocityKey);
  emitter->radial = node.Bool(sym::EmitterRadialKey);
  emitter->flag19 = node.Bool(sym::EmitterFourthFlagKey);
  // Stores only the list's node, copied out of the shared lookup node; no child is made here.
  emitter->spawn_list = *node.At(sym::EmitterSpawnListKey);
}

}  // namespace

// Fills the part from its node. The keys themselves are not read here: only the list's node is
// stored, and ReadPartKey later takes single entries from it by index.
void ReadLayoutPart(GuestContext& c, gp<AnimatedLayout> layout, gp<LayoutPart> part, ByValue<PackedNode> source) {
  // Four nodes: two inside PartNode, then codes and code.
  StackFrame frame(c.ctx, c.base, 4 * sizeof(PackedNode));
  PartNode node(c, frame, source);
  part->name = c.Call<uint32_t>(sym::PackedTree_GetStringValue, node.At(sym::PartNameKey));
  part->keys = *node.At(sym::PartKeyListKey);
  part->flags = uint32_t(node.Int(sym::PartFlagsKey));
  const gp<PackedNode> codes = frame.Alloc<PackedNode>();
  *codes = *node.At(sym::PartOrderKey);
  const gp<PackedNode> code = frame.Alloc<PackedNode>();
  // Exactly four codes are read, and their order matters: BuildPartMatrix applies operations[0]
  // first. Scale before rotate turns an already stretched part, while rotate before scale
  // stretches a turned one.
  for (uint32_t j = 0; j < 4; ++j) {
    ChildAt(c, code, codes, j);
    part->operations[j] = c.Call<uint32_t>(sym::PackedTree_GetInt, code);
  }
  part->kind = uint32_t(node.Int(sym::PartKindKey));
  part->plane = uint32_t(node.Int(sym::PartPlaneKey));

  // The kind decides what payload points to: a shape, a nested layout's cell, an emitter state or
  // a clip rectangle. An image part sets no payload, and other code must check the kind before it
  // casts the address.
  switch (part->kind) {
    case kImagePart:
      part->image_value = node.Int(sym::PartImageValueKey);
      break;
    case kShapePart: {
      const gp<PartShape> shape = NewPartBlock<PartShape>(c, sizeof(PartShape));
      if (!shape) return;
      part->payload = shape.address();
      // Only the mode is set here; UpdatePartShapes computes the values from the evaluated part.
      shape->mode = uint32_t(node.Int(sym::PartShapeModeKey));
      break;
    }
    case kNestedLayoutPart:
      ReadNestedLayout(c, layout, part);
      break;
    case kEmitterPart:
      ReadEmitter(c, node, part);
      break;
    case kClipPart:
      part->payload = NewPartBlock<uint8_t>(c, kClipRectSize).address();
      break;
    default:
      break;
  }
}

XRT_GUEST_ROUTINE(sym::ReadLayoutPart, ReadLayoutPart);

}  // namespace orvane::main_image
