// The launcher dialog driven through ImGui frames without a display: keys go
// into the drawer's ImGui context, buttons are reached with Tab and pressed
// with Enter, as a keyboard player would.

#include "src/launcher/launcher_dialog/launcher_dialog.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "launcher_fixture.h"
#include "src/launcher/launcher_dialog/shader_preparation.h"
#include "test_images.h"
#include "xrt/base/filesystem.h"
#include "xrt/ui/imgui_drawer.h"
#include "xrt/ui/tests/recording_immediate_drawer.h"

namespace orvane::launcher::testing {
namespace {

namespace fs = std::filesystem;

// ImGui hides the part after ## but hashes it into the window's ID, and FocusOn looks the window
// up by this whole string. The title and the version, which MakeEnv sets to 1.5.5, must therefore
// match the dialog's own to the letter; otherwise FocusOn finds no window and returns false.
constexpr const char* kWindowName = "Quillomenta Orvane (recompiled) v1.5.5##orvane_launcher";

// Holds one drawer, at most one open dialog and a record of the callbacks the dialog made. Tests
// open a dialog with Open, drive it with Press and Choose, which draw the frames themselves, and
// then read the dialog's state or the recorded calls.
class LauncherDialogTest : public LauncherTest {
 protected:
  LauncherDialogTest() {
    drawer_.SetImmediateDrawer(&immediate_);
    // Child processes inherit both variables, so they have to be set before a job starts one. They
    // point into this test's own scratch folder, so no test sees the record of another.
    SetVariable("FAKE_ORVANE_PLAN", xrt::path_to_utf8(Path("plan.txt")));
    SetVariable("FAKE_ORVANE_RECORD", xrt::path_to_utf8(Path("record.txt")));
    fs::create_directories(Path("program"));
  }
  ~LauncherDialogTest() override {
    // Goes by the global pointer and not by dialog_, which keeps its old address after the dialog
    // has closed or a test has deleted it. This body runs before the members are destroyed, so
    // drawer_ is still there while the dialog goes.
    if (open_launcher_dialog) delete open_launcher_dialog;
  }

  LauncherDialog::Env MakeEnv() {
    LauncherDialog::Env env;
    env.exe_path = fs::path(ORVANE_FAKE_PROGRAM);
    env.exe_dir = Path("program");
    env.game_dir = GameDir();
    env.dlc_dir = DlcDir();
    env.version = "1.5.5";
    env.pavik_offered = true;
    // The callbacks capture this fixture and only take notes, so a test can tell both that a call
    // came and how often.
    env.on_finish = [this](bool fresh) { finishes_.push_back(fresh); };
    env.on_quit = [this] { ++quits_; };
    env.on_save_config = [this] { ++saves_; };
    return env;
  }

  // Draws one frame at once, because the window exists for FocusOn only after it has been drawn.
  // The returned reference is good until the dialog closes.
  LauncherDialog& Open(LauncherDialog::Env env, int32_t mode) {
    dialog_ = new LauncherDialog(&drawer_, std::move(env), mode);
    Frame();
    return *dialog_;
  }
  void PutGame() { Put("assets/default.xex", "XEX2"); }
  bool Closed() const { return open_launcher_dialog == nullptr; }

  void Frame() {
    xrt::ui::UIDrawContext context(nullptr, 1280, 720);
    drawer_.Draw(context);
  }
  void Key(ImGuiKey key, bool down) {
    ImGui::SetCurrentContext(drawer_.context());
    // ImGui queues the event and applies it when the next frame begins. The frame drawn here makes
    // each change of a key visible to the dialog before the next one is queued.
    ImGui::GetIO().AddKeyEvent(key, down);
    Frame();
  }
  void Press(ImGuiKey key) {
    Key(key, true);
    Key(key, false);
  }
  // Moves the keyboard focus to the widget `label` of the launcher window.
  bool FocusOn(const char* label) {
    ImGui::SetCurrentContext(drawer_.context());
    // Tab goes round the widgets, so a label that is not there would keep the loop going for good
    // without the limit of 40. The check comes before the key press: a widget that already has the
    // focus is found without a Tab.
    for (int i = 0; i < 40; ++i) {
      ImGuiWindow* window = ImGui::FindWindowByName(kWindowName);
      if (!window) return false;
      // The ID is hashed from the label and the window's own ID, so a widget drawn inside a child
      // window or under a pushed ID is not found this way.
      if (GImGui->NavId == window->GetID(label)) return true;
      Press(ImGuiKey_Tab);
    }
    return false;
  }
  // Focuses `label` and presses Enter on it.
  void Choose(const char* label) {
    // A failed ASSERT leaves only this function. The test that called Choose runs on, with the
    // failure recorded.
    ASSERT_TRUE(FocusOn(label)) << label;
    Press(ImGuiKey_Enter);
  }
  // Draws frames until `done` holds (at most ten seconds).
  template <typename Done>
  bool FramesUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before a frame is drawn, so no frame follows once it holds. That
    // matters where the awaited event also closes the dialog.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  void WriteGameImage(const fs::path& image) {
    WriteXdvdfsImage(image, {DiscFile("default.xex", "XEX2 image"),
                             DiscFolder("media", {DiscFile("stage.dat", "stage")})});
  }

  // Declared before drawer_, which keeps a pointer to it, so that it is destroyed after drawer_.
  xrt::ui::testing::RecordingImmediateDrawer immediate_;
  xrt::ui::ImGuiDrawer drawer_{nullptr, 64};
  LauncherDialog* dialog_ = nullptr;
  // One entry for each on_finish call, holding its argument. Comparing with {false} thus checks
  // the value and that there was exactly one call.
  std::vector<bool> finishes_;
  int quits_ = 0;
  int saves_ = 0;
};

TEST_F(LauncherDialogTest, OpensOnThePageOfItsMode) {
  struct Case {
    const char* what;
    int32_t mode;
    bool game;
    bool linked_game;  // default.xex is a link to the game's file
    bool source;
    LauncherPage page;
  };
  const Case cases[] = {
      {"setup without game", LauncherDialog::kSetupMode, false, false, false,
       LauncherPage::setup},
      {"setup with game: ready screen", LauncherDialog::kSetupMode, true, false, false,
       LauncherPage::done},
      {"setup with the game as a link: ready screen", LauncherDialog::kSetupMode, false, true,
       false, LauncherPage::done},
      {"settings", LauncherDialog::kSettingsMode, true, false, false, LauncherPage::settings},
      {"an unusable source", LauncherDialog::kSetupMode, true, false, true, LauncherPage::setup},
  };
  for (const Case& c : cases) {
    // The cases share one scratch folder, so the game of the case before has to go. A link is
    // removed itself; the file it leads to, under kept, stays.
    fs::remove_all(GameDir());
    if (c.game) PutGame();
    if (c.linked_game) {
      Put("kept/default.xex", "XEX2");
      if (!Link("assets/default.xex", Path("kept/default.xex"))) continue;  // no links here
    }
    LauncherDialog::Env env = MakeEnv();
    // With the game in place this case would open on the ready screen, as the second one does. The
    // source that does not exist is what keeps it on the setup page, with a notice and without a
    // job.
    if (c.source) env.setup_source = Path("nothing here");
    LauncherDialog& dialog = Open(std::move(env), c.mode);
    EXPECT_EQ(dialog.page(), c.page) << c.what;
    if (c.source) {
      EXPECT_FALSE(dialog.notice().empty()) << c.what;
    }
    EXPECT_FALSE(dialog.job_running()) << c.what;
    // Waiting for the user, the window has nothing to draw anew once its
    // first frames have settled.
    EXPECT_FALSE(dialog.Animates()) << c.what;
    Frame();
    Frame();
    EXPECT_FALSE(drawer_.WantsFrame()) << c.what;
    // Makes room for the next case's dialog. The last one is deleted here too, so the fixture's
    // destructor finds none.
    delete dialog_;
  }
}

TEST_F(LauncherDialogTest, PlayWaitsForTheKeyToBeReleased) {
  PutGame();
  LauncherDialog& dialog = Open(MakeEnv(), LauncherDialog::kSetupMode);
  ASSERT_EQ(dialog.page(), LauncherPage::done);
  ASSERT_TRUE(FocusOn("Play"));
  // Only the press is sent, and the next frames pass with the key held. Enter has chosen Play by
  // now, but neither on_finish nor the closing may happen yet.
  Key(ImGuiKey_Enter, true);
  Frame();
  Frame();
  EXPECT_TRUE(finishes_.empty());
  EXPECT_FALSE(Closed());
  EXPECT_TRUE(dialog.Animates()) << "Play waits for the key";
  // The release and its frame let the dialog finish and close. The reference dialog must not be
  // used after this line.
  Key(ImGuiKey_Enter, false);
  EXPECT_EQ(finishes_, std::vector<bool>{false});
  EXPECT_TRUE(Closed());
}

TEST_F(LauncherDialogTest, TheBackKeyOnEachPage) {
  // Setup ignores it.
  LauncherDialog& setup = Open(MakeEnv(), LauncherDialog::kSetupMode);
  Press(ImGuiKey_Escape);
  EXPECT_EQ(setup.page(), LauncherPage::setup);
  // Settings goes back to setup, its return page at first.
  Choose("Settings");
  ASSERT_EQ(setup.page(), LauncherPage::settings);
  Press(ImGuiKey_Escape);
  EXPECT_EQ(setup.page(), LauncherPage::setup);
  delete dialog_;

  // Entered from the done page with the game there, it returns there.
  PutGame();
  LauncherDialog& done = Open(MakeEnv(), LauncherDialog::kSetupMode);
  Choose("Settings");
  ASSERT_EQ(done.page(), LauncherPage::settings);
  Press(ImGuiKey_Escape);
  EXPECT_EQ(done.page(), LauncherPage::done);
  delete dialog_;

  // Over the running game it closes the settings screen once the key is up.
  LauncherDialog::Env env = MakeEnv();
  env.in_game = true;
  // Calling an empty std::function throws, so this also shows that closing over the running game
  // does without on_finish.
  env.on_finish = nullptr;
  Open(std::move(env), LauncherDialog::kSettingsMode);
  // Press would send both halves at once; sending them apart lets the test look at the dialog
  // while the key is down.
  Key(ImGuiKey_Escape, true);
  EXPECT_FALSE(Closed());
  Key(ImGuiKey_Escape, false);
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(finishes_.empty());
}

TEST_F(LauncherDialogTest, ASetupSourceRunsFromExtractionToPlay) {
  WriteGameImage(Path("my copy.iso"));
  LauncherDialog::Env env = MakeEnv();
  env.pavik_offered = false;
  env.setup_source = Path("my copy.iso");
  Open(std::move(env), LauncherDialog::kSetupMode);
  // Waits for the callback and not for a page, since the dialog is gone by the time the wait ends.
  // No key is sent: a source given at the start leads to play by itself when the extraction
  // succeeds.
  ASSERT_TRUE(FramesUntil([this] { return !finishes_.empty(); }));
  EXPECT_EQ(finishes_, std::vector<bool>{false});
  EXPECT_TRUE(Closed());
  EXPECT_EQ(Get("assets/default.xex"), "XEX2 image");
  EXPECT_EQ(Get("assets/media/stage.dat"), "stage");
}

// A failed extraction leaves what it wrote, default.xex included; the done
// page tells the user not to play from it.
TEST_F(LauncherDialogTest, AFailedExtractionLeavesWhatItWrote) {
  const fs::path image = Path("cut.iso");
  // The content is 100000 bytes long so that cutting 50000 off the image ends inside this file and
  // leaves default.xex whole.
  WriteXdvdfsImage(image, {DiscFile("default.xex", "XEX2 image"),
                           DiscFolder("media", {DiscFile("stage.dat", std::string(100000, 's'))})});
  fs::resize_file(image, fs::file_size(image) - 50000);  // the last file's data runs past the end
  LauncherDialog::Env env = MakeEnv();
  env.pavik_offered = false;
  env.setup_source = image;
  LauncherDialog& dialog = Open(std::move(env), LauncherDialog::kSetupMode);
  // The done page is reached after a failure as well, so the page alone says nothing about
  // success. What sets this run apart from a good one is that on_finish is not called.
  ASSERT_TRUE(FramesUntil([&] { return !dialog.job_running() && dialog.page() == LauncherPage::done; }));
  EXPECT_TRUE(finishes_.empty());
  EXPECT_TRUE(fs::exists(Path("assets/default.xex")));
}

TEST_F(LauncherDialogTest, ATypedPathIsUsedWithoutItsBlanks) {
  WriteGameImage(Path("copy.iso"));
  LauncherDialog::Env env = MakeEnv();
  env.pavik_offered = false;
  LauncherDialog& dialog = Open(std::move(env), LauncherDialog::kSetupMode);
  ASSERT_TRUE(FocusOn("##path"));
  // A path of blanks alone counts as no path: Enter starts no job and the page stays.
  ImGui::GetIO().AddInputCharactersUTF8("   ");
  Press(ImGuiKey_Enter);
  EXPECT_EQ(dialog.page(), LauncherPage::setup);
  EXPECT_FALSE(dialog.job_running());
  // Enter again edits the field, which still holds the blanks.
  Press(ImGuiKey_Enter);
  // Two blanks follow the path. With them left on, the name would not be that of the image, and
  // the extraction could not report game_ready.
  ImGui::GetIO().AddInputCharactersUTF8((xrt::path_to_utf8(Path("copy.iso")) + "  ").c_str());
  Press(ImGuiKey_Enter);
  ASSERT_TRUE(FramesUntil([&] { return dialog.page() == LauncherPage::done; }));
  EXPECT_EQ(dialog.extraction().status, SetupStatus::game_ready) << dialog.extraction().message;
  // The ready screen offers Play.
  Choose("Play");
  // A typed path stops at the ready screen, unlike a setup source, so on_finish comes only after
  // Play was chosen.
  EXPECT_EQ(finishes_, std::vector<bool>{false});
}

TEST_F(LauncherDialogTest, SavingWritesTheRendererLine) {
  // The file has Windows line ends and a section but no renderer line. The new line has to go
  // above [Display], since below it the key would belong to that section, and it takes over the
  // file's \r\n.
  Put("program/orvane.ini", "[Display]\r\nvsync = 1\r\n");
  LauncherDialog& dialog = Open(MakeEnv(), LauncherDialog::kSettingsMode);
  dialog.set_renderer_pavik(true);
  Choose("Save");
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(Get("program/orvane.ini"), "orvane_renderer = pavik\r\n[Display]\r\nvsync = 1\r\n");
  EXPECT_EQ(dialog.settings_message(),
            "Saved to orvane.ini. The renderer and the window size apply at the next start. Pavik "
            "has no shaders yet: prepare them above, or the game draws nothing on it.");

  // An orvane.ini that can't be read stays as it is.
  fs::remove(Path("program/orvane.ini"));
  // A folder with something in it stands where the file should be, so reading it as a file fails.
  // The folder must still be there after the failed save.
  fs::create_directories(Path("program/orvane.ini/in"));
  dialog.SaveSettings();
  // rfind with position 0 tests for a prefix; the rest of the message may differ from one system
  // to another.
  EXPECT_EQ(dialog.settings_message().rfind("Could not save: cannot read ", 0), 0u)
      << dialog.settings_message();
  EXPECT_TRUE(fs::is_directory(Path("program/orvane.ini/in")));
}

TEST_F(LauncherDialogTest, TheDlcListShowsTheContentPackages) {
  // Sizes are rounded down to whole KB: 4 + 2043 = 2047 bytes show as 1 KB, and a.pkg with 4 +
  // 4096 = 4100 bytes as 4 KB. b.pkg is written first but listed second, as the list is sorted by
  // name. The other two files are left out: one begins with other text, and one is shorter than
  // the four-byte mark.
  Put("dlc/b.pkg", "CON " + std::string(2043, 'x'));
  Put("dlc/a.pkg", "LIVE" + std::string(4096, 'x'));
  Put("dlc/notes.txt", "just text");
  Put("dlc/tiny", "CO");
  LauncherDialog& dialog = Open(MakeEnv(), LauncherDialog::kSettingsMode);
  EXPECT_EQ(dialog.dlc_list(), (std::vector<std::string>{"a.pkg  (4 KB)", "b.pkg  (1 KB)"}));
  EXPECT_EQ(dialog.shader_status(), "Pavik shaders: not prepared yet (Pavik would draw nothing)");
}

TEST_F(LauncherDialogTest, AShaderJobFromSettingsReturnsThere) {
  PutGame();
  LauncherDialog& dialog = Open(MakeEnv(), LauncherDialog::kSettingsMode);
  // The program folder holds no pavik_tools here, so the job ends with an error. It shows as the
  // settings page's message, because the job was started from there.
  Choose("Prepare the shaders");
  ASSERT_TRUE(FramesUntil([&] { return !dialog.job_running(); }));
  EXPECT_EQ(dialog.page(), LauncherPage::settings);
  EXPECT_EQ(dialog.settings_message(),
            "Shaders: no pavik_tools/shader_common.h: the pavik_tools folder that ships with the "
            "port is incomplete");
}

// Adds a job that is still running when the test begins, for the ways of stopping one.
class RunningJobTest : public LauncherDialogTest {
 protected:
  // A shader job whose first child run never ends.
  LauncherDialog& StartHangingJob() {
    PutGame();
    // Gets the job past the check that ends it in AShaderJobFromSettingsReturnsThere.
    Put("program/pavik_tools/shader_common.h", "// common");
    Put("plan.txt", "hang=dump\n");
    LauncherDialog& dialog = Open(MakeEnv(), LauncherDialog::kSettingsMode);
    Choose("Prepare the shaders");
    // The record file appears once the child runs, so whatever the test does next meets a live
    // child. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(FramesUntil([this] { return fs::exists(Path("record.txt")); }));
    return dialog;
  }
};

TEST_F(RunningJobTest, TheBackKeyCancelsAndTheResultShows) {
  LauncherDialog& dialog = StartHangingJob();
  EXPECT_EQ(dialog.page(), LauncherPage::progress);
  // The job's progress shows without input.
  EXPECT_TRUE(dialog.Animates());
  Press(ImGuiKey_Escape);
  // The key only asks the job to stop. The dialog needs further frames until the job has ended and
  // its result is on the page.
  ASSERT_TRUE(FramesUntil([&] { return !dialog.job_running(); }));
  EXPECT_EQ(dialog.page(), LauncherPage::settings);
  EXPECT_EQ(dialog.settings_message(), "Shaders: Cancelled.");
  EXPECT_FALSE(dialog.Animates());
}

TEST_F(RunningJobTest, ClosingTheDialogStopsTheJobFirst) {
  StartHangingJob();
  const auto start = std::chrono::steady_clock::now();
  // The child never ends by itself, so a destructor that merely waited for the job would hang
  // here. The bound of five seconds also catches one that stops it too late.
  delete dialog_;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(Closed());
}

}  // namespace
}  // namespace orvane::launcher::testing
