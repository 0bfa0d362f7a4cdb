// The text table's loaded files, found by their table id, and the lookup of
// a text by key in the text file (table id 0).

#include "generated/default/data/packed_tree.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

inline constexpr uint32_t kTextFileId = 0;

uint32_t FindTextTableFile(GuestContext&, gp<FrontEndRoot> table, uint32_t id) { return FindTextTableData(table, id); }

// The key and the group come by value and are freed here; an empty group
// looks the key up at the top level of the file.
gp<GuestString> LookUpText(GuestContext& c, Hidden<GuestString> out, gp<GuestString> key, gp<GuestString> group) {
  MakeEmpty(out.destination);

  const gp<PackedTree> file(FindTextTableData(TheFrontEndRoot(c), kTextFileId));
  if (file) {
    StackFrame frame(c.ctx, c.base, 3 * sizeof(PackedNode));
    const gp<PackedNode> handle = frame.Alloc<PackedNode>();
    const gp<PackedNode> cursor = frame.Alloc<PackedNode>();
    handle->tree = file.address();
    handle->node = file->root;
    cursor->tree = 0;
    cursor->node = 0;

    gp<PackedNode> container = handle;
    if (group->size != 0u) {
      container = frame.Alloc<PackedNode>();
      c.Call(sym::PackedTree_FindOrAbort, container, handle, TextOf(group));
    }
    if (c.Call<uint8_t>(sym::PackedTree_Find, container, TextOf(key), cursor)) {
      AssignTreeString(c, out.destination, cursor->tree, cursor->node);
    }
  }

  ReleaseString(c, group);
  ReleaseString(c, key);
  return out.destination;
}

XRT_GUEST_ROUTINE(sym::TextTable_FindData, FindTextTableFile);
XRT_GUEST_ROUTINE(sym::LookUpText, LookUpText);

}  // namespace orvane::main_image
