// The definition library: the trees loaded into it and the draw list that
// its layouts fill each frame.

#include "generated/default/layouts/definition_library.h"

#include "generated/default/data/node_decoding.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/widgets/string_vector.h"

namespace orvane::main_image {

void AppendDrawRecord(GuestContext& c, gp<FourPartObject> library, uint32_t record) {
  PushBackWord(c, FieldOf<GuestVector>(library, offsetof(FourPartObject, draw_list)), record);
}

// In place while there is room, else the library's reserve makes room for
// half as many again; without room nothing is appended.
void AppendStringCopy(GuestContext& c, gp<GuestVector> strings, gp<GuestString> s) {
  const uint32_t count = StringCount(strings);
  if (count == xrt::containers::VectorCapacity(strings, sizeof(GuestString))) {
    c.Call(sym::std_vector_std_string__reserve, strings, count + (count / 2 > 0 ? count / 2 : 1));
    if (count == xrt::containers::VectorCapacity(strings, sizeof(GuestString))) return;
  }
  const gp<GuestString> slot(strings->last);
  MakeEmpty(slot);
  AssignString(c, slot, s);
  strings->last = strings->last + uint32_t(sizeof(GuestString));
}

// The keys as the reader stores them: in the sorted form each entry starts
// with its key's id, in the other the table's first array holds the ids.
void ReadTableKeys(GuestContext& c, gp<PackedNode> table, gp<GuestVector> out) {
  const gp<PackedTree> tree(table->tree);
  const TreeBytes bytes(tree);
  const uint32_t node = table->node;
  const ArrayShape entries = ShapeOf(bytes, node + 1);
  StackFrame frame(c.ctx, c.base, sizeof(GuestString));
  const gp<GuestString> name = frame.Alloc<GuestString>();
  for (uint32_t i = 0; i < entries.count; ++i) {
    const uint32_t element = ElementOf(c, bytes, entries, i);
    const uint32_t id = tree->form == kSortedKeyList ? KeyIdOf(bytes, node + 1 + entries.size + element) : element;
    c.Call(sym::PackedTree_KeyName, name, tree, id);
    AppendStringCopy(c, out, name);
    ReleaseString(c, name);
  }
}

XRT_GUEST_ROUTINE(sym::FourPartObject_AppendDrawRecord, AppendDrawRecord);
XRT_GUEST_ROUTINE(sym::ReadTableKeys, ReadTableKeys);

}  // namespace orvane::main_image
