/*
 * Checks the console, settings, debug and achievement dialogs without a window or GPU. The console
 * and settings tests call the dialogs' own methods and draw no frame; the last test builds each
 * kind of dialog from a table and draws it into a recording drawer. A fake ring takes the place of
 * the log, and a setting registered for the test gives the settings dialog something to assign.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recording_immediate_drawer.h"
#include "xrt/base/setting.h"
#include "xrt/ui/achievement_dialogs.h"
#include "xrt/ui/console_dialog.h"
#include "xrt/ui/debug_overlay_dialog.h"
#include "xrt/ui/imgui_drawer.h"
#include "xrt/ui/settings_dialog.h"

namespace xrt::ui {
namespace {

using testing::RecordingImmediateDrawer;

// A ring like the log capture sink's: `capacity` entries of all ever added.
class FakeRing final : public LogRing {
 public:
  explicit FakeRing(size_t capacity) : capacity_(capacity) {}
  void Add(std::string line) { all_.push_back(LogRingEntry{2, "core", std::move(line)}); }
  // Gives the entries from index seen on that the ring still holds, and returns the count to pass
  // next time. With capacity 4, seven entries and seen at 2, the oldest held is 7 - 4 = 3, so
  // indexes 3 to 6 come out and index 2 is lost.
  uint64_t ReadSince(uint64_t seen, std::vector<LogRingEntry>& out) const override {
    const uint64_t total = all_.size();
    // The comparison comes first because the unsigned subtraction would wrap while the ring isn't
    // full.
    const uint64_t oldest = total > capacity_ ? total - capacity_ : 0;
    for (uint64_t i = std::max(seen, oldest); i < total; ++i) out.push_back(all_[i]);
    return total;
  }

 private:
  size_t capacity_;
  std::vector<LogRingEntry> all_;
};

std::vector<std::string> Lines(const ConsoleDialog& console) {
  std::vector<std::string> lines;
  for (const LogRingEntry& entry : console.lines()) lines.push_back(entry.line);
  return lines;
}

TEST(ConsoleDialogTest, TakesInEachMessageOnceAndKeepsTheLatest) {
  ImGuiDrawer drawer(nullptr, 64);
  auto ring = std::make_shared<FakeRing>(4);
  ConsoleDialog console(&drawer, ring);
  ring->Add("one");
  ring->Add("two");
  console.Refresh();
  // With nothing new in the ring, the second look must add nothing.
  console.Refresh();
  EXPECT_EQ(Lines(console), (std::vector<std::string>{"one", "two"}));
  // More than the ring holds arrive between two looks: the oldest are gone.
  for (const char* line : {"3", "4", "5", "6", "7"}) ring->Add(line);
  console.Refresh();
  EXPECT_EQ(Lines(console), (std::vector<std::string>{"one", "two", "4", "5", "6", "7"}));
}

TEST(ConsoleDialogTest, HoldsAtMostItsLineCount) {
  ImGuiDrawer drawer(nullptr, 64);
  auto ring = std::make_shared<FakeRing>(100000);
  ConsoleDialog console(&drawer, ring);
  for (size_t i = 0; i < ConsoleDialog::kMaxLines + 10; ++i) ring->Add(std::to_string(i));
  console.Refresh();
  ASSERT_EQ(console.lines().size(), ConsoleDialog::kMaxLines);
  EXPECT_EQ(console.lines().front().line, "10");
}

class SettingsDialogTest : public ::testing::Test {
 protected:
  // Made anew for each test, so a value set in one doesn't carry over; the dialog finds it by this
  // name.
  cvar::Setting<int32_t> number_{"ui_test_number", 5, "Test", "A number"};
};

TEST_F(SettingsDialogTest, AppliesTextAndReportsRefusals) {
  ImGuiDrawer drawer(nullptr, 64);
  SettingsDialog dialog(&drawer, "orvane.ini", [] { return true; });
  EXPECT_TRUE(dialog.Apply("ui_test_number", "12"));
  EXPECT_EQ(number_.value(), 12);
  // Text that is no number is refused and leaves the 12 in place.
  EXPECT_FALSE(dialog.Apply("ui_test_number", "twelve"));
  EXPECT_EQ(number_.value(), 12);
}

TEST_F(SettingsDialogTest, SaysWhetherTheSaveWorked) {
  ImGuiDrawer drawer(nullptr, 64);
  // Held by reference in the action, so the same dialog sees one save work and the next fail.
  bool works = true;
  SettingsDialog dialog(&drawer, "orvane.ini", [&] { return works; });
  EXPECT_TRUE(dialog.Save());
  EXPECT_EQ(dialog.status(), "Saved to orvane.ini");
  works = false;
  EXPECT_FALSE(dialog.Save());
  EXPECT_EQ(dialog.status(), "Could not save the settings to orvane.ini (see the log)");
}

// Every dialog draws something and says whether it takes the player's input.
TEST(DialogsTest, EachDialogDraws) {
  const struct {
    const char* what;
    bool withholds_input;
    std::function<std::unique_ptr<ImGuiDialog>(ImGuiDrawer*)> make;
  } cases[] = {
      {"debug overlay", false,
       [](ImGuiDrawer* drawer) {
         return std::make_unique<DebugOverlayDialog>(drawer, [] {
           return FrameStats{60.0, 16.7, 42};
         });
       }},
      {"debug overlay without statistics", false,
       [](ImGuiDrawer* drawer) { return std::make_unique<DebugOverlayDialog>(drawer, nullptr); }},
      {"console", true,
       [](ImGuiDrawer* drawer) {
         auto ring = std::make_shared<FakeRing>(16);
         ring->Add("a message");
         return std::make_unique<ConsoleDialog>(drawer, ring);
       }},
      {"settings", true,
       [](ImGuiDrawer* drawer) {
         return std::make_unique<SettingsDialog>(drawer, "orvane.ini", [] { return true; });
       }},
      {"achievements", true,
       [](ImGuiDrawer* drawer) {
         return std::make_unique<AchievementsOverlayDialog>(drawer, [] {
           return std::vector<AchievementInfo>{{1, "First", "Do a thing", 10, true},
                                               {2, "Second", "Do more", 20, false}};
         });
       }},
      {"achievement toast", false,
       [](ImGuiDrawer* drawer) {
         auto toast = std::make_unique<AchievementToastDialog>(drawer);
         toast->Notify(AchievementInfo{1, "First", "Do a thing", 10, true});
         return toast;
       }},
  };
  for (const auto& c : cases) {
    RecordingImmediateDrawer immediate;
    ImGuiDrawer drawer(nullptr, 64);
    drawer.SetImmediateDrawer(&immediate);
    std::unique_ptr<ImGuiDialog> dialog = c.make(&drawer);
    UIDrawContext context(nullptr, 1280, 720);
    // A window that sizes itself shows from its second frame on.
    drawer.Draw(context);
    drawer.Draw(context);
    // Asked while the dialog is still open, since the answer follows the open dialogs.
    EXPECT_EQ(drawer.WithholdsInput(), c.withholds_input) << c.what;
    EXPECT_FALSE(immediate.draws.empty()) << c.what;
    // The dialog goes first, then the recording drawer is detached while it still exists, since
    // the ImGui drawer's textures belong to it.
    dialog.reset();
    drawer.SetImmediateDrawer(nullptr);
  }
}

}  // namespace
}  // namespace xrt::ui
