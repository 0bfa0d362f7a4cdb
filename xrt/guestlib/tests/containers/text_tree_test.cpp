/*
 * Exercises a guest tree keyed by strings through insertion, exact lookup, lower-bound search and
 * an in-order walk. The fixture constructs one empty tree in guest memory for each test, and the
 * calls that need a shape get the same kShape, because the node layout follows from it. Keys are
 * read back at node offset 12 and the element count at tree offset 28, so the tests pin the guest
 * layout along with the results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xrt/guestlib/containers/string.h"
#include "xrt/guestlib/containers/text_tree.h"
#include "xrt/guestlib/tests/containers/container_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace xrt::containers {
namespace {

// A map of strings to one word: 12 links, the 28-byte key, the word, then
// the colour and end marker.
constexpr TreeShape kShape{sizeof(GuestString) - sizeof(uint32_t) + 4};  // the key's other 24 bytes, the word

class TextTreeTest : public ContainerTest {
 protected:
  TextTreeTest() : tree_(Alloc(sizeof(GuestTree))) {
    kit::GuestContext c = Guest();
    ConstructTree(c, LibraryHeap(), gp<GuestTree>(tree_), kShape);
  }

  gp<TreeNode> Insert(const std::string& text) {
    kit::GuestContext c = Guest();
    return InsertText(c, LibraryHeap(), gp<GuestTree>(tree_), kShape, String(text), uint32_t(text.size()));
  }
  std::vector<std::string> Keys() {
    std::vector<std::string> out;
    const gp<GuestTree> tree(tree_);
    // The head node is the end position, so the walk stops when it comes back to it.
    for (gp<TreeNode> n = FirstInTree(tree); n != gp<TreeNode>(tree->head); n = NextInTree(n, kShape)) {
      out.push_back(Text(n.address() + 12));
    }
    return out;
  }

  uint32_t tree_;
};

TEST_F(TextTreeTest, KeepsTheLibrarysStringOrder) {
  for (const char* text : {"beta", "alpha", "", "alphabet", "\xE9t\xE9", "Zed", "alpha", "a long key of many bytes"}) {
    ASSERT_TRUE(Insert(text)) << text;
  }
  // Bytes compare unsigned, so 0xE9 comes last; a prefix goes first.
  EXPECT_EQ(Keys(), (std::vector<std::string>{"", "Zed", "a long key of many bytes", "alpha", "alphabet", "beta",
                                              "\xE9t\xE9"}));
  // Eight texts went in with "alpha" twice, which leaves 7. The second "alpha" still returned a
  // node, or the assertion in the loop would have failed.
  EXPECT_EQ(Peek<uint32_t>(tree_ + 28), 7u) << "an equal key is found, not inserted";
  EXPECT_EQ(Insert("alpha"), FindText(gp<GuestTree>(tree_), kShape, String("alpha"), 5));
}

TEST_F(TextTreeTest, LowerBoundsAndMisses) {
  for (const char* text : {"b", "d", "f"}) Insert(text);
  const gp<GuestTree> tree(tree_);
  struct Case {
    std::string text;
    std::string bound;  // "" for the end
  };
  // The bound is the first key not less than the text. "ba" sorts after its prefix "b" and so
  // lands on "d"; "g" is beyond "f" and gets the head.
  for (const Case& test : {Case{"a", "b"}, Case{"b", "b"}, Case{"c", "d"}, Case{"f", "f"}, Case{"g", ""},
                           Case{"ba", "d"}}) {
    const gp<TreeNode> bound = TextLowerBound(tree, kShape, String(test.text), uint32_t(test.text.size()));
    EXPECT_EQ(bound == gp<TreeNode>(tree->head) ? "" : Text(bound.address() + 12), test.bound) << test.text;
  }
  EXPECT_FALSE(FindText(tree, kShape, String("c"), 1));
  EXPECT_TRUE(FindText(tree, kShape, String("d"), 1));
}

TEST_F(TextTreeTest, WithoutRoomNothingIsInserted) {
  Insert("first");
  // Whichever of the two allocations is refused, the insert must give null and leave no half-made
  // node linked: the walk below still finds "first" alone.
  for (uint32_t failing : {1u, 2u}) {
    testkit::FailingAllocator fail(failing);
    EXPECT_FALSE(Insert("a key long enough for the heap")) << failing;
  }
  EXPECT_EQ(Keys(), std::vector<std::string>{"first"});
}

}  // namespace
}  // namespace xrt::containers
