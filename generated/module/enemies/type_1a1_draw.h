#pragma once
// Draw task 1a-1: the drawing of a large composite object (twenty-one body
// parts, four limbs hung on part 4, two curved appendages), run as priority
// tasks of the owner's task manager: a base instance that also draws ground
// shadows and glows, and an overlay instance that draws the parts again in
// its colour and fade level. The owner's work area as the task reads it, the
// direction fold its parts use and the task's routines.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/task_manager.h"

namespace orvane::module {

inline constexpr uint32_t kType1a1Parts = 21;
inline constexpr uint32_t kType1a1Limbs = 4;
inline constexpr uint32_t kType1a1CurvePoints = 17;

struct Type1a1CurvePoint {
  be<int32_t> y_offset;  // ten times an extra y offset (16.16)
  uint8_t owner_4[44];
};
XRT_CHECK_SIZE(Type1a1CurvePoint, 48);

// An appendage: a cubic curve through four control points in whole pixels,
// drawn as a chain of `count` segment sprites turned toward the end point.
struct Type1a1Curve {
  uint8_t owner_0[152];
  be<int32_t> end_x;  // 16.16
  be<int32_t> end_y;
  uint8_t owner_160[40];
  be<int32_t> control[8];  // (x, y) of P0 to P3
  be<int32_t> count;
  uint8_t owner_236[68];
  Type1a1CurvePoint points[kType1a1CurvePoints];
  uint8_t owner_1120[16];
};
XRT_CHECK_OFFSET(Type1a1Curve, end_x, 152);
XRT_CHECK_OFFSET(Type1a1Curve, control, 200);
XRT_CHECK_OFFSET(Type1a1Curve, count, 232);
XRT_CHECK_OFFSET(Type1a1Curve, points, 304);
XRT_CHECK_SIZE(Type1a1Curve, 1136);

struct Type1a1Part {
  be<int32_t> x, y;  // 16.16
  be<int32_t> angle;
  be<int32_t> depth;  // the part's layer is the owner's less the depth, plus 2
  be<uint32_t> hidden;
};
XRT_CHECK_SIZE(Type1a1Part, 20);

struct Type1a1Limb {
  be<int32_t> x, y;  // where the limb was drawn
  uint8_t owner_8[48];
  be<uint32_t> attached;  // tied to part 4 and drawn with the first sprite set
  uint8_t owner_60[24];
};
XRT_CHECK_OFFSET(Type1a1Limb, attached, 56);
XRT_CHECK_SIZE(Type1a1Limb, 84);

struct DrawnPosition {
  be<int32_t> x, y;
};

// How the owner's phase ended, kind first, as its children of type 1a-2
// read it (the kind 0 while the phase runs).
struct Type1a1PhaseEndRecord {
  be<uint32_t> kind;  // a PhaseEndKind
  be<uint32_t> source_word_c;
  be<uint32_t> source;
  be<uint32_t> source_word_a;
  be<uint32_t> source_word_b;
};
XRT_CHECK_SIZE(Type1a1PhaseEndRecord, 20);

// The owner's 15,768-byte work area, as far as draw task 1a-1 and the
// owner's children of type 1a-2 read and write it; the owner's routines
// fill the rest.
class Type1a1Work {
 public:
  static constexpr uint32_t kSize = 15768;

  explicit Type1a1Work(uint32_t address) : address_(address) {}
  uint32_t address() const { return address_; }

  gp<Type1a1Curve> curve(uint32_t index) const {
    return At<Type1a1Curve>(sizeof(Type1a1Curve) * index);
  }
  // Counts the glows drawn in one run of the task.
  be<uint32_t>& glow_calls() const { return *At<be<uint32_t>>(2424); }
  // Ten times an extra y offset of a part (16.16), and of the four limbs.
  be<int32_t>& part_offset(uint32_t part) const {
    return *At<be<int32_t>>(2464 + 288 * (part <= 4 ? part : part + 4));
  }
  be<int32_t>& limb_offset() const { return *At<be<int32_t>>(3664); }
  gp<Type1a1Part> part(uint32_t k) const { return At<Type1a1Part>(9628 + sizeof(Type1a1Part) * k); }
  gp<Type1a1Limb> limb(uint32_t i) const {
    return At<Type1a1Limb>(10312 + sizeof(Type1a1Limb) * i);
  }
  // Where the task drew each part and limb this frame.
  gp<DrawnPosition> drawn_part(uint32_t k) const {
    if (k <= 3) return At<DrawnPosition>(14588 + 8 * k);
    if (k <= 12) return At<DrawnPosition>(14732 + 8 * (k - 4));
    if (k == 20) return At<DrawnPosition>(14876);
    return At<DrawnPosition>(14884 + 8 * (k - 13));
  }
  gp<DrawnPosition> drawn_limb(uint32_t i) const { return At<DrawnPosition>(15020 + 144 * i); }
  // The colour words of the two instances and the overlay's fade word.
  uint32_t base_colour() const { return address_ + 14848; }
  uint32_t overlay_fade() const { return address_ + 15592; }
  uint32_t overlay_colour() const { return address_ + 15596; }
  // The phase end its children watch, the damage their hits pass on and
  // the last hit record (32 bytes) on one of them.
  gp<Type1a1PhaseEndRecord> phase_end() const { return At<Type1a1PhaseEndRecord>(15632); }
  be<int32_t>& child_damage() const { return *At<be<int32_t>>(15652); }
  uint32_t last_child_hit() const { return address_ + 15656; }

 private:
  template <typename T>
  gp<T> At(uint32_t offset) const {
    return gp<T>(address_ + offset);
  }
  uint32_t address_;
};

// An angle folded to one of 33 sprite directions: directions past a half
// turn reuse the sprites mirrored, and offsets along x change sign.
struct FoldedDirection {
  uint32_t direction;
  uint32_t mirror;
  int32_t sign;
};
FoldedDirection FoldDirection(int32_t angle);

void Type1a1DrawGlow(GuestContext& c, uint32_t work, uint32_t kind, int32_t x, int32_t y,
                     int32_t layer, int32_t angle);
// `colour` and `fade` as for DrawPartSprite.
void Type1a1DrawCurve(GuestContext& c, uint32_t index, uint32_t work, int32_t layer,
                      uint32_t colour, uint32_t fade);

}  // namespace orvane::module
