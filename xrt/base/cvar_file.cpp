// Settings files: reading, serialising and saving.

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "xrt/base/config_text.h"
#include "xrt/base/cvar.h"
#include "xrt/base/cvar_internal.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/base/platform.h"

namespace xrt::cvar {
namespace {

using config_text::Line;

constexpr std::string_view kFileHeader =
    "# Settings that differ from their defaults, one per line: name = value\n";

// A dotted key belongs to a table ("display.vsync" is vsync of [display]).
bool IsSettingLine(const Line& line) {
  return line.kind == Line::Kind::kAssignment && line.key.find('.') == std::string::npos;
}

}  // namespace

std::string SerializeToTOML() {
  struct Item {
    std::string name;
    std::string line;
  };
  std::vector<Item> items;
  for (const FlagEntry& entry : GetRegistry()) {
    if (!entry.format || entry.lifecycle == Lifecycle::kStartup) continue;
    const std::string text = entry.format();
    if (text == entry.default_text) continue;
    const bool bare = entry.type != FlagType::kString;
    items.push_back({entry.name,
                     fmt::format("{} = {}\n", entry.name, config_text::EncodeValue(text, bare))});
  }
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.name < b.name; });
  std::string text;
  for (const Item& item : items) text += item.line;
  return text;
}

bool LoadConfig(const std::filesystem::path& path) {
  const std::string where = path_to_utf8(path);
  std::optional<std::string> text = config_text::ReadFile(path);
  if (!text) {
    XRT_LOG_WARN(detail::Logger(), "Settings file {} cannot be read", where);
    return false;
  }
  for (const Line& line : config_text::ReadLines(*text)) {
    if (line.kind == Line::Kind::kHeader) break;  // tables hold no settings
    if (!IsSettingLine(line)) continue;
    const std::string origin = fmt::format("{}:{}", where, line.number);
    if (!line.value) {
      XRT_LOG_WARN(detail::Logger(), "{}: {} is not given a single value; ignored", origin,
                   line.key);
      continue;
    }
    if (detail::Assign(line.key, *line.value, origin) == detail::AssignResult::kUnknown) {
      XRT_LOG_WARN(detail::Logger(), "{}: unknown setting '{}'; ignored", origin, line.key);
    }
  }
  return true;
}

bool SaveConfig(const std::filesystem::path& path) {
  const std::string where = path_to_utf8(path);
  std::error_code error;
  const bool exists = std::filesystem::exists(path, error);
  if (error) {
    XRT_LOG_ERROR(detail::Logger(), "Settings save: cannot look at {}: {}", where,
                  error.message());
    return false;
  }
  // Of an existing file, every line stays except the assignments of the
  // registered settings, which the new values replace: comments and other
  // lines of the top level in their order, then the tables from the first
  // header on.
  std::string top_level;
  std::string tables;
  if (exists) {
    std::optional<std::string> old_text = config_text::ReadFile(path);
    if (!old_text) {
      XRT_LOG_ERROR(detail::Logger(),
                    "Settings save: cannot read {}; it is left as it is so that none of its "
                    "lines is lost",
                    where);
      return false;
    }
    // The settings whose lines SerializeToTOML writes (or leaves out at
    // their default); a start-up switch written into the file by hand stays.
    std::vector<std::string> written;
    for (const FlagEntry& entry : GetRegistry()) {
      if (entry.lifecycle != Lifecycle::kStartup) written.push_back(entry.name);
    }
    bool in_tables = false;
    for (const Line& line : config_text::ReadLines(*old_text)) {
      in_tables = in_tables || line.kind == Line::Kind::kHeader;
      if (in_tables) {
        tables.append(line.text).append("\n");
      } else if (!IsSettingLine(line) ||
                 std::find(written.begin(), written.end(), line.key) == written.end()) {
        top_level.append(line.text).append("\n");
      }
    }
    // The blank lines that separated the settings from the tables are
    // written again below.
    while (top_level.ends_with("\n\n")) top_level.pop_back();
    if (top_level == "\n") top_level.clear();
  } else {
    top_level = kFileHeader;
  }

  std::string text = top_level + SerializeToTOML();
  if (!tables.empty()) text += "\n" + tables;

  if (std::string failure = platform::WriteFileReplacing(path, text); !failure.empty()) {
    XRT_LOG_ERROR(detail::Logger(), "Settings save: {}; {} is unchanged", failure, where);
    return false;
  }
  XRT_LOG_INFO(detail::Logger(), "Settings saved to {}", where);
  return true;
}

}  // namespace xrt::cvar
