#pragma once
// A game block and one player record on synthetic memory (seeded noise
// beneath the fields the player routines read), with doubles at the job
// list's liveness query, the one-shot event channel and the sound ring.

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

using EventList = std::vector<uint32_t>;
// The (command, sound, level, tail) words of one sound command.
using Sound = std::vector<uint32_t>;

class PlayerRecordTest : public ModuleTest {
 protected:
  // Base-build offsets of the player record and the game block.
  static constexpr uint32_t kFlags = 0, kNumber = 1, kStock = 2, kHighestStock = 4, kShip = 8;
  static constexpr uint32_t kFrameFlagA = 16, kFrameFlagB = 20, kScore = 24;
  static constexpr uint32_t kExtends = 88, kExtendIndex = 100, kExtendMode = 104, kCueState = 108;
  static constexpr uint32_t kCountdown = 112, kGameBlock = 128, kOutOfPlay = 136, kContinueWait = 140;
  static constexpr uint32_t kCounts = 144, kTallyValue = 160, kTallyTotal = 164, kTallyCountdown = 168;
  static constexpr uint32_t kGauge = 176, kGaugeHold = 180, kGaugeCountdown = 184, kIdle = 192;
  static constexpr uint32_t kSegmentJob = 12, kPlayerJobs = 52, kCourse = 84, kSegment = 88;
  static constexpr uint32_t kRespawnHold = 148, kCueClock = 172, kSequenceClock = 180, kEnding = 308;
  static constexpr uint32_t kPlayers = 328, kHighTally = 364, kContinueCount = 368;
  static constexpr uint32_t kContinueFrames = 369, kStockFrozen = 1888;
  static constexpr uint32_t kPlayerJob = 0x31, kOtherJob = 0x32, kSegmentJobId = 0x40;

  explicit PlayerRecordTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  uint32_t R(uint32_t offset) { return Peek<uint32_t>(record_ + offset); }
  int32_t RS(uint32_t offset) { return Peek<int32_t>(record_ + offset); }
  int16_t Stock() { return Peek<int16_t>(record_ + kStock); }
  int16_t HighestStock() { return Peek<int16_t>(record_ + kHighestStock); }
  void SetR(uint32_t offset, uint32_t value) { Poke<uint32_t>(record_ + offset, value); }
  void SetStock(int16_t stock, int16_t highest) {
    Poke<int16_t>(record_ + kStock, stock);
    Poke<int16_t>(record_ + kHighestStock, highest);
  }
  void SetB(uint32_t offset, uint32_t value) { Poke<uint32_t>(block_ + offset, value); }
  // The event numbers passed to the event channel, in order.
  std::vector<uint32_t> Events() const;
  // The sound commands of one kind.
  std::vector<Sound> Sounds(CodeSymbol push) const;

  uint32_t block_ = 0, record_ = 0;
  // The jobs the liveness query finds alive.
  std::vector<uint32_t> alive_jobs_{kPlayerJob, kOtherJob};
};

}  // namespace orvane::module
