/*
 * Exercises the settings file orvane.ini: loading it into cvars and paths, merging new values into
 * its text, and saving the cvars back. Load and save cases work in a temporary Folder and compare
 * cvars, paths or file bytes, while the merge cases work on strings alone. The cvars are shared by
 * the whole process and outlive a case. Load and save cases therefore begin from SetBaseline, and
 * a case that sets cvars outside the baseline puts those back at its end.
 */
#include "src/main/orvane_ini.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "src/ui/xrt_app/xrt_app.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each object, removed with its contents when the object goes out of
// scope.
class Folder {
 public:
  Folder() {
    static std::atomic<int> counter{0};
    // The counter keeps apart the folders of one process, and the random number those of test
    // processes running at the same time, whose counters both start at 0.
    path_ = fs::temp_directory_path() /
            ("orvane_ini_test_" + std::to_string(std::random_device()()) + "_" +
             std::to_string(counter++));
    fs::create_directories(path_);
  }
  ~Folder() {
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor. A folder that cannot be removed stays behind without failing the case.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& text) const {
    // Binary mode keeps the line ends as a case gives them, on Windows too. The temporary stream
    // is closed at the end of the statement, so the file is complete when Write returns.
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  // Returns the bytes unconverted, so "\r\n" stays visible to the comparison. A file that cannot
  // be opened gives an empty string, the same as an empty file.
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path path_;
};

#if defined(_WIN32)
// A macro rather than a constant, so that the cases can join it to the string literals around it.
// Windows needs its own spelling, since a path without a drive is not absolute there.
#define ORVANE_TEST_ABSOLUTE "C:\\srv\\saves"
#else
#define ORVANE_TEST_ABSOLUTE "/srv/saves"
#endif

// A name without a value reads as "?", so a failed lookup shows up in a comparison and cannot pass
// for an empty value.
std::string Setting(const char* name) { return xrt::cvar::Query<std::string>(name).value_or("?"); }

// Known values that no case's file gives, set before each case.
void SetBaseline() {
  // All but the two vsync values differ from what the default text maps to, for example 1000x700
  // against 1920x1080 and 50 against 60. A setting that the first start fails to map is therefore
  // noticed.
  const std::pair<const char*, const char*> baseline[] = {
      {"window_width", "1000"},        {"window_height", "700"},
      {"fullscreen", "true"},          {"vsync", "true"},
      {"present_vsync", "true"},       {"video_mode_refresh_rate", "50"},
      {"present_letterbox", "false"},  {"present_effect", "cas"},
      {"present_cas_additional_sharpness", "0.25"}, {"present_dither", "true"},
      {"log_level", "warn"},
  };
  // A failed ASSERT returns from this function only; the calling case is marked as failed but runs
  // on.
  for (const auto& [name, value] : baseline) ASSERT_TRUE(xrt::cvar::SetFlagByName(name, value));
}

// The paths as they stand before the settings file is read. config_path and game_data_root are
// left unset here, and the load is expected to fill them in from the program's folder.
xrt::PathConfig DerivedPaths() {
  xrt::PathConfig paths;
  paths.user_data_root = "/derived/user";
  paths.cache_root = "/derived/user/cache";
  return paths;
}

// One file text and what a load must make of it. Settings that a case does not list are not
// compared. The two roots default to the values of DerivedPaths, so a case that leaves them out
// checks that the load did not touch them.
struct LoadCase {
  const char* name;
  std::string file;
  std::map<std::string, std::string> settings;  // expected after the load
  std::string user_data_root = "/derived/user";  // "exe/..." is below the folder
  std::string cache_root = "/derived/user/cache";
};

TEST(OrvaneIniTest, StartupMappingOfTheFileForms) {
  // A number outside its range is moved to the nearest limit: 320x200 becomes 640x480, and a rate
  // of 300 becomes 240. A value that is not accepted at all, such as 0x600, 60hz or 1e999, leaves
  // the baseline standing. A comment needs a blank before its sign, so "false#off" is one word, no
  // bool, and vsync stays true.
  const LoadCase cases[] = {
      {"comment after a blank", "[Display]\nvsync = false ; off for VRR\n",
       {{"vsync", "false"}, {"present_vsync", "false"}}},
      {"hash comment", "[Display]\nvsync = false # off\n", {{"vsync", "false"}}},
      {"hash inside the value", "[Display]\nvsync = false#off\n",
       {{"vsync", "true"}, {"present_vsync", "true"}}},
      {"commented line", "[Display]\n   # resolution = 800x600\n", {{"window_width", "1000"}}},
      {"header blanks and case", "[ DISPLAY ]\nRESOLUTION = 1280X720\n",
       {{"window_width", "1280"}, {"window_height", "720"}}},
      {"empty header ends the section", "[Display]\n[]\nfullscreen = false\n",
       {{"fullscreen", "true"}}},
      {"small resolution", "[Display]\nresolution = 320x200\n",
       {{"window_width", "640"}, {"window_height", "480"}}},
      {"large resolution", "[Display]\nresolution = 10000x10000\n",
       {{"window_width", "8192"}, {"window_height", "8192"}}},
      {"bad resolutions",
       "[Display]\nresolution = 0x600\nresolution = 1280\n",
       {{"window_width", "1000"}, {"window_height", "700"}}},
      {"bad resolution 1280x", "[Display]\nresolution = 1280x\n", {{"window_width", "1000"}}},
      {"bad resolution +1280x720", "[Display]\nresolution = +1280x720\n",
       {{"window_width", "1000"}}},
      {"refresh rate above", "[Display]\nrefresh_rate = 300\n",
       {{"video_mode_refresh_rate", "240"}}},
      {"refresh rate below", "[Display]\nrefresh_rate = 10\n", {{"video_mode_refresh_rate", "24"}}},
      {"refresh rate with unit", "[Display]\nrefresh_rate = 60hz\n",
       {{"video_mode_refresh_rate", "50"}}},
      {"refresh rate past the double's range", "[Display]\nrefresh_rate = 1e999\n",
       {{"video_mode_refresh_rate", "50"}}},
      {"sharpness above", "[Graphics]\ncas_sharpness = 2\n",
       {{"present_cas_additional_sharpness", "1"}}},
      {"sharpness below", "[Graphics]\ncas_sharpness = -1\n",
       {{"present_cas_additional_sharpness", "0"}}},
      {"bool words",
       "[Display]\nfullscreen = OFF\nletterbox = Yes\n[Graphics]\ndither = 0\n",
       {{"fullscreen", "false"}, {"present_letterbox", "true"}, {"present_dither", "false"}}},
      {"not a bool word", "[Display]\nfullscreen = nope\n", {{"fullscreen", "true"}}},
      {"later line wins", "[Display]\nvsync = false\nvsync = true\n", {{"vsync", "true"}}},
      {"dotted key before the first header",
       "display.vsync = false\n[Display]\nletterbox = true\n", {{"vsync", "false"}}},
      {"dotted key and section, later wins", "display.vsync = false\n[Display]\nvsync = true\n",
       {{"vsync", "true"}}},
      {"undotted keys outside sections", "vsync = false\nrefresh_rate = 100\n",
       {{"vsync", "true"}, {"video_mode_refresh_rate", "50"}}},
      {"words lower-cased", "[Graphics]\nupscaler = FSR\n[Diagnostics]\nlog_level = DEBUG\n",
       {{"present_effect", "fsr"}, {"log_level", "debug"}}},
      {"byte-order mark", "\xEF\xBB\xBF[Display]\r\nvsync = false\r\n", {{"vsync", "false"}}},
      {"quoted absolute folder", "[Storage]\nuser_data_path = '" ORVANE_TEST_ABSOLUTE "'\n", {},
       ORVANE_TEST_ABSOLUTE},
      {"double-quoted folder", "[Storage]\nuser_data_path = \"" ORVANE_TEST_ABSOLUTE "\"\n", {},
       ORVANE_TEST_ABSOLUTE},
      {"relative folder", "[Storage]\nuser_data_path = saves\ncache_path = c\n", {},
       "exe/saves", "exe/c"},
      {"empty folder keeps the default", "[Storage]\nuser_data_path =\n", {}},
      {"non-ASCII folder name as a narrow file name", "[Storage]\nuser_data_path = Spielst\xC3\xA4nde\n",
       {}, "exe/Spielst\xC3\xA4nde"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a value set by the previous case's file could pass for the result of this one.
    SetBaseline();
    Folder folder;
    folder.Write("orvane.ini", c.file);
    xrt::PathConfig paths = DerivedPaths();
    LoadOrvaneIni(folder.path(), paths);
    for (const auto& [name, value] : c.settings) EXPECT_EQ(Setting(name.c_str()), value) << name;
    // The expected names are narrow file names, as the platform converts
    // them (the system code page on Windows).
    const auto expected_path = [&](const std::string& text) {
      // rfind from position 0 can match only at the start, which makes it a prefix test. substr(4)
      // then drops "exe/", so "exe/c" becomes "c" below this case's folder.
      return text.rfind("exe/", 0) == 0 ? folder.path() / fs::path(text.substr(4)) : fs::path(text);
    };
    EXPECT_EQ(paths.user_data_root, expected_path(c.user_data_root));
    EXPECT_EQ(paths.cache_root, expected_path(c.cache_root));
    EXPECT_EQ(paths.config_path, folder.path() / "orvane.ini");
    EXPECT_EQ(paths.game_data_root, folder.path() / "assets");
  }
}

// The folder starts out empty, so the load has to create orvane.ini and then apply the text it has
// just written.
TEST(OrvaneIniTest, FirstStartWritesTheDefaultTextAndMapsIt) {
  SetBaseline();
  Folder folder;
  xrt::PathConfig paths = DerivedPaths();
  // A game folder that is already set survives the load. The table cases above leave it unset and
  // get the "assets" folder instead.
  paths.game_data_root = "/games/given";
  LoadOrvaneIni(folder.path(), paths);

  std::string written = folder.Read("orvane.ini");
  std::string expected = OrvaneIniDefaultText;
#if defined(_WIN32)
  // The default text has bare "\n" ends, while the file on Windows has "\r\n". After the insertion
  // "\r" is at `at` and the same "\n" at `at + 1`, so the search must go on two places further. A
  // step of one would find that "\n" again without end.
  for (size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) {
    expected.insert(at, "\r");
  }
#endif
  EXPECT_EQ(written, expected);
  // The conversion above adds no "\n", so the count is the same on each platform.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 37);
  // The escape stands for one backslash in the text, so this fails if the default text loses it or
  // doubles it.
  EXPECT_NE(expected.find("# (Documents\\orvane). A relative"), std::string::npos);

  const std::pair<const char*, const char*> mapped[] = {
      {"window_width", "1920"},   {"window_height", "1080"},
      {"fullscreen", "false"},    {"vsync", "true"},
      {"present_vsync", "true"},  {"video_mode_refresh_rate", "60"},
      {"present_letterbox", "true"}, {"present_effect", "bilinear"},
      {"present_cas_additional_sharpness", "0"}, {"present_dither", "false"},
      {"log_level", "info"},
  };
  for (const auto& [name, value] : mapped) EXPECT_EQ(Setting(name), value) << name;
  EXPECT_EQ(paths.user_data_root, "/derived/user");
  EXPECT_EQ(paths.game_data_root, "/games/given");
}

// The older file names cvars directly and is applied last, so its "fullscreen = true" wins over
// the false from [Display].
TEST(OrvaneIniTest, OlderFileIsReadAfterTheSectionsAndKeptAsBackup) {
  SetBaseline();
  Folder folder;
  folder.Write("orvane.ini", "[Display]\nfullscreen = false\n");
  folder.Write("orvane_cvars.ini", "fullscreen = true\nvblank_per_swap = true\n");
  folder.Write("orvane_cvars.ini.bak", "old backup\n");
  xrt::PathConfig paths = DerivedPaths();
  LoadOrvaneIni(folder.path(), paths);
  EXPECT_EQ(Setting("fullscreen"), "true");
  EXPECT_EQ(Setting("vblank_per_swap"), "true");
  // The older file is moved onto the backup name and replaces the earlier backup there, so the
  // next start does not find it to apply again.
  EXPECT_FALSE(fs::exists(folder.path() / "orvane_cvars.ini"));
  EXPECT_EQ(folder.Read("orvane_cvars.ini.bak"), "fullscreen = true\nvblank_per_swap = true\n");
  // The baseline does not cover this cvar, so it would stay true for the cases that run
  // afterwards.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("vblank_per_swap", "false"));
}

// A key's first line in its section is rewritten after the '=', so "VSYNC=true" becomes "VSYNC=
// false" and a comment behind the old value goes. Later lines with the same key stay as they are.
TEST(OrvaneIniTest, MergeRewritesKeyLinesAndKeepsTheRest) {
  // Existing lines are found by key, whatever their order. Only keys that have to be added follow
  // the order of this list, as the new [Display] section in the header case shows.
  const std::vector<IniUpdate> updates = {
      {"Display", "resolution", "1280x720"}, {"Display", "vsync", "false"},
      {"Graphics", "upscaler", "bilinear"}};
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  // A missing key goes before the empty line that separates its section from the next header, but
  // in the file's last section it goes after a trailing empty line. A missing section is added at
  // the end behind an empty line. The result has "\n" ends even for a CR LF file, while the
  // byte-order mark is kept.
  const Case cases[] = {
      {"values in place",
       "[Display]\nvsync = true\nresolution = 1920x1080\n\n[Graphics]\nupscaler = fsr\n",
       "[Display]\nvsync = false\nresolution = 1280x720\n\n[Graphics]\nupscaler = bilinear\n"},
      {"case and spacing kept up to '='", "[Display]\nVSYNC=true\n",
       "[Display]\nVSYNC= false\nresolution = 1280x720\n\n[Graphics]\nupscaler = bilinear\n"},
      {"comment goes with the old value", "[display]\nvsync = true ; on for TV\n",
       "[display]\nvsync = false\nresolution = 1280x720\n\n[Graphics]\nupscaler = bilinear\n"},
      {"comments, storage and a key's second line unchanged",
       "[Display]\n# vsync = true\nvsync = true\nvsync = true\n[Storage]\nuser_data_path = saves\n",
       "[Display]\n# vsync = true\nvsync = false\nvsync = true\nresolution = 1280x720\n"
       "[Storage]\nuser_data_path = saves\n\n[Graphics]\nupscaler = bilinear\n"},
      {"missing key before the separating empty line",
       "[Display]\nvsync = true\n\n[Graphics]\nupscaler = fsr\n",
       "[Display]\nvsync = false\nresolution = 1280x720\n\n[Graphics]\nupscaler = bilinear\n"},
      {"last section's missing key at the very end", "[Display]\nvsync = true\n\n",
       "[Display]\nvsync = false\n\nresolution = 1280x720\n\n[Graphics]\nupscaler = bilinear\n"},
      {"header with blanks or comment is no header of the section",
       "[ Display ]\nvsync = true\n[Display] ; screen\n",
       "[ Display ]\nvsync = true\n[Display] ; screen\n\n[Display]\nresolution = 1280x720\n"
       "vsync = false\n\n[Graphics]\nupscaler = bilinear\n"},
      {"CR LF and a byte-order mark", "\xEF\xBB\xBF[Display]\r\nvsync = true\r\n",
       "\xEF\xBB\xBF[Display]\nvsync = false\nresolution = 1280x720\n\n[Graphics]\n"
       "upscaler = bilinear\n"},
  };
  // The empty third argument carries no overlay settings, so no managed block appears in the
  // results.
  for (const Case& c : cases) EXPECT_EQ(MergeOrvaneIni(c.before, updates, ""), c.after) << c.name;
}

// The merge and the parser differ in what they take for a header: "[ display ] # again" opens a
// section for the parser but is an ordinary line to the merge. Each case therefore compares the
// merged text first and then the values that the parser finds in it.
TEST(OrvaneIniTest, WhatTheNextStartReadsOfAMergedFile) {
  const std::vector<IniUpdate> updates = {{"Display", "vsync", "false"}, {"Display", "width", "1280"}};
  struct Case {
    const char* name;
    std::string before;
    std::string after;
    const char* vsync_read_back;
  };
  const Case cases[] = {
      // Only the first line of a key takes the value, and the next start
      // reads the last one: the duplicate keeps its old value.
      {"the section twice, the key in both", "[Display]\nvsync = true\n[Audio]\n[display]\nVsync = true\n",
       "[Display]\nvsync = false\nwidth = 1280\n[Audio]\n[display]\nVsync = true\n", "true"},
      {"a header with blanks inside and a comment after it", "[Display]\n[ display ] # again\nwidth=640\n",
       "[Display]\n[ display ] # again\nwidth= 1280\nvsync = false\n", "false"},
      {"an assignment in a comment", "[Display]\nvsync ; = true\n",
       "[Display]\nvsync ; = true\nvsync = false\nwidth = 1280\n", "false"},
  };
  for (const Case& c : cases) {
    const std::string merged = MergeOrvaneIni(c.before, updates, "");
    EXPECT_EQ(merged, c.after) << c.name;
    // The parser's keys are the section and the key in lower case, joined by a dot. "Vsync" under
    // "[display]" thus lands on the same entry as "vsync" under "[Display]", and the later line
    // replaces the earlier one. at() throws on a missing key, which also fails the test.
    EXPECT_EQ(ParseOrvaneIni(merged).at("display.vsync"), c.vsync_read_back) << c.name;
    EXPECT_EQ(ParseOrvaneIni(merged).at("display.width"), "1280") << c.name;
  }
}

// The overlay settings sit between two marker lines directly above the first header, because below
// it they would be read as keys of that section. One empty line follows the end marker, and empty
// lines inside the given text are dropped, so "a = 1\n\nb = 2\n" takes up two lines.
TEST(OrvaneIniTest, MergeRenewsTheOverlayBlockBeforeTheFirstHeader) {
  const std::string begin(kOverlayBeginMarker);
  const std::string end(kOverlayEndMarker);
  // With no key updates, a difference in the text can come only from the handling of the block.
  const std::vector<IniUpdate> none;
  EXPECT_EQ(MergeOrvaneIni("orvane_renderer = pavik\n# mine\n[Display]\n", none, "a = 1\n\nb = 2\n"),
            "orvane_renderer = pavik\n# mine\n" + begin + "\na = 1\nb = 2\n" + end +
                "\n\n[Display]\n");
  // An old block with its empty line gives way to the new one.
  EXPECT_EQ(MergeOrvaneIni("# mine\n  " + begin + "  \nold = 1\n" + end + "\n\n[Display]\n", none,
                           "new = 2\n"),
            "# mine\n" + begin + "\nnew = 2\n" + end + "\n\n[Display]\n");
  // Nothing to carry: the old block goes and none is written.
  EXPECT_EQ(MergeOrvaneIni(begin + "\nold = 1\n" + end + "\n\n[Display]\n", none, " \n"),
            "[Display]\n");
  // A begin marker without an end stays, and the block goes at the end.
  EXPECT_EQ(MergeOrvaneIni(begin + "\nx = 1\n", none, "n = 1\n"),
            begin + "\nx = 1\n" + begin + "\nn = 1\n" + end + "\n\n");
}

TEST(OrvaneIniTest, SaveRestartAndSaveAgain) {
  SetBaseline();
  Folder folder;
  folder.Write("orvane.ini",
               "# my notes\norvane_renderer = pavik\n[Display]\nvsync = true ; TV\n"
               "[Storage]\nuser_data_path = saves\n");
  // vsync and present_vsync differ here. The key "vsync = false" sets both to false on loading, so
  // the section alone could not bring back present_vsync = true; the overlay block has to carry
  // it.
  const std::pair<const char*, const char*> chosen[] = {
      {"window_width", "1600"},   {"window_height", "900"},
      {"fullscreen", "true"},     {"vsync", "false"},
      {"present_vsync", "true"},  {"video_mode_refresh_rate", "59.94"},
      {"present_letterbox", "false"}, {"present_effect", "fsr"},
      {"present_cas_additional_sharpness", "0.5"}, {"present_dither", "true"},
      {"log_level", "debug"},     {"vblank_per_swap", "true"},
      {"orvane_setup", "true"},   {"orvane_pavik_stamp", "/tmp/x"},
  };
  for (const auto& [name, value] : chosen) ASSERT_TRUE(xrt::cvar::SetFlagByName(name, value));

  // Has to exist before the save, to record the message that the save logs.
  xrt::testkit::LogRecorder log;
  ASSERT_TRUE(SaveOrvaneIni(folder.path()));
  EXPECT_TRUE(log.Contains("Settings saved to "));
  const std::string saved = folder.Read("orvane.ini");
  // A save writes through this temporary file, and none may be left behind once it has succeeded.
  EXPECT_FALSE(fs::exists(folder.path() / "orvane.ini.tmp"));
  EXPECT_NE(saved.find("vsync = false\n"), std::string::npos);
  EXPECT_NE(saved.find("refresh_rate = 59.94\n"), std::string::npos);
  EXPECT_NE(saved.find("cas_sharpness = 0.5\n"), std::string::npos);
  EXPECT_NE(saved.find("user_data_path = saves\n"), std::string::npos);
  EXPECT_NE(saved.find("# my notes\norvane_renderer = pavik\n"), std::string::npos);
  EXPECT_NE(saved.find("present_vsync"), std::string::npos);
  EXPECT_NE(saved.find("vblank_per_swap = true"), std::string::npos);
  // Start-up switches never reach the file.
  EXPECT_EQ(saved.find("orvane_setup"), std::string::npos);
  EXPECT_EQ(saved.find("orvane_pavik_stamp"), std::string::npos);

  // A restart maps the saved file back to the same values.
  SetBaseline();
  xrt::PathConfig paths = DerivedPaths();
  LoadOrvaneIni(folder.path(), paths);
  // Runs after LoadOrvaneIni, so that the cvars named in the overlay block have the last word:
  // present_vsync goes from false, set through vsync, back to true.
  xrt::cvar::LoadConfig(paths.config_path);
  for (const auto& [name, value] : chosen) {
    // These switches are not in the file, and SetBaseline does not reset them. They still hold the
    // values set above, so comparing them would prove nothing about the load.
    if (std::string_view(name).rfind("orvane_", 0) == 0) continue;
    EXPECT_EQ(Setting(name), value) << name;
  }
  EXPECT_EQ(paths.user_data_root, folder.path() / "saves");

  // Saving unchanged values must give the same bytes: the old overlay block is replaced, not
  // joined by a second one, and no empty lines pile up.
  ASSERT_TRUE(SaveOrvaneIni(folder.path()));
  EXPECT_EQ(folder.Read("orvane.ini"), saved);

  // None of these is part of the baseline. The case does not set orvane_renderer itself, but the
  // file names it and LoadConfig reads that file.
  const std::pair<const char*, const char*> restored[] = {
      {"vblank_per_swap", "false"}, {"orvane_setup", "false"},
      {"orvane_pavik_stamp", ""},   {"orvane_renderer", "default"}};
  for (const auto& [name, value] : restored) ASSERT_TRUE(xrt::cvar::SetFlagByName(name, value));
}

// The file a save writes, byte for byte: the start-up switches and the
// renderer choice, whatever their values, leave no trace in it.
TEST(OrvaneIniTest, SavedFileIsTheSameWhateverTheSwitches) {
  const std::pair<const char*, const char*> switches[] = {
      {"orvane_setup", "true"},
      {"orvane_setup_fresh_process", "true"},
      {"orvane_setup_source", "/games/disc.iso"},
      {"orvane_setup_settings", "true"},
      {"orvane_input_script", "100:a"},
      {"orvane_pavik_capture_path", "/tmp/frame.ppm"},
      {"orvane_pavik_capture_after_s", "5"},
      {"orvane_pavik_dump_shaders", "/tmp/dump"},
      {"orvane_pavik_stamp", "/tmp/stamp"},
      {"orvane_pavik_translate", "/tmp/translate"},
      {"orvane_pavik_translate_out", "/tmp/out.cpp"},
      {"orvane_pavik_translate_common", "/tmp/shader_common.h"},
      {"orvane_pavik_translate_hlsl", "/tmp/hlsl"},
      {"orvane_pavik_dxcompiler", "/tmp/dxcompiler.dll"},
      {"orvane_renderer", "pavik"},
  };
  // The values are the baseline's, such as 1000x700 and 0.25. The vsync line is rewritten in place
  // and loses its comment, the missing display keys follow it before [Mine], and the two missing
  // sections go at the end. The block holds vblank_per_swap alone: present_vsync equals vsync
  // here, while in the case above, where they differ, it is written.
  const std::string expected =
      "# mine\n"
      "my_own = 1\n"
      "# --- overlay settings (saved in-game by F4; managed block, hand edits here are lost) ---\n"
      "vblank_per_swap = true\n"
      "# --- end overlay settings ---\n"
      "\n"
      "[Display]\n"
      "vsync = true\n"
      "resolution = 1000x700\n"
      "fullscreen = true\n"
      "refresh_rate = 50\n"
      "letterbox = false\n"
      "[Mine]\n"
      "kept = yes\n"
      "\n"
      "[Graphics]\n"
      "upscaler = cas\n"
      "cas_sharpness = 0.25\n"
      "dither = true\n"
      "\n"
      "[Diagnostics]\n"
      "log_level = warn\n";
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given ? "switches given" : "switches at their defaults");
    SetBaseline();
    // Gives the overlay block one line, so that the block's text is part of the comparison too.
    ASSERT_TRUE(xrt::cvar::SetFlagByName("vblank_per_swap", "true"));
    std::vector<std::pair<std::string, std::string>> defaults;
    if (given) {
      for (const auto& [name, value] : switches) {
        // Read before the switch is set, so that the loop at the end can restore it without a list
        // of defaults.
        defaults.emplace_back(name, Setting(name));
        ASSERT_TRUE(xrt::cvar::SetFlagByName(name, value)) << name;
      }
    }
    Folder folder;
    folder.Write("orvane.ini", "# mine\nmy_own = 1\n[Display]\nvsync = true ; TV\n[Mine]\nkept = yes\n");
    ASSERT_TRUE(SaveOrvaneIni(folder.path()));
    EXPECT_EQ(folder.Read("orvane.ini"), expected);
    for (const auto& [name, value] : defaults) ASSERT_TRUE(xrt::cvar::SetFlagByName(name, value));
    ASSERT_TRUE(xrt::cvar::SetFlagByName("vblank_per_swap", "false"));
  }
}

// The comments come from the default text but the values from the cvars: 1000x700 and not
// 1920x1080, warn and not info.
TEST(OrvaneIniTest, SaveOfAMissingFileStartsFromTheDefaultText) {
  SetBaseline();
  Folder folder;
  ASSERT_TRUE(SaveOrvaneIni(folder.path()));
  const std::string saved = folder.Read("orvane.ini");
  EXPECT_EQ(saved.rfind("# Quillomenta Orvane (recompiled) PC settings\n", 0), 0u);
  EXPECT_NE(saved.find("resolution = 1000x700\n"), std::string::npos);
  EXPECT_NE(saved.find("log_level = warn\n"), std::string::npos);
}

// Folders stand where files are expected, which makes opening them fail whatever rights the user
// running the tests has.
TEST(OrvaneIniTest, SaveThatCannotWriteLeavesTheFileAlone) {
  SetBaseline();
  Folder folder;
  folder.Write("orvane.ini", "[Display]\nvsync = false\n");
  // A folder where the temporary file would go.
  fs::create_directories(folder.path() / "orvane.ini.tmp");
  xrt::testkit::LogRecorder log;
  EXPECT_FALSE(SaveOrvaneIni(folder.path()));
  EXPECT_TRUE(log.Contains("Settings save: cannot open "));
  EXPECT_EQ(folder.Read("orvane.ini"), "[Display]\nvsync = false\n");

  // An orvane.ini that cannot be read (a folder) is not replaced.
  Folder other;
  // An unreadable file must not be treated like a missing one: a save that started from the
  // default text would lose the lines the user has in it.
  fs::create_directories(other.path() / "orvane.ini");
  EXPECT_FALSE(SaveOrvaneIni(other.path()));
  EXPECT_TRUE(fs::is_directory(other.path() / "orvane.ini"));
  EXPECT_FALSE(fs::exists(other.path() / "orvane.ini.tmp"));
}

}  // namespace
}  // namespace orvane
