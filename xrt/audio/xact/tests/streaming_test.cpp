// Streaming wave banks: read from their file at an offset, checked against
// the file's size, their waves read when a cue plays them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "bank_writer.h"
#include "xrt/audio/xact/engine.h"

namespace xrt::audio::xact {
namespace {

using testing::TestWave;

// Stands in for the audio device: it appends each mixed frame to the test's vector and reports
// nothing queued. It keeps only a reference, so the vector must outlive it.
class Recorder final : public AudioDriver {
 public:
  explicit Recorder(std::vector<float>& samples) : samples_(samples) {}
  void Submit(Frame frame) override { samples_.insert(samples_.end(), frame.begin(), frame.end()); }
  uint32_t QueuedFrames() override { return 0; }

 private:
  std::vector<float>& samples_;
};

constexpr uint32_t kSoundBank = 0x1000;
constexpr uint32_t kWaveBank = 0x2000;
constexpr uint32_t kCue = 0x3000;
constexpr uint64_t kBankOffset = 0x800;

class StreamingTest : public ::testing::Test {
 protected:
  // Leaves a running engine with a sound bank whose one cue plays wave 0 of "Stream". The wave
  // bank is only placed in the file image; each test opens it itself.
  StreamingTest() : engine_([this] { return std::make_unique<Recorder>(samples_); }) {
    EXPECT_EQ(engine_.Initialize(0, {}), kOk);
    sound_bank_ = testing::WriteSoundBank("Game", {"Stream"}, {{"theme", 0, 0, 0}});
    EXPECT_EQ(engine_.CreateSoundBank(kSoundBank, sound_bank_), kOk);
    TestWave wave;
    wave.data = testing::Pcm16({100, 200, 300});
    const std::vector<uint8_t> bank = testing::WriteWaveBank("Stream", {wave});
    // Filler before the bank, so that reading at a wrong offset finds no bank there.
    file_.assign(kBankOffset, 0xEE);
    file_.insert(file_.end(), bank.begin(), bank.end());
  }

  // Reads from the file image as it is at the time of the call, so tests can change it or make
  // reads fail later. The offset is compared first, which keeps the subtraction from wrapping.
  // Refused reads are counted too.
  FileReader Reader() {
    return [this](uint64_t offset, std::span<uint8_t> buffer) {
      ++reads_;
      if (hold_) hold_();
      if (fail_reads_ || offset > file_.size() || buffer.size() > file_.size() - offset) return false;
      std::memcpy(buffer.data(), file_.data() + offset, buffer.size());
      return true;
    };
  }

  // Declared before the engine so that it is destroyed after it, as the engine's driver writes
  // here.
  std::vector<float> samples_;
  Engine engine_;
  std::vector<uint8_t> sound_bank_;
  std::vector<uint8_t> file_;
  int reads_ = 0;
  bool fail_reads_ = false;
  std::function<void()> hold_;  // called in each read
};

TEST_F(StreamingTest, PlaysAWaveReadFromTheFile) {
  ASSERT_EQ(engine_.CreateStreamingWaveBank(kWaveBank, Reader(), file_.size(), kBankOffset), kOk);
  // Opening the bank takes reads of its own, so only the difference shows when the wave is read.
  const int reads_to_open = reads_;
  ASSERT_EQ(engine_.PlayCue(kSoundBank, 0, kCue, false), kOk);
  EXPECT_EQ(reads_, reads_to_open + 1) << "the wave is read when it plays";
  engine_.DoWork();
  ASSERT_GE(samples_.size(), 3 * kChannels);
  // Exact comparison works because dividing a 16-bit sample by 32768 and multiplying it back loses
  // nothing in a float.
  EXPECT_EQ(samples_[0] * 32768, 100);
  EXPECT_EQ(samples_[kChannels] * 32768, 200);
  EXPECT_EQ(samples_[2 * kChannels + 1] * 32768, 300);
  EXPECT_EQ(engine_.CueState(kCue), kCueStateStopped);
}

TEST_F(StreamingTest, DecodesAnXmaWaveReadFromTheFile) {
  TestWave xma;
  xma.format = WaveFormat::kXma;
  xma.data = testing::XmaSilence(20);
  // The end falls between two passes of 2048, or 4096 samples, and three, or 6144. The 20 frames
  // hold 10240 samples, more than enough.
  xma.duration = 5000;
  const std::vector<uint8_t> bank = testing::WriteWaveBank("Stream", {xma});
  file_.resize(kBankOffset);
  file_.insert(file_.end(), bank.begin(), bank.end());
  ASSERT_EQ(engine_.CreateStreamingWaveBank(kWaveBank, Reader(), file_.size(), kBankOffset), kOk);
  ASSERT_EQ(engine_.PlayCue(kSoundBank, 0, kCue, false), kOk);

  // Two passes of 2048 samples leave it playing; the third reaches its end.
  engine_.DoWork();
  engine_.DoWork();
  EXPECT_EQ(engine_.CueState(kCue), kCueStatePlaying);
  engine_.DoWork();
  EXPECT_EQ(engine_.CueState(kCue), kCueStateStopped);
}

TEST_F(StreamingTest, TheMixGoesOnWhileAStartingCueReadsItsWave) {
  ASSERT_EQ(engine_.CreateStreamingWaveBank(kWaveBank, Reader(), file_.size(), kBankOffset), kOk);
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  // Set only after the bank is open, because the reads that open it would block here too. The
  // promise can be fulfilled just once, so a second read during the hold would throw.
  hold_ = [&] {
    entered.set_value();
    released.wait();
  };
  std::thread game([&] { EXPECT_EQ(engine_.PlayCue(kSoundBank, 0, kCue, false), kOk); });
  entered.get_future().wait();
  std::future<void> pass = std::async(std::launch::async, [&] { engine_.DoWork(); });
  // An expectation that lets the test go on: returning here would destroy a thread not yet joined,
  // which ends the program.
  EXPECT_EQ(pass.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the sound thread's pass waits for the read";
  // The read must be released before the join, since the game thread is waiting inside it.
  release.set_value();
  game.join();
  pass.wait();
  // The function refers to this test's locals and must not outlive them.
  hold_ = nullptr;

  // Drops what the earlier pass recorded, so that index 0 is the first sample mixed after the
  // read.
  samples_.clear();
  engine_.DoWork();
  ASSERT_GE(samples_.size(), 3 * kChannels);
  EXPECT_EQ(samples_[0] * 32768, 100) << "the cue plays once its wave is in";
  EXPECT_EQ(samples_[2 * kChannels] * 32768, 300);
}

TEST_F(StreamingTest, RefusesBanksThatDontFitTheirFile) {
  struct Case {
    const char* what;
    uint64_t file_size;
    uint64_t offset;
    uint32_t status;
  };
  // The wave's 6 bytes are padded to 8, so taking 2 off the size removes just padding. The bank is
  // still refused, because its data segment states 8 bytes. The reader could deliver them all, so
  // it is the given size that decides.
  const uint64_t whole = file_.size();
  const Case cases[] = {
      {"an offset past the end", whole, whole + 1, kErrorReadFile},
      {"an offset that isn't the bank's", whole, 0, kErrorInvalidData},
      {"a file that ends inside the wave data", whole - 2, kBankOffset, kErrorInvalidData},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_.CreateStreamingWaveBank(kWaveBank, Reader(), c.file_size, c.offset), c.status)
        << c.what;
  }
}

TEST_F(StreamingTest, AWaveThatCantBeReadPlaysNothing) {
  ASSERT_EQ(engine_.CreateStreamingWaveBank(kWaveBank, Reader(), file_.size(), kBankOffset), kOk);
  // Set after the bank is open, so that only the wave's read fails. PlayCue still reports success;
  // the failure shows as silence and a stopped cue.
  fail_reads_ = true;
  ASSERT_EQ(engine_.PlayCue(kSoundBank, 0, kCue, false), kOk);
  engine_.DoWork();
  EXPECT_TRUE(std::all_of(samples_.begin(), samples_.end(), [](float s) { return s == 0.0f; }));
  EXPECT_EQ(engine_.CueState(kCue), kCueStateStopped);
}

}  // namespace
}  // namespace xrt::audio::xact
