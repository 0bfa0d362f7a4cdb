#pragma once
// The diagnostic drune_pavik_diag_stream_dump_vs: the vertex shader (a hex
// hash) whose draws have their vertex streams logged as "[streamdump]"
// lines.

#include <cstdint>
#include <string>
#include <string_view>

namespace pavik::gpu {

// The setting's stored text, unchanged. The settings registry writes it
// (SetStreamDumpText; the setting is registered with the draw path's other
// settings); readers take a copy with StreamDumpText.
std::string* StreamDumpShaders();
void SetStreamDumpText(std::string_view text);
// A copy of the stored text, taken without overlapping a change of it.
std::string StreamDumpText();
// The text as one unsigned hex number: leading blanks and an optional 0x
// are skipped, reading stops at the first character that is not a hex
// digit; a text without digits gives 0.
uint64_t StreamDumpHash(std::string_view text);

}  // namespace pavik::gpu
