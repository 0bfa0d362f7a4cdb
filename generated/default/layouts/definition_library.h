#pragma once
// The definition library (a task that holds the loaded definition trees,
// their resource sets and the frame's draw list) and the named item, a task
// that holds one animated layout.

#include "generated/default/engine/task_list.h"
#include "generated/default/layouts/layout_records.h"

namespace orvane::main_image {

struct FourPartObject {
  Task task;
  GuestVector definitions;  // LoadedDefinition, in load order
  GuestVector vector40;
  GuestVector draw_list;  // DrawRecord addresses of this frame
  GuestVector vector88;
  be<uint32_t> word112;
  be<uint32_t> word116;
  uint8_t byte120;
  uint8_t pad121[3];
  be<float> angle;  // added to each layout's own angle by the angle blocks
  be<float> float128;
  be<float> float132;
  be<uint32_t> next_id;
  be<uint32_t> word140;
};
XRT_CHECK_OFFSET(FourPartObject, definitions, 16);
XRT_CHECK_OFFSET(FourPartObject, draw_list, 64);
XRT_CHECK_OFFSET(FourPartObject, word112, 112);
XRT_CHECK_OFFSET(FourPartObject, angle, 124);
XRT_CHECK_OFFSET(FourPartObject, next_id, 136);
XRT_CHECK_SIZE(FourPartObject, 144);

// A resource set of a loaded definition: its item table and the set.
struct ResourceSlot {
  PackedNode items;
  be<uint32_t> set;  // 0 when it could not be allocated
};
XRT_CHECK_SIZE(ResourceSlot, 12);

// A tree loaded into the library, with its resource sets by name.
struct LoadedDefinition {
  be<uint32_t> id;
  be<uint32_t> uses;
  be<uint32_t> tree;  // the definition's identity
  xrt::containers::GuestTree sets;
};
XRT_CHECK_OFFSET(LoadedDefinition, sets, 12);
XRT_CHECK_SIZE(LoadedDefinition, 44);

// The resource map's 56-byte nodes: the set's name, then its slot.
inline constexpr xrt::containers::TreeShape kResourceMapShape{sizeof(GuestString) - sizeof(uint32_t) +
                                                              sizeof(ResourceSlot)};
static_assert(kResourceMapShape.node_size() == 56);
inline constexpr uint32_t kResourceSlotOffset = 12 + sizeof(GuestString);

// The library's virtual operation told of every resource set it loads.
inline constexpr uint32_t kLibrarySlotResourceSet = 3;

struct NamedItem {
  Task task;
  AnimatedLayout layout;
};
XRT_CHECK_OFFSET(NamedItem, layout, 16);
XRT_CHECK_SIZE(NamedItem, 556);

// definition_library.cpp
void AppendDrawRecord(GuestContext& c, gp<FourPartObject> library, uint32_t record);
// Appends the keys of a table node to a vector of strings, in the table's
// order.
void ReadTableKeys(GuestContext& c, gp<PackedNode> table, gp<GuestVector> out);
// Appends a copy of a string to a vector of strings.
void AppendStringCopy(GuestContext& c, gp<GuestVector> strings, gp<GuestString> s);

// draw_records.cpp
uint32_t ModulateColor(GuestContext& c, uint32_t colour, uint32_t tint);
void CollectDrawRecords(GuestContext& c, gp<AnimatedLayout> layout);

}  // namespace orvane::main_image
