/*
 * Checks that base::PerThread gives each thread one object per type and tag, and destroys it
 * intact when the thread ends. Short-lived threads create the objects while another thread keeps
 * reusing freed memory, and the destructor counts itself and any damage it finds in global
 * atomics.
 */
#include "xrt/base/per_thread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace xrt {
namespace {

constexpr uint64_t kWhole = 0x5EED5EED5EED5EEDull;

std::atomic<int> g_destroyed{0};
std::atomic<int> g_destroyed_broken{0};

// Counts its destructions, and those that find its words changed: the sign
// of a destructor running on freed memory.
struct Counted {
  std::array<uint64_t, 8> words = MakeWords();
  int uses = 0;
  ~Counted() {
    ++g_destroyed;
    if (words != MakeWords()) ++g_destroyed_broken;
  }
  static std::array<uint64_t, 8> MakeWords() {
    std::array<uint64_t, 8> words;
    words.fill(kWhole);
    return words;
  }
};

struct OtherTag;

TEST(PerThread, EachThreadHasItsOwnObjectAndItIsDestroyedWholeWhenTheThreadEnds) {
  g_destroyed = 0;
  g_destroyed_broken = 0;
  // Other threads allocate all the while, so freed memory is soon reused.
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) {
      std::vector<std::vector<uint64_t>> blocks;
      // Nine words are 72 bytes, the usual size of a padded Counted, so these blocks tend to land
      // in its freed memory. The inverted pattern makes any overwritten word differ.
      for (int i = 0; i < 64; ++i) blocks.emplace_back(9, ~kWhole);
    }
  });
  constexpr int kThreads = 300;
  for (int i = 0; i < kThreads; ++i) {
    std::thread([] {
      Counted& first = base::PerThread<Counted>();
      ++first.uses;
      EXPECT_EQ(&base::PerThread<Counted>(), &first) << "one object for the thread";
      EXPECT_EQ(base::PerThread<Counted>().uses, 1);
      Counted& other = base::PerThread<Counted, OtherTag>();
      EXPECT_NE(&other, &first) << "another tag, another object";
    }).join();
  }
  stop = true;
  churn.join();
  // Two tags per thread make two objects, so 300 threads give 600 destructions. Each thread was
  // joined, so its objects are gone by now.
  EXPECT_EQ(g_destroyed.load(), 2 * kThreads);
  EXPECT_EQ(g_destroyed_broken.load(), 0);
}

TEST(PerThread, ThreadsDoNotShareTheirObjects) {
  Counted* mine = &base::PerThread<Counted>();
  Counted* theirs = nullptr;
  std::thread([&] { theirs = &base::PerThread<Counted>(); }).join();
  // Only the addresses are compared; the other thread has ended, so theirs must not be
  // dereferenced.
  EXPECT_NE(mine, theirs);
}

}  // namespace
}  // namespace xrt
