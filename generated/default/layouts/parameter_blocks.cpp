// Reading a parameter block into a layout: the search over the owner's
// trees, the tree found last first, and the block's application by kind.

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_lifetime.h"
#include "generated/default/layouts/parameter_blocks.h"
#include "generated/default/layouts/tree_reads.h"

namespace orvane::main_image {
namespace {

// The block under the group's path and the block's name, below the given
// group-table and block-table keys of a tree's root.
bool FindInTree(GuestContext& c, gp<PackedNode> root, DataSymbol groups_key, DataSymbol blocks_key, uint32_t path,
                uint32_t name, gp<PackedNode> out) {
  // Room for exactly the two nodes allocated below; a further node here needs a larger frame.
  StackFrame frame(c.ctx, c.base, 2 * sizeof(PackedNode));
  const gp<PackedNode> table = frame.Alloc<PackedNode>();
  const gp<PackedNode> group = frame.Alloc<PackedNode>();
  // A root without the table key ends the program, while a path or name that is not in its table
  // only returns false. The two kinds of lookup must not be swapped.
  FindKeyOrAbort(c, table, root, groups_key);
  if (!c.Call<uint8_t>(sym::PackedTree_Find, table, path, group)) return false;
  FindKeyOrAbort(c, table, group, blocks_key);
  return c.Call<uint8_t>(sym::PackedTree_Find, table, name, out) != 0;
}

}  // namespace

// Keeps the block's tree but moves the node back to the tree's root, because FindInTree begins at
// the group table and cannot start from inside a block.
PackedNode TreeRootOf(const PackedNode& block) {
  PackedNode root;
  root.tree = block.tree.get();
  root.node = gp<PackedTree>(block.tree)->root.get();
  return root;
}

// Returns 1 with the block in out, or 0 with out cleared. The remembered tree goes first, then the
// owner's definitions from index 0 up, so when two definitions hold the same path and name the
// lower index wins unless the remembered tree has it.
uint8_t FindParameterBlock(GuestContext& c, gp<FourPartObject> owner, uint32_t path, uint32_t name,
                           gp<PackedNode> out, ByValue<PackedNode> remembered) {
  StackFrame frame(c.ctx, c.base, sizeof(PackedNode));
  const gp<PackedNode> root = frame.Alloc<PackedNode>();
  *root = remembered.value;
  // A node of kind 0 means nothing is remembered. The remembered tree is searched under its own
  // pair of keys, not the pair used in the loop below.
  if (NodeKind(c, root) != 0 &&
      FindInTree(c, root, sym::RememberedGroupTableKey, sym::RememberedBlockTableKey, path, name, out)) {
    return 1;
  }

  const gp<GuestVector> definitions = FieldOf<GuestVector>(owner, offsetof(FourPartObject, definitions));
  for (uint32_t i = 0; i < VectorCount(definitions, sizeof(LoadedDefinition)); ++i) {
    const uint32_t tree = gp<LoadedDefinition>(definitions->first)[i].tree;
    const uint32_t tree_root = gp<PackedTree>(tree)->root;
    // The remembered tree has been searched.
    if (tree == remembered.value.tree.get() && tree_root == remembered.value.node.get()) continue;
    // The frame's node is reused for each definition. The comparison above reads the caller's copy
    // in remembered, so overwriting root does not disturb it.
    root->tree = tree;
    root->node = tree_root;
    if (FindInTree(c, root, sym::GroupTableKey, sym::BlockTableKey, path, name, out)) return 1;
  }
  *out = PackedNode{};
  return 0;
}

void ReadParameterBlock(GuestContext& c, gp<AnimatedLayout> layout, uint32_t name, uint32_t flags) {
  const gp<GuestString> read_last = FieldOf<GuestString>(layout, offsetof(AnimatedLayout, block_name));
  const gp<GuestString> shown = FieldOf<GuestString>(layout, offsetof(AnimatedLayout, shown_block_name));
  // Picks the name that decides whether the read is a repeat: flags 0x10 compares with block_name,
  // flags 0 with shown_block_name.
  const gp<GuestString> target = flags & kPassingBlock ? read_last : shown;
  const uint32_t length = c.Call<uint32_t>(sym::strlen, name);
  // Either of the bits 0x01 and 0x04 turns the name comparison off; with neither, an equal name
  // returns before anything is changed.
  if (!(flags & (kRereadBlock | kReadUnlessApplied)) &&
      c.Call<int32_t>(sym::std_string_compare, target, target->size.get(), name, length) == 0) {
    return;
  }
  // This also holds when the reread bit is set: flags 0x05 over an applied block still returns
  // here.
  if (layout->block_applied && (flags & kReadUnlessApplied)) return;
  // Saving reads the current parts and takes their nested layouts and emitter children, so it has
  // to run before a new block is applied.
  if (flags & kCarryPartStates) SavePartStates(c, layout);

  StackFrame frame(c.ctx, c.base, 2 * sizeof(PackedNode));
  const gp<PackedNode> block = frame.Alloc<PackedNode>();
  const gp<GuestString> path = FieldOf<GuestString>(layout, offsetof(AnimatedLayout, group_path));
  // A block that no tree holds is no error: the layout shows nothing new.
  if (!FindParameterBlock(c, gp<FourPartObject>(layout->owner), TextOf(path), name, block,
                          ByValue<PackedNode>{layout->remembered_tree})) {
    layout->block_applied = 0;
    layout->remembered_tree = PackedNode{};
    return;
  }
  // The names change only after the block is found, so a failed search does not make its name
  // count as already read.
  AssignChars(c, read_last, name, length);
  if (!(flags & kPassingBlock)) AssignChars(c, shown, name, length);
  layout->remembered_tree = TreeRootOf(*block);

  const gp<PackedNode> found = frame.Alloc<PackedNode>();
  FindKeyOrAbort(c, found, block, sym::BlockKindKey);
  switch (c.Call<int32_t>(sym::PackedTree_GetInt, found)) {
    case kStaticBlock:
      layout->angle = ImageFloat(c, sym::ZeroFloat);
      ApplyStaticBlock(c, layout, ByValue<PackedNode>{*block}, flags);
      break;
    case kAngleBlock:
      layout->angle_block_read = 1;
      // Both lookups write the same node, so each result is copied into the layout before the next
      // lookup replaces it.
      FindKeyOrAbort(c, found, block, sym::SectorBoundsKey);
      layout->sector_bounds = *found;
      FindKeyOrAbort(c, found, block, sym::SectorNamesKey);
      layout->sector_names = *found;
      // Clears the sector left by an earlier angle block before UpdateAngleBlock works with the
      // new bounds and names.
      layout->sector = -1;
      UpdateAngleBlock(c, layout, flags);
      break;
    default:
      break;
  }
}

void ReadParameterBlockByString(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestString> name, uint32_t flags) {
  ReadParameterBlock(c, layout, TextOf(name), flags);
}

XRT_GUEST_ROUTINE(sym::ReadParameterBlock, ReadParameterBlock);
XRT_GUEST_ROUTINE(sym::ReadParameterBlockByString, ReadParameterBlockByString);
XRT_GUEST_ROUTINE(sym::FindParameterBlock, FindParameterBlock);

}  // namespace orvane::main_image
