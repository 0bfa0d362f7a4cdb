#pragma once
// Fixture of the animated layouts' tests: the image's constants and key
// texts, definition trees from the tree builder opened by the packed-tree
// reader, and an abort that ends the routine under test.

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_image_data.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/tests/packed_tree_builder.h"
#include "xrt/testkit/live_blocks.h"

namespace orvane::main_image {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Where a part keeps its evaluated state and its key slots.
inline constexpr uint32_t kEvaluated = offsetof(LayoutPart, evaluated);
inline constexpr uint32_t kKeys = offsetof(LayoutPart, key_slots);

// What the guest abort throws: the program has ended.
struct GameAborted {};

using xrt::testkit::LiveBlocks;

class LayoutTest : public MainImageTest {
 protected:
  LayoutTest();

  // The texts of a guest vector of strings.
  std::vector<std::string> Strings(uint32_t vector);
  // A zero-terminated guest string.
  std::string ReadCString(uint32_t at);
  // Writes a zero-terminated string into the image at a data symbol.
  void PokeText(DataSymbol symbol, const std::string& text);

  // A reader over the file (mode 2, as the loaders attach one).
  uint32_t Open(const testing::Bytes& file);
  // A node reference on scratch memory.
  uint32_t Ref(uint32_t tree = 0, uint32_t node = 0);
  uint32_t Root(uint32_t tree);
  uint32_t Find(uint32_t container, const std::string& key);
  uint32_t Child(uint32_t container, uint32_t index);

  // A layout record with `parts` zeroed parts on the guest heap (part i's
  // parent is i - 1), as far as the routines under test read it.
  uint32_t NewLayout(uint32_t parts);
  uint32_t Part(uint32_t layout, uint32_t i);
  // The definition header's and resource table's key texts, messages and
  // values (format "LAYOUT", target "CONSOLE", version 2), and the image
  // items' keys.
  void SeedDefinitionTexts();
  // A definition library holding the trees, in load order.
  uint32_t NewLibrary(const std::vector<uint32_t>& trees);
  // A vector of words on the guest heap, at a layout's vector field.
  void SetWords(uint32_t vector, const std::vector<uint32_t>& words);

  // printf's (format, first argument) pairs, and the aborts.
  std::vector<std::pair<uint32_t, uint32_t>> printed_;
  int aborts_ = 0;
};

}  // namespace orvane::main_image
