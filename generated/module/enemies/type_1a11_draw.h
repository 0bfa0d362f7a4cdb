#pragma once
// Draw task 1a-11: the drawing of object type 1a-10 from its work area, in
// the steps the task runs them (type_1a11_draw.cpp, the limbs in
// type_1a11_limbs.cpp, the other parts in type_1a11_parts.cpp, the
// appendage in type_1a11_curve.cpp).

#include <cstdint>

#include "generated/module/enemies/part_sprites.h"
#include "generated/module/enemies/type_1a10.h"

namespace orvane::module {

// Layers of their own, whatever the owner's layer base.
inline constexpr uint32_t kType1a11OwnLayer = 95;
// The attachment's state that draws it with a trail on that layer.
inline constexpr int32_t kType1a11TrailMode = 7;

// What one run of the task draws with: the work area W, the owner's point
// (X two pixels right of the work's x word, Y its y word), the layer base L
// and the instance's colour and fade pointers (fade 0 for the base
// instance).
struct Type1a11Frame {
  GuestContext& c;
  gp<Type1a10Work> w;
  uint32_t x, y;
  uint32_t layer;
  uint32_t colour, fade;
};

// Whole pixels as a 16.16 value; the sums of positions wrap as the game's do.
inline uint32_t Px(int32_t pixels) { return static_cast<uint32_t>(PixelsToFixed(pixels)); }
// A displacement word of the owner's motion, divided as the step says.
inline uint32_t Part(const be<int32_t>& word, int32_t divisor) {
  return static_cast<uint32_t>(word.get() / divisor);
}

// A part's fixed offset from the owner's point, in whole pixels: the x word
// at `offset` into the part offset tables and the y word after it.
struct PartOffset {
  int32_t x, y;
};
PartOffset Type1a11Offset(const GuestContext& c, uint32_t offset);
// The signed byte pair (dx, dy) of `frame` in the frame offset table at
// `offset` into the part offset tables.
PartOffset Type1a11FrameOffset(const GuestContext& c, uint32_t offset, int32_t frame);

// A sprite of `part` with the instance's colour and fade, unless the part
// is hidden.
void DrawType1a11Sprite(const Type1a11Frame& f, const Type1a11Part& part, uint32_t id, uint32_t x,
                        uint32_t y, uint32_t layer);
// A glow at (x, y) when the glow selector is `selector` and the part is
// not hidden.
void DrawType1a11Glow(const Type1a11Frame& f, const Type1a11Part& part, uint32_t selector,
                      uint32_t x, uint32_t y, uint32_t layer);

// Parts 3 to 6 and part 7 in state 1, ending with part 6's second sprite.
void DrawType1a11Limbs(const Type1a11Frame& f);
// Part 7 when its state is `state` (0 among the front parts, 2 after them).
void DrawType1a11Part7(const Type1a11Frame& f, int32_t state);
// Part 8's first sprite, part 9, part 0 and parts 8 to 23 with part 7 in
// states 0 and 2 among them.
void DrawType1a11FrontParts(const Type1a11Frame& f);
// The curved appendage (part 1) on `layer`.
void Type1a11DrawCurve(GuestContext& c, gp<Type1a10Work> w, uint32_t layer);
// Clears the three handle words of the task's instances and its companion.
void Type1a11ClearHandles(GuestContext& c);

}  // namespace orvane::module
