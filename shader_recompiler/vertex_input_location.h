#pragma once
// The SPIR-V input locations of a vertex shader's inputs. The host vertex
// layout must place each element at the same location.

#include <cstdint>
#include <optional>

namespace orvane::shader_recompiler {

// The fixed location of a (usage, usage index) pair, or none for the pairs
// outside the table: those take the free locations from
// kFirstUnlistedVertexInputLocation on, in the order the shader declares them.
std::optional<uint32_t> FixedVertexInputLocation(uint32_t usage, uint32_t usageIndex);

inline constexpr uint32_t kFirstUnlistedVertexInputLocation = 23;

}  // namespace orvane::shader_recompiler
