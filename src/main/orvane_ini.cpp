/*
 * Moves settings both ways between orvane.ini and the cvar registry. At start LoadOrvaneIni parses
 * the file into "section.key" values and passes them to the registry or the PathConfig. On a save,
 * CurrentIniUpdates and OverlayText read the registry back as text, and MergeOrvaneIni works that
 * into the lines already in the file. A setting with its own line in a section is therefore
 * handled in three places that must agree: the load, the update list and kDropped.
 */
#include "src/main/orvane_ini.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "src/main/program_settings.h"
#include "src/ui/xrt_app/xrt_app.h"
#include "xrt/base/config_text.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"

namespace orvane {

// LoadOrvaneIni reads this text back in the same start that writes it, so these values are applied
// as settings and are not mere documentation. Editing one changes new files only. The keys must
// match those looked up in LoadOrvaneIni and written by CurrentIniUpdates, or a save adds a second
// line instead of replacing this one.
const char* const OrvaneIniDefaultText =
    "# Quillomenta Orvane (recompiled) PC settings\n"
    "# Edit this file, then restart the game. Values shown are the defaults.\n"
    "# The in-game settings overlay (F4 -> \"Save to config\") saves into this\n"
    "# same file: it updates the settings lines in place and keeps your\n"
    "# comments. Overlay settings with no line here go into a marked block\n"
    "# at the top of the file.\n"
    "\n"
    "[Display]\n"
    "# Window size as WxH. The game opens windowed at this size; the guest\n"
    "# still renders at its native resolution and is scaled to fit.\n"
    "resolution = 1920x1080\n"
    "fullscreen = false\n"
    "# vsync locks the game to refresh_rate and makes the window present\n"
    "# in step with your monitor (no tearing). On a variable refresh rate\n"
    "# display you can keep the game at 60 but let the window present\n"
    "# immediately again with \"present_vsync = false\" in the F4 cvar list.\n"
    "vsync = true\n"
    "refresh_rate = 60\n"
    "letterbox = true\n"
    "\n"
    "[Graphics]\n"
    "# Output effect: bilinear (cas, fsr, fsr2, fsr3 require a\n"
    "# FidelityFX-enabled build, which this one is not)\n"
    "upscaler = bilinear\n"
    "cas_sharpness = 0.0\n"
    "dither = false\n"
    "\n"
    "[Storage]\n"
    "# Where saves and shader cache go. Empty = platform folder\n"
    "# (Documents\\orvane). A relative path resolves next to the .exe\n"
    "# (e.g. \"saves\" / \"cache\") for a portable build.\n"
    "user_data_path =\n"
    "cache_path =\n"
    "\n"
    "[Diagnostics]\n"
    "# trace, debug, info, warn, error, critical, off\n"
    "log_level = info\n";

namespace {

using xrt::CoreLog;

void SetBool(std::string_view name, bool value) {
  xrt::cvar::SetFlagByName(name, value ? "true" : "false");
}

// A missing file in any of the platform's forms counts as absent; every
// other failure of the test is raised.
bool FileExists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

// A failed open is not reported here. The callers notice it through ReadAll, which then returns
// nothing: a load goes on without file values, a save logs an error and stops.
void WriteDefaultText(const std::filesystem::path& path) {
  std::ofstream out(path);  // text mode: the platform's line ends
  if (out) out << OrvaneIniDefaultText;
}

std::optional<std::string> ReadAll(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code form turns a failed test into "no text" instead of an exception, and a folder
  // bearing the file's name is refused as well.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  // Binary keeps the bytes as stored; SplitLines drops the CR of a CRLF line end itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

// Zeros at the end of a fraction removed, then a lone '.'.
std::string TrimZeros(std::string text) {
  // Without this test a whole number would lose its own zeros, "100" becoming "1". With a
  // fraction, "60.000000" becomes "60" and "0.500000" becomes "0.5".
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// Empty when no registry entry has the name or the entry has no formatter, so callers can't tell
// those cases from a setting whose text is empty.
std::string CurrentText(std::string_view name) {
  for (const xrt::cvar::FlagEntry& entry : xrt::cvar::GetRegistry()) {
    if (entry.name == name && entry.format) return entry.format();
  }
  return {};
}

}  // namespace

void SetIntSetting(std::string_view name, int32_t value) {
  xrt::cvar::SetFlagByName(name, std::to_string(value));
}

void SetDoubleSetting(std::string_view name, double value) {
  char text[64];
  // Six decimals are kept, so 0.1234567 is stored as 0.123457. LoadOrvaneIni passes at most 240,
  // which fits the buffer easily; snprintf would cut a longer text rather than overrun it.
  std::snprintf(text, sizeof(text), "%f", value);
  xrt::cvar::SetFlagByName(name, text);
}

std::filesystem::path ResolveStoragePath(const std::filesystem::path& exe_folder,
                                         std::string_view text) {
  std::string value = Trim(text);
  // One matching pair of quotes is taken off, so "saves" in quotes and saves without them name the
  // same folder. The size test keeps a lone quote character from counting as both ends of a pair.
  if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  if (value.empty()) return {};
  // The name as the platform takes a narrow file name (the system code page
  // on Windows, the bytes unchanged elsewhere).
  const std::filesystem::path path(value);
  return path.is_absolute() ? path : exe_folder / path;
}

void LoadOrvaneIni(const std::filesystem::path& exe_folder, xrt::PathConfig& paths) {
  const std::filesystem::path ini_path = exe_folder / kIniFileName;
  if (!FileExists(ini_path)) WriteDefaultText(ini_path);

  std::unordered_map<std::string, std::string> values;
  if (std::optional<std::string> text = ReadAll(ini_path)) values = ParseOrvaneIni(*text);
  // Null means the key is absent, which differs from a key present with an empty value. The
  // pointer refers into the map, so the map must not change while it is in use.
  const auto value_of = [&values](const char* key) -> const std::string* {
    const auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  };

  // Both halves must parse and be at least 1 before either is set, so width and height change
  // together. "1280 X 720" gives 1280 and 720, since the text is lowered and ParseInt trims;
  // "320x200" is raised to 640 and 480; "1920x" changes nothing.
  if (const std::string* v = value_of("display.resolution")) {
    const std::string lowered = LowerTrim(*v);
    const size_t x = lowered.find('x');
    if (x != std::string::npos) {
      const std::optional<int32_t> width = ParseInt(std::string_view(lowered).substr(0, x));
      const std::optional<int32_t> height = ParseInt(std::string_view(lowered).substr(x + 1));
      if (width && height && *width >= 1 && *height >= 1) {
        SetIntSetting("window_width", std::clamp(*width, 640, 8192));
        SetIntSetting("window_height", std::clamp(*height, 480, 8192));
      }
    }
  }
  if (const std::string* v = value_of("display.fullscreen")) {
    if (std::optional<bool> b = ParseBool(*v)) SetBool("fullscreen", *b);
  }
  if (const std::string* v = value_of("display.vsync")) {
    if (std::optional<bool> b = ParseBool(*v)) {
      SetBool("vsync", *b);
      SetBool("present_vsync", *b);
    }
  }
  if (const std::string* v = value_of("display.refresh_rate")) {
    if (std::optional<double> d = ParseDouble(*v)) {
      // The argument order settles "nan", which strtod accepts: it is not above 240, and std::max
      // returns its first argument when the comparison is false, giving 24. Likewise 10 becomes 24
      // and 500 becomes 240.
      SetDoubleSetting("video_mode_refresh_rate", *d > 240 ? 240.0 : std::max(24.0, *d));
    }
  }
  if (const std::string* v = value_of("display.letterbox")) {
    if (std::optional<bool> b = ParseBool(*v)) SetBool("present_letterbox", *b);
  }
  if (const std::string* v = value_of("graphics.upscaler")) {
    xrt::cvar::SetFlagByName("present_effect", LowerTrim(*v));
  }
  if (const std::string* v = value_of("graphics.cas_sharpness")) {
    if (std::optional<double> d = ParseDouble(*v)) {
      SetDoubleSetting("present_cas_additional_sharpness", *d > 1 ? 1.0 : std::max(0.0, *d));
    }
  }
  if (const std::string* v = value_of("graphics.dither")) {
    if (std::optional<bool> b = ParseBool(*v)) SetBool("present_dither", *b);
  }
  if (const std::string* v = value_of("storage.user_data_path")) {
    // An empty value, as in the default text, keeps the folder the caller had already put into
    // paths.
    if (std::filesystem::path p = ResolveStoragePath(exe_folder, *v); !p.empty()) {
      paths.user_data_root = p;
    }
  }
  if (const std::string* v = value_of("storage.cache_path")) {
    if (std::filesystem::path p = ResolveStoragePath(exe_folder, *v); !p.empty()) {
      paths.cache_root = p;
    }
  }
  if (const std::string* v = value_of("diagnostics.log_level")) {
    xrt::cvar::SetFlagByName("log_level", LowerTrim(*v));
  }

  paths.config_path = ini_path;

  const std::filesystem::path older = exe_folder / kOlderIniFileName;
  if (FileExists(older)) {
    // Loaded after the keys above, so where both files name a setting the older file has the last
    // word. The rename to .bak makes this happen once; if it fails, the file is loaded again at
    // the next start.
    xrt::cvar::LoadConfig(older);
    std::error_code ignored;
    std::filesystem::rename(older, exe_folder / (std::string(kOlderIniFileName) + ".bak"), ignored);
  }
  if (paths.game_data_root.empty()) paths.game_data_root = exe_folder / "assets";
}

// The two [Storage] keys are absent on purpose of the merge: a line without an update is copied as
// it stands, so the user's folders survive a save.
std::vector<IniUpdate> CurrentIniUpdates() {
  std::vector<IniUpdate> updates;
  const std::string width = CurrentText("window_width");
  const std::string height = CurrentText("window_height");
  // Half a pair would be written as "1920x", which the next load refuses, so the line is left
  // alone unless both numbers are known.
  if (!width.empty() && !height.empty()) {
    updates.push_back({"Display", "resolution", width + "x" + height});
  }
  updates.push_back({"Display", "fullscreen", CurrentText("fullscreen")});
  updates.push_back({"Display", "vsync", CurrentText("vsync")});
  updates.push_back({"Display", "refresh_rate", TrimZeros(CurrentText("video_mode_refresh_rate"))});
  updates.push_back({"Display", "letterbox", CurrentText("present_letterbox")});
  updates.push_back({"Graphics", "upscaler", CurrentText("present_effect")});
  updates.push_back(
      {"Graphics", "cas_sharpness", TrimZeros(CurrentText("present_cas_additional_sharpness"))});
  updates.push_back({"Graphics", "dither", CurrentText("present_dither")});
  updates.push_back({"Diagnostics", "log_level", CurrentText("log_level")});
  return updates;
}

std::string OverlayText() {
  // Names that CurrentIniUpdates writes into the sections must be listed here too, otherwise a
  // save stores the setting twice and the two copies can drift apart once one is edited.
  static constexpr std::string_view kDropped[] = {
      "window_width",     "window_height",  "fullscreen",
      "vsync",            "video_mode_refresh_rate",
      "present_letterbox", "present_effect", "present_cas_additional_sharpness",
      "present_dither",   "log_level",      "game_data_root",
      "user_data_root",   "update_data_root", "cache_root",
      "metadata_root",    "gpu_plugin",     "mnk_mode",
      "mnk_mouse_capture",
  };
  std::string overlay;
  bool carries_present_vsync = false;
  for (const std::string& line : SplitLines(xrt::cvar::SerializeToTOML())) {
    const size_t equals = line.find('=');
    if (line.empty() || equals == std::string::npos) continue;
    const std::string name = Trim(std::string_view(line).substr(0, equals));
    if (std::find(std::begin(kDropped), std::end(kDropped), name) != std::end(kDropped)) continue;
    // The program's switches are for the start they are given to: stored
    // here they would override every later start, the launcher's child runs
    // among them. The renderer choice is the launcher's own top-level line;
    // a copy in this block, which is read after that line, would undo the
    // launcher's next choice.
    if (IsProgramSwitch(name) || name == "orvane_renderer") continue;
    if (name == "present_vsync") {
      // An equal value needs no line, because loading vsync sets both. With vsync true and
      // present_vsync false the line is kept.
      if (CurrentText("present_vsync") == CurrentText("vsync")) continue;
      carries_present_vsync = true;
    }
    overlay += line;
    overlay += '\n';
  }
  // vsync sets present_vsync too at the next start, so a present_vsync that
  // differs from it must be carried even at its default value.
  const std::string present_vsync = CurrentText("present_vsync");
  if (!carries_present_vsync && present_vsync != CurrentText("vsync")) {
    overlay += "present_vsync = " + present_vsync + "\n";
  }
  return overlay;
}

bool SaveOrvaneIni(const std::filesystem::path& folder) {
  const std::filesystem::path ini_path = folder / kIniFileName;
  // Starting from the default text gives a save after the file was deleted the same comments and
  // sections as a first start.
  if (!FileExists(ini_path)) WriteDefaultText(ini_path);
  const std::optional<std::string> text = ReadAll(ini_path);
  if (!text) {
    XRT_LOG_ERROR(CoreLog(), "Settings save: cannot read {}; it is left as it was",
                  xrt::path_to_utf8(ini_path));
    return false;
  }
  const std::string merged = MergeOrvaneIni(*text, CurrentIniUpdates(), OverlayText());

  const std::filesystem::path tmp_path = folder / (std::string(kIniFileName) + ".tmp");
  {
    std::ofstream out(tmp_path, std::ios::binary | std::ios::trunc);
    if (!out) {
      XRT_LOG_ERROR(CoreLog(), "Settings save: cannot open {}", xrt::path_to_utf8(tmp_path));
      return false;
    }
    out.write(merged.data(), static_cast<std::streamsize>(merged.size()));
    // Closed by hand so that buffered bytes are flushed and a late failure, such as a full disk,
    // shows in the stream's state before the real file is replaced.
    out.close();
    if (!out) {
      XRT_LOG_ERROR(CoreLog(), "Settings save: cannot write {}; {} is left as it was",
                    xrt::path_to_utf8(tmp_path), xrt::path_to_utf8(ini_path));
      std::error_code ignored;
      std::filesystem::remove(tmp_path, ignored);
      return false;
    }
  }
  std::error_code error;
  // The temporary file lies in the same folder, so this is a rename within one file system that
  // replaces the old file in one step. Until it succeeds, orvane.ini keeps its former content.
  std::filesystem::rename(tmp_path, ini_path, error);
  if (error) {
    XRT_LOG_ERROR(CoreLog(), "Settings save: rename to {} failed: {}",
                  xrt::path_to_utf8(ini_path), error.message());
    return false;
  }
  XRT_LOG_INFO(CoreLog(), "Settings saved to {}", xrt::path_to_utf8(ini_path));
  return true;
}

}  // namespace orvane
