#include "xrt/kit/atomic_word.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "xrt/testkit/guest_fixture.h"

namespace xrt::kit {
namespace {

class AtomicWordTest : public testkit::GuestTest {};

TEST_F(AtomicWordTest, ExchangeGivesTheOldValueAndStoresTheNewBigEndian) {
  const uint32_t word = Alloc(8);
  Poke<uint32_t>(word, 0x11223344);
  EXPECT_EQ(ExchangeWord(gp<be<uint32_t>>(word), 0xA0B0C0D0), 0x11223344u);
  EXPECT_EQ(Peek<uint32_t>(word), 0xA0B0C0D0u);
  EXPECT_EQ(Peek<uint8_t>(word), 0xA0u) << "the guest's byte order";
  EXPECT_EQ(Peek<uint32_t>(word + 4), 0u) << "the next word stays";
}

// A writer posts the events 1..N, each by an exchange that tells whether it
// overwrote one not yet taken; the reader takes them by exchanging 0. Every
// event is then taken, overwritten or left in the word, exactly once.
TEST_F(AtomicWordTest, NoEventIsLostOrTakenTwiceBetweenTwoThreads) {
  constexpr uint32_t kEvents = 20000;
  const gp<be<uint32_t>> word(Alloc(4));
  *word = 0;
  std::vector<uint32_t> overwritten;
  std::vector<uint32_t> taken;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (uint32_t event = 1; event <= kEvents; ++event) {
      if (const uint32_t old = ExchangeWord(word, event)) overwritten.push_back(old);
    }
    done = true;
  });
  while (!done) {
    if (const uint32_t event = ExchangeWord(word, 0)) taken.push_back(event);
  }
  writer.join();
  if (const uint32_t event = ExchangeWord(word, 0)) taken.push_back(event);

  std::vector<int> seen(kEvents + 1, 0);
  for (const uint32_t event : overwritten) ++seen[event];
  for (const uint32_t event : taken) ++seen[event];
  for (uint32_t event = 1; event <= kEvents; ++event) ASSERT_EQ(seen[event], 1) << "event " << event;
}

}  // namespace
}  // namespace xrt::kit
