// Reading one key of a part's key list into a key slot: its frame and mode,
// and for a key that is not off the properties it sets, the curves of a
// tween, the path, the event and the names, and the key data of nested
// layouts and emitters. Every key that a step reads is mandatory.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/layout_keys.h"
#include "generated/default/layouts/tree_reads.h"

namespace orvane::main_image {
namespace {

// Key modes.
constexpr int32_t kModeOff = 0;
constexpr int32_t kModeHold = 2;
constexpr int32_t kModeTween = 3;

// Property flags of a key.
constexpr uint32_t kSetsPosition = 0x2;
// Masks of two bits are tested as a whole, so either bit makes both values mandatory: a key with
// only 0x4 set still reads flip x and flip y.
constexpr uint32_t kSetsFlips = 0xC;
constexpr uint32_t kSetsAngle = 0x10;
constexpr uint32_t kSetsScales = 0x60;
constexpr uint32_t kSetsShears = 0x180;
// The union of the flip, angle, scale and shear masks: 0xC + 0x10 + 0x60 + 0x180 = 0x1FC.
// Position, 0x2, is outside it and is tested separately.
constexpr uint32_t kSetsTransform = 0x1FC;
constexpr uint32_t kSetsColours = 0x200;
constexpr uint32_t kSetsAlpha = 0x400;
constexpr uint32_t kSetsDrawWord = 0x20000;
constexpr uint32_t kSetsAppearance = kSetsColours | kSetsAlpha | kSetsDrawWord;
// The union of the five flags in kCurves, 0x800 to 0x8000; a curve added there needs its bit here
// too, or a key with that bit alone skips the loop.
constexpr uint32_t kTweenCurves = 0xF800;
constexpr uint32_t kSetsPath = 0x10000;
constexpr uint32_t kSetsEvent = 0x40000;

constexpr uint32_t kWhite = 0xFFFFFFFF;
// The colours of a key whose draw word asks for them without listing any.
constexpr uint32_t kDrawWordKindMask = 0xF0;
// Only the bits under the mask are compared: a draw word of 0x13 gives 0x10 and matches, 0x23
// gives 0x20 and does not.
constexpr uint32_t kGreyDrawWord = 0x10;
constexpr uint32_t kGrey = 0x808080FF;

// The curve of each tween bit, in the order they are read.
struct CurveSlot {
  uint32_t flag;
  DataSymbol key;
  size_t offset;
};
constexpr CurveSlot kCurves[] = {
    {0x800, sym::KeyPositionCurveKey, offsetof(PartKey, position_curve)},
    {0x8000, sym::KeyColourCurveKey, offsetof(PartKey, colour_curve)},
    {0x1000, sym::KeyAngleCurveKey, offsetof(PartKey, angle_curve)},
    {0x2000, sym::KeyScaleCurveKey, offsetof(PartKey, scale_curve)},
    {0x4000, sym::KeyShearCurveKey, offsetof(PartKey, shear_curve)},
};

// The position in this array is the index into EmitterKeyParams values, so the order must agree
// with what reads those values.
constexpr DataSymbol kEmitterKeys[5] = {sym::EmitterIntervalMinKey, sym::EmitterIntervalMaxKey,
                                        sym::EmitterSpeedMinKey, sym::EmitterSpeedMaxKey, sym::EmitterSpreadKey};

// One table of the definition and the reads of its keys.
class KeyTable {
 public:
  // Each table takes two nodes from the caller's frame, one for the table itself and one that its
  // lookups share.
  KeyTable(GuestContext& c, StackFrame& frame) : c_(c), table_(frame.Alloc<PackedNode>()), found_(frame.Alloc<PackedNode>()) {}

  gp<PackedNode> node() const { return table_; }
  // The node under a key; a missing key ends the program.
  gp<PackedNode> At(DataSymbol key) {
    // The result lives in the shared node and lasts only until the next lookup on this table.
    FindKeyOrAbort(c_, found_, table_, key);
    return found_;
  }
  // Writes the found node into the other table and leaves this one where it was, so its remaining
  // keys can still be read afterwards.
  void Enter(DataSymbol key, KeyTable& into) { FindKeyOrAbort(c_, into.table_, table_, key); }
  float Float(DataSymbol key) { return c_.Call<float>(sym::PackedTree_GetFloat, At(key)); }
  int32_t Int(DataSymbol key) { return c_.Call<int32_t>(sym::PackedTree_GetInt, At(key)); }
  uint8_t Bool(DataSymbol key) { return uint8_t(c_.Call<uint32_t>(sym::PackedTree_GetBool, At(key))); }
  uint32_t String(DataSymbol key) { return c_.Call<uint32_t>(sym::PackedTree_GetStringValue, At(key)); }
  // Returns a copy, since the shared node is overwritten by the next lookup.
  PackedNode Reference(DataSymbol key) { return *At(key); }

 private:
  GuestContext& c_;
  gp<PackedNode> table_;
  gp<PackedNode> found_;
};

}  // namespace

// Refills a slot from the entry at index in the part's key list. The flags read from the entry
// decide which further keys must exist, and the part's kind decides which type the slot's
// extension block holds.
void ReadPartKey(GuestContext& c, gp<LayoutPart> part, gp<PartKey> key, ByValue<PackedNode> list, uint32_t index) {
  // The slot's data block was allocated when the part was read, and its address is kept only in
  // the slot. It is carried over the memset, or the writes at the end would have no block to go
  // to.
  const uint32_t extension = key->extension;
  c.Call(sym::memset, key, uint32_t{0}, uint32_t{sizeof(PartKey)});
  key->index = index;
  key->extension = extension;

  // At most 12 of the 16 nodes are used: keys 1, entry 2, properties 2, position 2, colours 2,
  // colour element 1, and 2 for the nested or emitter table.
  StackFrame frame(c.ctx, c.base, 16 * sizeof(PackedNode));
  const gp<PackedNode> keys = frame.Alloc<PackedNode>();
  *keys = list.value;
  KeyTable entry(c, frame);
  ChildAt(c, entry.node(), keys, index);
  key->time = entry.Float(sym::KeyFrameKey);
  const int32_t mode = entry.Int(sym::KeyModeKey);
  if (mode == kModeOff) {
    // An off key keeps its frame and index, but the rest of the slot stays zero, including alpha
    // and scales, as the defaults come later. Its data block is not touched and still holds what
    // was there before.
    key->off = 1;
    return;
  }
  // A mode outside the three known ones leaves tween and off at zero, so the key is read on as a
  // live key without curves.
  if (mode == kModeHold || mode == kModeTween) {
    key->tween = mode == kModeTween;
    key->off = 0;
  }

  // The memset left these at zero, which would make a key that sets neither colour, alpha nor
  // scale black, transparent and without size.
  for (auto& colour : key->colours) colour = kWhite;
  key->alpha = 255;
  key->scale_x = ImageFloat(c, sym::OneFloat);
  key->scale_y = ImageFloat(c, sym::OneFloat);

  KeyTable p(c, frame);
  entry.Enter(sym::KeyPropertiesKey, p);
  const uint32_t kind = part->kind;
  if (kind == kImagePart || kind == kNestedLayoutPart) {
    key->first_name = p.String(sym::KeyFirstNameKey);
    key->second_name = p.String(sym::KeySecondNameKey);
  }
  const uint32_t f = uint32_t(p.Int(sym::KeyFlagsKey));
  key->flags = f;
  if (f & kKeySetsPivot) {
    key->pivot_x = p.Float(sym::KeyPivotXKey);
    key->pivot_y = p.Float(sym::KeyPivotYKey);
  }
  if (f & kSetsPosition) {
    KeyTable position(c, frame);
    p.Enter(sym::KeyPositionKey, position);
    for (uint32_t j = 0; j < 3; ++j) key->position[j] = ElementFloat(c, position.node(), j);
  }
  if (f & kSetsAppearance) {
    // Only the low byte is kept: 300 becomes 44, and -1 becomes 255.
    if (f & kSetsAlpha) key->alpha = uint32_t(p.Int(sym::KeyAlphaKey)) & 0xFF;
    if (f & kSetsDrawWord) key->draw_word = uint32_t(p.Int(sym::KeyDrawWordKey));
    // Listed colours win over the grey ones. Without the draw word bit, draw_word is still zero
    // from the memset, fails the test below and leaves the colours white.
    if (f & kSetsColours) {
      KeyTable colours(c, frame);
      p.Enter(sym::KeyColoursKey, colours);
      const gp<PackedNode> element = frame.Alloc<PackedNode>();
      for (uint32_t j = 0; j < 4; ++j) {
        ChildAt(c, element, colours.node(), j);
        key->colours[j] = c.Call<uint32_t>(sym::PackedTree_GetInt, element);
      }
    } else if ((key->draw_word & kDrawWordKindMask) == kGreyDrawWord) {
      for (auto& colour : key->colours) colour = kGrey;
    }
  }
  if (f & kSetsTransform) {
    if (f & kSetsFlips) {
      key->flip_x = p.Bool(sym::KeyFlipXKey);
      key->flip_y = p.Bool(sym::KeyFlipYKey);
    }
    if (f & kSetsAngle) key->angle = p.Float(sym::KeyAngleKey);
    if (f & kSetsScales) {
      key->scale_x = p.Float(sym::KeyScaleXKey);
      key->scale_y = p.Float(sym::KeyScaleYKey);
    }
    if (f & kSetsShears) {
      key->shear_x = p.Float(sym::KeyShearXKey);
      key->shear_y = p.Float(sym::KeyShearYKey);
    }
  }
  // A hold key may carry curve bits; they are ignored, its curve nodes stay empty and the curve
  // keys need not exist.
  if (key->tween == 1 && (f & kTweenCurves)) {
    for (const CurveSlot& curve : kCurves) {
      if (f & curve.flag) *FieldOf<PackedNode>(key, curve.offset) = p.Reference(curve.key);
    }
  }
  if (f & kSetsEvent) key->event = p.String(sym::KeyEventKey);
  if (f & kSetsPath) key->path = p.Reference(sym::KeyPathKey);

  if (kind == kNestedLayoutPart) {
    KeyTable n(c, frame);
    p.Enter(sym::KeyNestedTableKey, n);
    // The block must be the one ReadLayoutPart allocated for this kind, as nothing here checks its
    // size or type.
    const gp<NestedKeyParams> x(extension);
    x->block_flags = uint32_t(n.Int(sym::NestedBlockFlagsKey));
    x->orientation = n.Int(sym::NestedOrientationKey);
    x->angle_offset = n.Float(sym::NestedAngleOffsetKey);
    x->offset_blend = n.Bool(sym::NestedOffsetBlendKey);
    x->target_part = n.String(sym::NestedTargetPartKey);
    x->frame_offset = n.Int(sym::NestedFrameOffsetKey);
  } else if (kind == kEmitterPart) {
    KeyTable t(c, frame);
    p.Enter(sym::KeyEmitterTableKey, t);
    const gp<EmitterKeyParams> x(extension);
    for (uint32_t m = 0; m < 5; ++m) x->values[m] = t.Float(kEmitterKeys[m]);
  }
}

XRT_GUEST_ROUTINE(sym::ReadPartKey, ReadPartKey);

}  // namespace orvane::main_image
