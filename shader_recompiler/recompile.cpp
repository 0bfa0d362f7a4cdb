/*
 * Translates one shader container into source text appended to `out`. Parsing comes first, so a
 * refused container leaves `out` untouched; the text is then emitted from top to bottom and
 * finally edited in place.
 */
#include "shader_recompiler/env_switch.h"
#include "shader_recompiler/recompiler_stats.h"
#include "shader_recompiler/shader_recompiler.h"

namespace orvane::shader_recompiler {

bool ShaderRecompiler::recompile(std::span<const uint8_t> container, std::string_view includeText,
                                 std::string& error) {
  ContainerView view;
  if (!ParseShaderContainer(container, view, error)) {
    error = "shader container refused: " + error;
    return false;
  }

  out.append(includeText);
  out.push_back('\n');
  isPixelShader = !view.isVertexShader;
  emitConstantPrologue(view);
  emitMainSignature(view);
  emitDeclarations(view);
  translateControlFlow(view);

  constexpr std::string_view kKillMarker = "/*pavik kill output*/";
  // The signature is written before the body is translated, so the marker holds the place of an
  // output whose need is known only now.
  if (const size_t marker = out.find(kKillMarker); marker != std::string::npos) {
    out.replace(marker, kKillMarker.size(),
                pointKillWritten
                    ? "\n#ifndef __spirv__\n\t, out float oKill : SV_CullDistance0\n#endif\n"
                    : "");
  }

  if (EnvSwitchOn("DRUNE_PAVIK_PRED_SELECT")) {
    g_predicatedBlocksWithoutBranch.fetch_add(RewriteMainBody(), std::memory_order_relaxed);
  }
  RewriteBoolSpecConstants();
  // RewriteMainBody replaces everything after the opening brace of `main`, so the closing brace
  // has to come after it.
  out.push_back('}');
  return true;
}

}  // namespace orvane::shader_recompiler
