// The small operations through which the screens steer a layout as a whole:
// its rate, depth, tint, length and time, and its root part's position,
// scale, shear, flips, alpha and visibility; the named item's show and hide,
// the holders of a named item, and a few free routines on the records.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_lifetime.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// Two big-endian floats packed into 8 bytes, the form in which a position crosses the guest call
// boundary: by value into the setters, through a result pointer out of the getters.
struct FloatPair {
  be<float> x;
  be<float> y;
};
XRT_CHECK_SIZE(FloatPair, 8);

// An object that keeps a named item in its word +76.
struct ItemHolder {
  uint8_t pad0[76];
  be<uint32_t> item;
};
XRT_CHECK_OFFSET(ItemHolder, item, 76);

// The kinds whose state the saved part states keep.
constexpr uint32_t kSavedKinds = 1u << kImagePart | 1u << 2 | 1u << kNestedLayoutPart | 1u << kEmitterPart | 1u << kClipPart;

// The root part's base state; an empty part vector raises the library's
// trap and gives no state.
PartState* RootBase(GuestContext& c, gp<AnimatedLayout> layout) {
  const gp<LayoutPart> root = CheckedPart(c, layout, 0);
  // The pointer leads into the part vector's own storage, so it must not be kept across anything
  // that can add parts and move that storage.
  return root ? &root->base : nullptr;
}

// No load takes place here: the layout is embedded in the item, so its address is the item's
// address plus a fixed offset.
gp<AnimatedLayout> LayoutOf(gp<NamedItem> item) { return FieldOf<AnimatedLayout>(item, offsetof(NamedItem, layout)); }
// One load, then the fixed offset. The holder must already have its item, because a zero word plus
// the offset gives an address that no longer compares as null.
gp<AnimatedLayout> HeldLayout(gp<ItemHolder> holder) { return LayoutOf(gp<NamedItem>(holder->item)); }

// The signed end frame goes back as the same 32 bits, so a negative one reads as a large unsigned
// number: -1 comes out as 0xFFFFFFFF.
uint32_t GetLength(GuestContext&, gp<AnimatedLayout> layout) { return uint32_t(layout->end_frame.get()); }
// Only the rate is stored; the step dt keeps its old value until it is next computed from the
// rate.
void SetTimeRate(GuestContext&, gp<AnimatedLayout> layout, float rate) { layout->rate = rate; }
// This is the unclamped time, which may lie past the end: after SetLayoutTime with 70 on a layout
// of 50 frames it gives 70, while key_time is 50.
float GetTime(GuestContext&, gp<AnimatedLayout> layout) { return layout->time; }
float GetDepth(GuestContext&, gp<AnimatedLayout> layout) { return layout->depth; }
// The layout's own depth is separate from the z of the root's base state, which SetPositionXYZ
// writes; neither changes the other.
void SetDepth(GuestContext&, gp<AnimatedLayout> layout, float depth) { layout->depth = depth; }
uint32_t IsBlockApplied(GuestContext&, gp<AnimatedLayout> layout) { return layout->block_applied; }
// Leaves the flag as SetGroupPath leaves it after a change of path: no block counts as applied,
// and the time stands still.
void ClearBlockApplied(GuestContext&, gp<AnimatedLayout> layout) { layout->block_applied = 0; }
uint32_t GetTint(GuestContext&, gp<AnimatedLayout> layout) { return layout->tint; }

uint32_t GetAlpha(GuestContext& c, gp<AnimatedLayout> layout) {
  // Read from the base state, where SetAlpha writes, and not from the evaluated state that the
  // keys produce.
  const PartState* base = RootBase(c, layout);
  return base ? base->alpha.get() : 0;
}
void SetAlpha(GuestContext& c, gp<AnimatedLayout> layout, uint32_t alpha) {
  // The word is stored without clamping, so keeping it within 0 to 255 is up to the caller.
  if (PartState* base = RootBase(c, layout)) base->alpha = alpha;
}
void SetScale(GuestContext& c, gp<AnimatedLayout> layout, float x, float y) {
  // Each value gets its own checked look-up of the root, so an empty part vector raises the trap
  // once for x and again for y. The other paired setters work the same way.
  if (PartState* base = RootBase(c, layout)) base->scale_x = x;
  if (PartState* base = RootBase(c, layout)) base->scale_y = y;
}
void SetShear(GuestContext& c, gp<AnimatedLayout> layout, float x, float y) {
  if (PartState* base = RootBase(c, layout)) base->shear_x = x;
  if (PartState* base = RootBase(c, layout)) base->shear_y = y;
}
void SetFlip(GuestContext& c, gp<AnimatedLayout> layout, uint32_t x, uint32_t y) {
  // Only the low byte is kept: 1 stays 1, but 256 would be stored as 0.
  if (PartState* base = RootBase(c, layout)) base->flip_x = uint8_t(x);
  if (PartState* base = RootBase(c, layout)) base->flip_y = uint8_t(y);
}
gp<FloatPair> GetPosition(GuestContext& c, Hidden<FloatPair> out, gp<AnimatedLayout> layout) {
  // One look-up serves both coordinates, so here an empty part vector raises the trap once.
  const PartState* base = RootBase(c, layout);
  // The destination is written even without a root, so the caller gets (0, 0) and not whatever its
  // storage held before.
  out.destination->x = base ? base->x.get() : 0.0f;
  out.destination->y = base ? base->y.get() : 0.0f;
  return out.destination;
}
void SetPositionXY(GuestContext& c, gp<AnimatedLayout> layout, float x, float y) {
  if (PartState* base = RootBase(c, layout)) base->x = x;
  if (PartState* base = RootBase(c, layout)) base->y = y;
}
void SetPosition(GuestContext& c, gp<AnimatedLayout> layout, ByValue<FloatPair> position) {
  // Reading the members turns the big-endian words into host floats; the root's z is left as it
  // was.
  SetPositionXY(c, layout, position.value.x, position.value.y);
}
void SetPositionXYZ(GuestContext& c, gp<AnimatedLayout> layout, float x, float y, float z) {
  SetPositionXY(c, layout, x, y);
  if (PartState* base = RootBase(c, layout)) base->z = z;
}
void SetVisible(GuestContext& c, gp<AnimatedLayout> layout, uint8_t visible) {
  // The base state alone is switched; the root's evaluated state has a visible byte of its own,
  // which is not touched here.
  if (PartState* base = RootBase(c, layout)) base->visible = visible;
}
void Hide(GuestContext& c, gp<AnimatedLayout> layout) { SetVisible(c, layout, 0); }
// A newly made layout needs this before it can appear, as its root starts with the base state not
// visible.
void Show(GuestContext& c, gp<AnimatedLayout> layout) { SetVisible(c, layout, 1); }

uint32_t HasSubLayouts(GuestContext&, gp<AnimatedLayout> layout) {
  // Each list is empty when its two ends meet. The lists name parts, not live layouts, so an
  // emitter part counts even while it has no children. After ReleaseLayoutParts both are empty and
  // the answer is 0.
  return layout->nested_parts.first != layout->nested_parts.last.get() ||
         layout->emitter_parts.first != layout->emitter_parts.last.get();
}

gp<GuestString> GetBlockName(GuestContext& c, Hidden<GuestString> out, gp<AnimatedLayout> layout) {
  // The destination is raw storage; it has to be a valid empty string before AssignString can work
  // on it.
  MakeEmpty(out.destination);
  // The copy comes from shown_block_name, not block_name, so a block read with flag 0x10 does not
  // show up here.
  AssignString(c, out.destination, FieldOf<GuestString>(layout, offsetof(AnimatedLayout, shown_block_name)));
  return out.destination;
}

void NamedItemHide(GuestContext& c, gp<NamedItem> item) {
  // An item is hidden in two places, the task's flag and the root's visible byte. Change them
  // together, or the task and its layout disagree.
  item->task.hidden = 1;
  Hide(c, LayoutOf(item));
}
void NamedItemShow(GuestContext& c, gp<NamedItem> item) {
  item->task.hidden = 0;
  Show(c, LayoutOf(item));
}

float HolderGetDepth(GuestContext&, gp<ItemHolder> holder) { return HeldLayout(holder)->depth; }
void HolderSetDepth(GuestContext&, gp<ItemHolder> holder, float depth) { HeldLayout(holder)->depth = depth; }
gp<FloatPair> HolderGetPosition(GuestContext& c, Hidden<FloatPair> out, gp<ItemHolder> holder) {
  // The result pointer is handed straight on, so the pair is written into the caller's storage
  // with no copy in between.
  return GetPosition(c, out, HeldLayout(holder));
}
void HolderSetPosition(GuestContext& c, gp<ItemHolder> holder, ByValue<FloatPair> position) {
  SetPosition(c, HeldLayout(holder), position);
}

uint32_t PartKindEquals(GuestContext&, gp<be<uint32_t>> wanted, gp<LayoutPart> part) {
  // The wanted kind arrives by address, as a predicate takes its argument by reference, and is
  // read anew on each call.
  return part->kind == wanted->get() ? 1 : 0;
}

gp<PartState> ConstructPartState(GuestContext& c, gp<PartState> state) {
  *state = PartState{};
  // Everything has just been cleared, so only the defaults other than zero follow; position,
  // angle, shear and flips stay 0. Unlike the base state of a layout's root, this one starts
  // visible.
  state->enabled = 1;
  state->visible = 1;
  state->scale_x = ImageFloat(c, sym::OneFloat);
  state->scale_y = ImageFloat(c, sym::OneFloat);
  // 255 is the top of the alpha range, fully opaque.
  state->alpha = 255;
  return state;
}

gp<FloatPair> ConstructFloatPair(GuestContext& c, gp<FloatPair> pair) {
  pair->x = ImageFloat(c, sym::ZeroFloat);
  pair->y = ImageFloat(c, sym::ZeroFloat);
  return pair;
}

// The shared generator, made as the definition-driven set-up makes it.
void EnsureSharedRandom(GuestContext& c, uint32_t) { c.Call(sym::GetRandomGenerator); }

}  // namespace

uint32_t IsSavedPartKind(GuestContext&, gp<LayoutPart> part) {
  const uint32_t kind = part->kind;
  // The bound comes first because shifting a 32-bit value by 32 or more is undefined. The mask has
  // bits 0, 2, 3, 4 and 7, which is 0x9D: kind 3 gives 0x9D >> 3 = 0x13, whose low bit is 1, so it
  // is saved; shape kind 1 gives 0x4E, low bit 0, so it is not.
  return kind < 32 && (kSavedKinds >> kind & 1) ? 1 : 0;
}

XRT_GUEST_ROUTINE(sym::AnimatedLayout_GetLength, GetLength);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetTimeRate, SetTimeRate);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_GetTime, GetTime);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_GetDepth, GetDepth);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetDepth, SetDepth);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_IsBlockApplied, IsBlockApplied);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_ClearBlockApplied, ClearBlockApplied);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_GetTint, GetTint);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_GetAlpha, GetAlpha);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetAlpha, SetAlpha);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetScale, SetScale);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetShear, SetShear);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetFlip, SetFlip);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_GetPosition, GetPosition);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetPosition, SetPosition);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetPositionXY, SetPositionXY);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_SetPositionXYZ, SetPositionXYZ);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_Hide, Hide);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_Show, Show);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_HasSubLayouts, HasSubLayouts);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_GetBlockName, GetBlockName);
XRT_GUEST_ROUTINE(sym::NamedItem_Hide, NamedItemHide);
XRT_GUEST_ROUTINE(sym::NamedItem_Show, NamedItemShow);
XRT_GUEST_ROUTINE(sym::ItemHolder_GetDepth, HolderGetDepth);
XRT_GUEST_ROUTINE(sym::ItemHolder_SetDepth, HolderSetDepth);
XRT_GUEST_ROUTINE(sym::ItemHolder_GetPosition, HolderGetPosition);
XRT_GUEST_ROUTINE(sym::ItemHolder_SetPosition, HolderSetPosition);
XRT_GUEST_ROUTINE(sym::IsSavedPartKind, IsSavedPartKind);
XRT_GUEST_ROUTINE(sym::PartKindEquals, PartKindEquals);
XRT_GUEST_ROUTINE(sym::PartState_PartState, ConstructPartState);
XRT_GUEST_ROUTINE(sym::FloatPair_FloatPair, ConstructFloatPair);
XRT_GUEST_ROUTINE(sym::EnsureSharedRandom, EnsureSharedRandom);

}  // namespace orvane::main_image
