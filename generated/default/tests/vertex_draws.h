#pragma once
// The vertices a D3DDevice_DrawVerticesUP call hands the device, read back
// from guest memory, for the tests that double the device's draw entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/default/graphics/primitives.h"
#include "xrt/guest/memory_access.h"
#include "xrt/guest/ppc_context.h"

namespace orvane::main_image {

struct HostVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
  bool operator==(const HostVertex&) const = default;
};

struct DrawCall {
  uint32_t primitive;
  std::vector<HostVertex> vertices;
};

// DrawVerticesUP(device, primitive, count, vertices, stride) in `ctx`.
inline DrawCall ReadDrawCall(const PPCContext& ctx, const uint8_t* base) {
  EXPECT_EQ(ctx.r7, sizeof(Vertex2D));
  DrawCall draw{uint32_t(ctx.r4), {}};
  for (uint32_t i = 0; i < uint32_t(ctx.r5); ++i) {
    const uint32_t at = uint32_t(ctx.r6) + i * uint32_t{sizeof(Vertex2D)};
    draw.vertices.push_back({xrt::LoadBE<float>(base, at), xrt::LoadBE<float>(base, at + 4), xrt::LoadBE<float>(base, at + 8),
                             xrt::LoadBE<uint32_t>(base, at + 12), xrt::LoadBE<float>(base, at + 16),
                             xrt::LoadBE<float>(base, at + 20)});
  }
  return draw;
}

}  // namespace orvane::main_image
