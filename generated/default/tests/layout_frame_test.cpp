#include "generated/default/tests/layout_frame_test.h"

#include "generated/default/layouts/definition_library.h"
#include "generated/default/layouts/parameter_blocks.h"

namespace orvane::main_image {

using testing::Bytes;
using testing::Float;
using testing::Int;
using testing::StringRef;

LayoutFrameTest::LayoutFrameTest()
    : b_(testing::KeyForm::kSortedList,
         {"name", "keys", "fl", "order", "kind", "plane", "image", "shape", "area", "limit", "keep", "turn", "carry",
          "radial", "fourth", "spawn", "children", "ot", "ct", "loop", "end", "names", "values", "v1", "v2", "v3",
          "v4", "parts", "lg", "lb", "groups", "blocks", "bk", "f", "m", "p", "n1", "n2", "pos", "a", "ev", "cp",
          "nk", "bf", "or", "ao", "ob", "tp", "fo", "ek", "i0", "i1", "s0", "s1", "sp", "curves", "x", "y", "d",
          "menu", "target", "main", "inner", "spark", "idle", "cycle", "missing", "nest", "emit", "dot", "button",
          "px", "py", "w", "h", "u", "v", "format", "version", "m1", "m2", "m3", "resources", "items", "res"}) {
  const std::pair<DataSymbol, float> floats[] = {
      {sym::RetentionScale, 0.5f}, {sym::RadiansToAngle, kRadiansToAngle}, {sym::AngleToRadians, kAngleToRadians},
      {sym::TangentStep, 0.125f},  {sym::TangentLast, 0.875f},             {sym::AreaExtent, 1.0f},
      {sym::AreaLow, -1.0f},       {sym::RadianTurn, float(2 * std::numbers::pi)}};
  for (const auto& [symbol, value] : floats) Poke<float>(Addr(symbol), value);
  PokeText(sym::EmitterChildGroupPath, "");
  SeedTable(sym::AnimatedLayout_vtable, {Addr(sym::AnimatedLayout_DeletingDestructor)});

  const uint32_t generator = HeapAlloc(8);
  RegisterRoutine(ThisImage(), sym::GetRandomGenerator,
                  [generator](PPCContext& ctx, uint8_t*) { ctx.r3 = generator; });
  RegisterRoutine(ThisImage(), sym::MersenneTwister_Next, [this](PPCContext& ctx, uint8_t*) {
    ++draws_;
    ctx.r3 = words_.empty() ? 0 : words_.front();
    if (!words_.empty()) words_.pop_front();
  });
  RegisterRoutine(ThisImage(), sym::MersenneTwister_NextFloat, [this](PPCContext& ctx, uint8_t*) {
    ++draws_;
    ctx.f1 = fractions_.empty() ? 0.5f : fractions_.front();
    if (!fractions_.empty()) fractions_.pop_front();
  });
}

Bytes LayoutFrameTest::PartNode(const PartNodeSpec& spec) {
  std::vector<Bytes> children;
  for (const PartNodeSpec& child : spec.children) children.push_back(PartNode(child));
  std::vector<Bytes> spawns;
  for (const auto& [group, block] : spec.spawns) {
    spawns.push_back(b_.Indexed({StringRef(b_.AddString(group)), StringRef(b_.AddString(block))}));
  }
  return b_.Keyed({{"name", StringRef(b_.AddString(spec.name))}, {"keys", b_.Indexed(spec.keys)},
                   {"fl", Int(spec.flags)}, {"order", b_.Indexed({Int(0), Int(1), Int(2), Int(3)})},
                   {"kind", Int(spec.kind)}, {"plane", Int(0)}, {"image", Int(0)}, {"shape", Int(0)},
                   {"area", Int(spec.area)}, {"limit", Int(spec.limit)}, {"keep", Float(1)}, {"turn", Int(0)},
                   {"carry", Int(0)}, {"radial", Int(0)}, {"fourth", Int(0)}, {"spawn", b_.Indexed(spawns)},
                   {"children", b_.Indexed(children)}});
}

Bytes LayoutFrameTest::Block(const std::vector<PartNodeSpec>& parts, int32_t end, int32_t loop) {
  std::vector<Bytes> nodes, names, order;
  int32_t index = 0;
  for (const PartNodeSpec& part : parts) nodes.push_back(PartNode(part));
  // The name table and the draw order over the parts below the root, in
  // pre-order.
  std::vector<std::pair<std::string, Bytes>> named;
  const auto list = [&](const PartNodeSpec& part, const auto& self) -> void {
    named.emplace_back(part.name, Int(index));
    order.push_back(Int(index++));
    for (const PartNodeSpec& child : part.children) self(child, self);
  };
  for (const PartNodeSpec& part : parts) list(part, list);
  return b_.Keyed({{"bk", Int(kStaticBlock)},
                   {"ot", b_.Indexed({b_.Keyed({{"f", Int(0)}, {"order", b_.Indexed(order)}})})},
                   {"ct", b_.Indexed({})},
                   {"loop", Int(loop)},
                   {"end", Int(end)},
                   {"names", b_.Keyed(named)},
                   {"values", b_.Keyed({{"v1", Float(0)}, {"v2", Float(0)}, {"v3", Float(0)}, {"v4", Float(0)}})},
                   {"parts", b_.Indexed(nodes)}});
}

Bytes LayoutFrameTest::KeyNode(const KeySpec& key) {
  constexpr uint32_t kPosition = 0x2, kAlpha = 0x400, kPositionCurve = 0x800, kEvent = 0x40000;
  uint32_t flags = kPosition | kAlpha;
  std::vector<std::pair<std::string, Bytes>> properties = {
      {"n1", StringRef(b_.AddString(key.group))},
      {"n2", StringRef(b_.AddString(key.block))},
      {"pos", b_.Indexed({Float(key.x), Float(key.y), Float(0)})},
      {"a", Int(key.alpha)},
      {"nk", b_.Keyed({{"bf", Int(0)}, {"or", Int(key.orientation)}, {"ao", Float(0)}, {"ob", Int(0)},
                       {"tp", StringRef(b_.AddString(""))}, {"fo", Int(0)}})},
      {"ek", b_.Keyed({{"i0", Float(key.interval)}, {"i1", Float(key.interval)}, {"s0", Float(key.speed)},
                       {"s1", Float(key.speed)}, {"sp", Float(0)}})}};
  if (key.curve >= 0) {
    flags |= kPositionCurve;
    properties.emplace_back("cp", Int(key.curve));
  }
  if (!key.event.empty()) {
    flags |= kEvent;
    properties.emplace_back("ev", StringRef(b_.AddString(key.event)));
  }
  properties.emplace_back("fl", Int(flags));
  return b_.Keyed({{"f", Float(key.frame)}, {"m", Int(key.mode)}, {"p", b_.Keyed(properties)}});
}

uint32_t LayoutFrameTest::Definition(const std::vector<std::pair<std::string, Bytes>>& blocks) {
  const Bytes group = b_.Keyed({{"blocks", b_.Keyed(blocks)}, {"lb", b_.Keyed(blocks)}});
  const Bytes ease = b_.Keyed({{"x", b_.Indexed({Float(0), Float(1)})},
                               {"y", b_.Indexed({Float(0), Float(0.5f)})},
                               {"d", b_.Indexed({Float(0), Float(0)})}});
  return Open(b_.File(b_.Keyed({{"groups", b_.Keyed({{"menu", group}})},
                                {"lg", b_.Keyed({{"menu", group}})},
                                {"curves", b_.Indexed({b_.Indexed({ease})})}})));
}

uint32_t LayoutFrameTest::NewOwnedLayout(uint32_t owner) {
  const uint32_t layout = HeapAlloc(sizeof(AnimatedLayout));
  Call(sym::AnimatedLayout_AnimatedLayout, layout, owner, NewString("menu"));
  return layout;
}

}  // namespace orvane::main_image
