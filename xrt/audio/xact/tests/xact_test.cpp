// The sound engine through its guest objects, as the game drives it: the
// factory, the engine's initialisation with global settings and a
// notification callback, banks from the game's bytes, cues played, placed by
// their level matrix, stopped and destroyed, with the mix checked sample by
// sample on the null audio back end.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bank_writer.h"
#include "xrt/audio/null_audio.h"
#include "xrt/audio/xact/engine.h"
#include "xrt/audio/xact/guest_records.h"
#include "xrt/audio/xact/interfaces.h"
#include "xrt/audio/xact/registration.h"
#include "xrt/audio/xact/xact_system.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xfile.h"
#include "xrt/kit/routine.h"
#include "xrt/testkit/guest_fixture.h"

namespace xrt::audio::xact {
namespace {

using testing::CueShape;
using testing::TestCue;
using testing::TestWave;

// Engine slots.
constexpr uint32_t kRelease = 1;
constexpr uint32_t kGetFinalMixFormat = 4;
constexpr uint32_t kInitialize = 5;
constexpr uint32_t kShutDown = 6;
constexpr uint32_t kDoWork = 7;
constexpr uint32_t kCreateSoundBank = 8;
constexpr uint32_t kCreateInMemoryWaveBank = 9;
constexpr uint32_t kCreateStreamingWaveBank = 10;
constexpr uint32_t kRegisterNotification = 14;
constexpr uint32_t kUnregisterNotification = 15;
constexpr uint32_t kGetCategory = 16;
constexpr uint32_t kStopCategory = 17;
constexpr uint32_t kSetCategoryVolume = 18;
constexpr uint32_t kPauseCategory = 19;
constexpr uint32_t kGetGlobalVariable = 22;
// Sound bank slots.
constexpr uint32_t kGetCueIndex = 0;
constexpr uint32_t kGetNumCues = 1;
constexpr uint32_t kGetCueProperties = 2;
constexpr uint32_t kPlay = 4;
// Cue slots.
constexpr uint32_t kCueStop = 1;
constexpr uint32_t kCueGetState = 2;
constexpr uint32_t kCueDestroy = 3;
constexpr uint32_t kCueSetMatrix = 4;

// The null back end, with every frame it is given kept for the test. Paced
// like the null back end, or (unpaced) always ready for more.
class RecordingOutput final : public AudioOutput {
 public:
  // The sample vector is shared with the fixture, because the system takes ownership of this
  // object while the test still has to read what was submitted.
  RecordingOutput(bool paced, std::shared_ptr<std::vector<float>> samples)
      : paced_(paced), samples_(std::move(samples)) {}

  std::unique_ptr<AudioDriver> OpenDriver() override {
    return std::make_unique<Driver>(paced_, samples_);
  }

 private:
  class Driver final : public AudioDriver {
   public:
    Driver(bool paced, std::shared_ptr<std::vector<float>> samples)
        : paced_(paced), samples_(std::move(samples)) {}
    // The null driver gets the frame as well, since its queue count is what the paced mode
    // reports.
    void Submit(Frame frame) override {
      samples_->insert(samples_->end(), frame.begin(), frame.end());
      null_.Submit(frame);
    }
    // Unpaced, the queue looks empty each time it is asked, so a DoWork pass mixes
    // kQueuedFramesTarget frames however quickly the passes follow one another. Tests that count
    // samples per pass depend on this.
    uint32_t QueuedFrames() override { return paced_ ? null_.QueuedFrames() : 0; }

   private:
    const bool paced_;
    std::shared_ptr<std::vector<float>> samples_;
    NullAudioDriver null_;
  };

  const bool paced_;
  std::shared_ptr<std::vector<float>> samples_;
};

// One notification as the callback read it from guest memory. The cue index and the wave bank are
// read from the same offset, so the type decides which of them means anything.
struct Received {
  uint8_t type;
  uint32_t context;
  uint16_t cue_index;
  uint32_t sound_bank;
  uint32_t cue;
  uint32_t wave_bank;
};

class XactTest : public testkit::GuestTest {
 protected:
  // Only the address of samples_ and the output settings go into system_ here, but samples_ must
  // already exist, so it has to stay declared before system_.
  explicit XactTest(bool paced = false)
      : system_(code_space(), std::make_unique<RecordingOutput>(paced, samples_)) {
    callback_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      // r3 holds the guest address of the notification. Its fields are packed, hence the odd
      // offsets 5, 9, 11 and 15. They are copied out during the call, so nothing later depends on
      // that memory.
      const auto n = static_cast<uint32_t>(ctx.r3);
      received_.push_back(Received{Peek<uint8_t>(n), Peek<uint32_t>(n + 5), Peek<uint16_t>(n + 9),
                                   Peek<uint32_t>(n + 11), Peek<uint32_t>(n + 15),
                                   Peek<uint32_t>(n + 9)});
    });
  }

  // Calls a guest object through its function table, with the slot number as the index into that
  // table. Arguments keep their C++ types up to CallVirtual, which is why callers spell out 0u or
  // uint16_t{2}.
  template <typename... A>
  uint32_t Call(uint32_t object, uint32_t slot, const A&... args) {
    kit::GuestContext c{ctx(), base(), XactImage()};
    return c.CallVirtual<uint32_t>(kit::gp<void>(object), slot, args...);
  }

  // Copies the bytes as they are, without swapping, so multi-byte values must already be in guest
  // order. Each call makes a new allocation.
  uint32_t Bytes(const std::vector<uint8_t>& bytes) {
    const uint32_t address = Alloc(static_cast<uint32_t>(bytes.size()));
    std::memcpy(memory().TranslateVirtual(address), bytes.data(), bytes.size());
    return address;
  }

  // An engine from the factory, initialised with the categories and the
  // test's notification callback.
  uint32_t StartEngine(const std::vector<std::string>& categories = {"Global", "Music", "SE"}) {
    // This helper returns a value, and the ASSERT macros only work in void functions, so a failed
    // step is recorded and execution goes on.
    EXPECT_TRUE(system_.ok());
    const uint32_t out = Alloc(4);
    // The factory is called directly as a recompiled routine: the arguments go into r3 and r4 by
    // hand, the status comes back in r3, and the engine's address is written to the guest word
    // that r4 points at.
    ctx().r3 = 0;
    ctx().r4 = out;
    CreateEngineEntry()(ctx(), base());
    EXPECT_EQ(static_cast<uint32_t>(ctx().r3), kOk);
    const uint32_t engine = Peek<uint32_t>(out);
    const std::vector<uint8_t> settings = testing::WriteGlobalSettings(categories);
    const uint32_t params = Alloc(sizeof(RuntimeParameters));
    Poke<uint32_t>(params + 0, 250);
    // The settings go in as a guest address and a byte count at offsets 4 and 8, and the callback
    // routine's address at 28.
    Poke<uint32_t>(params + 4, Bytes(settings));
    Poke<uint32_t>(params + 8, static_cast<uint32_t>(settings.size()));
    Poke<uint32_t>(params + 12, 1);
    Poke<uint32_t>(params + 28, callback_);
    EXPECT_EQ(Call(engine, kInitialize, kit::gp<void>(params)), kOk);
    return engine;
  }

  // A bank from the engine; 0 when it was refused (the status in `status`).
  uint32_t CreateBank(uint32_t engine, uint32_t slot, const std::vector<uint8_t>& bytes,
                      uint32_t* status = nullptr) {
    const uint32_t out = Alloc(4);
    // Filled with a marker so that a 0 read back proves the engine cleared the result on refusal
    // and did not merely leave it alone.
    Poke<uint32_t>(out, 0xCCCCCCCC);
    const uint32_t result = Call(engine, slot, kit::gp<void>(Bytes(bytes)),
                                 static_cast<uint32_t>(bytes.size()), 0u, 0u, kit::gp<void>(out));
    if (status) *status = result;
    return Peek<uint32_t>(out);
  }

  // Serves registering and unregistering alike, since both slots take the same description; `slot`
  // picks which. The record is packed, so the cue lies at offset 10 and the context at 22, neither
  // on a four-byte boundary.
  uint32_t Register(uint32_t engine, uint32_t slot, uint8_t type, uint8_t flags, uint32_t cue,
                    uint16_t cue_index, uint32_t context) {
    const uint32_t description = Alloc(sizeof(NotificationDescription));
    Poke<uint8_t>(description + 0, type);
    Poke<uint8_t>(description + 1, flags);
    Poke<uint32_t>(description + 10, cue);
    Poke<uint16_t>(description + 18, cue_index);
    Poke<uint32_t>(description + 22, context);
    return Call(engine, slot, kit::gp<void>(description));
  }

  // Expects the call to succeed. Tests that want a refusal call the kPlay slot themselves and look
  // at the status.
  uint32_t Play(uint32_t sound_bank, uint16_t index) {
    const uint32_t out = Alloc(4);
    EXPECT_EQ(Call(sound_bank, kPlay, index, 0u, 0u, kit::gp<void>(out)), kOk);
    return Peek<uint32_t>(out);
  }

  // The level matrix the game builds for a slot's volume: both sources at
  // `volume` on the front left and right, no cross-feed.
  uint32_t SetVolume(uint32_t cue, float volume) {
    // Twelve floats ordered by output, then source: byte 0 is front left from source 0, and byte
    // 12 is index 3, or 1 * 2 + 1, front right from source 1. The other ten are not written, so
    // they count on Alloc returning zeroed memory.
    const uint32_t levels = Alloc(12 * 4);
    Poke<float>(levels + 0, volume);
    Poke<float>(levels + 12, volume);
    return Call(cue, kCueSetMatrix, 2u, 6u, kit::gp<void>(levels));
  }

  // The state is a set of bits, so a paused cue reports playing and paused together.
  uint32_t CueState(uint32_t cue) {
    const uint32_t out = Alloc(4);
    EXPECT_EQ(Call(cue, kCueGetState, kit::gp<void>(out)), kOk);
    return Peek<uint32_t>(out);
  }

  // Output channel `channel` of everything mixed, in sample units.
  std::vector<float> Channel(uint32_t channel) const {
    std::vector<float> values;
    // Steps through the interleaved output one channel at a time. Scaling by 32768 is exact in
    // floating point, which lets the tests compare with == and no tolerance.
    for (size_t i = channel; i < samples_->size(); i += kChannels) values.push_back((*samples_)[i] * 32768.0f);
    return values;
  }

  // Must come before system_: members are initialised in the order of declaration, and the
  // constructor hands this pointer to the output that system_ takes over.
  std::shared_ptr<std::vector<float>> samples_ = std::make_shared<std::vector<float>>();
  XactSystem system_;
  uint32_t callback_ = 0;
  std::vector<Received> received_;
};

// The same fixture with the real queue count of the null driver, so a pass is limited by pacing as
// well.
class XactNullBackEndTest : public XactTest {
 protected:
  XactNullBackEndTest() : XactTest(true) {}
};

// A rising line from -8000. With 1000 samples in steps of 16 it ends at 7984, within 16 bits, and
// no two samples are alike, so a shifted or repeated sample shows up.
std::vector<int16_t> Ramp(int count, int step) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < count; ++i) ramp.push_back(static_cast<int16_t>(i * step - 8000));
  return ramp;
}

TEST_F(XactNullBackEndTest, PlaysACueByNameIntoTheOutput) {
  const uint32_t engine = StartEngine();
  ASSERT_NE(engine, 0u);
  const uint32_t format = Alloc(sizeof(MixFormat));
  ASSERT_EQ(Call(engine, kGetFinalMixFormat, kit::gp<void>(format)), kOk);
  EXPECT_EQ(Peek<uint16_t>(format + 2), 6) << "the channel count the game reads";
  EXPECT_EQ(Peek<uint32_t>(format + 4), 48000u);

  // Registered before any bank exists, so that the notice for the wave bank made below finds a
  // taker. It names no cue and no index.
  ASSERT_EQ(Register(engine, kRegisterNotification, kNotifyWaveBankPrepared, kNotifyFlagPersist, 0,
                     kNoIndex, 0), kOk);
  // Sits at index 0 in front of the ramp, so a cue that picked the wrong wave would come out
  // silent.
  TestWave silence;
  silence.data = testing::Pcm16(std::vector<int16_t>(8, 0));
  TestWave ramp;
  ramp.data = testing::Pcm16(Ramp(1000, 16));
  // The sound bank refers to "Effects" before a wave bank of that name exists, so creating it must
  // not require one; the two have to be matched by name later.
  const uint32_t sound_bank = CreateBank(
      engine, kCreateSoundBank,
      testing::WriteSoundBank("Game", {"Effects"},
                              {{"pause", 0, 0, 2, CueShape::kSimple}, {"shot", 1, 0, 2, CueShape::kSimple}}));
  const uint32_t wave_bank =
      CreateBank(engine, kCreateInMemoryWaveBank, testing::WriteWaveBank("Effects", {silence, ramp}));
  ASSERT_NE(sound_bank, 0u);
  ASSERT_NE(wave_bank, 0u);

  // The game looks its cue up by walking the cues' friendly names.
  const uint32_t count = Alloc(2);
  ASSERT_EQ(Call(sound_bank, kGetNumCues, kit::gp<void>(count)), kOk);
  ASSERT_EQ(Peek<uint16_t>(count), 2);
  const uint32_t properties = Alloc(sizeof(CueProperties));
  ASSERT_EQ(Call(sound_bank, kGetCueProperties, uint16_t{1}, kit::gp<void>(properties)), kOk);
  EXPECT_STREQ(reinterpret_cast<const char*>(memory().TranslateVirtual(properties)), "shot");
  // Two cues have indices 0 and 1, so 2 is the first invalid one.
  EXPECT_EQ(Call(sound_bank, kGetCueProperties, uint16_t{2}, kit::gp<void>(properties)), kErrorInvalidCueIndex);
  EXPECT_EQ(Call(sound_bank, kGetCueIndex, kit::gp<void>(String("shot"))), 1u);
  // Cue names are matched with case, and an unknown name gives kNoIndex.
  EXPECT_EQ(Call(sound_bank, kGetCueIndex, kit::gp<void>(String("Shot"))), kNoIndex);

  const uint32_t cue = Play(sound_bank, 1);
  ASSERT_NE(cue, 0u);
  // An arbitrary value of the caller's, expected back unchanged in the stop notification.
  constexpr uint32_t kSlot = 0x40001234;
  ASSERT_EQ(Register(engine, kRegisterNotification, kNotifyCueStop, 0, cue, kNoIndex, kSlot), kOk);
  // Set between Play and the first DoWork, so the halved level already applies to the very first
  // sample.
  ASSERT_EQ(SetVolume(cue, 0.5f), kOk);
  EXPECT_EQ(CueState(cue), kCueStatePlaying);

  ASSERT_EQ(Call(engine, kDoWork), kOk);
  ASSERT_EQ(samples_->size(), size_t{Engine::kQueuedFramesTarget} * kFrameValues)
      << "one pass fills the null back end's queue";
  const std::vector<int16_t> source = Ramp(1000, 16);
  const std::vector<float> left = Channel(0);
  const std::vector<float> right = Channel(1);
  for (size_t i = 0; i < left.size(); ++i) {
    // The ramp's 1000 samples are shorter than the pass, so the rest has to be exact silence. A
    // sample of -8000 is expected as -4000.
    const float expected = i < source.size() ? source[i] * 0.5f : 0.0f;
    ASSERT_EQ(left[i], expected) << "sample " << i;
    ASSERT_EQ(right[i], expected) << "sample " << i;
  }
  for (uint32_t channel = 2; channel < kChannels; ++channel) {
    EXPECT_EQ(Channel(channel), std::vector<float>(left.size(), 0.0f)) << "channel " << channel;
  }

  // The wave bank is prepared and the cue has run out, in that pass.
  ASSERT_EQ(received_.size(), 2u);
  // The stop is told ahead of the bank's preparation, although the bank was created before the cue
  // was played.
  EXPECT_EQ(received_[0].type, kNotifyCueStop);
  EXPECT_EQ(received_[0].context, kSlot);
  EXPECT_EQ(received_[0].cue, cue);
  EXPECT_EQ(received_[0].cue_index, 1);
  EXPECT_EQ(received_[0].sound_bank, sound_bank);
  EXPECT_EQ(received_[1].type, kNotifyWaveBankPrepared);
  EXPECT_EQ(received_[1].wave_bank, wave_bank);
  // A cue that has run out can still be asked for its state until it is destroyed.
  EXPECT_EQ(CueState(cue), kCueStateStopped);

  // The game empties its slot: unregister, destroy.
  EXPECT_EQ(Register(engine, kUnregisterNotification, kNotifyCueStop, 0, cue, 0, 0), kOk);
  EXPECT_EQ(Call(cue, kCueDestroy), kOk);
  EXPECT_EQ(Peek<uint32_t>(cue), 0u) << "a destroyed cue has no table";

  EXPECT_EQ(Call(engine, kShutDown), kOk);
  // Shutting the engine down destroys its banks too: their first word, the address of the function
  // table, is cleared as it was for the cue.
  EXPECT_EQ(Peek<uint32_t>(sound_bank), 0u);
  // Release returns the number of references left, so 0 means that this was the last one and the
  // engine is gone.
  EXPECT_EQ(Call(engine, kRelease), 0u);
  EXPECT_EQ(Peek<uint32_t>(engine), 0u);
}

TEST_F(XactTest, CueStopsAreToldOnceToTheirRegistration) {
  const uint32_t engine = StartEngine();
  TestWave wave;
  // A hundred samples fit well inside one pass, so a cue that is left alone ends in the first
  // DoWork after it was played.
  wave.data = testing::Pcm16(Ramp(100, 1));
  const uint32_t sound_bank = CreateBank(
      engine, kCreateSoundBank, testing::WriteSoundBank("Game", {"Effects"}, {{"shot", 0, 0, 2}}));
  CreateBank(engine, kCreateInMemoryWaveBank, testing::WriteWaveBank("Effects", {wave}));

  // A cue that ends before anyone asks: its stop is told to the
  // registration made afterwards.
  const uint32_t early = Play(sound_bank, 0);
  Call(engine, kDoWork);
  // The stop has already happened, but with no registration the callback is not run.
  EXPECT_TRUE(received_.empty());
  Register(engine, kRegisterNotification, kNotifyCueStop, 0, early, kNoIndex, 1);
  // A cue whose registration is taken back before it ends is never told.
  const uint32_t withdrawn = Play(sound_bank, 0);
  Register(engine, kRegisterNotification, kNotifyCueStop, 0, withdrawn, kNoIndex, 2);
  // The cue is what identifies the registration here; the context passed differs from the one it
  // was made with.
  Register(engine, kUnregisterNotification, kNotifyCueStop, 0, withdrawn, 0, 0);
  // A cue stopped by the game.
  const uint32_t stopped = Play(sound_bank, 0);
  Register(engine, kRegisterNotification, kNotifyCueStop, 0, stopped, kNoIndex, 3);
  // Stopping does not run the callback by itself in the expected sequence; the notice is collected
  // with the others in the passes below.
  EXPECT_EQ(Call(stopped, kCueStop, 1u), kOk);

  Call(engine, kDoWork);
  // A second pass, so that a stop reported twice would show up as a third entry.
  Call(engine, kDoWork);
  ASSERT_EQ(received_.size(), 2u);
  // Of the three cues two are reported, the early one first. Context 2, the withdrawn
  // registration, must not appear.
  EXPECT_EQ(received_[0].context, 1u);
  EXPECT_EQ(received_[0].cue, early);
  EXPECT_EQ(received_[1].context, 3u);
  EXPECT_EQ(received_[1].cue, stopped);
}

TEST_F(XactTest, CategoriesSetVolumePauseAndStop) {
  const uint32_t engine = StartEngine();
  // The index is the name's position in the settings: "Global" is 0, "Music" 1 and "SE" 2. Case
  // counts here as well.
  EXPECT_EQ(Call(engine, kGetCategory, kit::gp<void>(String("SE"))), 2u);
  EXPECT_EQ(Call(engine, kGetCategory, kit::gp<void>(String("se"))), kNoIndex);
  EXPECT_EQ(Call(engine, kGetCategory, kit::gp<void>(String("Voice"))), kNoIndex);

  TestWave tone;
  // A constant level, looped forever below, so that a whole pass can be compared with a single
  // number and the cue does not end by itself.
  tone.data = testing::Pcm16(std::vector<int16_t>(64, 1000));
  const uint32_t sound_bank = CreateBank(
      engine, kCreateSoundBank,
      testing::WriteSoundBank("Game", {"Effects"}, {{"hum", 0, 0, 2, CueShape::kComplexSound, kLoopForever}}));
  CreateBank(engine, kCreateInMemoryWaveBank, testing::WriteWaveBank("Effects", {tone}));
  const uint32_t cue = Play(sound_bank, 0);
  Register(engine, kRegisterNotification, kNotifyCueStop, 0, cue, kNoIndex, 9);

  // One change and what the next pass must then look like. The steps run on the same cue, and each
  // starts from the state the one before it left.
  struct Step {
    const char* what;
    std::function<void()> act;
    float level;  // of every sample of the pass
    uint32_t state;
  };
  // The order matters: the quarter volume set in the second step is still in force after resuming,
  // so that step expects 250 and not 1000. Pausing keeps the playing bit set and adds the paused
  // one.
  const Step steps[] = {
      {"full level", [] {}, 1000, kCueStatePlaying},
      {"the category at a quarter", [&] { EXPECT_EQ(Call(engine, kSetCategoryVolume, uint16_t{2}, 0.25f), kOk); },
       250, kCueStatePlaying},
      {"another category changes nothing",
       [&] { EXPECT_EQ(Call(engine, kSetCategoryVolume, uint16_t{1}, 0.0f), kOk); }, 250, kCueStatePlaying},
      {"paused", [&] { EXPECT_EQ(Call(engine, kPauseCategory, uint16_t{2}, 1u), kOk); }, 0,
       kCueStatePlaying | kCueStatePaused},
      {"resumed", [&] { EXPECT_EQ(Call(engine, kPauseCategory, uint16_t{2}, 0u), kOk); }, 250,
       kCueStatePlaying},
      {"stopped", [&] { EXPECT_EQ(Call(engine, kStopCategory, uint16_t{2}, 1u), kOk); }, 0, kCueStateStopped},
  };
  for (const Step& step : steps) {
    step.act();
    // Drops the earlier passes so that the comparison covers this step's output alone.
    samples_->clear();
    Call(engine, kDoWork);
    EXPECT_EQ(Channel(0), std::vector<float>(size_t{Engine::kQueuedFramesTarget} * kFrameSamples, step.level))
        << step.what;
    EXPECT_EQ(CueState(cue), step.state) << step.what;
  }
  // Stopping the category tells the cue's registration just as stopping the cue would, while
  // pausing and resuming tell it nothing.
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].context, 9u);

  // There are three categories, so index 3 is the first one out of range.
  EXPECT_EQ(Call(engine, kSetCategoryVolume, uint16_t{3}, 1.0f), kErrorInvalidCategory);
  EXPECT_EQ(Call(engine, kStopCategory, kNoIndex, 1u), kErrorInvalidCategory);
}

TEST_F(XactTest, APlayWaveEventRepeatsItsWaveAsOftenAsItsLoopCountSays) {
  const uint32_t engine = StartEngine();
  TestWave tone;
  tone.data = testing::Pcm16(std::vector<int16_t>(1000, 1000));
  const uint32_t sound_bank = CreateBank(
      engine, kCreateSoundBank,
      testing::WriteSoundBank("Game", {"Effects"},
                              {{"once", 0, 0, 2, CueShape::kComplexSound, 0},
                               {"three times", 0, 0, 2, CueShape::kComplexSound, 2},
                               {"until stopped", 0, 0, 2, CueShape::kComplexSound, kLoopForever}}));
  CreateBank(engine, kCreateInMemoryWaveBank, testing::WriteWaveBank("Effects", {tone}));
  // With 2048 samples to a pass, three repeats of the 1000-sample tone run over into the second
  // pass, so the voice has to carry on across passes without losing or adding a sample.
  struct Case {
    const char* what;
    uint16_t cue;
    size_t sounding;  // samples of the tone in three passes (6144 samples)
    uint32_t state;
  };
  const Case cases[] = {
      {"loop count 0 plays the wave once", 0, 1000, kCueStateStopped},
      {"loop count 2 plays it three times", 1, 3000, kCueStateStopped},
      {"an endless loop plays on", 2, 3 * Engine::kQueuedFramesTarget * kFrameSamples, kCueStatePlaying},
  };
  for (const Case& c : cases) {
    samples_->clear();
    const uint32_t cue = Play(sound_bank, c.cue);
    for (int pass = 0; pass < 3; ++pass) Call(engine, kDoWork);
    const std::vector<float> left = Channel(0);
    // Together the two counts must cover the whole output, so every sample is either at full level
    // or zero and nothing in between appears where one repeat meets the next.
    EXPECT_EQ(std::count(left.begin(), left.end(), 1000.0f), static_cast<std::ptrdiff_t>(c.sounding)) << c.what;
    EXPECT_EQ(std::count(left.begin(), left.end(), 0.0f), static_cast<std::ptrdiff_t>(left.size() - c.sounding))
        << c.what;
    EXPECT_EQ(CueState(cue), c.state) << c.what;
    // Ends the endless cue. The other two have already stopped by themselves at this point.
    Call(cue, kCueStop, 1u);
  }
}

TEST_F(XactTest, EveryTrackOfASoundPlaysItsWaveFromTheCuesStart) {
  const uint32_t engine = StartEngine();
  // The three waves differ in level and length, so each sum tells which of them are sounding: 100
  // + 20 + 3 = 123 for two samples, then 100 + 3 = 103, then 100 alone.
  TestWave first;
  first.data = testing::Pcm16({100, 100, 100, 100});
  TestWave second;
  second.data = testing::Pcm16({20, 20});
  TestWave third;
  third.data = testing::Pcm16({3, 3, 3});
  const uint32_t sound_bank = CreateBank(
      engine, kCreateSoundBank,
      testing::WriteSoundBank("Game", {"Effects"},
                              {{"one track", 0, 0, 2, CueShape::kComplexSound},
                               {"two tracks", 0, 0, 2, CueShape::kComplexSound, 0, false, 2},
                               {"three tracks", 0, 0, 2, CueShape::kComplexSound, 0, false, 3},
                               {"tracks of other events", 0, 0, 2, CueShape::kOtherEvent, 0, false, 2}}));
  CreateBank(engine, kCreateInMemoryWaveBank, testing::WriteWaveBank("Effects", {first, second, third}));
  struct Case {
    const char* what;
    uint16_t cue;
    // Applied to each wave of the cue alike: at half volume 123 becomes 61.5.
    float volume;  // of the cue's level matrix
    std::vector<float> start;  // the first samples of the output's front left
  };
  const Case cases[] = {
      {"one track plays its wave", 0, 1.0f, {100, 100, 100, 100, 0}},
      {"two tracks play theirs together", 1, 1.0f, {120, 120, 100, 100, 0}},
      {"three tracks, each for its wave's length", 2, 1.0f, {123, 123, 103, 100, 0}},
      {"the cue's matrix places every wave", 2, 0.5f, {61.5f, 61.5f, 51.5f, 50, 0}},
      {"tracks that play no wave", 3, 1.0f, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    samples_->clear();
    const uint32_t cue = Play(sound_bank, c.cue);
    EXPECT_EQ(SetVolume(cue, c.volume), kOk) << c.what;
    Call(engine, kDoWork);
    // The longest wave has four samples, so the fifth must be silent.
    const std::vector<float> left = Channel(0);
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + 5), c.start) << c.what;
    // Holds for the cue without waves too: having nothing to play, it is stopped after one pass
    // and does not hang on as playing.
    EXPECT_EQ(CueState(cue), kCueStateStopped) << c.what;
  }
}

// Voices are used up per wave, not per cue, which the cue with two tracks brings out near the end.
TEST_F(XactTest, CuesBeyondTheEnginesVoicesFailUntilOneStops) {
  const uint32_t engine = StartEngine();
  TestWave tone;
  tone.data = testing::Pcm16(std::vector<int16_t>(64, 10));
  TestWave blip;
  blip.data = testing::Pcm16({7});
  const uint32_t sound_bank = CreateBank(
      engine, kCreateSoundBank,
      testing::WriteSoundBank("Game", {"Effects"},
                              {{"blip", 1, 0, 2},
                               {"hum", 0, 0, 2, CueShape::kComplexSound, kLoopForever},
                               {"two hums", 0, 0, 2, CueShape::kComplexSound, kLoopForever, false, 2}}));
  constexpr uint16_t kBlip = 0;  // the simple cue comes first
  constexpr uint16_t kHum = 1;
  constexpr uint16_t kTwoHums = 2;
  CreateBank(engine, kCreateInMemoryWaveBank, testing::WriteWaveBank("Effects", {tone, blip}));
  std::vector<uint32_t> cues;
  // One looping wave per cue, so none of these voices becomes free until a cue is stopped.
  for (uint32_t i = 0; i < Engine::kMaxVoices; ++i) cues.push_back(Play(sound_bank, kHum));
  const uint32_t out = Alloc(4);
  EXPECT_EQ(Call(sound_bank, kPlay, kHum, 0u, 0u, kit::gp<void>(out)), kErrorFail);
  // A refused play leaves 0 as the cue, so the caller has nothing to stop or destroy.
  EXPECT_EQ(Peek<uint32_t>(out), 0u);
  // The pointer for the cue is null here, so the limit must also hold for cues played without
  // asking for the object.
  EXPECT_EQ(Call(sound_bank, kPlay, kBlip, 0u, 0u, kit::gp<void>()), kErrorFail) << "nor one nobody holds";
  Call(engine, kDoWork);
  // Each hum adds 10 to the first sample, so the sum counts the voices: a refused cue that sounded
  // after all would raise it.
  EXPECT_EQ(Channel(0)[0], 10.0f * Engine::kMaxVoices) << "the cues that started play on";

  // A stopped cue and a finished one leave their voices free.
  Call(cues[0], kCueStop, 1u);
  // Takes the voice that the stopped hum gave back, which makes the engine full again for the next
  // call.
  const uint32_t blip_cue = Play(sound_bank, kBlip);
  EXPECT_EQ(Call(sound_bank, kPlay, kHum, 0u, 0u, kit::gp<void>(out)), kErrorFail);
  samples_->clear();
  Call(engine, kDoWork);
  // One hum fewer plus the blip's single sample of 7. The blip has then run out in this pass,
  // which frees its voice.
  EXPECT_EQ(Channel(0)[0], 10.0f * (Engine::kMaxVoices - 1) + 7.0f);
  EXPECT_EQ(CueState(blip_cue), kCueStateStopped);
  EXPECT_EQ(Call(sound_bank, kPlay, kTwoHums, 0u, 0u, kit::gp<void>(out)), kErrorFail)
      << "two waves don't fit in the one voice left";
  // Succeeds only if the refused cue before it did not hold on to the last free voice for the
  // first of its two waves.
  Play(sound_bank, kHum);
  samples_->clear();
  Call(engine, kDoWork);
  EXPECT_EQ(Channel(0)[0], 10.0f * Engine::kMaxVoices);
}

TEST_F(XactTest, ABankSaysOnceWhatOfItsSoundsIsNotApplied) {
  const uint32_t engine = StartEngine();
  TestWave first;
  // The levels have different signs, so the sum of -400 can only come from both cues sounding with
  // one wave each.
  first.data = testing::Pcm16({300, 300});
  TestWave second;
  second.data = testing::Pcm16({-700, -700});
  const uint32_t sound_bank = CreateBank(
      engine, kCreateSoundBank,
      testing::WriteSoundBank("Game", {"Effects"},
                              {{"pair", 0, 0, 2, CueShape::kTwoEvents}, {"rich", 1, 0, 2, CueShape::kSimple, 0, true}}));
  CreateBank(engine, kCreateInMemoryWaveBank, testing::WriteWaveBank("Effects", {first, second}));
  Play(sound_bank, 0);
  Play(sound_bank, 1);
  Call(engine, kDoWork);
  EXPECT_EQ(Channel(0)[0], 300.0f - 700.0f) << "each cue plays its sound's first wave";

  std::vector<std::string> lines;
  // The log is filtered by its wording, so other messages in it don't disturb the count.
  for (const testkit::LogLine& line : log().lines()) {
    if (line.text.find("not applied") != std::string::npos) lines.push_back(line.text);
  }
  // Two sounds have parts that are not applied, yet the bank reports them together in a single
  // line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Sound bank \"Game\": not applied to its sounds: curves, effects, events after a "
                      "track's first play-wave event");
}

// The decoded frames are silent, so the wave's length is what shows: the
// pass in which its cue stops.
TEST_F(XactTest, XmaCuesPlayTheirLengthAndLoopsAndDamagedOnesAreToldOnce) {
  const uint32_t engine = StartEngine();
  TestWave xma;
  xma.format = WaveFormat::kXma;
  xma.data = testing::XmaSilence(40);
  xma.duration = 20000;
  // The region runs from 4096 up to 16096 and so ends before the wave does. Played once more it
  // adds 12000 samples to the 20000.
  xma.loop_start = 4096;
  xma.loop_length = 12000;
  // Shares the duration and loop of the good wave and differs in its data only, so the expected
  // silence has a known length.
  TestWave damaged = xma;
  damaged.data = testing::XmaSilence(40, 1, 20);
  const uint32_t sound_bank = CreateBank(
      engine, kCreateSoundBank,
      testing::WriteSoundBank("Game", {"Music"},
                              {{"broken", 1, 0, 1},
                               {"theme", 0, 0, 1, CueShape::kComplexSound, 1},
                               {"broken again", 1, 0, 1, CueShape::kVariation}}));
  CreateBank(engine, kCreateInMemoryWaveBank, testing::WriteWaveBank("Music", {xma, damaged}));
  // Two of the three cues use the damaged wave, at indices 0 and 2, to show that playing it again
  // is not reported again.
  const uint32_t broken = Play(sound_bank, 0);
  const uint32_t theme = Play(sound_bank, 1);
  const uint32_t again = Play(sound_bank, 2);

  // The whole wave, then the loop region once more: 32000 samples.
  constexpr uint32_t kPass = Engine::kQueuedFramesTarget * kFrameSamples;
  // With 2048 samples to a pass, the damaged wave lasts into pass 10 (20480) and the looped one
  // into pass 16 (32768). After passes 9 and 15 they must still be playing.
  for (uint32_t pass = 1; pass <= 16; ++pass) {
    Call(engine, kDoWork);
    EXPECT_EQ(CueState(theme), pass * kPass < 32000 ? kCueStatePlaying : kCueStateStopped) << "pass " << pass;
    EXPECT_EQ(CueState(broken), pass * kPass < 20000 ? kCueStatePlaying : kCueStateStopped)
        << "silence as long as the wave, pass " << pass;
  }
  EXPECT_EQ(CueState(again), kCueStateStopped);
  EXPECT_EQ(Channel(0), std::vector<float>(Channel(0).size(), 0.0f));

  std::vector<std::string> lines;
  for (const testkit::LogLine& line : log().lines()) {
    if (line.text.find("XMA") != std::string::npos) lines.push_back(line.text);
  }
  ASSERT_EQ(lines.size(), 1u);
  // The message names the wave by its index in the bank, so 1 is the damaged one.
  EXPECT_NE(lines[0].find("Wave 1 of \"Music\""), std::string::npos) << lines[0];
}

TEST_F(XactTest, StreamsAWaveBankFromAnOpenFile) {
  namespace fs = std::filesystem;
  static std::atomic<int> counter{0};
  // The clock and the counter together give each run a directory of its own, so runs side by side
  // don't share files.
  const fs::path scratch =
      fs::temp_directory_path() /
      ("xrt_xact_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
       std::to_string(counter++));
  fs::create_directories(scratch);
  constexpr uint32_t kOffset = 0x400;
  TestWave wave;
  wave.data = testing::Pcm16({-300, 600, -900});
  // The bank does not begin at the start of the file, so reading it correctly depends on the
  // offset handed over below.
  std::vector<uint8_t> file(kOffset, 0);
  const std::vector<uint8_t> bank = testing::WriteWaveBank("Stream", {wave});
  file.insert(file.end(), bank.begin(), bank.end());
  // The stream is a temporary that closes at the end of this statement, so the bytes are on file
  // before it is opened again.
  std::ofstream(scratch / "music.xwb", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  {
    // The kernel lives in this block so that it is gone again before the directory is deleted.
    system::KernelState kernel(memory());
    ASSERT_EQ(kernel.file_system().RegisterDevice("game:", scratch, true), 0u);
    // Spelled in other case than the file on disk: guest paths are looked up without regard to
    // case.
    vfs::OpenResult opened =
        kernel.file_system().Open("game:\\MUSIC.xwb", vfs::Disposition::kOpen, vfs::Access{.read = true});
    ASSERT_TRUE(opened.file);
    auto object = kernel::MakeObject<kernel::XFile>(std::move(opened.file), true);
    uint32_t handle = 0;
    ASSERT_EQ(kernel.object_table().AddHandle(object.get(), &handle), 0u);

    const uint32_t engine = StartEngine();
    Register(engine, kRegisterNotification, kNotifyWaveBankPrepared, kNotifyFlagPersist, 0, kNoIndex, 7);
    const uint32_t sound_bank = CreateBank(
        engine, kCreateSoundBank, testing::WriteSoundBank("Game", {"Stream"}, {{"theme", 0, 0, 1}}));
    const uint32_t params = Alloc(sizeof(StreamingParameters));
    const uint32_t out = Alloc(4);
    Poke<uint32_t>(params + 0, 0xF00D);
    EXPECT_EQ(Call(engine, kCreateStreamingWaveBank, kit::gp<void>(params), kit::gp<void>(out)),
              kErrorInvalidArgument)
        << "not an open file";
    // As with the other banks, a refusal leaves 0 in the result.
    EXPECT_EQ(Peek<uint32_t>(out), 0u);
    Poke<uint32_t>(params + 0, handle);
    Poke<uint32_t>(params + 4, kOffset);
    Poke<uint16_t>(params + 12, 64);
    ASSERT_EQ(Call(engine, kCreateStreamingWaveBank, kit::gp<void>(params), kit::gp<void>(out)), kOk);
    const uint32_t wave_bank = Peek<uint32_t>(out);
    ASSERT_NE(wave_bank, 0u);
    // The game closes its handle; the bank still reads its file.
    object.reset();
    ASSERT_EQ(kernel.object_table().RemoveHandle(handle), 0u);

    Play(sound_bank, 0);
    Call(engine, kDoWork);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].type, kNotifyWaveBankPrepared);
    EXPECT_EQ(received_[0].wave_bank, wave_bank);
    EXPECT_EQ(received_[0].context, 7u);
    const std::vector<float> left = Channel(0);
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + 4), (std::vector<float>{-300, 600, -900, 0}));
    // Done while the kernel still exists, since the streaming bank reads from a file opened
    // through it.
    EXPECT_EQ(Call(engine, kShutDown), kOk);
  }
  std::error_code ec;
  // The overload with an error code does not throw, so trouble with the clean-up doesn't fail the
  // test.
  fs::remove_all(scratch, ec);
}

TEST_F(XactTest, RefusesMalformedBanks) {
  const uint32_t engine = StartEngine();
  std::vector<uint8_t> sound = testing::WriteSoundBank("Game", {"Effects"}, {{"shot", 0, 0, 0}});
  // Cuts off the end, so the bank is shorter than its own contents say.
  sound.resize(sound.size() - 20);
  std::vector<uint8_t> wave = testing::WriteWaveBank("Effects", {TestWave{}});
  testing::PutU32(wave, testing::kWaveBankDataOffset + 4, 1000);  // entries beyond their segment

  uint32_t status = 0;
  // CreateBank fills the result with a marker beforehand, so 0 means that the engine wrote it.
  EXPECT_EQ(CreateBank(engine, kCreateSoundBank, sound, &status), 0u);
  EXPECT_EQ(status, kErrorInvalidData);
  EXPECT_EQ(CreateBank(engine, kCreateInMemoryWaveBank, wave, &status), 0u);
  EXPECT_EQ(status, kErrorInvalidData);
  EXPECT_TRUE(log().Contains("Sound bank refused"));
  EXPECT_TRUE(log().Contains("Wave bank refused"));
}

TEST_F(XactTest, AnswersCallsItDoesNotProvideAndCallsBeforeInitialisation) {
  const uint32_t out = Alloc(4);
  // The factory is called by hand because StartEngine would also initialise the engine, and these
  // calls are about the state before that.
  ctx().r3 = 0;
  ctx().r4 = out;
  CreateEngineEntry()(ctx(), base());
  const uint32_t engine = Peek<uint32_t>(out);
  ASSERT_NE(engine, 0u);
  EXPECT_EQ(CreateBank(engine, kCreateSoundBank, testing::WriteSoundBank("Game", {}, {})), 0u);
  EXPECT_EQ(Register(engine, kRegisterNotification, kNotifyCueStop, 0, 0, kNoIndex, 0), kErrorNotInitialized);
  EXPECT_EQ(Call(engine, kGetGlobalVariable, 0u, 0u), kErrorNotImplemented);
  // Asked twice on purpose: both calls get the same status, but the log may mention the slot only
  // once.
  EXPECT_EQ(Call(engine, kGetGlobalVariable, 0u, 0u), kErrorNotImplemented);
  size_t lines = 0;
  for (const testkit::LogLine& line : log().lines()) {
    // 22 is the number of kGetGlobalVariable, so this text has to change together with that
    // constant.
    if (line.text.find("slot 22") != std::string::npos) ++lines;
  }
  EXPECT_EQ(lines, 1u);
  EXPECT_EQ(Call(engine, kRelease), 0u);
}

TEST_F(XactTest, TheFactoryIsRegisteredAtItsSymbol) {
  static const kit::SymbolInfo kSymbols[] = {
      {"XACT3CreateEngine", kit::SymbolKind::kCode, 0, 0},
      {"GameMain", kit::SymbolKind::kCode, 0x82003000, 0},
  };
  static kit::GuestImage image("xact-registration", kSymbols);
  // Of the two symbols only the engine factory has a routine here, so the count is 1 and GameMain
  // is left alone.
  EXPECT_EQ(RegisterXactRoutines(image), 1u);
  PPCImageInfo info{};
  info.code_base = 0x82000000;
  info.code_size = 0x8000;
  info.image_base = 0x82000000;
  info.image_size = 0x10000;
  // Binding comes after the registration and before the lookup, which needs the image's addresses.
  BindImage(image, info);
  // Goes the way an indirect guest call would, from the symbol's name to its guest address to the
  // host function, and must end at the same entry that StartEngine calls directly.
  RecompiledFunction entry = runtime::ResolveIndirectFunction(image.Address(*image.FindCode(kCreateEngineSymbol)));
  ASSERT_EQ(entry, CreateEngineEntry());
}

}  // namespace
}  // namespace xrt::audio::xact
