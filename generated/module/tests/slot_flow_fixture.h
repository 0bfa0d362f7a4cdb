/*
 * Gives game flow tests a game block with two player records and controlled answers from the
 * routines around it. A test sets the member variables that the replaced routines return, calls
 * the module code, then reads back the block, the queued entries, the reports and the recorded
 * calls. The constructor does the wiring, so a derived fixture can rely on both records knowing
 * their index and their block. Values set later still take effect, because the replacements read
 * the members at the time of the call.
 */
#pragma once
// The first character's normal module's game block on zeroed memory, with
// doubles at every neighbour its game flow, side starts, stock use and
// player step reach: an entry table that numbers the queued entries and
// answers lookups from a set of live handles, digit routines that work as
// the module's do, and recording routines for the rest.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "generated/module/flow/slot_game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

class SlotFlowTest : public ModuleTest {
 protected:
  // One queued entry: its routine, priority and argument, and its handle.
  struct QueuedEntry {
    uint32_t routine, priority, argument, handle;
    bool operator==(const QueuedEntry&) const = default;
  };

  explicit SlotFlowTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    block_ = Addr(sym::PlayerBlock);
    SetWord(sym::GameBlockPointer, block_);
    for (uint32_t k = 0; k < 2; ++k) {
      Rec(k).player_index = static_cast<int8_t>(k);
      Rec(k).game_block = block_;
    }
    // Handles count up from 0x100 in queue order, so tests can name them in advance: the first
    // entry gets 0x100, the second 0x101. Queueing doesn't make a handle live; a test adds it to
    // live_ itself.
    RegisterRoutine(ThisImage(), sym::SetEventEntry, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t handle = next_handle_++;
      queued_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4),
                         static_cast<uint32_t>(ctx.r5), handle});
      ctx.r3 = handle;
    });
    RegisterRoutine(ThisImage(), sym::EventTableLookup, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = live_.count(static_cast<uint32_t>(ctx.r3)) != 0 ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::EventTableLookupB, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = announcing_; });
    RegisterRoutine(ThisImage(), sym::MatchEightBytes, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = match_; });
    // Digits are stored units first, so 120 becomes 0, 2, 1 and then zeros. One buffer serves all
    // calls, and a new conversion overwrites the last result.
    RegisterRoutine(ThisImage(), sym::ScoreToDigits, [this](PPCContext& ctx, uint8_t*) {
      uint32_t value = static_cast<uint32_t>(ctx.r3);
      if (digit_buffer_ == 0) digit_buffer_ = Alloc(16);
      for (uint32_t d = 0; d < kScoreDigits; ++d, value /= 10) Poke<uint8_t>(digit_buffer_ + d, value % 10);
      ctx.r3 = digit_buffer_;
    });
    RegisterRoutine(ThisImage(), sym::CompareScoreDigits, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t a = static_cast<uint32_t>(ctx.r3), b = static_cast<uint32_t>(ctx.r4);
      int32_t order = 0;
      // Starts at the highest digit, stored last, and stops at the first difference. The result is
      // -1, 0 or 1.
      for (int d = kScoreDigits - 1; d >= 0 && order == 0; --d) {
        const uint8_t x = Peek<uint8_t>(a + d), y = Peek<uint8_t>(b + d);
        if (x != y) order = x < y ? -1 : 1;
      }
      ctx.r3 = static_cast<uint32_t>(order);
    });
    // Counts up to the largest root whose square fits, so 10 gives 3, and zero or a negative input
    // gives 0. The 64-bit product keeps the comparison from overflowing near the top of the range.
    RegisterRoutine(ThisImage(), sym::IntegerSquareRoot, [](PPCContext& ctx, uint8_t*) {
      const int32_t n = static_cast<int32_t>(ctx.r3);
      int32_t root = 0;
      while (n > 0 && int64_t{root + 1} * (root + 1) <= n) ++root;
      ctx.r3 = static_cast<uint32_t>(root);
    });
    RegisterRoutine(ThisImage(), sym::VectorAngle, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = angle_; });
    RegisterRoutine(ThisImage(), sym::ReadPlayerControls, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(static_cast<uint32_t>(ctx.r4), direction_);
    });
    RegisterRoutine(ThisImage(), sym::AddLife, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = life_result_; });
    RegisterRoutine(ThisImage(), sym::StartPlayerSpecial, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = special_result_; });
    RegisterRoutine(ThisImage(), sym::FindRankedEntry, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = ranked_place_; });
    // The count is written to the block as well as reflected in the result, since callers may read
    // either.
    RegisterRoutine(ThisImage(), sym::RunCallbackSlotD, [this](PPCContext& ctx, uint8_t*) {
      Poke<uint32_t>(block_ + 328, counted_players_);
      ctx.r3 = counted_players_ != 0 ? 1 : 0;
    });
    // The 24 bytes are copied during the call, so later changes to the record don't alter the
    // stored report. A null record is kept as an empty vector, which lets tests tell it from a
    // submitted one.
    RegisterRoutine(ThisImage(), sym::ReportGameResult, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t record = static_cast<uint32_t>(ctx.r3);
      std::vector<uint8_t> bytes;
      if (record != 0) {
        bytes.resize(24);
        std::memcpy(bytes.data(), HostOf(record), 24);
      }
      reports_.push_back(bytes);
    });
    // These have no body of their own: tests see that they were called and with what, but they
    // change no state.
    for (CodeSymbol neighbour :
         {sym::CallTableEntryRoutine, sym::JoinPlayer, sym::InitPlayerRecord, sym::SelectSegmentEntry,
          sym::StartPlayJobs, sym::SetUpDemoPlayback, sym::KillFlowJobs, sym::StartNewGame, sym::AwaitEndJob,
          sym::AwaitRecordJob, sym::AwaitQuitJob, sym::PostHostRequest, sym::RunPlayStep, sym::ResetSlotGauges,
          sym::PushSoundCommand, sym::PushSoundCommandC, sym::LoadExtendSetting}) {
      RegisterRoutine(ThisImage(), neighbour);
    }
  }

  SlotGameBlock& Block() { return *gp<SlotGameBlock>(block_); }
  // The block under the names the shared code gives its words.
  GameBlock Game() { return GameBlock(block_); }
  SlotPlayerRecord& Rec(uint32_t k) { return Block().record(k); }
  // The address in module memory, for comparing with call arguments; Rec gives the host's
  // reference to the same record.
  uint32_t RecAddr(uint32_t k) { return SlotRecordAddress(block_, k); }
  QueuedEntry Entry(CodeSymbol routine, uint32_t priority, uint32_t argument, uint32_t handle) {
    return {Addr(routine), priority, argument, handle};
  }
  // The first argument of each call of one routine, in order.
  std::vector<uint32_t> FirstArguments(CodeSymbol symbol) const {
    std::vector<uint32_t> arguments;
    for (const auto& call : CallsOf(symbol)) arguments.push_back(static_cast<uint32_t>(call.r[0]));
    return arguments;
  }
  // The four arguments of each sound command of one kind, in order.
  std::vector<std::vector<uint32_t>> Sounds(CodeSymbol symbol) const {
    std::vector<std::vector<uint32_t>> sounds;
    for (const auto& call : CallsOf(symbol)) {
      sounds.push_back({static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]),
                        static_cast<uint32_t>(call.r[2]), static_cast<uint32_t>(call.r[3])});
    }
    return sounds;
  }
  uint8_t StatusByte(uint32_t offset) { return Peek<uint8_t>(Addr(sym::FlowStatusBlock) + offset); }
  void SetStatusWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(Addr(sym::FlowStatusBlock) + offset, value); }
  uint32_t StatusWord(uint32_t offset) { return Peek<uint32_t>(Addr(sym::FlowStatusBlock) + offset); }
  // Eleven digits, units first, from a number.
  static std::vector<uint8_t> Digits(uint64_t value) {
    // Digits beyond the eleventh are dropped. The 64-bit input is needed because eleven-digit
    // scores exceed 32 bits.
    std::vector<uint8_t> digits(kScoreDigits);
    for (uint8_t& d : digits) {
      d = static_cast<uint8_t>(value % 10);
      value /= 10;
    }
    return digits;
  }
  void SetScore(uint32_t k, uint64_t value) {
    const std::vector<uint8_t> digits = Digits(value);
    std::memcpy(Rec(k).score, digits.data(), kScoreDigits);
  }

  uint32_t block_ = 0;
  std::vector<QueuedEntry> queued_;
  std::set<uint32_t> live_;
  std::vector<std::vector<uint8_t>> reports_;
  uint32_t next_handle_ = 0x100;
  uint32_t announcing_ = 0, match_ = 0, angle_ = 0, direction_ = 0;
  // Adding a life and starting a special succeed unless a test sets these to 0.
  uint32_t life_result_ = 1, special_result_ = 1, ranked_place_ = 0, counted_players_ = 0;
  uint32_t digit_buffer_ = 0;
};

}  // namespace orvane::module
