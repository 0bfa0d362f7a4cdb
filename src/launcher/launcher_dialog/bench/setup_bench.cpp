// Extraction of a 1 GiB XDVDFS image against cp of a file of the same size
// on the same disk, and the hash-tree check of a console install against
// sha1sum over the same part files. The inputs are written once into a
// temporary folder and removed at exit.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "src/launcher/launcher_dialog/god_disc.h"
#include "src/launcher/launcher_dialog/setup_worker.h"
#include "test_images.h"

namespace {

namespace fs = std::filesystem;
using namespace orvane::launcher;

constexpr uint64_t kImageFiles = 16;
constexpr uint64_t kFileBytes = uint64_t{64} << 20;  // 16 x 64 MiB = 1 GiB of files

// Built on the first Get and kept for the process, so the benchmarks share one image and one
// install. Each benchmark calls Get before its timed loop, which keeps the writing of these files
// out of the measurements.
class Inputs {
 public:
  static Inputs& Get() {
    static Inputs inputs;
    return inputs;
  }
  ~Inputs() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which matters in a
    // destructor.
    fs::remove_all(folder, ec);
  }

  fs::path folder;
  fs::path image;
  testing::GodContainer install;
  uint64_t image_bytes = 0;
  uint64_t install_bytes = 0;

 private:
  Inputs() {
    // The process id keeps two runs at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("orvane_launcher_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<testing::DiscNode> media;
    for (uint64_t i = 0; i < kImageFiles; ++i) {
      testing::DiscNode file;
      file.name = "stage" + std::to_string(i) + ".pak";
      file.generated_bytes = kFileBytes;
      media.push_back(std::move(file));
    }
    image = folder / "game.iso";
    image_bytes = testing::WriteXdvdfsImage(image, {testing::DiscFile("default.xex", "XEX2"),
                                                    testing::DiscFolder("media", std::move(media))})
                      .bytes;
    fs::create_directories(folder / "install");
    testing::GodOptions options;
    options.title_id = kGameTitleId;
    // Needs the finished image, which is the input of the container.
    install = testing::WriteGodContainer(folder / "install" / "ABCD", image, options);
    // Only the part files count, since sha1sum is given these and not the header; both install
    // rates then rest on the same bytes.
    for (const fs::path& part : install.parts) install_bytes += fs::file_size(part);
  }
};

void Remove(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// The command goes through the system shell; a status other than 0 marks the benchmark as failed,
// so a broken command does not pass for a fast one.
void Shell(benchmark::State& state, const std::string& command) {
  if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_ExtractImage(benchmark::State& state) {
  Inputs& in = Inputs::Get();
  const fs::path game_dir = in.folder / "assets";
  for (auto _ : state) {
    state.PauseTiming();
    // Untimed, and needed in each round so that the worker starts without the files of the round
    // before.
    Remove(game_dir);
    state.ResumeTiming();
    SetupProgress progress;
    const SetupResult result =
        RunSetupWorker(in.image, game_dir, in.folder / "dlc", progress, kGameTitleId);
    if (result.status != SetupStatus::game_ready) state.SkipWithError(result.message.c_str());
  }
  Remove(game_dir);
  // Counts the 16 stage files, 1,073,741,824 bytes a round, and leaves out default.xex and the
  // image's own structures; the cp rate counts the whole image.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kImageFiles * kFileBytes));
}
BENCHMARK(BM_ExtractImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFileOfTheSameSize(benchmark::State& state) {
  Inputs& in = Inputs::Get();
  const fs::path copy = in.folder / "copy.iso";
  const std::string command = "cp '" + in.image.string() + "' '" + copy.string() + "'";
  for (auto _ : state) {
    state.PauseTiming();
    Remove(copy);
    state.ResumeTiming();
    Shell(state, command);
  }
  Remove(copy);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.image_bytes));
}
// cp runs in a child process, whose processor time is not part of this thread's, so the rate has
// to come from wall time.
BENCHMARK(BM_CopyFileOfTheSameSize)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerifyConsoleInstall(benchmark::State& state) {
  Inputs& in = Inputs::Get();
  for (auto _ : state) {
    SetupProgress progress;
    std::string error;
    // Opening is inside the timed loop, so its cost counts towards the check.
    std::unique_ptr<GodDisc> disc = OpenGodDisc(in.install.header, progress, &error);
    if (!disc || !VerifyGodDisc(*disc, progress).empty()) state.SkipWithError("not sound");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.install_bytes));
}
BENCHMARK(BM_VerifyConsoleInstall)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sha1sumOfTheSameParts(benchmark::State& state) {
  Inputs& in = Inputs::Get();
  // One sha1sum process takes all the parts, so each round pays for a single start of the program.
  std::string command = "sha1sum";
  for (const fs::path& part : in.install.parts) command += " '" + part.string() + "'";
  command += " > /dev/null";
  for (auto _ : state) Shell(state, command);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.install_bytes));
}
BENCHMARK(BM_Sha1sumOfTheSameParts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
