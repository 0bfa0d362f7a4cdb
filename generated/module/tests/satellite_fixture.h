#pragma once
// Fixture of the satellite table's tests, run under each build: an owner
// with a work area that holds the whole table, and doubles of the routines
// the satellites reach (bullets, aiming, random numbers, the view's drift,
// the spawn ring and the sound ring) that log what they were asked.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class SatelliteTest : public EnemyTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Where the table lies in the work area (+0x89E0, 4 later in sela_normal).
  static constexpr uint32_t kEntrySize = 120;
  static constexpr uint32_t kAim = 100;  // what the aiming double answers

  SatelliteTest();

  bool base_build() const { return GetParam() == &kSelaRuzareraBuild; }
  // The work-area offset of a word of the satellite area, given as the base
  // build has it.
  uint32_t Area(uint32_t base_offset) const { return base_offset + shift_; }
  uint32_t EntryAddress(uint32_t i) const { return work_ + Area(0x89E0) + kEntrySize * i; }
  int32_t EntryWord(uint32_t i, uint32_t offset) { return Peek<int32_t>(EntryAddress(i) + offset); }
  void SetEntryWord(uint32_t i, uint32_t offset, int32_t value) {
    Poke<int32_t>(EntryAddress(i) + offset, value);
  }
  // An active entry of `kind` at (x, y) pixels.
  void SetEntry(uint32_t i, uint32_t kind, int32_t x, int32_t y);
  void SetPlayerState(uint8_t value) { Poke<uint8_t>(game_block_ + 144, value); }

  // Starts a satellite at (40, 50) pixels on layer 130.
  void StartKind(uint32_t kind, uint32_t a = 300, uint32_t b = 11, uint32_t value_c = 1) {
    Call(sym::StartSatellite, object_, kind, 40 * kUnit, 50 * kUnit, 130u, a, b, value_c);
  }
  void Step() { Call(sym::StepSatellites, object_); }
  void DrawAll() { Call(sym::DrawSatellites, object_); }

  uint32_t shift_ = 0;
  std::vector<std::string> log_;   // bullets, aims, spawns and sounds, in order
  std::deque<uint32_t> randoms_;   // the random double's answers (0 once spent)
  std::vector<uint32_t> draws_;    // the ranges it was asked for
  int32_t drift_ = 0;
  bool ring_full_ = false;         // the spawn ring double then answers 0
  std::vector<uint32_t> spawned_;
};

}  // namespace orvane::module
