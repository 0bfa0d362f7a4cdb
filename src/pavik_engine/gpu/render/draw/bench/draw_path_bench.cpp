// The draw path as the render thread drives it, on Mesa's CPU Vulkan
// driver: a synthetic frame of 2,000 captured draws (four pipelines: a
// constant and a textured pixel shader, each opaque and alpha-blended;
// 32 pixel constants that change every draw; two guest textures that
// alternate) recorded through the draw spine the installed link's
// DrawStateLocked runs (called directly, so that a dropped draw is seen),
// submitted and executed.
//
//  - BM_WarmFrame: frames with every pipeline built; draws per second.
//  - BM_FirstFrameColdPipelines: the first frame of shaders whose pipelines
//    nobody has built: the render thread creates the generic pipelines
//    mid-frame while the pre-build threads build the specialised ones.
//  - BM_FirstFramePrebuiltPipelines: the same first frame after the
//    pipeline list was loaded and the pre-build threads finished it.
// Both first-frame runs report `render_thread_pipelines`: pipelines the
// render thread created itself during the frame (the key map's new
// entries less the finished pre-build results it took over).

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "draw_path_fixture.h"
#include "fetch_constant_builder.h"
#include "rhi/tests/vulkan_fixture.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_cache.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_list.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_settings.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/testkit/bench_ratio.h"

namespace pavik::gpu {
namespace {

using namespace testing_support;

constexpr uint32_t kFrameDraws = 2000;
constexpr uint32_t kBatchDraws = 50;            // draws between material changes
constexpr uint32_t kOpaque = 0x00010001;        // one, zero for colour and alpha
constexpr uint32_t kAlphaBlend = 0x05040504;    // source alpha, one minus source alpha
constexpr uint32_t kFirstShaderObject = 0x7E000000u;
constexpr uint64_t kFirstShaderHash = 0xD0D0000000000000ull;
constexpr const char* kProcessListName = "pavik_draw_bench_pipelines.bin";
constexpr const char* kPrebuiltListName = "pavik_draw_bench_prebuilt.bin";

// One frame's shaders: a vertex shader and two pixel shaders with hashes
// no earlier set used, so none of their pipelines exists yet.
struct ShaderSet {
  uint32_t vertexObject, constantObject, texturedObject;
  uint64_t vertexHash, constantHash, texturedHash;
  const ShaderCacheEntry* vertex;
  const ShaderCacheEntry* constant;
  const ShaderCacheEntry* textured;
};

uint64_t ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return uint64_t(now.tv_sec) * 1'000'000'000ull + uint64_t(now.tv_nsec);
}

std::vector<uint32_t> Words(const uint32_t* words, size_t bytes) { return {words, words + bytes / 4}; }

uint64_t Get64(const uint8_t* p) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
  return value;
}
void Put64(uint8_t* p, uint64_t value) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The draw path fixture kept open for the whole run: the device mutex held,
// a frame open, the shader table and the guest textures in place. Pipelines
// live for the process, and their keys point at the shader table's rows,
// so the rows and the guest space stay until exit.
class BenchScene final : public DrawPathDrawTest {
 public:
  void TestBody() override {}

  bool Open() {
    SetUp();
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) return false;
    guestTextures_ = {MakeTexture(0x5000, 3), MakeTexture(0x6000, 11)};
    warm_ = NewShaderSet();
    return true;
  }
  void Close() {
    TearDown();
    StopPipelinePrebuild();
  }

  ShaderSet NewShaderSet() {
    const uint32_t n = sets_++;
    ShaderSet set{};
    set.vertexObject = kFirstShaderObject + n * 0x300;
    set.constantObject = set.vertexObject + 0x100;
    set.texturedObject = set.vertexObject + 0x200;
    set.vertexHash = kFirstShaderHash + n * 3;
    set.constantHash = set.vertexHash + 1;
    set.texturedHash = set.vertexHash + 2;
    ShaderCacheEntry vertex{};
    vertex.hash = set.vertexHash;
    link_.Add(vertex, Words(fullscreen_vert_spv, sizeof(fullscreen_vert_spv)));
    ShaderCacheEntry constant{};
    constant.hash = set.constantHash;
    constant.usedFloatConstants[0] = ~0u;  // c0-c31, as a material shader reads
    link_.Add(constant, Words(pixel_constant_frag_spv, sizeof(pixel_constant_frag_spv)));
    ShaderCacheEntry textured{};
    textured.hash = set.texturedHash;
    textured.usedFloatConstants[0] = ~0u;
    textured.textureFetchConstantsUsed = 1;
    link_.Add(textured, Words(bindless_texture_frag_spv, sizeof(bindless_texture_frag_spv)));
    RegisterShaderRecordLocked(set.vertexObject, 0, set.vertexHash);
    RegisterShaderRecordLocked(set.constantObject, 1, set.constantHash);
    RegisterShaderRecordLocked(set.texturedObject, 1, set.texturedHash);
    set.vertex = link_.FindShaderEntry(set.vertexHash);
    set.constant = link_.FindShaderEntry(set.constantHash);
    set.textured = link_.FindShaderEntry(set.texturedHash);
    // The game has created the shaders: what the pre-build waits for.
    for (const ShaderCacheEntry* entry : {set.vertex, set.constant, set.textured}) {
      ProcessDrawPath().QueueShaderForPrebuild(entry);
    }
    return set;
  }

  // One frame: a clear, kFrameDraws draws, the frame ended (submitted) and
  // the stream cache moved on, a new frame opened. False when a draw was
  // dropped.
  bool Frame(const ShaderSet& set, uint32_t frame) {
    ClearBlack();
    bool drawn = true;
    PutWord(kVertexShader, set.vertexObject);
    for (uint32_t draw = 0; draw < kFrameDraws; ++draw) {
      const uint32_t material = draw / kBatchDraws % 4;
      const bool textured = (material & 1) != 0;
      PutWord(kPixelShader, textured ? set.texturedObject : set.constantObject);
      PutWord(kBlendControl0, (material & 2) != 0 ? kAlphaBlend : kOpaque);
      if (textured) UseTexture(guestTextures_[draw & 1]);
      for (uint32_t c = 0; c < 32; ++c) {
        PutFloat(kPixelConstants + 16 * c, float((draw + c + frame) & 0xFF) / 255.0f);
        PutFloat(kPixelConstants + 16 * c + 4, float(draw & 1));
        PutFloat(kPixelConstants + 16 * c + 8, float(c) / 32.0f);
        PutFloat(kPixelConstants + 16 * c + 12, 0.5f);
      }
      drawn &= RunDrawStateLocked(image_.data(), call_, nullptr);
    }
    video().EndFrameLocked(nullptr, nullptr);
    ProcessDrawPath().AdvanceStreamCacheFrameLocked();
    return video().EnsureCommandListLocked() && drawn;
  }

  // Ends the frame and waits for both slots, so the next frame starts on
  // finished work.
  void Drain() {
    video().EndFrameLocked(nullptr, nullptr);
    video().RetireAllFramesLocked();
    video().EnsureCommandListLocked();
  }

  const ShaderSet& warm() const { return warm_; }
  uint32_t frames = 0;

 private:
  struct GuestTexture {
    uint32_t object;
    FetchConstant fetch;
  };

  // A linear 8_8_8_8 texture of the target's size at guest page `page`.
  GuestTexture MakeTexture(uint32_t page, uint32_t seed) {
    TextureShape shape;
    shape.width = kWidth;
    shape.height = kHeight;
    shape.pitchTexels = kWidth;
    shape.basePage = page;
    GuestTexture texture{Alloc(64), MakeFetch(shape)};
    textures_.push_back(texture.object);
    uint8_t* texels = PhysicalPage(page);
    for (uint32_t i = 0; i < kWidth * kHeight; ++i) std::memset(texels + i * 4, int((i * seed) & 0xFF), 4);
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(texture.object + 28 + 4 * i, texture.fetch[i]);
    return texture;
  }
  void UseTexture(const GuestTexture& texture) {
    for (uint32_t i = 0; i < 6; ++i) PutWord(kFetchConstants + 4 * i, texture.fetch[i]);
    PutWord(kTextureObjects, texture.object);
  }

  std::vector<GuestTexture> guestTextures_;
  ShaderSet warm_{};
  uint32_t sets_ = 0;
};

std::filesystem::path BenchFile(const char* name) { return PipelineListPath().parent_path() / name; }

void RemoveBenchFiles() {
  std::error_code error;
  for (const char* name : {kProcessListName, kPrebuiltListName}) {
    std::filesystem::remove(BenchFile(name), error);
    std::filesystem::path temporary = BenchFile(name);
    temporary += ".tmp";
    std::filesystem::remove(temporary, error);
  }
}

BenchScene* g_scene = nullptr;

// The scene, opened on first use (null without a Vulkan device). The
// pipelines the draw path creates are listed in a file of the benchmark's
// own, removed at exit.
BenchScene* Scene() {
  static const bool opened = [] {
    xrt::cvar::SetFlagByName("pavik_pipeline_list", kProcessListName);
    RemoveBenchFiles();
    auto* scene = new BenchScene;
    if (!scene->Open()) return false;
    g_scene = scene;
    return true;
  }();
  return opened ? g_scene : nullptr;
}

// The pre-build's jobs before a frame: those holding a finished pipeline,
// and all of them.
struct JobSnapshot {
  std::unordered_set<const PrebuildJob*> holding;
  std::unordered_set<const PrebuildJob*> all;
};

JobSnapshot SnapshotJobs() {
  PrebuildRegistry& registry = Prebuild();
  std::lock_guard lock(registry.lock);
  JobSnapshot snapshot;
  for (const auto& job : registry.jobs) {
    snapshot.all.insert(job.get());
    if (job->result != nullptr) snapshot.holding.insert(job.get());
  }
  return snapshot;
}

// Finished pipelines the render thread took from the pre-build since
// `before`: a job that held one and holds none now, or a job made since
// that is done and holds none (a failed build would count too; this
// scene's pipelines all build).
uint64_t TakenSince(const JobSnapshot& before) {
  PrebuildRegistry& registry = Prebuild();
  std::lock_guard lock(registry.lock);
  uint64_t taken = 0;
  for (const auto& job : registry.jobs) {
    if (job->result != nullptr) continue;
    if (before.holding.count(job.get()) != 0) ++taken;
    else if (before.all.count(job.get()) == 0 && job->state == kJobDone) ++taken;
  }
  return taken;
}

// Returns once every pre-build job is done.
void WaitForPrebuild() {
  PrebuildRegistry& registry = Prebuild();
  std::unique_lock lock(registry.lock);
  registry.jobDone.wait(lock, [&] {
    for (const auto& job : registry.jobs) {
      if (job->state != kJobDone) return false;
    }
    return true;
  });
}

void BM_WarmFrame(benchmark::State& state) {
  BenchScene* scene = Scene();
  if (scene == nullptr) return state.SkipWithError("no Vulkan device");
  if (!scene->Frame(scene->warm(), scene->frames++)) return state.SkipWithError("a draw was dropped");
  const uint64_t cpu_before = ThreadCpuNanoseconds();
  for (auto _ : state) {
    if (!scene->Frame(scene->warm(), scene->frames++)) return state.SkipWithError("a draw was dropped");
  }
  const uint64_t cpu_ns = ThreadCpuNanoseconds() - cpu_before;
  scene->Drain();
  state.counters["draws_per_second"] =
      benchmark::Counter(double(kFrameDraws), benchmark::Counter::kIsIterationInvariantRate);
  // The draw path runs on this thread as on the render thread; the
  // driver's own threads are not counted.
  state.counters["cpu_us_per_draw"] = double(cpu_ns) / 1000.0 / (double(state.iterations()) * kFrameDraws);
  state.SetLabel("goal: cpu_us_per_draw <= 3");
}
BENCHMARK(BM_WarmFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pipeline list of the template set: the list file's header and the
// records of the pipelines its frames made, to be renamed to a later set's
// shaders.
struct TemplateList {
  ShaderSet set{};
  std::vector<uint8_t> header;
  std::vector<std::vector<uint8_t>> records;
};

const TemplateList& Template(BenchScene& scene) {
  static TemplateList list;
  if (!list.records.empty()) return list;
  ShaderSet& stored = list.set;
  std::vector<std::vector<uint8_t>>& records = list.records;
  // The first frame creates the generic pipelines and queues the
  // specialised ones; the second, once those are built, takes them: the
  // list then holds every pipeline of the frame, as after a played session.
  stored = scene.NewShaderSet();
  if (!scene.Frame(stored, scene.frames++)) return list;
  scene.Drain();
  WaitForPrebuild();
  if (!scene.Frame(stored, scene.frames++)) return list;
  scene.Drain();
  CommitPipelineList();
  const std::vector<uint8_t> bytes = ReadFile(PipelineListPath());
  if (bytes.size() < 16) return list;
  list.header.assign(bytes.begin(), bytes.begin() + 16);
  for (size_t at = 16; at + 4 <= bytes.size();) {
    const uint32_t length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
    if (bytes.size() - at - 4 < length || length < 16) break;
    const uint8_t* record = bytes.data() + at + 4;
    if (Get64(record) == stored.vertexHash) records.emplace_back(record, record + length);
    at += 4 + size_t{length};
  }
  return list;
}

// Writes the template's records renamed to `set`'s shaders as a pipeline
// list and loads it: the pre-build jobs of `set`'s frame.
bool LoadListFor(const TemplateList& tmpl, const ShaderSet& set) {
  std::vector<uint8_t> file = tmpl.header;
  for (std::vector<uint8_t> record : tmpl.records) {
    Put64(record.data(), set.vertexHash);
    const uint64_t pixel = Get64(record.data() + 8);
    Put64(record.data() + 8, pixel == tmpl.set.texturedHash ? set.texturedHash : set.constantHash);
    const uint32_t length = uint32_t(record.size());
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(length >> (8 * i)));
    file.insert(file.end(), record.begin(), record.end());
  }
  const std::filesystem::path path = BenchFile(kPrebuiltListName);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) return false;
  }
  // Loaded from the setting, which is then given back to the process's list.
  const std::string processList = pavik_pipeline_list();
  xrt::cvar::SetFlagByName("pavik_pipeline_list", xrt::path_to_utf8(path));
  PipelineList list;
  list.Load();
  xrt::cvar::SetFlagByName("pavik_pipeline_list", processList);
  return true;
}

void FirstFrame(benchmark::State& state, bool prebuilt) {
  BenchScene* scene = Scene();
  if (scene == nullptr) return state.SkipWithError("no Vulkan device");
  const TemplateList& tmpl = Template(*scene);
  if (tmpl.records.empty()) return state.SkipWithError("the template frames listed no pipeline");
  uint64_t renderThreadPipelines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const ShaderSet set = scene->NewShaderSet();
    if (prebuilt) {
      if (!LoadListFor(tmpl, set)) return state.SkipWithError("the pipeline list was not written");
      WaitForPrebuild();
    }
    const uint64_t built = PipelinesBuilt();
    const JobSnapshot jobs = SnapshotJobs();
    state.ResumeTiming();
    if (!scene->Frame(set, scene->frames++)) return state.SkipWithError("a draw was dropped");
    scene->Drain();
    state.PauseTiming();
    renderThreadPipelines += PipelinesBuilt() - built - TakenSince(jobs);
    state.ResumeTiming();
  }
  state.counters["listed_pipelines"] = double(tmpl.records.size());
  state.counters["render_thread_pipelines"] =
      benchmark::Counter(double(renderThreadPipelines), benchmark::Counter::kAvgIterations);
}

void BM_FirstFrameColdPipelines(benchmark::State& state) { FirstFrame(state, false); }
void BM_FirstFramePrebuiltPipelines(benchmark::State& state) { FirstFrame(state, true); }
BENCHMARK(BM_FirstFrameColdPipelines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstFramePrebuiltPipelines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Ends the scene's frame and the pre-build threads and removes the
// benchmark's list files. The scene itself stays: pipeline keys point into
// its shader table.
void CloseScene() {
  if (g_scene != nullptr) g_scene->Close();
  RemoveBenchFiles();
}

}  // namespace pavik::gpu

// The benchmark runner's main (the fixture's test kit brings GoogleTest's
// along, which this one replaces). The scene is closed after the runs,
// before the renderer's caches are destroyed at exit. The driver runs as
// in the game, without the validation layer.
int main(int argc, char** argv) {
  rhi::testing_support::PrepareVulkanEnvironmentWithoutValidation();
  const int result = xrt::testkit::RunBenchmarks(argc, argv);
  pavik::gpu::CloseScene();
  return result;
}
