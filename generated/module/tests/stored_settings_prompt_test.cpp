// The save-settings prompt per library: the modules that keep no stored
// image pass it through a block given back at once (twice once the menu
// has restored its block); the others keep the settings in their save
// area.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kConfirm = 0x10, kCursorDown = 0x2;
constexpr uint32_t kStoredBodyBytes = 630;

// Plays the prompt frame by frame through the step installed in StepState, with doubles that note
// the texts drawn and whether each released block matched the live header and body.
class StoredSettingsPrompt : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  StoredSettingsPrompt() : ModuleTest(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::QueueDebugText, [this](PPCContext& c, uint8_t*) {
      texts_.push_back(static_cast<uint32_t>(c.r6));
    });
    RegisterRoutine(ThisImage(), sym::ReturnToDebugMenu);
    RegisterRoutine(ThisImage(), sym::AllocPhysicalBlock, [this](PPCContext& c, uint8_t*) {
      c.r3 = Alloc(static_cast<uint32_t>(c.r3));
    });
    RegisterRoutine(ThisImage(), sym::FreePhysicalBlock, [this](PPCContext& c, uint8_t*) {
      const uint32_t block = static_cast<uint32_t>(c.r3);
      const uint32_t header = Build().stored_header_bytes;
      passed_.push_back(std::memcmp(HostOf(block), HostOf(Addr(sym::StoredHeader)), header) == 0 &&
                        std::memcmp(HostOf(block + header), HostOf(Addr(sym::StoredBody)), kStoredBodyBytes) == 0);
    });
    for (uint32_t i = 0; i < kStoredBodyBytes; ++i) *HostOf(Addr(sym::StoredBody) + i) = static_cast<uint8_t>(i + 3);
    for (uint32_t i = 0; i < 28; ++i) *HostOf(Addr(sym::StoredHeader) + i) = static_cast<uint8_t>(0x60 + i);
    // The filler makes any store into the save area visible, and its absence too.
    std::memset(HostOf(Addr(sym::DebugSaveArea)), 0xEE, 508);
  }
  bool PassesTheImage() const {
    return GetParam() == &kSelaNormalBuild || GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  }
  // Calls whatever routine stands in word 3 of StepState with word 4 as its argument, so a step
  // that installs a successor is followed without help. The texts are cleared first, so Drew
  // speaks of the latest frame only.
  uint32_t Frame(uint32_t repeat = 0, uint32_t pressed = 0) {
    Poke<uint32_t>(Addr(sym::PadStates) + 8, pressed);
    Poke<uint32_t>(Addr(sym::PadStates) + 12, repeat);
    texts_.clear();
    GuestContext c = Guest();
    return c.Call<uint32_t>(WordAt(sym::StepState, 3), WordAt(sym::StepState, 4));
  }
  bool Drew(DataSymbol text) {
    for (const uint32_t t : texts_) {
      if (t == Addr(text)) return true;
    }
    return false;
  }

  std::vector<uint32_t> texts_;
  std::vector<bool> passed_;
};

TEST_P(StoredSettingsPrompt, YesStoresOnTheSecondFrameTheLibrarysWay) {
  // The flag goes into word 0 of StepState; with 1 the image passes through two blocks instead of
  // one.
  for (const uint32_t menu_flag : {0u, 1u}) {
    SCOPED_TRACE(menu_flag);
    passed_.clear();
    SetWord(sym::StepState, menu_flag, 0);
    EXPECT_EQ(Call<uint32_t>(sym::SaveDebugSettingsStarter, 7u), 1u);
    // The cursor starts on the yes row, so confirming at once accepts. This frame and the next
    // show the saving text, the third stores and shows the saved text, and the fourth answers 0
    // with the return to the menu installed.
    EXPECT_EQ(Frame(0, kConfirm), 1u);
    EXPECT_TRUE(Drew(sym::DebugSavingText));
    EXPECT_EQ(Frame(), 1u);
    EXPECT_TRUE(Drew(sym::DebugSavingText));
    EXPECT_TRUE(passed_.empty());
    EXPECT_EQ(Frame(), 1u);
    EXPECT_TRUE(Drew(sym::DebugSavedText));
    if (PassesTheImage()) {
      // Nothing is kept: the save area stays as it was.
      EXPECT_EQ(passed_, std::vector<bool>(menu_flag != 0 ? 2 : 1, true));
      EXPECT_EQ(*HostOf(Addr(sym::DebugSaveArea)), 0xEE);
    } else {
      EXPECT_TRUE(passed_.empty());
      EXPECT_EQ(std::memcmp(HostOf(Addr(sym::DebugSaveArea)), HostOf(Addr(sym::DebugSettingsBlock)), 28), 0);
    }
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(WordAt(sym::StepState, 3), Addr(sym::ReturnToDebugMenu));
    EXPECT_EQ(WordAt(sym::StepState, 4), 10u);
    // The filler is put back so that the second round shows its own store and not the first one's.
    std::memset(HostOf(Addr(sym::DebugSaveArea)), 0xEE, 508);
  }
}

TEST_P(StoredSettingsPrompt, NoGoesOnWithoutStoringAndBothDirectionsMoveUp) {
  EXPECT_EQ(Call<uint32_t>(sym::SaveDebugSettingsStarter, 7u), 1u);
  Frame(kCursorDown);
  EXPECT_EQ(WordAt(sym::SaveDebugSettingsWords), 1u);
  // With both direction bits set the cursor goes from 1 back to 0, so the up bit wins over the
  // down bit.
  Frame(kCursorDown | 0x1);
  EXPECT_EQ(WordAt(sym::SaveDebugSettingsWords), 0u);
  // Back to row 1, the no row, before confirming. That answer skips the saving text and shows the
  // saved text in the same frame.
  Frame(kCursorDown);
  EXPECT_EQ(Frame(0, kConfirm), 1u);
  EXPECT_TRUE(Drew(sym::DebugSavedText));
  EXPECT_FALSE(Drew(sym::DebugSavingText));
  EXPECT_EQ(Frame(), 0u);
  EXPECT_TRUE(passed_.empty());
  EXPECT_EQ(*HostOf(Addr(sym::DebugSaveArea)), 0xEE);
}

INSTANTIATE_TEST_SUITE_P(Libraries, StoredSettingsPrompt, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
