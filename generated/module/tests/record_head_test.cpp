/*
 * Checks the record head and the exchange buffer that carries it together with the record body.
 * The head tests run for each build in a table, because the head's size and the places of its
 * flags and values differ: reset fills it from default tables, setters change single bytes, and a
 * comparison tells whether it still matches the defaults. The exchange tests use the fixture's
 * default build and follow data from head and body into the buffer and back, with transfer state
 * and a progress word kept in guest memory between calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/records/record_head.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The size is what the head stores about itself at +4; flags and values are byte offsets into the
// head. Seven flags are followed directly by eight values: 13 + 7 = 20 and 20 + 8 = 28, or 14 + 7
// = 21 in the 32-byte head. With skips_third, a comparison called with 1 passes over value 3.
struct HeadRow {
  const BuildDescriptor* build;
  uint32_t size, flags, values;
  bool skips_third;
  bool streams;  // has the exchange buffer's streaming and copying routines
};
const HeadRow kHeadRows[] = {
    {&kSelaRuzareraBuild, 28, 13, 20, false, true},    {&kSelaNormalBuild, 28, 13, 20, false, false},
    {&kTamoRuzareraBuild, 28, 13, 20, true, true},     {&kTamoNormalBuild, 28, 13, 20, true, true},
    {&kAmbrelRuzareraBuild, 32, 14, 21, false, false}, {&kAmbrelNormalBuild, 32, 14, 21, false, false},
    {&kVostikRuzareraBuild, 28, 13, 20, false, true},  {&kVostikNormalBuild, 28, 13, 20, false, true},
};

class RecordHeadTest : public ModuleTest, public ::testing::WithParamInterface<HeadRow> {
 protected:
  // The two stage-parameter routines are registered because the reset test counts the calls to
  // them. The defaults are distinct bytes, 0x10 to 0x16 for flags and 0x20 to 0x27 for values, so
  // a byte copied to the wrong place can be told by its number.
  RecordHeadTest() : ModuleTest(*GetParam().build) {
    RegisterRoutine(ThisImage(), sym::CopyStageParams);
    RegisterRoutine(ThisImage(), sym::StartStageParams);
    Poke<uint32_t>(Addr(sym::RecordHeadSignature), 0x53474E31);
    for (uint32_t i = 0; i < 7; ++i) Poke<uint8_t>(Addr(sym::RecordHeadDefaultFlags) + i, 0x10 + i);
    for (uint32_t i = 0; i < 8; ++i)
      Poke<uint8_t>(Addr(sym::RecordHeadDefaultValues) + i, 0x20 + i);
  }
  uint8_t HeadByte(uint32_t offset) { return Peek<uint8_t>(Addr(sym::RecordHead) + offset); }
};

// Reset comes first, as the later steps each change one byte of a head known to equal the
// defaults.
TEST_P(RecordHeadTest, ResetsToTheDefaults) {
  const HeadRow& row = GetParam();
  // Fills the head with a byte that is in neither default table, so fields the reset fails to
  // write stand out.
  for (uint32_t i = 0; i < 32; ++i) Poke<uint8_t>(Addr(sym::RecordHead) + i, 0xEE);
  Call(sym::ResetRecordHead);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RecordHead)), 0x53474E31u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RecordHead) + 4), row.size);
  // The third character's head keeps 31 at +8.
  EXPECT_EQ(HeadByte(8), row.size == 32 ? 31u : 0u);
  EXPECT_EQ(HeadByte(row.flags + 6), 0x16u);
  EXPECT_EQ(HeadByte(row.values + 7), 0x27u);
  EXPECT_EQ(Call<uint32_t>(sym::RecordHeadIsDefault, 0u), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::GetRecordHeadMark), 1u);
  EXPECT_EQ(CallsTo(Addr(sym::CopyStageParams)), 1u);
  EXPECT_EQ(CallsTo(Addr(sym::StartStageParams)), 1u);
  // Value 3 goes from its default 0x23 to 0. The comparison called with 0 must notice that in all
  // builds, the one called with 1 only where value 3 isn't skipped.
  Call(sym::SetRecordHeadValue, 3u, 0u);
  EXPECT_EQ(Call<uint32_t>(sym::RecordHeadIsDefault, 1u), row.skips_third ? 1u : 0u);
  EXPECT_EQ(Call<uint32_t>(sym::RecordHeadIsDefault, 0u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetRecordHeadValue, 3u), 0u);
  // The same through the test's one entry, in the library's form.
  GuestContext g = Guest();
  EXPECT_EQ(RecordHeadMatchesDefaults(g, 1), row.skips_third ? 1u : 0u);
  EXPECT_EQ(RecordHeadMatchesDefaults(g, 0), 0u);
  // Flags are bytes, so 0x1FF is stored as 0xFF.
  Call(sym::SetRecordHeadFlag, 2u, 0x1FFu);
  EXPECT_EQ(HeadByte(row.flags + 2), 0xFFu);
  // An index goes unchecked: one past the flags is the first value.
  Call(sym::SetRecordHeadFlag, 7u, 0x55u);
  EXPECT_EQ(HeadByte(row.values), 0x55u);
  EXPECT_EQ(Call<uint32_t>(sym::GetRecordHeadFlag, 7u), 0x55u);
  EXPECT_EQ(HeadByte(row.flags), 0x10u);
}

// Header bytes are 0x40 plus their index, which shows where each one lands: header 1 goes to value
// 1, header 5 to value 6, and headers 7 and 8 to flags 2 and 6. Values 0 and 5 keep their
// defaults, which is why the reset has to run before the load. The 255 at header 4 must give 0 in
// value 4.
TEST_P(RecordHeadTest, LoadsValuesFromThePlayHeader) {
  const uint32_t header = Addr(sym::PlayRecord) + 8;
  for (uint32_t i = 0; i < 9; ++i) Poke<uint8_t>(header + i, 0x40 + i);
  Poke<uint8_t>(header + 4, 255);
  Call(sym::ResetRecordHead);
  Call(sym::LoadRecordHeadFromParams);
  const HeadRow& row = GetParam();
  EXPECT_EQ(HeadByte(row.values + 0), 0x20u);
  EXPECT_EQ(HeadByte(row.values + 1), 0x41u);
  EXPECT_EQ(HeadByte(row.values + 4), 0u);
  EXPECT_EQ(HeadByte(row.values + 5), 0x25u);
  EXPECT_EQ(HeadByte(row.values + 6), 0x45u);
  EXPECT_EQ(HeadByte(row.flags + 2), 0x47u);
  EXPECT_EQ(HeadByte(row.flags + 6), 0x48u);
}

TEST_P(RecordHeadTest, HasTheExchangeRoutinesOnlyWhereItStreamsTheRecord) {
  for (const CodeSymbol routine : {sym::CopyToRecordExchange, sym::CopyRecordBodyIn, sym::StreamRecordOut,
                                   sym::RecordExchangeSizeBad, sym::CopyRecordHeadOut, sym::StreamRecordIn}) {
    // RoutineOf gives null for a routine the library lacks, so the test asks for presence and
    // absence alike, by the row's streams field.
    EXPECT_EQ(ThisImage().RoutineOf(routine) != nullptr, GetParam().streams) << Addr(routine);
  }
  // The accessors and the transfer reset are in every library.
  EXPECT_NE(ThisImage().RoutineOf(sym::ResetRecordTransfer), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, RecordHeadTest, ::testing::ValuesIn(kHeadRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

class RecordExchangeTest : public ModuleTest {};

// Head and body are 28 + 480 = 508 bytes, or 254 halfwords, hence 254 calls. The head is done
// after 14 of them, when the phase must become 1, and the last call is the one that returns 0.
TEST_F(RecordExchangeTest, StreamsTheHeadThenTheBodyOneHalfwordPerCall) {
  for (uint32_t i = 0; i < 28; ++i) Poke<uint8_t>(Addr(sym::RecordHead) + i, i);
  for (uint32_t i = 0; i < 480; ++i) Poke<uint8_t>(Addr(sym::RecordBody) + i, 100 + i);
  Call(sym::ResetRecordTransfer);
  const uint32_t progress = Words({0});
  for (int call = 1; call <= 254; ++call) {
    const uint32_t more = Call<uint32_t>(sym::StreamRecordOut, progress);
    ASSERT_EQ(more, call < 254 ? 1u : 0u) << call;
    if (call == 14) {
      EXPECT_EQ(WordAt(sym::RecordTransferPhase), 1u);
    }
  }
  // The last call leaves progress at the offset of the final halfword, 253 * 2 = 506, not at the
  // total of 508.
  EXPECT_EQ(Peek<uint32_t>(progress), 506u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::RecordExchangeBuffer) + 27), 27u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::RecordExchangeBuffer) + 507), static_cast<uint8_t>(100 + 479));
  // And back in.
  for (uint32_t i = 0; i < 480; ++i) Poke<uint8_t>(Addr(sym::RecordBody) + i, 0);
  // The buffer still holds what was streamed out and now acts as the source. The body was cleared
  // just before, so its last byte can only be right if the inward copy reached the end.
  Call(sym::ResetRecordTransfer);
  while (Call<uint32_t>(sym::StreamRecordIn, progress) != 0) {
  }
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::RecordBody) + 479), static_cast<uint8_t>(100 + 479));
  // Another phase copies nothing.
  SetWord(sym::RecordTransferPhase, 5);
  EXPECT_EQ(Call<uint32_t>(sym::StreamRecordOut, progress), 1u);
}

TEST_F(RecordExchangeTest, CopiesWholeHalfwordsToTheBodysPlace) {
  const uint32_t source = Words({0x11223344, 0x55667788});
  // Seven bytes make three whole halfwords, so the returned source has moved by 6. The body's
  // place begins after the 28-byte head, so offset 4 lands at buffer +32, and +38 stays 0 because
  // the odd byte is dropped.
  EXPECT_EQ(Call<uint32_t>(sym::CopyToRecordExchange, source, 4u, 7u), source + 6);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::RecordExchangeBuffer) + 32), 0x1122u);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::RecordExchangeBuffer) + 36), 0x5566u);
  EXPECT_EQ(Peek<uint16_t>(Addr(sym::RecordExchangeBuffer) + 38), 0u);
  // A length of 0x10000 copies nothing and returns the source unmoved, as a length cut to 16 bits
  // would.
  EXPECT_EQ(Call<uint32_t>(sym::CopyToRecordExchange, source, 0u, 0x10000u), source);
  Poke<uint32_t>(Addr(sym::RecordExchangeBuffer) + 4, 28);
  EXPECT_EQ(Call<uint32_t>(sym::RecordExchangeSizeBad), 0u);
  Poke<uint32_t>(Addr(sym::RecordExchangeBuffer) + 4, 32);
  EXPECT_EQ(Call<uint32_t>(sym::RecordExchangeSizeBad), 1u);
}

// The first call sets the mark at buffer +12 and copies head byte 13. The second finds the mark
// set, so the buffer keeps 9 although the head now holds 4.
TEST_F(RecordExchangeTest, MarksTheHeadOnlyOnce) {
  Poke<uint8_t>(Addr(sym::RecordHead) + 13, 9);
  Call(sym::MarkRecordHeadOnce);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::RecordExchangeBuffer) + 12), 1u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::RecordExchangeBuffer) + 13), 9u);
  Poke<uint8_t>(Addr(sym::RecordHead) + 13, 4);
  Call(sym::MarkRecordHeadOnce);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::RecordExchangeBuffer) + 13), 9u);
  // The pair is kept as bytes: 0x105 comes out as 5 in the pair byte, and 6 goes through the
  // pointer.
  Call(sym::SetRecordHeadPair, 0x105u, 6u);
  const uint32_t out = Alloc(4);
  Call(sym::ApplyRecordHeadPair, out);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::RecordPairByte)), 5u);
  EXPECT_EQ(Peek<uint8_t>(out), 6u);
}

TEST_F(ModuleTest, TheExchangeBufferCopiesHalfwordsAndStaysInsideIt) {
  const uint32_t source = Words({0x11223344, 0x55667788});
  // The position counts halfwords and its low byte is what matters here: 0x102 acts as 2, so the
  // data lands at byte 4. Reading from halfword 3 then starts at byte 6 and gives 0x3344 and
  // 0x5566.
  EXPECT_EQ(Call<uint32_t>(sym::CopyIntoExchangeBuffer, source, 0x102u, 8u), source + 8);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RecordExchangeBuffer) + 4), 0x11223344u);
  const uint32_t out = Alloc(8);
  EXPECT_EQ(Call<uint32_t>(sym::CopyFromExchangeBuffer, out, 3u, 4u), 1u);
  EXPECT_EQ(Peek<uint32_t>(out), 0x33445566u);

  // A copy that would run past the 256th halfword stops at it.
  const uint32_t after = Addr(sym::RecordExchangeBuffer) + 512;
  const uint32_t kept = Peek<uint32_t>(after);
  const uint32_t big = Alloc(64);
  // From halfword 255 just one halfword fits, yet the returned source still moves on by the full
  // 64 bytes.
  EXPECT_EQ(Call<uint32_t>(sym::CopyIntoExchangeBuffer, big, 255u, 64u), big + 64);
  EXPECT_EQ(Peek<uint32_t>(after), kept);
  Call(sym::ClearExchangeBuffer);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RecordExchangeBuffer) + 4), 0u);
}

}  // namespace
}  // namespace orvane::module
