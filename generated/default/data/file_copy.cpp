// Named resource groups, private copies of whole files, and small members of
// the data-file reader.

#include "generated/default/crt_calls.h"
#include "generated/default/data/file_buffer.h"
#include "generated/default/data/file_loader.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/data/resource_group.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// The resource group's slot that loads a file by its full path.
constexpr uint32_t kResourceGroupSlotLoadPath = 10;

// The base part sits at offset 0, so the group's address also serves for the base calls. The name
// starts at 124 and its 28 bytes end the record at 152.
struct NamedResourceGroup {
  ResourceGroup resource_group;
  GuestString name;
};
XRT_CHECK_OFFSET(NamedResourceGroup, name, 124);
XRT_CHECK_SIZE(NamedResourceGroup, 152);

gp<GuestString> NameOf(gp<NamedResourceGroup> group) {
  return group.at<GuestString>(offsetof(NamedResourceGroup, name));
}

}  // namespace

// The vtable word lies in the base part, so it is stored after the base constructor has run and
// the group dispatches through this type's table.
gp<NamedResourceGroup> NamedResourceGroupConstructor(GuestContext& c, gp<NamedResourceGroup> group) {
  c.Call(sym::ResourceGroup_ResourceGroup, group);
  gp<be<uint32_t>>(group.address())->set(c.Address(sym::NamedResourceGroup_vtable));
  MakeEmpty(NameOf(group));
  return group;
}

// Returns null when the allocation fails; the constructor then does not run.
gp<NamedResourceGroup> NewNamedResourceGroup(GuestContext& c) {
  const gp<NamedResourceGroup> group = GuestNew<NamedResourceGroup>(c, sizeof(NamedResourceGroup));
  return group ? NamedResourceGroupConstructor(c, group) : group;
}

// Tears down in the reverse order of construction: the name goes while the base part is still
// whole, and the base destructor runs last.
void NamedResourceGroupDestructor(GuestContext& c, gp<NamedResourceGroup> group) {
  gp<be<uint32_t>>(group.address())->set(c.Address(sym::NamedResourceGroup_vtable));
  ReleaseString(c, NameOf(group));
  c.Call(sym::ResourceGroup_Destructor, group);
}

// The entry is passed as a bare address; its string begins 4 bytes in.
void SetResourceName(GuestContext& c, gp<NamedResourceGroup> group, uint32_t entry) {
  AssignString(c, NameOf(group), gp<GuestString>(entry + 4));
}

// Joins the data root and the group's name in a temporary string and hands it to the group's own
// virtual loader, with a and b passed on unchanged. The root must already end as the name needs
// it: "root" and "x" give "rootx".
uint32_t LoadNamedResource(GuestContext& c, gp<NamedResourceGroup> group, uint32_t a, uint32_t b) {
  StackFrame frame(c.ctx, c.base, sizeof(GuestString));
  const gp<GuestString> path = frame.Alloc<GuestString>();
  MakeEmpty(path);
  // The root first, no separator added.
  AssignString(c, path, c.Data<GuestString>(sym::DataRootPath));
  const gp<GuestString> name = NameOf(group);
  c.Call(sym::std_string_append_chars, path, TextOf(name), name->size.get());
  const uint32_t result =
      c.CallVirtual<uint32_t>(group, kResourceGroupSlotLoadPath, path, a, b, uint32_t{0});
  ReleaseString(c, path);
  return result;
}

// Returns 1 only when the file was read and copied. The caller then owns the new[] block in its
// buffer word. When nothing was read, both words keep their old values; when the copy found no
// room, the buffer word becomes 0. The path is consumed: it is released here on every outcome.
uint32_t LoadFileCopy(GuestContext& c, uint32_t, gp<GuestString> path, gp<be<uint32_t>> buffer_word,
                      gp<be<uint32_t>> size_word, uint8_t keep_size) {
  uint32_t result = 0;
  {
    // The string, padded to the frame's 8-byte alignment, then the buffer.
    StackFrame frame(c.ctx, c.base, 32 + sizeof(FileBuffer));
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    const gp<FileBuffer> file = frame.Alloc<FileBuffer>();
    MakeEmpty(copy);
    AssignString(c, copy, path);
    ReplacePathSeparators(c, copy);
    c.Call(sym::ReadWholeFile, file, copy);  // releases the copy
    if (const uint32_t data = file->data) {
      const uint32_t size = file->size;
      const uint32_t block = GuestNewArray(c, size).address();
      *buffer_word = block;
      // Without room for the caller's copy nothing is copied.
      if (block) {
        c.Call(sym::memcpy, block, data, size);
        // A nonzero keep_size leaves the caller's size word untouched, and a null size_word is
        // allowed too.
        if (keep_size == 0 && size_word) *size_word = size;
        result = 1;
      }
      // The reader's own block is freed whether or not the copy could be made.
      GuestDeleteArray(c, data);
    }
    ReleaseString(c, copy);
  }
  ReleaseString(c, path);
  return result;
}

uint32_t ReadLittleEndian32Routine(GuestContext&, uint32_t address) {
  return ReadLittleEndian32(gp<uint8_t>(address));
}

// Zeroing the word after the free makes a second call do nothing.
void ReleaseBlobBlock(GuestContext& c, gp<PackedTree> tree) {
  if (!tree->blob_data) return;
  GuestDeleteArray(c, tree->blob_data);
  tree->blob_data = 0;
}

// Both words must match, so equal node words in two different trees do not compare equal. Two
// cleared handles do.
uint32_t NodesEqual(GuestContext&, gp<PackedNode> a, gp<PackedNode> b) {
  return a->tree == b->tree && a->node == b->node ? 1 : 0;
}

void SetNode(GuestContext&, gp<PackedNode> handle, uint32_t tree, uint32_t node) {
  handle->tree = tree;
  handle->node = node;
}

void ClearNode(GuestContext&, gp<PackedNode> handle) {
  handle->tree = 0;
  handle->node = 0;
}

XRT_GUEST_ROUTINE(sym::NamedResourceGroup_NamedResourceGroup, NamedResourceGroupConstructor);
XRT_GUEST_ROUTINE(sym::NewNamedResourceGroup, NewNamedResourceGroup);
XRT_GUEST_ROUTINE(sym::NamedResourceGroup_Destructor, NamedResourceGroupDestructor);
XRT_GUEST_ROUTINE(sym::NamedResourceGroup_DeletingDestructor, DeleteWithBody<NamedResourceGroupDestructor>);
XRT_GUEST_ROUTINE(sym::NamedResourceGroup_SetName, SetResourceName);
XRT_GUEST_ROUTINE(sym::NamedResourceGroup_Load, LoadNamedResource);
XRT_GUEST_ROUTINE(sym::LoadFileCopy, LoadFileCopy);
// One body serves both this guest entry point and the packed tree's own.
XRT_GUEST_ROUTINE(sym::ReadLittleEndian32, ReadLittleEndian32Routine);
XRT_GUEST_ROUTINE(sym::PackedTree_ReadLittleEndian32, ReadLittleEndian32Routine);
XRT_GUEST_ROUTINE(sym::PackedTree_ReleaseBlobBlock, ReleaseBlobBlock);
XRT_GUEST_ROUTINE(sym::PackedNode_Equals, NodesEqual);
XRT_GUEST_ROUTINE(sym::PackedNode_Set, SetNode);
XRT_GUEST_ROUTINE(sym::PackedNode_Clear, ClearNode);

}  // namespace orvane::main_image
