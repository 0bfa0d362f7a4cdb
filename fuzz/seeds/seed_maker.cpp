// Makes the fuzz targets' seed corpora with the project's own writers and
// builders, so that no seed is a checked-in binary a builder can make:
//
//   fuzz_seed_maker FOLDER
//
// writes FOLDER/<target>/<seed> for every target, replacing what was there.
// Seeds named regression_* are inputs that once broke a reader.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets/pipeline_cache_file.h"
#include "rhi/pipeline_cache_file.h"
#include "shader_recompiler/tools/spirv_codec.h"
#include "shader_recompiler/tools/spirv_package.h"
#include "xenos_assembler.h"
#include "xrt/audio/xact/tests/bank_writer.h"
#include "xrt/testkit/lzx_encoder.h"
#include "xrt/testkit/xex_builder.h"
#include "xrt/xam/xmem_codec.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path g_folder;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path folder = g_folder / target;
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       std::streamsize(bytes.size()));
}

// Bytes with some structure: runs, a zero stretch and a rising pattern.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + 3);
  for (size_t i = size / 4; i < size / 2; ++i) bytes[i] = 0;
  return bytes;
}

// A big-endian 24-bit size less one: the targets' output size prefix.
Bytes SizePrefix(size_t size) {
  const size_t v = size - 1;
  return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

void XexImages() {
  using xrt::loader::Compression;
  const struct {
    const char* name;
    Compression compression;
    bool encrypted;
  } forms[] = {{"plain", Compression::kNone, false},   {"encrypted", Compression::kNone, true},
               {"basic", Compression::kBasic, false},  {"basic_encrypted", Compression::kBasic, true},
               {"lzx", Compression::kNormal, false},   {"lzx_encrypted", Compression::kNormal, true}};
  for (const auto& form : forms) {
    xrt::testkit::XexSpec spec;
    spec.image_size = 0x10000;
    spec.base_file = Pattern(0x6000);
    spec.compression = form.compression;
    spec.encrypted = form.encrypted;
    spec.chunk_size = 0x800;
    Seed("xex_image", form.name, xrt::testkit::BuildXex(spec).bytes);
  }
  // An encrypted image without any stored base file.
  xrt::testkit::XexSpec empty;
  empty.image_size = 0x10000;
  empty.encrypted = true;
  Seed("xex_image", "regression_empty_encrypted_base", xrt::testkit::BuildXex(empty).bytes);
}

void ImageLzx() {
  for (const size_t size : {size_t{1}, size_t{0x3001}, size_t{0x12345}}) {
    const Bytes data = Pattern(size);
    const size_t blocks[] = {0x2000};
    const Bytes stream = xrt::testkit::EncodeLzxStored(data, blocks);
    Bytes seed = {0};  // the 32 KB window
    const Bytes prefix = SizePrefix(size);
    seed.insert(seed.end(), prefix.begin(), prefix.end());
    seed.insert(seed.end(), stream.begin(), stream.end());
    Seed("image_lzx", "stored_" + std::to_string(size), seed);
  }
}

void XMemLzx() {
  using namespace xrt::system::xam;
  for (const size_t size : {size_t{48}, size_t{0x9000}, size_t{0x30000}}) {
    const Bytes data = Pattern(size);
    Bytes out(size * 2 + 4096);
    size_t produced = 0;
    if (XMemLzxCompress(LzxParameters{}, data, out, &produced) != kXMemSuccess) continue;
    Bytes seed = SizePrefix(size);
    seed.insert(seed.end(), out.begin(), out.begin() + std::ptrdiff_t(produced));
    Seed("xmem_lzx", "compressed_" + std::to_string(size), seed);
  }
}

void SoundFiles() {
  using namespace xrt::audio::xact;
  using namespace xrt::audio::xact::testing;
  TestWave pcm;
  pcm.data = Pcm16({0, 1000, -1000, 32767, -32768, 5});
  TestWave pcm8;
  pcm8.bits_per_sample = 8;
  pcm8.channels = 2;
  pcm8.data = {0x80, 0x00, 0xFF, 0x81};
  pcm8.loop_start = 1;
  pcm8.loop_length = 1;
  TestWave adpcm;
  adpcm.format = WaveFormat::kAdpcm;
  adpcm.block_align = 15;
  adpcm.data = {1, 20, 0, 100, 0, 50, 0, 0x12, 0x34, 0x7F, 0x80, 0x9A, 0xBC, 0xDE, 0xF0};
  Seed("wave_bank", "three_waves", WriteWaveBank("bank", {pcm, pcm8, adpcm}));
  Seed("wave_bank", "one_wave", WriteWaveBank("b", {pcm}));
  // A run of the largest adaptive steps that grows the step size without end.
  TestWave steps;
  steps.format = WaveFormat::kAdpcm;
  steps.block_align = 40;
  steps.data = {0, 0xFF, 0x7F, 0, 0, 0, 0};
  steps.data.resize(steps.block_align, 0x88);
  steps.data.back() = 0x77;
  Seed("wave_bank", "regression_growing_step", WriteWaveBank("steps", {steps}));

  const std::vector<TestCue> cues = {{"simple", 0, 0, 1, CueShape::kSimple},
                                     {"complex", 1, 0, 2, CueShape::kComplexSound, 2},
                                     {"variation", 2, 1, 0, CueShape::kVariation},
                                     {"other", 0, 0, 0, CueShape::kOtherEvent}};
  Seed("sound_bank", "four_cues", WriteSoundBank("sounds", {"bank", "second"}, cues));
  Seed("sound_bank", "one_cue", WriteSoundBank("s", {"bank"}, {cues[0]}));

  Seed("global_settings", "categories", WriteGlobalSettings({"Global", "Default", "Music", "Effects"}));
  Seed("global_settings", "none", WriteGlobalSettings({}));
}

void PipelineCacheFiles() {
  const fs::path file = g_folder / "pipeline_cache.tmp";
  for (const size_t size : {size_t{1}, size_t{64}, size_t{3000}}) {
    const Bytes data = Pattern(size);
    if (!rhi::WritePipelineCacheFile(file.string(), orvane::fuzz::kPipelineCacheKey, data.data(), data.size())) continue;
    std::ifstream in(file, std::ios::binary);
    Seed("pipeline_cache_file", "data_" + std::to_string(size),
         Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
  }
  fs::remove(file);
  // A header alone (the writer's, of one byte of data) that claims the
  // largest data.
  Bytes header(rhi::kPipelineCacheHeaderSize);
  const uint8_t one = 0;
  rhi::WritePipelineCacheFile(file.string(), orvane::fuzz::kPipelineCacheKey, &one, 1);
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()));
  fs::remove(file);
  for (int i = 0; i < 8; ++i) header[16 + i] = uint8_t(uint64_t{rhi::kPipelineCacheMaxDataSize} >> (8 * i));
  Seed("pipeline_cache_file", "regression_header_claiming_the_largest_size", header);
}

void ShaderContainers() {
  using namespace orvane::shader_recompiler::testing;
  const Alu move;  // a vector add into r0 that writes nothing
  Seed("shader_container", "pixel", BuildContainer(SimpleShader(false, {Encode(move)})).bytes);
  ContainerSpec vertex = SimpleShader(true, {Encode(VertexFetch{}), Encode(move)});
  vertex.vertexElements = {VertexElement(5, 5, 1)};
  vertex.constants = {{"g_Matrix", 2, 0, 4}};
  vertex.floats = {{10, {0x3F800000, 0, 0, 0x3F800000}}};
  Seed("shader_container", "vertex", BuildContainer(vertex).bytes);
  // Two containers one after the other, as a dump file holds them.
  Bytes both = BuildContainer(SimpleShader(false, {Encode(move)})).bytes;
  const Bytes second = BuildContainer(vertex).bytes;
  both.insert(both.end(), second.begin(), second.end());
  Seed("shader_container", "two_in_a_dump", both);
  // A fetch from past the last vertex fetch constant (constant 31, selector
  // 3), after a write of r0.x so that it reads memory.
  Alu write_index;
  write_index.vectorMask = 1;
  VertexFetch past_the_end;
  past_the_end.selector = 3;
  ContainerSpec past = SimpleShader(true, {Encode(write_index), Encode(past_the_end)});
  past.vertexElements = {VertexElement(5, 5, 1)};
  Seed("shader_container", "regression_fetch_past_the_last_constant", BuildContainer(past).bytes);
}

// A small SPIR-V module: the header, OpCapability Shader, OpMemoryModel,
// and for `stage` >= 0 an OpEntryPoint of that execution model.
Bytes SmallModule(int stage) {
  std::vector<uint32_t> words = {0x07230203u, 0x00010000u, 0u, 100u, 0u, 0x00020011u, 1u, 0x0003000Eu, 0u, 1u};
  if (stage >= 0) words.insert(words.end(), {0x0004000Fu, uint32_t(stage), 4u, 0x6E69616Du});
  Bytes bytes(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i) {
    for (int b = 0; b < 4; ++b) bytes[4 * i + size_t(b)] = uint8_t(words[i] >> (8 * b));
  }
  return bytes;
}

void SpirvFiles() {
  deridivevov::ShaderMap shaders;
  for (const int stage : {0, 4, -1}) {
    Bytes encoded;
    if (!deridivevov::EncodeSpirv(SmallModule(stage), encoded, 0)) continue;
    Seed("spirv_codec", "stage_" + std::to_string(stage + 1), encoded);
    if (stage >= 0) shaders[uint64_t(0x100 + stage)].spirv = encoded;
  }
  if (const auto package = deridivevov::BuildSpirvPackage(shaders)) Seed("spirv_package", "two_shaders", *package);
}

void SettingsTexts() {
  const auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
  Seed("settings_text", "toml", text("[Display]\nfullscreen = true\nscale = 1.5\nname = \"a \\\"b\\\"\"\n"
                                     "list = [1, 2]\n# comment\n"));
  Seed("settings_text", "ini_forms", text("\xEF\xBB\xBF; comment\r\n[ Like This ]\r\nbare = some words\r\n"
                                          "key=value\nother\n"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_maker FOLDER\n");
    return 2;
  }
  g_folder = argv[1];
  std::error_code error;
  fs::remove_all(g_folder, error);
  XexImages();
  ImageLzx();
  XMemLzx();
  SoundFiles();
  PipelineCacheFiles();
  ShaderContainers();
  SpirvFiles();
  SettingsTexts();
  return 0;
}
