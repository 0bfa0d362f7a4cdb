/*
 * Checks the module's small services: one-shot events, the module-state reset, packed decimals,
 * the physical block list, frame ticks and load, hook thunks and the callback channel. The cases
 * share one pattern: set words in the module's memory, call a routine by its symbol, then compare
 * the words it left, its result or the calls it made. Doubles stand in for the system calls whose
 * results or order matter, and they must be registered before the routine under test runs. The
 * parameterised reset test repeats its case for each library, because the expected outcome differs
 * between them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/module/render/hook_thunks.h"
#include "generated/module/system/system_library.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Enables 60 events and installs a recording routine as the host callback, so a test can count
// reports as well as read the bitmaps.
class OneShotEventTest : public ModuleTest {
 protected:
  OneShotEventTest() {
    host_ = NewRoutine();
    SetWord(sym::HostCallbackB, host_, 0);
    // The word after the callback's address is handed back as its first argument, ahead of the
    // event number.
    SetWord(sym::HostCallbackB, 0xC0DE, 1);
    SetWord(sym::OneShotCount, 60);
    SetWord(sym::OneShotEnabled, 1);
  }
  // Events are numbered from the low bit of byte 0: event 5 is 1 << 5, or 0x20, in that byte.
  uint8_t DoneByte(uint32_t index) { return Peek<uint8_t>(Addr(sym::OneShotDoneBits) + index); }
  uint8_t RunByte(uint32_t index) { return Peek<uint8_t>(Addr(sym::OneShotRunBits) + index); }

  uint32_t host_ = 0;
};

TEST_F(OneShotEventTest, AnEventFiresOnceAndIsReportedOnce) {
  Call(sym::SignalOneShotEvent, 5u);
  // The repeat finds event 5 already marked, so neither the fired count nor the number of host
  // calls rises to 2.
  Call(sym::SignalOneShotEvent, 5u);
  EXPECT_EQ(WordAt(sym::OneShotFiredCount), 1u);
  EXPECT_EQ(DoneByte(0), 0x20);
  EXPECT_EQ(RunByte(0), 0x20);
  ASSERT_EQ(CallsTo(host_), 1u);
  EXPECT_EQ(calls()[0].r[0], 0xC0DEu);
  EXPECT_EQ(calls()[0].r[1], 5u);
}

TEST_F(OneShotEventTest, EventsAlreadyDoneAndNumbersBeyondTheBitmapsNeverFire) {
  const uint32_t bitmap = Words({0x20000000});  // byte 0 = 0x20: event 5 done
  Call(sym::SetUpOneShotEvents, Alloc(8), bitmap, 8u);
  Call(sym::SignalOneShotEvent, 5u);
  // An eight-byte bitmap has bits for events 0 to 63, so 64 is the first number past its end. The
  // next one, 0xFFFFFFFF, would pass a signed bound check as -1.
  Call(sym::SignalOneShotEvent, 64u);
  Call(sym::SignalOneShotEvent, 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(sym::OneShotFiredCount), 0u);
  EXPECT_EQ(CallsTo(host_), 0u);
}

TEST_F(OneShotEventTest, AKeyedEventWaitsForItsKey) {
  // Each event has two words here, its key and then its armed flag: event 3 uses words 6 and 7.
  SetWord(sym::OneShotKeys, 77, 2 * 3);
  // With a key set, arming only raises the flag; the host hears nothing until that key is
  // signalled.
  Call(sym::ArmOneShotEvent, 3u);
  EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 3 + 1), 1u);
  EXPECT_EQ(CallsTo(host_), 0u);
  Call(sym::SignalKeyedEvents, 76u);
  EXPECT_EQ(CallsTo(host_), 0u);
  Call(sym::SignalKeyedEvents, 77u);
  EXPECT_EQ(CallsTo(host_), 1u);
  EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 3 + 1), 0u);
  // Firing has lowered the armed flag, so signalling the same key again finds nothing to report.
  Call(sym::SignalKeyedEvents, 77u);
  EXPECT_EQ(CallsTo(host_), 1u);

  // Unkeyed events fire when armed; nothing is armed while disabled or
  // beyond the count.
  Call(sym::ArmOneShotEvent, 4u);
  EXPECT_EQ(CallsTo(host_), 2u);
  // The count is 60, so the last valid event is 59 and 60 itself is refused.
  Call(sym::ArmOneShotEvent, 60u);
  SetWord(sym::OneShotEnabled, 0);
  Call(sym::ArmOneShotEvent, 6u);
  EXPECT_EQ(CallsTo(host_), 2u);
}

TEST_F(OneShotEventTest, ClearingTheStateDisarmsAndRestartsTheCount) {
  SetWord(sym::OneShotKeys, 9, 2 * 2);
  // Event 2 has a key and is only armed, while event 1 below fires at once. That separates what
  // the reset does to an armed event from what it does to a done one.
  Call(sym::ArmOneShotEvent, 2u);
  Call(sym::SignalOneShotEvent, 1u);
  Call(sym::ClearModuleState);
  EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 2 + 1), 0u);
  EXPECT_EQ(RunByte(0), 0u);
  // Only the done bits outlive the reset: 0x02 is event 1, while the run bits, the armed flags and
  // the fired count go back to 0.
  EXPECT_EQ(DoneByte(0), 0x02);
  EXPECT_EQ(WordAt(sym::OneShotFiredCount), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::SetOneShotEnabled, 7u), 7u);
  // With no events to enable, the routine answers 0 instead of the value it was given.
  SetWord(sym::OneShotCount, 0);
  EXPECT_EQ(Call<uint32_t>(sym::SetOneShotEnabled, 7u), 0u);
}

// The module-state reset by library: the vostik modules have no one-shot
// events, and theirs restarts only the fired count.
class ModuleStateResetTest : public ModuleTest,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ModuleStateResetTest() : ModuleTest(*GetParam()) {}
};

TEST_P(ModuleStateResetTest, DisarmsTheEventsOnlyWhereTheLibraryHasThem) {
  // The expected state after the reset. Where the event routines are absent, the armed flag and
  // the run bits keep the values the test put there.
  struct Row {
    const BuildDescriptor* build;
    uint32_t armed_after;
    uint8_t run_bits_after;
    bool event_routines;  // the library has the one-shot events' own routines
  };
  const std::vector<Row> rows = {
      {&kSelaRuzareraBuild, 0, 0, true},      {&kSelaNormalBuild, 0, 0, true},
      {&kTamoRuzareraBuild, 0, 0, true},      {&kTamoNormalBuild, 0, 0, true},
      {&kAmbrelRuzareraBuild, 0, 0, true},    {&kAmbrelNormalBuild, 0, 0, true},
      {&kVostikRuzareraBuild, 1, 0x24, false}, {&kVostikNormalBuild, 1, 0x24, false},
  };
  const Row& row = LibraryRow(rows, GetParam());
  for (const CodeSymbol routine : {sym::SetUpOneShotEvents, sym::SetOneShotEnabled, sym::ArmOneShotEvent,
                                   sym::SignalOneShotEvent, sym::SignalKeyedEvents}) {
    EXPECT_EQ(ThisImage().RoutineOf(routine) != nullptr, row.event_routines) << Addr(routine);
  }
  // Eight events, so that event 3, armed on the next line, lies within the count.
  SetWord(sym::OneShotCount, 8);
  SetWord(sym::OneShotKeys, 1, 2 * 3 + 1);
  Poke<uint8_t>(Addr(sym::OneShotRunBits), 0x24);
  SetWord(sym::OneShotFiredCount, 2);
  Call(sym::ClearModuleState);
  EXPECT_EQ(WordAt(sym::OneShotKeys, 2 * 3 + 1), row.armed_after);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::OneShotRunBits)), row.run_bits_after);
  EXPECT_EQ(WordAt(sym::OneShotFiredCount), 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ModuleStateResetTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(ModuleTest, ConvertsBytesToPackedDecimal) {
  // The last case shows that only the low byte counts: 0x13B & 0xFF is 0x3B, which is 59 and packs
  // to 0x59.
  const std::pair<uint32_t, uint32_t> cases[] = {{9, 0x09}, {10, 0x10}, {59, 0x59}, {99, 0x99},
                                                 {0x13B, 0x59}};
  for (auto [value, bcd] : cases) EXPECT_EQ(Call<uint32_t>(sym::ToBcd, value), bcd) << value;
}

// Reads the list's head, tail and count words; a node holds its block's address at offset 0 and
// the next node's address at offset 12.
class PhysicalBlockTest : public ModuleTest {
 protected:
  uint32_t Head() { return WordAt(sym::PhysicalBlockList, 0); }
  uint32_t Tail() { return WordAt(sym::PhysicalBlockList, 1); }
  uint32_t Count() { return WordAt(sym::PhysicalBlockList, 2); }
  uint32_t BlockOf(uint32_t node) { return Peek<uint32_t>(node); }
  uint32_t Next(uint32_t node) { return Peek<uint32_t>(node + 12); }
};

TEST_F(PhysicalBlockTest, FreeingTheMiddleBlockKeepsTheListLinked) {
  const uint32_t first = Call<uint32_t>(sym::AllocPhysicalBlock, 0x100u, 16u);
  const uint32_t second = Call<uint32_t>(sym::AllocPhysicalBlock, 0x200u, 32u);
  const uint32_t third = Call<uint32_t>(sym::AllocPhysicalBlock, 0x300u, 16u);
  ASSERT_NE(first, 0u);
  ASSERT_NE(third, 0u);
  EXPECT_EQ(Count(), 3u);
  // Unlinking the middle node must join its neighbours, so the head's next pointer has to equal
  // the tail.
  Call(sym::FreePhysicalBlock, second);
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(BlockOf(Head()), first);
  EXPECT_EQ(Next(Head()), Tail());
  EXPECT_EQ(BlockOf(Tail()), third);
  // Freeing the last block must move the tail back; a stale tail would leave later additions
  // linked to a removed node.
  Call(sym::FreePhysicalBlock, third);
  EXPECT_EQ(Head(), Tail());
  EXPECT_EQ(BlockOf(Tail()), first);
  Call(sym::ReleasePhysicalBlockList);
  EXPECT_EQ(Head(), 0u);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(WordAt(sym::PhysicalBlockList, 3), 1u);
}

TEST_F(PhysicalBlockTest, ABlockWithoutItsNodeIsGivenBack) {
  uint32_t allocations = 0;
  std::vector<uint32_t> freed;
  // The first request is granted and later ones get 0, so the block exists but cannot be entered
  // in the list. The routine must then free it and return 0, or its memory would be lost.
  RegisterRoutine(ThisImage(), sym::XPhysicalAlloc, [&](PPCContext& c, uint8_t*) {
    c.r3 = ++allocations == 1 ? 0x40001000u : 0u;
  });
  RegisterRoutine(ThisImage(), sym::XPhysicalFree,
                  [&](PPCContext& c, uint8_t*) { freed.push_back(static_cast<uint32_t>(c.r3)); });
  EXPECT_EQ(Call<uint32_t>(sym::AllocPhysicalBlock, 0x100u, 16u), 0u);
  EXPECT_EQ(freed, std::vector<uint32_t>{0x40001000u});
  EXPECT_EQ(Count(), 0u);
}

class FrameTickTest : public ModuleTest {
 protected:
  FrameTickTest() {
    // The double reads tick_ at each call, so a test moves the clock just by assigning to it.
    RegisterRoutine(ThisImage(), sym::GetTickCount,
                    [this](PPCContext& c, uint8_t*) { c.r3 = tick_; });
  }
  uint32_t Stamp(uint32_t phase) { return Call<uint32_t>(sym::StampFrameTick, phase); }
  uint32_t tick_ = 1000;
};

TEST_F(FrameTickTest, StampsOnlyWhileArmed) {
  EXPECT_EQ(Stamp(0), 0u);
  EXPECT_EQ(Stamp(2), 0u);  // not armed: the old stamp
  EXPECT_EQ(Stamp(1), 0u);
  EXPECT_EQ(Stamp(5), 1000u);
  tick_ = 1100;
  // The clock already stands at 1100, but phase 3 still returns the previous stamp; the new tick
  // appears with the phase 2 that follows.
  EXPECT_EQ(Stamp(3), 1000u);
  EXPECT_EQ(Stamp(2), 1100u);
  tick_ = 1200;
  // The clock has moved on to 1200, yet phases 2 and 6 keep returning 1100, as there has been no
  // new arming.
  EXPECT_EQ(Stamp(2), 1100u);
  EXPECT_EQ(Stamp(6), 1100u);
}

TEST_F(FrameTickTest, EstimatesTheFrameLoadFromTheDisplayList) {
  struct Quad {
    uint32_t texture, width, height;
  };
  struct Case {
    const char* what;
    std::vector<Quad> quads;
    std::vector<uint32_t> record;
  };
  // A quad adds three quarters of its area to one of the first three words: 24 * 16 = 384 gives
  // 288, 128 * 128 gives 0x3000 and 256 * 256 gives 0xC000. The first word starts at 64,800 even
  // for an empty list. With n quads the last two words are 82 * (n + 1) and n + 1, so one quad
  // gives 164 and 2; with none, both are 0.
  const Case cases[] = {
      {"an empty list", {}, {64'800, 0, 0, 0, 0}},
      {"24 x 16 at u 16", {{16u << 16, 24, 16}}, {64'800 + 288, 0, 0, 164, 2}},
      {"128 x 128 and 256 x 256 at v 1", {{0, 128, 128}, {1, 256, 256}},
       {64'800, 0x3000, 0xC000, 82 * 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t list = Alloc(256);
    uint32_t write = list;
    Poke<uint32_t>(write, 0x00000000);  // a kind-0 word is skipped
    write += 4;
    for (const Quad& quad : c.quads) {
      Poke<uint32_t>(write, 0x10000000);
      Poke<uint32_t>(write + 4, quad.texture);
      // Width and height are stored less one, in the upper and lower half: 24 x 16 becomes
      // 0x0017000F.
      Poke<uint32_t>(write + 12, ((quad.width - 1) << 16) | (quad.height - 1));
      // An entry takes five words, although only the three written here are set.
      write += 20;
    }
    Poke<uint32_t>(write, 0xFFFFFFFF);
    SetWord(sym::DisplayListStart, list);
    // The write pointer stands one word past the 0xFFFFFFFF end mark.
    SetWord(sym::DisplayListWrite, write + 4);
    const uint32_t record = Alloc(20);
    Call(sym::EstimateFrameLoad, record);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Peek<uint32_t>(record + 4 * i), c.record[i]) << i;
  }
}

TEST_F(ModuleTest, ThunksRunTheModulesOwnCopyWithoutTheProgramsHookTable) {
  // This test program exports no hook table. In the game the program's hook
  // serves the call; the library's own copy is a stand-in here.
  for (uint32_t slot : {0u, 2u, 19u, 21u, 44u}) {
    SCOPED_TRACE(slot);
    // Calls accumulate over the loop, so they are cleared for the check of exactly one call per
    // slot.
    ClearCalls();
    RegisterRoutine(ThisImage(), HookFallback(slot));
    ExpectKnownUnreached(HookFallback(slot));
    ctx().r3 = 0x1111;
    ctx().r4 = 0x2222;
    Call(HookEntryPoint(slot), 0x1111u, 0x2222u);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].address, Addr(HookFallback(slot)));
    EXPECT_EQ(calls()[0].r[1], 0x2222u);
  }
}

// ---- the callback channel's levels ---------------------------------------------

// While the channel is open both level words become v sixteenths of the base
// level (an unsigned 32-bit product, shifted unsigned), between entering and
// leaving the channel's lock; a closed channel is left alone, lock and all.
TEST_F(ModuleTest, ChannelLevelsAreSixteenthsOfTheBaseUnderTheChannelsLock) {
  // One entry per lock call, with the first level word as it stood at that moment; comparing the
  // two entries shows that the write fell between them.
  struct Lock {
    bool enter;
    uint32_t section, first_word;
  };
  std::vector<Lock> locks;
  for (const bool enter : {true, false}) {
    RegisterRoutine(ThisImage(), enter ? sym::__imp__RtlEnterCriticalSection : sym::__imp__RtlLeaveCriticalSection,
                    [this, enter, &locks](PPCContext& ctx, uint8_t*) {
                      // The flag is captured by value because the loop variable ends with its
                      // iteration, while the list is shared by both doubles.
                      locks.push_back({enter, static_cast<uint32_t>(ctx.r3), WordAt(sym::CallbackChannelBlock, 4)});
                    });
  }
  struct Row {
    uint32_t open, base, v, level;
  };
  // 0x1234 * 5 is 0x5B04, and a shift by 4 gives 0x5B0. 0x90000003 * 32 wraps to 0x60, which gives
  // 6. 0xF0000000 must shift to 0x0F000000, where a signed shift would give 0xFF000000. The last
  // row is closed and keeps its 0x77.
  for (const Row& r : {Row{1, 0x1234, 5, 0x5B0}, Row{1, 0x90000003, 32, 6}, Row{1, 0xF0000000, 1, 0x0F000000},
                       Row{0, 0x1234, 5, 0x77}}) {
    SCOPED_TRACE(r.base);
    locks.clear();
    SetWord(sym::CallbackChannelOpen, r.open);
    SetWord(sym::CallbackChannelLock, 0x4444);
    SetWord(sym::CallbackChannelBlock, r.base, 3);
    SetWord(sym::CallbackChannelBlock, 0x77, 4);
    SetWord(sym::CallbackChannelBlock, 0x77, 5);
    Call(sym::SetChannelLevels, r.v);
    EXPECT_EQ(WordAt(sym::CallbackChannelBlock, 4), r.level);
    EXPECT_EQ(WordAt(sym::CallbackChannelBlock, 5), r.level);
    // The base stays as it was, so a later call scales from it again and not from an already
    // scaled level.
    EXPECT_EQ(WordAt(sym::CallbackChannelBlock, 3), r.base);
    ASSERT_EQ(locks.size(), r.open ? 2u : 0u);
    if (r.open) {
      EXPECT_TRUE(locks[0].enter);
      EXPECT_EQ(locks[0].section, 0x4444u);
      EXPECT_EQ(locks[0].first_word, 0x77u);  // written inside the lock
      EXPECT_FALSE(locks[1].enter);
      EXPECT_EQ(locks[1].section, 0x4444u);
      EXPECT_EQ(locks[1].first_word, r.level);
    }
  }
}

// ---- the callback channel's result records --------------------------------

// A channel's result record is its cue slot's request record: a sound
// played into the slot keeps it busy until the slot stops playing.
TEST_F(ModuleTest, AChannelsResultRecordIsClearedOnlyWhileTheChannelIsIdle) {
  const uint32_t results = Addr(sym::SlotRequests);
  // Eight records of three words, each word distinct, so a stray write to a neighbour would show.
  for (uint32_t i = 0; i < 24; ++i) Poke<uint32_t>(results + 4 * i, 0x50 + i);
  struct Row {
    uint32_t argument, channel;
    uint32_t playing;
  };
  // The channel is the argument's low three bits: 14 & 7 is 6, and 0xFFFFFFFF & 7 is 7. The row
  // for channel 3 is playing and must keep its record.
  for (const Row& r : {Row{6, 6, 0}, Row{14, 6, 0}, Row{3, 3, 1}, Row{0xFFFFFFFF, 7, 0}}) {
    SCOPED_TRACE(r.argument);
    const uint32_t entry = results + 12 * r.channel;
    SetWord(sym::CueSlots, r.playing, 6 * r.channel + 1);  // the slot's playing word
    for (uint32_t k = 0; k < 3; ++k) Poke<uint32_t>(entry + 4 * k, 0x77);
    // The record's address is returned whether or not it was cleared, so the result does not tell
    // the caller which happened.
    EXPECT_EQ(Call<uint32_t>(sym::ClearChannelResult, r.argument), entry);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(Peek<uint32_t>(entry + 4 * k), r.playing ? 0x77u : 0u) << k;
  }
  // The other channels' words are untouched.
  EXPECT_EQ(Peek<uint32_t>(results), 0x50u);
  // Word 17 is the last of channel 5, directly below the record of channel 6 that was cleared
  // twice.
  EXPECT_EQ(Peek<uint32_t>(results + 12 * 5 + 8), 0x50u + 17);
}

}  // namespace
}  // namespace orvane::module
