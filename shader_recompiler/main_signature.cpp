// The entry point's signature and the declarations at the top of its body:
// the stage's inputs and outputs, the shader's own literal constants, the
// interpolated inputs, the zeroed outputs, the temporaries and the working
// variables that the instruction translators write to.

#include "shader_recompiler/env_switch.h"
#include "shader_recompiler/shader_recompiler.h"
#include "shader_recompiler/vertex_input_location.h"

namespace orvane::shader_recompiler {
namespace {

struct Interpolator {
  uint32_t usage;
  uint32_t index;
};

// Every vertex shader writes and every pixel shader reads these, in this order.
constexpr Interpolator kInterpolators[] = {
    {kUsageTexCoord, 0},  {kUsageTexCoord, 1},  {kUsageTexCoord, 2},  {kUsageTexCoord, 3},
    {kUsageTexCoord, 4},  {kUsageTexCoord, 5},  {kUsageTexCoord, 6},  {kUsageTexCoord, 7},
    {kUsageTexCoord, 8},  {kUsageTexCoord, 9},  {kUsageTexCoord, 10}, {kUsageTexCoord, 11},
    {kUsageTexCoord, 12}, {kUsageTexCoord, 13}, {kUsageTexCoord, 14}, {kUsageTexCoord, 15},
    {kUsageColor, 0},     {kUsageColor, 1},     {kUsageNormal, 0},    {kUsageNormal, 1},
    {kUsageNormal, 2},    {kUsageTangent, 0},   {kUsageBinormal, 0}};

constexpr uint32_t kPixelDepthOutput = 1u << 4;

// Literal components with non-zero low bits are read from the constant
// buffer at the literal's register (the shader cache stores their values);
// the first translation of the process decides for all.
bool LiteralsFromConstantBuffer() {
  static const bool on = EnvSwitchOn("DRUNE_PAVIK_LITERALS_CBUF");
  return on;
}

}  // namespace

void ShaderRecompiler::emitMainSignature(const ContainerView& container) {
  out += "#ifndef __spirv__\n";
  out += isPixelShader ? "[shader(\"pixel\")]\n" : "[shader(\"vertex\")]\n";
  out += "#endif\nvoid main(\n";
  auto appendf = [this]<typename... Args>(fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
  };

  if (isPixelShader) {
    out += "\tin float4 iPos : SV_Position,\n";
    for (const Interpolator& entry : kInterpolators) {
      appendf("\tin float4 i{0}{1} : {2}{1},\n", UsageName(entry.usage), entry.index,
              UsageSemantic(entry.usage));
    }
    out += "\tin float2 iPointCoord : POINTCOORD,\n";
    out += "#ifdef __spirv__\n\tin bool iFace : SV_IsFrontFace\n#else\n"
           "\tin uint iFace : SV_IsFrontFace\n#endif\n";
    pixelOutputs = container.pixelOutputs;
    for (uint32_t target = 0; target < 4; ++target) {
      if (pixelOutputs & (1u << target)) appendf(",\n\tout float4 oC{0} : SV_Target{0}", target);
    }
    if (pixelOutputs & kPixelDepthOutput) {
      shaderFlags |= kShaderWritesDepth;
      out += ",\n\tout float oDepth : SV_Depth";
    }
  } else {
    // Every input gets an explicit location. Leaving the pairs outside the
    // fixed table without one, as the table alone would, mixes explicit and
    // implicit locations in one shader: the compiler then either refuses the
    // shader or numbers the unlisted inputs from 0, onto locations the table
    // gives other inputs, so they would read another element's data. They
    // take the free locations after the table instead, which the host vertex
    // layout follows too.
    uint32_t nextFreeLocation = kFirstUnlistedVertexInputLocation;
    for (uint32_t element : container.vertexElements) {
      const uint32_t usage = (element >> 12) & 0xF;
      const uint32_t index = (element >> 16) & 0xF;
      bool duplicate = false;
      for (const auto& [address, stored] : vertexElements) {
        if (((stored ^ element) & 0xFF000) == 0) duplicate = true;
      }
      if (!duplicate) {
        const uint32_t location =
            FixedVertexInputLocation(usage, index).value_or(nextFreeLocation);
        if (!FixedVertexInputLocation(usage, index)) ++nextFreeLocation;
        appendf("\t[[vk::location({})]] in float4 i{}{} : {}{},\n", location, UsageName(usage),
                index, UsageSemantic(usage), index);
      }
      vertexElements.try_emplace(element & 0xFFF, element);
    }
    out += "\tin uint iVertexId : SV_VertexID,\n\tin uint iInstanceId : SV_InstanceID,\n";
    out += "\tout float4 oPos : SV_Position";
    for (const Interpolator& entry : kInterpolators) {
      appendf(",\n\tout float4 o{0}{1} : {2}{1}", UsageName(entry.usage), entry.index,
              UsageSemantic(entry.usage));
    }
    out += ",\n\tout float2 oPointCoord : POINTCOORD,\n\tout float oPointSize : POINTSIZE";
    out += "/*pavik kill output*/";
  }
  out += ")\n{\n";
}

void ShaderRecompiler::emitDeclarations(const ContainerView& container) {
  auto appendf = [this]<typename... Args>(fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
  };

  if (container.hasDefinitionTable) {
    for (const FloatDefinition& definition : container.floatDefinitions) {
      for (uint32_t i = 0; i < definition.registerCount; ++i) {
        const uint32_t reg = definition.firstRegister + i;
        LiteralRecord record{reg, {}};
        std::string components[4];
        bool readsConstantBuffer = false;
        for (uint32_t c = 0; c < 4; ++c) {
          record.values[c] = ReadBe32(definition.values + 16 * i + 4 * c);
          if (LiteralsFromConstantBuffer() && (record.values[c] & 0xFFF) != 0 && reg <= 255) {
            components[c] = fmt::format("g_C({}).{}", reg, "xyzw"[c]);
            readsConstantBuffer = true;
          } else {
            components[c] = fmt::format("asfloat(0x{:X}u)", record.values[c]);
          }
        }
        if (readsConstantBuffer) {
          appendf("\tfloat4 c{} = float4({}, {}, {}, {});", reg, components[0], components[1],
                  components[2], components[3]);
          literals.push_back(record);
        } else {
          appendf("\tfloat4 c{} = asfloat(uint4(0x{:X}, 0x{:X}, 0x{:X}, 0x{:X}));", reg,
                  record.values[0], record.values[1], record.values[2], record.values[3]);
        }
        out += '\n';
        literalConstants.insert(reg);
      }
    }
    for (const IntegerDefinition& definition : container.integerDefinitions) {
      for (size_t i = 0; i < definition.words.size(); ++i) {
        const uint32_t word = definition.words[i];
        appendf("\tint4 i{} = int4({}, {}, {}, {});\n", definition.firstRegister + int32_t(i),
                int8_t(word), int8_t(word >> 8), int8_t(word >> 16), int8_t(word >> 24));
      }
    }
    out += '\n';
  }

  std::array<bool, 32> initialised{};
  for (uint32_t word : container.interpolators) {
    const uint32_t index = word & 0xF;
    const uint32_t usage = (word >> 4) & 0xF;
    const uint32_t reg = (word >> 8) & 0xF;
    if (isPixelShader) {
      appendf("\tfloat4 r{} = i{}{};\n", reg, UsageName(usage), index);
      initialised[reg] = true;
    } else {
      interpolators.try_emplace(reg, fmt::format("o{}{}", UsageName(usage), index));
    }
  }

  if (!isPixelShader) {
    for (const Interpolator& entry : kInterpolators) {
      appendf("\to{}{} = 0.0;\n", UsageName(entry.usage), entry.index);
    }
    out += "\toPointCoord = 0.0;\n\toPointSize = 0.0;\n\n";
  }

  const bool positionWanted = isPixelShader && (container.pixelPositionInfo & 0x6) != 0;
  const uint32_t positionRegister = (container.pixelPositionInfo >> 8) & 0xFF;
  for (uint32_t n = 0; n < 32; ++n) {
    if (initialised[n]) continue;
    if (positionWanted && positionRegister == n) {
      appendf("\tfloat4 r{} = float4((iPos.xy / g_ResolutionScale - 0.5 - g_PixelOrigin) * "
              "float2(iFace ? 1.0 : -1.0, 1.0), iPointCoord);\n",
              n);
    } else {
      appendf("\tfloat4 r{} = 0.0;\n", n);
    }
  }
  if (!isPixelShader) {
    out += "\tpavikVertexRegisters(iVertexId, iInstanceId, g_Tessellation, r0, r1);\n";
  }
  out += "\tint a0 = 0;\n\tint aL = 0;\n\tbool p0 = false;\n\tfloat ps = 0.0;\n\tfloat lod = 0.0;\n";
  if (!isPixelShader) {
    out += "\tfloat4 oPts = 0.0;\n\tfloat4 eA = 0.0;\n";
    for (uint32_t n = 0; n < 5; ++n) appendf("\tfloat4 eM{} = 0.0;\n", n);
  }
  // Declared for both stages, not for pixel shaders only: the cube-map
  // operation and cube fetches occur in vertex shaders too, and a vertex
  // shader using them would not compile without it.
  out += "\tCubeMapData cubeMapData = (CubeMapData)0;\n";
}

}  // namespace orvane::shader_recompiler
