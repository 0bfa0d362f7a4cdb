#include "src/main/program_settings.h"

#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "xrt/base/cvar.h"

namespace orvane {
namespace {

using xrt::cvar::FlagEntry;
using xrt::cvar::FlagRegistrar;
using xrt::cvar::FlagType;

constexpr std::string_view kCategory = "Orvane";

constexpr std::array<std::string_view, 14> kSwitchNames = {
    "orvane_setup",
    "orvane_setup_fresh_process",
    "orvane_setup_source",
    "orvane_setup_settings",
    "orvane_input_script",
    "orvane_pavik_capture_path",
    "orvane_pavik_capture_after_s",
    "orvane_pavik_dump_shaders",
    "orvane_pavik_stamp",
    "orvane_pavik_translate",
    "orvane_pavik_translate_out",
    "orvane_pavik_translate_common",
    "orvane_pavik_translate_hlsl",
    "orvane_pavik_dxcompiler",
};

bool g_setup = false;
bool g_setup_fresh_process = false;
bool g_setup_settings = false;
int32_t g_capture_after_s = 20;

// Text values are created on first use, so they can be assigned during
// static initialisation.
std::string& Text(size_t index) {
  static std::array<std::string, kSwitchNames.size()> texts;
  return texts[index];
}

FlagEntry MakeEntry(std::string_view name, FlagType type, std::string_view help) {
  FlagEntry entry;
  entry.name = std::string(name);
  entry.type = type;
  entry.category = std::string(kCategory);
  entry.help = std::string(help);
  entry.change = [](std::string_view) {};
  return entry;
}

FlagEntry BoolEntry(std::string_view name, bool& value, std::string_view help) {
  FlagEntry entry = MakeEntry(name, FlagType::kBool, help);
  entry.parse = [&value](std::string_view text) {
    value = ParseSwitchBool(text);
    return true;
  };
  entry.format = [&value] { return std::string(value ? "true" : "false"); };
  entry.default_text = "false";
  return entry;
}

FlagEntry IntEntry(std::string_view name, int32_t& value, std::string_view help) {
  FlagEntry entry = MakeEntry(name, FlagType::kInt32, help);
  entry.parse = [&value](std::string_view text) { return ParseSwitchInt(text, value); };
  entry.format = [&value] { return std::to_string(value); };
  entry.default_text = "20";
  return entry;
}

FlagEntry TextEntry(std::string_view name, size_t index, std::string_view help) {
  FlagEntry entry = MakeEntry(name, FlagType::kString, help);
  entry.parse = [index](std::string_view text) {
    Text(index) = std::string(text);
    return true;
  };
  entry.format = [index] { return Text(index); };
  return entry;
}

std::vector<std::unique_ptr<FlagRegistrar>> RegisterProgramSettings() {
  const FlagRegistrar::Option startup = FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kStartup);
  std::vector<FlagEntry> entries;
  entries.push_back(BoolEntry(kSwitchNames[0], g_setup,
                              "Open the setup screen at start even when the game data is in place"));
  entries.push_back(BoolEntry(
      kSwitchNames[1], g_setup_fresh_process,
      "After the setup screen's extraction, always start the game in a new process (dev aid)"));
  entries.push_back(TextEntry(
      kSwitchNames[2], 2,
      "Setup: extract this disc image or folder at start without asking, then play (empty: off)"));
  entries.push_back(BoolEntry(kSwitchNames[3], g_setup_settings,
                              "With orvane_setup: open on the settings page instead of the setup "
                              "page"));
  entries.push_back(TextEntry(kSwitchNames[4], 4,
                              "Dev: press these virtual-gamepad buttons at these times, "
                              "'ms:button[:hold_ms],...' (empty: off)"));
  entries.push_back(TextEntry(kSwitchNames[5], 5,
                              "Pavik: write the presented frame to this .ppm file once (empty: "
                              "off)"));
  entries.push_back(IntEntry(kSwitchNames[6], g_capture_after_s,
                             "Pavik: seconds after the runtime is up to take "
                             "orvane_pavik_capture_path"));
  entries.push_back(TextEntry(kSwitchNames[7], 7,
                              "Tool: dump the game's shader containers to this folder and exit "
                              "(empty: off)"));
  entries.push_back(TextEntry(kSwitchNames[8], 8,
                              "Tool: write vulkan_spirv.stamp for the vulkan_spirv.bin in this "
                              "folder and exit (empty: off)"));
  entries.push_back(TextEntry(kSwitchNames[9], 9,
                              "Tool: translate this shader dump folder to SPIR-V and exit (empty: "
                              "off)"));
  entries.push_back(TextEntry(kSwitchNames[10], 10,
                              "Tool: the shader-cache .cpp the translation writes (empty: beside "
                              "the dump)"));
  entries.push_back(TextEntry(kSwitchNames[11], 11,
                              "Tool: shader_common.h for the translation (empty: pavik_tools/ "
                              "beside the exe)"));
  entries.push_back(TextEntry(kSwitchNames[12], 12,
                              "Tool: the HLSL dump folder of the early-alpha pass (empty: none)"));
  entries.push_back(TextEntry(kSwitchNames[13], 13,
                              "Tool: dxcompiler.dll for the translation (empty: pavik_tools/ "
                              "beside the exe)"));

  std::vector<std::unique_ptr<FlagRegistrar>> registrars;
  for (FlagEntry& entry : entries) {
    const bool capture_after = entry.name == kSwitchNames[6];
    auto registrar = std::make_unique<FlagRegistrar>(std::move(entry));
    if (capture_after) registrar->apply_(FlagRegistrar::range(1, 600));
    registrar->apply_(startup);
    registrars.push_back(std::move(registrar));
  }
  return registrars;
}

// Registered during static initialisation, unregistered at exit.
const std::vector<std::unique_ptr<FlagRegistrar>> g_registrars = RegisterProgramSettings();

}  // namespace

bool orvane_setup() { return g_setup; }
bool orvane_setup_fresh_process() { return g_setup_fresh_process; }
const std::string& orvane_setup_source() { return Text(2); }
bool orvane_setup_settings() { return g_setup_settings; }
const std::string& orvane_input_script() { return Text(4); }
const std::string& orvane_pavik_capture_path() { return Text(5); }
int32_t orvane_pavik_capture_after_s() { return g_capture_after_s; }
const std::string& orvane_pavik_dump_shaders() { return Text(7); }
const std::string& orvane_pavik_stamp() { return Text(8); }
const std::string& orvane_pavik_translate() { return Text(9); }
const std::string& orvane_pavik_translate_out() { return Text(10); }
const std::string& orvane_pavik_translate_common() { return Text(11); }
const std::string& orvane_pavik_translate_hlsl() { return Text(12); }
const std::string& orvane_pavik_dxcompiler() { return Text(13); }

bool ShaderToolModeAsked() {
  return !orvane_pavik_stamp().empty() || !orvane_pavik_translate().empty() ||
         !orvane_pavik_dump_shaders().empty();
}

bool IsProgramSwitch(std::string_view name) {
  for (std::string_view known : kSwitchNames) {
    if (known == name) return true;
  }
  return false;
}

bool ParseSwitchBool(std::string_view text) {
  return text == "1" || text == "yes" || text == "true";
}

bool ParseSwitchInt(std::string_view text, int32_t& value) {
  size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) pos = 1;
  if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
  int64_t magnitude = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  const int64_t result = negative ? -magnitude : magnitude;
  if (result > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(result);
  return true;
}

}  // namespace orvane
