#pragma once
// Fixture of the focus navigator's tests: a navigator built by its
// constructor whose own slots log what they hear, with an item list, and
// probe items with a rectangle each whose focus and activation slots log
// too. The image's constants are the
// game's: centre factor 0.5, search limit 1000, zero, one and minus one.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "generated/default/tests/main_image_test.h"
#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {

inline constexpr float kTestSearchLimit = 1000.0f;

class FocusTest : public MainImageTest {
 protected:
  FocusTest();

  using Box = std::array<float, 4>;  // left, top, right, bottom

  // A probe item built by the item constructor and added to the navigator.
  uint32_t NewItem(const std::string& name, Box box);
  // The item's own slots, without adding it.
  uint32_t NewLooseItem(const std::string& name, Box box);

  // Replaces the navigator's links by these entries (source, code, target),
  // equal sources kept in the order given.
  struct Link {
    uint32_t source;
    int32_t code;
    uint32_t target;
  };
  void SetLinks(std::vector<Link> links);

  // Runs the navigator's constructor again, keeping the probe table.
  void ConstructWith(uint32_t input_record);

  std::string Name(uint32_t item) const;
  std::vector<std::string> TakeLog();
  std::pair<float, float> RememberedPoint() { return {Peek<float>(navigator_ + 96), Peek<float>(navigator_ + 100)}; }
  void SetRememberedPoint(float x, float y);
  uint32_t Focused();
  ByValue<Vec2> Point(float x, float y) { return ByValue<Vec2>{MakeVec2(x, y)}; }

  uint32_t navigator_ = 0;
  uint32_t navigator_table_ = 0;
  std::map<uint32_t, Box> boxes_;
  std::map<uint32_t, std::string> names_;
  std::map<uint32_t, int> rect_queries_;
  std::vector<std::string> log_;
  // The remembered point as the navigator's focus-changed slot saw it.
  std::pair<float, float> point_at_change_;
};

}  // namespace orvane::main_image
