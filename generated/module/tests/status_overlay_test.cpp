#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/module/tests/overlay_fixture.h"

namespace orvane::module {
namespace {

// Each library's overlay block: its size, where the stage block's address,
// the panel records and the continue dim level lie, the side panel block's
// size and where the game block keeps it (0: a block of its own), and
// whether the set-up turns the status display's score glow off.
struct OverlayLayout {
  std::string library;
  uint32_t size, stage_at, panels_at, continue_dim_at, side_size, side_in_game_block;
  bool clears_glow;
};
const std::vector<OverlayLayout> kLayouts = {
    {"orvane_sela_ruzarera", 324, 44, 48, 4, 36, 0, false},
    {"orvane_tamo_ruzarera", 324, 44, 48, 4, 36, 0, false},
    {"orvane_tamo_normal", 324, 44, 48, 4, 36, 0, false},
    {"orvane_vostik_ruzarera", 320, 40, 44, 4, 36, 0, false},
    {"orvane_vostik_normal", 320, 40, 44, 4, 36, 0, false},
    {"orvane_ambrel_ruzarera", 332, 52, 56, 12, 36, 0, false},
    {"orvane_ambrel_normal", 332, 52, 56, 12, 36, 0, false},
    {"orvane_sela_normal", 380, 60, 64, 12, 56, 9528, true},
};
const OverlayLayout& LayoutOf(const BuildDescriptor& build) {
  for (const OverlayLayout& l : kLayouts) {
    if (l.library == build.library) return l;
  }
  ADD_FAILURE() << build.library;
  return kLayouts[0];
}

class OverlaySetUpTest : public OverlayTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  OverlaySetUpTest() : OverlayTest(*GetParam(), {}) {}
  uint32_t Block() { return Addr(sym::StatusOverlayBlock); }
  // The side panel block: in the module's game block, or a block of its own.
  uint32_t SidePanel(const OverlayLayout& l) {
    return l.side_in_game_block != 0 ? Addr(sym::PlayerBlock) + l.side_in_game_block : Addr(sym::SidePanelBlock);
  }
};

TEST_P(OverlaySetUpTest, ClearsAndStartsTheThreeBlocksAndHandsTheEventItsRoutines) {
  const OverlayLayout& l = LayoutOf(*GetParam());
  // The game block has room for a side panel it keeps.
  if (l.side_in_game_block != 0) {
    EXPECT_GE(ThisImage().symbols()[sym::PlayerBlock.index].size, l.side_in_game_block + l.side_size);
  }
  std::memset(HostOf(Block()), 0xAA, 380);
  std::memset(HostOf(SidePanel(l)), 0xAA, l.side_size);
  std::memset(HostOf(Addr(sym::GaugeBlock)), 0xAA, 148);
  SetWord(sym::StatusGlowEnable, 0xAAAAAAAA);
  const uint32_t stage = 0x884F67C8;
  Call(sym::InitStatusOverlay, kKey, stage);

  for (uint32_t at = 0; at < l.size; at += 4) {
    SCOPED_TRACE(at);
    const uint32_t w = Peek<uint32_t>(Block() + at);
    if (at == l.stage_at) {
      EXPECT_EQ(w, stage);
    } else if (at < l.panels_at || at >= l.panels_at + 272) {
      EXPECT_EQ(w, 0u);
    }
  }
  // Nothing past the library's block is touched (the data room is 380 bytes).
  if (l.size < 380) {
    EXPECT_EQ(Peek<uint8_t>(Block() + l.size), 0xAAu);
  }
  for (uint32_t n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const uint32_t panel = Block() + l.panels_at + 136 * n;
    for (uint32_t at = 0; at < 24; at += 4) EXPECT_EQ(Peek<uint32_t>(panel + at), 0u) << at;
    // Portrait, label and free-running counters: frame, countdown, reload.
    EXPECT_EQ(Peek<uint32_t>(panel + 24), 0x00000202u);
    EXPECT_EQ(Peek<uint32_t>(panel + 28), 0x00000202u);
    EXPECT_EQ(Peek<uint32_t>(panel + 32), 0x00000101u);
    EXPECT_EQ(Peek<uint32_t>(panel + 36), 32u);
    EXPECT_EQ(Peek<uint32_t>(panel + 40), 4u);
    EXPECT_EQ(Peek<uint32_t>(panel + 44), 0u);
    EXPECT_EQ(Peek<uint32_t>(panel + 48), 1u);
    for (uint32_t at = 52; at < 136; at += 4) EXPECT_EQ(Peek<uint32_t>(panel + at), 0u) << at;
  }

  const uint32_t side = SidePanel(l);
  for (uint32_t at = 0; at < l.side_size; at += 4) {
    const uint32_t expected = at == 12 ? 240u : at == 20 ? 0xFFF00000u : at == 32 ? stage : 0u;
    EXPECT_EQ(Peek<uint32_t>(side + at), expected) << at;
  }
  const uint32_t gauge = Addr(sym::GaugeBlock);
  for (uint32_t at = 0; at < 148; at += 4) {
    const uint32_t expected = at == 16 ? 241u : at == 32 ? 2u : 0u;
    EXPECT_EQ(Peek<uint32_t>(gauge + at), expected) << at;
  }
  // The glow enable word that the first character's normal module's status
  // display reads.
  EXPECT_EQ(WordAt(sym::StatusGlowEnable), l.clears_glow ? 0u : 0xAAAAAAAAu);

  EXPECT_EQ(Peek<uint32_t>(node_ + 28), Block());
  EXPECT_EQ(Peek<uint32_t>(node_ + 20), Block());
  EXPECT_EQ(Peek<uint32_t>(node_ + 16), Addr(sym::EmptyRoutineStatusOverlay));
  EXPECT_EQ(Peek<uint32_t>(node_ + 12), Addr(sym::UpdateStatusOverlay));
  for (uint32_t at = 12; at < 32; at += 4) EXPECT_EQ(Peek<uint32_t>(other_node_ + at), 0u) << at;
}

TEST_P(OverlaySetUpTest, WithoutItsNodeTheEventKeepsNoRoutines) {
  Call(sym::InitStatusOverlay, kKey + 5, 0x884F67C8u);
  for (const uint32_t node : {node_, other_node_}) {
    for (uint32_t at = 12; at < 32; at += 4) EXPECT_EQ(Peek<uint32_t>(node + at), 0u) << at;
  }
}

// The frame routines that a library's own version replaces are not
// registered there; the set-up, the continue prompt, the position sample
// (the first character's normal module's own there), the accessors and the
// scenes are everywhere.
TEST_P(OverlaySetUpTest, RegistersTheFrameRoutinesOfItsOwnVersionOnly) {
  const std::string library = GetParam()->library;
  const bool common = library.find("ambrel") == std::string::npos && library != "orvane_sela_normal";
  const bool shared = library != "orvane_sela_normal";
  EXPECT_EQ(ThisImage().RoutineOf(sym::UpdateStatusOverlay) != nullptr, common);
  EXPECT_NE(ThisImage().RoutineOf(sym::DrawContinuePrompt), nullptr);
  const bool panels = library.find("sela_ruzarera") != std::string::npos ||
                      library.find("tamo") != std::string::npos;
  // The third character's libraries and the first character's normal module
  // draw their own status display there; the fourth character has a join
  // prompt of its own.
  EXPECT_EQ(ThisImage().RoutineOf(sym::DrawPlayerPanel) != nullptr,
            panels || !shared || library.find("ambrel") != std::string::npos);
  const bool prompt = panels || library.find("vostik") != std::string::npos;
  EXPECT_EQ(ThisImage().RoutineOf(sym::UpdateJoinPrompt) != nullptr, prompt);
  // The first character's normal module's status extras are the fourth
  // character's indicator step.
  EXPECT_EQ(ThisImage().RoutineOf(sym::DrawPlayerStatusExtras) != nullptr, !shared);
  for (CodeSymbol s : {sym::InitStatusOverlay, sym::SamplePlayerPosition, sym::GetOverlayPanelOffset,
                       sym::SetTallyEntry, sym::ClearTallyEntries, sym::SetTallyTarget, sym::InitFadeSceneA,
                       sym::UpdateFadeSceneA, sym::UpdateFadeSceneB, sym::UpdateEmblemScene}) {
    EXPECT_NE(ThisImage().RoutineOf(s), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, OverlaySetUpTest, ::testing::ValuesIn(AllBuilds()), BuildName);

class OverlayAccessorTest : public OverlayTest {
 protected:
  OverlayAccessorTest() : OverlayTest(kSelaRuzareraBuild, {}) {}
};

TEST_F(OverlayAccessorTest, TallyEntriesAndThePanelOffset) {
  const uint32_t gauge = Addr(sym::GaugeBlock);
  std::memset(HostOf(gauge), 0xAA, 148);
  Poke<int32_t>(Addr(sym::StatusOverlayBlock) + 8, -3 * kPx);
  EXPECT_EQ(Call<int32_t>(sym::GetOverlayPanelOffset), -3 * kPx);

  for (uint32_t i = 0; i < 8; ++i) Call(sym::SetTallyEntry, i, 100 + i, 200 + i);
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Peek<uint32_t>(gauge + 40 + 4 * i), 100 + i);
    EXPECT_EQ(Peek<uint32_t>(gauge + 72 + 4 * i), 200 + i);
  }
  // An index past the eight entries writes nothing.
  std::vector<uint8_t> before(HostOf(gauge), HostOf(gauge) + 148);
  Call(sym::SetTallyEntry, 8u, 1u, 2u);
  Call(sym::SetTallyEntry, 0xFFFFFFFFu, 1u, 2u);
  EXPECT_EQ(std::vector<uint8_t>(HostOf(gauge), HostOf(gauge) + 148), before);

  Call(sym::SetTallyTarget, 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(gauge + 136), 0x1234u);
  Call(sym::ClearTallyEntries);
  for (uint32_t at = 40; at < 136; at += 4) EXPECT_EQ(Peek<uint32_t>(gauge + at), 0u) << at;
  // The state and the target word stay.
  EXPECT_EQ(Peek<uint32_t>(gauge), 0xAAAAAAAAu);
  EXPECT_EQ(Peek<uint32_t>(gauge + 136), 0x1234u);
}

}  // namespace
}  // namespace orvane::module
