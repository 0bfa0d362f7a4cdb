/*
 * Builds the surroundings the sound system's routines run in: an engine, sound banks and cues made
 * of probe objects, and critical sections backed by recursive mutexes. Entering and leaving
 * SoundLock counts a depth per thread, and the fake engine, bank and cue handlers set here expect
 * that depth to be 0. A test calls NewSoundSystem first, because PrepareBank and ListCategory
 * write at offsets from sound_. CallsOn then reads back what the code under test called.
 */
#include "generated/default/tests/sound_test.h"

#include <cstring>

namespace orvane::main_image {
namespace {

constexpr int kEngineSlots = 20;
constexpr int kBankSlots = 5;
constexpr int kCueSlots = 5;
constexpr int kCuePool = 6;
constexpr uint32_t kCueNameField = 255;
constexpr uint32_t kCuePropertiesBytes = 267;
constexpr uint32_t kStringBytes = 28;
constexpr uint32_t kListedRoom = 4;

}  // namespace

int& SoundTest::SoundLockDepth() {
  thread_local int depth = 0;
  return depth;
}

std::recursive_mutex& SoundTest::LockAt(uint32_t address) {
  // The guard covers only the lookup and ends before the caller locks, so a thread blocked on one
  // section does not keep others from finding theirs. The reference stays valid because a std::map
  // does not move its nodes.
  std::lock_guard guard(locks_guard_);
  return locks_[address];
}

SoundTest::SoundTest() {
  Poke<float>(Addr(sym::SoundNeutralLevel), kNeutralLevel);
  Poke<float>(Addr(sym::SoundFadeEndLevel), kFadeEndLevel);
  FakeImport("RtlInitializeCriticalSection", [](PPCContext&, uint8_t*) {});
  FakeImport("RtlEnterCriticalSection", [this](PPCContext& ctx, uint8_t*) {
    LockAt(uint32_t(ctx.r3)).lock();
    if (uint32_t(ctx.r3) == Addr(sym::SoundLock)) ++SoundLockDepth();
  });
  FakeImport("RtlLeaveCriticalSection", [this](PPCContext& ctx, uint8_t*) {
    if (uint32_t(ctx.r3) == Addr(sym::SoundLock)) --SoundLockDepth();
    LockAt(uint32_t(ctx.r3)).unlock();
  });

  engine_ = NewProbe(kEngineSlots);
  // The defaults come first, so that handlers set for single slots afterwards replace them.
  for (int slot = 0; slot < kEngineSlots; ++slot) Answer(engine_, slot, 0);
  OnSlot(engine_, kEngineGetCategory, [this](PPCContext& ctx, uint8_t* base) {
    EXPECT_EQ(SoundLockDepth(), 0) << "category lookup under SoundLock";
    const auto found = categories_.find(reinterpret_cast<const char*>(base + uint32_t(ctx.r4)));
    ctx.r3 = found == categories_.end() ? kNoCategory : found->second;
  });

  for (int i = 0; i < kCuePool; ++i) {
    const uint32_t cue = NewProbe(kCueSlots);
    for (int slot = 0; slot < kCueSlots; ++slot) Answer(cue, slot, 0);
    OnSlot(cue, kCueSetMatrixCoefficients, [this, cue](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(SoundLockDepth(), 0) << "coefficients set under SoundLock";
      std::vector<float> block;
      // The matrix holds r4 times r5 floats, so 1 by 2 reads offsets 0 and 4. The values are
      // copied during the call, one block per call.
      for (uint32_t i = 0; i < uint32_t(ctx.r4 * ctx.r5); ++i) block.push_back(Peek<float>(uint32_t(ctx.r6) + 4 * i));
      coefficients_[cue].push_back(block);
      ctx.r3 = 0;
    });
    cues_.push_back(cue);
  }
}

void SoundTest::Answer(uint32_t object, int slot, int32_t status) {
  OnSlot(object, slot, [status](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(SoundLockDepth(), 0) << "engine call " << ctx.r3 << " under SoundLock";
    // The cast through uint32_t keeps a failure such as 0x80004005 from being sign-extended into
    // the upper half of r3.
    ctx.r3 = uint64_t(uint32_t(status));
  });
}

uint32_t SoundTest::NewSoundSystem() {
  sound_ = HeapAlloc(kSoundSystemBytes);
  Call(sym::SoundSystem_SoundSystem, sound_);
  Poke<uint32_t>(sound_, engine_);
  Poke<uint32_t>(sound_ + 492, 2);  // stereo
  Poke<uint32_t>(Addr(sym::SoundSystemPointer), sound_);
  return sound_;
}

void SoundTest::PrepareBank(uint32_t i, const std::vector<std::string>& cues) {
  const uint32_t sound_bank = NewProbe(kBankSlots);
  bank_cues_[sound_bank] = cues;
  for (int slot = 0; slot < kBankSlots; ++slot) Answer(sound_bank, slot, 0);
  OnSlot(sound_bank, kSoundBankGetNumCues, [this, sound_bank](PPCContext& ctx, uint8_t* base) {
    xrt::StoreBE<uint16_t>(base, uint32_t(ctx.r4), uint16_t(bank_cues_[sound_bank].size()));
    ctx.r3 = 0;
  });
  OnSlot(sound_bank, kSoundBankGetCueProperties, [this, sound_bank](PPCContext& ctx, uint8_t* base) {
    const std::string& name = bank_cues_[sound_bank].at(uint32_t(ctx.r4));
    std::memset(base + uint32_t(ctx.r5), 0, kCuePropertiesBytes);
    std::memcpy(base + uint32_t(ctx.r5), name.data(), std::min<size_t>(name.size(), kCueNameField));
    ctx.r3 = 0;
  });
  OnSlot(sound_bank, kSoundBankPlay, [this](PPCContext& ctx, uint8_t* base) {
    EXPECT_EQ(SoundLockDepth(), 0) << "cue started under SoundLock";
    // The pool has six cues, so a seventh play throws from at() unless the test sets plays_ back
    // to 0.
    xrt::StoreBE<uint32_t>(base, uint32_t(ctx.r7), cues_.at(plays_++));
    ctx.r3 = 0;
  });
  Poke<uint32_t>(Bank(i) + 4, sound_bank);
  Poke<uint32_t>(Bank(i) + 0, NewProbe(1));
  // -1 marks a bank without a file, so the shutdown has no handle to close.
  Poke<int32_t>(Bank(i) + 24, -1);
  Poke<uint32_t>(Bank(i) + 28, 1);
}

void SoundTest::ListCategory(const std::string& name, float volume) {
  // Each table keeps its begin, end and capacity end at offsets 12, 16 and 20. An entry is written
  // at the end pointer, which then moves by 28 bytes for a name and 4 for a volume, keeping both
  // in step. There is room for four entries per sound system.
  const uint32_t names = sound_ + 580;
  const uint32_t volumes = sound_ + 604;
  // Both tables get room for all the tests' names on the first one.
  if (!Peek<uint32_t>(names + 12)) {
    const uint32_t name_block = HeapAlloc(kListedRoom * kStringBytes);
    const uint32_t volume_block = HeapAlloc(kListedRoom * 4);
    Poke<uint32_t>(names + 12, name_block);
    Poke<uint32_t>(names + 16, name_block);
    Poke<uint32_t>(names + 20, name_block + kListedRoom * kStringBytes);
    Poke<uint32_t>(volumes + 12, volume_block);
    Poke<uint32_t>(volumes + 16, volume_block);
    Poke<uint32_t>(volumes + 20, volume_block + kListedRoom * 4);
  }
  const uint32_t name_end = Peek<uint32_t>(names + 16);
  const uint32_t volume_end = Peek<uint32_t>(volumes + 16);
  std::memcpy(base() + name_end, base() + NewString(name), kStringBytes);
  Poke<float>(volume_end, volume);
  Poke<uint32_t>(names + 16, name_end + kStringBytes);
  Poke<uint32_t>(volumes + 16, volume_end + 4);
}

std::vector<xrt::testkit::RecordedCall> SoundTest::CallsOn(uint32_t object, int slot) const {
  std::vector<xrt::testkit::RecordedCall> out;
  for (const auto& call : calls()) {
    // An object of 0 matches calls on any object; otherwise the call's first argument must be that
    // object.
    if (call.slot == slot && (object == 0 || uint32_t(call.r[0]) == object)) out.push_back(call);
  }
  return out;
}

}  // namespace orvane::main_image
