/*
 * Checks the stable merge sort of a guest vector of item addresses against hand-made cases, a host
 * sort and a range with its bounds swapped. NewItems lays the items out in guest memory, the sort
 * reorders the address words and not the items, and Sorted turns the result back into positions in
 * the input. Because the addresses are unique, items with equal keys can still be told apart,
 * which is what makes stability visible.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "xrt/guestlib/containers/merge_sort.h"
#include "xrt/guestlib/tests/containers/container_test.h"

namespace xrt::containers {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Items of two float keys in guest memory, sorted by the kind of predicate
// the game uses: the larger first key first, then the smaller second key;
// false whenever a key is not a number.
struct Item {
  float first;
  float second;
};

class MergeSortTest : public ContainerTest {
 protected:
  // The items' addresses in a vector, in the given order.
  uint32_t NewItems(const std::vector<Item>& items) {
    const uint32_t vector = Alloc(sizeof(GuestVector));
    // The extra word keeps the request above zero when there are no items.
    const uint32_t storage = Alloc(static_cast<uint32_t>(items.size()) * 4 + 4);
    for (size_t i = 0; i < items.size(); ++i) {
      const uint32_t item = Alloc(8);
      Poke<float>(item, items[i].first);
      Poke<float>(item + 4, items[i].second);
      Poke<uint32_t>(storage + uint32_t(i) * 4, item);
    }
    Poke<uint32_t>(vector + 12, storage);
    Poke<uint32_t>(vector + 16, storage + static_cast<uint32_t>(items.size()) * 4);
    // The word at +20 equals the end at +16: the vector is full, with no spare room.
    Poke<uint32_t>(vector + 20, storage + static_cast<uint32_t>(items.size()) * 4);
    return vector;
  }

  bool Before(uint32_t a, uint32_t b) {
    const float a1 = Peek<float>(a), b1 = Peek<float>(b);
    // Comparisons with a NaN are false, so a NaN first key makes this false in both directions. A
    // NaN second key matters only when the first keys are equal.
    return a1 > b1 || (a1 == b1 && Peek<float>(a + 4) < Peek<float>(b + 4));
  }

  // The positions (in the given order) of the sorted items.
  std::vector<int> Sorted(const std::vector<Item>& items) {
    const uint32_t vector = NewItems(items);
    const std::vector<uint32_t> given = Words(vector);
    kit::GuestContext c = Guest();
    StableSortVector(c, gp<GuestVector>(vector), [this](uint32_t a, uint32_t b) { return Before(a, b); });
    std::vector<int> order;
    for (uint32_t item : Words(vector)) {
      // A word that was not in the input would give the position items.size(), which no expected
      // order contains.
      order.push_back(static_cast<int>(std::find(given.begin(), given.end(), item) - given.begin()));
    }
    return order;
  }

  std::vector<uint32_t> Words(uint32_t vector) {
    std::vector<uint32_t> words;
    for (uint32_t at = Peek<uint32_t>(vector + 12); at < Peek<uint32_t>(vector + 16); at += 4) {
      words.push_back(Peek<uint32_t>(at));
    }
    return words;
  }
};

struct SortCase {
  std::string name;
  std::vector<Item> items;
  // Entry k is the input position of the item that comes out at place k: {1, 0} swaps two items.
  std::vector<int> order;
};

class SortCases : public MergeSortTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortCases, GiveADefiniteOrderOfTheSameItems) { EXPECT_EQ(Sorted(GetParam().items), GetParam().order); }

// In NotANumberAmongOrderedRuns, merging runs of one, two and four by hand turns the first keys 1,
// 2, NaN, 4, 3 into the runs (2, 1) (NaN, 4) (3), then (2, 1, NaN, 4) (3), then 3, 2, 1, NaN, 4,
// which are positions 4, 1, 0, 2, 3. The 4 stays last because it is not before the NaN ahead of
// it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortCases,
    ::testing::Values(SortCase{"Empty", {}, {}}, SortCase{"One", {{1, 1}}, {0}},
                      SortCase{"LargerFirstKeyFirst", {{2, 0}, {3, 0}}, {1, 0}},
                      SortCase{"SmallerSecondKeyFirst", {{2, 5}, {2, 1}}, {1, 0}},
                      SortCase{"EqualItemsKeepTheirOrder", {{1, 1}, {2, 2}, {1, 1}, {2, 2}, {1, 1}}, {1, 3, 0, 2, 4}},
                      // A key that is not a number is neither before nor after
                      // any other: the merge leaves such an item where its runs
                      // put it, and every item comes out once.
                      SortCase{"NotANumberFirstKey", {{1, 0}, {kNaN, 0}, {3, 0}}, {2, 0, 1}},
                      SortCase{"NotANumberAmongOrderedRuns", {{1, 0}, {2, 0}, {kNaN, 0}, {4, 0}, {3, 0}},
                               {4, 1, 0, 2, 3}},
                      SortCase{"NotANumberSecondKey", {{2, kNaN}, {2, 1}, {2, 0}}, {0, 2, 1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MergeSortTest, NumbersSortAsAStableSortDoesAndNotANumberLosesNothing) {
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const bool with_nan = round % 2 == 1;
    // With 37 to 56 items and at most 15 different key pairs, ties are certain in the rounds
    // without NaN, so stability is put to the test.
    std::vector<Item> items(37 + round);
    for (Item& item : items) {
      item.first = static_cast<float>(random() % 5);
      item.second = static_cast<float>(random() % 3);
      if (with_nan && random() % 4 == 0) item.first = kNaN;
    }
    const std::vector<int> order = Sorted(items);
    std::vector<int> each = order;
    std::sort(each.begin(), each.end());
    std::vector<int> all(items.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    EXPECT_EQ(each, all) << "every item once";
    // With NaN keys the predicate is no strict weak ordering, which std::stable_sort requires, so
    // those rounds check only that no item is lost or doubled.
    if (!with_nan) {
      std::vector<int> expected = all;
      std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return items[a].first > items[b].first || (items[a].first == items[b].first && items[a].second < items[b].second);
      });
      EXPECT_EQ(order, expected);
    }
  }
}

TEST_F(MergeSortTest, ARangeThatRunsBackwardsTrapsAndStaysAsItIs) {
  const uint32_t vector = NewItems({{1, 0}, {2, 0}});
  const uint32_t first = Peek<uint32_t>(vector + 12);
  // Swaps the two bounds, so that the first lies 8 bytes, two words, after the last.
  Poke<uint32_t>(vector + 12, first + 8);
  Poke<uint32_t>(vector + 16, first);
  const std::vector<uint8_t> before(base() + first, base() + first + 8);
  kit::GuestContext c = Guest();
  int calls = 0;
  StableSortVector(c, gp<GuestVector>(vector), [&](uint32_t, uint32_t) { return ++calls, true; });
  EXPECT_EQ(IteratorTraps(), 1u);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(std::vector<uint8_t>(base() + first, base() + first + 8), before);
}

}  // namespace
}  // namespace xrt::containers
