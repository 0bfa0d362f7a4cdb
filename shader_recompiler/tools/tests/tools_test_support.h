#pragma once
// Helpers of the shader tool tests: scratch folders, files, environment
// variables for one test, shader containers, SPIR-V modules, and a
// translator that turns the test containers into HLSL without the
// recompiler.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shader_recompiler/tools/shader_translator.h"

namespace deridivevov::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);

// Sets (an empty text included) or removes a variable for its lifetime.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, std::optional<std::string> value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The test compiler library beside the test program.
std::filesystem::path FakeCompilerPath();
std::filesystem::path NoExportLibraryPath();
// Arguments of the fake compiler's last compile, one per line.
std::string FakeCompilerLastArguments();

// A container for TestTranslator: the 36-byte header (vertex or pixel,
// `shader_flags` in the header's unused word at 12), then `hlsl` and a zero,
// padded to a multiple of 4. Its physical part is empty.
std::vector<uint8_t> TestContainer(bool vertex, const std::string& hlsl, uint32_t shader_flags = 0);

// Takes the stage from the container's flags, the kill and depth flags from
// the word at 12 and the HLSL from the text after the header. Refuses a text
// that begins with "refuse". Each translation adds 1 to every counter.
class TestTranslator final : public ShaderTranslator {
 public:
  bool Translate(std::span<const uint8_t> container, std::string_view header,
                 ShaderTranslation& out, std::string& error) const override;
  RecompilerCounters Counters() const override;

 private:
  mutable std::atomic<uint64_t> translations_{0};
};

// SPIR-V modules as bytes.
std::vector<uint8_t> WordsToBytes(const std::vector<uint32_t>& words);
std::vector<uint32_t> BytesToWords(const std::vector<uint8_t>& bytes);
// A module with an entry point of `execution_model` (none when negative)
// and an OpDecorate SpecId for each id.
std::vector<uint8_t> HandMadeModule(int execution_model, const std::vector<uint32_t>& spec_ids);

}  // namespace deridivevov::test
