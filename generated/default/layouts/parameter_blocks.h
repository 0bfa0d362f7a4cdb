#pragma once
// Parameter blocks: what a layout shows, found by its group path and the
// block's name in its owner's trees. A static block gives the parts, tracks
// and play range; an angle block names a static block per sector of the
// layout's angle.

#include "generated/default/layouts/definition_library.h"

namespace orvane::main_image {

// Flags of a block read.
// Read even when the name is the one read last.
inline constexpr uint32_t kRereadBlock = 0x01;
// A block applied with this flag keeps the layout's time; its key tracks are
// sought again on the next step instead.
inline constexpr uint32_t kKeepBlockTime = 0x02;
// Read even when the name is the one read last, but never over an applied
// block.
inline constexpr uint32_t kReadUnlessApplied = 0x04;
// The parts' states are saved first, for the new block's parts of the same
// names to continue from.
inline constexpr uint32_t kCarryPartStates = 0x08;
// Compared with, and kept as, the name read last only.
inline constexpr uint32_t kPassingBlock = 0x10;

// What a block node's kind says.
enum BlockKind : int32_t {
  kStaticBlock = 0,
  kAngleBlock = 1,
};

// parameter_blocks.cpp
void ReadParameterBlock(GuestContext& c, gp<AnimatedLayout> layout, uint32_t name, uint32_t flags);
uint8_t FindParameterBlock(GuestContext& c, gp<FourPartObject> owner, uint32_t path, uint32_t name,
                           gp<PackedNode> out, ByValue<PackedNode> remembered);
// {tree, the tree's root}: where the next search starts.
PackedNode TreeRootOf(const PackedNode& block);

// static_blocks.cpp
void ApplyStaticBlock(GuestContext& c, gp<AnimatedLayout> layout, ByValue<PackedNode> block, uint32_t flags);
void BuildLayoutParts(GuestContext& c, gp<AnimatedLayout> layout);
void ReadPartTree(GuestContext& c, gp<AnimatedLayout> layout, uint32_t parent, ByValue<PackedNode> list);

// angle_blocks.cpp
void UpdateAngleBlock(GuestContext& c, gp<AnimatedLayout> layout, uint32_t flags);

// layout_operations.cpp
// An angle brought into [ZERO, FULLTURN) by whole turns; one that is no
// number is ZERO.
float WrapToTurn(GuestContext& c, float a);
void SetLayoutTime(GuestContext& c, gp<AnimatedLayout> layout, float t);
void SetLayoutAngle(GuestContext& c, gp<AnimatedLayout> layout, float a);
void SetGroupPath(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestString> path);
void AppendQueuedEvents(GuestContext& c, gp<AnimatedLayout> parent, gp<AnimatedLayout> child);
uint32_t FindPartByName(GuestContext& c, gp<AnimatedLayout> layout, uint32_t name);
float RandomInRange(GuestContext& c, float lo, float hi);

}  // namespace orvane::main_image
