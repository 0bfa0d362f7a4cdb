// The sound system over the runtime's own sound engine: the game's slot
// calls and service passes heard at the output, sample by sample.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "generated/default/tests/sound_test.h"
#include "xrt/audio/xact/engine.h"
#include "xrt/audio/xact/registration.h"
#include "xrt/audio/xact/tests/bank_writer.h"
#include "xrt/audio/xact/xact_system.h"

namespace orvane::main_image {
namespace {

using xrt::audio::kChannels;
using xrt::audio::kFrameSamples;
using xrt::audio::xact::Engine;

// Every frame the engine mixes, kept for the test; always ready for more.
class RecordingOutput final : public xrt::audio::AudioOutput {
 public:
  explicit RecordingOutput(std::shared_ptr<std::vector<float>> samples) : samples_(std::move(samples)) {}
  std::unique_ptr<xrt::audio::AudioDriver> OpenDriver() override { return std::make_unique<Driver>(samples_); }

 private:
  class Driver final : public xrt::audio::AudioDriver {
   public:
    explicit Driver(std::shared_ptr<std::vector<float>> samples) : samples_(std::move(samples)) {}
    void Submit(xrt::audio::Frame frame) override { samples_->insert(samples_->end(), frame.begin(), frame.end()); }
    uint32_t QueuedFrames() override { return 0; }

   private:
    std::shared_ptr<std::vector<float>> samples_;
  };
  std::shared_ptr<std::vector<float>> samples_;
};

class SoundEngineTest : public SoundTest {
 protected:
  SoundEngineTest() : xact_(code_space(), std::make_unique<RecordingOutput>(samples_)) {
    xrt::audio::xact::RegisterXactRoutines(ThisImage());
  }

  // A sound system whose thread step has created the engine, with bank 0
  // holding one endless tone.
  void StartWithTone(int16_t level) {
    sound_ = HeapAlloc(kSoundSystemBytes);
    Call(sym::SoundSystem_SoundSystem, sound_);
    Poke<uint32_t>(Addr(sym::SoundSystemPointer), sound_);
    Call(sym::SoundSystem_CreateEngine, sound_);
    ASSERT_NE(Peek<uint32_t>(sound_), 0u) << "the engine";

    xrt::audio::xact::testing::TestWave tone;
    tone.data = xrt::audio::xact::testing::Pcm16(std::vector<int16_t>(480, level));
    const std::vector<uint8_t> waves = xrt::audio::xact::testing::WriteWaveBank("Effects", {tone});
    const std::vector<uint8_t> sounds = xrt::audio::xact::testing::WriteSoundBank(
        "Game", {"Effects"},
        {{"hum", 0, 0, 0, xrt::audio::xact::testing::CueShape::kComplexSound, xrt::audio::xact::kLoopForever}});
    Poke<uint32_t>(Bank(0) + 8, Bytes(waves));
    Poke<uint32_t>(Bank(0) + 12, Bytes(sounds));
    Poke<uint32_t>(Bank(0) + 16, static_cast<uint32_t>(waves.size()));
    Poke<uint32_t>(Bank(0) + 20, static_cast<uint32_t>(sounds.size()));
    Poke<int32_t>(Bank(0) + 24, -1);
    ASSERT_EQ(Call<uint32_t>(sym::SoundSystem_CreateBanks, Bank(0)), 1u);
  }

  uint32_t Bytes(const std::vector<uint8_t>& bytes) {
    const uint32_t address = HeapAlloc(static_cast<uint32_t>(bytes.size()));
    std::memcpy(base() + address, bytes.data(), bytes.size());
    return address;
  }

  // One service pass; the front left of what it mixed, in sample units.
  std::vector<float> Pass() {
    samples_->clear();
    Call(sym::SoundSystem_ProcessRequests, sound_);
    std::vector<float> left;
    for (size_t i = 0; i < samples_->size(); i += kChannels) left.push_back((*samples_)[i] * 32768.0f);
    return left;
  }

  std::shared_ptr<std::vector<float>> samples_ = std::make_shared<std::vector<float>>();
  xrt::audio::xact::XactSystem xact_;
};

TEST_F(SoundEngineTest, ASlotFadeStepsTheCueDownAndIsSilentOnItsLastPass) {
  StartWithTone(1000);
  ASSERT_EQ(Call<uint32_t>(sym::SoundSystem_QueueCue, sound_, 2u, 0u, 0u, 0.8f), 1u);
  const std::vector<float> before = Pass();
  ASSERT_EQ(before.size(), size_t{Engine::kQueuedFramesTarget} * kFrameSamples);
  for (float sample : before) ASSERT_NEAR(sample, 800.0f, 1e-3f) << "the slot's volume";

  Call(sym::SoundSystem_StartSlotFade, 2u, 4u);
  // Each pass scales the volume the pass before set: by 3/4, 2/4, 1/4, and
  // the last one ends the cue.
  const float levels[] = {600.0f, 300.0f, 75.0f, 0.0f};
  for (size_t pass = 0; pass < std::size(levels); ++pass) {
    const std::vector<float> left = Pass();
    ASSERT_EQ(left.size(), before.size());
    for (float sample : left) ASSERT_NEAR(sample, levels[pass], 1e-3f) << "pass " << pass + 1;
  }
  EXPECT_EQ(Peek<uint32_t>(Slot(2)), 0u) << "the slot is emptied";
  for (float sample : Pass()) ASSERT_EQ(sample, 0.0f) << "and stays silent";
}

}  // namespace
}  // namespace orvane::main_image
