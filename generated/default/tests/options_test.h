#pragma once
// Fixture of the options and button assignment tests: the menu container's
// fixture with a module loader whose mode number the test sets, the game
// data's settings and button assignment records, and doubles of the widget
// layer's blocker, question and message widgets and of the save task, each
// logged as a short line.

#include <string>

#include "generated/default/tests/container_test.h"

namespace orvane::main_image {

class OptionsTest : public ContainerTest {
 protected:
  OptionsTest();

  // A text at an address of the image's data.
  void PokeTextAt(uint32_t at, const std::string& text);
  // The words a virtual table of `count` slots starts with: the container's.
  void SeedDerivedTable(DataSymbol table, uint32_t count);

  int32_t mode_ = 0;
  uint32_t loader_ = 0;
  uint32_t save_data_ = 0;
  uint32_t settings_ = 0;  // the game data's settings record
  uint32_t assignments_[2] = {};
};

}  // namespace orvane::main_image
