#pragma once
// What each Xenos ALU operation means, computed on the CPU: the reference
// that translated shaders are held to on a Vulkan device.

#include <array>
#include <cstdint>
#include <optional>

namespace orvane::shader_recompiler::testing {

using Float4 = std::array<float, 4>;

// One operation's effect on a pixel. `value` is empty where the operation's
// result is not defined (a logarithm or root of a negative number).
struct AluEffect {
  std::optional<Float4> value;
  bool predicate = false;
  bool killed = false;
};

// Vector operation `op` on whole four-component operands (write mask xyzw);
// `predicate` is p0 before the instruction. Cube-map coordinates take their
// direction from a.xyz.
AluEffect VectorReference(uint32_t op, const Float4& a, const Float4& b, const Float4& c, bool predicate);

// Scalar operation `op` on operands a and b, the previous scalar result and
// p0 before the instruction; the value is the new scalar result in every
// component.
AluEffect ScalarReference(uint32_t op, float a, float b, float previous, bool predicate);

}  // namespace orvane::shader_recompiler::testing
