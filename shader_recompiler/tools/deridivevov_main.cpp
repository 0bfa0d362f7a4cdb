/*
 * Plugs the Xenos recompiler into the batch driver. DeridIvevovMain passes one translator to
 * RunDeridIvevov, which gets shader text and facts through Translate and totals through Counters.
 * The translator has no fields of its own; the counters are globals of the recompiler.
 */
#include "shader_recompiler/tools/deridivevov_main.h"

#include "shader_recompiler/recompiler_stats.h"
#include "shader_recompiler/shader_recompiler.h"
#include "shader_recompiler/tools/batch_driver.h"

namespace deridivevov {
namespace {

namespace recompiler = orvane::shader_recompiler;

class RecompilerTranslator final : public ShaderTranslator {
 public:
  bool Translate(std::span<const uint8_t> container, std::string_view header,
                 ShaderTranslation& out, std::string& error) const override {
    // A fresh recompiler for every shader.
    recompiler::ShaderRecompiler shader;
    // On refusal out is left untouched and the recompiler's reason is in error.
    if (!shader.recompile(container, header, error)) return false;

    // The text is moved, not copied, which is fine because shader is local and its out is not read
    // again.
    out.hlsl = std::move(shader.out);
    out.isPixelShader = shader.isPixelShader;
    ShaderFacts& facts = out.facts;
    facts.specConstantsMask = shader.specConstantsMask;
    facts.memoryFetchSlots = shader.memoryFetchSlots;
    facts.textureFetchConstantsUsed = shader.textureFetchConstantsUsed;
    facts.memExportStreamConstants = shader.memExportStreamConstants;
    facts.usedFloatConstants = shader.usedFloatConstants;
    facts.shaderFlags = shader.shaderFlags;
    // The lists are emptied first, so a reused ShaderTranslation does not keep records of an
    // earlier shader.
    facts.literals.clear();
    for (const recompiler::LiteralRecord& literal : shader.literals) {
      facts.literals.push_back({literal.registerIndex, literal.values});
    }
    facts.vertexInputs.clear();
    for (const recompiler::VertexInputRecord& input : shader.vertexInputs) {
      facts.vertexInputs.push_back({input.usage, input.usageIndex, input.slot, input.format,
                                    input.flags, input.stride, input.offset});
    }
    return true;
  }

  RecompilerCounters Counters() const override {
    // The values are filled in by position, so their order must match the fields of
    // RecompilerCounters. Each is loaded separately; while shaders are still being translated the
    // four need not belong to the same moment.
    return {recompiler::g_predicatedBlocksWithoutBranch.load(),
            recompiler::g_predicatedMemoryFetches.load(), recompiler::g_boolSpecConstants.load(),
            recompiler::g_boolSpecShaders.load()};
  }
};

}  // namespace

int DeridIvevovMain(int argc, const char* const* argv) {
  const RecompilerTranslator translator;
  return RunDeridIvevov(argc, argv, translator);
}

}  // namespace deridivevov
