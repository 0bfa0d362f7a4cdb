#pragma once
// The DeridIvevov batch driver, a main-style entry:
//
//   DeridIvevov <input> <output> <shader common header> [HLSL dump folder]
//
// With a folder as input it gathers every distinct shader container of the
// folder's files (all subfolders), translates and compiles them in parallel
// and, when all succeeded, writes the shader-cache source to <output> and,
// when XENOS_RECOMP_SPIRV_PACKAGE names a path, the SPIR-V package there.
// With anything else as input it translates that one container file to HLSL
// in <output>. With exactly four arguments XENOS_RECOMP_HLSL_DUMP may name
// the dump folder.

#include "shader_recompiler/tools/shader_translator.h"

namespace deridivevov {

// Exit codes.
constexpr int kExitOk = 0;               // also after the usage text
constexpr int kExitShadersFailed = 2;    // failures listed on standard error, nothing written
constexpr int kExitNoHeader = 3;         // the shader common header cannot be read
constexpr int kExitFiles = 4;            // a file-system error, an unreadable input or an output
                                         // that cannot be written

int RunDeridIvevov(int argc, const char* const* argv, const ShaderTranslator& translator);

}  // namespace deridivevov
