#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/tests/focus_test.h"
#include "generated/default/widgets/focus_navigator.h"

namespace orvane::main_image {
namespace {

// The searches start from the rectangle (0, 0)-(10, 10), centre (5, 5).
class FocusSearchTest : public FocusTest {
 protected:
  uint32_t InDirection(int32_t code) {
    return Call<uint32_t>(sym::TaskGroupC_FindInDirection, navigator_, Point(0, 0), Point(10, 10), code);
  }
  // An item centred at (x, y).
  uint32_t ItemAt(const std::string& name, float x, float y) { return NewItem(name, {x - 1, y - 1, x + 1, y + 1}); }
};

TEST_F(FocusSearchTest, EachCodeSearchesItsOwnWedge) {
  const uint32_t right = ItemAt("right", 25, 5);
  const uint32_t down = ItemAt("down", 5, 25);
  const uint32_t left = ItemAt("left", -15, 5);
  const uint32_t up = ItemAt("up", 5, -15);
  struct Case {
    int32_t code;
    uint32_t found;
  };
  for (const Case& test : {Case{kDirectionRight, right}, Case{kDirectionDown, down}, Case{kDirectionLeft, left},
                           Case{kDirectionUp, up}}) {
    SCOPED_TRACE(test.code);
    EXPECT_EQ(InDirection(test.code), test.found);
  }
}

TEST_F(FocusSearchTest, CodesOutsideOneToFourAskNoItem) {
  ItemAt("a", 25, 5);
  for (const int32_t code : {0, 5, -1}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(InDirection(code), 0u);
  }
  EXPECT_TRUE(rect_queries_.empty());
}

// The wedge of code 1 from (0, 0)-(10, 10) holds x - 5 >= y and
// x - 5 >= 10 - y: its edges are the 45-degree lines through (5, 0) and
// (5, 10), which meet at (10, 5).
TEST_F(FocusSearchTest, CentresOnAWedgeEdgeAreInside) {
  struct Case {
    const char* what;
    float x, y;
    bool found;
  };
  const std::vector<Case> cases = {
      {"on the upper edge", 15, 10, true},
      {"just beyond it", 15, 10.5f, false},
      {"on the lower edge", 15, 0, true},
      {"just beyond it", 15, -0.5f, false},
      {"where the edges meet", 10, 5, true},
      {"just behind", 9.5f, 5, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const uint32_t item = ItemAt(test.what, test.x, test.y);
    EXPECT_EQ(InDirection(kDirectionRight), test.found ? item : 0u);
    Poke<uint8_t>(item + offsetof(TaskGroupB, enabled), 0);  // out of the next case's way
  }
}

TEST_F(FocusSearchTest, TheNearestQualifyingItemWins) {
  const uint32_t focused = ItemAt("focused", 15, 5);
  const uint32_t upper = ItemAt("upper", 25, 2);  // 23 from the centre
  const uint32_t lower = ItemAt("lower", 25, 8);  // 23 too, added later
  const uint32_t disabled = ItemAt("disabled", 20, 5);
  const uint32_t locked = ItemAt("locked", 21, 5);
  ItemAt("outside", 12, 14);  // nearer, but outside the wedge
  Poke<uint8_t>(disabled + offsetof(TaskGroupB, enabled), 0);
  Poke<uint8_t>(locked + offsetof(TaskGroupB, unfocusable), 1);
  Call(sym::TaskGroupC_SetFocus, navigator_, focused);
  rect_queries_.clear();

  EXPECT_EQ(InDirection(kDirectionRight), upper);
  // Skipped items are not asked for their rectangle.
  EXPECT_EQ(rect_queries_.count(focused), 0u);
  EXPECT_EQ(rect_queries_.count(disabled), 0u);
  EXPECT_EQ(rect_queries_.count(locked), 0u);
  EXPECT_EQ(rect_queries_[lower], 1);
}

TEST_F(FocusSearchTest, ItemsAtTheSearchLimitAreNotFound) {
  ItemAt("far", 5 + kTestSearchLimit, 5);
  EXPECT_EQ(InDirection(kDirectionRight), 0u);
  const uint32_t nearer = ItemAt("nearer", 4 + kTestSearchLimit, 5);
  EXPECT_EQ(InDirection(kDirectionRight), nearer);
}

// A point given as both corners is its own centre: an item centred there
// passes every half-plane of every code, at distance 0.
TEST_F(FocusSearchTest, ADegenerateRectangleFindsAnItemAtItsPoint) {
  const uint32_t here = ItemAt("here", 7, 7);
  ItemAt("near", 7.5f, 7.5f);
  for (const int32_t code : {kDirectionRight, kDirectionDown, kDirectionLeft, kDirectionUp}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindInDirection, navigator_, Point(7, 7), Point(7, 7), code), here);
  }
}

// From a at (0, 0)-(10, 10): b is the geometric neighbour to the right, c a
// linked one further away, d disabled and e unfocusable.
TEST_F(FocusSearchTest, LinksDecideWhereTheyNameTheDirection) {
  const uint32_t a = NewItem("a", {0, 0, 10, 10});
  const uint32_t b = NewItem("b", {20, 0, 30, 10});
  const uint32_t c = NewItem("c", {0, 40, 10, 50});
  const uint32_t d = NewItem("d", {0, 60, 10, 70});
  const uint32_t e = NewItem("e", {0, 80, 10, 90});
  Poke<uint8_t>(d + offsetof(TaskGroupB, enabled), 0);
  Poke<uint8_t>(e + offsetof(TaskGroupB, unfocusable), 1);

  struct Case {
    const char* what;
    std::vector<Link> links;
    uint8_t fallback;
    uint32_t found;
  };
  const std::vector<Case> cases = {
      {"no links: geometric", {}, 0, b},
      {"only another item's links", {{b, kDirectionRight, c}}, 0, b},
      {"a link for the direction", {{a, kDirectionDown, d}, {a, kDirectionRight, c}}, 0, c},
      {"links, none for the direction", {{a, kDirectionDown, c}, {b, kDirectionRight, c}}, 0, 0},
      {"links, none for it, falling back", {{a, kDirectionDown, c}}, 1, b},
      {"the first matching link decides", {{a, kDirectionRight, d}, {a, kDirectionRight, c}}, 1, 0},
      {"an unfocusable target", {{a, kDirectionRight, e}}, 1, 0},
      {"no target", {{a, kDirectionRight, 0}}, 1, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    SetLinks(test.links);
    Poke<uint8_t>(navigator_ + offsetof(TaskGroupC, link_fallback), test.fallback);
    EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindNeighbour, navigator_, a, kDirectionRight), test.found);
  }
}

// A navigator whose links found no room for their head searches
// geometrically.
TEST_F(FocusSearchTest, WithoutALinksHeadTheSearchIsGeometric) {
  const uint32_t a = NewItem("a", {0, 0, 10, 10});
  const uint32_t b = NewItem("b", {20, 0, 30, 10});
  Poke<uint32_t>(navigator_ + offsetof(TaskGroupC, links) + 24, 0);
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindNeighbour, navigator_, a, kDirectionRight), b);
}

// v = dy * b + t is one fused multiply-add: here the rounded product would
// cancel t exactly and pass, the exact sum is just below zero.
TEST_F(FocusSearchTest, TheHalfPlaneTestRoundsOnce) {
  const float x = -0x1.002838p+0f;
  const float y = 0x1.000fdcp+0f;
  const float b = 0x1.00185ap+0f;
  ASSERT_EQ(y * b + x, 0.0f);
  const uint32_t item = NewItem("edge", {x, y, x, y});
  const uint32_t wedge = Alloc(48);
  const float planes[3][4] = {{1, 0, b, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  for (uint32_t i = 0; i < 12; ++i) Poke<float>(wedge + 4 * i, planes[i / 4][i % 4]);
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindInWedge, navigator_, Point(0, 0), wedge), 0u);
  boxes_[item] = {x, 2, x, 2};  // y = 2: clearly inside
  EXPECT_EQ(Call<uint32_t>(sym::TaskGroupC_FindInWedge, navigator_, Point(0, 0), wedge), item);
}

}  // namespace
}  // namespace orvane::main_image
