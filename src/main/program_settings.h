#pragma once
// The program's own start-up switches (category "Orvane"): the setup
// screen, the shader tool modes, the frame capture and the input script.
// They are set like every setting (command line, environment, settings
// file) and read once at the start-up step that uses them.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

bool orvane_setup();
bool orvane_setup_fresh_process();
const std::string& orvane_setup_source();
bool orvane_setup_settings();
const std::string& orvane_input_script();
const std::string& orvane_pavik_capture_path();
int32_t orvane_pavik_capture_after_s();
const std::string& orvane_pavik_dump_shaders();
const std::string& orvane_pavik_stamp();
const std::string& orvane_pavik_translate();
const std::string& orvane_pavik_translate_out();
const std::string& orvane_pavik_translate_common();
const std::string& orvane_pavik_translate_hlsl();
const std::string& orvane_pavik_dxcompiler();

// Whether a shader tool mode (stamp, translation or dump) was asked for.
// These runs show nothing: the program starts them without a window.
bool ShaderToolModeAsked();

// Whether `name` is one of the switches above: a setting for the start it
// is given to, never stored in the settings file.
bool IsProgramSwitch(std::string_view name);

// The text forms of the switches. Boolean: exactly "1", "yes" or "true" is
// true, any other text false; always accepted. Integer: an optional '-' and
// the leading run of digits, the rest ignored; refused without a digit or
// outside the 32-bit range.
bool ParseSwitchBool(std::string_view text);
bool ParseSwitchInt(std::string_view text, int32_t& value);

}  // namespace orvane
