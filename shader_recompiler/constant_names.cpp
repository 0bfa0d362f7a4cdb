#include "shader_recompiler/constant_names.h"

#include <algorithm>
#include <iterator>

#include "shader_recompiler/shader_container.h"

namespace orvane::shader_recompiler {
namespace {

// Names of the entry point, its parameters and locals, the shader common
// header and the HLSL words a constant name could shadow.
constexpr std::string_view kReservedNames[] = {
    "main", "p0", "ps", "a0", "aL", "lod", "pc", "pixel", "oPts", "eA", "eM0", "eM1", "eM2",
    "eM3", "eM4", "oPos", "oDepth", "oC0", "oC1", "oC2", "oC3", "oKill", "oPointSize",
    "oPointCoord", "iPos", "iFace", "iPointCoord", "iVertexId", "iInstanceId", "cubeMapData",
    "CubeMapData", "BOOL_BIT", "PAVIK_SHARED_UINT", "DEFINE_SHARED_CONSTANTS", "PAVIK_RECOMP",
    "FLT_MIN", "FLT_MAX", "g_C", "g_CArr", "g_UboVertex", "g_UboPixel", "g_AlphaTestFunc",
    "g_AlphaThreshold", "g_ResolutionScale", "g_PixelOrigin", "g_Tessellation", "g_ScreenSpace",
    "g_ScreenScale", "g_ScreenOffset", "g_ViewportSize", "g_MemExportStream",
    "g_VertexFetchSlot", "g_BoundFetch", "select", "and", "or", "float", "float2", "float3",
    "float4", "int", "int4", "uint", "uint4", "bool", "if", "else", "for", "while", "switch",
    "case", "break", "continue", "return", "true", "false", "const", "in", "out", "inout",
    "discard", "struct", "static", "abs", "any", "asfloat", "asuint", "clamp", "cos", "dot",
    "dst", "exp2", "floor", "frac", "log2", "max", "min", "rcp", "rsqrt", "saturate", "sin",
    "sqrt", "trunc", "cube", "max4", "rcpf", "rsqf", "memExport", "alphaTest", "druneBlendSkip",
    "druneTrim", "pavikVertexRegisters", "vfetchMemory", "vfetchMemoryClamped", "vfetchBound"};

// Prefixes that the generated code follows with a number: temporaries r0-r31,
// literal constants cN, integer constants iN, default sampler names sN,
// predicate captures, loop state.
constexpr std::string_view kNumberedPrefixes[] = {
    "r", "c", "i", "s", "pb", "aLSaved", "loopIteration", "loopCount", "DRUNE_BOOL_"};

// Prefixes of the shader common header's own helpers and resources.
constexpr std::string_view kHeaderPrefixes[] = {
    "pavik", "PAVIK_", "tfetch", "getWeights", "getCompTexLod", "texelToUV", "g_Texture",
    "g_Sampler", "g_Shared", "g_FetchData", "g_MemExport", "g_drune", "__"};

bool IsIdentifierStart(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumbered(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || !name.starts_with(prefix)) return false;
  return std::all_of(name.begin() + prefix.size(), name.end(), IsDigit);
}

// iTexCoord0, oColor1 ...: the stage's inputs and outputs.
bool IsStageVariable(std::string_view name) {
  if (name.size() < 2 || (name[0] != 'i' && name[0] != 'o')) return false;
  for (uint32_t usage = 0; usage < kUsageCount; ++usage) {
    if (IsNumbered(name.substr(1), UsageName(usage))) return true;
  }
  return false;
}

}  // namespace

bool IsUsableConstantName(std::string_view name) {
  if (name.empty() || !IsIdentifierStart(name[0])) return false;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return IsIdentifierStart(c) || IsDigit(c); })) {
    return false;
  }
  for (std::string_view prefix : kHeaderPrefixes) {
    if (name.starts_with(prefix)) return false;
  }
  if (std::find(std::begin(kReservedNames), std::end(kReservedNames), name) != std::end(kReservedNames)) {
    return false;
  }
  for (std::string_view prefix : kNumberedPrefixes) {
    if (IsNumbered(name, prefix)) return false;
  }
  return !IsStageVariable(name);
}

}  // namespace orvane::shader_recompiler
