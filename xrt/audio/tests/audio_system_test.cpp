/*
 * Drives the audio path through the guest's exports: a test registers a client with a guest
 * routine as its callback, the worker runs that routine, and the routine submits frames that end
 * in a silent driver or in SDL's disk driver. Such routines run on the worker's thread, so the
 * counts they share with the test body are atomic. SDL hints choose the device and must be set
 * before the system is created.
 */
#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_hints.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "xrt/audio/guest_frame.h"
#include "xrt/audio/sdl_audio_system.h"
#include "xrt/audio/tests/disk_driver.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/video/function_dispatcher.h"

namespace xrt::audio {
namespace {

using Clock = std::chrono::steady_clock;

constexpr double kPi = 3.14159265358979323846;
constexpr auto kFrameTime = std::chrono::duration<double>(double{kFrameSamples} / kSampleRate);

// Sample n of a 1 kHz tone at half scale; it starts off zero, so the first
// sample played can be found in the output.
float Tone(uint64_t n) {
  // The tone repeats every 48 samples. The phase of 0.5 radians, about 3.82 samples, puts the zero
  // crossings between samples, so Tone(0) is about 0.24 and no sample is zero for PlayedPairs to
  // drop.
  return static_cast<float>(0.5 * std::sin(2 * kPi * 1000.0 * static_cast<double>(n) / kSampleRate + 0.5));
}

// Frame `index` of the tone in guest memory: front left the tone, front
// right the tone inverted, the other channels silent.
void WriteToneFrame(uint8_t* base, uint32_t address, uint64_t index) {
  for (uint32_t c = 0; c < kChannels; ++c) {
    for (uint32_t i = 0; i < kFrameSamples; ++i) {
      // Counting from the start of the tone keeps its phase across frames: frame 1 begins with
      // Tone(256).
      const float tone = Tone(index * kFrameSamples + i);
      const float value = c == 0 ? tone : c == 1 ? -tone : 0.0f;
      StoreBE<float>(base, address + (c * kFrameSamples + i) * 4, value);
    }
  }
}

// Waits until `done` holds, for at most ten seconds.
template <typename Done>
bool WaitFor(Done done) {
  const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// What a callback saw.
struct CallbackCall {
  uint64_t r3;
  uint32_t msr;
  std::thread::id thread;
  runtime::ThreadState* state;
};

class AudioSystemTest : public testkit::GuestTest {
 protected:
  void TearDown() override {
    // SDL's hints hold for the whole process, so they are reset lest one test's choice of device
    // carry over into the next.
    for (const char* hint : {SDL_HINT_AUDIO_DRIVER, SDL_HINT_AUDIO_DISK_OUTPUT_FILE,
                             SDL_HINT_AUDIO_FORMAT, SDL_HINT_AUDIO_CHANNELS,
                             SDL_HINT_AUDIO_FREQUENCY}) {
      SDL_ResetHint(hint);
    }
  }

  // Calls an audio export as guest code does; gives r3.
  static uint32_t CallExport(std::string_view name, PPCContext& c, uint8_t* base, uint64_t r3,
                             uint64_t r4) {
    c.r3 = r3;
    c.r4 = r4;
    runtime::CallImport(name, c, base);
    return static_cast<uint32_t>(c.r3);
  }

  // Registers a client through its export; its handle is then the guest word
  // at handle_word().
  uint32_t RegisterClient(uint32_t callback, uint32_t arg) {
    // The export takes the callback and its argument through a guest record, at offsets 0 and 4.
    const uint32_t record = Alloc(8);
    Poke<uint32_t>(record, callback);
    Poke<uint32_t>(record + 4, arg);
    handle_word_ = Alloc(4);
    return CallExport("XAudioRegisterRenderDriverClient", ctx(), base(), record, handle_word_);
  }
  uint32_t handle_word() const { return handle_word_; }

  std::unique_ptr<sdl::SDLAudioSystem> CreateWithoutDevice() {
    // SDL knows no driver of this name, so its audio fails to start and the silent output is used
    // even on a machine that has sound.
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "no-such-driver");
    return sdl::SDLAudioSystem::Create(&dispatcher_);
  }

  // Each system keeps a reference to this dispatcher, so it has to outlive the systems that the
  // test bodies create.
  runtime::FunctionDispatcher dispatcher_{memory()};

 private:
  uint32_t handle_word_ = 0;
};

TEST_F(AudioSystemTest, WithoutADeviceATonePlaysSilentlyAtThePlayingPace) {
  auto audio = CreateWithoutDevice();
  ASSERT_NE(audio, nullptr);
  EXPECT_TRUE(log().Contains("No sound"));

  const uint32_t frame = Alloc(kGuestFrameBytes);
  WriteToneFrame(base(), frame, 0);
  std::mutex mutex;
  std::vector<CallbackCall> seen;
  std::atomic<int> submitted{0};
  const uint32_t handle_word = Alloc(4);
  const uint32_t callback = NewRoutine([&](PPCContext& c, uint8_t* b) {
    {
      std::lock_guard lock(mutex);
      seen.push_back({c.r3, c.msr, std::this_thread::get_id(), runtime::ThreadState::Get()});
    }
    // The handle is already in guest memory here, since RegisterClient stores it under the lock
    // that the worker needs before it can call.
    const uint32_t handle = LoadBE<uint32_t>(b, handle_word);
    if (CallExport("XAudioSubmitRenderDriverFrame", c, b, handle, frame) == kResultSuccess) {
      ++submitted;
    }
  });
  const uint32_t record = Alloc(8);
  Poke<uint32_t>(record, callback);
  Poke<uint32_t>(record + 4, 0xC0FFEE);
  // Taken before registration, so that the measured time covers the playing of the first frame.
  const Clock::time_point start = Clock::now();
  ASSERT_EQ(CallExport("XAudioRegisterRenderDriverClient", ctx(), base(), record, handle_word),
            kResultSuccess);
  const uint32_t handle = Peek<uint32_t>(handle_word);
  EXPECT_NE(handle, 0u);

  // The 24th frame is asked for when at most three of the first 23 are still queued, so this takes
  // at least 20 frames of playing, some 107 ms.
  ASSERT_TRUE(WaitFor([&] { return submitted >= 24; }));
  // The count is read before the clock, so frames submitted in between cannot break the limit.
  // After 19.6 frames of playing time the limit is 20 + 4 + 1 = 25.
  const int count = submitted;
  const double played_frames = (Clock::now() - start) / kFrameTime;
  // The driver is never more than its target ahead of the playing.
  EXPECT_LE(count, std::ceil(played_frames) + AudioSystem::kQueuedFramesTarget + 1);

  EXPECT_EQ(CallExport("XAudioUnregisterRenderDriverClient", ctx(), base(), handle, 0),
            kResultSuccess);
  EXPECT_EQ(CallExport("XAudioSubmitRenderDriverFrame", ctx(), base(), handle, frame),
            kResultInvalidArgument);
  // Ends the worker, so `seen` can be read below without its mutex.
  audio.reset();

  // Every callback ran on the worker, a thread of its own with its own guest
  // state, in a fresh context with the client's argument.
  ASSERT_FALSE(seen.empty());
  for (const CallbackCall& call : seen) {
    EXPECT_EQ(call.r3, 0xC0FFEEu);
    EXPECT_EQ(call.msr, kMsrHostCall);
    EXPECT_NE(call.thread, std::this_thread::get_id());
    EXPECT_NE(call.state, nullptr);
    EXPECT_NE(call.state, &thread());
  }
}

TEST_F(AudioSystemTest, EightClientsAtMostAndOnlyValidArguments) {
  auto audio = CreateWithoutDevice();
  ASSERT_NE(audio, nullptr);
  const uint32_t idle = NewRoutine();
  std::vector<uint32_t> handles;
  for (uint32_t i = 0; i < AudioSystem::kMaxClients; ++i) {
    ASSERT_EQ(RegisterClient(idle, i), kResultSuccess);
    handles.push_back(Peek<uint32_t>(handle_word()));
  }
  EXPECT_EQ(RegisterClient(idle, 8), kResultNoFreeClient);
  // Sorting puts equal handles side by side, where adjacent_find would see them.
  std::sort(handles.begin(), handles.end());
  EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end());
  EXPECT_EQ(std::count(handles.begin(), handles.end(), 0u), 0);

  // A freed client can be taken again.
  EXPECT_EQ(CallExport("XAudioUnregisterRenderDriverClient", ctx(), base(), handles[3], 0),
            kResultSuccess);
  // Fills the table again, so a registration that got past the argument checks below would give
  // kResultNoFreeClient instead.
  EXPECT_EQ(RegisterClient(idle, 9), kResultSuccess);

  struct Case {
    std::string_view name;
    uint64_t r3, r4;
  };
  const uint32_t frame = Alloc(kGuestFrameBytes);
  const uint32_t record = Alloc(8);
  // Handles 0 and 9 lie just outside the valid 1 to 8. handles[0] is a valid one, which leaves the
  // null frame address as the reason for the refusal.
  for (const Case& c : {Case{"XAudioRegisterRenderDriverClient", 0, Alloc(4)},
                        Case{"XAudioRegisterRenderDriverClient", record, 0},
                        Case{"XAudioUnregisterRenderDriverClient", 0, 0},
                        Case{"XAudioUnregisterRenderDriverClient", 0x1234, 0},
                        Case{"XAudioSubmitRenderDriverFrame", 0, frame},
                        Case{"XAudioSubmitRenderDriverFrame", AudioSystem::kMaxClients + 1, frame},
                        Case{"XAudioSubmitRenderDriverFrame", handles[0], 0},
                        Case{"XAudioGetVoiceCategoryVolumeChangeMask", handles[0], 0},
                        Case{"XAudioGetVoiceCategoryVolume", 0, 0}}) {
    EXPECT_EQ(CallExport(c.name, ctx(), base(), c.r3, c.r4), kResultInvalidArgument)
        << c.name << "(" << c.r3 << ", " << c.r4 << ")";
  }
}

TEST_F(AudioSystemTest, VoiceCategoriesStayAtFullVolume) {
  auto audio = CreateWithoutDevice();
  ASSERT_NE(audio, nullptr);
  const uint32_t out = Alloc(4);
  // Differs from the expected 0, so that the check shows the export wrote the word.
  Poke<uint32_t>(out, 0xFFFFFFFF);
  EXPECT_EQ(CallExport("XAudioGetVoiceCategoryVolumeChangeMask", ctx(), base(), 1, out),
            kResultSuccess);
  EXPECT_EQ(Peek<uint32_t>(out), 0u);
  EXPECT_EQ(CallExport("XAudioGetVoiceCategoryVolume", ctx(), base(), 2, out), kResultSuccess);
  EXPECT_EQ(Peek<uint32_t>(out), 0x3F800000u);  // 1.0
}

TEST_F(AudioSystemTest, TheExportsLeaveWithTheSystem) {
  // With no clients the worker may be sleeping without a time limit, so this also relies on the
  // destructor's wake-up.
  CreateWithoutDevice().reset();
  ctx().r3 = 0;
  EXPECT_THROW(runtime::CallImport("XAudioSubmitRenderDriverFrame", ctx(), base()),
               runtime::GuestThreadStop);
}

TEST_F(AudioSystemTest, AToneReachesTheDiskDriverSampleForSample) {
  if (!testing::HasAudioDriver("disk")) GTEST_SKIP() << "SDL offers no disk audio driver here";
  // Declared before the system, so that the hints are in place when the device opens and the file
  // outlives the device.
  const testing::DiskDriverFile disk("xrt_audio_test_tone_");
  auto audio = sdl::SDLAudioSystem::Create(&dispatcher_);
  ASSERT_NE(audio, nullptr);
  ASSERT_FALSE(log().Contains("No sound"));

  constexpr uint32_t kToneFrames = 40;
  const uint32_t frame = Alloc(kGuestFrameBytes);
  const uint32_t handle_word = Alloc(4);
  std::atomic<uint32_t> sent{0};
  const uint32_t callback = NewRoutine([&](PPCContext& c, uint8_t* b) {
    // Once 40 frames are in, the callback returns without submitting, so nothing follows the tone.
    if (sent >= kToneFrames) return;
    // `sent` grows only on success, so a refused frame would be written again with the same
    // samples, leaving no gap in the tone.
    WriteToneFrame(b, frame, sent);
    if (CallExport("XAudioSubmitRenderDriverFrame", c, b, LoadBE<uint32_t>(b, handle_word),
                   frame) == kResultSuccess) {
      ++sent;
    }
  });
  const uint32_t record = Alloc(8);
  Poke<uint32_t>(record, callback);
  ASSERT_EQ(CallExport("XAudioRegisterRenderDriverClient", ctx(), base(), record, handle_word),
            kResultSuccess);
  ASSERT_TRUE(WaitFor([&] { return sent == kToneFrames; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the device plays the rest
  // Closes the device, so that the file is complete before it is read.
  audio.reset();

  // The device's stereo: front left and right, each scaled alike by the
  // down-mix, with silence before the tone and wherever the device ran dry.
  const std::vector<float> samples = disk.PlayedPairs();
  // 40 frames of 256 stereo pairs make 20480 values; a lost or repeated frame would change the
  // count.
  ASSERT_EQ(samples.size(), size_t{kToneFrames} * kFrameSamples * 2);
  // The down-mix factor is measured from the first sample, then has to hold for the whole tone.
  const float scale = samples[0] / Tone(0);
  EXPECT_GT(scale, 0.2f);
  EXPECT_LE(scale, 1.0f);
  size_t wrong = 0;
  for (size_t n = 0; n < samples.size() / 2; ++n) {
    const float left = samples[2 * n], right = samples[2 * n + 1];
    // The right channel carries the inverted tone, so a correct sample cancels in the sum.
    if (std::abs(left - scale * Tone(n)) > 1e-4f || std::abs(right + scale * Tone(n)) > 1e-4f) {
      if (wrong++ == 0) ADD_FAILURE() << "sample " << n << ": " << left << ", " << right;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace xrt::audio
