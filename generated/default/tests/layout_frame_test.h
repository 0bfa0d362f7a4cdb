#pragma once
// Fixture of the tests of a layout's frame: the constants of the geometry
// pass, nested layouts and emitters, the layout class's deleting entry, a
// scripted shared generator, and small definition trees (a group of static
// blocks with parts and keys) for the layouts that read blocks.

#include <cstdint>
#include <deque>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_test.h"
#include "generated/default/tests/packed_tree_builder.h"

namespace orvane::main_image {

inline constexpr float kRadiansToAngle = float(180 / std::numbers::pi);
inline constexpr float kAngleToRadians = float(std::numbers::pi / 180);

// A part of a static block: its name, kind and inheritance flags, its keys
// (definition nodes) and its children.
struct PartNodeSpec {
  std::string name;
  uint32_t kind = kImagePart;
  uint32_t flags = 0;
  std::vector<testing::Bytes> keys;
  std::vector<PartNodeSpec> children;
  // The emitter's spawn list (kind 4).
  std::vector<std::pair<std::string, std::string>> spawns;
  uint32_t area = 0;
  uint32_t limit = 4;
};

class LayoutFrameTest : public LayoutTest {
 protected:
  LayoutFrameTest();

  // The next values of the shared generator: its next word and its next
  // fraction (0.5 when none is queued).
  std::deque<uint32_t> words_;
  std::deque<float> fractions_;
  int draws_ = 0;

  // --- definition trees ---
  testing::Bytes PartNode(const PartNodeSpec& spec);
  testing::Bytes Block(const std::vector<PartNodeSpec>& parts, int32_t end = 30, int32_t loop = -1);
  // A key of a part of `kind` at `frame`: held (mode 2) or tweened towards
  // the next key (mode 3), with a position, an alpha, an event and the key
  // tables of nested layouts and emitters.
  struct KeySpec {
    float frame = 0;
    int32_t mode = 2;
    float x = 0, y = 0;
    uint32_t alpha = 255;
    std::string event;
    std::string group = "menu", block;
    int32_t orientation = 0;
    int32_t curve = -1;  // the position curve's index, -1 for none
    float interval = 1, speed = 0;
  };
  testing::Bytes KeyNode(const KeySpec& key);
  // A definition tree whose group "menu" holds the blocks, with one curve:
  // a straight ease that reaches half way at the key's end.
  uint32_t Definition(const std::vector<std::pair<std::string, testing::Bytes>>& blocks);
  // A layout of the owner in group "menu", made by the layout class.
  uint32_t NewOwnedLayout(uint32_t owner);

  testing::TreeBuilder b_;
};

}  // namespace orvane::main_image
