#pragma once
// Line-by-line reading of settings files. The runtime writes its files as
// TOML, one "name = value" per line; people and other tools also leave INI
// forms in them (bare words, ';' comments, sections written [ Like This ]).
// Each line is therefore read on its own: a value that is TOML is decoded as
// TOML, anything else is taken as bare text.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xrt::config_text {

struct Line {
  enum class Kind { kBlank, kComment, kHeader, kAssignment, kOther };
  Kind kind = Kind::kBlank;
  int number = 0;         // counted from 1
  std::string_view text;  // the whole line without its line end
  // A header's name, or the section the line belongs to (empty before the
  // first header). Names are as written; compare them with SameName.
  std::string section;
  std::string key;  // of an assignment, trimmed and unquoted
  // Of an assignment: the value as text (a TOML string's contents, a TOML
  // boolean or number as written in its shortest form, or the bare text);
  // nothing when the value is an array, a table or a date.
  std::optional<std::string> value;
};

// The whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Splits at LF (a CR before it is dropped) and classifies each line; a UTF-8
// byte-order mark at the start is skipped. The lines' text views point into
// `text`.
std::vector<Line> ReadLines(std::string_view text);

// The text as a TOML value: a TOML boolean or number literal (nothing else
// on it) stays bare when `bare_scalars` is set, everything else becomes a
// quoted TOML string.
std::string EncodeValue(std::string_view text, bool bare_scalars);

// ASCII case-insensitive comparison of section names.
bool SameName(std::string_view a, std::string_view b);

}  // namespace xrt::config_text
