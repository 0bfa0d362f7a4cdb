/*
 * Exercises the guest vector's growth, reserve, erase, clear, checked access and destruction on
 * real guest memory. The tests read the vector's words directly: the proxy at offset 0, the first
 * element at 12, the end of the elements at 16 and the end of the storage at 20. Some operations
 * are called by routine name through Member, others through their host functions. Where a call
 * must fail, the tests compare the vector or its elements with their earlier state, and the
 * checked operations must also count a trap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "xrt/guestlib/containers/vector.h"
#include "xrt/guestlib/tests/containers/container_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace xrt::containers {
namespace {

class VectorTest : public ContainerTest {
 protected:
  // Construction gives the vector the proxy that clear insists on; a vector whose proxy word is 0
  // makes clear trap.
  uint32_t NewVector() {
    const uint32_t vector = Alloc(sizeof(GuestVector));
    kit::GuestContext c = Guest();
    ConstructVector(c, LibraryHeap(), gp<GuestVector>(vector));
    return vector;
  }
  // push_back takes the address of an element rather than its value, so the word first goes into a
  // guest slot of its own.
  void PushBack(uint32_t vector, uint32_t value) {
    const uint32_t element = Alloc(4);
    Poke<uint32_t>(element, value);
    Member("std::vector::push_back", {vector, element});
  }
  std::vector<uint32_t> Words(uint32_t vector) {
    std::vector<uint32_t> words;
    // Steps by four bytes whatever the element type, so a table of 16-byte records reads as four
    // words for each record. An empty or backwards range gives no words.
    for (uint32_t at = Peek<uint32_t>(vector + 12); at < Peek<uint32_t>(vector + 16); at += 4) {
      words.push_back(Peek<uint32_t>(at));
    }
    return words;
  }
  uint32_t CapacityOf(uint32_t vector) { return (Peek<uint32_t>(vector + 20) - Peek<uint32_t>(vector + 12)) / 4; }
};

TEST_F(VectorTest, PushBackGrowsByHalfAndFreesTheOldStorage) {
  const uint32_t vector = NewVector();
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(vector)), vector) << "the proxy points back";
  // A full vector grows by half its capacity, rounded down, but by at least one element. The fifth
  // push takes 4 to 4 + 2 = 6, the seventh 6 to 9 and the tenth 9 to 9 + 4 = 13.
  const uint32_t kCapacities[] = {1, 2, 3, 4, 6, 6, 9, 9, 9, 13};
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 10; ++i) {
    // The storage address and the fullness are read before the push, which may replace both.
    // Testing `old` as well leaves out the first push, where there is no earlier block to be
    // freed.
    const uint32_t old = Peek<uint32_t>(vector + 12);
    const bool full = Peek<uint32_t>(vector + 16) == Peek<uint32_t>(vector + 20);
    PushBack(vector, 100 + i);
    expected.push_back(100 + i);
    EXPECT_EQ(CapacityOf(vector), kCapacities[i]) << "after " << i + 1;
    if (full && old) {
      EXPECT_FALSE(IsLive(old)) << "after " << i + 1;
    }
  }
  EXPECT_EQ(Words(vector), expected);

  // An element of the vector's own storage survives the move.
  PushBack(vector, 110);
  PushBack(vector, 111);
  PushBack(vector, 112);
  // Thirteen elements now fill the capacity of 13, so the next push must reallocate while its
  // argument points into the block being replaced. The element has to be read before that block is
  // freed; with spare room the case would not arise.
  ASSERT_EQ(CapacityOf(vector), VectorCount(gp<GuestVector>(vector), 4));
  Member("std::vector::push_back", {vector, Peek<uint32_t>(vector + 12)});
  EXPECT_EQ(Words(vector).back(), 100u);

  // Both addresses are saved first because destruction clears the vector's pointer to its storage.
  const uint32_t storage = Peek<uint32_t>(vector + 12);
  const uint32_t proxy = Peek<uint32_t>(vector);
  kit::GuestContext c = Guest();
  DestroyVector(c, LibraryHeap(), gp<GuestVector>(vector));
  EXPECT_FALSE(IsLive(storage));
  EXPECT_FALSE(IsLive(proxy));
  EXPECT_EQ(Peek<uint32_t>(vector + 12), 0u);
}

TEST_F(VectorTest, TheSharedTextureTablesPushBackCopiesWholeRecords) {
  const uint32_t table = NewVector();
  const uint32_t record = Alloc(16);
  for (uint32_t i = 0; i < 3; ++i) {
    // The same guest record is overwritten in each round, so the table must hold copies. The third
    // record, for example, consists of the words 0x200 to 0x203.
    for (uint32_t word = 0; word < 4; ++word) Poke<uint32_t>(record + 4 * word, 0x100 * i + word);
    Member("std::vector<SharedTextureRecord>::push_back", {table, record});
    EXPECT_EQ(Peek<uint32_t>(table + 20) - Peek<uint32_t>(table + 12), 16 * (i + 1)) << "capacity 1, 2, 3";
  }
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t word = 0; word < 4; ++word) expected.push_back(0x100 * i + word);
  }
  EXPECT_EQ(Words(table), expected);
}

TEST_F(VectorTest, AVectorThatFindsNoRoomIsLeftAsItWas) {
  const uint32_t vector = NewVector();
  PushBack(vector, 1);
  // One element fills the capacity of 1, so the second push needs new storage. When that is
  // refused, the 24 bytes of the vector, pointers included, must stay as they are here.
  const std::vector<uint8_t> before(base() + vector, base() + vector + 24);
  {
    testkit::FailingAllocator fail(1);
    PushBack(vector, 2);
  }
  EXPECT_EQ(std::vector<uint8_t>(base() + vector, base() + vector + 24), before);
  EXPECT_EQ(Words(vector), std::vector<uint32_t>{1});
}

TEST_F(VectorTest, ReserveOfStringsMovesThemWhole) {
  const uint32_t strings = NewVector();
  // The vector is put together by hand with two 28-byte string slots, both in use, so it is full.
  // The block comes from the guest heap because reserve has to free it.
  const uint32_t storage = HeapBlock(2 * 28);
  Poke<uint32_t>(strings + 12, storage);
  Poke<uint32_t>(strings + 16, storage + 56);
  Poke<uint32_t>(strings + 20, storage + 56);
  Member("std::string::from_cstring", {storage, String("stage01")});
  // "stage01" fits the 15 characters a string holds within itself, while this text of 24
  // characters needs a heap block. The move is thus tested for both forms.
  Member("std::string::from_cstring", {storage + 28, String("a text on the guest heap")});
  const uint32_t heap_text = HeapText(storage + 28);

  Member("std::vector<std::string>::reserve", {strings, 5});
  const uint32_t moved = Peek<uint32_t>(strings + 12);
  EXPECT_NE(moved, storage);
  EXPECT_FALSE(IsLive(storage));
  // Reserve gives exactly the five elements asked for, 140 bytes, and does not apply the growth by
  // half.
  EXPECT_EQ(Peek<uint32_t>(strings + 20) - moved, 5u * 28);
  EXPECT_EQ(Text(moved), "stage01");
  EXPECT_EQ(Text(moved + 28), "a text on the guest heap");
  // The moved string keeps the same heap block. If the old string were destroyed normally after a
  // plain copy of its bytes, that block would be freed under the new one.
  EXPECT_EQ(HeapText(moved + 28), heap_text) << "the heap text goes along";

  Member("std::vector<std::string>::reserve", {strings, 3});
  EXPECT_EQ(Peek<uint32_t>(strings + 12), moved) << "enough room already";

  // Ends the lives of both strings, 2 * 28 = 56 bytes. The heap text is released here, and the
  // capacity of 15 shows that the string is back to its inline buffer.
  Member("std::_Destroy_range<std::string>", {moved, moved + 56});
  EXPECT_FALSE(IsLive(heap_text));
  EXPECT_EQ(Capacity(moved + 28), 15u);
  // 0x10000000 strings of 28 bytes take 0x1C0000000 bytes, more than a 32-bit size can hold. Cut
  // to 32 bits it would read as 0xC0000000, so the request must be refused by its count.
  ExpectUnhandled([&] { Member("std::vector<std::string>::reserve", {strings, 0x10000000}); });
}

struct CheckCase {
  std::string name;
  uint32_t count;       // elements between first and last
  bool backwards;       // last before first
  uint32_t index;       // for the element check
  bool element_traps;
  bool back_traps;
};

class VectorChecks : public VectorTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(VectorChecks, TrapAndTouchNothingOutsideTheElements) {
  const CheckCase& p = GetParam();
  const uint32_t rows = Alloc(sizeof(GuestVector));
  // There is storage for four rows but at most three are in use. Index 3 therefore lies inside the
  // block and past the last element, which shows that the check goes by the end of the elements
  // and not by the capacity.
  const uint32_t storage = Alloc(4 * 36);
  Poke<uint32_t>(rows + 12, p.backwards ? storage + 36 : storage);
  Poke<uint32_t>(rows + 16, p.backwards ? storage : storage + p.count * 36);
  Poke<uint32_t>(rows + 20, storage + 4 * 36);
  const std::vector<uint8_t> before(base() + rows, base() + rows + 24);

  const auto row = static_cast<uint32_t>(Member("ChoiceRowVector::at", {rows, p.index}));
  // A trap yields address 0 in place of an element. Otherwise index 2 gives storage + 2 * 36 =
  // storage + 72, the same row that CheckedBack finds for a count of 3.
  EXPECT_EQ(row, p.element_traps ? 0 : storage + p.index * 36);
  EXPECT_EQ(IteratorTraps(), p.element_traps ? 1u : 0u);
  kit::GuestContext c = Guest();
  const uint32_t back = CheckedBack(c, gp<GuestVector>(rows), 36);
  EXPECT_EQ(back, p.back_traps ? 0 : storage + (p.count - 1) * 36);
  // The trap count runs on through the test, so this is the sum of both checks: 2 for an empty
  // vector, 1 for an index past the last, where the back element is still valid.
  EXPECT_EQ(IteratorTraps(), (p.element_traps ? 1u : 0u) + (p.back_traps ? 1u : 0u));
  EXPECT_EQ(std::vector<uint8_t>(base() + rows, base() + rows + 24), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, VectorChecks,
                         ::testing::Values(CheckCase{"Inside", 3, false, 2, false, false},
                                           CheckCase{"PastTheLast", 3, false, 3, true, false},
                                           CheckCase{"Empty", 0, false, 0, true, true},
                                           CheckCase{"RunsBackwards", 0, true, 0, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(VectorTest, ClearKeepsTheStorageOrTrapsOnABrokenVector) {
  const struct {
    const char* what;
    bool without_proxy;
    bool backwards;
    bool cleared;
  } cases[] = {
      {"a whole vector", false, false, true},
      {"no proxy", true, false, false},
      {"a range that runs backwards", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t vector = NewVector();
    for (uint32_t v : {1u, 2u, 3u}) PushBack(vector, v);
    const uint32_t first = Peek<uint32_t>(vector + 12);
    // The damage is done after the pushes, which need a whole vector to work on.
    if (c.without_proxy) Poke<uint32_t>(vector, 0);
    // Puts first one word after last, the smallest backwards range for four-byte elements.
    if (c.backwards) Poke<uint32_t>(vector + 12, Peek<uint32_t>(vector + 16) + 4);
    const std::vector<uint8_t> before(base() + vector, base() + vector + 24);
    // Earlier cases have left their traps in the count, so only the difference belongs to this
    // one.
    const size_t traps = IteratorTraps();

    Member("std::vector::clear", {vector});
    EXPECT_EQ(IteratorTraps() - traps, c.cleared ? 0u : 1u);
    if (c.cleared) {
      EXPECT_EQ(Peek<uint32_t>(vector + 12), first) << "the storage stays";
      EXPECT_EQ(Peek<uint32_t>(vector + 16), first);
      // Three pushes grew the capacity through 1 and 2 to 3, and clear must give none of it back.
      EXPECT_EQ(CapacityOf(vector), 3u);
      EXPECT_TRUE(IsLive(first));
    } else {
      EXPECT_EQ(std::vector<uint8_t>(base() + vector, base() + vector + 24), before);
    }
  }
}

TEST_F(VectorTest, TheLengthErrorEndsTheProgram) {
  ExpectUnhandled([&] { Member("std::vector::_Xlen", {}); });
  ExpectUnhandled([&] { Member("std::_Xlength_error", {}); });
  EXPECT_TRUE(log().Contains("length error"));
}

TEST_F(VectorTest, ArrayDestructionRunsTheElementDestructorFromTheLast) {
  std::vector<uint32_t> destroyed;
  // Stands in for a guest destructor: it notes the element address it receives in r3. The vector
  // is captured by reference, so it has to outlive the calls.
  const uint32_t destructor = NewRoutine([&](PPCContext& ctx, uint8_t*) { destroyed.push_back(uint32_t(ctx.r3)); });
  const uint32_t array = Alloc(3 * 36);
  Member("__ehvec_dtor", {array, 36, 3, destructor});
  EXPECT_EQ(destroyed, (std::vector<uint32_t>{array + 72, array + 36, array}));
  destroyed.clear();
  // With no elements the destructor must not run even once, although the walk starts from the end
  // of the array.
  Member("__ehvec_dtor", {array, 36, 0, destructor});
  EXPECT_TRUE(destroyed.empty());
}


TEST_F(VectorTest, EraseMovesTheLaterElementsDownOrTrapsOutsideThem) {
  // An empty range is valid and changes nothing. A range that runs backwards or ends past the last
  // element is refused whole: 3 to 5 must not erase the element at 3, although that one exists.
  const struct {
    const char* what;
    uint32_t from, to;  // element positions, counted from first
    bool erased;
    std::vector<uint32_t> words;
  } cases[] = {
      {"the first", 0, 1, true, {2, 3, 4}},
      {"a middle range", 1, 3, true, {1, 4}},
      {"the last", 3, 4, true, {1, 2, 3}},
      {"all", 0, 4, true, {}},
      {"nothing", 2, 2, true, {1, 2, 3, 4}},
      {"a range that runs backwards", 3, 1, false, {1, 2, 3, 4}},
      {"past the last", 3, 5, false, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t vector = NewVector();
    for (uint32_t v : {1u, 2u, 3u, 4u}) PushBack(vector, v);
    const uint32_t first = Peek<uint32_t>(vector + 12);
    const size_t traps = IteratorTraps();
    kit::GuestContext g = Guest();
    EXPECT_EQ(EraseElements(g, gp<GuestVector>(vector), first + 4 * c.from, first + 4 * c.to), c.erased);
    EXPECT_EQ(Words(vector), c.words);
    EXPECT_EQ(IteratorTraps() - traps, c.erased ? 0u : 1u);
  }
  // Before the first element.
  const uint32_t vector = NewVector();
  PushBack(vector, 1);
  kit::GuestContext g = Guest();
  const uint32_t first = Peek<uint32_t>(vector + 12);
  // The range starts one word before the first element but ends inside the vector, so only a check
  // of the lower bound can refuse it.
  EXPECT_FALSE(EraseElements(g, gp<GuestVector>(vector), first - 4, first + 4));
  EXPECT_EQ(Words(vector), std::vector<uint32_t>{1});
}

}  // namespace
}  // namespace xrt::containers
