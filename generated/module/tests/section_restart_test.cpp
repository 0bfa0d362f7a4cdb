// The section restart: the game block's quick-start reset at the chosen
// section on each character's layout, the recorded section values, and the
// emblem scene's words the event start leaves for the loading transition.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kId = 0x66;
// Byte offset of the checkpoint table in the play record. The tests read 16 section entries of 16
// bytes from here, so section 3 starts at 0x4C + 48 = 124.
constexpr uint32_t kCheckpoints = 0x4C;

class SectionRestartTest : public ModuleTest {
 protected:
  // The default build serves the TEST_F tests, since gtest constructs their fixture without
  // arguments. ModuleTest is constructed before block_, so Addr resolves against the chosen build.
  explicit SectionRestartTest(const BuildDescriptor& build = kTamoNormalBuild)
      : ModuleTest(build), block_(Addr(sym::PlayerBlock)) {}
  uint32_t B(uint32_t offset) { return Peek<uint32_t>(block_ + offset); }
  uint8_t BByte(uint32_t offset) { return Peek<uint8_t>(block_ + offset); }
  // Every byte becomes 0x5A, so a word nobody writes reads back as 0x5A5A5A5A and can't be
  // mistaken for a cleared word or a small stored value.
  void Fill(uint32_t from, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) Poke<uint8_t>(block_ + from + i, 0x5A);
  }
  uint32_t Status(uint32_t offset) { return Peek<uint32_t>(Addr(sym::FlowStatusBlock) + offset); }
  uint8_t StatusByte(uint32_t offset) { return Peek<uint8_t>(Addr(sym::FlowStatusBlock) + offset); }
  // A section's values: checkpoint 2s of the play record.
  uint32_t Section(uint32_t s, uint32_t offset) {
    // Section 3, offset 4 reads 76 + 48 + 4 = byte 128 of the play record.
    return Peek<uint32_t>(Addr(sym::PlayRecord) + kCheckpoints + 16 * s + offset);
  }

  uint32_t block_;
};

// What each character's layout clears past the words all share, and words
// and bytes beside them that it keeps.
struct ResetLayoutRow {
  const BuildDescriptor* build;
  // The byte differs by layout: 367 in two rows and 379 in the third. Each row lists the other
  // position in kept_bytes, so a reset using the wrong layout fails twice.
  uint32_t flag_byte;
  std::vector<uint32_t> zero_words;
  // Both ends are inclusive: {1852, 1856} covers five bytes, and the kept byte 1857 checks that
  // clearing stops there.
  std::vector<std::pair<uint32_t, uint32_t>> zero_bytes;  // first, last
  std::vector<uint32_t> kept_words;
  std::vector<uint32_t> kept_bytes;
};
const std::vector<ResetLayoutRow>& ResetLayoutRows() {
  // Built on the first call, so the table does not depend on the order in which globals are
  // initialised.
  static const std::vector<ResetLayoutRow> rows = {
      {&kTamoNormalBuild, 367, {1844, 1848, 1860, 1876, 1880, 1884, 1888}, {{1852, 1856}, {1900, 1907}},
       {1892, 1896, 1908}, {1857, 379}},
      {&kVostikNormalBuild, 367, {1844, 1860, 1864, 1868, 1872}, {{1884, 1891}},
       {1848, 1852, 1876, 1880, 1892}, {1883, 379}},
      {&kAmbrelNormalBuild, 379, {2136, 2156, 2160, 2164, 2168}, {{2180, 2187}},
       {1844, 1848, 1860, 2140, 2188}, {367, 2179}},
  };
  return rows;
}

class SectionResetLayouts : public SectionRestartTest, public ::testing::WithParamInterface<ResetLayoutRow> {
 protected:
  // gtest sets the parameter before it constructs the fixture, so GetParam can already pick the
  // build here.
  SectionResetLayouts() : SectionRestartTest(*GetParam().build) {}
};

TEST_P(SectionResetLayouts, TheResetPreparesAQuickStartAtTheSection) {
  const ResetLayoutRow& row = GetParam();
  // Must come before the call: the zero checks then prove a write, and the kept checks prove there
  // was none. The 8000 bytes reach past the highest offset checked, the word at 2188.
  Fill(0, 8000);
  SetWord(sym::SelectedModeWord, 2);
  Poke<uint8_t>(Addr(sym::StoredHeader) + 19, 9);
  // Byte 18 gets the same value as byte 19 but must survive, which shows that only the one byte is
  // cleared.
  Poke<uint8_t>(Addr(sym::StoredHeader) + 18, 9);
  Call(sym::ResetModeStateForSection, 3u);

  for (const uint32_t zero : {68u, 104u, 128u, 136u, 308u}) EXPECT_EQ(B(zero), 0u) << zero;
  for (const uint32_t zero : row.zero_words) EXPECT_EQ(B(zero), 0u) << zero;
  // Only 16 bits are checked here; bytes 78 and 79 are left unasserted.
  EXPECT_EQ(Peek<uint16_t>(block_ + 76), 0u);
  EXPECT_EQ(B(84), 2u);
  EXPECT_EQ(B(92), 3u);
  EXPECT_EQ(B(312), 1u);
  EXPECT_EQ(BByte(row.flag_byte), 0u);
  for (const auto& [first, last] : row.zero_bytes) {
    for (uint32_t i = first; i <= last; ++i) EXPECT_EQ(BByte(i), 0u) << i;
  }
  // Words the reset of a new play touches and this one leaves: the start
  // gate, the words beside the cleared ones.
  for (const uint32_t kept : {140u, 88u}) EXPECT_EQ(B(kept), 0x5A5A5A5Au) << kept;
  for (const uint32_t kept : row.kept_words) EXPECT_EQ(B(kept), 0x5A5A5A5Au) << kept;
  for (const uint32_t kept : row.kept_bytes) EXPECT_EQ(BByte(kept), 0x5A) << kept;

  EXPECT_EQ(StatusByte(3), 1);
  EXPECT_EQ(StatusByte(7), 3);
  EXPECT_EQ(StatusByte(8), 0);
  EXPECT_EQ(StatusByte(9), 2);
  for (const uint32_t word : {12u, 16u, 20u, 24u}) EXPECT_EQ(Status(word), 0xFFFFFFFFu) << word;
  EXPECT_EQ(Status(32), 0u);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StoredHeader) + 19), 0);
  EXPECT_EQ(Peek<uint8_t>(Addr(sym::StoredHeader) + 18), 9);
}

INSTANTIATE_TEST_SUITE_P(Characters, SectionResetLayouts, ::testing::ValuesIn(ResetLayoutRows()),
                         [](const ::testing::TestParamInfo<ResetLayoutRow>& info) {
                           // Drops the first seven characters of the library name. What remains
                           // must be unique and hold only characters gtest accepts in a test name;
                           // substr throws if the name is shorter than seven.
                           return std::string(info.param.build->library).substr(7);
                         });

// The section's entry is written only when the recording state is 2 and the section is below 16.
// Otherwise the table stays zero while the rest of the reset still runs.
TEST_F(SectionRestartTest, ARecordingPlayKeepsTheSectionsValuesInsideTheTable) {
  struct Case {
    const char* name;
    uint32_t section, recording;  // recording 0: the play record starts one
    bool written;
  } const cases[] = {
      {"section 3 while recording", 3, 2, true},
      {"section 15 while recording", 15, 2, true},
      {"section 5 of the play record's recording", 5, 0, true},
      {"another recording state", 3, 1, false},
      {"section 16", 16, 2, false},
      {"a section far past the table", 0x80000000u, 2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The cases share one play record, so all 16 entries are cleared first; an entry written by an
    // earlier case would otherwise fail the next one.
    for (uint32_t i = 0; i < 256; ++i) Poke<uint8_t>(Addr(sym::PlayRecord) + kCheckpoints + i, 0);
    if (k.recording == 0) {
      Call(sym::StartPlayRecording, 0u, 0u);
    } else {
      Poke<uint32_t>(Addr(sym::FlowStatusBlock) + 48, k.recording);
    }
    // Set after the recording starts, so the expected values hold whatever the start does to these
    // two words.
    Poke<uint32_t>(Addr(sym::FlowStatusBlock) + 52, 0x12345678);
    Poke<uint32_t>(Addr(sym::FlowStatusBlock) + 56, 0xCAFEF00D);
    Call(sym::ResetModeStateForSection, k.section);
    EXPECT_EQ(B(92), k.section);  // the rest of the reset in every case
    // Every entry is checked, not just the chosen one. For section 0x80000000 the product 16 * s
    // wraps to 0 in 32 bits, so an unchecked index would show up as a write to section 0.
    for (uint32_t s = 0; s < 16; ++s) {
      const bool mine = k.written && s == k.section;
      EXPECT_EQ(Section(s, 0), mine ? 0xCAFEF00Du : 0u) << s;
      // The low half of status word 52 lands in the upper 16 bits: 0x12345678 shifted left by 16
      // leaves 0x56780000. Word 56 is stored whole at offset 0.
      EXPECT_EQ(Section(s, 4), mine ? 0x56780000u : 0u) << s;
    }
  }
}

TEST_F(SectionRestartTest, TheEventStartSetsTheTransitionAndHandsItToTheEmblemScene) {
  const ListedNodes nodes = ListEventNodes(kId, kId + 1);
  const uint32_t scene = block_ + 6840;  // the second character's block keeps the scene's words
  for (uint32_t i = 0; i < 32; ++i) Poke<uint8_t>(scene + i, 0x5A);
  for (uint32_t i = 0; i < 80; ++i) Poke<uint8_t>(Addr(sym::DemoInputRecords) + i, 0x77);
  // A nonzero start value, so the zero expected after the call proves that the end argument was
  // replaced.
  Poke<uint32_t>(nodes.node + offsetof(EventNode, end_argument), 0x1234);
  Call(sym::StartSectionRestart, kId, 4u);

  // Mode, pre-delay, frame, its countdown and reload, level.
  const uint32_t words[8] = {0, 0, 2, 0, 0, 2, 2, 255};
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Peek<uint32_t>(scene + 4 * i), words[i]) << i;
  for (uint32_t i = 0; i < 80; ++i) EXPECT_EQ(Peek<uint8_t>(Addr(sym::DemoInputRecords) + i), 0) << i;
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::ScreenFadeWords)), 255u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::ScreenFadeWords) + 4), 0xFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::ScreenFadeWords) + 8), 248u);
  EXPECT_EQ(B(92), 4u);
  EXPECT_EQ(B(312), 1u);  // the stage-start state takes its quick path

  const gp<EventNode> node(nodes.node);
  // The event listed under kId keeps its node but gets a new routine, which is how control passes
  // to the emblem scene. The other node's routine must stay 0, so the node is found by its id.
  EXPECT_EQ(node->routine.get(), Addr(sym::UpdateEmblemScene));
  EXPECT_EQ(node->end_routine.get(), Addr(sym::EmptyRoutine));
  EXPECT_EQ(node->end_argument.get(), 0u);
  EXPECT_EQ(gp<EventNode>(nodes.other)->routine.get(), 0u);
}

TEST_F(SectionRestartTest, AnUnlistedInstanceKeepsTheListAsItIs) {
  // Neither listed id equals kId, so the start finds no node to change. The section reset must
  // still happen, as word 92 shows.
  const ListedNodes nodes = ListEventNodes(kId + 2, kId + 1);
  Poke<uint32_t>(nodes.node + offsetof(EventNode, end_argument), 0x1234);
  Call(sym::StartSectionRestart, kId, 1u);
  EXPECT_EQ(gp<EventNode>(nodes.node)->routine.get(), 0u);
  EXPECT_EQ(gp<EventNode>(nodes.node)->end_argument.get(), 0x1234u);
  EXPECT_EQ(B(92), 1u);
}

// The second, third and fourth characters' libraries carry the reset on
// their layouts and the event start.
class SectionRestartLibraries : public SectionRestartTest,
                                public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SectionRestartLibraries() : SectionRestartTest(*GetParam()) {}
};

TEST_P(SectionRestartLibraries, TheCharactersRegisterTheirParts) {
  const std::string library = GetParam()->library;
  const bool tamo = library.find("tamo") != std::string::npos;
  const bool own_layout = library.find("ambrel") != std::string::npos || library.find("vostik") != std::string::npos;
  // Comparing two booleans checks both directions: the named libraries must register the routine,
  // and every other build must return null for it.
  EXPECT_EQ(ThisImage().RoutineOf(sym::StartSectionRestart) != nullptr, tamo || own_layout);
  EXPECT_EQ(ThisImage().RoutineOf(sym::ResetModeStateForSection) != nullptr, tamo || own_layout);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SectionRestartLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
