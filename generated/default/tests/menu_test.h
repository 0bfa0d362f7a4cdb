#pragma once
// Fixture of the menu and dialog tests: the menu item and menu bases as
// doubles (the base builds its item list at construction, the focus change
// records the item and tells it), an input source probe whose record the
// tests drive, a cursor layer, and the menus' virtual tables.

#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/text_ui_test.h"

namespace orvane::main_image {

class MenuTest : public TextUiTest {
 protected:
  MenuTest();

  uint32_t NewStringVector(const std::vector<std::string>& texts);
  std::vector<std::string> ReadStrings(uint32_t vector);
  uint32_t ItemBox(uint32_t item) { return Peek<uint32_t>(item + 84); }
  // A box's top-left corner: its frame's position.
  std::pair<float, float> BoxPosition(uint32_t box);

  uint32_t result_ = 0;
  uint32_t record_ = 0;
  uint32_t source_ = 0;
  uint32_t cursor_ = 0;
  std::vector<std::pair<uint32_t, uint32_t>> focused_;  // (owner, item)
  std::vector<uint32_t> base_destroyed_;
};

}  // namespace orvane::main_image
