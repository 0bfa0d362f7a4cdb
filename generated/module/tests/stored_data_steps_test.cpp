/*
 * Drives the routines that carry a stored header and body through a temporary physical block, and
 * the check that runs them. The write and read steps advance two bytes per call, header first and
 * then body, and keep their place in shared transfer words, so a test that starts a second
 * transfer must reset or set those words first. The block doubles record each request and copy
 * each image as it is released, which lets the tests compare what passed through with what stayed
 * live. The last part repeats the main cases for each library, since the header length differs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/records/stored_image.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBodyBytes = 630;

// Doubles of the physical blocks that keep, for every block given back, a
// copy of the image it held; a live header and body of known bytes.
class StoredDataStepsTest : public ModuleTest {
 protected:
  explicit StoredDataStepsTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    // The free double reads this member when it is called, and the loops below use it at once, so
    // it is set first. With 0 no header byte is seeded.
    header_bytes_ = Build().stored_header_bytes;
    RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [this](PPCContext& c, uint8_t*) {
      // The request is recorded before the answer overwrites r3; the filler loop then takes the
      // size from the record, because r3 holds the block address by that time.
      requests_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4)});
      c.r3 = fail_alloc_ ? 0 : Alloc(static_cast<uint32_t>(c.r3));
      if (c.r3 != 0) {
        // Stray bytes, so that a block that is not cleared shows.
        for (uint32_t i = 0; i < requests_.back().size; ++i) Poke<uint8_t>(static_cast<uint32_t>(c.r3) + i, 0xCC);
      }
    });
    // The image is copied at the moment of release, since the block belongs to the caller only
    // until then.
    RegisterRoutine(ThisImage(), sym::FreePhysicalBlock, [this](PPCContext& c, uint8_t*) {
      std::vector<uint8_t> image;
      for (uint32_t i = 0; i < header_bytes_ + kBodyBytes; ++i) image.push_back(Peek<uint8_t>(static_cast<uint32_t>(c.r3) + i));
      released_.push_back(image);
    });
    RegisterRoutine(ThisImage(), sym::CopyStageParams);
    RegisterRoutine(ThisImage(), sym::StartStageParams);
    for (uint32_t i = 0; i < header_bytes_; ++i) Poke<uint8_t>(Addr(sym::StoredHeader) + i, HeaderByte(i));
    for (uint32_t i = 0; i < kBodyBytes; ++i) Poke<uint8_t>(Addr(sym::StoredBody) + i, BodyByte(i));
    // The module's expected signature: the defaults write it into the header
    // and the check compares with it, so it is given once, under the check's
    // name.
    for (uint32_t i = 0; i < 4; ++i) Poke<uint8_t>(Addr(sym::StoredSignature) + i, static_cast<uint8_t>('S' + i));
    for (uint32_t i = 0; i < 7; ++i) Poke<uint8_t>(Addr(sym::RecordHeadDefaultFlags) + i, static_cast<uint8_t>(0xA0 + i));
    for (uint32_t i = 0; i < 8; ++i) Poke<uint8_t>(Addr(sym::RecordHeadDefaultValues) + i, static_cast<uint8_t>(0xB0 + i));
    position_ = Alloc(4);
  }
  static uint8_t HeaderByte(uint32_t i) { return static_cast<uint8_t>(0x40 + i); }
  // A factor of 7 gives 256 different bytes before the pattern repeats, so data copied to a wrong
  // offset shows. For i = 37 the sum is 260, kept as 4.
  static uint8_t BodyByte(uint32_t i) { return static_cast<uint8_t>(i * 7 + 1); }
  std::vector<uint8_t> LiveImage() {
    std::vector<uint8_t> image;
    for (uint32_t i = 0; i < header_bytes_; ++i) image.push_back(Peek<uint8_t>(Addr(sym::StoredHeader) + i));
    for (uint32_t i = 0; i < kBodyBytes; ++i) image.push_back(Peek<uint8_t>(Addr(sym::StoredBody) + i));
    return image;
  }
  bool BodyIsZero() {
    for (uint32_t i = 0; i < kBodyBytes; ++i) {
      if (Peek<uint8_t>(Addr(sym::StoredBody) + i) != 0) return false;
    }
    return true;
  }
  // The transfer words: the header cursor, the body cursor, the phase.
  uint32_t HeaderCursor() { return WordAt(sym::RecordTransferState); }
  uint32_t BodyCursor() { return Peek<uint32_t>(Addr(sym::RecordTransferState) + 4); }
  uint32_t Phase() { return WordAt(sym::RecordTransferPhase); }
  // Phase 0 walks the header and phase 1 the body. The position that a step reports is the sum of
  // the two cursors.
  void SetTransfer(uint32_t header_cursor, uint32_t body_cursor, uint32_t phase) {
    SetWord(sym::RecordTransferState, header_cursor);
    Poke<uint32_t>(Addr(sym::RecordTransferState) + 4, body_cursor);
    SetWord(sym::RecordTransferPhase, phase);
  }
  void Restart() { SetTransfer(0, 0, 0); }
  int32_t Position() { return Peek<int32_t>(position_); }

  struct Request {
    uint32_t size, alignment;
    bool operator==(const Request&) const = default;
  };
  uint32_t header_bytes_ = 0, position_ = 0;
  bool fail_alloc_ = false;
  std::vector<Request> requests_;
  std::vector<std::vector<uint8_t>> released_;
};

TEST_F(StoredDataStepsTest, WriteStepWalksHeaderAndBodyAndReleasesTheImage) {
  const std::vector<uint8_t> live = LiveImage();
  std::vector<int32_t> positions;
  uint32_t calls = 0;
  while (Call<uint32_t>(sym::StoredDataWriteStep, position_) != 0) {
    positions.push_back(Position());
    ASSERT_LT(++calls, 1000u);
  }
  // The call that answers 0 ends the loop before its position is pushed, so it is added here.
  positions.push_back(Position());
  // 28 / 2 = 14 header calls and 630 / 2 = 315 body calls. Each reports the position from before
  // its own move, so the last one gives 2 * 328 = 656 and not 658.
  ASSERT_EQ(positions.size(), 14u + 315u);
  for (int32_t i = 0; i < 14; ++i) EXPECT_EQ(positions[i], 2 * i);
  EXPECT_EQ(positions[14], 28);         // the header done, the body from 0
  EXPECT_EQ(positions.back(), 28 + 628);
  EXPECT_EQ(BodyCursor(), kBodyBytes);
  // One block of 28 + 630 = 658 bytes serves the whole walk; the steps do not ask for one per
  // call.
  EXPECT_EQ(requests_, (std::vector<Request>{{658, 256}}));
  ASSERT_EQ(released_.size(), 1u);
  EXPECT_EQ(released_[0], live);
  EXPECT_EQ(LiveImage(), live);  // a write changes nothing that stays
}

TEST_F(StoredDataStepsTest, ReadStepLeavesHeaderAndBodyZero) {
  while (Call<uint32_t>(sym::StoredDataReadStep, position_) != 0) {
  }
  EXPECT_EQ(LiveImage(), std::vector<uint8_t>(28 + kBodyBytes, 0));
  ASSERT_EQ(released_.size(), 1u);
  // The allocation double fills blocks with 0xCC, so these zeros show that the step cleared the
  // block itself.
  EXPECT_EQ(released_[0], std::vector<uint8_t>(28 + kBodyBytes, 0));  // the block was cleared
  EXPECT_EQ(BodyCursor(), kBodyBytes);
}

TEST_F(StoredDataStepsTest, OtherPhaseOnlyReportsRunning) {
  // Phase 5 is neither header nor body: both steps answer 1, report 4 + 6 = 10 and move no cursor.
  SetTransfer(4, 6, 5);
  for (CodeSymbol step : {sym::StoredDataWriteStep, sym::StoredDataReadStep}) {
    EXPECT_EQ(Call<uint32_t>(step, position_), 1u);
    EXPECT_EQ(Position(), 10);
    EXPECT_EQ(HeaderCursor(), 4u);
    EXPECT_EQ(BodyCursor(), 6u);
  }
  EXPECT_TRUE(requests_.empty());
}

TEST_F(StoredDataStepsTest, CheckAlwaysEndsInAWriteOfTheDefaults) {
  const uint32_t record = Alloc(64);
  // The word spells S, T, U, V, the same signature the fixture supplies, so even a matching value
  // left in the record does not spare the rebuild.
  Poke<uint32_t>(record + 56, 0x53545556);  // a signature read earlier is cleared
  EXPECT_EQ(Call<uint32_t>(sym::RunStoredDataCheck, record), 1u);
  // The record moves on by one stage per call. The first call only brings +52 to 2, the second
  // applies the defaults and sets the state at +12 to 1, and the third runs the write to its end
  // and leaves state 4, in which later calls do nothing.
  EXPECT_EQ(Peek<int32_t>(record + 52), 2);
  EXPECT_TRUE(CallsOf(sym::StartStageParams).empty());
  EXPECT_EQ(Call<uint32_t>(sym::RunStoredDataCheck, record), 1u);
  EXPECT_EQ(Peek<int32_t>(record + 12), 1);
  EXPECT_EQ(Peek<int32_t>(record + 52), 0);
  EXPECT_EQ(Peek<uint32_t>(record + 56), 0u);
  EXPECT_EQ(CallsOf(sym::CopyStageParams).size(), 1u);  // by the defaults
  EXPECT_EQ(CallsOf(sym::StartStageParams).size(), 1u);
  // The whole write in one call.
  EXPECT_EQ(Call<uint32_t>(sym::RunStoredDataCheck, record), 0u);
  EXPECT_EQ(Peek<int32_t>(record + 12), 4);
  EXPECT_EQ(Peek<int32_t>(record + 52), 28 + 628);
  EXPECT_EQ(released_.size(), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::RunStoredDataCheck, record), 0u);  // done: nothing more
  EXPECT_EQ(released_.size(), 1u);
  EXPECT_EQ(CallsOf(sym::CopyStageParams).size(), 1u);
}

TEST_F(StoredDataStepsTest, CheckInReadStateReadsZerosAndCopiesTheStageParameters) {
  const uint32_t record = Alloc(64);
  // State 2 selects the read, which also finishes within one call but ends in state 3, where the
  // write ends in 4.
  Poke<int32_t>(record + 12, 2);
  EXPECT_EQ(Call<uint32_t>(sym::RunStoredDataCheck, record), 0u);
  EXPECT_EQ(Peek<int32_t>(record + 12), 3);
  EXPECT_TRUE(BodyIsZero());
  EXPECT_EQ(CallsOf(sym::CopyStageParams).size(), 1u);
}

TEST_F(StoredDataStepsTest, LoadStoredBodyClearsTheBody) {
  // The body is the stored ranking table: the rankings read it cleared.
  for (uint32_t i = 0; i < kBodyBytes; ++i) Poke<uint8_t>(Addr(sym::RankingTable) + i, 0xFF);
  EXPECT_NE(Call<uint32_t>(sym::GetStoredRankingPlayerByte, 5u, 4u), 0u);
  Call(sym::LoadStoredBody);
  EXPECT_TRUE(BodyIsZero());
  EXPECT_EQ(Call<uint32_t>(sym::GetStoredRankingPlayerByte, 5u, 4u), 0u);
  ASSERT_EQ(released_.size(), 1u);
  // The passing image holds the live header in front of a cleared body, and only the body is
  // changed in live memory.
  std::vector<uint8_t> expected(28 + kBodyBytes, 0);
  for (uint32_t i = 0; i < 28; ++i) expected[i] = HeaderByte(i);
  EXPECT_EQ(released_[0], expected);
  for (uint32_t i = 0; i < 28; ++i) EXPECT_EQ(Peek<uint8_t>(Addr(sym::StoredHeader) + i), HeaderByte(i));
}

// The bytes go to the passing image inside the body only.
TEST_F(StoredDataStepsTest, WriteStoredBytesIsClippedToTheBody) {
  const uint32_t source = Alloc(64);
  for (uint32_t i = 0; i < 64; ++i) Poke<uint8_t>(source + i, 0xE0);
  // At offset 620 only 630 - 620 = 10 bytes fit, so a count of 64 is cut to 10. For 0xFFFFFFF0 the
  // sum with 32 wraps to 16, which a check of the end alone would accept; nothing may be written
  // there. A block still passes through when no byte is written.
  const struct {
    uint32_t offset, count, written;
  } cases[] = {{0, 4, 4}, {620, 10, 10}, {620, 64, 10}, {630, 4, 0}, {0xFFFFFFF0u, 32, 0}, {5, 0, 0}};
  const std::vector<uint8_t> live = LiveImage();
  for (const auto& k : cases) {
    released_.clear();
    Call(sym::WriteStoredBytes, source, k.offset, k.count);
    ASSERT_EQ(released_.size(), 1u);
    std::vector<uint8_t> expected = live;
    for (uint32_t i = 0; i < k.written; ++i) expected[28 + k.offset + i] = 0xE0;
    EXPECT_EQ(released_[0], expected) << k.offset << " " << k.count;
    EXPECT_EQ(LiveImage(), live);
  }
}

// Without physical memory nothing is copied, and the steps still finish.
TEST_F(StoredDataStepsTest, FailedBlockSkipsTheCopies) {
  fail_alloc_ = true;
  const std::vector<uint8_t> live = LiveImage();
  // With the body cursor at 628 one two-byte move is left, so this call is the finishing one,
  // which asks for the block.
  SetTransfer(0, 628, 1);
  EXPECT_EQ(Call<uint32_t>(sym::StoredDataWriteStep, position_), 0u);
  SetTransfer(0, 628, 1);
  EXPECT_EQ(Call<uint32_t>(sym::StoredDataReadStep, position_), 0u);
  EXPECT_EQ(BodyCursor(), kBodyBytes);
  Call(sym::LoadStoredBody);
  // Alloc here is the fixture's own helper and not the failing double, so the source exists and
  // adds no request. The four requests counted below come from the two steps, the load and this
  // write.
  Call(sym::WriteStoredBytes, Alloc(4), 0u, 4u);
  EXPECT_EQ(LiveImage(), live);
  EXPECT_EQ(requests_.size(), 4u);
  EXPECT_TRUE(released_.empty());
}

// ---- A row per library ------------------------------------------------------

class StoredDataStepLibraries : public StoredDataStepsTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StoredDataStepLibraries() : StoredDataStepsTest(*GetParam()) {}
};

TEST_P(StoredDataStepLibraries, HeaderLengthByLibrary) {
  const struct {
    const BuildDescriptor* build;
    uint32_t header;  // 0: not carried
  } rows[] = {{&kSelaRuzareraBuild, 0},   {&kSelaNormalBuild, 28},    {&kTamoRuzareraBuild, 0},
              {&kTamoNormalBuild, 0},     {&kAmbrelRuzareraBuild, 32}, {&kAmbrelNormalBuild, 32},
              {&kVostikRuzareraBuild, 0}, {&kVostikNormalBuild, 0}};
  uint32_t header = 0;
  for (const auto& row : rows) {
    if (row.build == GetParam()) header = row.header;
  }
  for (CodeSymbol symbol : {sym::StoredDataWriteStep, sym::StoredDataReadStep, sym::LoadStoredBody,
                            sym::WriteStoredBytes}) {
    // A library registers these routines exactly when it has a stored header.
    EXPECT_EQ(ThisImage().RoutineOf(symbol) != nullptr, header != 0);
  }
  // The check stands at the save image's check, which the other libraries
  // keep.
  EXPECT_EQ((ThisImage().RoutineOf(sym::SyncSaveImageStep) == &xrt::kit::Entry<&RunStoredDataCheck, &ThisImage>),
            header != 0);
  if (header == 0) return;
  EXPECT_EQ(header_bytes_, header);
  uint32_t header_calls = 0;
  // The call that moves the last header bytes also leaves phase 0, so it is counted too: 14 calls
  // for 28 bytes, 16 for 32. The header is already zero at that point, before the body has been
  // walked.
  while (Phase() == 0) {
    Call<uint32_t>(sym::StoredDataReadStep, position_);
    ++header_calls;
  }
  EXPECT_EQ(header_calls, header / 2);
  for (uint32_t i = 0; i < header; ++i) EXPECT_EQ(Peek<uint8_t>(Addr(sym::StoredHeader) + i), 0) << i;
  // The read loop stopped in the body phase; without a reset the write would go on from there and
  // skip the header.
  Restart();
  while (Call<uint32_t>(sym::StoredDataWriteStep, position_) != 0) {
  }
  EXPECT_EQ(requests_.back(), (Request{header + kBodyBytes, 256}));
  const uint32_t record = Alloc(64);
  // A 2 at +52 is what the check's first call leaves, so the single call below goes straight to
  // the defaults. It is made through SyncSaveImageStep to show that the check answers under that
  // symbol.
  Poke<int32_t>(record + 52, 2);
  EXPECT_EQ(Call<uint32_t>(sym::SyncSaveImageStep, record), 1u);
  EXPECT_EQ(Peek<int32_t>(record + 12), 1);  // the header length never matches
}

// The check's second call rebuilds the header from its defaults, in each
// library's header form, from fresh transfer words, and the write that
// follows stores that header.
TEST_P(StoredDataStepLibraries, DefaultsRebuildTheHeader) {
  if (header_bytes_ == 0) return;
  const bool third = header_bytes_ == 32;
  std::vector<uint8_t> header(header_bytes_, 0);
  for (uint32_t i = 0; i < 4; ++i) header[i] = static_cast<uint8_t>('S' + i);
  // The length is a big-endian word at +4, so its low byte falls at +7 and the three bytes before
  // it stay 0.
  header[7] = static_cast<uint8_t>(header_bytes_);
  header[12] = 1;
  if (third) header[8] = 31;  // the third character's style byte; its second latch (+13) clear
  // In the 32-byte form the latch at +13 pushes both groups back by one. The values then end at 21
  // + 8 = 29 and leave three zero bytes, while in the 28-byte form they end at 20 + 8 = 28, the
  // end of the header.
  const uint32_t flags = third ? 14 : 13, values = third ? 21 : 20;
  for (uint32_t i = 0; i < 7; ++i) header[flags + i] = static_cast<uint8_t>(0xA0 + i);
  for (uint32_t i = 0; i < 8; ++i) header[values + i] = static_cast<uint8_t>(0xB0 + i);
  // Leftovers of an unfinished transfer: unless the defaults reset them, the write would resume in
  // the middle of the body.
  SetTransfer(6, 40, 1);
  const uint32_t record = Alloc(64);
  Poke<int32_t>(record + 52, 2);
  EXPECT_EQ(Call<uint32_t>(sym::RunStoredDataCheck, record), 1u);
  EXPECT_EQ(Peek<int32_t>(record + 12), 1);
  for (uint32_t i = 0; i < header_bytes_; ++i) EXPECT_EQ(Peek<uint8_t>(Addr(sym::StoredHeader) + i), header[i]) << i;
  EXPECT_EQ(HeaderCursor(), 0u);
  EXPECT_EQ(BodyCursor(), 0u);
  EXPECT_EQ(Phase(), 0u);
  EXPECT_EQ(CallsOf(sym::CopyStageParams).size(), 1u);
  EXPECT_EQ(CallsOf(sym::StartStageParams).size(), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::RunStoredDataCheck, record), 0u);
  ASSERT_EQ(released_.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(released_[0].begin(), released_[0].begin() + header_bytes_), header);
}

INSTANTIATE_TEST_SUITE_P(AllLibraries, StoredDataStepLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
