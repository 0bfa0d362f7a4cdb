/*
 * Checks how the two loaded keys of a layout part become its evaluated state at a given time. The
 * tests write both key slots and the key time into guest memory, run InterpolatePartKeys over the
 * whole layout, and read the outcome back as a Values record, the same type that describes a key.
 * Part 0 is the root and takes its base state instead of keys. The emitter part has five more
 * floats, which are read from a block behind the key and written to one behind the part.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

// What a key sets, and what the evaluation gives.
struct Values {
  uint8_t flip_x = 0;
  float angle = 0;
  float scale = 1;
  float shear = 0;
  std::array<float, 3> position{};
  uint32_t alpha = 255;
  uint32_t colour = 0xFFFFFFFF;
  std::array<float, 5> emitter{};
  // Floats are compared exactly, so a new case needs numbers that come out of the blend without
  // rounding, as 55 and 1.5 do.
  bool operator==(const Values&) const = default;
};

struct Key {
  float time;
  bool off;
  bool tween;
  Values values;
};

const Values kFrom = {1, 10, 1, 0.5f, {0, 0, 0}, 0, 0x000000FF, {1, 2, 3, 4, 5}};
const Values kTo = {0, 100, 3, 1.5f, {10, 20, 30}, 255, 0x0000FF00, {3, 2, 7, 8, 9}};

class KeyInterpolationTest : public LayoutTest {
 protected:
  // Part 1 shows an image, part 2 is an emitter; both start at slot 0.
  KeyInterpolationTest() : layout_(NewLayout(3)) {
    Poke<uint32_t>(Part(layout_, 2) + offsetof(LayoutPart, kind), kEmitterPart);
    Poke<uint32_t>(Part(layout_, 2) + offsetof(LayoutPart, payload), HeapAlloc(sizeof(EmitterState)));
    for (uint32_t i = 1; i < 3; ++i) {
      for (uint32_t slot = 0; slot < 2; ++slot) {
        // SetKey writes emitter values through this pointer for the image part too, so both parts
        // need a block in both slots.
        Poke<uint32_t>(Slot(i, slot) + offsetof(PartKey, extension), HeapAlloc(sizeof(EmitterKeyParams)));
      }
    }
  }

  uint32_t Slot(uint32_t part, uint32_t slot) {
    return Part(layout_, part) + offsetof(LayoutPart, key_slots) + slot * sizeof(PartKey);
  }
  // One scale and one shear serve both axes, and one colour all four colour words. Evaluated
  // checks that they come out equal again, so an axis or word that is skipped shows up there.
  void SetKey(uint32_t part, uint32_t slot, const Key& key) {
    const uint32_t k = Slot(part, slot);
    const Values& v = key.values;
    Poke<float>(k + offsetof(PartKey, time), key.time);
    Poke<uint8_t>(k + offsetof(PartKey, off), key.off);
    Poke<uint8_t>(k + offsetof(PartKey, tween), key.tween);
    Poke<uint8_t>(k + offsetof(PartKey, flip_x), v.flip_x);
    Poke<float>(k + offsetof(PartKey, angle), v.angle);
    Poke<float>(k + offsetof(PartKey, scale_x), v.scale);
    Poke<float>(k + offsetof(PartKey, scale_y), v.scale);
    Poke<float>(k + offsetof(PartKey, shear_x), v.shear);
    Poke<float>(k + offsetof(PartKey, shear_y), v.shear);
    for (uint32_t c = 0; c < 3; ++c) Poke<float>(k + offsetof(PartKey, position) + 4 * c, v.position[c]);
    Poke<uint32_t>(k + offsetof(PartKey, alpha), v.alpha);
    for (uint32_t c = 0; c < 4; ++c) Poke<uint32_t>(k + offsetof(PartKey, colours) + 4 * c, v.colour);
    const uint32_t extension = Peek<uint32_t>(k + offsetof(PartKey, extension));
    for (uint32_t m = 0; m < 5; ++m) Poke<float>(extension + 4 * m, v.emitter[m]);
  }
  // The part's evaluated values; the emitter's only for the emitter part.
  Values Evaluated(uint32_t i) {
    const uint32_t part = Part(layout_, i);
    const uint32_t e = part + offsetof(LayoutPart, evaluated);
    Values v;
    v.flip_x = Peek<uint8_t>(e + offsetof(PartState, flip_x));
    v.angle = Peek<float>(e + offsetof(PartState, angle));
    v.scale = Peek<float>(e + offsetof(PartState, scale_x));
    EXPECT_EQ(Peek<float>(e + offsetof(PartState, scale_y)), v.scale);
    v.shear = Peek<float>(e + offsetof(PartState, shear_x));
    EXPECT_EQ(Peek<float>(e + offsetof(PartState, shear_y)), v.shear);
    for (uint32_t c = 0; c < 3; ++c) v.position[c] = Peek<float>(e + offsetof(PartState, x) + 4 * c);
    v.alpha = Peek<uint32_t>(e + offsetof(PartState, alpha));
    v.colour = Peek<uint32_t>(part + offsetof(LayoutPart, colours));
    for (uint32_t c = 1; c < 4; ++c) EXPECT_EQ(Peek<uint32_t>(part + offsetof(LayoutPart, colours) + 4 * c), v.colour);
    if (i == 2) {
      const uint32_t emitter = Peek<uint32_t>(part + offsetof(LayoutPart, payload)) + offsetof(EmitterState, key);
      for (uint32_t m = 0; m < 5; ++m) v.emitter[m] = Peek<float>(emitter + 4 * m);
    }
    return v;
  }
  void SetKeyTime(float t) { Poke<float>(layout_ + offsetof(AnimatedLayout, key_time), t); }
  void Run() { Call(sym::InterpolatePartKeys, layout_); }

  uint32_t layout_;
};

TEST_F(KeyInterpolationTest, HoldsOrBlendsTowardsTheOtherKey) {
  // Time 15 lies halfway between 10 and 20, so the angle goes from 10 and 100 to 55. Alpha 0 and
  // 255 give 127.5, which must become 128. Colours blend byte by byte: 0x000000FF and 0x0000FF00
  // meet at 0x00008080. The flip is not blended and stays the current key's.
  Values halfway = {1, 55, 2, 1, {5, 10, 15}, 128, 0x00008080, {2, 2, 5, 6, 7}};
  struct Case {
    const char* name;
    Key current, other;
    uint32_t current_slot;
    float time;
    Values expected;
  };
  // A blend needs the current key to tween and the other key to be on; failing either, the current
  // key's values are held even though the time has moved on.
  const Case cases[] = {
      {"held", {10, false, false, kFrom}, {20, false, false, kTo}, 0, 15, kFrom},
      {"held, from slot 1", {10, false, false, kFrom}, {20, false, false, kTo}, 1, 15, kFrom},
      {"a tween towards a key that is off is held", {10, false, true, kFrom}, {20, true, false, kTo}, 0, 15, kFrom},
      {"at the current key's time", {10, false, true, kFrom}, {20, false, false, kTo}, 0, 10, kFrom},
      {"at the other key's time the flips stay the current key's",
       {10, false, true, kFrom},
       {20, false, false, kTo},
       0,
       20,
       {1, 100, 3, 1.5f, {10, 20, 30}, 255, 0x0000FF00, {3, 2, 7, 8, 9}}},
      {"halfway", {10, false, true, kFrom}, {20, false, false, kTo}, 1, 15, halfway},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (uint32_t i = 1; i < 3; ++i) {
      Poke<uint32_t>(Part(layout_, i) + offsetof(LayoutPart, current_key), test.current_slot);
      SetKey(i, test.current_slot, test.current);
      // The key that is not current sits in slot 1 - current_slot, so the cases that start from
      // slot 1 catch code that takes slot 0 for the earlier key.
      SetKey(i, 1 - test.current_slot, test.other);
    }
    SetKeyTime(test.time);
    Run();
    Values image = test.expected;
    image.emitter = {};
    EXPECT_EQ(Evaluated(1), image);
    EXPECT_EQ(Evaluated(2), test.expected);
    EXPECT_EQ(Peek<uint8_t>(Part(layout_, 1) + offsetof(LayoutPart, evaluated)), 1) << "enabled";
  }
}

TEST_F(KeyInterpolationTest, AKeyThatIsOffLeavesThePartAndTheRootTakesItsBase) {
  for (uint32_t i = 1; i < 3; ++i) {
    // The current key is off yet also tweens towards one that is on: being off must win.
    SetKey(i, 0, {10, true, true, kFrom});
    SetKey(i, 1, {20, false, false, kTo});
  }
  const uint32_t part = Part(layout_, 1);
  // Marks that neither the keys nor their blend at time 15 would give, so an unwanted write can be
  // told from a value left alone.
  Poke<float>(part + offsetof(LayoutPart, evaluated) + offsetof(PartState, angle), 77);
  for (uint32_t c = 0; c < 4; ++c) Poke<uint32_t>(part + offsetof(LayoutPart, colours) + 4 * c, 0x12345678);
  const uint32_t root = Part(layout_, 0);
  // Bytes counting up from 1 show that the whole base state is copied, each byte to its own place.
  for (uint32_t k = 0; k < sizeof(PartState); ++k) Poke<uint8_t>(root + offsetof(LayoutPart, base) + k, uint8_t(k + 1));
  SetKeyTime(15);
  Run();
  EXPECT_EQ(Evaluated(1).angle, 77);
  EXPECT_EQ(Peek<uint32_t>(part + offsetof(LayoutPart, colours)), 0x12345678u);
  EXPECT_EQ(Evaluated(2).emitter, (std::array<float, 5>{})) << "the emitter's values stay";
  for (uint32_t k = 0; k < sizeof(PartState); ++k) {
    EXPECT_EQ(Peek<uint8_t>(root + offsetof(LayoutPart, evaluated) + k), k + 1);
  }
}

TEST_F(KeyInterpolationTest, ALayoutWithoutPartsIsLeftAlone) {
  // With no parts there is no root to receive a base state, so the routine must stop before it
  // touches part 0.
  const uint32_t empty = NewLayout(0);
  Call(sym::InterpolatePartKeys, empty);
  EXPECT_FALSE(log().Contains("trap"));
}

}  // namespace
}  // namespace orvane::main_image
