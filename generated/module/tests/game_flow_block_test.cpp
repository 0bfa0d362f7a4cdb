/*
 * Runs the game flow's reset, job-kill, busy-check and snapshot routines on a block filled with
 * seeded random bytes. The memory tests copy the block once the inputs are in place, call the
 * routine, then patch the copy with the expected writes and compare it whole, so a stray write
 * fails as surely as a missing one. Job questions and cancels go to doubles that share a set of
 * live ids and a call record.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/launch_options.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBlockBytes = 4908;
constexpr uint32_t kJobSlots = 15;
constexpr uint32_t kRecordJobSlot = 11;  // +44

// The game flow's block, its status block and the launch options, filled
// with seeded random bytes so that a test sees every byte a routine writes;
// job doubles that record cancels and answer from a set of live jobs.
class GameFlowBlockTest : public ModuleTest {
 protected:
  // Scrambling comes first, so whatever a test pokes afterwards stands out from the random
  // background. The seeds are fixed, which makes a failing byte offset repeat from run to run.
  explicit GameFlowBlockTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    block_ = Addr(sym::PlayerBlock);
    Scramble(block_, kBlockBytes, 0x1F10B);
    Scramble(Addr(sym::FlowStatusBlock), sizeof(FlowStatusBlock), 0x57A7);
    Scramble(Addr(sym::LaunchOptions), sizeof(LaunchOptions), 0x1A0C);
    // The id arrives in r3 and the answer leaves in r3, so the lookup must read it before the
    // assignment replaces it.
    RegisterRoutine(ThisImage(), sym::IsJobAlive, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = alive_.count(static_cast<uint32_t>(ctx.r3)) != 0 ? 1 : 0;
    });
    // Registered without a body: a cancel is recorded for Cancelled() but leaves alive_ as it was.
    RegisterRoutine(ThisImage(), sym::CancelJob);
  }
  void Scramble(uint32_t address, uint32_t size, uint32_t seed) {
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < size; ++i) Poke<uint8_t>(address + i, static_cast<uint8_t>(random()));
  }
  std::vector<uint8_t> Bytes(uint32_t address, uint32_t size) {
    std::vector<uint8_t> bytes(size);
    std::memcpy(bytes.data(), HostOf(address), size);
    return bytes;
  }
  // Writes the most significant byte first, as the guest's memory holds words: 0x10B becomes 00 00
  // 01 0B.
  static void PutWord(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) {
    for (uint32_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  }
  // Gives each slot a distinct nonzero id, so a cancelled id tells which slot it came from: slot
  // 11 holds 0x10B.
  static uint32_t Slot(uint32_t slot) { return 0x100 + slot; }
  void FillJobSlots() {
    for (uint32_t slot = 0; slot < kJobSlots; ++slot) Poke<uint32_t>(block_ + 4 * slot, Slot(slot));
  }
  // Keeps call order and duplicates, so a comparison catches a wrong order or a second cancel of
  // the same job.
  std::vector<uint32_t> Cancelled() {
    std::vector<uint32_t> ids;
    for (const auto& call : CallsOf(sym::CancelJob)) ids.push_back(static_cast<uint32_t>(call.r[0]));
    return ids;
  }

  uint32_t block_ = 0;
  std::set<uint32_t> alive_;
};

// Where a library's game block keeps the words the reset clears: the
// words, the flag byte, the five flow bytes and the eight result bytes.
struct ResetLayout {
  // Order is irrelevant here, because each of these words is simply expected to be zero.
  std::vector<uint32_t> words;
  uint32_t flag_byte;
  uint32_t flow_bytes;
  uint32_t result_bytes;
};
// The eight result bytes run from 1908 to 1915 and so end right before the snapshot words at 1916.
const ResetLayout kBaseReset = {{316, 136, 312, 128, 104, 1864, 1848, 1852, 1884, 1888, 1892, 1896}, 371, 1856, 1908};
// The second character's block: 4 bytes lower up to the play kind, 8 bytes
// lower from the freeze-step word on.
const ResetLayout kSecondCharacterReset = {{312, 136, 308, 128, 104, 1860, 1844, 1848, 1876, 1880, 1884, 1888},
                                           367, 1852, 1900};
// The third and fourth characters' blocks: no +1848 pair and no section
// counters (flow bytes 0: none); the third's play kind and later words 272
// bytes higher and its flag byte 8 bytes higher, the fourth's play kind at
// +1844 and its later words 24 bytes lower.
const ResetLayout kThirdCharacterReset = {{312, 136, 308, 128, 104, 2136, 2156, 2160, 2164, 2168}, 379, 0, 2180};
const ResetLayout kFourthCharacterReset = {{312, 136, 308, 128, 104, 1844, 1860, 1864, 1868, 1872}, 367, 0, 1884};

struct ResetRow {
  const char* name;
  uint8_t start_kind;  // launch byte +14
  int32_t player;
  int32_t main_player;  // +68 after the reset
  // The defaults let rows for the base layout stop after main_player; a row naming another build
  // must name its layout too.
  const BuildDescriptor* build = &kSelaRuzareraBuild;
  const ResetLayout* layout = &kBaseReset;
};
// Start kind 18 stores the player passed in, while 17 and 0 store zero. Player 1 tells the two
// cases apart; with player 0 both give the same word.
const ResetRow kResetRows[] = {
    {"DirectStartKeepsThePlayer", 18, 1, 1},
    {"OtherStartStoresPlayerZero", 17, 1, 0},
    {"NoStartKindStoresPlayerZero", 0, 1, 0},
    {"DirectStartWithPlayerZero", 18, 0, 0},
    {"SecondCharactersLayout", 17, 1, 0, &kTamoNormalBuild, &kSecondCharacterReset},
    {"ThirdCharactersLayout", 17, 1, 0, &kAmbrelRuzareraBuild, &kThirdCharacterReset},
    {"FourthCharactersLayout", 17, 1, 0, &kVostikNormalBuild, &kFourthCharacterReset},
};

class ResetGameFlowTest : public GameFlowBlockTest, public ::testing::WithParamInterface<ResetRow> {
 protected:
  // The parameter is already set when googletest constructs the fixture, so the build can be
  // chosen before any address is resolved.
  ResetGameFlowTest() : GameFlowBlockTest(*GetParam().build) {}
};

TEST_P(ResetGameFlowTest, StoresTheResetWordsAndNothingElse) {
  const ResetRow& row = GetParam();
  const uint32_t launch = Addr(sym::LaunchOptions);
  const uint32_t status = Addr(sym::FlowStatusBlock);
  // Must precede the copies below, or the launch options would differ from their expected image by
  // this byte.
  Poke<uint8_t>(launch + 14, row.start_kind);
  std::vector<uint8_t> block = Bytes(block_, kBlockBytes);
  std::vector<uint8_t> status_bytes = Bytes(status, sizeof(FlowStatusBlock));
  std::vector<uint8_t> launch_bytes = Bytes(launch, sizeof(LaunchOptions));

  Call(sym::ResetGameFlow, row.player);

  const ResetLayout& layout = *row.layout;
  PutWord(block, 140, 1);
  for (uint32_t offset : layout.words) PutWord(block, offset, 0);
  block[layout.flag_byte] = 0;
  PutWord(block, 68, static_cast<uint32_t>(row.main_player));
  // Without this guard a layout with no flow bytes would expect zeros at offsets 0 to 4, over the
  // first job slots.
  if (layout.flow_bytes != 0) {
    for (uint32_t i = 0; i < 5; ++i) block[layout.flow_bytes + i] = 0;
  }
  for (uint32_t i = 0; i < 8; ++i) block[layout.result_bytes + i] = 0;
  block[76] = block[77] = 0;
  // Taken from the copy made before the call: the block receives launch byte 20, which itself
  // stays unchanged.
  block[144] = launch_bytes[20];
  EXPECT_EQ(Bytes(block_, kBlockBytes), block);

  for (uint32_t offset : {12u, 16u, 20u, 24u}) PutWord(status_bytes, offset, 0xFFFFFFFF);
  status_bytes[8] = 0;
  PutWord(status_bytes, 32, 0);
  status_bytes[3] = 1;
  EXPECT_EQ(Bytes(status, sizeof(FlowStatusBlock)), status_bytes);

  launch_bytes[19] = 0;
  EXPECT_EQ(Bytes(launch, sizeof(LaunchOptions)), launch_bytes);
  // The reset clears state without cancelling a job or asking whether one is alive.
  EXPECT_TRUE(calls().empty());
}

INSTANTIATE_TEST_SUITE_P(StartKinds, ResetGameFlowTest, ::testing::ValuesIn(kResetRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct KillRow {
  const char* name;
  CodeSymbol routine;
  std::vector<uint32_t> slots;  // cancelled in this order, then cleared
};
// Slot 11 is missing from the first list. In the second the order matters: ids 0x10D, 0x10E,
// 0x108, 0x109, 0x106.
const KillRow kKillRows[] = {
    {"FlowJobsAllButTheRecordJob", sym::KillFlowJobs, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}},
    {"PlayerJobsThenThePlayJobs", sym::KillPlayerJobs, {13, 14, 8, 9, 6}},
};

class KillJobsTest : public GameFlowBlockTest, public ::testing::WithParamInterface<KillRow> {};

// No id is put in alive_, so the cancels are expected even for jobs that the double would report
// as ended.
TEST_P(KillJobsTest, CancelsTheSlotsJobsInOrderAndClearsOnlyThem) {
  const KillRow& row = GetParam();
  FillJobSlots();
  // Copied after the slots are filled, so the slots outside the row must still hold their ids
  // afterwards.
  std::vector<uint8_t> block = Bytes(block_, kBlockBytes);
  Call(row.routine);
  std::vector<uint32_t> expected;
  for (uint32_t slot : row.slots) {
    expected.push_back(Slot(slot));
    PutWord(block, 4 * slot, 0);
  }
  EXPECT_EQ(Cancelled(), expected);
  EXPECT_EQ(Bytes(block_, kBlockBytes), block);
}

INSTANTIATE_TEST_SUITE_P(Kills, KillJobsTest, ::testing::ValuesIn(kKillRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFlowBlockTest, KillFlowJobsLeavesTheRecordJobRunning) {
  FillJobSlots();
  Call(sym::KillFlowJobs);
  EXPECT_EQ(Peek<uint32_t>(block_ + 44), Slot(kRecordJobSlot));
  for (uint32_t id : Cancelled()) EXPECT_NE(id, Slot(kRecordJobSlot));
}

struct BusyRow {
  const char* name;
  bool segment_job_alive;
  uint32_t ending_word;  // +308
  uint32_t segment_alive, busy;
};
// The busy answer is the ending word itself, not a 0 or 1: 5 comes back as 5. A live segment job
// takes precedence, so the last row gives 1.
const BusyRow kBusyRows[] = {
    {"Idle", false, 0, 0, 0},
    {"SegmentJobRuns", true, 0, 1, 1},
    {"PlayEnding", false, 5, 0, 5},
    {"SegmentJobRunsWhilePlayEnds", true, 5, 1, 1},
};

class FlowBusyTest : public GameFlowBlockTest, public ::testing::WithParamInterface<BusyRow> {};

TEST_P(FlowBusyTest, AsksTheSegmentJobThenTheEndingWord) {
  const BusyRow& row = GetParam();
  FillJobSlots();
  // Slot 3, at +12, holds the segment job, here id 0x103.
  if (row.segment_job_alive) alive_.insert(Slot(3));
  // Another job alive says nothing of the segment job.
  alive_.insert(Slot(4));
  Poke<uint32_t>(block_ + 308, row.ending_word);
  EXPECT_EQ(Call<uint32_t>(sym::IsSegmentJobAlive), row.segment_alive);
  EXPECT_EQ(Call<uint32_t>(sym::IsFlowBusy), row.busy);
}

INSTANTIATE_TEST_SUITE_P(Jobs, FlowBusyTest, ::testing::ValuesIn(kBusyRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The module words a snapshot keeps, in the order of its words +1916..
const DataSymbol kSnapshotWords[] = {sym::RandomSeed, sym::StageFrameCounter, sym::DifficultyLevel,
                                     sym::ModulePauseWord, sym::NoFireTimer};

// Saves, changes everything the snapshot covers, then restores, so that a value left untouched by
// the restore cannot pass as a restored one.
TEST_F(GameFlowBlockTest, SnapshotRestoresThePlayButKeepsTheJobsThatRunNow) {
  FillJobSlots();
  alive_ = {Slot(13)};  // player 0's job alive, player 1's ended
  // Five different values, so two words saved in swapped places would show.
  const uint32_t saved_words[] = {0x2545F491, 0x000004D2, 0x00000003, 0x00000001, 0x0000003C};
  for (uint32_t i = 0; i < 5; ++i) SetWord(kSnapshotWords[i], saved_words[i]);

  Call(sym::SaveFlowSnapshot);
  // The words at 1900 and 1904 record whether the jobs in slots 13 and 14 were alive at the save.
  EXPECT_EQ(Peek<uint32_t>(block_ + 1900), 1u);
  EXPECT_EQ(Peek<uint32_t>(block_ + 1904), 0u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(Peek<uint32_t>(block_ + 1916 + 4 * i), saved_words[i]);
  // Read after the save, so it includes the alive flags and module words just written; the copy at
  // 1952 must hold them too.
  const std::vector<uint8_t> saved = Bytes(block_, 1936);
  EXPECT_EQ(Bytes(block_ + 1952, 1936), saved);

  // Play goes on: the block, the words and the jobs change.
  Scramble(block_, 1936, 0xBEEF);
  for (uint32_t i = 0; i < 5; ++i) SetWord(kSnapshotWords[i], ~saved_words[i]);
  for (uint32_t slot = 0; slot < kJobSlots; ++slot) Poke<uint32_t>(block_ + 4 * slot, 0x900 + slot);
  // Covers the stored copy as well, so the restore must leave the snapshot intact.
  const std::vector<uint8_t> tail = Bytes(block_ + 1936, kBlockBytes - 1936);

  Call(sym::RestoreFlowSnapshot);
  std::vector<uint8_t> expected = saved;
  // Bytes 0 to 59 keep the current ids 0x900 to 0x90E; the saved ids 0x100 to 0x10E must not
  // return.
  for (uint32_t slot = 0; slot < kJobSlots; ++slot) PutWord(expected, 4 * slot, 0x900 + slot);
  // The saved bytes here are random, so the block's address can only come from the restore writing
  // it. The two records start at 1452 and 1648, 196 bytes apart.
  PutWord(expected, 1452 + 128, block_);
  PutWord(expected, 1648 + 128, block_);
  PutWord(expected, 1884, 0);
  EXPECT_EQ(Bytes(block_, 1936), expected);
  EXPECT_EQ(Bytes(block_ + 1936, kBlockBytes - 1936), tail);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(WordAt(kSnapshotWords[i]), saved_words[i]);
}

}  // namespace
}  // namespace orvane::module
