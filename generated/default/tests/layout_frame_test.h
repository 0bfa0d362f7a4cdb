#pragma once
// Fixture of the tests of a layout's frame: the layout class's deleting
// entry, a scripted shared generator, and definition trees (a group of
// static blocks with parts and keys) for the layouts that read blocks.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_definition_builder.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {

using testing::KeySpec;
using testing::PartNodeSpec;

class LayoutFrameTest : public LayoutTest {
 protected:
  LayoutFrameTest();

  // The next values of the shared generator: its next word and its next
  // fraction (0.5 when none is queued).
  std::deque<uint32_t> words_;
  std::deque<float> fractions_;
  int draws_ = 0;

  // A definition tree whose group "menu" holds the blocks, with one curve:
  // a straight ease that reaches half way at the key's end.
  uint32_t Definition(const std::vector<std::pair<std::string, testing::Bytes>>& blocks);
  // A layout of the owner in group "menu", made by the layout class.
  uint32_t NewOwnedLayout(uint32_t owner);

  testing::DefinitionBuilder b_;
};

}  // namespace orvane::main_image
