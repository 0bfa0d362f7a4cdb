/*
 * Gives the shader tool tests their surroundings and their input data. Scratch folders and
 * environment variables are tied to object lifetimes, so leaving a scope undoes them.
 * TestContainer and TestTranslator::Translate are two halves of one format: what the first writes
 * big-endian into the header, the second reads back from the same offsets. The SPIR-V helpers
 * convert between words and bytes in the host's own byte order.
 */
#include "tools_test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "xrt/base/filesystem.h"
#include "xrt/base/platform.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace deridivevov::test {
namespace {

// No value removes the variable, while an empty string is still passed on as a value;
// ScopedEnvironment needs the difference to restore what it found.
void SetVariable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
#else
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
#endif
}

std::filesystem::path TestLibrary(const char* stem) {
#ifdef _WIN32
  return xrt::filesystem::GetExecutableFolder() / (std::string(stem) + ".dll");
#else
  return xrt::filesystem::GetExecutableFolder() / ("lib" + std::string(stem) + ".so");
#endif
}

// The first byte is widened before its shift, as a plain int could overflow into the sign bit.
uint32_t LoadBigEndian(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

void PutBigEndian(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  // The shifts run 24, 16, 8, 0, so the highest byte comes first; `out` must already reach `at +
  // 4`.
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

TempFolder::TempFolder() {
  std::random_device random;
  // Two random numbers in the name keep folders of tests running at the same time apart.
  path_ = std::filesystem::temp_directory_path() /
          ("orvane_shader_tools_" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The overload with an error code doesn't throw on a file system error, which in a destructor
  // would end the program.
  std::filesystem::remove_all(path_, ignored);
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), old_(xrt::platform::EnvironmentValue(name_)) {
  // The old value is already saved in `old_` here, so nested scopes on one name unwind to the
  // outermost value.
  SetVariable(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { SetVariable(name_, old_); }

std::filesystem::path FakeCompilerPath() { return TestLibrary("orvane_fake_dxcompiler"); }
std::filesystem::path NoExportLibraryPath() { return TestLibrary("orvane_fake_no_export"); }

std::string FakeCompilerLastArguments() {
  using Query = const char* (*)();
#ifdef _WIN32
  // A library that is already loaded is asked directly, so the answer comes from the instance that
  // did the compiling.
  HMODULE module = GetModuleHandleW(FakeCompilerPath().c_str());
  if (!module) module = LoadLibraryW(FakeCompilerPath().c_str());
  auto query =
      reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(module, "FakeDxcLastArguments")));
#else
  void* module = dlopen(FakeCompilerPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  auto query = reinterpret_cast<Query>(dlsym(module, "FakeDxcLastArguments"));
#endif
  return query ? query() : "";
}

std::vector<uint8_t> TestContainer(bool vertex, const std::string& hlsl, uint32_t shader_flags) {
  // Room for the header, the text and its zero, rounded up to 4: three characters give 43 / 4 * 4
  // = 40 bytes. The zero fill supplies both terminator and padding.
  std::vector<uint8_t> container((36 + hlsl.size() + 1 + 3) / 4 * 4, 0);
  std::copy(hlsl.begin(), hlsl.end(), container.begin() + 36);
  // The stage is the lowest bit, which big-endian order puts in byte 3, where Translate looks for
  // it.
  PutBigEndian(container, 0, 0x102A1100u | (vertex ? 1u : 0u));
  PutBigEndian(container, 4, static_cast<uint32_t>(container.size()));
  PutBigEndian(container, 12, shader_flags);
  return container;
}

bool TestTranslator::Translate(std::span<const uint8_t> container, std::string_view header,
                               ShaderTranslation& out, std::string& error) const {
  // Counted before the refusal below, so refused containers count as well.
  ++translations_;
  const char* text = reinterpret_cast<const char*>(container.data() + 36);
  // The container must hold at least 36 bytes, or the unsigned subtraction wraps. The length limit
  // covers a text without a zero.
  const std::string body(text, strnlen(text, container.size() - 36));
  if (body.starts_with("refuse")) {
    error = "the test container asks to be refused";
    return false;
  }
  // Clears what an earlier call left; a refusal leaves `out` untouched.
  out = {};
  out.hlsl = std::string(header) + "\n" + body;
  out.isPixelShader = (container[3] & 1) == 0;
  out.facts.shaderFlags = LoadBigEndian(container.data() + 12);
  return true;
}

RecompilerCounters TestTranslator::Counters() const {
  // One load feeds all four counters, so they agree even while another thread translates.
  const uint64_t n = translations_.load();
  return {n, n, n, n};
}

std::vector<uint8_t> WordsToBytes(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> bytes(words.size() * 4);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

std::vector<uint32_t> BytesToWords(const std::vector<uint8_t>& bytes) {
  // Bytes beyond the last whole word are dropped: 10 bytes give 2 words.
  std::vector<uint32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), words.size() * 4);
  return words;
}

std::vector<uint8_t> HandMadeModule(int execution_model, const std::vector<uint32_t>& spec_ids) {
  std::vector<uint32_t> words = {0x07230203u, 0x00010000u, 0u, 100u, 0u, 0x00020011u, 1u,
                                 0x0003000Eu, 0u, 1u};
  if (execution_model >= 0) {
    words.insert(words.end(), {0x0005000Fu, static_cast<uint32_t>(execution_model), 1u,
                               0x6E69616Du, 0u});
  }
  // Decorated ids count up from 10, so spec ids {7, 9} go on ids 10 and 11. They must stay below
  // the bound of 100 in the module header.
  uint32_t target = 10;
  for (uint32_t id : spec_ids) words.insert(words.end(), {0x00040047u, target++, 1u, id});
  return WordsToBytes(words);
}

}  // namespace deridivevov::test
