// A layout and the layouts it holds: the one of every nested-layout part and
// the live children of every emitter part, listed level by level; the part
// lookups by an index that runs over the whole tree and by part name; and
// the draw words and tint handed down the tree.

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/layouts/definition_library.h"
#include "generated/default/layouts/layout_tree.h"
#include "generated/default/layouts/tree_reads.h"
#include "generated/default/text/guest_string.h"
#include "generated/default/widgets/string_vector.h"
#include "xrt/guestlib/containers/string.h"
#include "xrt/guestlib/containers/text_tree.h"

namespace orvane::main_image {
namespace {

// The set of names: 44-byte nodes of a string and nothing more.
constexpr xrt::containers::TreeShape kNameSetShape{sizeof(GuestString) - sizeof(uint32_t)};

// The bounds are guest addresses, so the byte distance is divided by the word size: first 0x1000
// and last 0x100C give 3 words.
uint32_t WordCount(const GuestVector& v) { return (v.last - v.first) / 4; }
uint32_t WordAt(const GuestVector& v, uint32_t i) { return gp<be<uint32_t>>(v.first)[i]; }

// Gives the vector inside the layout record itself, so words pushed through the pointer stay with
// the layout for later lookups.
gp<GuestVector> Flattened(gp<AnimatedLayout> layout) {
  return FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, flattened));
}

// Runs `apply` on the layout and on every layout it holds, depth first.
template <typename Apply>
void ForTree(GuestContext& c, gp<AnimatedLayout> layout, const Apply& apply) {
  // The layout is handled before the ones it holds. The walk gathers sub-layouts afresh at each
  // level and neither reads nor fills the flattened list.
  apply(layout);
  StackFrame frame(c.ctx, c.base, sizeof(GuestVector));
  const gp<GuestVector> subs = frame.Alloc<GuestVector>();
  ConstructVector(c, subs);
  CollectSubLayouts(c, layout, subs);
  for (uint32_t k = 0; k < WordCount(*subs); ++k) ForTree(c, gp<AnimatedLayout>(WordAt(*subs, k)), apply);
  DestroyVector(c, subs);
}

}  // namespace

// Appends to whatever the list already holds and never clears it. Nested layouts go in before
// emitter children, and that order decides the tree-wide part indices.
void CollectSubLayouts(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestVector> list) {
  for (uint32_t k = 0; k < WordCount(layout->nested_parts); ++k) {
    // The vector holds part indices, not addresses, so each is resolved to its record first; one
    // that gives no part is skipped.
    const gp<LayoutPart> part = CheckedPart(c, layout, WordAt(layout->nested_parts, k));
    if (!part) continue;
    // A nested layout given up by a block read leaves its cell 0.
    const uint32_t nested = *gp<be<uint32_t>>(part->payload);
    if (nested) PushBackWord(c, list, nested);
  }
  // Here the payload is an emitter's state with a vector of children, and its words are layout
  // addresses that go into the list directly.
  for (uint32_t k = 0; k < WordCount(layout->emitter_parts); ++k) {
    const gp<LayoutPart> part = CheckedPart(c, layout, WordAt(layout->emitter_parts, k));
    if (!part) continue;
    const gp<EmitterState> emitter(part->payload);
    for (uint32_t j = 0; j < WordCount(emitter->children); ++j) PushBackWord(c, list, WordAt(emitter->children, j));
  }
}

// Each layout's direct sub-layouts stand together, then each of them is
// expanded in turn behind them.
void AppendLayoutTree(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestVector> list) {
  if (layout->nested_parts.first == layout->nested_parts.last.get() &&
      layout->emitter_parts.first == layout->emitter_parts.last.get()) {
    return;
  }
  // The words from a up to b are the ones this call added. For a list [R] where R holds A and B, a
  // is 1 and b is 3; if A holds C and B holds D, the list ends as R, A, B, C, D.
  const uint32_t a = WordCount(*list);
  CollectSubLayouts(c, layout, list);
  const uint32_t b = WordCount(*list);
  // The bound b stays fixed while the recursion appends behind it, since each deeper call expands
  // its own additions; a live count would expand them twice. Entries are fetched by index because
  // growing the list may move its storage.
  for (uint32_t k = a; k < b; ++k) AppendLayoutTree(c, gp<AnimatedLayout>(WordAt(*list, k)), list);
}

void FlattenLayoutTree(GuestContext& c, gp<AnimatedLayout> layout) {
  const gp<GuestVector> list = Flattened(layout);
  // A filled list is reused as it stands, so a change in the tree shows only once the list has
  // been emptied. The layout puts itself first, so even one that holds nothing ends with a
  // non-empty list.
  if (list->first != list->last.get()) return;
  PushBackWord(c, list, layout.address());
  AppendLayoutTree(c, layout, list);
}

// Past the tree's parts the game ends.
gp<LayoutPart> PartAt(GuestContext& c, gp<AnimatedLayout> layout, uint32_t i) {
  // The layout is the first entry of its own flattened list, so its own parts have the same
  // indices with or without the list, and it need not be built for them.
  if (i < PartCount(layout)) return gp<LayoutPart>(layout->parts.first + i * kLayoutPartSize);
  FlattenLayoutTree(c, layout);
  const gp<GuestVector> list = Flattened(layout);
  // The number of parts in the layouts already passed. With counts 3, 1 and 4, index 5 reaches the
  // third layout at base 4 and gives its part 1.
  uint32_t base = 0;
  for (uint32_t k = 0; k < WordCount(*list); ++k) {
    const gp<AnimatedLayout> held(WordAt(*list, k));
    const uint32_t m = PartCount(held);
    if (i >= base && i - base < m) return gp<LayoutPart>(held->parts.first + (i - base) * kLayoutPartSize);
    base += m;
  }
  c.Call(sym::abort);
  return gp<LayoutPart>(0);
}

uint32_t TreePartCount(GuestContext& c, gp<AnimatedLayout> layout) {
  FlattenLayoutTree(c, layout);
  const gp<GuestVector> list = Flattened(layout);
  uint32_t total = 0;
  for (uint32_t k = 0; k < WordCount(*list); ++k) total += PartCount(gp<AnimatedLayout>(WordAt(*list, k)));
  return total;
}

// The first layout of the tree whose part-name table holds the name; a
// layout with its root alone is passed over.
uint32_t FindPartIndex(GuestContext& c, gp<AnimatedLayout> layout, uint32_t name, gp<be<uint32_t>> out) {
  FlattenLayoutTree(c, layout);
  const gp<GuestVector> list = Flattened(layout);
  StackFrame frame(c.ctx, c.base, sizeof(PackedNode));
  const gp<PackedNode> found = frame.Alloc<PackedNode>();
  uint32_t base = 0;
  for (uint32_t k = 0; k < WordCount(*list); ++k) {
    const gp<AnimatedLayout> held(WordAt(*list, k));
    const uint32_t m = PartCount(held);
    const gp<PackedNode> names = FieldOf<PackedNode>(held, offsetof(AnimatedLayout, part_names));
    // The table's kind is tested before the search, so an empty table is never searched. The
    // stored number leaves out the root, hence the added one: base 4 and a stored 0 give index 5.
    // When nothing matches, out keeps its old value.
    if (m > 1 && NodeKind(c, names) != 0 && c.Call<uint8_t>(sym::PackedTree_Find, names, name, found)) {
      *out = base + uint32_t(c.Call<int32_t>(sym::PackedTree_GetInt, found)) + 1;
      return 1;
    }
    // Layouts passed over still count, or the index found would not fit PartAt.
    base += m;
  }
  return 0;
}

uint32_t FindPartIndexByString(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestString> name,
                               gp<be<uint32_t>> out) {
  return FindPartIndex(c, layout, TextOf(name), out);
}

// Only the outermost root gets the fixed default name; the root of a held layout has a higher
// index and answers with the name in its record.
uint32_t PartName(GuestContext& c, gp<AnimatedLayout> layout, uint32_t i) {
  if (i == 0) return c.Address(sym::DefaultPartName);
  const gp<LayoutPart> part = PartAt(c, layout, i);
  return part ? part->name.get() : 0;
}

// The part's kind is not checked, so the index must be that of a nested-layout part. The result is
// 0 when its cell is empty.
uint32_t NestedLayoutOf(GuestContext& c, gp<AnimatedLayout> layout, uint32_t i) {
  const gp<LayoutPart> part = PartAt(c, layout, i);
  return part ? gp<be<uint32_t>>(part->payload)->get() : 0;
}

// Gives the address of the state inside the part record, not a copy, so it holds only as long as
// the layout's parts stay in place.
uint32_t PartBaseState(GuestContext& c, gp<AnimatedLayout> layout, uint32_t i) {
  const gp<LayoutPart> part = PartAt(c, layout, i);
  return part ? part.address() + uint32_t(offsetof(LayoutPart, base)) : 0;
}

void SetTintTree(GuestContext& c, gp<AnimatedLayout> layout, uint32_t colour) {
  ForTree(c, layout, [&](gp<AnimatedLayout> held) { held->tint = colour; });
}

void SetDrawWordsTree(GuestContext& c, gp<AnimatedLayout> layout, uint32_t first, uint32_t second) {
  ForTree(c, layout, [&](gp<AnimatedLayout> held) {
    held->draw_words[0] = first;
    held->draw_words[1] = second;
  });
}

// The distinct part names of the whole tree, in the library's string order.
void CollectPartNames(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestVector> out) {
  using xrt::containers::GuestTree;
  using xrt::containers::TreeNode;
  FlattenLayoutTree(c, layout);
  StackFrame frame(c.ctx, c.base, sizeof(GuestTree));
  const gp<GuestTree> names = frame.Alloc<GuestTree>();
  xrt::containers::ConstructTree(c, kImageHeap, names, kNameSetShape);
  // The strings are destroyed while last still marks their end; only then is the vector made
  // empty, keeping its storage for the next table.
  const auto clear = [&] {
    xrt::containers::members::DestroyStrings(c, out->first, out->last);
    out->last = out->first.get();
  };

  const gp<GuestVector> list = Flattened(layout);
  for (uint32_t k = 0; k < WordCount(*list); ++k) {
    const gp<AnimatedLayout> held(WordAt(*list, k));
    const gp<PackedNode> table = FieldOf<PackedNode>(held, offsetof(AnimatedLayout, part_names));
    if (PartCount(held) <= 1 || NodeKind(c, table) == 0) continue;
    clear();
    ReadTableKeys(c, table, out);
    for (uint32_t i = 0; i < StringCount(out); ++i) {
      const gp<GuestString> name = StringAt(out, i);
      xrt::containers::InsertText(c, kImageHeap, names, kNameSetShape, TextOf(name), name->size);
    }
  }

  // The output also served as scratch space for each table's keys, so the last table's keys must
  // go before the distinct names are written.
  clear();
  const gp<TreeNode> head(names->head);
  for (gp<TreeNode> n = xrt::containers::FirstInTree(names); n && n != head;
       n = xrt::containers::NextInTree(n, kNameSetShape)) {
    // The name is copied out before the node's own string is released. The node itself must
    // outlive that, because the loop still steps on from it; the nodes go together afterwards.
    AppendStringCopy(c, out, n.at<GuestString>(offsetof(TreeNode, key)));
    ReleaseString(c, n.at<GuestString>(offsetof(TreeNode, key)));
  }
  xrt::containers::DestroyTree(c, kImageHeap, names, kNameSetShape);
}

XRT_GUEST_ROUTINE(sym::AnimatedLayout_CollectSubLayouts, CollectSubLayouts);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_AppendLayoutTree, AppendLayoutTree);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_FlattenLayoutTree, FlattenLayoutTree);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_PartAt, PartAt);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_FindPartIndex, FindPartIndex);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_FindPartIndexByString, FindPartIndexByString);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_PartName, PartName);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_NestedLayoutOf, NestedLayoutOf);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_PartBaseState, PartBaseState);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetTintTree, SetTintTree);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetDrawWordsTree, SetDrawWordsTree);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_CollectPartNames, CollectPartNames);

}  // namespace orvane::main_image
