/*
 * Defines the start-up switches and the helpers that read their text. Each XRT_DEFINE_SETTING line
 * gives a switch its type, default, help text and the start-up lifecycle, and the rest of the
 * program reads it by calling a function of the same name. The integer switch also goes through
 * ParseSwitchInt before the registry's own parser sees it. IsProgramSwitch answers from a separate
 * list of names, so a switch has to stand both in that list and among the definitions.
 */
#include "src/main/program_settings.h"

#include <array>
#include <limits>
#include <utility>

namespace orvane {

using xrt::cvar::FlagEntry;
using xrt::cvar::FlagRegistrar;

namespace {

FlagRegistrar::Option StartupSwitch() { return FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kStartup); }

// The integer switch's own text form (ParseSwitchInt) in front of the
// registry's: its leading run of digits is the value.
FlagRegistrar::Option LeadingDigits() {
  // The old parser is moved into the new lambda before entry.parse is assigned, so the wrapper
  // owns it and can still call it. "45s" becomes 45 here and reaches the registry's parser as
  // "45"; text that ParseSwitchInt refuses never gets that far.
  return {[](FlagEntry& entry) {
    entry.parse = [parse = std::move(entry.parse)](std::string_view text) {
      int32_t value = 0;
      return ParseSwitchInt(text, value) && parse(xrt::cvar::FormatInt32Text(value));
    };
  }};
}

// Kept by hand in step with the definitions below. The size must follow the list: with too few
// names the spare elements are empty views, and IsProgramSwitch would then answer true for an
// empty name.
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

}  // namespace

XRT_DEFINE_SETTING(bool, orvane_setup, false, "Orvane",
                   "Open the setup screen at start even when the game data is in place", StartupSwitch())
XRT_DEFINE_SETTING(bool, orvane_setup_fresh_process, false, "Orvane",
                   "After the setup screen's extraction, always start the game in a new process (dev aid)",
                   StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_setup_source, "", "Orvane",
                   "Setup: extract this disc image or folder at start without asking, then play (empty: off)",
                   StartupSwitch())
XRT_DEFINE_SETTING(bool, orvane_setup_settings, false, "Orvane",
                   "With orvane_setup: open on the settings page instead of the setup page", StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_input_script, "", "Orvane",
                   "Dev: press these virtual-gamepad buttons at these times, 'ms:button[:hold_ms],...' (empty: "
                   "off)",
                   StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_pavik_capture_path, "", "Orvane",
                   "Pavik: write the presented frame to this .ppm file once (empty: off)", StartupSwitch())
XRT_DEFINE_SETTING(int32_t, orvane_pavik_capture_after_s, 20, "Orvane",
                   "Pavik: seconds after the runtime is up to take orvane_pavik_capture_path", LeadingDigits(),
                   FlagRegistrar::range(1, 600), StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_pavik_dump_shaders, "", "Orvane",
                   "Tool: dump the game's shader containers to this folder and exit (empty: off)", StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_pavik_stamp, "", "Orvane",
                   "Tool: write vulkan_spirv.stamp for the vulkan_spirv.bin in this folder and exit (empty: off)",
                   StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_pavik_translate, "", "Orvane",
                   "Tool: translate this shader dump folder to SPIR-V and exit (empty: off)", StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_pavik_translate_out, "", "Orvane",
                   "Tool: the shader-cache .cpp the translation writes (empty: beside the dump)", StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_pavik_translate_common, "", "Orvane",
                   "Tool: shader_common.h for the translation (empty: pavik_tools/ beside the exe)", StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_pavik_translate_hlsl, "", "Orvane",
                   "Tool: the HLSL dump folder of the early-alpha pass (empty: none)", StartupSwitch())
XRT_DEFINE_SETTING(std::string, orvane_pavik_dxcompiler, "", "Orvane",
                   "Tool: dxcompiler.dll for the translation (empty: pavik_tools/ beside the exe)", StartupSwitch())

bool ShaderToolModeAsked() {
  // The other translation switches only supply inputs and do not ask for a mode by themselves.
  return !orvane_pavik_stamp().empty() || !orvane_pavik_translate().empty() || !orvane_pavik_dump_shaders().empty();
}

bool IsProgramSwitch(std::string_view name) {
  for (std::string_view known : kSwitchNames) {
    if (known == name) return true;
  }
  return false;
}

// `value` is written only on success, so a caller's earlier value survives a refusal.
bool ParseSwitchInt(std::string_view text, int32_t& value) {
  size_t pos = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) pos = 1;
  // Refuses empty text, a lone "-", a leading "+" and leading spaces, since a digit must come
  // first.
  if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
  int64_t magnitude = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    magnitude = magnitude * 10 + (text[pos] - '0');
    // The limit is 2147483648, one above the largest int32_t, because the sign is applied later
    // and -2147483648 is valid. Testing after each digit also keeps a very long run of digits from
    // overflowing the 64-bit magnitude.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  const int64_t result = negative ? -magnitude : magnitude;
  // Only a positive 2147483648 can still be too large here: "2147483648" is refused, while
  // "-2147483648" passes.
  if (result > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(result);
  return true;
}

}  // namespace orvane
