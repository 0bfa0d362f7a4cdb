/*
 * Encodes layout definitions as packed tree nodes, from the innermost node outwards. KeyNode turns
 * a key's values into a node that a part takes in its key list, PartNode nests parts recursively,
 * Block adds the name table and draw order, and DefinitionFile wraps named blocks into the
 * finished file. Names go through AddString and the nodes hold the references it yields, so the
 * nodes of a file have to come from the same builder that writes the file.
 */
#include "generated/default/tests/layout_definition_builder.h"

namespace orvane::main_image::testing {

// Block and part names are passed to Keyed as keys too, so a name that a test introduces belongs
// in this list beside the fixed field names.
const std::vector<std::string>& DefinitionBuilder::Keys() {
  static const std::vector<std::string> keys = {
      "name", "keys", "fl", "order", "kind", "plane", "image", "shape", "area", "limit", "keep", "turn",
      "carry", "radial", "fourth", "spawn", "children", "ot", "ct", "loop", "end", "names", "values", "v1",
      "v2", "v3", "v4", "parts", "lg", "lb", "groups", "blocks", "bk", "f", "m", "p", "n1", "n2", "pos", "a",
      "ev", "cp", "nk", "bf", "or", "ao", "ob", "tp", "fo", "ek", "i0", "i1", "s0", "s1", "sp", "curves", "x",
      "y", "d", "menu", "target", "main", "inner", "spark", "idle", "cycle", "missing", "nest", "emit", "dot",
      "button", "px", "py", "w", "h", "u", "v", "format", "version", "m1", "m2", "m3", "resources", "items",
      "res", "an"};
  return keys;
}

// Keys() is static and its list is a function-local static, so it can be called here before the
// base class exists.
DefinitionBuilder::DefinitionBuilder() : TreeBuilder(KeyForm::kSortedList, Keys()) {}

// Recurses until a part has no children. Draw order numbers play no role here; Block assigns them
// in a separate walk.
Bytes DefinitionBuilder::PartNode(const PartNodeSpec& spec) {
  std::vector<Bytes> children;
  for (const PartNodeSpec& child : spec.children) children.push_back(PartNode(child));
  std::vector<Bytes> spawns;
  for (const auto& [group, block] : spec.spawns) {
    // A spawn entry is a two-element list, group first and block second, so its meaning lies in
    // the position and not in a key.
    spawns.push_back(Indexed({StringRef(AddString(group)), StringRef(AddString(block))}));
  }
  return Keyed({{"name", StringRef(AddString(spec.name))}, {"keys", Indexed(spec.keys)},
                   {"fl", Int(spec.flags)}, {"order", Indexed({Int(0), Int(1), Int(2), Int(3)})},
                   {"kind", Int(spec.kind)}, {"plane", Int(0)}, {"image", Int(0)}, {"shape", Int(0)},
                   {"area", Int(spec.area)}, {"limit", Int(spec.limit)}, {"keep", Float(1)}, {"turn", Int(0)},
                   {"carry", Int(0)}, {"radial", Int(0)}, {"fourth", Int(0)}, {"spawn", Indexed(spawns)},
                   {"children", Indexed(children)}});
}

// Parts A (with child B), an unnamed one and C give the order 0, 1, 2, 3 and the names A=0, B=1,
// C=3.
Bytes DefinitionBuilder::Block(const std::vector<PartNodeSpec>& parts, int32_t end, int32_t loop) {
  std::vector<Bytes> nodes, names, order;
  int32_t index = 0;
  for (const PartNodeSpec& part : parts) nodes.push_back(PartNode(part));
  // The name table and the draw order over the parts below the root, in
  // pre-order.
  std::vector<std::pair<std::string, Bytes>> named;
  // A lambda cannot name itself, so it receives itself as `self` to descend into the children.
  const auto list = [&](const PartNodeSpec& part, const auto& self) -> void {
    // The name must take the index before the next line advances it. Unnamed parts still use up a
    // number.
    if (!part.name.empty()) named.emplace_back(part.name, Int(index));
    order.push_back(Int(index++));
    for (const PartNodeSpec& child : part.children) self(child, self);
  };
  for (const PartNodeSpec& part : parts) list(part, list);
  return Keyed({{"bk", Int(0)},
                   {"ot", Indexed({Keyed({{"f", Int(0)}, {"order", Indexed(order)}})})},
                   {"ct", Indexed({})},
                   {"loop", Int(loop)},
                   {"end", Int(end)},
                   {"names", Keyed(named)},
                   {"values", Keyed({{"v1", Float(0)}, {"v2", Float(0)}, {"v3", Float(0)}, {"v4", Float(0)}})},
                   {"parts", Indexed(nodes)}});
}

// The flag word tells which optional properties are present: position and alpha give 0x402, and a
// curve and an angle raise it to 0xC12.
Bytes DefinitionBuilder::KeyNode(const KeySpec& key) {
  constexpr uint32_t kPosition = 0x2, kAngle = 0x10, kAlpha = 0x400, kPositionCurve = 0x800, kEvent = 0x40000;
  uint32_t flags = kPosition | kAlpha;
  std::vector<std::pair<std::string, Bytes>> properties = {
      {"n1", StringRef(AddString(key.group))},
      {"n2", StringRef(AddString(key.block))},
      {"pos", Indexed({Float(key.x), Float(key.y), Float(0)})},
      {"a", Int(key.alpha)},
      {"nk", Keyed({{"bf", Int(key.block_flags)}, {"or", Int(key.orientation)}, {"ao", Float(0)}, {"ob", Int(0)},
                       {"tp", StringRef(AddString(""))}, {"fo", Int(0)}})},
      {"ek", Keyed({{"i0", Float(key.interval)}, {"i1", Float(key.interval)}, {"s0", Float(key.speed)},
                       {"s1", Float(key.speed)}, {"sp", Float(0)}})}};
  // Index 0 is a real curve, so only negative values leave the property out.
  if (key.curve >= 0) {
    flags |= kPositionCurve;
    properties.emplace_back("cp", Int(key.curve));
  }
  if (key.angle != 0) {
    flags |= kAngle;
    properties.emplace_back("an", Float(key.angle));
  }
  if (!key.event.empty()) {
    flags |= kEvent;
    properties.emplace_back("ev", StringRef(AddString(key.event)));
  }
  // Goes in last, because the flags are complete only after the optional properties.
  properties.emplace_back("fl", Int(flags));
  return Keyed({{"f", Float(key.frame)}, {"m", Int(key.mode)}, {"p", Keyed(properties)}});
}

// The same blocks are stored under "blocks" and "lb", and the same group under "groups" and "lg",
// so a lookup through either pair finds equal content.
Bytes DefinitionBuilder::DefinitionFile(const std::vector<std::pair<std::string, Bytes>>& blocks) {
  const Bytes group = Keyed({{"blocks", Keyed(blocks)}, {"lb", Keyed(blocks)}});
  // Knots 0 and 1 with values 0 and 0.5 and zero second derivatives make a straight line: time 0.5
  // gives 0.25. It is the only curve, so a key refers to it with index 0.
  const Bytes ease = Keyed({{"x", Indexed({Float(0), Float(1)})},
                            {"y", Indexed({Float(0), Float(0.5f)})},
                            {"d", Indexed({Float(0), Float(0)})}});
  return File(Keyed({{"groups", Keyed({{"menu", group}})},
                     {"lg", Keyed({{"menu", group}})},
                     {"curves", Indexed({Indexed({ease})})}}));
}

}  // namespace orvane::main_image::testing
