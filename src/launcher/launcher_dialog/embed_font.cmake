# Writes OUTPUT, a source file that holds FONT_FILE's bytes for
# EmbeddedLauncherFont.
if(NOT EXISTS "${FONT_FILE}")
  message(FATAL_ERROR "The launcher's typeface '${FONT_FILE}' is gone; reinstall "
                      "fonts-roboto-unhinted or configure again.")
endif()
file(READ "${FONT_FILE}" _hex HEX)
string(LENGTH "${_hex}" _length)
math(EXPR _size "${_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
file(WRITE "${OUTPUT}" "// Generated from the launcher's font file; do not edit.\n"
  "#include \"src/launcher/launcher_dialog/launcher_font_data.h\"\n"
  "namespace orvane::launcher {\n"
  "namespace {\n"
  "const unsigned char kFontBytes[] = {${_bytes}0};\n"
  "}  // namespace\n"
  "LauncherFontData EmbeddedLauncherFont() { return {kFontBytes, ${_size}}; }\n"
  "}  // namespace orvane::launcher\n")
