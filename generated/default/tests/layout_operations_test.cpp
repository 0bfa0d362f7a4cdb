/*
 * Checks the smaller operations on a layout: setting its time, angle and group path, turning it,
 * appending a child's events, finding a part by name and drawing a random value in a range. The
 * fixture builds one layout with the real constructor, and the tests write its fields directly,
 * call a routine and read the fields back. Several tests depend on the order of their calls,
 * because the path, the log or the generator list carries over from one call to the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "generated/default/layouts/parameter_blocks.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using testing::Int;
using testing::KeyForm;
using testing::TreeBuilder;

class LayoutOperationsTest : public LayoutTest {
 protected:
  LayoutOperationsTest() {
    layout_ = HeapAlloc(sizeof(AnimatedLayout));
    Call(sym::AnimatedLayout_AnimatedLayout, layout_, 0u, NewString("menu"));
  }
  template <typename T>
  T Field(size_t offset) {
    return Peek<T>(layout_ + uint32_t(offset));
  }
  std::vector<uint32_t> EventWords(uint32_t layout) {
    std::vector<uint32_t> out;
    // The queue is a vector of words with its first and last addresses at +12 and +16; equal
    // addresses give an empty result.
    const uint32_t at = layout + offsetof(AnimatedLayout, events);
    for (uint32_t w = Peek<uint32_t>(at + 12); w < Peek<uint32_t>(at + 16); w += 4) out.push_back(Peek<uint32_t>(w));
    return out;
  }
  void QueueEvents(uint32_t layout, const std::vector<uint32_t>& words) {
    // The end address is set equal to the last, so there is no spare room and an append has to
    // find larger storage. Earlier storage is not freed, so the layout should have no events
    // queued yet.
    const uint32_t storage = HeapAlloc(uint32_t(words.size()) * 4);
    for (size_t i = 0; i < words.size(); ++i) Poke<uint32_t>(storage + 4 * uint32_t(i), words[i]);
    const uint32_t at = layout + offsetof(AnimatedLayout, events);
    Poke<uint32_t>(at + 12, storage);
    Poke<uint32_t>(at + 16, storage + 4 * uint32_t(words.size()));
    Poke<uint32_t>(at + 20, storage + 4 * uint32_t(words.size()));
  }

  uint32_t layout_ = 0;
};

TEST_F(LayoutOperationsTest, SettingTheTime) {
  struct Case {
    float t;
    int32_t end;
    float time, key_time;
  };
  // A negative or NaN time becomes 0, and the key time is the smaller of the stored time and the
  // end frame. So 45 with end 30 gives 45 and 30, while -1 with end -4 gives 0 and -4: the end
  // frame also wins when it is negative.
  for (const Case& test : {Case{-3.0f, 30, 0.0f, 0.0f}, Case{kNaN, 30, 0.0f, 0.0f}, Case{12.5f, 30, 12.5f, 12.5f},
                           Case{45.0f, 30, 45.0f, 30.0f}, Case{30.0f, 30, 30.0f, 30.0f}, Case{5.0f, -4, 5.0f, -4.0f},
                           Case{-1.0f, -4, 0.0f, -4.0f}}) {
    SCOPED_TRACE(test.t);
    Poke<int32_t>(layout_ + offsetof(AnimatedLayout, end_frame), test.end);
    // Both flags are cleared for each case, so a 1 afterwards comes from this call and not from
    // the one before.
    Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, time_set), 0);
    Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, seek_request), 0);
    Call(sym::SetLayoutTime, layout_, test.t);
    EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, time)), test.time);
    EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, key_time)), test.key_time);
    EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, time_set)), 1);
    EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, seek_request)), 1);
  }
  Call(sym::Entry524List_Seek, layout_, 2.0f);
  EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, time)), 2.0f) << "the entry list's seek is the same routine";
}

TEST_F(LayoutOperationsTest, AnglesAreBroughtWithinOneTurn) {
  struct Case {
    float a, stored;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Stored angles lie from 0 up to but not including 360: -750 plus three turns is 330, 725 minus
  // two turns is 5. The huge inputs need a true remainder, because taking 360 from 1e30f leaves
  // the float unchanged and a loop would not end. NaN and the infinities give 0.
  for (const Case& test : {Case{45.0f, 45.0f}, Case{0.0f, 0.0f}, Case{-30.0f, 330.0f}, Case{-750.0f, 330.0f},
                           Case{360.0f, 0.0f}, Case{725.0f, 5.0f}, Case{1e30f, 120.0f}, Case{-1e30f, 240.0f},
                           Case{1e10f, 280.0f}, Case{kNaN, 0.0f}, Case{inf, 0.0f}, Case{-inf, 0.0f}}) {
    SCOPED_TRACE(test.a);
    Call(sym::SetLayoutAngle, layout_, test.a);
    EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, angle)), test.stored);
  }
}

TEST_F(LayoutOperationsTest, TurningALayoutWithoutAnAngleBlockTurnsItsRoot) {
  // A value of its own, so the later check can show that turning wrote to the root's base state
  // and left the layout's angle alone.
  Poke<float>(layout_ + offsetof(AnimatedLayout, angle), 7.0f);
  Call(sym::AnimatedLayout_TurnLayout, layout_, 400.0f);
  EXPECT_EQ(Peek<float>(Part(layout_, 0) + offsetof(LayoutPart, base) + offsetof(PartState, angle)), 400.0f)
      << "unwrapped";
  EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, angle)), 7.0f);

  // No parts: the library's check traps and nothing is written.
  const uint32_t parts = layout_ + offsetof(AnimatedLayout, parts);
  // The address is kept because setting last equal to first empties the vector while its storage
  // stays readable; the 400 written earlier should still be there.
  const uint32_t first = Peek<uint32_t>(parts + 12);
  Poke<uint32_t>(parts + 16, first);
  Call(sym::AnimatedLayout_TurnLayout, layout_, 10.0f);
  EXPECT_TRUE(log().Contains("trap"));
  EXPECT_EQ(Peek<float>(first + offsetof(LayoutPart, base) + offsetof(PartState, angle)), 400.0f);
}

TEST_F(LayoutOperationsTest, AnotherGroupPathMakesTheNextReadSearch) {
  struct Case {
    const char* path;
    bool applied_after;
  };
  LiveBlocks live;
  // The cases build on each other, starting from the path "menu" given at construction. An equal
  // path keeps the flag and a different one clears it, so the long path appears twice, first as a
  // change and then as a repeat. Its text needs a heap block, which the count at the end must find
  // released.
  for (const Case& test : {Case{"menu", true}, Case{"a group path longer than fifteen", false},
                           Case{"a group path longer than fifteen", true}, Case{"menu", false}}) {
    SCOPED_TRACE(test.path);
    Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, block_applied), 1);
    const uint32_t path = NewString(test.path);
    Call(sym::SetGroupPath, layout_, path);
    EXPECT_EQ(ReadString(layout_ + offsetof(AnimatedLayout, group_path)), test.path);
    EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, block_applied)), test.applied_after ? 1 : 0);
    EXPECT_EQ(ReadString(path), "") << "the argument is released";
  }
  // The flag starts at 0 here to show that a changed path does not set it.
  Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, block_applied), 0);
  Call(sym::SetGroupPath, layout_, NewString("other"));
  EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, block_applied)), 0);
  Call(sym::AnimatedLayout_Destructor, layout_);
  EXPECT_EQ(live.count(), 0u) << "no text left behind";
}

TEST_F(LayoutOperationsTest, AChildsEventsAreAppendedInOrder) {
  const uint32_t child = HeapAlloc(sizeof(AnimatedLayout));
  Call(sym::AnimatedLayout_AnimatedLayout, child, 0u, NewString(""));
  QueueEvents(layout_, {0, 1, 2});
  // The parent has room for exactly its three words, so taking in these six forces its storage to
  // grow to nine. The child's own queue must come through unchanged.
  QueueEvents(child, {0, 3, 4, 0, 5, 6});
  Call(sym::AppendQueuedEvents, layout_, child);
  EXPECT_THAT(EventWords(layout_), ElementsAre(0, 1, 2, 0, 3, 4, 0, 5, 6));
  EXPECT_THAT(EventWords(child), ElementsAre(0, 3, 4, 0, 5, 6));

  // Onto itself: the events it held, twice.
  Call(sym::AppendQueuedEvents, child, child);
  // Source and destination are the same full vector, so its storage is replaced while it is also
  // being read. The length to copy has to be the one from before the append, 6, which gives 12
  // words.
  EXPECT_THAT(EventWords(child), ElementsAre(0, 3, 4, 0, 5, 6, 0, 3, 4, 0, 5, 6));
}

TEST_F(LayoutOperationsTest, PartsByName) {
  TreeBuilder b(KeyForm::kSortedList, {"names", "arm", "leg", "tail"});
  // The numbers stored under the names do not count the root: 0 means part 1 and 2 means part 3.
  // With four parts in the layout, 9 would mean part 10, which does not exist.
  const uint32_t tree = Open(b.File(b.Keyed({{"names", b.Keyed({{"arm", Int(0)}, {"leg", Int(2)}, {"tail", Int(9)}})}})));
  const uint32_t layout = NewLayout(4);
  EXPECT_EQ(Call<uint32_t>(sym::FindPartByName, layout, String("arm")), 0u) << "no name table";

  std::memcpy(base() + layout + offsetof(AnimatedLayout, part_names), base() + Find(Root(tree), "names"),
              sizeof(PackedNode));
  EXPECT_EQ(Call<uint32_t>(sym::FindPartByName, layout, String("arm")), Part(layout, 1)) << "never the root";
  EXPECT_EQ(Call<uint32_t>(sym::FindPartByName, layout, String("leg")), Part(layout, 3));
  EXPECT_EQ(Call<uint32_t>(sym::FindPartByName, layout, String("wing")), 0u);
  // The log accumulates, so the absence of a trap has to be checked before the lookup that causes
  // one.
  EXPECT_FALSE(log().Contains("trap"));
  EXPECT_EQ(Call<uint32_t>(sym::FindPartByName, layout, String("tail")), 0u);
  EXPECT_TRUE(log().Contains("trap")) << "a number past the parts";
}

TEST_F(LayoutOperationsTest, RandomValuesInARange) {
  // Answers for successive generator requests: none the first time, then the same one. Requests
  // past the end of the list get the last entry.
  std::vector<uint32_t> generators = {0, 0x7000, 0x7000};
  int made = 0, draws = 0;
  RegisterRoutine(ThisImage(), sym::GetRandomGenerator, [&](PPCContext& ctx, uint8_t*) {
    ctx.r3 = generators[std::min<size_t>(made++, generators.size() - 1)];
  });
  // A fixed draw of 0.25 makes the results exact: 2 + 0.25 * 4 is 3, and with the bounds swapped 6
  // + 0.25 * (2 - 6) is 5.
  RegisterRoutine(ThisImage(), sym::MersenneTwister_NextFloat, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r3), 0x7000u);
    ++draws;
    ctx.f1 = 0.25;
  });
  EXPECT_EQ(Call<float>(sym::RandomInRange, 3.0f, 3.0f), 3.0f);
  EXPECT_EQ(made, 0) << "an empty range draws nothing";
  EXPECT_EQ(Call<float>(sym::RandomInRange, 2.0f, 6.0f), 2.0f) << "no generator: the low end";
  EXPECT_EQ(Call<float>(sym::RandomInRange, 2.0f, 6.0f), 3.0f);
  EXPECT_EQ(Call<float>(sym::RandomInRange, 6.0f, 2.0f), 5.0f);
  // NaN does not compare equal to itself, so the shortcut for equal bounds is not taken and this
  // call makes the third draw.
  EXPECT_TRUE(std::isnan(Call<float>(sym::RandomInRange, kNaN, kNaN))) << "a NaN is no empty range";
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(Call<float>(sym::RandomFloatInRange, 0.0f, 8.0f), 2.0f);
}

}  // namespace
}  // namespace orvane::main_image
