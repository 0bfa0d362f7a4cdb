/*
 * Hands out one shared, rowless table stamped with the layout the lookup expects.
 */
#include "src/pavik_engine/gpu/render/shader_library/program_shader_table.h"

namespace pavik::gpu {

const ShaderTable& ProgramShaderTable() {
  static const ShaderTable table{nullptr, 0, kShaderCacheLayout, {}, {}};
  return table;
}

}  // namespace pavik::gpu
