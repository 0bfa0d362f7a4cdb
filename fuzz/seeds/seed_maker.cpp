// Makes the fuzz targets' seed corpora with the project's own writers and
// builders, so that no seed is a checked-in binary a builder can make:
//
//   fuzz_seed_maker FOLDER
//
// writes FOLDER/<target>/<seed> for every target, replacing what was there.
// Seeds named regression_* are inputs that once broke a reader.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "fuzz/targets/disc_install.h"
#include "fuzz/targets/pipeline_cache_file.h"
#include "generated/default/tests/layout_definition_builder.h"
#include "generated/default/tests/packed_tree_builder.h"
#include "rhi/pipeline_cache_file.h"
#include "shader_recompiler/tools/spirv_codec.h"
#include "shader_recompiler/tools/spirv_package.h"
#include "src/launcher/launcher_dialog/game_title_id.h"
#include "src/launcher/launcher_dialog/shader_stamp.h"
#include "test_images.h"
#include "xenos_assembler.h"
#include "xrt/audio/xact/tests/bank_writer.h"
#include "xrt/testkit/lzx_encoder.h"
#include "xrt/testkit/xex_builder.h"
#include "xrt/xam/xmem_codec.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path g_folder;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

// Images the loader maps and reads: without exports, with an export table
// among the base file's bytes (stored plain or in the LZX chain), and with
// one whose offsets end at the image's last word.
void LoadedImages() {
  using xrt::loader::Compression;
  const uint32_t offsets[] = {0x8000, 0, 0xFFFC};
  const struct {
    const char* name;
    Compression compression;
    uint32_t table_at;  // 0: no export table
  } forms[] = {{"no_exports", Compression::kNone, 0},
               {"exports", Compression::kNone, 0x400},
               {"exports_lzx", Compression::kNormal, 0x400},
               {"exports_at_the_end", Compression::kNone, 0x10000 - 0x2C - sizeof offsets}};
  for (const auto& form : forms) {
    xrt::testkit::XexSpec spec;
    spec.image_size = 0x10000;
    spec.base_file = Pattern(0x6000);
    spec.compression = form.compression;
    spec.chunk_size = 0x800;
    spec.entry_point = spec.image_base + 0x1000;
    if (form.table_at) {
      const Bytes table = xrt::testkit::ExportTableData(spec.image_base, 1, offsets);
      if (spec.base_file.size() < form.table_at + table.size()) spec.base_file.resize(form.table_at + table.size());
      std::copy(table.begin(), table.end(), spec.base_file.begin() + form.table_at);
      spec.export_table = spec.image_base + form.table_at;
    }
    Seed("loaded_image", form.name, xrt::testkit::BuildXex(spec).bytes);
  }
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
  // XMA packets whose frames run on from one packet into the next.
  TestWave xma;
  xma.format = WaveFormat::kXma;
  xma.data = XmaSilence(20);
  xma.duration = 9000;
  xma.loop_start = 512;
  xma.loop_length = 4096;
  Seed("wave_bank", "xma_two_packets", WriteWaveBank("xma", {xma}));

  const std::vector<TestCue> cues = {{"simple", 0, 0, 1, CueShape::kSimple},
                                     {"complex", 1, 0, 2, CueShape::kComplexSound, 2},
                                     {"variation", 2, 1, 0, CueShape::kVariation},
                                     {"other", 0, 0, 0, CueShape::kOtherEvent}};
  Seed("sound_bank", "four_cues", WriteSoundBank("sounds", {"bank", "second"}, cues));
  Seed("sound_bank", "one_cue", WriteSoundBank("s", {"bank"}, {cues[0]}));
  Seed("sound_bank", "curves_effects_two_events",
       WriteSoundBank("s", {"bank"}, {{"rich", 0, 0, 0, CueShape::kSimple, 0, true},
                                      {"pair", 0, 0, 0, CueShape::kTwoEvents, 0, true}}));
  Seed("sound_bank", "three_tracks",
       WriteSoundBank("s", {"bank"}, {{"chord", 0, 0, 0, CueShape::kComplexSound, 0, false, 3}}));

  Seed("global_settings", "categories", WriteGlobalSettings({"Global", "Default", "Music", "Effects"}));
  Seed("global_settings", "none", WriteGlobalSettings({}));
}

void PipelineCacheFiles() {
  const fs::path file = g_folder / "pipeline_cache.tmp";
  for (const size_t size : {size_t{1}, size_t{64}, size_t{3000}}) {
    const Bytes data = Pattern(size);
    if (!rhi::WritePipelineCacheFile(file.string(), orvane::fuzz::kPipelineCacheKey, data.data(), data.size())) continue;
    Seed("pipeline_cache_file", "data_" + std::to_string(size), ReadFile(file));
  }
  // A whole file with one byte more after its checksum.
  Bytes longer = ReadFile(file);
  longer.push_back(0x5A);
  Seed("pipeline_cache_file", "regression_bytes_after_the_checksum", longer);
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


void DiscImages() {
  using namespace orvane::launcher::testing;
  const fs::path image = g_folder / "disc.tmp";
  const std::vector<DiscNode> game = {
      DiscFile("default.xex", "XEX2 main image"),
      DiscFolder("media", {DiscFile("title.bin", std::string(5000, 't')),
                           DiscFolder("module", {DiscFile("sela_normal.xex", "module")}),
                           DiscFile("empty.dat", "")})};
  WriteXdvdfsImage(image, game);
  Seed("disc_image", "game", ReadFile(image));
  XdvdfsImageOptions spaced;
  spaced.filler_between_entries = true;
  WriteXdvdfsImage(image, game, spaced);
  Seed("disc_image", "filler_between_entries", ReadFile(image));
  // Names that would leave the folder they are extracted into.
  WriteXdvdfsImage(image, {DiscFolder("media", {DiscFile("..", "up"), DiscFile("a/b", "slash"),
                                                DiscFile("a\\b", "backslash"), DiscFile("c:d", "drive"),
                                                DiscFile(std::string("x\0y", 3), "zero")})});
  Seed("disc_image", "unsafe_names", ReadFile(image));
  // A folder whose table is the root's, and a file claiming more than the
  // disc holds.
  DiscNode loop = DiscFolder("again", {});
  loop.table_of = "";
  DiscNode claims = DiscFile("claims.bin", "short");
  claims.claimed_size = 0x100000;
  WriteXdvdfsImage(image, {DiscFile("x.bin", "x"), DiscFolder("sub", {loop}), claims});
  Seed("disc_image", "loop_and_claim", ReadFile(image));
  fs::remove(image);
  const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  Seed("disc_image", "dlc_package", bytes(DlcPackage("downloadable content", orvane::launcher::kGameTitleId)));
  Seed("disc_image", "disc_install_header",
       bytes(PackageHeader("LIVE", 0x7000, orvane::launcher::kGameTitleId)));
}

// Content packages as they come beside the program, and a name of a package
// left half replaced (title, content type and file name).
void ContentPackages() {
  using namespace orvane::launcher::testing;
  const auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
  Seed("content_package", "dlc_package", bytes(DlcPackage("downloadable content", orvane::launcher::kGameTitleId)));
  Seed("content_package", "live_header", bytes(PackageHeader("LIVE", 0x2, orvane::launcher::kGameTitleId)));
  Seed("content_package", "left_half_replaced", bytes("4F52564E-00000001-other"));
}

void DiscInstalls() {
  using namespace orvane::launcher::testing;
  const fs::path folder = g_folder / "install.tmp";
  fs::create_directories(folder);
  const fs::path image = folder / "image";
  for (const size_t size : {size_t{100}, size_t{3 * kBlockBytes + 17}}) {
    Bytes data = Pattern(size);
    std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                 std::streamsize(data.size()));
    GodOptions options;
    options.title_id = orvane::launcher::kGameTitleId;
    options.header_bytes = 0x1000;
    const GodContainer container = WriteGodContainer(folder / "header", image, options);
    std::vector<Bytes> files = {ReadFile(container.header)};
    for (const fs::path& part : container.parts) files.push_back(ReadFile(part));
    Seed("disc_install", "image_" + std::to_string(size), orvane::fuzz::PackDiscInstall(files));
  }
  fs::remove_all(folder);
}

void OrvaneIniTexts() {
  const auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
  Seed("orvane_ini", "sections", text("; the user's own note\n[Display]\nwidth = 1920\nvsync = false # keep\n\n"
                                      "[Audio]\nvolume = 1.0\n[Paths]\ngame_data = \"assets\"\n"));
  Seed("orvane_ini", "overlay_block",
       text("\xEF\xBB\xBFtop = 1\r\n# --- overlay settings (saved in-game by F4; managed block, hand edits here "
            "are lost) ---\r\npresent_vsync = true\r\n# --- end overlay settings ---\r\n\r\n[ display ]\r\n"
            "Width=640\r\n[Graphics] ; trailing\r\nno equals here"));
  // A setting assigned twice in its section: the later line is the one the
  // next start reads.
  Seed("orvane_ini", "regression_setting_assigned_twice",
       text("[Display]\nvsync = false\nwidth = 640\n[display]\nvsync = false\n"));
}

// The update check's answers: a release, a tag among the assets before the
// release's own, and one cut off inside the tag.
void UpdateReplies() {
  const auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
  Seed("update_reply", "release", text(R"({"url": "x", "tag_name": "v1.6.0", "name": "Orvane 1.6.0"})"));
  Seed("update_reply", "assets_first", text(R"({"assets": [{"tag_name": "early"}], "tag_name": "1.5.5-rc.3"})"));
  Seed("update_reply", "cut_off", text(R"({"tag_name"  :   "1.5)"));
}

// The stamp the launcher writes beside a package, and one of another build
// with a carriage return on each line.
void ShaderStamps() {
  const fs::path folder = g_folder / "stamp.tmp";
  fs::create_directories(folder);
  std::ofstream(folder / orvane::launcher::kSpirvPackageName, std::ios::binary) << std::string(1234, 'p');
  std::string message;
  if (orvane::launcher::WriteShaderStamp(folder, &message)) {
    Seed("shader_stamp", "this_build", ReadFile(folder / orvane::launcher::kShaderStampName));
  }
  fs::remove_all(folder);
  const std::string other = "# a note\r\nbuild=orvane 1.0.0; xrtglue 0.9.0\r\npackage_bytes=1234\r\n";
  Seed("shader_stamp", "another_build", Bytes(other.begin(), other.end()));
}

// orvane.ini texts with renderer lines at the top level and in sections.
void RendererLines() {
  const auto text = [](std::string_view t) { return Bytes(t.begin(), t.end()); };
  Seed("renderer_line", "top_and_section",
       text("# settings\norvane_renderer = default\nlog_level = info\n[Display]\norvane_renderer = x\n"));
  Seed("renderer_line", "crlf_without_end", text("orvane_renderer=pavik\r\n\r\n[Audio]\r\nvolume = 1"));
}

// Version 3 and 4 pipeline lists of whole entries (records the reader
// cannot match to shaders: the entries are what it reads and rewrites), a
// torn last entry, and a header of an unknown version.
void PipelineLists() {
  const auto list = [](uint32_t version, uint32_t key_size, const std::vector<size_t>& records, size_t torn) {
    Bytes file;
    for (const uint32_t word : {0x4C504E52u, version, key_size, 16u}) {
      for (int i = 0; i < 4; ++i) file.push_back(uint8_t(word >> (8 * i)));
    }
    for (const size_t length : records) {
      for (int i = 0; i < 4; ++i) file.push_back(uint8_t(length >> (8 * i)));
      const Bytes record = Pattern(length);
      file.insert(file.end(), record.begin(), record.end());
    }
    file.resize(file.size() - torn);
    return file;
  };
  Seed("pipeline_list", "version_4", list(4, 192, {276, 308}, 0));
  Seed("pipeline_list", "version_4_torn", list(4, 192, {276, 308}, 10));
  Seed("pipeline_list", "version_3", list(3, 184, {268, 300, 100}, 0));
  Seed("pipeline_list", "version_3_torn", list(3, 184, {268, 300}, 30));
  Seed("pipeline_list", "unknown_version", list(5, 192, {276}, 0));
}

// Image files the texture-from-file routine serves: the 128-byte header
// (little-endian words: magic, header size, flags, height, width, pitch,
// depth, level count, the pixel format's flags, bits and channel masks),
// then every level's 32-bit pixels.
Bytes TextureFile(uint32_t width, uint32_t height, uint32_t levels, bool alpha) {
  Bytes file(128);
  const auto word = [&](size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[offset + size_t(i)] = uint8_t(value >> (8 * i));
  };
  word(0, 0x20534444);
  word(4, 124);
  word(8, 0x1007 | (levels > 1 ? 0x20000 : 0) | 0x8);
  word(12, height);
  word(16, width);
  word(20, width * 4);
  word(28, levels);
  word(76, 32);
  word(80, alpha ? 0x41 : 0x40);
  word(88, 32);
  word(92, 0x00FF0000);
  word(96, 0x0000FF00);
  word(100, 0x000000FF);
  word(104, alpha ? 0xFF000000 : 0);
  word(108, 0x1000);
  size_t bytes = 0;
  for (uint32_t level = 0; level < levels; ++level) {
    bytes += size_t{std::max(width >> level, 1u)} * std::max(height >> level, 1u) * 4;
  }
  const Bytes pixels = Pattern(bytes);
  file.insert(file.end(), pixels.begin(), pixels.end());
  return file;
}

void TextureFiles() {
  Seed("texture_file", "backdrop", TextureFile(96, 40, 1, true));
  Seed("texture_file", "pattern_levels", TextureFile(8, 8, 4, false));
  Seed("texture_file", "tall_strip", TextureFile(1, 64, 7, true));
}

// Trees in both key-dictionary forms: keyed and indexed containers, every
// value form, strings, blobs and arrays; the keys of the target's walk.
void PackedTrees() {
  using namespace orvane::main_image::testing;
  for (const KeyForm form : {KeyForm::kSortedList, KeyForm::kTrie}) {
    TreeBuilder b(form, {"", "a", "ab", "name", "width"});
    const uint32_t text = b.AddString("t\xC3\xA9xt");
    const uint32_t blob = b.AddBlob({1, 2, 3, 4, 5});
    const Bytes values = b.Indexed({Null(), Bool(true), Int(-7), SizedInt(1 << 20, 3), SizedInt(-5, 8), Float(1.5f),
                                    Double(-2.25), DefaultReal(), StringRef(text), BlobRef(blob),
                                    CountedArray({1, 2, 300}, 2), CountedArray({70000}, 4)});
    const Bytes root = b.Keyed({{"a", Int(1)}, {"ab", values}, {"name", StringRef(text)},
                                {"width", b.Keyed({{"", Float(0.5f)}})}});
    const std::string name = form == KeyForm::kSortedList ? "sorted_keys" : "trie_keys";
    Seed("packed_tree", name, b.File(root));
    Seed("packed_tree", name + "_empty", b.File(b.Keyed({})));
    // A root container (the last node of a file without blobs) cut short
    // after its count's type byte, the file's last: the count and the
    // element width lie past the file.
    const TreeBuilder bare(form, {"a"});
    for (const auto& [kind, container] :
         {std::pair{"keyed", bare.Keyed({{"a", Int(1)}})}, std::pair{"indexed", bare.Indexed({Int(1)})}}) {
      Bytes file = bare.File(container);
      file.resize(file.size() - container.size() + 2);
      Seed("packed_tree", name + "_" + kind + "_count_type_last", file);
    }
  }
}

// Layout definitions: the header the image expects, a resource table of
// sets (each its item table and its description) and a group of one block
// with a part; one of another target, and one whose sets lack their items.
void LayoutDefinitions() {
  using namespace orvane::main_image::testing;
  const auto definition = [](const char* target, bool items) {
    DefinitionBuilder b;
    const auto text = [&](const char* t) { return StringRef(b.AddString(t)); };
    const auto set = [&](int64_t description) {
      return items ? b.Keyed({{"items", b.Keyed({{"button", b.Keyed({{"w", Int(8)}, {"h", Int(4)}})}})},
                              {"res", Int(description)}})
                   : b.Keyed({{"res", Int(description)}});
    };
    const Bytes block = b.Block({PartNodeSpec{"main", 0, 0, {b.KeyNode(KeySpec{})}, {}}});
    return b.File(b.Keyed({{"format", text("LAYOUT")}, {"target", text(target)}, {"version", Float(2)},
                           {"m1", text("for")}, {"m2", text("old")}, {"m3", text("new")},
                           {"resources", b.Keyed({{"menu", set(1)}, {"button", set(2)}})},
                           {"groups", b.Keyed({{"menu", b.Keyed({{"blocks", b.Keyed({{"idle", block}})}})}})}}));
  };
  Seed("layout_definition", "two_sets", definition("CONSOLE", true));
  Seed("layout_definition", "another_target", definition("PC", true));
  Seed("layout_definition", "sets_without_items", definition("CONSOLE", false));
}

// Font definitions: the kind and variant, the metrics, a glyph table keyed
// by the glyphs' UTF-8 texts and a page list; one of another variant, whose
// thresholds are not read.
void FontDefinitions() {
  using namespace orvane::main_image::testing;
  const auto definition = [](const char* variant) {
    TreeBuilder b(KeyForm::kSortedList, {"kind", "var", "oth", "ta", "xa", "tb", "xb", "my", "mx", "glyphs",
                                         "pages", "p", "x", "y", "w", "h", "A", "\xC3\xA9", "\xE3\x81\x82"});
    const auto glyph = [&](int page, float x) {
      return b.Keyed({{"p", Int(page)}, {"x", Float(x)}, {"y", Float(2)}, {"w", Float(8)}, {"h", Float(16)}});
    };
    return b.File(b.Keyed({{"kind", StringRef(b.AddString("font"))},
                           {"var", StringRef(b.AddString(variant))},
                           {"oth", StringRef(b.AddString("other"))},
                           {"ta", Float(2)},
                           {"xa", StringRef(b.AddString("a"))},
                           {"tb", Float(0.5f)},
                           {"xb", StringRef(b.AddString("b"))},
                           {"my", Float(20)},
                           {"mx", Float(10)},
                           {"glyphs", b.Keyed({{"A", glyph(0, 1)}, {"\xC3\xA9", glyph(1, 5)}, {"\xE3\x81\x82", glyph(1, 9)}})},
                           {"pages", b.Indexed({b.Keyed({{"p", Int(0)}}), b.Keyed({{"p", Int(1)}})})}}));
  };
  Seed("font", "two_pages", definition("jp"));
  Seed("font", "another_variant", definition("us"));
}

// Text files: texts at the top and in a group, with keys in either form,
// one longer than a string holds in itself; one without the group.
void TextFiles() {
  using namespace orvane::main_image::testing;
  for (const KeyForm form : {KeyForm::kSortedList, KeyForm::kTrie}) {
    TreeBuilder b(form, {"a key longer than the inline buffer", "inner", "menu", "start", "title"});
    const auto text = [&](const char* t) { return StringRef(b.AddString(t)); };
    const Bytes menu = b.Keyed({{"start", text("Start the game")}, {"inner", text("Inside")}});
    const std::string name = form == KeyForm::kSortedList ? "sorted_keys" : "trie_keys";
    Seed("text_table", name, b.File(b.Keyed({{"title", text("A title longer than the inline buffer")},
                                             {"start", text("Press start")},
                                             {"a key longer than the inline buffer", text("")},
                                             {"menu", menu}})));
    Seed("text_table", name + "_without_the_group", b.File(b.Keyed({{"title", text("A title")}})));
  }
}

// Texts the game shows: empty, ASCII, one long enough for the heap, with an
// accented letter and a kana, and UTF-8 broken off inside a character.
void FontTexts() {
  const struct {
    const char* name;
    std::string text;
  } texts[] = {{"empty", ""},
               {"ascii", "Abc"},
               {"long", "a text long enough for the heap"},
               {"accent_and_kana", "A\xC3\xA9\xE3\x81\x82" "b"},
               {"broken_off", "A\xE3\x81"}};
  for (const auto& [name, text] : texts) Seed("character_table_font", name, Bytes(text.begin(), text.end()));
}

// Part lists of a layout's static block: a part of every kind that needs
// more than its fields (an image, a shape, a nested layout, an emitter, a
// clip), the first with a child; one whose emitter lacks its spawn list.
void PartLists() {
  using namespace orvane::main_image::testing;
  const auto list = [](bool spawn) {
    TreeBuilder b(KeyForm::kSortedList, {"name", "keys", "fl", "order", "kind", "plane", "image", "shape", "area",
                                         "limit", "keep", "turn", "carry", "radial", "fourth", "spawn", "children"});
    const auto part = [&](int64_t kind, const Bytes& children) {
      std::vector<std::pair<std::string, Bytes>> node = {
          {"name", StringRef(b.AddString("arm"))}, {"keys", b.Indexed({Int(0)})}, {"fl", Int(0x404)},
          {"order", b.Indexed({Int(2), Int(0), Int(3), Int(1)})}, {"kind", Int(kind)}, {"plane", Int(1)},
          {"image", Int(-4)}, {"shape", Int(3)}, {"area", Int(2)}, {"limit", Int(12)}, {"keep", Float(0.5f)},
          {"turn", Int(1)}, {"carry", Int(0)}, {"radial", Int(1)}, {"fourth", Int(1)}, {"children", children}};
      if (spawn) node.push_back({"spawn", b.Indexed({})});
      return b.Keyed(node);
    };
    const Bytes none = b.Indexed({});
    return b.File(b.Indexed({part(0, b.Indexed({part(1, none)})), part(1, none), part(3, none), part(4, none),
                             part(7, none)}));
  };
  Seed("part_reading", "every_kind", list(true));
  Seed("part_reading", "emitter_without_its_spawn_list", list(false));
}

// Containers of a zlib stream: whole, with a size that is too small, and
// cut short; a block shorter than the tag.
void PackedData() {
  const Bytes data = Pattern(5000);
  uLongf packed_size = compressBound(uLong(data.size()));
  Bytes packed(packed_size);
  if (compress(packed.data(), &packed_size, data.data(), uLong(data.size())) != Z_OK) return;
  packed.resize(packed_size);
  const auto container = [&](uint32_t unpacked_size, size_t stream_bytes) {
    Bytes block = {'P', 'K', 'Z', 0};
    for (int i = 0; i < 4; ++i) block.push_back(uint8_t(unpacked_size >> (8 * i)));
    block.insert(block.end(), packed.begin(), packed.begin() + std::ptrdiff_t(stream_bytes));
    return block;
  };
  Seed("packed_data", "whole", container(uint32_t(data.size()), packed.size()));
  Seed("packed_data", "size_too_small", container(100, packed.size()));
  Seed("packed_data", "stream_cut_short", container(uint32_t(data.size()), packed.size() / 2));
  // The tag without its terminating zero, at the end of the memory.
  Seed("packed_data", "regression_tag_without_its_zero", {'P', 'K', 'Z'});
}

// Module archives: a header (a word, the length, the data offset, the entry
// count), the entry table (two bytes, two bytes more, size, offset) and the
// entries' bytes.
Bytes ModuleArchive(const std::vector<std::string>& entries, uint32_t length_change = 0) {
  Bytes file;
  const auto word = [&](uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(uint8_t(w >> shift));
  };
  const uint32_t data_offset = 16 + 12 * uint32_t(entries.size());
  uint32_t length = data_offset;
  for (const std::string& e : entries) length += uint32_t(e.size());
  word(0);
  word(length - length_change);
  word(data_offset);
  word(uint32_t(entries.size()));
  uint32_t offset = data_offset;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    word(0x12340000u | (i + 1) << 8 | (i + 4));
    word(uint32_t(entries[i].size()));
    word(offset);
    offset += uint32_t(entries[i].size());
  }
  for (const std::string& e : entries) file.insert(file.end(), e.begin(), e.end());
  return file;
}

void ModuleArchives() {
  Seed("module_archive", "three_entries", ModuleArchive({"first", "second", "third"}));
  Seed("module_archive", "empty_entry", ModuleArchive({"a", "", "bc", "def", "ghij"}));
  Seed("module_archive", "length_short", ModuleArchive({"first", "second"}, 1));
  // A table of 100,000 entries that the 16-byte file can't hold.
  Seed("module_archive", "regression_table_past_the_end",
       {0, 0, 0, 0, 0, 0, 0, 16, 0x00, 0x12, 0x4F, 0x90, 0x00, 0x01, 0x86, 0xA0});
}

// Module data files in the decoders' four layouts: a byte that picks the
// decoder (1 to 4 as the file kinds), the output capacity as a size prefix,
// then the stream.
Bytes DecoderInput(uint8_t kind, size_t capacity, const Bytes& stream) {
  Bytes input{uint8_t(kind - 1)};
  const Bytes prefix = SizePrefix(capacity);
  input.insert(input.end(), prefix.begin(), prefix.end());
  input.insert(input.end(), stream.begin(), stream.end());
  return input;
}

Bytes BigWord(uint32_t w) { return {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)}; }

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Save files: the table of 99 (offset, length) pairs, then the entries'
// bytes, each a record of the save format's version (its two version words,
// a body length four more than it stores, a tag and a patterned payload).
Bytes SaveRecord(uint32_t body_length) {
  Bytes record = Joined({BigWord(0x09100800), BigWord(0), BigWord(body_length), BigWord(0x09100800),
                         BigWord(0x7A00 + body_length)});
  const Bytes payload = Pattern(body_length - 16);
  record.insert(record.end(), payload.begin(), payload.end());
  return record;
}

struct SaveSpan {
  uint32_t offset;
  uint32_t length;
};

Bytes SaveFile(const std::vector<SaveSpan>& spans, const Bytes& entries) {
  Bytes table;
  for (int i = 0; i < 99; ++i) {
    const SaveSpan span = size_t(i) < spans.size() ? spans[size_t(i)] : SaveSpan{792, 0};
    table = Joined({table, BigWord(span.offset), BigWord(span.length)});
  }
  return Joined({table, entries});
}

void SaveFiles() {
  const Bytes first = SaveRecord(200), second = SaveRecord(120);
  const uint32_t after = 792 + uint32_t(first.size());
  Seed("save_container", "two_entries",
       SaveFile({{792, uint32_t(first.size())}, {0, 0}, {after, uint32_t(second.size())}}, Joined({first, second})));
  Seed("save_container", "table_only", SaveFile({}, {}));
  // An entry that runs past the end of the file, one that starts inside the
  // table, one whose end wraps past 32 bits and two sharing their bytes.
  Seed("save_container", "damaged",
       SaveFile({{792, uint32_t(first.size()) + 1}, {8, 100}, {0xFFFFFF00u, 0x200}, {792, 16}, {800, 16}}, first));
}

// Save payloads: the compressed stream of a save body's worth of data
// (the 48-byte header: magic, version 1.3, the codec's flags, window and
// partition, the sizes, the block size and the largest block; then each
// block's size word and bytes).
Bytes SavePayload(size_t plain_size, size_t block_size) {
  using namespace xrt::system::xam;
  const LzxParameters parameters;
  const Bytes plain = Pattern(plain_size);
  Bytes blocks;
  uint32_t largest = 0;
  for (size_t at = 0; at < plain.size(); at += block_size) {
    const size_t n = std::min(block_size, plain.size() - at);
    Bytes out(n * 2 + 4096);
    size_t produced = 0;
    if (XMemLzxCompress(parameters, std::span(plain).subspan(at, n), out, &produced) != kXMemSuccess) return {};
    out.resize(produced);
    largest = std::max(largest, uint32_t(produced));
    blocks = Joined({blocks, BigWord(uint32_t(produced)), out});
  }
  return Joined({BigWord(0x0FF512EE), {1, 3, 0, 0}, BigWord(0), BigWord(parameters.flags),
                 BigWord(parameters.window_size), BigWord(parameters.partition_size), BigWord(0),
                 BigWord(uint32_t(plain_size)), BigWord(0), BigWord(uint32_t(blocks.size())),
                 BigWord(uint32_t(block_size)), BigWord(largest), blocks});
}

// A save entry as a save stores it: the record's two version words, the
// 104-byte summary (the body length, the version, a tag) and the payload,
// without the body's last four bytes (zero here, after the stream).
Bytes PackedSaveRecord(const Bytes& payload, uint32_t version = 0x09100800) {
  const uint32_t body_length = 104 + uint32_t(payload.size()) + 4;
  return Joined({BigWord(version), BigWord(0), BigWord(body_length), BigWord(version), BigWord(0x7A00),
                 Bytes(104 - 12, 0), payload});
}

void SaveReads() {
  const Bytes good = PackedSaveRecord(SavePayload(864336, 131072));
  const Bytes short_body = PackedSaveRecord(SavePayload(5000, 1024));
  const Bytes other_version = PackedSaveRecord(SavePayload(864336, 131072), 0x09100700);
  const uint32_t second = 792 + uint32_t(good.size());
  Seed("save_read_task", "whole_body", SaveFile({{792, uint32_t(good.size())}}, good));
  // A payload that expands to less than a save body, then one of another
  // version.
  Seed("save_read_task", "short_body_then_other_version",
       SaveFile({{792, uint32_t(short_body.size())}, {792 + uint32_t(short_body.size()), uint32_t(other_version.size())}},
                Joined({short_body, other_version})));
  // The good entry cut short by a crash while it was written.
  Seed("save_read_task", "cut_short", SaveFile({{792, uint32_t(good.size()) / 2}, {second, 0}}, Bytes(good.begin(), good.begin() + good.size() / 2)));
}

void SavePayloads() {
  Seed("save_payload", "save_body", SavePayload(864336, 131072));
  Seed("save_payload", "small_blocks", SavePayload(5000, 1024));
  // A stream of more plain data than a save body holds.
  Seed("save_payload", "regression_more_than_a_save_body", SavePayload(864336 + 4096, 131072));
}

void ModuleDataFiles() {
  // Kind 1: the size, the raw first kilobyte, a literal and a match.
  Seed("module_decoders", "ring", DecoderInput(1, 2048, Joined({BigWord(1028), Pattern(1024), {0x00, 'A', 0xFF, 0xE2}})));
  // Kind 2: three literals and an overlapping match.
  Seed("module_decoders", "flags",
       DecoderInput(2, 64, Joined({BigWord(7), BigWord(4), BigWord(13), {0x10}, {'a', 'b', 'c', 0x00, 0x42}})));
  // Kinds 3 and 4: "ZZ" with 2-bit positions and lengths; kind 3 with its
  // raw window, then a literal and a match.
  const Bytes zz = {0x5A, 0x5A, 2, 2};
  Seed("module_decoders", "window",
       DecoderInput(3, 64, Joined({zz, BigWord(16), {'a', 'b', 'c', 'd'}, {0x32, 0xC2, 0x00}})));
  Seed("module_decoders", "history", DecoderInput(4, 64, Joined({zz, BigWord(16), {0x30, 0xE1, 0x00}})));
}

// A module's stored records: a saved ranking block of thirty digit records
// (the score, the name, the six fields, six reserved bytes), the stored
// header and body, a write's offset and count, and entries to insert (a
// row, the digits units first, the fields and the name).
Bytes ModuleRecords(uint16_t write_offset, uint16_t write_count) {
  Bytes block;
  for (uint32_t i = 0; i < 30; ++i) {
    const uint64_t score = uint64_t(30 - i) * 98765432101ull % 100000000000ull;
    block = Joined({block, BigWord(uint32_t(score >> 32)), BigWord(uint32_t(score)), {'A', 'B', 'C', uint8_t('A' + i)},
                    {uint8_t(i % 2), 1, 0x21, 2, 3, 4}, Bytes(6, 0)});
  }
  const Bytes stored = Pattern(32 + 630);
  Bytes entries;
  for (uint8_t row = 0; row < 6; ++row) {
    entries.push_back(row);
    for (uint32_t k = 0; k < 11; ++k) entries.push_back(uint8_t((row * 3 + k) % 10));
    entries = Joined({entries, {1, 2, 0x43, 4, 5, 6}, {'N', 'E', 'W', uint8_t('0' + row)}});
  }
  return Joined({block, stored,
                 {uint8_t(write_offset >> 8), uint8_t(write_offset), uint8_t(write_count >> 8), uint8_t(write_count)},
                 entries});
}

// Object command scripts: words of a command (bits 31 to 25), a 9-bit
// field and a 16-bit operand.
Bytes ScriptWords(std::initializer_list<std::array<uint32_t, 3>> commands) {
  Bytes script;
  for (const auto& [command, field, operand] : commands) {
    script = Joined({script, BigWord(command << 25 | field << 16 | operand)});
  }
  return script;
}

void ModuleScripts() {
  // A value, an event, the draw-order parameters, a register, a layer
  // shift, frames held, and a jump back to the start.
  Seed("module_script", "commands",
       ScriptWords({{4, 0, 7}, {5, 0, 12}, {7, 129, 3}, {7, 152, 0xFE}, {10, 2, 99}, {9, 0, 0}, {3, 5, 2},
                    {2, 1, 1}, {6, 0, 0}, {8, 0, 0}}));
  // A script that removes its object, and one held for good by a frame of 0.
  Seed("module_script", "removal", ScriptWords({{3, 0, 1}, {1, 0, 0}}));
  Seed("module_script", "held", ScriptWords({{4, 0, 1}, {3, 0, 0}, {5, 0, 1}}));
}

// Stage tables as a phase loads them: the phase, the file table (each
// file's compression kind, scale and 16-bit size), then the tables'
// entries (kind, file id, completion, words A and B), each table ended by
// a negative file id.
Bytes StageEntry(int16_t kind, int16_t file, uint32_t completion = 0, uint16_t a = 0, uint16_t b = 0) {
  return Joined({{uint8_t(uint16_t(kind) >> 8), uint8_t(kind), uint8_t(uint16_t(file) >> 8), uint8_t(file)},
                 BigWord(completion), {uint8_t(a >> 8), uint8_t(a), uint8_t(b >> 8), uint8_t(b)}});
}

void StageTables() {
  // Files stored and in each compressed kind, of scale 1 and 2; one too
  // large to image.
  const Bytes files = Joined({{6}, {0, 1, 0, 20}, {1, 1, 0x04, 0x10}, {2, 2, 0, 40}, {3, 1, 0, 64}, {4, 1, 0, 64},
                              {0, 200, 0, 8}});
  const Bytes tables = Joined({StageEntry(0, 0), StageEntry(0, 1, 0x8200AB00), StageEntry(3, 2, 0, 16, 7),
                               StageEntry(0, -1), StageEntry(0, 3), StageEntry(0, 4), StageEntry(0, 5),
                               StageEntry(0, -1), StageEntry(1, 0, 0, 1, 2), StageEntry(0, 9), StageEntry(0, -1)});
  for (uint8_t phase : {0, 1, 4, 5, 12}) {
    Seed("stage_loader", "phase_" + std::to_string(phase), Joined({{phase}, files, tables}));
  }
  // Tables without their end entry: the data ends first.
  Seed("stage_loader", "no_end_entry", Joined({{2}, files, StageEntry(0, 0), StageEntry(0, 1)}));
}

void ModuleRecordFiles() {
  Seed("module_records", "saved_records", ModuleRecords(0, 630));
  // A write past the stored body's end.
  Seed("module_records", "write_past_the_body", ModuleRecords(600, 0xFFFF));
  Seed("module_records", "nothing_saved", {});
}

// XMA waves: the channels, the duration as a big-endian word, then the
// packets of silent frames the bank writer makes.
Bytes XmaWave(uint8_t channels, uint32_t duration, const Bytes& packets) {
  return Joined({{channels}, BigWord(duration), packets});
}

void XmaWaves() {
  using xrt::audio::xact::testing::XmaSilence;
  Seed("xma_decode", "mono", XmaWave(1, 0, XmaSilence(17)));
  Seed("xma_decode", "stereo_cut_to_its_length", XmaWave(2, 20000, XmaSilence(40, 2)));
  Seed("xma_decode", "padded_with_silence", XmaWave(1, 1500, XmaSilence(2)));
  Seed("xma_decode", "damaged_frame", XmaWave(1, 20000, XmaSilence(40, 1, 20)));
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
  LoadedImages();
  ImageLzx();
  XMemLzx();
  SoundFiles();
  XmaWaves();
  PipelineCacheFiles();
  ShaderContainers();
  SpirvFiles();
  SettingsTexts();
  DiscImages();
  DiscInstalls();
  ContentPackages();
  OrvaneIniTexts();
  UpdateReplies();
  ShaderStamps();
  RendererLines();
  PipelineLists();
  TextureFiles();
  PackedTrees();
  LayoutDefinitions();
  FontDefinitions();
  TextFiles();
  FontTexts();
  PartLists();
  PackedData();
  ModuleArchives();
  ModuleDataFiles();
  ModuleRecordFiles();
  ModuleScripts();
  StageTables();
  SaveFiles();
  SavePayloads();
  SaveReads();
  return 0;
}
