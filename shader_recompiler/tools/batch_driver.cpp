/*
 * Runs the command line: a folder goes through the parallel batch, anything else through a single
 * translation. The batch gathers distinct containers into a map keyed by content hash, lets
 * workers fill in the entries, and writes the cache source and package only if no shader failed.
 * The map's entries point into file buffers held beside it, so those buffers must outlive the
 * workers and both writers. Workers report failures and counts through one shared context.
 */
#include "shader_recompiler/tools/batch_driver.h"

#include <cstdio>
#include <list>
#include <optional>

#include <fmt/format.h>
#include <xxhash.h>

#include "shader_recompiler/tools/container_scan.h"
#include "shader_recompiler/tools/parallel_runs.h"
#include "shader_recompiler/tools/recompile_range.h"
#include "shader_recompiler/tools/shader_cache_source.h"
#include "shader_recompiler/tools/spirv_package.h"
#include "shader_recompiler/tools/tool_files.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/platform.h"

namespace deridivevov {
namespace {

void PrintLine(std::FILE* stream, const std::string& line) {
  std::fputs((line + "\n").c_str(), stream);
}

// An unset variable gives an empty path, which RunBatch takes as no dump folder or no package.
std::filesystem::path PathSetting(const char* name) {
  std::optional<std::string> value = xrt::platform::EnvironmentValue(name);
  return value ? xrt::to_path(*value) : std::filesystem::path();
}

// Reads every file below `root` and adds the containers not seen before.
// The buffers of files that added one are kept: the entries point into them.
void GatherShaders(const std::filesystem::path& root, ShaderMap& shaders,
                   std::list<std::vector<uint8_t>>& kept) {
  // Walking the tree can throw a filesystem_error, which RunDeridIvevov catches. A file that can't
  // be read is skipped without failing the batch.
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_directory()) continue;
    std::optional<std::vector<uint8_t>> bytes = ReadAllBytes(entry.path());
    if (!bytes) continue;
    // The buffer goes into the list before it is scanned, so the spans are taken from its final
    // place. A list doesn't move its elements when more are added, which keeps earlier entries
    // valid.
    kept.push_back(std::move(*bytes));
    const std::vector<uint8_t>& file = kept.back();
    const std::string stem = xrt::path_to_utf8(entry.path().stem());
    bool added = false;
    size_t index = 0;
    for (const ContainerLocation& found : FindContainers(file)) {
      const std::span<const uint8_t> container(file.data() + found.offset, found.size);
      // The key is the hash of the container's bytes alone, so a shader found in several files is
      // kept once, under the name of the first file the walk reached.
      const uint64_t hash = XXH3_64bits(container.data(), container.size());
      if (!shaders.contains(hash)) {
        RecompiledShader& shader = shaders[hash];
        shader.data = container;
        // The number is the container's position in its file, with already known ones counted too.
        // If the second of three containers in "a" is a duplicate, the new entries are "a" and
        // "a.2".
        shader.name = index > 0 ? fmt::format("{}.{}", stem, index) : stem;
        added = true;
      }
      ++index;
    }
    // Dropping the buffer is possible only because no entry points into it.
    if (!added) kept.pop_back();
  }
}

// The translator's counters may already hold earlier work, so the difference between two snapshots
// gives this run's share. The context is created for the run, and its counts are printed as they
// are.
void PrintStatistics(const WorkerContext& context, const RecompilerCounters& before,
                     const RecompilerCounters& after) {
  PrintLine(stdout, fmt::format(
                        "drune: {} predicated blocks without a branch, {} memory fetches in them "
                        "(drune_pred_select.h)",
                        after.predicatedBlocksWithoutBranch - before.predicatedBlocksWithoutBranch,
                        after.predicatedMemoryFetches - before.predicatedMemoryFetches));
  PrintLine(stdout, fmt::format("drune: {} bool specialization constants in {} shaders (drune_bool_spec.h)",
                                after.boolSpecConstants - before.boolSpecConstants,
                                after.boolSpecShaders - before.boolSpecShaders));
  PrintLine(stdout, fmt::format("drune: {} rewritten shaders (DRUNE_HLSL_OVERRIDE) did not compile and "
                                "kept their own text",
                                context.overrideCompileFallbacks.load()));
  PrintLine(stdout, fmt::format("drune: {} pixel shaders kill pixels, {} write depth "
                                "(drune_gpu_depth_only keeps them)",
                                context.killingPixelShaders.load(),
                                context.depthWritingPixelShaders.load()));
}

int RunBatch(const std::filesystem::path& input, const std::filesystem::path& output,
             std::string_view header, const std::filesystem::path& dump_folder,
             const std::filesystem::path& package, const ShaderTranslator& translator) {
  ShaderMap shaders;
  // Must live until the cache source and package are written, since the entries in `shaders` refer
  // to these bytes.
  std::list<std::vector<uint8_t>> kept;
  GatherShaders(input, shaders, kept);
  if (!dump_folder.empty()) std::filesystem::create_directories(dump_folder);

  // Has to be read before the workers start, or their first translations would be missing from the
  // statistics.
  const RecompilerCounters before = translator.Counters();
  WorkerContext context(header, dump_folder, shaders, translator, WorkerSwitches::FromEnvironment());
  // Workers receive iterator ranges of the map, so gathering has to be finished by now and nothing
  // may be erased while they run. Each range comes with a WorkerThread for the state that isn't
  // shared.
  ForEachRun<WorkerThread>(
      shaders, [&](ShaderMap::iterator first, ShaderMap::iterator last, WorkerThread& thread) {
        RecompileShaderRange(first, last, context, thread);
      });

  const std::vector<RecompileFailure> failures = context.failures.Failures();
  // A single failure ends the run before the statistics, the cache source and the package, so an
  // existing output is not replaced by an incomplete one.
  if (!failures.empty()) {
    PrintLine(stderr, fmt::format("Recompile failures ({}):", failures.size()));
    for (const RecompileFailure& failure : failures) {
      PrintLine(stderr, fmt::format("  hash=0x{:016X} reason={}", failure.hash, failure.reason));
    }
    return kExitShadersFailed;
  }
  // A dump-only run compiled nothing: its cache and package are written all
  // the same, every shader in them without SPIR-V.
  PrintStatistics(context, before, translator.Counters());
  PrintLine(stdout, "Creating shader cache...");
  std::optional<std::string> source = BuildShaderCacheSource(shaders);
  if (!source || !WriteToolFile(output, *source)) return kExitFiles;
  // The package comes second: if writing it fails, the new cache source is already in place
  // although the exit code reports an error.
  if (!package.empty() && !WriteSpirvPackage(shaders, package)) return kExitFiles;
  return kExitOk;
}

// The whole file is passed on as one container, without the search that the batch does inside each
// file. The dump folder and the package setting play no part here.
int RunSingleFile(const std::filesystem::path& input, const std::filesystem::path& output,
                  std::string_view header, const ShaderTranslator& translator) {
  std::optional<std::vector<uint8_t>> container = ReadAllBytes(input);
  if (!container) return kExitFiles;
  ShaderTranslation translation;
  std::string error;
  if (!translator.Translate(*container, header, translation, error)) {
    PrintLine(stderr, fmt::format("DeridIvevov: {}: {}", xrt::path_to_utf8(input), error));
    return kExitShadersFailed;
  }
  return WriteToolFile(output, translation.hlsl) ? kExitOk : kExitFiles;
}

}  // namespace

int RunDeridIvevov(int argc, const char* const* argv, const ShaderTranslator& translator) {
  // argc counts the program name, so three real arguments make 4.
  if (argc <= 3) {
    std::fputs(
        "Usage: DeridIvevov [input path] [output path] [shader common header file path] "
        "[optional: HLSL dump dir]",
        stdout);
    return kExitOk;
  }
  const std::filesystem::path input = xrt::to_path(argv[1]);
  const std::filesystem::path output = xrt::to_path(argv[2]);
  // The environment is consulted only when the argument is absent; an argument given as an empty
  // string therefore still overrides the variable.
  const std::filesystem::path dump_folder =
      argc >= 5 ? xrt::to_path(argv[4]) : PathSetting("XENOS_RECOMP_HLSL_DUMP");
  const std::filesystem::path package = PathSetting("XENOS_RECOMP_SPIRV_PACKAGE");

  // The header is read before the input is looked at, so an unreadable header decides the exit
  // code even when the input is bad too. `header` is only a view, and `header_bytes` must stay
  // alive until the run returns.
  std::optional<std::vector<uint8_t>> header_bytes = ReadAllBytes(xrt::to_path(argv[3]));
  if (!header_bytes) return kExitNoHeader;
  const std::string_view header(reinterpret_cast<const char*>(header_bytes->data()),
                                header_bytes->size());
  try {
    // A path that doesn't exist is no folder either, so it takes the single-file route.
    if (std::filesystem::is_directory(input)) {
      return RunBatch(input, output, header, dump_folder, package, translator);
    }
    return RunSingleFile(input, output, header, translator);
  } catch (const std::filesystem::filesystem_error& error) {
    // A folder that can't be walked or made would otherwise end the program
    // through an exception nobody catches; it is reported and ends the run.
    PrintLine(stderr, fmt::format("DeridIvevov: {}", error.what()));
    return kExitFiles;
  }
}

}  // namespace deridivevov
