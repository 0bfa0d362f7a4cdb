/*
 * Checks how the archive file is opened, measured and read, and how a second file is loaded into a
 * table. Each test writes module words and texts, sets the fixture's switches for the file
 * doubles, calls a routine, then compares its result with the bytes it left and the opens and
 * calls recorded. A failed or short read has to leave zeros rather than part of the data, and an
 * opened companion file is closed whether or not its contents are kept.
 */
#include <gtest/gtest.h>

#include "generated/module/tests/archive_file_fixture.h"

namespace orvane::module {
namespace {

TEST_F(ArchiveFileTest, TheArchiveOpensUnderTheRootOrTheImagesDefaultRoot) {
  SetText(sym::DefaultRootPathText, "game:\\module");
  SetText(sym::ModuleFileName, "data.bin");
  EXPECT_EQ(Call<uint32_t>(sym::OpenArchiveFile), kFile);
  SetText(sym::ModuleRootPath, "d:\\root\\");
  Call<uint32_t>(sym::OpenArchiveFile);
  // Root and name are joined with no separator added: the default root has no trailing backslash,
  // so "game:\module" and "data.bin" give "game:\moduledata.bin". A root has to bring its own.
  EXPECT_EQ(opened, (std::vector<std::string>{"game:\\moduledata.bin", "d:\\root\\data.bin"}));
  // The open parameters belong to this file alone: the companion table further down expects share
  // 1 and flags 0x80 instead.
  EXPECT_EQ(open_access, 0x80000000u);
  EXPECT_EQ(open_share, 0u);
  EXPECT_EQ(open_disposition, 3u);
  EXPECT_EQ(open_flags, 0x40000000u);
}

TEST_F(ArchiveFileTest, ALongRootAndNameAreJoinedWithinTheirTexts) {
  // The joined path is 510 characters, so a buffer sized for one 255-character text would cut or
  // overrun it.
  SetText(sym::ModuleRootPath, std::string(255, 'r'));
  SetText(sym::ModuleFileName, std::string(255, 'n'));
  Call<uint32_t>(sym::OpenArchiveFile);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::string(255, 'r') + std::string(255, 'n'));
}

TEST_F(ArchiveFileTest, TheSizeIsTheFilesOrZeroWithoutAFile) {
  file.resize(1234);
  SetWord(sym::ArchiveFile, kNoArchiveFile);
  EXPECT_EQ(Call<uint32_t>(sym::ArchiveFileSize), 0u);
  SetWord(sym::ArchiveFile, kFile);
  EXPECT_EQ(Call<uint32_t>(sym::ArchiveFileSize), 1234u);
}

// One way for a read to go, with the expected outcome in `read`. The doubles take the other fields
// as their settings.
struct ReadCase {
  const char* name;
  bool completes_at_once;
  bool start_fails;
  uint32_t last_error;
  uint32_t read_limit;
  int alerts;
  bool read;
};

class ReadArchiveAtTest : public ArchiveFileTest,
                          public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadArchiveAtTest, AllBytesOrZeros) {
  const ReadCase& row = GetParam();
  AppendBytes("0123456789abcdef");
  SetWord(sym::ArchiveFile, kFile);
  completes_at_once = row.completes_at_once;
  start_fails = row.start_fails;
  last_error = row.last_error;
  read_limit = row.read_limit;
  alerts = row.alerts;
  const uint32_t destination = Alloc(8);
  // The fill differs from both the file's bytes and zero, so cleared, copied and untouched bytes
  // can be told apart.
  Poke<uint64_t>(destination, 0x5555555555555555ull);
  // The arguments are destination, count and file offset: 6 bytes from offset 4 of
  // "0123456789abcdef" are "456789".
  EXPECT_EQ(Call<uint32_t>(sym::ReadArchiveAt, destination, 6u, 4u) != 0, row.read);
  EXPECT_EQ(Bytes(destination, 6), row.read ? std::string("456789") : std::string(6, '\0'));
  EXPECT_EQ(Peek<uint16_t>(destination + 6), 0x5555u);  // past the count: untouched
}

// A read that doesn't complete at once goes on only with last error 997; with 38 it counts as
// failed. Two alerts during the wait mustn't end a pending read. In "Short", 5 of the 6 bytes
// arrive and all 6 still end as zeros.
INSTANTIATE_TEST_SUITE_P(
    Reads, ReadArchiveAtTest,
    ::testing::Values(ReadCase{"AtOnce", true, false, 0, 0xFFFFFFFF, 0, true},
                      ReadCase{"PendingThroughAlerts", false, false, 997, 0xFFFFFFFF, 2, true},
                      ReadCase{"Short", false, false, 997, 5, 0, false},
                      ReadCase{"StartFails", false, true, 5, 0xFFFFFFFF, 0, false},
                      ReadCase{"NotPending", false, false, 38, 0xFFFFFFFF, 0, false}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(ArchiveFileTest, AnEntryIsReadByItsOffsetAndSizeWhenInRange) {
  AppendBytes("..........entry#");
  SetWord(sym::ArchiveFile, kFile);
  completes_at_once = true;
  const uint32_t entries = Alloc(2 * sizeof(ArchiveEntry));
  Poke<uint32_t>(entries + sizeof(ArchiveEntry) + 4, 10);  // entry 1: offset
  Poke<uint32_t>(entries + sizeof(ArchiveEntry) + 8, 6);   // entry 1: size
  SetWord(sym::ArchiveEntries, entries);
  SetWord(sym::ArchiveEntryCount, 2);
  const uint32_t destination = Alloc(8);
  EXPECT_EQ(Call<uint32_t>(sym::ReadArchiveEntry, 1u, destination), 1u);
  EXPECT_EQ(Bytes(destination, 6), "entry#");
  // Forgets the good read's calls, so the count below covers the refused one only. Index 2 equals
  // the entry count and is the first out of range.
  ClearCalls();
  EXPECT_EQ(Call<uint32_t>(sym::ReadArchiveEntry, 2u, destination), 0u);
  EXPECT_EQ(CallsTo(Addr(sym::ReadFile)), 0u);
}

struct CompanionCase {
  const char* name;
  const char* second_name;
  bool open_fails;
  uint32_t size;
  uint32_t read_limit;
  bool loaded;
};

class CompanionTableTest : public ArchiveFileTest,
                           public ::testing::WithParamInterface<CompanionCase> {};

// The table's address stays 0 unless the open succeeds, the size is exactly 3184 and the read
// delivers all of it.
TEST_P(CompanionTableTest, OnlyAWholeFileOfTheRightSizeIsKept) {
  const CompanionCase& row = GetParam();
  SetText(sym::ModuleRootPath, "d:\\");
  SetText(sym::ModuleSecondFileName, row.second_name);
  open_fails = row.open_fails;
  read_limit = row.read_limit;
  file.assign(row.size, 0x3C);
  RegisterRoutine(ThisImage(), sym::CloseHandle);
  Call(sym::LoadCompanionTable);
  const uint32_t table = WordAt(sym::CompanionTable);
  EXPECT_EQ(table != 0, row.loaded);
  if (row.loaded) {
    EXPECT_EQ(Bytes(table, kCompanionTableBytes), std::string(3184, '\x3C'));
  }
  // The size and short-read cases fail after the open, so they still owe one close; a failed open
  // owes none.
  const bool opened_file = row.second_name[0] != '\0' && !row.open_fails;
  EXPECT_EQ(CallsTo(Addr(sym::CloseHandle)), opened_file ? 1u : 0u);
  if (row.second_name[0] != '\0') {
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::string("d:\\") + row.second_name);
    EXPECT_EQ(open_share, 1u);
    EXPECT_EQ(open_flags, 0x80u);
  } else {
    EXPECT_TRUE(opened.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CompanionTableTest,
    ::testing::Values(CompanionCase{"Loaded", "table.bin", false, 3184, 0xFFFFFFFF, true},
                      CompanionCase{"NoSecondName", "", false, 3184, 0xFFFFFFFF, false},
                      CompanionCase{"Missing", "table.bin", true, 3184, 0xFFFFFFFF, false},
                      CompanionCase{"OneByteShort", "table.bin", false, 3183, 0xFFFFFFFF, false},
                      CompanionCase{"OneByteLong", "table.bin", false, 3185, 0xFFFFFFFF, false},
                      CompanionCase{"ShortRead", "table.bin", false, 3184, 3000, false}),
    [](const ::testing::TestParamInfo<CompanionCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace orvane::module
