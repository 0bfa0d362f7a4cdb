// The definition library's life: made empty, filled with definition trees
// (the header checked, the resource sets named by the tree loaded and
// filed by name), and destroyed with every set it loaded.

#include <cstring>
#include <span>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/definition_library.h"
#include "generated/default/layouts/tree_reads.h"
#include "generated/default/widgets/string_vector.h"
#include "xrt/guestlib/containers/text_tree.h"

namespace orvane::main_image {
namespace {

using xrt::containers::GuestTree;
using xrt::containers::TreeNode;

// Room for a header failure's message.
constexpr uint32_t kMessageSize = 256;
// A resource set's block.
constexpr uint32_t kResourceSetSize = 20;

gp<GuestVector> Definitions(gp<FourPartObject> library) {
  return FieldOf<GuestVector>(library, offsetof(FourPartObject, definitions));
}
gp<GuestTree> SetsOf(gp<LoadedDefinition> entry) { return FieldOf<GuestTree>(entry, offsetof(LoadedDefinition, sets)); }
gp<ResourceSlot> SlotOf(gp<TreeNode> node) { return node.at<ResourceSlot>(int32_t(kResourceSlotOffset)); }

// The header's failure: the message with the root's text under its key,
// formatted into a buffer of the frame within its size, and the game ends.
void HeaderFailure(GuestContext& c, gp<PackedNode> root, DataSymbol key, DataSymbol format) {
  StackFrame frame(c.ctx, c.base, sizeof(PackedNode) + 8 + kMessageSize);
  const gp<PackedNode> found = frame.Alloc<PackedNode>();
  FindKeyOrAbort(c, found, root, key);
  const gp<be<uint64_t>> arguments = frame.Alloc<be<uint64_t>>();
  *arguments = c.Call<uint32_t>(sym::PackedTree_GetStringValue, found);
  const gp<uint8_t> message = frame.Alloc<uint8_t>(kMessageSize, 1);
  c.Call(sym::_vsnprintf, message, kMessageSize - 1, c.Address(format), arguments);
  c.Call(sym::abort);
}

bool CheckHeader(GuestContext& c, gp<PackedNode> root) {
  StackFrame frame(c.ctx, c.base, sizeof(PackedNode));
  const gp<PackedNode> found = frame.Alloc<PackedNode>();
  if (!c.Call<uint8_t>(sym::PackedTree_Find, root, c.Address(sym::DefinitionFormatKey), found) ||
      !SameText(c.Call<uint32_t>(sym::PackedTree_GetStringValue, found), c.Address(sym::DefinitionFormatText))) {
    c.Call(sym::abort);
    return false;
  }
  FindKeyOrAbort(c, found, root, sym::DefinitionTargetKey);
  if (!SameText(c.Call<uint32_t>(sym::PackedTree_GetStringValue, found), *c.Data<be<uint32_t>>(sym::DefinitionTargetText))) {
    HeaderFailure(c, root, sym::DefinitionTargetMessageKey, sym::DefinitionTargetMismatchFormat);
    return false;
  }
  // Ordered comparisons: a version neither below nor above the image's
  // passes.
  const float version = ImageFloat(c, sym::DefinitionVersion);
  found->tree = 0;
  found->node = 0;
  if (!c.Call<uint8_t>(sym::PackedTree_Find, root, c.Address(sym::DefinitionVersionKey), found) ||
      version > c.Call<float>(sym::PackedTree_GetFloat, found)) {
    HeaderFailure(c, root, sym::DefinitionOldMessageKey, sym::DefinitionTooOldFormat);
    return false;
  }
  if (c.Call<float>(sym::PackedTree_GetFloat, found) > version) {
    HeaderFailure(c, root, sym::DefinitionNewMessageKey, sym::DefinitionTooNewFormat);
    return false;
  }
  return true;
}

// A key the definition must hold; its absence is printed and ends the game.
bool FindRequired(GuestContext& c, gp<PackedNode> table, uint32_t key, gp<PackedNode> out) {
  out->tree = 0;
  out->node = 0;
  if (c.Call<uint8_t>(sym::PackedTree_Find, table, key, out)) return true;
  DataFault(c, sym::PackedTree_MissingKeyMessage, key);
  return false;
}

// Releases every set of a definition's map, in key order.
void ReleaseSets(GuestContext& c, gp<LoadedDefinition> entry) {
  const gp<GuestTree> sets = SetsOf(entry);
  const gp<TreeNode> head(sets->head);
  for (gp<TreeNode> n = xrt::containers::FirstInTree(sets); n && n != head;
       n = xrt::containers::NextInTree(n, kResourceMapShape)) {
    if (const uint32_t set = SlotOf(n)->set) {
      c.Call(sym::ReleaseResourceSet, set);
      GuestDelete(c, set);
    }
  }
}

// The map's nodes with their names, its head and its proxy.
void DestroySets(GuestContext& c, gp<LoadedDefinition> entry) {
  const gp<GuestTree> sets = SetsOf(entry);
  const gp<TreeNode> head(sets->head);
  for (gp<TreeNode> n = xrt::containers::FirstInTree(sets); n && n != head;
       n = xrt::containers::NextInTree(n, kResourceMapShape)) {
    ReleaseString(c, n.at<GuestString>(offsetof(TreeNode, key)));
  }
  xrt::containers::DestroyTree(c, kImageHeap, sets, kResourceMapShape);
}

// The maps of moved definitions point their proxies at their new place.
void RepointProxies(gp<GuestVector> definitions) {
  for (uint32_t k = 0; k < VectorCount(definitions, sizeof(LoadedDefinition)); ++k) {
    const gp<LoadedDefinition> entry(definitions->first + k * uint32_t(sizeof(LoadedDefinition)));
    if (const gp<be<uint32_t>> proxy(entry->sets.proxy); proxy) *proxy = SetsOf(entry).address();
  }
}

// Loads and files every resource set of the tree's resource table.
void LoadResourceSets(GuestContext& c, gp<FourPartObject> library, gp<PackedNode> root, gp<LoadedDefinition> entry) {
  StackFrame frame(c.ctx, c.base, 4 * sizeof(PackedNode) + sizeof(GuestVector));
  const gp<PackedNode> table = frame.Alloc<PackedNode>();
  if (!FindRequired(c, root, c.Address(sym::ResourceTableKey), table)) return;
  const gp<GuestVector> keys = frame.Alloc<GuestVector>();
  ConstructVector(c, keys);
  ReadTableKeys(c, table, keys);

  const gp<PackedNode> set_entry = frame.Alloc<PackedNode>();
  const gp<PackedNode> items = frame.Alloc<PackedNode>();
  const gp<PackedNode> description = frame.Alloc<PackedNode>();
  for (uint32_t i = 0; i < StringCount(keys); ++i) {
    const gp<GuestString> name = StringAt(keys, i);
    if (!FindRequired(c, table, TextOf(name), set_entry) ||
        !FindRequired(c, set_entry, c.Address(sym::ResourceItemTableKey), items)) {
      break;
    }
    uint32_t set = GuestNew(c, kResourceSetSize).address();
    if (set) {
      if (!FindRequired(c, set_entry, c.Address(sym::ResourceDescriptionKey), description)) break;
      c.Call(sym::LoadResourceSet, set, ByValue<PackedNode>{*description});
    }
    const gp<TreeNode> node =
        xrt::containers::InsertText(c, kImageHeap, SetsOf(entry), kResourceMapShape, TextOf(name), name->size);
    if (node) {
      // A name the table holds twice (a damaged file): the set filed under
      // it before is released rather than lost, and the later one takes its
      // place, as the name's items do.
      if (const uint32_t before = SlotOf(node)->set; before && before != set) {
        c.Call(sym::ReleaseResourceSet, before);
        GuestDelete(c, before);
      }
      SlotOf(node)->items = *items;
      SlotOf(node)->set = set;
    } else if (set) {
      // No room to file the set: it is released rather than lost.
      c.Call(sym::ReleaseResourceSet, set);
      GuestDelete(c, set);
      set = 0;
    }
    c.CallVirtual(library, kLibrarySlotResourceSet, set);
  }
  DestroyStringVector(c, keys);
}

}  // namespace

gp<FourPartObject> ConstructLibrary(GuestContext& c, gp<FourPartObject> library) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  library->task.vtable = c.Address(sym::FourPartObject_vtable);
  library->task.state = 0;
  library->task.hidden = 0;
  for (size_t offset : {offsetof(FourPartObject, definitions), offsetof(FourPartObject, vector40),
                        offsetof(FourPartObject, draw_list), offsetof(FourPartObject, vector88)}) {
    ConstructVector(c, FieldOf<GuestVector>(library, offset));
  }
  library->word112 = 0;
  library->word116 = 0;
  library->byte120 = 0;
  library->angle = zero;
  library->float128 = zero;
  library->float132 = zero;
  library->next_id = 0;
  library->word140 = 0;
  return library;
}

void DestroyLibrary(GuestContext& c, gp<FourPartObject> library) {
  library->task.vtable = c.Address(sym::FourPartObject_vtable);
  const gp<GuestVector> definitions = Definitions(library);
  const uint32_t count = VectorCount(definitions, sizeof(LoadedDefinition));
  const auto entry = [&](uint32_t k) {
    return gp<LoadedDefinition>(definitions->first + k * uint32_t(sizeof(LoadedDefinition)));
  };
  // Use counts are not consulted: every set is released once.
  for (uint32_t k = 0; k < count; ++k) ReleaseSets(c, entry(k));
  for (size_t offset : {offsetof(FourPartObject, vector88), offsetof(FourPartObject, draw_list),
                        offsetof(FourPartObject, vector40)}) {
    DestroyVector(c, FieldOf<GuestVector>(library, offset));
  }
  for (uint32_t k = 0; k < count; ++k) DestroySets(c, entry(k));
  DestroyVector(c, definitions);
  library->task.vtable = c.Address(sym::Task_vtable);
}

gp<FourPartObject> DeletingLibraryDestructor(GuestContext& c, gp<FourPartObject> library, uint32_t flags) {
  DestroyLibrary(c, library);
  if (flags & kFreeObject) GuestDelete(c, library.address());
  return library;
}

uint32_t BuildObjectsFromDefinition(GuestContext& c, gp<FourPartObject> library, gp<PackedTree> tree) {
  StackFrame frame(c.ctx, c.base, sizeof(PackedNode) + sizeof(LoadedDefinition));
  const gp<PackedNode> root = frame.Alloc<PackedNode>();
  root->tree = tree.address();
  root->node = tree->root.get();
  if (!CheckHeader(c, root)) return 0;

  // A tree loaded before (the same tree object) is used once more.
  const gp<GuestVector> definitions = Definitions(library);
  for (uint32_t k = 0; k < VectorCount(definitions, sizeof(LoadedDefinition)); ++k) {
    const gp<LoadedDefinition> loaded(definitions->first + k * uint32_t(sizeof(LoadedDefinition)));
    if (loaded->tree == tree.address()) {
      loaded->uses = loaded->uses + 1;
      return loaded->id;
    }
  }

  const gp<LoadedDefinition> entry = frame.Alloc<LoadedDefinition>();
  const uint32_t id = library->next_id;
  library->next_id = id + 1;
  entry->id = id;
  entry->uses = 1;
  entry->tree = tree.address();
  xrt::containers::ConstructTree(c, kImageHeap, SetsOf(entry), kResourceMapShape);
  LoadResourceSets(c, library, root, entry);

  // The entry moves into the library; without room for it its sets go.
  if (xrt::containers::AppendElement(c, kImageHeap, definitions,
                                     std::span(HostOf(entry.address()), sizeof(LoadedDefinition)))) {
    RepointProxies(definitions);
  } else {
    ReleaseSets(c, entry);
    DestroySets(c, entry);
  }
  return id;
}

XRT_GUEST_ROUTINE(sym::FourPartObject_FourPartObject, ConstructLibrary);
XRT_GUEST_ROUTINE(sym::FourPartObject_Destructor, DestroyLibrary);
XRT_GUEST_ROUTINE(sym::FourPartObject_DeletingDestructor, DeletingLibraryDestructor);
XRT_GUEST_ROUTINE(sym::BuildObjectsFromDefinition, BuildObjectsFromDefinition);

}  // namespace orvane::main_image
