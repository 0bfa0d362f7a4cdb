// The slide task: construction, the opening and closing runs with their
// counters, positions and fades, and the tasks that end at once.

#include <gtest/gtest.h>

#include <map>

#include "generated/default/tests/widget_layer_test.h"
#include "generated/default/widgets/slide_task.h"

namespace orvane::main_image {
namespace {

using Floats = std::pair<float, float>;

// Resting position written into entry 0 of each test model. The task takes its end from there and
// adds kSlide to x for its start, so x runs between 164 and 100 while y stays at 50.
constexpr float kRestX = 100.0f, kRestY = 50.0f;
constexpr float kSlide = 64.0f;
// Seeded as entry 0's fade, which becomes the fade the parts end at; they start from 0, so halfway
// is 100.
constexpr uint32_t kEndFade = 200;
// Two more than the four parts that can be found by name. Entries 3 and 5 belong to no part and
// have to keep their first values.
constexpr uint32_t kEntries = 6;

class SlideTaskTest : public WidgetLayerTest {
 protected:
  SlideTaskTest() {
    Poke<float>(Addr(sym::SlideOffset), kSlide);
    // Parts 0 to 4 of the picture; the model has no part "p3".
    const char* names[kSlidePartCount] = {"p0", "p1", "p2", "p3", "p4"};
    for (uint32_t i = 0; i < kSlidePartCount; ++i) Poke<uint32_t>(Addr(sym::SlideTask_PartNames) + 4 * i, String(names[i]));
    keys_ = {{"p0", 0}, {"p1", 1}, {"p2", 2}, {"p4", 4}};
    SeedTable(sym::SlideTask_vtable, {Addr(sym::SlideTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                      Addr(sym::TaskGroup_Draw), Addr(sym::SlideTask_Update)});
    // Reads the key byte by byte up to its zero. A hit stores the entry index through r5 and
    // returns 1; a miss leaves the word behind r5 as it was, so for "p3" the task has to go by the
    // 0 in r3.
    RegisterRoutine(ThisImage(), sym::Entry524List_FindByKey, [this](PPCContext& ctx, uint8_t*) {
      std::string key;
      for (uint32_t at = uint32_t(ctx.r4); const uint8_t ch = Peek<uint8_t>(at); ++at) key += char(ch);
      const auto found = keys_.find(key);
      if (found != keys_.end()) Poke<uint32_t>(uint32_t(ctx.r5), found->second);
      ctx.r3 = found != keys_.end() ? 1 : 0;
    });
    // r3 arrives as the address of the entry list inside the model, so kModelEntryList is taken
    // off to get back to the model address that EntryAt expects.
    RegisterRoutine(ThisImage(), sym::Entry524List_At, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = EntryAt(uint32_t(ctx.r3) - kModelEntryList, uint32_t(ctx.r4));
    });
  }

  // Six entries are allocated and filled whatever the argument, which only places the end pointer.
  // With 0 the list reads as empty while the memory behind it still holds its marks, so a stray
  // write would show.
  uint32_t NewModel(uint32_t entries = kEntries) {
    const uint32_t model = Alloc(sizeof(NamedItemEntries));
    const uint32_t first = Alloc(kEntries * kNamedItemEntrySize);
    Poke<uint32_t>(model + offsetof(NamedItemEntries, first), first);
    Poke<uint32_t>(model + offsetof(NamedItemEntries, end), first + entries * kNamedItemEntrySize);
    for (uint32_t i = 0; i < kEntries; ++i) {
      SetPair(first + i * kNamedItemEntrySize + kItemEntryPosition, -7.0f, -7.0f);
      Poke<uint32_t>(first + i * kNamedItemEntrySize + kItemEntryWord512, 0x77);
    }
    // Has to follow the loop, which marks entry 0 as well. The shown byte is set so that its
    // clearing by the constructor can be seen.
    SetPair(first + kItemEntryPosition, kRestX, kRestY);
    Poke<uint32_t>(first + kItemEntryWord512, kEndFade);
    Poke<uint8_t>(first + kItemEntryShown, 1);
    return model;
  }
  uint32_t EntryAt(uint32_t model, uint32_t i) {
    return Peek<uint32_t>(model + offsetof(NamedItemEntries, first)) + i * kNamedItemEntrySize;
  }
  // The block comes from HeapAlloc because the task is freed when it ends, which IsLiveBlock then
  // reports. Being linked into the parent's list is what makes UpdateParent run it.
  uint32_t NewSlide(uint32_t model, uint8_t closing) {
    const uint32_t task = HeapAlloc(sizeof(SlideTask));
    Call(sym::SlideTask_SlideTask, task, model, closing);
    LinkAtTail(gp<TaskList>(parent_), gp<Task>(task));
    return task;
  }
  Floats PositionAt(uint32_t model, uint32_t i) { return PeekVec(EntryAt(model, i) + kItemEntryPosition); }
  uint32_t FadeAt(uint32_t model, uint32_t i) { return Peek<uint32_t>(EntryAt(model, i) + kItemEntryWord512); }

  std::map<std::string, uint32_t> keys_;
};

TEST_F(SlideTaskTest, ConstructionHidesThePictureAndTakesItsEndsFromPartZero) {
  for (const uint8_t closing : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(int(closing));
    const uint32_t model = NewModel();
    const uint32_t task = NewSlide(model, closing);
    // Closing counts down from 30, opening up from 0. The start and end values are the same in
    // both directions; the course of the counter decides which way the parts move.
    EXPECT_EQ(Peek<int32_t>(task + offsetof(SlideTask, slide_counter)), closing ? 30 : 0);
    EXPECT_EQ(PeekVec(task + offsetof(SlideTask, start_position)), (Floats{kRestX + kSlide, kRestY}));
    EXPECT_EQ(PeekVec(task + offsetof(SlideTask, end_position)), (Floats{kRestX, kRestY}));
    EXPECT_EQ(Peek<uint32_t>(task + offsetof(SlideTask, start_fade)), 0u);
    EXPECT_EQ(Peek<uint32_t>(task + offsetof(SlideTask, end_fade)), kEndFade);
    EXPECT_EQ(Peek<uint8_t>(model + offsetof(NamedItemEntries, hidden)), 1);
    EXPECT_EQ(Peek<uint8_t>(EntryAt(model, 0) + kItemEntryShown), 0);
  }
}

TEST_F(SlideTaskTest, AnOpeningSlideBringsThePartsInAndEndsAfterCounterThirtyOne) {
  const uint32_t model = NewModel();
  const uint32_t task = NewSlide(model, 0);
  struct Seen {
    Floats part0, part1;
    uint32_t fade0, fade1;
  };
  std::vector<Seen> seen;  // by counter
  for (int counter = 0; counter <= 31; ++counter) {
    ASSERT_TRUE(IsLiveBlock(task)) << counter;
    UpdateParent();
    // Read from the model and not from the task, so the values can still be taken after the update
    // that frees the task.
    seen.push_back({PositionAt(model, 0), PositionAt(model, 1), FadeAt(model, 0), FadeAt(model, 1)});
    if (counter < 31) {
      EXPECT_EQ(Peek<uint8_t>(model + offsetof(NamedItemEntries, hidden)), 0) << counter;
      EXPECT_EQ(Peek<uint8_t>(EntryAt(model, 0) + kItemEntryShown), 1) << counter;
    }
  }
  EXPECT_FALSE(IsLiveBlock(task)) << "removed in the update that evaluated 31";

  EXPECT_EQ(seen[0].part0, (Floats{kRestX + kSlide, kRestY}));
  EXPECT_EQ(seen[0].part1, (Floats{kRestX + kSlide, kRestY}));
  EXPECT_EQ(seen[0].fade1, 0u);
  // Part 0 takes ten counters: at 5 it is halfway, x = 100 + 32 = 132 with fade 100, and at 10 it
  // rests. Part 1 takes fourteen, so its halfway point is counter 7.
  EXPECT_EQ(seen[5].part0, (Floats{kRestX + kSlide / 2, kRestY}));
  EXPECT_EQ(seen[5].fade0, kEndFade / 2);
  EXPECT_EQ(seen[7].part1, (Floats{kRestX + kSlide / 2, kRestY}));
  EXPECT_EQ(seen[7].fade1, kEndFade / 2);
  EXPECT_EQ(seen[10].part0, (Floats{kRestX, kRestY}));
  EXPECT_EQ(seen[14].part1, (Floats{kRestX, kRestY}));
  EXPECT_EQ(seen[14].fade1, kEndFade);
  // Past its last counter a part holds its end values. Without that limit, x at counter 31 would
  // be 164 - 64 x 31/14, about 22.
  for (int counter = 15; counter <= 31; ++counter) {
    EXPECT_EQ(seen[counter].part1, (Floats{kRestX, kRestY})) << counter;
    EXPECT_EQ(seen[counter].fade1, kEndFade) << counter;
  }
  EXPECT_EQ(PositionAt(model, 3), (Floats{-7.0f, -7.0f})) << "the entry of no part is untouched";
  EXPECT_EQ(FadeAt(model, 5), 0x77u);
  EXPECT_EQ(Peek<uint8_t>(model + offsetof(NamedItemEntries, hidden)), 0);
  EXPECT_EQ(Peek<uint8_t>(EntryAt(model, 0) + kItemEntryShown), 1);
}

TEST_F(SlideTaskTest, AClosingSlideWaitsForEachPartThenTakesItOutAndHidesThePicture) {
  const uint32_t model = NewModel();
  // The parts as the opening left them.
  for (const uint32_t i : {1u, 2u, 4u}) {
    SetPair(EntryAt(model, i) + kItemEntryPosition, kRestX, kRestY);
    // Differs from the end fade of 200, so a part still waiting can be told from one the task has
    // written.
    Poke<uint32_t>(EntryAt(model, i) + kItemEntryWord512, 0x55);
  }
  const uint32_t task = NewSlide(model, 1);
  for (int counter = 30; counter >= -1; --counter) {
    ASSERT_TRUE(IsLiveBlock(task)) << counter;
    UpdateParent();
    if (counter > 14) {
      EXPECT_EQ(FadeAt(model, 1), 0x55u) << counter;
      EXPECT_EQ(FadeAt(model, 0), kEndFade) << counter;
    }
    // Part 1 is 7/14 of the way from its start to its end here, the same values as at counter 7 of
    // an opening slide.
    if (counter == 7) {
      EXPECT_EQ(PositionAt(model, 1), (Floats{kRestX + kSlide / 2, kRestY}));
      EXPECT_EQ(FadeAt(model, 1), kEndFade / 2);
    }
    if (counter == 0) {
      EXPECT_EQ(PositionAt(model, 2), (Floats{kRestX + kSlide, kRestY}));
    }
  }
  EXPECT_FALSE(IsLiveBlock(task));
  // Counter -1 lies just before the start: 200 x (-1/14) truncates to -14.
  EXPECT_EQ(FadeAt(model, 1), uint32_t(-14));
  // The constructor takes its ends from entry 0, so a slide made after this one finds 100, 50 and
  // 200 there again and not the slid-out values.
  EXPECT_EQ(PositionAt(model, 0), (Floats{kRestX, kRestY})) << "part entry 0 ends at its end values";
  EXPECT_EQ(FadeAt(model, 0), kEndFade);
  EXPECT_EQ(Peek<uint8_t>(model + offsetof(NamedItemEntries, hidden)), 1);
  EXPECT_EQ(Peek<uint8_t>(EntryAt(model, 0) + kItemEntryShown), 0);
}

TEST_F(SlideTaskTest, EqualFadesLeaveEveryFadeAtTheStart) {
  const uint32_t model = NewModel();
  // The end fade is taken from entry 0, so it is now 0 like the start fade. Entries 1, 2 and 4
  // still begin at 0x77, so reading 0 there proves that the fade is written.
  Poke<uint32_t>(EntryAt(model, 0) + kItemEntryWord512, 0);
  NewSlide(model, 0);
  for (int counter = 0; counter <= 31; ++counter) {
    UpdateParent();
    for (const uint32_t i : {0u, 1u, 2u, 4u}) EXPECT_EQ(FadeAt(model, i), 0u) << counter << " " << i;
  }
}

TEST_F(SlideTaskTest, ATaskWithoutATargetOrEntriesEndsAtItsFirstUpdate) {
  struct Case {
    std::string name;
    bool model;
    uint32_t entries;
  };
  for (const Case& test : {Case{"no target", false, kEntries}, Case{"no entries", true, 0}}) {
    SCOPED_TRACE(test.name);
    // The constructor gets the null model too, so it has to cope with a missing target before any
    // update runs.
    const uint32_t model = test.model ? NewModel(test.entries) : 0;
    const uint32_t task = NewSlide(model, 0);
    UpdateParent();
    EXPECT_FALSE(IsLiveBlock(task));
    if (model) {
      EXPECT_EQ(FadeAt(model, 1), 0x77u);
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
