#pragma once
// Definition trees of animated layouts for the tests and benchmarks: static
// blocks with their parts and the parts' keys, in a group "menu" of a
// definition that also holds one curve, a straight ease that reaches half
// way at the key's end.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/packed_tree_builder.h"

namespace orvane::main_image::testing {

// A part of a static block: its name, kind and inheritance flags, its keys
// (definition nodes) and its children.
struct PartNodeSpec {
  std::string name{};
  uint32_t kind = 0;
  uint32_t flags = 0;
  std::vector<Bytes> keys{};
  std::vector<PartNodeSpec> children{};
  // The emitter's spawn list (kind 4).
  std::vector<std::pair<std::string, std::string>> spawns{};
  uint32_t area = 0;
  uint32_t limit = 4;
};

// A key of a part at `frame`: held (mode 2) or tweened towards the next key
// (mode 3), with a position, an alpha, an angle, an event and the key tables
// of nested layouts and emitters.
struct KeySpec {
  float frame = 0;
  int32_t mode = 2;
  float x = 0, y = 0;
  uint32_t alpha = 255;
  std::string event{};
  std::string group = "menu", block{};
  int32_t orientation = 0;
  int32_t curve = -1;  // the position curve's index, -1 for none
  float interval = 1, speed = 0;
  float angle = 0;
  uint32_t block_flags = 0;  // of a nested layout's block read
};

class DefinitionBuilder : public TreeBuilder {
 public:
  DefinitionBuilder();
  // The key dictionary of every definition it builds.
  static const std::vector<std::string>& Keys();

  Bytes PartNode(const PartNodeSpec& spec);
  // The draw order lists the parts below the root in pre-order, and the name
  // table those with a name.
  Bytes Block(const std::vector<PartNodeSpec>& parts, int32_t end = 30, int32_t loop = -1);
  Bytes KeyNode(const KeySpec& key);
  // The whole file: group "menu" holds the blocks, in the tree's own tables
  // and in those searched first once it is the tree found last.
  Bytes DefinitionFile(const std::vector<std::pair<std::string, Bytes>>& blocks);
};

}  // namespace orvane::main_image::testing
