/*
 * Tests the arena heap on one MiB of ordinary host memory: refused arenas, a long random run
 * checked against a map of the live blocks, and recovery from exhaustion. The map is ordered by
 * address, which makes overlaps cheap to find.
 */
#include "src/pavik_engine/gpu/guest/record_arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace pavik::gpu::records {
namespace {

class RecordArenaTest : public ::testing::Test {
 protected:
  static constexpr size_t kSize = 1 << 20;
  // The extra bytes leave room for std::align to move the start up to the next 16-byte boundary.
  RecordArenaTest() : memory_(kSize + RecordArena::kAlignment) {
    void* start = memory_.data();
    size_t space = memory_.size();
    arena_ = RecordArena::Create(std::align(RecordArena::kAlignment, kSize, start, space), kSize);
  }
  std::vector<uint8_t> memory_;
  RecordArena* arena_ = nullptr;
};

TEST_F(RecordArenaTest, RefusesArenasItCannotUse) {
  EXPECT_EQ(RecordArena::Create(nullptr, kSize), nullptr);
  EXPECT_EQ(RecordArena::Create(memory_.data() + 1, 4096), nullptr);
  // Aligned, so only its size can be refused: the bin table alone takes 512 bytes.
  alignas(16) static uint8_t tiny[64];
  EXPECT_EQ(RecordArena::Create(tiny, sizeof(tiny)), nullptr);
}

TEST_F(RecordArenaTest, RandomUseKeepsBlocksApartAlignedAndIntact) {
  ASSERT_NE(arena_, nullptr);
  const size_t empty = arena_->free_bytes();
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(7);
  std::map<uint8_t*, std::pair<size_t, uint8_t>> live;
  for (int step = 0; step < 20000; ++step) {
    if (live.empty() || random() % 3 != 0) {
      const size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
      auto* block = static_cast<uint8_t*>(arena_->Allocate(size));
      if (block == nullptr) continue;
      ASSERT_EQ(reinterpret_cast<uintptr_t>(block) % RecordArena::kAlignment, 0u);
      // The live blocks are already known to be apart, so comparing with the nearest one on each
      // side is enough.
      auto next = live.lower_bound(block);
      if (next != live.end()) {
        ASSERT_LE(block + size, next->first);
      }
      if (next != live.begin()) {
        auto previous = std::prev(next);
        ASSERT_LE(previous->first + previous->second.first, block);
      }
      const auto fill = static_cast<uint8_t>(random());
      std::memset(block, fill, size);
      live[block] = {size, fill};
    } else {
      auto it = std::next(live.begin(), static_cast<long>(random() % live.size()));
      // A changed byte would mean that the heap's bookkeeping or another block had reached into
      // this one.
      for (size_t i = 0; i < it->second.first; ++i) ASSERT_EQ(it->first[i], it->second.second);
      arena_->Free(it->first);
      live.erase(it);
    }
  }
  for (auto& [block, contents] : live) arena_->Free(block);
  // Everything merged back: the whole arena is one free fragment again.
  EXPECT_EQ(arena_->free_bytes(), empty);
  // Asking for nearly everything would fail even when merged: the arena's 1048000 bytes lie in bin
  // 19, while such a request starts at bin 20.
  EXPECT_NE(arena_->Allocate(empty / 2 + 1), nullptr);
}

TEST_F(RecordArenaTest, ExhaustionGivesNullAndFreeingMakesRoom) {
  ASSERT_NE(arena_, nullptr);
  std::vector<void*> blocks;
  while (void* block = arena_->Allocate(4000)) blocks.push_back(block);
  EXPECT_FALSE(blocks.empty());
  EXPECT_EQ(arena_->Allocate(4000), nullptr);
  EXPECT_EQ(arena_->Allocate(0), nullptr);
  EXPECT_EQ(arena_->Allocate(kSize * 2), nullptr);
  // The last block borders the unused tail. Its 4032 bytes alone would land in bin 11, below bin
  // 12 where a request for 4000 starts; merged with the 3712-byte tail they make 7744 and are
  // found.
  arena_->Free(blocks.back());
  arena_->Free(nullptr);
  EXPECT_NE(arena_->Allocate(4000), nullptr);
}

}  // namespace
}  // namespace pavik::gpu::records
