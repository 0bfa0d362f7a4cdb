#include "src/main/orvane_ini_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace orvane {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Guard against lost settings: editors that save UTF-8 may put a byte-order
// mark before the first line. Read as text it would make a first header
// "\xEF\xBB\xBF[Display]", which is no header, and every key of that section
// would stand alone and be ignored. The mark is set aside before the lines
// are read, as the runtime's reader of this same file and the launcher do,
// and a save puts it back where it was.
bool HasBom(std::string_view text) { return text.substr(0, kUtf8Bom.size()) == kUtf8Bom; }

std::string_view WithoutBom(std::string_view text) {
  if (HasBom(text)) text.remove_prefix(kUtf8Bom.size());
  return text;
}

// The line without its comment (from a ';' or '#' at its start or after a
// blank) and the blanks around what is left.
std::string Content(std::string_view line) {
  size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  size_t cut = line.size();
  for (size_t i = first; i < line.size(); ++i) {
    if ((line[i] == ';' || line[i] == '#') && (i == first || IsBlank(line[i - 1]))) {
      cut = i;
      break;
    }
  }
  return Trim(line.substr(0, cut));
}

// A section header, as every start reads one; its section's name, trimmed
// and lowered.
bool IsHeader(const std::string& content, std::string* section) {
  if (content.empty() || content.front() != '[' || content.back() != ']') return false;
  if (section) *section = LowerTrim(std::string_view(content).substr(1, content.size() - 2));
  return true;
}

// A section header as a save finds one: the whole line, trimmed and
// lowered, in brackets, comment and all; its section is what stands between
// them, blanks kept. "[ Display ]" heads a section " display " and
// "[Display] ; screen" is no header, so a save writes the display keys into
// a [Display] of its own at the end, which the next start reads last.
bool IsMergeHeader(const std::string& line, std::string* section) {
  const std::string lowered = LowerTrim(line);
  if (lowered.size() < 2 || lowered.front() != '[' || lowered.back() != ']') return false;
  if (section) *section = lowered.substr(1, lowered.size() - 2);
  return true;
}

bool EqualsMarker(const std::string& line, std::string_view marker) {
  return LowerTrim(line) == Lower(marker);
}

bool IsBlankLine(const std::string& line) { return Trim(line).empty(); }

}  // namespace

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string LowerTrim(std::string_view text) { return Lower(Trim(text)); }

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

std::optional<bool> ParseBool(std::string_view text) {
  const std::string word = LowerTrim(text);
  if (word == "1" || word == "true" || word == "yes" || word == "on") return true;
  if (word == "0" || word == "false" || word == "no" || word == "off") return false;
  return std::nullopt;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  const std::string trimmed = Trim(text);
  size_t pos = trimmed.size() > 0 && trimmed[0] == '-' ? 1 : 0;
  if (pos >= trimmed.size()) return std::nullopt;
  int64_t magnitude = 0;
  for (; pos < trimmed.size(); ++pos) {
    const char c = trimmed[pos];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > int64_t{2147483648}) return std::nullopt;
  }
  const int64_t value = trimmed[0] == '-' ? -magnitude : magnitude;
  if (value > int64_t{2147483647}) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The file's description of a number asks only that strtod read the whole
// text; the reader's own account also refuses a value strtod finds out of
// range, and holds: "refresh_rate = 1e999" keeps the setting as it was
// rather than being taken as the largest rate.
std::optional<double> ParseDouble(std::string_view text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(trimmed.c_str(), &end);
  if (end == trimmed.c_str() || errno == ERANGE || *end != '\0') return std::nullopt;
  return value;
}

std::unordered_map<std::string, std::string> ParseOrvaneIni(std::string_view text) {
  std::unordered_map<std::string, std::string> values;
  std::string section;
  for (const std::string& line : SplitLines(WithoutBom(text))) {
    const std::string content = Content(line);
    if (content.empty() || IsHeader(content, &section)) continue;
    const size_t equals = content.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = LowerTrim(std::string_view(content).substr(0, equals));
    const std::string full_key = section.empty() ? key : section + "." + key;
    values[full_key] = Trim(std::string_view(content).substr(equals + 1));
  }
  return values;
}

std::string MergeOrvaneIni(std::string_view text, const std::vector<IniUpdate>& updates,
                           std::string_view overlay) {
  std::vector<std::string> lines = SplitLines(WithoutBom(text));

  // The old overlay block and the empty line after it.
  for (size_t begin = 0; begin < lines.size(); ++begin) {
    if (!EqualsMarker(lines[begin], kOverlayBeginMarker)) continue;
    for (size_t end = begin; end < lines.size(); ++end) {
      if (!EqualsMarker(lines[end], kOverlayEndMarker)) continue;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(begin),
                  lines.begin() + static_cast<std::ptrdiff_t>(end) + 1);
      if (begin < lines.size() && IsBlankLine(lines[begin])) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(begin));
      }
      break;
    }
    break;
  }

  std::vector<bool> used(updates.size(), false);
  std::vector<std::string> out;
  std::string section;
  // The pending updates of the current section: before the empty line that
  // ends it when a header follows, at the very end after the last line.
  const auto complete_section = [&](bool before_empty_line) {
    if (section.empty()) return;
    std::vector<std::string> added;
    for (size_t i = 0; i < updates.size(); ++i) {
      if (!used[i] && LowerTrim(updates[i].section) == section) {
        added.push_back(updates[i].key + " = " + updates[i].value);
        used[i] = true;
      }
    }
    auto at = out.end();
    if (before_empty_line && !out.empty() && out.back().empty()) --at;
    out.insert(at, added.begin(), added.end());
  };

  for (const std::string& line : lines) {
    std::string header_section;
    if (IsMergeHeader(line, &header_section)) {
      complete_section(true);
      section = header_section;
      out.push_back(line);
      continue;
    }
    const std::string lowered = LowerTrim(line);
    const size_t equals = line.find('=');
    if (section.empty() || lowered.empty() || lowered.front() == '#' || lowered.front() == ';' ||
        equals == std::string::npos) {
      out.push_back(line);
      continue;
    }
    // The first pending update of the key takes the line; a second line of
    // a key already written stays as it is.
    const std::string key = LowerTrim(std::string_view(line).substr(0, equals));
    bool replaced = false;
    for (size_t i = 0; i < updates.size(); ++i) {
      if (used[i] || LowerTrim(updates[i].section) != section || LowerTrim(updates[i].key) != key) {
        continue;
      }
      out.push_back(line.substr(0, equals + 1) + " " + updates[i].value);
      used[i] = true;
      replaced = true;
      break;
    }
    if (!replaced) out.push_back(line);
  }
  complete_section(false);

  for (size_t i = 0; i < updates.size(); ++i) {
    if (used[i]) continue;
    if (!out.empty() && !out.back().empty()) out.emplace_back();
    out.push_back("[" + updates[i].section + "]");
    const std::string wanted = LowerTrim(updates[i].section);
    for (size_t j = i; j < updates.size(); ++j) {
      if (!used[j] && LowerTrim(updates[j].section) == wanted) {
        out.push_back(updates[j].key + " = " + updates[j].value);
        used[j] = true;
      }
    }
  }

  if (!Trim(overlay).empty()) {
    std::vector<std::string> block{std::string(kOverlayBeginMarker)};
    for (const std::string& line : SplitLines(overlay)) {
      if (!IsBlankLine(line)) block.push_back(line);
    }
    block.emplace_back(kOverlayEndMarker);
    block.emplace_back();
    auto at = std::find_if(out.begin(), out.end(),
                           [](const std::string& line) { return IsMergeHeader(line, nullptr); });
    out.insert(at, block.begin(), block.end());
  }

  std::string merged(HasBom(text) ? kUtf8Bom : "");
  for (const std::string& line : out) {
    merged += line;
    merged += '\n';
  }
  return merged;
}

}  // namespace orvane
