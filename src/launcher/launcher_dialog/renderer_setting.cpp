#include "src/launcher/launcher_dialog/renderer_setting.h"

#include <cstdio>

#include "src/launcher/launcher_dialog/host_file.h"
#include "xrt/base/config_text.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

// Reads the whole file; false when it exists but cannot be read.
bool ReadWhole(const std::filesystem::path& path, std::string& text) {
  text.clear();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return !error;
  host::File file = host::OpenForReading(path);
  if (!file) return false;
  char buffer[16384];
  size_t read;
  while ((read = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) text.append(buffer, read);
  return std::ferror(file.get()) == 0;
}

}  // namespace

std::string WithRendererLine(std::string_view text, bool pavik) {
  // The lines are classified by the settings reader itself, so the line
  // removed is exactly what the program's start would take for the
  // renderer and the section header ending the top-level lines is the one
  // the start stops at. A filter of its own (the key as the trimmed text
  // before the first "=") would keep a quoted key ("orvane_renderer" = ...)
  // and a first line behind a byte-order mark, both of which the start
  // reads as the renderer: the save would report success while the old
  // choice stayed in force. A byte-order mark stays at the start of the
  // file, where the reader skips it, rather than behind the new first line.
  using xrt::config_text::Line;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::string_view line_end =
      text.size() > 1 && text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  std::string joined(text.starts_with(kByteOrderMark) ? kByteOrderMark : "");
  const auto append = [&](std::string_view line) {
    joined.append(line);
    joined.append(line_end);
  };
  if (pavik) append(kRendererLine);
  bool in_section = false;
  for (const Line& line : xrt::config_text::ReadLines(text)) {
    in_section = in_section || line.kind == Line::Kind::kHeader;
    if (!in_section && line.kind == Line::Kind::kAssignment && line.key == "orvane_renderer") continue;
    append(line.text);
  }
  return joined;
}

bool WriteRendererSetting(const std::filesystem::path& path, bool pavik, std::string& error) {
  std::string text;
  if (!ReadWhole(path, text)) {
    // Never replaced by a file made from nothing: the user's settings in it
    // would be lost.
    error = "cannot read " + xrt::path_to_utf8(path) + "; it was left as it is";
    return false;
  }
  const std::string updated = WithRendererLine(text, pavik);
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  host::File out = host::OpenForWriting(temporary);
  const bool opened = out != nullptr;
  bool written = opened;
  if (opened) {
    written = std::fwrite(updated.data(), 1, updated.size(), out.get()) == updated.size();
    written = std::fflush(out.get()) == 0 && written;
    written = std::fclose(out.release()) == 0 && written;
  }
  if (!written) {
    // A partial file never moves over the settings file.
    std::error_code ignored;
    if (opened) std::filesystem::remove(temporary, ignored);
    error = "cannot write " + xrt::path_to_utf8(temporary);
    return false;
  }
  const std::string reason = host::ReplaceWithFile(temporary, path);
  if (!reason.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    error = "cannot replace " + xrt::path_to_utf8(path) + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace orvane::launcher
