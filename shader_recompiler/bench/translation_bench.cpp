// Translation of 1,000 assembled shader containers to HLSL, against the
// compilation of the same shaders to SPIR-V by the shader tools' glslang back
// end. Each iteration handles the next shader of the set, so the time per
// iteration is the time per shader; translation should take under a tenth of
// the compilation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shader_recompiler/shader_recompiler.h"
#include "shader_recompiler/tools/glslang_compiler.h"
#include "shader_recompiler/tools/shader_compiler.h"
#include "spirv_compile.h"
#include "xenos_assembler.h"

namespace orvane::shader_recompiler {
namespace {

using namespace testing;

constexpr uint32_t kShaders = 1000;

AluSource Temp(uint32_t reg, uint8_t swizzle) { return AluSource{reg, true, swizzle}; }

// Shader i: 6 to 27 ALU instructions mixing the vector and scalar
// operations over r0-r7 and float constants, some predicated; every third
// shader runs its middle part in a loop, every fourth is a vertex shader that
// fetches its position from memory first.
std::vector<uint8_t> AssembleShader(uint32_t i) {
  const bool vertex = i % 4 == 3;
  const uint32_t count = 6 + (i * 7) % 22;
  std::vector<InstructionWords> list;
  uint32_t sequence = 0;
  if (vertex) {
    VertexFetch fetch;
    fetch.format = 38;
    fetch.stride = 4;
    fetch.swizzle = DestSwizzle("xyzw");
    list.push_back(Encode(fetch));
    sequence = 1;
  }
  for (uint32_t j = 0; j < count; ++j) {
    Alu alu;
    alu.vectorOp = (i * 3 + j * 5) % 24;
    if (vertex && alu.vectorOp == 18) alu.vectorOp = 19;  // cube-map state is the pixel shader's
    alu.scalarOp = (i * 11 + j * 7) % 51;
    if (alu.scalarOp >= 35 && alu.scalarOp <= 39) alu.scalarOp = 50;  // kills: pixel shaders only below
    alu.vectorDest = (i + j) % 8;
    alu.scalarDest = (i + 3 * j) % 8;
    alu.vectorMask = 1 + (i + j) % 15;
    alu.scalarMask = (i * j) % 3 == 0 ? 0x8 : 0;
    alu.src1 = Temp((j + 1) % 8, static_cast<uint8_t>(i * 13 + j));
    alu.src2 = (i + j) % 3 == 0 ? AluSource{(i * 5 + j) % 200, false, 0} : Temp((j + 2) % 8, 0);
    // Bits 2-4 of this swizzle also name the temporary of the scalar
    // constant forms; bit 5 clear keeps it within r0-r31.
    alu.src3 = Temp((j + 5) % 8, static_cast<uint8_t>((j * 29) & 0xDF));
    alu.predicated = (i + j) % 5 == 0;
    alu.predicateCondition = j % 2 == 0;
    list.push_back(Encode(alu));
  }
  if (!vertex && i % 7 == 0) {
    Alu kill;
    kill.vectorOp = 25;
    kill.src1 = Temp(1, 0);
    kill.src2 = Temp(2, 0);
    list.push_back(Encode(kill));
  }
  Alu position;
  position.vectorOp = 2;
  position.exports = true;
  position.vectorDest = vertex ? 62 : 0;
  position.vectorMask = 0xF;
  position.src1 = position.src2 = Temp(1, 0);
  list.push_back(Encode(position));

  const uint32_t total = static_cast<uint32_t>(list.size());
  std::vector<uint64_t> controlFlow;
  if (i % 3 == 0 && total > 8) {
    // Head, a loop over the middle, tail.
    const uint32_t head = vertex ? 2 : 1, middle = std::min<uint32_t>(6, total - head - 1);
    controlFlow = {Exec(0, head, false, sequence), LoopStart(0), Exec(head, middle), LoopEnd(2, 0)};
    for (uint32_t at = head + middle; at < total; at += 6) {
      controlFlow.push_back(Exec(at, std::min<uint32_t>(6, total - at), at + 6 >= total));
    }
  } else {
    for (uint32_t at = 0; at < total; at += 6) {
      controlFlow.push_back(
          Exec(at, std::min<uint32_t>(6, total - at), at + 6 >= total, at == 0 ? sequence : 0));
    }
  }
  ContainerSpec spec;
  spec.vertex = vertex;
  spec.microcode = BuildMicrocode(controlFlow, list);
  spec.integers = {{0, {0x00010004}}};
  spec.constants = {{"Transform", 2, 0, 4}, {"Tint", 2, 8, 1}};
  return BuildContainer(spec).bytes;
}

const std::vector<std::vector<uint8_t>>& Containers() {
  static const std::vector<std::vector<uint8_t>> containers = [] {
    std::vector<std::vector<uint8_t>> all;
    for (uint32_t i = 0; i < kShaders; ++i) all.push_back(AssembleShader(i));
    return all;
  }();
  return containers;
}

struct Translated {
  std::string hlsl;
  bool pixelShader = false;
};

Translated Translate(const std::vector<uint8_t>& container, const std::string& header) {
  ShaderRecompiler recompiler;
  std::string error;
  if (!recompiler.recompile(container, header, error)) return {};
  return {std::move(recompiler.out), recompiler.isPixelShader};
}

void TranslateShaders(benchmark::State& state) {
  const auto& containers = Containers();
  const std::string header = ShaderCommonHeader();
  size_t next = 0;
  for (auto _ : state) {
    Translated translated = Translate(containers[next], header);
    benchmark::DoNotOptimize(translated.hlsl.data());
    next = (next + 1) % containers.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(TranslateShaders)->Unit(benchmark::kMicrosecond);

void CompileShaders(benchmark::State& state) {
  const std::string header = ShaderCommonHeader();
  std::vector<Translated> shaders;
  for (const auto& container : Containers()) shaders.push_back(Translate(container, header));
  const auto compiler = deridivevov::CreateGlslangCompiler();
  const std::vector<std::string> vertex = deridivevov::CompileArguments(false, false);
  const std::vector<std::string> pixel = deridivevov::CompileArguments(true, false);
  size_t next = 0;
  for (auto _ : state) {
    const Translated& shader = shaders[next];
    const deridivevov::CompileOutput output =
        compiler->Compile(shader.hlsl, shader.pixelShader ? pixel : vertex);
    if (output.object.empty()) {
      state.SkipWithError(("shader " + std::to_string(next) + " did not compile: " + output.errors).c_str());
      break;
    }
    next = (next + 1) % shaders.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CompileShaders)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane::shader_recompiler
