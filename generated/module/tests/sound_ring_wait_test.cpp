#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// A push that finds the sound thread's step running waits for it, giving
// the processor up, and writes its command once the step has ended.
TEST_F(ModuleTest, APushWaitsWhileTheRingIsBusyAndWritesOnceTheStepEnds) {
  Call(sym::ResetSoundRing);
  SetWord(sym::SoundRingBusyWord, 1);
  std::atomic<bool> cleared{false};
  std::thread sound_thread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cleared.store(true);
    __atomic_store_n(reinterpret_cast<uint32_t*>(HostOf(Addr(sym::SoundRingBusyWord))), 0u,
                     __ATOMIC_RELEASE);
  });
  Call(sym::PushSoundCommand, 6u, 220u, 135u, 254u);
  const bool waited = cleared.load();
  sound_thread.join();
  EXPECT_TRUE(waited);
  EXPECT_EQ(WordAt(sym::SoundRingWriteIndex), 1u);
  std::vector<uint8_t> entry;
  for (uint32_t i = 0; i < 5; ++i) entry.push_back(Peek<uint8_t>(Addr(sym::SoundCommandRing) + i));
  // sound, kind (preferred slot), volume, priority, slot
  EXPECT_EQ(entry, (std::vector<uint8_t>{220, 2, 135, 254, 6}));
}

}  // namespace
}  // namespace orvane::module
