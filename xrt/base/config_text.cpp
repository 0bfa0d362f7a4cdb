/*
 * Reads settings text into classified lines and turns values into text and back. ReadLines walks
 * the text once, carrying the current section from header to header, and passes what follows each
 * '=' to DecodeValue, which tries TOML first and falls back to INI rules. EncodeValue does the
 * reverse for writing, using the same TOML parser to decide what may stay unquoted.
 */
#include "xrt/base/config_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include <toml++/toml.h>

namespace xrt::config_text {
namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// Removes one pair of matching enclosing quotes.
std::string_view Unquote(std::string_view text) {
  // The length check keeps a lone quote character from counting as both its own opening and
  // closing quote.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

// An INI comment: ';' or '#' at the start or right after a blank.
std::string_view WithoutComment(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // A mark inside a word is part of the value: "a;b ;c" gives "a;b ", and the caller trims the
    // rest.
    if ((text[i] == ';' || text[i] == '#') && (i == 0 || IsBlank(text[i - 1]))) {
      return text.substr(0, i);
    }
  }
  return text;
}

// The value of a TOML scalar node as text; nothing for other nodes.
std::optional<std::string> ScalarText(const toml::node& node) {
  // The exact getters don't convert between types, so the integer 1 comes out as "1" and not as
  // "true".
  if (auto text = node.value_exact<std::string>()) return *text;
  if (auto flag = node.value_exact<bool>()) return std::string(*flag ? "true" : "false");
  if (auto integer = node.value_exact<int64_t>()) return fmt::format("{}", *integer);
  if (auto number = node.value_exact<double>()) return fmt::format("{}", *number);
  return std::nullopt;
}

// Reads the text after '=' as one TOML value. Nothing when it is not TOML.
std::optional<toml::table> ParseTomlValue(std::string_view text) {
  // The parser takes only whole documents, so the value is given a key, which the callers look up
  // again.
  std::string document = "v = ";
  document.append(text);
  try {
    return toml::parse(document);
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

std::optional<std::string> DecodeValue(std::string_view text) {
  if (std::optional<toml::table> table = ParseTomlValue(text)) {
    // Valid TOML never falls back to bare text: an array such as [1, 2] yields nothing instead of
    // its source text.
    const toml::node* node = table->get("v");
    return node ? ScalarText(*node) : std::nullopt;
  }
  // The comment goes before the quotes: "a b" ; note isn't TOML, is cut after the blank, trimmed,
  // and then loses its quotes to give a b.
  return std::string(Unquote(Trim(WithoutComment(text))));
}

}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return text;
}

std::vector<Line> ReadLines(std::string_view text) {
  std::vector<Line> lines;
  std::string section;
  // Editors on Windows may start a UTF-8 file with a byte-order mark.
  size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    // A last line without LF still counts, but a final LF starts no further line: "a\nb" gives two
    // lines, "a\n" one.
    if (last) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    start = last ? text.size() : end + 1;

    Line line;
    line.number = static_cast<int>(lines.size()) + 1;
    line.text = raw;
    const std::string_view content = Trim(raw);
    if (content.empty()) {
      line.kind = Line::Kind::kBlank;
    } else if (content.front() == '#' || content.front() == ';') {
      line.kind = Line::Kind::kComment;
    } else if (content.front() == '[') {
      // "[name]", "[[name]]" or, from a hand edit, "[ name ] ; note" or a
      // lone "[".
      const size_t first = std::min(content.find_first_not_of('['), content.size());
      std::string_view name = content.substr(first);
      // For "[[ a ]] ; x" this cuts " a ]] ; x" at the first ']' and leaves " a ". Without a ']'
      // the rest of the line is the name.
      name = name.substr(0, name.find(']'));
      section = std::string(Trim(name));
      line.kind = Line::Kind::kHeader;
    } else if (const size_t equals = content.find('='); equals != std::string_view::npos &&
                                                        !Trim(content.substr(0, equals)).empty()) {
      line.kind = Line::Kind::kAssignment;
      line.key = std::string(Unquote(Trim(content.substr(0, equals))));
      line.value = DecodeValue(content.substr(equals + 1));
    } else {
      line.kind = Line::Kind::kOther;
    }
    // Set after the header case has run, so a header line carries its own name.
    line.section = section;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string EncodeValue(std::string_view text, bool bare_scalars) {
  // Text like "5 # x" would parse as the number 5, and its tail would be lost as a comment when
  // read back; it is quoted instead.
  if (bare_scalars && text.find_first_of(" \t#") == std::string_view::npos) {
    if (std::optional<toml::table> table = ParseTomlValue(text)) {
      const toml::node* node = table->get("v");
      if (node && (node->is_boolean() || node->is_number())) return std::string(text);
    }
  }
  std::ostringstream out;
  // The formatter adds the quotes and escapes; the flag lets it write non-ASCII characters as they
  // are.
  out << toml::toml_formatter{toml::value<std::string>(std::string(text)),
                              toml::format_flags::allow_unicode_strings};
  return out.str();
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded ('A' is 65, 'a' is 97); other bytes must match exactly, whatever the
    // locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace xrt::config_text
