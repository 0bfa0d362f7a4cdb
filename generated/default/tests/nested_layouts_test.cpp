// Nested-layout parts: the part's state handed to the nested root, keys that
// switch the nested layout off, the nested time at a key change, the
// orientation modes, emptied cells and nesting that leads back into itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <array>
#include <string>

#include "generated/default/graphics/guest_vector.h"
#include "generated/default/layouts/layout_geometry.h"
#include "generated/default/tests/layout_frame_test.h"

namespace orvane::main_image {
namespace {

using testing::Int;

// Fixture with an outer layout whose part 1, part_, holds a nested layout, while part 2, target_,
// is a spare part to aim at or to turn into a second nested part. A test writes the part's
// evaluated state, its two keys and their parameters, calls Run once, and reads what arrived in
// the nested layout, mostly in the base state of its root part.
class NestedLayoutsTest : public LayoutFrameTest {
 protected:
  NestedLayoutsTest() {
    owner_ = NewLibrary({});
    outer_ = NewLayout(3);
    Poke<uint32_t>(outer_ + offsetof(AnimatedLayout, owner), owner_);
    part_ = Part(outer_, 1);
    Poke<uint32_t>(part_ + offsetof(LayoutPart, kind), kNestedLayoutPart);
    nested_ = NewOwnedLayout(owner_);
    // The payload is not the nested layout itself but a heap cell holding its address. The extra
    // step lets a part stay nested while its cell is zero, which the tests of emptied cells depend
    // on.
    const uint32_t cell = HeapAlloc(4);
    Poke<uint32_t>(cell, nested_);
    Poke<uint32_t>(part_ + offsetof(LayoutPart, payload), cell);
    // Slot 0 is the key in force and slot 1 the other key of the interval. Each gets its own
    // parameter block, so the tests can give the two different orientation modes and offsets.
    for (uint32_t slot = 0; slot < 2; ++slot) {
      Poke<uint32_t>(KeySlotAt(slot) + offsetof(PartKey, extension), HeapAlloc(sizeof(NestedKeyParams)));
      Poke<uint32_t>(KeySlotAt(slot) + offsetof(PartKey, first_name), String("menu"));
      Poke<uint32_t>(KeySlotAt(slot) + offsetof(PartKey, second_name), String("idle"));
    }
    // EvaluateNestedLayoutParts finds its work through this list of part indices; target_ at index
    // 2 is left out until a test adds it.
    SetWords(outer_ + offsetof(AnimatedLayout, nested_parts), {1});
    Poke<float>(outer_ + offsetof(AnimatedLayout, dt), 1.0f);
    target_ = Part(outer_, 2);
  }

  uint32_t KeySlotAt(uint32_t slot) { return part_ + kKeys + slot * sizeof(PartKey); }
  uint32_t Params(uint32_t slot) { return Peek<uint32_t>(KeySlotAt(slot) + offsetof(PartKey, extension)); }
  uint32_t NestedRoot() { return Part(nested_, 0); }
  // Reads the nested root's base state, the input side that the outer part writes to. The
  // evaluated state lies elsewhere in the same part, at kEvaluated.
  template <typename T>
  T RootBase(size_t field) {
    return Peek<T>(NestedRoot() + offsetof(LayoutPart, base) + uint32_t(field));
  }
  // Sets a part's evaluated state directly, standing in for the key evaluation that would
  // otherwise have to run first.
  template <typename T>
  void Evaluated(uint32_t part, size_t field, T value) {
    Poke<T>(part + kEvaluated + uint32_t(field), value);
  }
  void Run() { Call(sym::EvaluateNestedLayoutParts, outer_); }

  uint32_t owner_ = 0, outer_ = 0, part_ = 0, nested_ = 0, target_ = 0;
};

TEST_F(NestedLayoutsTest, ThePartsStateBecomesTheNestedRootsBaseState) {
  struct Case {
    uint8_t enabled, visible, shown;
  };
  // The nested root is shown only if the part is both enabled and visible; clearing either one
  // hides it.
  for (const Case& test : {Case{1, 1, 1}, Case{0, 1, 0}, Case{1, 0, 0}}) {
    SCOPED_TRACE(int(test.enabled) * 10 + test.visible);
    Evaluated<uint8_t>(part_, offsetof(PartState, enabled), test.enabled);
    Evaluated<uint8_t>(part_, offsetof(PartState, visible), test.visible);
    Evaluated<uint8_t>(part_, offsetof(PartState, flip_x), 1);
    Evaluated<float>(part_, offsetof(PartState, x), 1);
    Evaluated<float>(part_, offsetof(PartState, y), 2);
    Evaluated<float>(part_, offsetof(PartState, z), 3);
    Evaluated<float>(part_, offsetof(PartState, angle), 45);
    Evaluated<float>(part_, offsetof(PartState, scale_x), 2);
    Evaluated<float>(part_, offsetof(PartState, scale_y), 3);
    Evaluated<float>(part_, offsetof(PartState, shear_x), 0.25f);
    Evaluated<float>(part_, offsetof(PartState, shear_y), 0.5f);
    Evaluated<uint32_t>(part_, offsetof(PartState, alpha), 90);
    Poke<uint32_t>(part_ + offsetof(LayoutPart, clip), 0x1234);
    Poke<float>(outer_ + offsetof(AnimatedLayout, dt), 0.75f);
    // A value that differs from the part's own 45, so that the check can tell a kept angle from a
    // copied one.
    Poke<float>(NestedRoot() + offsetof(LayoutPart, base) + offsetof(PartState, angle), 7);
    Run();

    EXPECT_EQ(RootBase<float>(offsetof(PartState, x)), 1);
    EXPECT_EQ(RootBase<float>(offsetof(PartState, y)), 2);
    EXPECT_EQ(RootBase<float>(offsetof(PartState, z)), 3);
    EXPECT_EQ(RootBase<uint8_t>(offsetof(PartState, flip_x)), 1);
    EXPECT_EQ(RootBase<uint8_t>(offsetof(PartState, flip_y)), 0);
    EXPECT_EQ(RootBase<float>(offsetof(PartState, scale_x)), 2);
    EXPECT_EQ(RootBase<float>(offsetof(PartState, scale_y)), 3);
    EXPECT_EQ(RootBase<float>(offsetof(PartState, shear_x)), 0.25f);
    EXPECT_EQ(RootBase<float>(offsetof(PartState, shear_y)), 0.5f);
    EXPECT_EQ(RootBase<uint32_t>(offsetof(PartState, alpha)), 90u);
    EXPECT_EQ(RootBase<uint8_t>(offsetof(PartState, visible)), test.shown);
    EXPECT_EQ(RootBase<float>(offsetof(PartState, angle)), 7) << "orientation mode 0 keeps the nested angle";
    EXPECT_EQ(Peek<uint32_t>(NestedRoot() + offsetof(LayoutPart, clip)), 0x1234u);
    EXPECT_EQ(Peek<float>(nested_ + offsetof(AnimatedLayout, dt)), 0.75f) << "advanced by the outer step";
    EXPECT_EQ(Peek<float>(NestedRoot() + kEvaluated + offsetof(PartState, x)), 1) << "and evaluated";
  }
}

// In each case the nested layout must lose its applied block and both block names, and receive
// neither state nor time. The off case keeps a valid group name, so there the flag alone has to be
// enough.
TEST_F(NestedLayoutsTest, AKeyThatIsOffOrNamesNoGroupSwitchesTheNestedLayoutOff) {
  struct Case {
    const char* what;
    uint8_t off;
    std::string group;
  };
  const Case cases[] = {{"off", 1, "menu"}, {"no group", 0, ""}, {"a key never read", 0, "unread"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Poke<uint8_t>(KeySlotAt(0) + offsetof(PartKey, off), test.off);
    // The "unread" case is not a name: it stands for a null name pointer, which must be handled
    // without reading through it.
    Poke<uint32_t>(KeySlotAt(0) + offsetof(PartKey, first_name), test.group == "unread" ? 0 : String(test.group));
    // The nested layout is made to look as if it were showing a block again in each round, since
    // the round before has just cleared these fields.
    Poke<uint8_t>(nested_ + offsetof(AnimatedLayout, block_applied), 1);
    for (size_t name : {offsetof(AnimatedLayout, block_name), offsetof(AnimatedLayout, shown_block_name)}) {
      Call(sym::std_string_assign_chars, nested_ + uint32_t(name), String("idle"), 4u);
    }
    // A nonzero x makes a wrong hand-over visible: the base x checked below would become 5 instead
    // of staying 0.
    Evaluated<float>(part_, offsetof(PartState, x), 5);
    Run();
    EXPECT_EQ(Peek<uint8_t>(nested_ + offsetof(AnimatedLayout, block_applied)), 0);
    EXPECT_EQ(ReadString(nested_ + offsetof(AnimatedLayout, block_name)), "");
    EXPECT_EQ(ReadString(nested_ + offsetof(AnimatedLayout, shown_block_name)), "");
    EXPECT_EQ(RootBase<float>(offsetof(PartState, x)), 0) << "nothing handed over";
    EXPECT_EQ(Peek<float>(nested_ + offsetof(AnimatedLayout, dt)), 0) << "not advanced";
  }
}

TEST_F(NestedLayoutsTest, AnEmptiedCellIsPassedOver) {
  // Part 2 holds a second nested layout behind the emptied one.
  const uint32_t second = NewOwnedLayout(owner_);
  // Copying the whole part also copies its payload pointer. Without the new cell stored below,
  // both parts would share one cell, and clearing it would empty them both.
  std::vector<uint8_t> copy(kLayoutPartSize);
  std::memcpy(copy.data(), base() + part_, kLayoutPartSize);
  std::memcpy(base() + target_, copy.data(), kLayoutPartSize);
  const uint32_t cell = HeapAlloc(4);
  Poke<uint32_t>(cell, second);
  Poke<uint32_t>(target_ + offsetof(LayoutPart, payload), cell);
  // The emptied part comes first in the list, so the second one is reached only if the walk goes
  // on after the empty cell.
  SetWords(outer_ + offsetof(AnimatedLayout, nested_parts), {1, 2});
  Poke<uint32_t>(Peek<uint32_t>(part_ + offsetof(LayoutPart, payload)), 0);
  Evaluated<float>(target_, offsetof(PartState, x), 8);
  Run();
  EXPECT_EQ(Peek<float>(Part(second, 0) + offsetof(LayoutPart, base) + offsetof(PartState, x)), 8);
  EXPECT_EQ(Peek<float>(nested_ + offsetof(AnimatedLayout, dt)), 0) << "the given-up layout is not reached";
}

// The time sought is the key's frame offset plus the time passed since the key: 25 + (12 - 10) =
// 27. Only when the outer step is negative is it then brought into the nested loop, whose length
// is end_frame minus loop_start.
TEST_F(NestedLayoutsTest, AKeyChangeSeeksTheNestedLayoutToTheKeysFrame) {
  struct Case {
    const char* what;
    float dt;
    uint32_t frame_offset;
    float outer_time;
    int32_t loop;
    uint8_t seek;
    float time;
  };
  // The key at frame 10; the nested layout loops over [10, 20).
  const Case cases[] = {
      {"forwards: not wrapped here", 1, 25, 12, 10, 1, 27},
      {"backwards: wrapped into the loop", -1, 25, 12, 10, 1, 17},
      {"backwards: wrapped twice", -1, 40, 12, 10, 1, 12},
      {"backwards without a loop", -1, 25, 12, -1, 1, 27},
      {"backwards with a loop that starts at its end", -1, 25, 12, 20, 1, 27},
      {"a time that is no number starts at zero", -1, 25, kNaN, 10, 1, 0},
      {"a time too large for the loop to move", -1, 0xFFFFFFFF, 12, 10, 1, 4294967296.0f},
      {"no seek asked: the time stays", -1, 25, 12, 10, 0, 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Poke<uint8_t>(part_ + offsetof(LayoutPart, key_changed), 1);
    Poke<float>(KeySlotAt(0) + offsetof(PartKey, time), 10);
    Poke<uint32_t>(Params(0) + offsetof(NestedKeyParams, frame_offset), test.frame_offset);
    Poke<float>(outer_ + offsetof(AnimatedLayout, time), test.outer_time);
    Poke<float>(outer_ + offsetof(AnimatedLayout, dt), test.dt);
    Poke<int32_t>(nested_ + offsetof(AnimatedLayout, loop_start), test.loop);
    Poke<int32_t>(nested_ + offsetof(AnimatedLayout, end_frame), 20);
    // A start value that no seek in the table produces; it survives only in the case that asks for
    // no seek.
    Poke<float>(nested_ + offsetof(AnimatedLayout, time), 3);
    Poke<uint8_t>(nested_ + offsetof(AnimatedLayout, seek_request), test.seek);
    // Read again every time: the block name is forgotten.
    Call(sym::std_string_assign_chars, nested_ + offsetof(AnimatedLayout, shown_block_name), String(""), 0u);
    Run();
    // The outer step is not added on top: the forward case expects 27, not 28.
    EXPECT_EQ(Peek<float>(nested_ + offsetof(AnimatedLayout, time)), test.time);
    EXPECT_EQ(ReadString(nested_ + offsetof(AnimatedLayout, group_path)), "menu");
  }
}

// Each case is one setting of the current key, the other key and the part's motion, with the angle
// the nested root must end up with. Unnamed fields keep the defaults below, so a case lists only
// what it is about.
TEST_F(NestedLayoutsTest, TheOrientationModes) {
  using Vec3 = std::array<float, 3>;
  struct Case {
    const char* what;
    int32_t mode = 0;
    // Plane 0 takes angles from x and y, plane 1 from x and z. With another value there is no
    // direction to take and the angle becomes 0.
    uint32_t plane = 0;
    float angle = 0;  // the part's evaluated angle
    Vec3 moved{};     // its displacement in the frame
    uint8_t first_pass = 0;
    uint8_t tween = 1, other_off = 0;
    Vec3 to{};  // the other key's position; the current one's is 0
    // The current key is always at frame 10, so these defaults put the time halfway through the
    // interval. An offset of 10 blending towards 30 then gives 10 + 0.5 * 20 = 20.
    float other_time = 20, key_time = 15;
    const char* target = "target";
    Vec3 target_at{};
    float offset = 0;
    uint8_t blend = 0;
    int32_t other_mode = 0;
    float other_offset = 0;
    // Left empty when the mode must not touch the nested root's angle, which is not the same as
    // setting it to 0.
    std::optional<float> angle_set{};
  };
  const float huge = 1e30f;
  // Directions are atan2 in degrees: a motion of (0, 5, -2) in x-z has x = 0 and z = -2, which is
  // -90 and wraps to 270. Mode 1 adds without wrapping, so 350 + 20 stays 370. On the first pass
  // the displacement is left at zero, so the 90 expected there can only come from the path between
  // the keys. With both keys at frame 10 the blend fraction is 0 / 0, and the angle falls back to
  // 0.
  const Case cases[] = {
      {.what = "0: none", .mode = 0},
      {.what = "1: the part's angle plus the offset, not wrapped", .mode = 1, .angle = 350, .offset = 20,
       .angle_set = 370},
      {.what = "2: the motion in x-y", .mode = 2, .moved = {0, 2, 0}, .angle_set = 90},
      {.what = "2: the motion in x-z, wrapped", .mode = 2, .plane = 1, .moved = {0, 5, -2}, .angle_set = 270},
      {.what = "2: no motion is atan2 of zeros", .mode = 2, .angle_set = 0},
      {.what = "2 on the nested first pass: along the path", .mode = 2, .first_pass = 1, .to = {0, 10, 0},
       .angle_set = 90},
      {.what = "3: along the path in x-z", .mode = 3, .plane = 1, .to = {10, 0, 10}, .angle_set = 45},
      {.what = "3: at the interval's end, from TANGENT_LAST to ONE", .mode = 3, .to = {10, 10, 0},
       .other_time = 15, .angle_set = 45},
      {.what = "3: not tweened", .mode = 3, .tween = 0, .to = {10, 0, 0}},
      {.what = "3: the other key off", .mode = 3, .other_off = 1, .to = {10, 0, 0}},
      {.what = "4: aims at the named part", .mode = 4, .target_at = {3, 3, 0}, .angle_set = 45},
      {.what = "4: in x-z", .mode = 4, .plane = 1, .target_at = {-3, 0, 0}, .angle_set = 180},
      {.what = "4: a name the layout does not hold", .mode = 4, .target = "nobody"},
      {.what = "a plane of neither kind turns to ZERO", .mode = 4, .plane = 2, .target_at = {3, 3, 0},
       .angle_set = 0},
      {.what = "5 and above: none", .mode = 5},
      {.what = "the offset blends towards the other key's", .mode = 1, .offset = 10, .blend = 1, .other_mode = 1,
       .other_offset = 30, .angle_set = 20},
      {.what = "no blend without a tween", .mode = 1, .tween = 0, .offset = 10, .blend = 1, .other_mode = 1,
       .other_offset = 30, .angle_set = 10},
      {.what = "no blend towards a key without a mode", .mode = 1, .offset = 10, .blend = 1, .other_offset = 30,
       .angle_set = 10},
      {.what = "keys at one frame blend to no number: ZERO", .mode = 2, .moved = {1, 0, 0}, .other_time = 10,
       .key_time = 10, .offset = 10, .blend = 1, .other_mode = 1, .other_offset = 30, .angle_set = 0},
      {.what = "a huge offset is brought within the turn", .mode = 2, .moved = {1, 0, 0}, .offset = huge,
       .angle_set = float(std::fmod(double(huge), 360.0))},
  };
  // The stored index 1 has to lead to target_, which is Part(outer_, 2), because the root at 0 is
  // not counted. Part 1 is part_ itself, and aiming at it would not give the angles expected for
  // mode 4.
  const uint32_t names = LayoutTest::Open(b_.File(b_.Keyed({{"target", Int(1)}})));
  std::memcpy(base() + outer_ + offsetof(AnimatedLayout, part_names), base() + Root(names), sizeof(PackedNode));
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Poke<int32_t>(Params(0) + offsetof(NestedKeyParams, orientation), test.mode);
    Poke<float>(Params(0) + offsetof(NestedKeyParams, angle_offset), test.offset);
    Poke<uint8_t>(Params(0) + offsetof(NestedKeyParams, offset_blend), test.blend);
    Poke<uint32_t>(Params(0) + offsetof(NestedKeyParams, target_part), String(test.target));
    Poke<int32_t>(Params(1) + offsetof(NestedKeyParams, orientation), test.other_mode);
    Poke<float>(Params(1) + offsetof(NestedKeyParams, angle_offset), test.other_offset);
    Poke<uint32_t>(part_ + offsetof(LayoutPart, plane), test.plane);
    Evaluated<float>(part_, offsetof(PartState, angle), test.angle);
    // Writes x, y and z as three floats in a row, 4 bytes apart, which holds only while the three
    // fields stay adjacent in each of these structures.
    for (uint32_t k = 0; k < 3; ++k) {
      Poke<float>(part_ + offsetof(LayoutPart, displacement) + 4 * k, test.moved[k]);
      Poke<float>(KeySlotAt(1) + offsetof(PartKey, position) + 4 * k, test.to[k]);
      Evaluated<float>(target_, offsetof(PartState, x) + 4 * k, test.target_at[k]);
    }
    Poke<uint8_t>(nested_ + offsetof(AnimatedLayout, first_pass), test.first_pass);
    Poke<uint8_t>(KeySlotAt(0) + offsetof(PartKey, tween), test.tween);
    Poke<uint8_t>(KeySlotAt(1) + offsetof(PartKey, off), test.other_off);
    Poke<float>(KeySlotAt(0) + offsetof(PartKey, time), 10);
    Poke<float>(KeySlotAt(1) + offsetof(PartKey, time), test.other_time);
    Poke<float>(outer_ + offsetof(AnimatedLayout, key_time), test.key_time);
    // Set again in every round because the previous case may have overwritten it. No case expects
    // 77, so finding it afterwards means that no angle was written.
    Poke<float>(NestedRoot() + offsetof(LayoutPart, base) + offsetof(PartState, angle), 77);
    Run();
    const float angle = RootBase<float>(offsetof(PartState, angle));
    // Computed angles pass through trigonometry and are compared with a tolerance, while an
    // untouched one must be exactly the value stored.
    if (test.angle_set) {
      EXPECT_NEAR(angle, *test.angle_set, 1e-4);
    } else {
      EXPECT_EQ(angle, 77) << "no angle set: the nested root keeps its own";
    }
  }
}

TEST_F(NestedLayoutsTest, PartStatesSavedForABlockThatIsNotFoundLeaveCellsThatArePassedOver) {
  // The nested layout first shows a block with a nested part of its own;
  // at frame 5 its key asks, keeping the part states, for a block no tree
  // holds: the inner layout moves into the saved states and its cell stays
  // empty.
  const uint32_t tree = Definition(
      {{"main", b_.Block({PartNodeSpec{.name = "nest",
                                       .kind = kNestedLayoutPart,
                                       .keys = {b_.KeyNode({.block = "inner"}),
                                                b_.KeyNode({.frame = 5, .block = "missing", .block_flags = 0x08}),
                                                b_.KeyNode({.frame = 100, .block = "missing"})}}})},
       {"inner", b_.Block({PartNodeSpec{.name = "dot", .kind = kNestedLayoutPart}})}});
  const uint32_t top = NewOwnedLayout(NewLibrary({tree}));
  Call(sym::ReadParameterBlock, top, String("main"), 0u);
  // Follows the payload of the first part after the root to its cell. The cell's own address is
  // returned, not its content, so that an empty cell can be told from a nested layout.
  const auto cell_of = [&](uint32_t layout) { return Peek<uint32_t>(Part(layout, 1) + offsetof(LayoutPart, payload)); };
  const uint32_t nested = Peek<uint32_t>(cell_of(top));
  // Eight steps of 1 carry the nested layout past the key at frame 5 and leave it well before the
  // one at 100.
  for (int frame = 0; frame < 8; ++frame) {
    Call(sym::RunPhaseRoutines, top, 1.0f);
    Call(sym::ComputeFrameGeometry, top);
  }
  // Two parts are the root and "dot", so the parts of "inner" are still in place. The check has to
  // stop the test on failure, because the next line reads part 1.
  ASSERT_EQ(PartCount(gp<AnimatedLayout>(nested)), 2u) << "the parts the missing block did not replace";
  EXPECT_EQ(Peek<uint32_t>(cell_of(nested)), 0u);
  EXPECT_EQ(Peek<uint8_t>(nested + offsetof(AnimatedLayout, block_applied)), 0);

  // The tree walks and the draw collection pass the empty cell over too.
  Call(sym::AnimatedLayout_FlattenLayoutTree, top);
  // The layout that "dot" once held is absent from the list, since its cell no longer leads to it.
  EXPECT_EQ(VectorWords(top + offsetof(AnimatedLayout, flattened)), (std::vector<uint32_t>{top, nested}));
  // Nothing is compared here; the test requires only that the collection gets past the empty cell
  // and returns.
  Call(sym::AnimatedLayout_CollectDrawRecords, top);
}

TEST_F(NestedLayoutsTest, NestingThatLeadsBackIntoItselfStopsAtTheDepthLimit) {
  // A block whose nested part shows the same block again.
  const uint32_t tree = Definition(
      {{"cycle", b_.Block({PartNodeSpec{.name = "inner", .kind = kNestedLayoutPart,
                                     .keys = {b_.KeyNode({.block = "cycle"}),
                                              b_.KeyNode({.frame = 100, .block = "cycle"})}}})}});
  const uint32_t top = NewOwnedLayout(NewLibrary({tree}));
  Call(sym::ReadParameterBlock, top, String("cycle"), 0u);
  // Counts the layouts reachable from the top. The list is cleared first so that entries from an
  // earlier walk do not enter the count.
  const auto layouts = [&] {
    const uint32_t list = top + offsetof(AnimatedLayout, flattened);
    Call(sym::std_vector_clear, list);
    Call(sym::AnimatedLayout_FlattenLayoutTree, top);
    return VectorWords(list).size();
  };
  // Forty frames are more than the 33 layouts expected, so the limit is reached even if a frame
  // opens just one further level.
  for (int frame = 0; frame < 40; ++frame) {
    Call(sym::RunPhaseRoutines, top, 1.0f);
    Call(sym::ComputeFrameGeometry, top);
  }
  // The top layout, the 31 evaluated below it and the one the last of them
  // read its parts into.
  EXPECT_EQ(layouts(), kMaxHeldLayoutDepth + 1);
  // One more frame must leave the count unchanged, which shows that the nesting has stopped and
  // was not merely caught while still growing.
  Call(sym::RunPhaseRoutines, top, 1.0f);
  Call(sym::ComputeFrameGeometry, top);
  EXPECT_EQ(layouts(), kMaxHeldLayoutDepth + 1);
}

}  // namespace
}  // namespace orvane::main_image
