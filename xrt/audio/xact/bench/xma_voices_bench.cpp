// 32 XMA voices at once, as a busy scene of the game plays them: each wave
// decoded when its cue starts, then 10 s of output mixed from all of them
// at 48 kHz. The figure is the time this takes per second of audio, as a
// share of one core; the engine must stay well inside real time on the
// game's sound thread.
//
// The waves are the test kit's silent frames (no coefficients sent), so the
// decoder's transform work for real music is not in the figure.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <vector>

#include "xrt/audio/xact/engine.h"
#include "xrt/audio/xact/tests/bank_writer.h"
#include "xrt/audio/xact/xma_decoder.h"

namespace xrt::audio::xact {
namespace {

constexpr uint32_t kVoices = 32;
constexpr uint32_t kAudioSeconds = 10;
constexpr uint32_t kAudioSamples = kAudioSeconds * kSampleRate;
constexpr double kGoal = 0.05;  // of one core per second of audio

class EverReadyDriver final : public AudioDriver {
 public:
  void Submit(Frame) override {}
  uint32_t QueuedFrames() override { return 0; }
};

struct Banks {
  std::vector<uint8_t> sound;
  std::vector<uint8_t> waves;
};

Banks MakeBanks() {
  std::vector<testing::TestWave> waves;
  std::vector<testing::TestCue> cues;
  const uint32_t frames = (kAudioSamples + 64) / kXmaFrameSamples + 1;
  for (uint32_t i = 0; i < kVoices; ++i) {
    testing::TestWave wave;
    wave.format = WaveFormat::kXma;
    wave.data = testing::XmaSilence(frames);
    wave.duration = kAudioSamples;
    waves.push_back(std::move(wave));
    cues.push_back({fmt::format("voice{}", i), static_cast<uint16_t>(i), 0, 0});
  }
  return {testing::WriteSoundBank("Game", {"Waves"}, cues), testing::WriteWaveBank("Waves", waves)};
}

void BM_Decode32XmaVoicesAndMix10s(benchmark::State& state) {
  const Banks banks = MakeBanks();
  constexpr uint32_t kSoundBank = 0x1000;
  constexpr uint32_t kWaveBank = 0x2000;
  constexpr uint32_t kPass = Engine::kQueuedFramesTarget * kFrameSamples;
  for (auto _ : state) {
    Engine engine([] { return std::make_unique<EverReadyDriver>(); });
    engine.Initialize(0, {});
    engine.CreateSoundBank(kSoundBank, banks.sound);
    engine.CreateInMemoryWaveBank(kWaveBank, banks.waves);
    for (uint32_t i = 0; i < kVoices; ++i) {
      engine.PlayCue(kSoundBank, static_cast<uint16_t>(i), 0x3000 + 4 * i, false);
    }
    for (uint32_t mixed = 0; mixed < kAudioSamples; mixed += kPass) engine.DoWork();
    benchmark::DoNotOptimize(engine.CueState(0x3000));
  }
  // Seconds of work per second of audio, beside the goal.
  state.counters["core_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * kAudioSeconds,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(fmt::format("core share goal <= {:.2f}", kGoal));
}
BENCHMARK(BM_Decode32XmaVoicesAndMix10s)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace xrt::audio::xact
