/*
 * Maps a vertex input's usage and index to its fixed location through one switch. The cases
 * together cover 0 to 22 with no location given twice.
 */
#include "shader_recompiler/vertex_input_location.h"

#include "shader_recompiler/shader_container.h"

namespace orvane::shader_recompiler {

std::optional<uint32_t> FixedVertexInputLocation(uint32_t usage, uint32_t usageIndex) {
  switch (usage) {
    case kUsagePosition:
      if (usageIndex <= 4) return usageIndex;
      break;
    case kUsageNormal:
      if (usageIndex == 0) return 5;
      break;
    case kUsageTangent:
      if (usageIndex == 0) return 6;
      break;
    case kUsageBinormal:
      if (usageIndex == 0) return 7;
      break;
    case kUsageTexCoord:
      if (usageIndex <= 3) return 8 + usageIndex;
      // Indices 4 to 10 land on 16 to 22, stepping over 12 to 15, which the colour and blend
      // inputs hold.
      if (usageIndex <= 10) return 12 + usageIndex;
      break;
    case kUsageColor:
      if (usageIndex <= 1) return 12 + usageIndex;
      break;
    case kUsageBlendWeight:
      if (usageIndex == 0) return 14;
      break;
    case kUsageBlendIndices:
      if (usageIndex == 0) return 15;
      break;
    default:
      break;
  }
  // Reached by unknown usages and by known ones with an index out of range.
  return std::nullopt;
}

}  // namespace orvane::shader_recompiler
