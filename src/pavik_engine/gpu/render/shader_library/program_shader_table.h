#pragma once
// The shader table this program is built with. The renderer's account of
// the table has the program carry a row for each of the game's shaders with
// every code size 0; but the game's shaders and their reflection rows are
// the game's data and come from the user's copy, which the program does not
// carry, so the program's own table has no rows: every shader the game
// creates is looked up, not found, and captured for the shader preparation.

#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"

namespace pavik::gpu {

const ShaderTable& ProgramShaderTable();

}  // namespace pavik::gpu
