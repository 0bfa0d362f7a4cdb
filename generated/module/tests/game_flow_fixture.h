#pragma once
// The game flow's block with its two player records on zeroed memory, as
// the current game block, and doubles at every neighbour the mode machine
// and the play step reach: a scripted job list (a started job stays alive
// until the test ends it or a cancel removes it) and recording routines for
// the rest.

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class GameFlowTest : public ModuleTest {
 protected:
  // Base-build offsets of the block and of a player record.
  static constexpr uint32_t kRecordFlags = 0, kRecordNumber = 1, kRecordStock = 2, kRecordSetup = 7;
  static constexpr uint32_t kRecordShip = 8, kRecordCopiedPick = 9, kRecordPick = 10;
  static constexpr uint32_t kRecordSegmentState = 12, kRecordScore = 24, kRecordLosses = 28;
  static constexpr uint32_t kRecordStartX = 56, kRecordX = 64, kRecordOwner = 128;
  static constexpr uint32_t kRecordContinueWait = 140, kRecordTallyValue = 160, kRecordTallyTotal = 164;
  static constexpr uint32_t kRecordIdle = 192;
  static constexpr uint32_t kRecordExtendIndex = 100, kRecordRank = 172;
  static constexpr uint32_t kBlockEntryPresent = 348, kBlockEntryWord = 352;

  // One StartJob call: the job routine, its kind and argument, and the id
  // it was given.
  struct StartedJob {
    uint32_t routine, kind, argument, id;
    bool operator==(const StartedJob&) const = default;
  };

  // Under `build`'s descriptor (the base module's unless given).
  explicit GameFlowTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  uint32_t B(uint32_t offset) { return Peek<uint32_t>(block_ + offset); }
  void SetB(uint32_t offset, uint32_t value) { Poke<uint32_t>(block_ + offset, value); }
  uint8_t BByte(uint32_t offset) { return Peek<uint8_t>(block_ + offset); }
  void SetBByte(uint32_t offset, uint8_t value) { Poke<uint8_t>(block_ + offset, value); }
  uint16_t Mode() { return Peek<uint16_t>(block_ + 76); }
  uint32_t Record(uint32_t k) { return block_ + 1452 + 196 * k; }
  // The records that a game's set-up has reached (it leaves no rank).
  std::vector<uint32_t> SetUpRecords() {
    std::vector<uint32_t> records;
    for (uint32_t k = 0; k < 2; ++k) {
      if (static_cast<int32_t>(R(k, kRecordRank)) == -1) records.push_back(Record(k));
    }
    return records;
  }
  uint32_t R(uint32_t k, uint32_t offset) { return Peek<uint32_t>(Record(k) + offset); }
  void SetR(uint32_t k, uint32_t offset, uint32_t value) { Poke<uint32_t>(Record(k) + offset, value); }
  uint8_t RByte(uint32_t k, uint32_t offset) { return Peek<uint8_t>(Record(k) + offset); }
  void SetRByte(uint32_t k, uint32_t offset, uint8_t value) { Poke<uint8_t>(Record(k) + offset, value); }
  void SetStock(uint32_t k, int16_t stock) { Poke<int16_t>(Record(k) + kRecordStock, stock); }
  uint32_t Freeze() { return WordAt(sym::ModulePauseWord); }
  uint8_t LaunchByte(uint32_t offset) { return Peek<uint8_t>(Addr(sym::LaunchOptions) + offset); }
  void SetLaunchByte(uint32_t offset, uint8_t value) { Poke<uint8_t>(Addr(sym::LaunchOptions) + offset, value); }
  uint32_t StatusWord(uint32_t offset) { return Peek<uint32_t>(Addr(sym::FlowStatusBlock) + offset); }
  void SetStatusWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(Addr(sym::FlowStatusBlock) + offset, value); }
  uint8_t StatusByte(uint32_t offset) { return Peek<uint8_t>(Addr(sym::FlowStatusBlock) + offset); }

  // Puts player k in play with a live job.
  void Enter(uint32_t k);
  // A job started now, as the scripted list will number it.
  StartedJob Job(CodeSymbol routine, uint32_t kind, uint32_t argument, uint32_t id) {
    return {Addr(routine), kind, argument, id};
  }
  // The job the list gave to the first StartJob of `routine`, 0 for none.
  uint32_t JobOf(CodeSymbol routine) const;
  void End(uint32_t job) { alive_.erase(job); }
  std::vector<uint32_t> Cancelled() const;
  // The first argument of each call of one routine, in order.
  std::vector<uint32_t> FirstArguments(CodeSymbol symbol) const;

  uint32_t block_ = 0;
  std::set<uint32_t> alive_;
  std::vector<StartedJob> started_;
  uint32_t next_job_ = 0x100;
};

}  // namespace orvane::module
