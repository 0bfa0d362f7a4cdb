#pragma once
// The program's own start-up switches (category "Orvane"): the setup
// screen, the shader tool modes, the frame capture and the input script.
// They are set like every setting (command line, environment, settings
// file) and read once at the start-up step that uses them.

#include <cstdint>
#include <string>
#include <string_view>

#include "xrt/base/setting.h"

namespace orvane {

XRT_DECLARE_SETTING(bool, orvane_setup)
XRT_DECLARE_SETTING(bool, orvane_setup_fresh_process)
XRT_DECLARE_SETTING(std::string, orvane_setup_source)
XRT_DECLARE_SETTING(bool, orvane_setup_settings)
XRT_DECLARE_SETTING(std::string, orvane_input_script)
XRT_DECLARE_SETTING(std::string, orvane_pavik_capture_path)
XRT_DECLARE_SETTING(int32_t, orvane_pavik_capture_after_s)
XRT_DECLARE_SETTING(std::string, orvane_pavik_dump_shaders)
XRT_DECLARE_SETTING(std::string, orvane_pavik_stamp)
XRT_DECLARE_SETTING(std::string, orvane_pavik_translate)
XRT_DECLARE_SETTING(std::string, orvane_pavik_translate_out)
XRT_DECLARE_SETTING(std::string, orvane_pavik_translate_common)
XRT_DECLARE_SETTING(std::string, orvane_pavik_translate_hlsl)
XRT_DECLARE_SETTING(std::string, orvane_pavik_dxcompiler)

// Whether a shader tool mode (stamp, translation or dump) was asked for.
// These runs show nothing: the program starts them without a window.
bool ShaderToolModeAsked();

// Whether `name` is one of the switches above: a setting for the start it
// is given to, never stored in the settings file.
bool IsProgramSwitch(std::string_view name);

// The integer switch's text form: an optional '-' and the leading run of
// digits, the rest ignored; refused without a digit or outside the 32-bit
// range. The boolean switches take the registry's form (exactly "1", "yes"
// or "true" is true, any other text false; always accepted).
bool ParseSwitchInt(std::string_view text, int32_t& value);

}  // namespace orvane
