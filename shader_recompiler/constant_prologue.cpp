// The constant prologue: how a generated shader reaches its float constants,
// the bindless descriptor indices of its textures and samplers, and the
// game's own constant names; one variant for SPIR-V and one for DXIL.

#include "shader_recompiler/constant_names.h"
#include "shader_recompiler/shader_recompiler.h"

namespace orvane::shader_recompiler {
namespace {

constexpr uint32_t kRegisterSetBool = 0;
constexpr uint32_t kRegisterSetFloat = 2;
constexpr uint32_t kRegisterSetSampler = 3;
constexpr uint32_t kFetchConstants = 32;
constexpr const char* kDimensionSuffixes[3] = {"2D", "3D", "Cube"};

}  // namespace

std::string ShaderRecompiler::samplerName(uint32_t fetchConstant) const {
  const auto it = samplers.find(fetchConstant);
  return it != samplers.end() ? it->second : fmt::format("s{}", fetchConstant);
}

void ShaderRecompiler::emitConstantPrologue(const ContainerView& container) {
  // The names come from the game's data. Descriptions whose names cannot
  // stand in HLSL, or would redefine a name the generated code or the common
  // header uses, are left out: a definition of such a name would break the
  // shader or change what its own code reads. Their registers are then read
  // by number and their samplers keep "sN".
  std::vector<const ConstantDescription*> named;
  for (const ConstantDescription& description : container.constants) {
    if (!IsUsableConstantName(description.name)) continue;
    named.push_back(&description);
    const uint32_t first = description.firstRegister;
    switch (description.registerSet) {
      case kRegisterSetBool:
        boolConstants.try_emplace((isPixelShader ? 128u : 0u) + first, description);
        break;
      case kRegisterSetSampler:
        samplers.try_emplace(first, description.name);
        break;
      case kRegisterSetFloat:
        for (uint32_t r = first; r < first + description.registerCount; ++r) {
          floatConstants.try_emplace(r, description);
        }
        break;
      default:
        break;
    }
  }

  const char* stage = isPixelShader ? "Pixel" : "Vertex";
  auto append = [this](std::string_view text) { out.append(text); };
  auto appendf = [this]<typename... Args>(fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
  };

  append("#ifdef __spirv__\n\n");
  appendf("#define g_C(INDEX) select((uint)(INDEX) < 256u, g_Ubo{}.v[min((uint)(INDEX), 255u)], "
          "0.0)\n",
          stage);
  for (uint32_t n = 0; n < kFetchConstants; ++n) {
    const std::string name = samplerName(n);
    for (uint32_t d = 0; d < 3; ++d) {
      appendf("#define {}_Texture{}DescriptorIndex PAVIK_SHARED_UINT({})\n", name,
              kDimensionSuffixes[d], 128 * d + 4 * n);
    }
    appendf("#define {}_SamplerDescriptorIndex PAVIK_SHARED_UINT({})\n", name, 384 + 4 * n);
  }
  append("\n#else\n\n");
  appendf("cbuffer {}ShaderConstants : register(b{}, space4)\n", stage, isPixelShader ? 1 : 0);
  append("{\n\tfloat4 g_CArr[256] : packoffset(c0);\n};\n\n");
  append("#define g_C(INDEX) select((uint)(INDEX) < 256u, g_CArr[min((uint)(INDEX), 255u)], 0.0)\n\n");
  append("cbuffer SharedConstants : register(b2, space4)\n{\n");
  for (uint32_t n = 0; n < kFetchConstants; ++n) {
    const std::string name = samplerName(n);
    const char component = "xyzw"[n % 4];
    for (uint32_t d = 0; d < 3; ++d) {
      appendf("\tuint {}_Texture{}DescriptorIndex : packoffset(c{}.{});\n", name,
              kDimensionSuffixes[d], n / 4 + 8 * d, component);
    }
    appendf("\tuint {}_SamplerDescriptorIndex : packoffset(c{}.{});\n", name, n / 4 + 24,
            component);
  }
  append("\tDEFINE_SHARED_CONSTANTS();\n};\n\n#endif\n\n");

  for (const ConstantDescription* description : named) {
    if (description->registerSet == kRegisterSetBool) {
      appendf("#define {} BOOL_BIT({})\n", description->name,
              (isPixelShader ? 128 : 0) + description->firstRegister);
    } else if (description->registerSet == kRegisterSetFloat) {
      if (description->registerCount < 2) {
        appendf("#define {} g_C({})\n", description->name, description->firstRegister);
      } else {
        appendf("#define {}(INDEX) g_C({} + (INDEX))\n", description->name,
                description->firstRegister);
      }
    }
  }
  append("\n");
}

}  // namespace orvane::shader_recompiler
