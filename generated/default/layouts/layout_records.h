#pragma once
// The records of an animated layout: the layout itself, its parts with their
// two key slots and two states, and the payloads of the part kinds.

#include "generated/default/data/packed_tree.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/text/guest_string.h"
#include "xrt/guestlib/containers/tree.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

// What a part is (LayoutPart::kind).
enum PartKind : uint32_t {
  kImagePart = 0,
  kShapePart = 1,
  kNestedLayoutPart = 3,
  kEmitterPart = 4,
  kClipPart = 7,
};

// The size of a part record in the part vector.
inline constexpr uint32_t kLayoutPartSize = 524;

struct PartState {
  uint8_t enabled;
  uint8_t visible;
  uint8_t flip_x;
  uint8_t flip_y;
  be<float> x;
  be<float> y;
  be<float> z;
  be<float> angle;  // in the layout's angle unit
  be<float> scale_x;
  be<float> scale_y;
  be<float> shear_x;
  be<float> shear_y;
  be<uint32_t> alpha;  // 0 to 255
};
XRT_CHECK_OFFSET(PartState, x, 4);
XRT_CHECK_OFFSET(PartState, angle, 16);
XRT_CHECK_OFFSET(PartState, shear_x, 28);
XRT_CHECK_OFFSET(PartState, alpha, 36);
XRT_CHECK_SIZE(PartState, 40);

// One key of a part, read from its key list.
struct PartKey {
  be<uint32_t> index;  // in the part's key list
  be<float> time;      // the key's frame
  be<uint32_t> flags;  // which properties the key sets
  uint8_t off;         // the key's mode is 0: the part is not evaluated
  uint8_t tween;       // blend towards the next key
  uint8_t pad14[2];
  be<uint32_t> first_name;   // image: resource-set name; nested layout: group path
  be<uint32_t> second_name;  // image: item name; nested layout: block to show
  be<uint32_t> draw_word;
  be<float> pivot_x;
  be<float> pivot_y;
  be<uint32_t> colours[4];
  be<uint32_t> alpha;
  be<float> position[3];
  uint8_t flip_x;
  uint8_t flip_y;
  uint8_t pad70[2];
  be<float> angle;
  be<float> scale_x;
  be<float> scale_y;
  be<float> shear_x;
  be<float> shear_y;
  PackedNode position_curve;
  PackedNode colour_curve;
  PackedNode angle_curve;
  PackedNode scale_curve;
  PackedNode shear_curve;
  PackedNode path;
  be<uint32_t> event;
  be<uint32_t> extension;  // NestedKeyParams (kind 3) or EmitterKeyParams (kind 4)
};
XRT_CHECK_OFFSET(PartKey, off, 12);
XRT_CHECK_OFFSET(PartKey, first_name, 16);
XRT_CHECK_OFFSET(PartKey, draw_word, 24);
XRT_CHECK_OFFSET(PartKey, pivot_x, 28);
XRT_CHECK_OFFSET(PartKey, colours, 36);
XRT_CHECK_OFFSET(PartKey, alpha, 52);
XRT_CHECK_OFFSET(PartKey, position, 56);
XRT_CHECK_OFFSET(PartKey, flip_x, 68);
XRT_CHECK_OFFSET(PartKey, angle, 72);
XRT_CHECK_OFFSET(PartKey, shear_y, 88);
XRT_CHECK_OFFSET(PartKey, position_curve, 92);
XRT_CHECK_OFFSET(PartKey, colour_curve, 100);
XRT_CHECK_OFFSET(PartKey, angle_curve, 108);
XRT_CHECK_OFFSET(PartKey, scale_curve, 116);
XRT_CHECK_OFFSET(PartKey, shear_curve, 124);
XRT_CHECK_OFFSET(PartKey, path, 132);
XRT_CHECK_OFFSET(PartKey, event, 140);
XRT_CHECK_OFFSET(PartKey, extension, 144);
XRT_CHECK_SIZE(PartKey, 148);

// The image a part of kind 0 draws.
struct ImageBinding {
  uint8_t found;  // 0: the part draws no image
  uint8_t pad1[3];
  be<uint32_t> set_name;
  be<uint32_t> item_name;
  be<uint32_t> resource_set;
  be<int32_t> item[4];
  be<float> pivot_x;
  be<float> pivot_y;
};
XRT_CHECK_OFFSET(ImageBinding, set_name, 4);
XRT_CHECK_OFFSET(ImageBinding, resource_set, 12);
XRT_CHECK_OFFSET(ImageBinding, item, 16);
XRT_CHECK_OFFSET(ImageBinding, pivot_x, 32);
XRT_CHECK_SIZE(ImageBinding, 40);

// Inheritance flags of a part (LayoutPart::flags).
inline constexpr uint32_t kInheritFlipX = 0x4;
inline constexpr uint32_t kInheritFlipY = 0x8;
inline constexpr uint32_t kInheritAngle = 0x10;
inline constexpr uint32_t kInheritScaleX = 0x20;
inline constexpr uint32_t kInheritScaleY = 0x40;
inline constexpr uint32_t kInheritShearX = 0x80;
inline constexpr uint32_t kInheritShearY = 0x100;
inline constexpr uint32_t kInheritAlpha = 0x400;
// All of the above but alpha: the part's matrix is its parent's times its own.
inline constexpr uint32_t kInheritAll = 0x1FC;
// The part's children hang from its nearest ancestor without this bit.
inline constexpr uint32_t kPassThrough = 0x00400000;

// The order of a part's transform operations (LayoutPart::operations).
enum TransformOperation : uint32_t {
  kFlipOperation = 0,
  kRotateOperation = 1,
  kScaleOperation = 2,
  kShearOperation = 3,
};

struct LayoutPart {
  be<uint32_t> name;   // a string of the tree's pool; 0 in part 0
  be<uint32_t> plane;  // 0: the x-y plane
  be<uint32_t> kind;   // PartKind
  be<int32_t> parent;
  be<uint32_t> flags;
  be<int32_t> image_value;
  PackedNode keys;
  be<uint32_t> operations[4];
  be<uint32_t> colours[4];
  be<float> matrix[4];        // x' = m0 x + m1 y, y' = m2 x + m3 y
  be<float> displacement[3];  // the previous world position during the geometry pass
  ImageBinding image;
  PartKey key_slots[2];
  uint8_t key_changed;
  uint8_t pad429[3];
  be<uint32_t> current_key;  // 0 or 1; the other slot holds the next key
  PartState evaluated;
  PartState base;
  be<uint32_t> clip;     // the ClipRect in force, 0 for none
  be<uint32_t> payload;  // of the kind, 0 for none
};
XRT_CHECK_OFFSET(LayoutPart, plane, 4);
XRT_CHECK_OFFSET(LayoutPart, parent, 12);
XRT_CHECK_OFFSET(LayoutPart, flags, 16);
XRT_CHECK_OFFSET(LayoutPart, keys, 24);
XRT_CHECK_OFFSET(LayoutPart, operations, 32);
XRT_CHECK_OFFSET(LayoutPart, colours, 48);
XRT_CHECK_OFFSET(LayoutPart, matrix, 64);
XRT_CHECK_OFFSET(LayoutPart, displacement, 80);
XRT_CHECK_OFFSET(LayoutPart, image, 92);
XRT_CHECK_OFFSET(LayoutPart, key_slots, 132);
XRT_CHECK_OFFSET(LayoutPart, key_changed, 428);
XRT_CHECK_OFFSET(LayoutPart, current_key, 432);
XRT_CHECK_OFFSET(LayoutPart, evaluated, 436);
XRT_CHECK_OFFSET(LayoutPart, base, 476);
XRT_CHECK_OFFSET(LayoutPart, clip, 516);
XRT_CHECK_OFFSET(LayoutPart, payload, 520);
XRT_CHECK_SIZE(LayoutPart, kLayoutPartSize);

// The payload of a clip part, in world x and y (top is the smaller y).
struct ClipRect {
  be<float> left;
  be<float> top;
  be<float> right;
  be<float> bottom;
};
XRT_CHECK_SIZE(ClipRect, 16);

// The payload of a shape part.
enum ShapeMode : uint32_t {
  kPointShape = 0,
  kCircleShape = 1,
  kBoxShape = 2,
  kQuadShape = 3,
};

struct PartShape {
  be<uint32_t> mode;    // ShapeMode
  be<float> values[8];  // point x, y; circle x, y, radius; box l, t, r, b; quad corners
};
XRT_CHECK_SIZE(PartShape, 36);

// The key data of an emitter part, blended like the part's other values.
struct EmitterKeyParams {
  be<float> values[5];  // emission interval min and max, speed min and max, spread
};
XRT_CHECK_SIZE(EmitterKeyParams, 20);

// A queued event of a layout, delivered after the frame's geometry.
struct LayoutEvent {
  be<uint32_t> kind;  // 0: deliver
  be<uint32_t> first;
  be<uint32_t> second;
};
XRT_CHECK_SIZE(LayoutEvent, 12);

// The tint that leaves colours as they are: 0x80 in every channel.
inline constexpr uint32_t kNeutralTint = 0x80808080;
// The flag of a deleting destructor that frees the object.
inline constexpr uint32_t kFreeObject = 1;

// The layout's virtual operations that this code calls.
inline constexpr uint32_t kLayoutSlotDelete = 0;
inline constexpr uint32_t kLayoutSlotEvent = 1;
// A listener's operation that receives forwarded events.
inline constexpr uint32_t kListenerSlotEvent = 1;

// The key data of a nested-layout part.
struct NestedKeyParams {
  be<uint32_t> block_flags;
  be<int32_t> orientation;
  be<float> angle_offset;
  uint8_t offset_blend;
  uint8_t pad13[3];
  be<uint32_t> target_part;  // a part name
  be<int32_t> frame_offset;
};
XRT_CHECK_OFFSET(NestedKeyParams, angle_offset, 8);
XRT_CHECK_OFFSET(NestedKeyParams, offset_blend, 12);
XRT_CHECK_OFFSET(NestedKeyParams, target_part, 16);
XRT_CHECK_OFFSET(NestedKeyParams, frame_offset, 20);
XRT_CHECK_SIZE(NestedKeyParams, 24);

// A part's state kept across a block change under the part's name, with
// what the part owned: its nested layout or its emitter's live children.
struct SavedPartState {
  be<uint32_t> kind;
  uint8_t pad4[8];
  be<uint32_t> flags;
  uint8_t off;
  uint8_t pad17[3];
  be<uint32_t> first_name;
  be<uint32_t> second_name;
  be<uint32_t> draw_word;
  be<float> pivot[2];
  be<uint32_t> colours[4];
  be<uint32_t> alpha;
  be<float> position[3];
  uint8_t flip_x;
  uint8_t flip_y;
  uint8_t pad74[2];
  be<float> angle;
  be<float> scale[2];
  be<float> shear[2];
  uint8_t pad96[56];
  be<uint32_t> nested;
  be<uint32_t> emitter_values;  // five floats, as EmitterKeyParams
  GuestVector children;
};
XRT_CHECK_OFFSET(SavedPartState, flags, 12);
XRT_CHECK_OFFSET(SavedPartState, first_name, 20);
XRT_CHECK_OFFSET(SavedPartState, pivot, 32);
XRT_CHECK_OFFSET(SavedPartState, alpha, 56);
XRT_CHECK_OFFSET(SavedPartState, flip_x, 72);
XRT_CHECK_OFFSET(SavedPartState, angle, 76);
XRT_CHECK_OFFSET(SavedPartState, nested, 152);
XRT_CHECK_OFFSET(SavedPartState, children, 160);
XRT_CHECK_SIZE(SavedPartState, 184);

// The saved-state map's nodes: the part name, then the state.
struct SavedStateNode {
  be<uint32_t> links[3];
  GuestString name;
  SavedPartState state;
};
XRT_CHECK_OFFSET(SavedStateNode, name, 12);
XRT_CHECK_OFFSET(SavedStateNode, state, 40);
// 228-byte nodes, the colour at +224.
inline constexpr xrt::containers::TreeShape kSavedStateShape{sizeof(SavedStateNode) - sizeof(xrt::containers::TreeNode)};
static_assert(kSavedStateShape.colour_offset() == 224 && kSavedStateShape.node_size() == 228);

// The payload of an emitter part.
struct EmitterState {
  uint8_t running;  // 0 until a frame in which the part is enabled and visible
  uint8_t pad1[3];
  be<uint32_t> area;         // 0 point, 1 disc, 2 square
  be<uint32_t> child_limit;  // live children at the most
  be<float> retention;       // handed to every child
  uint8_t initial_angle;
  uint8_t inherit_velocity;
  uint8_t radial;
  uint8_t flag19;
  PackedNode spawn_list;
  EmitterKeyParams key;  // refreshed every frame from the part's keys
  GuestVector children;  // AnimatedLayout addresses, oldest first
  be<float> countdown;   // to the next emission
};
XRT_CHECK_OFFSET(EmitterState, area, 4);
XRT_CHECK_OFFSET(EmitterState, retention, 12);
XRT_CHECK_OFFSET(EmitterState, initial_angle, 16);
XRT_CHECK_OFFSET(EmitterState, spawn_list, 20);
XRT_CHECK_OFFSET(EmitterState, key, 28);
XRT_CHECK_OFFSET(EmitterState, children, 48);
XRT_CHECK_OFFSET(EmitterState, countdown, 72);
XRT_CHECK_SIZE(EmitterState, 76);

// What the sprite drawing is given for one shown image part.
struct DrawRecord {
  be<float> depth;
  be<uint32_t> draw_word;
  be<uint32_t> draw_states[2];
  be<float> position[3];
  be<uint32_t> resource_set;
  be<float> item[4];
  be<float> pivot[2];
  be<float> matrix[4];
  be<uint32_t> colours[4];
  be<uint32_t> image_value;
  be<uint32_t> plane;
  be<uint32_t> clip;
};
XRT_CHECK_OFFSET(DrawRecord, draw_word, 4);
XRT_CHECK_OFFSET(DrawRecord, position, 16);
XRT_CHECK_OFFSET(DrawRecord, resource_set, 28);
XRT_CHECK_OFFSET(DrawRecord, item, 32);
XRT_CHECK_OFFSET(DrawRecord, pivot, 48);
XRT_CHECK_OFFSET(DrawRecord, matrix, 56);
XRT_CHECK_OFFSET(DrawRecord, colours, 72);
XRT_CHECK_OFFSET(DrawRecord, image_value, 88);
XRT_CHECK_OFFSET(DrawRecord, clip, 96);
XRT_CHECK_SIZE(DrawRecord, 100);

// A key flag: the key sets the part's pivot.
inline constexpr uint32_t kKeySetsPivot = 0x1;

struct AnimatedLayout {
  be<uint32_t> vtable;
  be<uint32_t> owner;  // the definition library whose trees are searched
  GuestString group_path;
  GuestString block_name;        // of the block read last
  GuestString shown_block_name;  // of the block read last without flag 0x10
  uint8_t pad92[40];
  PackedNode static_block;
  PackedNode remembered_tree;
  uint8_t angle_block_read;
  uint8_t pad149[3];
  be<float> angle;
  be<int32_t> sector;  // of the angle block, -1 for none yet
  PackedNode sector_bounds;
  PackedNode sector_names;
  uint8_t block_applied;  // 0: the time does not move
  uint8_t time_set;       // the next geometry pass reports no displacement
  uint8_t first_pass;
  uint8_t seek_request;
  be<float> time;      // in frames
  be<float> key_time;  // the time clamped to the end frame
  be<float> rate;
  be<float> dt;  // this frame's step: rate times the frame step
  be<float> velocity[3];
  be<float> retention;  // of the velocity, per unit of time
  be<float> values[4];  // the block's value table
  be<uint32_t> draw_words[2];
  be<uint32_t> tint;
  GuestVector parts;  // LayoutPart, in pre-order; part 0 always exists
  be<int32_t> loop_start;  // negative: no loop
  be<int32_t> end_frame;
  be<uint32_t> order_cursor;
  be<int32_t> order_frame;
  be<int32_t> order_next_frame;
  PackedNode order_table;
  PackedNode order_keys;
  PackedNode part_names;
  be<float> depth;
  PackedNode cue_keys;
  be<uint32_t> cue_cursor;
  be<int32_t> cue_frame;
  be<int32_t> cue_next_frame;
  GuestVector listeners;
  uint8_t flag356;
  uint8_t pad357[3];
  xrt::containers::GuestTree saved_states;  // by part name
  GuestVector events;
  GuestVector shape_parts;
  GuestVector nested_parts;
  GuestVector emitter_parts;
  be<uint32_t> image_part_count;
  GuestVector draw_records;
  GuestVector flattened;  // this layout and its descendants, built on demand
};
XRT_CHECK_OFFSET(AnimatedLayout, group_path, 8);
XRT_CHECK_OFFSET(AnimatedLayout, block_name, 36);
XRT_CHECK_OFFSET(AnimatedLayout, shown_block_name, 64);
XRT_CHECK_OFFSET(AnimatedLayout, static_block, 132);
XRT_CHECK_OFFSET(AnimatedLayout, remembered_tree, 140);
XRT_CHECK_OFFSET(AnimatedLayout, angle_block_read, 148);
XRT_CHECK_OFFSET(AnimatedLayout, angle, 152);
XRT_CHECK_OFFSET(AnimatedLayout, sector, 156);
XRT_CHECK_OFFSET(AnimatedLayout, sector_bounds, 160);
XRT_CHECK_OFFSET(AnimatedLayout, sector_names, 168);
XRT_CHECK_OFFSET(AnimatedLayout, block_applied, 176);
XRT_CHECK_OFFSET(AnimatedLayout, seek_request, 179);
XRT_CHECK_OFFSET(AnimatedLayout, time, 180);
XRT_CHECK_OFFSET(AnimatedLayout, dt, 192);
XRT_CHECK_OFFSET(AnimatedLayout, velocity, 196);
XRT_CHECK_OFFSET(AnimatedLayout, retention, 208);
XRT_CHECK_OFFSET(AnimatedLayout, values, 212);
XRT_CHECK_OFFSET(AnimatedLayout, draw_words, 228);
XRT_CHECK_OFFSET(AnimatedLayout, tint, 236);
XRT_CHECK_OFFSET(AnimatedLayout, parts, 240);
XRT_CHECK_OFFSET(AnimatedLayout, loop_start, 264);
XRT_CHECK_OFFSET(AnimatedLayout, order_cursor, 272);
XRT_CHECK_OFFSET(AnimatedLayout, order_table, 284);
XRT_CHECK_OFFSET(AnimatedLayout, order_keys, 292);
XRT_CHECK_OFFSET(AnimatedLayout, part_names, 300);
XRT_CHECK_OFFSET(AnimatedLayout, depth, 308);
XRT_CHECK_OFFSET(AnimatedLayout, cue_keys, 312);
XRT_CHECK_OFFSET(AnimatedLayout, cue_cursor, 320);
XRT_CHECK_OFFSET(AnimatedLayout, cue_next_frame, 328);
XRT_CHECK_OFFSET(AnimatedLayout, listeners, 332);
XRT_CHECK_OFFSET(AnimatedLayout, flag356, 356);
XRT_CHECK_OFFSET(AnimatedLayout, saved_states, 360);
XRT_CHECK_OFFSET(AnimatedLayout, events, 392);
XRT_CHECK_OFFSET(AnimatedLayout, shape_parts, 416);
XRT_CHECK_OFFSET(AnimatedLayout, nested_parts, 440);
XRT_CHECK_OFFSET(AnimatedLayout, emitter_parts, 464);
XRT_CHECK_OFFSET(AnimatedLayout, image_part_count, 488);
XRT_CHECK_OFFSET(AnimatedLayout, draw_records, 492);
XRT_CHECK_OFFSET(AnimatedLayout, flattened, 516);
XRT_CHECK_SIZE(AnimatedLayout, 540);

// The address of a field of a guest record, for routines that take it.
template <typename F, typename S>
gp<F> FieldOf(gp<S> record, size_t offset) {
  return record.template at<F>(int32_t(offset));
}

// The length of a zero-terminated text of guest memory (the definition
// trees' names).
inline uint32_t TextLength(uint32_t text) {
  uint32_t length = 0;
  while (*gp<uint8_t>(text + length)) ++length;
  return length;
}
// Two zero-terminated texts of guest memory, byte for byte.
inline bool SameText(uint32_t a, uint32_t b) {
  for (;; ++a, ++b) {
    const uint8_t x = *gp<uint8_t>(a);
    if (x != *gp<uint8_t>(b)) return false;
    if (x == 0) return true;
  }
}

// The number of the layout's own parts.
inline uint32_t PartCount(gp<AnimatedLayout> layout) {
  return VectorCount(FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, parts)), kLayoutPartSize);
}

// Part i of the layout's own parts, checked as the guest library checks a
// subscript: out of range, the library's trap is raised and 0 is given, so
// that nothing outside the vector is touched. In line: a frame looks every
// part up several times.
inline gp<LayoutPart> CheckedPart(GuestContext& c, gp<AnimatedLayout> layout, uint32_t i) {
  return gp<LayoutPart>(CheckedElement(c, FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, parts)), i,
                                       kLayoutPartSize));
}
// The part whose index entry i of one of the layout's index lists holds,
// both accesses checked: 0 when either fails.
gp<LayoutPart> IndexedPart(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestVector> indices, uint32_t i);

}  // namespace orvane::main_image
